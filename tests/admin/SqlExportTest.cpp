// The export of catalogue tables: dump scripts per dialect against golden files, the cut into
// files of about 1 MiB, and the direct export into the test MariaDB.
#include "CatalogueFixture.h"
#include "RequiredTool.h"
#include "GloVar.h"
#include "ShippedLanguage.h"
#include "SqlExport.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

namespace {

// Table numbers as GetTable and ZSqlExportEntry take them, counted from 1. The golden test ties
// them to the names laender and stichworte, so a change of the table order has to be followed
// here; themen is looked up by name instead.
constexpr int kLaender = 24;
constexpr int kStichworte = 57;

// A row with fixed stamps, written as the catalogue stores it, so the script is the same on
// every run.
void InsertFixedRow(ZDataBase &database, int tableIndex, const QString &key, const QString &caption,
                    const std::function<void(ZDataRecord &)> &fill = {})
{
    std::unique_ptr<ZDataRecord> record = database.GetTable(tableIndex)->CreateRecord();
    record->FieldByID(0)->SetAsString(key);
    record->FieldByID(1)->SetAsString(caption);
    // Stamps go in as stored text, from the year down to the seconds: 20261216031500 is 16.12.2026
    // 03:15:00.
    record->FieldByID(3)->LoadStorageText(QStringLiteral("20261216031500"));
    record->FieldByID(4)->LoadStorageText(QStringLiteral("20261215120000"));
    record->FieldByID(5)->SetAsString(QStringLiteral("AB"));
    record->FieldByID(6)->SetAsString(QStringLiteral("CD"));
    // Runs after the fixed fields and before the statement is built, so a caller can set further
    // fields or replace one of the values above.
    if (fill)
        fill(*record);
    const ZExecResult result =
        database.Executor().Execute(record->TableName(), record->BuildInsertStatement(sqlFirebird, ZSqlTextMode::Bound));
    // A fatal assertion in a helper leaves only the helper. The calling test runs on after a
    // refused row, so look at this message first when later counts are wrong too.
    ASSERT_TRUE(result.Ok) << result.Error.toStdString();
}

// Quotes, a backslash at the end of a key and of a text, umlauts: what the literals of each
// dialect must carry through.
void FillTwoTables(ZDataBase &database)
{
    // The first row has both kinds of quote in its caption and a short text that is nothing but
    // "A" and a backslash. In a dialect that escapes with backslashes, an undoubled one would
    // swallow the closing quote of the literal.
    InsertFixedRow(database, kLaender, QStringLiteral("0A1B2C3D4E5F60718293A4B5C6D7E8F9"),
                   QStringLiteral("Österreich \"Alpen\" l'Est"),
                   [](ZDataRecord &r) { r.FieldByID(101)->SetAsString(QStringLiteral("A\\")); });
    // Field 101 stays unset in this row, so the export also meets a column without a value.
    InsertFixedRow(database, kLaender, QStringLiteral("1A1B2C3D4E5F60718293A4B5C6D7E8F9"),
                   QStringLiteral("Straße nach C:\\"));
    // The key is 31 characters and a backslash, 32 in all like the other keys, so the trailing
    // backslash is tested without changing the key's length.
    InsertFixedRow(database, kStichworte, QStringLiteral("2A1B2C3D4E5F60718293A4B5C6D7E8F\\"),
                   QStringLiteral("Größe ä ö ü"));
}

// The whole list sorted by name, as the dialog shows it, with the given tables selected.
std::vector<ZSqlExportEntry> SortedEntries(ZDataBase &database, std::initializer_list<int> selected)
{
    // The list holds every table, numbers 1 to TableCount, with unselected ones marked false
    // rather than left out. The progress checks count on this, as the export makes a step for each
    // entry.
    std::vector<ZSqlExportEntry> entries;
    for (int i = 1; i <= ZDataBase::TableCount(); ++i)
        entries.push_back({i, std::find(selected.begin(), selected.end(), i) != selected.end()});
    // The order decides in which order tables are exported: laender comes before stichworte. The
    // rollback test needs this, because laender must be finished when stichworte fails.
    std::sort(entries.begin(), entries.end(), [&](const ZSqlExportEntry &a, const ZSqlExportEntry &b) {
        return database.GetTable(a.TableIndex)->Name() < database.GetTable(b.TableIndex)->Name();
    });
    return entries;
}

// Reads without text translation, so the CR LF line ends and the byte counts stay as written. A
// file that can't be opened gives the same empty result as an empty one; where that matters, the
// caller has to check.
QByteArray ReadAll(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

// Gives each test a fresh Firebird catalogue and a temporary folder of its own, so tests can use
// the same script name, such as restore.sql, without meeting each other's files. The program
// version is a global and is therefore put back afterwards.
class SqlExportTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Saved before the assertions below: GoogleTest calls TearDown even when SetUp fails
        // fatally, and it then needs the real value to restore.
        FSavedVersion = ProgVersion;
        ProgVersion.Major = 6;
        ProgVersion.Minor = 1;
        ProgVersion.Release = 2;
        ProgVersion.Build = 345;
        FDatabase = OpenFirebirdCatalogue(QStringLiteral("sqlexport"));
        ASSERT_NE(FDatabase, nullptr);
        ASSERT_TRUE(FDir.isValid());
    }
    void TearDown() override { ProgVersion = FSavedVersion; }

    ZProgVersion FSavedVersion;
    std::unique_ptr<ZDataBase> FDatabase;
    QTemporaryDir FDir;
};

TEST_F(SqlExportTest, ScriptOfTwoTablesMatchesTheGoldenFileOfEachDialect)
{
    FillTwoTables(*FDatabase);
    ZSqlExportOptions options;
    options.Struktur = true;
    options.DropTable = true;
    options.ExportData = true;
    const std::vector<ZSqlExportEntry> entries = SortedEntries(*FDatabase, {kLaender, kStichworte});
    const struct
    {
        uint8_t dialect;
        const char *golden;
    } cases[] = {
        {sqlFirebird, "firebird"},
        {sqlMySql, "mysql"},
        {sqlMsSql, "mssql"},
        {sqlOracle, "oracle"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.golden);
        const QString file = FDir.filePath(QStringLiteral("%1.sql").arg(QLatin1String(c.golden)));
        int steps = 0;
        QStringList tables;
        const QStringList written = WriteSqlDumpScript(
            *FDatabase, c.dialect, entries, options, file, QStringLiteral("16.12.2026 03:15:00"),
            {[&] { ++steps; }, [&](const QString &name) { tables.append(name); }});
        // Without SplitFiles the script goes to exactly the requested name, with no number added.
        EXPECT_EQ(written, QStringList{file});
        // One step per list entry, one per row.
        EXPECT_EQ(steps, ZDataBase::TableCount() + 3);
        // The second callback reports only the selected tables, in list order, while the step
        // callback also counts the unselected ones.
        EXPECT_EQ(tables, (QStringList{QStringLiteral("laender"), QStringLiteral("stichworte")}));
        const QString golden =
            QStringLiteral(ORVENA_SOURCE_DIR "/tests/admin/golden/dump_%1.sql").arg(QLatin1String(c.golden));
        const QByteArray expected = ReadAll(golden);
        // ReadAll gives nothing for a missing golden file, so this stops the test with the path
        // instead of comparing against an empty text.
        ASSERT_FALSE(expected.isEmpty()) << golden.toStdString();
        // Compares whole files byte for byte, so encoding and line ends count as well as the
        // statements.
        EXPECT_EQ(ReadAll(file).toStdString(), expected.toStdString());
    }
}

TEST_F(SqlExportTest, AnEmptyMemoAfterAFilledOneStaysEmptyInTheScript)
{
    // The rows of a table pass through one record; an empty memo must not keep the lines of the
    // row before it.
    const int topics = FDatabase->TableByName(QStringLiteral("themen"))->RegistryIndex();
    InsertFixedRow(*FDatabase, topics, QStringLiteral("0A1B2C3D4E5F60718293A4B5C6D7E8F9"), QStringLiteral("Berge"),
                   [](ZDataRecord &r) { r.FieldByID(103)->SetAsStrings({QStringLiteral("Hohe Gipfel")}); });
    // No fill function here: the memo of this row is never set, and only the export's reused
    // record could give it any text.
    InsertFixedRow(*FDatabase, topics, QStringLiteral("1A1B2C3D4E5F60718293A4B5C6D7E8F9"), QStringLiteral("Seen"));
    ZSqlExportOptions options;
    options.ExportData = true;
    const QString file = FDir.filePath(QStringLiteral("memo.sql"));
    WriteSqlDumpScript(*FDatabase, sqlFirebird, SortedEntries(*FDatabase, {topics}), options, file,
                       QStringLiteral("16.12.2026 03:15:00"), {});
    const QString script = QString::fromUtf8(ReadAll(file));
    // Lines left over from "Berge" would be written again for "Seen" and make the count 2.
    EXPECT_EQ(script.count(QStringLiteral("Hohe Gipfel")), 1) << script.toStdString();
}

TEST_F(SqlExportTest, MySqlScriptRunsOnTheServerAndKeepsEveryCharacter)
{
    ORVENA_REQUIRE_MARIADB();
    FillTwoTables(*FDatabase);
    ZSqlExportOptions options;
    options.Struktur = true;
    options.DropTable = true;
    options.ExportData = true;
    const QString file = FDir.filePath(QStringLiteral("mysql.sql"));
    WriteSqlDumpScript(*FDatabase, sqlMySql, SortedEntries(*FDatabase, {kLaender, kStichworte}), options, file,
                       QStringLiteral("16.12.2026"));
    ZMariaDbTestDatabase target;
    ASSERT_TRUE(target.Ok()) << target.Error().toStdString();
    // The script as a client feeds it: statements end with ";", "#" lines are comments.
    std::unique_ptr<ZBackend> backend = OpenMySqlDatabase(target.Params());
    // Collects lines until one ends with a semicolon. Comment and blank lines are dropped wherever
    // they stand, which works only because the texts of these rows hold no line breaks; rows with
    // such texts go through the real client further down.
    QString statement;
    for (const QString &line : QString::fromUtf8(ReadAll(file)).split(QStringLiteral("\r\n"))) {
        if (line.startsWith(QLatin1Char('#')) || line.isEmpty())
            continue;
        statement += line + QLatin1Char('\n');
        if (line.endsWith(QLatin1Char(';'))) {
            // Takes off the line feed just added and the semicolon before it: "drop table x;" and
            // its line feed become "drop table x", as the backend runs one statement without its
            // terminator.
            statement.chop(2);
            backend->Execute(statement, {});
            statement.clear();
        }
    }
    EXPECT_EQ(ReadColumn(*backend, QStringLiteral("select caption from laender order by ukey")),
              (QStringList{QStringLiteral("Österreich \"Alpen\" l'Est"), QStringLiteral("Straße nach C:\\")}));
    // The second row never got this field. QString compares null and empty as equal, so this check
    // doesn't tell NULL from an empty text; ExpectSameCells does.
    EXPECT_EQ(ReadColumn(*backend, QStringLiteral("select laenderkennzeichen from laender order by ukey")),
              (QStringList{QStringLiteral("A\\"), QString()}));
    EXPECT_EQ(ReadColumn(*backend, QStringLiteral("select ukey from stichworte")),
              QStringList{QStringLiteral("2A1B2C3D4E5F60718293A4B5C6D7E8F\\")});
}

// ---- restoring a script with the backend's own client ----

// One row of table themen for the round trip: caption and iptccode hold 50 characters at most,
// the memo beschreibung what the backend's memo column takes; none stands for NULL.
struct ZRoundTripRow
{
    const char *name;
    std::optional<QString> caption;
    std::optional<QString> iptc;
    std::optional<QString> memo;
};

// Gives U+0001 to U+001F and U+007F, 31 + 1 = 32 characters, which fits the 50 of a caption. Tab,
// line feed and carriage return are among them; NUL is not.
QString EveryControlCharacter()
{
    QString text;
    for (char16_t c = 1; c < 0x20; ++c)
        text += QChar(c);
    return text + QChar(0x7F);
}

// The longest memo is a parameter because the limit differs by backend: MariaDB's is counted in
// bytes, Firebird's in characters.
QList<ZRoundTripRow> RoundTripRows(const QString &longestMemo)
{
    const QString umlauts = QStringLiteral("äöüß ÄÖÜ");
    // Each row aims at one way a literal can break: ending too early, losing an escape, changing a
    // line end or cutting a character of several bytes. NULL and an empty memo are separate rows,
    // since a script can easily turn one into the other.
    return {
        {"quotes", QStringLiteral("l'Est \"Alpen\" '' \"\""), QStringLiteral("'"), QStringLiteral("\"a\",'b',\"\"")},
        {"backslashes", QStringLiteral("C:\\Bilder\\ \\\\ \\' \\\" \\n"), QStringLiteral("\\"), QStringLiteral("\\0\\r\\Z\\")},
        {"line breaks", QStringLiteral("Zeile 1\r\nZeile 2\rZeile 3\n"), QStringLiteral("\r\n"),
         QStringLiteral("eins\r\nzwei\r\n\r\ndrei\n")},
        {"tabs", QStringLiteral("a\tb\t"), QStringLiteral("\t"), QStringLiteral("\tx\ty")},
        {"control characters", EveryControlCharacter(), QStringLiteral("\x1A;\x08"), EveryControlCharacter() + umlauts},
        {"emoji, CJK and umlauts", QStringLiteral("😀👍🏽 中文漢字 ") + umlauts, QStringLiteral("🇩🇪"),
         QStringLiteral("😀 写真 Größe ") + umlauts},
        {"nulls", std::nullopt, std::nullopt, std::nullopt},
        {"an empty memo", QStringLiteral("leer"), std::nullopt, QString(QLatin1String(""))},
        {"statement text", QStringLiteral("x'); drop table themen; --"), QStringLiteral("#"),
         QStringLiteral("\"); delete from themen; # ';")},
        {"the longest memo", QStringLiteral("lang"), QStringLiteral("l"), longestMemo},
    };
}

// A missing value becomes an invalid QVariant, which is bound as NULL; an empty text stays a text.
QVariant Bound(const std::optional<QString> &value)
{
    return value ? QVariant(*value) : QVariant();
}

// Writes through bound parameters of the backend, past the records and the literal writer, so the
// source holds the exact characters whatever the export does with them. Works for either backend,
// as both have the table themen.
void InsertRoundTripRows(ZBackend &backend, const QList<ZRoundTripRow> &rows)
{
    int number = 0;
    for (const ZRoundTripRow &row : rows) {
        // The key is the running number padded to 32 digits, 1 becoming 31 zeros and a 1. Sorting
        // by key therefore gives the order of the list, which ExpectSameCells relies on to name
        // the rows.
        backend.Execute(QStringLiteral("insert into themen (ukey, caption, updated, created, creator, editor, "
                                       "themengruppe, iptccode, beschreibung) values (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                        {QStringLiteral("%1").arg(++number, 32, 10, QLatin1Char('0')), Bound(row.caption),
                         QStringLiteral("20261216031500"), QStringLiteral("20261215120000"), QStringLiteral("AB"),
                         QVariant(), QStringLiteral("-"), Bound(row.iptc), Bound(row.memo)});
    }
}

// Every cell of the table, row by row in key order: null, or its text.
QList<QList<std::optional<QString>>> Cells(ZBackend &backend)
{
    QList<QList<std::optional<QString>>> cells;
    backend.SelectRows(QStringLiteral("select ukey, caption, updated, created, creator, editor, themengruppe, "
                                      "iptccode, beschreibung from themen order by ukey"),
                       {}, [&](const ZResultColumns &row) {
                           QList<std::optional<QString>> line;
                           for (int i = 0; i < row.FieldCount(); ++i) {
                               const QVariant value = row.FieldValue(i);
                               // Null is kept apart from text here, because toString alone would
                               // turn both NULL and an empty text into an empty string.
                               line.append(value.isNull() ? std::nullopt : std::optional<QString>(value.toString()));
                           }
                           cells.append(line);
                           return true;
                       });
    return cells;
}

// Compares the restored table with what the source returns, not with the list, so anything the
// source column itself does to a value isn't blamed on the script. The list serves for the number
// of rows and their names.
void ExpectSameCells(ZBackend &source, ZBackend &target, const QList<ZRoundTripRow> &rows)
{
    const auto expected = Cells(source);
    const auto restored = Cells(target);
    // Both sizes are checked fatally because the loops below index all three lists with the same
    // r.
    ASSERT_EQ(expected.size(), rows.size());
    ASSERT_EQ(restored.size(), rows.size());
    // Must stay in the order of the select in Cells; the names are used only for the failure
    // messages.
    const char *columns[] = {"ukey", "caption", "updated", "created", "creator", "editor", "themengruppe", "iptccode",
                             "beschreibung"};
    for (qsizetype r = 0; r < rows.size(); ++r) {
        SCOPED_TRACE(rows[r].name);
        for (qsizetype c = 0; c < expected[r].size(); ++c) {
            SCOPED_TRACE(columns[c]);
            // Fatal, as the next step reads the restored value whenever the source has one. A
            // differing text is only noted, and the remaining cells are still compared.
            ASSERT_EQ(expected[r][c].has_value(), restored[r][c].has_value());
            if (expected[r][c]) {
                EXPECT_EQ(restored[r][c]->toStdString(), expected[r][c]->toStdString());
            }
        }
    }
}

// Runs the program with the script as its input; false, with what it said, when it failed.
bool RunClient(const QString &program, const QStringList &arguments, const QString &script, QString &output,
               const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment())
{
    QProcess client;
    client.setProcessEnvironment(environment);
    client.setStandardInputFile(script);
    // Error output is merged in, so a complaint of the client reaches the failure message and also
    // counts against the run below.
    client.setProcessChannelMode(QProcess::MergedChannels);
    client.start(program, arguments);
    // Waits at most 120000 ms, two minutes. False also comes back when the program could not be
    // started, and errorString tells the two apart.
    if (!client.waitForFinished(120000)) {
        output = program + QStringLiteral(" did not finish: ") + client.errorString();
        return false;
    }
    output = QString::fromUtf8(client.readAll());
    // Exit code 0 isn't enough: whatever the client prints counts as a failure too, so callers
    // have to pass options that keep a successful run silent.
    return client.exitStatus() == QProcess::NormalExit && client.exitCode() == 0 && output.trimmed().isEmpty();
}

// Full round trip: rows bound into one MariaDB database, dumped, fed to the real client for a
// second database, then compared cell by cell. Unlike the line reader above, the client parses the
// literals with all their line breaks and control characters.
TEST_F(SqlExportTest, AMySqlScriptRestoresEveryCellWithTheMariaDbClient)
{
    ORVENA_REQUIRE_MARIADB();
    QString client;
    ORVENA_REQUIRE_TOOL(client, "mariadb");
    ZMariaDbTestDatabase sourceServer;
    ASSERT_TRUE(sourceServer.Ok()) << sourceServer.Error().toStdString();
    std::unique_ptr<ZDataBase> source = OpenMariaDbCatalogue(sourceServer);
    ASSERT_NE(source, nullptr);
    // A text column takes 65535 bytes: emoji of four, and three of one.
    const QList<ZRoundTripRow> rows = RoundTripRows(QStringLiteral("😀").repeated(16383) + QStringLiteral("a\"\\"));
    // The longest memo fills its column to the last byte: 16383 × 4 + 3 = 65535. A single escape
    // character stored as data would no longer fit.
    InsertRoundTripRows(*source->Backend(), rows);

    ZSqlExportOptions options;
    options.Struktur = true;
    options.DropTable = true;
    options.ExportData = true;
    const int topics = source->TableByName(QStringLiteral("themen"))->RegistryIndex();
    const QString file = FDir.filePath(QStringLiteral("restore.sql"));
    WriteSqlDumpScript(*source, sqlMySql, SortedEntries(*source, {topics}), options, file, QStringLiteral("stamp"));

    ZMariaDbTestDatabase target;
    ASSERT_TRUE(target.Ok()) << target.Error().toStdString();
    const ZConnectParams &server = target.Params();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The client takes the password from this variable, so it neither asks for one nor shows it in
    // the process list.
    environment.insert(QStringLiteral("MYSQL_PWD"), server.Password);
    QString output;
    // The option --no-defaults has to come first to be accepted. It keeps option files of the
    // machine from changing the character set or other settings of the run.
    ASSERT_TRUE(RunClient(client,
                          {QStringLiteral("--no-defaults"), QStringLiteral("--host=") + server.Host,
                           QStringLiteral("--port=%1").arg(server.Port), QStringLiteral("--user=") + server.User,
                           server.Database},
                          file, output, environment))
        << output.toStdString();
    std::unique_ptr<ZBackend> restored = OpenMySqlDatabase(server);
    ExpectSameCells(*source->Backend(), *restored, rows);
}

TEST_F(SqlExportTest, AFirebirdScriptRestoresEveryCellWithIsqlIntoANewFile)
{
    QString isql;
    ORVENA_REQUIRE_TOOL(isql, "isql-fb");
    // A memo column takes 2000 characters, of up to four bytes each.
    const QList<ZRoundTripRow> rows = RoundTripRows(QStringLiteral("😀'\r\n").repeated(500));
    // The longest memo repeats four characters, an emoji, a quote, CR and LF, 500 times: 2000
    // characters, but 7 × 500 = 3500 bytes in UTF-8. A limit counted in bytes would show here.
    InsertRoundTripRows(*FDatabase->Backend(), rows);

    // DropTable stays off: the target is a new file without the table, and a plain drop would fail
    // there and end the run.
    ZSqlExportOptions options;
    options.Struktur = true;
    options.ExportData = true;
    const int topics = FDatabase->TableByName(QStringLiteral("themen"))->RegistryIndex();
    const QString file = FDir.filePath(QStringLiteral("restore.sql"));
    WriteSqlDumpScript(*FDatabase, sqlFirebird, SortedEntries(*FDatabase, {topics}), options, file,
                       QStringLiteral("stamp"));

    ZConnectParams params;
    params.Database = NewTestDatabasePath(QStringLiteral("restored"));
    params.User = QStringLiteral("SYSDBA");
    // Creates the file and closes the connection at once, so that isql has the database to itself.
    CreateFirebirdDatabase(params).reset();
    QString output;
    // With -b isql stops at the first error instead of going on with the next statement; -q leaves
    // out its greeting, which RunClient would take for a failure.
    ASSERT_TRUE(RunClient(isql, {QStringLiteral("-q"), QStringLiteral("-b"), QStringLiteral("-user"),
                                 QStringLiteral("SYSDBA"), params.Database},
                          file, output))
        << output.toStdString();
    std::unique_ptr<ZBackend> restored = OpenFirebirdDatabase(params);
    ExpectSameCells(*FDatabase->Backend(), *restored, rows);
}

TEST_F(SqlExportTest, TableOverOneMebibyteIsCutAfterRowsIntoNumberedFiles)
{
    // Umlauts make the encoded text longer than its characters: the cut counts bytes.
    const QString caption = QStringLiteral("Stichwort äöü ÄÖÜ ß %1");
    // All 6000 inserts share one transaction, committed before the export reads the table.
    ASSERT_NO_THROW(FDatabase->BeginTransaction());
    for (int i = 0; i < 6000; ++i) {
        InsertFixedRow(*FDatabase, kStichworte, QStringLiteral("%1").arg(i, 32, 10, QLatin1Char('0')),
                       caption.arg(i));
    }
    FDatabase->CommitTransaction();
    ZSqlExportOptions options;
    options.ExportData = true;
    options.SplitFiles = true;
    const QString file = FDir.filePath(QStringLiteral("export.sql"));
    const QStringList written = WriteSqlDumpScript(*FDatabase, sqlFirebird, SortedEntries(*FDatabase, {kStichworte}),
                                                   options, file, QStringLiteral("stamp"));
    // Two files need more than 1048576 bytes, about 175 for each of the 6000 rows. If the
    // statements ever get shorter than that, the row count has to grow.
    ASSERT_GE(written.size(), 2);
    int rows = 0;
    for (int i = 0; i < written.size(); ++i) {
        SCOPED_TRACE(i);
        // Numbers start at 1 and go before the extension: export1.sql, export2.sql.
        EXPECT_EQ(written[i], FDir.filePath(QStringLiteral("export%1.sql").arg(i + 1)));
        const QByteArray bytes = ReadAll(written[i]);
        // Only the first file holds the header.
        EXPECT_EQ(bytes.startsWith("-- Orvena SQL Dump\r\n"), i == 0);
        // Counted over all files, so a row lost at a cut or written on both sides of it shows in
        // the sum.
        rows += bytes.count("insert into stichworte ");
        // The last file is left out, as it ends wherever the rows do and can have any size.
        if (i + 1 < written.size()) {
            // Cut only after a whole row, once past the size: the file ends with its last line.
            EXPECT_GT(bytes.size(), 1048576);
            // The size is looked at after a row is written, so a file runs over by less than one
            // row; 1024 bytes is ample for a row of this table.
            EXPECT_LT(bytes.size(), 1048576 + 1024);
            EXPECT_TRUE(bytes.endsWith(");\r\n"));
        }
    }
    EXPECT_EQ(rows, 6000);
    // With SplitFiles the name without a number is only the pattern and must not appear on disk.
    EXPECT_FALSE(QFile::exists(file));
}

TEST_F(SqlExportTest, SmallCatalogueSplitGivesOneFileWithNumberOne)
{
    FillTwoTables(*FDatabase);
    ZSqlExportOptions options;
    options.Struktur = true;
    options.SplitFiles = true;
    const QString file = FDir.filePath(QStringLiteral("export.sql"));
    // Even a script that fits into one file gets its number, so the caller has to use the returned
    // names and not the one it passed.
    const QStringList written =
        WriteSqlDumpScript(*FDatabase, sqlMySql, SortedEntries(*FDatabase, {kLaender}), options, file, QString());
    EXPECT_EQ(written, QStringList{FDir.filePath(QStringLiteral("export1.sql"))});
    const QByteArray bytes = ReadAll(written.value(0));
    EXPECT_TRUE(bytes.contains("# Structure for table `laender`"));
    // The table has two rows, but without ExportData only its structure is written.
    EXPECT_FALSE(bytes.contains("insert into"));
}

TEST_F(SqlExportTest, UnwritableFileEndsTheExportWithItsName)
{
    const ZShippedTexts texts;
    // The folder "missing" is never created, so opening the file fails whatever rights the test
    // runs with.
    const QString file = FDir.filePath(QStringLiteral("missing/export.sql"));
    ZSqlExportOptions options;
    options.Struktur = true;
    try {
        WriteSqlDumpScript(*FDatabase, sqlFirebird, SortedEntries(*FDatabase, {kLaender}), options, file, QString());
        FAIL() << "no error";
    } catch (const std::runtime_error &error) {
        // The message must hold the full path, so the user can see which file could not be
        // written.
        EXPECT_NE(QString::fromUtf8(error.what()).indexOf(file), -1) << error.what();
    }
}

TEST(SqlExportNamesTest, SplitNamesAndDialectStatements)
{
    const struct
    {
        const char *name;
        int number;
        const char *expected;
    } names[] = {
        {"/tmp/export.sql", 1, "/tmp/export1.sql"},
        {"/tmp/export.sql", 12, "/tmp/export12.sql"},
        {"/tmp/dump", 2, "/tmp/dump2"},
        {"/tmp/a.b/dump", 3, "/tmp/a.b/dump3"},
        {"/tmp/dump.tar.sql", 1, "/tmp/dump.tar1.sql"},
    };
    // The number goes before the last dot of the file name, and a dot in a folder doesn't count:
    // /tmp/a.b/dump with 3 gives /tmp/a.b/dump3. Of two extensions only the last is split off.
    for (const auto &c : names)
        EXPECT_EQ(SplitScriptFileName(QString::fromUtf8(c.name), c.number), QString::fromUtf8(c.expected)) << c.name;

    const QString t = QStringLiteral("bilder");
    // Only the MySQL form tolerates a missing table; for the other dialects the drop expects the
    // table to be there. The quoting also differs: backticks, brackets or none.
    EXPECT_EQ(SqlExportDropStatement(sqlMySql, t), QStringLiteral("drop table if exists `bilder`"));
    EXPECT_EQ(SqlExportDropStatement(sqlMsSql, t), QStringLiteral("drop table [bilder]"));
    EXPECT_EQ(SqlExportDropStatement(sqlOracle, t), QStringLiteral("drop table bilder"));
    EXPECT_EQ(SqlExportDropStatement(sqlFirebird, t), QStringLiteral("drop table bilder"));
    EXPECT_EQ(SqlExportEmptyStatement(sqlMySql, t, false), QStringLiteral("truncate table `bilder`"));
    // Inside the table's transaction: truncate would commit at once.
    EXPECT_EQ(SqlExportEmptyStatement(sqlMySql, t, true), QStringLiteral("delete from `bilder`"));
    // Firebird has no truncate statement, so the table is emptied by delete outside a transaction
    // as well.
    EXPECT_EQ(SqlExportEmptyStatement(sqlFirebird, t, false), QStringLiteral("delete from bilder"));
    EXPECT_EQ(SqlExportComment(sqlMySql), QStringLiteral("#"));
    for (uint8_t dialect : {uint8_t(sqlFirebird), uint8_t(sqlMsSql), uint8_t(sqlOracle)})
        EXPECT_EQ(SqlExportComment(dialect), QStringLiteral("--"));
}

} // namespace

namespace {

// Quotes the name by the rules of the connected server, so a table named like one of its keywords
// can be counted too. An empty result reads as 0.
int CountRows(ZBackend &backend, const QString &table)
{
    return ReadColumn(backend, QStringLiteral("select count(*) from ") + ZField::QuoteIdentifier(backend.Dialect(), table))
        .value(0)
        .toInt();
}

TEST_F(SqlExportTest, DirectExportToMariaDbCopiesEveryTableAndCharacter)
{
    ORVENA_REQUIRE_MARIADB();
    FillTwoTables(*FDatabase);
    ZMariaDbTestDatabase server;
    ASSERT_TRUE(server.Ok()) << server.Error().toStdString();
    std::unique_ptr<ZBackend> target = OpenMySqlDatabase(server.Params());
    ZSqlExportOptions options;
    options.Struktur = true;
    options.DropTable = true;
    options.ExportData = true;
    // Starts with nothing selected and then marks every entry, which keeps the order by name.
    std::vector<ZSqlExportEntry> entries = SortedEntries(*FDatabase, {});
    for (ZSqlExportEntry &entry : entries)
        entry.Selected = true;
    int steps = 0;
    ASSERT_NO_THROW(ExportSqlToServer(*FDatabase, *target, entries, options, {[&] { ++steps; }, {}}));
    int rows = 0;
    for (int i = 1; i <= ZDataBase::TableCount(); ++i) {
        ZTable &table = *FDatabase->GetTable(i);
        SCOPED_TRACE(table.Name().toStdString());
        const int count = table.CountAll();
        rows += count;
        // Compared table by table, so rows missing in one table can't be hidden by extra rows in
        // another.
        EXPECT_EQ(CountRows(*target, table.Name()), count);
    }
    // More than the three rows of FillTwoTables: the new catalogue brings rows of its own, so the
    // loop above compared more than the two filled tables.
    EXPECT_GT(rows, 3);
    // One step for each table and one for each row, the same count as the script export makes.
    EXPECT_EQ(steps, ZDataBase::TableCount() + rows);
    EXPECT_EQ(ReadColumn(*target, QStringLiteral("select caption from laender order by ukey")),
              (QStringList{QStringLiteral("Österreich \"Alpen\" l'Est"), QStringLiteral("Straße nach C:\\")}));
    EXPECT_EQ(ReadColumn(*target, QStringLiteral("select laenderkennzeichen from laender order by ukey")),
              (QStringList{QStringLiteral("A\\"), QString()}));
    // Joining key and caption puts the key's trailing backslash in the middle of the text, where a
    // lost or doubled one shows at once.
    EXPECT_EQ(ReadColumn(*target, QStringLiteral("select concat(ukey, '|', caption) from stichworte")),
              QStringList{QStringLiteral("2A1B2C3D4E5F60718293A4B5C6D7E8F\\|Größe ä ö ü")});
    // A second run over the tables it made: the drop makes room, nothing doubles.
    ASSERT_NO_THROW(ExportSqlToServer(*FDatabase, *target, entries, options));
    // Still two rows, not four.
    EXPECT_EQ(CountRows(*target, QStringLiteral("laender")), 2);
}

TEST_F(SqlExportTest, FailedTableOfDirectExportIsRolledBackAndEarlierTablesStay)
{
    ORVENA_REQUIRE_MARIADB();
    FillTwoTables(*FDatabase);
    ZMariaDbTestDatabase server;
    ASSERT_TRUE(server.Ok()) << server.Error().toStdString();
    std::unique_ptr<ZBackend> target = OpenMySqlDatabase(server.Params());
    ZSqlExportOptions options;
    options.Struktur = true;
    const std::vector<ZSqlExportEntry> entries = SortedEntries(*FDatabase, {kLaender, kStichworte});
    // Creates both tables empty; the rows are only sent by the second export below.
    ASSERT_NO_THROW(ExportSqlToServer(*FDatabase, *target, entries, options));
    // The caption "ok" has two characters, so this row survives the change to varchar(3) that
    // follows, while the source's "Größe ä ö ü" with eleven doesn't fit.
    target->Execute(QStringLiteral("insert into stichworte (ukey, caption) values ('KEEP', 'ok')"), {});
    // Too short for the source's caption: the strict server refuses the row.
    target->Execute(QStringLiteral("alter table stichworte modify caption varchar(3)"), {});
    // Starts again from the defaults, so Struktur is off and the second run keeps the narrowed
    // column instead of creating the table anew.
    options = {};
    options.ExportData = true;
    options.EmptyTable = true;
    try {
        // Goes by name: laender is emptied, filled and committed first, then stichworte is emptied
        // and its row refused.
        ExportSqlToServer(*FDatabase, *target, entries, options);
        FAIL() << "the refused row went unnoticed";
    } catch (const ESqlExportDataError &) {
    }
    // The export has to end its failed transaction itself; an open one would also show the reads
    // below a state that isn't final.
    EXPECT_FALSE(target->InTransaction());
    EXPECT_EQ(CountRows(*target, QStringLiteral("laender")), 2);
    // Emptied inside the transaction: the rollback brings the row back, which truncate would not.
    EXPECT_EQ(ReadColumn(*target, QStringLiteral("select ukey from stichworte")), QStringList{QStringLiteral("KEEP")});
}

} // namespace
