/*
 * Turns stored display parameters into a marker style, breaks a caption into label lines, and
 * works out and paints one marker with its label. StyleFromRecord builds the style, taking its
 * colours from ColourFromNumber and its font from InstalledLabelFont. The ZMarkerItem constructor
 * then fixes the outline, the label lines, the label rectangle and the bounds in map pixels, and
 * paint only reads them. The item is never moved from the scene origin, so its own coordinates are
 * the map's.
 */
#include "maps/MapMarkers.h"

#include "Tools.h"
#include "entities/Geo.h"
#include "records/Records.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QRegularExpression>
#include <QPainter>
#include <QPalette>

// The low byte is red: 255 gives pure red and 0xFF0000 pure blue. The "no colour" number has to be
// tested first, since its high byte is set too and would otherwise end in the palette branch.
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
    // This start value is negative, so ColourFromNumber turns it into the palette's window text if
    // the font text brings no colour of its own.
    int32_t textColour = -16777208;
    QFont font = QApplication::font();
    FontFromText(projektion.FieldByID(ZGeoProjektion::FieldTextFont)->AsString(), font, textColour);
    style.Font = InstalledLabelFont(font);
    style.TextColor = ColourFromNumber(textColour);
    style.BackgroundColor = ColourFromNumber(projektion.FieldByID(ZGeoProjektion::FieldTextBkColor)->AsInt64());
    style.NoBackground = projektion.FieldByID(ZGeoProjektion::FieldTextBkNone)->AsBoolean();
    style.MaxWidth = static_cast<int>(projektion.FieldByID(ZGeoProjektion::FieldTextMaxWidth)->AsInteger());
    style.Position = projektion.FieldByID(ZGeoProjektion::FieldTextPosition)->AsString();
    return style;
}

QFont InstalledLabelFont(const QFont &stored)
{
    if (QFontDatabase::hasFamily(stored.family()))
        return stored;
    // The family the desktop's font resolves to: its own name may be an alias ("Sans Serif").
    QFont font(QFontInfo(QFontDatabase::systemFont(QFontDatabase::GeneralFont)).family());
    // A QFont holds its size in points or in pixels and reports -1 for the other unit, so
    // whichever is set is carried over.
    if (stored.pointSizeF() > 0)
        font.setPointSizeF(stored.pointSizeF());
    else if (stored.pixelSize() > 0)
        font.setPixelSize(stored.pixelSize());
    font.setWeight(stored.weight());
    font.setItalic(stored.italic());
    font.setUnderline(stored.underline());
    font.setStrikeOut(stored.strikeOut());
    return font;
}

ZMarkerLabel LayoutLabel(const QFont &font, const QString &caption, int maxWidth)
{
    ZMarkerLabel label;
    const QFontMetrics metrics(font);
    label.LineSpacing = metrics.lineSpacing();
    // Without a width there are no lines and no size; only the line spacing is filled in.
    if (maxWidth <= 0)
        return label;
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    const QStringList words = caption.split(blanks, Qt::SkipEmptyParts);
    const QString ellipsis(QChar(0x2026));
    const auto fits = [&](const QString &text) { return metrics.horizontalAdvance(text) <= maxWidth; };
    // A single word that no line holds is shortened where it must be, with the ellipsis showing it.
    const auto fitted = [&](const QString &word) {
        return fits(word) ? word : metrics.elidedText(word, Qt::ElideRight, maxWidth);
    };
    QString line;
    qsizetype next = 0;
    for (; next < words.size(); ++next) {
        const QString word = fitted(words[next]);
        const QString longer = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
        if (fits(longer)) {
            line = longer;
            continue;
        }
        label.Lines.append(line);
        // The word that did not fit starts the next line. On the break it is in no stored line and
        // next still points at it, which is how the code below knows that words are left. Four
        // words of one line each stop at the fourth; three words run through, and the third is
        // appended after the loop.
        line = word;
        if (label.Lines.size() == kMaxLabelLines)
            break;
    }
    if (next >= words.size()) {
        if (!line.isEmpty())
            label.Lines.append(line);
    } else {
        // Words are left over: the last line gives up whole words until the ellipsis fits.
        QString last = label.Lines.back();
        while (!fits(last + ellipsis)) {
            const qsizetype blank = last.lastIndexOf(QLatin1Char(' '));
            if (blank < 0) {
                last = metrics.elidedText(last + ellipsis, Qt::ElideRight, maxWidth);
                break;
            }
            last.truncate(blank);
        }
        // A shortened word already ends in the ellipsis and must not get a second one.
        label.Lines.back() = last.endsWith(ellipsis) ? last : last + ellipsis;
    }
    if (label.Lines.isEmpty())
        return label;
    int width = 0;
    for (const QString &text : label.Lines)
        width = std::max(width, metrics.horizontalAdvance(text));
    // The last line counts with its height only, without leading: three lines of height 12 and
    // spacing 14 make 12 + 2 * 14 = 40.
    label.Size = QSize(width, metrics.height() + label.LineSpacing * (int(label.Lines.size()) - 1));
    return label;
}

ZMarkerItem::ZMarkerItem(const ZMarkerStyle &style, const QString &caption, QPoint pixel)
    : FStyle(style), FCaption(caption)
{
    if (!MarkerOutline(style.Shape, pixel, style.Size, FOutline))
        return;
    QRect bounds = FOutline.Box;
    if (!FOutline.Polygon.isEmpty())
        bounds = bounds.united(FOutline.Polygon.boundingRect());
    if (!caption.isEmpty() && style.MaxWidth > 0)
        FLabelLines = LayoutLabel(style.Font, caption, style.MaxWidth);
    if (!FLabelLines.Lines.isEmpty()) {
        const int w = FLabelLines.Size.width();
        const int t = FLabelLines.Size.height();
        QPoint topLeft;
        if (!LabelTopLeft(style.Position, pixel, style.Size, w, t, !style.NoBackground, topLeft))
            return;
        FLabel = QRect(topLeft, QSize(w, t));
        // The margin must equal the one of the box in paint, or the frame is drawn outside the
        // bounds and leaves traces. A label of 40 by 12 gets a box of 46 by 16.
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
    // Pen, brush and font are set anew for each item, since the map view does not restore the
    // painter between items.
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
        // White goes over the left and top edges of the black frame, leaving black at the right
        // and bottom, so the box looks raised.
        painter->setPen(Qt::white);
        painter->drawPolyline(QPolygon({{box.left(), FLabel.bottom() + 1}, box.topLeft(), box.topRight()}));
    }
    painter->setFont(FStyle.Font);
    painter->setPen(FStyle.TextColor);
    for (qsizetype i = 0; i < FLabelLines.Lines.size(); ++i) {
        const QRect line(FLabel.left(), FLabel.top() + int(i) * FLabelLines.LineSpacing, FLabel.width(),
                         QFontMetrics(FStyle.Font).height());
        painter->drawText(line, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine | Qt::TextDontClip,
                          FLabelLines.Lines[i]);
    }
}
