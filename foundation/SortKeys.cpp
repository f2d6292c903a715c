#include "SortKeys.h"

namespace {

// Four bits a character, the first in the highest: the end of the text is 0, below every
// character, and the codes rise as the characters' units do ("-" before "0").
constexpr int kDigitBits = 4;
constexpr int kDigitsPerWord = 64 / kDigitBits;

int DigitCode(QChar c)
{
    const char16_t u = c.unicode();
    if (u == u'-')
        return 1;
    if (u >= u'0' && u <= u'9')
        return 2 + (u - u'0');
    return 0;
}

quint64 PackUnitsFrom(const QString &text, qsizetype from)
{
    quint64 packed = 0;
    for (qsizetype i = from; i < from + 4; ++i)
        packed = (packed << 16) | (i < text.size() ? text.at(i).unicode() : 0u);
    return packed;
}

} // namespace

bool ZDigitSortKey::Append(QChar c)
{
    const int code = DigitCode(c);
    if (code == 0 || FLength >= MaxLength) {
        FLength = MaxLength + 1;
        return false;
    }
    const int place = FLength % kDigitsPerWord;
    const quint64 bits = quint64(code) << (64 - kDigitBits * (place + 1));
    (FLength < kDigitsPerWord ? FKey.High : FKey.Low) |= bits;
    ++FLength;
    return true;
}

bool ZDigitSortKey::AppendNumber(int64_t value, int digits)
{
    if (value < 0 && !Append(QLatin1Char('-')))
        return false;
    // Unsigned, so that the smallest value has a magnitude too.
    const quint64 magnitude = value < 0 ? quint64(0) - quint64(value) : quint64(value);
    char text[20];
    int length = 0;
    for (quint64 rest = magnitude; length == 0 || rest != 0; rest /= 10)
        text[length++] = char('0' + rest % 10);
    for (int i = length; i < digits; ++i)
        if (!Append(QLatin1Char('0')))
            return false;
    while (length > 0)
        if (!Append(QLatin1Char(text[--length])))
            return false;
    return true;
}

bool ZDigitSortKey::FromText(const QString &text, ZDigitSortKey &key)
{
    key = ZDigitSortKey();
    if (text.size() > MaxLength)
        return false;
    for (const QChar c : text)
        if (!key.Append(c))
            return false;
    return true;
}

ZPackedSortKey PackFirstUnits(const QString &text)
{
    return {PackUnitsFrom(text, 0), PackUnitsFrom(text, 4)};
}
