/*
 * Holds pictures as tightly packed B, G, R bytes and guards their allocation with one process-wide
 * pixel cap. Sizes other than empty ones pass through CheckImageSize before memory is requested,
 * and std::bad_alloc is turned into an EImageError of kind TooLarge. Width, height and pixel
 * buffer change together, once the allocation has succeeded. Copy is built on Draw, which does the
 * clipping, and the QImage bridges convert between the two row layouts.
 */
#include "imaging/Bitmap.h"

#include <QImage>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <limits>

namespace {

std::atomic<qint64> g_maxImagePixels{kDefaultMaxImagePixels};

} // namespace

// The bare reason is kept beside the joined message so that a caller can rethrow with a file name,
// as SaveBmpFile does.
EImageError::EImageError(ZImageErrorKind kind, const QString &fileName, const QString &reason)
    : std::runtime_error((fileName.isEmpty() ? reason : fileName + QStringLiteral(": ") + reason).toStdString()),
      FKind(kind), FFileName(fileName), FReason(reason)
{
}

namespace {

// A bitmap the memory cannot hold is refused as a picture too large.
[[noreturn]] void ThrowNoMemoryFor(int width, int height)
{
    throw EImageError(ZImageErrorKind::TooLarge, QString(),
                      QStringLiteral("no memory for a bitmap of %1 x %2").arg(width).arg(height));
}

} // namespace

qint64 MaxImagePixels()
{
    return g_maxImagePixels.load();
}

void SetMaxImagePixels(qint64 pixels)
{
    g_maxImagePixels.store(pixels < 1 ? kDefaultMaxImagePixels : pixels);
}

void CheckImageSize(qint64 width, qint64 height, const QString &fileName)
{
    if (width <= 0 || height <= 0)
        throw EImageError(ZImageErrorKind::Corrupt, fileName,
                          QStringLiteral("picture size %1 x %2 is not positive").arg(width).arg(height));
    // Both factors are checked first so the product cannot overflow.
    const qint64 cap = MaxImagePixels();
    // The int limit holds even under a larger cap and keeps the product below 2^62. A size equal
    // to the cap passes: with the default, 21000 x 10000 is accepted and 21001 x 10000 refused.
    if (width > cap || height > cap || width > std::numeric_limits<int>::max() ||
        height > std::numeric_limits<int>::max() || width * height > cap)
        throw EImageError(ZImageErrorKind::TooLarge, fileName,
                          QStringLiteral("picture size %1 x %2 exceeds the limit of %3 pixels")
                              .arg(width)
                              .arg(height)
                              .arg(cap));
}

ZBitmap::ZBitmap(int width, int height)
{
    Allocate(width, height);
}

void ZBitmap::Allocate(int width, int height)
{
    if (width == 0 || height == 0) {
        FWidth = FHeight = 0;
        decltype(FPixels)().swap(FPixels);
        return;
    }
    CheckImageSize(width, height, QString());
    // Filled apart and swapped in last, so a throw leaves the old picture whole. assign writes the
    // zeroes itself, which a plain resize would not do with this allocator.
    decltype(FPixels) pixels;
    try {
        pixels.assign(size_t(width) * size_t(height) * 3, 0);
    } catch (const std::bad_alloc &) {
        ThrowNoMemoryFor(width, height);
    }
    FPixels.swap(pixels);
    FWidth = width;
    FHeight = height;
}

void ZBitmap::AllocateForOverwrite(int width, int height)
{
    if (width == 0 || height == 0) {
        Allocate(0, 0);
        return;
    }
    CheckImageSize(width, height, QString());
    const size_t bytes = size_t(width) * size_t(height) * 3;
    if (FPixels.capacity() >= bytes) {
        FPixels.resize(bytes);
    } else {
        // A fresh vector rather than growth of the old one, which would copy pixels about to be
        // overwritten. The old buffer stays until the swap, so both exist for a moment.
        decltype(FPixels) pixels;
        try {
            pixels.resize(bytes);
        } catch (const std::bad_alloc &) {
            ThrowNoMemoryFor(width, height);
        }
        FPixels.swap(pixels);
    }
    FWidth = width;
    FHeight = height;
}

QRgb ZBitmap::Pixel(int x, int y) const
{
    const uint8_t *p = ScanLine(y) + qsizetype(x) * 3;
    return qRgb(p[2], p[1], p[0]);
}

void ZBitmap::SetPixel(int x, int y, uint8_t red, uint8_t green, uint8_t blue)
{
    uint8_t *p = ScanLine(y) + qsizetype(x) * 3;
    p[0] = blue;
    p[1] = green;
    p[2] = red;
}

void ZBitmap::SetPixel(int x, int y, QRgb rgb)
{
    SetPixel(x, y, uint8_t(qRed(rgb)), uint8_t(qGreen(rgb)), uint8_t(qBlue(rgb)));
}

void ZBitmap::Fill(uint8_t red, uint8_t green, uint8_t blue)
{
    if (IsEmpty())
        return;
    uint8_t *row = ScanLine(0);
    for (int x = 0; x < FWidth; ++x) {
        row[x * 3] = blue;
        row[x * 3 + 1] = green;
        row[x * 3 + 2] = red;
    }
    for (int y = 1; y < FHeight; ++y)
        std::memcpy(ScanLine(y), row, size_t(RowBytes()));
}

void ZBitmap::Fill(QRgb rgb)
{
    Fill(uint8_t(qRed(rgb)), uint8_t(qGreen(rgb)), uint8_t(qBlue(rgb)));
}

ZBitmap ZBitmap::Copy(int x, int y, int width, int height) const
{
    // Negative sizes become 0 and give an empty bitmap.
    ZBitmap result(std::max(width, 0), std::max(height, 0));
    // Drawing this bitmap into the result at (-x, -y) copies exactly the overlap.
    result.Draw(*this, -x, -y);
    return result;
}

void ZBitmap::Draw(const ZBitmap &source, int x, int y)
{
    // Clips in target coordinates, in 64 bits so that x plus the source width cannot overflow.
    // Drawing a source 10 wide at x = -2 into a target 5 wide gives left 0 and right 5; each row
    // then copies 15 bytes starting at source column 0 - (-2) = 2.
    const qint64 left = std::max<qint64>(0, x);
    const qint64 top = std::max<qint64>(0, y);
    const qint64 right = std::min<qint64>(FWidth, qint64(x) + source.Width());
    const qint64 bottom = std::min<qint64>(FHeight, qint64(y) + source.Height());
    if (left >= right || top >= bottom)
        return;
    const size_t bytes = size_t(right - left) * 3;
    for (qint64 row = top; row < bottom; ++row)
        std::memcpy(ScanLine(int(row)) + left * 3, source.ScanLine(int(row - y)) + (left - x) * 3, bytes);
}

QImage ZBitmap::ToQImage() const
{
    QImage image(FWidth, FHeight, QImage::Format_RGB888);
    // Each row is found through scanLine, because QImage pads rows to 4 bytes: at width 5 it steps
    // 16 bytes where ZBitmap steps 15.
    for (int y = 0; y < FHeight; ++y) {
        const uint8_t *from = ScanLine(y);
        uchar *to = image.scanLine(y);
        for (int x = 0; x < FWidth; ++x) {
            to[x * 3] = from[x * 3 + 2];
            to[x * 3 + 1] = from[x * 3 + 1];
            to[x * 3 + 2] = from[x * 3];
        }
    }
    return image;
}

ZBitmap ZBitmap::FromQImage(const QImage &image)
{
    ZBitmap result;
    if (image.isNull())
        return result;
    // Format_BGR888 is our byte order, so the rows copy as they stand.
    const QImage bgr = image.convertToFormat(QImage::Format_BGR888);
    result.Allocate(bgr.width(), bgr.height());
    for (int y = 0; y < result.Height(); ++y)
        std::memcpy(result.ScanLine(y), bgr.constScanLine(y), size_t(result.RowBytes()));
    return result;
}

bool ZBitmap::operator==(const ZBitmap &other) const
{
    // The sizes must be compared too: 2 x 3 and 3 x 2 bitmaps both hold 18 bytes.
    return FWidth == other.FWidth && FHeight == other.FHeight && FPixels == other.FPixels;
}
