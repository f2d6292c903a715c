// The creation step of a new catalogue and the server check of the wizard's connection pages.
#include "NewDatabase.h"

#include "DlgUpdateTables.h"
#include "Fortschrittanzeige.h"
#include "Language.h"
#include "MessageBoxes.h"
#include "ObjectTypes.h"
#include "Passwords.h"
#include "UserColumns.h"
#include "database/Customising.h"
#include "database/CustomisingLoad.h"
#include "database/DataBase.h"
#include "database/TracedBackend.h"
#include "database/backends/FirebirdBackend.h"
#include "database/backends/QtSqlBackend.h"
#include "entities/Inquiry.h"
#include "records/ColumnTable.h"
#include "records/TableNumbers.h"
#include "records/Session.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPointer>
#include <QRegularExpression>

#include <stdexcept>

namespace {

using namespace usercolumns;

constexpr int kNewSettingsNotSavedText = 9322;
constexpr int kRoleCaptionText = 427;
constexpr int kAdminCaptionText = 428;
constexpr int kNotEmptyText = 454;
constexpr int kCreateDatabaseQuestionText = 9337;
constexpr int kCreateDatabaseRefusedText = 9338;
constexpr int kDatabaseNameText = 9339;
// The server's "unknown database", and its "access denied" to a database the account has no
// rights on, which tells nothing about whether it exists.
constexpr int kMyUnknownDatabase = 1049;
constexpr int kMyDatabaseAccessDenied = 1044;
constexpr int kFolderNotMadeText = 9653;
constexpr int kCannotOpenText = 9654;
constexpr int kTablesIncompleteText = 8516;

// The EXIF entries most pictures carry and most users look for, so that a new catalogue shows
// camera, date and exposure without a visit to the import settings. Tags as the settings'
// "Hinzufügen" stores them (lower case); the descriptions come from the language file.
struct ZKeptExifTag
{
    const char *Tag;
    int Caption;
};
constexpr ZKeptExifTag kKeptExifTags[] = {
    {"make", 8503},          {"model", 8504},           {"datetimeoriginal", 8505}, {"datetimedigitized", 8506},
    {"datetime", 8515},      {"exposuretime", 8507},    {"fnumber", 8508},          {"isospeedratings", 8509},
    {"focallength", 8510},   {"flash", 8511},           {"orientation", 8512},      {"pixelxdimension", 8513},
    {"pixelydimension", 8514},
};

// The session's short sign while the wizard's rows are written, restored however it ends.
class ZWizardUser
{
public:
    ZWizardUser()
    {
        if (Session) {
            FSaved = Session->UserShortSign;
            Session->UserShortSign = QStringLiteral("WIZARD");
        }
    }
    ~ZWizardUser()
    {
        if (Session)
            Session->UserShortSign = FSaved;
    }
    ZWizardUser(const ZWizardUser &) = delete;
    ZWizardUser &operator=(const ZWizardUser &) = delete;

private:
    QString FSaved;
};

ZConnectParams ServerParams(const ZConnectionValues &values)
{
    ZConnectParams params;
    SetHostAndPort(params, values.Host.trimmed());
    params.Database = values.Database.trimmed();
    params.User = values.User.trimmed();
    params.Password = values.Password.trimmed();
    return params;
}

QString AdoConnectString(const ZConnectionValues &values)
{
    return values.Connect.trimmed();
}

std::unique_ptr<ZBackend> OpenWizardServer(ZNewDatabaseKind kind, const ZConnectionValues &values)
{
    switch (kind) {
    case ZNewDatabaseKind::Firebird: {
        QString reason;
        if (!PrepareEmbeddedFirebird(EmbeddedFirebirdFolder(), &reason))
            throw std::runtime_error(reason.toStdString());
        return OpenFirebirdDatabase(ServerParams(values));
    }
    case ZNewDatabaseKind::MySql: return OpenMySqlDatabase(ServerParams(values));
    case ZNewDatabaseKind::SQL2000:
    case ZNewDatabaseKind::Oracle: {
        const uint8_t dialect = kind == ZNewDatabaseKind::SQL2000 ? sqlMsSql : sqlOracle;
        ZConnectParams params;
        params.ConnectString = OdbcConnectStringFromAdo(AdoConnectString(values), dialect);
        return OpenOdbcDatabase(dialect, params);
    }
    case ZNewDatabaseKind::Internal: break;
    }
    return nullptr;
}

// The wizard's own connection to the server, whose statements the monitor and the trace see.
std::unique_ptr<ZBackend> ConnectServer(ZNewDatabaseKind kind, const ZConnectionValues &values)
{
    return TraceStatements(OpenWizardServer(kind, values), QStringLiteral("NewDatabase"));
}

QString TablesQuery(ZNewDatabaseKind kind)
{
    switch (kind) {
    case ZNewDatabaseKind::Firebird:
        return QStringLiteral("select rdb$relation_name from rdb$relations where rdb$system_flag = 0");
    case ZNewDatabaseKind::MySql: return QStringLiteral("show tables");
    case ZNewDatabaseKind::SQL2000:
        return QStringLiteral("select table_name from information_schema.tables where table_type = 'BASE TABLE'");
    case ZNewDatabaseKind::Oracle: return QStringLiteral("select table_name from user_tables");
    case ZNewDatabaseKind::Internal: break;
    }
    return QString();
}

ZConnectionKind ConnectionKindOf(ZNewDatabaseKind kind)
{
    switch (kind) {
    case ZNewDatabaseKind::MySql: return ZConnectionKind::MySql;
    case ZNewDatabaseKind::SQL2000: return ZConnectionKind::Ado;
    case ZNewDatabaseKind::Oracle: return ZConnectionKind::Oracle;
    default: return ZConnectionKind::Firebird;
    }
}

void CreateLocalFile(const QString &path)
{
    QString reason;
    if (!PrepareEmbeddedFirebird(EmbeddedFirebirdFolder(), &reason))
        throw std::runtime_error(reason.toStdString());
    const ZConnectParams params = LocalConnectParams(path);
    // The path and account travel in the parameter block, never in statement text, so a path
    // with a quote in it cannot change the statement.
    CreateFirebirdDatabase(params).reset();
}

// The schema through the backend's table-update dialog, unattended and without its window: its
// log is the engine's, in English, and of no use to someone making a first catalogue; the
// progress window shows the run. A run that did not go through stops the creation, as a
// catalogue with missing tables would fail later in ways no one could explain.
bool RunSchemaUpdate(const ZNewDatabaseRequest &request, const QString &path)
{
    QWidget *owner = ActiveOwnerForm();
    switch (request.Kind) {
    case ZNewDatabaseKind::Internal:
    case ZNewDatabaseKind::Firebird:
    case ZNewDatabaseKind::MySql: {
        const bool local = request.Kind == ZNewDatabaseKind::Internal;
        QPointer<TDlgMySQLUpdateTables> dialog;
        if (request.Kind == ZNewDatabaseKind::MySql)
            dialog = TDlgOrvena::create<TDlgMySQLUpdateTables>(owner);
        else
            dialog = TDlgOrvena::create<TDlgFirebirdUpdateTables>(owner);
        dialog->Edit_Host->setText(local ? QString() : request.Server.Host.trimmed());
        dialog->Edit_Datenbank->setText(local ? path : request.Server.Database.trimmed());
        dialog->Edit_Username->setText(local ? LocalDbUser() : request.Server.User.trimmed());
        dialog->Edit_Password->setText(local ? LocalDbPassword() : request.Server.Password.trimmed());
        const bool ok = dialog->ExecuteHidden();
        delete dialog.data();
        return ok;
    }
    case ZNewDatabaseKind::SQL2000:
    case ZNewDatabaseKind::Oracle: {
        QPointer<TDlgADOUpdateTables> dialog;
        if (request.Kind == ZNewDatabaseKind::SQL2000)
            dialog = TDlgOrvena::create<TDlgADOUpdateTables>(owner);
        else
            dialog = TDlgOrvena::create<TDlgOracleUpdateTables>(owner);
        dialog->Edit_Verbindung->setText(AdoConnectString(request.Server));
        dialog->Action_ConnectExecute();
        const bool ok = dialog && dialog->Connected() && dialog->ExecuteHidden();
        delete dialog.data();
        return ok;
    }
    }
    return false;
}

// Removes what a failed creation of a local file left: the file and the store folder, both made
// by this run (the "Name" page refused an existing file), so nothing of the user's goes.
class ZLocalCreationGuard
{
public:
    ZLocalCreationGuard(const ZNewDatabaseRequest &request, const QString &path)
        : FPath(request.Kind == ZNewDatabaseKind::Internal ? path : QString()),
          FStoreFolder(request.Folder + request.Name), FStoreExisted(QFileInfo::exists(FStoreFolder))
    {
    }
    ~ZLocalCreationGuard()
    {
        if (FDone || FPath.isEmpty())
            return;
        QFile::remove(FPath);
        if (!FStoreExisted)
            QDir().rmdir(FStoreFolder);
    }
    ZLocalCreationGuard(const ZLocalCreationGuard &) = delete;
    ZLocalCreationGuard &operator=(const ZLocalCreationGuard &) = delete;
    void Done() { FDone = true; }

private:
    QString FPath;
    QString FStoreFolder;
    bool FStoreExisted;
    bool FDone = false;
};

} // namespace

void WriteNewDatabaseSettings(ZCustomising &settings, const QSize &screen, bool externalReference, int antiAliasing)
{
    settings.SetBool2Flag(1, true);
    for (const int key : {10002, 10003, 10004})
        settings.SetInteger(key, 81);
    settings.SetInteger(10007, 100);
    settings.SetInteger(10008, 100);
    settings.SetInteger(10013, 300);
    settings.SetInteger(10014, 200);
    settings.SetInteger(10012, 8);
    settings.SetInteger(10005, screen.width());
    settings.SetInteger(10006, screen.height() - 30);
    for (const int flag : {3, 4, 5, 6, 7, 8, 11, 27})
        settings.SetBool1Flag(flag, true);
    settings.SetBool1Flag(2, externalReference);
    settings.SetInteger(10009, antiAliasing);
    settings.SetInteger(10010, antiAliasing);
    if (!settings.SaveCustomising())
        throw std::runtime_error(GetLangText(kNewSettingsNotSavedText).toStdString());
}

void WriteNewDatabaseExifTags(ZDataBase &database)
{
    ZTable *tags = database.GetTable(columndata::tExifimport);
    for (const ZKeptExifTag &kept : kKeptExifTags) {
        std::unique_ptr<ZDataRecord> row = tags->CreateRecord();
        row->FieldByID(FieldIdUkey)->SetAsString(NewRecordKey());
        row->FieldByID(FieldIdCaption)->SetAsString(GetLangText(kept.Caption));
        row->FieldByID(ZExifImport::FieldTag)->SetAsString(QString::fromLatin1(kept.Tag));
        row->InsertRecord();
    }
}

namespace {

void CreateFirstAdministrator(ZDataBase &database, const ZNewDatabaseRequest &request)
{
    std::unique_ptr<ZDataRecord> role = database.GetTable(tRollen)->CreateRecord();
    const QString roleKey = NewRecordKey();
    role->FieldByID(FieldIdUkey)->SetAsString(roleKey);
    role->FieldByID(FieldIdCaption)->SetAsString(GetLangText(kRoleCaptionText));
    role->FieldByID(RoleActive)->SetAsBoolean(true);
    role->InsertRecord();

    std::unique_ptr<ZDataRecord> user = database.GetTable(tBenutzer)->CreateRecord();
    user->FieldByID(FieldIdUkey)->SetAsString(NewRecordKey());
    user->FieldByID(UserRole)->SetAsString(roleKey);
    user->FieldByID(UserShortSign)->SetAsString(request.ShortSign.trimmed().toUpper());
    user->FieldByID(FieldIdCaption)->SetAsString(GetLangText(kAdminCaptionText));
    user->FieldByID(UserPassword)->SetAsString(HashPassword(request.Password));
    user->FieldByID(UserAdmin)->SetAsBoolean(true);
    user->FieldByID(UserActive)->SetAsBoolean(true);
    user->InsertRecord();
}

} // namespace


QString NewDatabaseExtension(ZNewDatabaseKind kind)
{
    return kind == ZNewDatabaseKind::Internal ? QStringLiteral(".fdb") : ConnectionFileExtension(ConnectionKindOf(kind));
}

QString NewDatabasePath(const ZNewDatabaseRequest &request)
{
    return request.Folder + request.Name + NewDatabaseExtension(request.Kind);
}

namespace {

// Whether the MySQL database the values name exists now: created on the user's word, where the
// account may create databases; otherwise the user hears what the server's administrator must do.
bool OfferToCreateMySqlDatabase(const ZConnectionValues &values)
{
    const QString name = values.Database.trimmed();
    // An identifier cannot be a bound value: only a plain name goes into the statement.
    static const QRegularExpression plainName(QStringLiteral("^[A-Za-z0-9_]{1,64}$"));
    if (!plainName.match(name).hasMatch()) {
        ShowErrorMessage(FormatLangText(kDatabaseNameText, {name}));
        return false;
    }
    if (AskYesNo(FormatLangText(kCreateDatabaseQuestionText, {name})) != mrYes)
        return false;
    ZConnectParams params = ServerParams(values);
    params.Database.clear();
    try {
        std::unique_ptr<ZBackend> server = TraceStatements(OpenMySqlDatabase(params), QStringLiteral("NewDatabase"));
        server->Execute(QStringLiteral("CREATE DATABASE `") + name + QStringLiteral("` CHARACTER SET utf8mb4"), {});
        return true;
    } catch (const std::exception &error) {
        ShowErrorMessage(FormatLangText(kCreateDatabaseRefusedText, {name, params.User, QString::fromUtf8(error.what())}));
        return false;
    }
}

} // namespace

bool CheckServerDatabaseEmpty(ZNewDatabaseKind kind, const ZConnectionValues &values)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    struct ZRestoreCursor { ~ZRestoreCursor() { QApplication::restoreOverrideCursor(); } } restore;
    try {
        std::unique_ptr<ZBackend> backend = ConnectServer(kind, values);
        ZDataSet &data = backend->DataSet();
        data.SetStatement(TablesQuery(kind), {});
        data.Open();
        const bool empty = data.Eof();
        data.Close();
        if (!empty) {
            ShowErrorMessage(GetLangText(kNotEmptyText));
            return false;
        }
        return true;
    } catch (const EDatabaseError &error) {
        if (kind == ZNewDatabaseKind::MySql && error.Code() == kMyDatabaseAccessDenied) {
            ShowErrorMessage(FormatLangText(kCreateDatabaseRefusedText, {values.Database.trimmed(), values.User.trimmed(),
                                                                         QString::fromUtf8(error.what())}));
            return false;
        }
        if (kind != ZNewDatabaseKind::MySql || error.Code() != kMyUnknownDatabase) {
            ShowErrorMessage(QString::fromUtf8(error.what()));
            return false;
        }
    } catch (const std::exception &error) {
        constexpr int kServerCheckFailedText = 9252;
        ShowLangLibraryError(kServerCheckFailedText, ErrorDetail(error));
        return false;
    }
    QApplication::restoreOverrideCursor();
    const bool created = OfferToCreateMySqlDatabase(values);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // A new database holds no tables; checked all the same, through the connection the wizard
    // will use.
    return created && CheckServerDatabaseEmpty(kind, values);
}

void CreateNewDatabase(const ZNewDatabaseRequest &request)
{
    const QString path = NewDatabasePath(request);
    ZLocalCreationGuard guard(request, path);
    if (request.Kind == ZNewDatabaseKind::Internal) {
        CreateLocalFile(path);
    } else {
        WriteConnectionFile(path, ConnectionKindOf(request.Kind), true, request.Server);
    }
    if (!RunSchemaUpdate(request, path))
        throw std::runtime_error(GetLangText(kTablesIncompleteText).toStdString());

    const QString storeFolder = request.Folder + request.Name;
    if (!QDir().mkpath(storeFolder))
        throw std::runtime_error(FormatLangText(kFolderNotMadeText, {storeFolder}).toStdString());

    ZDataBase database;
    database.SetFileName(path);
    if (!database.OpenDatabase())
        throw std::runtime_error(FormatLangText(kCannotOpenText, {path}).toStdString());
    ZWizardUser wizard;
    for (const QString &key : {InternalPictureVolumeKey, InternalPreviewVolumeKey, InternalThumbVolumeKey}) {
        QString made;
        CreateInternalVolume(database, key, request.Name, made);
    }
    ZCustomising settings(&database);
    WriteNewDatabaseSettings(settings, request.Screen, request.ExternalReference, request.AntiAliasing);
    WriteNewDatabaseExifTags(database);
    if (request.UserManagement)
        CreateFirstAdministrator(database, request);
    guard.Done();
}

