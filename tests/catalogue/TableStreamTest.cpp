// The reader of the old table streams and the in-memory tables they are copied into: every
// stream version and field type, null flags and row versions, and damaged streams, which must
// end in a clean error and never read past the end or hang.
#include "OldCatalogueBuilder.h"
#include "legacy/TableStream.h"
#include "records/MemTable.h"

#include <QBuffer>
#include <gtest/gtest.h>

#include <random>

namespace {

// Reads the stream from a buffer; the bytes behind it stay unread.
ZStreamTable ReadStream(const QByteArray &bytes, qint64 *left = nullptr)
{
    // The buffer is declared before the input that reads from it, so it is still alive when the
    // input is destroyed.
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    ZStreamInput input(buffer);
    ZStreamTable table;
    ReadTableStream(input, table);
    // Reached only after a clean read: if ReadTableStream throws, the caller's number keeps its
    // old value.
    if (left)
        *left = input.Remaining();
    return table;
}

// The message of the error reading the bytes raises; empty when they read cleanly.
std::string ReadError(const QByteArray &bytes)
{
    // Only EOldCatalogueError becomes a message. Any other exception passes through and fails the
    // calling test, so the tests built on this helper also check the type of the error.
    try {
        ReadStream(bytes);
    } catch (const EOldCatalogueError &error) {
        return error.what();
    }
    return std::string();
}

// Name, type name and size of each column. The rows the tests write list their values in this
// order, and several checks address column 0 as the text and column 3 as the date.
const QList<ZOldField> kSmallFields = {
    {QStringLiteral("ukey"), QStringLiteral("String"), 32},
    {QStringLiteral("anzahl"), QStringLiteral("Integer"), 0},
    {QStringLiteral("wert"), QStringLiteral("Float"), 0},
    {QStringLiteral("datum"), QStringLiteral("Date"), 0},
};

} // namespace

TEST(TableStream, EveryVersionReadsItsFieldsAndRowsAndStopsBehindTheStream)
{
    struct Case
    {
        const char *name;
        int version;
    };
    // The versions sit on both sides of the points where the layout changes, such as 229 and 230
    // for the row lists or 248 and 249 for the null flags. A new layout step needs a case on each
    // side of it.
    const Case cases[] = {
        {"version 100, no version value", 100}, {"version 200, index list", 200}, {"version 229", 229},
        {"version 230, row lists", 230},        {"version 248", 248},            {"version 249, null flags", 249},
        {"version 250, field kind", 250},       {"version 251, default", 251},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ZTableStreamBuilder builder(kSmallFields, c.version);
        builder.Row({QStringLiteral("A1"), 7, 2.5, QDate(2003, 7, 14)});
        // Below 249 a null date is written as day 0, which reads as null as well.
        builder.Row({QStringLiteral("B2"), -70000, -0.125, QVariant()});
        // Starts at -1 so that a count that was never set cannot pass for the expected 4.
        qint64 left = -1;
        // Four foreign bytes follow the stream. A reader that takes one byte too many leaves 3,
        // one that misses a closing tag leaves more than 4.
        const ZStreamTable table = ReadStream(builder.Build() + "0100", &left);
        EXPECT_EQ(left, 4) << "the next container block must stay unread";
        EXPECT_EQ(table.Version, c.version);
        // ASSERT rather than EXPECT, because the lines below index the list and would run past its
        // end if fields were missing.
        ASSERT_EQ(table.Fields.size(), 4);
        EXPECT_EQ(table.Fields[0].Name, QStringLiteral("ukey"));
        EXPECT_EQ(table.Fields[0].Type, ZStreamFieldType::String);
        EXPECT_EQ(table.Fields[0].Size, 32);
        EXPECT_EQ(table.Fields[3].Type, ZStreamFieldType::Date);
        // The label differs from the name "ukey" in case only, so a reader that filled the label
        // from the name property would be noticed.
        EXPECT_EQ(table.Fields[0].DisplayLabel, QStringLiteral("UKEY"));
        ASSERT_EQ(table.Rows.size(), 2);
        EXPECT_EQ(table.Rows[0].Values, (QVariantList{QStringLiteral("A1"), 7, 2.5, QDate(2003, 7, 14)}));
        // -70000 lies below -32768 and so does not fit 16 bits; the wider integer form has to keep
        // both its size and its sign.
        EXPECT_EQ(table.Rows[1].Values[1], QVariant(-70000));
        // -0.125 is minus one eighth, which binary floating point holds exactly, so comparing for
        // equality is sound here.
        EXPECT_EQ(table.Rows[1].Values[2], QVariant(-0.125));
        EXPECT_TRUE(table.Rows[1].Values[3].isNull());
    }
}

TEST(TableStream, EveryAllowedFieldTypeReadsItsValue)
{
    // Written and expected values are kept apart because they can differ in type: the "Bytes" case
    // goes in as a QByteArray and comes back as a text.
    struct Case
    {
        const char *type;
        QVariant written;
        QVariant read;
    };
    // The dash and the curly quotes have codes in Windows-1252 where Latin-1 has only control
    // characters, so decoding the text as Latin-1 would fail this case.
    const QString cp1252Text = QStringLiteral("Straße, Größe – „zitiert“");
    // 300 characters are more than a one-byte length can count (255), so the text needs the string
    // form with a longer length.
    const QString longText = QString(300, QLatin1Char('x'));
    // A leap day, given in UTC so that no local time zone or daylight saving rule can shift the
    // expected value.
    const QDateTime stamp(QDate(2004, 2, 29), QTime(13, 45, 30), Qt::UTC);
    const QList<Case> cases = {
        {"String", cp1252Text, cp1252Text},
        {"SmallInt", -5, -5},
        {"Integer", 70000, 70000},
        {"Word", 300, 300},
        {"Boolean", true, true},
        {"Float", 1.5, 1.5},
        {"Currency", 12.25, 12.25},
        {"BCD", -99.5, -99.5},
        {"Date", QDate(1998, 12, 24), QDate(1998, 12, 24)},
        {"Time", QTime(6, 30, 15), QTime(6, 30, 15)},
        {"DateTime", stamp, stamp},
        {"Bytes", QByteArray("\x01\x02", 2), QStringLiteral("\x01\x02")},
        {"VarBytes", QStringLiteral("v"), QStringLiteral("v")},
        {"AutoInc", 42, 42},
        {"Blob", QStringLiteral("blob"), QStringLiteral("blob")},
        {"Memo", longText, longText},
        {"Graphic", QStringLiteral("g"), QStringLiteral("g")},
        {"FmtMemo", QStringLiteral("f"), QStringLiteral("f")},
        {"ParadoxOle", QStringLiteral("p"), QStringLiteral("p")},
        {"dBaseOle", QStringLiteral("d"), QStringLiteral("d")},
        {"TypedBinary", QStringLiteral("t"), QStringLiteral("t")},
        {"FixedChar", QStringLiteral("fc"), QStringLiteral("fc")},
        {"WideString", QStringLiteral("Größe ✓"), QStringLiteral("Größe ✓")},
        // A 64-bit integer keeps every digit, beyond what a double holds.
        {"LargeInt", qlonglong(9007199254740993LL), qlonglong(9007199254740993LL)},
        {"ADT", QStringLiteral("a"), QStringLiteral("a")},
        {"Array", QStringLiteral("r"), QStringLiteral("r")},
        {"HugeBlob", QStringLiteral("h"), QStringLiteral("h")},
        {"HugeClob", QStringLiteral("c"), QStringLiteral("c")},
        {"Guid", QStringLiteral("{0}"), QStringLiteral("{0}")},
        {"SQLTimeStamp", QStringLiteral("ts"), QStringLiteral("ts")},
        {"FMTBcdField", QStringLiteral("1.5"), QStringLiteral("1.5")},
    };
    // Fields, values and cases run in parallel: index i means the same type in all three, which
    // the checks at the end rely on.
    QList<ZOldField> fields;
    QVariantList values;
    for (const Case &c : cases) {
        // Every field declares size 10, yet the "String" text has 25 characters and is expected
        // back whole: the declared size must not cut a value while reading.
        fields.append({QStringLiteral("f_") + QLatin1String(c.type), QLatin1String(c.type), 10});
        values.append(c.written);
    }
    // All types share one row, so a type that takes too many or too few bytes also shifts every
    // value behind it. When several cases fail, look at the first one.
    const ZStreamTable table = ReadStream(ZTableStreamBuilder(fields, 251).Row(values).Build());
    ASSERT_EQ(table.Rows.size(), 1);
    for (int i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].type);
        // The name goes through the reader's enum and back, so this fails if either direction of
        // the mapping lacks a type or swaps two.
        EXPECT_EQ(StreamFieldTypeName(table.Fields[i].Type), QLatin1String(cases[i].type));
        EXPECT_EQ(table.Rows[0].Values[i], cases[i].read);
    }
}

TEST(TableStream, UnicodeStringTagsAndTheIntegerFormsOfNumbersAreRead)
{
    const QList<ZOldField> fields = {{QStringLiteral("a"), QStringLiteral("String"), 20},
                                     {QStringLiteral("b"), QStringLiteral("Memo"), 0},
                                     {QStringLiteral("c"), QStringLiteral("Float"), 0},
                                     {QStringLiteral("d"), QStringLiteral("DateTime"), 0}};
    ZTableStreamBuilder builder(fields, 251);
    // The row is written tag by tag to choose encodings freely. After the list start and one
    // integer, each field takes a false null flag and then its value, in field order.
    builder.RawRow([](ZTagWriter &row) {
        row.ListBegin();
        row.Integer(0);
        row.Boolean(false);
        row.WideString(QStringLiteral("Ωmega"));
        row.Boolean(false);
        row.Utf8String(QStringLiteral("Zürich"));
        row.Boolean(false);
        // An integer tag in a Float field: the reader must accept it and widen it to -3.0.
        row.Integer(-3);
        row.Boolean(false);
        // Before the day zero the fraction still counts forward from midnight.
        row.Extended(-1.25);
        row.ListEnd();
    });
    const ZStreamTable table = ReadStream(builder.Build());
    ASSERT_EQ(table.Rows.size(), 1);
    EXPECT_EQ(table.Rows[0].Values[0], QVariant(QStringLiteral("Ωmega")));
    EXPECT_EQ(table.Rows[0].Values[1], QVariant(QStringLiteral("Zürich")));
    EXPECT_EQ(table.Rows[0].Values[2].toDouble(), -3.0);
    // The whole part -1 is one day before 30 December 1899, and the fraction 0.25 adds 6 hours to
    // that day's midnight. Plain arithmetic on -1.25 would give 28 December, 18:00, instead.
    EXPECT_EQ(table.Rows[0].Values[3].toDateTime(), QDateTime(QDate(1899, 12, 29), QTime(6, 0), Qt::UTC));
}

TEST(TableStream, NullFlagsTakeNoValueAndOlderRowVersionsAreDropped)
{
    ZTableStreamBuilder builder(kSmallFields, 251);
    builder.Row({QVariant(), QVariant(), QVariant(), QVariant()});
    // The second argument is the row's update status, the third its older versions, which have
    // values of their own in the stream.
    builder.Row({QStringLiteral("cur"), 2, 2.0, QDate(2001, 1, 1)}, 1,
                {{QStringLiteral("old"), 1, 1.0, QDate(2000, 1, 1)}, {QStringLiteral("older"), 0, 0.0, QVariant()}});
    builder.Row({QStringLiteral("gone"), 3, 3.0, QVariant()}, 3);
    const ZStreamTable table = ReadStream(builder.Build());
    // Five sets of values were written, one for the first row, three for the second and one for
    // the third. Three rows show that the two older versions did not become rows.
    ASSERT_EQ(table.Rows.size(), 3);
    for (const QVariant &value : table.Rows[0].Values)
        EXPECT_TRUE(value.isNull());
    EXPECT_EQ(table.Rows[1].UpdateStatus, 1);
    EXPECT_EQ(table.Rows[1].Values[0], QVariant(QStringLiteral("cur")));
    // The status of the last row is right only if the reader consumed both older versions of the
    // row before it completely.
    EXPECT_EQ(table.Rows[2].UpdateStatus, 3);
}

TEST(TableStream, UnknownAndRefusedFieldTypesAreNamedInTheError)
{
    // Names of types that are refused and a name that is no type at all must end in the same
    // message.
    for (const char *type : {"Cursor", "Reference", "DataSet", "Variant", "Interface", "Dispatch", "Unknown", "Nonsense"}) {
        SCOPED_TRACE(type);
        // The stream has no rows, so the error must come from reading the field definitions.
        const QByteArray stream = ZTableStreamBuilder({{QStringLiteral("x"), QLatin1String(type), 0}}, 251).Build();
        EXPECT_EQ(ReadError(stream), std::string("Unknown field type (") + type + ")");
    }
}

TEST(TableStream, DamagedStreamsEndInTheFrameworksErrors)
{
    const QByteArray good = ZTableStreamBuilder(kSmallFields, 251).Row({QStringLiteral("A"), 1, 1.0, QDate(2000, 1, 1)}).Build();
    // A short string is a tag byte, a length byte and then the text, so the tag stands two bytes
    // before the "u".
    const qsizetype firstName = good.indexOf("ukey") - 2; // the tag of the first field name
    // If the name were not found, indexOf would give -1 and the offset would be -3; the test stops
    // here rather than damage the wrong place.
    ASSERT_GT(firstName, 0);
    // Works on a copy, so each case starts from the intact stream. The replacement may be longer
    // than the bytes it replaces, for example 5 bytes for 2, which moves the rest back.
    auto with = [&](qsizetype at, const QByteArray &bytes, qsizetype replaced) {
        QByteArray damaged = good;
        damaged.replace(at, replaced, bytes);
        return damaged;
    };
    struct Case
    {
        const char *name;
        QByteArray bytes;
        const char *error;
    };
    // The fixed offsets follow from the layout: signature at 0 to 3, the version at 4 to 6 as a
    // tag and a 16-bit number, since 251 exceeds a signed byte, and the field list at 7. Lengths
    // are little-endian, so ff ff ff 7f claims 2147483647 bytes. Running out of bytes gives the
    // read error, a tag of the wrong kind the property error.
    const Case cases[] = {
        {"wrong signature", with(0, "TPF1", 4), "Invalid stream format"},
        {"empty", QByteArray(), "Stream read error"},
        {"long string longer than the file", with(firstName, QByteArray("\x0c\xff\xff\xff\x7f", 5), 2), "Stream read error"},
        {"wide string count past the end", with(firstName, QByteArray("\x12\xff\xff\xff\xff", 5), 2), "Stream read error"},
        {"text where the size belongs", with(good.indexOf("String") + 6, QByteArray("\x06\x01x", 3), 2), "Invalid property value"},
        {"no list where the fields begin", with(7, QByteArray("\x02", 1), 1), "Invalid property value"},
        {"version as text", with(4, QByteArray("\x06\x01x", 3), 3), "Invalid property value"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ReadError(c.bytes), c.error);
    }
}

TEST(TableStream, ValuesTheFrameworkCannotHoldAreRefused)
{
    const QList<ZOldField> fields = {{QStringLiteral("d"), QStringLiteral("Date"), 0}};
    // Builds a stream with one Date field and one row in which only the value itself is left to
    // the caller.
    auto streamWith = [&](const std::function<void(ZTagWriter &)> &value) {
        return ZTableStreamBuilder(fields, 251)
            .RawRow([&](ZTagWriter &row) {
                row.ListBegin();
                row.Integer(0);
                row.Boolean(false);
                value(row);
                row.ListEnd();
            })
            .Build();
    };
    // Counted in days, 1e9 is about 2.7 million years after 1899. The reader has to refuse it
    // rather than return some date.
    EXPECT_EQ(ReadError(streamWith([](ZTagWriter &row) { row.Extended(1e9); })), "Invalid property value");
    // Ten raw bytes behind the tag form an extended number: eight mantissa bytes, then the
    // exponent 7fff with its low byte first. Written by hand because it stands for no value that a
    // literal could give.
    EXPECT_EQ(ReadError(streamWith([](ZTagWriter &row) {
                  row.Tag(5);
                  row.Raw(QByteArray(8, '\xff') + QByteArray("\xff\x7f", 2)); // not a number
              })),
              "Invalid property value");
}

TEST(TableStream, RowsWithoutFieldsInOldVersionsCannotLoopForever)
{
    // Written without the builder, since the stream is broken on purpose and stops in the middle
    // of the rows.
    ZTagWriter stream;
    stream.Raw("TPF0");
    stream.ListBegin(); // version 100: the fields follow at once
    stream.ListEnd();
    stream.ListBegin();
    // With no fields a row consumes nothing, so a reader that loops until the list ends would meet
    // this same integer each time and append rows until memory runs out.
    stream.Integer(5); // a row that would take no bytes
    EXPECT_EQ(ReadError(stream.Bytes), "Invalid property value");
}

TEST(TableStream, EveryCutOfAStreamIsAReadError)
{
    ZTableStreamBuilder builder(kSmallFields, 251);
    builder.Row({QStringLiteral("A"), 1, 1.5, QDate(2000, 1, 1)}).Row({QVariant(), 2, QVariant(), QDate(2001, 2, 3)});
    const QByteArray good = builder.Build();
    // The uncut stream has to read cleanly, otherwise the loop below would pass without proving
    // anything about the cuts.
    ASSERT_TRUE(ReadError(good).empty());
    // Covers every proper prefix, from no bytes at all to the stream without its last byte, so
    // even a missing final end tag must raise an error.
    for (qsizetype size = 0; size < good.size(); ++size) {
        SCOPED_TRACE(size);
        EXPECT_FALSE(ReadError(good.left(size)).empty());
    }
}

// Random damage to valid streams: the reader either reads them or raises its own error, and a
// stream it read copies into an in-memory table the same way. A crash, a hang or any other
// exception fails the run. Seeded, so a failure reproduces.
TEST(TableStream, RandomlyDamagedStreamsFailCleanly)
{
    QList<ZOldField> allFields;
    QVariantList allValues;
    const QList<std::pair<const char *, QVariant>> typed = {
        {"String", QStringLiteral("Größe")}, {"Integer", 123456}, {"SmallInt", -2},
        {"Boolean", true}, {"Float", 3.25}, {"LargeInt", qlonglong(1) << 40},
        {"Date", QDate(2010, 5, 6)}, {"Time", QTime(1, 2, 3)}, {"DateTime", QDateTime(QDate(2011, 1, 1), QTime(12, 0), Qt::UTC)},
        {"WideString", QStringLiteral("ä✓")}, {"Memo", QString(260, QLatin1Char('m'))}, {"Currency", 1.5},
    };
    for (const auto &[type, value] : typed) {
        allFields.append({QStringLiteral("c_") + QLatin1String(type), QLatin1String(type), 8});
        allValues.append(value);
    }
    QList<QByteArray> seeds;
    // One seed per layout family, so the mutations also reach the branches for older versions.
    for (const int version : {100, 200, 230, 249, 251}) {
        ZTableStreamBuilder builder(allFields, version);
        // Three kinds of row: a plain one, one with status 1 and an older version, and one of
        // nothing but null values, as QVariantList(n) holds n invalid variants.
        builder.Row(allValues).Row(allValues, 1, {allValues}).Row(QVariantList(allValues.size()));
        seeds.append(builder.Build());
    }
    seeds.append(ZTableStreamBuilder(kSmallFields, 251).Row({QStringLiteral("k"), 1, 2.0, QDate(1999, 9, 9)}).Build());

    ZFieldDefs columns;
    for (const ZFieldDefType type : {ZFieldDefType::String, ZFieldDefType::Integer, ZFieldDefType::Float, ZFieldDefType::LargeInt})
        columns.append({QStringLiteral("col%1").arg(columns.size()), type, 8});

    // A fixed seed gives the generator the same sequence on each run. Adding or removing a call to
    // pick changes all the damage that follows, so an iteration number is only meaningful for
    // unchanged code.
    std::mt19937 random(20240611);
    // Gives 0 to bound - 1. A bound of 0 is raised to 1, because a remainder by zero is undefined.
    auto pick = [&](int bound) { return static_cast<int>(random() % static_cast<unsigned>(std::max(bound, 1))); };
    int read = 0;
    int refused = 0;
    for (int iteration = 0; iteration < 40000; ++iteration) {
        QByteArray bytes = seeds[pick(static_cast<int>(seeds.size()))];
        // One to four changes are stacked on the same copy; the seed itself stays as it is.
        for (int mutations = 1 + pick(4); mutations > 0; --mutations) {
            const int at = pick(static_cast<int>(bytes.size()));
            // The kinds of damage are a flipped bit, a random byte, an inserted run of 1 to 8
            // equal bytes, a removal of up to 16, four extreme bytes and a repeated piece of the
            // stream. Four bytes of ff or 7f turn a length into -1 or 2139062143, which tests the
            // checks before memory is reserved.
            switch (pick(6)) {
            case 0: bytes[at] = static_cast<char>(bytes[at] ^ (1 << pick(8))); break;
            case 1: bytes[at] = static_cast<char>(pick(256)); break;
            case 2: bytes.insert(at, QByteArray(1 + pick(8), static_cast<char>(pick(256)))); break;
            case 3: bytes.remove(at, 1 + pick(16)); break;
            case 4: bytes.replace(at, 4, QByteArray(4, pick(2) ? '\xff' : '\x7f')); break;
            default: bytes.insert(at, bytes.mid(pick(static_cast<int>(bytes.size())), 1 + pick(32))); break;
            }
        }
        SCOPED_TRACE(iteration);
        try {
            const ZStreamTable table = ReadStream(bytes);
            // Counted before the copying, so the number stands for streams the reader accepted,
            // whatever the columns make of their values.
            ++read;
            ZMemTable memTable(QStringLiteral("fuzz"), columns, 0);
            for (const ZStreamRow &row : table.Rows) {
                const int target = memTable.AppendRow();
                // Damage can change the number of values, so the column index wraps around: with
                // four columns, value 5 goes to column 1 and overwrites what value 1 left there.
                // This brings values together with column types they were not written for.
                for (qsizetype i = 0; i < row.Values.size(); ++i) {
                    // A column may refuse a value that does not fit it. Catching this here lets
                    // the other values of the row still be tried.
                    try {
                        memTable.SetValue(target, static_cast<int>(i % columns.size()), row.Values[i]);
                        (void)memTable.Text(target, static_cast<int>(i % columns.size()));
                    } catch (const EOldCatalogueError &) {
                    }
                }
            }
        } catch (const EOldCatalogueError &) {
            ++refused;
        } catch (const std::exception &error) {
            // Any other standard exception is recorded as a failure together with the iteration,
            // and the loop goes on to the next stream.
            ADD_FAILURE() << "unexpected error: " << error.what();
        }
    }
    // Both outcomes must occur. If nothing were read, the copying would never run; if nothing were
    // refused, the damage would not reach the checks.
    EXPECT_GT(read, 0);
    EXPECT_GT(refused, 0);
}

TEST(MemTable, ValuesTakeTheColumnsTypeAndTextForm)
{
    // The String columns 1 to 3 are 8, 6 and 14 characters long, exactly the room for a date, a
    // time and both together written as bare digits.
    const ZFieldDefs columns = {{QStringLiteral("Text"), ZFieldDefType::String, 50},
                                {QStringLiteral("datum"), ZFieldDefType::String, 8},
                                {QStringLiteral("zeit"), ZFieldDefType::String, 6},
                                {QStringLiteral("stamp"), ZFieldDefType::String, 14},
                                {QStringLiteral("zahl"), ZFieldDefType::Integer, 0},
                                {QStringLiteral("wert"), ZFieldDefType::Float, 0},
                                {QStringLiteral("gross"), ZFieldDefType::LargeInt, 0}};
    struct Case
    {
        const char *name;
        int column;
        QVariant value;
        QString text;
    };
    const QDateTime stamp(QDate(2005, 6, 7), QTime(8, 9, 10), Qt::UTC);
    // In digits the stamp is 20050607 and 080910, each part padded with zeros; a date alone takes
    // midnight, 000000. 2.6 rounds to 3 rather than being cut to 2. 9007199254740993 is 2^53 + 1,
    // which would turn into ...992 on its way through a double.
    const Case cases[] = {
        {"boolean in a text", 0, true, QStringLiteral("1")},
        {"number in a text, no exponent", 0, 1.0e12, QStringLiteral("1000000000000")},
        {"date-time in a date column", 1, stamp, QStringLiteral("20050607")},
        {"date-time in a time column", 2, stamp, QStringLiteral("080910")},
        {"date-time in a date-time column", 3, stamp, QStringLiteral("20050607080910")},
        {"date in a date-time column", 3, QDate(2005, 6, 7), QStringLiteral("20050607000000")},
        {"number text in an integer", 4, QStringLiteral(" 12 "), QStringLiteral("12")},
        {"real rounded into an integer", 4, 2.6, QStringLiteral("3")},
        {"point decimal in a number", 5, QStringLiteral("1.25"), QStringLiteral("1.25")},
        {"large integer kept whole", 6, qlonglong(9007199254740993LL), QStringLiteral("9007199254740993")},
        {"empty text is null", 0, QString(), QString()},
    };
    ZMemTable table(QStringLiteral("t"), columns, 0);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new row for each case, so no value from an earlier case can be mistaken for the
        // result.
        const int row = table.AppendRow();
        table.SetValue(row, c.column, c.value);
        EXPECT_EQ(table.Text(row, c.column), c.text);
    }
    const int row = table.AppendRow();
    EXPECT_THROW(table.SetValue(row, 4, QStringLiteral("zwölf")), EOldCatalogueError);
    // 2^40 is 1099511627776, far above the 32-bit limit of 2147483647, and must raise an error
    // instead of losing its upper bits.
    EXPECT_THROW(table.SetValue(row, 4, qlonglong(1) << 40), EOldCatalogueError);
    EXPECT_THROW(table.SetValue(row, 5, QStringLiteral("1,5x")), EOldCatalogueError);
    // The column was defined as "Text", so the lookup has to ignore case.
    EXPECT_EQ(table.ColumnIndex(QStringLiteral("TEXT")), 0);
}

TEST(MemTable, ReservedColumnsAreFoundUnderEveryDialectsSpelling)
{
    // The XML files spell the reserved columns plainly, the local database with a prefix.
    const ZMemTable xmlTable(QStringLiteral("galleryobjects"), {{QStringLiteral("position"), ZFieldDefType::Integer, 0}}, sqlXmlFile);
    const ZMemTable localTable(QStringLiteral("galleryobjects"), {{QStringLiteral("iposition"), ZFieldDefType::Integer, 0}}, sqlFirebird);
    // Each table is asked for the spelling of the other one, so the prefix must be both dropped
    // and added to find the column.
    EXPECT_EQ(xmlTable.ColumnIndexFromAnyDialect(QStringLiteral("iposition")), 0);
    EXPECT_EQ(localTable.ColumnIndexFromAnyDialect(QStringLiteral("position")), 0);

    ZMemTable table(QStringLiteral("galleryobjects"), {{QStringLiteral("position"), ZFieldDefType::Integer, 0}}, sqlXmlFile);
    table.SetValue(table.AppendRow(), 0, 4);
    const QHash<QString, QString> fallback = {{QStringLiteral("user7"), QStringLiteral("0")}};
    // The table is in the XML spelling but the row is read with the local database's dialect, so
    // the names asked for below carry the prefix the table lacks.
    const ZMemTableRow row(table, 0, sqlFirebird, &fallback);
    EXPECT_TRUE(row.ByColumnName());
    EXPECT_EQ(row.ColumnText(QStringLiteral("iposition")), QStringLiteral("4"));
    // The table has no such column, so the text comes from the fallback map.
    EXPECT_EQ(row.ColumnText(QStringLiteral("user7")), QStringLiteral("0"));
    // A name found in neither the table nor the map gives no value at all, which a caller can tell
    // apart from an empty text.
    EXPECT_EQ(row.ColumnText(QStringLiteral("nothing")), std::nullopt);
}
