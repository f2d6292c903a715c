/*
 * Checks packed sort keys against the QString comparison they stand for. Digit keys hold a whole
 * text of digits and minus signs and must order exactly as the texts do, whether built from a text
 * or from numbers. Keys made of a text's first units may tie, and the caller then has to compare
 * the texts themselves. Both kinds are tested pair by pair over lists chosen for their edge cases.
 */
#include <gtest/gtest.h>

#include "SortKeys.h"

#include <QStringList>

#include <cstdint>

namespace sortkeystest {

// Comparisons promise only a sign, not a size, so both sides are brought to -1, 0 or 1: for -3
// this is 0 - 1 = -1.
int Sign(int value)
{
    return (value > 0) - (value < 0);
}

// Uses EXPECT because a fatal ASSERT cannot be used in a function that returns a value; a refused
// text still fails the test.
ZPackedSortKey DigitsOf(const QString &text)
{
    ZDigitSortKey key;
    EXPECT_TRUE(ZDigitSortKey::FromText(text, key)) << qPrintable(text);
    return key.Packed();
}

} // namespace sortkeystest

using namespace sortkeystest;

// Film positions above 999 sort as text ("1000" before "999"), a minus sign before every digit,
// and a text before the longer ones it begins: packed numbers that ordered by value would move
// the browser's rows.
TEST(SortKeys, DigitKeysOrderExactlyAsTheirTexts)
{
    const QStringList texts = {
        QString(),
        QStringLiteral("-"),
        QStringLiteral("--"),
        QStringLiteral("0"),
        QStringLiteral("00"),
        QStringLiteral("000"),
        QStringLiteral("009"),
        QStringLiteral("010"),
        QStringLiteral("099"),
        QStringLiteral("999"),
        QStringLiteral("1000"),
        QStringLiteral("1001"),
        QStringLiteral("-001"),
        QStringLiteral("-010"),
        QStringLiteral("-1000"),
        QStringLiteral("99999999"),
        QStringLiteral("0000000007-009"),
        QStringLiteral("0000000007-010"),
        QStringLiteral("0000000007-999"),
        QStringLiteral("0000000007-1000"),
        QStringLiteral("0000000007--001"),
        QStringLiteral("-0000000007-001"),
        QStringLiteral("0000000010-001"),
        // The sixteenth character is the last of the first number, the seventeenth the first of
        // the second.
        QStringLiteral("0000000000000009"),
        QStringLiteral("00000000000000090"),
        QStringLiteral("00000000000000091"),
        QStringLiteral("0000000000000000000000000000000-"),
        QStringLiteral("00000000000000000000000000000000"),
        QStringLiteral("99999999999999999999999999999999"),
    };
    // Each pair is compared both ways round, and each text with itself, so symmetry and equality
    // are covered too.
    for (const QString &a : texts)
        for (const QString &b : texts)
            EXPECT_EQ(Sign(ComparePackedSortKeys(DigitsOf(a), DigitsOf(b))), Sign(QString::compare(a, b)))
                << "\"" << qPrintable(a) << "\" against \"" << qPrintable(b) << "\"";
}

// A text that does not fit is refused as a whole, never shortened, since a shortened key would tie
// with another text. The limit is 32 characters.
TEST(SortKeys, ADigitKeyRefusesOtherCharactersAndTooLongTexts)
{
    struct Case
    {
        const char *name;
        QString text;
    };
    const Case cases[] = {
        {"a letter", QStringLiteral("12a")},
        {"the missing-text key", QStringLiteral("ZZZZZZZZZZ")},
        {"a coordinate", QStringLiteral("134:24:3000:N")},
        {"a space", QStringLiteral("1 2")},
        {"a plus sign", QStringLiteral("+1")},
        {"a full stop", QStringLiteral("1.5")},
        {"a zero unit", QString(QChar(0)) + QLatin1Char('1')},
        {"a superscript digit", QString(QChar(0x00B9))},
        {"33 digits", QString(33, QLatin1Char('1'))},
    };
    for (const Case &c : cases) {
        ZDigitSortKey key;
        EXPECT_FALSE(ZDigitSortKey::FromText(c.text, key)) << c.name;
    }
    ZDigitSortKey full;
    // Exactly full is still accepted. From there both ways of appending must fail, even for a
    // single digit.
    ASSERT_TRUE(ZDigitSortKey::FromText(QString(32, QLatin1Char('1')), full));
    EXPECT_FALSE(full.Append(QLatin1Char('1'))) << "the 33rd character";
    EXPECT_FALSE(full.AppendNumber(0, 1));
}

// The numbers written as Delphi's "%.Nd" writes them, as the column keys are made.
TEST(SortKeys, ANumberAppendedIsItsDelphiDigits)
{
    struct Case
    {
        int64_t value;
        int digits;
        const char *text;
    };
    // The digit count is a minimum and leaves out the sign: -1 with 3 gives "-001", 1000 with 3
    // stays "1000", and 0 with 0 still gives "0". INT64_MIN has no positive counterpart in
    // int64_t, so plain negation would not yield its digits.
    const Case cases[] = {
        {0, 3, "000"},
        {9, 3, "009"},
        {10, 3, "010"},
        {999, 3, "999"},
        {1000, 3, "1000"},
        {-1, 3, "-001"},
        {-1000, 3, "-1000"},
        {7, 10, "0000000007"},
        {0, 0, "0"},
        {5, 1, "5"},
        {2147483647, 10, "2147483647"},
        {-2147483648LL, 10, "-2147483648"},
        {INT64_MIN, 1, "-9223372036854775808"},
    };
    for (const Case &c : cases) {
        ZDigitSortKey key;
        ASSERT_TRUE(key.AppendNumber(c.value, c.digits)) << c.text;
        // The key built from the number must equal the one built from its text, so keys from both
        // routes can be mixed in one sort.
        EXPECT_EQ(key.Packed(), DigitsOf(QString::fromLatin1(c.text))) << c.text;
    }
    ZDigitSortKey joined;
    // The minus is a separator here, though it is the same character as a sign: "0000000007", "-"
    // and "1000" pack like the joined text.
    ASSERT_TRUE(joined.AppendNumber(7, 10) && joined.Append(QLatin1Char('-')) && joined.AppendNumber(1000, 3));
    EXPECT_EQ(joined.Packed(), DigitsOf(QStringLiteral("0000000007-1000")));
}

// The first units decide where they differ and leave a tie to the texts, also where a text
// holds a zero unit, which packs as the end of a shorter one does.
TEST(SortKeys, FirstUnitsNeverContradictTheTexts)
{
    // The order is by UTF-16 unit, not by code point: the surrogate pair starts with 0xD83D and so
    // sorts before 0xFFFF.
    const QStringList texts = {
        QString(),
        QStringLiteral("A"),
        QStringLiteral("AB"),
        QStringLiteral("AB") + QChar(0),
        QStringLiteral("AB") + QChar(0) + QLatin1Char('C'),
        QStringLiteral("ABC"),
        QStringLiteral("ABCDEFGH"),
        QStringLiteral("ABCDEFGHA"),
        QStringLiteral("ABCDEFGHB"),
        QStringLiteral("ABCDEFGI"),
        QStringLiteral("AEHRE"),
        QStringLiteral("ZZZZZZZZZZ"),
        QString(QChar(0xFFFF)),
        QString(QChar(0xD83D)) + QChar(0xDE00),
        QStringLiteral("a"),
    };
    for (const QString &a : texts)
        for (const QString &b : texts) {
            // A result of 0 means undecided, not equal: "ABCDEFGHA" and "ABCDEFGHB" share their
            // first eight units and tie, while "ABCDEFGH" and "ABCDEFGI" differ in the eighth and
            // are decided.
            const int packed = Sign(ComparePackedSortKeys(PackFirstUnits(a), PackFirstUnits(b)));
            if (packed != 0)
                EXPECT_EQ(packed, Sign(QString::compare(a, b))) << qPrintable(a) << " against " << qPrintable(b);
            else
                EXPECT_EQ((a + QString(8, QChar(0))).left(8), (b + QString(8, QChar(0))).left(8))
                    << "a tie only where the first units, padded with zeros, are alike";
        }
}
