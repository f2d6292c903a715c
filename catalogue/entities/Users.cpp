// Users, roles, rights, connection rows and lock rows.
#include "Language.h"
#include "ObjectTypes.h"
#include "database/DataBase.h"
#include "entities/Users.h"
#include "records/ColumnTable.h"
#include "records/Session.h"
#include "records/TableNumbers.h"

namespace {
// Field ids count per entity: 103 is the host in a connection row but the user in a lock row, so
// the two groups can't stand in for each other.
constexpr uint32_t kConnectionSession = 102;
constexpr uint32_t kConnectionHost = 103;
constexpr uint32_t kLockKey = 101;
constexpr uint32_t kLockSession = 102;
constexpr uint32_t kLockUser = 103;
constexpr uint32_t kLockHost = 104;
constexpr int kLockHolderText = 9333;
constexpr int kLockHolderUnknownText = 9334;
} // namespace

// Without a Session the row still gets its key, while session and host stay unset.
ZVerbindung::ZVerbindung(ZRecordContext *database) : ZEntry(database, QStringLiteral("0018"))
{
    FieldByID(FieldIdUkey)->SetAsString(NewRecordKey());
    if (Session) {
        FieldByID(kConnectionSession)->SetAsString(Session->SessionKey);
        FieldByID(kConnectionHost)->SetAsString(Session->ComputerName);
    }
}

// The lock comes back whether or not it was taken, so the caller has to ask Held(). FOwner is set
// here alone; an object made by the constructor has none, and its TryLock counts as held without a
// row.
std::unique_ptr<ZSperre> ZSperre::CreateLock(ZDataBase &database, const QString &name)
{
    auto lock = std::make_unique<ZSperre>(&database);
    lock->FOwner = &database;
    if (!database.IsServer()) {
        lock->FHeld = true;
        return lock;
    }
    lock->FieldByID(FieldIdUkey)->SetAsString(NewRecordKey());
    lock->FieldByID(kLockKey)->SetAsString(name);
    if (Session) {
        lock->FieldByID(kLockSession)->SetAsString(Session->SessionKey);
        lock->FieldByID(kLockUser)->SetAsString(Session->UserShortSign);
        lock->FieldByID(kLockHost)->SetAsString(Session->ComputerName);
    }
    lock->TryLock();
    return lock;
}

bool ZSperre::TryLock()
{
    if (FHeld || !FOwner || !FOwner->IsServer())
        return FHeld = true;
    const ZStatement insert = BuildInsertStatement(FOwner->SqlDialect(), ZSqlTextMode::Bound);
    // At most two inserts: the second runs only when the first met a duplicate key and
    // RemoveDeadSessions removed something. A second duplicate ends in false instead of another
    // round.
    for (int attempt = 0;; ++attempt) {
        try {
            FOwner->ExecuteOnLockConnection(TableName(), insert);
            return FHeld = true;
        } catch (const EDatabaseError &error) {
            if (error.Kind() != ZDbErrorKind::DuplicateKey)
                throw;
        }
        // The row of a session that crashed would otherwise hold the name for good.
        if (attempt > 0 || FOwner->RemoveDeadSessions(FieldByID(kLockKey)->AsString()) == 0)
            return false;
    }
}

bool ZSperre::RemoveAbandoned(ZDataBase &database, const QString &name)
{
    if (!database.IsServer() || !Session || !Session->AllRights)
        return false;
    // The session column's name comes from the database's special fields and is quoted for the
    // dialect; the lock name goes in as a bound value.
    const QString session = ZField::QuoteIdentifier(database.SqlDialect(), database.SpezialFields().SessionColumnName());
    const QString text = QStringLiteral("delete from sperren where lockkey = ? and ") + session
                         + QStringLiteral(" not in (select ") + session + QStringLiteral(" from verbindungen)");
    return database.ExecuteOnLockConnection(QStringLiteral("sperren"), {text, {name}}) > 0;
}

QString ZSperre::HolderText(ZDataBase &database, const QString &name)
{
    if (!database.IsServer())
        return QString();
    // The holder may release between the failed try and this read, so finding no row is normal and
    // gives the text for an unknown holder.
    const std::unique_ptr<ZResultSet> rows = database.GetTable(columndata::tSperren)->SelectWhere(QStringLiteral("lockkey = ?"), true, {name});
    if (!rows->Next())
        return GetLangText(kLockHolderUnknownText);
    ZDataRecord &row = *rows->Current();
    return FormatLangText(kLockHolderText, {name, row.FieldByID(kLockUser)->AsString(), row.FieldByID(kLockHost)->AsString(),
                                            row.FieldByID(FieldIdCreated)->AsDisplayText()});
}

void ZSperre::Release()
{
    if (!FHeld)
        return;
    // Cleared before the delete: should that throw, the destructor finds nothing held and doesn't
    // try a second time.
    FHeld = false;
    if (!FOwner || !FOwner->IsServer())
        return;
    const ZStatement remove = BuildDeleteStatement(ZSqlTextMode::Bound);
    FOwner->ExecuteOnLockConnection(TableName(), remove);
}

ZSperre::~ZSperre()
{
    // An exception leaving a destructor would end the program, so a failed delete is dropped here;
    // a caller who needs to know of it calls Release first.
    try {
        Release();
    } catch (const std::exception &) {
        // The row of a lost connection stays for the lock list.
    }
}

void RegisterUserEntities()
{
    RegisterEntityClass(QStringLiteral("ZBenutzer"), CreateEntryOf<ZBenutzer>);
    RegisterEntityClass(QStringLiteral("ZRolle"), CreateEntryOf<ZRolle>);
    RegisterEntityClass(QStringLiteral("ZRecht"), CreateEntryOf<ZRecht>);
    RegisterEntityClass(QStringLiteral("ZVerbindung"), CreateEntryOf<ZVerbindung>);
    RegisterEntityClass(QStringLiteral("ZSperre"), CreateEntryOf<ZSperre>);
}
