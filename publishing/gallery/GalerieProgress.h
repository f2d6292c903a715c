#pragma once
// The window of a gallery run: its log, three counters and the button that cancels the run and,
// once it has ended, closes the window.
#include "OrvenaBaseDialog.h"
#include "gallery/OrvenaGallery.h"

class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

class TDlgGalerieProgress : public TDlgOrvena, public ZGalleryProgress
{
    Q_OBJECT
public:
    explicit TDlgGalerieProgress(QWidget *parent = nullptr);

    // One line with the time in front; the end of the log stays visible.
    void AddLog(const QString &text) override;
    bool Cancelled() const override { return FCancelled; }
    void ClearCancel() { FCancelled = false; }
    void SetCounter(Counter counter, int value, int maximum) override;
    void StepCounter(Counter counter) override;
    // After the run: the button reads text 266 and the call returns when the user presses it,
    // presses Escape or closes the window.
    void WaitForClose();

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
};
