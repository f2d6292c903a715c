// The docked panel base: what a panel in a tab behind others holds back and shows once its tab
// comes to the front, when a hand-over draws and when it does not, resets while the window
// closes and after the browser dropped its record, and the panels in the main window's docks.
#include <QDockWidget>
#include <QFile>
#include <QLabel>
#include <QMainWindow>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include "panels/DockWindow.h"
#include "window/Main.h"
#include "MessageBoxes.h"
#include "ScriptedPrompter.h"
#include "entities/Bild.h"
#include "records/ColumnTable.h"

#include <memory>

namespace {

// Records what the base asks of a panel.
class ZRecordingPanel : public TDlgImageDockWindow
{
public:
    explicit ZRecordingPanel(QWidget *parent = nullptr) : TDlgImageDockWindow(QStringLiteral("DlgImageDockWindow"), parent)
    {
    }
    // Grows in call order. The tests empty it before the step they judge, so comparing the whole
    // list also catches a drawing too many, not just a missing one.
    QStringList Calls;

protected:
    // The three overrides draw nothing and only log, so an empty list means that the base asked
    // for no drawing at all. The key or path in the entry tells which item was asked for.
    void ClearDisplay() override { Calls.append(QStringLiteral("clear")); }
    void ShowPicture(ZBild &picture) override { Calls.append(QStringLiteral("picture ") + picture.Ukey()); }
    void ShowFile(const QString &path) override { Calls.append(QStringLiteral("file ") + path); }
};

// Sets nothing but the key. Two calls with the same key give two separate objects with equal
// content, which is how the tests imitate a row that the browser read a second time.
std::shared_ptr<ZBild> Picture(const char *key)
{
    auto picture = std::make_shared<ZBild>(nullptr);
    picture->FieldByID(FieldIdUkey)->SetAsString(QString::fromLatin1(key));
    return picture;
}

// Two dock panels in one tab group of a shown window, each with a recording panel in its
// content, wired as the main window wires its docks.
class DockPanelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The flag lives outside the fixture and so outlasts a test. It is reset here and again in
        // TearDown because the reset test sets it to true, and a panel does not draw its reset
        // while it is set.
        Closing = false;
        Window.setCentralWidget(new QLabel(QStringLiteral("Bilder")));
        Front = AddDock("front");
        Back = AddDock("back");
        Window.tabifyDockWidget(Front, Back);
        Window.resize(640, 480);
        Window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&Window));
        // Which tab is in front after tabifying is not relied on; Front is raised explicitly, and
        // the two checks below make sure that the tests start with one visible and one hidden
        // panel.
        BringToFront(Front);
        ASSERT_TRUE(PanelOf(Front)->DockVisible());
        ASSERT_FALSE(PanelOf(Back)->DockVisible());
        // Showing and raising the docks may already have sent visibility changes to the panels.
        // Whatever that logged is dropped.
        PanelOf(Front)->Calls.clear();
        PanelOf(Back)->Calls.clear();
        ASSERT_TRUE(Files.isValid());
    }
    void TearDown() override { Closing = false; }

    // Ownership follows the Qt parents: the window owns the dock, the dock its content, the
    // content the panel. The panel sits one level below the dock, so it has to find its dock
    // through its ancestors.
    QDockWidget *AddDock(const char *name)
    {
        auto *dock = new QDockWidget(QString::fromLatin1(name), &Window);
        dock->setObjectName(QLatin1String(name));
        auto *content = new QWidget(dock);
        auto *panel = new ZRecordingPanel(content);
        panel->setObjectName(QStringLiteral("panel"));
        dock->setWidget(content);
        Window.addDockWidget(Qt::RightDockWidgetArea, dock);
        // The panel is the context object, so the connection ends with it. Only becoming visible
        // is passed on; a hand-over to a hidden panel waits in the pending fields until then.
        QObject::connect(dock, &QDockWidget::visibilityChanged, panel, [panel](bool visible) {
            if (visible)
                panel->ShowPendingItem();
        });
        return dock;
    }

    static ZRecordingPanel *PanelOf(QDockWidget *dock) { return dock->findChild<ZRecordingPanel *>(); }
    // The events are processed so that the tab change has reached the panel before the caller
    // looks at its calls.
    static void BringToFront(QDockWidget *dock)
    {
        dock->raise();
        QCoreApplication::processEvents();
    }

    // One byte is enough, since the recording panel never reads the file and only its existence
    // counts. The check is an EXPECT because the ASSERT macros cannot be used in a function that
    // returns a value.
    QString ExistingFile(const char *name)
    {
        const QString path = Files.filePath(QString::fromLatin1(name));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("x");
        return path;
    }

    QMainWindow Window;
    QDockWidget *Front = nullptr;
    QDockWidget *Back = nullptr;
    QTemporaryDir Files;
};

TEST_F(DockPanelTest, AHiddenTabWaitsAndShowsThePictureWhenItComesToTheFront)
{
    ZRecordingPanel *back = PanelOf(Back);
    const std::shared_ptr<ZBild> picture = Picture("A0000000000000000000000000000001");
    back->SetDockPicture(picture);
    EXPECT_TRUE(back->Calls.isEmpty()) << "a hidden panel does no work";
    EXPECT_EQ(back->PendingPicture, picture);
    EXPECT_EQ(back->CurrentPicture, nullptr);

    BringToFront(Back);
    // Activation runs ShowPendingItem, which draws once and moves the picture from the pending to
    // the current field.
    EXPECT_EQ(back->Calls, QStringList{QStringLiteral("picture A0000000000000000000000000000001")});
    EXPECT_EQ(back->CurrentPicture, picture);
    EXPECT_EQ(back->PendingPicture, nullptr);

    // Coming to the front again with nothing pending leaves the panel as it is.
    BringToFront(Front);
    BringToFront(Back);
    EXPECT_EQ(back->Calls.size(), 1);
    EXPECT_EQ(back->CurrentPicture, picture);
}

TEST_F(DockPanelTest, AFileHandedAfterAPictureReplacesItWhilePending)
{
    ZRecordingPanel *back = PanelOf(Back);
    const QString file = ExistingFile("a.jpg");
    back->SetDockPicture(Picture("A0000000000000000000000000000001"));
    // The last hand-over wins: the waiting picture is dropped, so activation draws the file alone.
    back->SetDockFile(file);
    EXPECT_EQ(back->PendingPicture, nullptr);
    EXPECT_EQ(back->PendingFile, file);
    BringToFront(Back);
    EXPECT_EQ(back->Calls, QStringList{QStringLiteral("file ") + file});
    EXPECT_EQ(back->CurrentFile, file);
    EXPECT_TRUE(back->PendingFile.isEmpty());

    // And a picture after a file clears both file fields.
    BringToFront(Front);
    // The panel is hidden again, so nothing is drawn yet, but the file it showed before is already
    // forgotten.
    back->SetDockPicture(Picture("A0000000000000000000000000000002"));
    EXPECT_TRUE(back->CurrentFile.isEmpty());
    EXPECT_TRUE(back->PendingFile.isEmpty());
}

TEST_F(DockPanelTest, NoneHandedToAHiddenPanelEmptiesItOnActivation)
{
    ZRecordingPanel *back = PanelOf(Back);
    BringToFront(Back);
    back->SetDockPicture(Picture("A0000000000000000000000000000001"));
    BringToFront(Front);
    back->Calls.clear();
    // The user moved on to nothing while the tab was behind: it must not keep the old picture.
    back->SetDockPicture(nullptr);
    // A pending "none" differs from nothing pending, although PendingPicture is null in both
    // cases: here the panel is cleared, while in the first test a second activation left it alone.
    BringToFront(Back);
    EXPECT_EQ(back->Calls, QStringList{QStringLiteral("clear")});
    EXPECT_EQ(back->CurrentPicture, nullptr);
}

TEST_F(DockPanelTest, AVisiblePanelDrawsOnlyWhatChanged)
{
    ZRecordingPanel *front = PanelOf(Front);
    const std::shared_ptr<ZBild> picture = Picture("A0000000000000000000000000000001");
    // The same row read again by the browser: another object, the same content.
    const std::shared_ptr<ZBild> reread = Picture("A0000000000000000000000000000001");
    // The same row after a clipping was set.
    const std::shared_ptr<ZBild> clipped = Picture("A0000000000000000000000000000001");
    // The key stays the same, so a comparison by key alone would miss this change.
    clipped->FieldByID(ZBild::FieldClipping)->SetAsRect({1, 1, 10, 10});

    struct Step
    {
        const char *Name;
        std::shared_ptr<ZBild> Picture;
        QStringList Calls;
    };
    // The steps build on each other, each judged against what the one before left. The reread
    // picture, for example, expects no call only because its equal is already shown.
    const Step steps[] = {
        {"first picture", picture, {QStringLiteral("picture A0000000000000000000000000000001")}},
        {"same object again", picture, {}},
        {"same row read again", reread, {}},
        {"same row clipped", clipped, {QStringLiteral("picture A0000000000000000000000000000001")}},
        {"another picture", Picture("A0000000000000000000000000000002"), {QStringLiteral("picture A0000000000000000000000000000002")}},
        {"none", nullptr, {QStringLiteral("clear")}},
        {"none again", nullptr, {}},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.Name);
        front->Calls.clear();
        front->SetDockPicture(step.Picture);
        EXPECT_EQ(front->Calls, step.Calls);
        // The newest object is kept even when nothing was drawn for it, as in the reread step.
        EXPECT_EQ(front->CurrentPicture, step.Picture);
        EXPECT_EQ(front->PendingPicture, nullptr);
    }

    // The same object changed in place (a correction saved) is drawn again too.
    front->SetDockPicture(picture);
    front->Calls.clear();
    // Old and new are one object here, so comparing pointers, or the object with itself, shows no
    // difference. The panel has to compare with something it kept from the last drawing.
    picture->FieldByID(ZBild::FieldGamma)->SetAsInteger(140);
    front->SetDockPicture(picture);
    EXPECT_EQ(front->Calls.size(), 1);
}

TEST_F(DockPanelTest, FilesAreShownOnceAndMissingOnesClearThePanel)
{
    ZRecordingPanel *front = PanelOf(Front);
    const QString file = ExistingFile("b.png");
    const QString missing = Files.filePath(QStringLiteral("gone.png"));
    struct Step
    {
        const char *Name;
        QString Path;
        QStringList Calls;
    };
    // The upper-case path names no file where the file system tells letter case apart, hence the
    // clear. The empty path clears once more because it differs from the missing path that became
    // current just before.
    const Step steps[] = {
        {"existing file", file, {QStringLiteral("file ") + file}},
        {"same path again", file, {}},
        {"other letter case is another path", file.toUpper(), {QStringLiteral("clear")}},
        {"missing file", missing, {QStringLiteral("clear")}},
        {"empty path", QString(), {QStringLiteral("clear")}},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.Name);
        front->Calls.clear();
        front->SetDockFile(step.Path);
        EXPECT_EQ(front->Calls, step.Calls);
        EXPECT_EQ(front->CurrentFile, step.Path);
    }
}

TEST_F(DockPanelTest, AClosedDockPanelCountsAsHidden)
{
    ZRecordingPanel *front = PanelOf(Front);
    Front->close();
    QCoreApplication::processEvents();
    EXPECT_FALSE(front->DockVisible());
    front->SetDockPicture(Picture("A0000000000000000000000000000001"));
    EXPECT_TRUE(front->Calls.isEmpty());
    // Shown again it rejoins its tab group behind the other tab; in front it shows the picture.
    Front->show();
    QCoreApplication::processEvents();
    // Whether the dock comes back in front is left open; ruled out is only a visible panel that
    // has shown nothing.
    EXPECT_FALSE(front->DockVisible() && front->Calls.isEmpty()) << "visible, yet nothing shown";
    BringToFront(Front);
    EXPECT_EQ(front->Calls, QStringList{QStringLiteral("picture A0000000000000000000000000000001")});
}

TEST_F(DockPanelTest, ResetForgetsEverythingAndWhileClosingDrawsNothing)
{
    ZRecordingPanel *front = PanelOf(Front);
    ZRecordingPanel *back = PanelOf(Back);
    std::shared_ptr<ZBild> shown = Picture("A0000000000000000000000000000001");
    std::shared_ptr<ZBild> waiting = Picture("A0000000000000000000000000000002");
    // Weak pointers watch the records without keeping them alive, so expired() tells when the
    // panels gave up the last reference.
    const std::weak_ptr<ZBild> shownRecord = shown;
    const std::weak_ptr<ZBild> waitingRecord = waiting;
    front->SetDockPicture(shown);
    back->SetDockPicture(waiting);
    // The browser drops its rows: the panels' references keep them valid meanwhile.
    shown.reset();
    waiting.reset();
    ASSERT_FALSE(shownRecord.expired());
    EXPECT_EQ(front->CurrentPicture->Ukey(), QStringLiteral("A0000000000000000000000000000001"));

    front->Calls.clear();
    front->ResetDockWindow();
    EXPECT_EQ(front->Calls, QStringList{QStringLiteral("clear")});
    EXPECT_TRUE(shownRecord.expired()) << "the reset lets the record go";

    Closing = true;
    back->Calls.clear();
    back->ResetDockWindow();
    EXPECT_TRUE(back->Calls.isEmpty()) << "nothing is drawn while the window closes";
    EXPECT_TRUE(waitingRecord.expired()) << "but no record outlives the window";
    // Coming to the front would show a waiting item, so this also covers the pending field.
    BringToFront(Back);
    EXPECT_TRUE(back->Calls.isEmpty()) << "nothing was left pending";
}

TEST(DockPanelParentTest, APanelOutsideADockPanelIsAnInternalError)
{
    ZScriptedPrompter prompter;
    QWidget loose;
    // Declared after its parent so that it is destroyed first; otherwise the parent would delete
    // an object on the stack.
    ZRecordingPanel panel(&loose);
    const std::shared_ptr<ZBild> picture = Picture("A0000000000000000000000000000001");
    EXPECT_THROW(panel.SetDockPicture(picture), EInternalError);
    EXPECT_THROW(panel.SetDockFile(QStringLiteral("/tmp/x.jpg")), EInternalError);
    EXPECT_THROW(panel.ShowPendingItem(), EInternalError);
    ASSERT_EQ(prompter.InternalErrors().size(), 3);
    // A set drops equal entries, so three remain only if all three ids differ.
    EXPECT_EQ(QSet<QString>(prompter.InternalErrors().begin(), prompter.InternalErrors().end()).size(), 3)
        << "each call site has its own id";
    EXPECT_TRUE(panel.Calls.isEmpty());
}

} // namespace
