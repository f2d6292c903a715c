#pragma once
// Reading and writing picture files over the installed libraries: JPEG (libjpeg-turbo), PNG
// (libpng), TIFF (libtiff), JPEG-2000 (OpenJPEG) and camera RAW (LibRaw). Every reader decodes
// into a 24-bit ZBitmap and throws EImageError on any failure; a bitmap passed in is changed
// only when the read succeeded. Files are untrusted: header sizes are checked against
// MaxImagePixels() before anything is allocated.
//
// Most callers go through the format registry (FormatRegistry.h), which picks the reader by
// extension and content; these are the readers it registers and the writers it has none of.
#include "imaging/Bitmap.h"

#include <QByteArray>
#include <QString>

class QImage;

// File types of the format registry (the picture library's numbering; RAW is 20).
enum : int {
    kFileTypeUnknown = 0,
    kFileTypeTiff = 1,
    kFileTypeJpeg = 3,
    kFileTypePng = 8,
    kFileTypeJp2 = 13, // JPEG-2000 in its JP2 box file
    kFileTypeJ2k = 14, // bare JPEG-2000 code stream (.j2k, .j2c, .jpc)
    kFileTypeRaw = 20,
    kFileTypePsd = 10001, // registered by the program itself, not built in
};

class ZRowFeed;

struct ZImageLoadOptions
{
    // JPEG: decode at 1/JpegScale of the full size (1, 2, 4 or 8; other values count as 1).
    int JpegScale = 1;
    // JPEG: when either is above 0 it replaces JpegScale: the smallest of the scales 1/8, 1/4,
    // 1/2 whose decoded size is still at least MinWidth x MinHeight, else full size.
    int MinWidth = 0;
    int MinHeight = 0;
    // Camera RAW: the half-size decode (one pixel per 2 x 2 sensor block, no interpolation).
    bool RawHalfSize = false;
    // JPEG: decodes straight into the caller's bitmap and tells the feed of its rows as they
    // are done, so other threads can work on them meanwhile; after a failure the feed is
    // abandoned and the bitmap's content is undefined. Other readers ignore it.
    ZRowFeed *Feed = nullptr;
};

struct ZImageInfo
{
    int FileType = kFileTypeUnknown;
    // The picture's size as the file states it (for JPEG and RAW the full size, whatever scale
    // was decoded; for RAW turned as the camera's orientation says).
    int Width = 0;
    int Height = 0;
};

// JPEG. Grey, YCbCr, RGB and CMYK/YCCK (Adobe) files; progressive too. A file that ends before
// its picture data is complete counts as corrupt.
ZImageInfo LoadJpegFile(const QString &fileName, ZBitmap &bitmap, const ZImageLoadOptions &options = {});
ZImageInfo DecodeJpeg(const QByteArray &data, ZBitmap &bitmap, const ZImageLoadOptions &options = {});
// The same picture straight into display pixels (DisplayImage.h), without the 24-bit bitmap
// between; the feed is not used. The image is changed only when the read succeeded.
ZImageInfo LoadJpegDisplayImage(const QString &fileName, QImage &image, const ZImageLoadOptions &options = {});
// Header only: the full size, nothing decoded.
ZImageInfo ReadJpegInfo(const QString &fileName);
// Baseline JFIF at quality 1..100 (clamped), 4:2:0 chroma.
QByteArray EncodeJpeg(const ZBitmap &bitmap, int quality);
// The same bytes from a bitmap another thread is still filling: waits for each band of rows.
// An abandoned feed throws EImageError (Write).
QByteArray EncodeJpeg(const ZRowFeed &feed, int quality);
// Written through a temporary file that replaces the target only when complete.
void SaveJpegFile(const ZBitmap &bitmap, const QString &fileName, int quality);

// PNG of every colour type and depth; alpha is dropped, 16-bit channels cut to 8.
ZImageInfo LoadPngFile(const QString &fileName, ZBitmap &bitmap);
ZImageInfo ReadPngInfo(const QString &fileName);
// 8-bit RGB, no interlace; written as SaveJpegFile writes. compressionLevel 0..9 is zlib's
// level; -1 leaves libpng's default.
void SavePngFile(const ZBitmap &bitmap, const QString &fileName, int compressionLevel = -1);

// TIFF through libtiff's RGBA interface: grey, palette, RGB, YCbCr, CMYK, 1 to 16 bits, strips
// and tiles; the first page of a multi-page file.
ZImageInfo LoadTiffFile(const QString &fileName, ZBitmap &bitmap);
ZImageInfo ReadTiffInfo(const QString &fileName);
// Uncompressed 8-bit RGB in strips, written as SaveJpegFile writes.
void SaveTiffFile(const ZBitmap &bitmap, const QString &fileName);

// Windows bitmap, 24 bits bottom-up without compression (BITMAPINFOHEADER), written as
// SaveJpegFile writes. Read back through Qt's reader.
QByteArray EncodeBmp(const ZBitmap &bitmap);
void SaveBmpFile(const ZBitmap &bitmap, const QString &fileName);

// JPEG-2000, JP2 files and bare code streams (told apart by content): grey, RGB and sYCC,
// any precision up to 16 bits, sub-sampled components.
ZImageInfo LoadJp2File(const QString &fileName, ZBitmap &bitmap);
ZImageInfo ReadJp2Info(const QString &fileName);
// Lossless JP2 file (reversible 5/3 wavelet), written as SaveJpegFile writes.
void SaveJp2File(const ZBitmap &bitmap, const QString &fileName);
// The same picture as a bare code stream, without the JP2 boxes.
void SaveJ2kFile(const ZBitmap &bitmap, const QString &fileName);

// The composite picture of a Photoshop file (PSD version 1): bitmap, grey, duotone and
// multichannel (first channel), indexed, RGB and CMYK at 1, 8 or 16 bits, raw or PackBits.
// Lab, PSB and ZIP-compressed data are refused as Unsupported; lengths that run past the file
// as Corrupt, sizes beyond the format's 30000 pixels or the cap as TooLarge.
ZImageInfo LoadPsdFile(const QString &fileName, ZBitmap &bitmap);
ZImageInfo DecodePsd(const QByteArray &data, ZBitmap &bitmap, const QString &fileName = {});
ZImageInfo ReadPsdInfo(const QString &fileName);

// Camera RAW through LibRaw. ReadRawInfo reads the size from the file's metadata without
// unpacking the sensor data; both throw EImageError (Unsupported) for a file LibRaw does not
// take for a RAW file.
ZImageInfo LoadRawFile(const QString &fileName, ZBitmap &bitmap, bool halfSize);
ZImageInfo ReadRawInfo(const QString &fileName);
