/*
 * Provides the dialogs that collect server login values, try them out and save them as a
 * connection file. A shared base form owns the actions and works on whatever Values returns,
 * together with the kind fixed at construction. Testing opens a real backend from these values and
 * drops it again; saving asks for a file name and hands the same values to WriteConnectionFile.
 * Two layouts exist, one with host, database, user and password and one with a single connection
 * string, and Firebird and Oracle reuse them by passing another kind. Derived constructors create
 * their fields first and then call FinishLayout.
 */
#include "DlgConnectionFile.h"

#include "FormParts.h"
#include "Fortschrittanzeige.h"
#include "Language.h"
#include "MessageBoxes.h"
#include "database/DataBase.h"
#include "database/backends/FirebirdBackend.h"
#include "database/backends/QtSqlBackend.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int kConnectionWorksText = 250;
constexpr int kCredentialHintText = 9655;

struct ZKindDialog
{
    // Both texts point to string literals, so the struct can be returned by value without anyone
    // owning them. The suffix has no dot, unlike the result of ConnectionFileExtension; the two
    // must name the same ending for a kind.
    const char *Filter;
    const char *Suffix;
};

ZKindDialog KindDialog(ZConnectionKind kind)
{
    switch (kind) {
    case ZConnectionKind::Firebird: return {"Firebird-Verbindungsdateien (*.fbc)", "fbc"};
    case ZConnectionKind::MySql: return {"MySQL-Verbindungsdateien (*.mysql)", "mysql"};
    case ZConnectionKind::Ado: return {"ADO-Verbindungsdateien (*.ado)", "ado"};
    case ZConnectionKind::Oracle: return {"Oracle-Verbindungsdateien (*.ora)", "ora"};
    }
    return {"", ""};
}

// Fills only the parameters the kind needs and returns an open backend that the caller owns.
// Problems reach the caller as exceptions, such as the one thrown below with the reason why
// Firebird could not be prepared.
std::unique_ptr<ZBackend> Connect(ZConnectionKind kind, const ZConnectionValues &values)
{
    ZConnectParams params;
    switch (kind) {
    case ZConnectionKind::Firebird:
    case ZConnectionKind::MySql: {
        SetHostAndPort(params, values.Host);
        params.Database = values.Database;
        params.User = values.User;
        params.Password = values.Password;
        // MySQL leaves here, so the preparation of the embedded Firebird below runs for Firebird
        // alone, and before its database is opened.
        if (kind == ZConnectionKind::MySql)
            return OpenMySqlDatabase(params);
        QString reason;
        if (!PrepareEmbeddedFirebird(EmbeddedFirebirdFolder(), &reason))
            throw std::runtime_error(reason.toStdString());
        return OpenFirebirdDatabase(params);
    }
    case ZConnectionKind::Ado:
    case ZConnectionKind::Oracle: {
        // The one dialect value serves both the translation of the ADO string and the opening, so
        // the two can't disagree: sqlMsSql for Ado, sqlOracle for Oracle.
        const uint8_t dialect = kind == ZConnectionKind::Ado ? sqlMsSql : sqlOracle;
        params.ConnectString = OdbcConnectStringFromAdo(values.Connect, dialect);
        return OpenOdbcDatabase(dialect, params);
    }
    }
    return nullptr;
}

template <class T>
void ExecuteModal()
{
    // The pointer clears itself if the parent destroys the dialog during exec, and the delete
    // below is then harmless. The result of exec isn't needed, because saving happens inside the
    // dialog.
    QPointer<T> dialog = TDlgOrvena::create<T>(ActiveOwnerForm());
    dialog->exec();
    delete dialog.data();
}

} // namespace

// Only the shared parts are created here. Values is still pure virtual at this stage and must not
// be called; the connected lambdas reach it later, when an action is triggered on the finished
// object.
ZConnectionFileForm::ZConnectionFileForm(const QString &formName, ZConnectionKind kind, QWidget *parent)
    : TDlgOrvena(formName, parent), FKind(kind)
{
    setWindowTitle(QStringLiteral("Verbindungsdatei erzeugen"));
    Lbl_Credential_ = NewLabel(QStringLiteral("Lbl_Credential_"), GetLangText(kCredentialHintText), this);
    Lbl_Credential_->setWordWrap(true);
    Action_TestConnection = NewAction(QStringLiteral("Action_TestConnection"), QStringLiteral("Testen"),
                                      QStringLiteral("Die Verbindung testen"), this);
    Action_Save = NewAction(QStringLiteral("Action_Save"), QStringLiteral("Speichern"),
                            QStringLiteral("Verbindungsdatei speichern"), this);
    Action_Close = NewAction(QStringLiteral("Action_Close"), QStringLiteral("Schließen"),
                             QStringLiteral("Fenster schließen"), this);
    connect(Action_TestConnection, &QAction::triggered, this, [this] { Action_TestConnectionExecute(); });
    // The dialog closes only after a successful save. After a cancelled chooser or a write error
    // it stays open with its entries intact.
    connect(Action_Save, &QAction::triggered, this, [this] {
        if (Action_SaveExecute())
            accept();
    });
    connect(Action_Close, &QAction::triggered, this, &QDialog::reject);
}

// Call it once, at the end of the derived constructor: it installs the dialog's layout and takes
// the finished field widget.
void ZConnectionFileForm::FinishLayout(QWidget *fields, QAction *leading)
{
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(fields);
    layout->addWidget(Lbl_Credential_);
    auto *buttons = new QHBoxLayout;
    // The optional action gets its button at the left edge, before the stretch. Its object name
    // must begin with a prefix of seven characters such as "Action_", which is cut off to form the
    // button's name.
    if (leading)
        buttons->addWidget(NewButton(QStringLiteral("Btn_") + leading->objectName().mid(7), leading, this));
    buttons->addStretch();
    buttons->addWidget(NewButton(QStringLiteral("Btn_TestConnection"), Action_TestConnection, this));
    buttons->addWidget(NewButton(QStringLiteral("Btn_Save"), Action_Save, this));
    buttons->addWidget(NewButton(QStringLiteral("Btn_Close"), Action_Close, this));
    layout->addLayout(buttons);
    // The height is taken from the size hint, so this has to follow after all rows and buttons are
    // in the layout.
    resize(460, sizeHint().height());
}

void ZConnectionFileForm::Action_TestConnectionExecute()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        std::unique_ptr<ZBackend> backend = Connect(FKind, Values());
        // Gives up the test connection while the wait cursor still shows, so none stays open
        // behind the message box.
        backend.reset();
        QApplication::restoreOverrideCursor();
        ShowLangInfo(kConnectionWorksText);
    } catch (const std::exception &error) {
        // Override cursors are stacked, so the one set above must be taken off on this path too,
        // and before the box appears; otherwise the user would face it with a wait cursor.
        QApplication::restoreOverrideCursor();
        constexpr int kConnectFailedText = 9260;
        ShowLangLibraryError(kConnectFailedText, ErrorDetail(error));
    }
}

bool ZConnectionFileForm::Action_SaveExecute()
{
    const ZKindDialog kind = KindDialog(FKind);
    ZSaveRequest request;
    request.Caption = windowTitle();
    request.Filter = QString::fromUtf8(kind.Filter);
    request.DefaultSuffix = QString::fromLatin1(kind.Suffix);
    QString fileName = Prompter().saveFile(request);
    if (fileName.isEmpty())
        return false;
    // A name without an ending gets the kind's own: "kunde" becomes "kunde.fbc" for Firebird. Any
    // ending the user typed is kept, so "kunde.txt" stays as it is.
    if (QFileInfo(fileName).suffix().isEmpty())
        fileName += ConnectionFileExtension(FKind);
    try {
        // The false selects the dialog form of the file: German comments and untrimmed values, so
        // what is stored matches what the test action tried.
        WriteConnectionFile(fileName, FKind, false, Values());
        return true;
    } catch (const std::exception &error) {
        constexpr int kFileNotSavedText = 9261;
        ShowLangLibraryErrorFmt(kFileNotSavedText, {QDir::toNativeSeparators(fileName)}, ErrorDetail(error));
        return false;
    }
}

// ---- host and password kinds ----

TDlgMySQLCreateConnectionFile::TDlgMySQLCreateConnectionFile(QWidget *parent)
    : TDlgMySQLCreateConnectionFile(QStringLiteral("DlgMySQLCreateConnectionFile"), ZConnectionKind::MySql, parent)
{
}

// Builds the four-field form for whichever kind is passed. The kind goes on to the base, where it
// selects the backend, the file filter and the ending; the fields themselves are the same.
TDlgMySQLCreateConnectionFile::TDlgMySQLCreateConnectionFile(const QString &formName, ZConnectionKind kind, QWidget *parent)
    : ZConnectionFileForm(formName, kind, parent)
{
    auto *fields = new QWidget(this);
    auto *grid = new QGridLayout(fields);
    grid->setContentsMargins(0, 0, 0, 0);
    Edit_Host = NewEdit(QStringLiteral("Edit_Host"), fields);
    Edit_Datenbank = NewEdit(QStringLiteral("Edit_Datenbank"), fields);
    Edit_Username = NewEdit(QStringLiteral("Edit_Username"), fields);
    Edit_Password = NewPasswordEdit(QStringLiteral("Edit_Password"), fields);
    AddFieldRows(grid, fields,
                 {{QStringLiteral("Lbl_Host"), QStringLiteral("Hostname"), Edit_Host},
                  {QStringLiteral("Lbl_Datenbank"), QStringLiteral("Datenbank"), Edit_Datenbank},
                  {QStringLiteral("Lbl_Username"), QStringLiteral("Benutzername"), Edit_Username},
                  {QStringLiteral("Lbl_Password"), QStringLiteral("Passwort"), Edit_Password}});
    FinishLayout(fields);
}

ZConnectionValues TDlgMySQLCreateConnectionFile::Values() const
{
    // The values are matched by position, so their order must follow the members of
    // ZConnectionValues; the last one, the connection string, stays empty.
    return {Edit_Host->text(), Edit_Datenbank->text(), Edit_Username->text(), Edit_Password->text(), {}};
}

// Differs from the MySQL form only in the form name and the kind, yet that kind makes the test
// prepare and open Firebird.
TDlgFirebirdCreateConnectionFile::TDlgFirebirdCreateConnectionFile(QWidget *parent)
    : TDlgMySQLCreateConnectionFile(QStringLiteral("DlgFirebirdCreateConnectionFile"), ZConnectionKind::Firebird, parent)
{
}

// ---- connection-string kinds ----

TDlgADOCreateConnectionFile::TDlgADOCreateConnectionFile(QWidget *parent)
    : TDlgADOCreateConnectionFile(QStringLiteral("DlgADOCreateConnectionFile"), ZConnectionKind::Ado, parent)
{
}

TDlgADOCreateConnectionFile::TDlgADOCreateConnectionFile(const QString &formName, ZConnectionKind kind, QWidget *parent)
    : ZConnectionFileForm(formName, kind, parent)
{
    auto *fields = new QWidget(this);
    auto *grid = new QGridLayout(fields);
    grid->setContentsMargins(0, 0, 0, 0);
    Edit_Verbindung = NewEdit(QStringLiteral("Edit_Verbindung"), fields);
    AddFieldRows(grid, fields, {{QStringLiteral("Lbl_Verbindung"), QStringLiteral("Provider"), Edit_Verbindung}});
    FinishLayout(fields);
}

ZConnectionValues TDlgADOCreateConnectionFile::Values() const
{
    ZConnectionValues values;
    // The server fields stay empty; for the two connection-string kinds neither the test nor the
    // writer reads them.
    values.Connect = Edit_Verbindung->text();
    return values;
}

// Shares the single-string form; the kind changes the dialect used by the test and the file's
// header and ending.
TDlgOracleCreateConnectionFile::TDlgOracleCreateConnectionFile(QWidget *parent)
    : TDlgADOCreateConnectionFile(QStringLiteral("DlgOracleCreateConnectionFile"), ZConnectionKind::Oracle, parent)
{
}

void ExecuteMySQLConnectionFile()
{
    ExecuteModal<TDlgMySQLCreateConnectionFile>();
}

void ExecuteFirebirdConnectionFile()
{
    ExecuteModal<TDlgFirebirdCreateConnectionFile>();
}

void ExecuteADOConnectionFile()
{
    ExecuteModal<TDlgADOCreateConnectionFile>();
}

void ExecuteOracleConnectionFile()
{
    ExecuteModal<TDlgOracleCreateConnectionFile>();
}
