#pragma once
// The cells of the browser's thumbnail grid: background by selection or quality, the frames, the
// caption box and the picture, in the geometry every cell shares.
#include <QFontMetrics>
#include <QRect>
#include <QSize>
#include <QStyledItemDelegate>

#include <functional>

class ZBitmap;
class ZBrowserModel;

// Margins of a cell around the picture area and the caption box below it.
struct ZThumbGeometry
{
    static constexpr int MarginLeft = 7;
    static constexpr int MarginRight = 7;
    static constexpr int MarginTop = 7;
    static constexpr int CaptionGap = 5;
    static constexpr int CaptionHeight = 16;
    static constexpr int MarginBottom = 5;

    int PictureWidth = 120;
    int PictureHeight = 120;

    QSize CellSize() const
    {
        return {MarginLeft + PictureWidth + MarginRight,
                MarginTop + PictureHeight + CaptionGap + CaptionHeight + MarginBottom};
    }
    // Relative to the cell's top-left corner.
    QRect PictureRect() const { return {MarginLeft, MarginTop, PictureWidth, PictureHeight}; }
    QRect CaptionBox() const
    {
        const QSize cell = CellSize();
        return {MarginLeft, cell.height() - MarginBottom - CaptionHeight, cell.width() - MarginLeft - MarginRight,
                CaptionHeight};
    }
    // The caption box inset by 2 at left, right and top.
    QRect TextArea() const { return CaptionBox().adjusted(2, 2, -2, 0); }
};

// The caption as it fits the width: whole when it fits, else shortened one character at a time
// until it fits with "..." appended.
QString FitThumbCaption(const QString &caption, const QFontMetrics &metrics, int width);

// The caption's font: "MS Sans Serif", 8 points.
QFont ThumbCaptionFont();

class ZThumbDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    // thumbnail: the bitmap of a row, none when there is none; asked only for cells painted.
    ZThumbDelegate(ZBrowserModel *model, std::function<const ZBitmap *(int row)> thumbnail, QObject *parent = nullptr);

    void SetGeometry(const ZThumbGeometry &geometry) { FGeometry = geometry; }
    const ZThumbGeometry &Geometry() const { return FGeometry; }
    // Small pictures are drawn enlarged to the picture area.
    void SetEnlarge(bool enlarge) { FEnlarge = enlarge; }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // One cell at the painter's origin offset by cellRect, for the view and for tests.
    void PaintCell(QPainter &painter, const QRect &cellRect, int row, bool selected, const QPalette &palette) const;

private:
    ZBrowserModel *FModel;
    std::function<const ZBitmap *(int row)> FThumbnail;
    ZThumbGeometry FGeometry;
    bool FEnlarge = false;
};

// The list's cells with grid lines and without the focus frame, when Browser\GridLines is set.
class ZGridLineDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void SetGridLines(bool on) { FGridLines = on; }
    bool GridLines() const { return FGridLines; }
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    bool FGridLines = false;
};
