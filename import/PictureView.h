#pragma once
// The picture view of the small picture dialogs: a bitmap shrunk to fit (never enlarged) and
// centred on a background colour, with at most one rectangular selection in picture pixels that
// the user draws, sizes at its lower right corner and moves.
#include "imaging/Bitmap.h"

#include <QColor>
#include <QImage>
#include <QRect>
#include <QWidget>

class ZPictureView : public QWidget
{
    Q_OBJECT
public:
    // How the user may change the selection.
    enum ZSelectionMode { smNone, smFree, smAspect, smFixed };

    explicit ZPictureView(QWidget *parent = nullptr);

    void SetBitmap(const ZBitmap &bitmap);
    const ZBitmap &Bitmap() const { return FBitmap; }
    int PictureWidth() const { return FBitmap.Width(); }
    int PictureHeight() const { return FBitmap.Height(); }

    void SetBackgroundColor(const QColor &color);
    // A shadow below and right of the picture, in a margin the fitted picture leaves for it.
    void SetDropShadow(bool shadow);
    bool DropShadow() const { return FShadow > 0; }

    // smAspect keeps height / width at ratio; smFixed keeps the size and only moves.
    void SetSelectionMode(ZSelectionMode mode, double ratio = 1.0);
    ZSelectionMode SelectionMode() const { return FMode; }

    // Corners in picture pixels, both inclusive, from (0, 0).
    bool HasSelection() const { return FHasSelection; }
    QRect Selection() const { return FSelection; }
    // Limited to the picture; a rectangle that keeps no pixel of it selects nothing.
    void SetSelection(const QRect &rect);
    void ClearSelection();

    // Where the picture is drawn, in the view's coordinates, and the picture pixel under a point.
    QRect PictureRect() const;
    QPoint PicturePoint(const QPoint &viewPoint) const;

signals:
    void SelectionChanged();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    enum ZDrag { dgNone, dgDraw, dgMove };
    // The selection from the anchor to the point, under the mode's rule.
    QRect Spanned(const QPoint &anchor, const QPoint &point) const;
    void Select(const QRect &rect);

    ZBitmap FBitmap;
    QImage FImage;
    QColor FBackground;
    int FShadow = 0;
    ZSelectionMode FMode = smNone;
    double FRatio = 1.0;
    bool FHasSelection = false;
    QRect FSelection;
    ZDrag FDrag = dgNone;
    QPoint FAnchor;
    QPoint FGrip; // the picture point where a move began, relative to the selection's corner
};
