// The table-update engine against the in-memory schema backend: what it sends per dialect, what
// it logs, which refusals count as failures, and that the version row moves only after a run
// without failures.
#include "FakeSchemaBackend.h"
#include "GloVar.h"
#include "UpdateTables.h"
#include "database/DataBase.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

namespace update_tables_test {

// Runs RunTableUpdate against ZFakeSchemaBackend, which holds tables, indexes, column lengths and
// the version row in memory and records the statements and selects it receives. Expected values
// come from SchemaFacts, derived from the program's own table classes. Many tests call Run twice:
// the first builds a current schema, then the test removes a column, narrows a length or plants a
// fault, and the second shows how the update reacts. Run resets the log and the step count but not
// the backend's records, so a test clears those itself when only the second run counts. Firebird
// reads what exists before it acts, whereas MySQL tries its statements and judges refusals by
// error number.
const QString kVersion = QStringLiteral("0006000100000007");

struct ZSchemaFacts
{
    // Counts every index definition, whereas the set below would merge equal names. The log counts
    // are compared with this number.
    int IndexCount = 0;
    // Needed where something happens once per table with indexes: MySQL's ANALYZE, and the extra
    // empty line in the log.
    int TablesWithIndexes = 0;
    // Left unsorted on purpose of the comparison: tests compare this map with the fake's tables as
    // a whole, so the columns' order in the create statement is checked too.
    QMap<QString, QStringList> Columns; // lower-case, in field order
    QSet<QString> Indexes;
};

// What the program's schema holds, as a fresh database of the dialect builds it.
ZSchemaFacts SchemaFacts(uint8_t dialect)
{
    ZDataBase schema;
    schema.SetSqlDialect(dialect);
    ZSchemaFacts facts;
    // Table numbers start at 1 and include TableCount() itself.
    for (int i = 1; i <= ZDataBase::TableCount(); ++i) {
        ZTable &table = *schema.GetTable(i);
        QStringList columns;
        const std::unique_ptr<ZDataRecord> record = table.CreateRecord();
        for (const auto &field : record->GetFields())
            columns.append(field->ColumnName().toLower());
        facts.Columns.insert(table.Name(), columns);
        for (const auto &index : table.IndexDefs())
            facts.Indexes.insert(index->IndexName().toLower());
        facts.IndexCount += static_cast<int>(table.IndexDefs().size());
        if (!table.IndexDefs().empty())
            ++facts.TablesWithIndexes;
    }
    return facts;
}

// Counts entries equal to the whole line, case included; CountMatching below searches within a
// line instead.
int CountLines(const QStringList &log, const QString &line)
{
    return static_cast<int>(log.count(line));
}

// Each line counts at most once, and the pattern may match anywhere in it unless it is anchored
// with ^ or $.
int CountMatching(const QStringList &log, const QString &pattern)
{
    const QRegularExpression re(pattern);
    int count = 0;
    for (const QString &line : log)
        if (re.match(line).hasMatch())
            ++count;
    return count;
}

class UpdateTablesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        FSavedVersion = ProgVersion.Text;
        ProgVersion.Text = kVersion;
    }
    void TearDown() override { ProgVersion.Text = FSavedVersion; }

    // Returns what the update returns: true for a run without failures, false when a step failed.
    // Exceptions pass through to the test.
    bool Run(ZFakeSchemaBackend &backend, ZTableUpdateOptions options = {})
    {
        // Log and Steps describe the latest run only, so counts after a second run are not mixed
        // with the first.
        Log.clear();
        Steps = 0;
        return RunTableUpdate(backend, options, Log, [this] { ++Steps; });
    }

    QStringList Log;
    int Steps = 0;

private:
    QString FSavedVersion;
};

// ---- Firebird ----

TEST_F(UpdateTablesTest, FirebirdFreshDatabaseGetsEveryTableColumnAndIndexThenTheVersionRow)
{
    const ZSchemaFacts schema = SchemaFacts(sqlFirebird);
    ZFakeSchemaBackend backend(sqlFirebird);
    ASSERT_TRUE(Run(backend));

    EXPECT_EQ(Steps, 72);
    EXPECT_EQ(backend.Tables, schema.Columns);
    EXPECT_EQ(backend.Indexes, schema.Indexes);
    // One create per table and no alter afterwards: a new table gets all its columns in the create
    // statement.
    EXPECT_EQ(backend.ExecutedStartingWith(QStringLiteral("create table ")).size(), 72);
    EXPECT_TRUE(backend.ExecutedStartingWith(QStringLiteral("alter table ")).isEmpty());

    // The update found no row, so the row was inserted; both with their values bound.
    ASSERT_GE(backend.Executed.size(), 2);
    // The two version statements are the last ones sent, after all the schema work: first the
    // update, which touches no row here, then the insert.
    const auto update = backend.Executed[backend.Executed.size() - 2];
    const auto insert = backend.Executed.last();
    EXPECT_EQ(update.Text, VersionUpdateSql());
    EXPECT_EQ(update.Values, QVariantList{kVersion});
    EXPECT_EQ(insert.Text, VersionInsertSql());
    ASSERT_EQ(insert.Values.size(), 2);
    // The key is generated, so only its form can be checked: 32 upper-case hexadecimal digits.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9A-F]{32}$")).match(insert.Values[0].toString()).hasMatch());
    EXPECT_EQ(insert.Values[1].toString(), kVersion);
    ASSERT_TRUE(backend.VersionRow.has_value());
    EXPECT_EQ(backend.VersionRow->second, kVersion);

    // The log of the first table (userdata, no indexes) as it stands.
    const QString separator = QLatin1Char('#') + QString(81, QLatin1Char('-'));
    // The header is three lines: separator, table name, separator. One # and 81 dashes make the 82
    // characters checked below.
    ASSERT_GE(Log.size(), 4);
    EXPECT_EQ(Log[0], separator);
    EXPECT_EQ(Log[0].size(), 82);
    EXPECT_EQ(Log[1], QStringLiteral("#-- userdata"));
    EXPECT_EQ(Log[2], separator);
    EXPECT_TRUE(Log[3].startsWith(QStringLiteral("create table userdata (")));
    const qsizetype created = Log.indexOf(QStringLiteral("Firebird> Table ´userdata´ created..."));
    // Log[3] opens the create statement, so its result line must come later; this also makes
    // created - 1 a valid position.
    ASSERT_GT(created, 3);
    EXPECT_EQ(Log[created - 1], QString());
    // userdata has no indexes, so nothing but three empty lines stands between its result line and
    // the separator that opens the next table.
    EXPECT_EQ(Log[created + 1], QString());
    EXPECT_EQ(Log[created + 2], QString());
    EXPECT_EQ(Log[created + 3], QString());
    EXPECT_EQ(Log[created + 4], separator);
    EXPECT_EQ(CountMatching(Log, QStringLiteral("^Firebird> Index ´idx_\\w+´ created\\.\\.\\.$")), schema.IndexCount);
    EXPECT_EQ(CountMatching(Log, QStringLiteral("^Firebird> Table ´\\w+´ created\\.\\.\\.$")), 72);
}

TEST_F(UpdateTablesTest, FirebirdSecondRunSendsNothingButTheVersionUpdateAndSucceeds)
{
    const ZSchemaFacts schema = SchemaFacts(sqlFirebird);
    ZFakeSchemaBackend backend(sqlFirebird);
    ASSERT_TRUE(Run(backend));
    // The first run generated this key; finding it again after the second run shows that the row
    // was updated in place and not inserted anew.
    const QString key = backend.VersionRow->first;
    backend.Executed.clear();

    ASSERT_TRUE(Run(backend));
    // Every run ends with the indexes' statistics recomputed; besides them only the version.
    EXPECT_FALSE(backend.ExecutedStartingWith(QStringLiteral("set statistics index ")).isEmpty());
    backend.Executed = backend.ExecutedStartingWith(QStringLiteral("update customising"));
    ASSERT_EQ(backend.Executed.size(), 1);
    EXPECT_EQ(backend.Executed[0].Text, VersionUpdateSql());
    EXPECT_EQ(backend.VersionRow->first, key);
    // Existing objects are reported by a fixed line without their name, so the tests count these
    // lines: one per table here, one per index below.
    EXPECT_EQ(CountLines(Log, QStringLiteral("Table already exist.")), 72);
    EXPECT_EQ(CountLines(Log, QStringLiteral("Index already exist.")), schema.IndexCount);
    // The existing columns were read per table, with the upper-case name Firebird stores.
    int columnReads = 0;
    // Selects is not cleared between the runs, so the total of 72 spans both: the second run reads
    // the columns of each existing table once, while the first, on an empty database, had no
    // columns to read.
    for (const auto &select : backend.Selects)
        if (select.Text.contains(QLatin1String("rdb$relation_fields"))) {
            ++columnReads;
            EXPECT_EQ(select.Values.value(0).toString(), select.Values.value(0).toString().toUpper());
        }
    EXPECT_EQ(columnReads, 72);
}

TEST_F(UpdateTablesTest, FirebirdAddsExactlyTheDroppedColumnAndItsIndex)
{
    ZFakeSchemaBackend backend(sqlFirebird);
    ASSERT_TRUE(Run(backend));
    // Column and index are removed together, as a real drop would leave them. With the index still
    // listed, the update would see it as existing and send no create for it.
    backend.Tables[QStringLiteral("bilder")].removeAll(QStringLiteral("crc32"));
    backend.Indexes.remove(QStringLiteral("idx_bilder_crc32"));
    backend.Executed.clear();

    ASSERT_TRUE(Run(backend));
    const auto alters = backend.ExecutedStartingWith(QStringLiteral("alter table "));
    ASSERT_EQ(alters.size(), 1);
    EXPECT_TRUE(alters[0].Text.startsWith(QStringLiteral("alter table bilder add crc32 "))) << alters[0].Text.toStdString();
    // The prefix is just "create ", so it would catch a create table as well; a size of 1 means
    // that the index is the only object created.
    const auto indexes = backend.ExecutedStartingWith(QStringLiteral("create "));
    ASSERT_EQ(indexes.size(), 1);
    // The comparison is exact, including the two blanks between create and index.
    EXPECT_EQ(indexes[0].Text, QStringLiteral("create  index idx_bilder_crc32 on bilder (crc32)"));
    EXPECT_TRUE(backend.Tables[QStringLiteral("bilder")].contains(QStringLiteral("crc32")));
    EXPECT_EQ(CountMatching(Log, QStringLiteral("added to table")), 1);
    EXPECT_TRUE(Log.contains(QStringLiteral("Firebird> Field ´crc32´ added to table ´bilder´...")));
    // The statement stands in the log right before its result line.
    const qsizetype added = Log.indexOf(QStringLiteral("Firebird> Field ´crc32´ added to table ´bilder´..."));
    EXPECT_EQ(Log[added - 1], alters[0].Text);
}

TEST_F(UpdateTablesTest, FailingStatementIsLoggedTheRunGoesOnAndNoVersionRowIsWritten)
{
    struct Case
    {
        const char *name;
        QString contains;
    };
    // The trailing blanks limit each fault to one object: without them idx_bilder_film would also
    // match any longer index name that begins the same way.
    const Case cases[] = {
        {"index", QStringLiteral("idx_bilder_film ")},
        {"table", QStringLiteral("create table filme ")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ZFakeSchemaBackend backend(sqlFirebird);
        backend.Faults.append({c.contains, QStringLiteral("refused by the engine"), 335544351});
        EXPECT_FALSE(Run(backend));
        // The engine's message goes into the log as a line of its own, exactly once.
        EXPECT_EQ(CountLines(Log, QStringLiteral("refused by the engine")), 1);
        // The step count still reaches 72, so a table with a failed statement advances the
        // progress like any other.
        EXPECT_EQ(Steps, 72);
        // The tables after the failure were still made.
        EXPECT_TRUE(backend.Tables.contains(QStringLiteral("inquirydata")));
        EXPECT_TRUE(backend.ExecutedStartingWith(QStringLiteral("update customising")).isEmpty());
        EXPECT_TRUE(backend.ExecutedStartingWith(QStringLiteral("insert into customising")).isEmpty());
        // Checked on the stored row as well as on the statements above: neither was a version
        // statement sent nor does a row exist.
        EXPECT_FALSE(backend.VersionRow.has_value());
    }
}

TEST_F(UpdateTablesTest, FailingListOfExistingObjectsStopsTheRunWithTheError)
{
    const QString lists[] = {QStringLiteral("rdb$relations"), QStringLiteral("rdb$indices"),
                             QStringLiteral("rdb$relation_fields")};
    for (const QString &list : lists) {
        SCOPED_TRACE(list.toStdString());
        ZFakeSchemaBackend backend(sqlFirebird);
        // The column list is only asked for when a table exists already. On an empty database that
        // select would never be sent and could not fail, so userdata is put in with a single
        // column first.
        if (list == QLatin1String("rdb$relation_fields"))
            backend.Tables.insert(QStringLiteral("userdata"), {QStringLiteral("ukey")});
        backend.FailSelectContaining = list;
        // Unlike a refused create or alter, which is logged and makes the run return false, an
        // unreadable list ends the run with an exception: without it the update cannot tell what
        // is missing.
        EXPECT_THROW(Run(backend), EDatabaseError);
        EXPECT_FALSE(backend.VersionRow.has_value());
        EXPECT_TRUE(backend.ExecutedStartingWith(QStringLiteral("update customising")).isEmpty());
    }
}

TEST_F(UpdateTablesTest, FailingVersionStatementReachesTheCaller)
{
    ZFakeSchemaBackend backend(sqlFirebird);
    backend.Faults.append({QStringLiteral("update customising"), QStringLiteral("no write access"), 0});
    // The fault sits in the closing version statement, after the schema work has gone through. It
    // arrives as an exception, not as a logged line with a false result.
    EXPECT_THROW(Run(backend), EDatabaseError);
    EXPECT_FALSE(backend.VersionRow.has_value());
}

// The conversion of an old catalogue: tables first without indexes, then the indexes alone.
TEST_F(UpdateTablesTest, FirebirdSkipIndexesThenSkipTablesBuildsTheSchemaInTwoRuns)
{
    const ZSchemaFacts schema = SchemaFacts(sqlFirebird);
    ZFakeSchemaBackend backend(sqlFirebird);
    ZTableUpdateOptions tablesOnly;
    tablesOnly.SkipIndexes = true;
    ASSERT_TRUE(Run(backend, tablesOnly));
    EXPECT_EQ(backend.Tables, schema.Columns);
    EXPECT_TRUE(backend.Indexes.isEmpty());
    // The search is case-sensitive, so no line may report an index as created or as already
    // existing.
    EXPECT_EQ(CountMatching(Log, QStringLiteral("Index")), 0);
    // Leaving out the indexes is not a failure, so this partial run already writes the version
    // row.
    EXPECT_TRUE(backend.VersionRow.has_value());
    // With indexes skipped, even the list of existing ones is not read.
    for (const auto &select : backend.Selects)
        EXPECT_FALSE(select.Text.contains(QLatin1String("rdb$indices")));

    backend.Executed.clear();
    ZTableUpdateOptions indexesOnly;
    indexesOnly.SkipTables = true;
    ASSERT_TRUE(Run(backend, indexesOnly));
    EXPECT_EQ(backend.Indexes, schema.Indexes);
    EXPECT_TRUE(backend.ExecutedStartingWith(QStringLiteral("create table")).isEmpty());
    EXPECT_TRUE(backend.ExecutedStartingWith(QStringLiteral("alter table")).isEmpty());
    // The separator and name lines belong to the table part and vanish with it, which is why the
    // log's length can be calculated exactly below.
    EXPECT_EQ(CountMatching(Log, QStringLiteral("^#")), 0);
    EXPECT_EQ(CountMatching(Log, QStringLiteral("Table")), 0);
    EXPECT_EQ(CountMatching(Log, QStringLiteral("^Firebird> Index ")), schema.IndexCount);
    // Two empty lines close every table; one more follows the index lines of a table with any.
    EXPECT_EQ(Log.size(), schema.IndexCount + schema.TablesWithIndexes + 72 * 2);
    EXPECT_EQ(Log.first(), QString()); // userdata has no index: only the closing empty lines
    // Positions 0 and 1 are userdata's closing empty lines, so filme begins at 2. A created index
    // adds its result line only, not its statement: a table with three indexes takes 3 + 1 + 2 = 6
    // lines.
    EXPECT_EQ(Log[2], QStringLiteral("Firebird> Index ´idx_filme_filmtyp´ created..."));
}

// ---- MySQL ----

TEST_F(UpdateTablesTest, MySqlFreshDatabaseLogsTheGermanLinesAndWritesTheVersionRow)
{
    const ZSchemaFacts schema = SchemaFacts(sqlMySql);
    ZFakeSchemaBackend backend(sqlMySql);
    ASSERT_TRUE(Run(backend));
    EXPECT_EQ(backend.Tables, schema.Columns);
    EXPECT_EQ(backend.Indexes, schema.Indexes);
    // MySQL reads no lists; its only selects are the ANALYZE of every table with indexes.
    for (const auto &select : backend.Selects)
        EXPECT_TRUE(select.Text.startsWith(QLatin1String("analyze table `"))) << select.Text.toStdString();
    // One ANALYZE per table that has indexes. It counts among the selects because the statement
    // returns a result set.
    EXPECT_EQ(backend.Selects.size(), schema.TablesWithIndexes);
    EXPECT_TRUE(backend.VersionRow.has_value());

    // The MySQL header is a single separator of 1 + 69 = 70 characters without a name line, so the
    // create statement already follows at Log[1].
    const QString separator = QLatin1Char('#') + QString(69, QLatin1Char('-'));
    EXPECT_EQ(Log[0], separator);
    EXPECT_EQ(Log[0].size(), 70);
    EXPECT_TRUE(Log[1].startsWith(QStringLiteral("create table `userdata` (")));
    EXPECT_TRUE(Log.contains(QStringLiteral("MySQL> Tabelle ´bilder´ erzeugt...")));
    EXPECT_TRUE(Log.contains(QStringLiteral("MySQL> Index ´idx_bilder_crc32´ erzeugt...")));
    EXPECT_EQ(CountMatching(Log, QStringLiteral("^MySQL> Tabelle ´\\w+´ erzeugt\\.\\.\\.$")), 72);
    EXPECT_EQ(CountMatching(Log, QStringLiteral("^MySQL> Index ")), schema.IndexCount);
    // Nothing is reported as an added column, since the new tables already have all of them.
    EXPECT_EQ(CountMatching(Log, QStringLiteral("^MySQL> Feld ")), 0);
}

TEST_F(UpdateTablesTest, MySqlSecondRunTriesEverythingTakesTheRefusalsAsExpectedAndAddsTheMissingColumn)
{
    const ZSchemaFacts schema = SchemaFacts(sqlMySql);
    ZFakeSchemaBackend backend(sqlMySql);
    ASSERT_TRUE(Run(backend));
    // Only the column is taken away; the fake still lists idx_bilder_crc32. That is why every
    // index is refused as a duplicate further down, while just one column succeeds.
    backend.Tables[QStringLiteral("bilder")].removeAll(QStringLiteral("crc32"));
    backend.Executed.clear();

    ASSERT_TRUE(Run(backend));
    int columns = 0;
    // The sum over all tables is the number of add statements to expect, because this dialect
    // tries each column instead of reading which ones exist.
    for (const QStringList &list : schema.Columns)
        columns += static_cast<int>(list.size());
    // Every table and every column tried once; each refused but crc32 of bilder.
    EXPECT_EQ(backend.ExecutedStartingWith(QStringLiteral("create table ")).size(), 72);
    EXPECT_EQ(backend.ExecutedStartingWith(QStringLiteral("alter table ")).size(), columns);
    EXPECT_EQ(CountMatching(Log, QStringLiteral("^Table '\\w+' already exists$")), 72);
    EXPECT_EQ(CountMatching(Log, QStringLiteral("^Duplicate column name ")), columns - 1);
    EXPECT_EQ(CountMatching(Log, QStringLiteral("^Duplicate key name ")), schema.IndexCount);
    EXPECT_EQ(CountMatching(Log, QStringLiteral("^MySQL> Feld ")), 1);
    EXPECT_TRUE(Log.contains(QStringLiteral("MySQL> Feld ´crc32´ an Tabelle ´bilder´ angehängt...")));
    // An added column lands at the end of the table, so after an upgrade the order can differ from
    // the program's field order.
    EXPECT_EQ(backend.Tables[QStringLiteral("bilder")].last(), QStringLiteral("crc32"));
    // The many expected refusals do not count as failures, so the run still reaches the version
    // update.
    EXPECT_EQ(backend.ExecutedStartingWith(QStringLiteral("update customising")).size(), 1);
}

TEST_F(UpdateTablesTest, MySqlRefusalsOtherThanTheExpectedOnesAreFailures)
{
    struct Case
    {
        const char *name;
        QString contains;
        int code;
        bool ok;
    };
    // The cases come in pairs that hit the same statement with different numbers: 1050, 1060 and
    // 1061 say that the table, column or key name exists and are accepted, any other number tried
    // here is a failure. ok is both the expected result of the run and whether a version row is
    // expected.
    const Case cases[] = {
        {"table exists", QStringLiteral("create table `filme` "), 1050, true},
        {"other create error", QStringLiteral("create table `filme` "), 1064, false},
        {"duplicate column", QStringLiteral("alter table `filme` add `filmtyp` "), 1060, true},
        {"other column error", QStringLiteral("alter table `filme` add `filmtyp` "), 1118, false},
        {"duplicate key name", QStringLiteral("idx_filme_kamera`"), 1061, true},
        {"other index error", QStringLiteral("idx_filme_kamera`"), 1072, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // On an up-to-date database every statement is refused; one refusal is given another
        // number.
        ZFakeSchemaBackend backend(sqlMySql);
        ASSERT_TRUE(Run(backend));
        // The first run has written a version row; it is removed so that its presence afterwards
        // can only come from the second run.
        backend.VersionRow.reset();
        backend.Faults.append({c.contains, QStringLiteral("refused"), c.code});
        EXPECT_EQ(Run(backend), c.ok);
        EXPECT_EQ(backend.VersionRow.has_value(), c.ok);
        // The message is logged in either case. An expected refusal differs only in the result,
        // not in what the log shows.
        EXPECT_EQ(CountLines(Log, QStringLiteral("refused")), 1);
    }
}

// ---- MS SQL Server and Oracle ----

TEST_F(UpdateTablesTest, AdoAndOracleCreateIndexesBeforeTheMissingColumns)
{
    struct Case
    {
        const char *name;
        uint8_t dialect;
        QString prefix;
        QString boundTable; // as the column list is asked for
    };
    // Oracle keeps unquoted names in upper case, so the table name is bound as BILDER there, while
    // SQL Server is asked for it as the program spells it.
    const Case cases[] = {
        {"ADO", sqlMsSql, QStringLiteral("ADO> "), QStringLiteral("bilder")},
        {"Oracle", sqlOracle, QStringLiteral("Oracle> "), QStringLiteral("BILDER")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const ZSchemaFacts schema = SchemaFacts(c.dialect);
        ZFakeSchemaBackend backend(c.dialect);
        ASSERT_TRUE(Run(backend));
        EXPECT_EQ(backend.Tables, schema.Columns);
        EXPECT_EQ(backend.Indexes, schema.Indexes);
        EXPECT_TRUE(Log.contains(c.prefix + QStringLiteral("Table ´bilder´ created...")));
        EXPECT_TRUE(Log.contains(c.prefix + QStringLiteral("Index ´idx_bilder_film´ created...")));

        backend.Tables[QStringLiteral("bilder")].removeAll(QStringLiteral("crc32"));
        backend.Indexes.remove(QStringLiteral("idx_bilder_crc32"));
        // Cleared so that the search for the bound table name below sees the second run's queries
        // only.
        backend.Selects.clear();
        ASSERT_TRUE(Run(backend));
        const QString field = c.prefix + QStringLiteral("Field ´crc32´ added to table ´bilder´...");
        const qsizetype fieldLine = Log.indexOf(field);
        const qsizetype indexLine = Log.indexOf(c.prefix + QStringLiteral("Index ´idx_bilder_crc32´ created..."));
        ASSERT_GE(fieldLine, 0);
        ASSERT_GE(indexLine, 0);
        // The log keeps the order of execution, so the smaller position shows that the index was
        // handled before the column.
        EXPECT_LT(indexLine, fieldLine);
        EXPECT_EQ(CountMatching(Log, QStringLiteral("added to table")), 1);
        bool askedForBilder = false;
        // The table name may appear in any of the recorded selects, so one hit is enough.
        for (const auto &select : backend.Selects)
            if (select.Values.value(0).toString() == c.boundTable)
                askedForBilder = true;
        EXPECT_TRUE(askedForBilder);
    }
}

// ---- every dialect ----

// A catalogue whose picture names were made narrower than the program declares them gets the
// program's width, each column in its dialect's statement; a column the database holds wider
// stays as it is, and a second run has nothing to widen.
TEST_F(UpdateTablesTest, NarrowerTextColumnsAreWidenedToTheDeclaredLengthAndNeverNarrowed)
{
    struct Case
    {
        const char *name;
        uint8_t dialect;
        QStringList statements;
        QString line; // of orgnam
    };
    const Case cases[] = {
        {"Firebird", sqlFirebird,
         {QStringLiteral("alter table bilder alter column orgnam type varchar(255)"),
          QStringLiteral("alter table bilder alter column filename type varchar(1024)")},
         QStringLiteral("Firebird> Field ´orgnam´ of table ´bilder´ widened to 255 characters...")},
        {"MySQL", sqlMySql,
         {QStringLiteral("alter table `bilder` modify `orgnam` varchar(255) character set utf8mb4"),
          QStringLiteral("alter table `bilder` modify `filename` varchar(1024) character set utf8mb4")},
         QStringLiteral("MySQL> Feld ´orgnam´ der Tabelle ´bilder´ auf 255 Zeichen verbreitert...")},
        {"ADO", sqlMsSql,
         {QStringLiteral("alter table [bilder] alter column [orgnam] varchar(255)"),
          QStringLiteral("alter table [bilder] alter column [filename] varchar(1024)")},
         QStringLiteral("ADO> Field ´orgnam´ of table ´bilder´ widened to 255 characters...")},
        {"Oracle", sqlOracle,
         {QStringLiteral("alter table bilder modify orgnam varchar2(255)"),
          QStringLiteral("alter table bilder modify filename varchar2(1024)")},
         QStringLiteral("Oracle> Field ´orgnam´ of table ´bilder´ widened to 255 characters...")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ZFakeSchemaBackend backend(c.dialect);
        ASSERT_TRUE(Run(backend));
        // crc32 is declared with 8 characters; the database holds more.
        backend.Lengths[QStringLiteral("bilder")] = {
            {QStringLiteral("orgnam"), 200}, {QStringLiteral("filename"), 255}, {QStringLiteral("crc32"), 20}};
        // The expected statements contain nothing for filme, so a caption of 200 characters must
        // not lead to a widening.
        backend.Lengths[QStringLiteral("filme")] = {{QStringLiteral("caption"), 200}};
        backend.Executed.clear();

        ASSERT_TRUE(Run(backend)) << Log.join(QLatin1Char('\n')).toStdString();
        QStringList widened;
        // The two fragments cover all four dialects: MySQL and Oracle widen with modify, Firebird
        // and SQL Server with alter column. Other statements of the run, such as MySQL's attempts
        // to add columns, are left out.
        for (const auto &statement : backend.Executed)
            if (statement.Text.contains(QLatin1String(" modify ")) || statement.Text.contains(QLatin1String(" alter column ")))
                widened.append(statement.Text);
        // The lists are compared in order, so orgnam has to be widened before filename.
        EXPECT_EQ(widened, c.statements);
        EXPECT_EQ(backend.Lengths[QStringLiteral("bilder")].value(QStringLiteral("orgnam")), 255);
        EXPECT_EQ(backend.Lengths[QStringLiteral("bilder")].value(QStringLiteral("filename")), 1024);
        // 20 exceeds the declared 8, so the width stays: only a column that is shorter than
        // declared is changed.
        EXPECT_EQ(backend.Lengths[QStringLiteral("bilder")].value(QStringLiteral("crc32")), 20);
        // The statement stands in the log right before its result line.
        const qsizetype line = Log.indexOf(c.line);
        // Rejects both a missing line, which gives -1, and position 0, where Log[line - 1] would
        // be out of range.
        ASSERT_GT(line, 0) << Log.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(Log[line - 1], c.statements[0]);
        EXPECT_EQ(CountMatching(Log, QStringLiteral("widened to|verbreitert")), 2);

        backend.Executed.clear();
        ASSERT_TRUE(Run(backend));
        // The fake took over the new lengths in the run before, so the widths now match and
        // nothing is left to report.
        EXPECT_EQ(CountMatching(Log, QStringLiteral("widened to|verbreitert")), 0);
    }
}

// A widening the database refuses is a failed step: logged, the run goes on, no version row.
TEST_F(UpdateTablesTest, AWideningTheDatabaseRefusesIsLoggedAndKeepsTheVersionRow)
{
    ZFakeSchemaBackend backend(sqlFirebird);
    ASSERT_TRUE(Run(backend));
    // Removes the row of the first run, so that its absence at the end proves the failed run wrote
    // none.
    backend.VersionRow.reset();
    // Only orgnam is made too narrow, and the fault below hits exactly its statement, so the run
    // has a single failing step.
    backend.Lengths[QStringLiteral("bilder")] = {{QStringLiteral("orgnam"), 200}};
    backend.Faults.append({QStringLiteral("alter column orgnam"), QStringLiteral("refused by the engine"), 335544351});
    EXPECT_FALSE(Run(backend));
    EXPECT_EQ(CountLines(Log, QStringLiteral("refused by the engine")), 1);
    // The refused widening did not end the run: tables are still reported as existing, and the
    // step count reaches 72.
    EXPECT_TRUE(Log.contains(QStringLiteral("Table already exist.")));
    EXPECT_EQ(Steps, 72);
    EXPECT_FALSE(backend.VersionRow.has_value());
}

} // namespace update_tables_test
