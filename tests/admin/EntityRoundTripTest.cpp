// Every entity class of the registry through insert, find, update and delete on both real
// backends, with values at the edges of what each column holds.
#include <gtest/gtest.h>

#include "CatalogueFixture.h"
#include "ObjectTypes.h"
#include "ScriptedPrompter.h"
#include "records/ColumnTable.h"

#include <limits>

namespace {

// Full-length text with umlauts, both quote kinds and a backslash.
QString EdgeText(int length, int variant)
{
    // The first pattern has 12 characters, the second 6. They differ from the first character on,
    // so an update from one variant to the other changes every text that is not empty.
    const QString pattern = variant == 0 ? QStringLiteral("ÄÖÜäöüß'\"\\€ ") : QStringLiteral("xY\\'\"ñ");
    QString text;
    while (text.size() < length)
        text += pattern;
    // Whole patterns are appended until the length is reached, then the excess is cut off: for 40
    // characters four patterns give 48, of which 40 remain.
    return text.left(length);
}

// Fills every field but the key with a value at the edge of its kind; variant 1 gives others.
void FillEdges(ZDataRecord &record, int variant)
{
    for (int i = 0; i < record.Fields().Count(); ++i) {
        ZField *field = record.Fields().GetField(i);
        // The key is set by the caller and is what the row is found by, so it must not be
        // overwritten. In any other position the name would not be skipped.
        if (i == 0 && field->ColumnName() == QLatin1String("ukey"))
            continue;
        if (auto *text = dynamic_cast<ZStringField *>(field)) {
            // A maximum length of 0 or less gives no edge to aim at, so 300 characters are used
            // instead.
            text->SetAsString(EdgeText(text->MaxLength() > 0 ? text->MaxLength() : 300, variant));
        } else if (dynamic_cast<ZMemoField *>(field)) {
            // A memo is stored as the comma text of its lines in 2000 characters on every backend but MySQL.
            field->SetAsString(QStringLiteral("Zeile 1\r\n") + EdgeText(variant ? 900 : 1700, variant));
        } else if (dynamic_cast<ZIntegerField *>(field)) {
            field->SetAsInteger(variant ? std::numeric_limits<int32_t>::min() : std::numeric_limits<int32_t>::max());
        } else if (dynamic_cast<ZInt64Field *>(field)) {
            // This is 2 to the power of 53 plus 1, the first whole number a double cannot hold. If
            // a backend passed it through a double it would come back as 9007199254740992, and the
            // comparison would fail.
            field->SetAsInt64(variant ? -9007199254740993LL : 9007199254740993LL);
        } else if (dynamic_cast<ZFloatField *>(field)) {
            // Thirteen significant digits with three decimals, which a double still carries
            // exactly enough to print the same text again.
            field->SetAsFloat(variant ? -9999999999.999 : 9999999999.999);
        } else if (dynamic_cast<ZBooleanField *>(field)) {
            field->SetAsBoolean(variant == 0);
        } else if (dynamic_cast<ZDateField *>(field)) {
            field->SetAsDate(variant ? QDate(1900, 1, 1) : QDate(2099, 12, 31));
        } else if (dynamic_cast<ZDateTimeField *>(field)) {
            // On 19 January 2038 seconds counted from 1970 outgrow 32 bits at 03:14:07 UTC, so the
            // late evening of that day lies beyond the limit.
            field->SetAsDateTime(QDateTime(variant ? QDate(1970, 1, 1) : QDate(2038, 1, 19), QTime(23, 59, 59)));
        } else if (dynamic_cast<ZTimeField *>(field)) {
            field->SetAsTime(variant ? QTime(0, 0, 1) : QTime(23, 59, 58));
        } else if (dynamic_cast<ZDataRecordField *>(field)) {
            // A fresh key that belongs to no row inserted here: the reference is tested as a
            // stored value, not as a link that can be followed.
            field->LoadStorageText(NewRecordKey());
        } else if (dynamic_cast<ZRectField *>(field)) {
            field->SetAsRect(variant ? ZRect{0, 0, 1, 1} : ZRect{-5, 7, 40000, 30000});
        } else if (dynamic_cast<ZFileDataField *>(field)) {
            field->SetAsFileData(variant ? ZFileData{1, 0, 0, 0} : ZFileData{2, 2147483647, 789, 4});
        } else if (auto *coord = dynamic_cast<ZCoordField *>(field)) {
            coord->SetShiftedLatitude(variant ? 0.0 : 179.99);
        } else {
            // A field kind added to the schema without a branch here fails the test, so it cannot
            // slip through with its default value.
            ADD_FAILURE() << "no edge value for column " << field->ColumnName().toStdString();
        }
    }
    record.SetModified(true);
}

void ExpectSameFields(const ZDataRecord &expected, const ZDataRecord &actual, const QString &table)
{
    // The loop indexes both records with the same i, so the numbers of fields must agree first.
    // The assertion leaves only this helper; the caller goes on.
    ASSERT_EQ(expected.GetFields().Count(), actual.GetFields().Count()) << table.toStdString();
    for (int i = 0; i < expected.GetFields().Count(); ++i) {
        const ZField *a = expected.GetFields().GetField(i);
        const ZField *b = actual.GetFields().GetField(i);
        // Compares the text each field would store, which works for every kind without another
        // chain of casts.
        EXPECT_EQ(a->AsStorageText(), b->AsStorageText()) << table.toStdString() << "." << a->ColumnName().toStdString();
    }
}

void RoundTripEveryTable(ZDataBase &database)
{
    // Tables are numbered from 1 up to and including TableCount(). A failing ASSERT in the body
    // leaves the whole function, so the tables after it are then not tested.
    for (int index = 1; index <= ZDataBase::TableCount(); ++index) {
        ZTable *table = database.GetTable(index);
        SCOPED_TRACE(table->Name().toStdString());
        // The table update leaves the version row in customising.
        const int before = table->CountAll();
        std::unique_ptr<ZDataRecord> record = table->CreateRecord();
        const QString key = NewRecordKey();
        record->FieldByID(FieldIdUkey)->SetAsString(key);
        FillEdges(*record, 0);
        ASSERT_NO_THROW(record->InsertRecord());

        std::unique_ptr<ZDataRecord> found = table->FindByUkey(key);
        ASSERT_NE(found, nullptr);
        ExpectSameFields(*record, *found, table->Name());

        // Changes the record that was read back, not the one inserted, so the update also proves
        // that a loaded record can be written again. The key stays as it was.
        FillEdges(*found, 1);
        ASSERT_NO_THROW(found->UpdateRecord());
        // Films and volumes would answer from the cache: the row itself is read here.
        database.ClearFilmCache();
        std::unique_ptr<ZDataRecord> updated = table->FindByUkey(key);
        ASSERT_NE(updated, nullptr);
        ExpectSameFields(*found, *updated, table->Name());

        ASSERT_NO_THROW(updated->DeleteRecord());
        // Cleared again, because a film or volume still in the cache would be found although its
        // row is gone.
        database.ClearFilmCache();
        EXPECT_EQ(table->FindByUkey(key), nullptr);
        // Back to the count from before the insert, whatever rows the table held then; the delete
        // has thus removed one row and no other.
        EXPECT_EQ(table->CountAll(), before);
    }
}

TEST(EntityRoundTrip, EveryTableOnFirebird)
{
    ZScriptedPrompter prompter;
    std::unique_ptr<ZDataBase> database = OpenFirebirdCatalogue(QStringLiteral("roundtrip"));
    ASSERT_NE(database, nullptr);
    RoundTripEveryTable(*database);
}

TEST(EntityRoundTrip, EveryTableOnMariaDb)
{
    ORVENA_REQUIRE_MARIADB();
    ZScriptedPrompter prompter;
    // Declared before the catalogue, so the connection is closed before the test database object
    // is destroyed.
    ZMariaDbTestDatabase server;
    ASSERT_TRUE(server.Ok()) << server.Error().toStdString();
    std::unique_ptr<ZDataBase> database = OpenMariaDbCatalogue(server);
    ASSERT_NE(database, nullptr);
    RoundTripEveryTable(*database);
}

} // namespace
