// The selection of the picture view under the mouse: drawn freely, kept to a proportion, moved
// at a fixed size, and always inside the picture.
#include <gtest/gtest.h>

#include "PictureView.h"

#include <QTest>

namespace {

// A 400 x 300 picture shown at its own size, so view and picture pixels are offset only.
struct ZShownView
{
    ZShownView()
    {
        View.resize(400, 300);
        View.SetBitmap(ZBitmap(400, 300));
    }
    QPoint At(int x, int y) const { return View.PictureRect().topLeft() + QPoint(x, y); }
    void Drag(QPoint from, QPoint to)
    {
        QTest::mousePress(&View, Qt::LeftButton, Qt::NoModifier, At(from.x(), from.y()));
        QTest::mouseMove(&View, At(to.x(), to.y()));
        QTest::mouseRelease(&View, Qt::LeftButton, Qt::NoModifier, At(to.x(), to.y()));
    }
    ZPictureView View;
};

} // namespace

TEST(PictureView, DraggingFollowsTheSelectionModes)
{
    struct Case
    {
        const char *Name;
        ZPictureView::ZSelectionMode Mode;
        double Ratio;
        QRect Before; // empty: no selection before the drag
        QPoint From, To;
        QRect After;
    };
    const Case cases[] = {
        {"free, drawn up and left", ZPictureView::smFree, 1, QRect(), {100, 100}, {49, 79}, QRect(QPoint(49, 79), QPoint(100, 100))},
        {"free, beyond the edge stops at it", ZPictureView::smFree, 1, QRect(), {350, 250}, {399, 299}, QRect(QPoint(350, 250), QPoint(399, 299))},
        {"proportion 1 : 2", ZPictureView::smAspect, 0.5, QRect(), {10, 10}, {109, 30}, QRect(10, 10, 100, 50)},
        {"proportion limited by the lower edge", ZPictureView::smAspect, 1, QRect(), {0, 250}, {200, 260}, QRect(0, 250, 50, 50)},
        {"free, moved from inside", ZPictureView::smFree, 1, QRect(20, 20, 40, 40), {30, 30}, {130, 60}, QRect(120, 50, 40, 40)},
        {"fixed, moved and kept inside", ZPictureView::smFixed, 1, QRect(0, 0, 100, 80), {50, 40}, {399, 299}, QRect(300, 220, 100, 80)},
        {"fixed without selection draws none", ZPictureView::smFixed, 1, QRect(), {10, 10}, {50, 50}, QRect()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        ZShownView shown;
        shown.View.SetSelectionMode(c.Mode, c.Ratio);
        if (!c.Before.isEmpty())
            shown.View.SetSelection(c.Before);
        shown.Drag(c.From, c.To);
        EXPECT_EQ(shown.View.HasSelection(), !c.After.isEmpty());
        if (!c.After.isEmpty()) {
            EXPECT_EQ(shown.View.Selection(), c.After);
        }
    }
}

TEST(PictureView, LargePicturesAreShrunkAndSelectionsLimitedToThePicture)
{
    ZPictureView view;
    view.resize(200, 200);
    view.SetBitmap(ZBitmap(800, 400));
    // Shrunk to the width, never enlarged, centred.
    EXPECT_EQ(view.PictureRect(), QRect(0, 50, 200, 100));
    view.SetBitmap(ZBitmap(50, 40));
    EXPECT_EQ(view.PictureRect(), QRect(75, 80, 50, 40));

    view.SetSelection(QRect(QPoint(0, 0), QPoint(1000000, 1000000)));
    EXPECT_EQ(view.Selection(), QRect(0, 0, 50, 40));
    view.SetSelection(QRect(60, 60, 10, 10));
    EXPECT_FALSE(view.HasSelection());
}

// The export's picture window frames its picture with a shadow: the shrunk picture leaves the
// shadow's room inside the view, and the shadow is drawn beside it, not over it.
TEST(PictureView, ADropShadowTakesItsRoomBesideTheShrunkPicture)
{
    ZPictureView view;
    view.resize(300, 200);
    view.SetBackgroundColor(Qt::white);
    ZBitmap white(600, 400);
    white.Fill(qRgb(255, 255, 255));
    view.SetBitmap(white);
    EXPECT_EQ(view.PictureRect(), QRect(0, 0, 300, 200)) << "without the shadow the whole view";
    view.SetDropShadow(true);
    const QRect area = view.PictureRect();
    EXPECT_EQ(area, QRect(6, 4, 288, 192));
    const QImage shown = view.grab().toImage();
    const QPoint shadow = area.bottomRight() + QPoint(2, 2);
    EXPECT_LT(qGray(shown.pixel(shadow)), 230) << "the shadow darkens the margin below right";
    EXPECT_EQ(qGray(shown.pixel(area.center())), 255) << "the picture stays as it is";
    EXPECT_EQ(qGray(shown.pixel(QPoint(1, 1))), 255) << "nothing above left";
}
