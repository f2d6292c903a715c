// The reader of the old table streams: tagged values, field and index definitions, rows.
#include "legacy/TableStream.h"

#include "Cp1252.h"

#include <QDate>
#include <QDateTime>
#include <QIODevice>
#include <QTime>
#include <array>
#include <cmath>

namespace {

// Raised when bytes are missing. The two texts below tell a wrong signature from a tag or value
// that does not fit.
const QString kReadError = QStringLiteral("Stream read error");
const QString kInvalidFormat = QStringLiteral("Invalid stream format");
const QString kInvalidValue = QStringLiteral("Invalid property value");

// The position of a name is the number of its ZStreamFieldType. TypeOfName and StreamFieldTypeName
// cast between the two, so the order here must stay that of the enum.
constexpr std::array<const char *, StreamFieldTypeCount> kTypeNames = {
    "Unknown",    "String",    "SmallInt",  "Integer",   "Word",        "Boolean",  "Float",      "Currency",
    "BCD",        "Date",      "Time",      "DateTime",  "Bytes",       "VarBytes", "AutoInc",    "Blob",
    "Memo",       "Graphic",   "FmtMemo",   "ParadoxOle", "dBaseOle",   "TypedBinary", "Cursor",  "FixedChar",
    "WideString", "LargeInt",  "ADT",       "Array",     "Reference",   "DataSet",  "HugeBlob",   "HugeClob",
    "Variant",    "Interface", "Dispatch",  "Guid",      "SQLTimeStamp", "FMTBcdField",
};

// The days of the framework's date values count from this day.
const QDate kDayZero(1899, 12, 30);
// 1 January of the year 1 and the day after 31 December 9999, the range of its dates.
constexpr double kFirstDay = -693593.0;
// Itself outside the range, so that any time of day on the last day, 2958465.99 for example, still
// passes.
constexpr double kPastLastDay = 2958466.0;
constexpr int64_t kMsPerDay = 86400000;

// The byte in front of each value, which tells how many bytes follow and how to read them. vaNull
// also closes a list that vaList opened.
enum Tag : uint8_t {
    vaNull = 0,
    vaList = 1,
    vaInt8 = 2,
    vaInt16 = 3,
    vaInt32 = 4,
    vaExtended = 5,
    vaString = 6,
    vaFalse = 8,
    vaTrue = 9,
    vaLString = 12,
    vaWString = 18,
    vaInt64 = 19,
    vaUTF8String = 20,
};

// TypeOfName asks this while the field definitions are read, so a table with such a field fails
// before any of its rows is read.
bool IsRefused(ZStreamFieldType type)
{
    switch (type) {
    case ZStreamFieldType::Unknown:
    case ZStreamFieldType::Cursor:
    case ZStreamFieldType::Reference:
    case ZStreamFieldType::DataSet:
    case ZStreamFieldType::Variant:
    case ZStreamFieldType::Interface:
    case ZStreamFieldType::Dispatch: return true;
    default: return false;
    }
}

// Needs at least sizeof(T) bytes. It goes from the last byte to the first: 34 12 (hex) gives
// 0x1234. The last cast brings back the sign, so FE FF as int16_t is -2.
template <class T> T LittleEndian(const QByteArray &bytes)
{
    uint64_t value = 0;
    // Without the cast to uint8_t a byte from 80 (hex) up could be extended as a negative number
    // and overwrite the higher bytes.
    for (int i = static_cast<int>(sizeof(T)) - 1; i >= 0; --i)
        value = (value << 8) | static_cast<uint8_t>(bytes[i]);
    return static_cast<T>(value);
}

// The tagged values of the framework's streaming.
class ZTagReader
{
public:
    explicit ZTagReader(ZStreamInput &input) : FInput(input) {}

    uint8_t ReadTag() { return static_cast<uint8_t>(FInput.Read(1)[0]); }

    int32_t ReadInteger()
    {
        switch (ReadTag()) {
        // Signed, so the byte FF is -1 and not 255.
        case vaInt8: return static_cast<int8_t>(FInput.Read(1)[0]);
        case vaInt16: return LittleEndian<int16_t>(FInput.Read(2));
        case vaInt32: return LittleEndian<int32_t>(FInput.Read(4));
        default: throw EOldCatalogueError(kInvalidValue);
        }
    }

    // A boolean is its tag alone; no bytes follow it.
    bool ReadBoolean() { return ReadTag() == vaTrue; }

    // A double, or a qlonglong for an integer tag, so a 64-bit number keeps every digit.
    QVariant ReadNumber()
    {
        switch (ReadTag()) {
        case vaExtended: return ExtendedToDouble(FInput.Read(10));
        case vaInt8: return qlonglong(static_cast<int8_t>(FInput.Read(1)[0]));
        case vaInt16: return qlonglong(LittleEndian<int16_t>(FInput.Read(2)));
        case vaInt32: return qlonglong(LittleEndian<int32_t>(FInput.Read(4)));
        case vaInt64: return qlonglong(LittleEndian<int64_t>(FInput.Read(8)));
        default: throw EOldCatalogueError(kInvalidValue);
        }
    }

    // utf8Bytes: the one-byte strings hold UTF-8 (the wide-string fields), not Windows-1252.
    QString ReadString(bool utf8Bytes = false)
    {
        switch (ReadTag()) {
        case vaString: {
            // The inner Read takes the length byte, the outer one the text, which therefore has at
            // most 255 bytes.
            const QByteArray bytes = FInput.Read(static_cast<uint8_t>(FInput.Read(1)[0]));
            return utf8Bytes ? QString::fromUtf8(bytes) : Cp1252ToString(bytes);
        }
        case vaLString: {
            const QByteArray bytes = FInput.Read(Length());
            return utf8Bytes ? QString::fromUtf8(bytes) : Cp1252ToString(bytes);
        }
        case vaWString: {
            // The length counts 16-bit units, not bytes. Doubling it cannot overflow, as Length
            // gives an unsigned 32-bit number in a qint64.
            const QByteArray bytes = FInput.Read(Length() * 2);
            QString text;
            text.reserve(bytes.size() / 2);
            for (qsizetype i = 0; i + 1 < bytes.size(); i += 2)
                text.append(QChar(static_cast<char16_t>(static_cast<uint8_t>(bytes[i]) | (static_cast<uint8_t>(bytes[i + 1]) << 8))));
            return text;
        }
        case vaUTF8String: return QString::fromUtf8(FInput.Read(Length()));
        default: throw EOldCatalogueError(kInvalidValue);
        }
    }

    void ReadListBegin()
    {
        if (ReadTag() != vaList)
            throw EOldCatalogueError(kInvalidValue);
    }
    void ReadListEnd()
    {
        if (ReadTag() != vaNull)
            throw EOldCatalogueError(kInvalidValue);
    }
    // Only looks at the tag. The closing vaNull stays in the input, so a loop over a list has to
    // be followed by ReadListEnd.
    bool EndOfList() { return FInput.PeekByte() == vaNull; }
    bool NextIsList() { return FInput.PeekByte() == vaList; }

private:
    // The 4-byte length before a long string, unsigned; Read checks it against the file.
    qint64 Length() { return static_cast<qint64>(LittleEndian<uint32_t>(FInput.Read(4))); }

    // 80-bit extended precision: 64-bit mantissa with its integer bit, 15-bit exponent, sign.
    static double ExtendedToDouble(const QByteArray &bytes)
    {
        const auto mantissa = LittleEndian<uint64_t>(bytes.left(8));
        const auto signExponent = LittleEndian<uint16_t>(bytes.mid(8, 2));
        const int exponent = signExponent & 0x7FFF;
        // This exponent marks infinities and NaNs, which are refused.
        if (exponent == 0x7FFF)
            throw EOldCatalogueError(kInvalidValue);
        if (mantissa == 0)
            return 0.0;
        // The mantissa is taken as a whole number, hence the further 63 off the exponent: 1.0 is
        // stored as mantissa 2^63 with exponent 16383, and 2^63 * 2^-63 is 1. Exponent 0 scales
        // like exponent 1, as the format has it for its smallest numbers.
        const double magnitude = std::ldexp(static_cast<double>(mantissa), (exponent == 0 ? 1 : exponent) - 16383 - 63);
        // The 80-bit range is far wider than that of a double, so a valid stored number can still
        // become infinite here.
        if (!std::isfinite(magnitude))
            throw EOldCatalogueError(kInvalidValue);
        return (signExponent & 0x8000) ? -magnitude : magnitude;
    }

    ZStreamInput &FInput;
};

// A date value of the framework: days since kDayZero, the time of day as the fraction (also
// below zero, where the fraction still counts forward from midnight). 0 stands for null.
QVariant DateValue(ZStreamFieldType type, const QVariant &number)
{
    // The number may have come with an integer tag; a whole day count is as good as a fractional
    // one.
    const double days = number.toDouble();
    if (days == 0.0)
        return QVariant();
    // Has to come before the conversions to whole days and milliseconds below, which need a
    // bounded number.
    if (!(days >= kFirstDay && days < kPastLastDay))
        throw EOldCatalogueError(kInvalidValue);
    // Cut towards zero, with the fraction taken without its sign: 2.5 is noon on 1 January 1900,
    // and -1.25 is 06:00 on 29 December 1899, not 18:00 on the day before.
    const double whole = std::trunc(days);
    int64_t ms = std::llround(std::fabs(days - whole) * static_cast<double>(kMsPerDay));
    QDate date = kDayZero.addDays(static_cast<qint64>(whole));
    // A fraction just under 1 can round up to a full 86400000 ms, which is no valid time of day.
    // It becomes midnight of the next day.
    if (ms >= kMsPerDay) {
        ms -= kMsPerDay;
        date = date.addDays(1);
    }
    const QTime time = QTime::fromMSecsSinceStartOfDay(static_cast<int>(ms));
    switch (type) {
    case ZStreamFieldType::Date: return date;
    case ZStreamFieldType::Time: return time;
    default: return QDateTime(date, time, Qt::UTC);
    }
}

// The field's type chooses the reader and so the kind of variant in the row. A value whose tag
// that reader does not take raises an error, except for booleans.
QVariant ReadFieldValue(ZTagReader &reader, ZStreamFieldType type)
{
    switch (type) {
    case ZStreamFieldType::SmallInt:
    case ZStreamFieldType::Integer:
    case ZStreamFieldType::Word:
    case ZStreamFieldType::AutoInc: return reader.ReadInteger();
    case ZStreamFieldType::Boolean: return reader.ReadBoolean();
    case ZStreamFieldType::Float:
    case ZStreamFieldType::LargeInt:
    case ZStreamFieldType::Currency:
    case ZStreamFieldType::BCD: return reader.ReadNumber();
    case ZStreamFieldType::Date:
    case ZStreamFieldType::Time:
    case ZStreamFieldType::DateTime: return DateValue(type, reader.ReadNumber());
    case ZStreamFieldType::WideString: return reader.ReadString(true);
    default: return reader.ReadString();
    }
}

void ReadRowValues(ZTagReader &reader, const ZStreamTable &table, QVariantList &values)
{
    values.clear();
    values.reserve(table.Fields.size());
    for (const ZStreamFieldDef &field : table.Fields) {
        // From version 249 on a boolean precedes each value, and true means null with no value
        // after it. Older streams hold the bare values, and reading a flag there would shift
        // everything that follows.
        if (table.Version >= 249 && reader.ReadBoolean()) {
            values.append(QVariant());
            continue;
        }
        values.append(ReadFieldValue(reader, field.Type));
    }
}

ZStreamFieldType TypeOfName(const QString &name)
{
    for (int i = 0; i < StreamFieldTypeCount; ++i)
        if (name.compare(QLatin1String(kTypeNames[static_cast<size_t>(i)]), Qt::CaseInsensitive) == 0) {
            const auto type = static_cast<ZStreamFieldType>(i);
            // A refused type leaves the loop and ends in the same error as an unknown name.
            if (IsRefused(type))
                break;
            return type;
        }
    throw EOldCatalogueError(QStringLiteral("Unknown field type (%1)").arg(name));
}

} // namespace

// ---- ZStreamInput ----

ZStreamInput::ZStreamInput(QIODevice &device) : FDevice(device), FSize(device.size()) {}

qint64 ZStreamInput::Position() const
{
    return FDevice.pos();
}

QByteArray ZStreamInput::Read(qint64 count)
{
    // Checked before the read, so a damaged length of some gigabytes fails here and allocates
    // nothing.
    if (count < 0 || count > Remaining())
        throw EOldCatalogueError(kReadError);
    const QByteArray bytes = FDevice.read(count);
    // The device can still deliver less than its size promised.
    if (bytes.size() != count)
        throw EOldCatalogueError(kReadError);
    return bytes;
}

QByteArray ZStreamInput::ReadUpTo(qint64 count)
{
    // The lower bound of 0 matters when the position lies behind the size noted at construction,
    // where Remaining is negative.
    return FDevice.read(std::min(count, std::max<qint64>(Remaining(), 0)));
}

uint8_t ZStreamInput::PeekByte()
{
    const QByteArray byte = FDevice.peek(1);
    if (byte.size() != 1)
        throw EOldCatalogueError(kReadError);
    return static_cast<uint8_t>(byte[0]);
}

// ---- the stream ----

QString StreamFieldTypeName(ZStreamFieldType type)
{
    const int index = static_cast<int>(type);
    // A number outside the table gives a null text, not an error.
    if (index < 0 || index >= StreamFieldTypeCount)
        return QString();
    return QLatin1String(kTypeNames[static_cast<size_t>(index)]);
}

// The parts come in a fixed order: signature, version, field definitions, index definitions, rows.
// Nothing marks where a value belongs, so each one must be read even if it is not kept. The
// version decides which parts are present. After an exception the table holds what was read up to
// then.
void ReadTableStream(ZStreamInput &input, ZStreamTable &table, const std::function<void(int percent)> &progress)
{
    ZTagReader reader(input);
    table = ZStreamTable();
    if (input.Read(4) != QByteArrayLiteral("TPF0"))
        throw EOldCatalogueError(kInvalidFormat);
    // A stream that goes straight to the field list carries no version number and counts as 100.
    // NextIsList leaves the list tag for ReadListBegin.
    table.Version = reader.NextIsList() ? 100 : reader.ReadInteger();

    reader.ReadListBegin();
    while (!reader.EndOfList()) {
        ZStreamFieldDef field;
        field.Name = reader.ReadString();
        field.Type = TypeOfName(reader.ReadString());
        field.Size = reader.ReadInteger();
        field.DisplayLabel = reader.ReadString();
        field.EditMask = reader.ReadString();
        field.DisplayWidth = reader.ReadInteger();
        field.Required = reader.ReadBoolean();
        field.ReadOnly = reader.ReadBoolean();
        if (table.Version >= 250) {
            const QString kind = reader.ReadString();
            static const QStringList kinds = {QStringLiteral("Data"), QStringLiteral("Calculated"), QStringLiteral("Lookup"),
                                              QStringLiteral("InternalCalc"), QStringLiteral("Aggregate")};
            // An unknown kind is taken as "Data" and does not fail the stream. Below version 250
            // the field keeps the same kind by default.
            field.Kind = kinds.contains(kind) ? kind : QStringLiteral("Data");
        }
        if (table.Version > 250)
            field.DefaultExpression = reader.ReadString();
        table.Fields.append(field);
    }
    reader.ReadListEnd();

    // The index definitions are not used: the new database gets the program's own.
    if (table.Version >= 200) {
        reader.ReadListBegin();
        while (!reader.EndOfList()) {
            // Each index definition is three strings and four booleans, read only to get to the
            // rows behind them.
            for (int i = 0; i < 3; ++i)
                reader.ReadString();
            for (int i = 0; i < 4; ++i)
                reader.ReadBoolean();
        }
        reader.ReadListEnd();
    }

    reader.ReadListBegin();
    int count = 0;
    QVariantList olderVersion;
    while (!reader.EndOfList()) {
        // The size is tested because it is the divisor below.
        if (++count % 100 == 0 && progress && input.Size() > 0)
            progress(static_cast<int>(input.Position() * 100 / input.Size()));
        ZStreamRow row;
        const qint64 start = input.Position();
        // From version 230 on a row is a list of its own: a status, the current values, then for
        // each older version an integer and a full set of values. Before that a row is its values
        // alone, and UpdateStatus stays 0.
        if (table.Version >= 230) {
            reader.ReadListBegin();
            row.UpdateStatus = reader.ReadInteger();
            ReadRowValues(reader, table, row.Values);
            while (!reader.EndOfList()) {
                reader.ReadInteger();
                // The older values must be read by the same field definitions to find the end of
                // the row. They share one list, which ReadRowValues empties each time.
                ReadRowValues(reader, table, olderVersion);
            }
            reader.ReadListEnd();
        } else {
            ReadRowValues(reader, table, row.Values);
            // Without fields a row of these versions takes no bytes: the list could never end.
            if (input.Position() == start)
                throw EOldCatalogueError(kInvalidValue);
        }
        table.Rows.append(row);
    }
    // Takes the closing tag, so the input stands directly behind the table.
    reader.ReadListEnd();
}
