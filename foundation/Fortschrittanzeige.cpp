/*
 * Shows the progress of long runs that work in the GUI thread, and lets the user cancel them. The
 * show functions push a window on a stack, the step and text functions act on the newest one still
 * alive, and the close functions pop and delete it. Stepping also runs the event loop, so a click
 * on cancel gets through; it only sets a flag, which the work must poll between steps. While such
 * a window is visible it holds the other work windows disabled. The batch window also estimates
 * the time left, writes its percentage into the application title and can change the process
 * priority.
 */
#include "Fortschrittanzeige.h"
#include "ProgramEnd.h"

#include "Language.h"
#include "OrvenaApplication.h"
#include "SqlTrace.h"
#include "Tools.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTime>
#include <QVBoxLayout>
#include <QWindow>

#include <cerrno>
#include <sys/resource.h>
#include <vector>

namespace {

// ---- other windows ----

// How many progress windows hold a window disabled, kept on the window itself.
const char kDisableCount[] = "_orvena_progress_disabled";

// The progress windows shown, oldest first.
QList<QPointer<QWidget>> &ShownProgressForms()
{
    static QList<QPointer<QWidget>> forms;
    return forms;
}

// Menus, tool tips and the like are no windows the user works in.
bool IsWorkWindow(const QWidget *window)
{
    switch (window->windowType()) {
    case Qt::Popup:
    case Qt::ToolTip:
    case Qt::SplashScreen:
    case Qt::Desktop:
        return false;
    default:
        return true;
    }
}

// ---- clock ----

class MonotonicClock final : public ZTimingClock
{
public:
    // Started at once, because nsecsElapsed() has no defined result on a timer that never ran. The
    // start point does not matter, as callers use differences between two readings.
    MonotonicClock() { FTimer.start(); }
    int64_t Counter() const override { return FTimer.nsecsElapsed(); }
    // Counter() is in nanoseconds, so a second has 1000000000 ticks.
    int64_t Frequency() const override { return 1000000000; }

private:
    QElapsedTimer FTimer;
};

// Null means the monotonic clock below. The clock set here is not owned: nothing deletes it, so it
// must outlive its use.
ZTimingClock *g_clock = nullptr;

ZTimingClock &Clock()
{
    static MonotonicClock monotonic;
    return g_clock ? *g_clock : static_cast<ZTimingClock &>(monotonic);
}

// ---- priority ----

int ReadNice()
{
    // -1 is a valid nice value as well as the error return of getpriority, so only errno, cleared
    // beforehand, tells the two apart. On failure 0 stands in.
    errno = 0;
    const int nice = getpriority(PRIO_PROCESS, 0);
    return errno ? 0 : nice;
}

// Normal is the nice value the program was started with, not 0: a user who started it nice
// gets that back.
const int g_startNice = ReadNice();
ZPrioritySetter g_prioritySetter;

// ---- texts ----

// Whole seconds as a time of day in the user's format; Qt's long time format carries the time
// zone, which a duration has none of.
QString TimeOfDayText(int64_t seconds)
{
    // Takes out a "t" that stands alone, with the blanks around it: "HH:mm:ss t" becomes
    // "HH:mm:ss".
    static const QRegularExpression zone(QStringLiteral("\\s*\\bt\\b\\s*"));
    const QLocale locale;
    const QString format = locale.timeFormat(QLocale::LongFormat).remove(zone).trimmed();
    // QTime holds less than one day, so whole days drop out: with "HH:mm:ss", 3725 seconds read
    // 01:02:05 and 90000 seconds read 01:00:00.
    return locale.toString(QTime(0, 0).addSecs(static_cast<int>(seconds % 86400)), format);
}

template <class Form>
Form *Newest(std::vector<QPointer<Form>> &stack)
{
    // Windows deleted elsewhere leave null pointers. Only those on top are dropped here; one
    // further down stays until it comes to the top.
    while (!stack.empty() && !stack.back())
        stack.pop_back();
    return stack.empty() ? nullptr : stack.back().data();
}

template <class Form>
Form *TakeNewest(std::vector<QPointer<Form>> &stack)
{
    // Newest has already cleared the dead entries from the top, so the pop removes exactly the
    // form returned. The form itself lives on; deleting it is up to the caller.
    Form *form = Newest(stack);
    if (form)
        stack.pop_back();
    return form;
}

std::vector<QPointer<TDlgFortschrittanzeige>> g_progressForms;
std::vector<QPointer<TDlgReorgAnzeige>> g_batchForms;

} // namespace

// ---- other windows, owner, clock, priority ----

ZOtherWindowsDisabler::ZOtherWindowsDisabler(QWidget *except)
    : FExcept(except)
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget *window : windows) {
        // Only windows visible at this moment are taken; one opened later in the run stays
        // enabled.
        if (window == except || !window->isVisible() || !IsWorkWindow(window))
            continue;
        const int count = window->property(kDisableCount).toInt();
        // Disabled by someone else: theirs to enable.
        if (count == 0 && window->testAttribute(Qt::WA_ForceDisabled))
            continue;
        // The count lets runs nest: two progress windows bring the main window to 2, the first to
        // go lowers it to 1 and leaves it disabled, the second enables it. An outer progress
        // window is disabled here too, so the newest one takes the clicks.
        window->setProperty(kDisableCount, count + 1);
        window->setEnabled(false);
        FDisabled.append(window);
    }
    if (except)
        ShownProgressForms().append(except);
}

ZOtherWindowsDisabler::~ZOtherWindowsDisabler()
{
    for (const QPointer<QWidget> &window : std::as_const(FDisabled)) {
        // A window may have been deleted during the run; there is nothing to enable then.
        if (!window)
            continue;
        const int count = window->property(kDisableCount).toInt() - 1;
        if (count > 0) {
            window->setProperty(kDisableCount, count);
        } else {
            // An invalid QVariant removes the property, so the next progress window counts from 0
            // again and can tell a disabling that is not its own.
            window->setProperty(kDisableCount, QVariant());
            window->setEnabled(true);
        }
    }
    QWidget *except = FExcept.data();
    // Null entries go along with the form itself, so the list does not gather windows that were
    // deleted.
    ShownProgressForms().removeIf([except](const QPointer<QWidget> &form) { return !form || form == except; });
}

QWidget *ActiveOwnerForm()
{
    QWidget *active = QApplication::activeModalWidget();
    if (!active)
        active = QApplication::activeWindow();
    // During a run the active window can be one that a progress window disabled, or there is none
    // while another program has the focus. The newest visible and enabled progress window then
    // serves as owner.
    if (active && active->isEnabled())
        return active;
    const auto &shown = ShownProgressForms();
    for (qsizetype i = shown.size(); i-- > 0;)
        if (shown[i] && shown[i]->isVisible() && shown[i]->isEnabled())
            return shown[i];
    // Reached when no progress window fits either; the result may be disabled or null.
    return active;
}

void SetProgressClock(ZTimingClock *clock)
{
    // Null brings the monotonic clock back. Change clocks between runs only: an open batch window
    // keeps the last reading and the frequency of the clock it started with, and a difference
    // across two clocks means nothing.
    g_clock = clock;
}

bool SetSystemPriorityClass(int priorityClass)
{
    // A lower nice value means a higher priority, from 19 for idle down to -20. Lowering it
    // usually needs rights an ordinary account lacks on Linux; setpriority then fails, the old
    // value stays and false is returned. An unknown class changes nothing.
    int nice = 0;
    switch (priorityClass) {
    case pcIdle: nice = 19; break;
    case pcNormal: nice = g_startNice; break;
    case pcHigh: nice = -10; break;
    case pcRealTime: nice = -20; break;
    default: return false;
    }
    // On Linux this sets the calling thread, which is the one doing the work.
    return setpriority(PRIO_PROCESS, 0, nice) == 0;
}

bool SetProcessPriorityClass(int priorityClass)
{
    // A setter that was installed replaces the system call entirely, and its result is passed on.
    // The windows change the priority through here, so it sees their requests too.
    return g_prioritySetter ? g_prioritySetter(priorityClass) : SetSystemPriorityClass(priorityClass);
}

void SetPrioritySetter(ZPrioritySetter setter)
{
    g_prioritySetter = std::move(setter);
}

// ---- the windows' common ground ----

ZProgressForm::ZProgressForm(const QString &formName, QWidget *owner)
    : TDlgOrvena(formName, nullptr), FOwner(owner)
{
    // No close button: the work closes its window.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
}

// FDisabler goes with the form, so deleting a form that is still visible also gives the other
// windows back.
ZProgressForm::~ZProgressForm() = default;

void ZProgressForm::setVisible(bool visible)
{
    // Placed on the first show only; a window the user has moved stays where it is when it is
    // hidden and shown again.
    if (visible && !FPlaced) {
        FPlaced = true;
        if (QWidget *owner = FOwner ? FOwner->window() : nullptr) {
            // A form given its size keeps it (a log needs its width), growing only where its
            // content needs more; one without a size takes what its content asks.
            if (testAttribute(Qt::WA_Resized))
                resize(size().expandedTo(sizeHint()));
            else
                adjustSize();
            // Centres the form on its owner: with the owner's centre at 960, 540 and a form of 400
            // x 100 its corner goes to 760, 490. The size must be final before this.
            move(owner->frameGeometry().center() - QPoint(width() / 2, height() / 2));
            // Runs start from modal dialogs too; a modal dialog blocks every window but its
            // own, transient ones included, and a blocked window could not be cancelled.
            winId();
            // windowHandle() is null until the native window exists, which is why winId() is
            // called first to create it.
            if (windowHandle() && owner->windowHandle())
                windowHandle()->setTransientParent(owner->windowHandle());
        }
    }
    // Made once per showing: a second show while visible must not raise the counts again, since
    // one hide releases them only once.
    if (visible && !FDisabler)
        FDisabler = std::make_unique<ZOtherWindowsDisabler>(this);
    TDlgOrvena::setVisible(visible);
    if (!visible)
        FDisabler.reset();
}

void ZProgressForm::closeEvent(QCloseEvent *event)
{
    // A window manager can still ask to close by keyboard or menu. The close functions hide and
    // delete the form instead, so they are not held up by this.
    event->ignore();
}

void ZProgressForm::reject()
{
    // Escape closes nothing either.
}

// ---- general progress window ----

TDlgFortschrittanzeige::TDlgFortschrittanzeige(QWidget *owner)
    : ZProgressForm(QStringLiteral("DlgFortschrittanzeige"), owner)
{
    setWindowTitle(QStringLiteral("Fortschritt"));
    // The routines move and hide the parts by pixels, so the form keeps its designed geometry.
    Lbl_InfoText = new QLabel(this);
    Lbl_InfoText->setObjectName(QStringLiteral("Lbl_InfoText"));
    Lbl_InfoText->setGeometry(8, 5, DesignedWidth - 16, 15);
    ProgressBar = new QProgressBar(this);
    ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
    ProgressBar->setGeometry(8, 25, DesignedWidth - 16, 18);
    ProgressBar->setTextVisible(false);
    Btn_Abbrechen = new QPushButton(QStringLiteral("Abbrechen"), this);
    Btn_Abbrechen->setObjectName(QStringLiteral("Btn_Abbrechen"));
    Btn_Abbrechen->setGeometry((DesignedWidth - 90) / 2, 51, 90, 25);
    Btn_Abbrechen->setAutoDefault(false);
    connect(Btn_Abbrechen, &QPushButton::clicked, this, [this] {
        Cancelled = true;
        // Away from the button, so a key still held does not press it again.
        ProgressBar->setFocus();
    });
    setFixedSize(DesignedWidth, DesignedHeight);
    updateBar();
}

void TDlgFortschrittanzeige::SetMaximum(int maximum)
{
    // A negative maximum counts as 0, and a position beyond a lowered maximum moves back to it.
    FMaximum = qMax(0, maximum);
    FPosition = qMin(FPosition, FMaximum);
    updateBar();
}

void TDlgFortschrittanzeige::StepIt()
{
    // Past the maximum the bar starts over, so a run with more steps than announced keeps moving:
    // a maximum of 3 gives 1, 2, 3, 0, 1.
    FPosition = FPosition < FMaximum ? FPosition + 1 : 0;
    updateBar();
}

void TDlgFortschrittanzeige::updateBar()
{
    // A range of 0 to 0 would make Qt's bar a busy indicator.
    ProgressBar->setRange(0, qMax(1, FMaximum));
    ProgressBar->setValue(FPosition);
}

TDlgFortschrittanzeige *ProgressWindow()
{
    return Newest(g_progressForms);
}

void ShowProgress(const QString &caption, int maximum, bool HideCancel, bool WithInfoText)
{
    auto *dlg = TDlgOrvena::create<TDlgFortschrittanzeige>(ActiveOwnerForm());
    dlg->setWindowTitle(caption);
    dlg->SetMaximum(maximum);
    dlg->Cancelled = false;
    int height = TDlgFortschrittanzeige::DesignedHeight;
    if (HideCancel) {
        dlg->Btn_Abbrechen->hide();
        dlg->Btn_Abbrechen->setEnabled(false);
        height -= 33;
    }
    if (!WithInfoText) {
        dlg->Lbl_InfoText->hide();
        // Without the text line the bar moves from 25 to 5, a lift of 20; the button follows from
        // 51 to 31, and the form loses the same 20 in height.
        const int lift = dlg->ProgressBar->y() - 5;
        dlg->ProgressBar->move(dlg->ProgressBar->x(), 5);
        dlg->Btn_Abbrechen->move(dlg->Btn_Abbrechen->x(), dlg->Btn_Abbrechen->y() - lift);
        height -= 20;
    }
    dlg->setFixedSize(TDlgFortschrittanzeige::DesignedWidth, height);
    // The stack holds only a QPointer; the window lives until CloseProgress deletes it, so each
    // call needs its CloseProgress.
    g_progressForms.push_back(dlg);
    dlg->show();
    dlg->raise();
    dlg->activateWindow();
}

void StepProgress()
{
    TDlgFortschrittanzeige *dlg = ProgressWindow();
    if (!dlg)
        return;
    dlg->StepIt();
    // Repaints the bar and lets a click on cancel in. Handlers run from here may close the window,
    // so dlg is not used afterwards.
    QCoreApplication::processEvents();
}

void SetProgressInfo(const QString &text)
{
    TDlgFortschrittanzeige *dlg = ProgressWindow();
    if (!dlg)
        return;
    dlg->Lbl_InfoText->setText(text);
    QCoreApplication::processEvents();
}

void SetProgressPath(const QString &path)
{
    TDlgFortschrittanzeige *dlg = ProgressWindow();
    if (!dlg)
        return;
    dlg->Lbl_InfoText->setText(FitPathToLabel(path, dlg->Lbl_InfoText));
    QCoreApplication::processEvents();
}

bool ProgressCancelled()
{
    const TDlgFortschrittanzeige *dlg = ProgressWindow();
    // A requested program end counts as cancelled even when no window is shown, so work without a
    // window can poll this too.
    return ProgramEndRequested() || (dlg && dlg->Cancelled);
}

void CloseProgress()
{
    TDlgFortschrittanzeige *dlg = TakeNewest(g_progressForms);
    if (!dlg)
        return;
    // Hiding enables the other windows before the form is deleted. In nested runs the next older
    // window is the newest again from here on.
    dlg->hide();
    delete dlg;
}

// ---- batch-progress window ----

TDlgReorgAnzeige::TDlgReorgAnzeige(QWidget *owner)
    : ZProgressForm(QStringLiteral("DlgReorgAnzeige"), owner)
{
    setWindowTitle(QStringLiteral("Verarbeitung"));
    ProgressBar = new QProgressBar(this);
    ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
    ProgressBar->setFormat(QStringLiteral("%p%"));
    ProgressBar->setAlignment(Qt::AlignCenter);

    // Long names must not widen the window; the lines cut them instead.
    auto line = [this](const char *name) {
        auto *label = new QLabel(this);
        label->setObjectName(QString::fromLatin1(name));
        label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        return label;
    };
    Lbl_Processing = line("Lbl_Processing");
    Lbl_Film = line("Lbl_Film");
    Lbl_Bild = line("Lbl_Bild");
    auto *label1 = new QLabel(QStringLiteral("Restzeit:"), this);
    label1->setObjectName(QStringLiteral("Label1"));
    Lbl_Restzeit = line("Lbl_Restzeit");
    auto *label2 = new QLabel(QStringLiteral("Priorität:"), this);
    label2->setObjectName(QStringLiteral("Label2"));
    Cb_Prio = new QComboBox(this);
    Cb_Prio->setObjectName(QStringLiteral("Cb_Prio"));
    // The index chosen is passed on as the priority class, so the order of these texts must match
    // pcIdle, pcNormal, pcHigh and pcRealTime.
    Cb_Prio->addItems({QStringLiteral("Leerlauf"), QStringLiteral("Normal"), QStringLiteral("Hoch"),
                       QStringLiteral("Echtzeit")});
    Cb_Prio->setCurrentIndex(pcNormal);
    Btn_Minimize = new QPushButton(QStringLiteral("Minimieren"), this);
    Btn_Minimize->setObjectName(QStringLiteral("Btn_Minimize"));
    Btn_Minimize->setAutoDefault(false);
    Btn_Abbrechen = new QPushButton(QStringLiteral("Abbrechen"), this);
    Btn_Abbrechen->setObjectName(QStringLiteral("Btn_Abbrechen"));
    Btn_Abbrechen->setAutoDefault(false);

    connect(Cb_Prio, &QComboBox::activated, this, [](int index) { SetProcessPriorityClass(index); });
    connect(Btn_Minimize, &QPushButton::clicked, this, [this] {
        // The activated signal reports choices of the user only, not setCurrentIndex, so the box
        // and the priority are set one by one.
        Cb_Prio->setCurrentIndex(pcIdle);
        SetProcessPriorityClass(pcIdle);
        minimizeApplication();
    });
    connect(Btn_Abbrechen, &QPushButton::clicked, this, [this] { Cancelled = true; });

    auto *grid = new QGridLayout;
    grid->addWidget(label1, 0, 0);
    grid->addWidget(Lbl_Restzeit, 0, 1);
    grid->addWidget(label2, 1, 0);
    grid->addWidget(Cb_Prio, 1, 1, Qt::AlignLeft);
    grid->setColumnStretch(1, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Btn_Minimize);
    buttons->addWidget(Btn_Abbrechen);
    auto *main = new QVBoxLayout(this);
    main->addWidget(ProgressBar);
    main->addWidget(Lbl_Processing);
    main->addWidget(Lbl_Film);
    main->addWidget(Lbl_Bild);
    main->addLayout(grid);
    main->addLayout(buttons);
    setMinimumWidth(420);

    // Timing and title are ready even for a run that never starts the estimate.
    FSavedTitle = ApplicationTitle();
    FTitleSaved = true;
    FFrequency = Clock().Frequency();
    FLastStep = Clock().Counter();
    updateGauge();
}

void TDlgReorgAnzeige::SetFilmText(const QString &text)
{
    Lbl_Film->setText(text);
}

void TDlgReorgAnzeige::SetPictureText(const QString &text)
{
    Lbl_Bild->setText(text);
}

void TDlgReorgAnzeige::SetPicturePath(const QString &path)
{
    Lbl_Bild->setText(FitPathToLabel(path, Lbl_Bild));
}

void TDlgReorgAnzeige::SetCounterText(const QString &text)
{
    Lbl_Processing->setText(text);
}

void TDlgReorgAnzeige::SetPosition(int position)
{
    // Bounded by the current maximum, so that has to be set first: position 50 with a maximum of
    // 20 becomes 20.
    FPosition = qBound(0, position, FMaxValue);
    // Setting the position or the maximum also forgets an earlier click on cancel; poll
    // BatchCancelled before calling either in the middle of a run.
    Cancelled = false;
    updateGauge();
}

void TDlgReorgAnzeige::SetMaxValue(int maxValue)
{
    FMaxValue = qMax(0, maxValue);
    FPosition = qMin(FPosition, FMaxValue);
    Cancelled = false;
    updateGauge();
}

int TDlgReorgAnzeige::PercentDone() const
{
    // Multiplied in 64 bits, because 30000000 times 100 no longer fits an int. The division cuts
    // off: 2 of 3 gives 66. A maximum of 0 gives 0 instead of a division by zero.
    return FMaxValue > 0 ? static_cast<int>(int64_t(FPosition) * 100 / FMaxValue) : 0;
}

void TDlgReorgAnzeige::updateGauge()
{
    ProgressBar->setRange(0, qMax(1, FMaxValue));
    ProgressBar->setValue(FPosition);
}

void TDlgReorgAnzeige::StartEstimate()
{
    // After a step the title is our own percentage, not the one to restore.
    if (!FStepped) {
        FSavedTitle = ApplicationTitle();
        FTitleSaved = true;
    }
    Cb_Prio->setCurrentIndex(pcNormal);
    FFrequency = Clock().Frequency();
    // Old step times go, and the clock is read anew below, so preparation before this call does
    // not count as part of the first step.
    std::fill(std::begin(FSlots), std::end(FSlots), 0);
    FNextSlot = 1;
    FLastStep = Clock().Counter();
}

void TDlgReorgAnzeige::Step()
{
    FStepped = true;
    if (FPosition < FMaxValue)
        ++FPosition;
    updateGauge();
    SetApplicationTitle(FormatLangText(9200, {PercentDone()}));

    const int64_t now = Clock().Counter();
    // FNextSlot counts from 1, hence the - 1. The slots form a ring that keeps the last SlotCount
    // step times, so the estimate follows a change of pace.
    FSlots[FNextSlot - 1] = now - FLastStep;
    int64_t sum = 0;
    for (int64_t slot : FSlots)
        sum += slot;
    // Slots not filled yet count as 0, so the first estimates are low.
    FMeanStep = sum / SlotCount;
    // The position is already raised, so only the items after this one count. With a nanosecond
    // clock, a mean of 500000000 and 120 items left give 60 seconds.
    const int64_t remaining = FMeanStep * (FMaxValue - FPosition);
    Lbl_Restzeit->setText(TimeOfDayText(FFrequency > 0 ? remaining / FFrequency : 0));

    // The work may close this window from inside the event loop.
    QPointer<TDlgReorgAnzeige> self(this);
    QCoreApplication::processEvents();
    if (!self)
        return;
    // Runs from 1 to SlotCount and back to 1. It waits until after the self check because it
    // writes to a member.
    FNextSlot = FNextSlot % SlotCount + 1;
    // Read again after the event loop, so time spent on repainting or in handlers is not charged
    // to the next step.
    FLastStep = Clock().Counter();
}

void TDlgReorgAnzeige::minimizeApplication()
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget *window : windows) {
        // Windows the user had minimized before are not recorded, so RestoreApplication leaves
        // them minimized.
        if (!window->isVisible() || !IsWorkWindow(window) || window->isMinimized())
            continue;
        // Only the minimized bit is added; a maximized window keeps its own bit and comes back
        // maximized.
        window->setWindowState(window->windowState() | Qt::WindowMinimized);
        FMinimized.append(window);
    }
}

void TDlgReorgAnzeige::RestoreApplication()
{
    // In a nested run the title saved at the start is the one the outer batch window had set, so
    // closing the inner window hands that back.
    if (FTitleSaved)
        SetApplicationTitle(FSavedTitle);
    for (const QPointer<QWidget> &window : std::as_const(FMinimized))
        if (window)
            window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    FMinimized.clear();
}

TDlgReorgAnzeige *BatchProgressWindow()
{
    return Newest(g_batchForms);
}

void ShowBatchProgress(const QString &caption, int total)
{
    // The newest window in use becomes the owner, so a batch started from a dialog or from another
    // run is centred over that one.
    auto *dlg = TDlgOrvena::create<TDlgReorgAnzeige>(ActiveOwnerForm());
    dlg->setWindowTitle(caption);
    dlg->SetMaxValue(total);
    dlg->SetPosition(0);
    dlg->SetCounterText(QString());
    dlg->SetFilmText(QString());
    dlg->SetPictureText(QString());
    dlg->Lbl_Restzeit->clear();
    g_batchForms.push_back(dlg);
    dlg->show();
    dlg->raise();
    dlg->activateWindow();
}

void StartBatchEstimate()
{
    if (TDlgReorgAnzeige *dlg = BatchProgressWindow())
        dlg->StartEstimate();
}

namespace {

void StepBatch(const QString &filmText, const std::function<void(TDlgReorgAnzeige *)> &setPicture)
{
    TDlgReorgAnzeige *dlg = BatchProgressWindow();
    if (!dlg)
        return;
    // The texts go in before Step, whose event loop paints them. The counter shows the position
    // before this step: the first of 10 calls writes "0 / 10", then the bar moves to 1.
    dlg->SetCounterText(QStringLiteral("%1 / %2").arg(dlg->GetPosition()).arg(dlg->GetMaxValue()));
    dlg->SetFilmText(filmText);
    setPicture(dlg);
    dlg->Step();
}

} // namespace

void StepBatchProgress(const QString &filmText, const QString &pictureText)
{
    // The lambda may hold pictureText by reference because StepBatch calls it before returning and
    // does not keep it.
    StepBatch(filmText, [&pictureText](TDlgReorgAnzeige *dlg) { dlg->SetPictureText(pictureText); });
}

void StepBatchProgressPath(const QString &filmText, const QString &path)
{
    StepBatch(filmText, [&path](TDlgReorgAnzeige *dlg) { dlg->SetPicturePath(path); });
}

bool BatchCancelled()
{
    const TDlgReorgAnzeige *dlg = BatchProgressWindow();
    return ProgramEndRequested() || (dlg && dlg->Cancelled);
}

void ResetBatchCancel()
{
    // Clears the window's flag only; after a requested program end BatchCancelled still returns
    // true.
    if (TDlgReorgAnzeige *dlg = BatchProgressWindow())
        dlg->Cancelled = false;
}

void CloseBatchProgress()
{
    TDlgReorgAnzeige *dlg = TakeNewest(g_batchForms);
    if (!dlg)
        return;
    // The saved title and the list of minimized windows are members of the form, so they must be
    // used before it is deleted.
    dlg->RestoreApplication();
    dlg->hide();
    delete dlg;
    // Back to the starting priority, whatever was chosen in the window, since minimizing sets the
    // process to idle.
    SetProcessPriorityClass(pcNormal);
}

QWidget *BatchProgressHandle()
{
    // Null while no batch window is open.
    return BatchProgressWindow();
}

// ---- database-loading window ----

TDlgLoadDataProgress::TDlgLoadDataProgress(QWidget *owner)
    : ZProgressForm(QStringLiteral("DlgLoadDataProgress"), owner)
{
    setWindowTitle(QStringLiteral("Datenbank laden"));
    Lbl_Datenbank_ = new QLabel(this);
    Lbl_Datenbank_->setObjectName(QStringLiteral("Lbl_Datenbank_"));
    // The label asks for no width of its own, so a long text is cut instead of widening the
    // window.
    Lbl_Datenbank_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto *label1 = new QLabel(QStringLiteral("Gesamt:"), this);
    label1->setObjectName(QStringLiteral("Label1"));
    // Neither gauge gets a range here; until one is set, both have Qt's default of 0 to 100.
    TotalGauge = new QProgressBar(this);
    TotalGauge->setObjectName(QStringLiteral("TotalGauge"));
    TotalGauge->setAlignment(Qt::AlignCenter);
    auto *label2 = new QLabel(QStringLiteral("Tabelle:"), this);
    label2->setObjectName(QStringLiteral("Label2"));
    TableGauge = new QProgressBar(this);
    TableGauge->setObjectName(QStringLiteral("TableGauge"));
    TableGauge->setAlignment(Qt::AlignCenter);

    auto *grid = new QGridLayout(this);
    grid->addWidget(Lbl_Datenbank_, 0, 0, 1, 2);
    grid->addWidget(label1, 1, 0);
    grid->addWidget(TotalGauge, 1, 1);
    grid->addWidget(label2, 2, 0);
    grid->addWidget(TableGauge, 2, 1);
    grid->setColumnStretch(1, 1);
    setMinimumWidth(400);
}
