// The table-update dialogs: fields, actions, and the run frame around the engine.
#include "DlgUpdateTables.h"

#include "FormParts.h"

#include "Fortschrittanzeige.h"
#include "Language.h"
#include "MessageBoxes.h"
#include "PrgConfig.h"
#include "WaitCursor.h"
#include "database/DataBase.h"
#include "database/TracedBackend.h"
#include "database/backends/Backend.h"
#include "database/backends/FirebirdBackend.h"
#include "database/backends/QtSqlBackend.h"

#include <QAction>
#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <functional>

namespace {

constexpr int kUpdateConfirmText = 49;
constexpr int kUpdateProgressText = 340;
constexpr int kEmbeddedEngineText = 9320;
// A connection string shorter than this cannot name a provider and a source.
constexpr int kShortestConnectString = 10;

// The progress window of a run; closed however the run ends.
class ZRunProgress
{
public:
    // The window's maximum is the number of tables, and the callback in ExecuteTimerTimer advances
    // it by one step per call.
    ZRunProgress() { ShowProgress(GetLangText(kUpdateProgressText), ZDataBase::TableCount(), true, false); }
    ~ZRunProgress() { CloseProgress(); }
    // A copy would close the progress window a second time from its own destructor, so copying is
    // ruled out.
    ZRunProgress(const ZRunProgress &) = delete;
    ZRunProgress &operator=(const ZRunProgress &) = delete;
};

// Each entry routine: the dialog over the active form, shown modally, then freed.
template <class T>
void ExecuteUpdateDialog(const std::function<void(T *)> &prepare = {})
{
    QPointer<T> dialog = TDlgOrvena::create<T>(ActiveOwnerForm());
    // Runs between creation and exec, so it can override the state the constructor left. An empty
    // function is skipped, since calling one would throw.
    if (prepare)
        prepare(dialog);
    dialog->exec();
    delete dialog.data();
}

} // namespace

// ---- the common frame ----

ZUpdateTablesForm::ZUpdateTablesForm(const QString &formName, uint8_t dialect, int timerInterval, QWidget *parent)
    : TDlgOrvena(formName, parent), FDialect(dialect)
{
    // Creates the shared parts without a layout; a derived constructor adds its fields and then
    // calls FinishLayout to arrange them together.
    Lbl_Protokoll = NewLabel(QStringLiteral("Lbl_Protokoll"), QStringLiteral("Protokoll"), this);
    Memo = new QPlainTextEdit(this);
    Memo->setObjectName(QStringLiteral("Memo"));
    Memo->setReadOnly(true);
    Memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Lbl_Protokoll->setBuddy(Memo);

    ExecuteTimer = new QTimer(this);
    ExecuteTimer->setObjectName(QStringLiteral("ExecuteTimer"));
    // The interval is in milliseconds: 100 for MySQL and Firebird, 500 for SQL Server and Oracle.
    // A QTimer repeats by default, so the handler has to stop it.
    ExecuteTimer->setInterval(timerInterval);
    connect(ExecuteTimer, &QTimer::timeout, this, [this] { ExecuteTimerTimer(); });

    Action_Execute = NewAction(QStringLiteral("Action_Execute"), QStringLiteral("Ausführen"),
                               QStringLiteral("Tabellen aktualisieren"), this);
    Action_Close = NewAction(QStringLiteral("Action_Close"), QStringLiteral("Schließen"),
                             QStringLiteral("Fenster schließen"), this);
    connect(Action_Execute, &QAction::triggered, this, [this] { Action_ExecuteExecute(); });
    connect(Action_Close, &QAction::triggered, this, [this] { Action_CloseExecute(); });
    Btn_Execute = NewButton(QStringLiteral("Btn_Execute"), Action_Execute, this);
    Btn_Close = NewButton(QStringLiteral("Btn_Close"), Action_Close, this);
}

// Must come after the derived constructor has built its connection fields. The memo is the one
// part of the column with a stretch, so it takes the extra height.
void ZUpdateTablesForm::FinishLayout(QWidget *connectionFields, QToolButton *leadingButton)
{
    auto *buttons = new QHBoxLayout;
    if (leadingButton)
        buttons->addWidget(leadingButton);
    buttons->addStretch(1);
    buttons->addWidget(Btn_Execute);
    buttons->addWidget(Btn_Close);

    auto *main = new QVBoxLayout(this);
    main->addWidget(connectionFields);
    main->addWidget(Lbl_Protokoll);
    main->addWidget(Memo, 1);
    main->addLayout(buttons);
    // The default size is set first, so that a position restored from Config can replace it.
    resize(560, 460);
    if (Config)
        Config->RestoreFormPosition(this);
}

void ZUpdateTablesForm::Action_ExecuteExecute()
{
    // Only starts the timer, so the run begins from the event loop, after the question box is gone
    // and this handler has returned.
    if (AskYesNoLang(kUpdateConfirmText) == mrYes)
        ExecuteTimer->start();
}

void ZUpdateTablesForm::Action_CloseExecute()
{
    reject();
}

void ZUpdateTablesForm::done(int result)
{
    if (Config)
        Config->SaveFormPosition(this);
    TDlgOrvena::done(result);
}

// Starts the timer before exec, so the tick arrives in the dialog's own event loop. The disabled
// close action keeps the user out and also tells ExecuteTimerTimer to end the dialog after the
// run.
bool ZUpdateTablesForm::ExecuteUnattended()
{
    Action_Execute->setEnabled(false);
    Action_Close->setEnabled(false);
    ExecuteTimer->start();
    QPointer<ZUpdateTablesForm> guard(this);
    const int result = exec();
    // The guard is tested first: if the dialog was destroyed during exec, FSucceeded can no longer
    // be read.
    return guard && result == QDialog::Accepted && FSucceeded;
}

// Calls the timer's handler directly, without exec or a visible dialog, so the outcome is read
// from FSucceeded instead of a dialog result.
bool ZUpdateTablesForm::ExecuteHidden()
{
    Action_Execute->setEnabled(false);
    Action_Close->setEnabled(false);
    ExecuteTimerTimer();
    return FSucceeded;
}

void ZUpdateTablesForm::ExecuteTimerTimer()
{
    // Stopped first, or the repeating timer would start the run again. FRunning turns away a
    // second entry that a nested event loop might deliver during a run.
    ExecuteTimer->stop();
    if (FRunning)
        return;
    FRunning = true;
    FSucceeded = false;
    bool stopped = false;
    QString error;
    {
        QStringList log;
        // Counts the log lines already in the memo. After 3 lines it is 3; when the next table
        // brings the log to 5, flush appends only log[3] and log[4].
        qsizetype shown = 0;
        // The log reaches the memo table by table, so the user watches the run.
        const auto flush = [&] {
            for (; shown < log.size(); ++shown)
                Memo->appendPlainText(log[shown]);
        };
        ZWaitCursor cursor;
        try {
            // Declared inside the try block, so the window is already closed when a handler runs.
            // The wait cursor ends with the outer block, before the error box.
            ZRunProgress progress;
            // With a null backend nothing runs: no error is reported and FSucceeded stays false.
            if (ZBackend *backend = ConnectForRun()) {
                FSucceeded = RunTableUpdate(*backend, UpdateOptions(), log, [&] {
                    flush();
                    StepProgress();
                });
            }
        } catch (const EInternalError &) {
            // Its box has been shown.
        } catch (const std::exception &failure) {
            // EInternalError is tried before this handler and leaves stopped false, so it gets no
            // second box.
            stopped = true;
            error = ErrorDetail(failure);
        }
        // Reached after success and failure alike, so lines logged since the last callback still
        // get to the memo before the connection is released.
        flush();
        ReleaseAfterRun();
    }
    constexpr int kUpdateFailedText = 9259;
    if (stopped)
        ShowLangLibraryInfo(kUpdateFailedText, error);
    // Cleared after the error box, so a tick that arrives while the box is open starts no second
    // run.
    FRunning = false;
    // Unattended: never leave a modal dialog standing, whatever the outcome.
    if (!Action_Close->isEnabled() && isVisible())
        done(FSucceeded ? QDialog::Accepted : QDialog::Rejected);
}

// ---- MySQL ----

TDlgMySQLUpdateTables::TDlgMySQLUpdateTables(QWidget *parent)
    : TDlgMySQLUpdateTables(QStringLiteral("DlgMySQLUpdateTables"), sqlMySql, parent)
{
    setWindowTitle(QStringLiteral("MySQL - Tabellen aktualisieren"));
}

TDlgMySQLUpdateTables::TDlgMySQLUpdateTables(const QString &formName, uint8_t dialect, QWidget *parent)
    : ZUpdateTablesForm(formName, dialect, 100, parent)
{
    auto *fields = new QWidget(this);
    fields->setObjectName(QStringLiteral("Panel_Verbindung"));
    Lbl_Host = NewLabel(QStringLiteral("Lbl_Host"), QStringLiteral("Host:"), fields);
    Lbl_Datenbank = NewLabel(QStringLiteral("Lbl_Datenbank"), QStringLiteral("Datenbank:"), fields);
    Lbl_Username = NewLabel(QStringLiteral("Lbl_Username"), QStringLiteral("Benutzer:"), fields);
    Lbl_Password = NewLabel(QStringLiteral("Lbl_Password"), QStringLiteral("Passwort:"), fields);
    Edit_Host = NewEdit(QStringLiteral("Edit_Host"), fields);
    Edit_Datenbank = NewEdit(QStringLiteral("Edit_Datenbank"), fields);
    Edit_Username = NewEdit(QStringLiteral("Edit_Username"), fields);
    Edit_Password = NewEdit(QStringLiteral("Edit_Password"), fields);
    Edit_Password->setEchoMode(QLineEdit::Password);
    // The property takes a character code; 42 is the asterisk.
    Edit_Password->setStyleSheet(QStringLiteral("lineedit-password-character: 42;"));

    auto *grid = new QGridLayout(fields);
    grid->setContentsMargins(0, 0, 0, 0);
    const QList<std::pair<QLabel *, QLineEdit *>> rows = {
        {Lbl_Host, Edit_Host}, {Lbl_Datenbank, Edit_Datenbank}, {Lbl_Username, Edit_Username}, {Lbl_Password, Edit_Password}};
    // Row 1, for example, gets Lbl_Datenbank in column 0 and Edit_Datenbank in column 1, tied
    // together as label and buddy.
    for (int row = 0; row < rows.size(); ++row) {
        rows[row].first->setBuddy(rows[row].second);
        grid->addWidget(rows[row].first, row, 0);
        grid->addWidget(rows[row].second, row, 1);
    }
    FinishLayout(fields);
}

TDlgMySQLUpdateTables::~TDlgMySQLUpdateTables() = default;

// Shared by the MySQL and Firebird connections. The host is trimmed before it is split into host
// and port; the other fields are passed as typed.
ZConnectParams TDlgMySQLUpdateTables::FieldParams() const
{
    ZConnectParams params;
    SetHostAndPort(params, Edit_Host->text().trimmed());
    params.Database = Edit_Datenbank->text();
    params.User = Edit_Username->text();
    params.Password = Edit_Password->text();
    return params;
}

ZBackend *TDlgMySQLUpdateTables::ConnectForRun()
{
    // FConnection keeps ownership, so the returned pointer is good only until ReleaseAfterRun
    // resets it. Each run thus opens a connection from the fields as they are then.
    FConnection = TraceStatements(OpenMySqlDatabase(FieldParams()), objectName());
    return FConnection.get();
}

void TDlgMySQLUpdateTables::ReleaseAfterRun()
{
    FConnection.reset();
}

// ---- Firebird ----

TDlgFirebirdUpdateTables::TDlgFirebirdUpdateTables(QWidget *parent)
    : TDlgMySQLUpdateTables(QStringLiteral("DlgFirebirdUpdateTables"), sqlFirebird, parent)
{
    setWindowTitle(QStringLiteral("Firebird - Tabellen aktualisieren"));
}

ZBackend *TDlgFirebirdUpdateTables::ConnectForRun()
{
    // The client library reads its configuration once, before its first call; the embedded
    // engine and a remote server alike need it written.
    QString reason;
    // Throwing here ends the run before a connection is opened, with the engine's reason placed in
    // the language text.
    if (!PrepareEmbeddedFirebird(EmbeddedFirebirdFolder(), &reason))
        throw EDatabaseError(FormatLangText(kEmbeddedEngineText, {reason}));
    FConnection = TraceStatements(OpenFirebirdDatabase(FieldParams()), objectName());
    return FConnection.get();
}

// Reads the dialog's members when the run starts, so a caller has to set them before that.
ZTableUpdateOptions TDlgFirebirdUpdateTables::UpdateOptions() const
{
    ZTableUpdateOptions options;
    options.SkipTables = SkipTables;
    options.SkipIndexes = SkipIndexes;
    return options;
}

// ---- MS SQL Server (ADO) and Oracle ----

TDlgADOUpdateTables::TDlgADOUpdateTables(QWidget *parent)
    : TDlgADOUpdateTables(QStringLiteral("DlgADOUpdateTables"), sqlMsSql, parent)
{
    setWindowTitle(QStringLiteral("SQL2000 - Tabellen aktualisieren"));
}

TDlgADOUpdateTables::TDlgADOUpdateTables(const QString &formName, uint8_t dialect, QWidget *parent)
    : ZUpdateTablesForm(formName, dialect, 500, parent)
{
    auto *fields = new QWidget(this);
    fields->setObjectName(QStringLiteral("Panel_Verbindung"));
    Lbl_Provider = NewLabel(QStringLiteral("Lbl_Provider"), QStringLiteral("Provider"), fields);
    Edit_Verbindung = NewEdit(QStringLiteral("Edit_Verbindung"), fields);
    Lbl_Provider->setBuddy(Edit_Verbindung);
    auto *row = new QHBoxLayout(fields);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(Lbl_Provider);
    row->addWidget(Edit_Verbindung, 1);

    Action_Connect = NewAction(QStringLiteral("Action_Connect"), QStringLiteral("Verbinden"), QString(), this);
    // Connecting is a separate step here: this action opens the connection, and ConnectForRun only
    // hands it out.
    connect(Action_Connect, &QAction::triggered, this, [this] { Action_ConnectExecute(); });
    Btn_Connect = NewButton(QStringLiteral("Btn_Connect"), Action_Connect, this);
    connect(Edit_Verbindung, &QLineEdit::textChanged, this, [this] { Edit_VerbindungChange(); });
    // Called once by hand for the starting state. The field is still empty and nothing is
    // connected, so both actions are off.
    Edit_VerbindungChange();
    FinishLayout(fields, Btn_Connect);
}

TDlgADOUpdateTables::~TDlgADOUpdateTables() = default;

// A changed text drops the connection, so an update cannot run on a server other than the one the
// field names. Nine characters leave the connect action off, ten turn it on.
void TDlgADOUpdateTables::Edit_VerbindungChange()
{
    FConnection.reset();
    Action_Connect->setEnabled(Edit_Verbindung->text().size() >= kShortestConnectString);
    Action_Execute->setEnabled(Connected());
}

// After a successful attempt the update can start and connecting is off; after a failed one
// connecting stays available for another try.
void TDlgADOUpdateTables::updateConnectActions()
{
    Action_Connect->setEnabled(!Connected());
    Action_Execute->setEnabled(Connected());
}

void TDlgADOUpdateTables::Action_ConnectExecute()
{
    QString error;
    bool failed = false;
    {
        ZWaitCursor cursor;
        try {
            // Closes the previous connection before the new one is opened, instead of holding both
            // until the assignment.
            FConnection.reset();
            ZConnectParams params;
            // With ConnectStringIsOdbc set, the text is used unchanged; otherwise it is taken as
            // an ADO string and converted for the dialect.
            params.ConnectString = ConnectStringIsOdbc ? Edit_Verbindung->text()
                                                       : OdbcConnectStringFromAdo(Edit_Verbindung->text(), Dialect());
            FConnection = TraceStatements(OpenOdbcDatabase(Dialect(), params), objectName());
        } catch (const EInternalError &) {
            FConnection.reset();
        } catch (const std::exception &failure) {
            FConnection.reset();
            failed = true;
            error = ErrorDetail(failure);
        }
        // Runs after success and failure alike, so the actions are already right when the error
        // box appears.
        updateConnectActions();
    }
    constexpr int kConnectFailedText = 9260;
    if (failed)
        ShowLangLibraryError(kConnectFailedText, error);
}

ZBackend *TDlgADOUpdateTables::ConnectForRun()
{
    // Null if nothing is connected, in which case ExecuteTimerTimer does no update.
    return FConnection.get();
}

TDlgOracleUpdateTables::TDlgOracleUpdateTables(QWidget *parent)
    : TDlgADOUpdateTables(QStringLiteral("DlgOracleUpdateTables"), sqlOracle, parent)
{
    setWindowTitle(QStringLiteral("Oracle - Tabellen aktualisieren"));
}

// ---- entry routines ----

void ExecuteMySQLUpdateTables()
{
    ExecuteUpdateDialog<TDlgMySQLUpdateTables>();
}

void ExecuteFirebirdUpdateTables()
{
    ExecuteUpdateDialog<TDlgFirebirdUpdateTables>();
}

void ExecuteADOUpdateTables()
{
    ExecuteUpdateDialog<TDlgADOUpdateTables>([](TDlgADOUpdateTables *dialog) {
        // Both actions open disabled. The next change of the connection text sets them again
        // through Edit_VerbindungChange.
        dialog->Action_Connect->setEnabled(false);
        dialog->Action_Execute->setEnabled(false);
    });
}

void ExecuteOracleUpdateTables()
{
    // The lambda can name the base class, because a pointer to the Oracle dialog converts to it.
    ExecuteUpdateDialog<TDlgOracleUpdateTables>([](TDlgADOUpdateTables *dialog) {
        dialog->Action_Connect->setEnabled(false);
        dialog->Action_Execute->setEnabled(false);
    });
}
