// Every kind of statement the catalogue sends reaches the SQL monitor and the SQL trace exactly
// once: free queries, user-column statements, row locks, the lock connection's statements, table
// and record statements. On a server catalogue, where row locks and lock rows do their work:
// Firebird through a connection file without a host, and the private MariaDB.
#include <gtest/gtest.h>

#include "CatalogueFixture.h"
#include "IniFile.h"
#include "ObjectTypes.h"
#include "ScriptedPrompter.h"
#include "SqlLogCapture.h"
#include "entities/Users.h"
#include "records/ColumnTable.h"
#include "records/Session.h"
#include "records/TableNumbers.h"

#include <QTemporaryDir>
#include <functional>

namespace statement_path_test {

using columndata::tBilder;
using columndata::tHardware;
using columndata::tUserdata;

// The key is set before fill runs and the insert comes last, so fill's values go into the same
// insert statement. The caller owns the returned record and can go on using it, for its Ukey() or
// for DeleteRecord().
std::unique_ptr<ZDataRecord> InsertRow(ZDataBase &database, int table, const std::function<void(ZDataRecord &)> &fill = {})
{
    std::unique_ptr<ZDataRecord> record = database.GetTable(table)->CreateRecord();
    record->FieldByID(FieldIdUkey)->SetAsString(NewRecordKey());
    // An empty std::function throws when called, so the default argument has to be tested first.
    if (fill)
        fill(*record);
    record->InsertRecord();
    return record;
}

void Set(ZDataRecord &record, const char *column, const QVariant &value)
{
    record.Fields().FieldByName(QString::fromLatin1(column))->SetAsVariant(value);
}

// A statement a case must send: the name its trace line carries and what its text holds.
struct ZSent
{
    // Looked up in the trace with a bar on both sides, so it must be the whole field and not just
    // a part of it.
    QString TraceName;
    // Pieces instead of the full text, so that what stands between them, such as the rest of an
    // alter table statement, need not be spelled out.
    QStringList Fragments;
};

// The cases' preparations reach into it.
class StatementPath : public ::testing::TestWithParam<uint8_t>
{
public:
    // A failed ASSERT here keeps the test body from running, but TearDown is still called. The
    // session is therefore swapped before the first check that can leave the method.
    void SetUp() override
    {
        FSessionBefore = Session;
        Session = &FSession;
        if (GetParam() == sqlMySql) {
            ORVENA_REQUIRE_MARIADB();
            FServer = std::make_unique<ZMariaDbTestDatabase>();
            ASSERT_TRUE(FServer->Ok()) << FServer->Error().toStdString();
            FDataBase = OpenMariaDbCatalogue(*FServer);
            ASSERT_NE(FDataBase, nullptr);
        } else {
            const QString file = NewFirebirdCatalogueFile(QStringLiteral("path"));
            ASSERT_FALSE(file.isEmpty());
            const QString fbc = FDir.filePath(QStringLiteral("path.fbc"));
            ZIniFile ini(fbc);
            ini.WriteString(QStringLiteral("database"), QStringLiteral("host"), QString());
            ini.WriteString(QStringLiteral("database"), QStringLiteral("database"), file);
            ini.WriteString(QStringLiteral("database"), QStringLiteral("user"), QStringLiteral("SYSDBA"));
            // The connection file has to be written out before Connect, which is given nothing but
            // its path.
            ASSERT_TRUE(ini.UpdateFile());
            FDataBase = std::make_unique<ZDataBase>();
            FDataBase->SetDatabaseFileName(fbc);
            ASSERT_TRUE(FDataBase->Connect(sqlFirebird)) << FPrompter.Texts().join(QLatin1Char('\n')).toStdString();
        }
        ASSERT_TRUE(FDataBase->IsServer());
    }

    void TearDown() override
    {
        // The catalogue goes first, while Session still points to this fixture's session. The
        // pointer is put back before FSession is destroyed with the fixture.
        FDataBase.reset();
        Session = FSessionBefore;
    }

    // Registered at once: the pictures written while it stays registered fill its column.
    std::shared_ptr<ZDataRecord> PictureColumnDefinition(int number)
    {
        // The number ends up in the column's name: 13 gives user13, 14 gives user14. A case that
        // uses this must take its own number, as all cases work on the same catalogue.
        return InsertRow(*FDataBase, tUserdata, [number](ZDataRecord &r) {
            Set(r, "nummer", number);
            Set(r, "objekt", QStringLiteral("1000"));
            Set(r, "datatyp", 0);
        });
    }

    // Members are destroyed in reverse order, so the prompter, the session and the directory
    // outlive the catalogue declared last.
    ZScriptedPrompter FPrompter;
    ZSession FSession;
    ZSession *FSessionBefore = nullptr;
    QTemporaryDir FDir;
    // Stays null in the Firebird run. It is declared before FDataBase so that the server goes away
    // after the catalogue connected to it.
    std::unique_ptr<ZMariaDbTestDatabase> FServer;
    std::unique_ptr<ZDataBase> FDataBase;
};

// One case, run in the order Prepare, Run, Sent, Cleanup. Prepare and Cleanup may be empty; Run
// and Sent are called without a test and must be set.
struct ZStatementCase
{
    const char *Name;
    // What the statements need beforehand, not logged; its result goes to Run.
    std::function<std::shared_ptr<ZDataRecord>(StatementPath &)> Prepare;
    // The record still belongs to the loop. It is null when the case has no Prepare.
    std::function<void(ZDataBase &, ZDataRecord *prepared)> Run;
    // Each entry must be found exactly once in both logs. Further statements that are not listed
    // do not fail the case as long as both logs count the same number.
    std::function<QList<ZSent>(uint8_t dialect)> Sent;
    // What puts the catalogue back for the cases after it, not logged.
    std::function<void(ZDataBase &, ZDataRecord *prepared)> Cleanup;
};

} // namespace statement_path_test

using namespace statement_path_test;

TEST_P(StatementPath, EveryKindOfStatementIsMonitoredAndTracedOnce)
{
    const std::vector<ZStatementCase> cases = {
        {"a free query",
         {},
         [](ZDataBase &db, ZDataRecord *) {
             ZQuery &query = db.Query();
             // The 17 is bound to the placeholder, and the logged text is expected to keep the
             // question mark. No case inserts into filme, hence the count of 0.
             query.SetSQL(QStringLiteral("select count(*) from filme where nummer = ?"), {17});
             query.Open();
             EXPECT_EQ(query.FieldAsInteger(0), 0);
             query.Close();
         },
         [](uint8_t) { return QList<ZSent>{{QStringLiteral("ZQuery"), {QStringLiteral("select count(*) from filme where nummer = ?")}}}; }, {}},
        {"the server's date through the free query",
         {},
         [](ZDataBase &db, ZDataRecord *) { EXPECT_TRUE(db.GetServerDate().isValid()); },
         [](uint8_t dialect) { return QList<ZSent>{{QStringLiteral("ZQuery"), {ServerDateStatement(dialect)}}}; }, {}},
        {"a user column added",
         [](StatementPath &test) { return test.PictureColumnDefinition(13); },
         [](ZDataBase &db, ZDataRecord *definition) { db.AddUserColumn(*definition); },
         [](uint8_t dialect) {
             // Adding a column takes two statements under the same trace name: a look into the
             // system tables, which each server keeps elsewhere, and the alter table itself.
             return QList<ZSent>{
                 {QStringLiteral("bilder"),
                  {dialect == sqlFirebird ? QStringLiteral("from rdb$relation_fields") : QStringLiteral("from information_schema.columns")}},
                 {QStringLiteral("bilder"), {QStringLiteral("alter table "), QStringLiteral("bilder"), QStringLiteral(" add "), QStringLiteral("user13")}}};
         },
         [](ZDataBase &db, ZDataRecord *definition) {
             // The column is dropped while its definition still exists, since the definition tells
             // which column is meant.
             db.DropUserColumn(*definition);
             db.RemoveUserDataDef(*definition);
         }},
        {"a user column dropped",
         [](StatementPath &test) {
             std::shared_ptr<ZDataRecord> definition = test.PictureColumnDefinition(14);
             // Done during preparation so that this alter table stays out of the counts and only
             // the drop is measured.
             test.FDataBase->AddUserColumn(*definition);
             return definition;
         },
         [](ZDataBase &db, ZDataRecord *definition) { db.DropUserColumn(*definition); },
         [](uint8_t) {
             return QList<ZSent>{{QStringLiteral("bilder"), {QStringLiteral("alter table "), QStringLiteral(" drop "), QStringLiteral("user14")}}};
         },
         [](ZDataBase &db, ZDataRecord *definition) { db.RemoveUserDataDef(*definition); }},
        {"a row lock",
         [](StatementPath &test) { return std::shared_ptr<ZDataRecord>(InsertRow(*test.FDataBase, tBilder)); },
         [](ZDataBase &db, ZDataRecord *row) {
             // A row lock lasts until its transaction ends, so it needs an open one. The commit
             // releases it before the next case starts.
             db.BeginTransaction();
             EXPECT_TRUE(db.LockRows(tBilder, QStringLiteral("ukey"), row->Ukey()));
             db.CommitTransaction();
         },
         [](uint8_t dialect) {
             // Firebird locks the row by writing ukey onto itself, which leaves the data as it
             // was. MariaDB locks through a select, and nowait makes it fail at once instead of
             // waiting for another holder.
             if (dialect == sqlFirebird)
                 return QList<ZSent>{{QStringLiteral("bilder"), {QStringLiteral("update "), QStringLiteral(" set ukey = ukey where ")}}};
             return QList<ZSent>{{QStringLiteral("bilder"), {QStringLiteral("select ukey from "), QStringLiteral(" for update nowait")}}};
         }, {}},
        {"a named lock taken and given back on the lock connection",
         {},
         [](ZDataBase &db, ZDataRecord *) {
             // The lock is given back when this variable goes out of scope at the end of Run. Kept
             // any longer, its delete would be missing when the logs are counted.
             const std::unique_ptr<ZSperre> lock = ZSperre::CreateLock(db, QStringLiteral("STATEMENTPATH"));
             EXPECT_TRUE(lock->Held());
         },
         [](uint8_t) {
             return QList<ZSent>{{QStringLiteral("sperren"), {QStringLiteral("insert into "), QStringLiteral("sperren")}},
                                 {QStringLiteral("sperren"), {QStringLiteral("delete from "), QStringLiteral("sperren")}}};
         }, {}},
        {"whether another session runs, asked on the lock connection",
         {},
         [](ZDataBase &db, ZDataRecord *) { EXPECT_EQ(db.SessionAlive(NewRecordKey()), std::optional<bool>(false)); },
         [](uint8_t dialect) {
             // Firebird needs two queries on its monitoring tables, MariaDB one function call. The
             // key asked for is new, so the expected answer is a definite false, not an empty
             // optional.
             if (dialect == sqlFirebird)
                 return QList<ZSent>{{QStringLiteral("verbindungen"), {QStringLiteral("from mon$database")}},
                                     {QStringLiteral("verbindungen"), {QStringLiteral("from mon$context_variables")}}};
             return QList<ZSent>{{QStringLiteral("verbindungen"), {QStringLiteral("select is_used_lock(?)")}}};
         }, {}},
        {"the sessions of a named lock looked for on the lock connection",
         {},
         [](ZDataBase &db, ZDataRecord *) { EXPECT_EQ(db.RemoveDeadSessions(QStringLiteral("STATEMENTPATH_NONE")), 0); },
         [](uint8_t) { return QList<ZSent>{{QStringLiteral("sperren"), {QStringLiteral(" from sperren where lockkey = ?")}}}; }, {}},
        {"a table's rows deleted by a condition",
         [](StatementPath &test) {
             return std::shared_ptr<ZDataRecord>(InsertRow(*test.FDataBase, tBilder, [](ZDataRecord &r) { Set(r, "filmpos", 4242); }));
         },
         [](ZDataBase &db, ZDataRecord *) { EXPECT_EQ(db.GetTable(tBilder)->DeleteWhere(QStringLiteral("filmpos = ?"), {4242}), 1); },
         [](uint8_t) {
             // The condition appears only in the select; the delete goes by ukey. Just one row
             // carries 4242, so one delete is expected.
             return QList<ZSent>{{QStringLiteral("bilder"), {QStringLiteral("select * from "), QStringLiteral(" where filmpos = ?")}},
                                 {QStringLiteral("bilder"), {QStringLiteral("delete from "), QStringLiteral(" where ukey = ?")}}};
         }, {}},
        {"a record inserted",
         {},
         [](ZDataBase &db, ZDataRecord *) { InsertRow(db, tHardware); },
         [](uint8_t) { return QList<ZSent>{{QStringLiteral("hardware"), {QStringLiteral("insert into "), QStringLiteral("hardware")}}}; }, {}},
        {"a record deleted",
         [](StatementPath &test) { return std::shared_ptr<ZDataRecord>(InsertRow(*test.FDataBase, tHardware)); },
         [](ZDataBase &, ZDataRecord *row) { row->DeleteRecord(); },
         [](uint8_t) {
             return QList<ZSent>{{QStringLiteral("hardware"), {QStringLiteral("delete from "), QStringLiteral("hardware"), QStringLiteral("ukey")}}};
         },
         {}},
    };
    for (const ZStatementCase &c : cases) {
        SCOPED_TRACE(c.Name);
        // Held until the end of the pass because Run and Cleanup receive only a raw pointer.
        const std::shared_ptr<ZDataRecord> prepared = c.Prepare ? c.Prepare(*this) : nullptr;
        // Created after Prepare and anew for each case, so the counts cover Run alone.
        ZSqlLogCapture log;
        c.Run(*FDataBase, prepared.get());
        for (const ZSent &sent : c.Sent(GetParam())) {
            SCOPED_TRACE(sent.Fragments.join(QStringLiteral(" ... ")).toStdString());
            EXPECT_EQ(log.Monitored(sent.Fragments), 1) << log.Both().toStdString();
            // For bilder this looks for "| bilder | ", which the table name inside the statement's
            // own text does not satisfy.
            EXPECT_EQ(log.Traced(QStringList{QStringLiteral("| ") + sent.TraceName + QStringLiteral(" | ")} + sent.Fragments), 1)
                << log.Both().toStdString();
        }
        // Nothing reaches one log without the other.
        EXPECT_EQ(log.Monitored({}), log.TraceLines().size()) << log.Both().toStdString();
        // The prompter is shared by the whole test, so a message raised during Prepare shows up
        // here too.
        EXPECT_TRUE(FPrompter.Messages().isEmpty()) << FPrompter.Texts().join(QLatin1Char('\n')).toStdString();
        if (c.Cleanup)
            c.Cleanup(*FDataBase, prepared.get());
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, StatementPath, ::testing::Values(uint8_t(sqlFirebird), uint8_t(sqlMySql)),
                         [](const ::testing::TestParamInfo<uint8_t> &info) {
                             // Googletest accepts only letters, digits and underscores here.
                             // Without this function the two runs would be named by their index, 0
                             // and 1.
                             return info.param == sqlFirebird ? std::string("Firebird") : std::string("MariaDb");
                         });
