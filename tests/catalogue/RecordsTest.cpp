/*
 * Checks how a catalogue record turns its fields into SQL, writes, deletes and loads itself,
 * copies, locks its row, builds fields on demand and writes XML. A test sets up a record against
 * ZFakeRecordContext, calls one operation and compares what the fake recorded (statements with
 * bound values, selects, locks) with literal expectations, so no real database takes part. The
 * fake also steers the record: its clock, user, dialect, flags and canned select answers must be
 * set before the call that uses them. Two starting states matter throughout: a record from
 * FilledBath was not read from a row, so an update writes all its fields, while one from ReadBath
 * knows its row and writes just the changed fields and the stamps. A later part gives the same
 * rows to a picture built up front and to one that builds its fields when asked, and compares the
 * two.
 */
#include <gtest/gtest.h>

#include "MessageBoxes.h"
#include "RecordFakes.h"
#include "ScriptedPrompter.h"
#include "entities/Bild.h"
#include "records/ColumnTable.h"
#include "records/TableNumbers.h"
#include "xmlWrapper.h"

#include <QFile>

namespace {

// A bath row with text that needs escaping in every dialect and a value in the reserved column.
std::unique_ptr<ZTestProzessBad> FilledBath(ZFakeRecordContext &db)
{
    // The record is made, not read, so it starts modified and an update of it names all nine
    // columns, the key in the where part. What is not set here shows its start value in the
    // statements: created has the context's clock, updated and editor are null, and prozess and
    // bad are written as '-'.
    auto record = std::make_unique<ZTestProzessBad>(&db);
    record->FieldByID(FieldIdUkey)->SetAsString(kTestKey);
    // The text is Bad's "A\" with an apostrophe, two double quotes and a backslash. Dialects with
    // single-quoted literals double the apostrophe and leave the rest alone; MySQL, with
    // double-quoted literals, puts a backslash before both double quotes and before the backslash
    // itself, and leaves the apostrophe alone.
    record->FieldByID(FieldIdCaption)->SetAsString(QStringLiteral("Bad's \"A\\\""));
    record->FieldByID(FieldIdCreator)->SetAsString(QStringLiteral("MM"));
    // Field 102 is the position, whose column is called iposition in Firebird and position in the
    // other three dialects. The 7 comes back in the literal texts and in the copy test.
    record->FieldByID(102)->SetAsInteger(7);
    return record;
}

// ---- statement texts ----

struct GoldenCase
{
    const char *Name;
    uint8_t Dialect;
    // The four texts are whole statements compared character by character, so the blanks, the line
    // breaks between assignments and the column order all count.
    const char *Insert;
    const char *Update;
    const char *Delete;
    const char *BoundInsert;
};

// Names stand bare for Firebird and Oracle, in backticks for MySQL and in square brackets for SQL
// Server. Oracle writes the position as the bare number 7 where the other three quote it. MySQL
// puts inserted and assigned values in double quotes but the key of the where part in single ones.
// A null updated is written as fourteen zeros, a null editor as NULL without quotes.
const GoldenCase kGoldenCases[] = {
    {"Firebird", sqlFirebird,
     "insert into prozessbaeder (ukey,caption,updated,created,creator,editor,prozess,iposition,bad) values "
     "('0123456789ABCDEF0123456789ABCDEF','Bad''s \"A\\\"','00000000000000','20240501080000','MM',NULL,'-','7','-')",
     "update prozessbaeder set caption = 'Bad''s \"A\\\"', \nupdated = '00000000000000', \n"
     "created = '20240501080000', \ncreator = 'MM', \neditor = NULL, \nprozess = '-', \niposition = '7', \n"
     "bad = '-' where ukey = '0123456789ABCDEF0123456789ABCDEF'",
     "delete from prozessbaeder where ukey = '0123456789ABCDEF0123456789ABCDEF'",
     "insert into prozessbaeder (ukey,caption,updated,created,creator,editor,prozess,iposition,bad) values "
     "(?,?,?,?,?,?,?,?,?)"},
    {"MySql", sqlMySql,
     "insert into `prozessbaeder` (`ukey`,`caption`,`updated`,`created`,`creator`,`editor`,`prozess`,`position`,"
     "`bad`) values (\"0123456789ABCDEF0123456789ABCDEF\",\"Bad's \\\"A\\\\\\\"\",\"00000000000000\","
     "\"20240501080000\",\"MM\",NULL,\"-\",\"7\",\"-\")",
     "update `prozessbaeder` set `caption` = \"Bad's \\\"A\\\\\\\"\", \n`updated` = \"00000000000000\", \n"
     "`created` = \"20240501080000\", \n`creator` = \"MM\", \n`editor` = NULL, \n`prozess` = \"-\", \n"
     "`position` = \"7\", \n`bad` = \"-\" where `ukey` = '0123456789ABCDEF0123456789ABCDEF'",
     "delete from `prozessbaeder` where `ukey` = '0123456789ABCDEF0123456789ABCDEF'",
     "insert into `prozessbaeder` (`ukey`,`caption`,`updated`,`created`,`creator`,`editor`,`prozess`,`position`,"
     "`bad`) values (?,?,?,?,?,?,?,?,?)"},
    {"MsSql", sqlMsSql,
     "insert into [prozessbaeder] ([ukey],[caption],[updated],[created],[creator],[editor],[prozess],[position],"
     "[bad]) values ('0123456789ABCDEF0123456789ABCDEF','Bad''s \"A\\\"','00000000000000','20240501080000','MM',"
     "NULL,'-','7','-')",
     "update [prozessbaeder] set [caption] = 'Bad''s \"A\\\"', \n[updated] = '00000000000000', \n"
     "[created] = '20240501080000', \n[creator] = 'MM', \n[editor] = NULL, \n[prozess] = '-', \n"
     "[position] = '7', \n[bad] = '-' where [ukey] = '0123456789ABCDEF0123456789ABCDEF'",
     "delete from [prozessbaeder] where [ukey] = '0123456789ABCDEF0123456789ABCDEF'",
     "insert into [prozessbaeder] ([ukey],[caption],[updated],[created],[creator],[editor],[prozess],[position],"
     "[bad]) values (?,?,?,?,?,?,?,?,?)"},
    {"Oracle", sqlOracle,
     "insert into prozessbaeder (ukey,caption,updated,created,creator,editor,prozess,position,bad) values "
     "('0123456789ABCDEF0123456789ABCDEF','Bad''s \"A\\\"','00000000000000','20240501080000','MM',NULL,'-',7,'-')",
     "update prozessbaeder set caption = 'Bad''s \"A\\\"', \nupdated = '00000000000000', \n"
     "created = '20240501080000', \ncreator = 'MM', \neditor = NULL, \nprozess = '-', \nposition = 7, \n"
     "bad = '-' where ukey = '0123456789ABCDEF0123456789ABCDEF'",
     "delete from prozessbaeder where ukey = '0123456789ABCDEF0123456789ABCDEF'",
     "insert into prozessbaeder (ukey,caption,updated,created,creator,editor,prozess,position,bad) values "
     "(?,?,?,?,?,?,?,?,?)"},
};

// The fixture holds no state; it is there to hand a GoldenCase to the test body, which makes its
// own context and record for each case.
class RecordStatementTexts : public ::testing::TestWithParam<GoldenCase> {};

TEST_P(RecordStatementTexts, LiteralAndBoundFormsOfTheOpenDialect)
{
    const GoldenCase &c = GetParam();
    ZFakeRecordContext db;
    db.Dialect = c.Dialect;
    const auto record = FilledBath(db);

    QString insert;
    // False leaves off the closing semicolon, and the empty last argument puts nothing in front of
    // the table name. The test for another backend passes the opposite for both.
    record->BuildInsertSql(c.Dialect, false, insert, QString());
    EXPECT_EQ(insert, QString::fromUtf8(c.Insert));
    // The dump scripts make the head once per table and add each row's literals to it.
    QString pieced = record->InsertHead(c.Dialect, QString());
    // The literals are added to the text passed in, and the closing parenthesis is left to the
    // caller, hence the one in the comparison. The pieced text must equal the one from
    // BuildInsertSql, so that both paths agree on quoting and column order.
    record->AppendInsertLiterals(c.Dialect, pieced);
    EXPECT_EQ(pieced + QLatin1Char(')'), insert);
    QString update;
    // Update and delete are given no dialect and go by that of the context, which is why
    // db.Dialect was set to the dialect of the case. The insert builders are told theirs by the
    // caller.
    record->BuildUpdateSql(update);
    EXPECT_EQ(update, QString::fromUtf8(c.Update));
    EXPECT_EQ(record->BuildDeleteStatement(ZSqlTextMode::Literal).Text, QString::fromUtf8(c.Delete));
    EXPECT_TRUE(record->BuildDeleteStatement(ZSqlTextMode::Literal).Values.isEmpty());

    const ZStatement bound = record->BuildInsertStatement(c.Dialect, ZSqlTextMode::Bound);
    EXPECT_EQ(bound.Text, QString::fromUtf8(c.BoundInsert));
    // The bound form puts no value into the text; the values travel beside it, in field order.
    EXPECT_FALSE(bound.Text.contains(kTestKey));
    // A fatal check, because the loop below indexes Values by field number and must not run past a
    // shorter list.
    ASSERT_EQ(bound.Values.size(), record->Fields().Count());
    for (int i = 0; i < record->Fields().Count(); ++i)
        EXPECT_EQ(bound.Values.at(i), record->Fields().GetField(i)->AsBindValue()) << "field " << i;
}

// GoogleTest builds the test names from this text and accepts just letters, digits and
// underscores, without duplicates. A new entry in the table needs a Name that keeps to this.
INSTANTIATE_TEST_SUITE_P(AllDialects, RecordStatementTexts, ::testing::ValuesIn(kGoldenCases),
                         [](const auto &info) { return std::string(info.param.Name); });

// The key is field 0 and is not assigned, so the set values stand one place ahead of their fields:
// field 1 is value 0 and field 8 is value 7. The key takes the last place, value 8, for the
// question mark of the where part, which brings the count back to nine.
TEST(RecordStatements, BoundUpdateSetsEveryFieldButTheKeyAndBindsTheKeyLast)
{
    ZFakeRecordContext db;
    db.Dialect = sqlMySql;
    const auto record = FilledBath(db);
    const ZStatement update = record->BuildUpdateStatement(ZSqlTextMode::Bound);
    EXPECT_EQ(update.Text, QStringLiteral("update `prozessbaeder` set `caption` = ?, \n`updated` = ?, \n"
                                          "`created` = ?, \n`creator` = ?, \n`editor` = ?, \n`prozess` = ?, \n"
                                          "`position` = ?, \n`bad` = ? where `ukey` = ?"));
    ASSERT_EQ(update.Values.size(), record->Fields().Count());
    for (int i = 1; i < record->Fields().Count(); ++i)
        EXPECT_EQ(update.Values.at(i - 1), record->Fields().GetField(i)->AsBindValue()) << "field " << i;
    EXPECT_EQ(update.Values.last(), QVariant(kTestKey));

    const ZStatement remove = record->BuildDeleteStatement(ZSqlTextMode::Bound);
    EXPECT_EQ(remove.Text, QStringLiteral("delete from `prozessbaeder` where `ukey` = ?"));
    EXPECT_EQ(remove.Values, QVariantList{QVariant(kTestKey)});
}

TEST(RecordStatements, InsertForAnotherBackendSpellsTheReservedColumnThere)
{
    // A Firebird catalogue exported to MySQL: the field is called iposition here, position there.
    ZFakeRecordContext db;
    // The context keeps its default dialect, Firebird, so the field itself answers iposition. The
    // insert has to take the column name from the dialect it is passed instead, or the exported
    // statement would name a column the target table does not have.
    const auto record = FilledBath(db);
    ASSERT_EQ(record->FieldByID(102)->ColumnName(), QStringLiteral("iposition"));

    QString mysql;
    record->BuildInsertSql(sqlMySql, true, mysql, QStringLiteral("orvena."));
    // The last argument goes unquoted and unchanged before the quoted table name, so the caller
    // supplies the dot. The true passed as second argument adds the semicolon checked below.
    EXPECT_TRUE(mysql.startsWith(QStringLiteral("insert into orvena.`prozessbaeder` (`ukey`,")));
    EXPECT_TRUE(mysql.contains(QStringLiteral(",`position`,")));
    EXPECT_FALSE(mysql.contains(QStringLiteral("iposition")));
    EXPECT_TRUE(mysql.endsWith(QStringLiteral(",\"7\",\"-\");")));

    QString oracle;
    record->BuildInsertSql(sqlOracle, false, oracle, QString());
    EXPECT_TRUE(oracle.contains(QStringLiteral(",position,")));
    // The bare number of Oracle appears although the record belongs to a Firebird context: the
    // form of the literals follows the requested dialect just as the column names do.
    EXPECT_TRUE(oracle.endsWith(QStringLiteral(",7,'-')")));
}

TEST(RecordStatements, ADialectOutsideTheFourIsAnInternalError)
{
    ZScriptedPrompter prompter;
    ZFakeRecordContext db;
    const auto record = FilledBath(db);
    // The first two calls get the wrong dialect as an argument, the other three find it in the
    // context. They throw before a statement reaches the fake, and together they leave the five
    // messages counted at the end with the prompter.
    EXPECT_THROW(record->BuildInsertStatement(sqlXmlFile, ZSqlTextMode::Bound), EInternalError);
    EXPECT_THROW(record->BuildInsertStatement(9, ZSqlTextMode::Literal), EInternalError);
    db.Dialect = sqlXmlFile;
    EXPECT_THROW(record->BuildUpdateStatement(ZSqlTextMode::Bound), EInternalError);
    EXPECT_THROW(record->BuildDeleteStatement(ZSqlTextMode::Literal), EInternalError);
    EXPECT_THROW(record->InsertRecord(), EInternalError);
    EXPECT_TRUE(db.Statements.isEmpty());
    EXPECT_EQ(prompter.InternalErrors().size(), 5);
}

// ---- layout ----

TEST(RecordLayout, APlainRecordHasTheSixBaseFieldsAndStartsModified)
{
    ZFakeRecordContext db;
    ZDataRecord record(&db);
    EXPECT_EQ(record.GetTypeCode(), QStringLiteral("0012"));
    EXPECT_EQ(record.TableDecl(), nullptr);
    EXPECT_TRUE(record.TableName().isEmpty());

    // Id 2 is not used, so id and place in the list part ways after the caption: id 3 is at index
    // 2 and id 6 at index 5. GetField and the bound values count by place, FieldByID goes by id.
    const QList<uint32_t> ids = {0, 1, 3, 4, 5, 6};
    ASSERT_EQ(record.Fields().Count(), ids.size());
    for (int i = 0; i < ids.size(); ++i)
        EXPECT_EQ(record.Fields().GetField(i)->Id(), ids.at(i));
    EXPECT_NE(dynamic_cast<ZNotNullStringField *>(record.FieldByID(0)), nullptr);
    EXPECT_EQ(record.GetStringField(0)->MaxLength(), 32);
    EXPECT_EQ(record.GetStringField(1)->MaxLength(), 50);
    EXPECT_EQ(record.GetStringField(5)->MaxLength(), 12);
    EXPECT_EQ(record.GetStringField(6)->MaxLength(), 12);
    EXPECT_NE(record.GetDateTimeField(3), nullptr);
    EXPECT_TRUE(record.FieldByID(3)->IsNull());
    // The creation stamp comes from the context's clock, not from the machine's, so the expected
    // value is fixed. The updated stamp starts out null.
    EXPECT_EQ(record.FieldByID(4)->AsDateTime(), db.Clock);
    EXPECT_TRUE(record.Modified());
    EXPECT_FALSE(record.IsCopy());
}

TEST(RecordLayout, AnAddedIdThatExistsAddsNothingAndGettersAnswerOnlyTheirKind)
{
    ZFakeRecordContext db;
    ZDataRecord record(&db);
    ZIntegerField *number = record.AddIntegerField(101, QStringLiteral("nummer"));
    ASSERT_NE(number, nullptr);
    // The id alone decides, whatever the kind or the column name of the new field. The null result
    // tells the caller that nothing was added, and the first field keeps its name, so the count
    // stays at six base fields plus one.
    EXPECT_EQ(record.AddStringField(101, QStringLiteral("andere"), 10), nullptr);
    EXPECT_EQ(record.AddBooleanField(1, QStringLiteral("caption")), nullptr);
    EXPECT_EQ(record.Fields().Count(), 7);
    EXPECT_EQ(record.FieldByID(101)->ColumnName(), QStringLiteral("nummer"));

    EXPECT_EQ(record.GetIntegerField(101), number);
    // A getter answers null both for a field of another kind and for an id that is not there, so
    // its result has to be tested before use.
    EXPECT_EQ(record.GetStringField(101), nullptr);
    EXPECT_EQ(record.GetFloatField(101), nullptr);
    EXPECT_EQ(record.GetIntegerField(102), nullptr);
    // A not-null string is a string.
    EXPECT_NE(record.GetStringField(0), nullptr);

    // The rect with id 110 is added before the float with id 105. The base fields fill the places
    // 0 to 5 and id 101 place 6, so sorting by id must put 105 at 7 and 110 at 8.
    ZRectField *rect = record.AddRectField(110, QStringLiteral("clip"), &record);
    ZFloatField *amount = record.AddFloatField(105, QStringLiteral("menge"), 2);
    ASSERT_NE(rect, nullptr);
    ASSERT_NE(amount, nullptr);
    EXPECT_EQ(amount->Decimals(), 2);
    // Kept in ascending id order whatever the order of adding.
    EXPECT_EQ(record.Fields().GetField(7)->Id(), 105u);
    EXPECT_EQ(record.Fields().GetField(8)->Id(), 110u);
}

// Two null keys must not count as equal; otherwise two records that have no row yet would pass for
// the same row. A null pointer is a legal argument and matches nothing.
TEST(RecordLayout, IsSameComparesKeysAndNeverMatchesAMissingOne)
{
    ZFakeRecordContext db;
    ZDataRecord a(&db);
    ZDataRecord b(&db);
    EXPECT_FALSE(ZDataRecord::IsSame(&a, &b)); // both without key
    a.FieldByID(0)->SetAsString(kTestKey);
    EXPECT_FALSE(ZDataRecord::IsSame(&a, &b));
    EXPECT_FALSE(ZDataRecord::IsSame(&a, nullptr));
    b.FieldByID(0)->SetAsString(kTestKey);
    EXPECT_TRUE(ZDataRecord::IsSame(&a, &b));
    b.FieldByID(0)->SetAsString(QStringLiteral("FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF"));
    EXPECT_FALSE(ZDataRecord::IsSame(&a, &b));
}

TEST(RecordLayout, AValidRecordOrReferenceIsOneWithAKey)
{
    ZFakeRecordContext db;
    ZDataRecord record(&db);
    for (bool (*check)(const ZDataRecord *) : {IsValidRecord, IsValidRef}) {
        // The first round leaves the key set, so it has to be cleared here before the second
        // function gets the same null-key check.
        record.FieldByID(FieldIdUkey)->Clear();
        EXPECT_FALSE(check(nullptr));
        EXPECT_FALSE(check(&record)) << "a record whose key is null";
        record.FieldByID(FieldIdUkey)->SetAsString(kTestKey);
        EXPECT_TRUE(check(&record));
    }
}

TEST(RecordLayout, MakeFileDataKeepsTheOrderOfItsFourNumbers)
{
    EXPECT_EQ(MakeFileData(1, 1024, 2048, 7), (ZFileData{1, 1024, 2048, 7}));
    ZFakeRecordContext db;
    ZDataRecord record(&db);
    ZFileDataField *locator = record.AddFileDataField(168, QStringLiteral("pixfile"));
    ASSERT_NE(locator, nullptr);
    // Four different numbers, so that two swapped places would show in the text.
    locator->SetAsFileData(MakeFileData(2, 10, 20, 30));
    EXPECT_EQ(locator->AsStorageText(), QStringLiteral("2,10,20,30"));
}

// ---- writing and stamps ----

TEST(RecordWriting, InsertStampsTheCreatorClearsUpdatedAndRunsTheBoundStatement)
{
    ZFakeRecordContext db;
    // The record carries the creator MM, and further down gets an updated stamp of 2001. Both
    // differ from what the insert must leave behind, so the checks can tell a stamped field from
    // an untouched one.
    db.User = QStringLiteral("JK");
    auto record = FilledBath(db);
    record->FieldByID(FieldIdUpdated)->SetAsDateTime(QDateTime(QDate(2001, 2, 3), QTime(4, 5, 6)));

    record->InsertRecord();
    EXPECT_EQ(record->FieldByID(FieldIdCreator)->AsString(), QStringLiteral("JK"));
    EXPECT_TRUE(record->FieldByID(FieldIdUpdated)->IsNull());
    EXPECT_FALSE(record->Modified());
    ASSERT_EQ(db.Statements.size(), 1);
    // The statement is built again after the insert for the comparison. That works because the
    // bound text holds no values, so the stamps set by the insert do not alter it.
    EXPECT_EQ(db.Statements.first().Text, record->BuildInsertStatement(sqlFirebird, ZSqlTextMode::Bound).Text);
    // The creator has id 5 but stands at place 4, since the ids before it are 0, 1, 3 and 4. The
    // value in the statement shows that the stamp was set before the values were collected, not
    // after.
    EXPECT_EQ(db.Statements.first().Values.at(4), QVariant(QStringLiteral("JK")));
}

TEST(RecordWriting, InsertBeforeAnyLoginLeavesTheCreatorEmpty)
{
    ZFakeRecordContext db;
    // FilledBath has set the creator to MM, so a null afterwards means that the insert overwrote
    // it with the missing user and did not just leave it alone.
    db.User.clear();
    auto record = FilledBath(db);
    record->InsertRecord();
    EXPECT_TRUE(record->FieldByID(FieldIdCreator)->IsNull());
    EXPECT_TRUE(db.Statements.first().Values.at(4).isNull());
}

TEST(RecordWriting, InsertWhileLoadingKeepsTheStampsTheRowCarries)
{
    // Old catalogues are converted row by row this way.
    ZFakeRecordContext db;
    // With this flag the insert neither sets the creator nor clears updated. The context's user is
    // MM, so the creator OLD below would be lost if the stamping still ran.
    db.LoadingFlag = true;
    auto record = FilledBath(db);
    const QDateTime updated(QDate(2001, 2, 3), QTime(4, 5, 6));
    record->FieldByID(FieldIdUpdated)->SetAsDateTime(updated);
    record->FieldByID(FieldIdCreator)->SetAsString(QStringLiteral("OLD"));

    record->InsertRecord();
    EXPECT_EQ(record->FieldByID(FieldIdCreator)->AsString(), QStringLiteral("OLD"));
    EXPECT_EQ(record->FieldByID(FieldIdUpdated)->AsDateTime(), updated);
    EXPECT_EQ(db.Statements.size(), 1);
}

// A write needs three things, and each record here lacks one of them: the plain one has no table,
// the second no key, the third no database. The error has to come before a statement is run and
// before the modified flag is cleared.
TEST(RecordWriting, InsertAndDeleteNeedATableAndAKey)
{
    ZScriptedPrompter prompter;
    ZFakeRecordContext db;
    ZDataRecord plain(&db); // "0012" has no table
    plain.FieldByID(0)->SetAsString(kTestKey);
    EXPECT_THROW(plain.InsertRecord(), EInternalError);
    EXPECT_THROW(plain.UpdateRecord(), EInternalError);
    EXPECT_THROW(plain.DeleteRecord(), EInternalError);

    ZTestProzessBad keyless(&db);
    EXPECT_THROW(keyless.InsertRecord(), EInternalError);
    EXPECT_THROW(keyless.DeleteRecord(), EInternalError);

    ZTestProzessBad detached(nullptr);
    detached.FieldByID(0)->SetAsString(kTestKey);
    EXPECT_THROW(detached.InsertRecord(), EInternalError);

    EXPECT_TRUE(db.Statements.isEmpty());
    EXPECT_TRUE(keyless.Modified());
}

TEST(RecordWriting, UpdateWritesAFreshRecordOnceAndStampsTheEditor)
{
    ZFakeRecordContext db;
    auto record = FilledBath(db);
    // The clock moves on after the record was made, so the updated stamp can be told from the
    // created one. It is bound as the text 20240602093015, year down to second without separators.
    db.Clock = QDateTime(QDate(2024, 6, 2), QTime(9, 30, 15));

    record->UpdateRecord();
    ASSERT_EQ(db.Statements.size(), 1);
    EXPECT_EQ(record->FieldByID(FieldIdEditor)->AsString(), QStringLiteral("MM"));
    EXPECT_EQ(record->FieldByID(FieldIdUpdated)->AsDateTime(), db.Clock);
    EXPECT_TRUE(db.Statements.first().Values.contains(QVariant(QStringLiteral("20240602093015"))));
    EXPECT_FALSE(record->Modified());

    // Nothing changed since: nothing is written.
    record->UpdateRecord();
    EXPECT_EQ(db.Statements.size(), 1);

    // FilledBath set 7, so 8 is a real change and sets the modified flag again, which lets the
    // third update through.
    record->FieldByID(102)->SetAsInteger(8);
    EXPECT_TRUE(record->Modified());
    record->UpdateRecord();
    EXPECT_EQ(db.Statements.size(), 2);
}

TEST(RecordWriting, SaveAnywayWritesAnUnchangedRecordOnce)
{
    ZFakeRecordContext db;
    auto record = FilledBath(db);
    record->UpdateRecord();
    // The flag is good for one write. The second update runs because of it and resets it, so the
    // third finds neither a change nor the flag and the count stays at two.
    record->SetSaveAnyway(true);
    record->UpdateRecord();
    EXPECT_EQ(db.Statements.size(), 2);
    EXPECT_FALSE(record->SaveAnyway());
    record->UpdateRecord();
    EXPECT_EQ(db.Statements.size(), 2);
}

TEST(RecordWriting, ForceUpdateWritesUnchangedRecordsWithoutStamping)
{
    ZFakeRecordContext db;
    auto record = FilledBath(db);
    record->UpdateRecord();
    const QString editor = record->FieldByID(FieldIdEditor)->AsString();
    const QDateTime updated = record->FieldByID(FieldIdUpdated)->AsDateTime();

    // User and clock are changed along with the flag, so a stamp set by mistake would differ from
    // the values kept above. The flag lasts, unlike SaveAnyway: both updates write, which makes
    // three statements with the first.
    db.ForceUpdateFlag = true;
    db.User = QStringLiteral("REORG");
    db.Clock = db.Clock.addDays(3);
    record->UpdateRecord();
    record->UpdateRecord();
    EXPECT_EQ(db.Statements.size(), 3);
    EXPECT_EQ(record->FieldByID(FieldIdEditor)->AsString(), editor);
    EXPECT_EQ(record->FieldByID(FieldIdUpdated)->AsDateTime(), updated);
}

TEST(RecordWriting, ABackendErrorReachesTheCallerAndTheRecordStaysModified)
{
    ZFakeRecordContext db;
    auto record = FilledBath(db);
    // The fake fails the next statement with this text. The try block is used in place of
    // EXPECT_THROW because the backend's message must reach the caller word for word.
    db.FailNext = QStringLiteral("violation of PRIMARY or UNIQUE KEY constraint");
    try {
        record->InsertRecord();
        FAIL() << "the insert reported success";
    } catch (const EDatabaseError &error) {
        EXPECT_STREQ(error.what(), "violation of PRIMARY or UNIQUE KEY constraint");
    }
    EXPECT_TRUE(record->Modified());

    // Modified and SaveAnyway may be reset only once the statement has succeeded. If they were
    // cleared earlier, a retry after a lock time-out would find nothing to write and the change
    // would be lost without a message.
    record->SetSaveAnyway(true);
    db.FailNext = QStringLiteral("lock time-out");
    EXPECT_THROW(record->UpdateRecord(), EDatabaseError);
    EXPECT_TRUE(record->Modified());
    EXPECT_TRUE(record->SaveAnyway());
}

// The database writes the trace line of each statement it runs (tested on the real backends);
// the record gives it the name the line carries.
TEST(RecordWriting, EachStatementIsTracedUnderItsTable)
{
    ZFakeRecordContext db;
    auto record = FilledBath(db);
    record->InsertRecord();
    // The insert has cleared the modified flag, and the delete runs all the same: unlike the
    // update it does not depend on a change.
    record->DeleteRecord();

    ASSERT_EQ(db.Statements.size(), 2);
    EXPECT_EQ(db.TraceNames, QStringList({QStringLiteral("prozessbaeder"), QStringLiteral("prozessbaeder")}));
    EXPECT_TRUE(db.Statements.at(0).Text.startsWith(QStringLiteral("insert into prozessbaeder (")));
    EXPECT_EQ(db.Statements.at(1).Text, QStringLiteral("delete from prozessbaeder where ukey = ?"));
}

// ---- deleting ----

// A row of attrobjgroups that records its own delete.
class ZTestAttrObjGroup : public ZEntry
{
public:
    // The type code 0055 leads to the table attrobjgroups, as the delete statements checked in the
    // next test show.
    explicit ZTestAttrObjGroup(ZRecordContext *database) : ZEntry(database, QStringLiteral("0055")) {}
};

TEST(RecordDeleting, AnEntityWithAttributesTakesItsAttributeGroupsAlong)
{
    ZFakeRecordContext db;
    // The answer is the same for every select the fake receives: two new group records with a key
    // each, handed over to the caller. The keys are loaded as storage texts, as a read from the
    // database would do it.
    db.SelectAnswer = [&db](const ZFakeRecordContext::Select &) {
        std::vector<std::unique_ptr<ZDataRecord>> groups;
        for (const char *key : {"AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA", "BBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBB"}) {
            auto group = std::make_unique<ZTestAttrObjGroup>(&db);
            group->FieldByID(0)->LoadStorageText(QString::fromLatin1(key));
            groups.push_back(std::move(group));
        }
        return groups;
    };
    ZTestBad bath(&db); // baths carry attributes
    bath.FieldByID(0)->SetAsString(kTestKey);
    bath.DeleteRecord();

    // A single select shows that the groups are not asked for groups of their own. The select
    // looks in table 69 for rows whose column objekt holds the key of the bath.
    ASSERT_EQ(db.Selects.size(), 1);
    EXPECT_EQ(db.Selects.first().Table, 69);
    EXPECT_EQ(db.Selects.first().Column, QStringLiteral("objekt"));
    EXPECT_EQ(db.Selects.first().Key, kTestKey);
    ASSERT_EQ(db.Statements.size(), 3);
    // The row of the entity goes first, then its groups in the order the select returned them.
    // Each group is deleted by its own statement with its own key, so one bath and two groups make
    // three.
    EXPECT_EQ(db.Statements.at(0).Text, QStringLiteral("delete from baeder where ukey = ?"));
    EXPECT_EQ(db.Statements.at(1).Text, QStringLiteral("delete from attrobjgroups where ukey = ?"));
    EXPECT_EQ(db.Statements.at(1).Values.first(), QVariant(QStringLiteral("AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA")));
    EXPECT_EQ(db.Statements.at(2).Values.first(), QVariant(QStringLiteral("BBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBB")));
    EXPECT_FALSE(bath.Modified());
}

TEST(RecordDeleting, AnEntityWithoutAttributesSelectsNoGroups)
{
    ZFakeRecordContext db;
    auto record = FilledBath(db);
    record->DeleteRecord();
    EXPECT_TRUE(db.Selects.isEmpty());
    EXPECT_EQ(db.Statements.size(), 1);
}

TEST(RecordDeleting, EveryExplorerNodeOfTheKeyGoesOthersStay)
{
    // The record is not handed the explorer: having made the fake is enough for DeleteRecord to
    // find it. It therefore has to exist before the delete and outlive it.
    ZFakeExplorer explorer;
    ExplorerNodeData rootData;
    ZExplorerNode *root = explorer.Add(nullptr, rootData);
    ExplorerNodeData own;
    own.Key = kTestKey;
    ZExplorerNode *first = explorer.Add(root, own);
    explorer.Add(first, own); // a static node below it carries its key too
    ExplorerNodeData other;
    other.Key = QStringLiteral("FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF");
    explorer.Add(root, other);
    explorer.Add(root, own);
    ASSERT_EQ(explorer.CountNodes(), 5);

    ZFakeRecordContext db;
    auto record = FilledBath(db);
    record->DeleteRecord();
    EXPECT_EQ(explorer.FindNodeByKey(kTestKey), nullptr);
    // Of the five nodes, three carry the key: two below the root and one nested in the first of
    // them. The root and the node with the other key remain.
    EXPECT_EQ(explorer.CountNodes(), 2);
    EXPECT_NE(explorer.FindNodeByKey(other.Key), nullptr);
}

// ---- loading ----

TEST(RecordLoading, AServerRowIsReadByColumnNameAndLeavesTheRecordUnchanged)
{
    ZFakeRecordContext db;
    ZTestProzessBad record(&db);
    // A fatal check of the starting state, without which the unmodified state after the load would
    // prove nothing.
    ASSERT_TRUE(record.Modified()); // from its creation
    int hooks = 0;
    // Loading must not call the change hook, or the code hanging on it would take each row read
    // for an edit.
    record.FieldByID(102)->OnAfterChange() = [&hooks](ZField *) { ++hooks; };

    ZFakeRow row;
    // Columns are found by name, under the name of the context's dialect, hence iposition. The
    // empty text for editor has to arrive as null, which is checked below.
    row.Named = {{"ukey", kTestKey},
                 {"caption", "Entwickler"},
                 {"updated", "20240102030405"},
                 {"created", "20231231235959"},
                 {"creator", "AB"},
                 {"editor", ""},
                 {"prozess", "-"},
                 {"iposition", "3"},
                 {"bad", "-"}};
    record.LoadFromDataSet(row);
    EXPECT_FALSE(record.Modified());
    EXPECT_EQ(hooks, 0);
    EXPECT_EQ(record.Ukey(), kTestKey);
    EXPECT_EQ(record.FieldByID(1)->AsString(), QStringLiteral("Entwickler"));
    EXPECT_EQ(record.FieldByID(3)->AsDateTime(), QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5)));
    EXPECT_EQ(record.FieldByID(5)->AsString(), QStringLiteral("AB"));
    EXPECT_TRUE(record.FieldByID(6)->IsNull());
    EXPECT_EQ(record.FieldByID(102)->AsInteger(), 3);

    // Not modified, so an update right after loading writes nothing.
    record.UpdateRecord();
    EXPECT_TRUE(db.Statements.isEmpty());
}

TEST(RecordLoading, AColumnMissingFromTheRowIsAnError)
{
    ZFakeRecordContext db;
    ZTestProzessBad record(&db);
    ZFakeRow row;
    // The fields are taken in their own order, so the load stops at updated, the third one,
    // although six more columns are missing as well. The message names that first gap.
    row.Named = {{"ukey", kTestKey}, {"caption", "x"}};
    try {
        record.LoadFromDataSet(row);
        FAIL() << "a row without the column loaded";
    } catch (const EDatabaseError &error) {
        EXPECT_STREQ(error.what(), "Field 'updated' not found");
    }
}

TEST(RecordLoading, AnOldFileRowIsReadByPosition)
{
    ZFakeRecordContext db;
    ZTestProzessBad record(&db);
    ZFakeRow row;
    // Without names the texts are assigned by place in field order: the 12 at index 7 goes to the
    // position, and index 3 is the created stamp.
    row.ByName = false;
    row.Positional = {kTestKey, "Bad 1", "00000000000000", "20200101000000", "", "", "-", "12", "-"};
    record.LoadFromDataSet(row);
    EXPECT_EQ(record.Ukey(), kTestKey);
    EXPECT_EQ(record.FieldByID(102)->AsInteger(), 12);
    EXPECT_EQ(record.FieldByID(4)->AsDateTime(), QDateTime(QDate(2020, 1, 1), QTime(0, 0)));

    // Eight texts for nine fields: a short row is an error and does not leave the last field
    // quietly empty.
    row.Positional.removeLast();
    EXPECT_THROW(record.LoadFromDataSet(row), EDatabaseError);
}

// ---- copying ----

TEST(RecordCopying, CopyFromMakesANewRowWithThePrefixedCaption)
{
    ZRecordTexts texts;
    ZFakeRecordContext db;
    auto source = FilledBath(db);
    source->FieldByID(FieldIdCaption)->SetAsString(QStringLiteral("Fixierbad"));
    source->FieldByID(FieldIdEditor)->SetAsString(QStringLiteral("ED"));
    source->FieldByID(FieldIdUpdated)->SetAsDateTime(QDateTime(QDate(2020, 1, 1), QTime(1, 1)));

    // The clock moves on before the copy is made, so a created stamp carried over from the source
    // would show. The key and the other stamps belong to the old row and have to be null, while
    // the position 7 is content and comes along.
    db.Clock = QDateTime(QDate(2024, 7, 7), QTime(7, 7, 7));
    ZTestProzessBad copy(&db);
    copy.CopyFrom(source.get());
    EXPECT_TRUE(copy.FieldByID(FieldIdUkey)->IsNull());
    EXPECT_EQ(copy.FieldByID(FieldIdCaption)->AsString(), QStringLiteral("Kopie von Fixierbad"));
    EXPECT_EQ(copy.FieldByID(FieldIdCreated)->AsDateTime(), db.Clock);
    EXPECT_TRUE(copy.FieldByID(FieldIdCreator)->IsNull());
    EXPECT_TRUE(copy.FieldByID(FieldIdEditor)->IsNull());
    EXPECT_TRUE(copy.FieldByID(FieldIdUpdated)->IsNull());
    EXPECT_EQ(copy.FieldByID(102)->AsInteger(), 7);
    EXPECT_TRUE(copy.IsCopy());
    EXPECT_TRUE(copy.Modified());
    // The source is untouched.
    EXPECT_EQ(source->Ukey(), kTestKey);
}

TEST(RecordCopying, CopyFromNoneOrAnotherClassChangesNothing)
{
    ZRecordTexts texts;
    ZFakeRecordContext db;
    ZTestBad other(&db);
    other.FieldByID(FieldIdCaption)->SetAsString(QStringLiteral("Entwickler"));
    auto record = FilledBath(db);
    // The literal insert text contains the value of each field, so comparing it before and after
    // covers the whole record at once.
    const QString before = record->BuildInsertStatement(sqlFirebird, ZSqlTextMode::Literal).Text;

    record->CopyFrom(&other);
    record->CopyFrom(nullptr);
    EXPECT_EQ(record->BuildInsertStatement(sqlFirebird, ZSqlTextMode::Literal).Text, before);
    EXPECT_FALSE(record->IsCopy());
}

// ---- locks ----

TEST(RecordLocks, ALocalDatabaseOrARecordWithoutKeyLocksNothing)
{
    ZFakeRecordContext db;
    // The three lock calls answer true on a local database without asking for a lock, so callers
    // can go ahead without telling the two kinds of database apart.
    db.Server = false;
    ZTestBad bath(&db);
    bath.FieldByID(0)->SetAsString(kTestKey);
    EXPECT_TRUE(bath.LockWithReferences());
    EXPECT_TRUE(bath.LockForEdit());
    EXPECT_TRUE(bath.LockReferencingRows());

    db.Server = true;
    // Here the server is on, so it is the missing key alone that makes the lock succeed with
    // nothing to do.
    ZTestBad keyless(&db);
    EXPECT_TRUE(keyless.LockWithReferences());
    EXPECT_TRUE(db.Locks.isEmpty());
    EXPECT_TRUE(db.Statements.isEmpty());
}

TEST(RecordLocks, EditLocksTheRowReferencesLockTheReferringRowsToo)
{
    ZFakeRecordContext db;
    ZTestBad bath(&db);
    bath.FieldByID(0)->SetAsString(kTestKey);

    EXPECT_TRUE(bath.LockForEdit());
    ASSERT_EQ(db.Locks.size(), 1);
    // Table 27 is the bath's own, locked by its key column. The referring rows in table 31 are
    // locked by the column that holds the bath's key, so the same key serves for both locks.
    EXPECT_EQ(db.Locks.first().Table, 27);
    EXPECT_EQ(db.Locks.first().Column, QStringLiteral("ukey"));
    EXPECT_EQ(db.Locks.first().Key, kTestKey);

    // Process baths refer to baths through their column bad.
    db.Locks.clear();
    EXPECT_TRUE(bath.LockWithReferences());
    ASSERT_EQ(db.Locks.size(), 2);
    EXPECT_EQ(db.Locks.at(1).Table, 31);
    EXPECT_EQ(db.Locks.at(1).Column, QStringLiteral("bad"));
    EXPECT_EQ(db.Locks.at(1).Key, kTestKey);
}

TEST(RecordLocks, TheFirstFailingLockEndsTheWalk)
{
    ZFakeRecordContext db;
    ZTestBad bath(&db);
    bath.FieldByID(0)->SetAsString(kTestKey);

    // The fake refuses locks on the tables listed here but still records the attempt, so one entry
    // means that the walk ended with the first lock and two that it got to the second.
    db.LockFailsOn = {27};
    EXPECT_FALSE(bath.LockWithReferences());
    EXPECT_EQ(db.Locks.size(), 1); // the referring rows were not tried

    // The row itself is locked, the rows that refer to it are not: the lock fails as a whole.
    db.Locks.clear();
    db.LockFailsOn = {31};
    EXPECT_FALSE(bath.LockWithReferences());
    EXPECT_EQ(db.Locks.size(), 2);
}

// A read record writes back only what this session changed; locked, it takes the row's newer
// values for every field it left alone.
std::unique_ptr<ZTestProzessBad> ReadBath(ZFakeRecordContext &db, const QString &caption, const QString &position)
{
    auto record = std::make_unique<ZTestProzessBad>(&db);
    ZFakeRow row;
    row.ByName = false;
    // Nine texts in field order: key, caption, updated, created, creator, editor, prozess,
    // position and bad. The fourteen zeros and the empty text are the null forms of updated and
    // editor.
    row.Positional = {kTestKey, caption, "00000000000000", "20200101000000", "MM", "", "-", position, "-"};
    record->LoadFromDataSet(row);
    return record;
}

TEST(RecordStaleRows, ASaveWritesTheChangedFieldsAndTheStampsOnly)
{
    ZFakeRecordContext db;
    db.Dialect = sqlMySql;
    auto record = ReadBath(db, QStringLiteral("Bad 1"), QStringLiteral("12"));
    record->FieldByID(102)->SetAsInteger(20);
    // Position was changed by the caller; updated and editor are added by the update itself. The
    // set list follows the field order, not the order of the changes, and the key makes the fourth
    // value.
    record->UpdateRecord();
    ASSERT_EQ(db.Statements.size(), 1);
    EXPECT_EQ(db.Statements.first().Text,
              QStringLiteral("update `prozessbaeder` set `updated` = ?, \n`editor` = ?, \n`position` = ? where `ukey` = ?"));
    EXPECT_EQ(db.Statements.first().Values,
              QVariantList({record->FieldByID(FieldIdUpdated)->AsBindValue(), QVariant(QStringLiteral("MM")),
                            record->FieldByID(102)->AsBindValue(), QVariant(kTestKey)}));

    // The reorganisation writes every field.
    db.Statements.clear();
    db.ForceUpdateFlag = true;
    // This record is freshly read and has no change at all, yet the flag makes the update write.
    // Eight assigned values and the key give nine, the number of fields.
    ReadBath(db, QStringLiteral("Bad 1"), QStringLiteral("12"))->UpdateRecord();
    ASSERT_EQ(db.Statements.size(), 1);
    EXPECT_EQ(db.Statements.first().Values.size(), record->Fields().Count());
}

TEST(RecordStaleRows, AFieldSavedOnceIsSavedAgainWhenItGoesBackToTheReadValue)
{
    // 12 -> 20 saved, then back to 12: the row holds 20 now, so the second save must write 12.
    ZFakeRecordContext db;
    db.Dialect = sqlMySql;
    auto record = ReadBath(db, QStringLiteral("Bad 1"), QStringLiteral("12"));
    record->FieldByID(102)->SetAsInteger(20);
    record->UpdateRecord();
    record->FieldByID(102)->SetAsInteger(12);
    record->UpdateRecord();
    ASSERT_EQ(db.Statements.size(), 2);
    EXPECT_TRUE(db.Statements.last().Text.contains(QStringLiteral("`position` = ?")));
    EXPECT_TRUE(db.Statements.last().Values.contains(record->FieldByID(102)->AsBindValue()));
    EXPECT_FALSE(db.Statements.last().Text.contains(QStringLiteral("`caption`"))) << "a field never written stays out";

    // A copy knows what the original wrote; a fresh read forgets it.
    auto copy = std::make_unique<ZTestProzessBad>(&db);
    // The position in the copy is 12, the same as in the row first read. It gets into the set list
    // only because CopyFieldTexts also carries over that the original once wrote this column.
    copy->CopyFieldTexts(*record);
    copy->FieldByID(FieldIdEditor)->SetAsString(QStringLiteral("XY"));
    copy->UpdateRecord();
    EXPECT_TRUE(db.Statements.last().Text.contains(QStringLiteral("`position` = ?")));
    db.Statements.clear();
    auto again = ReadBath(db, QStringLiteral("Bad 1"), QStringLiteral("12"));
    // Nothing was changed in this record, so without the flag the update would write nothing and
    // there would be no statement to look at.
    again->SetSaveAnyway(true);
    again->UpdateRecord();
    ASSERT_EQ(db.Statements.size(), 1);
    EXPECT_FALSE(db.Statements.first().Text.contains(QStringLiteral("`position`")));
}

TEST(RecordStaleRows, FieldsAddedAfterTheColumnsLoadAndCountAsChangedOnlyWhenChanged)
{
    // The columns fill the storage the record reserved; a field added afterwards, built by the
    // record or handed over, lives elsewhere and must load and compare as the others do.
    ZFakeRecordContext db;
    db.Dialect = sqlMySql;
    ZTestProzessBad record(&db);
    // Two ways of adding a field after the table's nine columns: handing over a finished object
    // and having the record build one. They take the places 9 and 10 of the list.
    ASSERT_NE(record.AddField(std::make_unique<ZIntegerField>(&record, QStringLiteral("anzahl"), 150u)), nullptr);
    ASSERT_NE(record.AddMemoField(151, QStringLiteral("notiz")), nullptr);
    ZFakeRow row;
    row.ByName = false;
    // Eleven texts: the last two, 5 and a,b, go to the added fields by their place. Only the
    // second is changed below, so anzahl must stay out of the set list.
    row.Positional = {kTestKey, "Bad 1", "00000000000000", "20200101000000", "MM", "", "-", "12", "-", "5", "a,b"};
    record.LoadFromDataSet(row);
    EXPECT_EQ(record.FieldByID(150)->AsInteger(), 5);
    EXPECT_EQ(record.FieldByID(151)->AsStorageText(), QStringLiteral("a,b"));

    record.FieldByID(151)->SetAsString(QStringLiteral("c"));
    record.UpdateRecord();
    ASSERT_EQ(db.Statements.size(), 1);
    EXPECT_EQ(db.Statements.first().Text,
              QStringLiteral("update `prozessbaeder` set `updated` = ?, \n`editor` = ?, \n`notiz` = ? where `ukey` = ?"));
}

TEST(RecordStaleRows, ARecordThatTakesRowAfterRowLoadsANullNumberAsNull)
{
    // A listing or an export reads every row into one record: a null column must not leave the
    // number of the row before behind.
    ZFakeRecordContext db;
    db.Dialect = sqlMySql;
    ZTestProzessBad record(&db);
    record.AddInt64Field(150, QStringLiteral("gross"));
    record.AddFloatField(151, QStringLiteral("wert"), 2);
    ZFakeRow row;
    row.ByName = false;
    // The number 9000000000 does not fit into 32 bits, so it shows that the field is read at full
    // width. The three numbers stand at the places 7, 9 and 10, where the second row has empty
    // texts.
    row.Positional = {kTestKey, "Bad 1", "00000000000000", "20200101000000", "MM", "", "-", "12", "-", "9000000000", "2.500"};
    record.LoadFromDataSet(row);
    ASSERT_EQ(record.FieldByID(102)->AsInteger(), 12);
    ASSERT_EQ(record.FieldByID(150)->AsInt64(), 9000000000LL);
    ASSERT_EQ(record.FieldByID(151)->AsFloat(), 2.5);
    row.Positional = {kTestKey, "Bad 2", "00000000000000", "20200101000000", "MM", "", "-", "", "-", "", ""};
    record.LoadFromDataSet(row);
    for (const uint32_t id : {102u, 150u, 151u}) {
        SCOPED_TRACE(id);
        EXPECT_TRUE(record.FieldByID(id)->IsNull());
        // The null check alone would not notice an old number still stored behind the null flag,
        // so the value is asked for as well and must be 0.
        EXPECT_EQ(record.FieldByID(id)->AsInt64(), 0);
    }
    EXPECT_FALSE(record.Modified());
}

// A read bath with a lines field (151) behind its columns, its position 12 and its notes "a,b".
std::unique_ptr<ZTestProzessBad> ReadBathWithNotes(ZFakeRecordContext &db)
{
    auto record = std::make_unique<ZTestProzessBad>(&db);
    // The field has to be added before the load, because its text a,b is the tenth of the row and
    // is assigned by place.
    record->AddMemoField(151, QStringLiteral("notiz"));
    ZFakeRow row;
    row.ByName = false;
    row.Positional = {kTestKey, "Bad 1", "00000000000000", "20200101000000", "MM", "", "-", "12", "-", "a,b"};
    record->LoadFromDataSet(row);
    return record;
}

TEST(RecordStaleRows, EveryWayOfChangingAFieldAfterTheReadIsWrittenAndNothingElse)
{
    // The record keeps a field's row text only from just before its first change, so each way
    // a value can change after the read must say so first, or the save would leave it out.
    struct Case
    {
        const char *name;
        std::function<void(ZDataRecord &)> change;
        const char *set; // the set list of the update
    };
    // Updated and editor are in each set list because the update stamps them; what comes on top is
    // the change under test, placed by field order. Caption therefore stands before the stamps,
    // position and notiz after them.
    const Case cases[] = {
        {"a setter", [](ZDataRecord &r) { r.FieldByID(102)->SetAsInteger(20); },
         "`updated` = ?, \n`editor` = ?, \n`position` = ?"},
        {"a text loaded into the read record", [](ZDataRecord &r) { r.FieldByID(102)->LoadStorageText(QStringLiteral("30")); },
         "`updated` = ?, \n`editor` = ?, \n`position` = ?"},
        {"a number loaded as a number", [](ZDataRecord &r) { r.FieldByID(102)->LoadStorageNumber(30, 0); },
         "`updated` = ?, \n`editor` = ?, \n`position` = ?"},
        {"a text loaded as UTF-8", [](ZDataRecord &r) { r.FieldByID(FieldIdCaption)->LoadStorageUtf8("Bad 9", 5); },
         "`caption` = ?, \n`updated` = ?, \n`editor` = ?"},
        {"lines edited through the list", [](ZDataRecord &r) { r.FieldByID(151)->AsStrings().append("c"); },
         "`updated` = ?, \n`editor` = ?, \n`notiz` = ?"},
        {"two fields, one of them twice",
         [](ZDataRecord &r) {
             r.FieldByID(FieldIdCaption)->SetAsString(QStringLiteral("Bad 2"));
             // Changed twice, the position must still appear once in the set list. The second
             // change must also not take 20 for the text of the row.
             r.FieldByID(102)->SetAsInteger(20);
             r.FieldByID(102)->SetAsInteger(21);
         },
         "`caption` = ?, \n`updated` = ?, \n`editor` = ?, \n`position` = ?"},
        {"a change taken back",
         [](ZDataRecord &r) {
             // No save lies between the two settings, so the row still holds 12 and the column
             // stays out. Had the 20 been saved first, the 12 would have to be written.
             r.FieldByID(102)->SetAsInteger(20);
             r.FieldByID(102)->SetAsInteger(12);
         },
         "`updated` = ?, \n`editor` = ?"},
        {"the row's own text loaded again", [](ZDataRecord &r) { r.FieldByID(151)->LoadStorageText(QStringLiteral("a,b")); },
         "`updated` = ?, \n`editor` = ?"},
        {"nothing", [](ZDataRecord &) {}, "`updated` = ?, \n`editor` = ?"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ZFakeRecordContext db;
        db.Dialect = sqlMySql;
        auto record = ReadBathWithNotes(db);
        c.change(*record);
        // Some cases end with no difference from the row, and an update would then write nothing.
        // The flag forces one statement in each case, so that the set list can always be compared.
        record->SetSaveAnyway(true);
        record->UpdateRecord();
        ASSERT_EQ(db.Statements.size(), 1);
        EXPECT_EQ(db.Statements.first().Text, QStringLiteral("update `prozessbaeder` set ") + QString::fromLatin1(c.set)
                                                  + QStringLiteral(" where `ukey` = ?"));
    }
}

TEST(RecordStaleRows, ACopyOfAReadRecordKnowsItsRowAndWritesWhatChangedInEither)
{
    ZFakeRecordContext db;
    db.Dialect = sqlMySql;
    auto original = ReadBathWithNotes(db);
    original->FieldByID(FieldIdCaption)->SetAsString(QStringLiteral("Bad 2"));
    ZTestProzessBad copy(&db);
    // The copy is made with the table's columns only, so the lines field has to be added before
    // the texts are taken over; the original has it too.
    copy.AddMemoField(151, QStringLiteral("notiz"));
    copy.CopyFieldTexts(*original);
    EXPECT_EQ(copy.FieldByID(FieldIdCaption)->AsString(), QStringLiteral("Bad 2"));
    copy.FieldByID(151)->SetAsString(QStringLiteral("c"));
    // Caption was changed in the original and never saved, notiz in the copy. The one statement
    // must contain both, which works only if the copy got the row's texts along with the current
    // values.
    copy.UpdateRecord();
    ASSERT_EQ(db.Statements.size(), 1);
    EXPECT_EQ(db.Statements.first().Text,
              QStringLiteral("update `prozessbaeder` set `caption` = ?, \n`updated` = ?, \n`editor` = ?, \n`notiz` = ? "
                             "where `ukey` = ?"));
}

TEST(RecordStaleRows, ARecordThatKeepsNoRowsWritesEveryFieldOnASave)
{
    // An export reads its rows without keeping them; should such a record ever be saved, it
    // must not take its fields for unchanged and leave them out.
    ZFakeRecordContext db;
    db.Dialect = sqlMySql;
    ZTestProzessBad record(&db);
    // Has to be set before the load, since that is when the row would be remembered. The load
    // itself works as usual: the values arrive and the record counts as unmodified.
    record.SetRemembersRows(false);
    ZFakeRow row;
    row.ByName = false;
    row.Positional = {kTestKey, "Bad 1", "00000000000000", "20200101000000", "MM", "", "-", "12", "-"};
    record.LoadFromDataSet(row);
    EXPECT_FALSE(record.Modified());
    EXPECT_EQ(record.FieldByID(102)->AsInteger(), 12);
    record.FieldByID(102)->SetAsInteger(20);
    record.UpdateRecord();
    ASSERT_EQ(db.Statements.size(), 1);
    // Eight assigned values and the key, although the position alone was changed: without a
    // remembered row the record cannot tell which fields differ.
    EXPECT_EQ(db.Statements.first().Values.size(), record.Fields().Count());
}

TEST(RecordStaleRows, ALockTakesTheNewerRowButKeepsWhatTheCallerChanged)
{
    ZFakeRecordContext db;
    db.Dialect = sqlMySql;
    // Plays the part of another user who has meanwhile changed the row to Bad 2 and 13. The lock
    // finds this newer row when it reads again.
    db.SelectAnswer = [&db](const ZFakeRecordContext::Select &) {
        std::vector<std::unique_ptr<ZDataRecord>> rows;
        rows.push_back(ReadBath(db, QStringLiteral("Bad 2"), QStringLiteral("13")));
        return rows;
    };
    auto record = ReadBath(db, QStringLiteral("Bad 1"), QStringLiteral("12"));
    record->FieldByID(102)->SetAsInteger(20);
    // After the lock the record selects its row again by key and merges field by field. The
    // caption was left alone and takes the new Bad 2; the position was set to 20 by the caller and
    // keeps it against the 13 of the row.
    ASSERT_TRUE(record->LockForEdit());
    ASSERT_EQ(db.Selects.size(), 1);
    EXPECT_EQ(db.Selects.first().Column, QStringLiteral("ukey"));
    EXPECT_EQ(db.Selects.first().Key, kTestKey);
    EXPECT_EQ(record->FieldByID(FieldIdCaption)->AsString(), QStringLiteral("Bad 2"));
    EXPECT_EQ(record->FieldByID(102)->AsInteger(), 20);

    // The caption it took is the row's: the save leaves it alone.
    record->UpdateRecord();
    ASSERT_EQ(db.Statements.size(), 1);
    EXPECT_FALSE(db.Statements.first().Text.contains(QStringLiteral("`caption`")));
    EXPECT_TRUE(db.Statements.first().Text.contains(QStringLiteral("`position`")));

    // A record not read from a row has nothing to compare with: no re-read, and every field is written.
    db.Selects.clear();
    db.Statements.clear();
    auto fresh = FilledBath(db);
    ASSERT_TRUE(fresh->LockForEdit());
    EXPECT_TRUE(db.Selects.isEmpty());
    EXPECT_EQ(fresh->FieldByID(FieldIdCaption)->AsString(), QStringLiteral("Bad's \"A\\\""));
}

// ---- fields built when first asked for ----

// A row as the Firebird backend hands it over: texts of the string kinds as UTF-8, integers as
// digits with their scale, every other column as its text, nulls as a null text.
class ZTypedRow : public ZDataRow
{
public:
    enum class Kind { Null, Utf8, Number, Text };
    // Type tells which member holds the value: Utf8, Digits together with Decimals, or Text. A
    // null column uses none of them.
    struct Column
    {
        QString Name;
        Kind Type = Kind::Null;
        QByteArray Utf8;
        int64_t Digits = 0;
        int Decimals = 0;
        QString Text;
    };
    std::vector<Column> Columns;

    bool ByColumnName() const override { return true; }
    // Two kinds of nothing are kept apart: nullopt means that the row has no such column, a null
    // QString that the column is there and null.
    std::optional<QString> ColumnText(const QString &name) const override
    {
        for (size_t i = 0; i < Columns.size(); ++i)
            if (Columns[i].Name == name)
                return ColumnText(static_cast<int>(i));
        return std::nullopt;
    }
    std::optional<QString> ColumnText(int index) const override
    {
        const Column &c = Columns.at(static_cast<size_t>(index));
        switch (c.Type) {
        case Kind::Null: return QString();
        case Kind::Utf8: return QString::fromUtf8(c.Utf8);
        case Kind::Number: return QString::number(c.Digits);
        case Kind::Text: return c.Text;
        }
        // The cases above return for each Kind, so this is reached only by a value outside the
        // enum.
        return std::nullopt;
    }
    const std::vector<int> *ColumnPositions(const ZFieldList &fields) const override
    {
        // The result has one entry per field in list order, with -1 where the row lacks the
        // column. The names come from the list and not from the fields, so asking does not require
        // a field to be built. The vector is reused: the pointer returned is good until the next
        // call or the end of the row.
        FPositions.clear();
        for (int i = 0; i < fields.Count(); ++i) {
            int at = -1;
            for (size_t c = 0; c < Columns.size(); ++c)
                if (Columns[c].Name == fields.ColumnNameAt(i))
                    at = static_cast<int>(c);
            FPositions.push_back(at);
        }
        return &FPositions;
    }
    bool LoadColumn(int index, ZLoadTarget &target) const override
    {
        // The -1 from ColumnPositions ends here as false, and so does an index past the last
        // column; the target is then left untouched.
        if (index < 0 || static_cast<size_t>(index) >= Columns.size())
            return false;
        const Column &c = Columns[static_cast<size_t>(index)];
        switch (c.Type) {
        // Each kind goes to the target by its own entry point, so a number or a UTF-8 text does
        // not have to pass through a QString first. A null QString stands for null; an empty one
        // would be a value.
        case Kind::Null: target.LoadStorageText(QString()); break;
        case Kind::Utf8: target.LoadStorageUtf8(c.Utf8.constData(), c.Utf8.size()); break;
        case Kind::Number: target.LoadStorageNumber(c.Digits, c.Decimals); break;
        case Kind::Text: target.LoadStorageText(c.Text); break;
        }
        return true;
    }

private:
    // Mutable because ColumnPositions is const yet has to keep the vector its result points to.
    mutable std::vector<int> FPositions;
};

// The columns of these kinds are declared not null: a field of them keeps its value for a null
// text, which no row of the catalogue has.
bool Nullable(ZFieldKind kind)
{
    return kind != ZFieldKind::NotNullString && kind != ZFieldKind::Date && kind != ZFieldKind::DateTime
        && kind != ZFieldKind::Time;
}

// Every column of the picture table with a value of its kind (every seventh that may be null is
// null), varied by the seed so that two rows differ in every column.
ZTypedRow PictureRow(int seed, int memoLength = 40)
{
    ZTypedRow row;
    for (const ZColumnDecl &decl : ColumnDeclsOf(columndata::tBilder)) {
        ZTypedRow::Column c;
        c.Name = ColumnNameFor(decl, sqlFirebird);
        // The seed moves the nulls: n divides by 7 for the ids that leave 1 when divided by 7 with
        // seed 1, 2 with seed 2 and 3 with seed 3. Id 1 with seed 1 gives 1001, which is 7 times
        // 143; with seed 2 it gives 2001, which is not divisible. A column that is null in one row
        // thus has a value in the next.
        const int n = seed * 1000 + static_cast<int>(decl.fieldId);
        using K = ZTypedRow::Kind;
        // The key is handled before the null rule, so no row lacks one. Seed 1 gives 31 zeros and
        // a 1, the full length of 32.
        if (decl.fieldId == FieldIdUkey) {
            c.Type = K::Utf8;
            c.Utf8 = QByteArray::number(seed).rightJustified(32, '0');
        } else if (n % 7 == 0 && Nullable(decl.kind)) {
            c.Type = K::Null;
        } else {
            switch (decl.kind) {
            case ZFieldKind::String:
            case ZFieldKind::NotNullString:
                c.Type = K::Utf8;
                // The umlaut and the sharp s take two bytes each in UTF-8, so a mix-up of byte
                // length and character count would garble or cut the text.
                c.Utf8 = QStringLiteral("Wert ä%1 ß").arg(n).toUtf8();
                break;
            case ZFieldKind::DataRecord:
                c.Type = K::Utf8;
                c.Utf8 = QByteArray::number(n).rightJustified(32, 'A');
                break;
            case ZFieldKind::Integer:
            case ZFieldKind::Int64:
                c.Type = K::Number;
                // The 64-bit value starts at 5000000000, beyond the range of 32 bits, so a cut to
                // a smaller type would show.
                c.Digits = decl.kind == ZFieldKind::Int64 ? 5000000000LL + n : n;
                break;
            case ZFieldKind::Boolean:
                c.Type = K::Number;
                c.Digits = n % 2;
                break;
            case ZFieldKind::Float:
                c.Type = K::Number;
                // Digits without a decimal point, with the scale beside them: n = 1005 gives
                // -124461, which stands for -1244.61 at two decimals. The sign is negative to
                // cover that path too.
                c.Digits = -123456 - n;
                c.Decimals = decl.decimals;
                break;
            case ZFieldKind::Memo:
                // An empty memo is no null one.
                c.Type = K::Text;
                // The literal with nothing in it makes an empty QString that is not null, while
                // QString() would be null. Seed 3 exists for this difference.
                c.Text = seed == 3 ? QStringLiteral("")
                                   : QString(memoLength, QLatin1Char('m')) + QStringLiteral("\r\nZeile %1").arg(n);
                break;
            // The day runs from 01 to 28 and so exists in the month: n = 1005 leaves 25 when
            // divided by 28 and gives 20240526.
            case ZFieldKind::Date: c.Type = K::Text; c.Text = QStringLiteral("202405%1").arg(1 + n % 28, 2, 10, QLatin1Char('0')); break;
            // The remainders keep hour, minute and second in range, and the padding keeps each at
            // two digits: n = 1004 gives 20, 44 and 1, hence 20240102204401.
            case ZFieldKind::DateTime: c.Type = K::Text; c.Text = QStringLiteral("20240102%1%2%3").arg(n % 24, 2, 10, QLatin1Char('0')).arg(n % 60, 2, 10, QLatin1Char('0')).arg(n % 59, 2, 10, QLatin1Char('0')); break;
            case ZFieldKind::Time: c.Type = K::Text; c.Text = QStringLiteral("%1%2%3").arg(n % 24, 2, 10, QLatin1Char('0')).arg(n % 60, 2, 10, QLatin1Char('0')).arg(n % 59, 2, 10, QLatin1Char('0')); break;
            case ZFieldKind::Rect:
            // Four numbers with commas, the storage form of both kinds: n = 1010 gives
            // 3,2,300,220.
            case ZFieldKind::FileData: c.Type = K::Text; c.Text = QStringLiteral("%1,2,300,%2").arg(n % 9 + 1).arg(n % 400 + 10); break;
            case ZFieldKind::Coord: c.Type = K::Text; c.Text = QStringLiteral("137:%1:1250:2").arg(n % 60, 2, 10, QLatin1Char('0')); break;
            }
        }
        row.Columns.push_back(c);
    }
    return row;
}

// A picture whose fields are all built before anything is loaded: it takes each value as it
// comes, the way every record did before fields were built on demand.
std::unique_ptr<ZBild> BuiltPicture(ZFakeRecordContext &db)
{
    auto picture = std::make_unique<ZBild>(&db);
    // The loop body is empty on purpose: walking the list is what builds the fields. Afterwards
    // the list has no layout left, which the next check confirms.
    for ([[maybe_unused]] const auto &field : picture->Fields()) {
    }
    EXPECT_FALSE(picture->Fields().HasLayout());
    return picture;
}

// Every field of the two records holds the same, compared in an order that builds the fields of
// the second one by one before the list builds the rest at once.
void ExpectSameFields(ZDataRecord &expected, ZDataRecord &actual, const char *when)
{
    // A failed ASSERT in here leaves this function only; the test that called it goes on.
    const int count = expected.Fields().Count();
    ASSERT_EQ(actual.Fields().Count(), count) << when;
    for (int step = 0; step < count; ++step) {
        // The steps go 0, 37, 74 and so on, wrapped at the count, and reach each index once as
        // long as the count is no multiple of 37. With a count of 74 they would just alternate
        // between 0 and 37 and leave the other fields unchecked, so adding columns to the table
        // can matter here.
        const int i = (step * 37) % count; // 37 is prime to the count of picture columns
        const ZField *want = expected.Fields().GetField(i);
        const ZField *got = actual.Fields().GetField(i);
        ASSERT_EQ(got->Id(), want->Id()) << when;
        EXPECT_EQ(got->ColumnName(), want->ColumnName()) << when;
        EXPECT_EQ(got->IsNull(), want->IsNull()) << when << ": " << want->ColumnName().toStdString();
        EXPECT_EQ(got->AsCopyText(), want->AsCopyText()) << when << ": " << want->ColumnName().toStdString();
    }
    EXPECT_EQ(actual.Modified(), expected.Modified()) << when;
}

// Two pictures given the same rows: one whose fields were all built first, and one listed.
class RecordFieldsOnDemand : public ::testing::Test
{
protected:
    void LoadBoth(const ZTypedRow &row)
    {
        Built->LoadFromDataSet(row);
        Listed.LoadFromDataSet(row);
    }

    // The context is declared first because both pictures are made with it; members are destroyed
    // in reverse order, so it also outlives them.
    ZFakeRecordContext Db;
    std::unique_ptr<ZBild> Built = BuiltPicture(Db);
    ZBild Listed{&Db};
};

TEST_F(RecordFieldsOnDemand, ALoadedPictureBuildsNoFieldUntilAskedAndThenHoldsTheRowsValues)
{
    ASSERT_EQ(PictureRow(1).Columns.size(), ColumnDeclsOf(columndata::tBilder).size());
    LoadBoth(PictureRow(1));
    // The load has to store the values without building a field. Asking for the key then builds
    // that one field alone, which is why the next count is 1.
    EXPECT_EQ(Listed.Fields().BuiltCount(), 0) << "a listed picture holds its values, not its fields";
    EXPECT_EQ(Listed.Ukey(), Built->Ukey());
    EXPECT_EQ(Listed.Fields().BuiltCount(), 1);
    ExpectSameFields(*Built, Listed, "first row");
    EXPECT_FALSE(Listed.Fields().HasLayout()) << "asked for every field, the list builds them all";
}

TEST_F(RecordFieldsOnDemand, ALoadReplacesWhatAnEarlierOneLeftInBuiltAndUnbuiltFields)
{
    LoadBoth(PictureRow(1));
    // A few fields built after the first load, the others still noted.
    (void)Listed.FieldByID(FieldIdCaption)->AsString();
    (void)Listed.FieldByID(ZBild::FieldGamma)->AsInteger();
    LoadBoth(PictureRow(2));
    // The second load writes straight into the two fields already built and replaces the stored
    // values of the others, without building more. The comparison then shows that nothing of the
    // first row is left in either group.
    EXPECT_EQ(Listed.Fields().BuiltCount(), 2);
    ExpectSameFields(*Built, Listed, "second row");
}

TEST_F(RecordFieldsOnDemand, AnEmptyTextStaysEmptyAndANullOneNull)
{
    LoadBoth(PictureRow(3)); // an empty memo, among nulls
    ExpectSameFields(*Built, Listed, "third row");
}

TEST_F(RecordFieldsOnDemand, ALoadThatFailsHalfwayLeavesTheSameFieldsAsInABuiltRecord)
{
    LoadBoth(PictureRow(1));
    ZTypedRow broken = PictureRow(2);
    const auto missing = std::find_if(broken.Columns.begin(), broken.Columns.end(),
                                      [](const ZTypedRow::Column &c) { return c.Name == QLatin1String("filename"); });
    ASSERT_NE(missing, broken.Columns.end());
    broken.Columns.erase(missing);
    EXPECT_THROW(Built->LoadFromDataSet(broken), EDatabaseError);
    EXPECT_THROW(Listed.LoadFromDataSet(broken), EDatabaseError);
    // A failed load is not rolled back. Column 1 is the caption, which comes before the missing
    // column, and seed 2 gives it a text, as 2001 is not divisible by 7.
    EXPECT_EQ(Listed.FieldByID(FieldIdCaption)->AsString(), broken.ColumnText(1).value())
        << "the columns before the missing one took the new row";
    ExpectSameFields(*Built, Listed, "failed load");
}

// The values of a record not built wait in one block whose offsets reach 64 KiB: a row with more
// text builds its fields and loads them itself, at the column that does not fit or after.
TEST(RecordFieldsOnDemandNotes, ARowTooLargeForTheNotesIsLoadedIntoBuiltFields)
{
    struct Case
    {
        const char *Name;
        int MemoLength;
    };
    // A character takes two bytes in a QString: 40000 of them need 80000 bytes, more than the
    // 65536 of the block. 32300 need 64600 and leave 936 for the rest of the row, so the overflow
    // may come at a later column. 20000 need 40000 bytes.
    for (const Case c : {Case{"a memo longer than the block", 40000}, Case{"a memo that nearly fills it", 32300},
                         Case{"a memo that fits", 20000}}) {
        ZFakeRecordContext db;
        auto built = BuiltPicture(db);
        ZBild listed(&db);
        // The first row and the one built field give the second load a mixed state, so switching
        // to built fields midway has to replace old values both in that field and in the stored
        // ones.
        listed.LoadFromDataSet(PictureRow(1));
        (void)listed.FieldByID(FieldIdCaption)->AsString();
        built->LoadFromDataSet(PictureRow(2, c.MemoLength));
        listed.LoadFromDataSet(PictureRow(2, c.MemoLength));
        ExpectSameFields(*built, listed, c.Name);
    }
}

TEST_F(RecordFieldsOnDemand, ANewPictureIsStampedWhenMadeThoughItsFieldIsBuiltLater)
{
    const QDateTime made = Db.Clock;
    ZBild fresh(&Db);
    EXPECT_TRUE(fresh.Modified());
    EXPECT_EQ(fresh.Fields().BuiltCount(), 0);
    // An hour passes between making the record and building the field. The field must still show
    // the earlier time, so the stamp has to be noted at construction and not read from the clock
    // when the field is built.
    Db.Clock = made.addSecs(3600);
    EXPECT_EQ(fresh.FieldByID(FieldIdCreated)->AsDateTime(), made);
    EXPECT_TRUE(fresh.Modified());
    fresh.SetModified(false);
    (void)fresh.FieldByID(FieldIdCaption);
    EXPECT_FALSE(fresh.Modified()) << "building a field changes nothing";

    // A row's stamp is the row's, built or not.
    Listed.LoadFromDataSet(PictureRow(1));
    // Column 3 of the row is created. The picture got a stamp of its own when it was made, and the
    // load has to replace it even though the field was not built yet.
    EXPECT_EQ(Listed.FieldByID(FieldIdCreated)->AsStorageText(), PictureRow(1).ColumnText(3).value());
}

// ---- XML ----

TEST(RecordXml, EveryFieldWritesItsElementInOrder)
{
    ZFakeRecordContext db;
    auto record = FilledBath(db);
    ZXmlDocument document = NewXmlDocument();
    ZXmlNode element = NewDocElement(document, "row");
    SetRootElement(document, element);
    record->WriteXml(element, false);

    QStringList names;
    for (ZXmlNode child = FirstChildElement(element); child; child = NextElement(child))
        names.append(QString::fromUtf8(GetNodeName(child)));
    // Fields without a value write their element too, as updated and editor show. The element
    // names are the column names of the context's dialect, hence iposition.
    EXPECT_EQ(names, QStringList({"ukey", "caption", "updated", "created", "creator", "editor", "prozess",
                                  "iposition", "bad"}));
    EXPECT_EQ(GetNodeText(FindChildElement(element, "ukey")), kTestKey.toUtf8());
    // The document is freed by hand, after the last use of its nodes. The checks before it are
    // EXPECTs, which let the test run on to this line; a failing ASSERT would return early and
    // leave the document allocated.
    FreeXmlDocument(document);
}

} // namespace
