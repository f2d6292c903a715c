// The date, date-time and time kinds: digit texts in the columns, the user's forms on screen.
#include "fields/FieldSupport.h"
#include "fields/Fields.h"

#include <initializer_list>
#include <iterator>

using namespace FieldSupport;

namespace {

// Converts dates, times of day and the two together between Qt values and fixed-width digit texts
// of 8, 6 and 14 characters. Loading goes through LoadDigits, whether the column arrives as a
// QString or as UTF-8 bytes; it takes the all-zero text as null and cuts other texts into parts by
// position. Setters go through one method per class, SetAsDate, Store or SetAsTime, which leaves
// early on an equal value and otherwise writes the members between BeginChange and EndChange. On
// the way out, AsStorageText and AppendLiteral give the same digits, while AsString uses the
// locale's forms.
const QString kZeroDate = QStringLiteral("00000000");
const QString kZeroDateTime = QStringLiteral("00000000000000");
const QString kZeroTime = QStringLiteral("000000");

// As printf's "%.Nd": at least that many digits, behind a minus sign. Every stored date and
// time is written so, once per field and row of a listing or an export, where a format
// parser per call would cost more than the rest of the field.
void AppendDigits(QString &text, int value, int digits)
{
    // A 32-bit int has at most 10 digits, so 16 places are enough.
    char16_t reversed[16];
    int count = 0;
    // Widened before negating, since the smallest int has no positive counterpart in 32 bits:
    // -2147483648 gives 2147483648.
    uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(static_cast<int64_t>(value)) : static_cast<uint64_t>(value);
    // The body runs once even for zero, which therefore yields one digit and not an empty text.
    do {
        reversed[count++] = static_cast<char16_t>(u'0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude > 0);
    if (value < 0)
        text += QLatin1Char('-');
    // The minus does not count towards the width: -5 at four digits becomes "-0005".
    for (int i = count; i < digits; ++i)
        text += QLatin1Char('0');
    while (count > 0)
        text += QChar(reversed[--count]);
}

// Three numbers in a row: the first with at least firstDigits digits, the others with two.
void AppendThreeNumbers(QString &text, int first, int firstDigits, int second, int third)
{
    AppendDigits(text, first, firstDigits);
    AppendDigits(text, second, 2);
    AppendDigits(text, third, 2);
}

QString ThreeNumbers(int first, int firstDigits, int second, int third)
{
    QString text;
    // Room for the first number and two pairs: 8 characters for a date, 6 for a time.
    text.reserve(firstDigits + 4);
    AppendThreeNumbers(text, first, firstDigits, second, third);
    return text;
}

// The digits between the dialect's quotes, straight into the statement.
template <typename Digits>
void AppendQuotedDigits(uint8_t dialect, QString &out, const Digits &digits)
{
    // The digits need no escaping, as AppendDigits writes nothing but 0 to 9 and a minus.
    out += ZField::TextQuote(dialect);
    digits(out);
    out += ZField::TextQuote(dialect);
}

QString DateDigits(const QDate &date)
{
    return ThreeNumbers(date.year(), 4, date.month(), date.day());
}

QString TimeDigits(const QTime &time)
{
    return ThreeNumbers(time.hour(), 2, time.minute(), time.second());
}

// Date and time of day as one text, made at once: every listed record writes two of these.
void AppendDateTimeDigits(QString &text, const QDate &date, const QTime &time)
{
    AppendDigits(text, date.year(), 4);
    // The order fixes the positions LoadDigits cuts at: 5 March 2024, 14:07:09 becomes
    // "20240305140709". Milliseconds are not written.
    for (const int part : {date.month(), date.day(), time.hour(), time.minute(), time.second()})
        AppendDigits(text, part, 2);
}

QString DateTimeDigits(const QDate &date, const QTime &time)
{
    QString text;
    text.reserve(14);
    AppendDateTimeDigits(text, date, time);
    return text;
}

// The value of a part made of ASCII digits only, as stored texts are; -1 for an empty part or
// one with another character, which then goes the way of the general number reading. Every
// listed picture has several dates, and a text per part cost an allocation each.
int DigitsValue(QStringView digits)
{
    if (digits.isEmpty())
        return -1;
    int value = 0;
    for (const QChar c : digits) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return -1;
        // Cannot overflow here, because PartValue asks for parts of two or four digits.
        value = value * 10 + (c.unicode() - u'0');
    }
    return value;
}

int PartValue(QStringView digits, qsizetype from, qsizetype length)
{
    const QStringView part = digits.mid(from, length);
    const int value = DigitsValue(part);
    // DigitsValue never returns a negative number for real digits, so -1 is free to mean "not
    // plain"; only then is a QString made for TextToInt.
    return value >= 0 ? value : TextToInt(part.toString());
}

// The date of eight digits; EConvertError when they form none.
QDate DateFromDigits(QStringView digits)
{
    // QDate checks the calendar as well as the ranges: "20240230" throws, as February has no 30th.
    // The zero date throws too, so callers must test for it first.
    const QDate date(PartValue(digits, 0, 4), PartValue(digits, 4, 2), PartValue(digits, 6, 2));
    if (!date.isValid())
        throw EConvertError(QStringLiteral("'%1' is not a valid date").arg(digits));
    return date;
}

QTime TimeFromDigits(QStringView digits)
{
    // Hours run from 0 to 23, so "240000" throws, while "000000" is a valid midnight.
    const QTime time(PartValue(digits, 0, 2), PartValue(digits, 2, 2), PartValue(digits, 4, 2));
    if (!time.isValid())
        throw EConvertError(QStringLiteral("'%1' is not a valid time").arg(digits));
    return time;
}

// Hands a UTF-8 text of the digit kinds to their load as a view: a stored date or time is
// plain ASCII, which widens in place of a text of its own; anything else takes the full way.
template <typename Load>
void LoadAsciiView(const char *data, qsizetype size, ZField &field, const Load &load)
{
    // Holds the longest text of these kinds, the 14 digits of a date-time.
    char16_t wide[16];
    if (size > static_cast<qsizetype>(std::size(wide))) {
        field.LoadStorageText(QString::fromUtf8(data, size));
        return;
    }
    for (qsizetype i = 0; i < size; ++i) {
        // Through unsigned char, because a plain char may be signed and bytes from 0x80 up would
        // then compare as negative.
        const auto byte = static_cast<unsigned char>(data[i]);
        // Such a byte belongs to a multi-byte UTF-8 sequence and is no character by itself, so the
        // whole text is decoded instead.
        if (byte >= 0x80) {
            field.LoadStorageText(QString::fromUtf8(data, size));
            return;
        }
        wide[i] = byte;
    }
    // The view points into the local buffer, so load must not keep it after returning.
    load(QStringView(wide, size));
}

} // namespace

// ---- ZDateField ----

QDate ZDateField::AsDate() const
{
    return FValue;
}

QString ZDateField::AsString() const
{
    return FValue.isValid() ? QLocale().toString(FValue, DateFormat()) : kZeroDate;
}

QVariant ZDateField::AsVariant() const
{
    return FIsNull ? QVariant() : QVariant(FValue);
}

void ZDateField::SetAsDate(const QDate &value)
{
    // All invalid dates become the one empty QDate, so the comparison below sees them as equal.
    const QDate date = value.isValid() ? value : QDate();
    if (date == FValue)
        return;
    BeginChange();
    FValue = date;
    FIsNull = false;
    EndChange();
}

void ZDateField::SetAsString(const QString &value)
{
    SetAsDate(TextToDate(value));
}

void ZDateField::SetAsVariant(const QVariant &value)
{
    if (IsNullVariant(value)) {
        SetAsDate(QDate());
        // Must follow SetAsDate, which clears the flag whenever it changes the value.
        FIsNull = true;
    } else if (value.typeId() == QMetaType::QDateTime) {
        SetAsDate(value.toDateTime().date());
    } else {
        SetFromVariant(value);
    }
}

QString ZDateField::AsDisplayText() const
{
    return FIsNull ? QString() : AsString();
}

// Writes the digits of AsStorageText without a text in between. A null date is written as quoted
// zeros, not as NULL, which suits the column's "not null".
void ZDateField::AppendLiteral(uint8_t dialect, QString &out) const
{
    AppendQuotedDigits(dialect, out, [this](QString &text) {
        if (!FValue.isValid()) {
            text += kZeroDate;
            return;
        }
        AppendThreeNumbers(text, FValue.year(), 4, FValue.month(), FValue.day());
    });
}

QString ZDateField::AsStorageText() const
{
    return FValue.isValid() ? DateDigits(FValue) : kZeroDate;
}

void ZDateField::AddFieldDef(ZFieldDefs &defs) const
{
    // The width agrees with the varchar of GetColumnDdl and the length LoadDigits accepts.
    defs.append({ColumnName(), ZFieldDefType::String, 8});
}

void ZDateField::LoadStorageText(const QString &text)
{
    LoadDigits(text);
}

void ZDateField::LoadStorageUtf8(const char *data, qsizetype size)
{
    LoadAsciiView(data, size, *this, [this](QStringView text) { LoadDigits(text); });
}

void ZDateField::LoadDigits(QStringView text)
{
    Changing();
    if (text.size() != 8)
        return;
    // Tested before parsing, since DateFromDigits would throw on year, month and day zero.
    if (text == kZeroDate) {
        FValue = QDate();
        FIsNull = true;
    } else {
        FValue = DateFromDigits(text);
        FIsNull = false;
    }
    Loaded();
}

QString ZDateField::GetColumnDdl(uint8_t dialect) const
{
    // A row inserted without this column gets the zero date, which loads as null.
    return ColumnDdl(dialect, VarcharType(dialect, 8), QStringLiteral("default '%1' not null").arg(kZeroDate));
}

void ZDateField::DecodeDate(int &year, int &month, int &day) const
{
    // Callers recognise a missing date by three zeros, which no valid date gives.
    if (FIsNull || !FValue.isValid()) {
        year = month = day = 0;
        return;
    }
    FValue.getDate(&year, &month, &day);
}

// ---- ZDateTimeField ----

QDateTime ZDateTimeField::AsDateTime() const
{
    // The date alone decides whether there is a value; a time without a date does not count.
    return FDate.isValid() ? QDateTime(FDate, FTime) : QDateTime();
}

QString ZDateTimeField::AsString() const
{
    if (!FDate.isValid())
        return kZeroDateTime;
    const QLocale locale;
    return locale.toString(FDate, DateFormat()) + QLatin1Char(' ') + locale.toString(FTime, TimeFormat());
}

QVariant ZDateTimeField::AsVariant() const
{
    return FIsNull ? QVariant() : QVariant(AsDateTime());
}

void ZDateTimeField::Store(const QDate &date, const QTime &time)
{
    const QDate d = date.isValid() ? date : QDate();
    // Without a date the time falls back to midnight, so storing an empty date with 14:30 leaves
    // the same state as storing nothing. An invalid time beside a valid date also becomes
    // midnight.
    const QTime t = (d.isValid() && time.isValid()) ? time : QTime(0, 0);
    if (d == FDate && t == FTime)
        return;
    BeginChange();
    FDate = d;
    FTime = t;
    FIsNull = false;
    EndChange();
}

void ZDateTimeField::SetAsDateTime(const QDateTime &value)
{
    if (value.isValid())
        Store(value.date(), value.time());
    else
        Store(QDate(), QTime(0, 0));
}

void ZDateTimeField::SetAsString(const QString &value)
{
    SetAsDateTime(TextToDateTime(value));
}

void ZDateTimeField::SetAsVariant(const QVariant &value)
{
    if (IsNullVariant(value)) {
        Store(QDate(), QTime(0, 0));
        // Set last, because Store clears the flag when it changes the members.
        FIsNull = true;
    } else if (value.typeId() == QMetaType::QDate) {
        // A bare date is taken as midnight of that day.
        Store(value.toDate(), QTime(0, 0));
    } else {
        SetFromVariant(value);
    }
}

QString ZDateTimeField::AsDisplayText() const
{
    return FIsNull ? QString() : AsString();
}

void ZDateTimeField::AppendLiteral(uint8_t dialect, QString &out) const
{
    AppendQuotedDigits(dialect, out, [this](QString &text) {
        if (FDate.isValid())
            AppendDateTimeDigits(text, FDate, FTime);
        else
            text += kZeroDateTime;
    });
}

QString ZDateTimeField::AsStorageText() const
{
    return FDate.isValid() ? DateTimeDigits(FDate, FTime) : kZeroDateTime;
}

void ZDateTimeField::AddFieldDef(ZFieldDefs &defs) const
{
    defs.append({ColumnName(), ZFieldDefType::String, 14});
}

void ZDateTimeField::LoadStorageText(const QString &text)
{
    LoadDigits(text);
}

void ZDateTimeField::LoadStorageUtf8(const char *data, qsizetype size)
{
    LoadAsciiView(data, size, *this, [this](QStringView text) { LoadDigits(text); });
}

void ZDateTimeField::LoadDigits(QStringView text)
{
    Changing();
    if (text.size() != 14)
        return;
    // Only fourteen zeros mean null; "00000000120000" goes on to DateFromDigits and throws.
    if (text == kZeroDateTime) {
        FDate = QDate();
        FTime = QTime(0, 0);
        FIsNull = true;
    } else {
        // Held in a local until the time has parsed too: if either half throws, FDate and FTime
        // both keep their former values.
        const QDate date = DateFromDigits(text.left(8));
        FTime = TimeFromDigits(text.mid(8, 6));
        FDate = date;
        FIsNull = false;
    }
    Loaded();
}

QString ZDateTimeField::GetColumnDdl(uint8_t dialect) const
{
    return ColumnDdl(dialect, VarcharType(dialect, 14), QStringLiteral("default '00000000000000' not null"));
}

// ---- ZTimeField ----

QTime ZTimeField::AsTime() const
{
    return FValue;
}

QString ZTimeField::AsString() const
{
    // Decided by the flag and not by validity, because a missing time is held as midnight, which
    // is a valid QTime.
    return FIsNull ? kZeroTime : QLocale().toString(FValue, TimeFormat());
}

QVariant ZTimeField::AsVariant() const
{
    return FIsNull ? QVariant() : QVariant(FValue);
}

void ZTimeField::SetAsTime(const QTime &value)
{
    // An invalid time becomes midnight, so hour, minute and second can be written out as digits.
    const QTime time = value.isValid() ? value : QTime(0, 0);
    if (time == FValue)
        return;
    BeginChange();
    FValue = time;
    FIsNull = false;
    EndChange();
}

void ZTimeField::SetAsString(const QString &value)
{
    SetAsTime(TextToTime(value));
}

void ZTimeField::SetAsVariant(const QVariant &value)
{
    if (IsNullVariant(value)) {
        SetAsTime(QTime(0, 0));
        // Set after SetAsTime, which clears the flag when the value changes.
        FIsNull = true;
    } else if (value.typeId() == QMetaType::QDateTime) {
        SetAsTime(value.toDateTime().time());
    } else {
        SetFromVariant(value);
    }
}

QString ZTimeField::AsDisplayText() const
{
    return FIsNull ? QString() : AsString();
}

void ZTimeField::AppendLiteral(uint8_t dialect, QString &out) const
{
    AppendQuotedDigits(dialect, out, [this](QString &text) {
        // Needs no branch for a missing time, unlike the date kinds: midnight already gives
        // "000000".
        AppendThreeNumbers(text, FValue.hour(), 2, FValue.minute(), FValue.second());
    });
}

QString ZTimeField::AsStorageText() const
{
    return TimeDigits(FValue);
}

void ZTimeField::AddFieldDef(ZFieldDefs &defs) const
{
    defs.append({ColumnName(), ZFieldDefType::String, 6});
}

void ZTimeField::LoadStorageText(const QString &text)
{
    LoadDigits(text);
}

void ZTimeField::LoadStorageUtf8(const char *data, qsizetype size)
{
    LoadAsciiView(data, size, *this, [this](QStringView text) { LoadDigits(text); });
}

void ZTimeField::LoadDigits(QStringView text)
{
    Changing();
    if (text.size() != 6)
        return;
    // Midnight and null share this text, so a stored "000000" loads as null.
    if (text == kZeroTime) {
        FValue = QTime(0, 0);
        FIsNull = true;
    } else {
        FValue = TimeFromDigits(text);
        FIsNull = false;
    }
    Loaded();
}

QString ZTimeField::GetColumnDdl(uint8_t dialect) const
{
    // The default is the text that LoadDigits reads as null, six characters like the column.
    return ColumnDdl(dialect, VarcharType(dialect, 6), QStringLiteral("default '000000' not null"));
}
