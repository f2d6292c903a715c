#include "imaging/Codecs.h"
#include "imaging/CodecSupport.h"
#include "imaging/DisplayImage.h"
#include "imaging/RowFeed.h"

#include <QFile>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <jerror.h>
#include <jpeglib.h>

// libjpeg reports fatal errors through error_exit, which must not return. Ours records the
// message and longjmps back into the frame that called setjmp; the frames in between are
// libjpeg's own C frames, so no destructor is skipped. Everything that must be released after
// a jump (the decompressor, the open file, the encoder's buffer) lives in a job object owned
// by a frame outside the setjmp, and is released by that frame's guard.

namespace {

struct ZJpegError
{
    jpeg_error_mgr Manager; // first member: libjpeg hands us a pointer to it
    std::jmp_buf Jump;
    char Message[JMSG_LENGTH_MAX] = {};
};

[[noreturn]] void ErrorExit(j_common_ptr cinfo)
{
    ZJpegError *error = reinterpret_cast<ZJpegError *>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, error->Message);
    std::longjmp(error->Jump, 1);
}

void EmitMessage(j_common_ptr cinfo, int level)
{
    // A file cut short, or whose picture data stop at a marker before the picture is complete,
    // would otherwise decode "successfully" with its missing part grey.
    if (level < 0 && (cinfo->err->msg_code == JWRN_JPEG_EOF || cinfo->err->msg_code == JWRN_HIT_MARKER)) {
        ZJpegError *error = reinterpret_cast<ZJpegError *>(cinfo->err);
        std::snprintf(error->Message, sizeof error->Message, "the file ends before its picture data is complete");
        std::longjmp(error->Jump, 1);
    }
    // Other warnings (extra bytes between markers and the like) are harmless; trace messages too.
}

void InstallErrorManager(ZJpegError &error)
{
    jpeg_std_error(&error.Manager);
    error.Manager.error_exit = ErrorExit;
    error.Manager.emit_message = EmitMessage;
}

// Rows per call of jpeg_read_scanlines and jpeg_write_scanlines; the largest MCU row of a
// full-size decode has 16.
constexpr JDIMENSION kBandRows = 16;

struct ZDecodeJob
{
    jpeg_decompress_struct Info;
    ZJpegError Error;
    bool Created = false;
    FILE *File = nullptr;
    const QByteArray *Data = nullptr;
    ZImageLoadOptions Options;
    bool HeaderOnly = false;
    QString FileName;
    // Results
    ZImageInfo Result;
    ZBitmap *Target = nullptr; // decoded into when not HeaderOnly, unless Display is set
    QImage *Display = nullptr; // 32-bit pixels in place of Target
    bool TooLarge = false;
    QString TooLargeReason;

    ~ZDecodeJob()
    {
        if (Created)
            jpeg_destroy_decompress(&Info);
        if (File)
            std::fclose(File);
    }
};

int ChooseScale(const ZImageLoadOptions &options, unsigned width, unsigned height)
{
    if (options.MinWidth > 0 || options.MinHeight > 0) {
        for (const unsigned denominator : {8u, 4u, 2u}) {
            const unsigned w = (width + denominator - 1) / denominator;
            const unsigned h = (height + denominator - 1) / denominator;
            if (qint64(w) >= options.MinWidth && qint64(h) >= options.MinHeight)
                return int(denominator);
        }
        return 1;
    }
    switch (options.JpegScale) {
    case 2:
    case 4:
    case 8:
        return options.JpegScale;
    default:
        return 1;
    }
}

// Where blue, green and red lie in a pixel of the target, and the opaque byte of a 32-bit one:
// QImage::Format_RGB32 is 0xFFRRGGBB in a 32-bit word of the machine's byte order.
struct ZPixelLayout
{
    int Bytes, Blue, Green, Red, Opaque;
};
constexpr ZPixelLayout kBitmapPixel{3, 0, 1, 2, -1};
constexpr ZPixelLayout kDisplayPixel =
    Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? ZPixelLayout{4, 0, 1, 2, 3} : ZPixelLayout{4, 3, 2, 1, 0};
// libjpeg-turbo writes the display pixel itself, its fourth byte 0xFF.
constexpr J_COLOR_SPACE kDisplayColourSpace = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? JCS_EXT_BGRX : JCS_EXT_XRGB;

void CmykRowToPixels(const JSAMPLE *cmyk, uint8_t *to, JDIMENSION width, bool inverted, const ZPixelLayout &layout)
{
    for (JDIMENSION x = 0; x < width; ++x, cmyk += 4, to += layout.Bytes) {
        // Adobe writes CMYK inverted (0 = full ink), which most CMYK JPEGs are.
        const int c = inverted ? cmyk[0] : 255 - cmyk[0];
        const int m = inverted ? cmyk[1] : 255 - cmyk[1];
        const int y = inverted ? cmyk[2] : 255 - cmyk[2];
        const int k = inverted ? cmyk[3] : 255 - cmyk[3];
        to[layout.Blue] = uint8_t(y * k / 255);
        to[layout.Green] = uint8_t(m * k / 255);
        to[layout.Red] = uint8_t(c * k / 255);
        if (layout.Opaque >= 0)
            to[layout.Opaque] = 0xFF;
    }
}

// Returns false after a libjpeg error, with the message in job.Error.Message. Only C data and
// the job pointer are touched after setjmp.
bool RunDecode(ZDecodeJob &job)
{
    if (setjmp(job.Error.Jump))
        return false;
    jpeg_decompress_struct *cinfo = &job.Info;
    cinfo->err = &job.Error.Manager;
    jpeg_create_decompress(cinfo);
    job.Created = true;
    if (job.File)
        jpeg_stdio_src(cinfo, job.File);
    else
        jpeg_mem_src(cinfo, reinterpret_cast<const unsigned char *>(job.Data->constData()),
                     static_cast<unsigned long>(job.Data->size()));
    jpeg_read_header(cinfo, TRUE);
    job.Result.FileType = kFileTypeJpeg;
    job.Result.Width = int(cinfo->image_width);
    job.Result.Height = int(cinfo->image_height);
    if (job.HeaderOnly)
        return true;

    // The full size counts: a progressive file keeps coefficients for all of it even when a
    // smaller scale is decoded.
    const qint64 cap = MaxImagePixels();
    if (cinfo->image_width == 0 || cinfo->image_height == 0 ||
        qint64(cinfo->image_width) * qint64(cinfo->image_height) > cap) {
        job.TooLarge = true;
        return true;
    }
    cinfo->scale_num = 1;
    cinfo->scale_denom = unsigned(ChooseScale(job.Options, cinfo->image_width, cinfo->image_height));
    const bool cmyk = cinfo->jpeg_color_space == JCS_CMYK || cinfo->jpeg_color_space == JCS_YCCK;
    cinfo->out_color_space = cmyk ? JCS_CMYK : job.Display ? kDisplayColourSpace : JCS_EXT_BGR;
    jpeg_start_decompress(cinfo);
    // The allocations throw EImageError or bad_alloc, Started may throw too: C++ unwinding
    // through our own frames only. Every row is written below, so nothing is zeroed first.
    uint8_t *pixels = nullptr;
    qsizetype rowBytes = 0;
    ZRowFeed *feed = nullptr;
    if (job.Display) {
        *job.Display = AllocateDisplayImage(int(cinfo->output_width), int(cinfo->output_height));
        pixels = job.Display->bits();
        rowBytes = job.Display->bytesPerLine();
    } else {
        job.Target->AllocateForOverwrite(int(cinfo->output_width), int(cinfo->output_height));
        pixels = job.Target->Bits();
        rowBytes = job.Target->RowBytes();
        feed = job.Options.Feed;
        if (feed)
            feed->Started(*job.Target);
    }
    const ZPixelLayout &layout = job.Display ? kDisplayPixel : kBitmapPixel;
    JSAMPARRAY cmykRow = nullptr;
    if (cmyk)
        cmykRow = (*cinfo->mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(cinfo), JPOOL_IMAGE,
                                              cinfo->output_width * 4, 1);
    while (cinfo->output_scanline < cinfo->output_height) {
        if (cmyk) {
            uint8_t *row = pixels + qsizetype(cinfo->output_scanline) * rowBytes;
            jpeg_read_scanlines(cinfo, cmykRow, 1);
            CmykRowToPixels(cmykRow[0], row, cinfo->output_width, cinfo->saw_Adobe_marker, layout);
        } else {
            // A band per call: the decoder hands out up to an MCU row at once, one row a call
            // would copy each row pair of sub-sampled colour through a spare buffer.
            JSAMPROW rows[kBandRows];
            const JDIMENSION count = std::min<JDIMENSION>(kBandRows, cinfo->output_height - cinfo->output_scanline);
            for (JDIMENSION k = 0; k < count; ++k)
                rows[k] = pixels + qsizetype(cinfo->output_scanline + k) * rowBytes;
            jpeg_read_scanlines(cinfo, rows, count);
        }
        if (feed)
            feed->RowsDone(int(cinfo->output_scanline));
    }
    jpeg_finish_decompress(cinfo);
    return true;
}

void RunDecodeOrThrow(ZDecodeJob &job)
{
    if (!RunDecode(job))
        throw EImageError(ZImageErrorKind::Corrupt, job.FileName,
                          QStringLiteral("JPEG: %1").arg(QString::fromLocal8Bit(job.Error.Message)));
    if (job.TooLarge)
        CheckImageSize(job.Result.Width, job.Result.Height, job.FileName);
}

ZImageInfo Decode(ZDecodeJob &job, ZBitmap *bitmap)
{
    // With a feed the readers must see the rows where they will stay.
    ZRowFeed *feed = bitmap ? job.Options.Feed : nullptr;
    ZBitmap work;
    job.Target = feed ? bitmap : &work;
    try {
        RunDecodeOrThrow(job);
    } catch (...) {
        if (feed)
            feed->Abandon();
        throw;
    }
    if (bitmap && !feed)
        *bitmap = std::move(work);
    return job.Result;
}

ZImageInfo DecodeDisplay(ZDecodeJob &job, QImage &image)
{
    QImage work;
    job.Display = &work;
    RunDecodeOrThrow(job);
    image = std::move(work);
    return job.Result;
}

FILE *OpenForReading(const QString &fileName)
{
    CheckReadableFile(fileName);
    FILE *file = std::fopen(QFile::encodeName(fileName).constData(), "rb");
    if (!file)
        throw EImageError(ZImageErrorKind::Open, fileName, QString::fromLocal8Bit(std::strerror(errno)));
    return file;
}

void OpenJob(ZDecodeJob &job, const QString &fileName, const ZImageLoadOptions &options)
{
    job.FileName = fileName;
    job.Options = options;
    job.File = OpenForReading(fileName);
    InstallErrorManager(job.Error);
}

ZImageInfo LoadFromFile(const QString &fileName, ZBitmap *bitmap, const ZImageLoadOptions &options)
{
    ZDecodeJob job;
    job.HeaderOnly = bitmap == nullptr;
    OpenJob(job, fileName, options);
    return Decode(job, bitmap);
}

// The compressed bytes go straight into the result, which starts at a guess of their size:
// libjpeg's own memory destination doubles its buffer by copies and the result is one more.
struct ZByteArrayDestination
{
    jpeg_destination_mgr Manager; // first member: libjpeg hands us a pointer to it
    QByteArray *Bytes = nullptr;
    qsizetype Initial = 0;
};

bool ResizeBytes(QByteArray &bytes, qsizetype size)
{
    try {
        bytes.resize(size);
        return true;
    } catch (const std::bad_alloc &) {
        return false;
    }
}

void InitDestination(j_compress_ptr cinfo)
{
    auto *destination = reinterpret_cast<ZByteArrayDestination *>(cinfo->dest);
    if (!ResizeBytes(*destination->Bytes, destination->Initial))
        ERREXIT1(cinfo, JERR_OUT_OF_MEMORY, 0);
    cinfo->dest->next_output_byte = reinterpret_cast<JOCTET *>(destination->Bytes->data());
    cinfo->dest->free_in_buffer = size_t(destination->Bytes->size());
}

boolean EmptyOutputBuffer(j_compress_ptr cinfo)
{
    // Called only when the buffer is full, whatever free_in_buffer says.
    auto *destination = reinterpret_cast<ZByteArrayDestination *>(cinfo->dest);
    const qsizetype used = destination->Bytes->size();
    if (!ResizeBytes(*destination->Bytes, used * 2))
        ERREXIT1(cinfo, JERR_OUT_OF_MEMORY, 1);
    cinfo->dest->next_output_byte = reinterpret_cast<JOCTET *>(destination->Bytes->data()) + used;
    cinfo->dest->free_in_buffer = size_t(destination->Bytes->size() - used);
    return TRUE;
}

void TermDestination(j_compress_ptr cinfo)
{
    auto *destination = reinterpret_cast<ZByteArrayDestination *>(cinfo->dest);
    destination->Bytes->truncate(destination->Bytes->size() - qsizetype(cinfo->dest->free_in_buffer));
}

struct ZEncodeJob
{
    jpeg_compress_struct Info;
    ZJpegError Error;
    bool Created = false;
    ZByteArrayDestination Destination;
    QByteArray Bytes;
    int Width = 0;
    int Height = 0;
    const ZBitmap *Source = nullptr;
    const ZRowFeed *Feed = nullptr; // when set, rows are waited for
    int Quality = 75;

    ~ZEncodeJob()
    {
        if (Created)
            jpeg_destroy_compress(&Info);
    }
};

bool RunEncode(ZEncodeJob &job)
{
    if (setjmp(job.Error.Jump))
        return false;
    jpeg_compress_struct *cinfo = &job.Info;
    cinfo->err = &job.Error.Manager;
    jpeg_create_compress(cinfo);
    job.Created = true;
    job.Destination.Bytes = &job.Bytes;
    // A camera picture at the usual qualities comes to a bit under a byte a pixel.
    job.Destination.Initial = std::max<qsizetype>(4096, qsizetype(job.Width) * job.Height / 2);
    job.Destination.Manager.init_destination = InitDestination;
    job.Destination.Manager.empty_output_buffer = EmptyOutputBuffer;
    job.Destination.Manager.term_destination = TermDestination;
    cinfo->dest = &job.Destination.Manager;
    cinfo->image_width = JDIMENSION(job.Width);
    cinfo->image_height = JDIMENSION(job.Height);
    cinfo->input_components = 3;
    cinfo->in_color_space = JCS_EXT_BGR;
    jpeg_set_defaults(cinfo);
    jpeg_set_quality(cinfo, job.Quality, TRUE);
    jpeg_start_compress(cinfo, TRUE);
    ZFeedCursor cursor(job.Feed, job.Height);
    while (cinfo->next_scanline < cinfo->image_height) {
        const JDIMENSION count = std::min<JDIMENSION>(kBandRows, cinfo->image_height - cinfo->next_scanline);
        if (!cursor.Reach(int(cinfo->next_scanline + count))) {
            std::snprintf(job.Error.Message, sizeof job.Error.Message, "the picture was not completed");
            return false;
        }
        JSAMPROW rows[kBandRows];
        for (JDIMENSION k = 0; k < count; ++k)
            rows[k] = const_cast<JSAMPLE *>(job.Source->ScanLine(int(cinfo->next_scanline + k)));
        jpeg_write_scanlines(cinfo, rows, count);
    }
    jpeg_finish_compress(cinfo);
    return true;
}

QByteArray Encode(ZEncodeJob &job, int quality)
{
    job.Width = job.Source->Width();
    job.Height = job.Source->Height();
    if (job.Source->IsEmpty())
        throw EImageError(ZImageErrorKind::Write, QString(), QStringLiteral("JPEG: the bitmap is empty"));
    // libjpeg's dimension limit; larger bitmaps cannot be written as JPEG.
    if (job.Width > JPEG_MAX_DIMENSION || job.Height > JPEG_MAX_DIMENSION)
        throw EImageError(ZImageErrorKind::Write, QString(),
                          QStringLiteral("JPEG: %1 x %2 is beyond the format's limit of %3 pixels a side")
                              .arg(job.Width)
                              .arg(job.Height)
                              .arg(JPEG_MAX_DIMENSION));
    job.Quality = std::clamp(quality, 1, 100);
    InstallErrorManager(job.Error);
    if (!RunEncode(job))
        throw EImageError(ZImageErrorKind::Write, QString(),
                          QStringLiteral("JPEG: %1").arg(QString::fromLocal8Bit(job.Error.Message)));
    return std::move(job.Bytes);
}

} // namespace

ZImageInfo LoadJpegFile(const QString &fileName, ZBitmap &bitmap, const ZImageLoadOptions &options)
{
    return LoadFromFile(fileName, &bitmap, options);
}

ZImageInfo LoadJpegDisplayImage(const QString &fileName, QImage &image, const ZImageLoadOptions &options)
{
    ZDecodeJob job;
    OpenJob(job, fileName, options);
    return DecodeDisplay(job, image);
}

ZImageInfo ReadJpegInfo(const QString &fileName)
{
    return LoadFromFile(fileName, nullptr, {});
}

ZImageInfo DecodeJpeg(const QByteArray &data, ZBitmap &bitmap, const ZImageLoadOptions &options)
{
    ZDecodeJob job;
    job.Options = options;
    job.Data = &data;
    if (data.isEmpty())
        throw EImageError(ZImageErrorKind::Corrupt, QString(), QStringLiteral("JPEG: no data"));
    InstallErrorManager(job.Error);
    return Decode(job, &bitmap);
}

QByteArray EncodeJpeg(const ZBitmap &bitmap, int quality)
{
    ZEncodeJob job;
    job.Source = &bitmap;
    return Encode(job, quality);
}

QByteArray EncodeJpeg(const ZRowFeed &feed, int quality)
{
    // The size is final once the feed has started; before, there is nothing to wait for.
    feed.WaitForRows(0);
    const ZBitmap *bitmap = feed.Bitmap();
    if (!bitmap)
        throw EImageError(ZImageErrorKind::Write, QString(), QStringLiteral("JPEG: the picture was not completed"));
    ZEncodeJob job;
    job.Source = bitmap;
    job.Feed = &feed;
    return Encode(job, quality);
}

void SaveJpegFile(const ZBitmap &bitmap, const QString &fileName, int quality)
{
    QByteArray bytes;
    try {
        bytes = EncodeJpeg(bitmap, quality);
    } catch (const EImageError &e) {
        throw EImageError(e.Kind(), fileName, e.Reason());
    }
    WriteImageFileAtomically(fileName, bytes);
}
