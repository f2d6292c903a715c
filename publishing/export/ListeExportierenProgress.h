#pragma once
// The progress window of an export run: the file being written, a bar stepping once per entry
// and a button that ends the run after the entry in work.
#include "OrvenaBaseDialog.h"

class QLabel;
class QProgressBar;
class QPushButton;

class TDlgListeExportierenProgress : public TDlgOrvena
{
    Q_OBJECT
public:
    explicit TDlgListeExportierenProgress(QWidget *parent = nullptr);
    void Start(int maximum);
    void Step();
    void ShowFile(const QString &path);
    bool Cancelled() const { return FCancelled; }

    QLabel *Lbl_Datei = nullptr;
    QLabel *Lbl_FileName = nullptr;
    QProgressBar *ProgressBar = nullptr;
    QPushButton *Btn_Cancel = nullptr;

protected:
    void reject() override;

private:
    bool FCancelled = false;
};
