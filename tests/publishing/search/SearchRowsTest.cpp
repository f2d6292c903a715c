// The key sets of the search: sorted as QString orders them and free of duplicates, whatever
// shortcut the sort takes.
#include "QtPrinters.h"

#include "search/SearchRows.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace searchrowstest {

ZKeySet Reference(ZKeySet keys)
{
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    return keys;
}

QString Units(std::initializer_list<char16_t> units)
{
    return QString(reinterpret_cast<const QChar *>(units.begin()), qsizetype(units.size()));
}

// The sort orders by each key's first eight units packed into numbers: keys that agree there,
// or that are shorter than eight units, must still come out in QString's own order.
TEST(SearchKeySets, NormalizingSortsAsQStringAndDropsDuplicates)
{
    const QString sameEight = QStringLiteral("4F2A91C0");
    struct Case
    {
        const char *Name;
        ZKeySet Keys;
    };
    const Case cases[] = {
        {"record keys, one twice",
         {QStringLiteral("E69717AF10A949969AA5646908C678AB"), QStringLiteral("5CD020C6A94841F8AA10B66FBA49594A"),
          QStringLiteral("E69717AF10A949969AA5646908C678AB"), QStringLiteral("A1A9843D92FF4C159874CBF90DC9D118")}},
        {"the first eight units alike, the rest apart",
         {sameEight + QStringLiteral("FFFF"), sameEight + QStringLiteral("0000"), sameEight + QStringLiteral("8"), sameEight,
          sameEight + QStringLiteral("0000")}},
        {"a key and the same key with zero units after it",
         {Units({u'A', u'B', 0}), QStringLiteral("AB"), Units({u'A', u'B', 0, 0}), Units({u'A', u'B', 0})}},
        {"short keys and the empty key", {QStringLiteral("b"), QString(), QStringLiteral("a"), QStringLiteral("ab"), QString()}},
        {"letters beyond ASCII and a pair of surrogates against the units above them",
         {QStringLiteral("Müller"), QStringLiteral("Muller"), QString::fromUtf8("\xF0\x9D\x84\x9E"), Units({0xE000}), Units({0xFFFF}),
          QStringLiteral("MÜLLER"), QStringLiteral("Müller")}},
        {"keys with quotes and spaces", {QStringLiteral("O'2"), QStringLiteral("O'10"), QStringLiteral("O 1"), QStringLiteral("O'2")}},
        {"already in order", {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}},
        {"one key", {QStringLiteral("only")}},
        {"none", {}},
    };
    for (const Case &c : cases) {
        ZKeySet keys = c.Keys;
        NormalizeKeySet(keys);
        EXPECT_EQ(keys, Reference(c.Keys)) << c.Name;
    }
}

// Many keys, so that the sort's own partitioning runs: every key three times, and every two
// keys alike in their first eight units.
TEST(SearchKeySets, NormalizingThousandsOfKeysGivesEachOnceInOrder)
{
    ZKeySet keys;
    for (int round = 0; round < 3; ++round)
        for (quint32 i = 0; i < 5000; ++i)
            keys.push_back(QStringLiteral("%1%2").arg((i / 2) * 2654435761u, 8, 16, QLatin1Char('0')).arg(i % 2 ? QStringLiteral("X") : QString()));
    const ZKeySet expected = Reference(keys);
    ASSERT_EQ(expected.size(), 5000U);
    NormalizeKeySet(keys);
    EXPECT_EQ(keys, expected);
}

} // namespace searchrowstest
