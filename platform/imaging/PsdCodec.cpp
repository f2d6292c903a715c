// The composite picture of a Photoshop file (the merged image every PSD carries after its
// layers), read by our own code: header, the colour-mode, resource and layer sections are
// skipped by their lengths, and the image data are raw or PackBits planes, one per channel.
// Every length is checked against what the file still holds before it is used.
#include "imaging/Codecs.h"
#include "imaging/CodecSupport.h"

#include <QFile>

#include <array>
#include <cstring>

namespace {

// Signature 4, version 2, skipped bytes 6, channels 2, height 4, width 4, depth 2 and mode 2 make
// 26.
constexpr qsizetype kHeaderBytes = 26;
constexpr quint32 kMaxSide = 30000; // the format's own limit for PSD (PSB goes further)

// Unscoped, so the values compare directly with the plain int that the header holds.
enum ZPsdMode : int { Bitmap = 0, Grayscale = 1, Indexed = 2, Rgb = 3, Cmyk = 4, Multichannel = 7, Duotone = 8 };

// A cursor over the file's bytes that moves forward as values are taken. ReadHeader has to run
// first, since Decode goes on from where it leaves FPos.
class ZPsdReader
{
public:
    ZPsdReader(const QByteArray &data, const QString &fileName) : FData(data), FFileName(fileName) {}

    [[noreturn]] void Fail(ZImageErrorKind kind, const QString &reason) const
    {
        throw EImageError(kind, FFileName, reason);
    }
    qsizetype Remaining() const { return FData.size() - FPos; }
    // Takes 64 bits so that products of header values arrive without wrapping. A request for
    // exactly the remaining bytes passes.
    void Need(qint64 bytes, const char *what) const
    {
        if (bytes < 0 || bytes > Remaining())
            Fail(ZImageErrorKind::Corrupt, QStringLiteral("the %1 runs past the end of the file").arg(QLatin1String(what)));
    }
    // Numbers are stored with the high byte first: 01 2C reads as 300.
    quint16 U16(const char *what)
    {
        Need(2, what);
        const auto *p = reinterpret_cast<const uchar *>(FData.constData() + FPos);
        FPos += 2;
        return quint16((p[0] << 8) | p[1]);
    }
    quint32 U32(const char *what)
    {
        Need(4, what);
        const auto *p = reinterpret_cast<const uchar *>(FData.constData() + FPos);
        FPos += 4;
        // Each byte is widened to unsigned before the shift; a first byte of 0x80 or more would
        // otherwise overflow a signed int.
        return (quint32(p[0]) << 24) | (quint32(p[1]) << 16) | (quint32(p[2]) << 8) | quint32(p[3]);
    }
    // Returns a pointer into FData without copying, valid only as long as that array lives
    // unchanged.
    const uchar *Take(qint64 bytes, const char *what)
    {
        Need(bytes, what);
        const auto *p = reinterpret_cast<const uchar *>(FData.constData() + FPos);
        FPos += qsizetype(bytes);
        return p;
    }
    void Skip(qint64 bytes, const char *what) { Take(bytes, what); }

    struct Header
    {
        int Channels = 0;
        int Width = 0;
        int Height = 0;
        int Depth = 0;
        int Mode = 0;
    };

    // Uses only the first 26 bytes, which lets ReadPsdInfo pass just those. Decode relies on the
    // limits set here and does not test them again.
    Header ReadHeader()
    {
        if (FData.size() < kHeaderBytes)
            Fail(ZImageErrorKind::Corrupt, QStringLiteral("the file is shorter than a Photoshop header"));
        if (std::memcmp(FData.constData(), "8BPS", 4) != 0)
            Fail(ZImageErrorKind::Unsupported, QStringLiteral("no Photoshop signature"));
        FPos = 4;
        const quint16 version = U16("header");
        if (version == 2)
            Fail(ZImageErrorKind::Unsupported, QStringLiteral("large document format (PSB) is not read"));
        if (version != 1)
            Fail(ZImageErrorKind::Corrupt, QStringLiteral("unknown version %1").arg(version));
        Skip(6, "header");
        Header h;
        h.Channels = U16("header");
        // The file holds the height before the width.
        const quint32 height = U32("header");
        const quint32 width = U32("header");
        h.Depth = U16("header");
        h.Mode = U16("header");
        if (h.Channels < 1 || h.Channels > 56)
            Fail(ZImageErrorKind::Corrupt, QStringLiteral("%1 channels").arg(h.Channels));
        if (width == 0 || height == 0)
            Fail(ZImageErrorKind::Corrupt, QStringLiteral("size %1 x %2").arg(width).arg(height));
        // Checked while still unsigned, so the casts to int below cannot overflow.
        if (width > kMaxSide || height > kMaxSide)
            Fail(ZImageErrorKind::TooLarge, QStringLiteral("size %1 x %2 outside the format's limits").arg(width).arg(height));
        CheckImageSize(width, height, FFileName);
        h.Width = int(width);
        h.Height = int(height);
        if (h.Depth != 1 && h.Depth != 8 && h.Depth != 16)
            Fail(ZImageErrorKind::Unsupported, QStringLiteral("%1 bits per channel").arg(h.Depth));
        // True when exactly one side holds: one bit per channel in RGB is refused, and so is 8
        // bits in Bitmap mode. Decode picks its bit-by-bit reading from the mode alone.
        if ((h.Depth == 1) != (h.Mode == Bitmap))
            Fail(ZImageErrorKind::Corrupt, QStringLiteral("%1 bits per channel in colour mode %2").arg(h.Depth).arg(h.Mode));
        if (PlanesOf(h.Mode) == 0)
            Fail(ZImageErrorKind::Unsupported, QStringLiteral("colour mode %1").arg(h.Mode));
        // More channels than planes are fine, so RGB with a fourth channel passes and the extra
        // one is ignored. Fewer would make Decode read planes the file does not have.
        if (h.Channels < PlanesOf(h.Mode))
            Fail(ZImageErrorKind::Corrupt, QStringLiteral("%1 channels for colour mode %2").arg(h.Channels).arg(h.Mode));
        return h;
    }

    // The number of leading channels Decode uses, with 0 for a mode it cannot read. Duotone and
    // multichannel pictures are shown as grey from their first channel. Decode's plane table has
    // four entries, so a mode with more planes needs that table enlarged.
    static int PlanesOf(int mode)
    {
        switch (mode) {
        case Bitmap:
        case Grayscale:
        case Indexed:
        case Multichannel:
        case Duotone: return 1;
        case Rgb: return 3;
        case Cmyk: return 4;
        default: return 0; // Lab and anything newer
        }
    }

    // Walks the sections in file order, unpacks the planes into one buffer and then mixes them
    // into pixels. The caller's bitmap is replaced only at the end, so a failure leaves it
    // untouched.
    void Decode(const Header &h, ZBitmap &bitmap)
    {
        const quint32 colourData = U32("colour mode section");
        std::array<uchar, 768> palette{};
        if (h.Mode == Indexed) {
            if (colourData < 768)
                Fail(ZImageErrorKind::Corrupt, QStringLiteral("an indexed picture without its palette"));
            std::memcpy(palette.data(), Take(768, "palette"), 768);
            // The section may be longer than the palette; the rest has to be passed over or the
            // next length would be read from the wrong place.
            Skip(qint64(colourData) - 768, "colour mode section");
        } else {
            Skip(colourData, "colour mode section");
        }
        // The inner call reads the length and moves past it before the outer one skips that many
        // bytes.
        Skip(U32("image resource section"), "image resource section");
        Skip(U32("layer section"), "layer section");
        const quint16 compression = U16("image data");

        const int planes = PlanesOf(h.Mode);
        // One-bit rows are padded to whole bytes: a width of 10 takes (10 + 7) / 8 = 2 bytes,
        // while at 16 bits it takes 20.
        const qsizetype rowBytes = h.Depth == 1 ? (qsizetype(h.Width) + 7) / 8 : qsizetype(h.Width) * (h.Depth / 8);
        const qsizetype planeBytes = rowBytes * h.Height;
        // The planes we keep, unpacked; the file's size bounds them for raw data, the
        // header's checked size for PackBits.
        QByteArray unpacked;
        if (compression == 0) {
            // Raw planes follow one another whole, so taking the first ones leaves any extra
            // channels unread behind them.
            const uchar *p = Take(qint64(planeBytes) * planes, "image data");
            unpacked = QByteArray(reinterpret_cast<const char *>(p), planeBytes * planes);
        } else if (compression == 1) {
            // The table has a two-byte entry for each row of every channel, including those not
            // decoded, and must be passed completely to reach the packed data. With 3 rows and 4
            // channels it is 24 bytes long, though RGB unpacks only 9 rows.
            const qint64 rows = qint64(h.Height) * h.Channels;
            const uchar *counts = Take(rows * 2, "row length table");
            unpacked.resize(planeBytes * planes);
            for (qint64 row = 0; row < qint64(h.Height) * planes; ++row) {
                const qsizetype length = qsizetype((counts[row * 2] << 8) | counts[row * 2 + 1]);
                // Advances by the table's length whatever UnpackBits consumes, so the next row
                // starts in the right place.
                const uchar *packed = Take(length, "packed row");
                UnpackBits(packed, length, reinterpret_cast<uchar *>(unpacked.data()) + row * rowBytes, rowBytes);
            }
        } else {
            Fail(ZImageErrorKind::Unsupported, QStringLiteral("compression %1").arg(compression));
        }

        ZBitmap result;
        result.AllocateForOverwrite(h.Width, h.Height);
        const auto *base = reinterpret_cast<const uchar *>(unpacked.constData());
        const int step = h.Depth == 16 ? 2 : 1; // 16 bits: the high byte comes first
        for (int y = 0; y < h.Height; ++y) {
            const uchar *plane[4] = {};
            for (int c = 0; c < planes; ++c)
                plane[c] = base + c * planeBytes + y * rowBytes;
            uint8_t *out = result.ScanLine(y);
            for (int x = 0; x < h.Width; ++x, out += 3) {
                uchar r, g, b;
                if (h.Mode == Bitmap) {
                    // A set bit is black, and the highest bit is the leftmost pixel: x = 10 tests
                    // byte 1 with mask 0x20.
                    r = g = b = (plane[0][x >> 3] & (0x80 >> (x & 7))) ? 0 : 255;
                } else if (h.Mode == Indexed) {
                    // The palette holds 256 reds, then 256 greens, then 256 blues, not triples.
                    const uchar i = plane[0][x];
                    r = palette[i];
                    g = palette[256 + i];
                    b = palette[512 + i];
                } else if (h.Mode == Rgb) {
                    r = plane[0][x * step];
                    g = plane[1][x * step];
                    b = plane[2][x * step];
                } else if (h.Mode == Cmyk) {
                    // Photoshop stores ink inverted: 255 is no ink.
                    const int k = plane[3][x * step];
                    // Black scales each colour: 200 with k = 128 gives 25600 / 255 = 100. The
                    // product is at most 65025, so it fits an int, and the result fits a byte.
                    r = uchar(plane[0][x * step] * k / 255);
                    g = uchar(plane[1][x * step] * k / 255);
                    b = uchar(plane[2][x * step] * k / 255);
                } else {
                    r = g = b = plane[0][x * step];
                }
                out[0] = b;
                out[1] = g;
                out[2] = r;
            }
        }
        bitmap = std::move(result);
    }

    // Expands one PackBits row, which has to fill exactly rowBytes. A control byte of 0 to 127
    // copies that many plus one bytes, -1 to -127 repeats the next byte 1 - n times, and -128 does
    // nothing. So 02 0A 0B 0C copies three bytes, and FE 07 writes 07 three times.
    void UnpackBits(const uchar *in, qsizetype length, uchar *out, qsizetype rowBytes) const
    {
        qsizetype i = 0;
        qsizetype o = 0;
        // Stops once the row is full; packed bytes left over after that are ignored.
        while (i < length && o < rowBytes) {
            const int n = static_cast<signed char>(in[i++]);
            if (n >= 0) {
                const qsizetype count = n + 1;
                if (i + count > length || o + count > rowBytes)
                    Fail(ZImageErrorKind::Corrupt, QStringLiteral("a packed row runs past its length"));
                std::memcpy(out + o, in + i, size_t(count));
                i += count;
                o += count;
            } else if (n != -128) {
                const qsizetype count = 1 - n;
                // Both the repeated byte and the room for the whole run are checked before
                // anything is written.
                if (i >= length || o + count > rowBytes)
                    Fail(ZImageErrorKind::Corrupt, QStringLiteral("a packed row runs past its length"));
                std::memset(out + o, in[i++], size_t(count));
                o += count;
            }
        }
        if (o != rowBytes)
            Fail(ZImageErrorKind::Corrupt, QStringLiteral("a packed row is shorter than the picture's width"));
    }

private:
    // Only a reference: the array given to the constructor has to outlive the reader.
    const QByteArray &FData;
    QString FFileName;
    qsizetype FPos = 0;
};

ZImageInfo InfoOf(const ZPsdReader::Header &h)
{
    ZImageInfo info;
    info.FileType = kFileTypePsd;
    info.Width = h.Width;
    info.Height = h.Height;
    return info;
}

QByteArray ReadWholeFile(const QString &fileName)
{
    CheckReadableFile(fileName);
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EImageError(ZImageErrorKind::Open, fileName, file.errorString());
    return file.readAll();
}

} // namespace

// Works on bytes already in memory; fileName serves the checks and their error texts, and no file
// is opened here.
ZImageInfo DecodePsd(const QByteArray &data, ZBitmap &bitmap, const QString &fileName)
{
    ZPsdReader reader(data, fileName);
    const ZPsdReader::Header header = reader.ReadHeader();
    reader.Decode(header, bitmap);
    return InfoOf(header);
}

ZImageInfo LoadPsdFile(const QString &fileName, ZBitmap &bitmap)
{
    // The temporary array lives until DecodePsd returns, which covers the reader's reference to
    // it.
    return DecodePsd(ReadWholeFile(fileName), bitmap, fileName);
}

// Reads only the header, so the cost does not grow with the file. The header checks are the same
// as for loading, but success says nothing about the later sections or the compression, which only
// Decode examines.
ZImageInfo ReadPsdInfo(const QString &fileName)
{
    CheckReadableFile(fileName);
    const QByteArray head = ReadFileHead(fileName, kHeaderBytes);
    ZPsdReader reader(head, fileName);
    return InfoOf(reader.ReadHeader());
}
