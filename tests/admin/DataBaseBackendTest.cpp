// The database object on real catalogues: opening from connection files, the executor's trace,
// the row limit, the film cache, lookups with awkward texts, user columns, the server date.
#include <gtest/gtest.h>

#include <optional>
#include <utility>

#include "CatalogueFixture.h"
#include "GloVar.h"
#include "IniFile.h"
#include "ObjectTypes.h"
#include "ScriptedPrompter.h"
#include "ShippedLanguage.h"
#include "SqlLogCapture.h"
#include "SqlTrace.h"
#include "database/backends/QtSqlBackend.h"
#include "Tools.h"
#include "entities/Bild.h"
#include "entities/Entry.h"
#include "entities/FilmCache.h"
#include "records/ColumnTable.h"
#include "records/Session.h"

#include <QFile>
#include <QTemporaryDir>
#include "records/TableNumbers.h"

namespace data_base_backend_test {

using columndata::tUserdata;
using columndata::tFilme;
using columndata::tBilder;
using columndata::tFilmtypen;
using columndata::tHardware;
using columndata::tCustomising;
using columndata::tBenutzer;
using columndata::tAttributes;
using columndata::tAttrgroups;
using columndata::tAttrgrpattr;
using columndata::tAttrobjgroups;
using columndata::tAttrobjdata;

// The key is set before fill runs, so fill may read it or replace it. The returned record is the
// one that was inserted, which lets a test take its Ukey() straight from the call.
std::unique_ptr<ZDataRecord> InsertRow(ZDataBase &database, int table, const std::function<void(ZDataRecord &)> &fill = {})
{
    std::unique_ptr<ZDataRecord> record = database.GetTable(table)->CreateRecord();
    record->FieldByID(FieldIdUkey)->SetAsString(NewRecordKey());
    if (fill)
        fill(*record);
    record->InsertRecord();
    return record;
}

// FieldByName can give null for an unknown column and the result is used unchecked, so the column
// must exist. A user column such as user12 can be set only on a record made after the column was
// added.
void Set(ZDataRecord &record, const char *column, const QVariant &value)
{
    record.Fields().FieldByName(QString::fromLatin1(column))->SetAsVariant(value);
}

// One suite runs on both backends.
class DataBaseOnBackend : public ::testing::TestWithParam<uint8_t>
{
protected:
    // The parameter picks the backend. A fatal failure here keeps googletest from running the test
    // body, which is why the tests use *FDataBase without asking whether it is null.
    void SetUp() override
    {
        if (GetParam() == sqlMySql) {
            ORVENA_REQUIRE_MARIADB();
            FServer = std::make_unique<ZMariaDbTestDatabase>();
            ASSERT_TRUE(FServer->Ok()) << FServer->Error().toStdString();
            FDataBase = OpenMariaDbCatalogue(*FServer);
        } else {
            FDataBase = OpenFirebirdCatalogue(QStringLiteral("database"));
        }
        ASSERT_NE(FDataBase, nullptr);
    }

    // Members are destroyed in reverse order: the database object goes first, then the server's
    // test database it was opened on, and the prompter last. Moving FDataBase up would pull the
    // server database away beneath it.
    ZScriptedPrompter FPrompter;
    // Stays null in the Firebird run.
    std::unique_ptr<ZMariaDbTestDatabase> FServer;
    std::unique_ptr<ZDataBase> FDataBase;
};

TEST_P(DataBaseOnBackend, TextsWithQuotesAreValuesNotStatementText)
{
    ZDataBase &db = *FDataBase;
    // The short code holds a single quote, a double quote and a backslash, the characters that can
    // end or escape a literal in SQL text. Pasted into a statement, it would break the statement
    // or match something else.
    InsertRow(db, tBenutzer, [](ZDataRecord &r) { Set(r, "kurzzeichen", QStringLiteral("O'B\"\\")); });
    InsertRow(db, tHardware, [](ZDataRecord &r) {
        Set(r, "exifmake", QStringLiteral("NIKON \"CORP\""));
        Set(r, "exifmodel", QStringLiteral("D'3 or 1=1"));
    });
    const std::unique_ptr<ZEntry> user = db.FindUserByShortCode(QStringLiteral("O'B\"\\"));
    ASSERT_NE(user, nullptr);
    EXPECT_EQ(user->Fields().FieldByName(QStringLiteral("kurzzeichen"))->AsString(), QStringLiteral("O'B\"\\"));
    // Joined into a where clause, this text would make the condition true for every row and return
    // the user above. As a bound value it is merely a short code that nobody has.
    EXPECT_EQ(db.FindUserByShortCode(QStringLiteral("' or '1'='1")), nullptr);
    EXPECT_NE(db.FindHardwareByExif(QStringLiteral("NIKON \"CORP\""), QStringLiteral("D'3 or 1=1")), nullptr);
    // The model alone matches the row, but the make is empty, and that must give no hit.
    EXPECT_EQ(db.FindHardwareByExif(QString(), QStringLiteral("D'3 or 1=1")), nullptr);
    EXPECT_TRUE(db.GetTable(tHardware)->ValueExists(QStringLiteral("exifmodel"), QStringLiteral("D'3 or 1=1")));
    EXPECT_FALSE(db.GetTable(tHardware)->ValueExists(QStringLiteral("exifmodel"), QStringLiteral("x")));
    // An empty column name must answer false, not run a broken statement.
    EXPECT_FALSE(db.GetTable(tHardware)->ValueExists(QString(), QStringLiteral("x")));
}

TEST_P(DataBaseOnBackend, EveryStatementWritesOneTraceLine)
{
    ZDataBase &db = *FDataBase;
    ZSqlLogCapture trace;
    // The second argument fills the %s with the table name, the third is bound to the question
    // mark. The table is empty, so 0 rows are deleted. The trace check below shows the result: the
    // name is in the text, the question mark is still there.
    EXPECT_EQ(db.ExecSql(QStringLiteral("delete from %s where ukey = ?"), {QStringLiteral("bilder")}, {QStringLiteral("none")}), 0);
    EXPECT_EQ(db.GetTable(tBilder)->CountAll(), 0);
    EXPECT_EQ(db.GetTable(tBilder)->FindByUkey(QStringLiteral("none")), nullptr);
    const QStringList lines = trace.TraceLines();
    // One line for each of the three calls above. The check is fatal because lines[0] is read
    // next.
    ASSERT_EQ(lines.size(), 3) << lines.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(lines[0].contains(QStringLiteral("ExecSQL()")));
    EXPECT_TRUE(lines[0].contains(QStringLiteral("delete from bilder where ukey = ?")));
    // All three statements work on bilder, so this holds whichever of them set the result last.
    EXPECT_EQ(LastQueryResult.TableName, QStringLiteral("bilder"));
}

TEST_P(DataBaseOnBackend, ARecordStatementWritesOneTraceLineAndTheMonitorLogsIt)
{
    ZDataBase &db = *FDataBase;
    ZSqlLogCapture trace;
    // The explicit transaction puts a commit into the monitor's output, which is looked for at the
    // end. Neither its begin nor its commit may add a trace line, as the count of 1 shows.
    db.BeginTransaction();
    const std::unique_ptr<ZDataRecord> row = InsertRow(db, tHardware);
    db.CommitTransaction();
    const QStringList traced = trace.TraceLines();
    // The record's line names its table; the executor under it used to add an "ExecSQL()" line.
    ASSERT_EQ(traced.size(), 1) << traced.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(traced[0].contains(QStringLiteral("| hardware |"))) << traced[0].toStdString();

    // The monitor is a second log beside the trace: it shows the steps of the backend, such as
    // execute and commit, where the trace has one line for the whole record statement.
    const QStringList monitored = trace.MonitorLines();
    ASSERT_FALSE(monitored.isEmpty()) << "\"-s\" switched the monitor on, but nothing wrote to it";
    const QString text = monitored.join(QLatin1Char('\n'));
    EXPECT_TRUE(text.contains(QStringLiteral("| execute | insert into"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("| commit |"))) << text.toStdString();
}

TEST_P(DataBaseOnBackend, TheRowLimitHoldsForExactlyOneSelect)
{
    ZDataBase &db = *FDataBase;
    for (int i = 0; i < 5; ++i)
        InsertRow(db, tBilder);
    // The limit is used up by the next select: of 5 rows the first SelectAll gets 2, and the
    // second gets all 5 again without anybody resetting it.
    db.SetRowLimit(2);
    EXPECT_EQ(db.GetTable(tBilder)->SelectAll(true)->Count(), 2);
    EXPECT_EQ(db.GetTable(tBilder)->SelectAll(true)->Count(), 5);
    db.SetRowLimit(3);
    // The limit must also reach a statement written by hand, here with its keywords in capitals.
    // The same query in small letters then returns all 5 rows, since the limit of 3 is spent.
    EXPECT_EQ(db.QueryPictures(QStringLiteral("SELECT * FROM bilder"))->Count(), 3);
    EXPECT_EQ(db.QueryPictures(QStringLiteral("select * from bilder"))->Count(), 5);
    // No row was given the filmpos 77, so nothing is deleted. The next call proves it: an empty
    // condition means the whole table, and all 5 rows are still there to be counted.
    EXPECT_EQ(db.GetTable(tBilder)->DeleteWhere(QStringLiteral("filmpos = ?"), {77}), 0);
    EXPECT_EQ(db.GetTable(tBilder)->DeleteWhere(QString()), 5);
}

TEST_P(DataBaseOnBackend, ARowRefusedBeforeItsRecordIsReadAndCountsAgainstTheRowLimit)
{
    ZDataBase &db = *FDataBase;
    for (int i = 1; i <= 5; ++i)
        InsertRow(db, tBilder, [i](ZDataRecord &r) { Set(r, "filmpos", i); });
    // Rows 1 to 4 are read; the even ones are refused, and row 5 lies past the limit.
    db.SetRowLimit(4);
    // The two callbacks record different things: made collects the pictures for which a record was
    // built, asked counts the raw rows shown to the filter before that.
    QList<qlonglong> made;
    int asked = 0;
    // The return value counts the rows read, not the records made. With the limit at 4, the rows
    // with filmpos 1, 2, 3 and 4 are read and the filter is asked 4 times, but just 1 and 3 become
    // records.
    const int64_t read = db.QueryPicturesEach(
        QStringLiteral("select * from bilder order by filmpos"), {},
        [&made](std::unique_ptr<ZDataRecord> picture) {
            made.append(picture->FieldByID(ZBild::FieldFilmPos)->AsInteger());
            return true;
        },
        [&asked](const ZDataRow &row) {
            ++asked;
            // A column without a value becomes an empty text, which toInt() turns into 0, so such
            // a row would be refused like an even one.
            return row.ColumnText(QStringLiteral("filmpos")).value_or(QString()).toInt() % 2 == 1;
        });
    EXPECT_EQ(read, 4);
    EXPECT_EQ(asked, 4);
    EXPECT_EQ(made, (QList<qlonglong>{1, 3}));
}

TEST_P(DataBaseOnBackend, ALookupFromInsideASelectLeavesTheRowsStillToCome)
{
    // A record that looks something up while the rows of a listing are read runs a select of
    // its own; the listing must still get every row.
    ZDataBase &db = *FDataBase;
    for (int i = 0; i < 3; ++i)
        InsertRow(db, tBilder);
    // The row to look up is in another table than the listing, and its key is known, so each of
    // the three lookups has to succeed.
    const auto camera = InsertRow(db, tHardware, [](ZDataRecord &r) { Set(r, "exifmodel", QStringLiteral("D3")); });
    int rows = 0;
    int found = 0;
    // The lookup runs in the row callback, while the outer result is still being read. Checking
    // rows and found separately tells a listing cut short from a lookup that came back empty.
    EXPECT_EQ(db.RunSelect(QStringLiteral("bilder"), {QStringLiteral("select ukey from bilder"), {}}, [&](const ZDataRow &) {
        ++rows;
        found += db.GetTable(tHardware)->FindByUkey(camera->Ukey()) != nullptr ? 1 : 0;
        return true;
    }), 3);
    EXPECT_EQ(rows, 3);
    EXPECT_EQ(found, 3);
}

TEST_P(DataBaseOnBackend, CachingFilmsReadsEachListedFilmThatExistsWithItsValues)
{
    ZDataBase &db = *FDataBase;
    // Maps the key of each film to its number, so that the loop at the end can tell whether a
    // cached film got its own values or those of another row.
    QHash<QString, int> numbers;
    for (int number = 1; number <= 3; ++number)
        numbers.insert(InsertRow(db, tFilme, [number](ZDataRecord &r) { Set(r, "nummer", number); })->Ukey(), number);
    QSet<QString> keys(numbers.keyBegin(), numbers.keyEnd());
    const QString absent = NewRecordKey();
    // A key without a row must neither stop the others from being cached nor leave an entry of its
    // own.
    keys.insert(absent);
    // Starts from an empty cache, so that what is found later was put there by CacheFilms.
    db.ClearFilmCache();
    // The cache is the program's database's.
    struct ZProgramDataBase
    {
        ZDataBase *Old;
        // Puts the old pointer back on every way out, including the early return of a failed
        // ASSERT_NE, so that no later test works on a database object that is gone.
        ~ZProgramDataBase() { DataBase = Old; }
    } program{std::exchange(DataBase, &db)};
    // The call is given keys but no database, so the global DataBase has to point to this test's
    // object by now.
    CacheFilms(keys);
    EXPECT_EQ(db.FindCachedFilm(absent), nullptr);
    for (auto it = numbers.cbegin(); it != numbers.cend(); ++it) {
        const ZDataRecord *film = db.FindCachedFilm(it.key());
        ASSERT_NE(film, nullptr) << it.key().toStdString();
        EXPECT_EQ(film->Ukey(), it.key());
        EXPECT_EQ(film->GetFields().FieldByName(QStringLiteral("nummer"))->AsInteger(), it.value());
        // Filling the fields from the row must not count as an edit.
        EXPECT_FALSE(film->Modified());
    }
}

TEST_P(DataBaseOnBackend, AFilmLookedUpTwiceIsReadOnce)
{
    ZDataBase &db = *FDataBase;
    const auto film = InsertRow(db, tFilme, [](ZDataRecord &r) { Set(r, "nummer", 7); });
    // Created after the insert, so that the trace holds just the lookups.
    ZSqlLogCapture trace;
    std::unique_ptr<ZDataRecord> first = db.GetTable(tFilme)->FindByUkey(film->Ukey());
    ASSERT_NE(first, nullptr);
    // The change is made to the first copy and not saved. If the cache handed out a shared record,
    // the second lookup would show "changed" and be marked as modified.
    first->FieldByID(FieldIdCaption)->SetAsString(QStringLiteral("changed"));
    std::unique_ptr<ZDataRecord> second = db.GetTable(tFilme)->FindByUkey(film->Ukey());
    ASSERT_NE(second, nullptr);
    // Two lookups, one line: the second was answered from the cache. This must be checked before
    // the lookups further down, which may add lines.
    EXPECT_EQ(trace.TraceLines().size(), 1);
    EXPECT_NE(second->FieldByID(FieldIdCaption)->AsString(), QStringLiteral("changed"));
    EXPECT_FALSE(second->Modified());
    // This lookup gets a key and no table, so the type code shows that it found the film table by
    // itself.
    EXPECT_EQ(db.FindRecordByUkey(film->Ukey())->GetTypeCode(), QStringLiteral("0100"));
    // A write makes the cached copy stale: the next lookup reads the row again.
    second->FieldByID(FieldIdCaption)->SetAsString(QStringLiteral("saved"));
    second->UpdateRecord();
    EXPECT_EQ(db.GetTable(tFilme)->FindByUkey(film->Ukey())->FieldByID(FieldIdCaption)->AsString(), QStringLiteral("saved"));
}

TEST_P(DataBaseOnBackend, LookupsByNumberAndMaximum)
{
    ZDataBase &db = *FDataBase;
    // On an empty table the maximum is 0, not an error or a null.
    EXPECT_EQ(db.MaxFilmNumber(), 0);
    EXPECT_EQ(db.MaxQualityLevel(), 0);
    InsertRow(db, tFilme, [](ZDataRecord &r) { Set(r, "nummer", 4); });
    InsertRow(db, tFilme, [](ZDataRecord &r) { Set(r, "nummer", 9); });
    InsertRow(db, tFilme, [](ZDataRecord &r) { Set(r, "nummer", 9); });
    EXPECT_EQ(db.MaxFilmNumber(), 9);
    EXPECT_NE(db.FindFilmByNumber(4), nullptr);
    // Two films carry the number 9, so the number does not identify one and the lookup gives
    // nothing. Number 4 is held by one film and is found.
    EXPECT_EQ(db.FindFilmByNumber(9), nullptr);
    // A group key without any entries starts at sort position 1.
    EXPECT_EQ(db.NextAttrGroupSortPos(NewRecordKey()), 1);
    EXPECT_TRUE(db.GetExifAttrGroups().isEmpty());
}

TEST_P(DataBaseOnBackend, ADefaultFilmTypeCannotBeDeleted)
{
    ZDataBase &db = *FDataBase;
    const auto type = InsertRow(db, tFilmtypen);
    const auto spare = InsertRow(db, tFilmtypen);
    // This row makes the first type the default by naming its key in custdata. The spare type is
    // the control: it differs only in that no row refers to it.
    InsertRow(db, tCustomising, [&](ZDataRecord &r) {
        Set(r, "custkey", 31000);
        Set(r, "custdata", type->Ukey());
    });
    // static_cast does no check at run time, so this is valid only because the records of this
    // table are ZEntry objects.
    EXPECT_FALSE(db.CanDelete(static_cast<ZEntry &>(*type)));
    EXPECT_TRUE(db.CanDelete(static_cast<ZEntry &>(*spare)));
}

TEST_P(DataBaseOnBackend, AUserColumnIsAddedOnceAndDroppedAgain)
{
    ZDataBase &db = *FDataBase;
    // The number gives the column its name and the object type picks the table: nummer 12 with
    // objekt 1000 becomes user12 in bilder.
    const auto def = InsertRow(db, tUserdata, [](ZDataRecord &r) {
        Set(r, "nummer", 12);
        Set(r, "objekt", QStringLiteral("1000"));
        Set(r, "datatyp", 1);
    });
    // The second call finds the column in place and must leave it alone instead of failing on a
    // duplicate.
    db.AddUserColumn(*def);
    db.AddUserColumn(*def);
    // The column in the table and the definition held by the database object are separate steps.
    // Both are needed before the insert below, whose new record must already have a field user12.
    db.AddUserDataDef(*def);
    const auto picture = InsertRow(db, tBilder, [](ZDataRecord &r) { Set(r, "user12", 2.5); });
    const std::unique_ptr<ZDataRecord> back = db.GetTable(tBilder)->FindByUkey(picture->Ukey());
    ASSERT_NE(back, nullptr);
    EXPECT_DOUBLE_EQ(back->Fields().FieldByName(QStringLiteral("user12"))->AsFloat(), 2.5);
    // Column and definition go together. The last lookup then shows that the picture's row
    // outlives its column and can still be read.
    db.DropUserColumn(*def);
    db.RemoveUserDataDef(*def);
    EXPECT_NE(db.GetTable(tBilder)->FindByUkey(picture->Ukey()), nullptr);
}

TEST_P(DataBaseOnBackend, ADeletedUserDataDefinitionGoesWithItsTransactionOrNotAtAll)
{
    // On MySQL the drop of the column commits the open transaction: done before or among the row
    // work, a failure after it could no longer undo the row's deletion nor bring the column back.
    ZDataBase &db = *FDataBase;
    const auto inserted = InsertRow(db, tUserdata, [](ZDataRecord &r) {
        Set(r, "nummer", 12);
        Set(r, "objekt", QStringLiteral("1000"));
        Set(r, "datatyp", 1);
    });
    db.AddUserColumn(*inserted);
    const auto picture = InsertRow(db, tBilder, [](ZDataRecord &r) { Set(r, "user12", 2.5); });
    // Gives the picture's stored user12, or nothing when the row or the field is missing. It reads
    // the row anew at each call, so it shows what is in the table after a rollback or a commit.
    auto userValue = [&]() -> std::optional<double> {
        const std::unique_ptr<ZDataRecord> back = db.GetTable(tBilder)->FindByUkey(picture->Ukey());
        ZField *field = back ? back->Fields().FieldByName(QStringLiteral("user12")) : nullptr;
        if (!field)
            return std::nullopt;
        return field->AsFloat();
    };
    ASSERT_EQ(userValue(), 2.5);

    db.BeginTransaction();
    std::unique_ptr<ZDataRecord> definition = db.GetTable(tUserdata)->FindByUkey(inserted->Ukey());
    ASSERT_NE(definition, nullptr);
    definition->DeleteRecord();
    // The caller fails after the row work.
    db.RollbackTransaction();
    // After the rollback everything must be as before: the definition's row, the column, the
    // loaded definition and the stored value 2.5. The value matters most, since a column dropped
    // and created again would come back empty.
    EXPECT_NE(db.GetTable(tUserdata)->FindByUkey(inserted->Ukey()), nullptr);
    EXPECT_TRUE(db.HasUserColumn(*inserted));
    EXPECT_EQ(db.UserDataDefs(QStringLiteral("1000")).size(), 1);
    EXPECT_EQ(userValue(), 2.5);

    db.BeginTransaction();
    // Loaded afresh, because the earlier object has already been through DeleteRecord.
    definition = db.GetTable(tUserdata)->FindByUkey(inserted->Ukey());
    ASSERT_NE(definition, nullptr);
    definition->DeleteRecord();
    db.CommitTransaction();
    // The same deletion, now committed, takes away the row, the column and the loaded definition.
    EXPECT_EQ(db.GetTable(tUserdata)->FindByUkey(inserted->Ukey()), nullptr);
    EXPECT_FALSE(db.HasUserColumn(*inserted));
    EXPECT_TRUE(db.UserDataDefs(QStringLiteral("1000")).isEmpty());
    EXPECT_EQ(userValue(), std::nullopt);
}

// Two groups, one with an EXIF and a text attribute; two pictures carrying them.
TEST_P(DataBaseOnBackend, AttributeLookupsKeepToTheirGroupObjectAndExifKind)
{
    ZDataBase &db = *FDataBase;
    // These helpers return keys, so that the rows can be linked: a group lists its attributes, an
    // object group ties a group to one object, and a value belongs to an object group and an
    // attribute.
    const auto attribute = [&](int dataType) {
        return InsertRow(db, tAttributes, [&](ZDataRecord &r) { Set(r, "datatype", dataType); })->Ukey();
    };
    const auto group = [&](const QStringList &attributes) {
        const QString key = InsertRow(db, tAttrgroups, [](ZDataRecord &r) { Set(r, "enabled", true); })->Ukey();
        for (const QString &a : attributes)
            InsertRow(db, tAttrgrpattr, [&](ZDataRecord &r) {
                Set(r, "attrgroup", key);
                Set(r, "attribute", a);
            });
        return key;
    };
    const auto objectGroup = [&](const QString &object, const QString &groupKey) {
        return InsertRow(db, tAttrobjgroups, [&](ZDataRecord &r) {
                   Set(r, "objekt", object);
                   Set(r, "objtype", QStringLiteral("1000"));
                   Set(r, "attrgroup", groupKey);
               })->Ukey();
    };
    const auto value = [&](const QString &objectGroupKey, const QString &attributeKey) {
        return InsertRow(db, tAttrobjdata, [&](ZDataRecord &r) {
                   Set(r, "objgroup", objectGroupKey);
                   Set(r, "attribute", attributeKey);
                   Set(r, "attrdata", QStringLiteral("1/250"));
               })->Ukey();
    };
    // Data type 6 is the one treated as EXIF here, type 1 is plain text. The camera group mixes
    // both, the optics group has EXIF alone.
    const QString exposure = attribute(6);
    const QString note = attribute(1);
    const QString lens = attribute(6);
    const QString camera = group({exposure, note});
    const QString optics = group({lens});
    // The objects are bare keys without rows in bilder; the lookups under test go by the key in
    // objekt.
    const QString first = NewRecordKey();
    const QString second = NewRecordKey();
    const QString firstCamera = objectGroup(first, camera);
    const QString firstOptics = objectGroup(first, optics);
    const QString secondCamera = objectGroup(second, camera);
    const QString firstExposure = value(firstCamera, exposure);
    const QString firstNote = value(firstCamera, note);
    const QString firstLens = value(firstOptics, lens);
    const QString secondExposure = value(secondCamera, exposure);

    EXPECT_EQ(db.GetExifAttributes(camera), QStringList{exposure}) << "the text attribute is no EXIF value";
    EXPECT_EQ(db.GetExifAttributes(optics), QStringList{lens});
    EXPECT_EQ(db.GetObjectAttrGroups(camera, first), QStringList{firstCamera});
    EXPECT_EQ(db.GetObjectAttrGroups(optics, first), QStringList{firstOptics});
    EXPECT_EQ(db.GetObjectAttrGroups(camera, second), QStringList{secondCamera});
    // The second picture was never given the optics group, so the group's link to the first
    // picture must not show up here.
    EXPECT_TRUE(db.GetObjectAttrGroups(optics, second).isEmpty());

    // Of the four values, firstExposure and firstLens go, although they sit in different groups.
    // firstNote stays because of its type, secondExposure because of its object.
    db.DeleteExifAttrValues(first);
    ZTable *values = db.GetTable(tAttrobjdata);
    EXPECT_EQ(values->FindByUkey(firstExposure), nullptr);
    EXPECT_EQ(values->FindByUkey(firstLens), nullptr) << "EXIF values of every group of the picture go";
    EXPECT_NE(values->FindByUkey(firstNote), nullptr) << "a typed value stays";
    EXPECT_NE(values->FindByUkey(secondExposure), nullptr) << "another picture's values stay";
}

TEST_P(DataBaseOnBackend, TheServerDateIsToday)
{
    const QDate today = QDate::currentDate();
    const QDate server = FDataBase->GetServerDate();
    // One day of difference is allowed, since the server may be in another time zone or midnight
    // may pass between the two readings.
    EXPECT_LE(std::abs(server.daysTo(today)), 1);
}

// Each test of the suite runs once for each of the two values. The name function puts Firebird or
// MariaDb into the test name, where googletest would otherwise use the index.
INSTANTIATE_TEST_SUITE_P(Backends, DataBaseOnBackend, ::testing::Values(uint8_t(sqlFirebird), uint8_t(sqlMySql)),
                         [](const ::testing::TestParamInfo<uint8_t> &info) {
                             return info.param == sqlFirebird ? std::string("Firebird") : std::string("MariaDb");
                         });

// ---- opening from files ----

void WriteConnectionFile(const QString &path, const ZConnectParams &params)
{
    ZIniFile ini(path);
    // A port is written behind the host, for example db.example:3307. With port 0 the host stands
    // alone, and an empty host stays empty.
    const QString host = params.Port > 0 ? params.Host + QLatin1Char(':') + QString::number(params.Port) : params.Host;
    ini.WriteString(QStringLiteral("database"), QStringLiteral("host"), host);
    ini.WriteString(QStringLiteral("database"), QStringLiteral("database"), params.Database);
    ini.WriteString(QStringLiteral("database"), QStringLiteral("user"), params.User);
    ini.WriteString(QStringLiteral("database"), QStringLiteral("password"), ScramblePassword(params.Password, true));
    // This entry comes back as ContainerFileName() once the file has been opened.
    ini.WriteString(QStringLiteral("pictures"), QStringLiteral("pixfile"), QStringLiteral("bilder.pix"));
    // A fatal check leaves just this helper, not the test that called it; the test goes on and
    // fails when it tries to connect.
    ASSERT_TRUE(ini.UpdateFile());
}

TEST(DataBaseOpen, ALocalFileAndAFirebirdConnectionFileWithoutHostOpenEmbedded)
{
    ZScriptedPrompter prompter;
    ZSession session;
    Session = &session;
    // Sets the global Session back to null at the end of the test. It is declared after session
    // and therefore runs before session is destroyed, so the pointer never dangles.
    const std::unique_ptr<ZSession *, void (*)(ZSession **)> unset(&Session, [](ZSession **s) { *s = nullptr; });
    const QString file = NewFirebirdCatalogueFile(QStringLiteral("open"));
    ASSERT_FALSE(file.isEmpty());
    {
        // The block ends this database object before the same file is opened a second time through
        // the connection file.
        ZDataBase db;
        db.SetDatabaseFileName(file);
        ASSERT_TRUE(db.Connect(sqlFirebird)) << (prompter.Messages().isEmpty() ? "" : prompter.Messages().last().Text.toStdString());
        EXPECT_FALSE(db.IsServer());
        EXPECT_TRUE(db.LocalFile());
        EXPECT_FALSE(db.OpenFirebird(file)); // the backend is open already
        EXPECT_EQ(db.GetTable(tCustomising)->CountAll(), 1);
    }
    QTemporaryDir dir;
    const QString fbc = dir.filePath(QStringLiteral("archiv.fbc"));
    // Host is left unset, which makes this the case without a server name: the database entry is
    // then the path of the local file.
    ZConnectParams params;
    params.Database = file;
    params.User = QStringLiteral("SYSDBA");
    WriteConnectionFile(fbc, params);
    ZDataBase db;
    db.SetDatabaseFileName(fbc);
    ASSERT_TRUE(db.Connect(sqlFirebird)) << (prompter.Messages().isEmpty() ? "" : prompter.Messages().last().Text.toStdString());
    // Opened through a connection file, the catalogue counts as a server even though the same file
    // was a local one above. The session gets the name of the database itself, not that of the
    // connection file.
    EXPECT_TRUE(db.IsServer());
    EXPECT_EQ(session.DatabaseName, file);
    EXPECT_TRUE(prompter.Messages().isEmpty());
}

TEST(DataBaseOpen, AMySqlConnectionFileOpensTheServerAndLoadsUserColumns)
{
    ORVENA_REQUIRE_MARIADB();
    ZScriptedPrompter prompter;
    ZSession session;
    Session = &session;
    const std::unique_ptr<ZSession *, void (*)(ZSession **)> unset(&Session, [](ZSession **s) { *s = nullptr; });
    ZMariaDbTestDatabase server;
    ASSERT_TRUE(server.Ok()) << server.Error().toStdString();
    {
        // Prepares the server with a user column through a separate database object. The one under
        // test starts with no knowledge of it and has to load the definition while connecting.
        std::unique_ptr<ZDataBase> schema = OpenMariaDbCatalogue(server);
        ASSERT_NE(schema, nullptr);
        const auto def = InsertRow(*schema, tUserdata, [](ZDataRecord &r) {
            Set(r, "nummer", 13);
            Set(r, "objekt", QStringLiteral("0100"));
            Set(r, "datatyp", 0);
        });
        schema->AddUserColumn(*def);
    }
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("server.mysql"));
    WriteConnectionFile(path, server.Params());
    ZDataBase db;
    db.SetDatabaseFileName(path);
    ASSERT_TRUE(db.Connect(sqlMySql));
    EXPECT_TRUE(db.IsServer());
    EXPECT_EQ(db.ContainerFileName(), QStringLiteral("bilder.pix"));
    EXPECT_EQ(session.DatabaseName, server.Name());
    ASSERT_EQ(db.UserDataDefs(QStringLiteral("0100")).size(), 1);
    // Field number 13 is the nummer of the definition stored above, and objekt 0100 stands for
    // films. A new film record having that field shows that the definition reached the record
    // layout, not just the list.
    EXPECT_NE(db.GetTable(tFilme)->CreateRecord()->GetStringField(13), nullptr);
}

// The server's refusal in German with what to check, the client library's text behind it, and
// no file wrapper around it: an unknown database read as "damaged file".
TEST(DataBaseOpen, AServerThatRefusesTheOpenSaysWhyInGermanWithTheServersText)
{
    ORVENA_REQUIRE_MARIADB();
    struct Case
    {
        const char *Name;
        QString Database;
        QString Password;
        int Text;
    };
    const ZConnectParams server = *MariaDbTestParams();
    // Each case spoils one thing only: the first has a wrong password for the database mysql, the
    // second the right password and a database name that does not exist.
    const Case cases[] = {
        {"WrongPassword", QStringLiteral("mysql"), QStringLiteral("wrong"), 9104},
        {"UnknownDatabase", QStringLiteral("orvena_nirgends"), server.Password, 9103},
    };
    ZShippedTexts texts;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        // Made anew in each round, so that the count of exactly one message below is that of this
        // case.
        ZScriptedPrompter prompter;
        ZSession session;
        Session = &session;
        const std::unique_ptr<ZSession *, void (*)(ZSession **)> unset(&Session, [](ZSession **s) { *s = nullptr; });
        ZConnectParams params = server;
        params.Database = c.Database;
        params.Password = c.Password;
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("archiv.mysql"));
        WriteConnectionFile(path, params);
        ZDataBase db;
        db.SetDatabaseFileName(path);
        EXPECT_FALSE(db.Connect(sqlMySql));
        ASSERT_EQ(prompter.Messages().size(), 1);
        EXPECT_EQ(prompter.Messages()[0].Kind, ZMessageKind::Error);
        const QString text = prompter.Messages()[0].Text;
        // With an empty second value, the formatted text ends where the server's own text would
        // begin, so it can serve as the expected start. Text 9104 names the user, 9103 the
        // database.
        const QString head = FormatLangText(c.Text, {c.Text == 9104 ? params.User : params.Database, QString()});
        EXPECT_TRUE(text.startsWith(head)) << text.toStdString();
        EXPECT_GT(text.size(), head.size()) << "the server's own text follows";
        EXPECT_FALSE(text.contains(QStringLiteral("beschädigt"))) << text.toStdString();
        // A failed open leaves no backend behind.
        EXPECT_EQ(db.Backend(), nullptr);
    }
}

// The engine's text alone says nothing to most users; the German text before it names the cause
// and what to do.
TEST(DataBaseOpen, AFailedOpenNamesTheCauseInGermanAboveTheEnginesText)
{
    ZShippedTexts texts;
    const QString missing = QStringLiteral("/nirgends/archiv.fdb");
    struct Case
    {
        const char *Name;
        int Code;
        int Text;
    };
    const Case cases[] = {
        {"NoDatabaseFile", 335544323, 9551},  {"CutOffFile", 335544344, 9551},     {"LockTimeOut", 335544510, 9552},
        {"ShutDown", 335544528, 9552},        {"FirebirdLogin", 335544472, 9553}, {"MySqlNoTableRight", 1142, 9553},
        {"NoServer", 335544721, 9554},        {"MySqlUnknownHost", 2005, 9554},   {"UnknownCode", 335544569, 9555},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        // The code alone selects the German text; the kind is Other in all cases. For example,
        // 335544323 leads to 9551 and the MySQL code 1142 to 9553, so codes of both engines go
        // through the same choice.
        const EDatabaseError error(QStringLiteral("engine text\nSQL code: -902"), ZDbErrorKind::Other, c.Code);
        // The engine's text is passed on whole, including its second line with the SQL code.
        EXPECT_EQ(OpenFailureText(missing, error), FormatLangText(c.Text, {missing, QStringLiteral("engine text\nSQL code: -902")}));
    }
    // An exception that is no EDatabaseError carries no code and gets the same general text, 9555,
    // as an unknown code.
    EXPECT_EQ(OpenFailureText(missing, std::runtime_error("no backend")), FormatLangText(9555, {missing, QStringLiteral("no backend")}));

    // A server's outage is its German text alone: the wrappers are for files, and an unknown
    // database read as "damaged file".
    ZConnectParams server;
    server.Host = QStringLiteral("db.example");
    server.Port = 3307;
    server.Database = QStringLiteral("archiv");
    server.User = QStringLiteral("anna");
    const Case outages[] = {
        {"Lost", 2013, 9100},           {"GoneAway", 2006, 9101},      {"NoServerAtSocket", 2002, 9102},
        {"NoServerAtHost", 2003, 9102}, {"UnknownDatabase", 1049, 9103}, {"NoAccessToDatabase", 1044, 9104},
        {"WrongPassword", 1045, 9104},
    };
    for (const Case &c : outages) {
        SCOPED_TRACE(c.Name);
        const QString outage = MySqlOutageText(c.Code, server, QStringLiteral("client text"));
        // The language text still has its placeholders while the outage text has them filled in,
        // so only the part before the first percent sign can be compared.
        ASSERT_TRUE(outage.startsWith(GetLangText(c.Text).section(QLatin1Char('%'), 0, 0))) << outage.toStdString();
        const EDatabaseError error(outage, ZDbErrorKind::Other, c.Code);
        // The finished outage text must come back unchanged. Code 1045, for example, gives text
        // 9104 and nothing around it, whereas 1142 in the table above is wrapped with the file
        // name.
        EXPECT_EQ(OpenFailureText(QStringLiteral("archiv.mysql"), error), outage);
    }

    // A file that is no database at all, as the user meets it.
    QTemporaryDir dir;
    const QString junk = dir.filePath(QStringLiteral("notizen.fdb"));
    {
        // The block closes the file, and so writes out its content, before the database tries to
        // open it.
        QFile file(junk);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(64 * 1024, 'x'));
    }
    // Must come before Connect: this test opens the file directly and does not go through the
    // fixture's catalogue helpers.
    SetEmbeddedFirebirdFolder(FirebirdTestFolder());
    ZScriptedPrompter prompter;
    ZDataBase db;
    db.SetDatabaseFileName(junk);
    EXPECT_FALSE(db.Connect(sqlFirebird));
    ASSERT_EQ(prompter.Messages().size(), 1);
    EXPECT_EQ(prompter.Messages()[0].Kind, ZMessageKind::Error);
    // The start of the message is built with an empty engine text. The size check at the end then
    // proves that the engine's own words follow it.
    const QString head = FormatLangText(9551, {junk, QString()});
    EXPECT_TRUE(prompter.Messages()[0].Text.startsWith(head)) << prompter.Messages()[0].Text.toStdString();
    EXPECT_GT(prompter.Messages()[0].Text.size(), head.size());
}

} // namespace data_base_backend_test
