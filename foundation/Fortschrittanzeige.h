#pragma once
// The three progress windows of long operations: the general one (bar, info line, cancel),
// the batch window of import and reorganisation (counter, film and picture lines, remaining
// time, process priority) and the window that shows an old catalogue file being read. Work
// runs on the user-interface thread; the step routines pump the event queue, which is when
// clicks on cancel, priority and minimise arrive.
#include "OrvenaBaseDialog.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class ZTimingClock;

// ---- other windows, owner, clock, priority ----

// Disables every other visible window of the program while it lives. Windows are counted, so
// of two nested progress windows the inner one never enables what the outer one still holds;
// a window someone else had disabled is left alone.
class ZOtherWindowsDisabler
{
public:
    explicit ZOtherWindowsDisabler(QWidget *except);
    ~ZOtherWindowsDisabler();
    ZOtherWindowsDisabler(const ZOtherWindowsDisabler &) = delete;
    ZOtherWindowsDisabler &operator=(const ZOtherWindowsDisabler &) = delete;

private:
    QPointer<QWidget> FExcept;
    QList<QPointer<QWidget>> FDisabled;
};

// The form that owns a window opened now: the active form while it is enabled, else the newest
// progress window shown. A dialog parented to a disabled window is disabled itself and could
// never be answered.
QWidget *ActiveOwnerForm();

// The counter behind the remaining-time estimate; tests install a fake one. nullptr restores
// the monotonic clock. Not owned.
void SetProgressClock(ZTimingClock *clock);

// Process priority classes of the batch window's choice, in the order of its items.
enum ZPriorityClass : int { pcIdle = 0, pcNormal = 1, pcHigh = 2, pcRealTime = 3 };

// Sets the priority class of the work's thread (the user-interface thread) through the
// installed setter. False when the system refused it; nobody is told, the work goes on.
bool SetProcessPriorityClass(int priorityClass);
// The system's own: nice 19, the nice value the program started with, -10 and -20. Raising
// needs a privilege a normal user lacks, and on this system returning from idle to normal is
// raising too.
bool SetSystemPriorityClass(int priorityClass);
using ZPrioritySetter = std::function<bool(int priorityClass)>;
// Tests install their own; an empty setter restores the system's.
void SetPrioritySetter(ZPrioritySetter setter);

// ---- the windows' common ground ----

// A progress window is no child of its owner, which it disables: a child would be disabled
// with it. The owner only places it. Showing disables the other windows, hiding enables them
// again; minimising does neither. Only the work closes the window, not the user.
class ZProgressForm : public TDlgOrvena
{
    Q_OBJECT
public:
    ZProgressForm(const QString &formName, QWidget *owner);
    ~ZProgressForm() override;

    QWidget *Owner() const { return FOwner; }
    void setVisible(bool visible) override;

protected:
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

private:
    QPointer<QWidget> FOwner;
    bool FPlaced = false;
    std::unique_ptr<ZOtherWindowsDisabler> FDisabler;
};

// ---- general progress window ----

class TDlgFortschrittanzeige : public ZProgressForm
{
    Q_OBJECT
public:
    explicit TDlgFortschrittanzeige(QWidget *owner = nullptr);

    // The designed client size; hiding the cancel button takes 33 pixels off the height,
    // hiding the info line 20.
    static constexpr int DesignedWidth = 400;
    static constexpr int DesignedHeight = 84;

    QLabel *Lbl_InfoText;
    QProgressBar *ProgressBar;
    QPushButton *Btn_Abbrechen;
    bool Cancelled = false;

    void SetMaximum(int maximum);
    int Position() const { return FPosition; }
    int Maximum() const { return FMaximum; }
    // One step; past the maximum the bar starts again from the left.
    void StepIt();

private:
    void updateBar();

    int FPosition = 0;
    int FMaximum = 0;
};

// Creates the window over the active form, disables the other windows and shows it.
void ShowProgress(const QString &caption, int maximum, bool HideCancel, bool WithInfoText);
void StepProgress();
// Nothing when no window is shown.
void SetProgressInfo(const QString &text);
// The info line shows the path shortened to fit.
void SetProgressPath(const QString &path);
bool ProgressCancelled();
// Enables the other windows again and frees the window; nothing when none is shown. Nested
// windows close newest first, and the routines then drive the one below.
void CloseProgress();
// Closes the progress window however the command ends (an error on its way to the error box
// included).
class ZProgressGuard
{
public:
    ZProgressGuard(const QString &caption, int maximum, bool hideCancel, bool withInfo)
    {
        ShowProgress(caption, maximum, hideCancel, withInfo);
    }
    ~ZProgressGuard() { CloseProgress(); }
    ZProgressGuard(const ZProgressGuard &) = delete;
    ZProgressGuard &operator=(const ZProgressGuard &) = delete;
};
// The newest window shown, or nullptr.
TDlgFortschrittanzeige *ProgressWindow();

// ---- batch-progress window ----

class TDlgReorgAnzeige : public ZProgressForm
{
    Q_OBJECT
public:
    explicit TDlgReorgAnzeige(QWidget *owner = nullptr);

    QProgressBar *ProgressBar;
    QLabel *Lbl_Processing;
    QLabel *Lbl_Film;
    QLabel *Lbl_Bild;
    QLabel *Lbl_Restzeit;
    QComboBox *Cb_Prio;
    QPushButton *Btn_Abbrechen;
    QPushButton *Btn_Minimize;
    bool Cancelled = false;

    void SetFilmText(const QString &text);
    void SetPictureText(const QString &text);
    void SetPicturePath(const QString &path);
    void SetCounterText(const QString &text);
    int GetPosition() const { return FPosition; }
    // Setting the position or the maximum clears the cancel flag.
    void SetPosition(int position);
    int GetMaxValue() const { return FMaxValue; }
    void SetMaxValue(int maxValue);
    int PercentDone() const;
    void Step();
    void StartEstimate();
    // Restores what the run changed: the application title and the minimised windows.
    void RestoreApplication();

private:
    void updateGauge();
    void minimizeApplication();

    static constexpr int SlotCount = 5;
    int FPosition = 0;
    int FMaxValue = 0;
    QString FSavedTitle;
    bool FTitleSaved = false;
    int64_t FFrequency = 0;
    int64_t FLastStep = 0;
    int64_t FSlots[SlotCount] = {};
    int FNextSlot = 1; // 1 to SlotCount
    int64_t FMeanStep = 0;
    bool FStepped = false;
    QList<QPointer<QWidget>> FMinimized;
};

void ShowBatchProgress(const QString &caption, int total);
// Right after ShowBatchProgress: remembers the application title and starts timing.
void StartBatchEstimate();
// The counter line shows the position before the step.
void StepBatchProgress(const QString &filmText, const QString &pictureText);
void StepBatchProgressPath(const QString &filmText, const QString &path);
// False when no batch window exists.
bool BatchCancelled();
void ResetBatchCancel();
// Restores the application's title and minimised windows, enables the other windows, frees
// the batch window and sets the priority back to normal.
void CloseBatchProgress();
// The owner for windows the batch work opens (file-operation questions), or nullptr.
QWidget *BatchProgressHandle();
TDlgReorgAnzeige *BatchProgressWindow();

// ---- database-loading window ----

// Created, driven and freed directly by the reading of an old catalogue file; the other windows
// are disabled while it is visible.
class TDlgLoadDataProgress : public ZProgressForm
{
    Q_OBJECT
public:
    explicit TDlgLoadDataProgress(QWidget *owner = nullptr);

    QLabel *Lbl_Datenbank_;
    QProgressBar *TotalGauge;
    QProgressBar *TableGauge;
};
