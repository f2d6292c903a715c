#pragma once
// The four dialogs that write a connection file for a server catalogue.
#include "ConnectionFile.h"
#include "OrvenaBaseDialog.h"

class QAction;
class QLabel;
class QLineEdit;
class QToolButton;

// What the four share: the hint that the file holds the server's credential, the test, save
// and close actions and their buttons.
class ZConnectionFileForm : public TDlgOrvena
{
    Q_OBJECT
public:
    QLabel *Lbl_Credential_;
    QAction *Action_TestConnection;
    QAction *Action_Save;
    QAction *Action_Close;

    // The values as entered.
    virtual ZConnectionValues Values() const = 0;
    ZConnectionKind Kind() const { return FKind; }

    void Action_TestConnectionExecute();
    // Asks for the file (the chooser asks before replacing one) and writes it; false when
    // cancelled or not written (the error box has been shown), and the dialog stays open.
    bool Action_SaveExecute();

protected:
    ZConnectionFileForm(const QString &formName, ZConnectionKind kind, QWidget *parent);
    void FinishLayout(QWidget *fields, QAction *leading = nullptr);

private:
    ZConnectionKind FKind;
};

class TDlgMySQLCreateConnectionFile : public ZConnectionFileForm
{
    Q_OBJECT
public:
    explicit TDlgMySQLCreateConnectionFile(QWidget *parent = nullptr);

    QLineEdit *Edit_Host;
    QLineEdit *Edit_Datenbank;
    QLineEdit *Edit_Username;
    QLineEdit *Edit_Password;

    ZConnectionValues Values() const override;

protected:
    TDlgMySQLCreateConnectionFile(const QString &formName, ZConnectionKind kind, QWidget *parent);
};

class TDlgFirebirdCreateConnectionFile : public TDlgMySQLCreateConnectionFile
{
    Q_OBJECT
public:
    explicit TDlgFirebirdCreateConnectionFile(QWidget *parent = nullptr);
};

class TDlgADOCreateConnectionFile : public ZConnectionFileForm
{
    Q_OBJECT
public:
    explicit TDlgADOCreateConnectionFile(QWidget *parent = nullptr);

    QLineEdit *Edit_Verbindung;

    ZConnectionValues Values() const override;

protected:
    TDlgADOCreateConnectionFile(const QString &formName, ZConnectionKind kind, QWidget *parent);
};

class TDlgOracleCreateConnectionFile : public TDlgADOCreateConnectionFile
{
    Q_OBJECT
public:
    explicit TDlgOracleCreateConnectionFile(QWidget *parent = nullptr);
};

void ExecuteMySQLConnectionFile();
void ExecuteFirebirdConnectionFile();
void ExecuteADOConnectionFile();
void ExecuteOracleConnectionFile();
