#pragma once
// The editor of a header entry of the export list: its HTML template and its caption.
#include "OrvenaBaseDialog.h"

class QAction;
class QLineEdit;
class QLabel;
class QToolButton;

class TDlgExportHeader : public TDlgOrvena
{
    Q_OBJECT
public:
    TDlgExportHeader(const QString &fileName, const QString &caption, QWidget *parent = nullptr);
    void Action_OkayExecute();
    void Btn_OpenHTMLFileClick();

    QLabel *Lbl_CaptionText = nullptr;
    QLineEdit *Edit_CaptionText = nullptr;
    QLabel *Lbl_FileName = nullptr;
    QLineEdit *Edit_FileName = nullptr;
    QToolButton *Btn_OpenHTMLFile = nullptr;
    QAction *Action_Okay = nullptr;
    QAction *Action_Cancel = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
};

// True on OK, with both texts as entered; else both unchanged.
bool EditExportHeader(QString &fileName, QString &caption);
