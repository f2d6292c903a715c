/*
 * Does the arithmetic for showing positions on a map picture, without drawing or loading anything.
 * ChooseBestMap picks a map by its edges, MakeMapScale ties those edges to the picture's size, and
 * MapPixel uses that scale to place a position. MarkerOutline and LabelTopLeft then work from the
 * resulting pixel.
 */
#include "MapGeometry.h"

#include <algorithm>
#include <cmath>

bool ZMapArea::Contains(double latitude, double longitude) const
{
    return MinLongitude <= longitude && longitude <= MaxLongitude && MinLatitude <= latitude
           && latitude <= MaxLatitude;
}

int ChooseBestMap(const std::vector<ZMapArea> &maps, const std::vector<ZGeoPoint> &points,
                  std::vector<int> *counts)
{
    std::vector<int> counted(maps.size(), 0);
    for (const ZGeoPoint &point : points)
        for (size_t i = 0; i < maps.size(); ++i)
            if (maps[i].Contains(point.Latitude, point.Longitude))
                ++counted[i];
    // Filled before the test for no maps, so the caller's old counts are replaced in that case
    // too.
    if (counts)
        *counts = counted;
    if (maps.empty())
        return -1;
    // May be 0: when no point lies on any map, all maps tie and the scale decides.
    const int highest = *std::max_element(counted.begin(), counted.end());
    int candidate = -1;
    int reaching = 0;
    for (size_t i = 0; i < maps.size(); ++i)
        if (counted[i] == highest) {
            if (candidate < 0)
                candidate = static_cast<int>(i);
            ++reaching;
        }
    // A single leader wins whatever its stored scale, even 0.
    if (reaching == 1)
        return candidate;
    int best = -1;
    // The strict comparison keeps the first of equal scales, and maps without a positive scale are
    // passed over. Counts 3, 5, 5 with scales 900, 100, 200 give index 2. If no tied map has a
    // positive scale, the first of them is returned.
    for (size_t i = 0; i < maps.size(); ++i)
        if (counted[i] == highest && maps[i].PixPerDegree > 0
            && (best < 0 || maps[i].PixPerDegree > maps[best].PixPerDegree))
            best = static_cast<int>(i);
    return best >= 0 ? best : candidate;
}

bool MakeMapScale(const ZMapArea &area, int width, int height, ZMapScale &scale)
{
    const double spanX = std::abs(area.MaxLongitude - area.MinLongitude);
    const double spanY = std::abs(area.MaxLatitude - area.MinLatitude);
    // Written as !(span > 0) so that a NaN is refused as well.
    if (width <= 0 || height <= 0 || !(spanX > 0) || !(spanY > 0) || !std::isfinite(spanX) || !std::isfinite(spanY))
        return false;
    scale.Area = area;
    scale.Width = width;
    scale.Height = height;
    scale.Kx = width / spanX;
    scale.Ky = height / spanY;
    // The scale has been filled by now even if this gives false, so callers must go by the result.
    return std::isfinite(scale.Kx) && std::isfinite(scale.Ky);
}

namespace {

// Truncates toward zero as the pixel rule says, held inside a range no picture reaches.
int TruncatedPixel(double value)
{
    constexpr double kFar = 1e8;
    // Only a NaN differs from itself. clamp would let it through, and casting it to int is
    // undefined.
    if (!(value == value))
        return -static_cast<int>(kFar);
    return static_cast<int>(std::clamp(value, -kFar, kFar));
}

} // namespace

QPoint MapPixel(const ZMapScale &scale, double latitude, double longitude)
{
    const int x = TruncatedPixel((longitude - scale.Area.MinLongitude) * scale.Kx);
    // The height above the bottom edge is truncated first and then turned into a row. For
    // latitudes 50 to 52 on 400 rows Ky is 200, so 51.5 gives 400 - 300 = 100. Latitude 50 itself
    // gives row 400, which PixelOnMap rejects although ZMapArea::Contains accepts it.
    const int y = scale.Height - TruncatedPixel((latitude - scale.Area.MinLatitude) * scale.Ky);
    return {x, y};
}

bool PixelOnMap(const ZMapScale &scale, QPoint pixel)
{
    return pixel.x() >= 0 && pixel.x() < scale.Width && pixel.y() >= 0 && pixel.y() < scale.Height;
}

bool MarkerOutline(int shape, QPoint pixel, int size, ZMarkerOutline &outline)
{
    const int x = pixel.x();
    const int y = pixel.y();
    const int s = size;
    // Integer half: a size of 9 gives 4, and the box covers x - 4 to x + 4; a size of 8 covers x -
    // 4 to x + 3.
    const int h = s / 2;
    outline.Shape = shape;
    // The box ends before x - h + s as the drawing rule's right and bottom edges do.
    outline.Box = QRect(x - h, y - h, s, s);
    switch (shape) {
    case 0:
    // Emptied so that an outline used before keeps no old polygon.
    case 1: outline.Polygon = QPolygon(); return true;
    case 2: outline.Polygon = QPolygon({{x, y - h}, {x + h, y - h + s}, {x + h - s, y - h + s}}); return true;
    case 3: outline.Polygon = QPolygon({{x, y - h}, {x + h, y}, {x, y - h + s}, {x - h, y}}); return true;
    case 4: outline.Polygon = QPolygon({{x, y}, {x, y - s}, {x + h, y - s + s / 4}, {x, y - h}}); return true;
    default: return false;
    }
}

bool LabelTopLeft(const QString &position, QPoint pixel, int size, int width, int height, bool withBox,
                  QPoint &topLeft)
{
    if (position.size() < 2)
        return false;
    const int h = size / 2;
    // The gap between symbol and label, wider when the label has a box.
    const int g = withBox ? 5 : 1;
    int left = 0;
    // For "20" at pixel (100, 100), size 10, a label of 40 by 12 and a box, left is 100 + 5 + 5 =
    // 110 and top 100 - 5 - 5 - 12 = 78. topLeft is written only once both digits are accepted.
    switch (position.at(0).unicode()) {
    case '0': left = pixel.x() - h - g - width; break;
    case '1': left = pixel.x() - width / 2; break;
    case '2': left = pixel.x() + h + g; break;
    default: return false;
    }
    int top = 0;
    switch (position.at(1).unicode()) {
    case '0': top = pixel.y() - h - g - height; break;
    case '1': top = pixel.y() - height / 2; break;
    case '2': top = pixel.y() + h + g; break;
    default: return false;
    }
    topLeft = QPoint(left, top);
    return true;
}
