#pragma once
// What the map view draws: display styles as values, the markers of towns, geo objects and
// pictures, and the scene item that paints one marker with its label.
#include "maps/MapGeometry.h"

#include <QColor>
#include <QFont>
#include <QGraphicsItem>
#include <QString>
#include <QStringList>
#include <QSize>

class ZDataRecord;

struct ZMarkerStyle
{
    int Shape = 0;
    int Size = 10;
    QColor Color = QColor(255, 0, 0);
    QFont Font;
    QColor TextColor = QColor(0, 0, 0);
    QColor BackgroundColor = QColor(255, 255, 255);
    bool NoBackground = true;
    int MaxWidth = 80;
    QString Position = QStringLiteral("20");
};

// A stored colour number: blue, green, red from the low byte up; a system colour (top bit set)
// as the palette's window text, "no colour" as transparent.
QColor ColourFromNumber(int64_t value);
// The style of a display parameter set (table geoprojektionen).
ZMarkerStyle StyleFromRecord(const ZDataRecord &projektion);

// The label font as the system has it: a stored family that is not installed (the stored
// default "Small Fonts" is a Windows bitmap font) becomes the desktop's general font, keeping
// the stored size and style, so the label's metrics are those of the font that is drawn.
QFont InstalledLabelFont(const QFont &stored);

// A label broken into lines no wider than the style's maximum width: whole words per line, a
// word wider than a line shortened with an ellipsis, and at most kMaxLabelLines lines, the
// last ending in an ellipsis when words are left over. A label is never cut inside a letter.
constexpr int kMaxLabelLines = 3;
struct ZMarkerLabel
{
    QStringList Lines;
    QSize Size; // the widest line's advance by the lines' height
    int LineSpacing = 0;
};
ZMarkerLabel LayoutLabel(const QFont &font, const QString &caption, int maxWidth);

struct ZMapMarker
{
    ZGeoPoint Position; // shifted degrees
    QString Caption;
    ZMarkerStyle Style;
};

// One marker at its map pixel: the symbol, and the label box and text beside it. The geometry
// is worked out once; painting only draws it.
class ZMarkerItem : public QGraphicsItem
{
public:
    // False (and nothing to draw) for a style whose shape or label position is unknown.
    ZMarkerItem(const ZMarkerStyle &style, const QString &caption, QPoint pixel);
    bool Valid() const { return FValid; }
    QRectF boundingRect() const override { return FBounds; }
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;
    // The label's place, empty without a label.
    QRect LabelRect() const { return FLabel; }
    const ZMarkerOutline &Outline() const { return FOutline; }

private:
    ZMarkerStyle FStyle;
    QString FCaption;
    ZMarkerOutline FOutline;
    ZMarkerLabel FLabelLines;
    QRect FLabel;
    QRectF FBounds;
    bool FValid = false;
};
