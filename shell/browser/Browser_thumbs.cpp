/*
 * Draws the cells of a thumbnail grid and adds separator lines for a second kind of item view. The
 * thumbnail delegate asks the model for the picture of a row and a callback for its bitmap, while
 * one geometry object gives both the size reported to the view and the offsets used for drawing,
 * so the two agree. A cell is painted back to front: background, frames, caption box, caption text
 * and last the picture.
 */
#include "browser/BrowserThumbs.h"

#include "browser/BrowserModel.h"
#include "entities/Bild.h"
#include "imaging/Bitmap.h"

#include <QImage>
#include <QPainter>

// Drops one character at a time and measures again with the dots appended, so the dots are part of
// the fitted width. If not even one character fits, the bare dots come back, which can still be
// wider than the limit; PaintCell therefore clips.
QString FitThumbCaption(const QString &caption, const QFontMetrics &metrics, int width)
{
    if (metrics.horizontalAdvance(caption) <= width)
        return caption;
    const QString dots = QStringLiteral("...");
    QString shortened = caption;
    while (!shortened.isEmpty() && metrics.horizontalAdvance(shortened + dots) > width)
        shortened.chop(1);
    return shortened + dots;
}

QFont ThumbCaptionFont()
{
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPointSize(8);
    return font;
}

ZThumbDelegate::ZThumbDelegate(ZBrowserModel *model, std::function<const ZBitmap *(int row)> thumbnail, QObject *parent)
    : QStyledItemDelegate(parent), FModel(model), FThumbnail(std::move(thumbnail))
{
}

QSize ZThumbDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const
{
    return FGeometry.CellSize();
}

void ZThumbDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    if (!index.isValid())
        return;
    // PaintCell changes pen, brush, font and render hint and can return early, so the painter's
    // state is kept around the call.
    painter->save();
    PaintCell(*painter, QRect(option.rect.topLeft(), FGeometry.CellSize()), index.row(),
              option.state.testFlag(QStyle::State_Selected), option.palette);
    painter->restore();
}

void ZThumbDelegate::PaintCell(QPainter &painter, const QRect &cellRect, int row, bool selected,
                               const QPalette &palette) const
{
    const std::shared_ptr<ZBild> picture = FModel->Picture(row);
    if (!picture)
        return;
    const int left = cellRect.left();
    const int top = cellRect.top();
    const int width = cellRect.width();
    const int height = cellRect.height();

    // Background and the raised frame.
    painter.fillRect(cellRect, selected ? palette.color(QPalette::Highlight) : FModel->ThumbColor(*picture));
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    // A pen two pixels wide lies half on each side of its path: inset by 1.0, a cell 100 wide gets
    // strokes over 0 to 2 and 98 to 100.
    painter.drawRect(QRectF(left + 1.0, top + 1.0, width - 2.0, height - 2.0));
    painter.setPen(QPen(Qt::gray, 1));
    // An integer rectangle drawn with a one-pixel pen covers one pixel more than its width, so 100
    // - 3 makes the gray frame run from 1 to 98, just inside the outermost white pixel.
    painter.drawRect(QRect(left + 1, top + 1, width - 3, height - 3));

    // The sunken caption box.
    const QRect box = FGeometry.CaptionBox().translated(left, top);
    painter.fillRect(box, palette.color(QPalette::Base));
    painter.setPen(QPen(Qt::gray, 1));
    painter.drawLine(box.topLeft(), box.topRight());
    painter.drawLine(box.topLeft(), box.bottomLeft());
    painter.setPen(QPen(Qt::white, 1));
    painter.drawLine(box.bottomLeft(), box.bottomRight());
    painter.drawLine(box.topRight(), box.bottomRight());

    const QRect textArea = FGeometry.TextArea().translated(left, top);
    const QFont font = ThumbCaptionFont();
    painter.setFont(font);
    painter.setPen(palette.color(QPalette::Text));
    const QString caption = FitThumbCaption(picture->GetDisplayCaption(), QFontMetrics(font), textArea.width());
    painter.save();
    painter.setClipRect(textArea);
    painter.drawText(textArea, Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine, caption);
    painter.restore();

    // The picture, fitted into its area keeping its proportions.
    const ZBitmap *bitmap = FThumbnail ? FThumbnail(row) : nullptr;
    if (!bitmap || bitmap->IsEmpty())
        return;
    const QRect area = FGeometry.PictureRect().translated(left, top);
    QSize size(bitmap->Width(), bitmap->Height());
    // A smaller bitmap keeps its own size unless enlarging is on. In an area of 100 x 100 a bitmap
    // of 400 x 200 becomes 100 x 50 and is centred 25 below the top.
    if (FEnlarge || size.width() > area.width() || size.height() > area.height())
        size.scale(area.size(), Qt::KeepAspectRatio);
    const QRect target(area.left() + (area.width() - size.width()) / 2, area.top() + (area.height() - size.height()) / 2,
                       size.width(), size.height());
    // The bitmap's rows are B,G,R without padding: QImage reads them in place as BGR888.
    const QImage image(bitmap->Bits(), bitmap->Width(), bitmap->Height(), int(bitmap->RowBytes()), QImage::Format_BGR888);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, size != QSize(bitmap->Width(), bitmap->Height()));
    painter.drawImage(target, image);
}

void ZGridLineDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    if (!FGridLines) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    QStyleOptionViewItem plain(option);
    plain.state &= ~QStyle::State_HasFocus;
    QStyledItemDelegate::paint(painter, plain, index);
    // The lines come after the item itself, or its background would cover them. Only the bottom
    // and right edges are drawn, so neighbouring cells share a line.
    painter->save();
    painter->setPen(QPen(QColor(0xC0, 0xC0, 0xC0), 1));
    painter->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
    painter->drawLine(option.rect.topRight(), option.rect.bottomRight());
    painter->restore();
}
