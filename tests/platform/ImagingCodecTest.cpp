/*
 * Tests the image codecs against pictures whose exact colours are known: files are written into a
 * temporary directory, read back, and compared pixel by pixel or, for JPEG, within a tolerance.
 * The helpers at the top make test bitmaps, hand-built TIFF files and damaged copies of good
 * files, and turn a thrown EImageError into its kind so that tables of cases can compare it.
 * Further tests cover the lookup of formats by name and by content, and the display images with
 * their pool of reusable pixel blocks. The pixel cap, the format registry and that pool are shared
 * by the whole process, so a test that changes one of them sets it to a known state first or puts
 * it back afterwards.
 */
#include <QFile>
#include <QImage>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "RawReader.h"
#include "imaging/Codecs.h"
#include "imaging/DisplayImage.h"
#include "imaging/FormatRegistry.h"

#include <cstdlib>
#include <functional>
#include <vector>

#include <tiffio.h>
#include <turbojpeg.h>

namespace imaging_codec_test {

// Holds a pixel limit for the length of a scope. The end sets 0 rather than the limit found at the
// start, so these must not be nested: the end of the inner one would also lift the outer limit.
struct ScopedPixelCap
{
    explicit ScopedPixelCap(qint64 pixels) { SetMaxImagePixels(pixels); }
    ~ScopedPixelCap() { SetMaxImagePixels(0); }
};

// Puts the RAW registration back as it was: other tests start the program, which sets it.
struct ScopedRawReader
{
    // FWas is set in the initialiser list, before the body changes the registration; read any
    // later it would hold the new state and the destructor would restore nothing.
    explicit ScopedRawReader(bool on) : FWas(LibRawReaderRegistered())
    {
        on ? RegisterLibRawReader() : UnregisterLibRawReader();
    }
    ~ScopedRawReader() { FWas ? RegisterLibRawReader() : UnregisterLibRawReader(); }
    bool FWas;
};

// Every pixel different, and red, green and blue different from one another everywhere, so a
// swapped channel order or a mirrored row shows.
ZBitmap Pattern(int width, int height)
{
    // Red depends on x alone and green on y alone, both cut to eight bits: x = 51 gives 258,
    // stored as 2. As 5 and 7 are odd, neither repeats within 256 steps, so up to 256 x 256 no two
    // pixels share red and green. Blue stays between 141 and 200.
    ZBitmap b(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            b.SetPixel(x, y, uint8_t(x * 5 + 3), uint8_t(y * 7 + 1), uint8_t(200 - (x + y) % 60));
    return b;
}

// For lossy JPEG: large flat areas in three colours whose channels lie far apart.
ZBitmap Blocks(int width, int height)
{
    ZBitmap b(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // The left half is one colour over the full height; only the right half is split at
            // mid-height. In a 64 x 48 picture the borders lie at x = 32 and y = 24, so points
            // such as (8, 8), (56, 8) and (56, 40) are far from any edge that JPEG would blur.
            if (x < width / 2)
                b.SetPixel(x, y, 220, 120, 20);
            else if (y < height / 2)
                b.SetPixel(x, y, 30, 200, 90);
            else
                b.SetPixel(x, y, 60, 10, 230);
        }
    return b;
}

// Compares channel by channel, not as one number, because a packed colour has no useful distance:
// one step in red would count as 65536.
void ExpectNear(QRgb actual, QRgb expected, int tolerance, const char *where)
{
    EXPECT_NEAR(qRed(actual), qRed(expected), tolerance) << where << " red";
    EXPECT_NEAR(qGreen(actual), qGreen(expected), tolerance) << where << " green";
    EXPECT_NEAR(qBlue(actual), qBlue(expected), tolerance) << where << " blue";
}

QByteArray ReadAll(const QString &path)
{
    QFile f(path);
    // EXPECT and not ASSERT, since ASSERT returns without a value and this function must return
    // one. When the file does not open, the test is marked as failed and the caller gets an empty
    // array.
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    return f.readAll();
}

void WriteAll(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    // A failed ASSERT leaves only this helper, not the test that called it; the test runs on,
    // already marked as failed.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

QByteArray RandomBytes(int count)
{
    QByteArray bytes(count, '\0');
    // The fixed seed gives the same bytes in every run, so a failure can be repeated. The count
    // must be at least 1, because the first byte is overwritten below.
    QRandomGenerator generator(4711);
    for (char &c : bytes)
        c = char(generator.bounded(256));
    // Not by chance the start of a real format.
    bytes[0] = 'Z';
    return bytes;
}

// Runs the call and returns the kind of EImageError it threw; fails the test when it threw
// nothing or something else.
ZImageErrorKind ErrorOf(const std::function<void()> &call)
{
    try {
        call();
    } catch (const EImageError &e) {
        // An error without a message counts as a failure too, whatever its kind.
        EXPECT_FALSE(QString::fromStdString(e.what()).isEmpty());
        return e.Kind();
    } catch (const std::exception &e) {
        ADD_FAILURE() << "not an EImageError: " << e.what();
        // The failure is already recorded; the value only satisfies the return type and says
        // nothing about the error.
        return ZImageErrorKind(0);
    }
    ADD_FAILURE() << "no error";
    return ZImageErrorKind(0);
}

// The CRC-32 that PNG chunks carry, worked out bit by bit without a table, lowest bit first: it
// starts with all bits set and is inverted at the end.
uint32_t Crc32(const QByteArray &bytes)
{
    uint32_t crc = 0xFFFFFFFFu;
    for (const char c : bytes) {
        // The cast matters where char is signed: a byte of 0x80 or more would otherwise be widened
        // with ones and disturb the upper 24 bits of the sum.
        crc ^= uint8_t(c);
        // The bracket on the right is a mask made without a branch: a low bit of 1 gives 0 - 1,
        // all ones, so the polynomial is mixed in; a low bit of 0 gives 0 and leaves only the
        // shift.
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// Overwrites four bytes in place, highest first, as PNG stores its numbers: 1000000 is 0x000F4240
// and becomes 00 0F 42 40. The array must already reach to at + 4.
void PutBigEndian(QByteArray &bytes, qsizetype at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = char((value >> (24 - 8 * i)) & 0xFF);
}

// A PNG whose header states another size; the header's checksum is made to fit, so only the
// size lies.
QByteArray PngWithSize(const QByteArray &png, uint32_t width, uint32_t height)
{
    QByteArray bytes = png;
    // Signature (8), length (4), "IHDR" (4), width, height, ...; CRC over type and 13 data bytes.
    PutBigEndian(bytes, 16, width);
    PutBigEndian(bytes, 20, height);
    // Has to come after both sizes are written, as the sum covers them. The range starts at 12
    // with the type and is 4 + 13 = 17 bytes long, so it ends just before the checksum at 29.
    PutBigEndian(bytes, 29, Crc32(bytes.mid(12, 17)));
    return bytes;
}

// Describes one TIFF variant. WriteTiff stores pixels by it and TiffPixel tells the expected
// colour from the same values, so the two must be changed together.
struct TiffSpec
{
    // Serves as the trace text and, in the test of the variants, as the file name too, so there
    // the names must differ and hold only characters a file name allows.
    const char *Name;
    uint16_t Samples;     // 1 grey or palette, 3 RGB
    uint16_t Bits;        // 8 or 16
    uint16_t Photometric; // PHOTOMETRIC_RGB, PHOTOMETRIC_MINISBLACK, PHOTOMETRIC_PALETTE
    uint16_t Compression;
    uint32_t RowsPerStrip; // 0 = tiled 16 x 16
};

// The colour the TIFF writer below stores at (x, y).
QRgb TiffPixel(const TiffSpec &spec, int x, int y)
{
    // The stored number for grey and palette files. For (10, 20) it is 30 + 220 = 250: grey 250,
    // or in a palette file the colour (250, 5, 214), since 250 * 7 = 1750 leaves 214 after
    // division by 256.
    const int index = (x * 3 + y * 11) % 256;
    if (spec.Photometric == PHOTOMETRIC_MINISBLACK)
        return qRgb(index, index, index);
    if (spec.Photometric == PHOTOMETRIC_PALETTE)
        return qRgb(index, 255 - index, (index * 7) % 256);
    // The same formula as Pattern. In the 40 x 35 test pictures it stays within a byte: the
    // largest red is 39 * 5 + 3 = 198 and the largest green 34 * 7 + 1 = 239.
    return qRgb(x * 5 + 3, y * 7 + 1, 200 - (x + y) % 60);
}

void WriteTiff(const QString &path, const TiffSpec &spec, uint32_t width, uint32_t height)
{
    TIFF *tif = TIFFOpen(QFile::encodeName(path).constData(), "w");
    ASSERT_NE(tif, nullptr);
    // All fields, including the layout in tiles or strips further down, must be set before the
    // first tile or row is written, because libtiff fixes the layout at that point.
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, width);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, height);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, spec.Samples);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, spec.Bits);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, spec.Photometric);
    // The channels of a pixel lie side by side in one plane; the buffer offsets below are worked
    // out for this layout.
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, spec.Compression);
    std::vector<uint16_t> red(256), green(256), blue(256);
    if (spec.Photometric == PHOTOMETRIC_PALETTE) {
        for (int i = 0; i < 256; ++i) {
            const QRgb c = qRgb(i, 255 - i, (i * 7) % 256);
            // TIFF colour maps hold 16-bit values. Multiplying by 257 puts the same byte in both
            // halves, 128 becoming 0x8080 and 255 becoming 0xFFFF, so a reader that keeps the
            // upper byte gets the exact colour back.
            red[size_t(i)] = uint16_t(qRed(c) * 257);
            green[size_t(i)] = uint16_t(qGreen(c) * 257);
            blue[size_t(i)] = uint16_t(qBlue(c) * 257);
        }
        TIFFSetField(tif, TIFFTAG_COLORMAP, red.data(), green.data(), blue.data());
    }
    const size_t bytesPerSample = spec.Bits / 8;
    // Writes channel s of one pixel to the given place. Grey and palette files have a single
    // channel, so s plays no part there; both store the bare index, and only the colour map tells
    // them apart.
    auto sample = [&](uint32_t x, uint32_t y, int s, uint8_t *to) {
        int v;
        if (spec.Photometric == PHOTOMETRIC_RGB) {
            const QRgb c = TiffPixel(spec, int(x), int(y));
            v = s == 0 ? qRed(c) : s == 1 ? qGreen(c) : qBlue(c);
        } else {
            v = (int(x) * 3 + int(y) * 11) % 256;
        }
        if (bytesPerSample == 2) {
            // Widened by 257 like the colour map, so the way back to 8 bits is exact. It is copied
            // with memcpy because the target is a place in a byte buffer, and in the machine's own
            // byte order, which libtiff expects from its caller.
            const uint16_t wide = uint16_t(v * 257);
            std::memcpy(to, &wide, 2);
        } else {
            *to = uint8_t(v);
        }
    };
    const size_t pixelBytes = bytesPerSample * spec.Samples;
    if (spec.RowsPerStrip == 0) {
        // TIFF wants tile sides that are multiples of 16. A picture of 40 x 35 takes 3 x 3 tiles;
        // the last column of tiles holds 8 picture columns and the last row of tiles 3 picture
        // rows.
        const uint32_t tile = 16;
        TIFFSetField(tif, TIFFTAG_TILEWIDTH, tile);
        TIFFSetField(tif, TIFFTAG_TILELENGTH, tile);
        std::vector<uint8_t> buffer(tile * tile * pixelBytes);
        for (uint32_t ty = 0; ty < height; ty += tile)
            for (uint32_t tx = 0; tx < width; tx += tile) {
                // A tile is written whole even where it reaches beyond the picture. Clearing it
                // first keeps pixels of the tile before out of that padding.
                std::fill(buffer.begin(), buffer.end(), 0);
                for (uint32_t y = 0; y < tile; ++y)
                    for (uint32_t x = 0; x < tile; ++x)
                        if (tx + x < width && ty + y < height)
                            for (int s = 0; s < spec.Samples; ++s)
                                sample(tx + x, ty + y, s, &buffer[(y * tile + x) * pixelBytes + size_t(s) * bytesPerSample]);
                // The tile is addressed by the pixel position of its corner, not by its number;
                // libtiff answers -1 on failure.
                ASSERT_GE(TIFFWriteTile(tif, buffer.data(), tx, ty, 0, 0), 0);
            }
    } else {
        // A value above the height gives a single strip, as the case with 1000 uses. With 3 rows
        // per strip, 35 rows make 12 strips, the last of only 2 rows.
        TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, spec.RowsPerStrip);
        std::vector<uint8_t> row(width * pixelBytes);
        // Rows go out from top to bottom, since a compressed strip can only be written in
        // sequence.
        for (uint32_t y = 0; y < height; ++y) {
            for (uint32_t x = 0; x < width; ++x)
                for (int s = 0; s < spec.Samples; ++s)
                    sample(x, y, s, &row[x * pixelBytes + size_t(s) * bytesPerSample]);
            ASSERT_EQ(TIFFWriteScanline(tif, row.data(), y, 0), 1);
        }
    }
    // Closing writes the directory with the fields set above; until then the file cannot be read.
    TIFFClose(tif);
}

// A hand-made grey TIFF with the given size and one uncompressed strip of stripBytes bytes
// claimed, of which only 16 are in the file.
QByteArray LyingTiff(uint32_t width, uint32_t height, uint32_t stripBytes)
{
    QByteArray b;
    auto u16 = [&b](uint16_t v) { b.append(char(v & 0xFF)).append(char(v >> 8)); };
    auto u32 = [&b](uint32_t v) {
        for (int i = 0; i < 4; ++i)
            b.append(char((v >> (8 * i)) & 0xFF));
    };
    // The mark for little-endian order; the two lambdas above write their numbers lowest byte
    // first to match it.
    b.append("II", 2);
    u16(42);
    u32(8);
    // Must equal the number of entry() calls below, because both the stored count and the position
    // of the pixel data follow from it.
    const uint16_t entries = 8;
    u16(entries);
    // Header 8, entry count 2, entries 8 * 12 = 96 and the closing offset 4: the data start at
    // 110, and with 16 bytes of them the whole file is 126 bytes long.
    const uint32_t dataAt = 8 + 2 + entries * 12 + 4;
    auto entry = [&](uint16_t tag, uint16_t type, uint32_t value) {
        u16(tag);
        u16(type);
        u32(1);
        // Type 3 is a 16-bit value, which sits in the first half of the four-byte value field and
        // needs two bytes of filling; type 4 uses the whole field. Either way the entry comes to
        // 12 bytes.
        if (type == 3) {
            u16(uint16_t(value));
            u16(0);
        } else {
            u32(value);
        }
    };
    // The entries stand in rising order of their tags, as TIFF asks. They give width, height, 8
    // bits per sample, no compression, black as zero, then where the strip starts, how many rows
    // it has and how many bytes it claims.
    entry(256, 4, width);
    entry(257, 4, height);
    entry(258, 3, 8);
    entry(259, 3, 1);
    entry(262, 3, 1);
    entry(273, 4, dataAt);
    entry(278, 4, height);
    entry(279, 4, stripBytes);
    // An offset of 0 to the next directory: the file has only this one picture.
    u32(0);
    b.append(QByteArray(16, char(0x80)));
    return b;
}

// Googletest builds a new fixture for each test, so every test starts with an empty directory of
// its own, which goes away with it. The same file name in two tests cannot clash.
class ImagingCodecs : public testing::Test
{
protected:
    QString Path(const QString &name) const { return FDir.filePath(name); }

    QTemporaryDir FDir;
};

TEST_F(ImagingCodecs, JpegRoundTripKeepsChannelOrderAndReportsSize)
{
    const ZBitmap source = Blocks(64, 48);
    SaveJpegFile(source, Path("a.jpg"), 95);
    ZBitmap loaded;
    const ZImageInfo info = LoadJpegFile(Path("a.jpg"), loaded);
    EXPECT_EQ(info.FileType, kFileTypeJpeg);
    EXPECT_EQ(info.Width, 64);
    EXPECT_EQ(info.Height, 48);
    ASSERT_EQ(loaded.Width(), 64);
    ASSERT_EQ(loaded.Height(), 48);
    // The tolerance of 4 allows for JPEG loss but not for a mix-up of channels: with red and blue
    // swapped, this point would have 20 where 220 is expected.
    ExpectNear(loaded.Pixel(8, 8), source.Pixel(8, 8), 4, "left");
    ExpectNear(loaded.Pixel(56, 8), source.Pixel(56, 8), 4, "top right");
    ExpectNear(loaded.Pixel(56, 40), source.Pixel(56, 40), 4, "bottom right");

    const ZImageInfo header = ReadJpegInfo(Path("a.jpg"));
    EXPECT_EQ(header.Width, 64);
    EXPECT_EQ(header.Height, 48);

    ZBitmap fromMemory;
    DecodeJpeg(ReadAll(Path("a.jpg")), fromMemory);
    // Here equality is exact: both ways decode the same bytes, so lossy coding is no excuse for a
    // difference.
    EXPECT_EQ(fromMemory, loaded);
}

TEST_F(ImagingCodecs, JpegQualityChangesTheEncoding)
{
    // The busy pattern is chosen on purpose: flat areas would survive even a low quality nearly
    // unharmed, and the two encodings would hardly differ.
    const ZBitmap source = Pattern(80, 60);
    const QByteArray high = EncodeJpeg(source, 95);
    const QByteArray low = EncodeJpeg(source, 10);
    EXPECT_GT(high.size(), low.size());
    ZBitmap a, b;
    DecodeJpeg(high, a);
    DecodeJpeg(low, b);
    // Sums the absolute differences in red over the whole picture. One channel is enough to rank
    // the two qualities against each other.
    auto error = [&source](const ZBitmap &decoded) {
        qint64 sum = 0;
        for (int y = 0; y < source.Height(); ++y)
            for (int x = 0; x < source.Width(); ++x)
                sum += std::abs(qRed(decoded.Pixel(x, y)) - qRed(source.Pixel(x, y)));
        return sum;
    };
    EXPECT_LT(error(a), error(b));
    // Out-of-range qualities are clamped, not refused.
    EXPECT_FALSE(EncodeJpeg(source, 0).isEmpty());
    EXPECT_FALSE(EncodeJpeg(source, 500).isEmpty());
}

TEST_F(ImagingCodecs, JpegScaledDecodeSizes)
{
    SaveJpegFile(Blocks(100, 60), Path("s.jpg"), 90);
    struct Case
    {
        const char *Name;
        ZImageLoadOptions Options;
        int Width;
        int Height;
    };
    auto scale = [](int s) {
        ZImageLoadOptions o;
        o.JpegScale = s;
        return o;
    };
    // Asks for the strongest reduction that still reaches both minimums; 0 makes no demand on that
    // side.
    auto minimum = [](int w, int h) {
        ZImageLoadOptions o;
        o.MinWidth = w;
        o.MinHeight = h;
        o.JpegScale = 8; // the minimum size wins over a fixed scale
        return o;
    };
    // Sizes round up: an eighth of 100 x 60 is 12.5 x 7.5, so 13 x 8. A minimum width of 30 rules
    // out the eighth (13) and the quarter (25) and leaves the half (50). A minimum height of 16
    // rules out the quarter by one row, as 60 / 4 = 15. Reaching the minimum exactly is enough.
    const Case cases[] = {
        {"full", scale(1), 100, 60},
        {"half", scale(2), 50, 30},
        {"quarter", scale(4), 25, 15},
        {"eighth, rounded up", scale(8), 13, 8},
        {"unknown scale is full", scale(3), 100, 60},
        {"minimum met by an eighth", minimum(13, 8), 13, 8},
        {"minimum width needs a half", minimum(30, 0), 50, 30},
        {"minimum height needs a half", minimum(0, 16), 50, 30},
        {"minimum of a quarter exactly", minimum(25, 15), 25, 15},
        {"minimum beyond the picture", minimum(101, 10), 100, 60},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        ZBitmap b;
        const ZImageInfo info = LoadJpegFile(Path("s.jpg"), b, c.Options);
        EXPECT_EQ(b.Width(), c.Width);
        EXPECT_EQ(b.Height(), c.Height);
        // The picture's own size whatever was decoded.
        EXPECT_EQ(info.Width, 100);
        EXPECT_EQ(info.Height, 60);
        // The point (1, 1) lies in the left colour at every scale: even at an eighth, that half is
        // still about 6 columns wide.
        ExpectNear(b.Pixel(1, 1), qRgb(220, 120, 20), 6, "scaled colour");
    }
}

TEST_F(ImagingCodecs, JpegGreyFileGivesGreyPixels)
{
    QImage grey(16, 8, QImage::Format_Grayscale8);
    grey.fill(QColor(90, 90, 90));
    ASSERT_TRUE(grey.save(Path("g.jpg"), "JPEG", 95));
    ZBitmap b;
    LoadJpegFile(Path("g.jpg"), b);
    ASSERT_EQ(b.Width(), 16);
    const QRgb p = b.Pixel(3, 3);
    // The channels must agree exactly, though the level itself may move by 2: a difference between
    // them would tint a grey picture.
    EXPECT_EQ(qRed(p), qGreen(p));
    EXPECT_EQ(qGreen(p), qBlue(p));
    EXPECT_NEAR(qRed(p), 90, 2);
}

TEST_F(ImagingCodecs, JpegOfQtReadsAsQtWroteIt)
{
    // A second encoder as witness: our reader agrees with Qt's picture of the same colours.
    QImage image(32, 32, QImage::Format_RGB32);
    image.fill(QColor(250, 128, 5));
    ASSERT_TRUE(image.save(Path("qt.jpg"), "JPEG", 95));
    ZBitmap b;
    LoadJpegFile(Path("qt.jpg"), b);
    ExpectNear(b.Pixel(10, 10), qRgb(250, 128, 5), 4, "Qt's JPEG");
}

TEST_F(ImagingCodecs, PngRoundTripsExactly)
{
    // With 37 pixels a row has 111 bytes, no multiple of 4, so a mistake in the padding of rows
    // would shift the picture and show.
    const ZBitmap source = Pattern(37, 23);
    SavePngFile(source, Path("a.png"));
    ZBitmap loaded;
    const ZImageInfo info = LoadPngFile(Path("a.png"), loaded);
    EXPECT_EQ(info.FileType, kFileTypePng);
    EXPECT_EQ(loaded, source);
    EXPECT_EQ(ReadPngInfo(Path("a.png")).Width, 37);
    // Qt reads our file as we wrote it: the channels are where PNG wants them.
    EXPECT_EQ(QImage(Path("a.png")).pixel(5, 7), source.Pixel(5, 7));
}

TEST_F(ImagingCodecs, PngColourTypesOfOtherWriters)
{
    struct Case
    {
        const char *Name;
        QImage Image;
    };
    QImage grey(6, 4, QImage::Format_Grayscale8);
    QImage palette(6, 4, QImage::Format_Indexed8);
    // The colours are far from grey and from each other, so pixels that came back as bare indexes
    // 0, 1 and 2 would not pass.
    palette.setColorTable({qRgb(10, 20, 30), qRgb(200, 150, 100), qRgb(0, 255, 7)});
    QImage alpha(6, 4, QImage::Format_ARGB32);
    QImage wide(6, 4, QImage::Format_RGBX64);
    QImage mono(6, 4, QImage::Format_Mono);
    mono.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x) {
            grey.setPixel(x, y, qRgb(x * 40, x * 40, x * 40));
            // For the indexed and one-bit images setPixel takes an index into the colour table,
            // not a colour; the remainder keeps it inside the table.
            palette.setPixel(x, y, uint((x + y) % 3));
            // Alpha is 255 throughout, so the expected colour does not depend on how a reader
            // treats transparency.
            alpha.setPixel(x, y, qRgba(x * 40, y * 60, 77, 255));
            wide.setPixelColor(x, y, QColor(x * 40, y * 60, 99));
            mono.setPixel(x, y, uint((x + y) % 2));
        }
    const Case cases[] = {
        {"grey", grey}, {"palette", palette}, {"alpha", alpha}, {"16 bits", wide}, {"one bit", mono},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        const QString path = Path(QString::fromLatin1(c.Name) + QStringLiteral(".png"));
        ASSERT_TRUE(c.Image.save(path, "PNG"));
        ZBitmap b;
        LoadPngFile(path, b);
        ASSERT_EQ(b.Width(), 6);
        ASSERT_EQ(b.Height(), 4);
        // QImage::pixel() looks up the palette and narrows 16 bits to 8, so one comparison serves
        // all the kinds.
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 6; ++x)
                ASSERT_EQ(b.Pixel(x, y), c.Image.pixel(x, y) | 0xFF000000u) << x << "," << y;
    }
}

TEST_F(ImagingCodecs, TiffVariantsDecodeExactly)
{
    const TiffSpec specs[] = {
        {"RGB strips of 3 rows", 3, 8, PHOTOMETRIC_RGB, COMPRESSION_NONE, 3},
        {"RGB one LZW strip", 3, 8, PHOTOMETRIC_RGB, COMPRESSION_LZW, 1000},
        {"RGB tiles, partial at the edges", 3, 8, PHOTOMETRIC_RGB, COMPRESSION_ADOBE_DEFLATE, 0},
        {"RGB 16 bits", 3, 16, PHOTOMETRIC_RGB, COMPRESSION_NONE, 8},
        {"grey", 1, 8, PHOTOMETRIC_MINISBLACK, COMPRESSION_NONE, 5},
        {"grey tiles", 1, 8, PHOTOMETRIC_MINISBLACK, COMPRESSION_LZW, 0},
        {"palette", 1, 8, PHOTOMETRIC_PALETTE, COMPRESSION_PACKBITS, 4},
    };
    for (const TiffSpec &spec : specs) {
        SCOPED_TRACE(spec.Name);
        const QString path = Path(QString::fromLatin1(spec.Name) + QStringLiteral(".tif"));
        // Neither 40 nor 35 is a multiple of 16, which gives the tiled variants tiles that are
        // only partly filled. All the compressions used are lossless, so the comparison can be
        // exact.
        WriteTiff(path, spec, 40, 35);
        ZBitmap b;
        const ZImageInfo info = LoadTiffFile(path, b);
        EXPECT_EQ(info.FileType, kFileTypeTiff);
        ASSERT_EQ(b.Width(), 40);
        ASSERT_EQ(b.Height(), 35);
        for (int y = 0; y < 35; ++y)
            for (int x = 0; x < 40; ++x)
                ASSERT_EQ(b.Pixel(x, y), TiffPixel(spec, x, y)) << x << "," << y;
        EXPECT_EQ(ReadTiffInfo(path).Height, 35);
    }
}

TEST_F(ImagingCodecs, Jp2RoundTripsLosslessly)
{
    const ZBitmap source = Pattern(37, 23);
    SaveJp2File(source, Path("a.jp2"));
    ZBitmap loaded;
    const ZImageInfo info = LoadJp2File(Path("a.jp2"), loaded);
    EXPECT_EQ(info.FileType, kFileTypeJp2);
    EXPECT_EQ(loaded, source);
    const ZImageInfo header = ReadJp2Info(Path("a.jp2"));
    EXPECT_EQ(header.Width, 37);
    EXPECT_EQ(header.Height, 23);

    // The code stream alone, as ".j2k" files hold it: the contents of the "jp2c" box.
    const QByteArray jp2 = ReadAll(Path("a.jp2"));
    // The position of the box type, which follows the four bytes of the box length. Adding 4 below
    // skips the type and lands on the first byte of the code stream.
    const qsizetype box = jp2.indexOf("jp2c");
    // Also catches a box that was not found, as indexOf() then gives -1.
    ASSERT_GT(box, 4);
    WriteAll(Path("a.j2k"), jp2.mid(box + 4));
    ZBitmap fromStream;
    EXPECT_EQ(LoadJp2File(Path("a.j2k"), fromStream).FileType, kFileTypeJ2k);
    EXPECT_EQ(fromStream, source);

    // Pictures too small for the default number of wavelet levels are written too.
    const ZBitmap tiny = Pattern(3, 2);
    SaveJp2File(tiny, Path("tiny.jp2"));
    ZBitmap tinyLoaded;
    LoadJp2File(Path("tiny.jp2"), tinyLoaded);
    EXPECT_EQ(tinyLoaded, tiny);
}

TEST_F(ImagingCodecs, CorruptFilesGiveCleanErrors)
{
    SaveJpegFile(Pattern(64, 64), Path("good.jpg"), 90);
    SavePngFile(Pattern(8, 8), Path("good.png"));
    SaveJp2File(Pattern(32, 32), Path("good.jp2"));
    const QByteArray jpeg = ReadAll(Path("good.jpg"));
    const QByteArray png = ReadAll(Path("good.png"));
    const QByteArray jp2 = ReadAll(Path("good.jp2"));
    WriteAll(Path("cut.jpg"), jpeg.left(jpeg.size() / 2));
    // Ends within the first 30 bytes, long before any picture data, so reading must fail while
    // still in the header.
    WriteAll(Path("cut-header.jpg"), jpeg.left(30));
    // Cut in its picture data but closed properly, as a broken copy or download leaves it.
    WriteAll(Path("cut-closed.jpg"), jpeg.left(jpeg.size() / 2) + QByteArray("\xff\xd9", 2));
    WriteAll(Path("random.jpg"), RandomBytes(5000));
    WriteAll(Path("empty.jpg"), QByteArray());
    // The two false PNG sizes fail at different points: 1000000 x 1000000 is refused for its size
    // alone, while 9000 x 9000, 81 million pixels, passes the size limit and fails only because
    // the data run out.
    WriteAll(Path("huge-header.png"), PngWithSize(png, 1000000, 1000000));
    WriteAll(Path("lying-header.png"), PngWithSize(png, 9000, 9000));
    // The closing IEND chunk has 12 bytes, so cutting 20 also takes the last 8 bytes of the chunk
    // before it.
    WriteAll(Path("cut.png"), png.left(png.size() - 20));
    WriteAll(Path("random.png"), RandomBytes(5000));
    WriteAll(Path("huge.tif"), LyingTiff(100000, 100000, 16));
    // 8000 x 8000 grey pixels are exactly the 64000000 bytes claimed, so the header agrees with
    // itself, and only the length of the file shows that the data are not there.
    WriteAll(Path("lying.tif"), LyingTiff(8000, 8000, 64000000));
    WriteAll(Path("random.tif"), RandomBytes(5000));
    WriteAll(Path("cut.jp2"), jp2.left(jp2.size() / 2));
    WriteAll(Path("random.jp2"), RandomBytes(5000));
    WriteAll(Path("random.nef"), RandomBytes(5000));

    struct Case
    {
        const char *Name;
        // Every case takes a bitmap so that one loop can run them all; the cases that only ask for
        // the size ignore it.
        std::function<void(ZBitmap &)> Load;
        ZImageErrorKind Kind;
    };
    const ZImageErrorKind corrupt = ZImageErrorKind::Corrupt;
    const ZImageErrorKind tooLarge = ZImageErrorKind::TooLarge;
    const Case cases[] = {
        {"cut JPEG", [&](ZBitmap &b) { LoadJpegFile(Path("cut.jpg"), b); }, corrupt},
        {"JPEG cut in its data, with its end marker", [&](ZBitmap &b) { LoadJpegFile(Path("cut-closed.jpg"), b); },
         corrupt},
        {"JPEG cut in its header", [&](ZBitmap &b) { LoadJpegFile(Path("cut-header.jpg"), b); }, corrupt},
        {"cut JPEG in memory", [&](ZBitmap &b) { DecodeJpeg(jpeg.left(jpeg.size() / 2), b); }, corrupt},
        {"random bytes as JPEG", [&](ZBitmap &b) { LoadJpegFile(Path("random.jpg"), b); }, corrupt},
        {"empty JPEG", [&](ZBitmap &b) { LoadJpegFile(Path("empty.jpg"), b); }, corrupt},
        {"missing JPEG", [&](ZBitmap &b) { LoadJpegFile(Path("none.jpg"), b); }, ZImageErrorKind::Open},
        {"PNG header of a million squared", [&](ZBitmap &b) { LoadPngFile(Path("huge-header.png"), b); }, tooLarge},
        {"PNG header far bigger than its data", [&](ZBitmap &b) { LoadPngFile(Path("lying-header.png"), b); }, corrupt},
        {"cut PNG", [&](ZBitmap &b) { LoadPngFile(Path("cut.png"), b); }, corrupt},
        {"random bytes as PNG", [&](ZBitmap &b) { LoadPngFile(Path("random.png"), b); }, corrupt},
        {"TIFF of absurd size", [&](ZBitmap &b) { LoadTiffFile(Path("huge.tif"), b); }, tooLarge},
        {"TIFF whose data lie outside the file", [&](ZBitmap &b) { LoadTiffFile(Path("lying.tif"), b); }, corrupt},
        {"random bytes as TIFF", [&](ZBitmap &b) { LoadTiffFile(Path("random.tif"), b); }, corrupt},
        {"cut JP2", [&](ZBitmap &b) { LoadJp2File(Path("cut.jp2"), b); }, corrupt},
        {"random bytes as JP2", [&](ZBitmap &b) { LoadJp2File(Path("random.jp2"), b); }, corrupt},
        {"JPEG as RAW", [&](ZBitmap &b) { LoadRawFile(Path("good.jpg"), b, true); }, ZImageErrorKind::Unsupported},
        {"PNG as RAW, full size", [&](ZBitmap &b) { LoadRawFile(Path("good.png"), b, false); },
         ZImageErrorKind::Unsupported},
        {"random bytes as RAW", [&](ZBitmap &b) { LoadRawFile(Path("random.nef"), b, true); },
         ZImageErrorKind::Unsupported},
        {"RAW size of a JPEG", [&](ZBitmap &) { ReadRawInfo(Path("good.jpg")); }, ZImageErrorKind::Unsupported},
        {"RAW size of random bytes", [&](ZBitmap &) { ReadRawInfo(Path("random.nef")); }, ZImageErrorKind::Unsupported},
        {"RAW size of a missing file", [&](ZBitmap &) { ReadRawInfo(Path("none.nef")); }, ZImageErrorKind::Open},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        // A fresh bitmap with a known size and colour for each case, so any trace of a
        // half-finished read can be seen.
        ZBitmap kept(2, 2);
        kept.Fill(1, 2, 3);
        EXPECT_EQ(ErrorOf([&] { c.Load(kept); }), c.Kind);
        // A failed read leaves the caller's bitmap alone.
        ASSERT_EQ(kept.Width(), 2);
        EXPECT_EQ(kept.Pixel(1, 1), qRgb(1, 2, 3));
    }
}

TEST_F(ImagingCodecs, PixelCapRefusesEveryFormatBeforeDecoding)
{
    const ZBitmap source = Pattern(20, 10);
    SaveJpegFile(source, Path("c.jpg"), 90);
    SavePngFile(source, Path("c.png"));
    SaveJp2File(source, Path("c.jp2"));
    WriteTiff(Path("c.tif"), {"rgb", 3, 8, PHOTOMETRIC_RGB, COMPRESSION_NONE, 4}, 20, 10);
    // 20 x 10 is 200 pixels, one more than allowed, which tests the limit at its edge. It is set
    // after the files are written, so only the reading runs under it.
    const ScopedPixelCap cap(199);
    for (const char *name : {"c.jpg", "c.png", "c.jp2", "c.tif"}) {
        SCOPED_TRACE(name);
        ZBitmap b;
        EXPECT_EQ(ErrorOf([&] { LoadImageFile(Path(QString::fromLatin1(name)), b); }), ZImageErrorKind::TooLarge);
        // The size alone is still told.
        EXPECT_EQ(ReadImageInfo(Path(QString::fromLatin1(name))).Width, 20);
    }
}

TEST_F(ImagingCodecs, RegistryKnowsTheBuiltInFormats)
{
    // RAW must be off here: the table expects "a.nef" to be unknown, and the lookup by the RAW
    // type below must find nothing.
    const ScopedRawReader raw(false);
    struct Case
    {
        const char *Lookup;
        int Type;
    };
    // A lookup may be a bare extension, one with a dot, a file name or a whole path, in any letter
    // case. Only the last part of a path counts: the dot in "folder.png/name" belongs to the
    // folder.
    const Case cases[] = {
        {"jpg", kFileTypeJpeg},     {".JPEG", kFileTypeJpeg},        {"/a/b/c.Jpe", kFileTypeJpeg},
        {"picture.png", kFileTypePng}, {"x.tif", kFileTypeTiff},     {"TIFF", kFileTypeTiff},
        {"a.jp2", kFileTypeJp2},    {"a.j2k", kFileTypeJ2k},         {"a.J2C", kFileTypeJ2k},
        {"a.nef", kFileTypeUnknown}, {"a.txt", kFileTypeUnknown},    {"folder.png/name", kFileTypeUnknown},
        {"", kFileTypeUnknown},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Lookup);
        const ZImageFormat *format = FindFormatByExtension(QString::fromLatin1(c.Lookup));
        // No format found is turned into the unknown type, so the table can state both outcomes as
        // one number.
        EXPECT_EQ(format ? format->FileType : kFileTypeUnknown, c.Type);
    }
    ASSERT_NE(FindFormatByType(kFileTypePng), nullptr);
    EXPECT_EQ(FindFormatByType(kFileTypePng)->FullName, QStringLiteral("Portable Network Graphics"));
    EXPECT_EQ(FindFormatByType(kFileTypeRaw), nullptr);
    // A lower bound and not an exact count, as the registry is shared and may hold formats
    // registered elsewhere.
    EXPECT_GE(ImageFormats().size(), 5);
}

TEST_F(ImagingCodecs, RegistryFindsFormatsByContent)
{
    // The extensions .bin1 to .bin6 name no format, so only the content can lead to the right
    // answer. The numbers follow the order of the expected array below.
    const ZBitmap source = Pattern(20, 10);
    SaveJpegFile(source, Path("x.bin1"), 90);
    SavePngFile(source, Path("x.bin2"));
    SaveJp2File(source, Path("x.bin3"));
    WriteTiff(Path("x.bin4"), {"rgb", 3, 8, PHOTOMETRIC_RGB, COMPRESSION_NONE, 4}, 20, 10);
    WriteAll(Path("x.bin5"), ReadAll(Path("x.bin3")).mid(ReadAll(Path("x.bin3")).indexOf("jp2c") + 4));
    WriteAll(Path("x.bin6"), RandomBytes(100));
    const int expected[] = {kFileTypeJpeg, kFileTypePng, kFileTypeJp2, kFileTypeTiff, kFileTypeJ2k, kFileTypeUnknown};
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i + 1);
        const ZImageFormat *format = FindFormatOfFile(Path(QStringLiteral("x.bin%1").arg(i + 1)));
        EXPECT_EQ(format ? format->FileType : kFileTypeUnknown, expected[i]);
    }
    // A file that is not there gives null, the same as unknown content, and no exception.
    EXPECT_EQ(FindFormatOfFile(Path("missing")), nullptr);
}

TEST_F(ImagingCodecs, LoadImageFileTrustsContentOverAWrongExtension)
{
    const ZBitmap source = Pattern(12, 9);
    SavePngFile(source, Path("really-png.jpg"));
    SavePngFile(source, Path("no-extension"));
    SaveJpegFile(source, Path("a.jpeg"), 90);
    WriteAll(Path("random.png"), RandomBytes(300));
    ZBitmap b;
    EXPECT_EQ(LoadImageFile(Path("really-png.jpg"), b).FileType, kFileTypePng);
    EXPECT_EQ(b, source);
    EXPECT_EQ(LoadImageFile(Path("no-extension"), b).FileType, kFileTypePng);
    EXPECT_EQ(LoadImageFile(Path("a.jpeg"), b).FileType, kFileTypeJpeg);
    EXPECT_EQ(ReadImageInfo(Path("a.jpeg")).Height, 9);
    // The extension names a format but the content fits none, so the general reader answers
    // Unsupported; the PNG reader called directly on random bytes answers Corrupt.
    EXPECT_EQ(ErrorOf([&] { LoadImageFile(Path("random.png"), b); }), ZImageErrorKind::Unsupported);
    EXPECT_EQ(ErrorOf([&] { LoadImageFile(Path("missing.png"), b); }), ZImageErrorKind::Open);
    // A directory exists but cannot be read as a file, and counts as a failure to open.
    EXPECT_EQ(ErrorOf([&] { LoadImageFile(FDir.path(), b); }), ZImageErrorKind::Open);
}

TEST_F(ImagingCodecs, RawReaderRegistrationAndRefusal)
{
    // No RAW sample can be made here: what is checked is the registration, that a non-RAW file
    // is refused cleanly, and that the size-only path reports failure.
    SaveJpegFile(Pattern(16, 16), Path("camera.nef"), 90);
    {
        // Each guard has its own block, so the first one restores the registration before the
        // second notes what it finds.
        const ScopedRawReader raw(false);
        EXPECT_FALSE(LibRawReaderRegistered());
        // A RAW name over TIFF-like content must not be read as its first page.
        WriteTiff(Path("tiff-inside.dng"), {"rgb", 3, 8, PHOTOMETRIC_RGB, COMPRESSION_NONE, 4}, 8, 8);
        ZBitmap b;
        EXPECT_EQ(ErrorOf([&] { LoadImageFile(Path("tiff-inside.dng"), b); }), ZImageErrorKind::Unsupported);
        // A perfectly good JPEG, yet refused for its RAW name. Elsewhere content wins over a wrong
        // extension; a RAW name is the exception, since a preview could otherwise pass for the
        // photograph.
        EXPECT_EQ(ErrorOf([&] { LoadImageFile(Path("camera.nef"), b); }), ZImageErrorKind::Unsupported);
    }
    {
        const ScopedRawReader raw(true);
        EXPECT_TRUE(LibRawReaderRegistered());
        const ZImageFormat *format = FindFormatByType(kFileTypeRaw);
        ASSERT_NE(format, nullptr);
        // Compares pointers: both extensions must lead to the very same entry, not merely to one
        // of equal type.
        EXPECT_EQ(FindFormatByExtension(QStringLiteral("x.CR2")), format);
        EXPECT_EQ(FindFormatByExtension(QStringLiteral("x.nef")), format);
        // RAW has no content probe: the file goes to LibRaw by its name, which refuses a JPEG.
        ZBitmap b;
        EXPECT_EQ(ErrorOf([&] {
                      ZImageLoadOptions o;
                      o.RawHalfSize = true;
                      LoadImageFile(Path("camera.nef"), b, o);
                  }),
                  ZImageErrorKind::Unsupported);
        EXPECT_EQ(ErrorOf([&] { ReadImageInfo(Path("camera.nef")); }), ZImageErrorKind::Unsupported);
        // The bitmap was never filled, so a refused read must leave it empty.
        EXPECT_TRUE(b.IsEmpty());
    }
}

TEST_F(ImagingCodecs, OtherFormatsRegisterAndLeave)
{
    const int type = 11000;
    int calls = 0;
    ZImageFormat format;
    format.FileType = type;
    format.FullName = QStringLiteral("Scanner files");
    // Extensions are separated by semicolons and matched without regard to case: the file "a.scx"
    // below is found through "SCX".
    format.Extensions = QStringLiteral("scn;SCX");
    // The reader serves two purposes: with a target it delivers pixels, with a null target only
    // the size. It keeps a reference to the local counter, so it must be unregistered before this
    // test ends.
    format.Reader = [&calls](const QString &, ZBitmap *target, const ZImageLoadOptions &) {
        ++calls;
        if (target)
            target->Allocate(1, 1);
        ZImageInfo info;
        info.FileType = 11000;
        info.Width = info.Height = 1;
        return info;
    };
    RegisterImageFormat(format);
    WriteAll(Path("a.scx"), QByteArray("anything"));
    ZBitmap b;
    EXPECT_EQ(LoadImageFile(Path("a.scx"), b).FileType, type);
    EXPECT_EQ(b.Width(), 1);
    EXPECT_EQ(ReadImageInfo(Path("a.scx")).Width, 1);
    // One call for the load and one for the size: neither request may run the reader twice.
    EXPECT_EQ(calls, 2);
    EXPECT_TRUE(UnregisterImageFormat(type));
    EXPECT_FALSE(UnregisterImageFormat(type)); // not registered: nothing to do
    EXPECT_EQ(FindFormatByExtension(QStringLiteral("scn")), nullptr);
    EXPECT_EQ(ErrorOf([&] { LoadImageFile(Path("a.scx"), b); }), ZImageErrorKind::Unsupported);
}

// The display image as the bitmap reader's picture; every pixel's fourth byte must be opaque,
// which QImage::pixel() would hide.
void ExpectSamePicture(const QImage &display, const ZBitmap &bitmap, const char *name)
{
    // Comes first because the loop below reads the rows as 32-bit pixels, which is right only for
    // this format.
    ASSERT_EQ(display.format(), QImage::Format_RGB32) << name;
    ASSERT_EQ(display.size(), QSize(bitmap.Width(), bitmap.Height())) << name;
    // Converting to three bytes per pixel drops the fourth byte, so this compares the colours
    // alone; the fourth byte is checked by the loop.
    EXPECT_EQ(display.convertToFormat(QImage::Format_RGB888), bitmap.ToQImage()) << name;
    int transparent = 0;
    for (int y = 0; y < display.height(); ++y) {
        const auto *row = reinterpret_cast<const QRgb *>(display.constScanLine(y));
        for (int x = 0; x < display.width(); ++x)
            transparent += qAlpha(row[x]) != 0xFF;
    }
    EXPECT_EQ(transparent, 0) << name;
}

// A JPEG as TurboJPEG writes it: the only writer here of one-channel (grey) and four-channel
// (CMYK) files.
QByteArray EncodeWithTurboJpeg(const std::vector<unsigned char> &pixels, int width, int height, int format,
                               int subsampling)
{
    tjhandle handle = tjInitCompress();
    unsigned char *bytes = nullptr;
    unsigned long size = 0;
    // A row length of 0 means rows without padding. As bytes starts out null, TurboJPEG allocates
    // the output itself, and it must be freed with tjFree.
    const int failed = tjCompress2(handle, pixels.data(), width, 0, height, format, &bytes, &size, subsampling, 90, 0);
    // Makes a deep copy, which has to happen before the buffer is freed. A failure gives an empty
    // array.
    QByteArray result = failed ? QByteArray() : QByteArray(reinterpret_cast<const char *>(bytes), qsizetype(size));
    tjFree(bytes);
    tjDestroy(handle);
    return result;
}

TEST_F(ImagingCodecs, DisplayAJpegDecodedForTheScreenIsTheBitmapReadersPicture)
{
    // Neither 203 nor 151 is a multiple of 8, so the picture ends in incomplete blocks and the
    // reduced sizes have to be rounded.
    SaveJpegFile(Pattern(203, 151), Path("colour.jpg"), 90);
    const QString colour = Path("colour.jpg");
    std::vector<unsigned char> grey(120 * 90);
    // A ramp from left to right, the same in every row: column 0 is 0 and column 119 is 238.
    for (size_t i = 0; i < grey.size(); ++i)
        grey[i] = uint8_t(i % 120 * 2);
    const QString greyFile = Path("grey.jpg");
    WriteAll(greyFile, EncodeWithTurboJpeg(grey, 120, 90, TJPF_GRAY, TJSAMP_GRAY));
    // Four bytes per pixel, one for each ink. The values repeat only every 251 bytes, which is no
    // multiple of 4, so the four channels do not run in step.
    std::vector<unsigned char> inks(64 * 48 * 4);
    for (size_t i = 0; i < inks.size(); ++i)
        inks[i] = uint8_t(i * 7 % 251);
    const QString cmyk = Path("cmyk.jpg");
    WriteAll(cmyk, EncodeWithTurboJpeg(inks, 64, 48, TJPF_CMYK, TJSAMP_444));
    struct Case
    {
        const char *Name;
        QString File;
        ZImageLoadOptions Options;
    };
    // Options not named keep their defaults. With 60 x 60 asked of 203 x 151, a quarter (51 x 38)
    // is too small and the half (102 x 76) is taken.
    const Case cases[] = {
        {"full size", colour, {.JpegScale = 1}},
        {"half", colour, {.JpegScale = 2}},
        {"quarter", colour, {.JpegScale = 4}},
        {"eighth", colour, {.JpegScale = 8}},
        {"at a view's size", colour, {.MinWidth = 60, .MinHeight = 60}},
        {"grey", greyFile, {.JpegScale = 1}},
        {"grey at half", greyFile, {.JpegScale = 2}},
        {"CMYK", cmyk, {.JpegScale = 1}},
        {"CMYK at half", cmyk, {.JpegScale = 2}},
    };
    for (const Case &c : cases) {
        ZBitmap bitmap;
        LoadImageFile(c.File, bitmap, c.Options);
        ExpectSamePicture(LoadDisplayImage(c.File, c.Options), bitmap, c.Name);
    }
    // A format without a display reader goes through its bitmap.
    SavePngFile(Pattern(37, 23), Path("p.png"));
    ZBitmap png;
    LoadImageFile(Path("p.png"), png);
    ExpectSamePicture(LoadDisplayImage(Path("p.png")), png, "PNG");
    ExpectSamePicture(ToDisplayImage(png), png, "converted");
}

TEST_F(ImagingCodecs, DisplayAFailedReadLeavesTheImageAsItWas)
{
    SaveJpegFile(Pattern(160, 120), Path("whole.jpg"), 90);
    const QString file = Path("whole.jpg");
    QFile whole(file);
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    const QByteArray bytes = whole.readAll();
    QFile cut(Path("cut.jpg"));
    ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
    cut.write(bytes.left(bytes.size() / 2));
    // Closed before it is read, so that no bytes still wait in the write buffer; otherwise the
    // file could be shorter than intended.
    cut.close();
    QImage image(10, 10, QImage::Format_RGB32);
    image.fill(Qt::green);
    const QImage before = image;
    EXPECT_THROW(LoadJpegDisplayImage(Path("cut.jpg"), image), EImageError);
    EXPECT_EQ(image, before);
}

// A block given back still holds the picture before; the next picture must show none of it,
// and a picture still shown keeps its block.
TEST_F(ImagingCodecs, DisplayAKeptBlockShowsTheNextPictureAndNoneOfTheLast)
{
    // Empties the pool first, so the counts and addresses below do not depend on tests that ran
    // earlier.
    ReleaseKeptDisplayBlocks();
    const uchar *firstBlock = nullptr;
    {
        QImage earlier = AllocateDisplayImage(800, 700);
        ASSERT_FALSE(earlier.isNull());
        earlier.fill(Qt::magenta);
        firstBlock = earlier.constBits();
        // A block in use by a picture does not count as kept; it joins the pool only when the last
        // image using it goes away, here at the end of the scope.
        EXPECT_EQ(KeptDisplayBlocks(), 0);
    }
    EXPECT_EQ(KeptDisplayBlocks(), 1);

    // Smaller than the picture before: the block is larger than its rows.
    const ZBitmap source = Pattern(780, 690);
    SaveJpegFile(source, Path("next.jpg"), 90);
    const QString file = Path("next.jpg");
    ZBitmap bare;
    LoadImageFile(file, bare);
    const QImage next = LoadDisplayImage(file);
    // Equal addresses prove the reuse. The comparison with the bitmap further down then proves
    // that no magenta is left in the picture.
    EXPECT_EQ(next.constBits(), firstBlock);
    EXPECT_EQ(KeptDisplayBlocks(), 0);
    ExpectSamePicture(next, bare, "in a kept block");

    // The picture in next is still alive and holds the only block, so a request of the same size
    // must get another one.
    const QImage another = AllocateDisplayImage(780, 690);
    EXPECT_NE(another.constBits(), next.constBits());

    // A side of 0 is an allowed request with a null image as its answer, whereas a negative side
    // is an error.
    EXPECT_TRUE(AllocateDisplayImage(0, 10).isNull());
    EXPECT_THROW(AllocateDisplayImage(-1, 10), EImageError);
}

TEST_F(ImagingCodecs, DisplayAPictureTakesNoBlockOfMoreThanTwiceItsSize)
{
    ReleaseKeptDisplayBlocks();
    const uchar *large = nullptr;
    {
        const QImage picture = AllocateDisplayImage(2000, 1500);
        // Only the address is kept, to be compared later; the picture itself is gone after this
        // scope and its block is back in the pool.
        large = picture.constBits();
    }
    // Needs 2240000 bytes against a kept block of 12000000, more than five times as much, so the
    // block is passed over and stays in the pool for the request below.
    const QImage small = AllocateDisplayImage(800, 700);
    EXPECT_NE(small.constBits(), large);
    EXPECT_EQ(KeptDisplayBlocks(), 1);
    // Needs 10080000 bytes, and 12000000 is less than twice that, so this time the kept block is
    // taken.
    const QImage close = AllocateDisplayImage(1800, 1400);
    EXPECT_EQ(close.constBits(), large);
}

TEST_F(ImagingCodecs, DisplayKeptBlocksGoBackToTheSystemWhenAsked)
{
    ReleaseKeptDisplayBlocks();
    {
        // Both images must live at the same time: made one after the other, the second would take
        // over the block of the first and only one would be kept.
        const QImage a = AllocateDisplayImage(1000, 800);
        const QImage b = AllocateDisplayImage(1000, 800);
    }
    EXPECT_EQ(KeptDisplayBlocks(), 2);
    ReleaseKeptDisplayBlocks();
    EXPECT_EQ(KeptDisplayBlocks(), 0);
}

} // namespace imaging_codec_test
