/*
 * Builds small PSD files byte by byte in memory and checks what the reader makes of them. Header
 * starts a file, and Psd appends the sections and the planes, raw or packed. Plane fills the
 * samples and At picks them out again, so the expected pixels come from the same data as the file.
 * The last test damages one good file in several ways, or passes little more than a header, and
 * checks the kind of refusal and that the target bitmap is left alone.
 */
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "imaging/Codecs.h"

namespace {

// PSD numbers are big-endian: 0x0102 is stored as 01 02.
void Put16(QByteArray &b, int v)
{
    b.append(char((v >> 8) & 0xFF));
    b.append(char(v & 0xFF));
}

void Put32(QByteArray &b, quint32 v)
{
    Put16(b, int(v >> 16));
    Put16(b, int(v & 0xFFFF));
}

// The file stores the height before the width, the reverse of the parameters. The fields add up to
// 26 bytes, which the offset of the row table in the refusal test relies on.
QByteArray Header(int channels, quint32 width, quint32 height, int depth, int mode)
{
    QByteArray b("8BPS");
    Put16(b, 1);
    b.append(QByteArray(6, '\0'));
    Put16(b, channels);
    Put32(b, height);
    Put32(b, width);
    Put16(b, depth);
    Put16(b, mode);
    return b;
}

// A Photoshop file as the program's users would bring one: header, an optional palette, a
// resource and a layer section to be skipped, and the planes of the merged picture.
QByteArray Psd(int channels, int width, int height, int depth, int mode, const QList<QByteArray> &planes,
               bool packBits, const QByteArray &palette = {})
{
    // Each of the three sections starts with its length, so an absent palette is still four zero
    // bytes. The 12 must match the length of the resource text below it.
    QByteArray b = Header(channels, quint32(width), quint32(height), depth, mode);
    Put32(b, quint32(palette.size()));
    b += palette;
    Put32(b, 12);
    b += QByteArray("8BIM resourc");
    Put32(b, 4);
    b += QByteArray(4, '\x7F');
    Put16(b, packBits ? 1 : 0);
    // One-bit rows are padded to whole bytes: 9 pixels take 2 bytes. Five pixels of 16 bits take
    // 10.
    const int rowBytes = depth == 1 ? (width + 7) / 8 : width * depth / 8;
    if (!packBits) {
        for (const QByteArray &p : planes)
            b += p;
        return b;
    }
    // Each row as literal runs of at most 128 bytes.
    QList<QByteArray> rows;
    for (const QByteArray &p : planes)
        for (int y = 0; y < height; ++y) {
            const QByteArray row = p.mid(y * rowBytes, rowBytes);
            QByteArray packed;
            // A PackBits literal run starts with its length minus one, from 0 to 127, so a run
            // holds at most 128 bytes. A row of 5 bytes becomes the byte 4 followed by the 5
            // bytes.
            for (int i = 0; i < row.size(); i += 128) {
                const QByteArray run = row.mid(i, 128);
                packed.append(char(run.size() - 1));
                packed += run;
            }
            rows.append(packed);
        }
    // The lengths of all rows of all planes stand in one table before the first packed byte, which
    // is why the rows are collected first.
    for (const QByteArray &r : rows)
        Put16(b, int(r.size()));
    for (const QByteArray &r : rows)
        b += r;
    return b;
}

// The seed makes planes differ, so swapped channels show up as wrong pixels. With 16 bits the high
// byte comes first and carries the value.
QByteArray Plane(int width, int height, int depth, int seed)
{
    QByteArray p;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const char v = char((x * 40 + y * 7 + seed) & 0xFF);
            p.append(v);
            if (depth == 16)
                p.append(char(0x55)); // the low byte, dropped
        }
    return p;
}

// Steps by whole samples and so returns the high byte of a 16-bit one. It works for depths 8 and
// 16 only: a depth of 1 would make the step zero.
uchar At(const QByteArray &plane, int width, int x, int y, int depth)
{
    return uchar(plane[(y * width + x) * (depth / 8)]);
}

} // namespace

TEST(PsdReader, DecodesTheMergedPictureOfEachColourMode)
{
    const int w = 5, h = 3;
    const QByteArray r = Plane(w, h, 8, 0), g = Plane(w, h, 8, 90), b = Plane(w, h, 8, 180);
    // The palette is stored by plane: 256 reds, then 256 greens, then 256 blues. Index i stands
    // for the colour (i, 255 - i, i / 2).
    QByteArray palette(768, '\0');
    for (int i = 0; i < 256; ++i) {
        palette[i] = char(i);
        palette[256 + i] = char(255 - i);
        palette[512 + i] = char(i / 2);
    }
    for (bool packBits : {false, true}) {
        ZBitmap bitmap;
        // RGB with an extra alpha channel that is not read.
        ZImageInfo info = DecodePsd(Psd(4, w, h, 8, 3, {r, g, b, Plane(w, h, 8, 1)}, packBits), bitmap);
        EXPECT_EQ(info.FileType, kFileTypePsd);
        ASSERT_EQ(bitmap.Width(), w);
        ASSERT_EQ(bitmap.Height(), h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                EXPECT_EQ(bitmap.Pixel(x, y), qRgb(At(r, w, x, y, 8), At(g, w, x, y, 8), At(b, w, x, y, 8)))
                    << packBits << " " << x << "," << y;

        const QByteArray grey16 = Plane(w, h, 16, 3);
        DecodePsd(Psd(1, w, h, 16, 1, {grey16}, packBits), bitmap);
        // The sample at (2, 1) is 2 * 40 + 7 + 3 = 90, so the pixel is grey 90 whatever the low
        // byte holds.
        EXPECT_EQ(bitmap.Pixel(2, 1), qRgb(At(grey16, w, 2, 1, 16), At(grey16, w, 2, 1, 16), At(grey16, w, 2, 1, 16)));

        // CMYK is stored inverted: 255 is no ink, so 255 everywhere is white.
        const QByteArray full(w * h, char(255));
        DecodePsd(Psd(4, w, h, 8, 4, {full, full, QByteArray(w * h, char(0)), full}, packBits), bitmap);
        // Only the third plane, yellow, has full ink. That takes away blue alone and leaves (255,
        // 255, 0).
        EXPECT_EQ(bitmap.Pixel(0, 0), qRgb(255, 255, 0));

        const QByteArray indices = Plane(w, h, 8, 11);
        DecodePsd(Psd(1, w, h, 8, 2, {indices}, packBits, palette), bitmap);
        // The index here is 3 * 40 + 2 * 7 + 11 = 145, which the palette turns into (145, 110,
        // 72).
        const int i = At(indices, w, 3, 2, 8);
        EXPECT_EQ(bitmap.Pixel(3, 2), qRgb(i, 255 - i, i / 2));

        // One bit a pixel, a set bit black.
        DecodePsd(Psd(1, 9, 1, 1, 0, {QByteArray("\x80\x80", 2)}, packBits), bitmap);
        // The row is 9 pixels wide, so pixel 8 is the top bit of the second byte. It fails if the
        // reader stops at one byte or takes the low bit first.
        EXPECT_EQ(bitmap.Pixel(0, 0), qRgb(0, 0, 0));
        EXPECT_EQ(bitmap.Pixel(1, 0), qRgb(255, 255, 255));
        EXPECT_EQ(bitmap.Pixel(8, 0), qRgb(0, 0, 0));
    }
}

TEST(PsdReader, ReadsFilesAndTheirSizeAlone)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.psd"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(Psd(3, 4, 2, 8, 3, {Plane(4, 2, 8, 0), Plane(4, 2, 8, 1), Plane(4, 2, 8, 2)}, true));
    // Closing flushes the bytes; the readers below open the file by its path.
    f.close();
    const ZImageInfo info = ReadPsdInfo(path);
    EXPECT_EQ(info.Width, 4);
    EXPECT_EQ(info.Height, 2);
    ZBitmap bitmap;
    LoadPsdFile(path, bitmap);
    EXPECT_EQ(bitmap.Width(), 4);
}

// Untrusted files: every header and length is checked before it is used, and the refusal
// says why.
TEST(PsdReader, RefusesTruncatedAndOversizedFilesWithAMessage)
{
    const QByteArray good = Psd(3, 4, 2, 8, 3, {Plane(4, 2, 8, 0), Plane(4, 2, 8, 1), Plane(4, 2, 8, 2)}, true);
    QByteArray rowPastEnd = good;
    // The first row's length in the table (after the 26-byte header, three empty-ish sections
    // and the compression word) made huge.
    const int table = 26 + 4 + 4 + 12 + 4 + 4 + 2;
    // This is the high byte of the first length: a row of 4 pixels packs to 5 bytes, and 0x0005
    // becomes 0x7F05, or 32517, far more than the file holds.
    rowPastEnd[table] = char(0x7F);
    QByteArray sectionPastEnd = Header(3, 4, 2, 8, 3);
    Put32(sectionPastEnd, 0x7FFFFFFF);
    // The two TooLarge cases are bare headers, so the size must be refused before the absent
    // sections are noticed, which would be Corrupt. 29000 by 29000 keeps each side within the
    // format's 30000 but makes 841 million pixels. The 40 bytes without a signature are long
    // enough for a header, which separates Unsupported from a truncated file.
    const struct
    {
        const char *name;
        QByteArray bytes;
        ZImageErrorKind kind;
    } cases[] = {
        {"truncated header", good.left(20), ZImageErrorKind::Corrupt},
        {"no signature", QByteArray(40, 'x'), ZImageErrorKind::Unsupported},
        {"wider than the format allows", Header(3, 40000, 10, 8, 3), ZImageErrorKind::TooLarge},
        {"more pixels than the cap", Header(3, 29000, 29000, 8, 3), ZImageErrorKind::TooLarge},
        {"no width", Header(3, 0, 10, 8, 3), ZImageErrorKind::Corrupt},
        {"no channels", Header(0, 4, 2, 8, 3), ZImageErrorKind::Corrupt},
        {"too few channels for RGB", Header(2, 4, 2, 8, 3), ZImageErrorKind::Corrupt},
        {"32 bits", Header(3, 4, 2, 32, 3), ZImageErrorKind::Unsupported},
        {"Lab", Header(3, 4, 2, 8, 9), ZImageErrorKind::Unsupported},
        {"a section running past the end", sectionPastEnd, ZImageErrorKind::Corrupt},
        {"picture data cut short", good.left(good.size() - 3), ZImageErrorKind::Corrupt},
        {"a packed row past the end", rowPastEnd, ZImageErrorKind::Corrupt},
        {"raw data cut short", Psd(3, 4, 2, 8, 3, {Plane(4, 2, 8, 0)}, false), ZImageErrorKind::Corrupt},
        {"indexed without palette", Psd(1, 4, 2, 8, 2, {Plane(4, 2, 8, 0)}, false), ZImageErrorKind::Corrupt},
    };
    for (const auto &c : cases) {
        // No case has a width of 1, so a width of 1 afterwards shows that the refused file did not
        // resize the bitmap.
        ZBitmap bitmap(1, 1);
        try {
            DecodePsd(c.bytes, bitmap, QStringLiteral("x.psd"));
            ADD_FAILURE() << c.name << ": accepted";
        } catch (const EImageError &error) {
            EXPECT_EQ(error.Kind(), c.kind) << c.name << ": " << error.Reason().toStdString();
            EXPECT_FALSE(error.Reason().isEmpty()) << c.name;
            EXPECT_EQ(error.FileName(), QStringLiteral("x.psd")) << c.name;
        }
        EXPECT_EQ(bitmap.Width(), 1) << c.name << ": the bitmap changed";
    }
}
