/*
 * Checks FormatText, which fills Delphi-style format strings from a list of variants, by comparing
 * its output with tables of expected texts. Each test hands its table to one helper, which runs
 * every row and names the failing ones. The tests share a fixture that fixes the default locale
 * for the run of a test and restores it afterwards, because the separators in numbers depend on
 * it.
 */
#include <QLocale>
#include <QVariant>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Format.h"

namespace {

// Float separators follow the default locale; every case pins it so the machine's does not leak in.
class FormatText_ : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A default-constructed QLocale is a copy of the current default, so this has to come
        // before the default is replaced.
        m_saved = QLocale();
        QLocale::setDefault(QLocale::c());
    }
    void TearDown() override { QLocale::setDefault(m_saved); }

private:
    QLocale m_saved;
};

struct Case
{
    // Shown when a row fails; it has no part in the formatting.
    const char *name;
    const char *format;
    // The type inside the variant counts as well as the value: an int of -1 and a 64-bit number
    // are not formatted alike.
    QVariantList args;
    const char *expected;
};

void ExpectCases(const std::vector<Case> &cases)
{
    // EXPECT instead of ASSERT lets the remaining rows run after a failure.
    for (const Case &c : cases)
        EXPECT_EQ(FormatText(QString::fromUtf8(c.format), c.args), QString::fromUtf8(c.expected)) << c.name;
}

} // namespace

TEST_F(FormatText_, TextAndPercent)
{
    // Precision shortens a text, while width can only lengthen it: "%.2s" cuts abcdef to ab, but
    // "%2s" leaves it whole. "%%" takes no argument, so the 5 is still there for "%d".
    ExpectCases({
        {"no specifier", "Bilder ohne Film", {}, "Bilder ohne Film"},
        {"umlauts pass", "Größe: %s", {QStringLiteral("groß")}, "Größe: groß"},
        {"two in order", "%s von %s", {QStringLiteral("1"), QStringLiteral("9")}, "1 von 9"},
        {"percent sign", "100%% von %d", {5}, "100% von 5"},
        {"upper-case type", "%S", {QStringLiteral("x")}, "x"},
        {"width pads left", "[%6s]", {QStringLiteral("abc")}, "[   abc]"},
        {"minus pads right", "[%-10s]", {QStringLiteral("abc")}, "[abc       ]"},
        {"precision cuts", "[%.2s]", {QStringLiteral("abcdef")}, "[ab]"},
        {"width below length", "[%2s]", {QStringLiteral("abcdef")}, "[abcdef]"},
        {"number as text", "%s", {42}, "42"},
        {"empty text argument", "[%s]", {QString()}, "[]"},
    });
}

TEST_F(FormatText_, Integers)
{
    // Precision is the least number of digits and does not count the sign: -42 with "%.5d" gives
    // -00042, six characters. Width is applied last, so "%6.3d" turns 7 into 007 and then adds
    // three blanks. The lowest 64-bit value has no positive counterpart in qint64, so simply
    // negating it to get its digits would overflow.
    ExpectCases({
        {"plain", "%d", {42}, "42"},
        {"negative", "%d", {-42}, "-42"},
        {"five digits", "constant%.5d", {329}, "constant00329"},
        {"precision keeps longer", "%.2d", {12345}, "12345"},
        {"zeros behind the sign", "%.5d", {-42}, "-00042"},
        {"width", "[%4d]", {7}, "[   7]"},
        {"left width", "[%-4d]", {7}, "[7   ]"},
        {"width and precision", "[%6.3d]", {7}, "[   007]"},
        {"64 bit", "%d", {Q_INT64_C(9876543210)}, "9876543210"},
        {"lowest 64 bit", "%d", {std::numeric_limits<qint64>::min()}, "-9223372036854775808"},
        {"unsigned of negative", "%u", {-1}, "4294967295"},
        {"unsigned", "%u", {7u}, "7"},
        {"hex upper", "%x", {255}, "FF"},
        {"hex type upper", "%X", {255}, "FF"},
        {"hex precision", "%.4x", {255}, "00FF"},
        {"hex negative", "%x", {-1}, "FFFFFFFF"},
        {"bool", "%d", {true}, "1"},
        {"whole double", "%d", {3.0}, "3"},
        {"digits in a text", "%d", {QStringLiteral(" 12 ")}, "12"},
    });
}

TEST_F(FormatText_, Floats)
{
    // For "%e" the precision counts all significant digits, not decimals: "%.3e" gives -1.23E-004,
    // and the default shows 15 digits. The exponent has at least three digits. 2.5 becoming 3
    // tells rounding away from zero from rounding to even, which would give 2.
    ExpectCases({
        {"two decimals by default", "%f", {1.5}, "1.50"},
        {"precision", "%.2f", {3.14159}, "3.14"},
        {"no decimals", "%.0f", {2.5}, "3"},
        {"half rounds away from zero", "%.2f", {-0.125}, "-0.13"},
        {"integer argument", "%.1f", {2}, "2.0"},
        {"width", "[%8.3f]", {1.5}, "[   1.500]"},
        {"groups", "%n", {1234567.891}, "1,234,567.89"},
        {"negative groups", "%.0n", {-1234567.0}, "-1,234,567"},
        {"no group for three digits", "%n", {123.0}, "123.00"},
        {"scientific", "%e", {1234.5}, "1.23450000000000E+003"},
        {"scientific precision", "%.3e", {-0.000123}, "-1.23E-004"},
        {"general fixed", "%g", {1234.5}, "1234.5"},
        {"general whole", "%g", {100.0}, "100"},
        {"general small", "%g", {0.001}, "0.001"},
        {"general scientific", "%g", {1.5e20}, "1.5E+020"},
        {"general tiny", "%g", {0.000001}, "1E-006"},
        {"general precision", "%.3g", {3.14159}, "3.14"},
        {"not a number", "%f", {std::nan("")}, "NAN"},
        {"infinity", "%f", {-std::numeric_limits<double>::infinity()}, "-INF"},
    });
}

TEST_F(FormatText_, FloatsUseTheLocaleSeparators)
{
    // Overrides the locale set by SetUp; TearDown still restores the one saved before the test.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    ExpectCases({
        {"decimal comma", "%.2f", {3.14159}, "3,14"},
        {"dot groups", "%n", {1234567.5}, "1.234.567,50"},
        {"scientific", "%.2e", {1500.0}, "1,5E+003"},
        {"integers unchanged", "%d", {1234567}, "1234567"},
    });
}

TEST_F(FormatText_, IndexAndStar)
{
    // Indexes start at 0, and a specifier without one continues behind the last index used: after
    // "%1:s" comes argument 2, hence "b c". A star takes its number from the list first and the
    // value after it, so {5, 42} means width 5 and value 42.
    ExpectCases({
        {"index", "%1:s %0:s", {QStringLiteral("a"), QStringLiteral("b")}, "b a"},
        {"index then next", "%1:s %s", {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}, "b c"},
        {"repeated index", "%0:s-%0:s", {QStringLiteral("x")}, "x-x"},
        {"star width", "[%*d]", {5, 42}, "[   42]"},
        {"star precision", "%.*d", {4, 42}, "0042"},
        {"index with width", "[%0:-4d]", {7}, "[7   ]"},
    });
}

// Delphi raises on these; a message box must still show something rather than take the
// program down, and what went wrong stays visible in the text.
TEST_F(FormatText_, FaultsRenderWhatIsPossible)
{
    // A specifier that lacks its argument stays in the text as written, width included. A value of
    // the wrong type is shown as text instead: the width still applies, but the precision does
    // not, or "n/a" would be cut to "n/". An unknown type uses up no argument, so the "%s" behind
    // "%q" still gets the a.
    ExpectCases({
        {"no arguments", "Datei %s fehlt", {}, "Datei %s fehlt"},
        {"second missing", "%d von %d", {3}, "3 von %d"},
        {"missing keeps width", "[%-5s]", {}, "[%-5s]"},
        {"index out of range", "%3:s", {QStringLiteral("a")}, "%3:s"},
        {"star without value", "%*d", {}, "%*d"},
        {"star with text", "%*d", {QStringLiteral("x"), 3}, "%*d"},
        {"text for number", "[%5d]", {QStringLiteral("abc")}, "[  abc]"},
        {"fraction for integer", "%d", {2.7}, "2.7"},
        {"text for float", "%.2f", {QStringLiteral("n/a")}, "n/a"},
        {"invalid variant", "[%s]", {QVariant()}, "[]"},
        {"unknown type", "%q und %s", {QStringLiteral("a")}, "%q und a"},
        {"percent at end", "50%", {}, "50%"},
        {"cut specifier", "%-12", {1}, "%-12"},
    });
}

TEST_F(FormatText_, OversizedWidthIsClampedNotOverflowed)
{
    // The width does not fit into 32 bits. It is limited to 100000, which leaves 99999 blanks and
    // then the digit.
    const QString text = FormatText(QStringLiteral("%999999999999d"), {1});
    EXPECT_EQ(text.size(), 100000);
    EXPECT_TRUE(text.endsWith(QStringLiteral(" 1")));
}
