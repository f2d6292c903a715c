/*
 * Checks that JPEG files are turned on disk with their metadata and permissions kept, and that
 * failures leave the file untouched. MakeJpeg encodes a test picture and inserts known marker
 * segments; the file is turned, read back, decoded and compared with Reference, which applies the
 * same turn to the decoded original. The failure tests make one step of the rotation fail at a
 * time or feed it broken data. The dialog test runs several files through scripted answers and
 * collects the turned ones through a handler that has to be cleared while its list still exists.
 */
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "RotateJPGLossless.h"
#include "ScriptedPrompter.h"
#include "imaging/Codecs.h"

#include <turbojpeg.h>

#include <memory>

namespace {

// The two length bytes are written high byte first and count themselves and the payload, but not
// 0xFF and the marker. A payload of 300 bytes gives 302, stored as 01 2E, and anything above 65533
// would not fit.
QByteArray Segment(uint8_t marker, const QByteArray &payload)
{
    QByteArray s;
    s.append(char(0xFF));
    s.append(char(marker));
    const int length = int(payload.size()) + 2;
    s.append(char(length >> 8));
    s.append(char(length & 0xFF));
    return s + payload;
}

// Copies head up to its first zero byte and that zero too, then fills up to size with a pattern
// that depends on seed. "Photoshop 3.0" takes 14 bytes, so a size of 200 leaves 186 for the
// pattern. A size below the head's length cuts nothing.
QByteArray Payload(const char *head, int size, int seed)
{
    QByteArray p(head, qsizetype(std::strlen(head)) + 1);
    for (int i = 0; p.size() < size; ++i)
        p.append(char((i * 31 + seed) & 0xFF));
    return p;
}

// The markers the rotation must keep byte for byte: EXIF in APP1, IPTC in APP13, a comment.
QList<QByteArray> KeptMarkers()
{
    return {Segment(0xE1, Payload("Exif\0", 300, 1)), Segment(0xED, Payload("Photoshop 3.0", 200, 2)),
            Segment(0xFE, QByteArrayLiteral("made by the rotation test"))};
}

// The segments of those kinds in a file, in order, up to the start of the scan.
QList<QByteArray> MarkerSegments(const QByteArray &jpeg)
{
    QList<QByteArray> result;
    // The first two bytes are the start-of-image marker, which has no length field.
    qsizetype pos = 2;
    // Four more bytes are needed to read a marker and its length, so a file cut short ends the
    // loop instead of being read past its end.
    while (pos + 4 <= jpeg.size() && uint8_t(jpeg[pos]) == 0xFF) {
        const uint8_t marker = uint8_t(jpeg[pos + 1]);
        const int length = (uint8_t(jpeg[pos + 2]) << 8) | uint8_t(jpeg[pos + 3]);
        // Compressed data follows the scan header without length fields, so stepping from segment
        // to segment must end here.
        if (marker == 0xDA)
            break;
        if (marker == 0xE1 || marker == 0xED || marker == 0xFE)
            result.append(jpeg.mid(pos, length + 2));
        // The length leaves out the marker's own two bytes, hence the 2 added here and in the copy
        // above.
        pos += length + 2;
    }
    return result;
}

// A picture of gradients and blocks, encoded by TurboJPEG, with the markers put in after JFIF.
QByteArray MakeJpeg(int width, int height, int subsampling)
{
    std::vector<unsigned char> rgb(size_t(width) * height * 3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            unsigned char *p = &rgb[(size_t(y) * width + x) * 3];
            p[0] = uchar((x * 255) / width);
            p[1] = uchar((y * 255) / height);
            // Red grows to the right, green grows downwards, and blue alternates between 200 and
            // 40 in 8 x 8 blocks. The two gradients make every turn and mirroring give a clearly
            // different picture.
            p[2] = uchar(((x / 8 + y / 8) % 2) ? 200 : 40);
        }
    tjhandle handle = tjInitCompress();
    unsigned char *out = nullptr;
    unsigned long size = 0;
    // With out null, TurboJPEG allocates the buffer itself, so it has to go back through tjFree
    // once the bytes are copied. The pitch of 0 means rows without padding.
    EXPECT_EQ(tjCompress2(handle, rgb.data(), width, 0, height, TJPF_RGB, &out, &size, subsampling, 90, 0), 0);
    QByteArray jpeg(reinterpret_cast<const char *>(out), qsizetype(size));
    tjFree(out);
    tjDestroy(handle);
    // The JFIF segment follows the start marker directly, so its length stands at bytes 4 and 5,
    // and 4 + app0 is the first byte after it. With the usual length of 16, the markers go in at
    // byte 20.
    const int app0 = (uint8_t(jpeg[4]) << 8) | uint8_t(jpeg[5]);
    QByteArray markers;
    for (const QByteArray &m : KeptMarkers())
        markers += m;
    jpeg.insert(4 + app0, markers);
    return jpeg;
}

ZBitmap Decode(const QByteArray &jpeg)
{
    ZBitmap bitmap;
    DecodeJpeg(jpeg, bitmap);
    return bitmap;
}

// What each code does to a decoded picture, pixel by pixel.
ZBitmap Reference(const ZBitmap &in, int code)
{
    const int w = in.Width();
    const int h = in.Height();
    const bool swap = code == 6 || code == 8;
    ZBitmap out(swap ? h : w, swap ? w : h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            int tx = x, ty = y;
            switch (code) {
            case 6: tx = h - 1 - y; ty = x; break;
            case 7: tx = w - 1 - x; ty = h - 1 - y; break;
            case 8: tx = y; ty = w - 1 - x; break;
            case 2: tx = w - 1 - x; break;
            case 3: ty = h - 1 - y; break;
            }
            out.SetPixel(tx, ty, in.Pixel(x, y));
        }
    return out;
}

// The largest difference per channel byte still put down to decoder rounding; a wrong turn has to
// exceed 40, far above it.
constexpr int kRoundingLevels = 3;

int MaxDifference(const ZBitmap &a, const ZBitmap &b)
{
    // 1000 lies beyond any difference of two bytes, so pictures of different size cannot pass as
    // nearly equal.
    if (a.Width() != b.Width() || a.Height() != b.Height())
        return 1000;
    int worst = 0;
    for (int y = 0; y < a.Height(); ++y)
        for (qsizetype i = 0; i < a.RowBytes(); ++i)
            worst = std::max(worst, std::abs(int(a.ScanLine(y)[i]) - int(b.ScanLine(y)[i])));
    return worst;
}

QByteArray ReadAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void WriteAll(const QString &path, const QByteArray &bytes)
{
    // Opening for writing empties an existing file, so nothing of a longer earlier content
    // remains. The bytes are on their way to disk when f closes at the end of the function, before
    // the rotation opens the path.
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

} // namespace

TEST(LosslessRotation, TheRadioGroupsCodesMapToTheLibrarysOperations)
{
    const struct
    {
        int index;
        int code;
        ZJpegTransform transform;
    } cases[] = {
        {0, 6, ZJpegTransform::Rotate90},       {1, 7, ZJpegTransform::Rotate180},
        {2, 8, ZJpegTransform::Rotate270},      {3, 2, ZJpegTransform::FlipHorizontal},
        {4, 3, ZJpegTransform::FlipVertical},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(RotateCodeOfIndex(c.index), c.code);
        ZJpegTransform t{};
        // ASSERT, because t holds a usable operation only if the code was recognised.
        ASSERT_TRUE(JpegTransformOfCode(c.code, t)) << c.code;
        EXPECT_EQ(t, c.transform) << c.code;
    }
    ZJpegTransform t{};
    // Codes without an operation are refused instead of being mapped to some default turn.
    EXPECT_FALSE(JpegTransformOfCode(0, t));
    EXPECT_FALSE(JpegTransformOfCode(5, t));
}

// On MCU-aligned sizes the coefficients' transform is the picture's: the rotated file decodes
// to the decoded original turned the same way, and EXIF, IPTC and the comment stay unchanged.
TEST(LosslessRotation, EqualsDecodeThenRotateAndKeepsTheMarkers)
{
    QTemporaryDir dir;
    // Sizes are whole multiples of the coding block, 16 x 16 for 4:2:0 and 8 x 8 for the others,
    // in both directions. 64 x 48 is 4 x 3 blocks, so no partial edge blocks remain that could not
    // be turned exactly.
    const struct
    {
        const char *name;
        int subsampling;
        int width;
        int height;
    } pictures[] = {{"4:2:0", TJSAMP_420, 64, 48}, {"4:4:4", TJSAMP_444, 40, 24}, {"grey", TJSAMP_GRAY, 32, 16}};
    for (const auto &picture : pictures) {
        const QByteArray original = MakeJpeg(picture.width, picture.height, picture.subsampling);
        // Makes sure that the markers sit in the file before the turn, so a later mismatch comes
        // from the rotation.
        ASSERT_EQ(MarkerSegments(original), KeptMarkers());
        const ZBitmap decoded = Decode(original);
        for (int index = 0; index < 5; ++index) {
            const int code = RotateCodeOfIndex(index);
            ZJpegTransform transform{};
            ASSERT_TRUE(JpegTransformOfCode(code, transform));
            const QString path = dir.filePath(QStringLiteral("p.jpg"));
            // The original is written anew for each code; otherwise the turns would add up from
            // one round to the next.
            WriteAll(path, original);
            QString error;
            ASSERT_TRUE(RotateJpegFileLossless(path, transform, &error)) << error.toStdString();
            const QByteArray turned = ReadAll(path);
            EXPECT_EQ(MarkerSegments(turned), KeptMarkers()) << picture.name << " code " << code;
            // The decoder rounds turned blocks a little differently (IDCT passes, chroma
            // upsampling): a few levels at most, where another turn would be far off.
            const ZBitmap decodedTurned = Decode(turned);
            EXPECT_LE(MaxDifference(decodedTurned, Reference(decoded, code)), kRoundingLevels)
                << picture.name << " code " << code;
            // Against the other transform of the same shape.
            const int other = code == 6 ? 8 : code == 8 ? 6 : code == 2 ? 3 : 2;
            // Quarter turns are compared with the opposite quarter turn, the mirrorings with each
            // other, and the half turn with the left-right mirroring. These keep the same size, so
            // the difference comes from the pixels.
            EXPECT_GT(MaxDifference(decodedTurned, Reference(decoded, other)), 40) << picture.name << " code " << code;
            // Nothing else stays behind in the folder.
            EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("p.jpg")});
        }
    }
}

TEST(LosslessRotation, TheTurnedFileKeepsItsPermissions)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.jpg"));
    WriteAll(path, MakeJpeg(32, 32, TJSAMP_420));
    // The new file is made private; the rename must not leave it so.
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                                    QFileDevice::ReadOther);
    // Read back instead of reusing the constant, since Qt may report further flags, such as those
    // for the current user.
    const QFileDevice::Permissions before = QFile::permissions(path);
    ASSERT_TRUE(RotateJpegFileLossless(path, ZJpegTransform::Rotate180));
    EXPECT_EQ(QFile::permissions(path), before);
}

// A failing step anywhere (a full disk, a lost medium) must leave the user's file as it was and
// no temporary file behind.
TEST(LosslessRotation, AFailingStepLeavesTheOriginalIntact)
{
    QTemporaryDir dir;
    const QByteArray original = MakeJpeg(32, 32, TJSAMP_420);
    const struct
    {
        const char *name;
        ZRotateStep step;
    } steps[] = {{"read", ZRotateStep::Read},     {"transform", ZRotateStep::Transform},
                 {"create", ZRotateStep::CreateTemporary}, {"write", ZRotateStep::Write},
                 {"flush", ZRotateStep::Flush},   {"rename", ZRotateStep::Rename}};
    for (const auto &s : steps) {
        // Each round starts from a fresh original, so one step's outcome cannot hide in the next.
        const QString path = dir.filePath(QStringLiteral("a.jpg"));
        WriteAll(path, original);
        QString error;
        // The last argument names the step that is made to fail. The call must then return false
        // and fill in the message.
        EXPECT_FALSE(RotateJpegFileLossless(path, ZJpegTransform::Rotate90, &error, s.step)) << s.name;
        EXPECT_FALSE(error.isEmpty()) << s.name;
        EXPECT_EQ(ReadAll(path), original) << s.name;
        // Hidden files are listed too, so a temporary file with a leading dot would also be found.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("a.jpg")}) << s.name;
    }
}

TEST(LosslessRotation, ABrokenFileIsLeftAsItWas)
{
    QTemporaryDir dir;
    const QByteArray whole = MakeJpeg(64, 64, TJSAMP_420);
    const struct
    {
        const char *name;
        // Two thirds of the bytes still begin like a valid JPEG, so this case fails only after the
        // start has been accepted as one, unlike the plain text and the empty file.
        QByteArray bytes;
    } files[] = {{"cut short", whole.left(whole.size() * 2 / 3)}, {"no JPEG", QByteArrayLiteral("plain text")},
                 {"empty", QByteArray()}};
    for (const auto &f : files) {
        const QString path = dir.filePath(QStringLiteral("b.jpg"));
        WriteAll(path, f.bytes);
        EXPECT_FALSE(RotateJpegFileLossless(path, ZJpegTransform::Rotate90)) << f.name;
        EXPECT_EQ(ReadAll(path), f.bytes) << f.name;
    }
}

// The dialog's runs: a file named like the temporary name of the design stays untouched, the
// files keep their names, a broken file among them is skipped, and No keeps the dialog open.
TEST(LosslessRotation, TheDialogTurnsEachFileAndLeavesOthersAlone)
{
    QTemporaryDir dir;
    // Sides of 32 and 16 differ, so after a quarter turn a width of 16 is enough to tell that the
    // file was turned.
    const QByteArray picture = MakeJpeg(32, 16, TJSAMP_420);
    const QString a = dir.filePath(QStringLiteral("a.jpg"));
    const QString broken = dir.filePath(QStringLiteral("broken.jpg"));
    const QString c = dir.filePath(QStringLiteral("c.jpg"));
    const QString rotatedName = dir.filePath(QStringLiteral("a (Rotated).jpg"));
    WriteAll(a, picture);
    WriteAll(broken, QByteArrayLiteral("not a picture"));
    WriteAll(c, picture);
    WriteAll(rotatedName, QByteArrayLiteral("the user's own file"));
    QStringList told;
    // The lambda holds a reference to told, so the handler must be cleared before the list goes
    // out of scope.
    SetRotatedFileHandler([&told](const QString &f) { told.append(f); });

    {
        // Answering No must neither change a file nor reach the handler: told is checked only
        // after both runs and holds nothing from this one.
        ZScriptedPrompter prompter({mrNo});
        TDlgRotateJPGLossless dialog({a, broken, c});
        dialog.Action_ExecuteExecute();
        EXPECT_EQ(dialog.result(), 0); // still open
        EXPECT_EQ(ReadAll(a), picture);
    }
    {
        ZScriptedPrompter prompter({mrYes});
        TDlgRotateJPGLossless dialog({a, broken, c});
        // Index 0 is code 6, the clockwise quarter turn.
        dialog.SetItemIndex(0);
        dialog.Action_ExecuteExecute();
        EXPECT_EQ(dialog.result(), int(QDialog::Accepted));
        // One question covers the whole list of three files, and the broken one does not keep the
        // dialog from being accepted.
        ASSERT_EQ(prompter.Confirmations().size(), 1);
        EXPECT_EQ(prompter.Confirmations()[0].Key, QStringLiteral("JPG_ROTATE_LOSSLESS"));
    }
    SetRotatedFileHandler(nullptr);
    // The handler hears of turned files only, in the order of the list; the broken one is missing.
    EXPECT_EQ(told, (QStringList{a, c}));
    EXPECT_EQ(Decode(ReadAll(a)).Width(), 16);
    EXPECT_EQ(Decode(ReadAll(c)).Width(), 16);
    EXPECT_EQ(ReadAll(broken), QByteArrayLiteral("not a picture"));
    EXPECT_EQ(ReadAll(rotatedName), QByteArrayLiteral("the user's own file"));
    // The three listed files and the user's own remain, and no temporary file is left.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 4);
}
