/*
 * Checks how ZQuery drives a ZDataSet, how ZSpezialFields spells reserved column names per SQL
 * dialect, and how ZSession holds the state of a login and feeds the global rights check. The
 * query tests share a fixture whose in-memory dataset logs statements, bound values and closes, so
 * they assert on what reached the dataset as well as on what the query returns. The column name
 * tests run tables of cases, with SCOPED_TRACE naming the case that fails. The session tests
 * depend on global rights state, which their fixture clears around each test.
 */
#include <gtest/gtest.h>

#include "MessageBoxes.h"
#include "ObjectTypes.h"
#include "ScriptedPrompter.h"
#include "fields/Fields.h"
#include "records/ColumnTable.h"
#include "records/Query.h"
#include "records/Session.h"

#include <QSysInfo>

namespace {

// A dataset over rows held in memory, recording what it was asked to run.
class ZMemoryDataSet : public ZDataSet
{
public:
    // Reported by FieldCount without a look at Rows, so a test with wider rows has to raise it, as
    // ColumnConversions does.
    int Columns = 3;
    QList<QVariantList> Rows;
    QStringList Opened; // the statement of every open
    // Runs parallel to Opened: one entry per open, an empty list where the statement has no
    // values.
    QList<QVariantList> OpenedValues;
    int Closes = 0;

    void SetStatement(const QString &text, const QVariantList &values) override
    {
        // Guards the order close, set, open for every query test: a ZQuery that swapped the
        // statement while the dataset is open would fail here, whatever the test itself asserts.
        EXPECT_FALSE(FActive) << "statement set on an open dataset";
        FText = text;
        FValues = values;
    }
    void Open() override
    {
        Opened.append(FText);
        OpenedValues.append(FValues);
        FActive = true;
        // Each open starts again at the first row, so one dataset can serve several opens in a
        // test.
        FRow = 0;
    }
    void Close() override
    {
        // Counts every call, even on a closed dataset, so the tests can tell whether ZQuery passed
        // a redundant close on.
        ++Closes;
        FActive = false;
    }
    bool Active() const override { return FActive; }
    // True at once when Rows is empty, whether or not the dataset is open.
    bool Eof() const override { return FRow >= Rows.size(); }
    void Next() override { ++FRow; }
    int RecordCount() const override { return static_cast<int>(Rows.size()); }
    int FieldCount() const override { return Columns; }
    QString FieldName(int index) const override { return QStringLiteral("c%1").arg(index); }
    // The row must exist, so callers check Eof first. The column may be out of range: value() then
    // gives an invalid QVariant.
    QVariant FieldValue(int index) const override { return Rows.at(FRow).value(index); }

private:
    QString FText;
    QVariantList FValues;
    bool FActive = false;
    qsizetype FRow = 0;
};

// Googletest builds a new fixture for each test, so the logs and the ping count start empty.
struct QueryTest : ::testing::Test
{
    ZMemoryDataSet Data;
    int Pings = 0;
    ZQuery::ZPing Ping = [this] { ++Pings; };
};

// ---- ZQuery ----

TEST_F(QueryTest, ReadsEveryRowColumnByColumn)
{
    // The null in the third column has to read as an empty string, which is why the first row is
    // expected as "A1" and the second as "B2x".
    Data.Rows = {{QStringLiteral("A"), 1, QVariant()}, {QStringLiteral("B"), 2, QStringLiteral("x")}};
    ZQuery query(sqlFirebird, &Data);
    query.SetSQL(QStringLiteral("select caption, bilder, kamera from filme where volume = ?"), {QStringLiteral("K1")});
    query.Open();
    QStringList seen;
    while (!query.Eof()) {
        seen.append(query.FieldAsString(0) + QString::number(query.FieldAsInteger(1)) + query.FieldAsString(2));
        query.Next();
    }
    query.Close();
    EXPECT_EQ(seen, QStringList({QStringLiteral("A1"), QStringLiteral("B2x")}));
    EXPECT_EQ(Data.OpenedValues, QList<QVariantList>({{QStringLiteral("K1")}}));
    EXPECT_FALSE(query.Active());
}

TEST_F(QueryTest, SetSqlOnAnOpenQueryClosesItAndTheNextOpenRunsTheNewStatement)
{
    Data.Rows = {{1, 2, 3}};
    ZQuery query(sqlMsSql, &Data);
    query.SetSQL(QStringLiteral("select count(*) from bilder"));
    query.Open();
    // No Close comes first on purpose: SetSQL has to close the dataset itself before it hands over
    // the new text.
    query.SetSQL(QStringLiteral("select count(*) from filme"));
    EXPECT_FALSE(query.Active());
    EXPECT_EQ(Data.Closes, 1);
    query.Open();
    EXPECT_EQ(Data.Opened, QStringList({QStringLiteral("select count(*) from bilder"), QStringLiteral("select count(*) from filme")}));
}

TEST_F(QueryTest, OpenOnAnOpenQueryRunsNothing)
{
    ZQuery query(sqlOracle, &Data);
    query.SetSQL(QStringLiteral("select 1 from dual"));
    query.Open();
    query.Open();
    // The third request to open. SetActive(true) must follow the same rule as Open, so the log
    // still holds one statement.
    query.SetActive(true);
    EXPECT_EQ(Data.Opened.size(), 1);
    query.SetActive(false);
    EXPECT_FALSE(query.Active());
    query.Close(); // closing a closed query is harmless
    // The one close comes from SetActive(false); the Close after it did not reach the dataset.
    EXPECT_EQ(Data.Closes, 1);
}

TEST_F(QueryTest, OnlyMySqlPingsAndOnlyBeforeItReallyOpens)
{
    // The three queries share one dataset, so each is closed before the next one sets its
    // statement.
    for (uint8_t dialect : {sqlFirebird, sqlMsSql, sqlOracle}) {
        ZQuery query(dialect, &Data, Ping);
        query.SetSQL(QStringLiteral("select 1"));
        query.Open();
        query.Close();
    }
    EXPECT_EQ(Pings, 0);

    ZQuery mysql(sqlMySql, &Data, Ping);
    mysql.SetSQL(QStringLiteral("select 1"));
    mysql.SetActive(true);
    // The query is already open through SetActive, so this call must not ping again and the count
    // stays at 1.
    mysql.Open();
    EXPECT_EQ(Pings, 1);
}

TEST_F(QueryTest, AnOpenerGetsTheStatementInPlaceOfTheDatasetsOwnOpen)
{
    // The database traces the facade's selects through it.
    QStringList texts;
    // With an opener given, the query leaves the opening to it, so the lambda must call Open on
    // the dataset itself. If the query opened as well, Opened would hold each statement twice.
    ZQuery query(sqlMySql, &Data, Ping, [&](ZDataSet &dataSet, const QString &text) {
        texts.append(text);
        dataSet.Open();
    });
    query.SetSQL(QStringLiteral("select 1"));
    query.Open();
    // Already open, so neither the opener nor the ping runs; the lists below would otherwise have
    // a third entry.
    query.Open();
    query.SetSQL(QStringLiteral("select 2 from filme where nummer = ?"), {4});
    query.SetActive(true);
    const QStringList both{QStringLiteral("select 1"), QStringLiteral("select 2 from filme where nummer = ?")};
    EXPECT_EQ(texts, both);
    EXPECT_EQ(Data.Opened, both);
    EXPECT_EQ(Data.OpenedValues, QList<QVariantList>({{}, {4}}));
    // One ping for each of the two real opens: an opener replaces the dataset's open but not the
    // ping before it.
    EXPECT_EQ(Pings, 2);
}

TEST_F(QueryTest, ColumnsOutsideTheResultGiveEmptyValues)
{
    Data.Rows = {{QStringLiteral("text"), 7, QDateTime(QDate(2006, 3, 7), QTime(1, 2, 3))}};
    ZQuery query(sqlFirebird, &Data);
    query.SetSQL(QStringLiteral("select a, b, c from t"));
    query.Open();
    struct Case
    {
        const char *name;
        int index;
    };
    // The row has three columns, so 0 to 2 are valid and 3 is the first index past the end.
    for (const Case &c : {Case{"negative", -1}, Case{"one past the last", 3}, Case{"far beyond", 5}}) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(query.FieldAsString(c.index), QString());
        EXPECT_EQ(query.FieldAsInteger(c.index), 0);
        EXPECT_FALSE(query.FieldAsDateTime(c.index).isValid());
    }
    EXPECT_EQ(query.FieldAsString(0), QStringLiteral("text"));
}

TEST_F(QueryTest, ColumnConversions)
{
    // FieldCount has to cover all eight values of the row below.
    Data.Columns = 8;
    Data.Rows = {{QStringLiteral(" 42 "), 2.5, 3.5, QVariant(), QDateTime(QDate(2006, 12, 31), QTime(23, 59, 59)),
                  QDate(2006, 3, 7), QVariant(QMetaType(QMetaType::QDateTime)), QStringLiteral("abc")}};
    ZQuery query(sqlFirebird, &Data);
    query.SetSQL(QStringLiteral("select * from t"));
    query.Open();
    // Blanks around the number are ignored.
    EXPECT_EQ(query.FieldAsInteger(0), 42);
    EXPECT_EQ(query.FieldAsInteger(1), 2); // halves to even
    // Needed beside the 2.5 above: truncation would give 2 and 3, rounding halves up would give 3
    // and 4, and only halves to even gives 2 and 4.
    EXPECT_EQ(query.FieldAsInteger(2), 4);
    EXPECT_EQ(query.FieldAsInteger(3), 0);
    EXPECT_EQ(query.FieldAsString(3), QString());
    // The server-date query relies on the time of day being dropped.
    EXPECT_EQ(query.FieldAsDateTime(4), QDateTime(QDate(2006, 12, 31), QTime(0, 0)));
    // A plain date becomes midnight of that day.
    EXPECT_EQ(query.FieldAsDateTime(5), QDateTime(QDate(2006, 3, 7), QTime(0, 0)));
    // The value has the type QDateTime but is null, so the type alone must not make it a valid
    // date.
    EXPECT_FALSE(query.FieldAsDateTime(6).isValid());
    // Text that is no number throws, unlike null, which reads as 0.
    EXPECT_THROW(query.FieldAsInteger(7), EConvertError);
}

TEST_F(QueryTest, ADialectOutsideTheFourBackendsIsAnInternalError)
{
    // Created before the failing calls because it collects the internal errors they report; each
    // throw adds one entry.
    ZScriptedPrompter prompter;
    EXPECT_THROW(ZQuery(sqlXmlFile, &Data), EInternalError);
    EXPECT_THROW(ZQuery(17, &Data), EInternalError);
    EXPECT_EQ(prompter.InternalErrors().size(), 2);
}

TEST_F(QueryTest, AFacadeWithoutDatasetRefusesToRunInsteadOfCrashing)
{
    // The database makes its facade before a backend is open.
    ZScriptedPrompter prompter;
    ZQuery query(sqlFirebird, nullptr);
    // Asking for the state and closing are allowed without a dataset. Only SetSQL and Open throw,
    // hence the two reported errors.
    EXPECT_FALSE(query.Active());
    query.Close();
    EXPECT_THROW(query.SetSQL(QStringLiteral("select 1")), EInternalError);
    EXPECT_THROW(query.Open(), EInternalError);
    EXPECT_EQ(prompter.InternalErrors().size(), 2);
}

// ---- ZSpezialFields ----

TEST(SpezialFields, ReservedColumnNamesPerDialect)
{
    struct Case
    {
        const char *name;
        uint8_t dialect;
        const char *admin, *position, *session, *size;
    };
    // No single prefix rule covers all dialects: Firebird changes admin, position and size but
    // keeps session, while Oracle changes session and size only.
    const Case cases[] = {
        {"Firebird", sqlFirebird, "iadmin", "iposition", "session", "isize"},
        {"MySQL", sqlMySql, "admin", "position", "session", "size"},
        {"MS SQL Server", sqlMsSql, "admin", "position", "session", "size"},
        {"Oracle", sqlOracle, "admin", "position", "isession", "isize"},
        {"old XML file", sqlXmlFile, "admin", "position", "session", "size"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const ZSpezialFields names([&] { return c.dialect; });
        EXPECT_EQ(names.AdminColumnName(), QLatin1String(c.admin));
        EXPECT_EQ(names.PositionColumnName(), QLatin1String(c.position));
        EXPECT_EQ(names.SessionColumnName(), QLatin1String(c.session));
        EXPECT_EQ(names.SizeColumnName(), QLatin1String(c.size));
    }
}

TEST(SpezialFields, FollowsTheDatabaseWhenItsDialectChanges)
{
    uint8_t dialect = sqlFirebird;
    const ZSpezialFields names([&] { return dialect; });
    EXPECT_EQ(names.SizeColumnName(), QLatin1String("isize"));
    // The same object has to answer differently now, so it must ask the function on each call and
    // not keep the dialect it saw first.
    dialect = sqlMySql;
    EXPECT_EQ(names.SizeColumnName(), QLatin1String("size"));
}

TEST(SpezialFields, TranslateColumnName)
{
    struct Case
    {
        const char *name;
        uint8_t current, target;
        const char *column, *expected;
    };
    // A name is translated only if it is the current dialect's own spelling of a reserved column.
    // From Firebird to MySQL "iposition" becomes "position", while "caption" and "IPOSITION" pass
    // through as they are.
    const Case cases[] = {
        {"Firebird position to MySQL", sqlFirebird, sqlMySql, "iposition", "position"},
        {"Firebird session to Oracle", sqlFirebird, sqlOracle, "session", "isession"},
        {"Firebird admin to MS SQL", sqlFirebird, sqlMsSql, "iadmin", "admin"},
        {"Firebird size to Oracle keeps isize", sqlFirebird, sqlOracle, "isize", "isize"},
        {"Oracle size to Firebird", sqlOracle, sqlFirebird, "isize", "isize"},
        {"Oracle session to Firebird", sqlOracle, sqlFirebird, "isession", "session"},
        {"MySQL admin to Firebird", sqlMySql, sqlFirebird, "admin", "iadmin"},
        {"MySQL size to Oracle", sqlMySql, sqlOracle, "size", "isize"},
        {"MySQL position to MS SQL unchanged", sqlMySql, sqlMsSql, "position", "position"},
        {"MySQL ordinary column to MS SQL unchanged", sqlMySql, sqlMsSql, "kurzzeichen", "kurzzeichen"},
        // Not the Firebird spelling, so no reserved column as the current dialect knows it.
        {"Firebird plain position stays", sqlFirebird, sqlMySql, "position", "position"},
        {"same dialect unchanged", sqlFirebird, sqlFirebird, "iposition", "iposition"},
        {"ordinary column unchanged", sqlFirebird, sqlOracle, "caption", "caption"},
        {"names compare exactly", sqlFirebird, sqlMySql, "IPOSITION", "IPOSITION"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const ZSpezialFields names([&] { return c.current; });
        EXPECT_EQ(names.TranslateColumnName(c.target, QLatin1String(c.column)), QLatin1String(c.expected));
        // The static form takes both dialects as arguments and must agree with the member form in
        // every case.
        EXPECT_EQ(ZSpezialFields::TranslateColumnName(c.current, c.target, QLatin1String(c.column)),
                  QLatin1String(c.expected));
    }
}

// ---- ZSession ----

struct SessionTest : ::testing::Test
{
    // Rights are global: start and end without any, so only the all-rights flag decides.
    SessionTest() { ClearRights(); }
    ~SessionTest() override { ClearRights(); }
};

TEST_F(SessionTest, ANewSessionHoldsAllRightsAndNoUser)
{
    const QDateTime start(QDate(2024, 5, 1), QTime(8, 30));
    const ZSession session(start, QStringLiteral("atelier"));
    EXPECT_TRUE(IsRecordKey(session.SessionKey)) << session.SessionKey.toStdString();
    EXPECT_EQ(session.StartTime, start);
    EXPECT_EQ(session.ComputerName, QStringLiteral("atelier"));
    EXPECT_TRUE(session.UserShortSign.isEmpty());
    EXPECT_TRUE(session.AllRights);
    EXPECT_TRUE(session.DatabaseName.isEmpty());
    EXPECT_TRUE(session.ServerHost.isEmpty());
    EXPECT_TRUE(session.RoleMenuCrc.isEmpty());
    EXPECT_TRUE(session.RoleMenuFile.isEmpty());
}

TEST_F(SessionTest, DefaultsTakeNowAndTheHostName)
{
    // Two clock readings enclose the construction, so the start time can be checked without a
    // fixed value. The comparisons allow equality because all three may fall in the same
    // millisecond.
    const QDateTime before = QDateTime::currentDateTime();
    const ZSession session;
    const QDateTime after = QDateTime::currentDateTime();
    EXPECT_LE(before, session.StartTime);
    EXPECT_LE(session.StartTime, after);
    EXPECT_EQ(session.ComputerName, QSysInfo::machineHostName());
    EXPECT_EQ(ZSession::MachineHostName(), QSysInfo::machineHostName());
}

TEST_F(SessionTest, EverySessionHasAKeyOfItsOwn)
{
    const ZSession first;
    const ZSession second;
    EXPECT_NE(first.SessionKey, second.SessionKey);
}

TEST_F(SessionTest, ResetEmptiesTheUserPartAndKeepsKeyAndStart)
{
    const QDateTime start(QDate(2024, 5, 1), QTime(8, 30));
    ZSession session(start, QStringLiteral("atelier"));
    const QString key = session.SessionKey;
    // Every user field gets a value other than its initial one, so each check after Reset would
    // notice a field left out.
    session.UserShortSign = QStringLiteral("ABC");
    session.AllRights = false;
    session.DatabaseName = QStringLiteral("katalog");
    session.ServerHost = QStringLiteral("server");
    session.RoleMenuCrc = QStringLiteral("1A2B3C4D");
    session.RoleMenuFile = QStringLiteral("rolle.xml");
    session.Reset();
    EXPECT_TRUE(session.UserShortSign.isEmpty());
    EXPECT_TRUE(session.AllRights);
    EXPECT_TRUE(session.DatabaseName.isEmpty());
    EXPECT_TRUE(session.ServerHost.isEmpty());
    EXPECT_TRUE(session.RoleMenuCrc.isEmpty());
    EXPECT_TRUE(session.RoleMenuFile.isEmpty());
    // Lock and connection rows of a second database in the same run carry the same key.
    EXPECT_EQ(session.SessionKey, key);
    EXPECT_EQ(session.StartTime, start);
    // The computer name survives as well, although the test's name mentions only key and start.
    EXPECT_EQ(session.ComputerName, QStringLiteral("atelier"));
}

TEST_F(SessionTest, RightsChecksReadTheSessionsAllRightsFlag)
{
    const QString pictures = QStringLiteral("1000");
    {
        ZSession session;
        // The fixture has cleared the granted rights, so this can be true only through the
        // session's flag.
        EXPECT_TRUE(HasRight(pictures, 2));
        session.AllRights = false; // a logged-in user who is no administrator
        EXPECT_FALSE(HasRight(pictures, 2));
        // Switched back to show that the flag is read at every check and not once when the session
        // is made.
        session.AllRights = true;
        EXPECT_TRUE(HasRight(pictures, 2));
        session.AllRights = false;
    }
    // A freed session leaves no reader behind that would read freed memory, and without a
    // session nobody holds a right.
    EXPECT_FALSE(HasRight(pictures, 2));
}

TEST_F(SessionTest, TheNewestSessionKeepsTheReaderWhenAnOlderOneIsFreed)
{
    const QString pictures = QStringLiteral("1000");
    // Held by pointer so that it can be freed while the newer session lives; plain locals would be
    // destroyed in the reverse order.
    auto older = std::make_unique<ZSession>();
    ZSession newer;
    // The older session keeps its flag at true, so a check that still read that one would grant
    // the right.
    newer.AllRights = false;
    older.reset();
    EXPECT_FALSE(HasRight(pictures, 0));
}

} // namespace
