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
