// The boolean, integer, 64-bit integer and float kinds.
#include "MessageBoxes.h"
#include "fields/FieldSupport.h"
#include "fields/Fields.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <optional>

using namespace FieldSupport;

namespace {

QString IntegerType(uint8_t dialect, const char *errorId)
{
    switch (dialect) {
    case sqlFirebird: return QStringLiteral("integer");
    case sqlMySql: return QStringLiteral("int(10)");
    case sqlMsSql: return QStringLiteral("int");
    case sqlOracle: return QStringLiteral("number(10)");
    default: ShowInternalError(errorId);
    }
}

// The largest magnitude a decimal(13,3) column holds, in units of each count of decimals.
constexpr int64_t kLimit[] = {9999999999LL, 99999999999LL, 999999999999LL, 9999999999999LL, 99999999999990LL};

// The user's locale for reading stored numbers, with its decimal point, made again only when
// the default locale changes: every question to the system's locale goes to the system, under
// a lock, and a listing loads thousands of numbers.
struct ZNumberLocale
{
    QLocale Default;
    QLocale User;
    QString Separator;
};

const ZNumberLocale &NumberLocale()
{
    thread_local std::optional<ZNumberLocale> cached;
    const QLocale current;
    if (!cached || cached->Default != current) {
        const QLocale user = UserLocale();
        cached = ZNumberLocale{current, user, user.decimalPoint()};
    }
    return *cached;
}

// The C locale that refuses group separators: texts written where "." was not the separator.
const QLocale &StrictCLocale()
{
    static const QLocale locale = [] {
        QLocale c = QLocale::c();
        c.setNumberOptions(QLocale::RejectGroupSeparator);
        return c;
    }();
    return locale;
}

// A number as the backends and the copy texts write it: an optional minus, up to 15 digits and
// at most one point with digits after it. The user's locale, asked for such a text, asks the
// system for its separators each time, and a listing reads several numbers per row. Below 2^53
// the digits are an exact integer and the power of ten is exact, so their quotient is the
// correctly rounded value the locale's reading gives; anything else is left to the locale.
constexpr double kPowers[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};

// The value of up to 15 digits with that many of them behind the point.
double PlainDecimalValue(bool negative, int64_t digits, int decimals)
{
    if (decimals == 0) {
        // As the whole-number reading does: "-0" is zero, not negative zero.
        return static_cast<double>(negative ? -digits : digits);
    }
    const double magnitude = static_cast<double>(digits) / kPowers[decimals];
    return negative ? -magnitude : magnitude;
}

bool ReadPlainDecimal(QStringView text, double &value)
{
    const bool negative = text.startsWith(QLatin1Char('-'));
    int64_t digits = 0;
    int count = 0;
    int decimals = 0;
    bool point = false;
    for (qsizetype i = negative ? 1 : 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c >= u'0' && c <= u'9') {
            if (++count > 15)
                return false;
            digits = digits * 10 + (c - u'0');
            if (point)
                ++decimals;
        } else if (c == u'.' && !point && count > 0) {
            point = true;
        } else {
            return false;
        }
    }
    if (count == 0 || (point && decimals == 0))
        return false;
    value = PlainDecimalValue(negative, digits, decimals);
    return true;
}

// The texts of the small numbers, made once: most integer columns of a picture hold one, and
// every record of a listing writes each of its fields once as the text it was read as.
QString NumberText(int64_t value)
{
    static const std::array<QString, 100> small = [] {
        std::array<QString, 100> texts;
        for (int i = 0; i < 100; ++i)
            texts[static_cast<size_t>(i)] = QString::number(i);
        return texts;
    }();
    return value >= 0 && value < 100 ? small[static_cast<size_t>(value)] : QString::number(value);
}

// Oracle's number columns take their literals bare; the other dialects get them quoted as texts.
template <typename Digits>
void AppendNumberLiteral(uint8_t dialect, QString &out, const Digits &digits)
{
    const bool quoted = dialect != sqlOracle;
    if (quoted)
        out += ZField::TextQuote(dialect);
    digits(out);
    if (quoted)
        out += ZField::TextQuote(dialect);
}

} // namespace

// ---- ZBooleanField ----

bool ZBooleanField::AsBoolean() const { return FValue; }
double ZBooleanField::AsFloat() const { return FValue ? 1.0 : 0.0; }
int32_t ZBooleanField::AsInteger() const { return FValue ? 1 : 0; }
int64_t ZBooleanField::AsInt64() const { return FValue ? 1 : 0; }
QString ZBooleanField::AsString() const { return FValue ? QStringLiteral("1") : QStringLiteral("0"); }

QVariant ZBooleanField::AsVariant() const
{
    return FIsNull ? QVariant() : QVariant(FValue);
}

void ZBooleanField::SetAsBoolean(bool value)
{
    if (value == FValue)
        return;
    BeginChange();
    FValue = value;
    FIsNull = false;
    EndChange();
}

void ZBooleanField::SetAsFloat(double value) { SetAsBoolean(value == 1.0); }
void ZBooleanField::SetAsInteger(int32_t value) { SetAsBoolean(value == 1); }
void ZBooleanField::SetAsInt64(int64_t value) { SetAsBoolean(value == 1); }
void ZBooleanField::SetAsString(const QString &value) { SetAsBoolean(value == QLatin1String("1")); }

void ZBooleanField::SetAsVariant(const QVariant &value)
{
    if (IsNullVariant(value)) {
        SetAsBoolean(false);
        FIsNull = true;
    } else {
        SetFromVariant(value);
    }
}

void ZBooleanField::AddFieldDef(ZFieldDefs &defs) const
{
    defs.append({ColumnName(), ZFieldDefType::String, 1});
}

void ZBooleanField::LoadStorageText(const QString &text)
{
    Changing();
    FValue = text == QLatin1String("1");
    FIsNull = false;
    Loaded();
}

void ZBooleanField::LoadStorageUtf8(const char *data, qsizetype size)
{
    Changing();
    FValue = size == 1 && data[0] == '1';
    FIsNull = false;
    Loaded();
}

QString ZBooleanField::GetColumnDdl(uint8_t dialect) const
{
    return ColumnDdl(dialect, VarcharType(dialect, 1), QStringLiteral("default '0' not null"));
}

// ---- ZIntegerField ----

bool ZIntegerField::AsBoolean() const { return FValue == 1; }
double ZIntegerField::AsFloat() const { return FValue; }
int32_t ZIntegerField::AsInteger() const { return FValue; }
int64_t ZIntegerField::AsInt64() const { return FValue; }
QString ZIntegerField::AsString() const { return NumberText(FValue); }

QVariant ZIntegerField::AsVariant() const
{
    return FIsNull ? QVariant() : QVariant(FValue);
}

void ZIntegerField::SetAsInteger(int32_t value)
{
    if (value == FValue)
        return;
    BeginChange();
    FValue = value;
    FIsNull = false;
    EndChange();
}

void ZIntegerField::SetAsBoolean(bool value) { SetAsInteger(value ? 1 : 0); }
void ZIntegerField::SetAsFloat(double value) { SetAsInteger(static_cast<int32_t>(TruncToInt64(value))); }
void ZIntegerField::SetAsInt64(int64_t value) { SetAsInteger(static_cast<int32_t>(value)); }
void ZIntegerField::SetAsString(const QString &value) { SetAsInteger(TextToInt(value)); }

void ZIntegerField::SetAsVariant(const QVariant &value)
{
    if (IsNullVariant(value)) {
        SetAsInteger(0);
        FIsNull = true;
    } else {
        SetFromVariant(value);
    }
}

void ZIntegerField::AppendLiteral(uint8_t dialect, QString &out) const
{
    AppendNumberLiteral(dialect, out, [this](QString &text) { AppendScaled(text, FValue, 0, QChar()); });
}

void ZIntegerField::AddFieldDef(ZFieldDefs &defs) const
{
    defs.append({ColumnName(), ZFieldDefType::Integer, 0});
}

void ZIntegerField::LoadStorageText(const QString &text)
{
    Changing();
    // A null column: a record that takes row after row must not keep the last row's number.
    if (text.isEmpty()) {
        FValue = 0;
        FIsNull = true;
        Loaded();
        return;
    }
    bool ok = false;
    const int32_t value = text.trimmed().toInt(&ok);
    FValue = ok ? value : 0;
    FIsNull = false;
    Loaded();
}

void ZIntegerField::LoadStorageNumber(int64_t digits, int decimals)
{
    Changing();
    // The text of a number with decimals, or beyond 32 bits, reads as no integer.
    const bool fits = decimals == 0 && digits >= INT32_MIN && digits <= INT32_MAX;
    FValue = fits ? static_cast<int32_t>(digits) : 0;
    FIsNull = false;
    Loaded();
}

QString ZIntegerField::GetColumnDdl(uint8_t dialect) const
{
    return ColumnDdl(dialect, IntegerType(dialect, "A60D1387909746E3A3D6DD41E37030A9"),
                     QStringLiteral("default 0 not null"));
}

QVariant ZIntegerField::AsBindValue() const
{
    return QVariant(FValue);
}

// ---- ZInt64Field ----

bool ZInt64Field::AsBoolean() const { return FValue == 1; }
double ZInt64Field::AsFloat() const { return static_cast<double>(FValue); }
int32_t ZInt64Field::AsInteger() const { return static_cast<int32_t>(FValue); }
int64_t ZInt64Field::AsInt64() const { return FValue; }
QString ZInt64Field::AsString() const { return NumberText(FValue); }

void ZInt64Field::SetAsInt64(int64_t value)
{
    if (value == FValue)
        return;
    BeginChange();
    FValue = value;
    FIsNull = false;
    EndChange();
}

void ZInt64Field::SetAsBoolean(bool value) { SetAsInt64(value ? 1 : 0); }
void ZInt64Field::SetAsFloat(double value) { SetAsInt64(TruncToInt64(value)); }
void ZInt64Field::SetAsInteger(int32_t value) { SetAsInt64(value); }
void ZInt64Field::SetAsString(const QString &value) { SetAsInt64(TextToInt64(value)); }

void ZInt64Field::AppendLiteral(uint8_t dialect, QString &out) const
{
    AppendNumberLiteral(dialect, out, [this](QString &text) { AppendScaled(text, FValue, 0, QChar()); });
}

void ZInt64Field::AddFieldDef(ZFieldDefs &defs) const
{
    defs.append({ColumnName(), ZFieldDefType::LargeInt, 0});
}

void ZInt64Field::Clear()
{
    SetAsInt64(0);
    FIsNull = true;
}

void ZInt64Field::LoadStorageText(const QString &text)
{
    Changing();
    if (text.isEmpty()) {
        FValue = 0;
        FIsNull = true;
        Loaded();
        return;
    }
    bool ok = false;
    const int64_t value = text.trimmed().toLongLong(&ok);
    FValue = ok ? value : 0;
    FIsNull = false;
    Loaded();
}

void ZInt64Field::LoadStorageNumber(int64_t digits, int decimals)
{
    Changing();
    FValue = decimals == 0 ? digits : 0;
    FIsNull = false;
    Loaded();
}

QString ZInt64Field::GetColumnDdl(uint8_t dialect) const
{
    const QString type = dialect == sqlOracle ? QStringLiteral("number(38)") : QStringLiteral("bigint");
    return ColumnDdl(dialect, type, QStringLiteral("default 0 not null"));
}

QVariant ZInt64Field::AsBindValue() const
{
    return QVariant(static_cast<qlonglong>(FValue));
}

// ---- ZFloatField ----

ZFloatField::ZFloatField(ZFieldOwner *owner, int decimals, ZColumnName columnName, uint32_t id)
    : ZField(owner, columnName, id)
{
    SetDecimals(decimals);
}

double ZFloatField::RoundValue(double x, int decimals)
{
    const double max = 9999999999.999;
    if (std::isnan(x) || x > max)
        x = max;
    else if (x < -max)
        x = -max;
    // The fraction is rounded on its own, half to even; both parts are exact in a double.
    const double whole = std::trunc(x);
    int64_t fraction = 0;
    ScaleExact(x - whole, decimals, Rounding::HalfEven, fraction);
    int64_t scaled = static_cast<int64_t>(whole) * kPow10[decimals] + fraction;
    // Rounding up may pass what the column holds at fewer decimals.
    const int64_t limit = kLimit[decimals];
    scaled = std::clamp(scaled, -limit, limit);
    return static_cast<double>(scaled) / static_cast<double>(kPow10[decimals]);
}

void ZFloatField::SetDecimals(int decimals)
{
    if (decimals < 0 || decimals > 4)
        ShowInternalError("587163A0F8894837B88C2363D44CEB5F");
    FDecimals = decimals;
}

bool ZFloatField::AsBoolean() const { return FValue == 1.0; }
double ZFloatField::AsFloat() const { return FValue; }
int32_t ZFloatField::AsInteger() const { return static_cast<int32_t>(TruncToInt64(FValue)); }
int64_t ZFloatField::AsInt64() const { return TruncToInt64(FValue); }

QString ZFloatField::AsString() const
{
    if (FIsNull)
        return QStringLiteral("0.000");
    const QLocale locale = UserLocale();
    int64_t scaled = 0;
    if (ScaleExact(FValue, FDecimals, Rounding::HalfEven, scaled))
        return FormatScaled(scaled, FDecimals, locale.decimalPoint().at(0));
    return locale.toString(FValue, 'f', FDecimals);
}

QVariant ZFloatField::AsVariant() const
{
    return FIsNull ? QVariant() : QVariant(FValue);
}

void ZFloatField::SetAsFloat(double value)
{
    const double rounded = RoundValue(value, FDecimals);
    if (rounded == FValue)
        return;
    BeginChange();
    FValue = rounded;
    FIsNull = false;
    EndChange();
}

void ZFloatField::SetAsBoolean(bool value) { SetAsFloat(value ? 1.0 : 0.0); }
void ZFloatField::SetAsInteger(int32_t value) { SetAsFloat(value); }
void ZFloatField::SetAsInt64(int64_t value) { SetAsFloat(static_cast<double>(value)); }
void ZFloatField::SetAsString(const QString &value) { SetAsFloat(TextToFloat(value)); }

void ZFloatField::SetAsVariant(const QVariant &value)
{
    if (IsNullVariant(value)) {
        SetAsFloat(0.0);
        FIsNull = true;
    } else {
        SetFromVariant(value);
    }
}

void ZFloatField::AppendLiteral(uint8_t dialect, QString &out) const
{
    AppendNumberLiteral(dialect, out, [this](QString &text) { AppendFixed(text, FValue, 3); });
}

QString ZFloatField::AsStorageText() const
{
    return FormatFixed(FValue, 3);
}

void ZFloatField::AddFieldDef(ZFieldDefs &defs) const
{
    defs.append({ColumnName(), ZFieldDefType::Float, 0});
}

void ZFloatField::LoadStorageText(const QString &text)
{
    Changing();
    if (text.isEmpty()) {
        FValue = 0.0;
        FIsNull = true;
        Loaded();
        return;
    }
    double value = 0.0;
    if (ReadPlainDecimal(text, value)) {
        FValue = value;
        FIsNull = false;
        Loaded();
        return;
    }
    const ZNumberLocale &locale = NumberLocale();
    bool ok = false;
    if (text.contains(locale.Separator)) {
        value = locale.User.toDouble(text.trimmed(), &ok);
    } else if (text.contains(QLatin1Char('.')) || text.contains(QLatin1Char(','))) {
        // Written where the other separator was the system's.
        QString normal = text.trimmed();
        normal.replace(QLatin1Char(','), QLatin1Char('.'));
        value = StrictCLocale().toDouble(normal, &ok);
    } else {
        value = static_cast<double>(text.trimmed().toLongLong(&ok));
    }
    if (!ok)
        throw EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(text));
    FValue = value;
    FIsNull = false;
    Loaded();
}

void ZFloatField::LoadStorageNumber(int64_t digits, int decimals)
{
    // The number's text would have max(digits, decimals + 1) digits; up to 15 of them read as
    // the plain decimal reading reads them, more as their text.
    constexpr int64_t kPlainLimit = 1000000000000000; // 10^15
    if (decimals < 0 || decimals > 14 || digits <= -kPlainLimit || digits >= kPlainLimit) {
        ZField::LoadStorageNumber(digits, decimals);
        return;
    }
    Changing();
    FValue = PlainDecimalValue(digits < 0, digits < 0 ? -digits : digits, decimals);
    FIsNull = false;
    Loaded();
}

QString ZFloatField::GetColumnDdl(uint8_t dialect) const
{
    const QString type = dialect == sqlOracle ? QStringLiteral("number(13,3)") : QStringLiteral("decimal(13,3)");
    return ColumnDdl(dialect, type, QStringLiteral("default 0.000 not null"));
}

void ZFloatField::WriteXml(ZXmlNode parent, bool /*expandReferences*/)
{
    // The storage text, so that numbers carry "." whatever the system's separator.
    const QByteArray name = ColumnName().toUtf8();
    if (FIsNull)
        AddChildElement(parent, name);
    else
        AddTextElement(parent, name, AsStorageText().toUtf8());
}

QVariant ZFloatField::AsBindValue() const
{
    // The value the storage text says, which is what the literal gives the column.
    return QVariant(AsStorageText().toDouble());
}
