#pragma once
// The arithmetic of the map view: which map holds most of the pictures, where a position lies
// on the map picture, and the outline and label box of a marker.
#include <QPoint>
#include <QPolygon>
#include <QRect>
#include <QString>

#include <vector>

// A map's edges in shifted degrees and its stored scale.
struct ZMapArea
{
    double MinLatitude = 0;
    double MaxLatitude = 0;
    double MinLongitude = 0;
    double MaxLongitude = 0;
    int PixPerDegree = 0;
    // Bounds included.
    bool Contains(double latitude, double longitude) const;
};

// A position in shifted degrees.
struct ZGeoPoint
{
    double Latitude = 0;
    double Longitude = 0;
};

// The index of the map that holds most of the points; among maps holding equally many the one
// with the highest stored scale, the first of them in list order. -1 for no maps. counts, when
// given, receives each map's number of points.
int ChooseBestMap(const std::vector<ZMapArea> &maps, const std::vector<ZGeoPoint> &points,
                  std::vector<int> *counts = nullptr);

// Pixels per shifted degree of a loaded map picture.
struct ZMapScale
{
    ZMapArea Area;
    int Width = 0;
    int Height = 0;
    double Kx = 0;
    double Ky = 0;
};
// False for a map whose edges coincide on an axis or a picture without pixels: no finite scale.
bool MakeMapScale(const ZMapArea &area, int width, int height, ZMapScale &scale);
// The map pixel of a position; far outside positions stay far outside without overflowing.
QPoint MapPixel(const ZMapScale &scale, double latitude, double longitude);
bool PixelOnMap(const ZMapScale &scale, QPoint pixel);

// The marker's symbol at the pixel, of size s: circle (0) and square (1) fill the box, the
// triangle (2), diamond (3) and flag (4) the polygon. False for any other shape.
struct ZMarkerOutline
{
    int Shape = 0;
    QRect Box;
    QPolygon Polygon;
};
bool MarkerOutline(int shape, QPoint pixel, int size, ZMarkerOutline &outline);

// Where the label of width w and height t goes beside the marker: the position text's first
// digit left (0), centred (1) or right (2) of the symbol, its second above (0), centred (1) or
// below (2). False for a text that is not two such digits.
bool LabelTopLeft(const QString &position, QPoint pixel, int size, int width, int height, bool withBox,
                  QPoint &topLeft);
