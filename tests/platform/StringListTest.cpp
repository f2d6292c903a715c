/*
 * Checks the writer CommaTextFromList and the reader ListFromCommaText against fixed texts and
 * against each other. Rows of kBothWays run in both directions, rows of kReadOnly through the
 * reader alone. Two more tests take a text with a NUL in it and one list that mixes many awkward
 * fields.
 */
#include <gtest/gtest.h>

#include "StringList.h"

namespace {

struct Case
{
    const char *name;
    QStringList list;
    // Read as UTF-8, which the umlaut rows need.
    const char *text;
};

// Both directions: the writer gives the text, and the text reads back as the list.
const std::vector<Case> kBothWays = {
    {"empty list", {}, ""},
    {"one field", {QStringLiteral("abc")}, "abc"},
    {"language line", {QStringLiteral("constant"), QStringLiteral("00329"), QStringLiteral("DE")}, "constant,00329,DE"},
    {"blank quoted", {QStringLiteral("a b"), QStringLiteral("c")}, "\"a b\",c"},
    {"comma quoted", {QStringLiteral("a,b")}, "\"a,b\""},
    {"quote doubled", {QStringLiteral("sag \"ja\"")}, "\"sag \"\"ja\"\"\""},
    {"lone quote", {QStringLiteral("\"")}, "\"\"\"\""},
    {"tab quoted", {QStringLiteral("a\tb")}, "\"a\tb\""},
    {"line feed quoted", {QStringLiteral("a\nb")}, "\"a\nb\""},
    {"only empty field", {QString()}, "\"\""},
    {"empty inside", {QStringLiteral("a"), QString(), QStringLiteral("b")}, "a,,b"},
    {"empty first", {QString(), QStringLiteral("a")}, ",a"},
    {"empty last", {QStringLiteral("a"), QString()}, "a,"},
    {"two empty", {QString(), QString()}, ","},
    {"three empty", {QString(), QString(), QString()}, ",,"},
    {"umlauts bare", {QStringLiteral("Größe"), QStringLiteral("Maß")}, "Größe,Maß"},
    {"hash ten stays", {QStringLiteral("Zeile#10Zeile")}, "Zeile#10Zeile"},
    {"blank only field", {QStringLiteral(" ")}, "\" \""},
    {"filter text", {QStringLiteral("constant"), QStringLiteral("00599"), QStringLiteral("Kartendateien (*.omap)|*.omap")},
     "constant,00599,\"Kartendateien (*.omap)|*.omap\""},
};

// Texts the writer never makes, read as the VCL reads them.
const std::vector<Case> kReadOnly = {
    {"blank separates", {QStringLiteral("a"), QStringLiteral("b")}, "a b"},
    {"blanks round comma", {QStringLiteral("a"), QStringLiteral("b")}, "a ,  b"},
    {"leading and trailing blanks", {QStringLiteral("a")}, "   a   "},
    {"only blanks", {}, "   "},
    {"blank after last comma adds nothing", {QStringLiteral("a")}, "a, "},
    {"quoted then bare", {QStringLiteral("ab"), QStringLiteral("cd")}, "\"ab\"cd"},
    {"unterminated quote runs to the end", {QStringLiteral("a"), QStringLiteral("bc d")}, "a,\"bc d"},
    {"quoted empty between", {QStringLiteral("a"), QString(), QStringLiteral("b")}, "a,\"\",b"},
    {"four fields", {QStringLiteral("Dlg"), QStringLiteral("Btn"), QStringLiteral("OK"), QStringLiteral("x")}, "Dlg,Btn,OK,x"},
};

} // namespace

TEST(StringList, WriterAndReaderAgree)
{
    for (const Case &c : kBothWays) {
        // One empty field has to be written as a pair of quotes, because the empty text already
        // stands for the empty list. From two fields on the commas show the empty ones: two empty
        // fields give a single comma.
        EXPECT_EQ(CommaTextFromList(c.list), QString::fromUtf8(c.text)) << c.name;
        EXPECT_EQ(ListFromCommaText(QString::fromUtf8(c.text)), c.list) << c.name;
    }
}

TEST(StringList, ReaderFollowsTheVclRules)
{
    // Outside quotes a run of blanks separates like a comma, and blanks round a comma add no
    // fields: "a ,  b" gives two. So "a, " gives one field, though "a," gives two.
    for (const Case &c : kReadOnly)
        EXPECT_EQ(ListFromCommaText(QString::fromUtf8(c.text)), c.list) << c.name;
}

TEST(StringList, NulEndsTheText)
{
    // The NUL is joined on as a QChar; fromUtf8 on a char pointer, as used for the tables, would
    // cut the text there before the reader saw it.
    EXPECT_EQ(ListFromCommaText(QStringLiteral("a") + QChar(0) + QStringLiteral(",b")), QStringList{QStringLiteral("a")});
}

// Memo fields store their lines as comma text; any mix of awkward lines must come back whole.
TEST(StringList, AwkwardListsRoundTrip)
{
    // Empty fields stand first, inside and last, where a lost comma would change the count of
    // eight. The third field is two quote characters: doubled and enclosed they make six, and must
    // not come back as an empty field.
    const QStringList list = {QString(), QStringLiteral(" a "), QStringLiteral("\"\""), QStringLiteral(","),
                              QStringLiteral("x\"y"), QString(), QStringLiteral("€ und ß"), QString()};
    EXPECT_EQ(ListFromCommaText(CommaTextFromList(list)), list);
}
