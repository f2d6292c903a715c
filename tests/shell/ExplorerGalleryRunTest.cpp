// "Erzeugen..." from the explorer's popup of a gallery in the main window, start to end: the run
// options are asked and confirmed with a click, the run's window answers while the main window
// is disabled, and its button closes it at the end.
//
// With ORVENA_SCREENSHOT_DIR set, explorer-gallery-run-during.png and
// explorer-gallery-run-end.png (the whole screen) are saved there; run it under a real X server
// (xvfb-run, QT_QPA_PLATFORM=xcb) to see the windows as drawn.
#include "BenchCatalogue.h"
#include "CatalogueFixture.h"
#include "DialogTestSupport.h"
#include "FirebirdTestEnv.h"
#include "Language.h"
#include "ScriptedPrompter.h"
#include "ShellTestSupport.h"
#include "StartedMainWindow.h"
#include "database/DataBase.h"
#include "entities/Galerie.h"
#include "explorer/Explorer.h"
#include "gallery/GalerieExecParam.h"
#include "gallery/GalerieProgress.h"
#include "records/Session.h"
#include "records/TableNumbers.h"
#include "window/Main.h"
#include "window/MainCommands.h"
#include "window/MainDatabase.h"
#include "window/MainViews.h"

#include <QAction>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QToolBar>

namespace ExplorerGalleryRunTest {

// Does nothing unless the variable names a folder and there is a screen, so an ordinary run writes
// no pictures. The ending of the file name decides the image format.
void SaveScreen(const char *name)
{
    const QString folder = qEnvironmentVariable("ORVENA_SCREENSHOT_DIR");
    if (folder.isEmpty() || !QGuiApplication::primaryScreen())
        return;
    QGuiApplication::primaryScreen()->grabWindow(0).save(QDir(folder).filePath(QString::fromLatin1(name)));
}

// The command opens the run's window itself and hands out no pointer to it, so it is looked for
// among the top-level windows. A hidden one does not count, so a null pointer means that no run is
// on display.
TDlgGalerieProgress *ShownProgress()
{
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (auto *progress = qobject_cast<TDlgGalerieProgress *>(widget); progress && progress->isVisible())
            return progress;
    return nullptr;
}

} // namespace ExplorerGalleryRunTest

// Each test gets a generated catalogue in a temporary folder and the main window opened on it.
// AddGallery writes a gallery that can be run, and GalleryNode finds its entry in the explorer.
class ExplorerGalleryRun : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        SetEmbeddedFirebirdFolder(FirebirdTestFolder());
        ProgVersion = ParseProgramVersion(QStringLiteral("6.1.0.0"));
        ASSERT_TRUE(FFolder.isValid());
        FFile = FFolder.filePath(QStringLiteral("galerie.fdb"));
        ASSERT_TRUE(GenerateOneFilmCatalogue(QStringLiteral(ORVENA_GENCAT), 3, FFile));
        // The global pointer refers to a member of this fixture, so TearDown has to clear it
        // before the fixture goes away.
        Session = &FSession;
        // A fatal failure inside the helper would only leave the helper. The macro passes it on
        // and ends SetUp too, so no test runs on a window that did not start.
        ASSERT_NO_FATAL_FAILURE(StartMainWindow(FFile, {1024, 700}, Form, Controller));
        // Drops messages from the start, so that the check at the end of the test covers only the
        // run.
        Prompter.Clear();
    }

    void TearDown() override
    {
        // The window goes before its controller. Left to the destructor it would be the other way
        // round, as members are destroyed in reverse order of declaration.
        Form.reset();
        Controller.reset();
        Session = nullptr;
        ShellTest::TearDown();
    }

    // A gallery of one stylesheet page that shows the generated film.
    QString AddGallery()
    {
        const QString source = FFolder.filePath(QStringLiteral("xsl")) + QLatin1Char('/');
        EXPECT_TRUE(QDir().mkpath(source));
        QFile xsl(source + QStringLiteral("index.xsl"));
        EXPECT_TRUE(xsl.open(QIODevice::WriteOnly));
        xsl.write("<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">\n"
                  "<xsl:output method=\"html\"/>\n"
                  "<xsl:template match=\"/\"><html><body><xsl:for-each select=\"orvena/images/item\">"
                  "<img src=\"{thumb/source}\"/></xsl:for-each></body></html></xsl:template>\n</xsl:stylesheet>\n");
        // Closing writes out what is still buffered, so the run finds the whole stylesheet.
        xsl.close();
        // Kept in a member, because the test looks for the finished page below this folder.
        FOut = FFolder.filePath(QStringLiteral("out")) + QLatin1Char('/');
        const QString gallery = AddCaptionedRow(*DataBase, columndata::tGalleries, QStringLiteral("Sommer"), [&](ZDataRecord &r) {
            r.FieldByID(ZGallery::FieldOutputFolder)->SetAsString(FOut);
            r.FieldByID(ZGallery::FieldSourceFolder)->SetAsString(source);
        });
        const QString album = AddCaptionedRow(*DataBase, columndata::tGalleryobjects, QStringLiteral("Album"), [&](ZDataRecord &r) {
            r.FieldByID(ZGalleryObject::FieldGallery)->LoadStorageText(gallery);
            r.FieldByID(ZGalleryObject::FieldBaseObject)->LoadStorageText(QStringLiteral("-"));
            r.FieldByID(ZGalleryObject::FieldObjectType)->SetAsInteger(ZGalleryObject::KindXslFolder);
            // The page goes into this folder below the output folder, which gives the path
            // album/index.html that the test expects.
            r.FieldByID(ZGalleryObject::FieldDirectory)->SetAsString(QStringLiteral("album"));
            r.FieldByID(ZGalleryObject::FieldXslIndexFile)->SetAsString(QStringLiteral("index.xsl"));
            r.FieldByID(ZGalleryObject::FieldLinesPerPage)->SetAsInteger(3);
            r.FieldByID(ZGalleryObject::FieldImagesPerLine)->SetAsInteger(3);
        });
        QString film;
        // The generator chose the film's key, so it has to be read back. One row is enough, hence
        // the false, and trimming removes any padding of the column.
        DataBase->RunSelect(QStringLiteral("test"), {QStringLiteral("select ukey from filme"), {}}, [&film](const ZDataRow &row) {
            film = row.ColumnText(0).value_or(QString()).trimmed();
            return false;
        });
        // The page is loaded again by its key, because AddCaptionedRow returns only that. The cast
        // to a reference throws if the table hands out another type, so a wrong record cannot pass
        // unnoticed.
        std::unique_ptr<ZDataRecord> row = DataBase->GetTable(columndata::tGalleryobjects)->FindByUkey(album);
        dynamic_cast<ZGalleryObject &>(*row).AddGalleryPicture(QStringLiteral("0100"), film);
        return gallery;
    }

    // Goes through the root nodes by caption and then through the children by key. Returns null if
    // there is no such root or the gallery is not below it.
    ZExplorerNode *GalleryNode(const QString &key)
    {
        ZExplorerModel *model = DlgExplorer->Model;
        for (int row = 0; row < model->RootCount(); ++row)
            if (model->Root(row)->Data.Caption == QStringLiteral("Galerien")) {
                ZExplorerNode *galleries = model->Root(row);
                // Expanded before its children are read, so that they are there to be searched.
                DlgExplorer->ExpandNode(galleries);
                for (const auto &child : galleries->Children)
                    if (child->Data.Key == key)
                        return child.get();
            }
        return nullptr;
    }

    // Removes the folder with everything in it when the fixture is destroyed. Being the first
    // member it goes last, after all that works with its files.
    QTemporaryDir FFolder;
    QString FFile;
    QString FOut;
    ZSession FSession;
    ZScriptedPrompter Prompter;
    std::unique_ptr<TMainForm> Form;
    std::unique_ptr<ZMainDatabase> Controller;
};

// The old run window was the main window's child and went dead with it; the explorer's command
// had no test at all.
TEST_F(ExplorerGalleryRun, ErzeugenAsksTheOptionsAndTheRunWindowAnswersOnTheDisabledMainWindow)
{
    const QString gallery = AddGallery();
    ZExplorerNode *node = GalleryNode(gallery);
    ASSERT_NE(node, nullptr);
    QMenu *menu = DlgExplorer->VTreeGetPopupMenu(node);
    ASSERT_NE(menu, nullptr);
    QAction *erzeugen = nullptr;
    // Found by object name, which does not depend on the wording of the entry.
    for (QAction *action : menu->actions())
        if (action->objectName() == QStringLiteral("Pop_GalerieErzeugen"))
            erzeugen = action;
    ASSERT_NE(erzeugen, nullptr);
    ASSERT_TRUE(erzeugen->isVisible() && erzeugen->isEnabled());

    int asked = 0;
    bool formDisabledMeanwhile = false;
    bool windowEnabledMeanwhile = false;
    bool shotDuring = false;
    bool closed = false;
    // The command does not return until the run is over, so the test cannot act after the call. A
    // timer with interval 0 fires whenever the event loop is idle, also in the loops that run
    // inside the command, and does the clicking from there.
    QTimer watch;
    watch.setInterval(0);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (auto *options = qobject_cast<TDlgGalerieExecParam *>(QApplication::activeModalWidget())) {
            // Counts every tick that finds the options open. The expected 1 therefore also says
            // that the first click closed them and that they did not come back.
            ++asked;
            auto *bar = options->findChild<QToolBar *>();
            // Clicks the action's button on the toolbar instead of triggering the action, so the
            // way from the mouse is tested as well.
            QTest::mouseClick(bar->widgetForAction(options->Action_Execute), Qt::LeftButton);
            return;
        }
        TDlgGalerieProgress *window = ExplorerGalleryRunTest::ShownProgress();
        if (!window)
            return;
        // Stays true once the main window was seen disabled. The run's own window is judged by the
        // last look at it instead.
        formDisabledMeanwhile = formDisabledMeanwhile || !Form->isEnabled();
        windowEnabledMeanwhile = window->isEnabled();
        // A few lines in, the window has been drawn.
        if (!shotDuring && window->Logging->blockCount() >= 6) {
            shotDuring = true;
            ExplorerGalleryRunTest::SaveScreen("explorer-gallery-run-during.png");
        }
        if (!closed && window->Btn_Cancel->text() == GetLangText(266)) {
            // The button's text has changed to that of the end of the run. The flag is set before
            // the click, so later ticks do not click again.
            closed = true;
            ExplorerGalleryRunTest::SaveScreen("explorer-gallery-run-end.png");
            QTest::mouseClick(window->Btn_Cancel, Qt::LeftButton);
        }
    });
    watch.start();
    // A way out if the run never reaches its end: after 15 seconds the run's window is sent a
    // close event, so that a failure is reported in place of a test that hangs.
    QTimer guard;
    bool stuck = false;
    QObject::connect(&guard, &QTimer::timeout, [&] {
        stuck = true;
        for (QWidget *widget : QApplication::topLevelWidgets())
            if (auto *progress = qobject_cast<TDlgGalerieProgress *>(widget)) {
                QCloseEvent close;
                QApplication::sendEvent(progress, &close);
            }
    });
    guard.start(15000);
    // Returns only when the options and the run's window are done with. Both timers have to be
    // running before this.
    erzeugen->trigger();
    // Stopped before the checks, so that neither timer acts on windows any more.
    watch.stop();
    guard.stop();

    EXPECT_FALSE(stuck);
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(formDisabledMeanwhile);
    EXPECT_TRUE(windowEnabledMeanwhile);
    EXPECT_TRUE(closed);
    // The main window was disabled for the run only and has to be usable again afterwards.
    EXPECT_TRUE(Form->isEnabled());
    EXPECT_EQ(ExplorerGalleryRunTest::ShownProgress(), nullptr);
    EXPECT_TRUE(Prompter.Messages().isEmpty());
    // The output folder from AddGallery, then the page's directory, then index.html: the run
    // really wrote the page and did not just close its window.
    EXPECT_TRUE(QFileInfo::exists(FOut + QStringLiteral("album/index.html")));
}
