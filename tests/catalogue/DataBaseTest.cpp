/*
 * Checks the catalogue database class without an open backend: its clock, its table registry, the
 * fields it gives new records, and its refusals when a statement needs a server. Further tests
 * call free functions that prepare or read server texts, namely the row limit, the connect string
 * and the server date. Several tests loop over a local table of cases and attach the case to a
 * failure, so a new case is one more row. The connect string test works through the global Session
 * pointer and has to put the former value back.
 */
#include <gtest/gtest.h>

#include "MessageBoxes.h"
#include "ScriptedPrompter.h"
#include "database/DataBase.h"
#include "entities/Entry.h"
#include "entities/Users.h"
#include "records/Session.h"
#include "records/TableRegistry.h"

namespace {

TEST(DataBaseClock, NowIsTheLocalTimeOfTheCurrentInstant)
{
    // The stamps of new and changed records take date and time of day from it as the clock on
    // the wall shows them, so the offset it carries must be the local one of that instant.
    ZDataBase database;
    // Two clock readings enclose the call, so no fixed time is needed: before <= now <= after
    // holds however slowly the test runs.
    for (int i = 0; i < 3; ++i) {
        const QDateTime before = QDateTime::currentDateTime();
        const QDateTime now = database.Now();
        const QDateTime after = QDateTime::currentDateTime();
        EXPECT_LE(before.toMSecsSinceEpoch(), now.toMSecsSinceEpoch());
        EXPECT_LE(now.toMSecsSinceEpoch(), after.toMSecsSinceEpoch());
        EXPECT_EQ(now.offsetFromUtc(), QDateTime::fromMSecsSinceEpoch(now.toMSecsSinceEpoch()).offsetFromUtc());
        // Qt takes a bare date and time as local time. If Now carried UTC digits, the value
        // rebuilt here would be off by the zone's offset wherever that is not zero.
        EXPECT_EQ(QDateTime(now.date(), now.time()).toMSecsSinceEpoch(), now.toMSecsSinceEpoch());
    }
}

TEST(DataBaseRegistry, HoldsTheSeventyTwoTablesWithTheirIndexes)
{
    ZDataBase database;
    ASSERT_EQ(ZDataBase::TableCount(), 72);
    int indexes = 0;
    // Table numbers start at 1, not 0. The ASSERT on the pointer ends the test at the first gap,
    // because the lines after it dereference the table.
    for (int i = 1; i <= 72; ++i) {
        ZTable *table = database.GetTable(i);
        ASSERT_NE(table, nullptr) << i;
        EXPECT_EQ(table->Name(), QString::fromLatin1(TableDeclOf(i)->name));
        EXPECT_EQ(table->RegistryIndex(), i);
        indexes += static_cast<int>(table->IndexDefs().size());
    }
    // The sum runs over the index definitions of the 72 tables, so a declared index added or
    // dropped changes this number too.
    EXPECT_EQ(indexes, 108);
    EXPECT_EQ(database.GetTable(41)->IndexDefs().front()->IndexName(), QStringLiteral("idx_sperren_lockkey"));
    EXPECT_TRUE(database.GetTable(41)->IndexDefs().front()->Unique());
}

TEST(DataBaseRegistry, LooksTablesUpByTypeCodeAndExactName)
{
    ZDataBase database;
    struct Case
    {
        const char *code;
        int table; // 0: none
    } cases[] = {{"2100", 21}, {"1000", 3}, {"8888", 1}, {"0012", 0}, {"0013", 0}, {"0053", 0}, {"", 0}};
    for (const Case &c : cases) {
        // Number 0 stands for a code without a table and becomes nullptr here, the answer expected
        // from the lookup.
        ZTable *expected = c.table ? database.GetTable(c.table) : nullptr;
        EXPECT_EQ(database.TableByTypeCode(QString::fromLatin1(c.code)), expected) << c.code;
    }
    EXPECT_EQ(database.TableByName(QStringLiteral("bilder")), database.GetTable(3));
    EXPECT_EQ(database.TableByName(QStringLiteral("Bilder")), nullptr);
    EXPECT_EQ(database.TableByName(QString()), nullptr);
}

TEST(DataBaseRegistry, RecordsOfATableAreItsEntityClassWithItsColumns)
{
    ZDataBase database;
    std::unique_ptr<ZDataRecord> user = database.GetTable(42)->CreateRecord();
    EXPECT_NE(dynamic_cast<ZBenutzer *>(user.get()), nullptr);
    // Firebird reserves "admin": the column is spelled as the dialect needs it.
    EXPECT_NE(user->Fields().FieldByName(QStringLiteral("iadmin")), nullptr);
    std::unique_ptr<ZDataRecord> connection = database.GetTable(43)->CreateRecord();
    // Nothing in this test sets the key: the record has its 32 characters straight after creation.
    EXPECT_EQ(connection->Ukey().size(), 32);
    std::unique_ptr<ZDataRecord> film = database.GetTable(2)->CreateRecord();
    EXPECT_EQ(film->GetTypeCode(), QStringLiteral("0100"));
    EXPECT_NE(film->Fields().FieldByName(QStringLiteral("nummer")), nullptr);
}

TEST(DataBaseRegistry, UserColumnDefinitionsBecomeFieldsInDefinitionOrder)
{
    ZDataBase database;
    // Builds a definition row of table 1 in memory, without storing it. The number serves twice: 7
    // gives the key K7 and later the field ID 7 in records of type 1000.
    auto userData = [&](int number, int type) {
        std::unique_ptr<ZDataRecord> row = database.GetTable(1)->CreateRecord();
        row->FieldByID(0)->SetAsString(QStringLiteral("K%1").arg(number));
        row->Fields().FieldByName(QStringLiteral("nummer"))->SetAsInteger(number);
        row->Fields().FieldByName(QStringLiteral("objekt"))->SetAsString(QStringLiteral("1000"));
        row->Fields().FieldByName(QStringLiteral("datatyp"))->SetAsInteger(type);
        return row;
    };
    const auto text = userData(7, 0);
    const auto number = userData(9, 1);
    // The definitions have to be registered before the picture record is created below, as its
    // fields 7 and 9 come from them. Type 0 gives a text field, type 1 a float field.
    database.AddUserDataDef(*text);
    database.AddUserDataDef(*number);
    const QList<ZUserDataDef> defs = database.UserDataDefs(QStringLiteral("1000"));
    ASSERT_EQ(defs.size(), 2);
    EXPECT_EQ(defs[0].Number, 7);
    EXPECT_EQ(defs[1].Number, 9);
    std::unique_ptr<ZDataRecord> picture = database.GetTable(3)->CreateRecord();
    EXPECT_NE(picture->GetStringField(7), nullptr);
    EXPECT_NE(picture->GetFloatField(9), nullptr);
    database.RemoveUserDataDef(*text);
    EXPECT_EQ(database.UserDataDefs(QStringLiteral("1000")).size(), 1);
}

TEST(RowLimit, IsPutIntoAWholeSelectByDialect)
{
    struct Case
    {
        const char *name;
        uint8_t dialect;
        const char *select;
        // A limit of 0 means no limit and leaves the statement as it is.
        int limit;
        const char *expected;
    } cases[] = {
        {"firebird", sqlFirebird, "select * from bilder", 100, "select  first 100 * from bilder"},
        {"firebird capitals", sqlFirebird, "SELECT b.* FROM bilder b", 500, "SELECT  first 500 b.* FROM bilder b"},
        {"mysql", sqlMySql, "select * from bilder", 100, "select * from bilder limit 100"},
        {"odbc caps the fetch instead", sqlMsSql, "select * from bilder", 100, "select * from bilder"},
        {"no limit", sqlFirebird, "select * from bilder", 0, "select * from bilder"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ApplyRowLimit(c.dialect, QString::fromLatin1(c.select), c.limit), QString::fromLatin1(c.expected)) << c.name;
}

TEST(RowLimit, RefusesATextThatIsNoSelect)
{
    ZScriptedPrompter prompter;
    // The word select inside the text is not enough; the statement itself has to be one.
    EXPECT_THROW(ApplyRowLimit(sqlFirebird, QStringLiteral("film = 'x' and exists (select 1)"), 10), EInternalError);
}

TEST(DataBaseState, WithoutABackendItIsNoServerAndStatementsAreInternalErrors)
{
    ZScriptedPrompter prompter;
    ZDataBase database;
    EXPECT_FALSE(database.IsServer());
    EXPECT_THROW(database.ExecSql(QStringLiteral("delete from bilder")), EInternalError);
    EXPECT_EQ(database.FindRecordByUkey(QString()), nullptr);
    EXPECT_FALSE(database.OpenFirebird(QStringLiteral("/nonexistent/x.fdb")));
    // The total of one matches the single expected throw above: the empty key and the database
    // that cannot be opened give nullptr and false without an internal error.
    EXPECT_EQ(prompter.InternalErrors().size(), 1);
}

// ---- what a server connection takes from its texts ----

TEST(ConnectString, GivesTheSessionHostAndDatabaseWithKeysInAnyCase)
{
    struct Case
    {
        const char *Name;
        QString ConnectString;
        uint8_t Dialect;
        QString Host;
        QString Database;
    };
    // Hosts are expected trimmed and in lower case, database names with their case kept: " ARCHIV
    // " gives archiv, while Fotos stays Fotos. The network address wins over the data source even
    // when it stands later in the text.
    const Case cases[] = {
        {"SqlServerByNetworkAddress",
         "Provider=SQLOLEDB.1;NETWORK ADDRESS=Server01.Example.DE;Initial Catalog=Bilder;User ID=anna", sqlMsSql,
         "server01.example.de", "Bilder"},
        {"DataSourceWhenNoNetworkAddress", "provider=sqloledb;data source= ARCHIV ;initial catalog=Fotos", sqlMsSql,
         "archiv", "Fotos"},
        {"NetworkAddressBeforeDataSource", "Data Source=alt;Network Address=Neu", sqlMsSql, "neu", ""},
        {"OracleNamesTheUser", "Provider=OraOLEDB.Oracle;Data Source=ORCL;user id=Fotograf;Password=x", sqlOracle,
         "orcl", "Fotograf"},
        {"ItemsWithoutValueAreSkipped", "Data Source;=x;Data Source=host", sqlMsSql, "host", ""},
    };
    // Session is global and points to a local object inside the loop, which is gone after each
    // round. The pointer is therefore replaced or cleared before it is used again, and restored at
    // the end.
    ZSession *saved = Session;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        // A new session per case keeps the host or database of the previous case from hiding a
        // value that was not filled.
        ZSession session;
        Session = &session;
        SessionFromConnectString(c.ConnectString, c.Dialect);
        EXPECT_EQ(session.ServerHost, c.Host);
        EXPECT_EQ(session.DatabaseName, c.Database);
    }
    Session = nullptr;
    SessionFromConnectString(QStringLiteral("Data Source=x"), sqlMsSql); // no session: nothing to fill
    Session = saved;
}

// SQL Server builds its date from numbers without leading zeros, Oracle with them; both come
// back as the same date.
TEST(ServerDate, EachDialectsTextFormGivesTheDate)
{
    EXPECT_TRUE(ServerDateStatement(sqlMsSql).contains(QStringLiteral("getdate()")));
    EXPECT_TRUE(ServerDateStatement(sqlOracle).contains(QStringLiteral("to_char(sysdate,'YYYY-MM-DD')")));
    EXPECT_TRUE(ServerDateStatement(sqlOracle).endsWith(QStringLiteral("from dual")));
    EXPECT_TRUE(ServerDateStatement(4).isEmpty()) << "an old catalogue file being read has no server";
    struct Case
    {
        const char *Name;
        QString Text;
        QDate Date;
    };
    const Case cases[] = {
        {"SqlServerWithoutZeros", "2026-1-5", QDate(2026, 1, 5)},
        {"SqlServerTwoDigits", "2026-12-15", QDate(2026, 12, 15)},
        {"OracleWithZeros", "2026-01-05", QDate(2026, 1, 5)},
        {"OracleMayCarryATime", "2026-01-05 00:00:00", QDate(2026, 1, 5)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(ParseServerDate(c.Text), c.Date);
    }
    // A text of the right shape still has to be a real day, so month 13 and 30 February are
    // refused like a word or a date without its day.
    for (const char *bad : {"", "2026-13-01", "2026-02-30", "heute", "2026-1"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(ParseServerDate(QString::fromLatin1(bad)), EConvertError);
    }
}

} // namespace
