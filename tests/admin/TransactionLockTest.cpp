// Two users on one server catalogue: transactions nested by depth, row locks that fail at once
// instead of waiting, and the named lock rows. Firebird runs as two database objects on one file
// opened through a connection file (a server in all but the network), MariaDB as two sessions.
#include <gtest/gtest.h>

#include "CatalogueFixture.h"
#include "DialogTestSupport.h"
#include "IniFile.h"
#include "MessageBoxes.h"
#include "ObjectTypes.h"
#include "ScriptedPrompter.h"
#include "entities/Users.h"
#include "records/ColumnTable.h"
#include "records/RecordLock.h"
#include "records/Session.h"

#include <QTemporaryDir>
#include "records/TableNumbers.h"

namespace {

using columndata::tFilme;
using columndata::tBilder;
using columndata::tSperren;

// Sets the global session for a scope, as each program instance has its own.
class ZSessionScope
{
public:
    // Keeps the pointer it replaces, so scopes can nest as long as they end in reverse order. The
    // session is not owned and must outlive the scope.
    explicit ZSessionScope(ZSession &session) : FPrevious(Session) { Session = &session; }
    ~ZSessionScope() { Session = FPrevious; }
    ZSessionScope(const ZSessionScope &) = delete;
    ZSessionScope &operator=(const ZSessionScope &) = delete;

private:
    ZSession *FPrevious;
};

// The key is set before fill runs, so fill sees a complete key and may replace it. Called outside
// a transaction, the row is visible to the other database at once, which the tests with two users
// build on.
std::unique_ptr<ZDataRecord> InsertRow(ZDataBase &database, int table, const std::function<void(ZDataRecord &)> &fill = {})
{
    std::unique_ptr<ZDataRecord> record = database.GetTable(table)->CreateRecord();
    record->FieldByID(FieldIdUkey)->SetAsString(NewRecordKey());
    if (fill)
        fill(*record);
    record->InsertRecord();
    return record;
}

// Counts the lock rows as the given database sees them. Passing the other user's database shows
// whether a row is visible outside the connection that wrote it.
int LockRowCount(ZDataBase &database)
{
    return database.GetTable(tSperren)->CountAll();
}

// FA is user A's database and FB is user B's, both on one catalogue. The global session is A's
// from SetUp on; a step whose rows must belong to B switches it with a ZSessionScope.
class TwoUsers : public ::testing::TestWithParam<uint8_t>
{
protected:
    void SetUp() override
    {
        Session = &FSessionA;
        if (GetParam() == sqlMySql) {
            ORVENA_REQUIRE_MARIADB();
            FServer = std::make_unique<ZMariaDbTestDatabase>();
            ASSERT_TRUE(FServer->Ok()) << FServer->Error().toStdString();
            FA = OpenMariaDbCatalogue(*FServer);
            ASSERT_NE(FA, nullptr);
            // B attaches a connection of its own to the database A has just opened, so the two can
            // really block each other.
            FB = std::make_unique<ZDataBase>();
            FB->AttachBackend(OpenMySqlDatabase(FServer->Params()), false);
        } else {
            const QString file = NewFirebirdCatalogueFile(QStringLiteral("shared"));
            ASSERT_FALSE(file.isEmpty());
            // A connection file without a host: the embedded engine, but a server catalogue.
            const QString fbc = FDir.filePath(QStringLiteral("shared.fbc"));
            ZIniFile ini(fbc);
            ini.WriteString(QStringLiteral("database"), QStringLiteral("host"), QString());
            ini.WriteString(QStringLiteral("database"), QStringLiteral("database"), file);
            ini.WriteString(QStringLiteral("database"), QStringLiteral("user"), QStringLiteral("SYSDBA"));
            // Both databases open this file by name in the loop below, so it has to be written to
            // disk first.
            ASSERT_TRUE(ini.UpdateFile());
            for (auto *database : {&FA, &FB}) {
                *database = std::make_unique<ZDataBase>();
                (*database)->SetDatabaseFileName(fbc);
                ASSERT_TRUE((*database)->Connect(sqlFirebird));
            }
        }
        // The tests below need a server catalogue: on a local file no lock rows are written and a
        // second holder is not refused, as LocalFileLocks shows.
        ASSERT_TRUE(FA->IsServer());
    }

    // The fixture's members are destroyed only after TearDown, so the global pointer is cleared
    // while FSessionA still exists.
    void TearDown() override { Session = nullptr; }

    // Members are destroyed from the last to the first: the two databases close before the test
    // server goes, and the folder with the connection file and the sessions go after that.
    ZScriptedPrompter FPrompter;
    ZSession FSessionA;
    ZSession FSessionB;
    QTemporaryDir FDir;
    std::unique_ptr<ZMariaDbTestDatabase> FServer;
    std::unique_ptr<ZDataBase> FA;
    std::unique_ptr<ZDataBase> FB;
};

TEST_P(TwoUsers, ARowTheOtherHoldsIsRefusedUntilItCommits)
{
    const auto film = InsertRow(*FA, tFilme);
    ZTable &films = *FA->GetTable(tFilme);
    FA->BeginTransaction();
    EXPECT_TRUE(FA->LockRows(films, QStringLiteral("ukey = ?"), {film->Ukey()}));
    FB->BeginTransaction();
    EXPECT_FALSE(FB->LockRows(*FB->GetTable(tFilme), QStringLiteral("ukey = ?"), {film->Ukey()}));
    // Nothing matched is nothing to refuse.
    EXPECT_TRUE(FB->LockRows(*FB->GetTable(tFilme), QStringLiteral("ukey = ?"), {QStringLiteral("none")}));
    // B gives up this transaction and opens a new one after A's commit, so the last attempt starts
    // when the row is already free.
    FB->RollbackTransaction();
    FA->CommitTransaction();
    FB->BeginTransaction();
    EXPECT_TRUE(FB->LockRows(*FB->GetTable(tFilme), QStringLiteral("ukey = ?"), {film->Ukey()}));
    FB->CommitTransaction();
}

// Nobody locks the picture's own row. B is refused because the film the picture belongs to is held
// by A.
TEST_P(TwoUsers, ALockedFilmLocksThePicturesOnIt)
{
    const auto film = InsertRow(*FA, tFilme);
    const auto picture = InsertRow(*FA, tBilder, [&](ZDataRecord &r) {
        r.Fields().FieldByName(QStringLiteral("film"))->SetAsDataRecord(film.get());
    });
    FA->BeginTransaction();
    // The film is read again inside A's transaction, and the lock taken on it lasts until the
    // rollback at the end.
    std::unique_ptr<ZDataRecord> held = FA->GetTable(tFilme)->FindByUkey(film->Ukey());
    ASSERT_NE(held, nullptr);
    EXPECT_TRUE(TryLockForDelete(*held));
    FB->BeginTransaction();
    std::unique_ptr<ZDataRecord> other = FB->GetTable(tBilder)->FindByUkey(picture->Ukey());
    ASSERT_NE(other, nullptr);
    EXPECT_FALSE(other->LockForEdit());
    // The wrapper tells the user which object is held.
    EXPECT_FALSE(TryLockForEdit(*other));
    // LockForEdit refused without a box; only the TryLockForEdit wrapper shows one, so two
    // refusals leave a single box.
    EXPECT_EQ(FPrompter.RecordLockedBoxes().size(), 1);
    FB->RollbackTransaction();
    FA->RollbackTransaction();
}

TEST_P(TwoUsers, ANamedLockIsExclusiveAndSeenAtOnce)
{
    FA->BeginTransaction();
    std::unique_ptr<ZSperre> first = ZSperre::CreateLock(*FA, QStringLiteral("CONFIGURATION"));
    EXPECT_TRUE(first->Held());
    // Written on the lock connection: the other session sees it while A's transaction is open,
    // and A's rollback does not take it away.
    EXPECT_EQ(LockRowCount(*FB), 1);
    FA->RollbackTransaction();
    EXPECT_EQ(LockRowCount(*FB), 1);
    // Declared outside the block because the lock object is used after the session is A's again.
    std::unique_ptr<ZSperre> second;
    {
        ZSessionScope b(FSessionB);
        second = ZSperre::CreateLock(*FB, QStringLiteral("CONFIGURATION"));
    }
    // CreateLock returns an object even when the name is taken. Held tells the outcome, and
    // Acquire on the same object tries again.
    EXPECT_FALSE(second->Held());
    EXPECT_FALSE(second->Acquire());
    // Destroying a lock object deletes its row, and that is what frees the name for the second
    // one.
    first.reset();
    EXPECT_TRUE(second->Acquire());
    // Still one row, but now it is the second lock's, since the first one's went with its object.
    EXPECT_EQ(LockRowCount(*FA), 1);
    second.reset();
    EXPECT_EQ(LockRowCount(*FA), 0);
}

TEST_P(TwoUsers, ClosingRemovesOnlyTheOwnSessionsLockRows)
{
    std::unique_ptr<ZSperre> mine = ZSperre::CreateLock(*FA, QStringLiteral("MAPS"));
    std::unique_ptr<ZSperre> theirs;
    {
        ZSessionScope b(FSessionB);
        theirs = ZSperre::CreateLock(*FB, QStringLiteral("KEYWORDS"));
    }
    ASSERT_TRUE(mine->Held());
    ASSERT_TRUE(theirs->Held());
    // A crash: the lock object never releases its row, the database object goes.
    mine.release();
    FA.reset();
    EXPECT_EQ(LockRowCount(*FB), 1);
    theirs.reset();
    EXPECT_EQ(LockRowCount(*FB), 0);
}

TEST_P(TwoUsers, AnAbandonedLoginLockIsRemovedOnlyByAnAdministrator)
{
    std::unique_ptr<ZSperre> crashed;
    {
        ZSessionScope b(FSessionB);
        crashed = ZSperre::CreateLock(*FB, QStringLiteral("LOGIN_DISABLED"));
    }
    ASSERT_TRUE(crashed->Held());
    crashed.release(); // its session ended without cleaning up
    std::unique_ptr<ZDataRecord> connection;
    {
        ZSessionScope b(FSessionB);
        // Only the creation of the record runs under B's session; the insert below already runs
        // with A's back in place.
        connection = FB->GetTable(43)->CreateRecord();
    }
    connection->InsertRecord();
    // Removal needs two things, an administrator and a session that is no longer connected. The
    // calls below try the rights alone, then the missing connection alone, then both, and only the
    // last succeeds.
    FSessionA.AllRights = true;
    // While B's session is connected, its lock is not abandoned.
    EXPECT_FALSE(ZSperre::RemoveAbandoned(*FA, QStringLiteral("LOGIN_DISABLED")));
    connection->DeleteRecord();
    FSessionA.AllRights = false;
    EXPECT_FALSE(ZSperre::RemoveAbandoned(*FA, QStringLiteral("LOGIN_DISABLED")));
    // A refused removal leaves the row where it is.
    EXPECT_EQ(LockRowCount(*FA), 1);
    FSessionA.AllRights = true;
    EXPECT_TRUE(ZSperre::RemoveAbandoned(*FA, QStringLiteral("LOGIN_DISABLED")));
    EXPECT_EQ(LockRowCount(*FA), 0);
}

// A session that crashed leaves its lock and connection rows behind; as long as nothing
// asks the server whether their session still runs, its lock is never free again and the
// maintenance waits for a user who is gone.
TEST_P(TwoUsers, ACrashedSessionsRowsGiveWayOnlyOnceItsConnectionsAreGone)
{
    // C gets a session and a database object of its own, so its connections can be cut while A and
    // B go on working.
    ZSession sessionC;
    std::unique_ptr<ZDataBase> crashed;
    std::unique_ptr<ZSperre> lock;
    {
        ZSessionScope c(sessionC);
        if (GetParam() == sqlMySql) {
            crashed = std::make_unique<ZDataBase>();
            crashed->AttachBackend(OpenMySqlDatabase(FServer->Params()), false);
        } else {
            crashed = std::make_unique<ZDataBase>();
            crashed->SetDatabaseFileName(FDir.filePath(QStringLiteral("shared.fbc")));
            ASSERT_TRUE(crashed->Connect(sqlFirebird));
        }
        lock = ZSperre::CreateLock(*crashed, QStringLiteral("CONFIGURATION"));
        ASSERT_TRUE(lock->Held());
        // The connection object ends with this block but its row stays, as CountConnections still
        // finds it below.
        ZVerbindung connection(crashed.get());
        connection.InsertRecord();
    }
    // The lock is a temporary that dies when the return statement is done, so even a successful
    // try leaves no row behind.
    const auto takeLockAsB = [&] {
        ZSessionScope b(FSessionB);
        return ZSperre::CreateLock(*FB, QStringLiteral("CONFIGURATION"))->Held();
    };
    // While its connections live, the session is alive and keeps its rows.
    EXPECT_EQ(FA->SessionAlive(sessionC.SessionKey), std::optional<bool>(true));
    EXPECT_FALSE(takeLockAsB());
    EXPECT_EQ(FA->CountConnections(), 1);

    // The crash: the server drops every connection of C, and nothing of C runs any more.
    if (GetParam() == sqlMySql) {
        QStringList holder;
        // is_used_lock gives the id of the connection that holds a named lock, or NULL if nobody
        // does. The name contains C's session key, so the id found is C's.
        FA->Query().SetSQL(QStringLiteral("select is_used_lock(?)"), {QStringLiteral("orvena_session_") + sessionC.SessionKey});
        FA->Query().Open();
        const QString id = FA->Query().FieldAsString(0);
        FA->Query().Close();
        // Without this check an empty id would become 0 and the statement below would read KILL 0.
        ASSERT_FALSE(id.isEmpty());
        // The id goes into the statement text as a number, so the parameter list stays empty.
        FA->ExecuteOnLockConnection(QStringLiteral("kill"), {QStringLiteral("KILL ") + QString::number(id.toLongLong()), {}});
    } else {
        // In Firebird, deleting a row of mon$attachments ends that attachment. The inner select
        // picks the attachments whose context variable holds C's session key, so those with
        // another key stay connected.
        FA->ExecuteOnLockConnection(QStringLiteral("mon$attachments"),
                                    {QStringLiteral("delete from mon$attachments where mon$attachment_id in (select "
                                                    "mon$attachment_id from mon$context_variables where mon$variable_value = ?)"),
                                     {sessionC.SessionKey}});
    }
    // Neither destructor may run. A lock object deletes its row and a closing database removes its
    // session's lock rows, but a crash leaves them all behind.
    lock.release();
    crashed.release();

    // The server ends a killed session when its thread next looks, not at once.
    EXPECT_TRUE(WaitUntil([&] { return FA->SessionAlive(sessionC.SessionKey) == std::optional<bool>(false); }));
    // A must still count as alive, or a check that reports every session as gone would pass too.
    EXPECT_EQ(FA->SessionAlive(FSessionA.SessionKey), std::optional<bool>(true));
    EXPECT_TRUE(takeLockAsB());
    // C's connection row has gone as well: the count was 1 before the crash.
    EXPECT_EQ(FA->CountConnections(), 0);
    // C's row gave way to B's lock, and B's own row went with the temporary in takeLockAsB.
    EXPECT_EQ(LockRowCount(*FA), 0);
}

TEST_P(TwoUsers, NestedTransactionsCommitOnceAndAnInnerRollbackRollsAllBack)
{
    FA->BeginTransaction();
    FA->BeginTransaction();
    EXPECT_EQ(FA->TransactionDepth(), 2);
    const auto kept = InsertRow(*FA, tFilme);
    // The inner commit only lowers the depth from 2 to 1. Nothing is written for good yet, so B
    // still counts no films until the outer commit.
    FA->CommitTransaction();
    EXPECT_TRUE(FA->InTransaction());
    EXPECT_EQ(FB->GetTable(tFilme)->CountAll(), 0);
    FA->CommitTransaction();
    EXPECT_FALSE(FA->InTransaction());
    EXPECT_EQ(FB->GetTable(tFilme)->CountAll(), 1);

    FA->BeginTransaction();
    InsertRow(*FA, tFilme);
    FA->BeginTransaction();
    // The inner rollback ends the work of both levels. Until the outer level is closed too,
    // inserts are refused, so no row can slip in that the caller believes to be part of the first
    // transaction.
    FA->RollbackTransaction();
    EXPECT_THROW(InsertRow(*FA, tFilme), EDatabaseError);
    // The outer commit reports the failure by throwing, yet it still closes the transaction.
    EXPECT_THROW(FA->CommitTransaction(), EDatabaseError);
    EXPECT_FALSE(FA->InTransaction());
    // Only the film of the first part is there; the one inserted before the inner rollback is
    // gone.
    EXPECT_EQ(FB->GetTable(tFilme)->CountAll(), 1);
}

TEST_P(TwoUsers, AStaleRecordNeverOverwritesTheOthersCommittedChange)
{
    constexpr uint32_t kNummer = 101;
    constexpr uint32_t kNoImport = 105;
    // B changes its field before or after it locks the row: either way the caption A committed
    // in between survives, and so does B's own change.
    for (const bool changeBeforeLock : {true, false}) {
        SCOPED_TRACE(changeBeforeLock ? "changed before the lock" : "changed after the lock");
        const auto film = InsertRow(*FA, tFilme, [](ZDataRecord &r) {
            r.FieldByID(FieldIdCaption)->SetAsString(QStringLiteral("Urlaub"));
            r.FieldByID(kNummer)->SetAsInteger(1);
        });
        // Read before A's change, so this copy holds the caption Urlaub and the number 1.
        std::unique_ptr<ZDataRecord> stale = FB->GetTable(tFilme)->FindByUkey(film->Ukey());
        ASSERT_NE(stale, nullptr);
        if (changeBeforeLock)
            stale->FieldByID(kNummer)->SetAsInteger(7);

        {
            // A's whole edit sits in a block of its own, so its record and session scope are gone
            // before B's scope starts.
            ZSessionScope scope(FSessionA);
            FA->BeginTransaction();
            std::unique_ptr<ZDataRecord> mine = FA->GetTable(tFilme)->FindByUkey(film->Ukey());
            ASSERT_NE(mine, nullptr);
            ASSERT_TRUE(mine->LockForEdit());
            mine->FieldByID(FieldIdCaption)->SetAsString(QStringLiteral("Urlaub 2026"));
            mine->FieldByID(kNoImport)->SetAsBoolean(true);
            mine->UpdateRecord();
            FA->CommitTransaction();
        }

        ZSessionScope scope(FSessionB);
        FB->BeginTransaction();
        ASSERT_TRUE(stale->LockForEdit());
        // The lock showed B the row as it is now.
        EXPECT_EQ(stale->FieldByID(FieldIdCaption)->AsString(), QStringLiteral("Urlaub 2026"));
        EXPECT_TRUE(stale->FieldByID(kNoImport)->AsBoolean());
        // The lock's re-read fills in only the fields B has not touched. In the first pass B had
        // already set 7 and keeps it; in the second the stored 1 is still there and 7 is set
        // afterwards.
        EXPECT_EQ(stale->FieldByID(kNummer)->AsInteger(), changeBeforeLock ? 7 : 1);
        if (!changeBeforeLock)
            stale->FieldByID(kNummer)->SetAsInteger(7);
        stale->UpdateRecord();
        FB->CommitTransaction();

        // Read back through A's database, so this is what was committed and not what B's record
        // remembers.
        const std::vector<std::unique_ptr<ZDataRecord>> saved = FA->SelectByKey(tFilme, QStringLiteral("ukey"), film->Ukey());
        ASSERT_EQ(saved.size(), 1u);
        EXPECT_EQ(saved.front()->FieldByID(FieldIdCaption)->AsString(), QStringLiteral("Urlaub 2026"));
        EXPECT_TRUE(saved.front()->FieldByID(kNoImport)->AsBoolean());
        EXPECT_EQ(saved.front()->FieldByID(kNummer)->AsInteger(), 7);
    }
}

TEST_P(TwoUsers, TwoSessionsCountingUnderTheFilmLockLoseNoIncrement)
{
    // Each session reads the film inside its transaction before it locks it, as a dialog does,
    // and the other one commits its increment in between: the lock's re-read must show the
    // committed count, not the one the transaction saw first.
    constexpr uint32_t kBilder = 118;
    // The count starts at 5, and three rounds of two increments must end at 11. Each lost
    // increment would leave it one lower.
    const auto film = InsertRow(*FA, tFilme, [](ZDataRecord &r) { r.FieldByID(kBilder)->SetAsInteger(5); });
    struct ZCounter
    {
        ZDataBase &Db;
        std::unique_ptr<ZDataRecord> Film;
    };
    ZCounter a{*FA, nullptr};
    ZCounter b{*FB, nullptr};
    auto read = [&](ZCounter &session) {
        session.Db.BeginTransaction();
        session.Film = session.Db.GetTable(tFilme)->FindByUkey(film->Ukey());
        ASSERT_NE(session.Film, nullptr);
    };
    auto addOne = [&](ZCounter &session) {
        // The lock has to come before the count is read: it brings the field up to date, and the
        // sum below is built on that value.
        ASSERT_TRUE(session.Film->LockForEdit());
        ZField *count = session.Film->FieldByID(kBilder);
        count->SetAsInteger(count->AsInteger() + 1);
        session.Film->UpdateRecord();
        session.Db.CommitTransaction();
    };
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        // The session that reads first saves last, so its transaction is the older one. The roles
        // swap each round, which puts both databases in that position.
        ZCounter &first = round % 2 ? b : a;
        ZCounter &second = round % 2 ? a : b;
        read(first);
        read(second);
        // In round 0 both have read 5. The second writes 6 and commits; the first must then see 6
        // under its lock and write 7, not 6 again.
        addOne(second);
        addOne(first);
    }
    const std::vector<std::unique_ptr<ZDataRecord>> saved = FA->SelectByKey(tFilme, QStringLiteral("ukey"), film->Ukey());
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved.front()->FieldByID(kBilder)->AsInteger(), 11);
}

TEST_P(TwoUsers, ARecordSavedOnceAndLockedAgainTakesWhatTheOtherCommittedSince)
{
    constexpr uint32_t kNummer = 101;
    const auto film = InsertRow(*FA, tFilme, [](ZDataRecord &r) {
        r.FieldByID(FieldIdCaption)->SetAsString(QStringLiteral("Urlaub"));
        r.FieldByID(kNummer)->SetAsInteger(1);
    });
    // This one object lives through every step below, because the test is about what a record
    // remembers from one save to the next.
    std::unique_ptr<ZDataRecord> mine = FA->GetTable(tFilme)->FindByUkey(film->Ukey());
    ASSERT_NE(mine, nullptr);
    // One complete save by A: lock, change, update. With commit false the update is undone in the
    // database, while the record object lives on.
    auto saveMine = [&](const std::function<void(ZDataRecord &)> &change, bool commit) {
        FA->BeginTransaction();
        ASSERT_TRUE(mine->LockForEdit());
        change(*mine);
        mine->UpdateRecord();
        if (commit)
            FA->CommitTransaction();
        else
            FA->RollbackTransaction();
    };
    // B reads a new record each time, so it carries no earlier edits and changes only the caption.
    auto theirs = [&](const QString &caption) {
        FB->BeginTransaction();
        std::unique_ptr<ZDataRecord> other = FB->GetTable(tFilme)->FindByUkey(film->Ukey());
        ASSERT_TRUE(other && other->LockForEdit());
        other->FieldByID(FieldIdCaption)->SetAsString(caption);
        other->UpdateRecord();
        FB->CommitTransaction();
    };
    // Gives an empty string unless exactly one row is found, so a missing film fails the
    // comparison instead of crashing the test.
    auto stored = [&](uint32_t id) {
        const std::vector<std::unique_ptr<ZDataRecord>> rows = FB->SelectByKey(tFilme, QStringLiteral("ukey"), film->Ukey());
        return rows.size() == 1 ? rows.front()->FieldByID(id)->AsString() : QString();
    };

    // A saved its caption, B changed it after A's commit: A's next save of another field keeps B's.
    saveMine([](ZDataRecord &r) { r.FieldByID(FieldIdCaption)->SetAsString(QStringLiteral("Urlaub A")); }, true);
    theirs(QStringLiteral("Urlaub B"));
    // After a committed save the caption no longer counts as A's edit. The lock therefore takes
    // over Urlaub B, and only the number is A's to write.
    saveMine([](ZDataRecord &r) { r.FieldByID(kNummer)->SetAsInteger(2); }, true);
    EXPECT_EQ(stored(FieldIdCaption), QStringLiteral("Urlaub B"));
    EXPECT_EQ(stored(kNummer), QStringLiteral("2"));
    EXPECT_EQ(mine->FieldByID(FieldIdCaption)->AsString(), QStringLiteral("Urlaub B"));

    // A save that was rolled back is still A's edit: the next lock keeps it, and the next save writes it.
    saveMine([](ZDataRecord &r) { r.FieldByID(FieldIdCaption)->SetAsString(QStringLiteral("Urlaub A2")); }, false);
    theirs(QStringLiteral("Urlaub B2"));
    // The caption from the rolled-back save is still pending, so it goes out together with the
    // number 4 and replaces Urlaub B2.
    saveMine([](ZDataRecord &r) { r.FieldByID(kNummer)->SetAsInteger(4); }, true);
    EXPECT_EQ(stored(FieldIdCaption), QStringLiteral("Urlaub A2"));

    // Changed again after a committed save and before the lock: that edit is A's and wins.
    mine->FieldByID(kNummer)->SetAsInteger(3);
    theirs(QStringLiteral("Urlaub B3"));
    // The change is empty because the only pending edit is the 3 set before the lock. It replaces
    // the stored 4, and the caption stays B's.
    saveMine([](ZDataRecord &) {}, true);
    EXPECT_EQ(stored(FieldIdCaption), QStringLiteral("Urlaub B3"));
    EXPECT_EQ(stored(kNummer), QStringLiteral("3"));
}

TEST_P(TwoUsers, ARowLockOutsideATransactionIsAnInternalError)
{
    // The key matches no row, which inside a transaction would give true. Here the call throws all
    // the same.
    EXPECT_THROW(FA->LockRows(*FA->GetTable(tFilme), QStringLiteral("ukey = ?"), {QStringLiteral("x")}), EInternalError);
}

INSTANTIATE_TEST_SUITE_P(Backends, TwoUsers, ::testing::Values(uint8_t(sqlFirebird), uint8_t(sqlMySql)),
                         [](const ::testing::TestParamInfo<uint8_t> &info) {
                             // Names the runs after their backend; without this function gtest
                             // would number them.
                             return info.param == sqlFirebird ? std::string("Firebird") : std::string("MariaDb");
                         });

// On a local file the locks are granted without a row being written and without excluding anyone.
TEST(LocalFileLocks, HoldWithoutRows)
{
    ZScriptedPrompter prompter;
    ZSession session;
    ZSessionScope scope(session);
    std::unique_ptr<ZDataBase> database = OpenFirebirdCatalogue(QStringLiteral("local"));
    ASSERT_NE(database, nullptr);
    ASSERT_FALSE(database->IsServer());
    std::unique_ptr<ZSperre> lock = ZSperre::CreateLock(*database, QStringLiteral("CONFIGURATION"));
    EXPECT_TRUE(lock->Held());
    // The same name is granted a second time while the first lock is still held.
    EXPECT_TRUE(ZSperre::CreateLock(*database, QStringLiteral("CONFIGURATION"))->Held());
    EXPECT_EQ(database->GetTable(tSperren)->CountAll(), 0);
    const auto film = InsertRow(*database, tFilme);
    // No transaction is open here, and the edit lock is still granted without a message.
    EXPECT_TRUE(TryLockForEdit(*film));
    EXPECT_TRUE(prompter.Messages().isEmpty());
}

// Two databases on one local file, with no locks taken. What protects the other's change here is
// that a save writes only the fields changed in that record.
TEST(LocalFileStaleRecords, ASaveLeavesWhatItDidNotChange)
{
    ZScriptedPrompter prompter;
    ZSession session;
    ZSessionScope scope(session);
    QString file;
    std::unique_ptr<ZDataBase> first = OpenFirebirdCatalogue(QStringLiteral("local-stale"), &file);
    ASSERT_NE(first, nullptr);
    ZConnectParams params;
    params.Database = file;
    params.User = QStringLiteral("sysdba");
    ZDataBase second;
    // The name is the database file itself and not a connection file as in TwoUsers, and the
    // catalogue counts as local.
    second.SetDatabaseFileName(file);
    second.AttachBackend(OpenFirebirdDatabase(params), true);
    ASSERT_FALSE(second.IsServer());

    const auto film = InsertRow(*first, tFilme, [](ZDataRecord &r) { r.FieldByID(FieldIdCaption)->SetAsString(QStringLiteral("Urlaub")); });
    std::unique_ptr<ZDataRecord> stale = second.GetTable(tFilme)->FindByUkey(film->Ukey());
    ASSERT_NE(stale, nullptr);
    std::unique_ptr<ZDataRecord> mine = first->GetTable(tFilme)->FindByUkey(film->Ukey());
    ASSERT_NE(mine, nullptr);
    mine->FieldByID(FieldIdCaption)->SetAsString(QStringLiteral("Urlaub 2026"));
    mine->UpdateRecord();

    // Without a lock there is no re-read, so this record still holds the old caption Urlaub. If
    // the save wrote every field, it would replace Urlaub 2026.
    stale->FieldByID(101)->SetAsInteger(7);
    stale->UpdateRecord();

    const std::vector<std::unique_ptr<ZDataRecord>> saved = first->SelectByKey(tFilme, QStringLiteral("ukey"), film->Ukey());
    ASSERT_EQ(saved.size(), 1u);
    // Both changes are there: the caption from the first database and the 7 from the second.
    EXPECT_EQ(saved.front()->FieldByID(FieldIdCaption)->AsString(), QStringLiteral("Urlaub 2026"));
    EXPECT_EQ(saved.front()->FieldByID(101)->AsInteger(), 7);
}

} // namespace
