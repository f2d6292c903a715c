#pragma once
// The four table-update dialogs, one per backend, around the engine of UpdateTables.h: the
// connection fields, the log, and the run with its progress window. The user starts a run with
// Action_Execute; the new-database wizard, the conversion, the version-6 upgrade and the schema
// check of an opened database run them unattended (ExecuteUnattended).
#include "OrvenaBaseDialog.h"
#include "UpdateTables.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>

class QAction;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QTimer;
class QToolButton;
class ZBackend;
struct ZConnectParams;

// What the four dialogs share: log, timer, the two actions and the run frame. The dialects
// differ in how a run gets its connection.
class ZUpdateTablesForm : public TDlgOrvena
{
    Q_OBJECT
public:
    QLabel *Lbl_Protokoll;
    QPlainTextEdit *Memo;
    QTimer *ExecuteTimer;
    QAction *Action_Execute;
    QAction *Action_Close;
    QToolButton *Btn_Execute;
    QToolButton *Btn_Close;

    // The backend's dialect (0 Firebird, 1 MySQL, 2 MS SQL Server, 3 Oracle).
    uint8_t Dialect() const { return FDialect; }
    // The last run went through every step and wrote the version row.
    bool Succeeded() const { return FSucceeded; }
    // A run is under way (the timer fired and the run has not ended).
    bool Running() const { return FRunning; }

    // The unattended protocol: execute and close disabled, timer on, shown modally. The run
    // closes the dialog at its end whatever the outcome, an error after its information box;
    // accepted exactly when the run succeeded. The caller fills the connection first.
    bool ExecuteUnattended();
    // The same run without showing the dialog: only the progress window and, when the run stops,
    // its information box. For callers whose user has no use for the statement log.
    bool ExecuteHidden();

    // The timer's handler: one run.
    void ExecuteTimerTimer();

protected:
    ZUpdateTablesForm(const QString &formName, uint8_t dialect, int timerInterval, QWidget *parent);

    // The connection of one run, connected; none ends the run without a box of its own (the
    // connect handler has shown why). Connection errors raise EDatabaseError.
    virtual ZBackend *ConnectForRun() = 0;
    // Called when the run is over, however it ended.
    virtual void ReleaseAfterRun() {}
    virtual ZTableUpdateOptions UpdateOptions() const { return {}; }

    // The log memo and the action row, below the connection fields the subclass places first;
    // a dialect's own button leads the row.
    void FinishLayout(QWidget *connectionFields, QToolButton *leadingButton = nullptr);
    void done(int result) override;

private:
    void Action_ExecuteExecute();
    void Action_CloseExecute();

    uint8_t FDialect;
    bool FSucceeded = false;
    bool FRunning = false;
};

class TDlgMySQLUpdateTables : public ZUpdateTablesForm
{
    Q_OBJECT
public:
    explicit TDlgMySQLUpdateTables(QWidget *parent = nullptr);
    ~TDlgMySQLUpdateTables() override;

    QLabel *Lbl_Host;
    QLabel *Lbl_Datenbank;
    QLabel *Lbl_Username;
    QLabel *Lbl_Password;
    QLineEdit *Edit_Host;
    QLineEdit *Edit_Datenbank;
    QLineEdit *Edit_Username;
    QLineEdit *Edit_Password;

protected:
    TDlgMySQLUpdateTables(const QString &formName, uint8_t dialect, QWidget *parent);
    ZBackend *ConnectForRun() override;
    void ReleaseAfterRun() override;

    // Host, database, user and password from the four fields; "host:port" selects a port
    // other than the backend's own, as in the connection files.
    ZConnectParams FieldParams() const;

    // The connection made for one run.
    std::unique_ptr<ZBackend> FConnection;
};

class TDlgFirebirdUpdateTables : public TDlgMySQLUpdateTables
{
    Q_OBJECT
public:
    explicit TDlgFirebirdUpdateTables(QWidget *parent = nullptr);

    // The conversion of old catalogue files runs the update twice: tables without indexes
    // before the rows are copied, indexes afterwards.
    bool SkipIndexes = false; // the run creates no indexes
    bool SkipTables = false;  // the run neither creates tables nor adds columns

protected:
    // An empty host opens the file through the embedded engine.
    ZBackend *ConnectForRun() override;
    ZTableUpdateOptions UpdateOptions() const override;
};

class TDlgADOUpdateTables : public ZUpdateTablesForm
{
    Q_OBJECT
public:
    explicit TDlgADOUpdateTables(QWidget *parent = nullptr);
    ~TDlgADOUpdateTables() override;

    QLabel *Lbl_Provider;
    QLineEdit *Edit_Verbindung;
    QAction *Action_Connect;
    QToolButton *Btn_Connect;

    // The version-6 upgrade puts the open connection's own string (already the driver's form)
    // into the field; otherwise the field holds the stored ADO connection string.
    bool ConnectStringIsOdbc = false;

    // Opens the connection of the field's string; a failed open shows the error box. Afterwards
    // connect is enabled exactly when not connected, execute exactly when connected.
    void Action_ConnectExecute();
    bool Connected() const { return FConnection != nullptr; }

protected:
    TDlgADOUpdateTables(const QString &formName, uint8_t dialect, QWidget *parent);
    ZBackend *ConnectForRun() override;

private:
    void Edit_VerbindungChange();
    void updateConnectActions();

    std::unique_ptr<ZBackend> FConnection;
};

class TDlgOracleUpdateTables : public TDlgADOUpdateTables
{
    Q_OBJECT
public:
    explicit TDlgOracleUpdateTables(QWidget *parent = nullptr);
};

// Each creates its dialog over the active form, shows it modally and frees it.
void ExecuteMySQLUpdateTables();
void ExecuteFirebirdUpdateTables();
// Connect and execute are disabled until a connection string is entered and connected.
void ExecuteADOUpdateTables();
void ExecuteOracleUpdateTables();
