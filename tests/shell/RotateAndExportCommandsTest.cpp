// The main window's rotation and add-to-export commands and the viewer's, end to end through the
// editing layer's dialogs on a real catalogue.
#include "tools/BilderDrehen.h"
#include "DialogTestSupport.h"
#include "tools/ExportAuswaehlen.h"
#include "window/Main.h"
#include "OrvenaListView.h"
#include "OrvenaLists.h"
#include "window/PictureActions.h"
#include "PictureTestSupport.h"
#include "ScriptedPrompter.h"
#include "ShellTestSupport.h"
#include "viewer/ViewPicture.h"
#include "entities/ExportDef.h"

#include <QAction>
#include <QItemSelectionModel>

namespace rotateandexportcommandstest {

// Triggers the rotate, add-to-export and export-list commands and checks their effect on the
// catalogue, the browser's records or the list handed over. Most tests use the editing layer's
// dialogs; the export-list test puts in a function that only records the keys it receives. A test
// fills the catalogue, calls ListAll and SelectRows, and then builds the window or viewer on that
// browser. WhenShown is armed before each trigger that opens a dialog, and its function operates
// the dialog while the trigger is still running.
class RotateAndExportCommands : public PictureCommandsTest
{
protected:
    // The editing layer's dialogs as the program installs them.
    static ZPictureDialogs Dialogs()
    {
        ZPictureDialogs dialogs;
        dialogs.ExecuteRotatePictures = ExecuteRotatePictures;
        // The chooser goes through KeyChooser to fit this slot, whereas the rotation function is
        // assigned directly.
        dialogs.ExecuteChooseExport = KeyChooser(ExecuteChooseExport);
        return dialogs;
    }

    // This overload hides the inherited Window that takes dialogs, so a call to that one needs the
    // class name in front, both here and in the export-list test.
    TMainForm &Window()
    {
        return PictureCommandsTest::Window(Dialogs());
    }

    QString AddExport(const QString &caption)
    {
        // The definition is stored under the group "-", the key the tests later select in the
        // dialog's group box.
        return AddCaptionedRow(*FDataBase, FDataBase->TableByName(QStringLiteral("exportdefs"))->RegistryIndex(), caption,
                               [](ZDataRecord &r) { r.FieldByID(ZExportDef::FieldExportGroup)->SetAsString(QStringLiteral("-")); });
    }

    // The pictures the definition's entries name, sorted.
    QStringList Entries(const QString &definition)
    {
        QStringList keys;
        // The definition's key is bound to the placeholder rather than written into the condition.
        std::unique_ptr<ZResultSet> rows = FDataBase->TableByName(QStringLiteral("exportdefentries"))
                                               ->SelectWhere(QStringLiteral("exportdef = ?"), true, {definition});
        while (rows->Next())
            keys.append(rows->Current()->FieldByID(ZExportDefEntry::FieldBild)->AsString());
        // Sorting makes the result independent of the order in which rows are read; expected lists
        // with several keys must be sorted too.
        keys.sort();
        return keys;
    }

    static void Choose(TDlgExportAuswaehlen &dialog, const QString &key)
    {
        // Goes by key because the dialog's row order differs from the order of insertion. A key
        // that is not listed leaves the current row as it was.
        for (int row = 0; row < dialog.ExportCount(); ++row)
            if (dialog.Export(row)->Ukey() == key)
                dialog.ListView->selectionModel()->setCurrentIndex(dialog.ListView->model()->index(row, 0),
                                                                   QItemSelectionModel::ClearAndSelect);
    }

    // Reads the record from the table each time, so it gives the stored rotation and not the
    // browser's copy.
    int Rotation(const QString &key) { return Read(key)->FieldByID(ZBild::FieldRotation)->AsInteger(); }

    // The program links its main window's browser at start; here it is the test's.
    class ZTestBrowserLink : public ZPictureBrowserLink
    {
    public:
        // The link registers itself for its own lifetime and holds only a reference to the
        // browser. As a local of the test it is gone before TearDown resets FBrowser.
        explicit ZTestBrowserLink(TDlgBrowser &browser) : FBrowser(browser) { SetPictureBrowserLink(this); }
        ~ZTestBrowserLink() override { SetPictureBrowserLink(nullptr); }
        void RefreshPicture(const ZBild &picture) override { FBrowser.RefreshPicture(picture); }

    private:
        TDlgBrowser &FBrowser;
    };

};

TEST_F(RotateAndExportCommands, RotatingTurnsTheSelectedPicturesAndRedrawsThemInTheBrowser)
{
    // All three pictures share one file, so differing rotations afterwards can only come from
    // their records.
    const QString file = WriteJpeg(QStringLiteral("a.jpg"), 80, 40, qRgb(200, 40, 40));
    const QString a = InsertFilePicture(1, QStringLiteral("a"), file);
    const QString b = InsertFilePicture(2, QStringLiteral("b"), file);
    const QString c = InsertFilePicture(3, QStringLiteral("c"), file);
    ListAll();
    SelectRows({0, 2});
    TMainForm &form = Window();
    ASSERT_TRUE(form.Action(actImageRotate)->isEnabled());
    // Must be in place before the trigger: the checks on the browser's own records at the end rely
    // on the refresh it passes on.
    ZTestBrowserLink link(*FBrowser);
    ZScriptedPrompter prompter;
    prompter.AnswerConfirm({mrYes, false, false});
    bool shown = false;
    WhenShown<TDlgBilderDrehen>([&](TDlgBilderDrehen &dialog) {
        shown = true;
        // The dialog gets the selected pictures in browser order, a then c, without the unselected
        // b.
        EXPECT_EQ(dialog.PictureKeys(), (QStringList{a, c}));
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Bilder drehen (2 Bilder)"));
        dialog.SetChosenRotation(3);
        dialog.Action_Okay->trigger();
    });
    form.Action(actImageRotate)->trigger();
    ASSERT_TRUE(shown);
    // The value 3 set in the dialog is stored for a and c, while b keeps 0.
    EXPECT_EQ(Rotation(a), 3);
    EXPECT_EQ(Rotation(b), 0);
    EXPECT_EQ(Rotation(c), 3);
    EXPECT_FALSE(FDataBase->InTransaction());
    // The browser's own record of the picture took the new value.
    EXPECT_EQ(FBrowser->Picture(0)->FieldByID(ZBild::FieldRotation)->AsInteger(), 3);
    // Row 1 is b, which was not selected, so its record in the browser must still hold 0.
    EXPECT_EQ(FBrowser->Picture(1)->FieldByID(ZBild::FieldRotation)->AsInteger(), 0);
}

TEST_F(RotateAndExportCommands, AddingToAnExportTakesTheSelectedPicturesIntoTheChosenDefinition)
{
    const QString holiday = AddExport(QStringLiteral("Urlaub"));
    const QString report = AddExport(QStringLiteral("Bericht"));
    const QString a = InsertFilePicture(1, QStringLiteral("a"), QString());
    const QString b = InsertFilePicture(2, QStringLiteral("b"), QString());
    InsertFilePicture(3, QStringLiteral("c"), QString());
    ListAll();
    SelectRows({0, 1});
    TMainForm &form = Window();
    ASSERT_TRUE(form.Action(actAddToExport)->isEnabled());

    // The first run cancels the dialog, which must leave both definitions without entries; the
    // second run then starts from that empty state.
    WhenShown<TDlgExportAuswaehlen>([](TDlgExportAuswaehlen &dialog) { dialog.Action_Cancel->trigger(); });
    form.Action(actAddToExport)->trigger();
    EXPECT_TRUE(Entries(holiday).isEmpty());
    EXPECT_TRUE(Entries(report).isEmpty());

    bool shown = false;
    WhenShown<TDlgExportAuswaehlen>([&](TDlgExportAuswaehlen &dialog) {
        shown = true;
        // Both definitions are ungrouped; the group of those comes up once the user picks it.
        SelectComboKey(dialog.Cb_ExportGruppen_, QStringLiteral("-"));
        // The captions come in alphabetical order, "Bericht" before "Urlaub", although "Urlaub"
        // was added first.
        EXPECT_EQ(dialog.ListedCaptions(), (QStringList{QStringLiteral("Bericht"), QStringLiteral("Urlaub")}));
        Choose(dialog, holiday);
        dialog.Action_Apply->trigger();
    });
    form.Action(actAddToExport)->trigger();
    ASSERT_TRUE(shown);
    // Entries returns sorted keys, and the keys of a and b need not sort in the order the pictures
    // were inserted.
    QStringList expected{a, b};
    expected.sort();
    EXPECT_EQ(Entries(holiday), expected);
    EXPECT_TRUE(Entries(report).isEmpty());
    EXPECT_FALSE(FDataBase->InTransaction());
}

TEST_F(RotateAndExportCommands, TheExportListTakesTheSelectionOrElseTheWholeBrowser)
{
    const QString a = InsertFilePicture(1, QStringLiteral("a"), QString());
    const QString b = InsertFilePicture(2, QStringLiteral("b"), QString());
    const QString c = InsertFilePicture(3, QStringLiteral("c"), QString());
    ListAll();
    QStringList handed;
    ZPictureDialogs dialogs;
    dialogs.ExportSelectedPictures = [&handed](const ZPictureList &pictures) {
        // Cleared on every call so that each case sees only its own pictures; otherwise the second
        // case would compare a, c, a, b, c with a, b, c.
        handed.clear();
        for (const auto &picture : pictures)
            handed.append(picture->Ukey());
    };
    // One window serves all the cases; only the selection changes between triggers.
    TMainForm &form = PictureCommandsTest::Window(dialogs);
    const struct
    {
        const char *name;
        std::function<void()> select;
        QStringList expected;
    } cases[] = {
        {"two selected rows", [this] { SelectRows({0, 2}); }, {a, c}},
        {"one selected row means the whole browser", [this] { SelectRows({1}); }, {a, b, c}},
        {"no selection means the whole browser", [this] { SelectRows({}); }, {a, b, c}},
    };
    // Two selected rows hand over just a and c, but one row or none hands over a, b and c. The
    // comparison includes the order, which is the browser's.
    for (const auto &k : cases) {
        k.select();
        ASSERT_TRUE(form.Action(actExportList)->isEnabled()) << k.name;
        form.Action(actExportList)->trigger();
        EXPECT_EQ(handed, k.expected) << k.name;
    }
}

TEST_F(RotateAndExportCommands, TheViewerAddsItsPictureToTheChosenExport)
{
    const QString holiday = AddExport(QStringLiteral("Urlaub"));
    const QString file = WriteJpeg(QStringLiteral("v.jpg"), 64, 48, qRgb(40, 200, 40));
    const QString a = InsertFilePicture(1, QStringLiteral("a"), file);
    InsertFilePicture(2, QStringLiteral("b"), file);
    ListAll();
    SelectRows({0});
    // The viewer refers to the fixture's browser; being a local, it is destroyed before TearDown
    // resets FBrowser.
    std::unique_ptr<TDlgViewPicture> viewer(TDlgViewPicture::Create(nullptr, 0, *FBrowser, Dialogs()));
    viewer->resize(640, 480);
    // Makes sure the viewer stands on a before the command runs, as the final check depends on it.
    ASSERT_EQ(viewer->CurrentPicture()->Ukey(), a);
    ASSERT_TRUE(viewer->Action_AddToExport->isEnabled());
    bool shown = false;
    WhenShown<TDlgExportAuswaehlen>([&](TDlgExportAuswaehlen &dialog) {
        shown = true;
        SelectComboKey(dialog.Cb_ExportGruppen_, QStringLiteral("-"));
        Choose(dialog, holiday);
        dialog.Action_Apply->trigger();
    });
    viewer->Action_AddToExport->trigger();
    EXPECT_TRUE(shown);
    // Only the picture being viewed is added; b is listed in the browser and uses the same file,
    // yet gets no entry.
    EXPECT_EQ(Entries(holiday), QStringList{a});
}

} // namespace rotateandexportcommandstest
