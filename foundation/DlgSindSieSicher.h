#pragma once
// The are-you-sure dialog and the confirmations the user may silence per action key.
#include "OrvenaBaseDialog.h"
#include "Prompter.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QWidget;

class TDlgSindSieSicher : public TDlgOrvena
{
    Q_OBJECT
public:
    explicit TDlgSindSieSicher(QWidget *parent = nullptr);

    QLabel *Image1;
    QLabel *Label1;
    QCheckBox *Chk_DoNotShowAgain;
    QCheckBox *Chk_NoPixUpdate;
    QWidget *Panel1;
    QPushButton *Btn_Ja;
    QPushButton *Btn_Nein;

protected:
    void showEvent(QShowEvent *event) override;
};

// True when the user confirms, or chose always yes for the key before (then no window shows).
// Keys are upper case, one per asking place.
bool ConfirmAction(const QString &key);
// The same with the picture refresh box: updateNow tells whether the pictures on screen are
// to be refreshed at once; it is left unchanged when the answer is no.
bool ConfirmActionWithUpdate(const QString &key, bool &updateNow);

// The remembered answer of a key: 1 = always yes, 0 = ask (also when nothing is stored).
int ReadConfirmation(const QString &key);
void RememberConfirmation(const QString &key);

// Shows the real dialog modally; the Qt prompter's answer to ZPrompter::confirm.
ZConfirmAnswer RunDlgSindSieSicher(const QString &key, bool withUpdate);
