#include <QImage>
#include <gtest/gtest.h>

#include "imaging/Bitmap.h"
#include "imaging/Resample.h"

#include <cmath>
#include <numbers>
#include <vector>

namespace {

// Restores the pixel cap a test lowered.
struct ScopedPixelCap
{
    explicit ScopedPixelCap(qint64 pixels) { SetMaxImagePixels(pixels); }
    ~ScopedPixelCap() { SetMaxImagePixels(0); }
};

// 3 x 2 with six different colours, every channel different from the others.
ZBitmap SixPixels()
{
    ZBitmap b(3, 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) {
            const int n = y * 3 + x; // 0..5 = A..F
            b.SetPixel(x, y, uint8_t(10 + n), uint8_t(100 + n), uint8_t(200 + n));
        }
    return b;
}

QRgb SixPixel(int n)
{
    return qRgb(10 + n, 100 + n, 200 + n);
}

// The pixel letters of a bitmap made from SixPixels, row by row ("ABC/DEF").
std::string Letters(const ZBitmap &b)
{
    std::string text;
    for (int y = 0; y < b.Height(); ++y) {
        if (y > 0)
            text += '/';
        for (int x = 0; x < b.Width(); ++x) {
            const int n = qRed(b.Pixel(x, y)) - 10;
            text += (n >= 0 && n < 6 && b.Pixel(x, y) == SixPixel(n)) ? char('A' + n) : '?';
        }
    }
    return text;
}

ZBitmap Row(const std::vector<int> &values)
{
    ZBitmap b(int(values.size()), 1);
    for (int x = 0; x < b.Width(); ++x)
        b.SetPixel(x, 0, uint8_t(values[size_t(x)]), uint8_t(values[size_t(x)]), uint8_t(values[size_t(x)]));
    return b;
}

std::vector<int> Values(const ZBitmap &row)
{
    std::vector<int> values;
    for (int x = 0; x < row.Width(); ++x)
        values.push_back(qGreen(row.Pixel(x, 0)));
    return values;
}

double Lanczos3(double x)
{
    auto sinc = [](double v) { return v == 0.0 ? 1.0 : std::sin(std::numbers::pi * v) / (std::numbers::pi * v); };
    return std::fabs(x) < 3.0 ? sinc(x) * sinc(x / 3.0) : 0.0;
}

// The largest share of negative weights any output sample of an enlargement by `factor` can
// have: a step of height d can ring at most d times this beyond its two levels.
double LanczosRingingShare(int factor)
{
    double worst = 0.0;
    for (int i = 0; i < factor; ++i) {
        const double centre = (i + 0.5) / factor; // within one source pixel
        double sum = 0.0;
        double negative = 0.0;
        for (int j = -4; j <= 4; ++j) {
            const double w = Lanczos3(j + 0.5 - centre);
            sum += w;
            if (w < 0)
                negative -= w;
        }
        worst = std::max(worst, negative / sum);
    }
    return worst;
}

} // namespace

TEST(ImagingBitmap, StoresBlueGreenRedWithoutRowPadding)
{
    ZBitmap b(5, 3);
    EXPECT_EQ(b.RowBytes(), 15);
    EXPECT_EQ(b.ScanLine(1), b.ScanLine(0) + 15);
    EXPECT_EQ(b.Pixel(4, 2), qRgb(0, 0, 0));
    b.SetPixel(1, 2, 10, 20, 30);
    const uint8_t *p = b.ScanLine(2) + 3;
    EXPECT_EQ(p[0], 30); // blue
    EXPECT_EQ(p[1], 20);
    EXPECT_EQ(p[2], 10); // red
    EXPECT_EQ(b.Pixel(1, 2), qRgb(10, 20, 30));
}

TEST(ImagingBitmap, FillCopyAndDraw)
{
    ZBitmap b(4, 4);
    b.Fill(1, 2, 3);
    EXPECT_EQ(b.Pixel(3, 3), qRgb(1, 2, 3));
    b.SetPixel(2, 1, 9, 9, 9);

    // A rectangle reaching past the right and bottom edges: the overlap is copied, the rest black.
    const ZBitmap part = b.Copy(2, 1, 3, 4);
    ASSERT_EQ(part.Width(), 3);
    ASSERT_EQ(part.Height(), 4);
    EXPECT_EQ(part.Pixel(0, 0), qRgb(9, 9, 9));
    EXPECT_EQ(part.Pixel(1, 2), qRgb(1, 2, 3));
    EXPECT_EQ(part.Pixel(2, 0), qRgb(0, 0, 0));
    EXPECT_EQ(part.Pixel(0, 3), qRgb(0, 0, 0));

    ZBitmap target(2, 2);
    target.Draw(part, -1, 0);
    EXPECT_EQ(target.Pixel(0, 0), part.Pixel(1, 0));
    EXPECT_EQ(target.Pixel(1, 1), part.Pixel(2, 1));

    const ZBitmap copy = b;
    EXPECT_EQ(copy, b);
    b.Fill(0, 0, 0);
    EXPECT_NE(copy, b);
}

TEST(ImagingBitmap, QImageBridgeKeepsChannels)
{
    const ZBitmap b = SixPixels();
    const QImage image = b.ToQImage();
    EXPECT_EQ(image.pixel(2, 1), SixPixel(5));
    EXPECT_EQ(ZBitmap::FromQImage(image), b);

    QImage argb(1, 1, QImage::Format_ARGB32);
    argb.setPixel(0, 0, qRgba(12, 34, 56, 255));
    EXPECT_EQ(ZBitmap::FromQImage(argb).Pixel(0, 0), qRgb(12, 34, 56));
}

TEST(ImagingBitmap, AllocationBeyondTheCapThrowsAndKeepsTheBitmap)
{
    const ScopedPixelCap cap(100);
    ZBitmap b(10, 10);
    b.Fill(5, 5, 5);
    try {
        b.Allocate(11, 10);
        FAIL() << "no error";
    } catch (const EImageError &e) {
        EXPECT_EQ(e.Kind(), ZImageErrorKind::TooLarge);
    }
    EXPECT_EQ(b.Width(), 10);
    EXPECT_EQ(b.Pixel(9, 9), qRgb(5, 5, 5));
    EXPECT_THROW(CheckImageSize(0, 5, QString()), EImageError);
    EXPECT_THROW(CheckImageSize(-1, -1, QString()), EImageError);
    // Factors whose product overflows 64 bits must not wrap round into an accepted size.
    EXPECT_THROW(CheckImageSize(qint64(1) << 40, qint64(1) << 40, QString()), EImageError);
    EXPECT_NO_THROW(CheckImageSize(10, 10, QString()));
}

TEST(ImagingBitmap, DefaultCapTakesTwoHundredMegapixels)
{
    SetMaxImagePixels(0);
    EXPECT_EQ(MaxImagePixels(), kDefaultMaxImagePixels);
    EXPECT_NO_THROW(CheckImageSize(16384, 12288, QString())); // 201 MP
    EXPECT_THROW(CheckImageSize(20000, 20000, QString()), EImageError);
}

TEST(ImagingTurn, QuarterTurnsOfThreeByTwo)
{
    struct Case
    {
        const char *Name;
        int Angle;
        const char *Expected;
    };
    const Case cases[] = {
        {"anticlockwise 90", 90, "CF/BE/AD"},
        {"clockwise -90", -90, "DA/EB/FC"},
        {"clockwise as 270", 270, "DA/EB/FC"},
        {"half turn", 180, "FED/CBA"},
        {"half turn -180", -180, "FED/CBA"},
        {"none", 0, "ABC/DEF"},
        {"full turn", 360, "ABC/DEF"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        ZBitmap b = SixPixels();
        TurnBitmap(b, c.Angle);
        EXPECT_EQ(Letters(b), c.Expected);
    }
    ZBitmap b = SixPixels();
    EXPECT_THROW(TurnBitmap(b, 45), std::invalid_argument);
}

TEST(ImagingGrey, WeightedGreyWithIntegerDivision)
{
    ZBitmap b(2, 1);
    b.SetPixel(0, 0, 255, 0, 0);
    b.SetPixel(1, 0, 10, 20, 30);
    ConvertBitmapToGrey(b, 21, 71, 8, 100);
    EXPECT_EQ(b.Pixel(0, 0), qRgb(53, 53, 53));  // 5355 div 100
    EXPECT_EQ(b.Pixel(1, 0), qRgb(18, 18, 18));  // (210 + 1420 + 240) div 100 = 18
    ZBitmap white(1, 1);
    white.Fill(255, 255, 255);
    ConvertBitmapToGrey(white, 30, 30, 50, 100); // weights over 100 percent clamp
    EXPECT_EQ(white.Pixel(0, 0), qRgb(255, 255, 255));
}

TEST(ImagingResample, ConstantStaysConstantWithEveryFilter)
{
    ZBitmap b(7, 5);
    b.Fill(40, 130, 220);
    for (ZResampleFilter filter : {ZResampleFilter::None, ZResampleFilter::Linear, ZResampleFilter::Lanczos3})
        for (const auto &[w, h] : std::vector<std::pair<int, int>>{{3, 2}, {20, 13}, {7, 11}, {1, 1}}) {
            SCOPED_TRACE(testing::Message() << int(filter) << " " << w << "x" << h);
            const ZBitmap r = ResampleBitmap(b, w, h, filter);
            ASSERT_EQ(r.Width(), w);
            ASSERT_EQ(r.Height(), h);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    ASSERT_EQ(r.Pixel(x, y), qRgb(40, 130, 220));
        }
}

TEST(ImagingResample, LanczosStepRingsOnlyWithinItsBound)
{
    const int low = 50;
    const int high = 200;
    const ZBitmap step = Row({low, low, low, low, low, low, high, high, high, high, high, high});
    const int factor = 4;
    const std::vector<int> out = Values(ResampleBitmap(step, step.Width() * factor, 1, ZResampleFilter::Lanczos3));
    const double ringing = (high - low) * LanczosRingingShare(factor) + 1.0; // + rounding
    int lowest = 255;
    int highest = 0;
    int runningMax = 0;
    for (size_t i = 0; i < out.size(); ++i) {
        lowest = std::min(lowest, out[i]);
        highest = std::max(highest, out[i]);
        // Monotone up to the ringing: nothing falls further below an earlier value than two
        // ringing amplitudes (one undershoot after one overshoot).
        EXPECT_GE(out[i] + 2 * ringing, runningMax) << i;
        runningMax = std::max(runningMax, out[i]);
    }
    EXPECT_GE(lowest, low - ringing);
    EXPECT_LE(highest, high + ringing);
    // The windowed sinc does ring, which is what tells it from the linear filter.
    EXPECT_LT(lowest, low);
    EXPECT_GT(highest, high);
    // Far from the edge (beyond three source pixels) the levels are exact.
    EXPECT_EQ(out.front(), low);
    EXPECT_EQ(out.back(), high);
    EXPECT_LT(out[5 * factor], out[7 * factor]);
}

TEST(ImagingResample, LinearStepIsMonotoneWithinTheLevels)
{
    const ZBitmap step = Row({50, 50, 50, 200, 200, 200});
    const std::vector<int> out = Values(ResampleBitmap(step, 24, 1, ZResampleFilter::Linear));
    for (size_t i = 1; i < out.size(); ++i)
        EXPECT_GE(out[i], out[i - 1]) << i;
    EXPECT_EQ(out.front(), 50);
    EXPECT_EQ(out.back(), 200);
    // Bilinear between the centres of source pixels 2 and 3: target pixel 12 lies at 3.125,
    // five eighths of the way from centre 2.5 to 3.5.
    EXPECT_NEAR(out[12], 50 + 150 * 0.625, 1);
}

TEST(ImagingResample, CheckerShrunkToOnePixelAverages)
{
    ZBitmap checker(2, 2);
    checker.SetPixel(0, 0, 255, 0, 255);
    checker.SetPixel(1, 1, 255, 0, 255);
    checker.SetPixel(1, 0, 0, 255, 1);
    checker.SetPixel(0, 1, 0, 255, 1);
    for (ZResampleFilter filter : {ZResampleFilter::Linear, ZResampleFilter::Lanczos3}) {
        SCOPED_TRACE(int(filter));
        const ZBitmap one = ResampleBitmap(checker, 1, 1, filter);
        EXPECT_NEAR(qRed(one.Pixel(0, 0)), 127.5, 0.5);
        EXPECT_NEAR(qGreen(one.Pixel(0, 0)), 127.5, 0.5);
        EXPECT_EQ(qBlue(one.Pixel(0, 0)), 128);
    }
    // Nearest picks one of the pixels, never a mixture.
    const QRgb picked = ResampleBitmap(checker, 1, 1, ZResampleFilter::None).Pixel(0, 0);
    EXPECT_TRUE(picked == qRgb(255, 0, 255) || picked == qRgb(0, 255, 1));
}

TEST(ImagingResample, NearestRepeatsAndDropsWholePixels)
{
    EXPECT_EQ(Values(ResampleBitmap(Row({10, 20, 30}), 6, 1, ZResampleFilter::None)),
              (std::vector<int>{10, 10, 20, 20, 30, 30}));
    EXPECT_EQ(Values(ResampleBitmap(Row({10, 20, 30, 40, 50, 60}), 3, 1, ZResampleFilter::None)),
              (std::vector<int>{20, 40, 60}));
}

TEST(ImagingResample, ShrinkingAveragesOverTheWholeSpan)
{
    // Stripes one pixel wide shrunk by four: a filter that only looked at the nearest two
    // source pixels would give stripes again.
    std::vector<int> stripes;
    for (int i = 0; i < 64; ++i)
        stripes.push_back(i % 2 ? 200 : 0);
    for (ZResampleFilter filter : {ZResampleFilter::Linear, ZResampleFilter::Lanczos3}) {
        SCOPED_TRACE(int(filter));
        const std::vector<int> out = Values(ResampleBitmap(Row(stripes), 16, 1, filter));
        for (size_t i = 2; i + 2 < out.size(); ++i)
            EXPECT_NEAR(out[i], 100, 12) << i;
    }
}

TEST(ImagingResample, SizesAndChannelsOfTwoDimensionalResampling)
{
    ZBitmap b(40, 30);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
            b.SetPixel(x, y, uint8_t(x * 6), uint8_t(y * 8), 77);
    const ZBitmap r = ResampleBitmap(b, 10, 60, ZResampleFilter::Lanczos3);
    ASSERT_EQ(r.Width(), 10);
    ASSERT_EQ(r.Height(), 60);
    // Red follows x only, green y only, blue stays: channels are not mixed up between passes.
    EXPECT_LT(qRed(r.Pixel(2, 30)), qRed(r.Pixel(7, 30)));
    EXPECT_NEAR(qRed(r.Pixel(5, 10)), qRed(r.Pixel(5, 50)), 1);
    EXPECT_LT(qGreen(r.Pixel(5, 10)), qGreen(r.Pixel(5, 50)));
    EXPECT_EQ(qBlue(r.Pixel(3, 3)), 77);
    EXPECT_TRUE(ResampleBitmap(b, 0, 5, ZResampleFilter::Linear).IsEmpty());
    EXPECT_EQ(ResampleBitmap(b, 40, 30, ZResampleFilter::Lanczos3), b);
    ZBitmap inPlace = b;
    ResampleBitmapInPlace(inPlace, 20, 15, ZResampleFilter::Linear);
    EXPECT_EQ(inPlace.Width(), 20);
    EXPECT_EQ(inPlace.Height(), 15);
}
