#pragma once
// The picture library's bitmap: 24-bit colour, three bytes per pixel in the order blue, green,
// red, rows top to bottom without padding (a row is exactly Width() * 3 bytes, so
// ScanLine(y + 1) == ScanLine(y) + RowBytes()). A value type: copying copies the pixels.
//
// Every allocation checks the size against MaxImagePixels(), because decoders size their
// bitmap from headers of untrusted files; a refused size throws EImageError (TooLarge).
#include "imaging/ImageError.h"

#include <QtGlobal>
#include <qrgb.h>

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

class QImage;

// Leaves new bytes unwritten where std::allocator would zero them: a decoder writes every row
// anyway, and zeroing a camera picture first costs a tenth of its decode.
template<typename T>
struct ZUninitialisedAllocator : std::allocator<T>
{
    template<typename U>
    struct rebind
    {
        using other = ZUninitialisedAllocator<U>;
    };
    ZUninitialisedAllocator() = default;
    template<typename U>
    ZUninitialisedAllocator(const ZUninitialisedAllocator<U> &) noexcept
    {
    }
    template<typename U>
    void construct(U *place) noexcept
    {
        ::new (static_cast<void *>(place)) U;
    }
    template<typename U, typename... Args>
    void construct(U *place, Args &&...args)
    {
        ::new (static_cast<void *>(place)) U(std::forward<Args>(args)...);
    }
};

// Default cap: large enough for pictures of 200 megapixels.
constexpr qint64 kDefaultMaxImagePixels = 210'000'000;
// The largest width x height any bitmap or decoder accepts.
qint64 MaxImagePixels();
// Values below 1 restore the default.
void SetMaxImagePixels(qint64 pixels);

class ZBitmap
{
public:
    ZBitmap() = default;
    // Black pixels; throws EImageError (TooLarge) for a size beyond the cap.
    ZBitmap(int width, int height);

    int Width() const { return FWidth; }
    int Height() const { return FHeight; }
    bool IsEmpty() const { return FWidth == 0 || FHeight == 0; }
    qsizetype RowBytes() const { return qsizetype(FWidth) * 3; }
    qsizetype SizeInBytes() const { return qsizetype(FPixels.size()); }

    // Re-sizes to width x height of black pixels (0 x 0 frees). A negative size (Corrupt) or one
    // beyond the cap (TooLarge) throws EImageError and leaves the bitmap as it was.
    void Allocate(int width, int height);
    void Clear() { Allocate(0, 0); }
    // As Allocate, but the pixels are left as they happen to be: for writers that fill every
    // row. Keeps the memory it has when that is large enough.
    void AllocateForOverwrite(int width, int height);

    // Row y (0 = top), B,G,R bytes; y must lie in 0..Height()-1.
    uint8_t *ScanLine(int y) { return FPixels.data() + qsizetype(y) * RowBytes(); }
    const uint8_t *ScanLine(int y) const { return FPixels.data() + qsizetype(y) * RowBytes(); }
    uint8_t *Bits() { return FPixels.data(); }
    const uint8_t *Bits() const { return FPixels.data(); }

    // Pixel access by colour, for drawing and tests; coordinates must lie inside.
    QRgb Pixel(int x, int y) const;
    void SetPixel(int x, int y, uint8_t red, uint8_t green, uint8_t blue);
    void SetPixel(int x, int y, QRgb rgb);

    void Fill(uint8_t red, uint8_t green, uint8_t blue);
    void Fill(QRgb rgb);

    // The rectangle of width x height starting at (x, y) as a new bitmap; the part of it that
    // lies outside this bitmap stays black (a stored clipping may not fit a replaced file).
    ZBitmap Copy(int x, int y, int width, int height) const;
    // Copies the whole of source into this bitmap with its top-left corner at (x, y); what
    // falls outside is cut off.
    void Draw(const ZBitmap &source, int x, int y);

    // Bridges to Qt for drawing text and lines: a copy in QImage::Format_RGB888, and a bitmap
    // from any QImage (alpha is dropped, colours converted to 8 bits per channel).
    QImage ToQImage() const;
    static ZBitmap FromQImage(const QImage &image);

    bool operator==(const ZBitmap &other) const;
    bool operator!=(const ZBitmap &other) const { return !(*this == other); }

private:
    int FWidth = 0;
    int FHeight = 0;
    std::vector<uint8_t, ZUninitialisedAllocator<uint8_t>> FPixels;
};

// Throws EImageError (TooLarge) unless width and height are positive and their product stays
// within MaxImagePixels(); decoders call it with the header's size before they allocate.
void CheckImageSize(qint64 width, qint64 height, const QString &fileName);
