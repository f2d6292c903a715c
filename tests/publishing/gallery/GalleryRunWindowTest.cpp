// The run's window on a real owner: the maintenance dialog (shown modally, as "Pflegen..." runs
// it) and a shown main window with GenerateGallery and its run options (the program's own main
// window and explorer popup: tests/shell/ExplorerGalleryRunTest.cpp). The button, Escape and the
// close button work during the run and at its end, while the owner is disabled.
// With ORVENA_SCREENSHOT_DIR set, gallery-run-during.png and gallery-run-end.png go there.
#include "GalleryTestSupport.h"

#include "CatalogueFixture.h"
#include "Language.h"
#include "MariaDbTestServer.h"
#include "entities/Users.h"
#include "gallery/GalerieExecParam.h"
#include "gallery/GalerieProgress.h"
#include "gallery/GaleriePflegen.h"
#include "gallery/GalleryCommands.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <gtest/gtest.h>

namespace GalleryRunWindowTest {

enum class Owner { Maintenance, MainWindow };
enum class Way { Button, Escape, CloseButton };
enum class When { DuringTheRun, AtTheEnd };

struct Case
{
    const char *Name;
    Owner By;
    Way How;
    When At;
};

TDlgGalerieProgress *ShownProgress()
{
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (auto *progress = qobject_cast<TDlgGalerieProgress *>(widget); progress && progress->isVisible())
            return progress;
    return nullptr;
}

void CloseEveryRunWindow()
{
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (auto *progress = qobject_cast<TDlgGalerieProgress *>(widget)) {
            QCloseEvent close;
            QApplication::sendEvent(progress, &close);
        }
}

void Act(TDlgGalerieProgress &window, Way how)
{
    switch (how) {
    case Way::Button:
        QTest::mouseClick(window.Btn_Cancel, Qt::LeftButton);
        break;
    case Way::Escape:
        QTest::keyClick(window.Logging, Qt::Key_Escape);
        break;
    case Way::CloseButton:
        // What the title bar's close button sends.
        window.close();
        break;
    }
}

void SaveScreen(const char *name)
{
    const QString folder = qEnvironmentVariable("ORVENA_SCREENSHOT_DIR");
    if (folder.isEmpty() || !QGuiApplication::primaryScreen())
        return;
    QGuiApplication::primaryScreen()->grabWindow(0).save(QDir(folder).filePath(QString::fromLatin1(name)));
}

// Answers the run options with "Ausführen", clicked on its tool bar, once they are asked.
class ExecParamScript
{
public:
    ExecParamScript()
    {
        FTimer.setInterval(5);
        QObject::connect(&FTimer, &QTimer::timeout, [this] {
            auto *dialog = qobject_cast<TDlgGalerieExecParam *>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            FTimer.stop();
            ++Asked;
            auto *bar = dialog->findChild<QToolBar *>();
            QTest::mouseClick(bar->widgetForAction(dialog->Action_Execute), Qt::LeftButton);
        });
        FTimer.start();
    }
    int Asked = 0;

private:
    QTimer FTimer;
};

// Every owner with every way out, during the run and at its end.
std::vector<Case> Cases()
{
    return {
        {"MaintenanceButtonDuring", Owner::Maintenance, Way::Button, When::DuringTheRun},
        {"MaintenanceEscapeDuring", Owner::Maintenance, Way::Escape, When::DuringTheRun},
        {"MaintenanceCloseDuring", Owner::Maintenance, Way::CloseButton, When::DuringTheRun},
        {"MaintenanceButtonAtEnd", Owner::Maintenance, Way::Button, When::AtTheEnd},
        {"MaintenanceEscapeAtEnd", Owner::Maintenance, Way::Escape, When::AtTheEnd},
        {"MaintenanceCloseAtEnd", Owner::Maintenance, Way::CloseButton, When::AtTheEnd},
        {"MainWindowButtonDuring", Owner::MainWindow, Way::Button, When::DuringTheRun},
        {"MainWindowEscapeDuring", Owner::MainWindow, Way::Escape, When::DuringTheRun},
        {"MainWindowCloseDuring", Owner::MainWindow, Way::CloseButton, When::DuringTheRun},
        {"MainWindowButtonAtEnd", Owner::MainWindow, Way::Button, When::AtTheEnd},
        {"MainWindowEscapeAtEnd", Owner::MainWindow, Way::Escape, When::AtTheEnd},
        {"MainWindowCloseAtEnd", Owner::MainWindow, Way::CloseButton, When::AtTheEnd},
    };
}

} // namespace GalleryRunWindowTest

class GalleryRunWindow : public GalleryCatalogueTest, public ::testing::WithParamInterface<GalleryRunWindowTest::Case>
{
protected:
    void SetUp() override
    {
        GalleryCatalogueTest::SetUp();
        if (HasFatalFailure())
            return;
        AddFilmAlbum(6);
    }
};

// The old window was the owner's child: disabling the owner disabled it too, so clicks and keys
// went nowhere, and a close hid it while the run went on to wait on the hidden window for good.
TEST_P(GalleryRunWindow, TheWindowAnswersWhileTheOwnerIsDisabled)
{
    const GalleryRunWindowTest::Case c = GetParam();
    const bool during = c.At == GalleryRunWindowTest::When::DuringTheRun;
    const QString firstPicture = FormatLangText(738, {QStringLiteral("12-001"), QStringLiteral("Bild 1")});

    std::unique_ptr<QWidget> owner;
    if (c.By == GalleryRunWindowTest::Owner::Maintenance) {
        auto *dialog = TDlgOrvena::create<TDlgGaleriePflegen>(FGallery, false);
        dialog->LoadTree();
        // As exec() shows it: modal, so a window it does not own would be blocked.
        dialog->setWindowModality(Qt::ApplicationModal);
        owner.reset(dialog);
    } else {
        owner = std::make_unique<QMainWindow>();
        owner->resize(800, 600);
    }
    owner->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(owner.get()));

    bool actedDuring = false;
    bool actedAtEnd = false;
    bool ownerDisabledMeanwhile = false;
    bool windowEnabledMeanwhile = false;
    bool stayedVisible = false;
    bool stuck = false;
    QElapsedTimer clock;
    clock.start();
    QTimer watch;
    watch.setInterval(0);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (clock.elapsed() > 10000) {
            // The window did not answer: end the run and its wait the way the old window still
            // took, hidden or not, so the failure is reported instead of hanging.
            stuck = true;
            GalleryRunWindowTest::CloseEveryRunWindow();
            return;
        }
        TDlgGalerieProgress *window = GalleryRunWindowTest::ShownProgress();
        if (!window)
            return;
        ownerDisabledMeanwhile = ownerDisabledMeanwhile || !owner->isEnabled();
        windowEnabledMeanwhile = window->isEnabled();
        if (during && !actedDuring && window->Logging->toPlainText().contains(firstPicture)) {
            actedDuring = true;
            GalleryRunWindowTest::SaveScreen("gallery-run-during.png");
            GalleryRunWindowTest::Act(*window, c.How);
            stayedVisible = window->isVisible();
        } else if (!actedAtEnd && window->Btn_Cancel->text() == GetLangText(266)) {
            actedAtEnd = true;
            GalleryRunWindowTest::SaveScreen("gallery-run-end.png");
            GalleryRunWindowTest::Act(*window, c.How);
        }
    });
    watch.start();

    GalleryRunWindowTest::ExecParamScript options;
    if (c.By == GalleryRunWindowTest::Owner::Maintenance) {
        auto *dialog = static_cast<TDlgGaleriePflegen *>(owner.get());
        ASSERT_TRUE(dialog->Action_CreateGallery->isEnabled());
        dialog->Action_CreateGallery->trigger();
    } else {
        GenerateGallery(FGallery, owner.get());
    }
    watch.stop();

    EXPECT_FALSE(stuck);
    EXPECT_EQ(options.Asked, 1);
    EXPECT_TRUE(ownerDisabledMeanwhile);
    EXPECT_TRUE(windowEnabledMeanwhile);
    EXPECT_TRUE(actedAtEnd);
    EXPECT_EQ(GalleryRunWindowTest::ShownProgress(), nullptr);
    EXPECT_TRUE(owner->isEnabled());
    if (during) {
        EXPECT_TRUE(actedDuring);
        EXPECT_TRUE(stayedVisible);
        ASSERT_EQ(FPrompter.Messages().size(), 1);
        EXPECT_EQ(FPrompter.Messages().first().Text, GetLangText(8903));
        EXPECT_FALSE(QFileInfo::exists(FOut + QStringLiteral("album/index.html")));
    } else {
        EXPECT_TRUE(FPrompter.Messages().isEmpty());
        EXPECT_TRUE(QFileInfo::exists(FOut + QStringLiteral("album/index.html")));
    }
}

INSTANTIATE_TEST_SUITE_P(Ways, GalleryRunWindow, ::testing::ValuesIn(GalleryRunWindowTest::Cases()),
                         [](const ::testing::TestParamInfo<GalleryRunWindowTest::Case> &info) { return std::string(info.param.Name); });

class GalleryRunWindowHidden : public GalleryCatalogueTest
{
};

// A window hidden during the run, by whatever means, is a cancel: the run stops and does not wait
// on a window nobody can see, and the other windows are usable again.
TEST_F(GalleryRunWindowHidden, StopsTheRunAndIsNotWaitedOn)
{
    AddFilmAlbum(4);
    QMainWindow owner;
    owner.show();
    bool hidden = false;
    QTimer watch;
    watch.setInterval(0);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        TDlgGalerieProgress *window = GalleryRunWindowTest::ShownProgress();
        if (window && !hidden && window->Logging->toPlainText().contains(FormatLangText(738, {QStringLiteral("12-001"), QStringLiteral("Bild 1")}))) {
            hidden = true;
            window->hide();
        }
    });
    watch.start();
    QElapsedTimer clock;
    clock.start();
    QTimer guard;
    bool stuck = false;
    QObject::connect(&guard, &QTimer::timeout, [&] {
        stuck = true;
        GalleryRunWindowTest::CloseEveryRunWindow();
    });
    guard.start(10000);
    ZOrvenaGallery gallery(*FDb, FGallery);
    gallery.Generate(&owner);
    watch.stop();
    guard.stop();
    EXPECT_TRUE(hidden);
    EXPECT_FALSE(stuck);
    EXPECT_TRUE(owner.isEnabled());
    ASSERT_EQ(FPrompter.Messages().size(), 1);
    EXPECT_EQ(FPrompter.Messages().first().Text, GetLangText(8903));
}

// The window keeps the size it was designed at beside its owner: fitted to its content it was
// so narrow that every line of the log wrapped.
TEST_F(GalleryRunWindowHidden, ShowsAtItsDesignedSizeBesideItsOwner)
{
    AddFilmAlbum(4);
    QMainWindow owner;
    owner.resize(900, 700);
    owner.show();
    QSize shown;
    QTimer watch;
    watch.setInterval(20);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        // The first click cancels the run, one at its end closes the window.
        if (TDlgGalerieProgress *window = GalleryRunWindowTest::ShownProgress()) {
            if (shown.isEmpty())
                shown = window->size();
            QTest::mouseClick(window->Btn_Cancel, Qt::LeftButton);
        }
    });
    watch.start();
    QTimer guard;
    QObject::connect(&guard, &QTimer::timeout, [] { GalleryRunWindowTest::CloseEveryRunWindow(); });
    guard.start(10000);
    ZOrvenaGallery gallery(*FDb, FGallery);
    gallery.Generate(&owner);
    watch.stop();
    guard.stop();
    ASSERT_FALSE(shown.isEmpty());
    EXPECT_GE(shown.width(), 520);
    EXPECT_GE(shown.height(), 420);
}

// "Erzeugen..." runs under the gallery's named lock: while another session holds it, text 375
// and no run options; once it is free, the options are asked and the lock is this session's
// until the run is over.
TEST(GalleryRunLock, ErzeugenWaitsForTheGalleryLockOfAnotherSession)
{
    ORVENA_REQUIRE_MARIADB();
    ZMariaDbTestDatabase server;
    ASSERT_TRUE(server.Ok()) << server.Error().toStdString();
    const std::unique_ptr<ZDataBase> other = OpenMariaDbCatalogue(server);
    ASSERT_TRUE(other);
    ZDataBase own;
    own.AttachBackend(OpenMySqlDatabase(server.Params()), false);
    DataBase = &own;
    const struct ResetDataBase
    {
        ~ResetDataBase() { DataBase = nullptr; }
    } reset;
    QTemporaryDir out;
    const QString gallery = AddCaptionedRow(own, columndata::tGalleries, QStringLiteral("Sommer"), [&](ZDataRecord &r) {
        r.FieldByID(ZGallery::FieldOutputFolder)->SetAsString(out.path() + QLatin1Char('/'));
    });
    QMainWindow owner;
    owner.show();
    ZScriptedPrompter prompter;
    int asked = 0;
    bool lockedMeanwhile = false;
    QTimer watch;
    watch.setInterval(5);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (auto *dialog = qobject_cast<TDlgGalerieExecParam *>(QApplication::activeModalWidget())) {
            ++asked;
            lockedMeanwhile = !ZSperre::CreateLock(*other, gallery)->Held();
            dialog->Action_Cancel->trigger();
        }
    });
    watch.start();
    {
        const std::unique_ptr<ZSperre> held = ZSperre::CreateLock(*other, gallery);
        ASSERT_TRUE(held->Held());
        GenerateGallery(gallery, &owner);
        EXPECT_EQ(asked, 0);
        ASSERT_EQ(prompter.Messages().size(), 1);
        EXPECT_EQ(prompter.Messages().first().Text, GetLangText(375));
    }
    GenerateGallery(gallery, &owner);
    watch.stop();
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(lockedMeanwhile);
    EXPECT_EQ(prompter.Messages().size(), 1);
    // Given back at the end.
    EXPECT_TRUE(ZSperre::CreateLock(*other, gallery)->Held());
}
