/*
 * Checks the geometry behind the map view: choosing a map for a set of pictures, turning
 * coordinates into pixels, and placing markers and labels. The functions work on plain numbers, so
 * no window or database is needed. MakeMapScale has to succeed before MapPixel and PixelOnMap can
 * use its scale. Latitudes and longitudes are in shifted degrees, so they grow northward and
 * eastward from zero.
 */
#include "maps/MapGeometry.h"

#include <gtest/gtest.h>

namespace mapgeometrytest {

// Both latitudes come before both longitudes. All four are doubles, so a mix-up would compile
// without complaint.
ZMapArea Area(double minLat, double maxLat, double minLon, double maxLon, int ppd)
{
    return {minLat, maxLat, minLon, maxLon, ppd};
}

} // namespace mapgeometrytest

using namespace mapgeometrytest;

TEST(MapGeometry, BestMapChoice)
{
    const ZMapArea europe = Area(125, 160, 170, 220, 20);
    const ZMapArea alps = Area(135, 139, 185, 197, 166);
    const ZMapArea alpsToo = Area(135, 139, 185, 197, 166);
    const ZMapArea flat = Area(135, 139, 185, 197, 0);
    const ZMapArea africa = Area(50, 125, 160, 230, 10);
    const ZGeoPoint munich{138.1, 191.5};
    const ZGeoPoint vienna{138.2, 196.3};
    const ZGeoPoint oslo{149.9, 190.7};
    const ZGeoPoint sydney{56.1, 331.2};
    // The map holding most points wins, then the higher scale, then the earlier place in the list.
    // Munich and Vienna lie on both europe and alps, so 166 beats 20; Oslo at 149.9 lies north of
    // alps, which ends at 139, and tips the choice to europe. If no map holds a point, the scale
    // alone decides, and an empty list gives -1.
    struct Case
    {
        const char *name;
        std::vector<ZMapArea> maps;
        std::vector<ZGeoPoint> points;
        int chosen;
    } cases[] = {
        {"most pictures wins over scale", {alps, europe}, {munich, vienna, oslo}, 1},
        {"tie goes to the higher scale", {europe, alps}, {munich, vienna}, 1},
        {"equal scale: first in list", {alps, alpsToo}, {munich}, 0},
        {"no picture inside any: highest scale of all", {europe, africa, alps}, {sydney}, 2},
        {"tie without any scale keeps the first", {flat, flat}, {munich}, 0},
        {"on the west edge counts", {Area(135, 139, 191.5, 197, 1), europe}, {munich, oslo}, 1},
        {"edge point counted on both", {Area(135, 139, 191.5, 197, 99), Area(125, 160, 170, 191.4, 1)}, {munich}, 0},
        {"no maps", {}, {munich}, -1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ChooseBestMap(c.maps, c.points), c.chosen) << c.name;

    std::vector<int> counts;
    ChooseBestMap({alps, europe, africa}, {munich, vienna, oslo, sydney}, &counts);
    // The counts stand in the order of the maps passed in. Sydney adds to none: its latitude 56.1
    // fits africa, but its longitude 331.2 does not.
    EXPECT_EQ(counts, (std::vector<int>{2, 3, 0}));
}

TEST(MapGeometry, ScaleRefusesMapsWithoutExtent)
{
    ZMapScale scale;
    EXPECT_FALSE(MakeMapScale(Area(136, 136, 185, 197, 1), 1000, 800, scale)) << "latitudes coincide";
    EXPECT_FALSE(MakeMapScale(Area(135, 139, 190, 190, 1), 1000, 800, scale)) << "longitudes coincide";
    EXPECT_FALSE(MakeMapScale(Area(135, 139, 185, 197, 1), 0, 800, scale)) << "no picture";
    ASSERT_TRUE(MakeMapScale(Area(135, 139, 185, 197, 1), 1200, 800, scale));
    // Pixels per degree: 1200 / (197 - 185) = 100 across and 800 / (139 - 135) = 200 down.
    EXPECT_DOUBLE_EQ(scale.Kx, 100.0);
    EXPECT_DOUBLE_EQ(scale.Ky, 200.0);
}

TEST(MapGeometry, PixelsAndTheirBounds)
{
    ZMapScale scale;
    ASSERT_TRUE(MakeMapScale(Area(135, 139, 185, 197, 1), 1200, 800, scale));
    // Pixel rows run downward while latitude grows upward: 136.5 lies 1.5 * 200 = 300 above the
    // lower edge, row 800 - 300 = 500. Column 1200 and row 800 are already outside. Fractions are
    // cut toward zero, so 125.5 becomes 125 and -0.5 becomes 0, still on the map. Huge distances
    // stop at 100000000, which keeps the conversion to int defined; the row adds the height of
    // 800.
    struct Case
    {
        const char *name;
        double lat, lon;
        QPoint pixel;
        bool onMap;
    } cases[] = {
        {"top left corner", 139, 185, {0, 0}, true},
        {"west edge", 137, 185, {0, 400}, true},
        {"bottom edge is outside", 135, 190, {500, 800}, false},
        {"east edge is outside", 137, 197, {1200, 400}, false},
        {"inside", 136.5, 186.255, {125, 500}, true},
        {"west of the map truncates toward zero", 137, 184.995, {0, 400}, true},
        {"far outside stays finite", -1e300, 1e300, {100000000, 100000800}, false},
    };
    for (const Case &c : cases) {
        const QPoint p = MapPixel(scale, c.lat, c.lon);
        EXPECT_EQ(p, c.pixel) << c.name;
        EXPECT_EQ(PixelOnMap(scale, p), c.onMap) << c.name;
    }
}

TEST(MapGeometry, MarkerOutlines)
{
    // The box starts half a size left of and above the centre, in whole numbers: size 7 gives 50 -
    // 3 = 47. Circle and square need no polygon. The flag has its foot on the point itself and
    // rises a full size to 50 - 12 = 38, above its box.
    struct Case
    {
        const char *name;
        int shape;
        int size;
        QRect box;
        QPolygon polygon;
    } cases[] = {
        {"circle", 0, 10, QRect(45, 45, 10, 10), {}},
        {"square odd size", 1, 7, QRect(47, 47, 7, 7), {}},
        {"triangle", 2, 10, QRect(45, 45, 10, 10), QPolygon({{50, 45}, {55, 55}, {45, 55}})},
        {"diamond", 3, 10, QRect(45, 45, 10, 10), QPolygon({{50, 45}, {55, 50}, {50, 55}, {45, 50}})},
        {"flag", 4, 12, QRect(44, 44, 12, 12), QPolygon({{50, 50}, {50, 38}, {56, 41}, {50, 44}})},
    };
    for (const Case &c : cases) {
        ZMarkerOutline o;
        ASSERT_TRUE(MarkerOutline(c.shape, {50, 50}, c.size, o)) << c.name;
        EXPECT_EQ(o.Box, c.box) << c.name;
        EXPECT_EQ(o.Polygon, c.polygon) << c.name;
    }
    ZMarkerOutline o;
    // Shapes run from 0 to 4; another number is refused, so callers must check the result before
    // drawing.
    EXPECT_FALSE(MarkerOutline(5, {50, 50}, 10, o));
}

TEST(MapGeometry, LabelPlacement)
{
    // Symbol 10 (h = 5) at (100, 100), label 40 x 12.
    struct Case
    {
        const char *name;
        const char *position;
        bool box;
        QPoint topLeft;
    } cases[] = {
        {"right, above, boxed", "20", true, {110, 78}},
        {"right, above, bare", "20", false, {106, 82}},
        {"left, below", "02", true, {50, 110}},
        {"centred on the symbol", "11", true, {80, 94}},
        {"left, centred", "01", false, {54, 94}},
    };
    for (const Case &c : cases) {
        QPoint p;
        ASSERT_TRUE(LabelTopLeft(QString::fromLatin1(c.position), {100, 100}, 10, 40, 12, c.box, p)) << c.name;
        EXPECT_EQ(p, c.topLeft) << c.name;
    }
    QPoint p;
    // Refused are a digit above 2, a text that is too short and a character that is no digit.
    EXPECT_FALSE(LabelTopLeft(QStringLiteral("30"), {100, 100}, 10, 40, 12, true, p));
    EXPECT_FALSE(LabelTopLeft(QStringLiteral("2"), {100, 100}, 10, 40, 12, true, p));
    EXPECT_FALSE(LabelTopLeft(QStringLiteral("2x"), {100, 100}, 10, 40, 12, true, p));
}
