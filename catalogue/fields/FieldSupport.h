#pragma once
// Conversions shared by the field kinds; not part of the catalogue's interface.
#include <QByteArray>
#include <QChar>
#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QTime>
#include <QVariant>
#include <cstdint>

namespace FieldSupport {

// Powers of ten by count of decimals, as far as any decimal field goes.
inline constexpr int64_t kPow10[] = {1, 10, 100, 1000, 10000, 100000, 1000000};

// The user's locale for numbers, dates and times, without thousands separators either way.
QLocale UserLocale();

enum class Rounding { HalfEven, HalfAwayFromZero };
// x x 10^decimals rounded to an integer from the exact binary value of x, so the result is the
// same on every processor. False when x is no number or the result does not fit.
bool ScaleExact(double x, int decimals, Rounding mode, int64_t &scaled);
// scaled / 10^decimals as fixed-point text with that separator (0 to 6 decimals).
QString FormatScaled(int64_t scaled, int decimals, QChar separator);
void AppendScaled(QString &out, int64_t scaled, int decimals, QChar separator);
// x with that many decimals and "." (rounded half to even on the exact value).
QString FormatFixed(double x, int decimals);
void AppendFixed(QString &out, double x, int decimals);

// Text to number: EConvertError on text that is no number.
int32_t TextToInt(const QString &text);
int64_t TextToInt64(const QString &text);
double TextToFloat(const QString &text); // in the user's format
// Truncated toward zero; EConvertError when x is no number or beyond 64 bits.
int64_t TruncToInt64(double x);
// The shortest text of x, up to 15 significant digits, in the user's format.
QString FloatToShortText(double x);

// The user's date form (years always with four digits), time form (with seconds) and both.
QString DateFormat();
QString TimeFormat();
QString DateTimeFormat();
// Text in those forms to values: EConvertError on other text.
QDate TextToDate(const QString &text);
QTime TextToTime(const QString &text);
QDateTime TextToDateTime(const QString &text);

// No value: invalid, or a null value of a type (as data-access layers give NULL columns).
inline bool IsNullVariant(const QVariant &value)
{
    return !value.isValid() || value.isNull();
}

// The text with '"', '&', '\'', '<' and '>' as entities, in UTF-8.
QByteArray XmlEscapeText(const QString &text);

} // namespace FieldSupport
