#pragma once
// The box shown for states that cannot happen: the id to copy and where to send it.
#include "OrvenaBaseDialog.h"

class QLabel;
class QLineEdit;
class QPushButton;

class TDlgInternalErrorBox : public TDlgOrvena
{
    Q_OBJECT
public:
    explicit TDlgInternalErrorBox(QWidget *parent = nullptr);

    QLabel *Image1;
    QLabel *Label1;
    QLabel *Label2;
    QLineEdit *Edit_Error;
    QLabel *Lbl_SendTo;
    QLabel *Lable_ErrorMail;
    QPushButton *Btn_Danke;

protected:
    void showEvent(QShowEvent *event) override;
};

// Where error reports go; a setting of the installation.
QString ErrorReportMailAddress();

// Shows the box modally with the id; the Qt prompter's answer to ZPrompter::internalError.
void RunDlgInternalErrorBox(const QString &id);
