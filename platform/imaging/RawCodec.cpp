/*
 * Decodes camera RAW files through LibRaw into bitmaps stored as blue, green, red, or reports just
 * their type and size. Both public functions go through ReadRaw, where a null bitmap means stop
 * after the header. A ZRawJob owns the LibRaw objects of one call, so they are released on a
 * normal return and on a throw alike. The order is fixed: open, set the parameters, unpack,
 * process, make the memory image. LibRaw's failure codes leave as EImageError with LibRaw's own
 * text attached.
 */
#include "imaging/Codecs.h"
#include "imaging/CodecSupport.h"

#include <QFile>

#include <memory>

#include <libraw/libraw.h>

namespace {

QString LibRawText(int code)
{
    return QString::fromLatin1(libraw_strerror(code));
}

struct ZRawJob
{
    QString FileName;
    std::unique_ptr<LibRaw> Raw = std::make_unique<LibRaw>(0);
    libraw_processed_image_t *Processed = nullptr;

    // The developed image is a separate allocation that recycle does not cover, so it goes back
    // through LibRaw's own function. It is null when the call ended before developing.
    ~ZRawJob()
    {
        if (Processed)
            LibRaw::dcraw_clear_mem(Processed);
        Raw->recycle();
    }

    [[noreturn]] void Fail(ZImageErrorKind kind, const QString &what, int code) const
    {
        throw EImageError(kind, FileName, QStringLiteral("RAW: %1 (%2)").arg(what, LibRawText(code)));
    }
};

ZImageInfo OpenRaw(ZRawJob &job)
{
    CheckReadableFile(job.FileName);
    const int result = job.Raw->open_file(QFile::encodeName(job.FileName).constData());
    // An I/O error counts as an unknown format as well, since CheckReadableFile has already run;
    // other codes are reported as a damaged file.
    if (result == LIBRAW_FILE_UNSUPPORTED || result == LIBRAW_IO_ERROR)
        job.Fail(ZImageErrorKind::Unsupported, QStringLiteral("not a camera RAW file LibRaw knows"), result);
    if (result != LIBRAW_SUCCESS)
        job.Fail(ZImageErrorKind::Corrupt, QStringLiteral("unreadable RAW file"), result);
    const libraw_image_sizes_t &sizes = job.Raw->imgdata.sizes;
    ZImageInfo info;
    info.FileType = kFileTypeRaw;
    // Flip values 5 and 6 are the quarter turns; the camera held upright shows portrait.
    const bool turned = (sizes.flip & 4) != 0;
    // With flip 6, a stored 6000 x 4000 picture is reported as 4000 x 6000.
    info.Width = turned ? sizes.height : sizes.width;
    info.Height = turned ? sizes.width : sizes.height;
    if (info.Width <= 0 || info.Height <= 0)
        job.Fail(ZImageErrorKind::Corrupt, QStringLiteral("the file states no picture size"), LIBRAW_FILE_UNSUPPORTED);
    return info;
}

ZImageInfo ReadRaw(const QString &fileName, ZBitmap *bitmap, bool halfSize)
{
    ZRawJob job;
    job.FileName = fileName;
    try {
        const ZImageInfo info = OpenRaw(job);
        if (!bitmap)
            return info;
        // The full sensor size is what unpack needs memory for, so it is checked first, whether or
        // not halfSize is set.
        CheckImageSize(job.Raw->imgdata.sizes.raw_width, job.Raw->imgdata.sizes.raw_height, fileName);
        // This shrinks only the developed bitmap; the returned info keeps the full size read in
        // OpenRaw.
        job.Raw->imgdata.params.half_size = halfSize ? 1 : 0;
        job.Raw->imgdata.params.use_camera_wb = 1;
        job.Raw->imgdata.params.output_bps = 8;
        int result = job.Raw->unpack();
        if (result != LIBRAW_SUCCESS)
            job.Fail(ZImageErrorKind::Corrupt, QStringLiteral("the sensor data cannot be unpacked"), result);
        result = job.Raw->dcraw_process();
        if (result != LIBRAW_SUCCESS)
            job.Fail(ZImageErrorKind::Corrupt, QStringLiteral("the sensor data cannot be developed"), result);
        job.Processed = job.Raw->dcraw_make_mem_image(&result);
        if (!job.Processed || result != LIBRAW_SUCCESS)
            job.Fail(ZImageErrorKind::Corrupt, QStringLiteral("no developed picture"), result);
        const libraw_processed_image_t &image = *job.Processed;
        const int colours = image.colors;
        // The copy loop relies on all of this. The byte count is multiplied in 64 bits so that a
        // large picture cannot wrap around and pass.
        if (image.type != LIBRAW_IMAGE_BITMAP || image.bits != 8 || (colours != 1 && colours != 3) ||
            qint64(image.data_size) < qint64(image.width) * image.height * colours)
            job.Fail(ZImageErrorKind::Corrupt, QStringLiteral("unexpected developed picture"), LIBRAW_UNSPECIFIED_ERROR);
        ZBitmap work(image.width, image.height);
        for (int y = 0; y < work.Height(); ++y) {
            const unsigned char *from = image.data + qsizetype(y) * image.width * colours;
            uint8_t *to = work.ScanLine(y);
            for (int x = 0; x < work.Width(); ++x, to += 3, from += colours) {
                // LibRaw delivers red first and the bitmap wants blue first; a one-colour picture
                // repeats its single sample in all three channels.
                to[0] = from[colours == 3 ? 2 : 0];
                to[1] = from[colours == 3 ? 1 : 0];
                to[2] = from[0];
            }
        }
        *bitmap = std::move(work);
        return info;
    } catch (const EImageError &) {
        // Passed on unchanged, so that the handlers below cannot replace its kind and text.
        throw;
    } catch (const std::bad_alloc &) {
        throw EImageError(ZImageErrorKind::TooLarge, fileName, QStringLiteral("RAW: out of memory"));
    } catch (const std::exception &e) {
        throw EImageError(ZImageErrorKind::Corrupt, fileName, QStringLiteral("RAW: %1").arg(QString::fromLocal8Bit(e.what())));
    }
}

} // namespace

ZImageInfo LoadRawFile(const QString &fileName, ZBitmap &bitmap, bool halfSize)
{
    return ReadRaw(fileName, &bitmap, halfSize);
}

ZImageInfo ReadRawInfo(const QString &fileName)
{
    return ReadRaw(fileName, nullptr, false);
}
