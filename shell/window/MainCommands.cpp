/*
 * Binds the main window's commands to the dialogs and routines that carry them out.
 * InstallMainCommands hands the form one handler per command. Handlers that change shared data go
 * through RunUnderLock, which holds a named database lock while the command runs; RunMaintenance
 * builds on it and also requires that no other session is connected to a server database. The
 * global DataBase and Session may be null, so the helpers check them before use, and some handlers
 * then refresh the title, panels or file formats.
 */
#include "window/MainCommands.h"

#include "DlgBenutzerverwaltung.h"
#include "DlgConnectionFile.h"
#include "DlgDatabaseFolders.h"
#include "options/DlgDatabaseOptionen.h"
#include "DlgReorganisieren.h"
#include "DlgSqlExport.h"
#include "options/DlgInfoDialog.h"
#include "options/DlgOptionen.h"
#include "browser/Browser.h"
#include "browser/BrowserThumbs.h"
#include "OrvenaListView.h"
#include "PrgConfig.h"
#include "DlgSperren.h"
#include "attributes/AttributePflegen.h"
#include "masterdata/GeoDialogs.h"
#include "pictures/Stichworte.h"
#include "DlgUpdateTables.h"
#include "DlgUserDataConvert.h"
#include "window/DatabaseOpener.h"
#include "GloVar.h"
#include "window/InsertCommands.h"
#include "window/Main.h"
#include "window/MainDatabase.h"
#include "MessageBoxes.h"
#include "UserColumns.h"
#include "UserFileFormats.h"
#include "DlgLogin.h"
#include "records/Session.h"
#include "records/TableNumbers.h"
#include "Language.h"
#include "ViewEXIFData.h"
#include "BilddateienUmbenennen.h"
#include "database/CustomisingLoad.h"
#include "database/DataBase.h"
#include "maps/CalibrateMap.h"
#include "maps/Landkarten.h"
#include "entities/Users.h"

#include <QAction>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace {

// Numbers of language texts. 375 and 382 are shown with session details on the lines below; 8524
// takes the program folder as its argument, 8525 the path of the manual found.
constexpr int kLockHeldText = 375;
constexpr int kOtherSessionsConnectedText = 382;
constexpr int kNoOldUserDataText = 791;
constexpr int kNoManualText = 8524;
constexpr int kManualNotOpenedText = 8525;
// The old user-data table of the registry.
constexpr int tblUserData = 1;

// Shared by the database options and the database folders, so that one of these dialogs keeps the
// other from starting in another session.
const QString kLockConfiguration = QStringLiteral("CONFIGURATION");

// The list views show the grid-line setting at once, not at the next start.
void ApplyGridLines()
{
    // Does nothing while either the browser or the configuration does not exist.
    if (DlgBrowser && Config)
        DlgBrowser->SetGridLines(Config->GetGridLines());
}

} // namespace

// Returns the first manual that exists, the PDF before the HTML page, or an empty string for none.
// The names are appended as they are, so programDir must end with a separator: "/opt/x/" gives
// "/opt/x/orvena.pdf", but "/opt/x" would give "/opt/xorvena.pdf".
QString ManualPath(const QString &programDir)
{
    for (const QString &name : {QStringLiteral("orvena.pdf"), QStringLiteral("help/index.html")}) {
        const QString path = programDir + name;
        if (QFileInfo(path).isFile())
            return path;
    }
    return QString();
}

void OpenManual()
{
    const QString path = ManualPath(ProgramDir);
    if (path.isEmpty()) {
        // Neither file was found, so the message names the folder searched.
        ShowLangErrorFmt(kNoManualText, {QDir::toNativeSeparators(ProgramDir)});
        return;
    }
    // A desktop without a program for the file answers false; the user would see nothing.
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(path)))
        ShowLangErrorFmt(kManualNotOpenedText, {QDir::toNativeSeparators(path)});
}

namespace {

// The sessions a maintenance run waits for: user, computer and start of each but this one.
QString OtherSessionsText(ZDataBase &database)
{
    // One line per session, in order of creation. Without a Session object no row can be
    // recognised as this one's, and every selected row is listed.
    QStringList lines;
    const std::unique_ptr<ZResultSet> rows = database.GetTable(columndata::tVerbindungen)->SelectWhere(QStringLiteral("ukey <> '-' order by created"), true);
    while (rows->Next()) {
        ZDataRecord &row = *rows->Current();
        if (Session && row.FieldByID(102)->AsString() == Session->SessionKey)
            continue;
        lines << QStringLiteral("%1, %2, %3").arg(row.FieldByID(FieldIdCreator)->AsString(), row.FieldByID(103)->AsString(),
                                                  row.FieldByID(FieldIdCreated)->AsDisplayText());
    }
    return FormatLangText(9335, {lines.join(QLatin1Char('\n'))});
}

} // namespace

// True means that the command ran, not that it succeeded or that the user confirmed its dialog.
// False means that no database is open, which is silent, or that the lock was not obtained, which
// shows a message.
bool RunUnderLock(const QString &lockName, const std::function<void()> &command)
{
    if (!DataBase)
        return false;
    // The lock object lives until this function returns, so it spans the whole command.
    std::unique_ptr<ZSperre> lock = ZSperre::CreateLock(*DataBase, lockName);
    if (!lock->Acquire()) {
        const QString holder = ZSperre::HolderText(*DataBase, lockName);
        // The holder may be unknown; then the message stands alone, without an empty second line.
        ShowErrorMessage(holder.isEmpty() ? GetLangText(kLockHeldText) : GetLangText(kLockHeldText) + QLatin1Char('\n') + holder);
        return false;
    }
    command();
    return true;
}

bool RunMaintenance(TMainForm &form, const std::function<void()> &command)
{
    if (!DataBase)
        return false;
    // The lock comes first: between a count and the lock another user could still log in;
    // once this session holds it, no one can.
    bool alone = true;
    // A database that is not on a server counts as alone without asking for connections. On a
    // server the count includes this session, so 1 passes, while 3 shows the other sessions and
    // skips the command.
    const bool locked = RunUnderLock(QStringLiteral("LOGIN_DISABLED"), [&] {
        alone = !DataBase->IsServer() || DataBase->CountConnections() == 1;
        if (!alone) {
            ShowErrorMessage(GetLangText(kOtherSessionsConnectedText) + QLatin1Char('\n') + OtherSessionsText(*DataBase));
            return;
        }
        command();
    });
    // RunUnderLock also returns true when the command was refused inside it; only alone tells that
    // case apart.
    if (!locked || !alone)
        return false;
    if (QAction *refresh = form.Action(actExplorerRefresh))
        refresh->trigger();
    return true;
}

// ask gets the stored password value and returns the new one in stored form, which is written
// unchanged. An empty answer leaves the record as it was.
void ChangeOwnPassword(const std::function<QString(const QString &oldStored)> &ask)
{
    if (!DataBase || !Session)
        return;
    std::unique_ptr<ZEntry> user = DataBase->FindUserByShortCode(Session->UserShortSign);
    if (!user)
        return;
    const QString stored = ask(FieldText(*user, usercolumns::UserPassword));
    if (stored.isEmpty())
        return;
    user->FieldByID(usercolumns::UserPassword)->SetAsString(stored);
    user->UpdateRecord();
}

// The handlers keep references to form and controller, so both must outlive every call of a
// handler.
void InstallMainCommands(TMainForm &form, ZMainDatabase &controller)
{
    InstallInsertCommands(form);

    // The result of the dialog is not asked for, so action states and grid lines are set again
    // after each run.
    form.SetActionHandler(actOptions, [&form] {
        ExecuteOptions();
        form.UpdateActions();
        ApplyGridLines();
    });
    form.SetActionHandler(actOrvenaInfo, [] { ExecuteInfoDialog(); });
    form.SetActionHandler(actChangePassword, [] {
        ChangeOwnPassword([](const QString &oldStored) {
            QString stored;
            ExecuteChangePassword(oldStored, stored);
            return stored;
        });
    });
    // The links are read at each call, not once at installation.
    form.SetActionHandler(actOrvenaInternet, [] { OpenMakerLink(ReadMakerLinks().Web, false); });
    form.SetActionHandler(actOrvenaForum, [] { OpenMakerLink(ReadMakerLinks().Forum, false); });
    form.SetActionHandler(actTableOfContent, OpenManual);

    // Title and panels are renewed whenever the dialog ran, but not when the lock was refused.
    form.SetActionHandler(actDatabaseOptions, [&form, &controller] {
        if (!RunUnderLock(kLockConfiguration, ExecuteDatabaseOptions))
            return;
        controller.Opener().UpdateTitle();
        form.ClearPanels();
    });
    form.SetActionHandler(actDatabaseFolders, [&form] {
        if (RunUnderLock(kLockConfiguration, [] { ExecuteDatabaseFolders(); }))
            form.ClearPanels();
    });
    form.SetActionHandler(actUserManagement, [] { RunUnderLock(QStringLiteral("USER_MANAGEMENT"), ExecuteUserManagement); });
    form.SetActionHandler(actRegisterMaps, ExecuteCalibrateMap);
    form.SetActionHandler(actDisplayParametersForMaps, ExecuteProjectionParameters);
    form.SetActionHandler(actImportMaps, [] { RunUnderLock(QStringLiteral("MAPS"), ExecuteMapImport); });
    form.SetActionHandler(actAttributes, [] { RunUnderLock(QStringLiteral("ATTRIBUTES"), MaintainAttributes); });
    form.SetActionHandler(actKeywords, [] { RunUnderLock(QStringLiteral("KEYWORDS"), ExecuteKeywordMasterList); });
    // DataBase is tested again after the dialog because it is dereferenced next. The formats are
    // registered before the controller is told of the change, both still under the lock.
    form.SetActionHandler(actFileFormats, [&controller] {
        RunUnderLock(QStringLiteral("FILEFORMATS"), [&controller] {
            if (!ExecuteFileFormats() || !DataBase)
                return;
            RegisterUserFileFormats(*DataBase);
            controller.FileFormatsChanged();
        });
    });
    // The count comes before any lock: with 0 old records the user gets the warning, and no other
    // session is held up.
    form.SetActionHandler(actConvertUserData, [&form] {
        if (!DataBase)
            return;
        if (DataBase->GetTable(tblUserData)->CountAll() == 0) {
            ShowLangWarningCancel(kNoOldUserDataText);
            return;
        }
        RunMaintenance(form, ExecuteUserDataConvert);
    });

    // The customising is loaded inside the maintenance run, so only once the lock is held and this
    // session is alone.
    form.SetActionHandler(actReorganise, [&form] {
        RunMaintenance(form, [] {
            LoadCustomising();
            // The cached thumbnails are the old ones once the run made them again.
            ExecuteReorganisation(ClearPictureViews);
        });
    });
    // From here on the routines are the handlers themselves; no named lock is taken around them
    // here.
    form.SetActionHandler(actFirebirdExport, ExecuteFirebirdExport);
    form.SetActionHandler(actMySQLExport, ExecuteMySQLExport);
    form.SetActionHandler(actSql2000Export, ExecuteADOExport);
    form.SetActionHandler(actOracleExport, ExecuteOracleExport);

    form.SetActionHandler(actConnections, ExecuteConnections);
    form.SetActionHandler(actLockings, ExecuteRecordLocks);
    form.SetActionHandler(actFirebirdFile, ExecuteFirebirdConnectionFile);
    form.SetActionHandler(actMySQLFile, ExecuteMySQLConnectionFile);
    form.SetActionHandler(actSql2000File, ExecuteADOConnectionFile);
    form.SetActionHandler(actOracleFile, ExecuteOracleConnectionFile);
    form.SetActionHandler(actFirebirdUpdate, ExecuteFirebirdUpdateTables);
    form.SetActionHandler(actMySQLUpdate, ExecuteMySQLUpdateTables);
    form.SetActionHandler(actSql2000Update, ExecuteADOUpdateTables);
    form.SetActionHandler(actOracleUpdate, ExecuteOracleUpdateTables);
    form.SetActionHandler(actNumberImages, ExecuteRenumberFiles);
    form.SetActionHandler(actExifBrowser, ExecuteExifBrowser);
}
