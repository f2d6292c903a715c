#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <functional>
#include <gtest/gtest.h>

#include "DirectoryBrowser.h"
#include "Language.h"
#include "LanguageSource.h"
#include "PrgConfig.h"
#include "ScriptedPrompter.h"

namespace {

// A small tree in a temporary folder and the shipped texts; the real dialog runs through the
// Qt prompter and the test acts inside its event loop.
class DirectoryBrowser : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(FDir.isValid());
        QFile source(QStringLiteral(ORVENA_SOURCE_DIR "/resources/orvena.de.txt"));
        ASSERT_TRUE(source.open(QIODevice::ReadOnly));
        QByteArray lng;
        QString error;
        ASSERT_TRUE(BuildLanguageFile(source.readAll(), lng, error)) << error.toStdString();
        QFile file(FDir.filePath(QStringLiteral("orvena.lng")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(lng);
        file.close();
        ASSERT_TRUE(LoadLanguageFileFrom(file.fileName()));

        FRoot = FDir.filePath(QStringLiteral("root"));
        for (const char *folder : {"a/b", "a/c", "pics/sub"})
            ASSERT_TRUE(QDir().mkpath(FRoot + QLatin1Char('/') + QLatin1String(folder)));
        for (const char *name : {"pics/x.jpg", "pics/Y.JPG", "pics/z.tif", "pics/n.png", "pics/jpg", "file.txt"})
            touch(FRoot + QLatin1Char('/') + QLatin1String(name));
    }
    void TearDown() override { FreeLanguageFile(); }

    static void touch(const QString &path)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
        f.write("x");
    }
    QString path(const char *relative) const { return FRoot + QLatin1Char('/') + QLatin1String(relative); }

    // Runs act on the dialog once it is shown; fails when no dialog came.
    static void WhenShown(std::function<void(TDlgDirectoryBrowser *)> act, bool *shown)
    {
        QTimer::singleShot(0, [act, shown] {
            auto *dlg = qobject_cast<TDlgDirectoryBrowser *>(QApplication::activeModalWidget());
            if (!dlg) {
                ADD_FAILURE() << "no chooser shown";
                return;
            }
            *shown = true;
            QPointer<TDlgDirectoryBrowser> guard(dlg);
            act(dlg);
            // A failed assertion leaves the lambda early; the dialog must not wait forever.
            if (guard && guard->isVisible()) {
                ADD_FAILURE() << "chooser left open";
                guard->reject();
            }
        });
    }

    // The names the tree lists below the folder, once the model has read it.
    static QStringList Listed(TDlgDirectoryBrowser *dlg, const QString &folder)
    {
        QFileSystemModel *files = dlg->FileSystem();
        QSignalSpy loaded(files, &QFileSystemModel::directoryLoaded);
        EXPECT_TRUE(dlg->BrowseTo(folder));
        dlg->VShellTree->expand(dlg->VShellTree->currentIndex());
        auto done = [&] {
            for (const QList<QVariant> &args : std::as_const(loaded))
                if (QDir::cleanPath(args.value(0).toString()) == folder)
                    return true;
            return false;
        };
        while (!done())
            if (!loaded.wait(10000)) {
                ADD_FAILURE() << "folder never read: " << folder.toStdString();
                break;
            }
        QStringList names;
        const QModelIndex parent = dlg->VShellTree->currentIndex();
        const QAbstractItemModel *model = dlg->VShellTree->model();
        for (int row = 0; row < model->rowCount(parent); ++row)
            names.append(model->index(row, 0, parent).data().toString());
        names.sort(Qt::CaseInsensitive);
        return names;
    }

    QTemporaryDir FDir;
    QString FRoot;
};

} // namespace

TEST(ExtensionMask, MatchesTheLowerCasedLastExtension)
{
    struct Case
    {
        const char *name;
        const char *file;
        bool matches;
    };
    const QString mask = QStringLiteral("*.jpg;*.tif;");
    const Case cases[] = {
        {"plain", "x.jpg", true},
        {"upper case", "X.JPG", true},
        {"second entry", "scan.Tif", true},
        {"last extension counts", "x.tar.jpg", true},
        {"longer extension", "x.jpeg", false},
        {"shorter extension", "x.jp", false},
        {"no extension", "jpg", false},
        {"point in the folder only", "/bilder.jpg/notiz", false},
        {"other extension", "x.png", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ExtensionMatchesMask(QString::fromUtf8(c.file), mask), c.matches);
    }
}

TEST(BrowseRoutines, GoThroughThePrompterAndEndFoldersWithASeparator)
{
    ZScriptedPrompter prompter;
    prompter.AnswerBrowse(QStringLiteral("/data/bilder"));
    prompter.AnswerBrowse(QStringLiteral("/"));
    prompter.AnswerBrowse(QString());
    prompter.AnswerBrowse(QStringLiteral("/web/style.css"));
    prompter.AnswerBrowse(QString());
    EXPECT_EQ(BrowseForFolder(QStringLiteral("Zielordner"), QStringLiteral("/data"), QStringLiteral("/")),
              QStringLiteral("/data/bilder/"));
    // The root keeps its single separator.
    EXPECT_EQ(BrowseForFolder(QString(), QString(), QString()), QStringLiteral("/"));
    EXPECT_EQ(BrowseForFolder(QString(), QString(), QString()), QString());
    EXPECT_EQ(BrowseForFile(QStringLiteral("CSS"), QStringLiteral("/web"), QStringLiteral("/web"), QStringLiteral("*.css;")),
              QStringLiteral("/web/style.css"));
    EXPECT_EQ(BrowseForFile(QString(), QString(), QString(), QStringLiteral("*.css;")), QString());

    const QList<ZBrowseRequest> &requests = prompter.BrowseRequests();
    ASSERT_EQ(requests.size(), 5);
    EXPECT_EQ(requests[0].Caption, QStringLiteral("Zielordner"));
    EXPECT_EQ(requests[0].StartPath, QStringLiteral("/data"));
    EXPECT_EQ(requests[0].RootFolder, QStringLiteral("/"));
    EXPECT_FALSE(requests[0].FileMode);
    EXPECT_TRUE(requests[3].FileMode);
    EXPECT_EQ(requests[3].ExtensionMask, QStringLiteral("*.css;"));
    EXPECT_EQ(requests[3].RootFolder, QStringLiteral("/web"));
}

TEST_F(DirectoryBrowser, FolderModeOpensAtTheStartAndGivesTheChosenFolder)
{
    bool shown = false;
    WhenShown([this](TDlgDirectoryBrowser *dlg) {
        EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Bildordner"));
        EXPECT_EQ(dlg->FocusedPath(), path("a/b"));
        EXPECT_EQ(dlg->StatusPanel->text(), path("a/b"));
        EXPECT_TRUE(dlg->Action_NewFolder->isEnabled());
        EXPECT_EQ(dlg->Action_Okay->text(), QStringLiteral("OK"));
        EXPECT_EQ(dlg->Action_NewFolder->text(), QStringLiteral("Neuer Ordner"));
        // Folders only, without the detail columns.
        EXPECT_TRUE(dlg->VShellTree->isHeaderHidden());
        EXPECT_TRUE(dlg->VShellTree->isColumnHidden(1));
        EXPECT_EQ(Listed(dlg, path("pics")), QStringList{QStringLiteral("sub")});
        ASSERT_TRUE(dlg->BrowseTo(path("a/c")));
        EXPECT_EQ(dlg->StatusPanel->text(), path("a/c"));
        dlg->Action_Okay->trigger();
    }, &shown);
    EXPECT_EQ(BrowseForFolder(QStringLiteral("Bildordner"), path("a/b"), FRoot), path("a/c") + QLatin1Char('/'));
    EXPECT_TRUE(shown);
}

TEST_F(DirectoryBrowser, ATypedPathIsGoneToAndChosenWithReturn)
{
    bool shown = false;
    WhenShown([this](TDlgDirectoryBrowser *dlg) {
        EXPECT_EQ(dlg->Edit_Path->text(), path("a/b"));
        // A path that is not there leaves the dialog where it was.
        dlg->Edit_Path->setText(path("a/nirgends"));
        EXPECT_FALSE(dlg->GoToTypedPath(true));
        EXPECT_EQ(dlg->FocusedPath(), path("a/b"));
        dlg->Edit_Path->setText(path("pics/sub") + QLatin1Char('/'));
        QTest::keyClick(dlg->Edit_Path, Qt::Key_Return);
    }, &shown);
    EXPECT_EQ(BrowseForFolder(QString(), path("a/b"), FRoot), path("pics/sub") + QLatin1Char('/'));
    EXPECT_TRUE(shown);
}

TEST_F(DirectoryBrowser, AStartThatIsGoneOpensAtItsNearestFolder)
{
    TDlgDirectoryBrowser dlg;
    ZBrowseRequest request;
    request.StartPath = path("a/b/weg/tiefer");
    request.RootFolder = FRoot;
    dlg.Setup(request);
    EXPECT_EQ(dlg.OpeningPath(), path("a/b"));
}

TEST_F(DirectoryBrowser, TheRootIsTheTopItemAndNothingOutsideIsReachable)
{
    bool shown = false;
    WhenShown([this](TDlgDirectoryBrowser *dlg) {
        EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Ordner auswählen"));
        const QAbstractItemModel *model = dlg->VShellTree->model();
        const QModelIndex top = dlg->VShellTree->rootIndex();
        ASSERT_EQ(model->rowCount(top), 1);
        EXPECT_EQ(model->index(0, 0, top).data().toString(), QStringLiteral("root"));
        EXPECT_FALSE(dlg->BrowseTo(FDir.path()));
        EXPECT_FALSE(dlg->BrowseTo(FDir.filePath(QStringLiteral("orvena.lng"))));
        EXPECT_FALSE(dlg->BrowseTo(QDir::homePath()));
        ASSERT_TRUE(dlg->BrowseTo(FRoot));
        dlg->Action_Okay->trigger();
    }, &shown);
    // A start outside the root opens nowhere.
    EXPECT_EQ(BrowseForFolder(QString(), FDir.path(), FRoot), FRoot + QLatin1Char('/'));
    EXPECT_TRUE(shown);
}

TEST_F(DirectoryBrowser, WholeFileSystemWhenNoRootIsGiven)
{
    bool shown = false;
    WhenShown([](TDlgDirectoryBrowser *dlg) {
        ASSERT_TRUE(dlg->BrowseTo(QStringLiteral("/")));
        dlg->Action_Okay->trigger();
    }, &shown);
    EXPECT_EQ(BrowseForFolder(QString(), path("a"), QString()), QStringLiteral("/"));
    EXPECT_TRUE(shown);
}

TEST_F(DirectoryBrowser, AMissingRootShowsNothing)
{
    bool shown = false;
    WhenShown([this](TDlgDirectoryBrowser *dlg) {
        EXPECT_EQ(dlg->VShellTree->model()->rowCount(dlg->VShellTree->rootIndex()), 0);
        EXPECT_FALSE(dlg->BrowseTo(QStringLiteral("/")));
        EXPECT_FALSE(dlg->BrowseTo(FRoot));
        dlg->Action_Okay->trigger();
        EXPECT_TRUE(dlg->isVisible());
        dlg->Action_Cancel->trigger();
    }, &shown);
    EXPECT_EQ(BrowseForFolder(QString(), FRoot, path("fehlt/hier")), QString());
    EXPECT_TRUE(shown);
}

TEST_F(DirectoryBrowser, FileModeListsMatchingFilesAndTakesOnlyAFile)
{
    bool shown = false;
    WhenShown([this](TDlgDirectoryBrowser *dlg) {
        EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Bild wählen"));
        EXPECT_FALSE(dlg->VShellTree->isHeaderHidden());
        const QAbstractItemModel *model = dlg->VShellTree->model();
        EXPECT_EQ(model->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Name"));
        EXPECT_EQ(model->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Größe"));
        EXPECT_EQ(model->headerData(3, Qt::Horizontal).toString(), QStringLiteral("Geändert"));
        // Folders always; files by the mask whatever their letter case.
        EXPECT_EQ(Listed(dlg, path("pics")),
                  (QStringList{QStringLiteral("sub"), QStringLiteral("x.jpg"), QStringLiteral("Y.JPG"), QStringLiteral("z.tif")}));
        // A folder is no answer in file mode.
        dlg->Action_Okay->trigger();
        EXPECT_TRUE(dlg->isVisible());
        EXPECT_TRUE(dlg->Action_NewFolder->isEnabled());
        ASSERT_TRUE(dlg->BrowseTo(path("pics/Y.JPG")));
        EXPECT_FALSE(dlg->Action_NewFolder->isEnabled());
        EXPECT_FALSE(dlg->BrowseTo(path("pics/n.png")));
        dlg->Action_Okay->trigger();
    }, &shown);
    EXPECT_EQ(BrowseForFile(QStringLiteral("Bild wählen"), path("pics"), FRoot, QStringLiteral("*.jpg;*.tif;")),
              path("pics/Y.JPG"));
    EXPECT_TRUE(shown);
}

// Qt's own column widths cut the names of nested files and the dates: the name takes the room
// the others leave, and every other column is as wide as its texts.
TEST_F(DirectoryBrowser, TheColumnsShowTheirTextsWhole)
{
    bool shown = false;
    WhenShown([this](TDlgDirectoryBrowser *dlg) {
        ASSERT_TRUE(dlg->BrowseTo(path("pics/x.jpg")));
        const QModelIndex current = dlg->VShellTree->currentIndex();
        const QHeaderView *header = dlg->VShellTree->header();
        const QFontMetrics metrics(dlg->VShellTree->font());
        QTRY_VERIFY(!current.siblingAtColumn(3).data().toString().isEmpty());
        for (int column = 1; column < header->count(); ++column) {
            const QString text = current.siblingAtColumn(column).data().toString();
            QTRY_VERIFY2(header->sectionSize(column) >= metrics.horizontalAdvance(text), qPrintable(text));
        }
        EXPECT_EQ(header->sectionResizeMode(0), QHeaderView::Stretch);
        dlg->Action_Cancel->trigger();
    }, &shown);
    BrowseForFile(QStringLiteral("Bild wählen"), path("pics"), FRoot, QStringLiteral("*.jpg;*.tif;"));
    EXPECT_TRUE(shown);
}

TEST_F(DirectoryBrowser, NewFolderIsCreatedNumberedAndRenamedInPlace)
{
    bool shown = false;
    WhenShown([this](TDlgDirectoryBrowser *dlg) {
        ASSERT_EQ(dlg->FocusedPath(), path("a"));
        // As the user sees it: the folder read, before anything is made in it.
        EXPECT_EQ(Listed(dlg, path("a")), (QStringList{QStringLiteral("b"), QStringLiteral("c")}));
        ASSERT_EQ(dlg->FocusedPath(), path("a"));
        dlg->Action_NewFolder->trigger();
        EXPECT_TRUE(QFileInfo(path("a/Neuer Ordner")).isDir());
        EXPECT_EQ(dlg->FocusedPath(), path("a/Neuer Ordner"));
        // The name is open for editing in place.
        EXPECT_NE(dlg->VShellTree->indexWidget(dlg->VShellTree->currentIndex()), nullptr);

        ASSERT_TRUE(dlg->BrowseTo(path("a")));
        dlg->Action_NewFolder->trigger();
        EXPECT_TRUE(QFileInfo(path("a/Neuer Ordner (2)")).isDir());

        // The user types the name; the focus follows the renamed folder.
        auto *editor = qobject_cast<QLineEdit *>(dlg->VShellTree->indexWidget(dlg->VShellTree->currentIndex()));
        ASSERT_NE(editor, nullptr);
        editor->setText(QStringLiteral("Urlaub"));
        QTest::keyClick(editor, Qt::Key_Return);
        // The delegate commits from the event queue.
        QCoreApplication::processEvents();
        EXPECT_TRUE(QFileInfo(path("a/Urlaub")).isDir());
        EXPECT_FALSE(QFileInfo::exists(path("a/Neuer Ordner (2)")));
        EXPECT_EQ(dlg->FocusedPath(), path("a/Urlaub"));
        dlg->Action_Okay->trigger();
    }, &shown);
    EXPECT_EQ(BrowseForFolder(QString(), path("a"), FRoot), path("a/Urlaub/"));
    EXPECT_TRUE(shown);
}

TEST_F(DirectoryBrowser, CancelGivesNothingInBothModes)
{
    struct Case
    {
        const char *name;
        std::function<QString()> browse;
    };
    const Case cases[] = {
        {"folder", [this] { return BrowseForFolder(QString(), path("a"), FRoot); }},
        {"file", [this] { return BrowseForFile(QString(), path("pics/x.jpg"), FRoot, QStringLiteral("*.jpg;")); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        bool shown = false;
        WhenShown([](TDlgDirectoryBrowser *dlg) {
            EXPECT_FALSE(dlg->FocusedPath().isEmpty());
            dlg->Action_Cancel->trigger();
        }, &shown);
        EXPECT_EQ(c.browse(), QString());
        EXPECT_TRUE(shown);
    }
}

TEST_F(DirectoryBrowser, WindowPositionIsKeptInTheSettings)
{
    TPrgConfig config(FDir.filePath(QStringLiteral("registry")));
    TPrgConfig *previous = Config;
    Config = &config;
    bool shown = false;
    WhenShown([](TDlgDirectoryBrowser *dlg) {
        dlg->resize(510, 330);
        dlg->Action_Cancel->trigger();
    }, &shown);
    BrowseForFolder(QString(), path("a"), FRoot);
    EXPECT_TRUE(shown);

    shown = false;
    WhenShown([](TDlgDirectoryBrowser *dlg) {
        EXPECT_EQ(dlg->size(), QSize(510, 330));
        dlg->Action_Cancel->trigger();
    }, &shown);
    BrowseForFolder(QString(), path("a"), FRoot);
    EXPECT_TRUE(shown);
    Config = previous;
}
