/*
 * Shows a bitmap fitted into the widget and lets the mouse draw, resize or move one selection on
 * it. Mouse positions are first turned into picture pixels, so the selection does not depend on
 * the widget's size; painting scales it back through the same fitted rectangle. A press chooses
 * the kind of drag, moves update the selection and the release ends it. The bitmap has to be set
 * before a selection, which is clipped to it.
 */
#include "PictureView.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

// How near the lower right corner, in screen pixels, a press sizes instead of moving.
constexpr int kGripSize = 8;

} // namespace

ZPictureView::ZPictureView(QWidget *parent) : QWidget(parent), FBackground(palette().color(QPalette::Window))
{
    setMinimumSize(64, 64);
    setMouseTracking(false);
}

void ZPictureView::SetBitmap(const ZBitmap &bitmap)
{
    FBitmap = bitmap;
    FImage = FBitmap.ToQImage();
    // The old selection may reach beyond the new picture, so it is clipped again, or cleared when
    // nothing of it is left.
    if (FHasSelection)
        SetSelection(FSelection);
    update();
}

void ZPictureView::SetBackgroundColor(const QColor &color)
{
    FBackground = color;
    update();
}

void ZPictureView::SetSelectionMode(ZSelectionMode mode, double ratio)
{
    FMode = mode;
    // Spanned divides by the ratio, so zero and negative values are replaced by 1.
    FRatio = ratio > 0 ? ratio : 1.0;
    FDrag = dgNone;
}

void ZPictureView::SetSelection(const QRect &rect)
{
    const QRect clipped = rect.intersected(QRect(0, 0, FBitmap.Width(), FBitmap.Height()));
    if (clipped.isEmpty()) {
        ClearSelection();
        return;
    }
    Select(clipped);
}

void ZPictureView::ClearSelection()
{
    // The state is reset before the signal goes out, so a receiver already sees no selection;
    // clearing twice signals once.
    const bool had = FHasSelection;
    FHasSelection = false;
    FSelection = QRect();
    FDrag = dgNone;
    update();
    if (had)
        emit SelectionChanged();
}

void ZPictureView::Select(const QRect &rect)
{
    // An unchanged rectangle ends here, so mouse moves within one picture pixel cause neither a
    // repaint nor a signal.
    if (FHasSelection && rect == FSelection)
        return;
    FHasSelection = true;
    FSelection = rect;
    update();
    emit SelectionChanged();
}

void ZPictureView::SetDropShadow(bool shadow)
{
    FShadow = shadow ? 4 : 0;
    update();
}

QRect ZPictureView::PictureRect() const
{
    if (FBitmap.IsEmpty())
        return QRect();
    // The picture is centred, so the shadow's margin is taken off on both sides. A 400 x 300
    // picture in a 208 x 208 view with a shadow of 4 gets scale 0.5 and lands at (4, 29) with 200
    // x 150.
    const int room = 2 * FShadow;
    const double scale = std::min({1.0, double(std::max(1, width() - room)) / FBitmap.Width(),
                                   double(std::max(1, height() - room)) / FBitmap.Height()});
    const int w = std::max(1, int(std::trunc(FBitmap.Width() * scale)));
    const int h = std::max(1, int(std::trunc(FBitmap.Height() * scale)));
    return QRect((width() - w) / 2, (height() - h) / 2, w, h);
}

QPoint ZPictureView::PicturePoint(const QPoint &viewPoint) const
{
    const QRect area = PictureRect();
    if (area.isEmpty())
        return {};
    const int x = int(std::floor(double(viewPoint.x() - area.left()) * FBitmap.Width() / area.width()));
    const int y = int(std::floor(double(viewPoint.y() - area.top()) * FBitmap.Height() / area.height()));
    // Points beside the picture are pulled to its nearest edge pixel, so a drag may leave the
    // picture and still select up to its border.
    return {std::clamp(x, 0, FBitmap.Width() - 1), std::clamp(y, 0, FBitmap.Height() - 1)};
}

QRect ZPictureView::Spanned(const QPoint &anchor, const QPoint &point) const
{
    // QRect::normalized() is one pixel off for corners given right to left.
    if (FMode != smAspect)
        return QRect(QPoint(std::min(anchor.x(), point.x()), std::min(anchor.y(), point.y())),
                     QPoint(std::max(anchor.x(), point.x()), std::max(anchor.y(), point.y())));
    const bool right = point.x() >= anchor.x();
    const bool down = point.y() >= anchor.y();
    // The room counts the anchor pixel itself, from there to the picture's edge in the drag
    // direction.
    const int roomX = right ? FBitmap.Width() - anchor.x() : anchor.x() + 1;
    const int roomY = down ? FBitmap.Height() - anchor.y() : anchor.y() + 1;
    int w = std::abs(point.x() - anchor.x()) + 1;
    // The width leads and the height follows. With ratio 0.75 a width of 40 gives a height of 30;
    // if only 20 rows are left, the height becomes 20 and the width 27.
    int h = std::max(1, int(std::lround(w * FRatio)));
    if (h > roomY) {
        h = roomY;
        w = std::max(1, int(std::lround(h / FRatio)));
    }
    w = std::min(w, roomX);
    const int left = right ? anchor.x() : anchor.x() - w + 1;
    const int top = down ? anchor.y() : anchor.y() - h + 1;
    return QRect(left, top, w, h);
}

void ZPictureView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || FMode == smNone || FBitmap.IsEmpty())
        return;
    const QPoint point = PicturePoint(event->position().toPoint());
    if (FMode == smFixed) {
        // With a fixed size a press anywhere starts the move, and the grip keeps the distance from
        // the press to the selection's corner.
        if (FHasSelection) {
            FDrag = dgMove;
            FGrip = point - FSelection.topLeft();
        }
        return;
    }
    if (FHasSelection && FSelection.contains(point)) {
        const QRect area = PictureRect();
        const double scale = double(area.width()) / FBitmap.Width();
        // The corner is compared in view pixels, so the grip stays equally large at any scale. The
        // + 1 is needed because right() and bottom() are inclusive.
        const QPoint corner(area.left() + int((FSelection.right() + 1) * scale),
                            area.top() + int((FSelection.bottom() + 1) * scale));
        if ((corner - event->position().toPoint()).manhattanLength() <= kGripSize) {
            FDrag = dgDraw;
            // Sizing is drawing again from the top left corner, so it follows the same ratio rule.
            FAnchor = FSelection.topLeft();
        } else {
            FDrag = dgMove;
            FGrip = point - FSelection.topLeft();
        }
        return;
    }
    FDrag = dgDraw;
    FAnchor = point;
    Select(Spanned(FAnchor, point));
}

void ZPictureView::mouseMoveEvent(QMouseEvent *event)
{
    if (FDrag == dgNone)
        return;
    const QPoint point = PicturePoint(event->position().toPoint());
    if (FDrag == dgDraw) {
        Select(Spanned(FAnchor, point));
        return;
    }
    const QPoint corner = point - FGrip;
    // The selection stops at the picture's edge with its size kept: 100 pixels wide in a 400 pixel
    // picture, its left stays within 0 to 300. It must never be larger than the picture, or the
    // clamp's bounds would cross.
    const int left = std::clamp(corner.x(), 0, FBitmap.Width() - FSelection.width());
    const int top = std::clamp(corner.y(), 0, FBitmap.Height() - FSelection.height());
    Select(QRect(QPoint(left, top), FSelection.size()));
}

void ZPictureView::mouseReleaseEvent(QMouseEvent *)
{
    FDrag = dgNone;
}

void ZPictureView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), FBackground);
    const QRect area = PictureRect();
    if (area.isEmpty())
        return;
    if (FShadow > 0)
        painter.fillRect(area.translated(FShadow, FShadow), QColor(0, 0, 0, 90));
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(area, FImage);
    if (!FHasSelection)
        return;
    const double sx = double(area.width()) / FBitmap.Width();
    const double sy = double(area.height()) / FBitmap.Height();
    const QRectF frame(area.left() + FSelection.left() * sx, area.top() + FSelection.top() * sy,
                       FSelection.width() * sx, FSelection.height() * sy);
    // Outside the selection the picture is dimmed, so the part that stays shows at a glance.
    QPainterPath outside;
    // Under the path's default odd-even fill the inner rectangle becomes a hole, so only the
    // surroundings are dimmed.
    outside.addRect(QRectF(area));
    outside.addRect(frame);
    painter.fillPath(outside, QColor(0, 0, 0, 110));
    painter.setPen(QPen(Qt::white, 1, Qt::DashLine));
    // One pixel less each way keeps the pen's line within the frame.
    painter.drawRect(frame.adjusted(0, 0, -1, -1));
    painter.fillRect(QRectF(frame.right() - 5, frame.bottom() - 5, 5, 5), Qt::white);
}
