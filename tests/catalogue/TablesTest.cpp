/*
 * Tests how tables turn column and index definitions into create statements for four SQL dialects,
 * how a table finds the record behind a reference key, and how result sets move over and own their
 * records. No server is involved: a fake database supplies the dialect, hands out registered
 * tables and answers selects by key with rows the test ordered beforehand. Tests usually build the
 * fake first and then a registry table on it, which enters itself in the fake under its index, so
 * lookups from fields and selects arrive back at that same table. The table must be destroyed
 * before the fake it points to, which the order of the local variables ensures.
 */
#include <gtest/gtest.h>

#include "MessageBoxes.h"
#include "ScriptedPrompter.h"
#include "entities/Entry.h"
#include "records/ColumnTable.h"
#include "records/Query.h"
#include "records/Records.h"
#include "records/TableRegistry.h"
#include "records/Tables.h"

#include <QMap>

namespace tables_test {

// The database as records and tables see it: a dialect, the reserved spellings that follow it,
// user-defined columns per type code, and selects by key answered from rows the test gives.
class ZFakeDataBase : public ZRecordContext
{
public:
    // One recorded call of SelectByKey, so that a test can check which table, column and key were
    // asked for, and whether a select ran at all.
    struct Select
    {
        int Table;
        QString Column;
        QString Key;
    };

    // The dialect of the open backend, which is independent of the dialect passed to
    // CreateTableSql. It may be changed after construction, because SqlDialect and the function
    // given to FNames read it at each call.
    uint8_t Dialect = sqlFirebird;
    // Keyed by type code, not by table index. A code without an entry gives an empty list, so a
    // table has no user-defined columns unless the test adds some.
    QMap<QString, QList<ZUserDataDef>> UserDefs;
    // How many rows of the key each select returns; none when the key is absent.
    QMap<QString, int> RowsOfKey;
    // Filled in call order, also for selects that return no rows.
    QList<Select> Selects;
    // Not owning: the unique_ptr returned by RegistryTable holds the table. An entry is not
    // removed when its table dies, so an index may be looked up only while that table is alive.
    QMap<int, ZTable *> Tables;

    uint8_t SqlDialect() const override { return Dialect; }
    ZStatementExecutor &Executor() override { return FExecutor; }
    const ZSpezialFields &SpezialFields() const override { return FNames; }
    QString UserShortSign() const override { return QString(); }
    bool Loading() const override { return false; }
    bool ForceUpdate() const override { return false; }
    // A fixed moment, so that nothing derived from the current time differs between runs.
    QDateTime Now() const override { return QDateTime(QDate(2024, 5, 1), QTime(8, 0)); }
    bool IsServer() const override { return false; }
    bool LockRows(int, const QString &, const QString &) override { return true; }
    // Gives nullptr for an index that no RegistryTable call has entered. A test about references
    // must therefore register the referenced table as well as the referencing one.
    ZTable *GetTable(int tableIndex) override { return Tables.value(tableIndex); }
    ZRecordSource *ReferenceSource(int tableIndex) override { return Tables.value(tableIndex); }
    std::vector<std::unique_ptr<ZDataRecord>> SelectByKey(int tableIndex, const QString &column,
                                                          const QString &key) override;
    int CountWhere(int, const QString &, const QVariantList & = {}) override { return 0; }
    QList<ZUserDataDef> UserDataDefs(const QString &typeCode) const override { return UserDefs.value(typeCode); }
    bool CanDelete(ZEntry &) override { return true; }

private:
    // Building create statements or reading references must not execute anything, so a statement
    // arriving here marks the running test as failed. ADD_FAILURE does not stop the test; the
    // caller receives a default result and goes on.
    class ZNoExecutor : public ZStatementExecutor
    {
    public:
        ZExecResult Execute(const QString &, const ZStatement &statement) override
        {
            ADD_FAILURE() << "no statement expected: " << statement.Text.toStdString();
            return {};
        }
    } FExecutor;
    // The lambda captures this and reads Dialect when called, so the reserved spellings follow a
    // later change of the dialect. It would still point to the original object if the database
    // were copied.
    ZSpezialFields FNames{[this] { return Dialect; }};
};

// An entity of any registry table: its columns come from the column table by its type code.
class ZTableEntity : public ZEntry
{
public:
    ZTableEntity(ZRecordContext *database, const QString &typeCode) : ZEntry(database, typeCode) {}
};

// The factory outlives this call inside the table, so the type code is captured by value as a
// QString. The index must belong to a table of the registry, because its declaration is
// dereferenced at once.
ZEntityFactory EntityOf(int tableIndex)
{
    const QString code = QString::fromLatin1(TableDeclOf(tableIndex)->typeCode);
    return [code](ZRecordContext *database) { return std::unique_ptr<ZDataRecord>(new ZTableEntity(database, code)); };
}

// A registry table with its index definitions, as the database object makes them.
std::unique_ptr<ZTable> RegistryTable(ZFakeDataBase &database, int tableIndex)
{
    // The table keeps working with the database it is given here, so the database has to outlive
    // the returned pointer.
    auto table = std::make_unique<ZTable>(&database, EntityOf(tableIndex), QString::fromLatin1(TableDeclOf(tableIndex)->name));
    // Indexes are added in the order of their declarations. CreateIndexSql writes them in that
    // order, and the golden texts and the comparison by position in
    // EveryRegistryIndexFitsTheIdentifierLimits depend on it.
    for (const ZIndexDecl &index : IndexDeclsOf(tableIndex)) {
        if (index.unique)
            table->AddUniqueIndex(QString::fromLatin1(index.column));
        else
            table->AddIndex(QString::fromLatin1(index.column));
    }
    // Registering a second table under the same index replaces the first entry.
    database.Tables.insert(tableIndex, table.get());
    return table;
}

std::vector<std::unique_ptr<ZDataRecord>> ZFakeDataBase::SelectByKey(int tableIndex, const QString &column,
                                                                     const QString &key)
{
    // Logged before any row is made, so that a lookup without a hit counts as a select too.
    Selects.append({tableIndex, column, key});
    std::vector<std::unique_ptr<ZDataRecord>> rows;
    // An absent key yields 0 and the loop does not run. With a count of 2 the result is two
    // separate records carrying the same key. The table must be registered as soon as the count is
    // above 0, since its factory makes the records.
    for (int i = 0; i < RowsOfKey.value(key); ++i) {
        rows.push_back(Tables.value(tableIndex)->CreateRecord());
        rows.back()->FieldByID(FieldIdUkey)->LoadStorageText(key);
    }
    return rows;
}

// Adds up characters without any line separators: the lines "ab" and "c" give 3, not 4. The create
// methods return their counts on the same basis.
int LengthOf(const QStringList &lines)
{
    int length = 0;
    for (const QString &line : lines)
        length += static_cast<int>(line.size());
    return length;
}

// ---- create statements ----

struct GoldenCase
{
    // Shown by SCOPED_TRACE, so that a failure names the table and dialect.
    const char *name;
    int table;
    // The target of the script. The reserved columns depend on it: for table 42 the golden text
    // has iadmin on Firebird but admin on the other three, and for table 41 it has isession on
    // Oracle but session elsewhere.
    uint8_t dialect;
    // Compared character by character, with single line feeds between lines and none at the end.
    // Blanks count: most table statements end in ") ;" with a blank, and a plain index has two
    // blanks after "create".
    const char *text; // the table's lines and then its index lines, each statement with ";"
};

// Written from the column definitions of the field kinds: backquotes on MySQL, brackets on
// MS SQL Server, varchar2 on Oracle, the reserved columns in the target's spelling.
const GoldenCase kGolden[] = {
    {"benutzer Firebird", 42, sqlFirebird,
     R"(create table benutzer (
  ukey varchar(32) not null,
  caption varchar(50),
  updated varchar(14) default '00000000000000' not null,
  created varchar(14) default '00000000000000' not null,
  creator varchar(12),
  editor varchar(12),
  rolle varchar(32) default '-' not null,
  kurzzeichen varchar(12),
  aktiv varchar(1) default '0' not null,
  passwort varchar(60),
  passaendern varchar(1) default '0' not null,
  iadmin varchar(1) default '0' not null,
  aktivbis varchar(8) default '00000000' not null,
  email varchar(100),
  primary key (ukey)
) ;
create unique index idx_benutzer_kurzzeichen on benutzer (kurzzeichen);
create  index idx_benutzer_rolle on benutzer (rolle);)"},
    {"benutzer MySql", 42, sqlMySql,
     R"(create table `benutzer` (
  `ukey` varchar(32) character set utf8mb4 not null,
  `caption` varchar(50) character set utf8mb4,
  `updated` varchar(14) character set utf8mb4 default '00000000000000' not null,
  `created` varchar(14) character set utf8mb4 default '00000000000000' not null,
  `creator` varchar(12) character set utf8mb4,
  `editor` varchar(12) character set utf8mb4,
  `rolle` varchar(32) character set utf8mb4 default '-' not null,
  `kurzzeichen` varchar(12) character set utf8mb4,
  `aktiv` varchar(1) character set utf8mb4 default '0' not null,
  `passwort` varchar(60) character set utf8mb4,
  `passaendern` varchar(1) character set utf8mb4 default '0' not null,
  `admin` varchar(1) character set utf8mb4 default '0' not null,
  `aktivbis` varchar(8) character set utf8mb4 default '00000000' not null,
  `email` varchar(100) character set utf8mb4,
  primary key (`ukey`)
) engine=innodb default charset=utf8mb4;
create unique index `idx_benutzer_kurzzeichen` on `benutzer` (`kurzzeichen`);
create  index `idx_benutzer_rolle` on `benutzer` (`rolle`);)"},
    {"benutzer MsSql", 42, sqlMsSql,
     R"(create table [benutzer] (
  [ukey] varchar(32) not null,
  [caption] varchar(50),
  [updated] varchar(14) default '00000000000000' not null,
  [created] varchar(14) default '00000000000000' not null,
  [creator] varchar(12),
  [editor] varchar(12),
  [rolle] varchar(32) default '-' not null,
  [kurzzeichen] varchar(12),
  [aktiv] varchar(1) default '0' not null,
  [passwort] varchar(60),
  [passaendern] varchar(1) default '0' not null,
  [admin] varchar(1) default '0' not null,
  [aktivbis] varchar(8) default '00000000' not null,
  [email] varchar(100),
  primary key ([ukey])
) ;
create unique index [idx_benutzer_kurzzeichen] on [benutzer] ([kurzzeichen]);
create  index [idx_benutzer_rolle] on [benutzer] ([rolle]);)"},
    {"benutzer Oracle", 42, sqlOracle,
     R"(create table benutzer (
  ukey varchar2(32) not null,
  caption varchar2(50),
  updated varchar2(14) default '00000000000000' not null,
  created varchar2(14) default '00000000000000' not null,
  creator varchar2(12),
  editor varchar2(12),
  rolle varchar2(32) default '-' not null,
  kurzzeichen varchar2(12),
  aktiv varchar2(1) default '0' not null,
  passwort varchar2(60),
  passaendern varchar2(1) default '0' not null,
  admin varchar2(1) default '0' not null,
  aktivbis varchar2(8) default '00000000' not null,
  email varchar2(100),
  primary key (ukey)
) ;
create unique index idx_benutzer_kurzzeichen on benutzer (kurzzeichen);
create  index idx_benutzer_rolle on benutzer (rolle);)"},
    {"sperren Firebird", 41, sqlFirebird,
     R"(create table sperren (
  ukey varchar(32) not null,
  caption varchar(50),
  updated varchar(14) default '00000000000000' not null,
  created varchar(14) default '00000000000000' not null,
  creator varchar(12),
  editor varchar(12),
  lockkey varchar(50),
  session varchar(32),
  iuser varchar(12),
  host varchar(50),
  primary key (ukey)
) ;
create unique index idx_sperren_lockkey on sperren (lockkey);)"},
    {"sperren MySql", 41, sqlMySql,
     R"(create table `sperren` (
  `ukey` varchar(32) character set utf8mb4 not null,
  `caption` varchar(50) character set utf8mb4,
  `updated` varchar(14) character set utf8mb4 default '00000000000000' not null,
  `created` varchar(14) character set utf8mb4 default '00000000000000' not null,
  `creator` varchar(12) character set utf8mb4,
  `editor` varchar(12) character set utf8mb4,
  `lockkey` varchar(50) character set utf8mb4,
  `session` varchar(32) character set utf8mb4,
  `iuser` varchar(12) character set utf8mb4,
  `host` varchar(50) character set utf8mb4,
  primary key (`ukey`)
) engine=innodb default charset=utf8mb4;
create unique index `idx_sperren_lockkey` on `sperren` (`lockkey`);)"},
    {"sperren MsSql", 41, sqlMsSql,
     R"(create table [sperren] (
  [ukey] varchar(32) not null,
  [caption] varchar(50),
  [updated] varchar(14) default '00000000000000' not null,
  [created] varchar(14) default '00000000000000' not null,
  [creator] varchar(12),
  [editor] varchar(12),
  [lockkey] varchar(50),
  [session] varchar(32),
  [iuser] varchar(12),
  [host] varchar(50),
  primary key ([ukey])
) ;
create unique index [idx_sperren_lockkey] on [sperren] ([lockkey]);)"},
    {"sperren Oracle", 41, sqlOracle,
     R"(create table sperren (
  ukey varchar2(32) not null,
  caption varchar2(50),
  updated varchar2(14) default '00000000000000' not null,
  created varchar2(14) default '00000000000000' not null,
  creator varchar2(12),
  editor varchar2(12),
  lockkey varchar2(50),
  isession varchar2(32),
  iuser varchar2(12),
  host varchar2(50),
  primary key (ukey)
) ;
create unique index idx_sperren_lockkey on sperren (lockkey);)"},
    {"chemikalien Firebird", 29, sqlFirebird,
     R"(create table chemikalien (
  ukey varchar(32) not null,
  caption varchar(50),
  updated varchar(14) default '00000000000000' not null,
  created varchar(14) default '00000000000000' not null,
  creator varchar(12),
  editor varchar(12),
  rezeptur varchar(32) default '-' not null,
  iposition integer default 0 not null,
  menge decimal(13,3) default 0.000 not null,
  einheit integer default 0 not null,
  primary key (ukey)
) ;
create  index idx_chemikalien_rezeptur on chemikalien (rezeptur);)"},
    {"chemikalien MySql", 29, sqlMySql,
     R"(create table `chemikalien` (
  `ukey` varchar(32) character set utf8mb4 not null,
  `caption` varchar(50) character set utf8mb4,
  `updated` varchar(14) character set utf8mb4 default '00000000000000' not null,
  `created` varchar(14) character set utf8mb4 default '00000000000000' not null,
  `creator` varchar(12) character set utf8mb4,
  `editor` varchar(12) character set utf8mb4,
  `rezeptur` varchar(32) character set utf8mb4 default '-' not null,
  `position` int(10) default 0 not null,
  `menge` decimal(13,3) default 0.000 not null,
  `einheit` int(10) default 0 not null,
  primary key (`ukey`)
) engine=innodb default charset=utf8mb4;
create  index `idx_chemikalien_rezeptur` on `chemikalien` (`rezeptur`);)"},
    {"chemikalien MsSql", 29, sqlMsSql,
     R"(create table [chemikalien] (
  [ukey] varchar(32) not null,
  [caption] varchar(50),
  [updated] varchar(14) default '00000000000000' not null,
  [created] varchar(14) default '00000000000000' not null,
  [creator] varchar(12),
  [editor] varchar(12),
  [rezeptur] varchar(32) default '-' not null,
  [position] int default 0 not null,
  [menge] decimal(13,3) default 0.000 not null,
  [einheit] int default 0 not null,
  primary key ([ukey])
) ;
create  index [idx_chemikalien_rezeptur] on [chemikalien] ([rezeptur]);)"},
    {"chemikalien Oracle", 29, sqlOracle,
     R"(create table chemikalien (
  ukey varchar2(32) not null,
  caption varchar2(50),
  updated varchar2(14) default '00000000000000' not null,
  created varchar2(14) default '00000000000000' not null,
  creator varchar2(12),
  editor varchar2(12),
  rezeptur varchar2(32) default '-' not null,
  position number(10) default 0 not null,
  menge number(13,3) default 0.000 not null,
  einheit number(10) default 0 not null,
  primary key (ukey)
) ;
create  index idx_chemikalien_rezeptur on chemikalien (rezeptur);)"},
};

TEST(TableCreateSql, GoldenTextsOfThreeTablesInEveryDialect)
{
    for (const GoldenCase &c : kGolden) {
        SCOPED_TRACE(c.name);
        ZFakeDataBase database; // the open backend is Firebird; scripts for the others translate
        const auto table = RegistryTable(database, c.table);
        QStringList lines;
        const int tableChars = table->CreateTableSql(c.dialect, lines, QString(), true);
        // The returned number must equal the characters appended, semicolon included and line
        // breaks excluded.
        EXPECT_EQ(tableChars, LengthOf(lines));
        QStringList indexLines;
        const int indexChars = table->CreateIndexSql(c.dialect, indexLines, QString(), true);
        EXPECT_EQ(indexChars, LengthOf(indexLines));
        // Table lines come first and index lines after them, as in the golden text. Converting to
        // std::string lets GoogleTest print a readable difference when the long texts disagree.
        EXPECT_EQ((lines + indexLines).join(QLatin1Char('\n')).toStdString(), std::string(c.text));
    }
}

// The last argument decides only about the closing semicolon. Without it the blank after the
// parenthesis remains, because it stands where MySQL has its table options: ") ;" becomes ") ".
TEST(TableCreateSql, TheLastLineWithoutSemicolon)
{
    struct Case
    {
        const char *name;
        uint8_t dialect;
        const char *last;
    };
    const Case cases[] = {
        {"Firebird", sqlFirebird, ") "},
        {"MySQL", sqlMySql, ") engine=innodb default charset=utf8mb4"},
        {"MS SQL Server", sqlMsSql, ") "},
        {"Oracle", sqlOracle, ") "},
    };
    ZFakeDataBase database;
    const auto table = RegistryTable(database, 41);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QStringList lines;
        table->CreateTableSql(c.dialect, lines, QString(), false);
        ASSERT_FALSE(lines.isEmpty());
        EXPECT_EQ(lines.last(), QLatin1String(c.last));
    }
}

// The list is an output that is extended, never cleared, so a dump can collect comments, tables
// and indexes in one list. The returned count must leave out what was there before.
TEST(TableCreateSql, AppendsToTheLinesGivenAndCountsOnlyItsOwn)
{
    ZFakeDataBase database;
    const auto table = RegistryTable(database, 42);
    QStringList lines{QStringLiteral("# Structure for table `benutzer`")};
    const int chars = table->CreateTableSql(sqlMySql, lines, QString(), true);
    EXPECT_EQ(lines.first(), QStringLiteral("# Structure for table `benutzer`"));
    // mid(1) skips the comment line given at the start. This has to be checked before the index
    // lines are appended to the same list, or they would be counted too.
    EXPECT_EQ(chars, LengthOf(lines.mid(1)));
    const int indexChars = table->CreateIndexSql(sqlMySql, lines, QString(), false);
    EXPECT_EQ(lines.last(), QStringLiteral("create  index `idx_benutzer_rolle` on `benutzer` (`rolle`)"));
    // Table 42 has two indexes, each written as one line, so the last two lines are exactly what
    // CreateIndexSql added.
    EXPECT_EQ(indexChars, static_cast<int>(lines.last().size() + lines.at(lines.size() - 2).size()));
}

// The prefix goes before the whole index name, giving old_idx_sperren_lockkey and not
// idx_old_sperren_lockkey. The two calls use different dialects on one list, which does no harm as
// only its first and last lines are examined.
TEST(TableCreateSql, ThePrefixStandsBeforeTableAndIndexNames)
{
    ZFakeDataBase database;
    const auto table = RegistryTable(database, 41);
    QStringList lines;
    table->CreateTableSql(sqlFirebird, lines, QStringLiteral("old_"), false);
    EXPECT_EQ(lines.first(), QStringLiteral("create table old_sperren ("));
    table->CreateIndexSql(sqlMySql, lines, QStringLiteral("old_"), false);
    EXPECT_EQ(lines.last(), QStringLiteral("create unique index `old_idx_sperren_lockkey` on `old_sperren` (`lockkey`)"));
}

TEST(TableCreateSql, ReservedColumnsFollowTheTargetWhateverTheOpenBackend)
{
    // A dump for Firebird written while MySQL is open must still say iadmin.
    ZFakeDataBase database;
    // The reverse of the golden test, where Firebird is open and the other dialects are targets.
    // If the spelling came from the open backend, the Firebird text below would say admin.
    database.Dialect = sqlMySql;
    const auto table = RegistryTable(database, 42);
    QStringList firebird;
    table->CreateTableSql(sqlFirebird, firebird, QString(), false);
    EXPECT_TRUE(firebird.contains(QStringLiteral("  iadmin varchar(1) default '0' not null,")));
    QStringList mysql;
    table->CreateTableSql(sqlMySql, mysql, QString(), false);
    EXPECT_TRUE(mysql.contains(QStringLiteral("  `admin` varchar(1) character set utf8mb4 default '0' not null,")));
}

TEST(TableCreateSql, MaxvalueIsQuotedForMariaDb)
{
    // MariaDB reserves maxvalue, a column of userdata and attributes.
    ZFakeDataBase database;
    for (int index : {1, 64}) {
        SCOPED_TRACE(index);
        const auto table = RegistryTable(database, index);
        QStringList lines;
        table->CreateTableSql(sqlMySql, lines, QString(), true);
        EXPECT_TRUE(lines.contains(QStringLiteral("  `maxvalue` decimal(13,3) default 0.000 not null,")))
            << lines.join(QLatin1Char('\n')).toStdString();
        // CreateTableSql appends, so the list is emptied to leave only the MS SQL Server lines for
        // the next check.
        lines.clear();
        table->CreateTableSql(sqlMsSql, lines, QString(), true);
        EXPECT_TRUE(lines.contains(QStringLiteral("  [maxvalue] decimal(13,3) default 0.000 not null,")));
    }
}

TEST(TableCreateSql, UserDefinedColumnsAreColumnsOfTheTable)
{
    ZFakeDataBase database;
    // The key is the type code of table 11. The first definition, with type 0, number 201 and
    // length 200, becomes user201 varchar(200); the second, with type 1 and number 202, becomes
    // the decimal column user202.
    database.UserDefs.insert(QStringLiteral("0500"), {{QStringLiteral("K1"), 0, 201, 200, 0}, {QStringLiteral("K2"), 1, 202, 0, 3}});
    const auto table = RegistryTable(database, 11); // personen
    QStringList lines;
    table->CreateTableSql(sqlFirebird, lines, QString(), false);
    EXPECT_TRUE(lines.contains(QStringLiteral("  user201 varchar(200),")));
    EXPECT_TRUE(lines.contains(QStringLiteral("  user202 decimal(13,3) default 0.000 not null,")));
    // The last line is the closing parenthesis, so the primary key must be the one before it. This
    // shows that the user-defined columns were put among the columns and not after the key clause.
    EXPECT_EQ(lines.at(lines.size() - 2), QStringLiteral("  primary key (ukey)"));
}

// Each of the three calls must throw and also report its error to the prompter, hence the count of
// 3. The check for an empty list shows that the dialect is rejected before a single line is
// appended, so a failed call leaves no half statement behind.
TEST(TableCreateSql, ADialectOutsideTheFourBackendsIsAnInternalError)
{
    ZScriptedPrompter prompter;
    ZFakeDataBase database;
    const auto table = RegistryTable(database, 42);
    QStringList lines;
    EXPECT_THROW(table->CreateTableSql(sqlXmlFile, lines, QString(), true), EInternalError);
    EXPECT_THROW(table->CreateIndexSql(sqlXmlFile, lines, QString(), true), EInternalError);
    EXPECT_THROW(table->IndexDefs().front()->CreateSql(7, QString()), EInternalError);
    EXPECT_TRUE(lines.isEmpty());
    EXPECT_EQ(prompter.InternalErrors().size(), 3);
}

// ---- index definitions ----

TEST(TableIndexes, NamedByTableAndColumnInDeclaredOrder)
{
    ZFakeDataBase database;
    // Built directly instead of through RegistryTable, so that the name can be odd and the indexes
    // are added by hand. Outer blanks are removed and capitals lowered before the name goes into
    // index names.
    ZTable table(&database, EntityOf(42), QStringLiteral("  Benutzer "));
    EXPECT_EQ(table.Name(), QStringLiteral("benutzer"));
    table.AddUniqueIndex(QStringLiteral("kurzzeichen"));
    table.AddIndex(QStringLiteral("rolle"));
    ASSERT_EQ(table.IndexDefs().size(), 2u);
    const ZIndexDef &first = *table.IndexDefs()[0];
    EXPECT_EQ(first.IndexName(), QStringLiteral("idx_benutzer_kurzzeichen"));
    EXPECT_EQ(first.TableName(), QStringLiteral("benutzer"));
    EXPECT_EQ(first.ColumnName(), QStringLiteral("kurzzeichen"));
    EXPECT_TRUE(first.Unique());
    EXPECT_EQ(table.IndexDefs()[1]->IndexName(), QStringLiteral("idx_benutzer_rolle"));
    EXPECT_FALSE(table.IndexDefs()[1]->Unique());
}

TEST(TableIndexes, PlainIndexDefinitionWritesTwoBlanks)
{
    // The arguments are index name, column, table, in that order: column "b" and table "a" give
    // "on a (b)". Uniqueness is an optional fourth argument and is off when left out.
    const ZIndexDef plain(QStringLiteral("idx_a_b"), QStringLiteral("b"), QStringLiteral("a"));
    EXPECT_FALSE(plain.Unique());
    EXPECT_EQ(plain.CreateSql(sqlOracle, QString()), QStringLiteral("create  index idx_a_b on a (b)"));
    const ZIndexDef unique(QStringLiteral("idx_a_b"), QStringLiteral("b"), QStringLiteral("a"), true);
    EXPECT_EQ(unique.CreateSql(sqlMsSql, QString()), QStringLiteral("create unique index [idx_a_b] on [a] ([b])"));
}

TEST(TableIndexes, EveryRegistryIndexFitsTheIdentifierLimits)
{
    // Oracle allows 30 characters in a name, Firebird 31: a longer index name fails the schema.
    ZFakeDataBase database;
    int count = 0;
    for (const ZTableDecl &decl : AllTableDecls()) {
        const auto table = RegistryTable(database, decl.index);
        const auto declared = IndexDeclsOf(decl.index);
        // Must stop the test on a mismatch, because the loop below uses one position for both
        // lists.
        ASSERT_EQ(table->IndexDefs().size(), declared.size()) << decl.name;
        for (size_t i = 0; i < declared.size(); ++i) {
            const ZIndexDef &index = *table->IndexDefs()[i];
            // Compares two ways to the name: the one the table built when the index was added and
            // the one derived from the declaration. They have to agree for code that knows only
            // the declaration.
            EXPECT_EQ(index.IndexName(), IndexName(declared[i])) << decl.name;
            // The stricter of the two limits is checked. idx_benutzer_kurzzeichen has 4 + 8 + 1 +
            // 11 = 24 characters; a prefix passed to CreateIndexSql comes on top and is not
            // covered here.
            EXPECT_LE(index.IndexName().size(), 30) << index.IndexName().toStdString();
            EXPECT_EQ(index.Unique(), declared[i].unique) << index.IndexName().toStdString();
            ++count;
        }
    }
    // Catches an index declared for a table that AllTableDecls does not contain: the loop would
    // never reach it and the count would fall short.
    EXPECT_EQ(count, static_cast<int>(AllIndexDecls().size()));
}

// ---- the table as a reference source ----

const QString kKey = QStringLiteral("0123456789ABCDEF0123456789ABCDEF");

// The lookup returns the general field owner type, so the test casts down to see the record. Type
// code 0019 shows that the table's own factory made it, in contrast to the placeholder, which has
// 0012.
TEST(TableReferences, TheRowOfTheKeyBecomesARecordOfTheTablesClass)
{
    ZFakeDataBase database;
    const auto roles = RegistryTable(database, 44);
    database.RowsOfKey.insert(kKey, 1);
    const std::unique_ptr<ZFieldOwner> found = roles->FindReferencedRecord(kKey);
    ASSERT_NE(found, nullptr);
    const auto *record = dynamic_cast<const ZDataRecord *>(found.get());
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->GetTypeCode(), QStringLiteral("0019"));
    EXPECT_EQ(record->Ukey(), kKey);
    // Exactly one select may run per lookup; the check also guards the access to the first entry
    // below.
    ASSERT_EQ(database.Selects.size(), 1);
    EXPECT_EQ(database.Selects[0].Table, 44);
    EXPECT_EQ(database.Selects[0].Column, QStringLiteral("ukey"));
    EXPECT_EQ(database.Selects[0].Key, kKey);
}

// A key found twice is treated like a key not found, instead of picking one of the rows. The two
// recorded selects show that the first miss was not remembered: the second call asked the database
// again.
TEST(TableReferences, NoneUnlessExactlyOneRowHasTheKey)
{
    ZFakeDataBase database;
    const auto roles = RegistryTable(database, 44);
    EXPECT_EQ(roles->FindReferencedRecord(kKey), nullptr); // no row
    database.RowsOfKey.insert(kKey, 2);                   // impossible by the primary key
    EXPECT_EQ(roles->FindReferencedRecord(kKey), nullptr);
    EXPECT_EQ(database.Selects.size(), 2);
}

TEST(TableReferences, AnEmptyKeyRunsNoSelect)
{
    ZFakeDataBase database;
    const auto roles = RegistryTable(database, 44);
    EXPECT_EQ(roles->FindReferencedRecord(QString()), nullptr);
    // The essential check. The fake has no rows for this key, so the nullptr above would come out
    // even if a select had been run.
    EXPECT_TRUE(database.Selects.isEmpty());
}

// Stands in where no referenced record exists. Its key "-" is the same value that reference
// columns such as rolle have as their default in the create statements, so an unset reference and
// its placeholder agree.
TEST(TableReferences, ThePlaceholderIsAPlainRecordWithoutKey)
{
    ZFakeDataBase database;
    const auto roles = RegistryTable(database, 44);
    const std::unique_ptr<ZFieldOwner> placeholder = roles->NewPlaceholderRecord();
    const auto *record = dynamic_cast<const ZDataRecord *>(placeholder.get());
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->GetTypeCode(), QStringLiteral("0012"));
    EXPECT_EQ(record->Ukey(), QStringLiteral("-"));
    EXPECT_EQ(record->DataBase(), &database);
}

// Setting a key and reading the record takes the path from the field to the table of roles and on
// to SelectByKey, which needs the one row ordered here. Both tables are registered before the user
// record is made.
TEST(TableReferences, AReferenceFieldReadsItsRecordThroughTheTable)
{
    ZFakeDataBase database;
    const auto roles = RegistryTable(database, 44);
    const auto users = RegistryTable(database, 42);
    database.RowsOfKey.insert(kKey, 1);
    const std::unique_ptr<ZDataRecord> user = users->CreateRecord();
    ZDataRecordField *role = user->GetDataRecordField(101);
    ASSERT_NE(role, nullptr);
    // Compares pointers: the field must reach the very table that was registered, not an equal
    // one.
    EXPECT_EQ(role->ReferencedTable(), roles.get());
    role->SetAsString(kKey);
    EXPECT_EQ(role->AsString(), kKey);
    EXPECT_EQ(ZDataRecordField::KeyOf(role->AsDataRecord()), kKey);
}

// ---- result sets ----

struct ResultSetTest : ::testing::Test
{
    // Must stay before Roles, whose initializer registers the table in this database. Members are
    // destroyed in reverse, so the table also goes first.
    ZFakeDataBase Database;
    std::unique_ptr<ZTable> Roles = RegistryTable(Database, 44);

    // Fills a record through LoadStorageText, the same way SelectByKey does, so it looks like a
    // row that was read and not like one edited by a user.
    std::unique_ptr<ZDataRecord> Role(const QString &key, const QString &caption)
    {
        auto record = Roles->CreateRecord();
        record->FieldByID(FieldIdUkey)->LoadStorageText(key);
        record->FieldByID(FieldIdCaption)->LoadStorageText(caption);
        return record;
    }
};

TEST_F(ResultSetTest, AnEmptySetHasNoCurrentRecord)
{
    ZResultSet set(true);
    EXPECT_EQ(set.Count(), 0);
    EXPECT_FALSE(set.First());
    EXPECT_FALSE(set.Next());
    // Count = cursor + 1 holds before the first of no records: a loop until IsLast ends at once.
    EXPECT_TRUE(set.IsLast());
    EXPECT_EQ(set.Current(), nullptr);
    EXPECT_EQ(set.GetFieldText(FieldIdCaption), QString());
}

// The cursor starts before the first record, so the loop needs no call of First; calling it
// beforehand would skip a record. With two records the cursor goes from -1 to 0 to 1, where IsLast
// holds as 2 = 1 + 1. A further Next returns false and leaves it at 1.
TEST_F(ResultSetTest, NextVisitsEveryRecordAndStaysOnTheLast)
{
    ZResultSet set(true);
    set.Add(Role(QStringLiteral("A"), QStringLiteral("Erste")));
    set.Add(Role(QStringLiteral("B"), QStringLiteral("Zweite")));
    EXPECT_EQ(set.Count(), 2);
    EXPECT_EQ(set.Current(), nullptr);
    QStringList seen;
    while (set.Next())
        seen.append(set.GetFieldText(FieldIdCaption));
    EXPECT_EQ(seen, QStringList({QStringLiteral("Erste"), QStringLiteral("Zweite")}));
    EXPECT_TRUE(set.IsLast());
    EXPECT_FALSE(set.Next());
    EXPECT_EQ(set.Current()->Ukey(), QStringLiteral("B"));
}

// First puts the cursor on the first record, while Reset puts it before the first, so Current is
// nullptr until Next is called. After First, IsLast is false because 2 is not 0 + 1.
TEST_F(ResultSetTest, FirstAndResetMoveTheCursorBack)
{
    ZResultSet set(true);
    set.Add(Role(QStringLiteral("A"), QStringLiteral("Erste")));
    set.Add(Role(QStringLiteral("B"), QStringLiteral("Zweite")));
    set.Next();
    set.Next();
    EXPECT_TRUE(set.First());
    EXPECT_EQ(set.Current()->Ukey(), QStringLiteral("A"));
    EXPECT_FALSE(set.IsLast());
    set.Reset();
    EXPECT_EQ(set.Current(), nullptr);
    EXPECT_TRUE(set.Next());
    EXPECT_EQ(set.Current()->Ukey(), QStringLiteral("A"));
}

TEST_F(ResultSetTest, FieldTextOfAnUnknownFieldIsEmpty)
{
    ZResultSet set(true);
    set.Add(Role(QStringLiteral("A"), QStringLiteral("Erste")));
    ASSERT_TRUE(set.First());
    EXPECT_EQ(set.GetFieldText(FieldIdUkey), QStringLiteral("A"));
    // Gives an empty text instead of an error, just as a set without a current record does. The
    // caller cannot tell an unknown field from an empty value by the result.
    EXPECT_EQ(set.GetFieldText(999), QString());
}

TEST_F(ResultSetTest, ASetThatDoesNotOwnItsRecordsLeavesThemToTheReader)
{
    std::unique_ptr<ZDataRecord> kept;
    {
        ZResultSet set(false);
        EXPECT_FALSE(set.OwnsRecords());
        set.Add(Role(QStringLiteral("A"), QStringLiteral("Erste")));
        ASSERT_TRUE(set.Next());
        // The reader takes over the record and must delete it. This is allowed only because the
        // set was made with false; an owning set would delete the same record again at the end of
        // this block.
        kept.reset(set.Current());
    }
    // Still alive after the set is gone: reading it would fail under a memory checker otherwise.
    EXPECT_EQ(kept->FieldByID(FieldIdCaption)->AsString(), QStringLiteral("Erste"));
}

// A select that fails after some rows: the records read so far belong to nobody yet.
class ZFailingSelectDataBase : public ZFakeDataBase
{
public:
    int RowsBeforeFailure = 2;
    // Delivers the rows through the callback and then throws, as a connection lost in the middle
    // of reading would. The answer of the callback is ignored, so the reader cannot end the select
    // early.
    int64_t RunSelect(const QString &, const ZStatement &, const std::function<bool(const ZDataRow &)> &onRow) override
    {
        struct : ZDataRow
        {
            // Each column exists and holds an empty text. An empty QString in the optional means a
            // value is present, unlike std::nullopt.
            bool ByColumnName() const override { return true; }
            std::optional<QString> ColumnText(const QString &) const override { return QString(); }
            std::optional<QString> ColumnText(int) const override { return QString(); }
        } row;
        for (int i = 0; i < RowsBeforeFailure; ++i)
            onRow(row);
        throw EDatabaseError(QStringLiteral("connection lost"));
    }
};

// Counts living instances in a variable of the test: up in the constructor, down in the
// destructor. The counter is held by reference and must outlive each record.
class ZCountedEntity : public ZTableEntity
{
public:
    ZCountedEntity(ZRecordContext *database, int &alive) : ZTableEntity(database, QStringLiteral("0044")), FAlive(alive)
    {
        ++FAlive;
    }
    ~ZCountedEntity() override { --FAlive; }

private:
    int &FAlive;
};

// Both kinds of set are tried because the second would not delete its records itself: when the
// select fails, no reader has received them yet, so SelectWhere must see to it that they are
// freed. The error itself still has to reach the caller.
TEST(ResultSetSelect, ASelectThatThrowsPartWayFreesTheRecordsItRead)
{
    for (const bool owns : {true, false}) {
        SCOPED_TRACE(owns ? "owning set" : "set that leaves its records to the reader");
        ZFailingSelectDataBase database;
        int alive = 0;
        // The counter is captured by reference, so it is declared before the table that holds this
        // factory. The table is not entered in the fake, as nothing looks it up by index.
        ZTable table(&database, [&alive](ZRecordContext *db) { return std::unique_ptr<ZDataRecord>(new ZCountedEntity(db, alive)); },
                     QStringLiteral("rollen"));
        EXPECT_THROW(table.SelectWhere(QString(), owns), EDatabaseError);
        EXPECT_EQ(alive, 0);
    }
}

} // namespace tables_test
