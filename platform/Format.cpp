/*
 * Expands a format text in one pass from left to right, copying plain text and replacing each
 * specifier that can be served. FormatText reads a specifier through FormatReader, draws arguments
 * with a running index, converts them with ToInteger or ToFloat and pads the resulting text with
 * Justified. A conversion that yields nullopt makes it show the argument's plain text instead.
 * Finite fixed and scientific results go through Localised; integer digits do not.
 */
#include "Format.h"

#include <QLocale>
#include <QMetaType>
#include <QVariant>

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

namespace {

// Widths and precisions beyond this are typing errors in a text, not layouts; clamping keeps
// the digit parser from overflowing.
constexpr int kMaxNumber = 100000;

bool IsIntegerType(int id)
{
    switch (id) {
    case QMetaType::Bool:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return true;
    default:
        return false;
    }
}

bool IsFloatType(int id)
{
    return id == QMetaType::Double || id == QMetaType::Float;
}

bool IsTextType(int id)
{
    return id == QMetaType::QString || id == QMetaType::QByteArray || id == QMetaType::QChar;
}

// Text converts only when the whole trimmed string is an integer: " 42 " gives 42, "4.0" gives
// nullopt.
std::optional<qint64> ToInteger(const QVariant &v)
{
    const int id = v.metaType().id();
    if (id == QMetaType::ULongLong || id == QMetaType::ULong)
        return static_cast<qint64>(v.toULongLong());
    if (IsIntegerType(id))
        return v.toLongLong();
    if (IsFloatType(id)) {
        // The 9.2e18 bound stays below 2^63, about 9.223e18, because casting a double outside the
        // qint64 range is undefined.
        const double d = v.toDouble();
        // Only whole values: cutting 2.7 to 2 would show a wrong number without a trace.
        if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 9.2e18)
            return static_cast<qint64>(d);
        return std::nullopt;
    }
    if (IsTextType(id)) {
        bool ok = false;
        const qint64 n = v.toString().trimmed().toLongLong(&ok);
        if (ok)
            return n;
    }
    return std::nullopt;
}

std::optional<double> ToFloat(const QVariant &v)
{
    const int id = v.metaType().id();
    if (IsIntegerType(id) || IsFloatType(id))
        return v.toDouble();
    if (IsTextType(id)) {
        bool ok = false;
        const double d = v.toString().trimmed().toDouble(&ok);
        if (ok)
            return d;
    }
    return std::nullopt;
}

// The 32-bit pattern of a negative Integer, as the texts were written for 32-bit integers.
quint64 AsUnsigned(qint64 n)
{
    // -1 becomes 4294967295, or FFFFFFFF in hexadecimal. A number below -2147483648 has no 32-bit
    // pattern and keeps its 64-bit one.
    if (n < 0 && n >= std::numeric_limits<int32_t>::min())
        return static_cast<uint32_t>(static_cast<int32_t>(n));
    return static_cast<quint64>(n);
}

// A precision of -1 means none was given and leaves the digits alone; 5 turns "42" into "00042".
// Longer digits are not cut.
QString ZeroPadded(const QString &digits, int precision)
{
    if (precision > digits.size())
        return QString(precision - digits.size(), QLatin1Char('0')) + digits;
    return digits;
}

QString SignedDigits(qint64 n, int precision)
{
    if (n < 0) {
        // The magnitude as unsigned, so the most negative value has its digits too.
        const quint64 magnitude = 0 - static_cast<quint64>(n);
        return QLatin1Char('-') + ZeroPadded(QString::number(magnitude), precision);
    }
    return ZeroPadded(QString::number(n), precision);
}

QString NonFinite(double d)
{
    if (std::isnan(d))
        return QStringLiteral("NAN");
    return d < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
}

// Qt writes "." and no groups; the user reads the locale's separators.
QString Localised(const QString &cText, bool grouped)
{
    const QLocale locale;
    qsizetype point = cText.indexOf(QLatin1Char('.'));
    QString intPart = point < 0 ? cText : cText.left(point);
    QString fracPart = point < 0 ? QString() : cText.mid(point + 1);
    if (grouped) {
        const qsizetype firstDigit = (intPart.startsWith(QLatin1Char('-'))) ? 1 : 0;
        // Working from the right keeps the positions still to come valid after an insertion.
        // "-123456" gets a separator at 4; the next position, 1, equals firstDigit and ends the
        // loop, so none lands behind the minus.
        for (qsizetype i = intPart.size() - 3; i > firstDigit; i -= 3)
            intPart.insert(i, locale.groupSeparator());
    }
    return point < 0 ? intPart : intPart + locale.decimalPoint() + fracPart;
}

QString FixedText(double d, int decimals, bool grouped)
{
    if (!std::isfinite(d))
        return NonFinite(d);
    return Localised(QString::number(d, 'f', decimals), grouped);
}

// Mantissa and exponent of Qt's 'e' text, the exponent as "E", sign and at least three digits.
QString ExponentText(const QString &qtText, bool trimZeros)
{
    const qsizetype e = qtText.indexOf(QLatin1Char('e'));
    QString mantissa = qtText.left(e);
    if (trimZeros && mantissa.contains(QLatin1Char('.'))) {
        while (mantissa.endsWith(QLatin1Char('0')))
            mantissa.chop(1);
        if (mantissa.endsWith(QLatin1Char('.')))
            mantissa.chop(1);
    }
    QString exponent = qtText.mid(e + 1);
    QChar sign = QLatin1Char('+');
    if (exponent.startsWith(QLatin1Char('-')) || exponent.startsWith(QLatin1Char('+'))) {
        sign = exponent.at(0);
        exponent.remove(0, 1);
    }
    return Localised(mantissa, false) + QLatin1Char('E') + sign + ZeroPadded(exponent, 3);
}

QString ScientificText(double d, int digits)
{
    if (!std::isfinite(d))
        return NonFinite(d);
    // One digit stands before the point, hence digits - 1 decimals: 1234.5 with 3 digits gives
    // 1.23E+003. FormatText passes at least 1, which keeps the decimals from going negative.
    return ExponentText(QString::number(d, 'e', digits - 1), false);
}

QString GeneralText(double d, int digits)
{
    if (!std::isfinite(d))
        return NonFinite(d);
    // Zero would fail the lower limit below and come out as "0E+000".
    if (d == 0)
        return QStringLiteral("0");
    // Round to the significant digits first: the exponent of the rounded value decides.
    const QString sci = QString::number(d, 'e', digits - 1);
    // 999.6 with 3 digits rounds to 1.00e+03, so the exponent is 3 rather than 2 and the result is
    // 1E+003.
    const int exponent = sci.mid(sci.indexOf(QLatin1Char('e')) + 1).toInt();
    if (exponent < digits && std::fabs(d) >= 0.00001) {
        // The decimals are the significant digits not used before the point: 1234.5678 with 6
        // digits has exponent 3, which leaves 2 decimals and gives 1234.57.
        QString fixed = QString::number(sci.toDouble(), 'f', std::max(0, digits - 1 - exponent));
        if (fixed.contains(QLatin1Char('.'))) {
            while (fixed.endsWith(QLatin1Char('0')))
                fixed.chop(1);
            if (fixed.endsWith(QLatin1Char('.')))
                fixed.chop(1);
        }
        return Localised(fixed, false);
    }
    return ExponentText(sci, true);
}

QString Justified(const QString &text, int width, bool left)
{
    if (width <= text.size())
        return text;
    const QString fill(width - text.size(), QLatin1Char(' '));
    return left ? text + fill : fill + text;
}

// Cursor over one specifier. It holds the format by reference, so that string must outlive it.
struct FormatReader
{
    const QString &format;
    qsizetype pos;

    // The null QChar at the end matches no digit or mark, so parsing stops there without further
    // bounds checks.
    QChar peek() const { return pos < format.size() ? format.at(pos) : QChar(); }

    // Digits, or "*" (returned as -2); -1 when neither is there.
    int number()
    {
        if (peek() == QLatin1Char('*')) {
            ++pos;
            return -2;
        }
        if (!peek().isDigit() || peek().unicode() > 0x7F)
            return -1;
        int n = 0;
        while (peek().isDigit() && peek().unicode() <= 0x7F) {
            n = std::min(kMaxNumber, n * 10 + (peek().unicode() - '0'));
            ++pos;
        }
        return n;
    }
};

} // namespace

QString FormatText(const QString &format, const QVariantList &args)
{
    QString out;
    out.reserve(format.size() + 16 * args.size());
    // Next argument to take. An explicit index moves it for later specifiers too: "%d %0:d %d"
    // with 7 and 8 gives "7 7 8".
    qsizetype argIndex = 0;
    qsizetype i = 0;
    while (i < format.size()) {
        const qsizetype percent = format.indexOf(QLatin1Char('%'), i);
        if (percent < 0) {
            out += QStringView(format).mid(i);
            break;
        }
        out += QStringView(format).mid(i, percent - i);
        if (percent + 1 < format.size() && format.at(percent + 1) == QLatin1Char('%')) {
            out += QLatin1Char('%');
            i = percent + 2;
            continue;
        }

        FormatReader r{format, percent + 1};
        bool missing = false;
        auto take = [&]() -> const QVariant * {
            if (argIndex >= args.size()) {
                missing = true;
                return nullptr;
            }
            return &args.at(argIndex++);
        };
        // A "*" takes its argument before the value does, in the order width, precision, value:
        // "%*.*f" with 8, 2 and 3.14159 pads 3.14 with four blanks. The result lies in
        // -1..kMaxNumber, -1 meaning none; an argument that is no integer is used up and marks the
        // specifier missing.
        auto starValue = [&](int n) {
            if (n != -2)
                return n;
            const QVariant *v = take();
            const std::optional<qint64> value = v ? ToInteger(*v) : std::nullopt;
            if (v && !value)
                missing = true;
            return value ? static_cast<int>(std::clamp<qint64>(*value, -1, kMaxNumber)) : -1;
        };

        const qsizetype afterPercent = r.pos;
        // The first number may be an index or a width, and only a following colon tells. "%2:5d"
        // takes argument 2 with width 5; "%5d" has no colon, so pos goes back and 5 is read again
        // as width.
        int first = r.number();
        if (first != -1 && r.peek() == QLatin1Char(':')) {
            ++r.pos;
            if (first >= 0)
                argIndex = first;
            else
                r.pos = afterPercent; // "*:" is no index; read it as a width below
        } else {
            r.pos = afterPercent;
        }
        bool left = false;
        if (r.peek() == QLatin1Char('-')) {
            left = true;
            ++r.pos;
        }
        int width = starValue(r.number());
        int precision = -1;
        if (r.peek() == QLatin1Char('.')) {
            ++r.pos;
            precision = starValue(r.number());
            // "%.f" asks for no decimals, unlike "%f", whose precision stays -1 and later selects
            // the default.
            if (precision < 0 && !missing)
                precision = 0;
        }
        const QChar type = r.peek().toLower();
        const qsizetype end = std::min(r.pos + 1, format.size());
        const QStringView written = QStringView(format).mid(percent, end - percent);
        const bool known = QStringLiteral("sduxfneg").contains(type) && !type.isNull();
        // Set before the exits below so that each of them resumes behind this specifier.
        i = end;
        // An unknown type takes no value argument, so the next specifier still gets it; arguments
        // used by "*" stay used.
        if (!known || missing) {
            out += written;
            continue;
        }
        const QVariant *arg = take();
        if (!arg) {
            out += written;
            continue;
        }

        QString text;
        const char t = static_cast<char>(type.unicode());
        if (t == 's') {
            text = arg->toString();
            if (precision >= 0 && precision < text.size())
                text.truncate(precision);
        } else if (t == 'd' || t == 'u' || t == 'x') {
            const std::optional<qint64> n = ToInteger(*arg);
            if (!n)
                text = arg->toString();
            else if (t == 'd')
                text = SignedDigits(*n, precision);
            else if (t == 'u')
                text = ZeroPadded(QString::number(AsUnsigned(*n)), precision);
            else
                text = ZeroPadded(QString::number(AsUnsigned(*n), 16).toUpper(), precision);
        } else {
            // Precision is capped at 18 for these types. For e and g, 0 counts as not given, as
            // they need at least one digit.
            const std::optional<double> d = ToFloat(*arg);
            if (!d)
                text = arg->toString();
            else if (t == 'f' || t == 'n')
                text = FixedText(*d, precision < 0 ? 2 : std::min(precision, 18), t == 'n');
            else if (t == 'e')
                text = ScientificText(*d, precision < 1 ? 15 : std::min(precision, 18));
            else
                text = GeneralText(*d, precision < 1 ? 15 : std::min(precision, 18));
        }
        out += Justified(text, width, left);
    }
    return out;
}
