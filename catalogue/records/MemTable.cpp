// The in-memory tables of the old-file readers and the row view the records load from.
#include "records/MemTable.h"

#include "records/Query.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QTime>
#include <cmath>
#include <limits>

namespace {

// Stores rows of typed cells in memory and hands them to records as text. SetValue brings each
// incoming value to the type of its column through StringOf, IntegerOf or FloatOf, which throw
// EOldCatalogueError for a value they can't convert, so a cell holds either null or its column's
// type. Text turns a cell back into a string, and ZMemTableRow serves one row that way,
// translating reserved column names first. A row has to be appended before its cells can be set.
const QString kMemTableInvalidValue = QStringLiteral("Invalid property value");

// The storage texts of the date kinds; a column of one kind given a value of another takes the
// part it holds (a date column of a date-time, the time of day of a time column).
QString DateText(const QDate &date)
{
    return date.toString(QStringLiteral("yyyyMMdd"));
}

QString TimeText(const QTime &time)
{
    return time.toString(QStringLiteral("hhmmss"));
}

QString StringOf(const QVariant &value, int size)
{
    switch (value.typeId()) {
    case QMetaType::Bool: return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case QMetaType::Int:
    case QMetaType::LongLong: return QString::number(value.toLongLong());
    case QMetaType::Double: return QString::number(value.toDouble(), 'f', QLocale::FloatingPointShortest);
    case QMetaType::QDate: {
        const QString date = DateText(value.toDate());
        // The column size picks the layout: 14 is date and time, so a bare date gets midnight
        // added. 17 May 2024 becomes 20240517000000 at size 14 and 20240517 at any other size.
        return size == 14 ? date + QStringLiteral("000000") : date;
    }
    case QMetaType::QTime: {
        const QString time = TimeText(value.toTime());
        // A time without a day gets eight zeros in the date's place, which keeps the time at the
        // same position as in a full 14-character stamp.
        return size == 14 ? QStringLiteral("00000000") + time : time;
    }
    case QMetaType::QDateTime: {
        const QDateTime stamp = value.toDateTime();
        // Size 8 keeps only the date and size 6 only the time; any other size gets all 14
        // characters.
        if (size == 8)
            return DateText(stamp.date());
        if (size == 6)
            return TimeText(stamp.time());
        return DateText(stamp.date()) + TimeText(stamp.time());
    }
    case QMetaType::QString: return value.toString();
    default: throw EOldCatalogueError(kMemTableInvalidValue);
    }
}

int64_t IntegerOf(const QVariant &value, int64_t lowest, int64_t highest)
{
    int64_t number = 0;
    switch (value.typeId()) {
    case QMetaType::Bool: number = value.toBool() ? 1 : 0; break;
    case QMetaType::Int:
    case QMetaType::LongLong: number = value.toLongLong(); break;
    case QMetaType::Double: {
        // The limit lies just below 2 to the power 63, about 9.22e18, so llround can't overflow.
        // NaN and infinity are turned away here too.
        const double real = value.toDouble();
        // An integer column given a number rounds it, as the component did.
        if (!std::isfinite(real) || std::fabs(real) > 9.2e18)
            throw EOldCatalogueError(kMemTableInvalidValue);
        // Halves go away from zero: 2.5 gives 3 and -2.5 gives -3.
        number = std::llround(real);
        break;
    }
    case QMetaType::QString: {
        bool ok = false;
        number = value.toString().trimmed().toLongLong(&ok);
        if (!ok)
            throw EOldCatalogueError(QStringLiteral("'%1' is not a valid integer value").arg(value.toString()));
        break;
    }
    default: throw EOldCatalogueError(kMemTableInvalidValue);
    }
    // The caller passes the limits of the column type, so the narrowing cast to int in SetValue
    // can't lose digits.
    if (number < lowest || number > highest)
        throw EOldCatalogueError(QStringLiteral("'%1' is not a valid integer value").arg(number));
    return number;
}

double FloatOf(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Bool: return value.toBool() ? 1.0 : 0.0;
    case QMetaType::Int:
    case QMetaType::LongLong: return static_cast<double>(value.toLongLong());
    case QMetaType::Double: {
        const double real = value.toDouble();
        if (!std::isfinite(real))
            throw EOldCatalogueError(kMemTableInvalidValue);
        return real;
    }
    case QMetaType::QString: {
        bool ok = false;
        const double real = QLocale::c().toDouble(value.toString().trimmed(), &ok);
        if (!ok || !std::isfinite(real))
            throw EOldCatalogueError(QStringLiteral("'%1' is not a valid floating point value").arg(value.toString()));
        return real;
    }
    default: throw EOldCatalogueError(kMemTableInvalidValue);
    }
}

} // namespace

// toStdString encodes as UTF-8, so what() has to be read back as UTF-8 to keep letters outside
// ASCII.
EOldCatalogueError::EOldCatalogueError(const QString &message) : std::runtime_error(message.toStdString()) {}

// ---- ZMemTable ----

ZMemTable::ZMemTable(const QString &name, const ZFieldDefs &columns, uint8_t dialect)
    : FName(name), FDialect(dialect), FColumns(columns)
{
    // If two columns differ only in letter case, the first keeps the name; the later one can still
    // be reached by its index.
    for (int i = 0; i < FColumns.size(); ++i)
        if (!FIndex.contains(FColumns[i].Name.toLower()))
            FIndex.insert(FColumns[i].Name.toLower(), i);
}

int ZMemTable::ColumnIndex(const QString &name) const
{
    return FIndex.value(name.toLower(), -1);
}

int ZMemTable::ColumnIndexFromAnyDialect(const QString &name) const
{
    const int exact = ColumnIndex(name);
    if (exact >= 0)
        return exact;
    // Each dialect is tried as the source of the name. Translation compares letter case exactly,
    // hence the lower-casing, and returns an unknown name unchanged, so a wrong guess just finds
    // no column and the loop goes on.
    for (uint8_t dialect = sqlFirebird; dialect <= sqlXmlFile; ++dialect) {
        const int translated = ColumnIndex(ZSpezialFields::TranslateColumnName(dialect, FDialect, name.toLower()));
        if (translated >= 0)
            return translated;
    }
    return -1;
}

int ZMemTable::AppendRow()
{
    FRows.append(QVariantList(FColumns.size()));
    return static_cast<int>(FRows.size()) - 1;
}

void ZMemTable::SetValue(int row, int column, const QVariant &value)
{
    QVariant &cell = FRows[row][column];
    // An empty text counts as null for every column type. A text of blanks does not: a number
    // column trims it, finds no number and throws.
    if (value.isNull() || (value.typeId() == QMetaType::QString && value.toString().isEmpty())) {
        cell = QVariant();
        return;
    }
    const ZFieldDef &def = FColumns[column];
    // Conversion ends before the assignment, so when it throws the cell keeps its former value.
    switch (def.DataType) {
    case ZFieldDefType::String: cell = StringOf(value, def.Size); break;
    case ZFieldDefType::Integer:
        cell = static_cast<int>(IntegerOf(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
        break;
    case ZFieldDefType::LargeInt:
        cell = static_cast<qlonglong>(IntegerOf(value, std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max()));
        break;
    case ZFieldDefType::Float: cell = FloatOf(value); break;
    }
}

QString ZMemTable::Text(int row, int column) const
{
    const QVariant &cell = FRows[row][column];
    if (cell.isNull())
        return QString();
    switch (cell.typeId()) {
    // The 'f' format avoids an exponent, and the shortest precision writes just the digits needed
    // to read the same double back: 0.1 gives 0.1.
    case QMetaType::Double: return QString::number(cell.toDouble(), 'f', QLocale::FloatingPointShortest);
    case QMetaType::Int:
    case QMetaType::LongLong: return QString::number(cell.toLongLong());
    default: return cell.toString();
    }
}

// ---- ZMemTableRow ----

ZMemTableRow::ZMemTableRow(const ZMemTable &table, int row, uint8_t recordDialect, const QHash<QString, QString> *fallback)
    : FTable(table), FRow(row), FRecordDialect(recordDialect), FFallback(fallback)
{
}

std::optional<QString> ZMemTableRow::ColumnText(const QString &name) const
{
    // The name must be in the record's own spelling and letter case to be translated. The row only
    // refers to the table and the fallback map, so both must outlive it.
    const int column = FTable.ColumnIndex(ZSpezialFields::TranslateColumnName(FRecordDialect, FTable.Dialect(), name));
    // A null cell of an existing column returns an empty text and not the fallback, which is used
    // only when the table lacks the column.
    if (column >= 0)
        return FTable.Text(FRow, column);
    if (FFallback) {
        const auto it = FFallback->constFind(name);
        if (it != FFallback->constEnd())
            return it.value();
    }
    // No value tells the caller that the column is unknown, as distinct from an empty one.
    return std::nullopt;
}

std::optional<QString> ZMemTableRow::ColumnText(int index) const
{
    if (index < 0 || index >= FTable.ColumnCount())
        return std::nullopt;
    return FTable.Text(FRow, index);
}
