/*
 * Checks the byte coder, the keyed scramblers and the reading of stored connect values. Fixed
 * pairs pin the exact output, since a round trip alone would still pass if both directions changed
 * together. Seeded random bytes then cover lengths and keys that the tables leave out.
 * ReadConnectValue works on characters and not bytes, so its tests convert with StringToCp1252
 * before they scramble.
 */
#include <gtest/gtest.h>

#include "Cp1252.h"
#include "strcrypt.h"

#include <QRandomGenerator>
#include <QSet>

namespace {

struct CodingCase
{
    // Becomes part of the test's name, where GoogleTest wants letters and digits and no duplicates
    // within one instantiation.
    const char *name;
    QByteArray plain;
    QByteArray encoded;
};

class EncodeTextCases : public ::testing::TestWithParam<CodingCase> {};

TEST_P(EncodeTextCases, EncodesAndDecodesBack)
{
    const CodingCase &c = GetParam();
    // Traced for "ab": 97 + 98 * 256 = 25185; its low six bits are 33, h, the next six are 9, J,
    // and the remaining 6 is G, which gives hJG.
    EXPECT_EQ(EncodeText(c.plain), c.encoded);
    EXPECT_EQ(DecodeText(c.encoded), c.plain);
}

// The low six bits come first and there is no padding: a plain Base64 coder gives other texts.
INSTANTIATE_TEST_SUITE_P(
    StrCrypt, EncodeTextCases,
    ::testing::Values(CodingCase{"Empty", QByteArray(), QByteArray()},
                      CodingCase{"OneByte", "a", "hB"},
                      CodingCase{"TwoBytes", "ab", "hJG"},
                      CodingCase{"ThreeBytes", "abc", "hJ2Y"},
                      CodingCase{"FourBytes", "abcd", "hJ2YkB"},
                      CodingCase{"ZeroByte", QByteArray(1, '\0'), "AA"},
                      CodingCase{"TwoHighBytes", "\xFF\xFF", "//P"},
                      CodingCase{"ThreeHighBytes", "\xFF\xFF\xFF", "////"}),
    [](const auto &info) { return std::string(info.param.name); });

// Decode only, because these texts are not what the encoder writes: three zero bytes encode to
// AAAA, not to !*-=.
class DecodeTextCases : public ::testing::TestWithParam<CodingCase> {};

TEST_P(DecodeTextCases, Decodes)
{
    EXPECT_EQ(DecodeText(GetParam().encoded), GetParam().plain);
}

// In h! the h gives 33 and the foreign character 0, so the byte is 33, itself an exclamation mark.
// A single left-over character carries six bits, too few for a byte, and is dropped.
INSTANTIATE_TEST_SUITE_P(
    StrCrypt, DecodeTextCases,
    ::testing::Values(CodingCase{"OutsideAlphabetIsZero", QByteArray(3, '\0'), "!*-="},
                      CodingCase{"OutsideAlphabetMixed", "!", "h!"},
                      CodingCase{"LoneLastCharacterYieldsNothing", "abc", "hJ2Yk"},
                      CodingCase{"LoneCharacterOnly", QByteArray(), "h"}),
    [](const auto &info) { return std::string(info.param.name); });

QByteArray RandomBytes(QRandomGenerator &random, int size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (char &b : bytes)
        b = static_cast<char>(random.bounded(256));
    return bytes;
}

qsizetype EncodedLength(qsizetype n)
{
    // Three bytes fill four characters; one or two left over need one character more than their
    // count, so 4 bytes give 4 + 2 = 6 and 5 bytes give 4 + 3 = 7.
    return n / 3 * 4 + (n % 3 ? n % 3 + 1 : 0);
}

TEST(StrCrypt, DecodeOfEncodeGivesAnyByteStringBack)
{
    QRandomGenerator random(1102);
    for (int size = 0; size <= 100; ++size) {
        const QByteArray bytes = RandomBytes(random, size);
        const QByteArray encoded = EncodeText(bytes);
        EXPECT_EQ(encoded.size(), EncodedLength(size)) << "size " << size;
        EXPECT_EQ(DecodeText(encoded), bytes) << "size " << size;
    }
}

TEST(StrCrypt, UnscrambleOfScrambleGivesTextBackForEveryKeyKind)
{
    QRandomGenerator random(2121);
    // Takes in both ends of the 16-bit range and the step from 255 to 256, where the low byte runs
    // over into the high one.
    const uint16_t keys[] = {0, 1, 2, 255, 256, 4711, ScrambleConstants::ConnectKey, 65535};
    for (const uint16_t key : keys) {
        for (int size = 0; size <= 64; ++size) {
            const QByteArray text = RandomBytes(random, size);
            const QByteArray scrambled = ScrambleText(text, key);
            EXPECT_EQ(scrambled.size(), EncodedLength(size)) << "key " << key << " size " << size;
            EXPECT_EQ(UnscrambleText(scrambled, key), text) << "key " << key << " size " << size;
        }
    }
}

// Each language-file line is scrambled with its own number, so neighbouring keys must not
// give the same text: the running key differs at every step once the keys differ.
TEST(StrCrypt, DifferentKeysGiveDifferentTextsOfTheSameLength)
{
    const QByteArray text = "Die Datenbank wurde erfolgreich angelegt.";
    QSet<QByteArray> seen;
    for (int key = 0; key < 1000; ++key) {
        const QByteArray scrambled = ScrambleText(text, static_cast<uint16_t>(key));
        ASSERT_EQ(scrambled.size(), EncodeText(text).size());
        EXPECT_FALSE(seen.contains(scrambled)) << "key " << key;
        seen.insert(scrambled);
    }
    EXPECT_NE(UnscrambleText(ScrambleText(text, 5), 6), text);
}

TEST(StrCrypt, ScrambledTextIsNotThePlainEncoding)
{
    // A zero key still scrambles: the pinned text for abc and key 0 is h9LE, while the plain
    // encoding is hJ2Y.
    EXPECT_NE(ScrambleText("abc", 0), EncodeText("abc"));
}

// The scramblers' constants are part of every file written so far; these texts pin them.
struct PinnedCase
{
    const char *name;
    QByteArray plain;
    uint16_t key;
    QByteArray scrambled;
};

class PinnedScrambleCases : public ::testing::TestWithParam<PinnedCase> {};

TEST_P(PinnedScrambleCases, ConstantsAreUnchanged)
{
    const PinnedCase &c = GetParam();
    EXPECT_EQ(ScrambleString(c.plain, c.key), c.scrambled);
    EXPECT_EQ(UnscrambleString(c.scrambled, c.key), c.plain);
}

// The final e of the last plain text is written \x65 because a hex escape takes in all hex digits
// that follow, so \xDF and a bare e would become one oversized escape.
INSTANTIATE_TEST_SUITE_P(
    StrCrypt, PinnedScrambleCases,
    ::testing::Values(PinnedCase{"LineZero", "abc", 0, "h9LE"},
                      PinnedCase{"LineSeven", "Line 7", 7, "MxL3/6le"},
                      PinnedCase{"ConnectKey", "Katalog Gr\xF6\xDF\x65",
                                 ScrambleConstants::ConnectKey, "X00UXgJTB4d3AFp/XB"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(StrCrypt, StringFormsEqualTextForms)
{
    const QByteArray text = "Server=db1;Benutzer=admin";
    EXPECT_EQ(ScrambleString(text, 4321), ScrambleText(text, 4321));
    const QByteArray scrambled = ScrambleText(text, 4321);
    EXPECT_EQ(UnscrambleString(scrambled, 4321), UnscrambleText(scrambled, 4321));
}

TEST(StrCrypt, ReadConnectValueUnscramblesWithTheConnectKey)
{
    const QString connect = QStringLiteral("Provider=Firebird;Datei=/daten/Bilder Größe.fdb");
    const QString written = QString::fromLatin1(
        ScrambleString(StringToCp1252(connect), ScrambleConstants::ConnectKey));
    EXPECT_EQ(ReadConnectValue(written), connect);
}

TEST(StrCrypt, ReadConnectValueTakesAnOverridingKey)
{
    const QString connect = QStringLiteral("Server=host");
    const QString written = QString::fromLatin1(ScrambleString(StringToCp1252(connect), 999));
    EXPECT_EQ(ReadConnectValue(written, 999), connect);
    EXPECT_NE(ReadConnectValue(written), connect);
}

// A section without "connect" gives the default text, which descrambles into something
// meaningless but must not fail.
TEST(StrCrypt, MissingConnectValueGivesMeaninglessTextWithoutFailing)
{
    const QString value = ReadConnectValue(QString::fromLatin1(ScrambleConstants::ConnectValueDefault));
    // Only the length can be foretold: four characters decode to three bytes and foreign ones
    // count as zero, so six characters come out whatever the key makes of them.
    EXPECT_EQ(value.size(), 6);
    EXPECT_NE(value, QString::fromLatin1(ScrambleConstants::ConnectValueDefault));
}

} // namespace
