#pragma once
// The window of a gallery run: its log, three counters and the button that cancels the run and,
// once it has ended, closes the window.
#include "Fortschrittanzeige.h"
#include "gallery/OrvenaGallery.h"

class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

// A progress form: no child of its owner, which it disables while it is shown, so its button,
// Escape and its close button stay usable. Unlike the other progress forms the user may cancel
// and close it.
class TDlgGalerieProgress : public ZProgressForm, public ZGalleryProgress
{
    Q_OBJECT
public:
    explicit TDlgGalerieProgress(QWidget *owner = nullptr);

    // One line with the time in front; the end of the log stays visible.
    void AddLog(const QString &text) override;
    bool Cancelled() const override { return FCancelled; }
    void ClearCancel() { FCancelled = false; }
    void SetCounter(Counter counter, int value, int maximum) override;
    void StepCounter(Counter counter) override;
    // After the run: the button reads text 266 and the call returns when the user presses it,
    // presses Escape or closes the window; at once when the window is not shown.
    void WaitForClose();

    void setVisible(bool visible) override;

    QLabel *Lbl_ImageSources = nullptr;
    QProgressBar *Progress_ImageSources = nullptr;
    QLabel *Lbl_ImageImages = nullptr;
    QProgressBar *Progress_ImageImages = nullptr;
    QLabel *Lbl_Objects = nullptr;
    QProgressBar *Progress_Objects = nullptr;
    QPlainTextEdit *Logging = nullptr;
    QPushButton *Btn_Cancel = nullptr;

signals:
    void CancelRequested();

protected:
    void reject() override;
    void closeEvent(QCloseEvent *event) override;

private:
    void RequestCancel();
    QLabel *ValueLabel(Counter counter) const;
    QProgressBar *Bar(Counter counter) const;

    bool FCancelled = false;
    bool FWaiting = false;
};
