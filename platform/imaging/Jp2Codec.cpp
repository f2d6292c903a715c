/*
 * Reads and writes JPEG-2000 pictures through OpenJPEG, both as JP2 files and as bare code
 * streams. Reading takes the codec from the first bytes and the size from the header, and decodes
 * only when a bitmap is wanted; the components are then brought to 8 bits and stored as blue,
 * green, red. Writing splits the bitmap into three planes, encodes them without loss into memory
 * and hands the finished bytes to the file in one go. In both directions a job object owns the
 * OpenJPEG handles, so a step that fails can simply throw.
 */
#include "imaging/Codecs.h"
#include "imaging/CodecSupport.h"

#include <QFile>

#include <algorithm>
#include <cmath>
#include <cstring>

#include <openjpeg.h>

namespace {

const unsigned char kJp2Signature[12] = {0x00, 0x00, 0x00, 0x0C, 'j', 'P', ' ', ' ', 0x0D, 0x0A, 0x87, 0x0A};

// Owner of the OpenJPEG objects of one read or write; a null pointer means there is nothing to
// free. The codec's message handlers hold the job's address, so it must neither move nor be copied
// while they are in use.
struct ZJp2Job
{
    QString FileName;
    QString Message;
    opj_codec_t *Codec = nullptr;
    opj_stream_t *Stream = nullptr;
    opj_image_t *Image = nullptr;

    ~ZJp2Job()
    {
        if (Image)
            opj_image_destroy(Image);
        if (Stream)
            opj_stream_destroy(Stream);
        if (Codec)
            opj_destroy_codec(Codec);
    }

    // The library's own message, if one came in, follows in brackets after the step that failed.
    [[noreturn]] void Fail(ZImageErrorKind kind, const QString &what) const
    {
        throw EImageError(kind, FileName,
                          Message.isEmpty() ? QStringLiteral("JPEG-2000: %1").arg(what)
                                            : QStringLiteral("JPEG-2000: %1 (%2)").arg(what, Message));
    }
};

// Runs inside OpenJPEG calls. The first message is kept and later ones are dropped; trimming
// removes the line end that OpenJPEG puts on its messages.
void ErrorCallback(const char *message, void *userData)
{
    ZJp2Job *job = static_cast<ZJp2Job *>(userData);
    if (job->Message.isEmpty())
        job->Message = QString::fromLocal8Bit(message).trimmed();
}

// Warnings and information end here, so they never show up as the reason in Fail, and a picture
// decoded with warnings still counts as read.
void QuietCallback(const char *, void *)
{
}

// One component's sample at picture pixel (x, y) as 0..255, whatever its precision and sign.
struct ZComponentReader
{
    const opj_image_comp_t *Comp = nullptr;
    OPJ_UINT32 ImageX0 = 0;
    OPJ_UINT32 ImageY0 = 0;
    int Offset = 0;
    int Shift = 0; // right shift for precisions above 8
    int Max = 255; // largest value for precisions below 8

    ZComponentReader(const opj_image_comp_t &comp, OPJ_UINT32 x0, OPJ_UINT32 y0) : Comp(&comp), ImageX0(x0), ImageY0(y0)
    {
        // The limit of 31 keeps the shifts inside an int: the largest offset is 1 << 30. A signed
        // 8-bit component gets Offset 128, which takes -128..127 to 0..255. With 12 bits Shift is
        // 4 and 4095 becomes 255; with 4 bits Max is 15 and 7 becomes 7 * 255 / 15 = 119.
        const int precision = int(std::clamp<OPJ_UINT32>(comp.prec, 1, 31));
        Offset = comp.sgnd ? 1 << (precision - 1) : 0;
        Shift = precision > 8 ? precision - 8 : 0;
        Max = precision < 8 ? (1 << precision) - 1 : 255;
    }

    // Adds the picture's origin, divides by the component's sub-sampling and subtracts the
    // component's own origin. With dx 2 and both origins 0, pixels 4 and 5 share sample 2. With
    // ImageX0 1, dx 2 and Comp->x0 1, pixel 0 comes to 1 / 2 - 1 = -1, which the clamp moves to
    // sample 0. The component must have data and at least one sample each way, as Convert checks
    // beforehand.
    int At(qint64 x, qint64 y) const
    {
        // A step of 0 would divide by zero.
        const qint64 dx = std::max<OPJ_UINT32>(Comp->dx, 1);
        const qint64 dy = std::max<OPJ_UINT32>(Comp->dy, 1);
        qint64 cx = (qint64(ImageX0) + x) / dx - qint64(Comp->x0);
        qint64 cy = (qint64(ImageY0) + y) / dy - qint64(Comp->y0);
        cx = std::clamp<qint64>(cx, 0, qint64(Comp->w) - 1);
        cy = std::clamp<qint64>(cy, 0, qint64(Comp->h) - 1);
        qint64 v = qint64(Comp->data[cy * qint64(Comp->w) + cx]) + Offset;
        v >>= Shift;
        if (Max != 255)
            v = v * 255 / Max;
        return int(std::clamp<qint64>(v, 0, 255));
    }
};

// Clamping comes before the cast, which would wrap -3 round to 253.
uint8_t Jp2Clamp8(double v)
{
    return uint8_t(std::clamp(std::lround(v), 0L, 255L));
}

// The target must already have the size of the picture area; each of its pixels is written.
void Convert(const ZJp2Job &job, ZBitmap &target)
{
    const opj_image_t *image = job.Image;
    const int width = target.Width();
    const int height = target.Height();
    // Components past the third, such as alpha, are not used and so not checked.
    for (OPJ_UINT32 i = 0; i < std::min<OPJ_UINT32>(image->numcomps, 3); ++i) {
        const opj_image_comp_t &comp = image->comps[i];
        if (!comp.data || comp.w == 0 || comp.h == 0)
            job.Fail(ZImageErrorKind::Corrupt, QStringLiteral("component %1 has no data").arg(i));
    }
    if (image->numcomps < 3) { // grey, perhaps with alpha
        const ZComponentReader grey(image->comps[0], image->x0, image->y0);
        for (int y = 0; y < height; ++y) {
            uint8_t *p = target.ScanLine(y);
            for (int x = 0; x < width; ++x, p += 3)
                p[0] = p[1] = p[2] = uint8_t(grey.At(x, y));
        }
        return;
    }
    const ZComponentReader c0(image->comps[0], image->x0, image->y0);
    const ZComponentReader c1(image->comps[1], image->x0, image->y0);
    const ZComponentReader c2(image->comps[2], image->x0, image->y0);
    // Sub-sampled chroma without a stated colour space is YCbCr too, as OpenJPEG's own tools
    // take it.
    const bool ycc = image->color_space == OPJ_CLRSPC_SYCC ||
                     (image->color_space == OPJ_CLRSPC_UNSPECIFIED &&
                      (image->comps[1].dx > image->comps[0].dx || image->comps[1].dy > image->comps[0].dy));
    for (int y = 0; y < height; ++y) {
        uint8_t *p = target.ScanLine(y);
        for (int x = 0; x < width; ++x, p += 3) {
            const int a = c0.At(x, y);
            const int b = c1.At(x, y);
            const int c = c2.At(x, y);
            // Chroma is centred on 128. For a 100, b 128 and c 228, cr is 100: red is 240.2,
            // stored as 240, green 28.6, stored as 29, and blue stays 100.
            if (ycc) {
                const double cb = b - 128.0;
                const double cr = c - 128.0;
                p[2] = Jp2Clamp8(a + 1.402 * cr);
                p[1] = Jp2Clamp8(a - 0.344136 * cb - 0.714136 * cr);
                p[0] = Jp2Clamp8(a + 1.772 * cb);
            } else {
                p[2] = uint8_t(a);
                p[1] = uint8_t(b);
                p[0] = uint8_t(c);
            }
        }
    }
}

// A null bitmap asks for the type and size only. The caller's bitmap is replaced as the last step,
// so a failure leaves it as it was.
ZImageInfo ReadJp2(const QString &fileName, ZBitmap *bitmap)
{
    CheckReadableFile(fileName);
    const QByteArray head = ReadFileHead(fileName, 12);
    OPJ_CODEC_FORMAT format;
    if (head.size() >= 12 && std::memcmp(head.constData(), kJp2Signature, 12) == 0)
        format = OPJ_CODEC_JP2;
    else if (head.size() >= 4 && uint8_t(head[0]) == 0xFF && uint8_t(head[1]) == 0x4F && uint8_t(head[2]) == 0xFF &&
             uint8_t(head[3]) == 0x51)
        format = OPJ_CODEC_J2K;
    else
        throw EImageError(ZImageErrorKind::Corrupt, fileName, QStringLiteral("JPEG-2000: neither a JP2 file nor a code stream"));

    ZJp2Job job;
    job.FileName = fileName;
    job.Codec = opj_create_decompress(format);
    if (!job.Codec)
        job.Fail(ZImageErrorKind::Corrupt, QStringLiteral("cannot create the decoder"));
    // Set before the header is read, so that an error in the header already brings its message.
    opj_set_error_handler(job.Codec, ErrorCallback, &job);
    opj_set_warning_handler(job.Codec, QuietCallback, &job);
    opj_set_info_handler(job.Codec, QuietCallback, &job);
    opj_dparameters_t parameters;
    opj_set_default_decoder_parameters(&parameters);
    if (!opj_setup_decoder(job.Codec, &parameters))
        job.Fail(ZImageErrorKind::Corrupt, QStringLiteral("cannot set up the decoder"));
    job.Stream = opj_stream_create_default_file_stream(QFile::encodeName(fileName).constData(), OPJ_TRUE);
    if (!job.Stream)
        job.Fail(ZImageErrorKind::Open, QStringLiteral("cannot open the file"));
    if (!opj_read_header(job.Stream, job.Codec, &job.Image) || !job.Image)
        job.Fail(ZImageErrorKind::Corrupt, QStringLiteral("unreadable header"));
    const opj_image_t *image = job.Image;
    ZImageInfo info;
    info.FileType = format == OPJ_CODEC_JP2 ? kFileTypeJp2 : kFileTypeJ2k;
    // The edges are unsigned, so an inverted area would otherwise give a false size. Equal edges
    // pass here and give 0.
    if (image->x1 < image->x0 || image->y1 < image->y0)
        job.Fail(ZImageErrorKind::Corrupt, QStringLiteral("the picture area is inverted"));
    const qint64 width = qint64(image->x1) - image->x0;
    const qint64 height = qint64(image->y1) - image->y0;
    // An area can be up to 2^32 - 1 wide, more than an int holds; the reported size stops at
    // INT32_MAX.
    info.Width = int(std::min<qint64>(width, INT32_MAX));
    info.Height = int(std::min<qint64>(height, INT32_MAX));
    if (!bitmap)
        return info;
    // Judged while only the header has been read, before the decoder needs memory for the samples.
    CheckImageSize(width, height, fileName);
    if (image->numcomps == 0 || !image->comps)
        job.Fail(ZImageErrorKind::Corrupt, QStringLiteral("no components"));
    // Convert would take these for plain RGB, as it knows no other colour spaces than grey, YCbCr
    // and RGB.
    if (image->color_space == OPJ_CLRSPC_CMYK || image->color_space == OPJ_CLRSPC_EYCC)
        job.Fail(ZImageErrorKind::Unsupported, QStringLiteral("CMYK and e-YCC pictures are not supported"));
    if (!opj_decode(job.Codec, job.Stream, job.Image) || !opj_end_decompress(job.Codec, job.Stream))
        job.Fail(ZImageErrorKind::Corrupt, QStringLiteral("the picture data cannot be decoded"));
    ZBitmap work(static_cast<int>(width), static_cast<int>(height));
    Convert(job, work);
    *bitmap = std::move(work);
    return info;
}

// The JP2 writer seeks back to fill in box lengths, so the memory stream keeps a position.
struct ZMemoryStream
{
    QByteArray Bytes;
    // May lie beyond the end of Bytes after a skip or seek; the next write closes the gap. With 10
    // bytes held and Position 14, writing 4 bytes grows the array to 18 and leaves zeros in 10 to
    // 13.
    qint64 Position = 0;
};

OPJ_SIZE_T StreamWrite(void *buffer, OPJ_SIZE_T bytes, void *userData)
{
    ZMemoryStream *stream = static_cast<ZMemoryStream *>(userData);
    // No exception may pass through OpenJPEG's C frames, so a failed allocation is turned into the
    // -1 by which the library knows a write error.
    try {
        const qint64 end = stream->Position + qint64(bytes);
        if (end > stream->Bytes.size())
            stream->Bytes.resize(end, '\0');
        std::memcpy(stream->Bytes.data() + stream->Position, buffer, bytes);
        stream->Position = end;
        return bytes;
    } catch (...) {
        return OPJ_SIZE_T(-1);
    }
}

// Moves the position without writing; a skip to before the start is refused and changes nothing.
OPJ_OFF_T StreamSkip(OPJ_OFF_T bytes, void *userData)
{
    ZMemoryStream *stream = static_cast<ZMemoryStream *>(userData);
    if (stream->Position + bytes < 0)
        return -1;
    stream->Position += bytes;
    return bytes;
}

OPJ_BOOL StreamSeek(OPJ_OFF_T position, void *userData)
{
    ZMemoryStream *stream = static_cast<ZMemoryStream *>(userData);
    if (position < 0)
        return OPJ_FALSE;
    stream->Position = position;
    return OPJ_TRUE;
}

} // namespace

ZImageInfo LoadJp2File(const QString &fileName, ZBitmap &bitmap)
{
    return ReadJp2(fileName, &bitmap);
}

ZImageInfo ReadJp2Info(const QString &fileName)
{
    return ReadJp2(fileName, nullptr);
}

namespace {

// The file is touched only after the whole encoding has succeeded, so a failure up to then leaves
// an earlier file of that name alone.
void SaveJpeg2000(const ZBitmap &bitmap, const QString &fileName, OPJ_CODEC_FORMAT format)
{
    ZJp2Job job;
    job.FileName = fileName;
    if (bitmap.IsEmpty())
        job.Fail(ZImageErrorKind::Write, QStringLiteral("the bitmap is empty"));
    opj_image_cmptparm_t components[3];
    std::memset(components, 0, sizeof components);
    for (opj_image_cmptparm_t &c : components) {
        c.dx = c.dy = 1;
        c.w = OPJ_UINT32(bitmap.Width());
        c.h = OPJ_UINT32(bitmap.Height());
        c.prec = 8;
        c.sgnd = 0;
    }
    job.Image = opj_image_create(3, components, OPJ_CLRSPC_SRGB);
    if (!job.Image)
        job.Fail(ZImageErrorKind::Write, QStringLiteral("no memory for the picture"));
    job.Image->x0 = job.Image->y0 = 0;
    job.Image->x1 = OPJ_UINT32(bitmap.Width());
    job.Image->y1 = OPJ_UINT32(bitmap.Height());
    for (int y = 0; y < bitmap.Height(); ++y) {
        const uint8_t *p = bitmap.ScanLine(y);
        // Widened before multiplying, since the index of a pixel in a large bitmap can exceed an
        // int.
        const qsizetype row = qsizetype(y) * bitmap.Width();
        for (int x = 0; x < bitmap.Width(); ++x, p += 3) {
            // The bitmap holds blue first, while the sRGB components run red, green, blue.
            job.Image->comps[0].data[row + x] = p[2];
            job.Image->comps[1].data[row + x] = p[1];
            job.Image->comps[2].data[row + x] = p[0];
        }
    }
    opj_cparameters_t parameters;
    opj_set_default_encoder_parameters(&parameters);
    // One quality layer at rate 0 together with the reversible wavelet keeps every bit. tcp_rates
    // counts only because cp_disto_alloc is set, and tcp_mct turns on the colour transform across
    // the three components.
    parameters.tcp_numlayers = 1;
    parameters.tcp_rates[0] = 0; // lossless
    parameters.cp_disto_alloc = 1;
    parameters.irreversible = 0;
    parameters.tcp_mct = 1;
    // Each resolution level halves the picture; a small picture has fewer of them.
    int levels = 1;
    // For a shorter side of 20 the shifts give 10, 5, 2, 1 and then 0, so the loop stops at 5
    // levels; from 32 pixels on it reaches the limit of 6.
    while (levels < 6 && (std::min(bitmap.Width(), bitmap.Height()) >> levels) > 0)
        ++levels;
    parameters.numresolution = levels;
    job.Codec = opj_create_compress(format);
    if (!job.Codec)
        job.Fail(ZImageErrorKind::Write, QStringLiteral("cannot create the encoder"));
    opj_set_error_handler(job.Codec, ErrorCallback, &job);
    opj_set_warning_handler(job.Codec, QuietCallback, &job);
    opj_set_info_handler(job.Codec, QuietCallback, &job);
    if (!opj_setup_encoder(job.Codec, &parameters, job.Image))
        job.Fail(ZImageErrorKind::Write, QStringLiteral("cannot set up the encoder"));
    ZMemoryStream memory;
    job.Stream = opj_stream_create(OPJ_J2K_STREAM_CHUNK_SIZE, OPJ_FALSE);
    if (!job.Stream)
        job.Fail(ZImageErrorKind::Write, QStringLiteral("cannot create the stream"));
    // The null in place of a free function leaves the memory with this frame.
    opj_stream_set_user_data(job.Stream, &memory, nullptr);
    opj_stream_set_write_function(job.Stream, StreamWrite);
    opj_stream_set_skip_function(job.Stream, StreamSkip);
    opj_stream_set_seek_function(job.Stream, StreamSeek);
    if (!opj_start_compress(job.Codec, job.Image, job.Stream) || !opj_encode(job.Codec, job.Stream) ||
        !opj_end_compress(job.Codec, job.Stream))
        job.Fail(ZImageErrorKind::Write, QStringLiteral("encoding failed"));
    // The stream buffers; whatever it still holds reaches the memory when it is destroyed.
    opj_stream_destroy(job.Stream);
    // Keeps the job's destructor from destroying the stream a second time.
    job.Stream = nullptr;
    WriteImageFileAtomically(fileName, memory.Bytes);
}

} // namespace

void SaveJp2File(const ZBitmap &bitmap, const QString &fileName)
{
    SaveJpeg2000(bitmap, fileName, OPJ_CODEC_JP2);
}

void SaveJ2kFile(const ZBitmap &bitmap, const QString &fileName)
{
    SaveJpeg2000(bitmap, fileName, OPJ_CODEC_J2K);
}
