#include "OrvenaGraphics.h"

#include "imaging/Resample.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// The grey weights of red, green and blue, in hundredths.
constexpr int kGreyRed = 21;
constexpr int kGreyGreen = 71;
constexpr int kGreyBlue = 8;
constexpr int kGreyDivisor = 100;

uint8_t Clamp8(qint64 value)
{
    return uint8_t(std::clamp<qint64>(value, 0, 255));
}

// The watermark's fitted size: grows from 1 point while the text stays smaller than the
// bitmap both ways; at the first size that reaches either side it steps back one. At 200 points
// it stops without a further test.
int FittedPointSize(QFont font, const QString &text, int width, int height, const QPaintDevice *device)
{
    for (int size = 1; size < 200; ++size) {
        font.setPointSize(size);
        const QFontMetrics metrics(font, device);
        if (metrics.horizontalAdvance(text) >= width || metrics.height() >= height)
            return std::max(1, size - 1);
    }
    return 200;
}

} // namespace

ZExposureTable BrightnessTable(int value)
{
    ZExposureTable table;
    // value x 2.55 in integers: C++ division cuts towards zero as trunc does.
    const int shift = value * 255 / 100;
    for (int i = 0; i < 256; ++i)
        table[size_t(i)] = Clamp8(i + shift);
    return table;
}

ZExposureTable ContrastTable(int contrast)
{
    ZExposureTable table;
    // i -/+ (c x 2.55) x |128 - i| / 256, exactly: the whole term over 25600.
    for (int i = 0; i < 256; ++i) {
        const qint64 spread = qint64(contrast) * 255 * std::abs(128 - i);
        const qint64 numerator = qint64(i) * 25600 + (i < 127 ? -spread : spread);
        table[size_t(i)] = Clamp8(numerator / 25600);
    }
    return table;
}

ZExposureTable GammaTable(int gamma)
{
    // A stored gamma of 0 or below would divide by zero; it means no correction.
    if (gamma <= 0)
        gamma = 100;
    ZExposureTable table;
    table[0] = 0;
    const double exponent = 100.0 / double(gamma);
    for (int i = 1; i < 256; ++i) {
        const double v = std::trunc(255.0 * std::pow(i / 255.0, exponent));
        table[size_t(i)] = uint8_t(std::clamp(v, 0.0, 255.0));
    }
    return table;
}

bool ExposureChangesPixels(int brightness, int red, int green, int blue, int contrast, int gamma)
{
    return brightness != 0 || red != 0 || green != 0 || blue != 0 || contrast != 0 || (gamma > 0 && gamma != 100);
}

void ApplyExposureCorrection(ZBitmap &bitmap, int brightness, int red, int green, int blue, int contrast, int gamma)
{
    if (!ExposureChangesPixels(brightness, red, green, blue, contrast, gamma))
        return;
    if (gamma <= 0)
        gamma = 100;
    // The tables run one after the other on every byte; folded into one table per channel
    // they give the same bytes in a single look-up. Index 0 is blue, 1 green, 2 red.
    ZExposureTable channel[3];
    for (ZExposureTable &t : channel)
        for (int i = 0; i < 256; ++i)
            t[size_t(i)] = uint8_t(i);
    const int own[3] = {blue, green, red};
    for (int c = 0; c < 3; ++c)
        if (own[c] != 0) {
            const ZExposureTable t = BrightnessTable(own[c]);
            for (uint8_t &v : channel[c])
                v = t[v];
        }
    auto chain = [&channel](const ZExposureTable &t) {
        for (ZExposureTable &table : channel)
            for (uint8_t &v : table)
                v = t[v];
    };
    if (brightness != 0)
        chain(BrightnessTable(brightness));
    if (contrast != 0)
        chain(ContrastTable(contrast));
    if (gamma != 100)
        chain(GammaTable(gamma));
    for (int y = 0; y < bitmap.Height(); ++y) {
        uint8_t *p = bitmap.ScanLine(y);
        for (int x = 0; x < bitmap.Width(); ++x, p += 3) {
            p[0] = channel[0][p[0]];
            p[1] = channel[1][p[1]];
            p[2] = channel[2][p[2]];
        }
    }
}

void RotateBitmapRight(ZBitmap &bitmap)
{
    TurnBitmap(bitmap, -90);
}

void RotateBitmapLeft(ZBitmap &bitmap)
{
    TurnBitmap(bitmap, 90);
}

void RotateBitmap180(ZBitmap &bitmap)
{
    TurnBitmap(bitmap, 180);
}

uint8_t GrayscaleValue(uint8_t red, uint8_t green, uint8_t blue)
{
    return uint8_t((kGreyRed * red + kGreyGreen * green + kGreyBlue * blue) / kGreyDivisor);
}

void ConvertToGrayscale(ZBitmap &bitmap)
{
    ConvertBitmapToGrey(bitmap, kGreyRed, kGreyGreen, kGreyBlue, kGreyDivisor);
}

void DrawWatermark(ZBitmap &bitmap, const QString &text, int position, const QFont &font, const QColor &fontColor,
                   bool fitIn, int strength)
{
    if (bitmap.IsEmpty() || text.isEmpty())
        return;
    const int width = bitmap.Width();
    const int height = bitmap.Height();
    // Measured against an image, so sizes in points come out as they are painted.
    const QImage probe(1, 1, QImage::Format_RGB888);
    QFont textFont = font;
    if (fitIn)
        textFont.setPointSize(FittedPointSize(textFont, text, width, height, &probe));
    const QFontMetrics metrics(textFont, &probe);
    const int tw = metrics.horizontalAdvance(text);
    const int th = metrics.height();
    const int w = std::min(tw, width);
    const int h = std::min(th, height);
    if (w <= 0 || h <= 0)
        return;

    int x = 0;
    int y = 0;
    int offset = 0;
    if (position >= 1 && position <= 9) {
        switch ((position - 1) % 3) {
        case 1:
            x = (width - w) / 2;
            offset = (w - tw) / 2;
            break;
        case 2:
            x = width - w;
            offset = w - tw;
            break;
        default:
            break;
        }
        switch ((position - 1) / 3) {
        case 1:
            y = (height - h) / 2;
            break;
        case 2:
            y = height - h;
            break;
        default:
            break;
        }
    }

    QImage strip = bitmap.Copy(x, y, w, h).ToQImage();
    QImage mask(w, h, QImage::Format_RGB888);
    mask.fill(Qt::black);
    {
        QPainter painter(&strip);
        painter.setFont(textFont);
        painter.setPen(fontColor);
        painter.drawText(offset, metrics.ascent(), text);
    }
    {
        QPainter painter(&mask);
        painter.setFont(textFont);
        painter.setPen(Qt::white);
        painter.drawText(offset, metrics.ascent(), text);
    }
    for (int row = 0; row < h; ++row) {
        const uchar *m = mask.constScanLine(row);
        const uchar *s = strip.constScanLine(row); // R,G,B
        uint8_t *t = bitmap.ScanLine(y + row) + qsizetype(x) * 3; // B,G,R
        for (int column = 0; column < w; ++column, m += 3, s += 3, t += 3) {
            if (m[0] == 0 || m[1] == 0 || m[2] == 0)
                continue;
            // trunc(t - strength / 100 x (t - s)), exactly: the whole over 100.
            for (int c = 0; c < 3; ++c) {
                const int target = t[c];
                const int source = s[2 - c];
                t[c] = Clamp8((100 * target - strength * (target - source)) / 100);
            }
        }
    }
}
