#pragma once
// Sort texts as pairs of numbers that order as the texts do by UTF-16 unit, a text before any
// longer one it begins: a sort over many rows compares two numbers where it compared two texts
// on the heap.
#include <QString>

#include <cstdint>

struct ZPackedSortKey
{
    quint64 High = 0;
    quint64 Low = 0;

    friend bool operator==(const ZPackedSortKey &, const ZPackedSortKey &) = default;
};

// Negative, 0 or positive.
inline int ComparePackedSortKeys(const ZPackedSortKey &a, const ZPackedSortKey &b)
{
    if (a.High != b.High)
        return a.High < b.High ? -1 : 1;
    if (a.Low != b.Low)
        return a.Low < b.Low ? -1 : 1;
    return 0;
}

// A text of digits and minus signs, up to 32 of them, held whole: equal keys are equal texts.
// Film numbers and positions, dates and sizes are such texts, and ten digits are more than the
// first units of a text can tell apart.
class ZDigitSortKey
{
public:
    static constexpr int MaxLength = 32;

    // False, and the key no longer the text's, for a character other than a digit or "-", or one
    // beyond MaxLength.
    bool Append(QChar c);
    // The value as Delphi's "%.Nd" writes it: the minus sign, then at least that many digits.
    bool AppendNumber(int64_t value, int digits);
    // False when the text is not such a text.
    static bool FromText(const QString &text, ZDigitSortKey &key);

    const ZPackedSortKey &Packed() const { return FKey; }

private:
    ZPackedSortKey FKey;
    int FLength = 0;
};

// The first eight units of any text, a shorter one padded with zeros. Equal keys say nothing:
// "AB" and "AB" followed by a zero unit pack alike, so a tie goes to the texts.
ZPackedSortKey PackFirstUnits(const QString &text);
