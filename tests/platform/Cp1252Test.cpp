#include <gtest/gtest.h>

#include "Cp1252.h"

TEST(Cp1252, GermanAndSpecialCharactersRoundTrip)
{
    const QString text = QStringLiteral("Größe ÄÖÜ ß € „Zitat“ – ‰");
    const QByteArray bytes = StringToCp1252(text);
    EXPECT_EQ(bytes.size(), text.size());
    EXPECT_EQ(static_cast<unsigned char>(bytes[2]), 0xF6); // ö
    EXPECT_EQ(static_cast<unsigned char>(bytes.at(bytes.indexOf('\x80'))), 0x80); // €
    EXPECT_EQ(Cp1252ToString(bytes), text);
}

TEST(Cp1252, EveryByteDecodesAndEncodesBack)
{
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(static_cast<char>(b));
    EXPECT_EQ(StringToCp1252(Cp1252ToString(all)), all);
}

TEST(Cp1252, UnmappableCharacterBecomesQuestionMark)
{
    EXPECT_EQ(StringToCp1252(QStringLiteral("a\u4E2Db")), QByteArray("a?b"));
}

// The decoder passes over plain ASCII eight bytes at a time: a euro sign at any place in or
// around such a run must still be looked up, not taken as Latin-1's U+0080.
TEST(Cp1252, ASpecialByteIsDecodedAtEveryPlaceOfALongText)
{
    for (int at = 0; at < 20; ++at) {
        QByteArray bytes(20, 'a');
        bytes[at] = '\x80';
        QString expected(20, QLatin1Char('a'));
        expected[at] = QChar(0x20AC);
        EXPECT_EQ(Cp1252ToString(bytes), expected) << "euro sign at " << at;
    }
}
