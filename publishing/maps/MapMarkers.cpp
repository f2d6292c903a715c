#include "maps/MapMarkers.h"

#include "Tools.h"
#include "entities/Geo.h"
#include "records/Records.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QPalette>

QColor ColourFromNumber(int64_t value)
{
    // Delphi's clNone.
    if (value == 0x1FFFFFFF)
        return Qt::transparent;
    if (value < 0 || (value & 0xFF000000))
        return QApplication::palette().color(QPalette::WindowText);
    return QColor(int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF));
}

ZMarkerStyle StyleFromRecord(const ZDataRecord &projektion)
{
    ZMarkerStyle style;
    style.Shape = static_cast<int>(projektion.FieldByID(ZGeoProjektion::FieldSymbolShape)->AsInteger());
    style.Size = static_cast<int>(projektion.FieldByID(ZGeoProjektion::FieldSymbolSize)->AsInteger());
    style.Color = ColourFromNumber(projektion.FieldByID(ZGeoProjektion::FieldSymbolColor)->AsInt64());
    int32_t textColour = -16777208;
    QFont font = QApplication::font();
    FontFromText(projektion.FieldByID(ZGeoProjektion::FieldTextFont)->AsString(), font, textColour);
    style.Font = font;
    style.TextColor = ColourFromNumber(textColour);
    style.BackgroundColor = ColourFromNumber(projektion.FieldByID(ZGeoProjektion::FieldTextBkColor)->AsInt64());
    style.NoBackground = projektion.FieldByID(ZGeoProjektion::FieldTextBkNone)->AsBoolean();
    style.MaxWidth = static_cast<int>(projektion.FieldByID(ZGeoProjektion::FieldTextMaxWidth)->AsInteger());
    style.Position = projektion.FieldByID(ZGeoProjektion::FieldTextPosition)->AsString();
    return style;
}

ZMarkerItem::ZMarkerItem(const ZMarkerStyle &style, const QString &caption, QPoint pixel)
    : FStyle(style), FCaption(caption)
{
    if (!MarkerOutline(style.Shape, pixel, style.Size, FOutline))
        return;
    QRect bounds = FOutline.Box;
    if (!FOutline.Polygon.isEmpty())
        bounds = bounds.united(FOutline.Polygon.boundingRect());
    if (!caption.isEmpty() && style.MaxWidth > 0) {
        const QFontMetrics metrics(style.Font);
        const int w = std::min(metrics.horizontalAdvance(caption), style.MaxWidth);
        const int t = metrics.height();
        QPoint topLeft;
        if (!LabelTopLeft(style.Position, pixel, style.Size, w, t, !style.NoBackground, topLeft))
            return;
        FLabel = QRect(topLeft, QSize(w, t));
        bounds = bounds.united(style.NoBackground ? FLabel : FLabel.adjusted(-3, -2, 3, 2));
    }
    // The pen's width around the outline.
    FBounds = QRectF(bounds).adjusted(-1, -1, 1, 1);
    FValid = true;
}

void ZMarkerItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    if (!FValid)
        return;
    painter->setPen(QPen(FStyle.Color, 1));
    painter->setBrush(FStyle.Color);
    switch (FOutline.Shape) {
    case 0: painter->drawEllipse(FOutline.Box); break;
    case 1: painter->drawRect(FOutline.Box); break;
    default: painter->drawPolygon(FOutline.Polygon); break;
    }
    if (FLabel.isEmpty())
        return;
    if (!FStyle.NoBackground) {
        const QRect box = FLabel.adjusted(-3, -2, 3, 2);
        painter->setPen(Qt::black);
        painter->setBrush(FStyle.BackgroundColor);
        painter->drawRect(box);
        painter->setPen(Qt::white);
        painter->drawPolyline(QPolygon({{box.left(), FLabel.bottom() + 1}, box.topLeft(), box.topRight()}));
    }
    painter->setFont(FStyle.Font);
    painter->setPen(FStyle.TextColor);
    painter->save();
    painter->setClipRect(FLabel, Qt::IntersectClip);
    painter->drawText(FLabel, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, FCaption);
    painter->restore();
}
