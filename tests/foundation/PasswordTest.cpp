/*
 * Pins down the stored form of passwords: ScramblePassword turns a password into hexadecimal
 * pairs, optionally led by a two-digit length, and UnscramblePassword turns that text back. The
 * first test fixes the raw bytes; the table-driven suites check length, round trip, damaged input
 * and the rules of IsValidPassword. The round trip needs the length in front, since that tells
 * where the password ends and the filler begins.
 */
#include <gtest/gtest.h>

#include "Tools.h"
#include "strcrypt.h"

#include <QRegularExpression>

namespace {

// The generator's 30 key bytes, worked out apart from the program (exact products, single
// precision stores). Stored user passwords are compared in scrambled form, so a keystream that
// drifted with the compiler or the CPU would lock every user out.
constexpr uint8_t ExpectedKeys[30] = {0xE3, 0x43, 0x51, 0x16, 0xD8, 0x9C, 0xB2, 0x9B, 0x7C, 0xA9,
                                      0xFE, 0x46, 0xB3, 0x33, 0x11, 0x07, 0x92, 0x0F, 0x7A, 0x5D,
                                      0x5F, 0x26, 0x73, 0x56, 0x8D, 0x6D, 0xEC, 0x92, 0xC3, 0xED};

// With no password to mix in, a byte is filler XOR key, so this compares the keystream directly. A
// round trip alone would pass with any keystream that both directions share.
TEST(Password, EmptyPasswordIsTheScrambledFillerAlone)
{
    QString expected;
    // The cast keeps the XOR within 0 to 255 even if the filler's elements are signed, and the
    // zero-padded width of two gives a byte such as 0x07 its leading zero.
    for (int i = 0; i < 30; ++i)
        expected += QStringLiteral("%1").arg(
            static_cast<uint8_t>(ScrambleConstants::PasswordFiller[i]) ^ ExpectedKeys[i], 2, 16,
            QLatin1Char('0'));
    EXPECT_EQ(ScramblePassword(QString(), false), expected.toUpper());
}

struct LengthCase
{
    const char *name;
    QString password;
    bool withLength;
    // Thirty bytes at two digits give 60; the length in front adds 2 and makes 62, whatever the
    // password's own length.
    qsizetype size;
    // Left empty where no length is asked for; startsWith() then holds for any result.
    QString prefix;
};

class PasswordLengthCases : public ::testing::TestWithParam<LengthCase> {};

TEST_P(PasswordLengthCases, HasFixedLengthAndPrefix)
{
    const LengthCase &c = GetParam();
    const QString scrambled = ScramblePassword(c.password, c.withLength);
    EXPECT_EQ(scrambled.size(), c.size);
    EXPECT_TRUE(scrambled.startsWith(c.prefix)) << scrambled.toStdString();
    // The pattern also matches an empty text, so the size check above is what rules that out.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9A-F]*$")).match(scrambled).hasMatch())
        << scrambled.toStdString();
}

// A length from 256 up would need a third digit and shift every pair behind it.
INSTANTIATE_TEST_SUITE_P(
    Password, PasswordLengthCases,
    ::testing::Values(LengthCase{"EmptyWithoutPrefix", QString(), false, 60, QString()},
                      LengthCase{"EmptyWithPrefix", QString(), true, 62, QStringLiteral("00")},
                      LengthCase{"ShortWithPrefix", QStringLiteral("ABC12"), true, 62, QStringLiteral("05")},
                      LengthCase{"ThirtyWithPrefix", QString(30, QLatin1Char('X')), true, 62, QStringLiteral("1E")},
                      LengthCase{"FortyWithPrefix", QString(40, QLatin1Char('X')), true, 62, QStringLiteral("28")},
                      LengthCase{"FortyWithoutPrefix", QString(40, QLatin1Char('X')), false, 60, QString()},
                      LengthCase{"OverlongPrefixStaysTwoDigits", QString(300, QLatin1Char('X')), true, 62,
                                 QStringLiteral("FF")}),
    [](const auto &info) { return std::string(info.param.name); });

struct RoundTripCase
{
    const char *name;
    QString password;
    QString expected;
};

class PasswordRoundTripCases : public ::testing::TestWithParam<RoundTripCase> {};

TEST_P(PasswordRoundTripCases, UnscrambleGivesPasswordBack)
{
    const RoundTripCase &c = GetParam();
    const QString scrambled = ScramblePassword(c.password, true);
    EXPECT_EQ(UnscramblePassword(scrambled), c.expected);
    // ScramblePassword writes upper-case digits, but a text stored with lower-case ones has to
    // read the same.
    EXPECT_EQ(UnscramblePassword(scrambled.toLower()), c.expected) << "lower-case digits";
}

// 26 letters and 4 digits: as many characters as there are key bytes, so one more is already cut.
const QString Thirty = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123");

// The euro sign is byte 0x80 in Windows-1252 and missing from Latin-1, so its case fails if the
// conversion is done as Latin-1. With 300 characters the length in front reads FF, or 255, and the
// result still has to stop at thirty.
INSTANTIATE_TEST_SUITE_P(
    Password, PasswordRoundTripCases,
    ::testing::Values(RoundTripCase{"Empty", QString(), QString()},
                      RoundTripCase{"OneCharacter", QStringLiteral("A"), QStringLiteral("A")},
                      RoundTripCase{"Typical", QStringLiteral("GEHEIM42"), QStringLiteral("GEHEIM42")},
                      RoundTripCase{"ServerPasswordAnyCharacters", QStringLiteral("mein Pa$$wort!"),
                                    QStringLiteral("mein Pa$$wort!")},
                      RoundTripCase{"Windows1252Characters", QStringLiteral("Größe€"), QStringLiteral("Größe€")},
                      RoundTripCase{"ExactlyThirty", Thirty, Thirty},
                      RoundTripCase{"ThirtyOneIsCut", Thirty + QStringLiteral("4"), Thirty},
                      RoundTripCase{"ThreeHundredIsCut", Thirty + QString(270, QLatin1Char('Z')), Thirty}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(Password, OnlyTheFirstThirtyCharactersCount)
{
    EXPECT_EQ(ScramblePassword(Thirty + QStringLiteral("XYZ"), false), ScramblePassword(Thirty, false));
    // The length in front counts the password before the cut: 33 gives 21 and 30 gives 1E,
    // although the pairs behind it agree.
    EXPECT_NE(ScramblePassword(Thirty + QStringLiteral("XYZ"), true), ScramblePassword(Thirty, true));
}

// The filler must not let a short password match a longer one that spells out the filler.
TEST(Password, DifferentPasswordsGiveDifferentTexts)
{
    EXPECT_NE(ScramblePassword(QStringLiteral("GEHEIM42"), false), ScramblePassword(QStringLiteral("GEHEIM43"), false));
    EXPECT_NE(ScramblePassword(QStringLiteral("A"), true), ScramblePassword(QStringLiteral("B"), true));
}

struct MalformedCase
{
    const char *name;
    QString scrambled;
    QString expected;
};

class PasswordMalformedCases : public ::testing::TestWithParam<MalformedCase> {};

TEST_P(PasswordMalformedCases, UnscrambleNeverFails)
{
    EXPECT_EQ(UnscramblePassword(GetParam().scrambled), GetParam().expected);
}

// The last case puts the length 05 before the first two of thirty pairs: reading has to end at the
// pairs present and give AB, not five characters.
INSTANTIATE_TEST_SUITE_P(
    Password, PasswordMalformedCases,
    ::testing::Values(MalformedCase{"Empty", QString(), QString()},
                      MalformedCase{"HalfALength", QStringLiteral("0"), QString()},
                      MalformedCase{"LengthWithoutPairs", QStringLiteral("05"), QString()},
                      MalformedCase{"NotHexadecimal", QStringLiteral("ZZ"), QString()},
                      // A length beyond the pairs present keeps only what is there.
                      MalformedCase{"LengthBeyondPairs",
                                    QStringLiteral("05") + ScramblePassword(QStringLiteral("ABCDE"), false).left(4),
                                    QStringLiteral("AB")}),
    [](const auto &info) { return std::string(info.param.name); });

struct ValidCase
{
    const char *name;
    QString password;
    bool valid;
};

class IsValidPasswordCases : public ::testing::TestWithParam<ValidCase> {};

TEST_P(IsValidPasswordCases, ChecksTheForm)
{
    EXPECT_EQ(IsValidPassword(GetParam().password), GetParam().valid);
}

// Taken together the cases ask for five or more characters from A to Z and 0 to 9, with at least
// one of each kind. A1234 just passes; the umlaut case catches a check that accepts letters beyond
// A to Z.
INSTANTIATE_TEST_SUITE_P(
    Password, IsValidPasswordCases,
    ::testing::Values(ValidCase{"Empty", QString(), false},
                      ValidCase{"FourMixedIsTooShort", QStringLiteral("AB12"), false},
                      ValidCase{"FiveLettersWithoutDigit", QStringLiteral("ABCDE"), false},
                      ValidCase{"FiveDigitsWithoutLetter", QStringLiteral("12345"), false},
                      ValidCase{"OneLetterFourDigits", QStringLiteral("A1234"), true},
                      ValidCase{"LongMixed", QStringLiteral("GEHEIM2024"), true},
                      ValidCase{"LowerCase", QStringLiteral("abc12"), false},
                      ValidCase{"Blank", QStringLiteral("AB 12C"), false},
                      ValidCase{"OtherCharacter", QStringLiteral("ABC-12"), false},
                      ValidCase{"UpperCaseUmlaut", QStringLiteral("ÄBC12"), false}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
