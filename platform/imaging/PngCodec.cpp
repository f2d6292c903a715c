/*
 * Reads PNG files into a bitmap of three bytes a pixel in blue, green, red order, or reads their
 * size alone, and writes such a bitmap as an 8-bit RGB PNG. Both directions take the same path: an
 * outer function fills a job object, creates the libpng structures with the job as their error
 * pointer, and hands it to RunRead or RunWrite. A libpng error stores its text in the job and
 * makes that function return false, which the outer function turns into an EImageError. Writing
 * collects the whole file in memory first, so the disk is touched only after encoding has
 * succeeded.
 */
#include "imaging/Codecs.h"
#include "imaging/CodecSupport.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

#include <png.h>

// libpng longjmps out of its errors to the setjmp in the Run... functions. Everything with a
// destructor (the row table, the output buffer, the libpng structures, the file) lives in the
// job object of the calling frame, outside the jump.

namespace {

// Deflate packs at most a little over 1000 bytes into one; picture data that would need a
// better ratio than this to fit into the file cannot be there, whatever the header says.
constexpr qint64 kMaxDeflateRatio = 1100;

void CopyMessage(char *target, size_t size, png_const_charp message)
{
    std::snprintf(target, size, "%s", message ? message : "unknown error");
}

// The destructor frees whatever had been created so far, so ReadPng can throw at any step without
// cleaning up. libpng keeps this object's address, so it must not move while Png exists.
struct ZPngReadJob
{
    png_structp Png = nullptr;
    png_infop Info = nullptr;
    FILE *File = nullptr;
    // A negative size means unknown and turns off the plausibility check in RunRead.
    qint64 FileSize = -1;
    QString FileName;
    bool HeaderOnly = false;
    ZImageInfo Result;
    ZBitmap Target;
    std::vector<png_bytep> Rows;
    char Message[200] = {};
    bool TooLarge = false;

    ~ZPngReadJob()
    {
        if (Png)
            png_destroy_read_struct(&Png, Info ? &Info : nullptr, nullptr);
        if (File)
            std::fclose(File);
    }
};

// libpng does not allow an error handler to return. The text is copied before the jump because it
// may sit in a stack frame that the jump abandons.
void ReadError(png_structp png, png_const_charp message)
{
    ZPngReadJob *job = static_cast<ZPngReadJob *>(png_get_error_ptr(png));
    CopyMessage(job->Message, sizeof job->Message, message);
    png_longjmp(png, 1);
}

void Warning(png_structp, png_const_charp)
{
    // Damaged ancillary chunks are skipped by libpng; nothing for the caller to see.
}

bool RunRead(ZPngReadJob &job)
{
    // This must precede the other libpng calls here, as their errors land on it. The locals below
    // are plain pointers and numbers, so the jump skips no destructor.
    if (setjmp(png_jmpbuf(job.Png)))
        return false;
    png_structp png = job.Png;
    png_infop info = job.Info;
    png_init_io(png, job.File);
    // Reads the chunks up to the first image data, so a header-only call never unpacks pixels.
    png_read_info(png, info);
    const png_uint_32 width = png_get_image_width(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    job.Result.FileType = kFileTypePng;
    job.Result.Width = int(width);
    job.Result.Height = int(height);
    if (job.HeaderOnly)
        return true;
    // The product is taken in 64 bits: 70000 x 70000 is 4,900,000,000 and would wrap in 32.
    if (width == 0 || height == 0 || qint64(width) * qint64(height) > MaxImagePixels()) {
        job.TooLarge = true;
        return true;
    }
    // One filter byte a row besides the packed pixels, before any transformation.
    const qint64 rawBytes = (qint64(png_get_rowbytes(png, info)) + 1) * qint64(height);
    // Stands before Allocate, so a tiny file cannot claim a huge bitmap. Example: 1000 x 1000 in
    // 8-bit RGB needs 3001 * 1000 = 3,001,000 raw bytes; a file of 2725 bytes passes (limit
    // 3,001,596), one of 2724 does not (3,000,496).
    if (job.FileSize >= 0 && rawBytes > job.FileSize * kMaxDeflateRatio + 4096)
        png_error(png, "the file is far too short for the picture size its header states");

    // These are the file's own values. The calls below only register conversions, which libpng
    // applies to the rows later. A 16-bit grey picture with alpha goes from 4 bytes a pixel to 2,
    // then 1, then 3.
    const int colourType = png_get_color_type(png, info);
    const int bitDepth = png_get_bit_depth(png, info);
    if (colourType == PNG_COLOR_TYPE_PALETTE)
        png_set_palette_to_rgb(png);
    if (colourType == PNG_COLOR_TYPE_GRAY && bitDepth < 8)
        png_set_expand_gray_1_2_4_to_8(png);
    if (bitDepth == 16)
        png_set_strip_16(png);
    // Alpha is dropped, not blended: a transparent pixel shows its stored colour.
    if (colourType & PNG_COLOR_MASK_ALPHA)
        png_set_strip_alpha(png);
    if (colourType == PNG_COLOR_TYPE_GRAY || colourType == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(png);
    png_set_bgr(png);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    // libpng writes straight into the bitmap's rows, so a layout of, say, four bytes a pixel would
    // run past their ends and is refused here.
    if (png_get_rowbytes(png, info) != size_t(width) * 3)
        png_error(png, "unexpected row layout after conversion");

    job.Target.Allocate(int(width), int(height));
    // An interlaced picture is filled in several passes over the same rows, so the table covers
    // the full height and Target must not be reallocated until png_read_image returns.
    job.Rows.resize(height);
    for (png_uint_32 y = 0; y < height; ++y)
        job.Rows[y] = job.Target.ScanLine(int(y));
    png_read_image(png, job.Rows.data());
    png_read_end(png, nullptr);
    return true;
}

// A null bitmap asks for the header only. The caller's bitmap is assigned after everything has
// succeeded, so a throw leaves it as it was.
ZImageInfo ReadPng(const QString &fileName, ZBitmap *bitmap)
{
    CheckReadableFile(fileName);
    ZPngReadJob job;
    job.FileName = fileName;
    job.HeaderOnly = bitmap == nullptr;
    job.FileSize = ImageFileSize(fileName);
    job.File = std::fopen(QFile::encodeName(fileName).constData(), "rb");
    if (!job.File)
        throw EImageError(ZImageErrorKind::Open, fileName, QString::fromLocal8Bit(std::strerror(errno)));
    unsigned char signature[8] = {};
    if (std::fread(signature, 1, 8, job.File) != 8 || png_sig_cmp(signature, 0, 8) != 0)
        throw EImageError(ZImageErrorKind::Corrupt, fileName, QStringLiteral("PNG: no PNG signature"));
    job.Png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &job, ReadError, Warning);
    if (!job.Png)
        throw EImageError(ZImageErrorKind::Corrupt, fileName, QStringLiteral("PNG: cannot create the reader"));
    job.Info = png_create_info_struct(job.Png);
    if (!job.Info)
        throw EImageError(ZImageErrorKind::Corrupt, fileName, QStringLiteral("PNG: cannot create the reader"));
    // The signature has already been consumed above; without this call libpng would look for it at
    // byte 8 and reject the file.
    png_set_sig_bytes(job.Png, 8);
    if (!RunRead(job))
        throw EImageError(ZImageErrorKind::Corrupt, fileName,
                          QStringLiteral("PNG: %1").arg(QString::fromLocal8Bit(job.Message)));
    if (job.TooLarge)
        CheckImageSize(job.Result.Width, job.Result.Height, fileName);
    if (bitmap)
        *bitmap = std::move(job.Target);
    return job.Result;
}

struct ZPngWriteJob
{
    png_structp Png = nullptr;
    png_infop Info = nullptr;
    const ZBitmap *Source = nullptr;
    QByteArray Output;
    char Message[200] = {};
    int CompressionLevel = -1;

    ~ZPngWriteJob()
    {
        if (Png)
            png_destroy_write_struct(&Png, Info ? &Info : nullptr);
    }
};

void WriteError(png_structp png, png_const_charp message)
{
    ZPngWriteJob *job = static_cast<ZPngWriteJob *>(png_get_error_ptr(png));
    CopyMessage(job->Message, sizeof job->Message, message);
    png_longjmp(png, 1);
}

void WriteData(png_structp png, png_bytep data, size_t length)
{
    ZPngWriteJob *job = static_cast<ZPngWriteJob *>(png_get_io_ptr(png));
    bool ok = true;
    // A C++ exception must not travel through libpng's C frames. It is caught here, and png_error
    // is called only after the handler has ended, because it jumps away.
    try {
        job->Output.append(reinterpret_cast<const char *>(data), qsizetype(length));
    } catch (...) {
        ok = false;
    }
    if (!ok)
        png_error(png, "out of memory");
}

// Output goes to memory, so there is nothing to flush. The function still has to exist: given
// null, libpng would install its stdio flush and treat the job as a FILE.
void FlushData(png_structp)
{
}

bool RunWrite(ZPngWriteJob &job)
{
    if (setjmp(png_jmpbuf(job.Png)))
        return false;
    png_structp png = job.Png;
    png_infop info = job.Info;
    png_set_write_fn(png, &job, WriteData, FlushData);
    // A negative level keeps libpng's default, 0 stores without compression, and 12 is cut to 9.
    if (job.CompressionLevel >= 0)
        png_set_compression_level(png, std::min(job.CompressionLevel, 9));
    png_set_IHDR(png, info, png_uint_32(job.Source->Width()), png_uint_32(job.Source->Height()), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_set_bgr(png);
    // libpng copies each row into its own buffer before swapping the colours, so the source bitmap
    // stays unchanged despite the cast.
    for (int y = 0; y < job.Source->Height(); ++y)
        png_write_row(png, const_cast<png_bytep>(job.Source->ScanLine(y)));
    png_write_end(png, nullptr);
    return true;
}

} // namespace

ZImageInfo LoadPngFile(const QString &fileName, ZBitmap &bitmap)
{
    return ReadPng(fileName, &bitmap);
}

ZImageInfo ReadPngInfo(const QString &fileName)
{
    return ReadPng(fileName, nullptr);
}

void SavePngFile(const ZBitmap &bitmap, const QString &fileName, int compressionLevel)
{
    if (bitmap.IsEmpty())
        throw EImageError(ZImageErrorKind::Write, fileName, QStringLiteral("PNG: the bitmap is empty"));
    ZPngWriteJob job;
    job.Source = &bitmap;
    job.CompressionLevel = compressionLevel;
    job.Png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &job, WriteError, Warning);
    if (job.Png)
        job.Info = png_create_info_struct(job.Png);
    if (!job.Png || !job.Info)
        throw EImageError(ZImageErrorKind::Write, fileName, QStringLiteral("PNG: cannot create the writer"));
    if (!RunWrite(job))
        throw EImageError(ZImageErrorKind::Write, fileName,
                          QStringLiteral("PNG: %1").arg(QString::fromLocal8Bit(job.Message)));
    WriteImageFileAtomically(fileName, job.Output);
}
