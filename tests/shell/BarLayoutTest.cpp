/*
 * Checks that SaveToolBarLayout and RestoreToolBarLayout carry the arrangement of a window's
 * toolbars over to another window. The tests build one window, take its record, destroy it, and
 * apply the bytes to a newly built window whose bars start elsewhere. Bars are matched by object
 * name, so AddBar must name each one. A record that cannot be read must be refused as a whole and
 * leave the bars where they are.
 */
#include <QMainWindow>
#include <QTest>
#include <QToolBar>
#include <gtest/gtest.h>

#include "window/BarLayout.h"

namespace {

QToolBar *AddBar(QMainWindow &window, const QString &name, Qt::ToolBarArea area = Qt::TopToolBarArea)
{
    auto *bar = new QToolBar(name, &window);
    // Bar looks toolbars up by this name, and it must be the same in both windows for a bar to be
    // recognised.
    bar->setObjectName(name);
    bar->addAction(name); // an empty bar has no width, and the order on a line would not show
    window.addToolBar(area, bar);
    return bar;
}

QToolBar *Bar(QMainWindow &window, const char *name)
{
    return window.findChild<QToolBar *>(QString::fromLatin1(name));
}

// Returns nothing because ASSERT_TRUE leaves the function with a plain return. Positions are worth
// comparing only after the window has been exposed and laid out.
void ShowAndWait(QMainWindow &window)
{
    window.resize(700, 500);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
}

// Lines and order on a line only exist in the geometry of a laid-out window, which is what a
// record taken from a real window must carry over.
TEST(BarLayout, RestoresAreaLineOrderAndVisibility)
{
    QByteArray record;
    {
        QMainWindow saved;
        AddBar(saved, QStringLiteral("A"));
        AddBar(saved, QStringLiteral("B"));
        // The break applies to the bar added next in this area, so A and B share the first line
        // and C begins the second.
        saved.addToolBarBreak(Qt::TopToolBarArea);
        AddBar(saved, QStringLiteral("C"));
        AddBar(saved, QStringLiteral("D"), Qt::LeftToolBarArea);
        Bar(saved, "D")->hide();
        ShowAndWait(saved);
        record = SaveToolBarLayout(&saved);
    }

    // Built as a fresh menu building would: all on one line, in another order.
    QMainWindow window;
    // The reverse order, all in the top area and without a break, so none of the checks below can
    // pass unless the record was applied.
    for (const char *name : {"D", "C", "B", "A"})
        AddBar(window, QString::fromLatin1(name));
    ASSERT_TRUE(RestoreToolBarLayout(&window, record));
    ShowAndWait(window);

    EXPECT_EQ(window.toolBarArea(Bar(window, "A")), Qt::TopToolBarArea);
    EXPECT_EQ(window.toolBarArea(Bar(window, "B")), Qt::TopToolBarArea);
    EXPECT_EQ(window.toolBarArea(Bar(window, "C")), Qt::TopToolBarArea);
    EXPECT_EQ(window.toolBarArea(Bar(window, "D")), Qt::LeftToolBarArea);
    EXPECT_TRUE(Bar(window, "D")->isHidden());
    EXPECT_FALSE(Bar(window, "A")->isHidden());
    EXPECT_LT(Bar(window, "A")->x(), Bar(window, "B")->x()) << "order on the line";
    EXPECT_EQ(Bar(window, "A")->y(), Bar(window, "B")->y());
    EXPECT_GT(Bar(window, "C")->y(), Bar(window, "A")->y()) << "C on a second line";
    EXPECT_TRUE(window.toolBarBreak(Bar(window, "C")));
}

TEST(BarLayout, ToolbarsTheRecordDoesNotKnowStayAndUnknownNamesAreSkipped)
{
    // Gone is known to the record alone, New to the second window alone, and Kept to both but in
    // different areas.
    QByteArray record;
    {
        QMainWindow saved;
        AddBar(saved, QStringLiteral("Gone"), Qt::RightToolBarArea);
        AddBar(saved, QStringLiteral("Kept"), Qt::BottomToolBarArea);
        record = SaveToolBarLayout(&saved);
    }
    QMainWindow window;
    QToolBar *kept = AddBar(window, QStringLiteral("Kept"));
    QToolBar *added = AddBar(window, QStringLiteral("New"), Qt::LeftToolBarArea);
    ASSERT_TRUE(RestoreToolBarLayout(&window, record));
    EXPECT_EQ(window.toolBarArea(kept), Qt::BottomToolBarArea);
    EXPECT_EQ(window.toolBarArea(added), Qt::LeftToolBarArea);
    // Still two bars: the entry for Gone must not create one.
    EXPECT_EQ(window.findChildren<QToolBar *>().size(), 2);
}

TEST(BarLayout, UnreadableRecordsChangeNothing)
{
    QByteArray valid;
    {
        QMainWindow saved;
        AddBar(saved, QStringLiteral("Standard"), Qt::LeftToolBarArea);
        valid = SaveToolBarLayout(&saved);
    }
    QByteArray badArea = valid;
    // Counting from the end finds the area whatever the length of the name, but depends on the
    // fields that follow it. The value 0x7f is none of Qt's single areas 1, 2, 4 and 8.
    badArea[badArea.size() - 6] = 0x7f; // the last entry's area
    struct Row
    {
        const char *Name;
        QByteArray Record;
    };
    const Row rows[] = {
        {"empty", QByteArray()},
        {"foreign bytes", QByteArray("a dock layout, not a bar layout")},
        {"cut short", valid.left(valid.size() - 1)},
        {"trailing bytes", valid + QByteArray("x")},
        {"area out of range", badArea},
        {"huge count", QByteArray("\x4f\x42\x4c\x31\x7f\xff\xff\xff", 8)},
    };
    for (const Row &row : rows) {
        // Each record gets a fresh window with its bar at the top. The valid record says left, so
        // a damaged one that was partly applied before being refused would show.
        QMainWindow window;
        QToolBar *bar = AddBar(window, QStringLiteral("Standard"));
        EXPECT_FALSE(RestoreToolBarLayout(&window, row.Record)) << row.Name;
        EXPECT_EQ(window.toolBarArea(bar), Qt::TopToolBarArea) << row.Name;
    }
    QMainWindow window;
    QToolBar *bar = AddBar(window, QStringLiteral("Standard"));
    // The control: the undamaged record is accepted and moves the same bar, so the refusals above
    // come from the damage.
    EXPECT_TRUE(RestoreToolBarLayout(&window, valid));
    EXPECT_EQ(window.toolBarArea(bar), Qt::LeftToolBarArea);
}

} // namespace
