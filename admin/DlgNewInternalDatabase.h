#pragma once
// The new-database wizard: its pages, their checks, and the creation step at the end.
#include "NewDatabase.h"
#include "OrvenaBaseDialog.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;

class TDlgNewInternalDatabase : public TDlgOrvena
{
    Q_OBJECT
public:
    explicit TDlgNewInternalDatabase(QWidget *parent = nullptr);

    QStackedWidget *PageControl;
    QWidget *Sheet_What_;
    QWidget *Sheet_FBExtern_;
    QWidget *Sheet_MySQL_;
    QWidget *Sheet_SQL2000_;
    QWidget *Sheet_Oracle_;
    QWidget *Sheet_Verz_;
    QWidget *Sheet_Name_;
    QWidget *Sheet_User_;
    QWidget *Sheet_Save_;
    QWidget *Sheet_Aliasing_;
    QWidget *Sheet_Create_;
    QLabel *Lbl_Head1;
    QLabel *Lbl_Head2;

    QRadioButton *Rb_What_Internal;
    QRadioButton *Rb_What_Firebird;
    QRadioButton *Rb_What_MySQL;
    QRadioButton *Rb_What_SQL2000;
    QRadioButton *Rb_What_Oracle;
    QLineEdit *Edit_FB_Host;
    QLineEdit *Edit_FB_Database;
    QLineEdit *Edit_FB_User;
    QLineEdit *Edit_FB_Password;
    QLineEdit *Edit_MySQL_Host;
    QLineEdit *Edit_MySQL_Database;
    QLineEdit *Edit_MySQL_User;
    QLineEdit *Edit_MySQL_Password;
    QLineEdit *Edit_SQL2000_Connect;
    QLineEdit *Edit_Oracle_Connect;
    QLabel *Lbl_Verzeichnis;
    QPushButton *Btn_Durchsuchen;
    QLineEdit *Edit_Name;
    QLabel *Lbl_Extension;
    QCheckBox *Chk_UserManagement;
    QGroupBox *Grp_Admin;
    QLineEdit *Edit_Kurzzeichen;
    QLineEdit *Edit_Password;
    QLineEdit *Edit_PasswordRepeat;
    QRadioButton *Rb_Save_External;
    QRadioButton *Rb_Save_Import;
    QRadioButton *Rb_Alias_None;
    QRadioButton *Rb_Alias_Fast;
    QRadioButton *Rb_Alias_High;
    QPushButton *Btn_Back;
    QPushButton *Btn_Next;
    QPushButton *Btn_Cancel;

    // What the pages ask for as they stand.
    ZNewDatabaseRequest Request() const;
    // The database path once the wizard ended with OK.
    const QString &ResultPath() const { return FResultPath; }

    void Btn_NextClick();
    void Btn_BackClick();
    void Btn_DurchsuchenClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void ActivatePage(QWidget *page);
    bool CheckPage();
    bool CheckUserPage();
    bool CheckFolder(const QString &folder);
    QWidget *KindPage() const;

    QWidget *FBack = nullptr;
    QWidget *FNext = nullptr;
    QString FResultPath;
};

// Shows the wizard over the active form; the new database's path when it ended with OK, else empty.
void ExecuteNewDatabaseWizard(QString &path);
