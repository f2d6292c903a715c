// The pixels of an exported picture: frame, rotation, grey and the four size limits checked on
// PNG files read back; the JPEG quality of a compression value; every output format read back
// by its own library.
#include "export/ExportRender.h"

#include "OrvenaGraphics.h"
#include "ScriptedPrompter.h"
#include "imaging/Codecs.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace exportrendertest {

// Red on the left half, blue on the right.
ZBitmap RedBlue(int width, int height)
{
    // Everything is blue first, then the columns below width / 2 are painted red. With an odd
    // width the middle column stays blue.
    ZBitmap bitmap(width, height);
    bitmap.Fill(qRgb(0, 0, 255));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width / 2; ++x)
            bitmap.SetPixel(x, y, qRgb(255, 0, 0));
    return bitmap;
}

bool IsRed(QRgb p)
{
    // The thresholds leave room for the small colour shifts of JPEG and of resampling, so the same
    // test serves exact and lossy files.
    return qRed(p) > 200 && qBlue(p) < 60;
}

class ExportRender : public ::testing::Test
{
protected:
    // A fatal failure in SetUp keeps the test body from running, so no test writes to an invalid
    // folder.
    void SetUp() override { ASSERT_TRUE(FDir.isValid()); }

    // Rendered with the options and written as PNG, then read back.
    ZBitmap RenderedPng(ZBitmap bitmap, const ZExportOptions &options, const ZExportCorrections &corrections = {})
    {
        // Rendering changes the bitmap in place. It was passed by value, so the caller's picture
        // stays as it was and can be used for comparison.
        RenderExportBitmap(bitmap, options, false, corrections, QString());
        const QString path = FDir.filePath(QStringLiteral("out.png"));
        // PNG is lossless, so what is read back are exactly the rendered pixels. Each call
        // overwrites out.png, which is fine because it is read before the next call.
        SaveExportBitmap(bitmap, efPng, options.Main.Compression, path);
        ZBitmap read;
        LoadPngFile(path, read);
        return read;
    }

    // Switches off exposure and rotation so that a test sees only the step it turns on itself. The
    // remaining options keep their defaults.
    static ZExportOptions Plain()
    {
        ZExportOptions options;
        options.DoExposure = false;
        options.DoRotation = false;
        return options;
    }

    // Every test gets its own fixture object and thus its own folder, which is removed with it.
    QTemporaryDir FDir;
};

TEST_F(ExportRender, FramePaintsItsBandsOnly)
{
    ZExportOptions options = Plain();
    options.Main.Frame = true;
    options.Main.FrameSize = 8;
    options.Main.FrameColor = QColor(10, 200, 30);
    ZBitmap source(400, 300);
    source.Fill(qRgb(0, 0, 0));
    const ZBitmap read = RenderedPng(source, options);
    // The frame is painted over the picture's edge and adds nothing to the size; a frame put
    // around it would give 416 x 316.
    ASSERT_EQ(read.Width(), 400);
    ASSERT_EQ(read.Height(), 300);
    const QRgb frame = qRgb(10, 200, 30);
    // With 8 pixels on 400 x 300 the bands cover columns 0 to 7 and 392 to 399, and rows 0 to 7
    // and 292 to 299. The samples are the outermost and innermost pixel of each band.
    for (int x : {0, 7, 200, 392, 399}) {
        EXPECT_EQ(read.Pixel(x, 0), frame) << x;
        EXPECT_EQ(read.Pixel(x, 7), frame) << x;
        EXPECT_EQ(read.Pixel(x, 292), frame) << x;
        EXPECT_EQ(read.Pixel(x, 299), frame) << x;
    }
    for (int y : {8, 150, 291}) {
        EXPECT_EQ(read.Pixel(0, y), frame) << y;
        EXPECT_EQ(read.Pixel(7, y), frame) << y;
        EXPECT_EQ(read.Pixel(392, y), frame) << y;
        EXPECT_EQ(read.Pixel(399, y), frame) << y;
        // Columns 8 and 391 are the first ones inside the frame. They catch a band that is one
        // pixel too wide.
        EXPECT_EQ(read.Pixel(8, y), qRgb(0, 0, 0)) << y;
        EXPECT_EQ(read.Pixel(391, y), qRgb(0, 0, 0)) << y;
    }
    EXPECT_EQ(read.Pixel(200, 8), qRgb(0, 0, 0));
    EXPECT_EQ(read.Pixel(200, 291), qRgb(0, 0, 0));
}

TEST_F(ExportRender, RotationFollowsTheStoredValueOnlyWhenAsked)
{
    const struct
    {
        const char *name;
        int rotation;
        bool apply;
        int width, height;
        int redX, redY; // a pixel that must be red afterwards
    } cases[] = {
        {"right, red goes to the top", 1, true, 60, 120, 30, 10},
        {"half turn, red goes right", 2, true, 120, 60, 110, 30},
        {"left, red goes to the bottom", 3, true, 60, 120, 30, 110},
        {"another value turns nothing", 7, true, 120, 60, 10, 30},
        {"the option off keeps the picture", 1, false, 120, 60, 10, 30},
    };
    for (const auto &c : cases) {
        ZExportOptions options = Plain();
        options.DoRotation = c.apply;
        ZExportCorrections corrections;
        corrections.Rotation = c.rotation;
        const ZBitmap read = RenderedPng(RedBlue(120, 60), options, corrections);
        EXPECT_EQ(read.Width(), c.width) << c.name;
        EXPECT_EQ(read.Height(), c.height) << c.name;
        // A failed size check does not stop the test, so the pixel is read only when its
        // coordinates are known to lie inside.
        if (read.Width() == c.width && read.Height() == c.height) {
            EXPECT_TRUE(IsRed(read.Pixel(c.redX, c.redY))) << c.name;
        }
    }
}

TEST_F(ExportRender, GreyGivesTheWeightedValue)
{
    ZExportOptions options = Plain();
    options.DoGrayScale = true;
    const ZBitmap read = RenderedPng(RedBlue(20, 10), options);
    // The expected greys come from GrayscaleValue itself. The test shows that rendering uses this
    // function, and says nothing about its weights.
    const int red = GrayscaleValue(255, 0, 0);
    const int blue = GrayscaleValue(0, 0, 255);
    EXPECT_EQ(read.Pixel(2, 2), qRgb(red, red, red));
    EXPECT_EQ(read.Pixel(17, 2), qRgb(blue, blue, blue));
}

TEST_F(ExportRender, SizeLimitsByResizeMode)
{
    const struct
    {
        const char *name;
        int mode;
        int width, height;
        int maxWidth, maxHeight;
        int expectedWidth, expectedHeight;
    } cases[] = {
        {"no limit keeps the size", erNone, 3000, 2000, 600, 400, 3000, 2000},
        {"maximum values", erMaximum, 3000, 2000, 600, 600, 600, 400},
        {"maximum values, upright", erMaximum, 2000, 3000, 600, 600, 400, 600},
        {"long side", erLongSide, 3000, 2000, 600, 0, 600, 400},
        {"long side, upright", erLongSide, 2000, 3000, 600, 0, 400, 600},
        {"short side", erShortSide, 3000, 2000, 0, 400, 600, 400},
        {"short side, upright", erShortSide, 2000, 3000, 0, 400, 400, 600},
        {"inside the bounds keeps its size", erLongSide, 500, 300, 600, 0, 500, 300},
        {"never enlarged", erShortSide, 300, 200, 0, 400, 300, 200},
    };
    for (const auto &c : cases) {
        ZExportOptions options = Plain();
        options.Main.Resizing = c.mode;
        options.Main.MaxWidth = c.maxWidth;
        options.Main.MaxHeight = c.maxHeight;
        const ZBitmap read = RenderedPng(RedBlue(c.width, c.height), options);
        EXPECT_EQ(read.Width(), c.expectedWidth) << c.name;
        EXPECT_EQ(read.Height(), c.expectedHeight) << c.name;
        if (!read.IsEmpty()) {
            // An eighth of the width lies well inside the red half, away from the middle where
            // resampling mixes both colours.
            EXPECT_TRUE(IsRed(read.Pixel(read.Width() / 8, read.Height() / 2))) << c.name;
        }
    }
}

TEST_F(ExportRender, JpegQualityIsOneHundredOneMinusCompression)
{
    EXPECT_EQ(ExportJpegQuality(20), 81);
    EXPECT_EQ(ExportJpegQuality(1), 100);
    EXPECT_EQ(ExportJpegQuality(100), 1);
    const ZBitmap bitmap = RedBlue(64, 48);
    for (int compression : {1, 20, 100}) {
        const QString path = FDir.filePath(QStringLiteral("q%1.jpg").arg(compression));
        SaveExportBitmap(bitmap, efJpg, compression, path);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // Comparing whole files shows that saving adds nothing to the encoder's output and passes
        // on 101 minus the compression, such as 81 for 20.
        EXPECT_EQ(file.readAll(), EncodeJpeg(bitmap, 101 - compression)) << compression;
    }
}

TEST_F(ExportRender, EveryFormatReadsBackThroughItsLibrary)
{
    const ZBitmap bitmap = RedBlue(48, 32);
    for (int format = 0; format < kExportFormatCount; ++format) {
        const ZExportFormatInfo &info = ExportFormatInfo(format);
        const QString path = FDir.filePath(QStringLiteral("picture") + QString::fromLatin1(info.Ending));
        SaveExportBitmap(bitmap, format, 20, path);
        ZBitmap read;
        // There is no default branch. A format added without a case here leaves the bitmap empty
        // and fails at the width check below.
        switch (format) {
        case efJpg: EXPECT_EQ(LoadJpegFile(path, read).FileType, kFileTypeJpeg); break;
        case efBmp: {
            // BMP is read by Qt, the other formats by the load functions of the program, which
            // also report the file type they recognised.
            const QImage image(path, "BMP");
            ASSERT_FALSE(image.isNull()) << info.ListText;
            read = ZBitmap::FromQImage(image);
            break;
        }
        case efPng: EXPECT_EQ(LoadPngFile(path, read).FileType, kFileTypePng); break;
        case efJp2: EXPECT_EQ(LoadJp2File(path, read).FileType, kFileTypeJp2); break;
        // Both JPEG 2000 forms go through one loader, so the file type is what tells the container
        // from the bare code stream.
        case efJ2k: EXPECT_EQ(LoadJp2File(path, read).FileType, kFileTypeJ2k); break;
        case efTif: EXPECT_EQ(LoadTiffFile(path, read).FileType, kFileTypeTiff); break;
        }
        ASSERT_EQ(read.Width(), 48) << info.ListText;
        ASSERT_EQ(read.Height(), 32) << info.ListText;
        if (format == efJpg)
            EXPECT_TRUE(IsRed(read.Pixel(5, 5)));
        else
            EXPECT_EQ(read, bitmap) << info.ListText; // the other five are lossless
    }
}

TEST_F(ExportRender, AnUnknownResizeModeIsTheInternalError)
{
    // The prompter is not handed to the call, so it has to exist before the error is raised in
    // order to record it.
    ZScriptedPrompter prompter;
    int w = 0;
    int h = 0;
    EXPECT_ANY_THROW(ExportSizeBounds(4, 10, 10, 5, 5, w, h));
    EXPECT_EQ(prompter.InternalErrors(), QStringList{QStringLiteral("EC4CC6A91CB04C29827A25FD866C40B6")});
}

} // namespace exportrendertest
