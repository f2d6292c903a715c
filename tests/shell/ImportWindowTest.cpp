// The import from the main window, start to end, on a generated catalogue of one film: the
// window's import command opens the dialog, a folder of generated JPEGs is filled in, the film
// preset, the import confirmed, and a click on the film shows the new pictures in the browser.
// The import-settings command opens its dialog under the configuration lock.
//
// With ORVENA_SCREENSHOT_DIR set, import-dialog.png, import-settings.png and import-result.png
// are saved there; run it under a real X server (xvfb-run, QT_QPA_PLATFORM=xcb) for pictures
// with the platform's fonts.
#include "BenchCatalogue.h"
#include "browser/Browser.h"
#include "DatabaseImportieren.h"
#include "DlgReorganisieren.h"
#include "browser/ThumbCache.h"
#include "imaging/Bitmap.h"
#include "explorer/Explorer.h"
#include "explorer/ExplorerCommands.h"
#include "system/SystemExplorer.h"
#include "FirebirdTestEnv.h"
#include "window/ImportCommands.h"
#include "Import.h"
#include "ImportImages.h"
#include "window/Main.h"
#include "window/MainCommands.h"
#include "window/MainDatabase.h"
#include "window/MainViews.h"
#include "panels/Panels.h"
#include "PictureCorrections.h"
#include "ScriptedPrompter.h"
#include "ShellTestSupport.h"
#include "StartedMainWindow.h"
#include "database/DataBase.h"
#include "records/Session.h"
#include "DialogTestSupport.h"

#include <QAction>
#include <QPointer>
#include <QScopeGuard>
#include <QDeadlineTimer>
#include <QImage>
#include <QPainter>
#include <QTabWidget>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <csignal>
#include <unistd.h>
#include <QTreeView>

namespace {

constexpr int kGenerated = 3;
constexpr int kImported = 6;

// Each picture a little different, so the thumbnails tell them apart.
bool WritePicture(const QString &path, int index)
{
    QImage image(320, 240, QImage::Format_RGB32);
    image.fill(QColor::fromHsv((index * 50) % 360, 160, 220));
    QPainter painter(&image);
    painter.setBrush(QColor(40, 60, 120));
    painter.drawEllipse(QPoint(60 + index * 35, 120), 40, 40);
    painter.end();
    return image.save(path, "JPG", 90);
}

class ImportWindowTest : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        SetEmbeddedFirebirdFolder(FirebirdTestFolder());
        ProgVersion = ParseProgramVersion(QStringLiteral("6.1.0.0"));
        ASSERT_TRUE(FFolder.isValid());
        FFile = FFolder.filePath(QStringLiteral("import.fdb"));
        ASSERT_TRUE(GenerateOneFilmCatalogue(QStringLiteral(ORVENA_GENCAT), kGenerated, FFile));
        FPictures = FFolder.filePath(QStringLiteral("Urlaub"));
        ASSERT_TRUE(QDir().mkpath(FPictures));
        for (int i = 1; i <= kImported; ++i)
            ASSERT_TRUE(WritePicture(QStringLiteral("%1/IMG_%2.jpg").arg(FPictures).arg(i, 4, 10, QLatin1Char('0')), i));
        Session = &FSession;
        InstallPictureCorrections();

        ASSERT_NO_FATAL_FAILURE(
            StartMainWindow(FFile, {1280, 800}, Form, Controller, [](TMainForm &form) { InstallImportCommands(form); }));
        Prompter.Clear();
    }

    void TearDown() override
    {
        Form.reset();
        Controller.reset();
        SetPictureCorrections(nullptr);
        TDlgExifDatenAnzeige::ClearTagCaptions();
        Session = nullptr;
        ShellTest::TearDown();
    }

    QString GeneratedFilm()
    {
        QString key;
        DataBase->RunSelect(QStringLiteral("test"), {QStringLiteral("select ukey from filme"), {}}, [&key](const ZDataRow &row) {
            key = row.ColumnText(0).value_or(QString()).trimmed();
            return false;
        });
        return key;
    }

    int ShowFilm()
    {
        ZExplorerModel *model = DlgExplorer->Model;
        ZExplorerNode *films = nullptr;
        for (int row = 0; row < model->RootCount(); ++row)
            if (model->Root(row)->Data.Caption == QStringLiteral("Filme"))
                films = model->Root(row);
        if (!films)
            return -1;
        DlgExplorer->ExpandNode(films);
        if (films->Children.empty())
            return -1;
        QTreeView *tree = DlgExplorer->VTree;
        const QModelIndex index = model->IndexOf(films->Children.front().get());
        tree->scrollTo(index);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualRect(index).center());
        return DlgBrowser->PictureCount();
    }

    QTemporaryDir FFolder;
    QString FFile;
    QString FPictures;
    ZSession FSession;
    ZScriptedPrompter Prompter;
    std::unique_ptr<TMainForm> Form;
    std::unique_ptr<ZMainDatabase> Controller;
};

TEST_F(ImportWindowTest, AFolderImportedFromTheWindowShowsInTheBrowser)
{
    ASSERT_EQ(ShowFilm(), kGenerated);
    const QString film = GeneratedFilm();
    ASSERT_FALSE(film.isEmpty());
    // The generator's film is full by its own limit; this one takes a roll more.
    DataBase->ExecSql(QStringLiteral("update filme set maxpics = ? where ukey = ?"), {}, {36, film});
    DataBase->ClearFilmCache();
    QAction *import = Form->Action(actImportImages);
    ASSERT_TRUE(import->isEnabled());

    bool ran = false;
    QTimer::singleShot(0, [&] {
        auto *dialog = qobject_cast<TDlgImportImages *>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        ran = true;
        dialog->AddPendingPaths({FPictures});
        dialog->ImportTimerTimer();
        dialog->SetFilm(film);
        EXPECT_EQ(dialog->FileCount(), kImported);
        EXPECT_TRUE(dialog->Action_Import->isEnabled());
        dialog->ImageList->expandAll();
        dialog->ImageList->setCurrentItem(dialog->RowItem(FPictures + QStringLiteral("/IMG_0002.jpg")));
        dialog->resize(1000, 560);
        SaveScreenshot(*dialog, QStringLiteral("import-dialog.png"));
        Prompter.Answer(mrYes); // IMPORT_IMAGES
        dialog->ActionImportExecute();
        EXPECT_EQ(dialog->FileCount(), 0);
        dialog->Action_Close->trigger();
    });
    import->trigger();
    ASSERT_TRUE(ran);
    int stored = 0;
    DataBase->RunSelect(QStringLiteral("test"), {QStringLiteral("select count(*) from bilder where film = ?"), {film}},
                        [&stored](const ZDataRow &row) {
                            stored = row.ColumnText(0).value_or(QString()).toInt();
                            return false;
                        });
    EXPECT_EQ(stored, kGenerated + kImported);
    // The film's node is still the one shown: the browser lists it again.
    Form->Action(actBrowserRefresh)->trigger();
    EXPECT_EQ(DlgBrowser->PictureCount(), kGenerated + kImported);
    DlgBrowser->ShowThumbnailView();
    SaveScreenshot(*Form, QStringLiteral("import-result.png"));
}

// A termination signal while the import runs in its modal dialog: the picture under way is
// finished, no other one begins, the dialog is rejected and the window closes its normal way,
// with the film's counter matching its rows. The signal used to wait for the whole import.
TEST_F(ImportWindowTest, ATerminationSignalDuringTheImportEndsItAfterThePictureAndClosesTheWindow)
{
    const QString film = GeneratedFilm();
    ASSERT_FALSE(film.isEmpty());
    DataBase->ExecSql(QStringLiteral("update filme set maxpics = ? where ukey = ?"), {}, {36, film});
    DataBase->ClearFilmCache();
    int imported = 0;
    SetImportedFileHandler([&imported](const QString &) {
        if (++imported == 1) {
            EXPECT_EQ(::kill(::getpid(), SIGTERM), 0);
        }
    });
    const auto restore = qScopeGuard([] { SetImportedFileHandler({}); });
    bool ran = false;
    int result = -1;
    QTimer::singleShot(0, [&] {
        auto *dialog = qobject_cast<TDlgImportImages *>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        ran = true;
        QObject::connect(dialog, &QDialog::finished, [&result](int code) { result = code; });
        dialog->AddPendingPaths({FPictures});
        dialog->ImportTimerTimer();
        dialog->SetFilm(film);
        ASSERT_EQ(dialog->FileCount(), kImported);
        Prompter.Answer(mrYes); // IMPORT_IMAGES
        dialog->ActionImportExecute();
    });
    Form->Action(actImportImages)->trigger();
    ASSERT_TRUE(ran);
    EXPECT_EQ(result, int(QDialog::Rejected)) << "the dialog was left open";
    EXPECT_GE(imported, 1);
    EXPECT_LE(imported, 2) << "pictures begun after the signal were imported";
    QTRY_VERIFY_WITH_TIMEOUT(!Form->isVisible(), 10000);
    EXPECT_TRUE(Closing);
    EXPECT_EQ(Prompter.Messages().size(), 1) << Prompter.Texts().join(QLatin1Char('\n')).toStdString();

    ASSERT_NE(DataBase, nullptr) << "the window closes the catalogue itself when it goes";
    auto number = [](const QString &select, const QString &key) {
        int value = -1;
        DataBase->RunSelect(QStringLiteral("test"), {select, {key}}, [&value](const ZDataRow &row) {
            value = row.ColumnText(0).value_or(QString()).trimmed().toInt();
            return false;
        });
        return value;
    };
    const int rows = number(QStringLiteral("select count(*) from bilder where film = ?"), film);
    EXPECT_EQ(rows, kGenerated + imported);
    EXPECT_EQ(number(QStringLiteral("select bilder from filme where ukey = ?"), film), rows)
        << "the film's counter does not match its rows";
}

// Ctrl+Q under a modal dialog: the window's shortcut does not reach past the dialog, so the
// dialog itself passes it on; the dialog is rejected and the window closes.
TEST_F(ImportWindowTest, CtrlQUnderAModalDialogRejectsItAndClosesTheWindow)
{
    bool ran = false;
    int result = -1;
    QTimer::singleShot(0, [&] {
        auto *dialog = qobject_cast<TDlgImportImages *>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        ran = true;
        QObject::connect(dialog, &QDialog::finished, [&result](int code) { result = code; });
        // Should the keys do nothing, the dialog ends otherwise and the case fails, not hangs.
        QTimer::singleShot(5000, dialog, [dialog] { static_cast<QDialog *>(dialog)->done(QDialog::Accepted); });
        QTest::keyClick(dialog->ImageList, Qt::Key_Q, Qt::ControlModifier);
    });
    Form->Action(actImportImages)->trigger();
    ASSERT_TRUE(ran);
    EXPECT_EQ(result, int(QDialog::Rejected));
    QTRY_VERIFY_WITH_TIMEOUT(!Form->isVisible(), 10000);
    EXPECT_TRUE(Closing);
}

// The import's ways in keep the states they were given while the role could import; each checks
// the right again when it runs, so a role that may only look opens no import.
TEST_F(ImportWindowTest, AViewOnlyRoleOpensTheImportByNoWayIn)
{
    const QString film = GeneratedFilm();
    ASSERT_FALSE(film.isEmpty());
    ZRightsScope viewOnly({{QStringLiteral("1000"), true, false, false, false}});
    FSession.AllRights = false;
    int opened = 0;
    const auto closeWhenShown = [&opened] {
        QTimer::singleShot(0, [&opened] {
            if (auto *dialog = qobject_cast<TDlgImportImages *>(QApplication::activeModalWidget())) {
                ++opened;
                dialog->Action_Close->trigger();
            }
        });
    };
    const std::pair<const char *, std::function<void()>> ways[] = {
        {"the file page", [&] { DlgBrowser->ImportFiles({FPictures}); }},
        {"the folder tree", [&] { DlgSystemExplorer->ImportFiles({FPictures}); }},
        {"the explorer's popup", [&] { InstalledExplorerCommands().ImportImages(film, QString()); }},
    };
    for (const auto &[name, run] : ways) {
        SCOPED_TRACE(name);
        closeWhenShown();
        run();
        QCoreApplication::processEvents();
        EXPECT_EQ(opened, 0);
    }
}

// The browser's file page shows the folder being imported: it is told of each file the import
// took, so none of them stays selected there for a second import.
TEST_F(ImportWindowTest, TheFilePageLetsGoOfEachFileTheImportTook)
{
    ASSERT_EQ(ShowFilm(), kGenerated);
    const QString film = GeneratedFilm();
    DataBase->ExecSql(QStringLiteral("update filme set maxpics = ? where ukey = ?"), {}, {36, film});
    DataBase->ClearFilmCache();
    DlgBrowser->SetFileFolder(FPictures);
    ASSERT_EQ(DlgBrowser->FileCount(), kImported);
    DlgBrowser->ActionSelectAllImagesExecute();
    ASSERT_EQ(DlgBrowser->SelectedFiles().size(), kImported);

    bool ran = false;
    QTimer::singleShot(0, [&] {
        auto *dialog = qobject_cast<TDlgImportImages *>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        ran = true;
        dialog->AddPendingPaths({FPictures});
        dialog->ImportTimerTimer();
        dialog->SetFilm(film);
        Prompter.Answer(mrYes); // IMPORT_IMAGES
        dialog->ActionImportExecute();
        dialog->Action_Close->trigger();
    });
    Form->Action(actImportImages)->trigger();
    ASSERT_TRUE(ran);
    EXPECT_TRUE(DlgBrowser->SelectedFiles().isEmpty());
    // Imported where they are: still in the folder, still listed.
    EXPECT_EQ(DlgBrowser->FileCount(), kImported);
}

// The menu's reorganisation makes every thumbnail again: the cached ones are old from then on,
// as after the reorganisation that the opening of a catalogue asks for.
TEST_F(ImportWindowTest, TheMenusReorganisationEmptiesTheThumbnailCache)
{
    ASSERT_NE(ThumbnailCache, nullptr);
    ZBitmap old(4, 4);
    ThumbnailCache->AddThumb(NewRecordKey(), old);
    ASSERT_GT(ThumbnailCache->EntryCount(), 0);
    bool ran = false;
    int cachedAfterRun = -1;
    QTimer::singleShot(0, [&] {
        auto *dialog = qobject_cast<TDlgReorganisieren *>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        ran = true;
        Prompter.Answer(mrYes);
        dialog->Action_Ausfuehren->trigger();
        cachedAfterRun = ThumbnailCache->EntryCount();
        dialog->Action_Close->trigger();
    });
    Form->Action(actReorganise)->trigger();
    ASSERT_TRUE(ran);
    EXPECT_EQ(cachedAfterRun, 0);
}

TEST_F(ImportWindowTest, TheImportSettingsOpenUnderTheConfigurationLock)
{
    QAction *settings = Form->Action(actDatabaseImporting);
    ASSERT_TRUE(settings->isEnabled());
    bool ran = false;
    QTimer::singleShot(0, [&] {
        auto *dialog = qobject_cast<TDlgDatabaseImportieren *>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        ran = true;
        dialog->resize(560, 480);
        SaveScreenshot(*dialog, QStringLiteral("import-settings.png"));
        dialog->PageControl->setCurrentIndex(2);
        SaveScreenshot(*dialog, QStringLiteral("import-settings-pictures.png"));
        dialog->PageControl->setCurrentIndex(4);
        SaveScreenshot(*dialog, QStringLiteral("import-settings-exif.png"));
        dialog->Action_Cancel->trigger();
    });
    settings->trigger();
    EXPECT_TRUE(ran);
    EXPECT_TRUE(Prompter.Messages().isEmpty());
}

} // namespace
