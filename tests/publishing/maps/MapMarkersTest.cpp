/*
 * Checks how a map marker's label is set: the font it falls back to, how its caption breaks into
 * lines, and the box those lines fill. Expected sizes are measured with QFontMetrics on the same
 * font the tested call receives, so the numbers do not depend on which font the machine has.
 * Captions and shown lines are both split into words before they are compared, so a test fixes the
 * words and the line count but not where each break falls. The application object must exist
 * before the tests run, since font queries need it.
 */
#include "maps/MapMarkers.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace mapmarkerstest {

const QChar kEllipsis(0x2026);

QStringList WordsOf(const QString &text)
{
    // Static, so the pattern is compiled once. A run of blanks counts as one separator and empty
    // parts are dropped: "  Pass\tmit \n sehr " gives Pass, mit, sehr.
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    return text.split(blanks, Qt::SkipEmptyParts);
}

} // namespace mapmarkerstest

using namespace mapmarkerstest;

// The stored default font "Small Fonts" exists on Windows only; measuring a family that is not
// drawn gives widths that do not fit the text that is.
TEST(MapMarkers, AMissingLabelFontBecomesAnInstalledOneOfTheSameSizeAndStyle)
{
    QFont stored(QStringLiteral("Orvena Schrift die es nicht gibt"));
    stored.setPointSize(7);
    stored.setBold(true);
    stored.setItalic(true);
    // The stored family must really be absent, or the replacement checked below would prove
    // nothing.
    ASSERT_FALSE(QFontDatabase::hasFamily(stored.family()));
    const QFont font = InstalledLabelFont(stored);
    EXPECT_TRUE(QFontDatabase::hasFamily(font.family())) << font.family().toStdString();
    EXPECT_EQ(font.pointSize(), 7);
    EXPECT_TRUE(font.bold());
    EXPECT_TRUE(font.italic());

    // QFontInfo names the family actually in use; the application font may carry an alias that the
    // font database does not list.
    QFont installed(QFontInfo(QApplication::font()).family());
    installed.setPointSize(11);
    ASSERT_TRUE(QFontDatabase::hasFamily(installed.family()));
    EXPECT_EQ(InstalledLabelFont(installed), installed);
}

TEST(MapMarkers, LabelsBreakBetweenWordsWithinTheirWidth)
{
    const QFont font(QApplication::font().family(), 9);
    const QFontMetrics metrics(font);
    const int passWidth = metrics.horizontalAdvance(QStringLiteral("Pass mit"));
    struct Case
    {
        const char *name;
        QString caption;
        int maxWidth;
        qsizetype lines;   // expected number of lines
        bool shortened;    // the last line ends in an ellipsis
    } cases[] = {
        {"fits on one line", QStringLiteral("Hütte"), 80, 1, false},
        {"words wrap onto lines", QStringLiteral("Pass mit sehr langem Namen"),
         metrics.horizontalAdvance(QStringLiteral("Pass mit sehr langem")), 2, false},
        {"blanks of any kind separate words", QStringLiteral("  Pass\tmit \n sehr "), passWidth, 2, false},
        {"a word wider than the line is shortened visibly",
         QStringLiteral("Donaudampfschifffahrtsgesellschaftskapitän"), 60, 1, true},
        {"at most three lines, the rest marked", QStringLiteral("eins zwei drei vier fünf sechs sieben acht"),
         metrics.horizontalAdvance(QStringLiteral("eins zwei")), kMaxLabelLines, true},
        {"no width draws no label", QStringLiteral("Hütte"), 0, 0, false},
        {"only blanks draw no label", QStringLiteral("   "), 80, 0, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const ZMarkerLabel label = LayoutLabel(font, c.caption, c.maxWidth);
        ASSERT_EQ(label.Lines.size(), c.lines);
        if (c.lines == 0) {
            // Without lines there is nothing to measure, and back() further down must not be
            // called on an empty list.
            EXPECT_TRUE(label.Size.isEmpty());
            continue;
        }
        int widest = 0;
        for (const QString &line : label.Lines) {
            EXPECT_LE(metrics.horizontalAdvance(line), c.maxWidth) << line.toStdString();
            EXPECT_FALSE(line.isEmpty());
            widest = std::max(widest, metrics.horizontalAdvance(line));
        }
        EXPECT_EQ(label.Size.width(), widest);
        // The first line counts with its full height, each further one with a line spacing: two
        // lines give height + 1 * lineSpacing.
        EXPECT_EQ(label.Size.height(), metrics.height() + metrics.lineSpacing() * int(c.lines - 1));
        EXPECT_EQ(label.Lines.back().endsWith(kEllipsis), c.shortened) << label.Lines.back().toStdString();
        // What the label shows is the caption's words in order, each whole but the one shortened.
        QString shown = label.Lines.join(QLatin1Char(' '));
        if (c.shortened)
            shown.chop(1);
        const QStringList words = WordsOf(c.caption);
        const QStringList shownWords = WordsOf(shown);
        ASSERT_LE(shownWords.size(), words.size());
        for (qsizetype i = 0; i < shownWords.size(); ++i) {
            // Only a label of a single word may show a mere beginning of it. When several words
            // are shown, as with "eins zwei drei ...", each one left before the ellipsis must be
            // whole.
            const bool lastShortened = c.shortened && i == shownWords.size() - 1 && shownWords.size() == 1;
            if (lastShortened) {
                EXPECT_TRUE(words[i].startsWith(shownWords[i])) << shownWords[i].toStdString();
            } else {
                EXPECT_EQ(shownWords[i], words[i]);
            }
        }
        if (!c.shortened) {
            // The loop compares only as many words as are shown; this also fails when words at the
            // end are missing.
            EXPECT_EQ(shownWords, words);
        }
    }
}

// The label box holds every line: its height grows with the lines, its width stays inside the
// style's maximum.
TEST(MapMarkers, TheMarkersLabelBoxHoldsAllItsLines)
{
    ZMarkerStyle style;
    style.Font = QFont(QApplication::font().family(), 9);
    const QFontMetrics metrics(style.Font);
    style.MaxWidth = metrics.horizontalAdvance(QStringLiteral("Pass mit"));
    style.NoBackground = false;
    const ZMarkerItem item(style, QStringLiteral("Pass mit sehr langem Namen"), QPoint(200, 200));
    ASSERT_TRUE(item.Valid());
    EXPECT_LE(item.LabelRect().width(), style.MaxWidth);
    // Three lines are expected at this width: one full height and two line spacings.
    EXPECT_EQ(item.LabelRect().height(), metrics.height() + 2 * metrics.lineSpacing());
    // QGraphicsView repaints by boundingRect, so the text rectangle grown by 3 pixels sideways and
    // 2 up and down has to lie inside it.
    EXPECT_TRUE(item.boundingRect().contains(QRectF(item.LabelRect().adjusted(-3, -2, 3, 2))));
}
