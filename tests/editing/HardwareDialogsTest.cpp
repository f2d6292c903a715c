// The hardware dialogs: the type asked first, the tabs the kind shows, the checks in order with
// their tab, a camera's EXIF make and model taken from a picture, and the kind of a type fixed
// once it is saved.
#include "PropertyDialogTestSupport.h"

#include "DialogTestSupport.h"

#include "ExifReader.h"
#include "ExifTestFiles.h"
#include "entities/Stammdaten.h"
#include "masterdata/HardwareEigenschaften.h"
#include "Language.h"
#include "OpenDialog.h"
#include "Tools.h"
#include "OrvenaEdit.h"
#include "OrvenaListView.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>

namespace hardwaredialogs {

using columndata::tHardware;
using columndata::tHardwaretypen;

// Writes a column found by name, with the value as text, so kinds, flags and focal lengths can all
// be passed the same way.
void Set(ZDataRecord &r, const char *column, const QString &value)
{
    r.Fields().FieldByName(QString::fromLatin1(column))->SetAsString(value);
}

// The scripts get the base dialog, and this reaches the hardware fields. Call it just for dialogs
// opened on a hardware record: the expectation reports a failed cast but does not stop the return
// that follows.
TDlgHardwareEigenschaften &Hardware(TDlgEigenschaften &dialog)
{
    auto *hardware = qobject_cast<TDlgHardwareEigenschaften *>(&dialog);
    EXPECT_NE(hardware, nullptr);
    return *hardware;
}

// Asks for the visibility of the tab and not of the page, because a page behind the current one is
// hidden even when its tab is there. A sheet that is not a page has index -1 and counts as not
// shown.
bool TabShown(TDlgEigenschaften &dialog, QWidget *sheet)
{
    return dialog.MainPageControl->isTabVisible(dialog.MainPageControl->indexOf(sheet));
}

// The import layer's reader, as the program installs it.
class ZImportExifReader : public ZExifPictureReader
{
public:
    // Registers itself for as long as it lives, so it has to be created before a dialog needs the
    // reader and must outlive that dialog. The destructor sets null and not an earlier reader, so
    // two of these must not overlap.
    ZImportExifReader() { SetExifPictureReader(this); }
    ~ZImportExifReader() override { SetExifPictureReader(nullptr); }
    QString PictureFilter() override { return BuildPictureFileFilter(); }
    // The leading :: picks the free function; without it the call would find this method and
    // recurse without end.
    bool ReadExifData(const QString &fileName, QStringList &list) override { return ::ReadExifData(fileName, list); }
};

// Chooses the type of the caption in the chooser once it runs (empty: cancels it).
class ZTypeChoice
{
public:
    // Has to exist before the call that opens the chooser: that call blocks in the chooser's own
    // event loop, and the timer started here ticks inside it.
    explicit ZTypeChoice(QString caption) : FCaption(std::move(caption))
    {
        FTimer.setInterval(5);
        QObject::connect(&FTimer, &QTimer::timeout, [this] { Poll(); });
        FTimer.start();
    }
    bool Fired = false;
    QStringList Listed;

private:
    // Runs every 5 ms and does nothing until the active modal window is the chooser. Then it acts
    // once: it notes the list, and either cancels or picks the caption and confirms.
    void Poll()
    {
        auto *chooser = qobject_cast<TDlgHardwaretypAuswaehlen *>(QApplication::activeModalWidget());
        if (!chooser)
            return;
        // Stopped before the chooser is touched, so a later tick cannot enter this a second time
        // while events are handled below.
        FTimer.stop();
        Fired = true;
        // Copied while the chooser is still open; the test reads the list after it has gone.
        Listed = chooser->ListedCaptions();
        SaveScreenshot(*chooser, QStringLiteral("hardwaretyp-auswahl.png"));
        if (FCaption.isEmpty()) {
            chooser->Action_Cancel->trigger();
            return;
        }
        auto *model = qobject_cast<QStandardItemModel *>(chooser->ListView->model());
        // findItems compares the whole caption by default, so "Kamera" has to be listed exactly
        // once for the choice to be unambiguous.
        const QList<QStandardItem *> found = model->findItems(FCaption);
        ASSERT_EQ(found.size(), 1);
        chooser->ListView->setCurrentIndex(found.front()->index());
        chooser->Action_Okay->trigger();
    }
    QString FCaption;
    QTimer FTimer;
};


class HardwareDialogTest : public PropertyDialogTest
{
protected:
    void SetUp() override
    {
        PropertyDialogTest::SetUp();
        // Without a database there is nothing to insert the types into, and *FDb below would
        // dereference null.
        if (!FDb)
            return;
        // Inserts a type row with its kind and returns the key, which the tests hand to a new
        // dialog as the preset type.
        auto type = [&](const char *caption, int kind) {
            return AddCaptionedRow(*FDb, tHardwaretypen, QString::fromUtf8(caption),
                                   [&](ZDataRecord &r) { Set(r, "predefinedtyp", QString::number(kind)); });
        };
        // The kind decides the tabs, as the first test checks: 1 shows camera and lens, 2 neither
        // of the special ones, 3 the lens and 4 the paper tab.
        FCamera = type("Kamera", 1);
        FFlash = type("Blitz", 2);
        FLens = type("Objektiv", 3);
        FPaper = type("Papier", 4);
    }
    QString FCamera, FFlash, FLens, FPaper;
};

// Three ways into the dialog for new hardware: type cancelled, type chosen for each of the four
// kinds, and type given by the caller.
TEST_F(HardwareDialogTest, NewHardwareAsksForItsTypeFirstAndShowsTheTabsOfItsKind)
{
    ZScriptedPrompter prompter;
    {
        // Cancelling the type cancels the whole dialog, unseen, without a record.
        ZTypeChoice choice{QString()};
        // Expected not to run. Should the property dialog open after all, this cancels it, so the
        // test fails below and does not hang.
        ZDialogScript never([](TDlgEigenschaften &dialog) { dialog.Action_CancelExecute(); });
        QString key;
        NewEntityOfType(QStringLiteral("0400"), key);
        EXPECT_TRUE(choice.Fired);
        // In order of caption, not of insertion: the set-up adds Kamera first, yet Blitz leads the
        // list.
        EXPECT_EQ(choice.Listed, (QStringList{QStringLiteral("Blitz"), QStringLiteral("Kamera"), QStringLiteral("Objektiv"),
                                              QStringLiteral("Papier")}));
        // Lets anything still queued run first, so that a dialog opened late would also be noticed
        // by the check on the script.
        QApplication::processEvents();
        EXPECT_FALSE(never.Fired());
        EXPECT_TRUE(key.isEmpty());
        EXPECT_EQ(Rows(tHardware), 0);
    }
    struct Case
    {
        const char *Type;
        bool Camera, Lens, Paper;
    };
    const Case cases[] = {
        {"Kamera", true, true, false},
        {"Blitz", false, false, false},
        {"Objektiv", false, true, false},
        {"Papier", false, false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Type);
        ZTypeChoice choice{QString::fromUtf8(c.Type)};
        QString shownType;
        bool camera = false, lens = false, paper = false;
        // What the dialog shows is copied into locals here and compared after the call, when the
        // dialog has closed. Both helpers have to be in place before NewEntityOfType, which first
        // runs the chooser and then this dialog.
        ZDialogScript script([&](TDlgEigenschaften &dialog) {
            TDlgHardwareEigenschaften &hardware = Hardware(dialog);
            shownType = hardware.Lbl_Hardwaretyp_->text();
            camera = TabShown(dialog, hardware.Sheet_Kamera);
            lens = TabShown(dialog, hardware.Sheet_Objektiv);
            paper = TabShown(dialog, hardware.Sheet_Fotopapier);
            SaveScreenshot(dialog, QStringLiteral("hardware-%1.png").arg(QString::fromUtf8(c.Type).toLower()));
            if (paper) {
                dialog.MainPageControl->setCurrentWidget(hardware.Sheet_Fotopapier);
                SaveScreenshot(dialog, QStringLiteral("hardware-papier-fotopapier.png"));
            }
            dialog.Edit_Bezeichnung->setText(QString::fromUtf8(c.Type) + QStringLiteral(" 1"));
            // The defaults of new hardware pass the checks of every kind.
            EXPECT_TRUE(dialog.Action_OkayExecute());
        });
        QString key;
        NewEntityOfType(QStringLiteral("0400"), key);
        EXPECT_EQ(shownType, QString::fromUtf8(c.Type));
        EXPECT_EQ(camera, c.Camera);
        EXPECT_EQ(lens, c.Lens);
        EXPECT_EQ(paper, c.Paper);
        EXPECT_FALSE(key.isEmpty());
    }
    // One prompter spans the cancelled run and all four kinds, so a single message from any of
    // them fails here.
    EXPECT_TRUE(prompter.Texts().isEmpty());
    // A type preset by the caller (the explorer's type node) asks nothing.
    ZDialogScript preset([](TDlgEigenschaften &dialog) { dialog.Action_CancelExecute(); });
    QString key;
    // No ZTypeChoice is waiting at this point to answer a chooser; the script having fired shows
    // that the property dialog opened with the given type.
    NewEntityOfType(QStringLiteral("0400"), key, {{ZHardware::FieldHardwareTyp, FLens}});
    EXPECT_TRUE(preset.Fired());
}

// Each case enters one bad value in otherwise default hardware and expects one message, the tab of
// the field in front, the focus on that field and no record.
TEST_F(HardwareDialogTest, TheChecksStopAtTheFirstFailureOnItsTab)
{
    struct Case
    {
        const char *Name;
        QString Type;
        std::function<void(TDlgHardwareEigenschaften &)> Enter;
        // The number of the expected message in the language file. Args stays empty unless the
        // message quotes the input, as the one on the purchase date does.
        int Text;
        const char *Focus;
        QVariantList Args = {};
    };
    const QString impossible = QStringLiteral("31.02.2024");
    const Case cases[] = {
        {"an impossible purchase date", FFlash, [&](TDlgHardwareEigenschaften &d) { d.Edit_Gekauft->setText(impossible); },
         121, "Edit_Gekauft", {impossible}},
        {"a digital focal length missing", FCamera,
         [](TDlgHardwareEigenschaften &d) {
             // The digital focal length is left at its default while the small-format one is set
             // to 50, so the missing one alone is reported.
             d.Chk_Kamera_Digitial->setChecked(true);
             d.Edit_Kamera_BrennweiteKleinbild->setValue(50);
         },
         135, "Edit_Kamera_BrennweiteDigital"},
        {"exposure times the wrong way round", FCamera,
         [](TDlgHardwareEigenschaften &d) {
             d.Edit_Kamera_BelZeit_Von->SetValue(30);
             d.Edit_Kamera_BelZeit_Bis->SetValue(-500);
         },
         137, "Edit_Kamera_BelZeit_Von"},
        {"a zoom from 50 to 50 mm", FLens,
         [](TDlgHardwareEigenschaften &d) {
             // Equal ends have a message of their own, 138; a range that runs backwards, such as
             // 200 to 70 in the next case, gets 139.
             d.Edit_Objektiv_BrennweiteVon->setValue(50);
             d.Edit_Objektiv_BrennweiteBis->setValue(50);
         },
         138, "Edit_Objektiv_BrennweiteVon"},
        {"a zoom starting above its end", FLens,
         [](TDlgHardwareEigenschaften &d) {
             d.Edit_Objektiv_BrennweiteVon->setValue(200);
             d.Edit_Objektiv_BrennweiteBis->setValue(70);
         },
         139, "Edit_Objektiv_BrennweiteVon"},
        {"a fixed lens below 1 mm", FLens,
         [](TDlgHardwareEigenschaften &d) {
             // With the fixed box ticked, the start value is the one under test: 0 is refused with
             // 139, the same text as for the reversed zoom.
             d.Chk_Objektiv_FestBrennweite->setChecked(true);
             d.Edit_Objektiv_BrennweiteVon->setValue(0);
         },
         139, "Edit_Objektiv_BrennweiteVon"},
        {"apertures the wrong way round", FLens,
         [](TDlgHardwareEigenschaften &d) {
             d.Edit_Objektiv_BlendeVon->SetValue(22.0);
             d.Edit_Objektiv_BlendeBis->SetValue(2.8);
         },
         141, "Edit_Objektiv_BlendeVon"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        // A new prompter for each case, so its texts hold the messages of this case alone.
        ZScriptedPrompter prompter;
        QString focused;
        QWidget *front = nullptr;
        QWidget *expectedFront = nullptr;
        ZDialogScript script([&](TDlgEigenschaften &dialog) {
            TDlgHardwareEigenschaften &hardware = Hardware(dialog);
            dialog.Edit_Bezeichnung->setText(QStringLiteral("Gerät"));
            c.Enter(hardware);
            // A refused OK leaves the dialog open, which is why the tab and the focus can be read
            // in the lines after it.
            EXPECT_FALSE(dialog.Action_OkayExecute());
            front = dialog.MainPageControl->currentWidget();
            expectedFront = dialog.findChild<QWidget *>(QString::fromLatin1(c.Focus))->parentWidget();
            // Climbs from the field to the page that holds it: indexOf gives -1 for every widget
            // that is not itself a page. The tab is thus found from the field's name and need not
            // be listed in the cases.
            while (expectedFront && dialog.MainPageControl->indexOf(expectedFront) < 0)
                expectedFront = expectedFront->parentWidget();
            // focusWidget also names the field when the window is not the active one, so the check
            // does not depend on the desktop giving the dialog the focus.
            if (QWidget *widget = dialog.focusWidget())
                focused = widget->objectName();
            // The dialog is still open after the refused OK and has to be closed here, or
            // NewEntityOfType would not return.
            dialog.Action_CancelExecute();
        });
        QString key;
        NewEntityOfType(QStringLiteral("0400"), key, {{ZHardware::FieldHardwareTyp, c.Type}});
        EXPECT_TRUE(key.isEmpty());
        // Compared as a whole list: a second message would fail as well, which proves that the
        // checks stop at the first failure.
        EXPECT_EQ(prompter.Texts(), QStringList{c.Args.isEmpty() ? GetLangText(c.Text) : FormatLangText(c.Text, c.Args)});
        // Guards the comparison above, which would also hold if the text were missing and both
        // sides were empty.
        EXPECT_FALSE(GetLangText(c.Text).isEmpty());
        EXPECT_EQ(front, expectedFront);
        EXPECT_EQ(focused, QString::fromLatin1(c.Focus));
    }
    EXPECT_EQ(Rows(tHardware), 0);
}

TEST_F(HardwareDialogTest, ACamerasExifMakeAndModelComeFromAPictureAndGoWhenItIsNoLongerDigital)
{
    QTemporaryDir folder;
    const QString withExif = folder.path() + QStringLiteral("/kamera.jpg");
    WriteJpegWithExif(withExif, [](Exiv2::ExifData &exif) {
        exif["Exif.Image.Make"] = "Canon";
        // The blanks at both ends and the mixed case are deliberate: " Canon EOS 5D " has to
        // arrive in the field as "CANON EOS 5D", trimmed and in capitals.
        exif["Exif.Image.Model"] = " Canon EOS 5D ";
    });
    const QString without = folder.path() + QStringLiteral("/ohne.jpg");
    WritePlainJpeg(without);
    ZImportExifReader reader;
    ZScriptedPrompter prompter;
    // The answers are used in this order: the first click on the load button gets the picture with
    // EXIF, the second the one without.
    prompter.AnswerOpenFile(withExif);
    prompter.AnswerOpenFile(without);
    QStringList taken;
    ZDialogScript script([&](TDlgEigenschaften &dialog) {
        TDlgHardwareEigenschaften &hardware = Hardware(dialog);
        dialog.Edit_Bezeichnung->setText(QStringLiteral("EOS 5D"));
        EXPECT_FALSE(hardware.Btn_LoadExifFromPix->isEnabled());
        // New hardware starts as not digital, so this click ticks the box, and with it the load
        // button becomes usable.
        hardware.Chk_Kamera_Digitial->click();
        EXPECT_TRUE(hardware.Btn_LoadExifFromPix->isEnabled());
        hardware.Edit_Kamera_BrennweiteDigital->setValue(24);
        hardware.Edit_Kamera_BrennweiteKleinbild->setValue(38);
        hardware.Btn_LoadExifFromPix->click();
        // Read before the second load, so the values are known to come from the first picture.
        taken = {hardware.Edit_Kamera_EXIFMake->text(), hardware.Edit_Kamera_EXIFModel->text()};
        dialog.MainPageControl->setCurrentWidget(hardware.Sheet_Kamera);
        SaveScreenshot(dialog, QStringLiteral("hardware-kamera-tab.png"));
        dialog.MainPageControl->setCurrentWidget(hardware.Sheet_Objektiv);
        SaveScreenshot(dialog, QStringLiteral("hardware-objektiv-tab.png"));
        // A picture without EXIF says so and leaves both as they are.
        hardware.Btn_LoadExifFromPix->click();
        EXPECT_EQ(hardware.Edit_Kamera_EXIFMake->text(), QStringLiteral("CANON"));
        EXPECT_TRUE(dialog.Action_OkayExecute());
    });
    QString key;
    NewEntityOfType(QStringLiteral("0400"), key, {{ZHardware::FieldHardwareTyp, FCamera}});
    EXPECT_EQ(taken, (QStringList{QStringLiteral("CANON"), QStringLiteral("CANON EOS 5D")}));
    // One message for two loads: reading the picture with EXIF is silent, and 331 belongs to the
    // one without.
    EXPECT_EQ(prompter.Texts(), QStringList{GetLangText(331)});
    // An assertion that stops the test, as front() on an empty list is undefined.
    ASSERT_EQ(prompter.OpenFileRequests().size(), 2);
    EXPECT_TRUE(prompter.OpenFileRequests().front().Filter.contains(QLatin1String("*.jpg")));
    ASSERT_FALSE(key.isEmpty());
    EXPECT_EQ(Column(tHardware, key, QStringLiteral("exifmake")), QStringLiteral("CANON"));
    EXPECT_EQ(Column(tHardware, key, QStringLiteral("exifmodel")), QStringLiteral("CANON EOS 5D"));
    EXPECT_EQ(Column(tHardware, key, QStringLiteral("brennweitedigital")), QStringLiteral("24"));
    // The import finds the camera by these two.
    EXPECT_NE(FDb->FindHardwareByExif(QStringLiteral("CANON"), QStringLiteral("CANON EOS 5D")), nullptr);

    ZDialogScript analog([](TDlgEigenschaften &dialog) {
        TDlgHardwareEigenschaften &hardware = Hardware(dialog);
        EXPECT_EQ(hardware.Edit_Kamera_EXIFModel->text(), QStringLiteral("CANON EOS 5D"));
        // The stored camera opens with the box ticked, so this click unticks it. Saving then has
        // to empty make and model and set the digital focal length from 24 to 0.
        hardware.Chk_Kamera_Digitial->click();
        EXPECT_TRUE(dialog.Action_OkayExecute());
    });
    // Reads the row from the catalogue again, so the second dialog starts from what was really
    // saved. Returning the same key shows that the row was changed and no new one made.
    EXPECT_EQ(RunPropertyDialog(ReadEntry(tHardware, key)), key);
    EXPECT_EQ(Column(tHardware, key, QStringLiteral("exifmake")), QString());
    EXPECT_EQ(Column(tHardware, key, QStringLiteral("exifmodel")), QString());
    EXPECT_EQ(Column(tHardware, key, QStringLiteral("brennweitedigital")), QStringLiteral("0"));
    EXPECT_EQ(Column(tHardware, key, QStringLiteral("digital")), QStringLiteral("0"));
}

// The stored range of 50 to 50 mm is the one refused with message 138 for a lens. With
// externallense set, the same values have to pass OK without a message.
TEST_F(HardwareDialogTest, ACameraNeedingAnExternalLensHasNoLensTabAndNoLensChecks)
{
    ZScriptedPrompter prompter;
    const QString camera = AddCaptionedRow(*FDb, tHardware, QStringLiteral("Gehäuse"), [&](ZDataRecord &r) {
        Set(r, "hardwaretyp", FCamera);
        Set(r, "externallense", QStringLiteral("1"));
        Set(r, "brennweitevon", QStringLiteral("50"));
        Set(r, "brennweitebis", QStringLiteral("50"));
    });
    // Starts as true, so the test also fails if the script never ran.
    bool lensShown = true;
    ZDialogScript script([&](TDlgEigenschaften &dialog) {
        TDlgHardwareEigenschaften &hardware = Hardware(dialog);
        lensShown = TabShown(dialog, hardware.Sheet_Objektiv);
        EXPECT_TRUE(dialog.Action_OkayExecute());
    });
    EXPECT_EQ(RunPropertyDialog(ReadEntry(tHardware, camera)), camera);
    EXPECT_FALSE(lensShown);
    EXPECT_TRUE(prompter.Texts().isEmpty());
}

// The kind can be picked while the type is new; once the row is stored, the box still shows it but
// is locked.
TEST_F(HardwareDialogTest, AHardwareTypesKindIsChosenOnceWhenItIsMade)
{
    ZScriptedPrompter prompter;
    bool enabledNew = false;
    ZDialogScript create([&](TDlgEigenschaften &dialog) {
        auto *kinds = dialog.findChild<QComboBox *>(QStringLiteral("Cb_PredefinedTyp"));
        EXPECT_EQ(kinds->currentIndex(), 0);
        enabledNew = kinds->isEnabled();
        // The index in the box is also the number that is stored: 3 here is read back below as
        // "3".
        kinds->setCurrentIndex(3);
        dialog.Edit_Bezeichnung->setText(QStringLiteral("Zoom"));
        SaveScreenshot(dialog, QStringLiteral("hardwaretyp.png"));
        EXPECT_TRUE(dialog.Action_OkayExecute());
    });
    QString key;
    NewEntityOfType(QStringLiteral("0401"), key);
    EXPECT_TRUE(enabledNew);
    EXPECT_EQ(Column(tHardwaretypen, key, QStringLiteral("predefinedtyp")), QStringLiteral("3"));
    // Both start at values the test does not accept, so an edit dialog that never opened cannot
    // pass.
    bool enabledStored = true;
    int shown = -1;
    ZDialogScript edit([&](TDlgEigenschaften &dialog) {
        auto *kinds = dialog.findChild<QComboBox *>(QStringLiteral("Cb_PredefinedTyp"));
        shown = kinds->currentIndex();
        enabledStored = kinds->isEnabled();
        dialog.Action_CancelExecute();
    });
    RunPropertyDialog(ReadEntry(tHardwaretypen, key));
    EXPECT_EQ(shown, 3);
    EXPECT_FALSE(enabledStored);
}

} // namespace hardwaredialogs
