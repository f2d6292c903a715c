// The system folder panel on a real catalogue: which folders its volumes mark (bold, blue for
// absolute paths, the real folder behind a link as well), the context menu's two commands with
// their enabling by database and rights, the new volume's path type and base, and entering the
// tree while the program starts.
#include <gtest/gtest.h>

#include "browser/Browser.h"
#include "BrowserTestSupport.h"
#include "Language.h"
#include "MessageBoxes.h"
#include "ObjectTypes.h"
#include "ScriptedPrompter.h"
#include "system/SystemExplorer.h"
#include "entities/Volume.h"
#include "records/Session.h"

#include <QApplication>
#include <QFile>
#include <QFocusEvent>
#include <QFont>
#include <QHBoxLayout>
#include <QMenu>
#include <QTemporaryDir>
#include <QTreeView>

namespace {

// Takes the place of the volume dialog while it lives: the constructor registers it through
// SetEntityEditor and the destructor sets that pointer back to nullptr, so it must outlive each
// command that may open the editor.
class ZFakeEntityEditor : public ZEntityEditor
{
public:
    ZFakeEntityEditor() { SetEntityEditor(this); }
    ~ZFakeEntityEditor() override { SetEntityEditor(nullptr); }
    // Takes over the record. An empty key tells the caller that nothing was saved, which happens
    // for a record that is no ZVolume or when Confirm is false. Otherwise it notes what the
    // command had prepared, fills in the rest as a user would, inserts the record and returns its
    // key.
    QString EditEntity(std::unique_ptr<ZEntry> record) override
    {
        // Set before Confirm is looked at, so a cancelled run still shows that the dialog was
        // reached.
        Edited = dynamic_cast<ZVolume *>(record.get()) != nullptr;
        if (!Edited || !Confirm)
            return QString();
        auto &volume = static_cast<ZVolume &>(*record);
        // These three are read before the fake changes any field, so they hold what the command
        // had prepared.
        PathType = volume.FieldByID(ZVolume::FieldPathType)->AsInteger();
        Path = volume.FieldByID(ZVolume::FieldPath)->AsString();
        Base = volume.FieldByID(ZVolume::FieldBaseVolume)->AsStorageText();
        volume.FieldByID(FieldIdUkey)->SetAsString(NewRecordKey());
        volume.FieldByID(FieldIdCaption)->SetAsString(QStringLiteral("Neu"));
        // Saved as hidden on purpose: the mark that appears afterwards then cannot come from the
        // rule that only visible volumes are marked.
        volume.FieldByID(ZVolume::FieldHidden)->SetAsBoolean(true);
        volume.InsertRecord();
        return volume.Ukey();
    }
    bool Confirm = true;
    bool Edited = false;
    int PathType = -1;
    QString Path;
    QString Base;
};

// Lays out five cases on disk: fotos with an absolute volume, fotos/2024 with one relative to it,
// geheim with a hidden one, verweis as a link to echt, and ohne without a volume. The tests name
// folders relative to FRoot.
class SystemExplorerTest : public BrowserCatalogueTest
{
protected:
    void SetUp() override
    {
        // Runs first because AddVolume below works on the inherited FDataBase.
        BrowserCatalogueTest::SetUp();
        ASSERT_TRUE(FDir.isValid());
        // The real path: the temporary folder may itself stand behind a link.
        FRoot = QFileInfo(FDir.path()).canonicalFilePath() + QLatin1Char('/');
        // mkpath creates missing parents too, so fotos comes into being along with fotos/2024.
        for (const char *folder : {"fotos/2024", "geheim", "echt", "ohne"})
            ASSERT_TRUE(QDir(FRoot).mkpath(QString::fromLatin1(folder)));
        // The first argument is the target and the second the link: verweis points to echt, and no
        // volume names echt itself.
        ASSERT_TRUE(QFile::link(FRoot + QStringLiteral("echt"), FRoot + QStringLiteral("verweis")));
        FFotos = AddVolume(QStringLiteral("Fotos"), FRoot + QStringLiteral("fotos/"), ZVolume::PathAbsolute);
        // Needs the key of Fotos as its base, so Fotos has to be inserted first. Its own path
        // 2024/ joined to the base gives FRoot + fotos/2024/.
        FJahr = AddVolume(QStringLiteral("2024"), QStringLiteral("2024/"), ZVolume::PathBaseVolume, FFotos);
        AddVolume(QStringLiteral("Geheim"), FRoot + QStringLiteral("geheim/"), ZVolume::PathAbsolute, QString(), true);
        FVerweis = AddVolume(QStringLiteral("Verweis"), FRoot + QStringLiteral("verweis/"), ZVolume::PathAbsolute);
    }

    // Inserts a volume straight into the table with type code 2100, without any dialog, and
    // returns its new key, which serves as the base of another volume or for finding its marks.
    // With an empty base the base field is left untouched.
    QString AddVolume(const QString &caption, const QString &path, int pathType, const QString &base = QString(),
                      bool hidden = false)
    {
        std::unique_ptr<ZDataRecord> record = FDataBase->TableByTypeCode(QStringLiteral("2100"))->CreateRecord();
        const QString key = NewRecordKey();
        record->FieldByID(FieldIdUkey)->SetAsString(key);
        record->FieldByID(FieldIdCaption)->SetAsString(caption);
        record->FieldByID(ZVolume::FieldPath)->SetAsString(path);
        record->FieldByID(ZVolume::FieldPathType)->SetAsInteger(pathType);
        if (!base.isEmpty())
            record->FieldByID(ZVolume::FieldBaseVolume)->LoadStorageText(base);
        record->FieldByID(ZVolume::FieldHidden)->SetAsBoolean(hidden);
        record->InsertRecord();
        return key;
    }

    // Looks up one folder's mark; an empty optional means that the folder carries none.
    static std::optional<ZShellTreeData> Mark(const TDlgSystemExplorer &panel, const QString &path)
    {
        return panel.ShellTreeData(path);
    }

    // The menu's rights come from the session, as in the program: without one there are none.
    ZSession FSession;
    QTemporaryDir FDir;
    // Ends in a slash, so a relative name can be appended directly. It is canonical because the
    // panel also marks the real folder behind a link, and the expected paths must match that
    // spelling.
    QString FRoot;
    QString FFotos;
    QString FJahr;
    QString FVerweis;
};

TEST_F(SystemExplorerTest, VisibleVolumesMarkTheirFoldersBoldAndAbsoluteOnesBlue)
{
    TDlgSystemExplorer panel;
    panel.LoadVolumeMarks();
    // Three visible volumes give four marks, since Verweis counts twice: once for verweis/ and
    // once for its target echt/. The list comes sorted by path and with closing slashes.
    EXPECT_EQ(panel.MarkedFolders(), QStringList({FRoot + "echt/", FRoot + "fotos/", FRoot + "fotos/2024/", FRoot + "verweis/"}))
        << "the hidden volume is not marked; the link's real folder is";
    // Blue follows the volume's path type: fotos/2024 is marked but not blue because its volume is
    // relative to Fotos, while echt takes the blue of the absolute volume Verweis. A closing slash
    // makes no difference to the lookup.
    const struct
    {
        const char *Folder;
        bool Marked, Blue;
    } cases[] = {
        {"fotos", true, true},     {"fotos/", true, true}, {"fotos/2024", true, false}, {"geheim", false, false},
        {"verweis", true, true},   {"echt", true, true},   {"ohne", false, false},
        {"FOTOS", false, false}, // paths compare with the platform's letter case
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Folder);
        const std::optional<ZShellTreeData> mark = Mark(panel, FRoot + QString::fromLatin1(c.Folder));
        EXPECT_EQ(mark.has_value(), c.Marked);
        // Blue is compared only where a mark exists; for the unmarked rows it has no meaning.
        if (mark) {
            EXPECT_TRUE(mark->VolumeFolder);
            EXPECT_EQ(mark->AbsolutePath, c.Blue);
        }
    }

    // What the tree draws.
    panel.Activate();
    panel.BrowseShellTreeTo(FRoot + QStringLiteral("fotos/2024/"));
    const QModelIndex year = panel.VShellTree->currentIndex();
    ASSERT_TRUE(year.isValid());
    // The tree was sent to a path with a closing slash, but SelectedFolder gives it back without
    // one.
    EXPECT_EQ(panel.SelectedFolder(), FRoot + QStringLiteral("fotos/2024"));
    EXPECT_TRUE(year.data(Qt::FontRole).value<QFont>().bold());
    EXPECT_NE(year.data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::blue)) << "a relative volume is not blue";
    const QModelIndex fotos = year.parent();
    EXPECT_TRUE(fotos.data(Qt::FontRole).value<QFont>().bold());
    EXPECT_EQ(fotos.data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::blue));
    // The parent of fotos is the temporary root, which no volume names, so it keeps the normal
    // font.
    EXPECT_FALSE(fotos.parent().data(Qt::FontRole).value<QFont>().bold());

    panel.ResetVolumeMarks();
    EXPECT_TRUE(panel.MarkedFolders().isEmpty());
    // Asks the same index again: the reset has to change how the row is drawn without taking the
    // row out of the tree.
    EXPECT_FALSE(year.data(Qt::FontRole).value<QFont>().bold());
}

// ShowVolumeFolder goes from a volume's key to its marks, so they are loaded before the first
// call.
TEST_F(SystemExplorerTest, ShowingAVolumesFolderMovesTheTreeToItsFirstMark)
{
    TDlgSystemExplorer panel;
    panel.Activate();
    panel.ReloadVolumeMarks();
    panel.ShowVolumeFolder(FJahr);
    EXPECT_EQ(panel.SelectedFolder(), FRoot + QStringLiteral("fotos/2024"));
    // The link's volume has two marks; the first in path order is the real folder.
    panel.ShowVolumeFolder(FVerweis);
    EXPECT_EQ(panel.SelectedFolder(), FRoot + QStringLiteral("echt"));
    // A fresh key belongs to no volume, so the selection has to stay on echt from the step before.
    panel.ShowVolumeFolder(NewRecordKey());
    EXPECT_EQ(panel.SelectedFolder(), FRoot + QStringLiteral("echt")) << "no mark, no move";
}

TEST_F(SystemExplorerTest, TheContextMenusCommandsNeedAWritableDatabaseAFolderAndTheCreateRights)
{
    TDlgSystemExplorer panel;
    panel.ImportFiles = [](const QStringList &) {};
    // Builds the menu for a folder and returns whether import and new volume, in this order, are
    // enabled. One action stands in for the shell's own entries; the panel must put its two
    // commands and a separator in front of it, which makes four.
    auto states = [&panel](const QString &folder) {
        QMenu menu;
        menu.addAction(QStringLiteral("Eigenschaften der Shell"));
        panel.VShellTreeContextMenuShow(menu, folder);
        const QList<QAction *> actions = menu.actions();
        EXPECT_EQ(actions.size(), 4);
        EXPECT_EQ(actions[0]->text(), GetLangText(712));
        EXPECT_EQ(actions[1]->text(), GetLangText(222));
        EXPECT_TRUE(actions[2]->isSeparator());
        return std::pair{actions[0]->isEnabled(), actions[1]->isEnabled()};
    };
    const QString folder = FRoot + QStringLiteral("ohne");
    EXPECT_EQ(states(folder), std::pair(true, true));
    EXPECT_EQ(states(FRoot + QStringLiteral("keiner")), std::pair(false, false)) << "not a folder";
    {
        // Rights on type 2100 alone, the volumes' table, leave only the new volume command
        // enabled; the next block shows that the import hangs on type 1000 instead. Each scope
        // ends with its braces, so the later checks run with full rights again and fail for their
        // own reason.
        ZRightsScope rights({{QStringLiteral("2100"), true, true, false, false}});
        EXPECT_EQ(states(folder), std::pair(false, true));
    }
    {
        ZRightsScope rights({{QStringLiteral("1000"), true, true, false, false}});
        EXPECT_EQ(states(folder), std::pair(true, false));
    }
    FDataBase->SetReadOnly(true);
    EXPECT_EQ(states(folder), std::pair(false, false));
    // Made writable again first, so that the next check depends on the absent database alone.
    FDataBase->SetReadOnly(false);
    // Only the global pointer is cleared; FDataBase keeps the catalogue alive, and the pointer is
    // set back at the end for whatever runs afterwards.
    DataBase = nullptr;
    EXPECT_EQ(states(folder), std::pair(false, false));
    DataBase = FDataBase.get();
}

// The nearest visible volume above the folder becomes the base and only the rest of the path is
// stored. For fotos/2024/mai/ both Fotos and 2024 lie above; the deeper one wins, leaving mai/
// with FJahr as base. A hidden volume does not count, so geheim/x stays absolute. An absent base
// reads as "-" in storage text.
TEST_F(SystemExplorerTest, ANewVolumeBelowAVolumesFolderIsRelativeToItElseAbsolute)
{
    // Several of these folders, such as fotos/2025 and geheim/x, do not exist on disk, so the
    // result must come from the path text. The stored path ends in a slash whether or not the
    // folder was given with one, and the root stays a single slash.
    const struct
    {
        const char *Name;
        QString Folder;
        int PathType;
        QString Path;
        QString Base;
    } cases[] = {
        {"the root", QStringLiteral("/"), ZVolume::PathAbsolute, QStringLiteral("/"), QStringLiteral("-")},
        {"below a volume", FRoot + QStringLiteral("fotos/2025"), ZVolume::PathBaseVolume, QStringLiteral("2025/"), FFotos},
        {"below a relative volume", FRoot + QStringLiteral("fotos/2024/mai/"), ZVolume::PathBaseVolume,
         QStringLiteral("mai/"), FJahr},
        {"below a hidden volume", FRoot + QStringLiteral("geheim/x"), ZVolume::PathAbsolute, FRoot + QStringLiteral("geheim/x/"),
         QStringLiteral("-")},
        {"elsewhere", FRoot + QStringLiteral("ohne"), ZVolume::PathAbsolute, FRoot + QStringLiteral("ohne/"), QStringLiteral("-")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        // The record is never inserted, so no case can become the base of a later one.
        std::unique_ptr<ZDataRecord> record = FDataBase->TableByTypeCode(QStringLiteral("2100"))->CreateRecord();
        auto &volume = dynamic_cast<ZVolume &>(*record);
        // Called on the class without a panel, so it needs no loaded marks.
        TDlgSystemExplorer::PrepareNewVolume(volume, c.Folder);
        EXPECT_EQ(volume.FieldByID(ZVolume::FieldPathType)->AsInteger(), c.PathType);
        EXPECT_EQ(volume.FieldByID(ZVolume::FieldPath)->AsString(), c.Path);
        EXPECT_EQ(volume.FieldByID(ZVolume::FieldBaseVolume)->AsStorageText(), c.Base);
    }
}

TEST_F(SystemExplorerTest, TheCommandsImportTheFolderOrMakeAVolumeThatIsMarkedAtOnce)
{
    TDlgSystemExplorer panel;
    panel.LoadVolumeMarks();
    QStringList imported;
    panel.ImportFiles = [&imported](const QStringList &files) { imported = files; };
    // False hands the command back to the caller; true means that the panel has dealt with it,
    // even when the user cancels the dialog.
    EXPECT_FALSE(panel.VShellTreeContextMenuCmd(999, FRoot)) << "the shell's own";
    EXPECT_TRUE(panel.VShellTreeContextMenuCmd(TDlgSystemExplorer::CmdImportFolder, FRoot + QStringLiteral("ohne")));
    EXPECT_EQ(imported, QStringList({FRoot + QStringLiteral("ohne")}));

    ZFakeEntityEditor editor;
    editor.Confirm = false;
    EXPECT_TRUE(panel.VShellTreeContextMenuCmd(TDlgSystemExplorer::CmdNewVolume, FRoot + QStringLiteral("ohne")));
    EXPECT_TRUE(editor.Edited);
    // The editor returned an empty key, so no mark may be added for the folder.
    EXPECT_FALSE(Mark(panel, FRoot + QStringLiteral("ohne")).has_value()) << "a cancelled dialog marks nothing";
    editor.Confirm = true;
    // Lies below fotos/2024, so the prepared volume must name FJahr and not FFotos as its base.
    EXPECT_TRUE(panel.VShellTreeContextMenuCmd(TDlgSystemExplorer::CmdNewVolume, FRoot + QStringLiteral("fotos/2024/mai")));
    EXPECT_EQ(editor.PathType, ZVolume::PathBaseVolume);
    EXPECT_EQ(editor.Base, FJahr);
    // Saved hidden, and marked all the same.
    const std::optional<ZShellTreeData> mark = Mark(panel, FRoot + QStringLiteral("fotos/2024/mai/"));
    ASSERT_TRUE(mark.has_value());
    EXPECT_FALSE(mark->AbsolutePath);

    // Has to exist before the call below, since it collects the internal error that is raised
    // there. Unlike 999, the number 1020 is not handed back with false but ends in EInternalError.
    ZScriptedPrompter prompter;
    EXPECT_THROW(panel.VShellTreeContextMenuCmd(1020, FRoot), EInternalError);
    EXPECT_EQ(prompter.InternalErrors().size(), 1);
}

TEST_F(SystemExplorerTest, EnteringTheTreeShowsTheFilePageButNotWhileTheProgramStarts)
{
    QWidget window;
    // The window owns the panel and the browser as their parent, so neither is deleted by hand.
    auto *browser = new TDlgBrowser(&window);
    auto *panel = new TDlgSystemExplorer(&window);
    auto *layout = new QHBoxLayout(&window);
    layout->addWidget(panel);
    layout->addWidget(browser);
    panel->LinkFileList(browser);
    browser->SetFileTypeFilters(QStringLiteral("Alle|*.*"));
    window.show();
    // Lets the pending show events run, as the panel turns active only when it is first shown.
    QApplication::processEvents();
    ASSERT_TRUE(panel->Active()) << "the tree comes alive with its first show";

    Starting = true;
    // Page 0 is set explicitly, so a later 1 can only come from the focus event.
    browser->SetActivePage(0);
    QFocusEvent in(QEvent::FocusIn);
    // sendEvent delivers at once, so the page can be checked in the next line. The same event
    // object is sent again after Starting is cleared, which leaves that flag as the only
    // difference.
    QApplication::sendEvent(panel->VShellTree, &in);
    EXPECT_EQ(browser->ActivePage(), 0);
    Starting = false;
    QApplication::sendEvent(panel->VShellTree, &in);
    EXPECT_EQ(browser->ActivePage(), 1);

    // The folder chosen in the tree is the one the file page lists.
    QFile file(FRoot + QStringLiteral("ohne/a.jpg"));
    // The file is created before the tree moves to the folder, so the listing made by that move
    // can already contain it.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    panel->BrowseShellTreeTo(FRoot + QStringLiteral("ohne"));
    EXPECT_EQ(browser->FileFolder(), FRoot + QStringLiteral("ohne"));
    EXPECT_EQ(browser->FileCount(), 1);
    EXPECT_EQ(browser->LinkedFolderTree, panel->VShellTree);
}

} // namespace
