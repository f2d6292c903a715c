/*
 * Checks the field kinds and the list that holds them: loading storage texts, changing and
 * converting values, SQL literals and bound values, column definitions and XML. Many tests are
 * driven by tables whose rows pair a Maker, which builds one kind of field on a fresh ZFakeRecord,
 * with inputs and expected texts, and SCOPED_TRACE names the failing row. Loads and changes are
 * told apart by the field's three hooks and by the record's ModifiedCalls: a load runs only the
 * load hook, a change runs the other two and marks the record. The default QLocale is process-wide
 * state, so a test whose texts depend on it holds a ZLocaleScope declared before its fields.
 */
#include <gtest/gtest.h>

#include "FieldFakes.h"
#include "MessageBoxes.h"
#include "ScriptedPrompter.h"
#include "fields/FieldSupport.h"
#include "fields/Fields.h"
#include "xmlWrapper.h"

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <stdexcept>

namespace {

using Maker = std::function<std::unique_ptr<ZField>(ZFakeRecord &)>;

// Reference fields keep a plain pointer to their table, so the table has to outlive every field
// that a Maker builds; a function-local static gives that. It is shared by the tests that use
// Reference(), so its Lookups count runs on from one test to the next. A test that counts look-ups
// needs a table of its own.
ZFakeTable &Films()
{
    static ZFakeTable table = [] {
        ZFakeTable t;
        t.Rows.insert(QStringLiteral("0123456789ABCDEF0123456789ABCDEF"), QStringLiteral("Urlaub"));
        return t;
    }();
    return table;
}
// The key of the one row in Films(); the two literals have to stay equal, or setting this key on a
// reference field would clear it. Its 32 characters just fill a not-null string of length 32 and
// the reference column's varchar(32), so it is not cut.
const QString kFilmKey = QStringLiteral("0123456789ABCDEF0123456789ABCDEF");

// For the kinds whose constructor takes just owner, column and id. The lambda copies the pointer
// and not the characters, so the column has to be a string literal or another text that outlives
// the Maker.
template <class Kind> Maker Plain(const char *column = "col")
{
    // The field is not added to the record's list; the caller's unique_ptr owns it. That is why
    // one record can serve several fields with id 101. The field points back at the record, so
    // callers declare the record first and it is destroyed last.
    return [column](ZFakeRecord &r) { return std::make_unique<Kind>(&r, QString::fromLatin1(column), 101u); };
}
// A length of 0 means no limit; with another length, a longer text is cut to that many characters.
Maker String(int32_t length, const char *column = "col")
{
    return [=](ZFakeRecord &r) { return std::make_unique<ZStringField>(&r, length, QString::fromLatin1(column), 101u); };
}
Maker NotNullString(int32_t length, const char *column = "col")
{
    return [=](ZFakeRecord &r) {
        return std::make_unique<ZNotNullStringField>(&r, length, QString::fromLatin1(column), 101u);
    };
}
// Decimals from 0 to 4 are accepted by the rows here; 5 makes the constructor raise
// EInternalError. They govern rounding in the setters and the text for the user, while the storage
// text has three decimals whatever is given here.
Maker Float(int decimals, const char *column = "col")
{
    return [=](ZFakeRecord &r) { return std::make_unique<ZFloatField>(&r, decimals, QString::fromLatin1(column), 101u); };
}
// The table is asked when a key is set with SetAsString or when the record is wanted, not when a
// storage text is loaded. Rows can therefore load a key such as "ABC", which has no row in
// Films(), and still find it in the field.
Maker Reference(const char *column = "col")
{
    return [=](ZFakeRecord &r) {
        return std::make_unique<ZDataRecordField>(&r, &Films(), QString::fromLatin1(column), 101u);
    };
}
// The record is passed twice, as the owner and as the picture whose width and height a null
// rectangle stands for. It has no such fields here, which is enough while a test looks only at
// storage texts, literals and column definitions.
Maker Rect(const char *column = "col")
{
    return [=](ZFakeRecord &r) { return std::make_unique<ZRectField>(&r, &r, QString::fromLatin1(column), 101u); };
}

// ---- the field list ----

TEST(FieldList, FindsByIdAndGivesTheInsertPosition)
{
    ZFakeRecord record;
    // Starts at a value that is no position, so the 0 expected below shows that FindInsertPos
    // writes the index even when it finds nothing.
    int index = -1;
    EXPECT_EQ(record.Fields.FieldByID(5), nullptr);
    EXPECT_EQ(record.Fields.FindInsertPos(5, index), nullptr);
    EXPECT_EQ(index, 0);

    // Added out of order: the list keeps ascending ids.
    for (uint32_t id : {101u, 0u, 6u, 103u, 1u})
        ASSERT_NE(record.Add<ZIntegerField>(QStringLiteral("c%1").arg(id), id), nullptr);
    ASSERT_EQ(record.Fields.Count(), 5);
    for (int i = 1; i < record.Fields.Count(); ++i)
        EXPECT_LT(record.Fields.GetField(i - 1)->Id(), record.Fields.GetField(i)->Id());

    // Sorted, the ids are 0, 1, 6, 101 and 103 at indexes 0 to 4. FindInsertPos returns the field
    // and its index when the id is there. Otherwise it returns nullptr and the index at which the
    // id would keep the order: 102 gives 4, and 500 gives 5, which is the count.
    EXPECT_EQ(record.Fields.FieldByID(103)->ColumnName(), QStringLiteral("c103"));
    EXPECT_EQ(record.Fields.FindInsertPos(102, index), nullptr);
    EXPECT_EQ(index, 4); // before 103
    EXPECT_EQ(record.Fields.FindInsertPos(6, index), record.Fields.GetField(2));
    EXPECT_EQ(index, 2);
    EXPECT_EQ(record.Fields.FindInsertPos(500, index), nullptr);
    EXPECT_EQ(index, 5);

    // A refused field comes back as nullptr, so a caller of Add has to check the result before
    // using it. Id 6 lies in the middle of the list and 103 at its end, so both places are
    // covered.
    EXPECT_EQ(record.Add<ZIntegerField>(QStringLiteral("again"), 6u), nullptr) << "an id is taken once";
    EXPECT_EQ(record.Add<ZIntegerField>(QStringLiteral("last again"), 103u), nullptr) << "the last id too";
    EXPECT_EQ(record.Fields.FindInsertPos(103, index), record.Fields.GetField(4));
    EXPECT_EQ(record.Fields.Count(), 5);
}

TEST(FieldList, FieldByNameIsCaseSensitive)
{
    ZFakeRecord record;
    record.Add<ZStringField>(50, QStringLiteral("caption"), 1u);
    EXPECT_NE(record.Fields.FieldByName(QStringLiteral("caption")), nullptr);
    EXPECT_EQ(record.Fields.FieldByName(QStringLiteral("Caption")), nullptr);
    // Clear empties the list and not the record: the same list can take new fields afterwards.
    record.Fields.Clear();
    EXPECT_EQ(record.Fields.Count(), 0);
}

// A field that counts the fields of its kind alive, and can refuse to be built.
class ZCountedField : public ZIntegerField
{
public:
    // The throw comes before the count goes up. C++ runs no destructor for an object whose
    // constructor threw, so a refused field neither adds to the count nor takes from it, and the
    // count stays equal to the number of complete fields.
    ZCountedField(ZFieldOwner *owner, const QString &column, uint32_t id, int &alive, bool refuse = false)
        : ZIntegerField(owner, column, id), FAlive(alive)
    {
        if (refuse)
            throw std::runtime_error("refused");
        ++FAlive;
    }
    ~ZCountedField() override { --FAlive; }

private:
    // Refers to a counter in the test, which has to outlive the fields because their destructors
    // still write to it.
    int &FAlive;
};

TEST(FieldList, FieldsBuiltInItsStorageLiveAsLongAsTheListBesideHandedOverOnes)
{
    // Declared outside the inner block, so that it is still there when the record's end destroys
    // the remaining fields and can be read after that.
    int alive = 0;
    {
        ZFakeRecord record;
        ZFieldList &fields = record.Fields;
        // Far more than one block: a new block must leave the fields of the earlier ones where
        // they are.
        for (uint32_t id = 0; id < 300; id += 2) {
            // Emplace builds the field in the list's own storage and returns nullptr for a taken
            // id. The even ids from 0 to 298 make 150 fields.
            ZCountedField *field = fields.Emplace<ZCountedField>(&record, QStringLiteral("c%1").arg(id), id, alive);
            ASSERT_NE(field, nullptr);
            // The storage is raw memory to the list, so it must hand out addresses that fit the
            // kind's alignment; a misaligned object would be undefined behaviour.
            EXPECT_EQ(reinterpret_cast<uintptr_t>(field) % alignof(ZCountedField), 0u);
            // A value derived from the id, for example 2086 for id 298. It is read back after more
            // fields have been added, which would show a field that was moved or overwritten.
            field->LoadStorageText(QString::number(id * 7));
        }
        // Ids 1, 5, 9, 13 and 17 are five fields made on the heap and handed over. They have to
        // sort in between the even ids built in place, and with the 150 from above they bring the
        // count to 155.
        for (uint32_t id = 1; id < 20; id += 4)
            ASSERT_NE(fields.AddSorted(std::make_unique<ZCountedField>(&record, QStringLiteral("h%1").arg(id), id, alive)),
                      nullptr);
        EXPECT_EQ(alive, 155);

        // A taken id keeps nothing; a refused construction leaves the list as it was.
        EXPECT_EQ(fields.Emplace<ZCountedField>(&record, QStringLiteral("again"), 10u, alive), nullptr);
        // Id 301 is free, so the exception can only come from the constructor. It must pass
        // through Emplace without leaving an entry behind: the count stays 155, and the same id is
        // accepted further down.
        EXPECT_THROW(fields.Emplace<ZCountedField>(&record, QStringLiteral("refused"), 301u, alive, true),
                     std::runtime_error);
        EXPECT_EQ(alive, 155);
        ASSERT_EQ(fields.Count(), 155);
        for (uint32_t id = 0; id < 300; id += 2)
            EXPECT_EQ(fields.FieldByID(id)->AsInteger(), static_cast<int32_t>(id * 7)) << id;
        for (int i = 1; i < fields.Count(); ++i)
            EXPECT_LT(fields.GetField(i - 1)->Id(), fields.GetField(i)->Id());
        EXPECT_EQ(fields.FieldByID(13)->ColumnName(), QStringLiteral("h13"));
        ASSERT_NE(fields.Emplace<ZCountedField>(&record, QStringLiteral("later"), 301u, alive), nullptr);
        EXPECT_EQ(fields.GetField(fields.Count() - 1)->ColumnName(), QStringLiteral("later"));

        // The two sorts of field need different ends: those in the list's storage only have their
        // destructor run, the handed-over ones are deleted as well. A field missed would leave the
        // count above 0, and one destroyed twice would take it below.
        fields.Clear();
        EXPECT_EQ(alive, 0) << "each field is destroyed once, wherever it lives";
        // A cleared list is ready for use again, with its old ids free: 10 was taken before.
        ASSERT_NE(fields.Emplace<ZCountedField>(&record, QStringLiteral("anew"), 10u, alive), nullptr);
        EXPECT_EQ(alive, 1);
    }
    EXPECT_EQ(alive, 0) << "the list's end destroys what it holds";
}

// A listing holds a hundred fields for each of thousands of records: a field that copied its
// name or carried its three hooks inline took nearly twice the bytes.
TEST(FieldList, ColumnNamesOutliveTheirTextsAndFieldsOfOneNameShareIt)
{
    ZFakeRecord record;
    std::unique_ptr<ZField> first;
    std::unique_ptr<ZField> second;
    std::unique_ptr<ZField> other;
    {
        // Texts made at run time, gone before the fields are read.
        const QString a = QStringLiteral("ort") + QString::number(7);
        // Equal characters in separately made strings, "ort" + "7" and "or" + "t7". The shared
        // address expected below therefore has to come from looking the name up by its characters
        // and not from two QStrings sharing one buffer.
        const QString b = QStringLiteral("or") + QStringLiteral("t7");
        first = std::make_unique<ZIntegerField>(&record, a, 101u);
        second = std::make_unique<ZStringField>(&record, 20, b, 102u);
        other = std::make_unique<ZIntegerField>(&record, QStringLiteral("ort8"), 103u);
    }
    EXPECT_EQ(first->ColumnName(), QStringLiteral("ort7"));
    EXPECT_EQ(second->ColumnName(), QStringLiteral("ort7"));
    EXPECT_EQ(other->ColumnName(), QStringLiteral("ort8"));
    // Compares addresses, which works because ColumnName returns a reference. The two fields are
    // of different kinds, so the shared text belongs to the name and not to a kind.
    EXPECT_EQ(&first->ColumnName(), &second->ColumnName()) << "one text for every field of the name";
    EXPECT_NE(&first->ColumnName(), &other->ColumnName());

    const QString lasting = QStringLiteral("lasting");
    // Lasting hands the field the caller's own QString, with no copy made. That string must
    // outlive the field, which is a promise the caller gives by using it.
    const ZIntegerField handed(&record, ZColumnName::Lasting(lasting), 104u);
    EXPECT_EQ(&handed.ColumnName(), &lasting) << "a lasting text is taken as it is";

    // The vtable, the null flag beside the id, the hooks, the name and the owner, then the value.
    EXPECT_LE(sizeof(ZIntegerField), 6 * sizeof(void *));
    // Five pointer-sized words are common to the kinds: vtable, flag with id, hooks, name and
    // owner. An integer adds one; a string adds three for its QString and one for the limit. On a
    // 64-bit platform that allows 48 and 72 bytes, so a new member in the base class breaks both
    // checks.
    EXPECT_LE(sizeof(ZStringField), 9 * sizeof(void *)); // the text and its length limit
}

// A hook set on one field is that field's alone, and clearing it leaves the others.
TEST(FieldChange, HooksBelongToTheirFieldAlone)
{
    ZFakeRecord record;
    ZIntegerField hooked(&record, QStringLiteral("a"), 101u);
    ZIntegerField plain(&record, QStringLiteral("b"), 102u);
    int before = 0;
    int after = 0;
    int loaded = 0;
    hooked.OnBeforeChange() = [&](ZField *) { ++before; };
    hooked.OnAfterChange() = [&](ZField *) { ++after; };
    hooked.OnAfterLoad() = [&](ZField *) { ++loaded; };
    // The hooked field is left alone until the plain one has been both changed and loaded, so the
    // zero sum below proves that neither action reached a neighbour's hooks.
    plain.SetAsInteger(5);
    plain.LoadStorageText(QStringLiteral("6"));
    EXPECT_EQ(before + after + loaded, 0);
    // Asking a field without hooks yields an empty function, which tests as false; it can be
    // tested before a call.
    EXPECT_FALSE(plain.OnAfterChange());
    // A set runs the before and after hooks, a load runs only the load hook. One of each gives
    // exactly 1, 1 and 1.
    hooked.SetAsInteger(5);
    hooked.LoadStorageText(QStringLiteral("6"));
    EXPECT_EQ(before, 1);
    EXPECT_EQ(after, 1);
    EXPECT_EQ(loaded, 1);
    // Only the after hook is taken away. The next change therefore raises the before count to 2
    // while the after count stays at 1.
    hooked.OnAfterChange() = nullptr;
    hooked.SetAsInteger(7);
    EXPECT_EQ(before, 2);
    EXPECT_EQ(after, 1);
    EXPECT_TRUE(hooked.OnBeforeChange());
}

// ---- loading storage texts ----

struct LoadCase
{
    const char *name;
    Maker make;
    const char *before; // loaded first, or none
    // A QString and not a char pointer, because a row must be able to give a null text as well as
    // an empty one. The memo kind tells them apart: QString() makes it null, "" makes it an empty
    // text that is not null.
    QString text;
    bool takesText; // false: the text is ignored, nothing changes and no hook runs
    bool isNull;
    // The storage text expected after the load. For a text that is ignored this is still the
    // earlier value.
    QString storage;
};

TEST(FieldLoad, StorageTextOfEveryKind)
{
    ZLocaleScope locale(QLocale::c());
    const QString emptyCoord = QStringLiteral("000:00:0000:0");
    // Date and time kinds ignore a text of the wrong length, and zeros in full length mean null.
    // Floats are written with three decimals whatever the field's own number, and a load does not
    // round: 2.75 loaded into a field of no decimals stays 2.750, where SetAsFloat would make it
    // 3.000. Strings and references also ignore the value they already hold, so no load hook runs
    // for it.
    const QList<LoadCase> cases = {
        {"boolean true", Plain<ZBooleanField>(), nullptr, "1", true, false, "1"},
        {"boolean other text is false", Plain<ZBooleanField>(), nullptr, "x", true, false, "0"},
        {"boolean empty clears null too", Plain<ZBooleanField>(), nullptr, "", true, false, "0"},
        {"date", Plain<ZDateField>(), nullptr, "20240229", true, false, "20240229"},
        {"date zeros are null", Plain<ZDateField>(), "20240229", "00000000", true, true, "00000000"},
        {"date of 7 characters ignored", Plain<ZDateField>(), "20240229", "2024022", false, false, "20240229"},
        {"date-time", Plain<ZDateTimeField>(), nullptr, "20240229235958", true, false, "20240229235958"},
        {"date-time zeros are null", Plain<ZDateTimeField>(), "20240229235958", "00000000000000", true, true,
         "00000000000000"},
        {"date-time of 13 characters ignored", Plain<ZDateTimeField>(), nullptr, "2024022923595", false, true,
         "00000000000000"},
        {"time", Plain<ZTimeField>(), nullptr, "235958", true, false, "235958"},
        {"time zeros are null", Plain<ZTimeField>(), "101010", "000000", true, true, "000000"},
        {"time of 5 characters ignored", Plain<ZTimeField>(), "101010", "10101", false, false, "101010"},
        {"reference", Reference(), nullptr, kFilmKey, true, false, kFilmKey},
        {"reference dash is null", Reference(), "ABC", "-", true, true, "-"},
        {"reference same key ignored", Reference(), "ABC", "ABC", false, false, "ABC"},
        {"float", Float(2), nullptr, "1.250", true, false, "1.250"},
        {"float comma where the system has a point", Float(2), nullptr, "1,25", true, false, "1.250"},
        {"float digits only", Float(2), nullptr, "12", true, false, "12.000"},
        {"float negative", Float(3), nullptr, "-0.5", true, false, "-0.500"},
        {"float not rounded on load", Float(0), nullptr, "2.75", true, false, "2.750"},
        {"float empty is null", Float(2), "3.000", "", true, true, "0.000"},
        {"float as a server hands a decimal over", Float(3), nullptr, "-1234567890.125", true, false,
         "-1234567890.125"},
        {"integer", Plain<ZIntegerField>(), nullptr, "42", true, false, "42"},
        {"integer letters load as 0", Plain<ZIntegerField>(), "42", "abc", true, false, "0"},
        {"integer empty is null", Plain<ZIntegerField>(), "42", "", true, true, "0"},
        {"64-bit integer", Plain<ZInt64Field>(), nullptr, "9000000000", true, false, "9000000000"},
        {"64-bit integer letters load as 0", Plain<ZInt64Field>(), "5", "x1", true, false, "0"},
        {"64-bit integer empty is null", Plain<ZInt64Field>(), "9000000000", "", true, true, "0"},
        {"memo", Plain<ZMemoField>(), nullptr, "eins,\"zwei drei\"", true, false, "eins,\"zwei drei\""},
        {"memo empty is an empty text", Plain<ZMemoField>(), "a,b", "", true, false, ""},
        {"memo null is null", Plain<ZMemoField>(), "a,b", QString(), true, true, ""},
        {"memo keeps the text it loaded", Plain<ZMemoField>(), nullptr, "a b,\"c\"", true, false, "a b,\"c\""},
        {"string", String(50), nullptr, "Hallo", true, false, "Hallo"},
        {"string cut to its length", String(3), nullptr, "abcdef", true, false, "abc"},
        {"string empty is null", String(50), "Hallo", "", true, true, ""},
        {"string same text ignored", String(50), "Hallo", "Hallo", false, false, "Hallo"},
        {"not-null string", NotNullString(32), nullptr, kFilmKey, true, false, kFilmKey},
        {"rectangle", Rect(), nullptr, "1,2,30,40", true, false, "1,2,30,40"},
        {"rectangle zeros are null", Rect(), "1,2,3,4", "0,0,0,0", true, true, "0,0,0,0"},
        {"rectangle at the ends of the range", Rect(), nullptr, "-2147483648,-2,0,2147483647", true, false,
         "-2147483648,-2,0,2147483647"},
        {"rectangle empty is null", Rect(), "1,2,3,4", "", true, true, "0,0,0,0"},
        {"file locator", Plain<ZFileDataField>(), nullptr, "0,1024,2048,7", true, false, "0,1024,2048,7"},
        {"file locator zeros are null", Plain<ZFileDataField>(), "0,1,2,3", "0,0,0,0", true, true, "0,0,0,0"},
        {"coordinate", Plain<ZCoordField>(), nullptr, "137:22:1250:N", true, false, "137:22:1250:N"},
        {"coordinate empty is null", Plain<ZCoordField>(), "137:22:1250:N", "", true, true, emptyCoord},
        {"coordinate empty value is null", Plain<ZCoordField>(), nullptr, emptyCoord, true, true, emptyCoord},
    };
    for (const LoadCase &c : cases) {
        SCOPED_TRACE(c.name);
        ZFakeRecord record;
        auto field = c.make(record);
        if (c.before)
            field->LoadStorageText(QString::fromLatin1(c.before));
        // Taken after the preload and before the load under test, as the reference for rows whose
        // text must be ignored.
        const bool wasNull = field->IsNull();
        const QString wasStorage = field->AsStorageText();
        // Attached after the preload, which would otherwise count as a load of its own and make
        // the expected 1 a 2.
        ZHookCounter hooks;
        hooks.Attach(*field);

        field->LoadStorageText(c.text);

        EXPECT_EQ(field->IsNull(), c.isNull);
        EXPECT_EQ(field->AsStorageText(), c.storage);
        // The copy text is expected to equal the storage text for each of these kinds, so that a
        // value copied from one field can be loaded into another.
        EXPECT_EQ(field->AsCopyText(), c.storage);
        EXPECT_EQ(hooks.Loaded, c.takesText ? 1 : 0);
        if (!c.takesText) {
            EXPECT_EQ(field->IsNull(), wasNull);
            EXPECT_EQ(field->AsStorageText(), wasStorage);
        }
        // Loading is no change: neither hook, and the record stays unmodified.
        EXPECT_EQ(hooks.Before, 0);
        EXPECT_EQ(hooks.After, 0);
        EXPECT_EQ(record.ModifiedCalls, 0);
    }
}

// A text is checked in full before anything is stored. If a load failed halfway, the field would
// hold a mixture of the old value and the new one.
TEST(FieldLoad, TextThatIsNoValueRaisesAndChangesNothing)
{
    ZLocaleScope locale(QLocale::c());
    struct Case
    {
        const char *name;
        Maker make;
        const char *before;
        const char *text;
    };
    // The date and time texts have the full length of their kind, because a text of another length
    // would be ignored and not raise. "2024-229235958" has its 14 characters, so only a check of
    // the single digits can refuse the sign.
    const QList<Case> cases = {
        {"date with month 13", Plain<ZDateField>(), "20240229", "20241301"},
        {"date with letters", Plain<ZDateField>(), "20240229", "2024ab01"},
        {"date-time with hour 25", Plain<ZDateTimeField>(), "20240229235958", "20240229250000"},
        {"date-time with a letter in its time", Plain<ZDateTimeField>(), "20240229235958", "2024022923x958"},
        {"date-time with a sign in its date", Plain<ZDateTimeField>(), "20240229235958", "2024-229235958"},
        {"time with minute 61", Plain<ZTimeField>(), "101010", "106100"},
        {"float of letters", Float(2), "1.000", "abc"},
        {"float of two separators", Float(2), "1.000", "1.000.5"},
        {"float with two signs", Float(2), "1.000", "--1.5"},
        {"float with a sign after the digits", Float(2), "1.000", "1.5-"},
        {"rectangle with a letter", Rect(), "1,2,3,4", "1,x,3,4"},
        {"file locator with a letter", Plain<ZFileDataField>(), "0,1,2,3", "a,1,2,3"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ZFakeRecord record;
        auto field = c.make(record);
        field->LoadStorageText(QString::fromLatin1(c.before));
        ZHookCounter hooks;
        hooks.Attach(*field);
        EXPECT_THROW(field->LoadStorageText(QString::fromLatin1(c.text)), EConvertError);
        EXPECT_EQ(field->AsStorageText(), QString::fromLatin1(c.before));
        // The earlier value was not null, so a load that cleared the field before reading the text
        // would show up here.
        EXPECT_FALSE(field->IsNull());
        EXPECT_EQ(hooks.Loaded, 0);
    }
}

// Either the point or the system's comma is taken as the decimal separator. A point is not a
// thousands separator even on a German system, so "1.5" is 1.5 and not 15.
TEST(FieldLoad, FloatTextsOnASystemWithDecimalComma)
{
    ZLocaleScope locale(QLocale(QLocale::German, QLocale::Germany));
    ZFakeRecord record;
    ZFloatField field(&record, 2, QStringLiteral("value"), 101);
    field.LoadStorageText(QStringLiteral("0,620"));
    EXPECT_DOUBLE_EQ(field.AsFloat(), 0.62);
    field.LoadStorageText(QStringLiteral("1.5"));
    EXPECT_DOUBLE_EQ(field.AsFloat(), 1.5);
    field.LoadStorageText(QStringLiteral("12"));
    EXPECT_DOUBLE_EQ(field.AsFloat(), 12.0);
    EXPECT_THROW(field.LoadStorageText(QStringLiteral("1.000,5")), EConvertError) << "no thousands separators";
    // The value is loaded unrounded, so storage gives back 0.625. Only the text for the user is
    // rounded to two decimals, half to even: 62.5 hundredths become 62, shown as 0,62.
    field.LoadStorageText(QStringLiteral("0.625"));
    EXPECT_EQ(field.AsStorageText(), QStringLiteral("0.625")) << "storage keeps the point";
    EXPECT_EQ(field.AsString(), QStringLiteral("0,62")) << "the user sees the field's decimals";
}

TEST(FieldLoad, StoredFloatTextsReadAsTheCLocaleReadsThem)
{
    // The backends' texts are read without the user's locale; a quotient rounded differently
    // (digits times a power of a tenth, say) would be one unit in the last place off.
    struct Case
    {
        const char *name;
        const char *text;
    } const cases[] = {
        {"a tenth that binary cannot hold", "0.3"},
        {"three decimals", "1.005"},
        {"the column's maximum", "9999999999.999"},
        {"the column's minimum", "-9999999999.999"},
        {"fifteen digits", "123456789012.345"},
        {"past fifteen digits", "1234567890123.4567"},
        {"leading zeros", "007.50"},
        {"negative zero with decimals", "-0.000"},
        {"a whole number", "-7"},
        {"one digit after the point", "2.5"},
    };
    // Run under both locales, because the stored text must give the same number on either system.
    // The row past fifteen digits has 12345678901234567 without its point. That is above 2^53,
    // 9007199254740992, so a double cannot be relied on to hold such digits exactly before a
    // division.
    for (const QLocale &system : {QLocale::c(), QLocale(QLocale::German, QLocale::Germany)}) {
        ZLocaleScope locale(system);
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(c.name) + " under " + system.name().toStdString());
            bool ok = false;
            const double expected = QLocale::c().toDouble(QString::fromLatin1(c.text), &ok);
            ASSERT_TRUE(ok);
            ZFloatField field(nullptr, 3, QStringLiteral("value"), 1);
            field.LoadStorageText(QString::fromLatin1(c.text));
            // Compared exactly. EXPECT_DOUBLE_EQ would accept a value up to four units in the last
            // place away, which is the very error looked for here.
            EXPECT_EQ(field.AsFloat(), expected);
            // Minus zero and zero compare equal, so the sign needs a check of its own; the row
            // "-0.000" is expected to keep its minus.
            EXPECT_EQ(std::signbit(field.AsFloat()), std::signbit(expected));
            EXPECT_FALSE(field.IsNull());
        }
    }
    // As the whole-number reading gave it before: "-0" is plain zero.
    ZFloatField zero(nullptr, 3, QStringLiteral("value"), 1);
    zero.LoadStorageText(QStringLiteral("-0"));
    EXPECT_FALSE(std::signbit(zero.AsFloat()));
    // Texts of other shapes take the locale's way, which reads them or refuses them as before.
    QLocale strict = QLocale::c();
    // Without this option the C locale would read "1,000.5" as 1000.5, with the comma as a
    // thousands separator. The field refuses such separators, so the reader it is compared with
    // has to refuse them too.
    strict.setNumberOptions(QLocale::RejectGroupSeparator);
    for (const char *text : {"1.", ".5", "1.2.3", "--1", "1,000.5"}) {
        SCOPED_TRACE(text);
        bool ok = false;
        const double expected = strict.toDouble(QString::fromLatin1(text), &ok);
        ZFloatField field(nullptr, 3, QStringLiteral("value"), 1);
        // The expectation is worked out and not written down: whatever the strict locale reads
        // must load as the same number, and whatever it refuses must raise.
        if (ok) {
            field.LoadStorageText(QString::fromLatin1(text));
            EXPECT_EQ(field.AsFloat(), expected);
        } else {
            EXPECT_THROW(field.LoadStorageText(QString::fromLatin1(text)), EConvertError);
        }
    }
}

// What a load left in a field, to set a typed load beside the load of the value's text.
struct LoadOutcome
{
    bool threw = false;
    bool isNull = false;
    QString storage;
    QString copy;
    int loaded = 0;
    double number = 0.0; // float fields: the value itself, sign of zero included

    // Builds a new field for each call, so the two loads being compared start from the same state.
    // Only EConvertError is caught and recorded; another exception leaves the function and fails
    // the test.
    static LoadOutcome Of(ZFakeRecord &record, const Maker &make, const char *before,
                          const std::function<void(ZField &)> &load)
    {
        auto field = make(record);
        // Read as UTF-8 because some of the earlier texts hold umlauts.
        if (before)
            field->LoadStorageText(QString::fromUtf8(before));
        ZHookCounter hooks;
        hooks.Attach(*field);
        LoadOutcome outcome;
        try {
            load(*field);
        } catch (const EConvertError &) {
            outcome.threw = true;
        }
        // Read after a failed load as well: what the field still holds then is part of the
        // comparison.
        outcome.isNull = field->IsNull();
        outcome.storage = field->AsStorageText();
        outcome.copy = field->AsCopyText();
        outcome.loaded = hooks.Loaded;
        // Other kinds may be unable to give a number, as a string of letters is. They keep 0.0 on
        // both sides, so the comparison of numbers passes for them without saying anything.
        if (dynamic_cast<ZFloatField *>(field.get()))
            outcome.number = field->AsFloat();
        return outcome;
    }
};

void ExpectSameOutcome(const LoadOutcome &typed, const LoadOutcome &text)
{
    EXPECT_EQ(typed.threw, text.threw);
    EXPECT_EQ(typed.isNull, text.isNull);
    EXPECT_EQ(typed.storage, text.storage);
    EXPECT_EQ(typed.copy, text.copy);
    EXPECT_EQ(typed.loaded, text.loaded);
    // Exact on purpose, with the sign bit beside it: both ways of loading must end at the same
    // double, not merely a near one.
    EXPECT_EQ(typed.number, text.number);
    EXPECT_EQ(std::signbit(typed.number), std::signbit(text.number));
}

// The text a backend makes of a number: the digits, the point before the decimals.
QString BackendNumberText(int64_t digits, int decimals)
{
    // The negation is done in unsigned arithmetic, since the smallest 64-bit number has no
    // positive counterpart and negating it as signed would overflow. Here it becomes
    // 9223372036854775808.
    const uint64_t magnitude = digits < 0 ? 0 - static_cast<uint64_t>(digits) : static_cast<uint64_t>(digits);
    // Padded to one digit more than the decimals, so that a digit always stands before the point:
    // 5 with six decimals becomes "0000005" and then "0.000005". Without padding, the insert
    // position could be negative.
    QString text = QString::number(magnitude).rightJustified(decimals + 1, QLatin1Char('0'));
    if (decimals > 0)
        text.insert(text.size() - decimals, QLatin1Char('.'));
    // The sign goes on last, after the zeros. The digits -500 with three decimals give "-0.500"; a
    // sign put in earlier would be padded as though it were a digit.
    return digits < 0 ? QLatin1Char('-') + text : text;
}

TEST(FieldLoad, TypedLoadsTakeWhatTheTextOfTheValueGives)
{
    // The backends hand numbers and UTF-8 texts over as they fetched them; a kind that reads
    // them itself must end where the load of their text ends, errors and hooks included, or a
    // record would hold another value than the text gave it before.
    constexpr int64_t kInt32Max = std::numeric_limits<int32_t>::max();
    // The 32-bit limits are held as 64-bit numbers, so that one above the maximum and one below
    // the minimum can be formed in the rows below without overflow.
    constexpr int64_t kInt32Min = std::numeric_limits<int32_t>::min();
    constexpr int64_t kInt64Max = std::numeric_limits<int64_t>::max();
    constexpr int64_t kInt64Min = std::numeric_limits<int64_t>::min();
    struct NumberCase
    {
        const char *name;
        Maker make;
        const char *before;
        // The value is the digits divided by ten to the power of the decimals: 12500 with 3 stands
        // for 12.500.
        int64_t digits;
        int decimals;
    };
    // The rows for string, boolean and date show that a kind which is no number still accepts one,
    // through its text: 20240229 loads as a date and 20241301 is refused like the text "20241301".
    // The float rows reach 999999999999999 and 1000000000000000, on both sides of fifteen digits.
    const QList<NumberCase> numbers = {
        {"integer", Plain<ZIntegerField>(), "42", -7, 0},
        {"integer, the same again", Plain<ZIntegerField>(), "42", 42, 0},
        {"integer at the top of 32 bits", Plain<ZIntegerField>(), nullptr, kInt32Max, 0},
        {"integer at the bottom of 32 bits", Plain<ZIntegerField>(), nullptr, kInt32Min, 0},
        {"integer above 32 bits", Plain<ZIntegerField>(), "42", kInt32Max + 1, 0},
        {"integer below 32 bits", Plain<ZIntegerField>(), "42", kInt32Min - 1, 0},
        {"integer with decimals", Plain<ZIntegerField>(), "42", 12500, 3},
        {"integer of zero decimals", Plain<ZIntegerField>(), "42", 0, 3},
        {"64-bit integer", Plain<ZInt64Field>(), nullptr, 9000000000, 0},
        {"64-bit integer at both ends", Plain<ZInt64Field>(), nullptr, kInt64Min, 0},
        {"64-bit integer at the top", Plain<ZInt64Field>(), "5", kInt64Max, 0},
        {"64-bit integer with a decimal", Plain<ZInt64Field>(), "5", 55, 1},
        {"float", Float(2), nullptr, 12500, 3},
        {"float below one, negative", Float(3), nullptr, -500, 3},
        {"float zero", Float(3), "1.000", 0, 3},
        {"float the column's minimum", Float(3), nullptr, -9999999999999, 3},
        {"float of fifteen digits", Float(3), nullptr, 999999999999999, 3},
        {"float past fifteen digits", Float(3), nullptr, 1000000000000000, 3},
        {"float at the bottom of 64 bits", Float(3), nullptr, kInt64Min, 4},
        {"float of a whole number", Float(3), nullptr, -5, 0},
        {"float of six decimals", Float(3), nullptr, 5, 6},
        {"string takes the number's text", String(50), nullptr, -12500, 3},
        {"boolean of one", Plain<ZBooleanField>(), nullptr, 1, 0},
        {"date of a number", Plain<ZDateField>(), nullptr, 20240229, 0},
        {"date of a number that is no date", Plain<ZDateField>(), "20240229", 20241301, 0},
    };
    struct TextCase
    {
        const char *name;
        Maker make;
        const char *before;
        const char *utf8;
    };
    // Limits count characters, not bytes: three umlauts are six bytes and still fit a string of
    // length 3, and a fourth letter is cut. The date with an umlaut has nine bytes but eight
    // characters, so its length counts as right. Some literals are split in two because a hex
    // escape takes in following hex digits, and the "e" or "b" would otherwise join it.
    const QList<TextCase> texts = {
        {"boolean true", Plain<ZBooleanField>(), nullptr, "1"},
        {"boolean false", Plain<ZBooleanField>(), "1", "0"},
        {"boolean of another text", Plain<ZBooleanField>(), "1", "11"},
        {"boolean of nothing", Plain<ZBooleanField>(), "1", ""},
        {"date", Plain<ZDateField>(), nullptr, "20240229"},
        {"date zeros", Plain<ZDateField>(), "20240229", "00000000"},
        {"date too short", Plain<ZDateField>(), "20240229", "2024022"},
        {"date that is none", Plain<ZDateField>(), "20240229", "20241301"},
        {"date with an umlaut", Plain<ZDateField>(), "20240229", "2024022\xc3\xa4"},
        {"date-time", Plain<ZDateTimeField>(), nullptr, "20240229235958"},
        {"date-time zeros", Plain<ZDateTimeField>(), "20240229235958", "00000000000000"},
        {"date-time too long", Plain<ZDateTimeField>(), "20240229235958", "202402292359581"},
        {"date-time far too long", Plain<ZDateTimeField>(), "20240229235958", "20240229235958202402292359"},
        {"date-time with a letter", Plain<ZDateTimeField>(), "20240229235958", "2024022923x958"},
        {"time", Plain<ZTimeField>(), nullptr, "235958"},
        {"time zeros", Plain<ZTimeField>(), "101010", "000000"},
        {"time too short", Plain<ZTimeField>(), "101010", "10101"},
        {"reference", Reference(), nullptr, "0123456789ABCDEF0123456789ABCDEF"},
        {"reference, the same key again", Reference(), "ABC", "ABC"},
        {"reference dash", Reference(), "ABC", "-"},
        {"reference of nothing", Reference(), "ABC", ""},
        {"string", String(50), nullptr, "Hallo"},
        {"string, the same again", String(50), "Hallo", "Hallo"},
        {"string with umlauts", String(50), "Gr\xc3\xbc\xc3\x9f" "e", "Gr\xc3\xbc\xc3\x9f" "en"},
        {"string of nothing", String(50), "Hallo", ""},
        {"string cut to its length", String(3), nullptr, "abcdef"},
        {"string of more bytes than characters", String(3), nullptr, "\xc3\xa4\xc3\xb6\xc3\xbc"},
        {"string of more bytes than characters, cut", String(3), nullptr, "\xc3\xa4\xc3\xb6\xc3\xbc\xc3\x9f"},
        {"string of umlauts within its length", String(4), nullptr, "\xc3\xa4" "b"},
        {"string without a length", String(0), nullptr, "lang"},
        {"not-null string", NotNullString(32), nullptr, "0123456789ABCDEF0123456789ABCDEF"},
        {"memo", Plain<ZMemoField>(), nullptr, "eins,\"zwei drei\""},
        {"integer of a text", Plain<ZIntegerField>(), nullptr, " 42"},
        {"float of a text", Float(3), nullptr, "1,5"},
        {"rectangle", Rect(), nullptr, "1,2,30,40"},
        {"coordinate", Plain<ZCoordField>(), nullptr, "137:22:1250:N"},
    };
    // Needed for rows such as "1,5", whose reading goes by the default locale; the typed loads
    // must follow the text there too.
    for (const QLocale &system : {QLocale::c(), QLocale(QLocale::German, QLocale::Germany)}) {
        ZLocaleScope locale(system);
        for (const NumberCase &c : numbers) {
            SCOPED_TRACE(std::string(c.name) + " under " + system.name().toStdString());
            ZFakeRecord record;
            const QString text = BackendNumberText(c.digits, c.decimals);
            // Both fields have the same owner, which is harmless: neither is in the record's list,
            // and a load does not mark the record.
            ExpectSameOutcome(
                LoadOutcome::Of(record, c.make, c.before, [&](ZField &f) { f.LoadStorageNumber(c.digits, c.decimals); }),
                LoadOutcome::Of(record, c.make, c.before, [&](ZField &f) { f.LoadStorageText(text); }));
        }
        for (const TextCase &c : texts) {
            SCOPED_TRACE(std::string(c.name) + " under " + system.name().toStdString());
            ZFakeRecord record;
            // The size is in bytes, without the closing zero. It is handed to the typed load and
            // to the decoding of the comparison text alike.
            const qsizetype size = static_cast<qsizetype>(std::strlen(c.utf8));
            ExpectSameOutcome(
                LoadOutcome::Of(record, c.make, c.before, [&](ZField &f) { f.LoadStorageUtf8(c.utf8, size); }),
                LoadOutcome::Of(record, c.make, c.before,
                                [&](ZField &f) { f.LoadStorageText(QString::fromUtf8(c.utf8, size)); }));
        }
    }
}

// The list writes the 32-bit minimum as -2147483647 - 1 because 2147483648 does not fit an int,
// and a braced list in a loop needs elements of one type.
TEST(FieldText, IntegersReadAsTheirDecimalDigits)
{
    // Small numbers come from texts made once; the ones around the edge of that table too.
    for (const int64_t value : {0, 1, 9, 10, 42, 99, 100, 101, -1, -99, 2147483647, -2147483647 - 1}) {
        SCOPED_TRACE(value);
        ZIntegerField integer(nullptr, QStringLiteral("value"), 1);
        integer.SetAsInteger(static_cast<int32_t>(value));
        EXPECT_EQ(integer.AsString(), QString::number(value));
        EXPECT_EQ(integer.AsStorageText(), QString::number(value));
        ZInt64Field wide(nullptr, QStringLiteral("value"), 1);
        // Moves the value into the upper half and leaves 1 in the lower: 42 becomes 180388626433.
        // A text made from the low 32 bits alone would read "1". The ends stay in range, since
        // -2^31 times 2^32, plus 1, is -2^63 + 1.
        wide.SetAsInt64(value * 4294967296LL + 1);
        EXPECT_EQ(wide.AsString(), QString::number(value * 4294967296LL + 1));
        // The plain small value as well, so the 64-bit kind is also checked around the edge of the
        // ready-made texts.
        wide.SetAsInt64(value);
        EXPECT_EQ(wide.AsString(), QString::number(value));
    }
}

// ---- the change protocol ----

struct ChangeCase
{
    const char *name;
    Maker make;
    // Stores the kind's zero through a setter, on a field that is still null; it must count as no
    // change.
    std::function<void(ZField &)> setZero;
    std::function<void(ZField &)> setValue;
    // The storage text after setValue, also expected inside the after hook.
    QString storage;
};

TEST(FieldChange, HooksAndModifiedFlagOfEveryKind)
{
    ZLocaleScope locale(QLocale::c());
    // The zero differs by kind: an invalid date, midnight for a time, no record for a reference,
    // an empty text. Midnight therefore leaves a null time field null. The reference row has to
    // set a key that Films() holds, since an unknown key would clear the field. The 64-bit row
    // uses 2^40, which 32 bits could not hold.
    const QList<ChangeCase> cases = {
        {"boolean", Plain<ZBooleanField>(), [](ZField &f) { f.SetAsBoolean(false); },
         [](ZField &f) { f.SetAsBoolean(true); }, "1"},
        {"integer", Plain<ZIntegerField>(), [](ZField &f) { f.SetAsInteger(0); },
         [](ZField &f) { f.SetAsInteger(7); }, "7"},
        {"64-bit integer", Plain<ZInt64Field>(), [](ZField &f) { f.SetAsInt64(0); },
         [](ZField &f) { f.SetAsInt64(int64_t(1) << 40); }, "1099511627776"},
        {"float", Float(2), [](ZField &f) { f.SetAsFloat(0.0); }, [](ZField &f) { f.SetAsFloat(2.5); }, "2.500"},
        {"string", String(20), [](ZField &f) { f.SetAsString(QString()); },
         [](ZField &f) { f.SetAsString(QStringLiteral("abc")); }, "abc"},
        {"not-null string", NotNullString(20), [](ZField &f) { f.SetAsString(QString()); },
         [](ZField &f) { f.SetAsString(QStringLiteral("abc")); }, "abc"},
        {"memo", Plain<ZMemoField>(), [](ZField &f) { f.SetAsString(QString()); },
         [](ZField &f) { f.SetAsString(QStringLiteral("erste\nzweite Zeile")); }, "erste,\"zweite Zeile\""},
        {"date", Plain<ZDateField>(), [](ZField &f) { f.SetAsDate(QDate()); },
         [](ZField &f) { f.SetAsDate(QDate(2024, 2, 29)); }, "20240229"},
        {"date-time", Plain<ZDateTimeField>(), [](ZField &f) { f.SetAsDateTime(QDateTime()); },
         [](ZField &f) { f.SetAsDateTime(QDateTime(QDate(2024, 2, 29), QTime(23, 59, 58))); }, "20240229235958"},
        {"time", Plain<ZTimeField>(), [](ZField &f) { f.SetAsTime(QTime(0, 0)); },
         [](ZField &f) { f.SetAsTime(QTime(23, 59, 58)); }, "235958"},
        {"reference", Reference(), [](ZField &f) { f.SetAsDataRecord(nullptr); },
         [](ZField &f) { f.SetAsString(kFilmKey); }, kFilmKey},
        {"rectangle", Rect(), [](ZField &f) { f.SetAsRect(ZRect()); },
         [](ZField &f) { f.SetAsRect({1, 2, 3, 4}); }, "1,2,3,4"},
        {"file locator", Plain<ZFileDataField>(), [](ZField &f) { f.SetAsFileData(ZFileData()); },
         [](ZField &f) { f.SetAsFileData({0, 10, 20, 30}); }, "0,10,20,30"},
        {"coordinate", Plain<ZCoordField>(), [](ZField &f) { f.SetAsVariant(QVariant()); },
         [](ZField &f) { f.SetAsString(QStringLiteral("100:00:0000:N")); }, "100:00:0000:N"},
    };
    for (const ChangeCase &c : cases) {
        SCOPED_TRACE(c.name);
        ZFakeRecord record;
        auto field = c.make(record);
        // What the null field stores, for example "00000000" for a date; the before hook must
        // still see this text.
        const QString zeroStorage = field->AsStorageText();
        QStringList calls;
        // The hooks check the state from inside the call, because the order of steps cannot be
        // seen afterwards: before hook, new value, owner marked, after hook.
        field->OnBeforeChange() = [&](ZField *sender) {
            EXPECT_EQ(sender, field.get());
            EXPECT_EQ(sender->AsStorageText(), zeroStorage) << "the old value is still held";
            EXPECT_FALSE(record.Modified);
            calls << QStringLiteral("before");
        };
        field->OnAfterChange() = [&](ZField *sender) {
            EXPECT_EQ(sender->AsStorageText(), c.storage);
            EXPECT_TRUE(record.Modified) << "the owner is marked before the after hook";
            calls << QStringLiteral("after");
        };

        // The zero value on a null field is no change.
        c.setZero(*field);
        EXPECT_TRUE(field->IsNull());
        EXPECT_TRUE(calls.isEmpty());
        EXPECT_EQ(record.ModifiedCalls, 0);

        c.setValue(*field);
        // Comparing the whole list checks the order as well as the number of calls.
        EXPECT_EQ(calls, QStringList({"before", "after"}));
        EXPECT_FALSE(field->IsNull());
        EXPECT_EQ(field->AsStorageText(), c.storage);
        EXPECT_EQ(record.ModifiedCalls, 1);

        // The same value again changes nothing.
        c.setValue(*field);
        // Still the two calls from the first change. A hook run for an equal value would also mark
        // the record modified with nothing to save.
        EXPECT_EQ(calls.size(), 2);
        EXPECT_EQ(record.ModifiedCalls, 1);
    }
}

// Clearing is an ordinary change: the integer kind takes a null variant, stores 0 and runs both
// hooks, and the field counts as null again.
TEST(FieldChange, NullVariantStoresTheZeroValueThroughTheSetter)
{
    ZFakeRecord record;
    ZIntegerField field(&record, QStringLiteral("count"), 101);
    field.SetAsInteger(5);
    // Attached after the first set, so the counts of 1 come from Clear alone.
    ZHookCounter hooks;
    hooks.Attach(field);
    field.Clear();
    EXPECT_TRUE(field.IsNull());
    EXPECT_EQ(field.AsInteger(), 0);
    // A null field gives an invalid variant and not one holding 0, although AsInteger returns 0;
    // callers who need to tell the two apart ask IsNull or the variant.
    EXPECT_FALSE(field.AsVariant().isValid());
    EXPECT_EQ(hooks.Before, 1);
    EXPECT_EQ(hooks.After, 1);

    ZInt64Field big(&record, QStringLiteral("big"), 102);
    big.SetAsInt64(9);
    big.Clear(); // no variant support: its own Clear
    EXPECT_TRUE(big.IsNull());
    EXPECT_EQ(big.AsInt64(), 0);
    // Its Clear works, but the 64-bit kind still refuses variants, a null one or not, with
    // EAbstractError.
    EXPECT_THROW(big.SetAsVariant(QVariant(1)), EAbstractError);
}

TEST(FieldChange, FieldWithoutOwnerChangesAlone)
{
    // Without an owner there is no record to mark and none to translate the column name, so the
    // change must skip the one and the quoting must use the name as given.
    ZIntegerField field(nullptr, QStringLiteral("free"), 1);
    field.SetAsInteger(3);
    EXPECT_EQ(field.AsInteger(), 3);
    EXPECT_EQ(field.QuotedColumnName(sqlMySql), QStringLiteral("`free`"));
}

TEST(FieldChange, StringIsCutAndNullExactlyWhenEmpty)
{
    ZFakeRecord record;
    ZStringField field(&record, 12, QStringLiteral("caption"), 1);
    field.SetAsString(QStringLiteral("abcdefghijklmnopqrst"));
    EXPECT_EQ(field.AsString(), QStringLiteral("abcdefghijkl"));
    EXPECT_EQ(record.ModifiedCalls, 1);
    // The earlier text of 20 characters was stored as these 12, and the comparison is with what is
    // stored, so the record is not marked a second time.
    field.SetAsString(QStringLiteral("abcdefghijkl"));
    EXPECT_EQ(record.ModifiedCalls, 1) << "the same 12 characters are no change";
    // For a string, empty and null are one state. The literal is then the bare word NULL and not a
    // pair of quotes.
    field.SetAsString(QString());
    EXPECT_TRUE(field.IsNull());
    EXPECT_EQ(field.AsSqlLiteral(), QStringLiteral("NULL"));
}

// ---- conversions ----

TEST(FieldConvert, SettersAcrossKinds)
{
    ZLocaleScope locale(QLocale::c());
    ZFakeRecord record;
    ZBooleanField flag(&record, QStringLiteral("flag"), 101);
    // A number close to 1 is not rounded up to true. The integer 2 below gives false as well, so a
    // boolean field does not follow the C rule that whatever is not zero is true.
    flag.SetAsFloat(0.999);
    EXPECT_FALSE(flag.AsBoolean()) << "true only for exactly 1.0";
    flag.SetAsString(QStringLiteral("1"));
    EXPECT_TRUE(flag.AsBoolean());
    flag.SetAsInteger(2);
    EXPECT_FALSE(flag.AsBoolean());

    ZIntegerField number(&record, QStringLiteral("n"), 102);
    number.SetAsFloat(-2.9);
    EXPECT_EQ(number.AsInteger(), -2) << "truncated toward zero";
    // 4294967301 is 2^32 + 5. The upper half is dropped without an error, so a caller has to check
    // the range itself if that matters.
    number.SetAsInt64((int64_t(1) << 32) + 5);
    EXPECT_EQ(number.AsInteger(), 5) << "the low 32 bits";
    // The conversion is finished before the value is touched, which is why the 5 from the previous
    // step is still there.
    EXPECT_THROW(number.SetAsString(QStringLiteral("zwölf")), EConvertError);
    EXPECT_EQ(number.AsInteger(), 5);
    EXPECT_THROW(number.SetAsFloat(std::nan("")), EConvertError);
    // Two errors are kept apart: EAbstractError means that the kind has no such conversion at all,
    // EConvertError that this particular value cannot be converted.
    EXPECT_THROW(number.AsDate(), EAbstractError);

    ZInt64Field big(&record, QStringLiteral("big"), 103);
    big.SetAsInt64((int64_t(3) << 32) + 7);
    // 3 times 2^32, plus 7, is 12884901895; read as 32 bits, only the 7 is left.
    EXPECT_EQ(big.AsInteger(), 7);
    EXPECT_THROW(big.AsVariant(), EAbstractError);

    // Length 0, so the texts below are stored uncut. A null string reads as the number 0, whereas
    // a text such as "abc" raises.
    ZStringField text(&record, 0, QStringLiteral("text"), 104);
    EXPECT_EQ(text.AsInteger(), 0) << "0 while null";
    text.SetAsFloat(0.1);
    EXPECT_EQ(text.AsString(), QStringLiteral("0.1"));
    EXPECT_DOUBLE_EQ(text.AsFloat(), 0.1);
    text.SetAsString(QStringLiteral("abc"));
    EXPECT_THROW(text.AsInteger(), EConvertError);
    text.SetAsBoolean(true);
    EXPECT_TRUE(text.AsBoolean());

    ZFloatField value(&record, 2, QStringLiteral("value"), 105);
    // A setter rounds to the field's two decimals, so 3.14159 is held as 3.14. LoadStorageText
    // would keep the further digits.
    value.SetAsString(QStringLiteral("3.14159"));
    EXPECT_DOUBLE_EQ(value.AsFloat(), 3.14);
    EXPECT_EQ(value.AsInteger(), 3);
    EXPECT_THROW(value.SetAsString(QStringLiteral("pi")), EConvertError);
    EXPECT_DOUBLE_EQ(value.AsFloat(), 3.14);
}

TEST(FieldConvert, DatesInTheUsersFormAndNullDisplay)
{
    ZLocaleScope locale(QLocale(QLocale::German, QLocale::Germany));
    ZFakeRecord record;
    ZDateField date(&record, QStringLiteral("datum"), 101);
    // The null date shows itself in two ways: AsString gives the storage zeros, AsDisplayText
    // gives nothing, so that a user does not see a row of zeros.
    EXPECT_EQ(date.AsString(), QStringLiteral("00000000"));
    EXPECT_EQ(date.AsDisplayText(), QString());
    // Started at -1 so that the zeros must have been written by DecodeDate, which raises no error
    // for a null date.
    int y = -1, m = -1, d = -1;
    date.DecodeDate(y, m, d);
    EXPECT_EQ(y + m + d, 0);

    // The German form puts the day first: 05.03.2000 is the 5th of March and is stored as
    // 20000305.
    date.SetAsString(QStringLiteral("05.03.2000"));
    EXPECT_EQ(date.AsStorageText(), QStringLiteral("20000305"));
    EXPECT_EQ(date.AsDisplayText(), QStringLiteral("05.03.2000")) << "four-digit years read back alike";
    date.DecodeDate(y, m, d);
    EXPECT_EQ(QDate(y, m, d), QDate(2000, 3, 5));
    // February has no 31st, and such a date is refused rather than carried over into March; the
    // earlier date stays.
    EXPECT_THROW(date.SetAsString(QStringLiteral("31.02.2000")), EConvertError);
    EXPECT_EQ(date.AsStorageText(), QStringLiteral("20000305"));

    ZDateTimeField stamp(&record, QStringLiteral("updated"), 3);
    stamp.SetAsString(QStringLiteral("29.02.2024 23:59:58"));
    EXPECT_EQ(stamp.AsStorageText(), QStringLiteral("20240229235958"));
    EXPECT_EQ(stamp.AsString(), QStringLiteral("29.02.2024 23:59:58"));

    ZTimeField time(&record, QStringLiteral("zeit"), 102);
    time.SetAsString(QStringLiteral("07:08:09"));
    EXPECT_EQ(time.AsStorageText(), QStringLiteral("070809"));
    EXPECT_THROW(time.SetAsString(QStringLiteral("25:00:00")), EConvertError);
}

TEST(FieldConvert, MemoLinesAndCommaText)
{
    ZFakeRecord record;
    ZMemoField memo(&record, QStringLiteral("notes"), 101);
    // Either kind of line end is accepted, and the last line feed closes the third line without
    // opening an empty fourth. AsString joins with a plain line feed and ends each line with one,
    // so "\r\n" does not come back.
    memo.SetAsString(QStringLiteral("a\r\nb, c\n\"d\"\n"));
    EXPECT_EQ(memo.AsStrings(), QStringList({"a", "b, c", "\"d\""}));
    EXPECT_EQ(memo.AsString(), QStringLiteral("a\nb, c\n\"d\"\n"));
    // Storage is one comma-separated text. A line with a comma, a space or a quote is put in
    // double quotes, and quotes inside it are doubled: "d" with its own quotes becomes three
    // quotes, d, three quotes. The plain a stays bare.
    EXPECT_EQ(memo.AsStorageText(), QStringLiteral("a,\"b, c\",\"\"\"d\"\"\""));
    EXPECT_EQ(record.ModifiedCalls, 1);
    memo.SetAsStrings({"a", "b, c", "\"d\""});
    EXPECT_EQ(record.ModifiedCalls, 1) << "the same lines are no change";

    ZMemoField copy(&record, QStringLiteral("notes"), 101);
    // The round trip has to give the same lines back, including the one that itself holds a comma.
    copy.LoadStorageText(memo.AsCopyText());
    EXPECT_EQ(copy.AsStrings(), memo.AsStrings());
}

TEST(FieldConvert, HtmlTextOfAField)
{
    ZStringField text(nullptr, 50, QStringLiteral("caption"), 1);
    // Covers both sorts of replacement: letters outside ASCII become named entities, and the angle
    // brackets are escaped so that they cannot be taken for a tag.
    text.SetAsString(QStringLiteral("Größe <1>"));
    EXPECT_EQ(text.AsHtml(), QStringLiteral("Gr&ouml;&szlig;e &lt;1&gt;"));
    ZIntegerField number(nullptr, QStringLiteral("n"), 2);
    EXPECT_EQ(number.AsHtml(), QStringLiteral("0"));
}

// ---- references ----

TEST(FieldReference, UnknownKeyClearsAndLookupsAreKept)
{
    // A table of its own, because this test counts look-ups and needs rows that Films() does not
    // have.
    ZFakeTable table;
    table.Rows.insert(QStringLiteral("A"), QStringLiteral("Film A"));
    table.Rows.insert(QStringLiteral("B"), QStringLiteral("Film B"));
    ZFakeRecord record;
    ZDataRecordField film(&record, &table, QStringLiteral("film"), 101);
    EXPECT_TRUE(film.IsNull());
    EXPECT_EQ(film.AsString(), QStringLiteral("-"));
    // A null reference hands out a placeholder record with the key "-", so callers can read its
    // fields without testing for a null pointer first.
    EXPECT_EQ(ZDataRecordField::KeyOf(film.AsDataRecord()), QStringLiteral("-")) << "the placeholder";

    film.SetAsString(QStringLiteral("A"));
    EXPECT_EQ(film.AsString(), QStringLiteral("A"));
    // Setting a key asks the table and clears the field when there is no such row. Loading does
    // not ask: further down, "GONE" is loaded without an error, and the lack of its row shows only
    // when the record is wanted.
    film.SetAsString(QStringLiteral("NOPE"));
    EXPECT_EQ(film.AsString(), QStringLiteral("-"));
    EXPECT_TRUE(film.IsNull());

    film.LoadStorageText(QStringLiteral("A"));
    // Reset after the load, because setting the keys above has already asked the table. The single
    // look-up counted next belongs to the first AsDataRecord; the second call returns the record
    // the field has kept.
    table.Lookups = 0;
    ZFieldOwner *first = film.AsDataRecord();
    EXPECT_EQ(first->GetFields().FieldByID(1)->AsString(), QStringLiteral("Film A"));
    EXPECT_EQ(film.AsDataRecord(), first);
    EXPECT_EQ(table.Lookups, 1) << "read once per key";

    film.LoadStorageText(QStringLiteral("B"));
    EXPECT_EQ(film.AsDataRecord()->GetFields().FieldByID(1)->AsString(), QStringLiteral("Film B"));

    // Giving back the record it handed out: its key is taken before that record goes.
    film.SetAsDataRecord(film.AsDataRecord());
    EXPECT_EQ(film.AsString(), QStringLiteral("B"));

    film.LoadStorageText(QStringLiteral("GONE"));
    EXPECT_EQ(ZDataRecordField::KeyOf(film.AsDataRecord()), QStringLiteral("-")) << "missing row: placeholder";

    // This record belongs to the test's unique_ptr. The field must take only its key and not the
    // object, or the record would be deleted twice.
    auto other = ZFakeRecord::WithKey(QStringLiteral("A"));
    film.SetAsDataRecord(other.get());
    EXPECT_EQ(film.AsString(), QStringLiteral("A"));
    film.SetAsDataRecord(nullptr);
    EXPECT_TRUE(film.IsNull());
    EXPECT_EQ(film.AsStorageText(), QStringLiteral("-"));
}

// ---- rectangles and file locators ----

TEST(FieldRect, NullMeansTheWholePicture)
{
    ZFakeRecord picture;
    // The rectangle finds the size through these two field ids in the picture record, so they have
    // to be in the record when a null rectangle is read.
    picture.Add<ZIntegerField>(QStringLiteral("width"), ZRectField::PictureWidthId)->SetAsInteger(4000);
    picture.Add<ZIntegerField>(QStringLiteral("height"), ZRectField::PictureHeightId)->SetAsInteger(3000);
    ZRectField *clipping = picture.Add<ZRectField>(&picture, QStringLiteral("clipping"), 126u);
    // Corners count from 1 and both belong to the area, so the whole picture is 1,1 to 4000,3000.
    // The field is still null and stores 0,0,0,0, so the size of the picture is not written into
    // it.
    EXPECT_EQ(clipping->AsRect(), (ZRect{1, 1, 4000, 3000}));
    EXPECT_EQ(clipping->AsStorageText(), QStringLiteral("0,0,0,0"));
    EXPECT_EQ(clipping->AsSqlLiteral(), QStringLiteral("'0,0,0,0'"));

    clipping->SetAsRect({11, 21, 110, 220});
    // Both edges count: 110 - 11 + 1 is 100, and 220 - 21 + 1 is 200.
    EXPECT_EQ(clipping->GetWidth(), 100);
    EXPECT_EQ(clipping->GetHeight(), 200);
    clipping->SetAsRect({5, 5, 5, 9});
    // Equal left and right edges are the exception to that sum: the width is 0 and not 1.
    EXPECT_EQ(clipping->GetWidth(), 0);
    clipping->Clear();
    EXPECT_TRUE(clipping->IsNull());

    ZFileDataField locator(nullptr, QStringLiteral("pixfile"), 168);
    // The four numbers are, in order, the kind, the offset, the length and a fourth value.
    locator.LoadStorageText(QStringLiteral("0,512,1024,3"));
    EXPECT_EQ(locator.GetKind(), 0);
    EXPECT_EQ(locator.GetOffset(), 512);
    EXPECT_EQ(locator.GetLength(), 1024);
    EXPECT_EQ(locator.AsFileData().Fourth, 3) << "kept and written back";
}

TEST(FieldRect, TakeListInteger)
{
    QString text = QStringLiteral("12,34");
    // The text is input and output at once: the number is returned, and it is removed together
    // with its comma. Repeated calls can so walk through a list, and the text is empty after the
    // last number.
    EXPECT_EQ(ZField::TakeListInteger(text), 12);
    EXPECT_EQ(text, QStringLiteral("34"));
    text = QStringLiteral("56");
    EXPECT_EQ(ZField::TakeListInteger(text), 56);
    EXPECT_EQ(text, QString());
    text = QStringLiteral("x,1");
    EXPECT_THROW(ZField::TakeListInteger(text), EConvertError);
}

// ---- floats ----

TEST(FieldFloat, RoundedHalfToEvenAndClamped)
{
    ZLocaleScope locale(QLocale::c());
    struct Case
    {
        const char *name;
        int decimals;
        double value;
        const char *storage;
    };
    // Halves that binary holds exactly go to the even digit: 62.5 hundredths become 62, 37.5
    // become 38. With no decimals only the fraction is rounded and then added to the whole part,
    // so 3.5 gives 3 and not 4. The limits are those of a decimal(13,3) column. They are cut to
    // the field's decimals: infinity at one decimal gives 9999999999.900, as rounding up would no
    // longer fit.
    const QList<Case> cases = {
        {"0.625 at two decimals", 2, 0.625, "0.620"},
        {"1.125 at two decimals", 2, 1.125, "1.120"},
        {"0.375 at two decimals", 2, 0.375, "0.380"},
        {"-1.125 at two decimals", 2, -1.125, "-1.120"},
        {"2.5 at none", 0, 2.5, "2.000"},
        {"3.5 at none: the fraction rounds to 0", 0, 3.5, "3.000"},
        {"2.75 at none", 0, 2.75, "3.000"},
        {"2.675 lies below the half in binary", 2, 2.675, "2.670"},
        {"four decimals stored with three", 4, 1.23456, "1.235"},
        {"above the maximum", 3, 1e12, "9999999999.999"},
        {"below the minimum", 3, -1e12, "-9999999999.999"},
        {"no number", 3, std::nan(""), "9999999999.999"},
        {"infinity", 1, std::numeric_limits<double>::infinity(), "9999999999.900"},
        {"the maximum at two decimals does not round past it", 2, 9999999999.999, "9999999999.990"},
        {"tiny", 2, 1e-300, "0.000"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ZFloatField field(nullptr, c.decimals, QStringLiteral("value"), 1);
        field.SetAsFloat(c.value);
        EXPECT_EQ(field.AsStorageText(), QString::fromLatin1(c.storage));
    }
    ZFloatField four(nullptr, 4, QStringLiteral("value"), 1);
    // Four decimals are shown to the user as 1.2346, while the storage text of the same value has
    // three, 1.235, as the table above expects.
    four.SetAsFloat(1.23456);
    EXPECT_EQ(four.AsString(), QStringLiteral("1.2346"));
    ZFloatField none(nullptr, 0, QStringLiteral("value"), 1);
    EXPECT_EQ(none.AsString(), QStringLiteral("0.000")) << "null shows three decimals";
    four.SetAsBoolean(true);
    EXPECT_TRUE(four.AsBoolean());
}

TEST(FieldFloat, ScaledNumbersAsText)
{
    struct Case
    {
        // The number without its point; decimals says how many of the last digits belong behind
        // it.
        int64_t scaled;
        int decimals;
        char separator;
        const char *text;
    };
    // -5 with three decimals needs zeros filled in and the sign in front of them: -0,005. The
    // smallest 64-bit number is here because its magnitude does not fit a signed 64-bit integer.
    const QList<Case> cases = {
        {123456, 3, '.', "123.456"},
        {-5, 3, ',', "-0,005"},
        {0, 0, '.', "0"},
        {0, 2, '.', "0.00"},
        {-42, 0, '.', "-42"},
        {std::numeric_limits<int64_t>::min(), 4, '.', "-922337203685477.5808"},
        {std::numeric_limits<int64_t>::max(), 0, '.', "9223372036854775807"},
        {1000000, 6, '.', "1.000000"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(FieldSupport::FormatScaled(c.scaled, c.decimals, QLatin1Char(c.separator)), QString::fromLatin1(c.text));
    }
}

TEST(FieldFloat, DecimalsOutsideTheRangeAreAnInternalError)
{
    // An internal error also reports a message, and the prompter collects it, so it has to exist
    // before the first throw. The two errors below make two messages.
    ZScriptedPrompter prompter;
    EXPECT_THROW(ZFloatField(nullptr, 5, QStringLiteral("value"), 1), EInternalError);
    ZFloatField field(nullptr, 4, QStringLiteral("value"), 1);
    EXPECT_THROW(field.SetDecimals(-1), EInternalError);
    // The refused number of decimals must not have been stored.
    EXPECT_EQ(field.Decimals(), 4);
    EXPECT_EQ(prompter.Messages().size(), 2);
}

// ---- literals and bound values ----

struct LiteralCase
{
    const char *name;
    Maker make;
    std::function<void(ZField &)> set; // none: the field stays null
    // The expected text for each dialect. The mssql text is also what AsSqlLiteral must return,
    // which names no dialect.
    QString firebird, mysql, mssql, oracle;
};

TEST(FieldLiteral, AllFourDialects)
{
    // A system with a decimal comma, because a comma inside a number would break the statement:
    // 0.62 must appear as 0.620 in the literals of each dialect.
    ZLocaleScope locale(QLocale(QLocale::German, QLocale::Germany));
    // MySQL takes double quotes and backslash escapes; the others take single quotes with the
    // apostrophe doubled, and Oracle gets numbers without quotes. Null strings and memos are NULL,
    // while the other kinds write their zero value, as their columns are not null. For Firebird,
    // the text with control characters becomes C3A4 for the umlaut, then 0D 0A 09 08 1A 01 and 22
    // for the quote.
    const QList<LiteralCase> cases = {
        {"string with an apostrophe", String(50),
         [](ZField &f) { f.SetAsString(QStringLiteral("it's")); }, "'it''s'", "\"it's\"", "'it''s'", "'it''s'"},
        {"string with both quotes and a backslash", String(50),
         [](ZField &f) { f.SetAsString(QStringLiteral("a'b\"c\\d")); }, "'a''b\"c\\d'", "\"a'b\\\"c\\\\d\"",
         "'a''b\"c\\d'", "'a''b\"c\\d'"},
        {"null string", String(50), nullptr, "NULL", "NULL", "NULL", "NULL"},
        {"string that ends in two backslashes", String(50), [](ZField &f) { f.SetAsString(QStringLiteral("\\x\\\\")); },
         "'\\x\\\\'", "\"\\\\x\\\\\\\\\"", "'\\x\\\\'", "'\\x\\\\'"},
        {"null not-null string", NotNullString(32), nullptr, "NULL", "NULL", "NULL", "NULL"},
        {"null boolean", Plain<ZBooleanField>(), nullptr, "'0'", "\"0\"", "'0'", "'0'"},
        {"true", Plain<ZBooleanField>(), [](ZField &f) { f.SetAsBoolean(true); }, "'1'", "\"1\"", "'1'", "'1'"},
        {"float at two decimals", Float(2), [](ZField &f) { f.SetAsFloat(0.625); }, "'0.620'", "\"0.620\"",
         "'0.620'", "0.620"},
        {"null float", Float(2), nullptr, "'0.000'", "\"0.000\"", "'0.000'", "0.000"},
        {"null integer", Plain<ZIntegerField>(), nullptr, "'0'", "\"0\"", "'0'", "0"},
        {"negative integer", Plain<ZIntegerField>(), [](ZField &f) { f.SetAsInteger(-12); }, "'-12'", "\"-12\"",
         "'-12'", "-12"},
        {"64-bit integer", Plain<ZInt64Field>(), [](ZField &f) { f.SetAsInt64(9000000000); }, "'9000000000'",
         "\"9000000000\"", "'9000000000'", "9000000000"},
        {"null date", Plain<ZDateField>(), nullptr, "'00000000'", "\"00000000\"", "'00000000'", "'00000000'"},
        {"date-time", Plain<ZDateTimeField>(),
         [](ZField &f) { f.SetAsDateTime(QDateTime(QDate(2005, 1, 7), QTime(8, 9, 10))); }, "'20050107080910'",
         "\"20050107080910\"", "'20050107080910'", "'20050107080910'"},
        {"time", Plain<ZTimeField>(), [](ZField &f) { f.SetAsTime(QTime(8, 9, 10)); }, "'080910'", "\"080910\"",
         "'080910'", "'080910'"},
        {"null reference", Reference(), nullptr, "'-'", "\"-\"", "'-'", "'-'"},
        {"memo with quotes", Plain<ZMemoField>(), [](ZField &f) { f.SetAsString(QStringLiteral("Zoë's \"Bild\"")); },
         "'\"Zoë''s \"\"Bild\"\"\"'", "\"\\\"Zoë's \\\"\\\"Bild\\\"\\\"\\\"\"", "'\"Zoë''s \"\"Bild\"\"\"'",
         "'\"Zoë''s \"\"Bild\"\"\"'"},
        {"null rectangle", Rect(), nullptr, "'0,0,0,0'", "\"0,0,0,0\"", "'0,0,0,0'", "'0,0,0,0'"},
        {"file locator", Plain<ZFileDataField>(), [](ZField &f) { f.SetAsFileData({1, 2, 3, 4}); }, "'1,2,3,4'",
         "\"1,2,3,4\"", "'1,2,3,4'", "'1,2,3,4'"},
        {"rectangle with negative corners", Rect(), [](ZField &f) { f.SetAsRect({-5, -60, 700, 8000}); },
         "'-5,-60,700,8000'", "\"-5,-60,700,8000\"", "'-5,-60,700,8000'", "'-5,-60,700,8000'"},
        {"negative float", Float(2), [](ZField &f) { f.SetAsFloat(-1234.5); }, "'-1234.500'", "\"-1234.500\"",
         "'-1234.500'", "-1234.500"},
        {"string of quotes only", String(50), [](ZField &f) { f.SetAsString(QStringLiteral("\"\"")); }, "'\"\"'",
         "\"\\\"\\\"\"", "'\"\"'", "'\"\"'"},
        {"null coordinate", Plain<ZCoordField>(), nullptr, "'000:00:0000:0'", "\"000:00:0000:0\"",
         "'000:00:0000:0'", "'000:00:0000:0'"},
        // The script clients read line by line and bend a CR before an LF; Firebird's literals
        // have no escapes, so a text with a control character goes as its UTF-8 in hexadecimal.
        {"string with line breaks, a tab and control characters", String(50),
         [](ZField &f) { f.SetAsString(QStringLiteral("ä\r\n\t\b\x1A\x01\"")); }, "_UTF8 x'C3A40D0A09081A0122'",
         "\"ä\\r\\n\\t\\b\\Z\x01\\\"\"", "'ä\r\n\t\b\x1A\x01\"'", "'ä\r\n\t\b\x1A\x01\"'"},
        {"null memo", Plain<ZMemoField>(), nullptr, "NULL", "NULL", "NULL", "NULL"},
        {"memo loaded empty", Plain<ZMemoField>(), [](ZField &f) { f.LoadStorageText(QString(QLatin1String(""))); },
         "''", "\"\"", "''", "''"},
    };
    for (const LiteralCase &c : cases) {
        SCOPED_TRACE(c.name);
        ZFakeRecord record;
        // A memo is quoted twice over: first its lines become comma text, which doubles the inner
        // quotes and adds outer ones, and then the dialect's own rule is applied to that result.
        // MySQL therefore has a backslash before every one of those quotes.
        auto field = c.make(record);
        if (c.set)
            c.set(*field);
        EXPECT_EQ(field->AsFirebirdLiteral(), c.firebird);
        EXPECT_EQ(field->AsMySqlLiteral(), c.mysql);
        EXPECT_EQ(field->AsSqlLiteral(), c.mssql);
        EXPECT_EQ(field->AsOracleLiteral(), c.oracle);
        // AsLiteral chooses by the dialect's number and must agree with the method of that dialect
        // called directly above.
        EXPECT_EQ(field->AsLiteral(sqlFirebird), c.firebird);
        EXPECT_EQ(field->AsLiteral(sqlMySql), c.mysql);
        EXPECT_EQ(field->AsLiteral(sqlMsSql), c.mssql);
        EXPECT_EQ(field->AsLiteral(sqlOracle), c.oracle);
        // The dump scripts append each literal behind the row's earlier values: it must neither
        // replace nor touch what the text holds.
        const std::pair<uint8_t, QString> dialects[] = {
            {sqlFirebird, c.firebird}, {sqlMySql, c.mysql}, {sqlMsSql, c.mssql}, {sqlOracle, c.oracle}};
        for (const auto &[dialect, literal] : dialects) {
            // Starts with text that already holds a quoted value, so an escape step that ran over
            // the whole statement and not just the new part would damage it and be noticed.
            QString statement = QStringLiteral("values ('x',");
            field->AppendLiteral(dialect, statement);
            EXPECT_EQ(statement, QStringLiteral("values ('x',") + literal) << "dialect " << int(dialect);
        }
    }
}

TEST(FieldLiteral, NoLiteralWhileAnXmlFileIsRead)
{
    ZScriptedPrompter prompter;
    ZIntegerField field(nullptr, QStringLiteral("n"), 1);
    // Reading an XML file needs no SQL text, so asking for a literal there is a mistake in the
    // calling code and is raised as an internal error.
    EXPECT_THROW(field.AsLiteral(sqlXmlFile), EInternalError);
}

TEST(FieldLiteral, BoundValuesCarryWhatTheLiteralsQuote)
{
    ZLocaleScope locale(QLocale(QLocale::German, QLocale::Germany));
    ZFakeRecord record;

    ZStringField caption(&record, 50, QStringLiteral("caption"), 1);
    // The variant is null but still has the type QString, so the type of the parameter is known
    // even when there is no value.
    QVariant bound = caption.AsBindValue();
    EXPECT_TRUE(bound.isNull()) << "a null string binds NULL";
    EXPECT_EQ(bound.typeId(), QMetaType::QString);
    caption.SetAsString(QStringLiteral("it's"));
    EXPECT_EQ(caption.AsBindValue(), QVariant(QStringLiteral("it's"))) << "no quoting in a bound value";

    ZFloatField value(&record, 2, QStringLiteral("value"), 101);
    value.SetAsFloat(0.625);
    // Bound as a number and not as text, so neither the decimal comma nor the three storage
    // decimals play a part. The value is the rounded 0.62.
    EXPECT_EQ(value.AsBindValue().typeId(), QMetaType::Double);
    EXPECT_DOUBLE_EQ(value.AsBindValue().toDouble(), 0.62);

    ZIntegerField count(&record, QStringLiteral("count"), 102);
    // Matches the column, which is not null with default 0; binding NULL would be refused by the
    // database.
    EXPECT_EQ(count.AsBindValue(), QVariant(0)) << "a null integer binds its zero";
    ZInt64Field big(&record, QStringLiteral("big"), 103);
    big.SetAsInt64(9000000000);
    EXPECT_EQ(big.AsBindValue(), QVariant(qlonglong(9000000000)));

    ZBooleanField flag(&record, QStringLiteral("flag"), 104);
    // Booleans, dates and coordinates are bound as their storage texts, the same characters the
    // literal would hold between its quotes.
    EXPECT_EQ(flag.AsBindValue(), QVariant(QStringLiteral("0")));
    ZDateField date(&record, QStringLiteral("datum"), 105);
    EXPECT_EQ(date.AsBindValue(), QVariant(QStringLiteral("00000000")));
    ZCoordField latitude(&record, QStringLiteral("breite"), 106);
    EXPECT_EQ(latitude.AsBindValue(), QVariant(QStringLiteral("000:00:0000:0")));
}

// ---- column definitions ----

struct DdlCase
{
    const char *name;
    Maker make;
    QString firebird, mysql, mssql, oracle;
};

TEST(FieldDdl, AllFourDialects)
{
    // The default of a not-null column is the kind's storage text for null, so a row written
    // without the column loads as null. MySQL names stand in backticks and SQL Server names in
    // brackets, and MySQL text columns carry their character set. The column iposition keeps its
    // name only on Firebird; on the others the record translates it to position.
    const QList<DdlCase> cases = {
        {"boolean", Plain<ZBooleanField>("flag"), "flag varchar(1) default '0' not null",
         "`flag` varchar(1) character set utf8mb4 default '0' not null", "[flag] varchar(1) default '0' not null",
         "flag varchar2(1) default '0' not null"},
        {"date", Plain<ZDateField>("datum"), "datum varchar(8) default '00000000' not null",
         "`datum` varchar(8) character set utf8mb4 default '00000000' not null",
         "[datum] varchar(8) default '00000000' not null", "datum varchar2(8) default '00000000' not null"},
        {"date-time", Plain<ZDateTimeField>("updated"), "updated varchar(14) default '00000000000000' not null",
         "`updated` varchar(14) character set utf8mb4 default '00000000000000' not null",
         "[updated] varchar(14) default '00000000000000' not null",
         "updated varchar2(14) default '00000000000000' not null"},
        {"time", Plain<ZTimeField>("zeit"), "zeit varchar(6) default '000000' not null",
         "`zeit` varchar(6) character set utf8mb4 default '000000' not null",
         "[zeit] varchar(6) default '000000' not null", "zeit varchar2(6) default '000000' not null"},
        {"reference", Reference("film"), "film varchar(32) default '-' not null",
         "`film` varchar(32) character set utf8mb4 default '-' not null", "[film] varchar(32) default '-' not null",
         "film varchar2(32) default '-' not null"},
        {"float", Float(2, "maxvalue"), "maxvalue decimal(13,3) default 0.000 not null",
         "`maxvalue` decimal(13,3) default 0.000 not null", "[maxvalue] decimal(13,3) default 0.000 not null",
         "maxvalue number(13,3) default 0.000 not null"},
        {"integer with the reserved position column", Plain<ZIntegerField>("iposition"),
         "iposition integer default 0 not null", "`position` int(10) default 0 not null",
         "[position] int default 0 not null", "position number(10) default 0 not null"},
        {"64-bit integer", Plain<ZInt64Field>("farbe"), "farbe bigint default 0 not null",
         "`farbe` bigint default 0 not null", "[farbe] bigint default 0 not null",
         "farbe number(38) default 0 not null"},
        {"memo", Plain<ZMemoField>("notes"), "notes varchar(2000)", "`notes` text character set utf8mb4",
         "[notes] varchar(2000)", "notes varchar2(2000)"},
        {"string", String(50, "caption"), "caption varchar(50)", "`caption` varchar(50) character set utf8mb4",
         "[caption] varchar(50)", "caption varchar2(50)"},
        {"not-null string", NotNullString(32, "ukey"), "ukey varchar(32) not null",
         "`ukey` varchar(32) character set utf8mb4 not null", "[ukey] varchar(32) not null",
         "ukey varchar2(32) not null"},
        {"rectangle", Rect("clipping"), "clipping varchar(43) default '0,0,0,0' not null",
         "`clipping` varchar(43) character set utf8mb4 default '0,0,0,0' not null",
         "[clipping] varchar(43) default '0,0,0,0' not null", "clipping varchar2(43) default '0,0,0,0' not null"},
        {"file locator", Plain<ZFileDataField>("pixfile"), "pixfile varchar(43) default '0,0,0,0' not null",
         "`pixfile` varchar(43) character set utf8mb4 default '0,0,0,0' not null",
         "[pixfile] varchar(43) default '0,0,0,0' not null", "pixfile varchar2(43) default '0,0,0,0' not null"},
        {"coordinate", Plain<ZCoordField>("breite"), "breite varchar(13) default '000:00:0000:0' not null",
         "`breite` varchar(13) character set utf8mb4 default '000:00:0000:0' not null",
         "[breite] varchar(13) default '000:00:0000:0' not null",
         "breite varchar2(13) default '000:00:0000:0' not null"},
    };
    for (const DdlCase &c : cases) {
        SCOPED_TRACE(c.name);
        // The column name is translated by the owner, so these definitions need a record and not a
        // null owner.
        ZFakeRecord record;
        auto field = c.make(record);
        EXPECT_EQ(field->GetColumnDdl(sqlFirebird), c.firebird);
        EXPECT_EQ(field->GetColumnDdl(sqlMySql), c.mysql);
        EXPECT_EQ(field->GetColumnDdl(sqlMsSql), c.mssql);
        EXPECT_EQ(field->GetColumnDdl(sqlOracle), c.oracle);
    }
}

TEST(FieldDdl, AnotherDialectGivesTheStandardTypeOrAnInternalError)
{
    ZScriptedPrompter prompter;
    ZFakeRecord record;
    // For a dialect that is none of the four, some kinds fall back to a standard type, such as
    // boolean and the 64-bit integer. The plain integer and the memo have no such form and raise,
    // which makes the two messages counted at the end.
    EXPECT_EQ(ZBooleanField(&record, QStringLiteral("flag"), 101).GetColumnDdl(sqlXmlFile),
              QStringLiteral("flag varchar(1) default '0' not null"));
    EXPECT_EQ(ZInt64Field(&record, QStringLiteral("n"), 101).GetColumnDdl(sqlXmlFile),
              QStringLiteral("n bigint default 0 not null"));
    EXPECT_THROW(ZIntegerField(&record, QStringLiteral("n"), 101).GetColumnDdl(sqlXmlFile), EInternalError);
    EXPECT_THROW(ZMemoField(&record, QStringLiteral("m"), 101).GetColumnDdl(sqlXmlFile), EInternalError);
    EXPECT_EQ(prompter.Messages().size(), 2);
}

TEST(FieldDdl, InMemoryColumnDefinitions)
{
    ZFakeRecord record;
    ZFieldDefs defs;
    // The fields are temporaries and gone after their line, so a definition must not depend on its
    // field; the name of the last one is read afterwards. Definitions are appended in the order of
    // the calls.
    ZBooleanField(&record, QStringLiteral("a"), 1).AddFieldDef(defs);
    ZStringField(&record, 77, QStringLiteral("b"), 2).AddFieldDef(defs);
    ZFloatField(&record, 2, QStringLiteral("c"), 3).AddFieldDef(defs);
    ZInt64Field(&record, QStringLiteral("d"), 4).AddFieldDef(defs);
    ZCoordField(&record, QStringLiteral("e"), 5).AddFieldDef(defs);
    ZMemoField(&record, QStringLiteral("f"), 6).AddFieldDef(defs);
    ASSERT_EQ(defs.size(), 6);
    EXPECT_EQ(defs[0].Size, 1);
    // The sizes repeat the widths in the column definitions: the string's own length of 77, 13 for
    // a coordinate and 2000 for a memo. The two number columns are checked by their type instead.
    EXPECT_EQ(defs[1].Size, 77);
    EXPECT_EQ(defs[2].DataType, ZFieldDefType::Float);
    EXPECT_EQ(defs[3].DataType, ZFieldDefType::LargeInt);
    EXPECT_EQ(defs[4].Size, 13);
    EXPECT_EQ(defs[5].Size, 2000);
    EXPECT_EQ(defs[5].Name, QStringLiteral("f"));
}

// ---- XML ----

class FieldXml : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The root is created for the document and then attached to it. The tests free only the
        // document in TearDown, never a node, so nodes must not be used after that.
        FDocument = NewXmlDocument();
        FRoot = NewDocElement(FDocument, "record");
        SetRootElement(FDocument, FRoot);
    }
    void TearDown() override { FreeXmlDocument(FDocument); }
    QString Text(const char *name) const
    {
        // An element that is not there gives a text of its own, so it cannot be mistaken for the
        // empty element that a null field writes.
        const ZXmlNode element = FindChildElement(FRoot, name);
        return element ? QString::fromUtf8(GetNodeText(element)) : QStringLiteral("<missing>");
    }

    ZXmlDocument FDocument = nullptr;
    ZXmlNode FRoot = nullptr;
};

TEST_F(FieldXml, ElementsNamedByColumn)
{
    // Shows the two rules side by side: the float keeps its point in spite of the German system,
    // while the date is written in the user's form.
    ZLocaleScope locale(QLocale(QLocale::German, QLocale::Germany));
    ZFakeRecord record;
    record.Add<ZStringField>(50, QStringLiteral("caption"), 1u)->SetAsString(QStringLiteral("Größe <1> & \"2\""));
    record.Add<ZStringField>(50, QStringLiteral("empty"), 2u);
    record.Add<ZFloatField>(2, QStringLiteral("value"), 101u)->SetAsFloat(1.5);
    record.Add<ZDateField>(QStringLiteral("datum"), 102u)->SetAsDate(QDate(2000, 3, 5));
    ZMemoField *notes = record.Add<ZMemoField>(QStringLiteral("notes"), 103u);
    notes->SetAsString(QStringLiteral("eins\nzwei"));
    // The record asks its fields one by one, and each adds an element named after its column under
    // the given parent.
    record.WriteXml(FRoot, false);

    EXPECT_EQ(Text("caption"), QStringLiteral("Größe <1> & \"2\"")) << "escaped and in UTF-8";
    EXPECT_NE(FindChildElement(FRoot, "empty"), nullptr);
    EXPECT_EQ(Text("empty"), QString()) << "a null field is an empty element";
    EXPECT_EQ(Text("value"), QStringLiteral("1.500")) << "numbers keep the point";
    EXPECT_EQ(Text("datum"), QStringLiteral("05.03.2000"));
    // A memo is no single text in XML: its element has one child named line for each line, in
    // order, so no comma text or line feeds are needed.
    const ZXmlNode memo = FindChildElement(FRoot, "notes");
    ASSERT_NE(memo, nullptr);
    const ZXmlNode first = FindChildElement(memo, "line");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(GetNodeText(first), QByteArray("eins"));
    const ZXmlNode second = FindNextElement(first, "line");
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(GetNodeText(second), QByteArray("zwei"));
}

TEST_F(FieldXml, ReferenceExpandsTheReferencedRecordWhenAsked)
{
    ZFakeRecord record;
    ZDataRecordField *film = record.Add<ZDataRecordField>(&Films(), QStringLiteral("film"), 101u);
    film->LoadStorageText(kFilmKey);
    // Without expansion a reference writes its key alone.
    record.WriteXml(FRoot, false);
    EXPECT_EQ(Text("film"), kFilmKey);

    // A parent of its own, because the root already has a film element from the first write, and
    // the search by name would find that one.
    const ZXmlNode expanded = AddChildElement(FRoot, "expanded");
    film->WriteXml(expanded, true);
    const ZXmlNode element = FindChildElement(expanded, "film");
    ASSERT_NE(element, nullptr);
    // When expanded, the element holds the referenced record's own fields in place of the bare
    // key. The caption comes from the row in Films(), which shows that the table was asked for the
    // record.
    const ZXmlNode caption = FindChildElement(element, "caption");
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(GetNodeText(caption), QByteArray("Urlaub"));
}

} // namespace
