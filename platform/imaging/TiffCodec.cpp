/*
 * Reads TIFF files into bitmaps stored as blue, green, red, and writes bitmaps as uncompressed RGB
 * TIFF, both through libtiff. Reading opens the file, takes its size, checks the stored data
 * against the file length and only then allocates and decodes band by band; a null bitmap ends it
 * after the size. Writing lets libtiff fill a memory buffer through callbacks and puts that buffer
 * on disk at the end. A ZTiffJob carries the handle, the options and libtiff's first error message
 * in both directions, and failures are thrown as EImageError.
 */
#include "imaging/Codecs.h"
#include "imaging/CodecSupport.h"

#include <QFile>

#include <algorithm>
#include <cstring>
#include <vector>

#include <tiffio.h>

namespace {

// Rows decoded at once when the file's strips or tiles would make a bigger band.
constexpr qint64 kMaxBandBytes = 64 * 1024 * 1024;

// The handlers receive a pointer to this object, so it must stay at the same address for as long
// as the TIFF handle is open.
struct ZTiffJob
{
    QString FileName;
    QString Message; // libtiff's first error
    TIFF *Tiff = nullptr;
    TIFFOpenOptions *Options = nullptr;

    // The handle is closed first, while Message still exists, because closing can itself report an
    // error through ErrorHandler.
    ~ZTiffJob()
    {
        if (Tiff)
            TIFFClose(Tiff);
        if (Options)
            TIFFOpenOptionsFree(Options);
    }

    [[noreturn]] void Fail(ZImageErrorKind kind, const QString &what) const
    {
        throw EImageError(kind, FileName,
                          Message.isEmpty() ? QStringLiteral("TIFF: %1").arg(what)
                                            : QStringLiteral("TIFF: %1 (%2)").arg(what, Message));
    }
};

int ErrorHandler(TIFF *, void *userData, const char *module, const char *format, va_list args)
{
    ZTiffJob *job = static_cast<ZTiffJob *>(userData);
    // Only the first message is kept, as later ones tend to be consequences of it. Text beyond 511
    // characters is cut off.
    if (job->Message.isEmpty()) {
        char text[512];
        std::vsnprintf(text, sizeof text, format, args);
        job->Message = module ? QStringLiteral("%1: %2").arg(QString::fromLocal8Bit(module), QString::fromLocal8Bit(text))
                              : QString::fromLocal8Bit(text);
    }
    return 1; // handled: nothing goes to stderr
}

int WarningHandler(TIFF *, void *, const char *, const char *, va_list)
{
    // Returning non-zero marks the warning as handled, so it is dropped without a trace.
    return 1;
}

void OpenTiff(ZTiffJob &job)
{
    CheckReadableFile(job.FileName);
    job.Options = TIFFOpenOptionsAlloc();
    TIFFOpenOptionsSetErrorHandlerExtR(job.Options, ErrorHandler, &job);
    TIFFOpenOptionsSetWarningHandlerExtR(job.Options, WarningHandler, &job);
    // No single buffer of libtiff's may outgrow the largest picture we accept at 16 bits RGBA.
    TIFFOpenOptionsSetMaxSingleMemAlloc(job.Options, tmsize_t(std::min<qint64>(MaxImagePixels() * 8, qint64(1) << 40)));
    job.Tiff = TIFFOpenExt(QFile::encodeName(job.FileName).constData(), "r", job.Options);
    if (!job.Tiff)
        job.Fail(ZImageErrorKind::Corrupt, QStringLiteral("not a readable TIFF file"));
}

ZImageInfo Size(ZTiffJob &job)
{
    uint32_t width = 0;
    uint32_t height = 0;
    if (!TIFFGetField(job.Tiff, TIFFTAG_IMAGEWIDTH, &width) || !TIFFGetField(job.Tiff, TIFFTAG_IMAGELENGTH, &height))
        job.Fail(ZImageErrorKind::Corrupt, QStringLiteral("no picture size"));
    ZImageInfo info;
    info.FileType = kFileTypeTiff;
    // The file holds unsigned 32-bit sizes. A width of 3000000000 would turn negative as an int,
    // so it is reported as 2147483647 instead.
    info.Width = int(std::min<uint32_t>(width, uint32_t(INT32_MAX)));
    info.Height = int(std::min<uint32_t>(height, uint32_t(INT32_MAX)));
    return info;
}

// Before the bitmap is allocated: every strip or tile must lie inside the file, and data
// stored uncompressed must be as long as the stated size needs.
void CheckStoredData(ZTiffJob &job)
{
    const qint64 fileSize = ImageFileSize(job.FileName);
    const uint32_t pieces = TIFFIsTiled(job.Tiff) ? TIFFNumberOfTiles(job.Tiff) : TIFFNumberOfStrips(job.Tiff);
    if (pieces == 0)
        job.Fail(ZImageErrorKind::Corrupt, QStringLiteral("no picture data"));
    uint64_t total = 0;
    for (uint32_t i = 0; i < pieces; ++i) {
        int error = 0;
        const uint64_t offset = TIFFGetStrileOffsetWithErr(job.Tiff, i, &error);
        const uint64_t count = error ? 0 : TIFFGetStrileByteCountWithErr(job.Tiff, i, &error);
        // The count is compared with what is left after the offset, because offset + count could
        // wrap around. In a file of 1000 bytes, offset 900 with count 200 fails, as only 100 bytes
        // remain. A negative file size turns this check off.
        if (error || (fileSize >= 0 && (offset > uint64_t(fileSize) || count > uint64_t(fileSize) - offset)))
            job.Fail(ZImageErrorKind::Corrupt, QStringLiteral("picture data %1 lies outside the file").arg(i));
        total += count;
    }
    uint16_t compression = COMPRESSION_NONE;
    TIFFGetFieldDefaulted(job.Tiff, TIFFTAG_COMPRESSION, &compression);
    // The length of compressed data says nothing about the picture size, so the comparison below
    // is for uncompressed files.
    if (compression != COMPRESSION_NONE)
        return;
    uint16_t planar = PLANARCONFIG_CONTIG;
    TIFFGetFieldDefaulted(job.Tiff, TIFFTAG_PLANARCONFIG, &planar);
    uint16_t samples = 1;
    TIFFGetFieldDefaulted(job.Tiff, TIFFTAG_SAMPLESPERPIXEL, &samples);
    uint32_t height = 0;
    TIFFGetField(job.Tiff, TIFFTAG_IMAGELENGTH, &height);
    const uint64_t rowBytes = uint64_t(TIFFScanlineSize64(job.Tiff));
    // With separate planes a scanline holds one sample per pixel, so the planes are multiplied in.
    // For 100 x 50 pixels of 8-bit RGB, both layouts come to 15000 bytes: 300 * 50, or 100 * 50 *
    // 3.
    const uint64_t needed = rowBytes * height * (planar == PLANARCONFIG_SEPARATE ? samples : 1);
    if (!TIFFIsTiled(job.Tiff) && total < needed)
        job.Fail(ZImageErrorKind::Corrupt, QStringLiteral("the picture data are shorter than the stated size needs"));
}

ZImageInfo ReadTiff(const QString &fileName, ZBitmap *bitmap)
{
    ZTiffJob job;
    job.FileName = fileName;
    OpenTiff(job);
    const ZImageInfo info = Size(job);
    if (!bitmap)
        return info;
    // Read again because info holds clamped values; the size check should see what the file really
    // states.
    uint32_t width = 0;
    uint32_t height = 0;
    TIFFGetField(job.Tiff, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(job.Tiff, TIFFTAG_IMAGELENGTH, &height);
    CheckImageSize(width, height, fileName);
    CheckStoredData(job);

    // libtiff expects the caller to supply 1024 bytes for this text.
    char message[1024] = {};
    if (!TIFFRGBAImageOK(job.Tiff, message))
        throw EImageError(ZImageErrorKind::Unsupported, fileName, QStringLiteral("TIFF: %1").arg(QString::fromLocal8Bit(message)));
    TIFFRGBAImage image;
    if (!TIFFRGBAImageBegin(&image, job.Tiff, 0, message))
        throw EImageError(ZImageErrorKind::Unsupported, fileName, QStringLiteral("TIFF: %1").arg(QString::fromLocal8Bit(message)));
    // Ends the RGBA reader on every way out, a throw included. Being declared after job, it runs
    // before the TIFF handle is closed.
    struct EndGuard
    {
        TIFFRGBAImage *Image;
        ~EndGuard() { TIFFRGBAImageEnd(Image); }
    } endGuard{&image};
    // Asks for the top row first, so that raster row r can be copied to bitmap row top + r without
    // flipping.
    image.req_orientation = ORIENTATION_TOPLEFT;

    uint32_t band = 0;
    if (TIFFIsTiled(job.Tiff))
        TIFFGetField(job.Tiff, TIFFTAG_TILELENGTH, &band);
    else
        TIFFGetFieldDefaulted(job.Tiff, TIFFTAG_ROWSPERSTRIP, &band);
    // A file without a rows-per-strip entry yields the largest 32-bit value, which becomes the
    // picture height here. The lower limit of 1 keeps the loop over the bands moving.
    band = std::clamp<uint32_t>(band, 1, height);
    // The raster takes 4 bytes per pixel. At width 10000 a row needs 40000 bytes, so a strip of
    // 8000 rows is cut to bands of 67108864 / 40000 = 1677 rows.
    const qint64 rowRasterBytes = qint64(width) * 4;
    if (qint64(band) * rowRasterBytes > kMaxBandBytes)
        band = uint32_t(std::max<qint64>(1, kMaxBandBytes / rowRasterBytes));

    // Decoding goes into a local bitmap that is moved out at the end, so the caller's bitmap stays
    // as it was if a band fails.
    ZBitmap work(static_cast<int>(width), static_cast<int>(height));
    std::vector<uint32_t> raster(size_t(width) * band);
    for (uint32_t top = 0; top < height; top += band) {
        // The last band may be shorter: height 100 with bands of 64 gives 64 and then 36 rows.
        const uint32_t rows = std::min(band, height - top);
        image.row_offset = int(top);
        image.col_offset = 0;
        if (!TIFFRGBAImageGet(&image, raster.data(), width, rows))
            job.Fail(ZImageErrorKind::Corrupt, QStringLiteral("the picture data cannot be decoded"));
        for (uint32_t r = 0; r < rows; ++r) {
            const uint32_t *from = raster.data() + size_t(r) * width;
            uint8_t *to = work.ScanLine(int(top + r));
            for (uint32_t x = 0; x < width; ++x, to += 3) {
                // The raster packs each pixel into one integer, which the macros take apart; the
                // alpha part is not copied.
                to[0] = uint8_t(TIFFGetB(from[x]));
                to[1] = uint8_t(TIFFGetG(from[x]));
                to[2] = uint8_t(TIFFGetR(from[x]));
            }
        }
    }
    *bitmap = std::move(work);
    return info;
}

} // namespace

ZImageInfo LoadTiffFile(const QString &fileName, ZBitmap &bitmap)
{
    return ReadTiff(fileName, &bitmap);
}

ZImageInfo ReadTiffInfo(const QString &fileName)
{
    return ReadTiff(fileName, nullptr);
}

// ---- writing ----

namespace {

// libtiff writes through these into memory, so the file appears only when complete.
struct ZTiffMemory
{
    QByteArray Bytes;
    qint64 Position = 0;
};

tmsize_t MemoryRead(thandle_t, void *, tmsize_t)
{
    return 0;
}

// Writes at the current position, growing the buffer only when the end is passed. libtiff goes
// back to fill in offsets it could not know earlier, so overwriting is normal: 4 bytes at position
// 4 of a 1000-byte buffer leave the size alone. Exceptions must not travel through libtiff's C
// code, hence the -1.
tmsize_t MemoryWrite(thandle_t handle, void *data, tmsize_t size)
{
    ZTiffMemory *memory = static_cast<ZTiffMemory *>(handle);
    try {
        const qint64 end = memory->Position + qint64(size);
        if (end > memory->Bytes.size())
            memory->Bytes.resize(end, '\0');
        std::memcpy(memory->Bytes.data() + memory->Position, data, size_t(size));
        memory->Position = end;
        return size;
    } catch (...) {
        return -1;
    }
}

toff_t MemorySeek(thandle_t handle, toff_t offset, int whence)
{
    ZTiffMemory *memory = static_cast<ZTiffMemory *>(handle);
    // The unsigned offset is reinterpreted as signed so that relative seeks can go backwards.
    // Seeking past the end is allowed and does not grow the buffer; a later write fills the gap
    // with zeros.
    qint64 position = qint64(offset);
    if (whence == SEEK_CUR)
        position += memory->Position;
    else if (whence == SEEK_END)
        position += memory->Bytes.size();
    if (position < 0)
        return toff_t(-1);
    memory->Position = position;
    return toff_t(position);
}

int MemoryClose(thandle_t)
{
    // Nothing is released here, because SaveTiffFile still needs the bytes after TIFFClose.
    return 0;
}

toff_t MemorySize(thandle_t handle)
{
    return toff_t(static_cast<ZTiffMemory *>(handle)->Bytes.size());
}

int MemoryMap(thandle_t, void **, toff_t *)
{
    // Zero tells libtiff that the data cannot be mapped.
    return 0;
}

void MemoryUnmap(thandle_t, void *, toff_t)
{
}

} // namespace

void SaveTiffFile(const ZBitmap &bitmap, const QString &fileName)
{
    ZTiffJob job;
    job.FileName = fileName;
    if (bitmap.IsEmpty())
        job.Fail(ZImageErrorKind::Write, QStringLiteral("the bitmap is empty"));
    ZTiffMemory memory;
    job.Options = TIFFOpenOptionsAlloc();
    TIFFOpenOptionsSetErrorHandlerExtR(job.Options, ErrorHandler, &job);
    TIFFOpenOptionsSetWarningHandlerExtR(job.Options, WarningHandler, &job);
    job.Tiff = TIFFClientOpenExt("memory", "w", &memory, MemoryRead, MemoryWrite, MemorySeek, MemoryClose,
                                 MemorySize, MemoryMap, MemoryUnmap, job.Options);
    if (!job.Tiff)
        job.Fail(ZImageErrorKind::Write, QStringLiteral("cannot create the writer"));
    const uint32_t width = uint32_t(bitmap.Width());
    const uint32_t height = uint32_t(bitmap.Height());
    TIFFSetField(job.Tiff, TIFFTAG_IMAGEWIDTH, width);
    TIFFSetField(job.Tiff, TIFFTAG_IMAGELENGTH, height);
    TIFFSetField(job.Tiff, TIFFTAG_SAMPLESPERPIXEL, uint16_t(3));
    TIFFSetField(job.Tiff, TIFFTAG_BITSPERSAMPLE, uint16_t(8));
    TIFFSetField(job.Tiff, TIFFTAG_PHOTOMETRIC, uint16_t(PHOTOMETRIC_RGB));
    TIFFSetField(job.Tiff, TIFFTAG_PLANARCONFIG, uint16_t(PLANARCONFIG_CONTIG));
    TIFFSetField(job.Tiff, TIFFTAG_COMPRESSION, uint16_t(COMPRESSION_NONE));
    TIFFSetField(job.Tiff, TIFFTAG_ORIENTATION, uint16_t(ORIENTATION_TOPLEFT));
    // The default strip size is worked out from the width, samples and bits, so those fields have
    // to be set before this call.
    TIFFSetField(job.Tiff, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(job.Tiff, 0));
    std::vector<uint8_t> row(size_t(width) * 3);
    for (uint32_t y = 0; y < height; ++y) {
        const uint8_t *from = bitmap.ScanLine(int(y));
        for (uint32_t x = 0; x < width; ++x) {
            // The bitmap stores blue first, TIFF's RGB stores red first; the swap is done in a
            // separate row because the source is const.
            row[x * 3] = from[x * 3 + 2];
            row[x * 3 + 1] = from[x * 3 + 1];
            row[x * 3 + 2] = from[x * 3];
        }
        if (TIFFWriteScanline(job.Tiff, row.data(), y, 0) < 0)
            job.Fail(ZImageErrorKind::Write, QStringLiteral("cannot write row %1").arg(y));
    }
    // Closing by hand completes the buffer before it is saved. The pointer is cleared first so
    // that the destructor cannot close the handle a second time.
    TIFF *tiff = job.Tiff;
    job.Tiff = nullptr;
    TIFFClose(tiff); // writes the directory
    // TIFFClose returns nothing, so a recorded message is the only sign that finishing the file
    // failed.
    if (!job.Message.isEmpty())
        job.Fail(ZImageErrorKind::Write, QStringLiteral("writing failed"));
    WriteImageFileAtomically(fileName, memory.Bytes);
}
