#pragma once
// The login to a catalogue with users, the change of password and the invalid-password notice.
#include "OrvenaBaseDialog.h"

#include <QString>
#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class ZDataBase;

// The password dialog's run: the new stored form, empty when cancelled. The login takes it as a
// parameter so tests can answer the forced change.
using ZChangePasswordRun = std::function<QString(const QString &oldStored)>;

class TDlgLogin : public TDlgOrvena
{
    Q_OBJECT
public:
    explicit TDlgLogin(ZDataBase &database, QWidget *parent = nullptr);

    QLabel *Lbl_Header_;
    QLabel *Lbl_Database_;
    QLineEdit *Edit_User;
    QLineEdit *Edit_Password;
    QPushButton *Btn_Anmelden;
    QPushButton *Btn_Abbrechen;

    // Answers a forced password change; ExecuteChangePassword unless a test replaces it.
    ZChangePasswordRun ChangePassword;

    void Btn_AnmeldenClick();
    void CountFailedLogin();
    int FailedCount() const { return FFailed; }

private:
    ZDataBase &FDataBase;
    int FFailed = 0;
};

class TDlgChangePassword : public TDlgOrvena
{
    Q_OBJECT
public:
    // oldStored: the user's stored password, or empty when there is none to compare with.
    explicit TDlgChangePassword(const QString &oldStored, QWidget *parent = nullptr);

    QLabel *Lbl_Header_;
    QLabel *Lbl_Database_;
    QLineEdit *Edit_NewPass;
    QLineEdit *Edit_RetypedPass;
    QPushButton *Btn_Apply;
    QPushButton *Btn_Abbrechen;

    void Btn_ApplyClick();
    // The stored form of the accepted password, empty until the dialog was accepted.
    const QString &NewStored() const { return FNewStored; }

private:
    QString FOldStored;
    QString FNewStored;
};

class TDlgInvalidPassword : public TDlgOrvena
{
    Q_OBJECT
public:
    explicit TDlgInvalidPassword(QWidget *parent = nullptr);
};

// The database label of both dialogs: a local file's path, shortened to the width; a server
// database as "sign@host:database".
QString LoginDatabaseText(const ZDataBase &database, const QLabel &label);

// True when a user logged in; the session then holds the user's sign, rights and role menu.
bool ExecuteLogin(ZDataBase &database);
// The stored form of the new password, empty when the user cancelled.
void ExecuteChangePassword(const QString &oldStored, QString &newStored);
// Shows TDlgInvalidPassword; tests put a hook of their own in its place (none: the dialog again).
void ShowInvalidPassword();
void SetInvalidPasswordHook(std::function<void()> hook);
