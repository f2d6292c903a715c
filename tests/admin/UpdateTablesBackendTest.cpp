// The table update on the real backends: an embedded Firebird file and the private MariaDB. What
// the database's own catalogue says after each run is compared with the program's schema.
#include "FirebirdTestEnv.h"
#include "GloVar.h"
#include "MariaDbTestServer.h"
#include "UpdateTables.h"
#include "database/DataBase.h"
#include "database/backends/FirebirdBackend.h"
#include "database/backends/QtSqlBackend.h"
#include "records/TableNumbers.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

#include <memory>
#include <tuple>

namespace update_tables_backend_test {

// Runs RunTableUpdate on real engines and compares what the engine's catalogue then reports with
// the schema derived from the program's own table classes. ProgramSchema builds the expected side
// from a ZDataBase that is given only a dialect; a ZCatalogueReader, made once per engine,
// supplies the actual side as sorted, lower-cased lists, so the two can be compared directly. The
// fixture holds the two scenarios, and each test only opens a database and passes it in with the
// matching reader. During a test the global ProgVersion.Text holds the value below, and
// ExpectProgramSchema expects to read exactly that back from customising.
const QString kVersion = QStringLiteral("0006000100000042");

// The first column of every row, trimmed and lower-cased.
QStringList ReadNames(ZBackend &backend, const QString &select, const QVariantList &values = {})
{
    ZDataSet &data = backend.DataSet();
    data.SetStatement(select, values);
    data.Open();
    QStringList names;
    // Firebird pads the names in its system tables with blanks and keeps unquoted ones in upper
    // case; trimming and lower-casing bring both engines to one spelling.
    for (; !data.Eof(); data.Next())
        names.append(data.FieldValue(0).toString().trimmed().toLower());
    data.Close();
    // The queries have no order by, so sorting here is what makes the result comparable with the
    // sorted lists of ZSchema.
    names.sort();
    return names;
}

// The expected side of the comparison. Column and index names are lower-cased when it is filled,
// but table names are taken as Name() returns them, so they have to be lower case already to equal
// what ReadNames yields.
struct ZSchema
{
    QStringList Tables;                 // sorted
    QMap<QString, QStringList> Columns; // sorted per table
    QStringList Indexes;                // sorted
};

ZSchema ProgramSchema(uint8_t dialect)
{
    ZDataBase database;
    database.SetSqlDialect(dialect);
    ZSchema schema;
    // Tables are numbered from 1 up to and including TableCount().
    for (int i = 1; i <= ZDataBase::TableCount(); ++i) {
        ZTable &table = *database.GetTable(i);
        schema.Tables.append(table.Name());
        const std::unique_ptr<ZDataRecord> record = table.CreateRecord();
        QStringList columns;
        for (const auto &field : record->GetFields())
            columns.append(field->ColumnName().toLower());
        columns.sort();
        schema.Columns.insert(table.Name(), columns);
        for (const auto &index : table.IndexDefs())
            schema.Indexes.append(index->IndexName().toLower());
    }
    schema.Tables.sort();
    schema.Indexes.sort();
    return schema;
}

// Counts lines, not hits: a line in which the pattern occurs twice still adds 1. The pattern may
// match anywhere in the line unless it carries its own anchors.
int CountMatching(const QStringList &log, const QString &pattern)
{
    const QRegularExpression re(pattern);
    int count = 0;
    for (const QString &line : log)
        count += re.match(line).hasMatch() ? 1 : 0;
    return count;
}

// What a backend's own catalogue lists.
struct ZCatalogueReader
{
    // Both readers fill this struct by position, so the members' order is the order of the lambdas
    // there. Tables, Indexes and Version share one type; swapping two of them would still compile
    // and compare the wrong lists.
    std::function<QStringList()> Tables;
    std::function<QStringList(const QString &table)> Columns;
    std::function<QStringList()> Indexes;
    std::function<QStringList()> Version;
    // The length in characters of a text column of bilder.
    std::function<int(const QString &column)> PictureColumnLength;
};

// Returns the first column of the first row as text. A missing row gives "<no row>", which differs
// from an empty value; where a caller converts the result with toInt() it becomes 0, so an absent
// column reads as length 0.
QString Cell(ZBackend &backend, const QString &select, const QVariantList &values)
{
    ZDataSet &data = backend.DataSet();
    data.SetStatement(select, values);
    data.Open();
    const QString value = data.Eof() ? QStringLiteral("<no row>") : data.FieldValue(0).toString();
    data.Close();
    return value;
}

// The lambdas keep a reference to the backend, so it must outlive the returned reader.
ZCatalogueReader FirebirdReader(ZBackend &backend)
{
    // The system flag is 0 for user-defined relations, which keeps the engine's own rdb$ tables
    // out of the list.
    return {
        [&backend] { return ReadNames(backend, QStringLiteral("select rdb$relation_name from rdb$relations where rdb$system_flag = 0")); },
        [&backend](const QString &table) {
            // The name is bound in upper case because that is how Firebird stores unquoted
            // identifiers; the lower-case name would find no rows.
            return ReadNames(backend, QStringLiteral("select rdb$field_name from rdb$relation_fields where rdb$relation_name = ?"),
                              {table.toUpper()});
        },
        // The primary keys' own indexes are the engine's, not the schema's.
        [&backend] {
            return ReadNames(backend, QStringLiteral("select rdb$index_name from rdb$indices where rdb$index_name not starting with 'RDB$'"));
        },
        [&backend] { return ReadNames(backend, QStringLiteral("select custdata from customising where custkey = 30000")); },
        [&backend](const QString &column) {
            // In Firebird a column's row only names its domain in rdb$field_source; the length
            // stands in rdb$fields, hence the join. The character length is read because the
            // expected widths count characters, not bytes.
            return Cell(backend, QStringLiteral("select f.rdb$character_length from rdb$relation_fields rf join rdb$fields f "
                                                "on f.rdb$field_name = rf.rdb$field_source "
                                                "where rf.rdb$relation_name = 'BILDER' and rf.rdb$field_name = ?"),
                        {column.toUpper()})
                .toInt();
        },
    };
}

ZCatalogueReader MariaDbReader(ZBackend &backend)
{
    return {
        [&backend] {
            // information_schema covers every database the user can see on the server, so each
            // query here is limited to the connection's current one.
            return ReadNames(backend, QStringLiteral("select table_name from information_schema.tables where table_schema = database()"));
        },
        [&backend](const QString &table) {
            return ReadNames(backend, QStringLiteral("select column_name from information_schema.columns "
                                                      "where table_schema = database() and table_name = ?"),
                              {table});
        },
        [&backend] {
            // statistics has one row per indexed column, so an index over two columns would appear
            // twice without distinct. Since distinct also merges equal names of different tables,
            // the comparison relies on index names being unique in the whole schema.
            return ReadNames(backend, QStringLiteral("select distinct index_name from information_schema.statistics "
                                                      "where table_schema = database() and index_name <> 'PRIMARY'"));
        },
        [&backend] { return ReadNames(backend, QStringLiteral("select custdata from customising where custkey = 30000")); },
        [&backend](const QString &column) {
            return Cell(backend, QStringLiteral("select character_maximum_length from information_schema.columns "
                                                "where table_schema = database() and table_name = 'bilder' and column_name = ?"),
                        {column})
                .toInt();
        },
    };
}

// Uses EXPECT throughout, so one run reports every difference instead of stopping at the first.
// Whole lists are compared, which means a surplus table, column or index fails just as a missing
// one does.
void ExpectProgramSchema(const ZCatalogueReader &reader, const ZSchema &schema)
{
    EXPECT_EQ(reader.Tables(), schema.Tables);
    for (const QString &table : schema.Tables)
        EXPECT_EQ(reader.Columns(table), schema.Columns.value(table)) << table.toStdString();
    EXPECT_EQ(reader.Indexes(), schema.Indexes);
    // A list with one element also demands exactly one version row: none or two would both fail.
    EXPECT_EQ(reader.Version(), QStringList{kVersion});
}

// A new, empty Firebird file; none without the engine's test folder.
std::unique_ptr<ZBackend> NewFirebirdFile(const QString &stem)
{
    if (FirebirdTestFolder().isEmpty())
        return nullptr;
    ZConnectParams params;
    params.Database = NewTestDatabasePath(stem);
    params.User = QStringLiteral("sysdba");
    return CreateFirebirdDatabase(params);
}

class UpdateTablesBackendTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // ProgVersion is global and outlives the test, so its text is saved here and put back in
        // TearDown, which GoogleTest also runs after a failed assertion in the test body.
        FSavedVersion = ProgVersion.Text;
        ProgVersion.Text = kVersion;
    }
    void TearDown() override { ProgVersion.Text = FSavedVersion; }

    // The three runs: on the empty database, again on the result, and after crc32 of bilder was
    // dropped (its index first, where the engine insists).
    void RunThreeTimes(ZBackend &backend, const ZCatalogueReader &reader, const QStringList &dropColumn,
                       const QString &fieldLine)
    {
        // The expected schema depends on the dialect alone, so it is built once and serves all
        // three comparisons.
        const ZSchema schema = ProgramSchema(backend.Dialect());
        QStringList log;
        int steps = 0;
        ASSERT_TRUE(RunTableUpdate(backend, {}, log, [&steps] { ++steps; })) << log.join(QLatin1Char('\n')).toStdString();
        // The callback comes once per table, so this number has to follow when the program gains
        // or loses a table.
        EXPECT_EQ(steps, 72);
        ExpectProgramSchema(reader, schema);

        log.clear();
        ASSERT_TRUE(RunTableUpdate(backend, {}, log)) << log.join(QLatin1Char('\n')).toStdString();
        // An engine may still log refusals for objects that exist already; the pattern matches
        // only the lines that report something made or widened.
        EXPECT_EQ(CountMatching(log, kMadeSomething), 0);
        ExpectProgramSchema(reader, schema);

        for (const QString &statement : dropColumn)
            backend.Execute(statement, {});
        // Confirms that the drop took effect. Otherwise the third run would have nothing to add
        // and the counts below would fail for a misleading reason.
        ASSERT_FALSE(reader.Columns(QStringLiteral("bilder")).contains(QStringLiteral("crc32")));
        log.clear();
        ASSERT_TRUE(RunTableUpdate(backend, {}, log)) << log.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(CountMatching(log, kMadeSomething), 2); // the column and its index
        // Of the two lines counted above exactly one may be the column's; the alternation covers
        // the German and the English wording.
        EXPECT_EQ(CountMatching(log, QStringLiteral("angehängt\\.\\.\\.$|added to table")), 1);
        EXPECT_TRUE(log.contains(fieldLine));
        ExpectProgramSchema(reader, schema);
    }

    // A catalogue made when the picture's original name held 200 characters and its file name
    // 255, with a row that fills both: the update widens the two columns, keeps the row, and
    // the wider names then go in whole.
    void WidenAnOldPictureTable(ZBackend &backend, const ZCatalogueReader &reader)
    {
        // The old table is made from the program's current create statement with just two lengths
        // replaced, so its other columns already match and the update has only the two widths to
        // change.
        ZDataBase program;
        program.SetSqlDialect(backend.Dialect());
        QStringList lines;
        program.GetTable(tBilder)->CreateTableSql(backend.Dialect(), lines, QString(), false);
        QString create = lines.join(QLatin1Char('\n'));
        // The text searched for has to match the dialect's spelling exactly: orgnam varchar(255)
        // for Firebird, `orgnam` varchar(255) character set utf8mb4 for MySQL.
        const bool mySql = backend.Dialect() == sqlMySql;
        const QString quote = mySql ? QStringLiteral("`") : QString();
        const QString charset = mySql ? QStringLiteral(" character set utf8mb4") : QString();
        for (const auto &[column, from, to] : {std::tuple{"orgnam", 255, 200}, std::tuple{"filename", 1024, 255}}) {
            const QString wide = quote + QLatin1String(column) + quote + QStringLiteral(" varchar(%1)").arg(from) + charset;
            // Without this check a changed create statement would leave replace() without effect,
            // and the table would start out with the wide columns.
            ASSERT_TRUE(create.contains(wide)) << create.toStdString();
            create.replace(wide, quote + QLatin1String(column) + quote + QStringLiteral(" varchar(%1)").arg(to) + charset);
        }
        backend.Execute(create, {});
        ASSERT_EQ(reader.PictureColumnLength(QStringLiteral("orgnam")), 200);
        ASSERT_EQ(reader.PictureColumnLength(QStringLiteral("filename")), 255);
        // 196 umlauts and 4 characters of extension fill the 200 characters exactly. In UTF-8 they
        // take 396 bytes, so the row also shows that the limit counts characters.
        const QString oldName = QString(196, QChar(0x00fc)) + QStringLiteral(".jpg");
        // 7 + 244 + 4 = 255 characters, the full old width of filename.
        const QString oldPath = QStringLiteral("Ordner/") + QString(244, QChar(0x00df)) + QStringLiteral(".jpg");
        backend.Execute(QStringLiteral("insert into bilder (ukey, orgnam, filename) values (?, ?, ?)"),
                        {QStringLiteral("0123456789ABCDEF"), oldName, oldPath});

        QStringList log;
        ASSERT_TRUE(RunTableUpdate(backend, {}, log)) << log.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(CountMatching(log, kWidened), 2) << log.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(reader.PictureColumnLength(QStringLiteral("orgnam")), 255);
        EXPECT_EQ(reader.PictureColumnLength(QStringLiteral("filename")), 1024);
        // Only bilder existed before this run, so the comparison also covers all the other tables,
        // created in the same run as the widening.
        ExpectProgramSchema(reader, ProgramSchema(backend.Dialect()));
        const QString key = QStringLiteral("0123456789ABCDEF");
        EXPECT_EQ(Cell(backend, QStringLiteral("select orgnam from bilder where ukey = ?"), {key}), oldName);
        EXPECT_EQ(Cell(backend, QStringLiteral("select filename from bilder where ukey = ?"), {key}), oldPath);

        // 251 + 4 = 255 characters for the name and 6 + 1014 + 4 = 1024 for the path: both fill
        // the new widths to the last character and exceed the old ones.
        const QString newName = QString(251, QChar(0x00e4)) + QStringLiteral(".jpg");
        const QString newPath = QStringLiteral("Reise/") + QString(1014, QChar(0x00f6)) + QStringLiteral(".jpg");
        ASSERT_EQ(newPath.size(), 1024);
        backend.Execute(QStringLiteral("update bilder set orgnam = ?, filename = ? where ukey = ?"), {newName, newPath, key});
        EXPECT_EQ(Cell(backend, QStringLiteral("select orgnam from bilder where ukey = ?"), {key}), newName);
        EXPECT_EQ(Cell(backend, QStringLiteral("select filename from bilder where ukey = ?"), {key}), newPath);

        log.clear();
        ASSERT_TRUE(RunTableUpdate(backend, {}, log)) << log.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(CountMatching(log, kWidened), 0);
    }

    // Any line that reports a table, column or index made, or a column widened.
    const QString kMadeSomething = QStringLiteral("(created|erzeugt|angehängt|verbreitert)\\.\\.\\.$|added to table|widened to");
    // Anchored at both ends and tied to bilder and the two target widths, so a widening of another
    // table or to another length is not counted. The first alternative is Firebird's English line,
    // the second MySQL's German one.
    const QString kWidened = QStringLiteral("^(Firebird> Field ´[a-z]+´ of table ´bilder´ widened to (255|1024) characters|"
                                            "MySQL> Feld ´[a-z]+´ der Tabelle ´bilder´ auf (255|1024) Zeichen verbreitert)\\.\\.\\.$");

private:
    QString FSavedVersion;
};

TEST_F(UpdateTablesBackendTest, EmbeddedFirebirdFileGetsTheSchemaKeepsItAndAddsADroppedColumn)
{
    std::unique_ptr<ZBackend> backend = NewFirebirdFile(QStringLiteral("update"));
    // A missing test folder gives a null backend, which ends the test here as a failure before the
    // pointer is used.
    ASSERT_TRUE(backend);
    RunThreeTimes(*backend, FirebirdReader(*backend),
                  {QStringLiteral("drop index idx_bilder_crc32"), QStringLiteral("alter table bilder drop crc32")},
                  QStringLiteral("Firebird> Field ´crc32´ added to table ´bilder´..."));
}

TEST_F(UpdateTablesBackendTest, MariaDbGetsTheSchemaKeepsItAndAddsADroppedColumn)
{
    ORVENA_REQUIRE_MARIADB();
    // Declared before the backend, so it is destroyed after it: the backend goes first, then the
    // database it works on.
    ZMariaDbTestDatabase database;
    ASSERT_TRUE(database.Ok()) << database.Error().toStdString();
    std::unique_ptr<ZBackend> backend = OpenMySqlDatabase(database.Params());
    // MariaDB drops the column's index with the column.
    RunThreeTimes(*backend, MariaDbReader(*backend), {QStringLiteral("alter table bilder drop crc32")},
                  QStringLiteral("MySQL> Feld ´crc32´ an Tabelle ´bilder´ angehängt..."));
}

TEST_F(UpdateTablesBackendTest, EmbeddedFirebirdFileWidensTheNarrowNameColumnsOfAnOldCatalogueAndKeepsItsRows)
{
    std::unique_ptr<ZBackend> backend = NewFirebirdFile(QStringLiteral("widen"));
    ASSERT_TRUE(backend);
    WidenAnOldPictureTable(*backend, FirebirdReader(*backend));
}

// Takes the MySQL branch of the shared scenario: quoted column names with a character set in the
// create statement, and the German alternative of kWidened in the log.
TEST_F(UpdateTablesBackendTest, MariaDbWidensTheNarrowNameColumnsOfAnOldCatalogueAndKeepsItsRows)
{
    ORVENA_REQUIRE_MARIADB();
    ZMariaDbTestDatabase database;
    ASSERT_TRUE(database.Ok()) << database.Error().toStdString();
    std::unique_ptr<ZBackend> backend = OpenMySqlDatabase(database.Params());
    WidenAnOldPictureTable(*backend, MariaDbReader(*backend));
}

} // namespace update_tables_backend_test
