// The open and close of the catalogue from the main window.
#include "window/DatabaseOpener.h"

#include "DlgUpdateTables.h"
#include "DlgUpgradeToVersion6.h"
#include "Format.h"
#include "Fortschrittanzeige.h"
#include "GloVar.h"
#include "Language.h"
#include "MessageBoxes.h"
#include "ObjectTypes.h"
#include "PrgConfig.h"
#include "UserFileFormats.h"
#include "WaitCursor.h"
#include "database/Customising.h"
#include "database/CustomisingLoad.h"
#include "database/DataBase.h"
#include "database/IndexStatistics.h"
#include "database/TracedBackend.h"
#include "database/RoleRights.h"
#include "entities/Users.h"
#include "records/Session.h"

#include <QApplication>
#include <QHash>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QPointer>
#include <QSet>

namespace {

// Silent unless QT_LOGGING_RULES asks for it ("orvena.open.info=true"): what drives the
// program from outside waits for this line, not for a guessed time.
Q_LOGGING_CATEGORY(OpenTrace, "orvena.open", QtWarningMsg)

constexpr int kUsersTable = 42;
constexpr int kLocksTable = 41;
constexpr int kConnectionsTable = 43;
constexpr int kLoginNeedsAllRightsText = 775;
constexpr int kUpdateTablesQuestionText = 776;
constexpr int kNewerVersionText = 716;
constexpr int kLoginDisabledText = 383;
constexpr int kUpgradeNeedsAllRightsText = 644;
constexpr int kNoDatabaseCaptionText = 645;
constexpr int kDatabaseCaptionKey = 30005;
constexpr int kUpgradedFlag = 1;

// False while there is no session object, so it can be asked at any point of the open.
bool AllRights()
{
    return Session && Session->AllRights;
}

} // namespace

// ---- the real services ----

bool ZOpenServices::UpgradeToVersion6(ZDataBase &database, ZCustomising &settings)
{
    return ExecuteUpgradeToVersion6(database, settings);
}

bool ZOpenServices::UpdateFirebirdTables(const ZConnectParams &params)
{
    // If the dialog is destroyed by its owner during the run, the pointer turns null and the
    // delete below does nothing.
    QPointer<TDlgFirebirdUpdateTables> dialog = TDlgOrvena::create<TDlgFirebirdUpdateTables>(ActiveOwnerForm());
    dialog->Edit_Host->setText(params.Host);
    dialog->Edit_Datenbank->setText(params.Database);
    dialog->Edit_Username->setText(params.User);
    dialog->Edit_Password->setText(params.Password);
    const bool ok = dialog->ExecuteUnattended();
    delete dialog.data();
    return ok;
}

// ---- title and schema ----

QString MainWindowTitle(int major, int minor, const QString &databaseCaption, bool open)
{
    // A minor number of 0 is left out: 3 and 0 end in "3", 3 and 1 in "3.1". An open catalogue
    // with an empty caption still gets its brackets.
    QString title = minor == 0 ? QStringLiteral("Orvena %1").arg(major) : QStringLiteral("Orvena %1.%2").arg(major).arg(minor);
    if (open)
        title += QStringLiteral(" [") + databaseCaption + QLatin1Char(']');
    return title;
}

// Compares the declared tables with what the database really holds and returns false at the first
// missing table, column or index, or at a text column that is too narrow. Surplus tables, columns
// and indexes are ignored. Names are lower-cased on both sides, because Firebird stores unquoted
// names in upper case.
bool CheckFirebirdSchema(ZDataBase &database)
{
    // Columns and indexes of all tables in one statement each: one per table and kind made the
    // open wait for some 150 statements. The names come over as their bytes (the metadata's
    // UTF-8 subset): the engine's conversion of each name to the connection's character set was
    // a quarter of the check.
    const auto bytes = [](const char *column) {
        return QStringLiteral("cast(%1 as varchar(252) character set octets)").arg(QLatin1String(column));
    };
    const auto namesByTable = [&database](const QString &select) {
        QHash<QString, QSet<QString>> names;
        database.RunSelect(QStringLiteral("rdb$"), {select, {}}, [&names](const ZDataRow &row) {
            // System names can come padded with blanks, so they are trimmed before they serve as
            // keys.
            names[row.ColumnText(0).value_or(QString()).trimmed().toLower()].insert(
                row.ColumnText(1).value_or(QString()).trimmed().toLower());
            return true;
        });
        return names;
    };
    // Each column with its length in characters, 0 where it holds no text. A table has at least
    // one column, so the tables are those that have columns here.
    QHash<QString, QHash<QString, int>> columns;
    database.RunSelect(QStringLiteral("rdb$"),
                       {QStringLiteral("select %1, %2, d.rdb$character_length "
                                       "from rdb$relation_fields f "
                                       "join rdb$relations r on r.rdb$relation_name = f.rdb$relation_name "
                                       "join rdb$fields d on d.rdb$field_name = f.rdb$field_source "
                                       "where r.rdb$system_flag = 0")
                            .arg(bytes("f.rdb$relation_name"), bytes("f.rdb$field_name")),
                        {}},
                       [&columns](const ZDataRow &row) {
                           // A null length becomes an empty string and so 0, which the width check
                           // below passes over.
                           columns[row.ColumnText(0).value_or(QString()).trimmed().toLower()].insert(
                               row.ColumnText(1).value_or(QString()).trimmed().toLower(),
                               row.ColumnText(2).value_or(QString()).toInt());
                           return true;
                       });
    const QHash<QString, QSet<QString>> indexes =
        namesByTable(QStringLiteral("select %1, %2 from rdb$indices i "
                                    "join rdb$relations r on r.rdb$relation_name = i.rdb$relation_name "
                                    "where r.rdb$system_flag = 0")
                         .arg(bytes("i.rdb$relation_name"), bytes("i.rdb$index_name")));
    // Table numbers start at 1 and include TableCount.
    for (int i = 1; i <= ZDataBase::TableCount(); ++i) {
        ZTable *table = database.GetTable(i);
        const QString name = table->Name().toLower();
        const auto found = columns.constFind(name);
        if (found == columns.cend())
            return false;
        const QHash<QString, int> &tableColumns = found.value();
        // Made only to read the field definitions; it is never stored.
        const std::unique_ptr<ZDataRecord> record = table->CreateRecord();
        for (int f = 0; f < record->Fields().Count(); ++f) {
            const ZField *field = record->Fields().GetField(f);
            const auto column = tableColumns.find(field->ColumnName().toLower());
            if (column == tableColumns.end())
                return false;
            // A text column narrower than declared would refuse what the program may store.
            const auto *text = dynamic_cast<const ZStringField *>(field);
            // A field declared with 80 characters fails on a column of 60 and passes on 80 or 100.
            if (text && column.value() > 0 && column.value() < text->MaxLength())
                return false;
        }
        // A table without any index is missing from the hash; the empty set then passes only if no
        // index is declared.
        const QSet<QString> tableIndexes = indexes.value(name);
        for (const auto &index : table->IndexDefs())
            if (!tableIndexes.contains(index->IndexName().toLower()))
                return false;
    }
    return true;
}

// ---- the opener ----

ZDatabaseOpener::ZDatabaseOpener(ZOpenHost &host, ZOpenServices &services) : FHost(host), FServices(services) {}

// Closing calls the host, so the host has to outlive the opener. Exceptions stop here because one
// that leaves a destructor ends the program.
ZDatabaseOpener::~ZDatabaseOpener()
{
    try {
        CloseDatabase();
    } catch (...) {
    }
}

// Closes the current catalogue before trying the new one, so a failed open leaves none open rather
// than the former one. AfterDatabaseOpen may call this again after a table update.
void ZDatabaseOpener::OpenDatabaseFile(const QString &fileName, bool readOnly)
{
    bool opened = false;
    {
        ZWaitCursor busy;
        try {
            CloseDatabase();
            FDataBase = std::make_unique<ZDataBase>();
            // The global only borrows the object; FDataBase owns it, and CloseDatabase clears
            // both.
            DataBase = FDataBase.get();
            FDataBase->SetFileName(fileName);
            FDataBase->SetReadOnly(readOnly);
            if (!FDataBase->OpenDatabase()) {
                CloseDatabase();
            } else if (AfterDatabaseOpen(fileName, readOnly) && FDataBase) {
                // A converted old file is remembered by its new name.
                if (Config)
                    Config->SetDataBase(FDataBase->DatabaseFileName());
                // Stays false in the outer call when a table update has restarted the open; the
                // inner call has then stored the name and writes the trace line itself.
                opened = true;
            }
        } catch (const EInternalError &) {
            CloseDatabase();
        } catch (const std::exception &error) {
            // Closed first, so the window is already in its no-database state while the message is
            // up.
            CloseDatabase();
            ShowErrorMessage(OpenFailureText(fileName, error));
        }
    }
    FHost.BringToFront();
    if (opened && FDataBase)
        qCInfo(OpenTrace).noquote() << "catalogue open:" << FDataBase->DatabaseFileName();
}

// Takes an opened database through schema check, settings, version, login, menus and any pending
// upgrade. The order matters: the login needs a usable schema, and the menus need the role. False
// does not prove that no catalogue is open, since the restart after a table update also returns
// false.
bool ZDatabaseOpener::AfterDatabaseOpen(const QString &fileName, bool readOnly)
{
    try {
        ZDataBase &db = *FDataBase;
        if (db.IsFirebird() && !CheckFirebirdSchema(db)) {
            // With no users the login is skipped and anyone may go on to the question. With users,
            // both a login and all rights are needed.
            if (db.GetTable(kUsersTable)->CountAll() > 0 && (!FServices.Login(db) || !AllRights())) {
                CloseDatabase();
                ShowErrorMessage(GetLangText(kLoginNeedsAllRightsText));
                return false;
            }
            if (AskYesNoLang(kUpdateTablesQuestionText) != mrYes) {
                CloseDatabase();
                return false;
            }
            // Copied by value, because the close destroys the database and its backend; db must
            // not be used after it.
            const ZConnectParams params = db.Backend()->Params();
            // The update works on a closed catalogue; the open then starts anew.
            CloseDatabase();
            // The result is not looked at: the new open checks the schema again and asks again if
            // it still falls short.
            FServices.UpdateFirebirdTables(params);
            OpenDatabaseFile(fileName, readOnly);
            // Tells the outer OpenDatabaseFile not to finish a second time what the nested call
            // has done.
            return false;
        }
        // Catalogues filled before their statistics were kept up to date (or by another
        // program) plan every assignment's listing as a scan of all pictures.
        if (db.IsFirebird() && db.Backend())
            RefreshStaleIndexStatistics(*TraceStatementsOn(*db.Backend(), QStringLiteral("IndexStatistics")));

        LoadCustomising();
        // The settings arrive in this global; if it is still null, the open cannot go on.
        if (!Customising) {
            CloseDatabase();
            return false;
        }
        // An equal or older version number passes; only a newer catalogue is turned away.
        if (Customising->GetDatabaseVersion() > ProgVersion.Number) {
            ShowErrorMessage(FormatLangText(kNewerVersionText, {ProgVersion.Major, ProgVersion.Minor}));
            CloseDatabase();
            return false;
        }
        // These formats belong to this catalogue, and CloseDatabase unregisters them. The host is
        // told after either change.
        RegisterUserFileFormats(db);
        FHost.FileFormatsChanged();
        // A maintenance run that crashed would bar every login for good.
        if (db.IsServer())
            db.RemoveDeadSessions(QStringLiteral("LOGIN_DISABLED"));
        // Tested before the login, so the lock turns away users with all rights as well.
        if (db.IsServer()
            && db.GetTable(kLocksTable)->CountWhere(QStringLiteral("lockkey = ?"), {QStringLiteral("LOGIN_DISABLED")}) > 0) {
            ShowErrorMessage(GetLangText(kLoginDisabledText));
            CloseDatabase();
            return false;
        }
        // A catalogue without users opens with no login, and no role rights are loaded.
        if (db.GetTable(kUsersTable)->CountAll() > 0) {
            if (!FServices.Login(db)) {
                CloseDatabase();
                return false;
            }
            LoadRoleRights();
        }
        // Runs after the login because the session names the role's menu file. Without a session
        // the name is empty, as it is when closing.
        if (!FHost.BuildMenus(Session ? Session->RoleMenuFile : QString()))
            return false;
        if (db.IsServer()) {
            // The cast is unchecked, so this table's records have to be ZEntry objects. Ownership
            // moves from one unique_ptr to the other, and CloseDatabase deletes the inserted row.
            FConnection = std::unique_ptr<ZEntry>(static_cast<ZEntry *>(db.GetTable(kConnectionsTable)->CreateRecord().release()));
            FConnection->InsertRecord();
        }
        UpdateTitle();
        if (!Customising->GetBool2Flag(kUpgradedFlag)) {
            if (!AllRights()) {
                ShowErrorMessage(GetLangText(kUpgradeNeedsAllRightsText));
                CloseDatabase();
                return false;
            }
            if (!FServices.AskReorgRequired()) {
                CloseDatabase();
                return false;
            }
            // Lifted below on success. The failure paths and the handlers at the end go through
            // CloseDatabase, which lifts it too.
            FHost.SetExplorerRebuildSuppressed(true);
            if (!FServices.UpgradeToVersion6(db, *Customising)) {
                CloseDatabase();
                return false;
            }
            FHost.SetExplorerRebuildSuppressed(false);
        }
        // One empty folder out of the three is enough to require the reorganisation.
        if (db.GetPicturesDir().isEmpty() || db.GetPreviewsDir().isEmpty() || db.GetThumbnailsDir().isEmpty()) {
            if (!FServices.AskReorgRequired()) {
                CloseDatabase();
                return false;
            }
            FHost.SetExplorerRebuildSuppressed(true);
            if (!FServices.Reorganise(db)) {
                CloseDatabase();
                return false;
            }
            FHost.SetExplorerRebuildSuppressed(false);
        }
        // Comes last, when rights, menus and folders are settled.
        FHost.UpdateActions();
        FHost.SetUpViews();
        return true;
    } catch (const EInternalError &) {
        // Its box has been shown.
        CloseDatabase();
        return false;
    } catch (const std::exception &error) {
        // Nothing has shown these yet; an open that silently does nothing would look like success.
        CloseDatabase();
        ShowErrorMessage(OpenFailureText(fileName, error));
        return false;
    }
}

// Also works with nothing open: it then skips the database part and resets only the window,
// formats, rights and session. Every open begins with it, and the failure paths use it to clean
// up.
void ZDatabaseOpener::CloseDatabase(bool rebuildMenus)
{
    ZWaitCursor busy;
    // The views hold records of the database: they go before it does.
    FHost.ResetViews();
    if (FDataBase) {
        // Null if the open failed before the settings were loaded; deleting null does nothing.
        delete Customising;
        Customising = nullptr;
        if (FConnection) {
            try {
                // The row can be removed only while the database is still there. A failure is
                // reported but does not stop the close.
                FConnection->DeleteRecord();
            } catch (const std::exception &error) {
                constexpr int kConnectionNotRemovedText = 9268;
                ShowLangLibraryError(kConnectionNotRemovedText, ErrorDetail(error));
            }
            // The record goes before the database whose table created it.
            FConnection.reset();
        }
        // Cleared before the object is destroyed, so code that tests the global never meets a
        // half-destroyed database.
        DataBase = nullptr;
        FDataBase.reset();
    }
    UnregisterUserFileFormats();
    FHost.FileFormatsChanged();
    // Undoes a suppression left by an upgrade or reorganisation that failed or threw.
    FHost.SetExplorerRebuildSuppressed(false);
    ClearRights();
    if (Session)
        Session->Reset();
    // With the database gone, this falls back to the bare title and the no-database caption.
    UpdateTitle();
    if (rebuildMenus)
        FHost.BuildMenus(QString());
    FHost.UpdateActions();
    // Waiting events run here, so other handlers may be called before this returns; the closed
    // state is complete by then.
    QCoreApplication::processEvents();
}

void ZDatabaseOpener::UpdateTitle()
{
    // A database whose settings are not loaded yet counts as closed, so Customising is not read
    // while null.
    const bool open = FDataBase && Customising;
    const QString caption = open ? Customising->GetString(kDatabaseCaptionKey) : QString();
    FHost.SetTitle(MainWindowTitle(ProgVersion.Major, ProgVersion.Minor, caption, open));
    FHost.SetExplorerCaption(open ? caption : GetLangText(kNoDatabaseCaptionText));
}
