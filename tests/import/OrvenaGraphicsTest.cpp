/*
 * Checks exposure correction, greyscale conversion, turns and text watermarks on small bitmaps in
 * memory. The exposure tests first pin single table entries, then show that
 * ApplyExposureCorrection sends each pixel through the tables in a fixed order. Turns are judged
 * by naming six distinct pixels with letters and comparing the resulting text. Watermarks are
 * judged by solid glyph pixels and by the rectangle of changed pixels, since exact glyph shapes
 * depend on the font.
 */
#include <QFont>
#include <QRect>
#include <gtest/gtest.h>

#include "OrvenaGraphics.h"

#include <cmath>

namespace {

// 256 x 1 with channel values i (blue), i (green), i (red): one look-up per table entry.
ZBitmap Ramp()
{
    ZBitmap b(256, 1);
    for (int i = 0; i < 256; ++i)
        b.SetPixel(i, 0, uint8_t(i), uint8_t(i), uint8_t(i));
    return b;
}

int RedAt(const ZBitmap &b, int i)
{
    return qRed(b.Pixel(i, 0));
}

// Pixel n, counted row by row, is (10 + n, 100 + n, 200 + n). The three ranges do not overlap, so
// swapped channels are noticed as well as misplaced pixels: pixel 4 lies at (1, 1) and is (14,
// 104, 204).
ZBitmap SixPixels()
{
    ZBitmap b(3, 2);
    for (int n = 0; n < 6; ++n)
        b.SetPixel(n % 3, n / 3, uint8_t(10 + n), uint8_t(100 + n), uint8_t(200 + n));
    return b;
}

// Takes the number n from the red value and then compares the whole pixel, so a pixel with one
// wrong channel becomes '?'. Rows are parted by '/': the untouched picture reads "ABC/DEF".
std::string Letters(const ZBitmap &b)
{
    std::string text;
    for (int y = 0; y < b.Height(); ++y) {
        if (y > 0)
            text += '/';
        for (int x = 0; x < b.Width(); ++x) {
            const int n = qRed(b.Pixel(x, y)) - 10;
            const bool ok = n >= 0 && n < 6 && b.Pixel(x, y) == qRgb(10 + n, 100 + n, 200 + n);
            text += ok ? char('A' + n) : '?';
        }
    }
    return text;
}

// The channels step by different amounts in x and y, so a shifted pixel or swapped channel changes
// the picture: (1, 0) is (37, 13, 1) and (0, 1) is (11, 71, 5).
ZBitmap Noise(int width, int height)
{
    ZBitmap b(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            b.SetPixel(x, y, uint8_t((x * 37 + y * 11) % 256), uint8_t((x * 13 + y * 71) % 256), uint8_t((x + y * 5) % 256));
    return b;
}

} // namespace

TEST(ExposureCorrection, NeutralValuesLeaveEveryByte)
{
    ZBitmap b = Noise(17, 9);
    const ZBitmap before = b;
    // Neutral is 0 for brightness, red, green, blue and contrast, but 100 for gamma, the last
    // argument.
    ApplyExposureCorrection(b, 0, 0, 0, 0, 0, 100);
    EXPECT_EQ(b, before);
}

TEST(ExposureCorrection, TableValues)
{
    struct Case
    {
        const char *Name;
        ZExposureTable Table;
        int Index;
        int Expected;
    };
    // Brightness adds trunc(value x 2.55) and clamps: 50 adds 127, and 200 + 127 = 327 becomes
    // 255. Gamma is 255 x (v / 255) ^ (100 / gamma): at 200, 64 gives 127.7, cut to 127. Contrast
    // moves values away from the middle in proportion to their distance from it, or towards it
    // when negative: at 50, 100 loses 127.5 x 28 / 256 = 13.9 and ends at 86. Fractions are cut
    // off, not rounded.
    const Case cases[] = {
        {"brightness 100 lifts 0 to trunc(255)", BrightnessTable(100), 0, 255},
        {"brightness -100 takes 255 to 0", BrightnessTable(-100), 255, 0},
        {"brightness 10 adds trunc(25.5)", BrightnessTable(10), 100, 125},
        {"brightness -10 subtracts trunc(25.5)", BrightnessTable(-10), 100, 75},
        {"brightness 1 adds trunc(2.55)", BrightnessTable(1), 7, 9},
        {"brightness clamps above", BrightnessTable(50), 200, 255},
        {"gamma 200 maps 64 to 127", GammaTable(200), 64, 127},
        {"gamma keeps 0", GammaTable(200), 0, 0},
        {"gamma keeps 255", GammaTable(37), 255, 255},
        {"gamma 50 darkens 128", GammaTable(50), 128, int(std::trunc(255 * std::pow(128 / 255.0, 2.0)))},
        {"contrast 100 keeps 0", ContrastTable(100), 0, 0},
        {"contrast 100 keeps 127", ContrastTable(100), 127, 127},
        {"contrast 100 keeps 128", ContrastTable(100), 128, 128},
        {"contrast 100 keeps 255", ContrastTable(100), 255, 255},
        {"contrast 100 takes 64 to 0", ContrastTable(100), 64, 0},
        {"contrast 100 takes 192 to 255", ContrastTable(100), 192, 255},
        // 126 lies below the split: 126 - 255 x 2 / 256 = 124.0078
        {"contrast 100 at 126", ContrastTable(100), 126, 124},
        {"contrast 50 at 100", ContrastTable(50), 100, int(std::trunc(100 - 127.5 * 28 / 256))},
        {"contrast -100 pulls 0 to the middle", ContrastTable(-100), 0, int(std::trunc(255.0 * 128 / 256))},
        {"contrast -100 pulls 255 down", ContrastTable(-100), 255, int(std::trunc(255 - 255.0 * 127 / 256))},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(c.Table[size_t(c.Index)], c.Expected);
    }
}

TEST(ExposureCorrection, ChannelTablesHitTheirOwnBytes)
{
    // Byte order blue, green, red: the red value must move the third byte only.
    struct Case
    {
        const char *Name;
        int Red, Green, Blue;
        QRgb Expected;
    };
    // A setting of 20 shifts by trunc(51.0) = 51, hence 151, and -20 leads to 49. The other two
    // channels must stay at 100.
    const Case cases[] = {
        {"red", 20, 0, 0, qRgb(100 + 51, 100, 100)},
        {"green", 0, 20, 0, qRgb(100, 151, 100)},
        {"blue", 0, 0, -20, qRgb(100, 100, 49)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        ZBitmap b(2, 2);
        b.Fill(100, 100, 100);
        ApplyExposureCorrection(b, 0, c.Red, c.Green, c.Blue, 0, 100);
        // The last of the four pixels is read, so a correction that stopped after the first row or
        // column would fail.
        EXPECT_EQ(b.Pixel(1, 1), c.Expected);
    }
}

TEST(ExposureCorrection, TablesRunInTheirOrder)
{
    // Red, then brightness, then contrast, then gamma, each on the result of the one before.
    ZBitmap b = Ramp();
    // In argument order: brightness -10, red 30, green 0, blue 0, contrast 40, gamma 150. This is
    // not the order in which the tables run.
    ApplyExposureCorrection(b, -10, 30, 0, 0, 40, 150);
    const ZExposureTable red = BrightnessTable(30);
    const ZExposureTable brightness = BrightnessTable(-10);
    const ZExposureTable contrast = ContrastTable(40);
    const ZExposureTable gamma = GammaTable(150);
    for (int i = 0; i < 256; ++i) {
        // The innermost table runs first. For i = 100, red adds 76 and gives 176, brightness takes
        // off 25 and gives 151, and contrast and gamma work on that. ASSERT stops at the first
        // wrong entry instead of reporting up to 256.
        ASSERT_EQ(RedAt(b, i), gamma[contrast[brightness[red[size_t(i)]]]]) << i;
        // Green has a setting of 0, so its chain starts at brightness; a red shift leaking into it
        // would show here.
        ASSERT_EQ(qGreen(b.Pixel(i, 0)), gamma[contrast[brightness[size_t(i)]]]) << i;
    }
    // Another order gives other bytes somewhere, so the assertion above does tell.
    bool differs = false;
    // Only contrast and gamma change places in this comparison, and one differing entry is enough.
    for (int i = 0; i < 256; ++i)
        differs |= gamma[contrast[brightness[red[size_t(i)]]]] != contrast[gamma[brightness[red[size_t(i)]]]];
    EXPECT_TRUE(differs);
}

TEST(Grayscale, FormulaAndBitmap)
{
    EXPECT_EQ(GrayscaleValue(255, 0, 0), 53);   // 5355 div 100
    EXPECT_EQ(GrayscaleValue(0, 255, 0), 181);  // 18105 div 100
    EXPECT_EQ(GrayscaleValue(0, 0, 255), 20);   // 2040 div 100
    // The weights 21, 71 and 8 add up to 100, so white stays 255 and no sum can overflow a byte.
    EXPECT_EQ(GrayscaleValue(255, 255, 255), 255);
    EXPECT_EQ(GrayscaleValue(10, 20, 30), 18);  // 1870 div 100

    ZBitmap b = SixPixels();
    ConvertToGrayscale(b);
    for (int n = 0; n < 6; ++n) {
        // The first pixel gives (210 + 7100 + 1600) div 100 = 89, written to all three channels.
        const int g = GrayscaleValue(uint8_t(10 + n), uint8_t(100 + n), uint8_t(200 + n));
        EXPECT_EQ(b.Pixel(n % 3, n / 3), qRgb(g, g, g)) << n;
    }
}

TEST(Rotation, NamedTurnsOfThreeByTwo)
{
    struct Case
    {
        const char *Name;
        // The turns work in place, and the quarter turns also exchange width and height: 3 x 2
        // becomes 2 x 3, which Letters shows as three rows of two. Turning right puts the left
        // column, read upwards, in the first row: "DA".
        void (*Turn)(ZBitmap &);
        const char *Expected;
    };
    const Case cases[] = {
        {"right: a quarter clockwise", RotateBitmapRight, "DA/EB/FC"},
        {"left: a quarter anticlockwise", RotateBitmapLeft, "CF/BE/AD"},
        {"half", RotateBitmap180, "FED/CBA"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        ZBitmap b = SixPixels();
        c.Turn(b);
        EXPECT_EQ(Letters(b), c.Expected);
    }
    // A quarter turn each way must cancel out, in size as well as in content.
    ZBitmap b = SixPixels();
    RotateBitmapRight(b);
    RotateBitmapLeft(b);
    EXPECT_EQ(Letters(b), "ABC/DEF");
}

class Watermark : public testing::Test
{
protected:
    // Qt substitutes another family when this one is not installed, so the tests below allow wide
    // margins instead of exact glyph positions.
    QFont Font(int points) const
    {
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPointSize(points);
        font.setBold(true);
        return font;
    }

    // The columns and rows in which any pixel differs from the background colour.
    static QRect Changed(const ZBitmap &b, QRgb background)
    {
        // A default QRect is null, and uniting it with a pixel gives just that pixel. It stays
        // empty when nothing differs, which callers check before they use its edges.
        QRect r;
        for (int y = 0; y < b.Height(); ++y)
            for (int x = 0; x < b.Width(); ++x)
                if (b.Pixel(x, y) != background)
                    r = r.united(QRect(x, y, 1, 1));
        return r;
    }
};

TEST_F(Watermark, StrengthZeroChangesNothing)
{
    ZBitmap b = Noise(120, 40);
    const ZBitmap before = b;
    DrawWatermark(b, QStringLiteral("Copyright"), 5, Font(12), Qt::white, false, 0);
    EXPECT_EQ(b, before);
}

TEST_F(Watermark, FullStrengthWritesTheFontColour)
{
    ZBitmap b(200, 60);
    b.Fill(0, 0, 0);
    // Position 1 is the top left, and the last argument is the strength in per cent. At 100 the
    // blend leaves nothing of the background under solid glyph pixels.
    DrawWatermark(b, QStringLiteral("MMMM"), 1, Font(20), QColor(255, 200, 100), false, 100);
    // Where the glyphs are solid the pixel is exactly the font colour.
    bool solid = false;
    for (int y = 0; y < 60 && !solid; ++y)
        for (int x = 0; x < 200 && !solid; ++x)
            solid = b.Pixel(x, y) == qRgb(255, 200, 100);
    EXPECT_TRUE(solid);
    const QRect changed = Changed(b, qRgb(0, 0, 0));
    ASSERT_FALSE(changed.isEmpty());
    EXPECT_LT(changed.left(), 20); // top left
    EXPECT_LT(changed.top(), 20);
}

TEST_F(Watermark, HalfStrengthBlendsByTheFormula)
{
    ZBitmap b(200, 60);
    b.Fill(100, 100, 100);
    // The odd 201 and the 255 both end on a half, 150.5 and 177.5, so rounding instead of cutting
    // would miss the expected colour.
    DrawWatermark(b, QStringLiteral("MMMM"), 5, Font(20), QColor(201, 0, 255), false, 50);
    // trunc(t - 0.5 (t - s)) on solid glyph pixels: 100 - (100 - 201) / 2 = 150.5 -> 150,
    // 100 - 50 = 50, 100 + 77.5 = 177.5 -> 177.
    bool found = false;
    for (int y = 0; y < 60 && !found; ++y)
        for (int x = 0; x < 200 && !found; ++x)
            found = b.Pixel(x, y) == qRgb(150, 50, 177);
    EXPECT_TRUE(found);
    const QRect changed = Changed(b, qRgb(100, 100, 100));
    ASSERT_FALSE(changed.isEmpty());
    // Centred: about as much room on the left as on the right.
    EXPECT_NEAR(changed.left(), 200 - 1 - changed.right(), 12);
}

TEST_F(Watermark, WideTextAtTopRightShowsItsRightEndFlush)
{
    ZBitmap b(60, 40);
    b.Fill(0, 0, 0);
    DrawWatermark(b, QStringLiteral("A long copyright line IIII"), 3, Font(14), Qt::white, false, 100);
    const QRect changed = Changed(b, qRgb(0, 0, 0));
    ASSERT_FALSE(changed.isEmpty());
    EXPECT_GE(changed.right(), 55); // the last "I"s reach the right edge
    EXPECT_EQ(changed.left(), 0);   // the text is cut at the left, it fills the width
    EXPECT_LT(changed.top(), 10);
}

TEST_F(Watermark, FitInGrowsTheTextToTheBitmap)
{
    ZBitmap small(300, 100);
    small.Fill(0, 0, 0);
    // Copied while still black, so both texts start from the same background.
    ZBitmap fitted = small;
    DrawWatermark(small, QStringLiteral("Orvena"), 5, Font(4), Qt::white, false, 100);
    DrawWatermark(fitted, QStringLiteral("Orvena"), 5, Font(4), Qt::white, true, 100);
    const QRect a = Changed(small, qRgb(0, 0, 0));
    const QRect b = Changed(fitted, qRgb(0, 0, 0));
    ASSERT_FALSE(b.isEmpty());
    EXPECT_GT(b.width(), 3 * a.width());
    EXPECT_LE(b.width(), 300);
    EXPECT_GT(b.width(), 200); // nearly the bitmap's width
}

TEST_F(Watermark, PositionsOfTheGrid)
{
    // Positions 1 to 9 run row by row from the top left. The rows with 0 and 12 show that numbers
    // outside the grid fall back to the top left.
    struct Case
    {
        int Position;
        bool Left, Right, Top, Bottom;
    };
    const Case cases[] = {
        {1, true, false, true, false},  {3, false, true, true, false}, {7, true, false, false, true},
        {9, false, true, false, true},  {0, true, false, true, false}, {12, true, false, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Position);
        ZBitmap b(400, 200);
        b.Fill(0, 0, 0);
        DrawWatermark(b, QStringLiteral("MM"), c.Position, Font(12), Qt::white, false, 100);
        const QRect r = Changed(b, qRgb(0, 0, 0));
        ASSERT_FALSE(r.isEmpty());
        // Each flag is compared for true and false alike, so a text at the left must also stay
        // clear of the right quarter: with 400 x 200 pixels the limits are 100 and 300 across, 50
        // and 150 down.
        EXPECT_EQ(r.left() < 100, c.Left);
        EXPECT_EQ(r.right() > 300, c.Right);
        EXPECT_EQ(r.top() < 50, c.Top);
        EXPECT_EQ(r.bottom() > 150, c.Bottom);
    }
}
