/*
 * Checks the table of distances between pictures, the text of a distance and the size of the grid
 * window. The texts follow the default QLocale, which is global to the process, so the
 * GermanNumbers fixture sets German before a test and puts the former locale back after it. The
 * grid test compares plain pixel numbers and does without the fixture.
 */
#include "maps/DistanceTable.h"

#include <QLocale>
#include <gtest/gtest.h>

namespace distancetabletest {

class GermanNumbers : public ::testing::Test
{
protected:
    void SetUp() override
    {
        FSaved = QLocale();
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    }
    void TearDown() override { QLocale::setDefault(FSaved); }
    QLocale FSaved;
};

} // namespace distancetabletest

using distancetabletest::GermanNumbers;

TEST_F(GermanNumbers, DistancesBetweenPictures)
{
    // Coordinates are shifted to stay positive, latitude by 90 degrees and longitude by 180:
    // 137:30 N is 47.5 north, 089:00 S is 1 south. A degree counts as 111.12 km, so 48.5 * 111.12
    // = 5389.32. 000:30 W and 359:30 E lie half a degree either side of the 180th meridian, so
    // they must come out 1 degree apart, not 359.
    ZDistanceModel model({{QStringLiteral("12-001"), QStringLiteral("137:30:0000:N"), QStringLiteral("190:00:0000:E")},
                          {QStringLiteral("12-002"), QStringLiteral("137:30:0000:N"), QStringLiteral("190:00:0000:E")},
                          {QStringLiteral("12-003"), QStringLiteral("089:00:0000:S"), QStringLiteral("190:00:0000:E")},
                          {QStringLiteral("13-001"), QStringLiteral("090:00:0000:N"), QStringLiteral("000:30:0000:W")},
                          {QStringLiteral("13-002"), QStringLiteral("090:00:0000:N"), QStringLiteral("359:30:0000:E")},
                          {QStringLiteral("14-001"), QStringLiteral("180:00:0000:N"), QStringLiteral("180:00:0000:E")},
                          {QStringLiteral("14-002"), QStringLiteral("000:00:0000:S"), QStringLiteral("180:00:0000:E")}});
    ASSERT_EQ(model.rowCount(), 7);
    ASSERT_EQ(model.columnCount(), 7);
    EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("12-001"));
    EXPECT_EQ(model.headerData(2, Qt::Vertical).toString(), QStringLiteral("12-003"));
    struct Case
    {
        const char *name;
        int column, row;
        const char *text;
    } cases[] = {
        {"diagonal empty", 1, 1, ""},
        {"same place", 0, 1, "0,00 km"},
        {"across the equator: 48.5 degrees", 0, 2, "5.389,32 km"},
        {"symmetric", 2, 0, "5.389,32 km"},
        {"across the 180th meridian: one degree on the equator", 3, 4, "111,12 km"},
        {"pole to pole", 5, 6, "20.001,60 km"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(model.data(model.index(c.row, c.column)).toString(), QString::fromUtf8(c.text)) << c.name;
}

TEST_F(GermanNumbers, KilometresInTheUsersFormat)
{
    EXPECT_EQ(FormatDistanceKm(0), QStringLiteral("0,00 km"));
    EXPECT_EQ(FormatDistanceKm(1234567), QStringLiteral("1.234,57 km"));
    // TearDown undoes this change as well. The argument is in metres: 1234567 is 1234.567 km,
    // rounded to two decimals.
    QLocale::setDefault(QLocale::c());
    EXPECT_EQ(FormatDistanceKm(1234567), QStringLiteral("1,234.57 km"));
}

TEST(DistanceGrid, WindowFitsBelowItsLimits)
{
    // n pictures need n + 1 columns and rows, the extra one for the headers: nine give 4 + 10 * 81
    // = 814 in width.
    const ZGridFit two = FitDistanceGrid(2);
    EXPECT_EQ(two.Width, 4 + 3 * 81);
    EXPECT_EQ(two.Height, 4 + 3 * 21);
    EXPECT_TRUE(two.FitsWidth);
    const ZGridFit nine = FitDistanceGrid(9);
    EXPECT_EQ(nine.Width, 814);
    EXPECT_FALSE(nine.FitsWidth);
    EXPECT_TRUE(nine.FitsHeight);
    EXPECT_FALSE(FitDistanceGrid(28).FitsHeight);
}
