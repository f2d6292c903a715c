// The dialogs around the EXIF tags: one tag of the kept list, the choice of tags from a sample
// file, and the EXIF browser on files and folders the tests write; driven headless, the modal
// ones through their entry routines.
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QFileSystemModel>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <gtest/gtest.h>

#include "ExifImportSelect.h"
#include "ExifImportTag.h"
#include "ExifTestFiles.h"
#include "GloVar.h"
#include "Language.h"
#include "OrvenaListView.h"
#include "PrgConfig.h"
#include "ScriptedPrompter.h"
#include "ShippedLanguage.h"
#include "ViewEXIFData.h"

#include <ostream>
#include "QtPrinters.h"

namespace {

// Writes small JPEG files with chosen EXIF and IPTC tags into a temporary directory and checks
// what the dialogs show and return for them. Modal dialogs are driven by queueing an action with
// whenShown and then calling the entry routine, which comes back once the action has closed the
// dialog. The browser is created and called directly, by a derived fixture that also exchanges the
// global Config for settings of its own. Column turns a model's column into a list of strings, so
// that whole lists are compared at once, order included.
class ExifDialogs : public ::testing::Test
{
protected:
    QString path(const QString &name) const { return QDir(dir.path()).filePath(name); }

    // The fill function sets the tags and the returned full path goes to the dialogs. A name with
    // a folder in it, such as "sub/b.jpg", needs that folder made beforehand.
    QString exifFile(const QString &name, const std::function<void(Exiv2::ExifData &)> &fill)
    {
        const QString file = path(name);
        WriteJpegWithExif(file, fill);
        return file;
    }

    // Runs the action on the dialog of type T once it is shown modally.
    template <class T> void whenShown(const std::function<void(T &)> &act)
    {
        // Has to be queued before the modal call, whose event loop fires it. The action is copied
        // into the lambda, but the locals it refers to are the test's own and must live until that
        // call has returned.
        QTimer::singleShot(0, [act] {
            auto *dialog = qobject_cast<T *>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            act(*dialog);
        });
    }

    QTemporaryDir dir;
    ZShippedTexts Texts;
    // Keeps the messages raised during a test, so a test can demand exactly one warning or none at
    // all.
    ZScriptedPrompter Prompter;
};

// Takes the display text of the top-level rows; an empty model gives an empty list.
QStringList Column(const QAbstractItemModel &model, int column)
{
    QStringList values;
    for (int row = 0; row < model.rowCount(); ++row)
        values.append(model.index(row, column).data().toString());
    return values;
}

TEST_F(ExifDialogs, TagDialogKeepsTagsLowerCaseAndShort)
{
    std::unique_ptr<TDlgExifImportTag> dialog(TDlgOrvena::create<TDlgExifImportTag>());
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("EXIF - Tag"));
    dialog->Edit_Tag->setFocus();
    dialog->show();
    QTest::keyClicks(dialog->Edit_Tag, QStringLiteral("Canon.WhiteBalance"));
    EXPECT_EQ(dialog->Edit_Tag->text(), QStringLiteral("canon.whitebalance"));
    // Text set by the program is limited as well as typed text: 60 characters go in, 50 remain.
    dialog->Edit_Tag->setText(QString(60, u'x'));
    EXPECT_EQ(dialog->Edit_Tag->text().size(), 50);
    dialog->Edit_Caption->setText(QString(60, u'y'));
    EXPECT_EQ(dialog->Edit_Caption->text().size(), 50);
    EXPECT_EQ(dialog->Action_OK->toolTip(), QStringLiteral("Änderungen übernehmen"));
    EXPECT_EQ(dialog->Action_Cancel->toolTip(), QStringLiteral("Bearbeitung abbrechen"));
}

// A tag given without its description: typing starts in the description.
TEST_F(ExifDialogs, TagDialogFocusesTheMissingDescription)
{
    for (const bool withCaption : {false, true}) {
        SCOPED_TRACE(withCaption);
        std::unique_ptr<TDlgExifImportTag> dialog(TDlgOrvena::create<TDlgExifImportTag>());
        dialog->Edit_Tag->setText(QStringLiteral("model"));
        if (withCaption)
            dialog->Edit_Caption->setText(QStringLiteral("Modell"));
        // Both rounds start with the focus on the tag, so only showing the dialog can have moved
        // it to the description.
        dialog->Edit_Tag->setFocus();
        dialog->show();
        QApplication::setActiveWindow(dialog.get());
        // Lets events still waiting after the show run before the focus is read.
        QApplication::processEvents();
        EXPECT_EQ(dialog->focusWidget(), withCaption ? static_cast<QWidget *>(dialog->Edit_Tag) : dialog->Edit_Caption);
    }
}

TEST_F(ExifDialogs, TagSelectWithoutExifWarnsAndKeepsTheList)
{
    WritePlainJpeg(path(QStringLiteral("plain.jpg")));
    QStringList list{QStringLiteral("make")};
    // No action is queued here: without EXIF data the routine has to return by itself, with the
    // warning as its only sign.
    EXPECT_FALSE(ExecuteExifTagSelect(path(QStringLiteral("plain.jpg")), list));
    EXPECT_EQ(list, QStringList{"make"});
    ASSERT_EQ(Prompter.Messages().size(), 1);
    EXPECT_EQ(Prompter.Messages().front().Kind, ZMessageKind::Warning);
    EXPECT_EQ(Prompter.Messages().front().Text, GetLangText(331));
    // Two empty strings would also have passed the comparison above.
    EXPECT_FALSE(GetLangText(331).isEmpty());
}

TEST_F(ExifDialogs, TagSelectGivesTheTickedNamesInListOrder)
{
    const QString file = exifFile(QStringLiteral("canon.jpg"), [](Exiv2::ExifData &data) {
        data["Exif.Image.Make"] = std::string("Canon");
        data["Exif.Image.Model"] = std::string("Canon EOS 10D");
        data["Exif.Photo.FNumber"] = std::string("56/10");
        // These eight shorts give two rows of the list, canon.whitebalance with the value "Sunny"
        // and makernotefound; the other three rows come from the tags set above. The rational
        // 56/10 is shown as 5.6.
        Exiv2::UShortValue shot;
        shot.read("16 0 0 0 0 0 0 1");
        // Exiv2 clones the value it is given, so the local variable may go out of scope.
        data.add(Exiv2::ExifKey("Exif.Canon.ShotInfo"), &shot);
    });
    struct Run
    {
        const char *Name;
        QList<int> Tick;
        bool Accept;
        bool Result;
        QStringList List;
    };
    // Rows 0 and 4 are canon.whitebalance and model in the sorted list. Accepting with nothing
    // ticked also returns false but empties the caller's list, whereas cancelling leaves "before"
    // in it.
    const QList<Run> runs = {
        // Ticked out of order; the list order holds.
        {"TwoTicked", {4, 0}, true, true, {"canon.whitebalance", "model"}},
        {"NoneTicked", {}, true, false, {}},
        {"Cancelled", {1}, false, false, {"before"}},
    };
    for (const Run &run : runs) {
        SCOPED_TRACE(run.Name);
        QStringList shown, values;
        // False until the dialog has been looked at, so an action that never ran fails the check
        // below.
        bool noneTicked = false;
        whenShown<TDlgExifImportSelect>([&](TDlgExifImportSelect &dialog) {
            shown = Column(*dialog.ListModel, 0);
            values = Column(*dialog.ListModel, 1);
            // Read before the loop ticks anything: a fresh dialog starts with no tag chosen,
            // whatever the caller's list holds.
            noneTicked = dialog.CheckedTags().isEmpty();
            for (int row : run.Tick)
                dialog.ListModel->item(row, 0)->setCheckState(Qt::Checked);
            (run.Accept ? dialog.Action_OK : dialog.Action_Cancel)->trigger();
        });
        QStringList list{QStringLiteral("before")};
        EXPECT_EQ(ExecuteExifTagSelect(file, list), run.Result);
        EXPECT_EQ(list, run.List);
        EXPECT_TRUE(noneTicked);
        EXPECT_EQ(shown, QStringList({"canon.whitebalance", "fnumber", "make", "makernotefound", "model"}));
        EXPECT_EQ(values, QStringList({"Sunny", "5.6", "Canon", "Yes", "Canon EOS 10D"}));
    }
    // Neither cancelling nor accepting an empty choice raises a message.
    EXPECT_TRUE(Prompter.Messages().isEmpty());
}

// Gives each browser test its own settings and a fresh dialog. The global Config points at a
// member of the fixture meanwhile, so it has to be put back before the fixture is destroyed.
class ExifBrowser : public ExifDialogs
{
protected:
    void SetUp() override
    {
        PreviousConfig = Config;
        // Set before the dialog is created, so that the dialog meets the test's settings from its
        // constructor on.
        Config = &Settings;
        Dialog.reset(TDlgOrvena::create<TDlgViewEXIFData>());
    }
    void TearDown() override
    {
        // The dialog goes first, while Config still points at the settings it worked with.
        Dialog.reset();
        Config = PreviousConfig;
    }

    // The cast is unchecked: it holds only as long as the list's model is a QStandardItemModel,
    // without a proxy in between.
    const QStandardItemModel &exifModel() const { return *static_cast<QStandardItemModel *>(Dialog->ExifList->model()); }
    const QStandardItemModel &iptcModel() const { return *static_cast<QStandardItemModel *>(Dialog->IptcList->model()); }

    // Declared before Settings, whose initialiser takes its path from this directory; members are
    // built in declaration order.
    QTemporaryDir ConfigDir;
    TPrgConfig Settings{ConfigDir.filePath(QStringLiteral("registry"))};
    TPrgConfig *PreviousConfig = nullptr;
    std::unique_ptr<TDlgViewEXIFData> Dialog;
};

TEST_F(ExifBrowser, AFileFillsBothListsAFolderLeavesThem)
{
    // Make is written before Artist, yet the list shows Artist first: the EXIF rows come sorted by
    // name.
    const QString file = exifFile(QStringLiteral("a.jpg"), [](Exiv2::ExifData &data) {
        data["Exif.Image.Make"] = std::string("Acme");
        data["Exif.Image.Artist"] = std::string("a=b=c");
    });
    // The two 2:25 datasets become one Keywords row, "eins,zwei". Keywords stands before City, so
    // these rows are not sorted by name.
    WriteIptc(file, [](Exiv2::IptcData &data) {
        AddIptc(data, 2, 25, "eins");
        AddIptc(data, 2, 25, "zwei");
        AddIptc(data, 2, 90, "Bonn");
    });
    EXPECT_EQ(Dialog->windowTitle(), QStringLiteral("EXIF-Browser"));
    Dialog->ShowPath(file);
    EXPECT_EQ(Dialog->StatusPanel0->text(), QDir::toNativeSeparators(file));
    EXPECT_EQ(Column(exifModel(), 0), QStringList({"Artist", "Make"}));
    EXPECT_EQ(Column(exifModel(), 1), QStringList({"a=b=c", "Acme"})) << "only the first = separates";
    EXPECT_EQ(Column(iptcModel(), 0), QStringList({"Keywords", "City"}));
    EXPECT_EQ(Column(iptcModel(), 1), QStringList({"eins,zwei", "Bonn"}));
    EXPECT_GE(Dialog->ExifList->columnWidth(0), 150);
    EXPECT_LE(Dialog->ExifList->columnWidth(0), 300);

    // A folder clears the status text only; both lists keep the two rows of the file shown before.
    Dialog->ShowPath(dir.path());
    EXPECT_TRUE(Dialog->StatusPanel0->text().isEmpty());
    EXPECT_EQ(exifModel().rowCount(), 2);
    EXPECT_EQ(iptcModel().rowCount(), 2);

    WritePlainJpeg(path(QStringLiteral("plain.jpg")));
    // A width other than the minimum, so that the 150 expected below proves a reset and is not
    // left over from the first file.
    Dialog->ExifList->setColumnWidth(0, 280);
    Dialog->ShowPath(path(QStringLiteral("plain.jpg")));
    EXPECT_EQ(exifModel().rowCount(), 0);
    EXPECT_EQ(iptcModel().rowCount(), 0);
    EXPECT_EQ(Dialog->ExifList->columnWidth(0), 150);
    EXPECT_EQ(Dialog->ExifList->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Exif-Tag"));
    EXPECT_EQ(Dialog->IptcList->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Wert"));
}

TEST_F(ExifBrowser, CopiesTagOrValueOfTheFocusedList)
{
    const QString file = exifFile(QStringLiteral("a.jpg"), [](Exiv2::ExifData &data) {
        data["Exif.Image.Make"] = std::string("Acme");
        data["Exif.Image.Model"] = std::string("Box 1");
    });
    WriteIptc(file, [](Exiv2::IptcData &data) { AddIptc(data, 2, 90, "Bonn"); });
    Dialog->show();
    QApplication::setActiveWindow(Dialog.get());
    Dialog->ShowPath(file);
    // A known text, so that an action that copies nothing can be told from one that copies.
    QApplication::clipboard()->setText(QStringLiteral("vorher"));
    Dialog->VShellTree->setFocus();
    QApplication::processEvents();
    Dialog->Action_CopyTag->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("vorher")) << "no list has the focus";

    Dialog->ExifList->setFocus();
    // Row 1 is Model, after Make. The tag action then takes column 0 of the current row and the
    // value action column 1.
    Dialog->ExifList->setCurrentIndex(exifModel().index(1, 0));
    QApplication::processEvents();
    Dialog->Action_CopyTag->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("Model"));
    Dialog->Action_CopyValue->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("Box 1"));

    Dialog->IptcList->setFocus();
    Dialog->IptcList->setCurrentIndex(iptcModel().index(0, 0));
    QApplication::processEvents();
    // The same action as before now answers from the IPTC list, because the focus has moved there.
    Dialog->Action_CopyValue->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("Bonn"));
}

// Choosing in the tree reads the file; closing stores the folder of the current item.
TEST_F(ExifBrowser, TreeChoiceAndTheStoredFolder)
{
    QDir(dir.path()).mkdir(QStringLiteral("sub"));
    const QString file = exifFile(QStringLiteral("sub/b.jpg"), [](Exiv2::ExifData &data) {
        data["Exif.Image.Make"] = std::string("Acme");
    });
    // Stored with native separators and a trailing one, while CurrentPath gives the folder back in
    // Qt's form without it.
    Settings.SetExifBrowserDirectory(QDir::toNativeSeparators(path(QStringLiteral("sub"))) + QDir::separator());
    Dialog->show();
    QApplication::processEvents();
    EXPECT_EQ(Dialog->CurrentPath(), path(QStringLiteral("sub")));

    auto *model = static_cast<QFileSystemModel *>(Dialog->VShellTree->model());
    // Setting the current index is enough to read the file; ShowPath is not called here.
    Dialog->VShellTree->setCurrentIndex(model->index(file));
    EXPECT_EQ(Column(exifModel(), 0), QStringList({"Make"}));
    Dialog->Action_Close->trigger();
    EXPECT_FALSE(Dialog->isVisible());
    // The current item is the file b.jpg, and what is stored is the folder holding it.
    EXPECT_EQ(Settings.GetExifBrowserDirectory(),
              QDir::toNativeSeparators(path(QStringLiteral("sub"))) + QDir::separator());

    Dialog->show();
    Dialog->SelectFolder(dir.path());
    // Leaving by reject stores the folder too. The current item is a folder this time, so it is
    // stored itself and not its parent.
    Dialog->reject();
    EXPECT_EQ(Settings.GetExifBrowserDirectory(), QDir::toNativeSeparators(dir.path()) + QDir::separator());
}

} // namespace
