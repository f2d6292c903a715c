/*
 * Drives the progress windows from outside, the way a long run does: show a window, step it, poll
 * for cancel, close it, and compare widgets, titles and enabled states after each call. The free
 * functions act on a current window that the program keeps, so the tests fetch it through
 * ProgressWindow() or BatchProgressWindow(). The fixture replaces clock, priority setter and title
 * hook, which makes estimates and priority requests exact numbers. Those replacements are global,
 * so they are taken back in a fixed order after each test. The system priority test runs without
 * the fixture and touches the real process.
 */
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QFontMetrics>
#include <QLabel>
#include <QLocale>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

#include "Fortschrittanzeige.h"
#include "Language.h"
#include "LanguageSource.h"
#include "OrvenaApplication.h"
#include "SqlTrace.h"

#include <cerrno>
#include <sys/resource.h>

namespace {

// With a frequency of 1000, one tick is a millisecond, so adding 1000 to Now is one second of
// work. Time stands still unless a test moves it.
class FakeClock final : public ZTimingClock
{
public:
    int64_t Counter() const override { return Now; }
    int64_t Frequency() const override { return 1000; }
    int64_t Now = 5000;
};

// The shipped texts, a clock the test moves, a priority setter that only records, German time
// format, and one ordinary window of the program.
class Progress : public ::testing::Test
{
protected:
    // The language file has to be loaded before a window is created, because the tests compare
    // German captions built from the shipped source text. The asserts stop the setup at the first
    // failure, since later steps would then fail for misleading reasons.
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

        SetProgressClock(&FClock);
        // Returning true reports success to the caller, and the process running the tests keeps
        // its real priority.
        SetPrioritySetter([this](int priorityClass) {
            FPriorities.append(priorityClass);
            return true;
        });
        // A default-constructed QLocale takes the current default, so it must be read before
        // setDefault() replaces it.
        FLocale = QLocale();
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        FTitle = ApplicationTitle();
        SetApplicationTitle(QStringLiteral("Orvena"));

        FMain = std::make_unique<QWidget>();
        FMain->setWindowTitle(QStringLiteral("Hauptfenster"));
        FMain->show();
        // The hook uses FMain on each title change, so FMain must live for as long as the hook is
        // installed.
        SetApplicationTitleHook([this](const QString &title) { FMain->setWindowTitle(title); });
    }
    // GoogleTest calls this after a failed assertion too, so windows may still be open here. They
    // close first, while the title hook, the recording setter and FMain still exist, because
    // closing a batch window sets both title and priority. The hook goes before FMain, otherwise
    // putting back the old title would reach a null pointer.
    void TearDown() override
    {
        // A loop, because general windows nest and one call closes just the innermost.
        while (ProgressWindow())
            CloseProgress();
        while (BatchProgressWindow())
            CloseBatchProgress();
        SetApplicationTitleHook({});
        FMain.reset();
        SetApplicationTitle(FTitle);
        QLocale::setDefault(FLocale);
        SetPrioritySetter(nullptr);
        // FClock is a member of the fixture, so its address must not stay registered after the
        // test.
        SetProgressClock(nullptr);
        FreeLanguageFile();
    }

    QTemporaryDir FDir;
    FakeClock FClock;
    // Requested priority classes in call order; tests compare the whole list, so an extra request
    // fails as well as a missing one.
    QList<int> FPriorities;
    QLocale FLocale;
    QString FTitle;
    std::unique_ptr<QWidget> FMain;
};

} // namespace

// The two reductions are independent and add up: 33 pixels for the button and 20 for the info line
// give 53 when both are missing. Without the info line the bar also moves up by those 20 pixels,
// from 25 to 5.
TEST_F(Progress, GeneralWindowShrinksForWhatItHides)
{
    struct Case
    {
        const char *name;
        bool hideCancel;
        bool withInfo;
        int lower; // pixels less than designed
        int barTop;
    };
    const Case cases[] = {
        {"everything", false, true, 0, 25},
        {"no cancel", true, true, 33, 25},
        {"no info line", false, false, 20, 5},
        {"neither", true, false, 53, 5},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ShowProgress(QStringLiteral("Tabellen prüfen"), 72, c.hideCancel, c.withInfo);
        TDlgFortschrittanzeige *dlg = ProgressWindow();
        ASSERT_NE(dlg, nullptr);
        EXPECT_TRUE(dlg->isVisible());
        EXPECT_FALSE(dlg->isModal());
        EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Tabellen prüfen"));
        EXPECT_EQ(dlg->height(), TDlgFortschrittanzeige::DesignedHeight - c.lower);
        EXPECT_EQ(dlg->ProgressBar->y(), c.barTop);
        EXPECT_EQ(dlg->Lbl_InfoText->isVisible(), c.withInfo);
        EXPECT_EQ(dlg->Btn_Abbrechen->isVisible(), !c.hideCancel);
        EXPECT_EQ(dlg->Btn_Abbrechen->isEnabled(), !c.hideCancel);
        EXPECT_EQ(dlg->Btn_Abbrechen->text(), QStringLiteral("Abbrechen"));
        // What stays visible stays inside the window.
        const QWidget *lowest = c.hideCancel ? static_cast<QWidget *>(dlg->ProgressBar) : dlg->Btn_Abbrechen;
        // With the button hidden the bar is the lowest widget, so it is the one that a window
        // shrunk too far would cut off.
        EXPECT_LE(lowest->geometry().bottom(), dlg->height());
        EXPECT_EQ(dlg->Maximum(), 72);
        EXPECT_EQ(dlg->Position(), 0);
        EXPECT_FALSE(ProgressCancelled());
        CloseProgress();
        EXPECT_EQ(ProgressWindow(), nullptr);
    }
}

TEST_F(Progress, GeneralWindowStepsInfoAndPath)
{
    // Without a window every routine is harmless.
    StepProgress();
    SetProgressInfo(QStringLiteral("x"));
    SetProgressPath(QStringLiteral("/x"));
    EXPECT_FALSE(ProgressCancelled());
    CloseProgress();

    // A maximum of 3 makes the fourth step the one that runs over.
    ShowProgress(QStringLiteral("Export"), 3, true, true);
    TDlgFortschrittanzeige *dlg = ProgressWindow();
    ASSERT_NE(dlg, nullptr);
    for (int i = 1; i <= 3; ++i) {
        StepProgress();
        EXPECT_EQ(dlg->Position(), i);
        EXPECT_EQ(dlg->ProgressBar->value(), i);
    }
    // The SQL export steps on past its maximum: the bar starts again from the left.
    StepProgress();
    // The overrunning step itself lands on 0, not on 1.
    EXPECT_EQ(dlg->Position(), 0);

    SetProgressInfo(QStringLiteral("Tabelle bilder"));
    EXPECT_EQ(dlg->Lbl_InfoText->text(), QStringLiteral("Tabelle bilder"));

    const QString path = QStringLiteral("/home/fotograf/Archiv/") + QString(60, QLatin1Char('x'))
                         + QStringLiteral("/Urlaub/bild0001.jpg");
    SetProgressPath(path);
    const QString shown = dlg->Lbl_InfoText->text();
    EXPECT_LT(shown.size(), path.size());
    // The limit is the label's width in pixels, so the text is measured in the label's own font
    // instead of counting characters.
    EXPECT_LE(dlg->Lbl_InfoText->fontMetrics().horizontalAdvance(shown), dlg->Lbl_InfoText->width());
    // The folders give way from the front; the last of them and the name stay readable.
    EXPECT_TRUE(shown.startsWith(QStringLiteral("/..."))) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith(QStringLiteral("/Urlaub/bild0001.jpg"))) << shown.toStdString();
    SetProgressPath(QStringLiteral("/kurz.jpg"));
    EXPECT_EQ(dlg->Lbl_InfoText->text(), QStringLiteral("/kurz.jpg"));
}

// Covers the contract between a working loop and the window: StepProgress() processes events, the
// click sets a flag, and the loop has to ask for it. Nothing interrupts the loop by itself.
TEST_F(Progress, CancelIsSeenByTheLoopAtItsNextPoll)
{
    ShowProgress(QStringLiteral("Kopieren"), 100, false, true);
    int polls = 0;
    for (int i = 0; i < 100; ++i) {
        // The click arrives while the step pumps the events, as a real one does.
        if (i == 3)
            QTimer::singleShot(0, [] { ProgressWindow()->Btn_Abbrechen->click(); });
        StepProgress();
        ++polls;
        if (ProgressCancelled())
            break;
    }
    // Steps for i = 0, 1 and 2 see no click; the one for i = 3 delivers it and the poll right
    // after breaks, so four polls. If stepping did not process events, the loop would reach 100.
    EXPECT_EQ(polls, 4);
    EXPECT_EQ(ProgressWindow()->focusWidget(), ProgressWindow()->ProgressBar);
    CloseProgress();
    // The cancel state goes away with the window, so a loop must poll before it closes.
    EXPECT_FALSE(ProgressCancelled());
}

// The click is queued before the third step and handled inside it, so the loop ends with steps at
// 3 and the flag survives that step. Afterwards the flag is cleared in turn by the reset, by
// SetPosition(), by SetMaxValue() and by closing. Code that sets position or maximum directly must
// therefore poll first, or it loses a cancel.
TEST_F(Progress, BatchCancelIsSeenResetAndClearedByPosition)
{
    EXPECT_FALSE(BatchCancelled());
    ShowBatchProgress(QStringLiteral("Import"), 50);
    StartBatchEstimate();
    int steps = 0;
    for (int i = 0; i < 50 && !BatchCancelled(); ++i) {
        if (i == 2)
            QTimer::singleShot(0, [] { BatchProgressWindow()->Btn_Abbrechen->click(); });
        StepBatchProgress(QStringLiteral("Film"), QStringLiteral("Bild"));
        ++steps;
    }
    EXPECT_EQ(steps, 3);
    EXPECT_TRUE(BatchCancelled());
    ResetBatchCancel();
    EXPECT_FALSE(BatchCancelled());
    // click() calls the handler directly, so no event processing is needed here.
    BatchProgressWindow()->Btn_Abbrechen->click();
    BatchProgressWindow()->SetPosition(10);
    EXPECT_FALSE(BatchCancelled());
    BatchProgressWindow()->Btn_Abbrechen->click();
    BatchProgressWindow()->SetMaxValue(80);
    EXPECT_FALSE(BatchCancelled());
    CloseBatchProgress();
    EXPECT_FALSE(BatchCancelled());
    EXPECT_EQ(BatchProgressHandle(), nullptr);
}

// The same expectations run against three kinds of window: the shown one stays enabled, the others
// are disabled, and closing gives back the state from before.
TEST_F(Progress, EveryKindDisablesTheOtherWindowsWhileShown)
{
    QWidget second;
    second.show();
    // Disabled by its own code before the run: the run must leave it disabled.
    QWidget disabledBefore;
    disabledBefore.setEnabled(false);
    disabledBefore.show();

    struct Case
    {
        const char *name;
        std::function<QWidget *()> show;
        std::function<void()> close;
    };
    // Declared outside the table because one lambda fills it and another empties it; it has to
    // outlive both.
    std::unique_ptr<TDlgLoadDataProgress> load;
    const Case cases[] = {
        {"general", [] { ShowProgress(QStringLiteral("A"), 5, false, true); return ProgressWindow(); },
         [] { CloseProgress(); }},
        {"batch", [] { ShowBatchProgress(QStringLiteral("B"), 5); return BatchProgressWindow(); },
         [] { CloseBatchProgress(); }},
        {"database loading",
         [&load] {
             load.reset(TDlgOrvena::create<TDlgLoadDataProgress>(QApplication::activeWindow()));
             load->show();
             return load.get();
         },
         [&load] { load.reset(); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QWidget *window = c.show();
        ASSERT_NE(window, nullptr);
        EXPECT_TRUE(window->isEnabled());
        EXPECT_FALSE(FMain->isEnabled());
        EXPECT_FALSE(second.isEnabled());
        c.close();
        EXPECT_TRUE(FMain->isEnabled());
        EXPECT_TRUE(second.isEnabled());
        // Fails if closing simply enabled all windows instead of those the run had disabled.
        EXPECT_FALSE(disabledBefore.isEnabled());
    }
}

// Two runs overlap here, and the main window may come back only when neither is left. Both closing
// orders are tried, since the window opened first need not be the last one to go.
TEST_F(Progress, NestedWindowsKeepTheMainWindowDisabledUntilTheLastCloses)
{
    struct Case
    {
        const char *name;
        bool outerClosesFirst;
    };
    for (const Case &c : {Case{"inner closes first", false}, Case{"outer closes first", true}}) {
        SCOPED_TRACE(c.name);
        ShowProgress(QStringLiteral("Reorganisation"), 10, false, true);
        TDlgFortschrittanzeige *outer = ProgressWindow();
        ShowBatchProgress(QStringLiteral("Bilder laden"), 3);
        TDlgReorgAnzeige *inner = BatchProgressWindow();
        EXPECT_FALSE(FMain->isEnabled());
        EXPECT_FALSE(outer->isEnabled());
        EXPECT_TRUE(inner->isEnabled());
        if (c.outerClosesFirst) {
            CloseProgress();
            // The outer window is gone, but the inner one still needs the main window disabled.
            EXPECT_FALSE(FMain->isEnabled());
            EXPECT_TRUE(inner->isEnabled());
            CloseBatchProgress();
        } else {
            CloseBatchProgress();
            EXPECT_FALSE(FMain->isEnabled());
            // The outer window was disabled by the inner one and must be usable again, or its
            // cancel button would be dead for the rest of the run.
            EXPECT_TRUE(outer->isEnabled());
            CloseProgress();
        }
        EXPECT_TRUE(FMain->isEnabled());
    }
}

// General windows behave as a stack: showing puts a new one on top, the free functions act on the
// top, and closing uncovers the one below with its position intact.
TEST_F(Progress, NestedGeneralWindowsHandBackToTheOuterOne)
{
    ShowProgress(QStringLiteral("außen"), 10, false, true);
    TDlgFortschrittanzeige *outer = ProgressWindow();
    ShowProgress(QStringLiteral("innen"), 10, false, true);
    TDlgFortschrittanzeige *inner = ProgressWindow();
    EXPECT_NE(inner, outer);
    StepProgress();
    EXPECT_EQ(inner->Position(), 1);
    EXPECT_EQ(outer->Position(), 0);
    CloseProgress();
    EXPECT_EQ(ProgressWindow(), outer);
    EXPECT_TRUE(outer->isVisible());
    EXPECT_TRUE(outer->isEnabled());
    EXPECT_FALSE(FMain->isEnabled());
    StepProgress();
    // The outer position goes from 0 to 1, so the inner window's step was not counted here.
    EXPECT_EQ(outer->Position(), 1);
    CloseProgress();
    EXPECT_TRUE(FMain->isEnabled());
}

TEST_F(Progress, DialogsOpenedDuringTheWorkGetAnEnabledOwner)
{
    // Makes the main window the active one, the obvious candidate for a parent, before the batch
    // window is created.
    QApplication::setActiveWindow(FMain.get());
    ShowBatchProgress(QStringLiteral("Import"), 5);
    TDlgReorgAnzeige *dlg = BatchProgressWindow();
    // A child of the disabled main window would be disabled: a question nobody can answer.
    EXPECT_EQ(dlg->parentWidget(), nullptr);
    EXPECT_TRUE(dlg->isEnabled());
    QWidget *owner = ActiveOwnerForm();
    ASSERT_NE(owner, nullptr);
    EXPECT_TRUE(owner->isEnabled());
    EXPECT_EQ(owner, dlg);
    EXPECT_EQ(BatchProgressHandle(), dlg);
    CloseBatchProgress();
    // Activation is set by hand again so that the result does not depend on which window the
    // platform activates after the close.
    QApplication::setActiveWindow(FMain.get());
    EXPECT_EQ(ActiveOwnerForm(), FMain.get());
}

TEST_F(Progress, AWindowShownFromAModalDialogIsNotBlockedByIt)
{
    // Administrative runs start from modal dialogs; a window the modal dialog blocks could
    // never be cancelled.
    struct BlockSpy : QObject
    {
        QList<QObject *> Blocked;
        bool eventFilter(QObject *receiver, QEvent *event) override
        {
            if (event->type() == QEvent::WindowBlocked)
                Blocked.append(receiver);
            // Returning false lets each event continue to its receiver; the spy observes without
            // changing what gets blocked.
            return false;
        }
    } spy;
    qApp->installEventFilter(&spy);
    QDialog modal(FMain.get());
    bool ran = false;
    // The timer fires inside the event loop of exec(), so the batch window is created while the
    // dialog is already modal.
    QTimer::singleShot(0, [&] {
        ran = true;
        ShowBatchProgress(QStringLiteral("Reorganisation"), 3);
        QPointer<TDlgReorgAnzeige> batch = BatchProgressWindow();
        QCoreApplication::processEvents();
        // These checks use EXPECT because a failing ASSERT would return from the lambda before
        // accept(), and exec() would go on waiting.
        EXPECT_TRUE(spy.Blocked.contains(FMain.get())); // the spy sees what the modal dialog blocks
        EXPECT_FALSE(spy.Blocked.contains(batch.data()));
        EXPECT_FALSE(modal.isEnabled());
        EXPECT_TRUE(batch->isEnabled());
        CloseBatchProgress();
        EXPECT_TRUE(modal.isEnabled());
        modal.accept();
    });
    modal.exec();
    qApp->removeEventFilter(&spy);
    EXPECT_TRUE(ran);
}

// The remaining time is the sum of the last five step durations divided by 5, times the steps
// left, with fractions of a second cut off. The divisor is 5 even before five steps exist, so
// early estimates come out low.
TEST_F(Progress, BatchEstimateAveragesTheLastFiveSteps)
{
    ShowBatchProgress(QStringLiteral("Reorganisation"), 10);
    StartBatchEstimate();
    TDlgReorgAnzeige *dlg = BatchProgressWindow();
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(dlg->Lbl_Processing->text(), QString());
    // The clock moves before the call, because a step is timed from the previous step, or from
    // StartBatchEstimate() for the first one.
    auto step = [&](int64_t ticks, int n) {
        FClock.Now += ticks;
        StepBatchProgress(QStringLiteral("Film 12"), QStringLiteral("Bild %1").arg(n));
    };
    step(1000, 1);
    step(1000, 2);
    step(1000, 3);
    // Two slots still empty: 3 s / 5 per step, 7 steps to go, 4.2 s shown as whole seconds.
    EXPECT_EQ(dlg->Lbl_Restzeit->text(), QStringLiteral("00:00:04"));
    // The label counts what was finished before the current picture, so it reads 2 while the bar
    // and the title already stand at 3 of 10.
    EXPECT_EQ(dlg->Lbl_Processing->text(), QStringLiteral("2 / 10"));
    EXPECT_EQ(dlg->Lbl_Film->text(), QStringLiteral("Film 12"));
    EXPECT_EQ(dlg->Lbl_Bild->text(), QStringLiteral("Bild 3"));
    EXPECT_EQ(dlg->ProgressBar->value(), 3);
    EXPECT_EQ(ApplicationTitle(), QStringLiteral("Orvena (30%)"));
    EXPECT_EQ(FMain->windowTitle(), QStringLiteral("Orvena (30%)")) << "the task bar shows the main window's title";

    step(1000, 4);
    step(1000, 5);
    // All five slots are filled now: 5 s / 5 is 1 s per step, with 5 to go.
    EXPECT_EQ(dlg->Lbl_Restzeit->text(), QStringLiteral("00:00:05"));
    // The sixth step replaces the first: 2 + 1 + 1 + 1 + 1 = 6 s / 5, 4 to go: 4.8 s.
    step(2000, 6);
    EXPECT_EQ(dlg->Lbl_Restzeit->text(), QStringLiteral("00:00:04"));
    // Now 2 + 9 + 1 + 1 + 1 = 14 s / 5, 3 to go: 8.4 s.
    step(9000, 7);
    EXPECT_EQ(dlg->Lbl_Restzeit->text(), QStringLiteral("00:00:08"));

    // Step 10 leaves nothing to do, so the estimate is zero whatever the average. Step 11 is one
    // too many and must not push the title past 100%. The general window differs here: it wraps to
    // 0.
    for (int n = 8; n <= 11; ++n)
        step(1000, n);
    // The gauge stops at its maximum.
    EXPECT_EQ(dlg->GetPosition(), 10);
    EXPECT_EQ(dlg->Lbl_Restzeit->text(), QStringLiteral("00:00:00"));
    EXPECT_EQ(ApplicationTitle(), QStringLiteral("Orvena (100%)"));
    CloseBatchProgress();
    EXPECT_EQ(ApplicationTitle(), QStringLiteral("Orvena"));
}

TEST_F(Progress, BatchWindowTextsAndPicturePath)
{
    ShowBatchProgress(QStringLiteral("Import"), 2);
    TDlgReorgAnzeige *dlg = BatchProgressWindow();
    ASSERT_NE(dlg, nullptr);
    const QStringList items{QStringLiteral("Leerlauf"), QStringLiteral("Normal"), QStringLiteral("Hoch"),
                            QStringLiteral("Echtzeit")};
    // The order of the entries matters, because the index in this box is used directly as the
    // priority class.
    ASSERT_EQ(dlg->Cb_Prio->count(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(dlg->Cb_Prio->itemText(i), items[i]);
    EXPECT_EQ(dlg->Btn_Minimize->text(), QStringLiteral("Minimieren"));
    EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Import"));

    const QString path = QStringLiteral("/media/karte/DCIM/") + QString(120, QLatin1Char('y')) + QStringLiteral("/IMG_0042.JPG");
    // Stepping works without StartBatchEstimate(); the texts and the counter are still filled in.
    StepBatchProgressPath(QStringLiteral("Film 3"), path);
    const QString shown = dlg->Lbl_Bild->text();
    EXPECT_TRUE(shown.endsWith(QStringLiteral("IMG_0042.JPG"))) << shown.toStdString();
    EXPECT_LE(dlg->Lbl_Bild->fontMetrics().horizontalAdvance(shown), dlg->Lbl_Bild->width());
    EXPECT_EQ(dlg->Lbl_Film->text(), QStringLiteral("Film 3"));
    EXPECT_EQ(dlg->Lbl_Processing->text(), QStringLiteral("0 / 2"));
}

// The title to restore is the one in force when the window was shown, not a fixed program name, so
// it is changed beforehand.
TEST_F(Progress, ClosingRestoresTitleAndNormalPriority)
{
    SetApplicationTitle(QStringLiteral("Orvena - Archiv"));
    ShowBatchProgress(QStringLiteral("Import"), 4);
    StartBatchEstimate();
    TDlgReorgAnzeige *dlg = BatchProgressWindow();
    EXPECT_EQ(dlg->Cb_Prio->currentIndex(), pcNormal);
    dlg->Cb_Prio->setCurrentIndex(pcRealTime);
    // setCurrentIndex() does not emit activated(), which Qt reserves for a choice by the user, so
    // the test emits it. The single entry in the list shows that changing the index alone requests
    // nothing.
    emit dlg->Cb_Prio->activated(pcRealTime);
    EXPECT_EQ(FPriorities, QList<int>{pcRealTime});
    StepBatchProgress(QStringLiteral("F"), QStringLiteral("B"));
    EXPECT_EQ(ApplicationTitle(), QStringLiteral("Orvena (25%)"));
    CloseBatchProgress();
    EXPECT_EQ(ApplicationTitle(), QStringLiteral("Orvena - Archiv"));
    // Closing adds the request for normal priority. The extra parentheses keep the macro from
    // splitting the list at its comma.
    EXPECT_EQ(FPriorities, (QList<int>{pcRealTime, pcNormal}));
}

// One click does three things: it requests idle priority, moves the box to match, and minimises
// both the batch window and the main window. Closing has to undo this for the main window and the
// priority.
TEST_F(Progress, MinimiseChoosesIdleAndClosingRestoresTheWindows)
{
    ShowBatchProgress(QStringLiteral("Import"), 4);
    TDlgReorgAnzeige *dlg = BatchProgressWindow();
    dlg->Btn_Minimize->click();
    EXPECT_EQ(FPriorities, QList<int>{pcIdle});
    EXPECT_EQ(dlg->Cb_Prio->currentIndex(), pcIdle);
    EXPECT_TRUE(FMain->isMinimized());
    EXPECT_TRUE(dlg->isMinimized());
    // Minimised is still running: the other windows stay disabled.
    EXPECT_FALSE(FMain->isEnabled());
    CloseBatchProgress();
    EXPECT_FALSE(FMain->isMinimized());
    EXPECT_TRUE(FMain->isEnabled());
    EXPECT_EQ(FPriorities, (QList<int>{pcIdle, pcNormal}));
}

TEST(ProgressPriority, TheSystemsSetterFailsQuietlyAndComesBackToNormal)
{
    // getpriority() can return -1 as a valid value, so errno is the way to tell an error, and it
    // must be cleared before the call.
    errno = 0;
    const int before = getpriority(PRIO_PROCESS, 0);
    ASSERT_EQ(errno, 0);
    // A normal user may not raise; either way nothing is thrown or shown.
    const bool raised = SetSystemPriorityClass(pcRealTime);
    if (raised) {
        EXPECT_EQ(getpriority(PRIO_PROCESS, 0), -20);
    }
    // The call stands first so that it runs in either case. Its failure is accepted only if the
    // raise had failed too.
    EXPECT_TRUE(SetSystemPriorityClass(pcNormal) || !raised);
    EXPECT_EQ(getpriority(PRIO_PROCESS, 0), before);
    // A number that is no known class is refused, and the check below shows that the priority
    // stays as it was.
    EXPECT_FALSE(SetSystemPriorityClass(7));
    EXPECT_EQ(getpriority(PRIO_PROCESS, 0), before);
}

TEST_F(Progress, LoadDataWindowHasItsTextsAndGauges)
{
    // The window gets no parent even though one is passed in, so the unique_ptr is its sole owner.
    auto dlg = std::unique_ptr<TDlgLoadDataProgress>(TDlgOrvena::create<TDlgLoadDataProgress>(FMain.get()));
    EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Datenbank laden"));
    dlg->Lbl_Datenbank_->setText(QStringLiteral("archiv.bdb"));
    EXPECT_EQ(dlg->parentWidget(), nullptr);
    dlg->show();
    // The data label keeps its text: translation skips names ending in "_".
    EXPECT_EQ(dlg->Lbl_Datenbank_->text(), QStringLiteral("archiv.bdb"));
    EXPECT_FALSE(FMain->isEnabled());
    // Disabling follows visibility, not lifetime: hiding releases the main window and showing
    // takes it again.
    dlg->hide();
    EXPECT_TRUE(FMain->isEnabled());
    dlg->show();
    EXPECT_FALSE(FMain->isEnabled());
    // Destroying the window while it is still shown must release the main window as hiding does.
    dlg.reset();
    EXPECT_TRUE(FMain->isEnabled());
}
