// A JPEG decoding on one thread while another encodes its rows: the bytes must be those of the
// finished bitmap, and a decode that fails must release the reader instead of leaving it
// waiting for rows that never come.
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "imaging/Codecs.h"
#include "imaging/RowFeed.h"

#include <thread>

namespace {

ZBitmap Gradient(int width, int height)
{
    ZBitmap bitmap(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            bitmap.SetPixel(x, y, uint8_t((x * 7 + y) % 256), uint8_t((x + y * 5) % 256), uint8_t((x * y) % 256));
    return bitmap;
}

QString WriteFile(const QTemporaryDir &dir, const char *name, const QByteArray &bytes)
{
    const QString path = dir.filePath(QString::fromLatin1(name));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
}

TEST(ImagingRowFeed, AJpegEncodedWhileItsSourceDecodesHasTheBytesOfTheFinishedBitmap)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // More rows than one band of the reader, and a height that is no multiple of a band.
    const QString file = WriteFile(dir, "source.jpg", EncodeJpeg(Gradient(640, 1003), 88));
    for (const int quality : {75, 95}) {
        SCOPED_TRACE(quality);
        ZRowFeed feed;
        ZBitmap decoded;
        QByteArray streamed;
        std::exception_ptr failure;
        std::thread encoder;
        // The reader starts once the size is known, as the import starts its threads.
        feed.OnStarted = [&](const ZBitmap &) {
            encoder = std::thread([&] {
                try {
                    streamed = EncodeJpeg(feed, quality);
                } catch (...) {
                    failure = std::current_exception();
                }
            });
        };
        ZImageLoadOptions options;
        options.Feed = &feed;
        LoadJpegFile(file, decoded, options);
        ASSERT_TRUE(encoder.joinable());
        encoder.join();
        ASSERT_FALSE(failure);

        ZBitmap plain;
        LoadJpegFile(file, plain);
        EXPECT_EQ(decoded, plain) << "a decode with a feed gives other pixels";
        EXPECT_EQ(streamed, EncodeJpeg(plain, quality));
    }
}

TEST(ImagingRowFeed, ACutJpegAbandonsTheFeedAndItsReaderGivesUp)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray whole = EncodeJpeg(Gradient(640, 1003), 90);
    const QString file = WriteFile(dir, "cut.jpg", whole.left(whole.size() / 2));
    ZRowFeed feed;
    std::thread encoder;
    bool refused = false;
    feed.OnStarted = [&](const ZBitmap &) {
        encoder = std::thread([&] {
            try {
                EncodeJpeg(feed, 90);
            } catch (const EImageError &error) {
                refused = error.Kind() == ZImageErrorKind::Write;
            }
        });
    };
    ZBitmap decoded;
    ZImageLoadOptions options;
    options.Feed = &feed;
    EXPECT_THROW(LoadJpegFile(file, decoded, options), EImageError);
    ASSERT_TRUE(encoder.joinable());
    encoder.join();
    EXPECT_TRUE(refused);
    EXPECT_FALSE(feed.WaitForRows(decoded.Height()));
}

TEST(ImagingRowFeed, AWholeBitmapPublishedAtOnceServesReadersStartedAfterIt)
{
    const ZBitmap bitmap = Gradient(300, 200);
    ZRowFeed feed;
    int started = 0;
    feed.OnStarted = [&](const ZBitmap &) { ++started; };
    feed.Publish(bitmap);
    feed.Publish(bitmap);
    EXPECT_EQ(started, 1);
    EXPECT_TRUE(feed.WaitForRows(bitmap.Height()));
    EXPECT_EQ(EncodeJpeg(feed, 80), EncodeJpeg(bitmap, 80));
    // A feed that never started has nothing to encode.
    ZRowFeed empty;
    empty.Abandon();
    EXPECT_THROW(EncodeJpeg(empty, 80), EImageError);
}

TEST(ImagingRowFeed, AllocatingForOverwriteKeepsTheSizeRulesOfAllocate)
{
    ZBitmap bitmap;
    bitmap.AllocateForOverwrite(40, 30);
    EXPECT_EQ(bitmap.Width(), 40);
    EXPECT_EQ(bitmap.Height(), 30);
    EXPECT_EQ(bitmap.SizeInBytes(), 40 * 30 * 3);
    EXPECT_THROW(bitmap.AllocateForOverwrite(-1, 5), EImageError);
    EXPECT_EQ(bitmap.Width(), 40) << "a refused size changed the bitmap";
    bitmap.AllocateForOverwrite(0, 0);
    EXPECT_TRUE(bitmap.IsEmpty());
    // Allocate still gives black pixels over memory that held others.
    bitmap = Gradient(20, 10);
    bitmap.Allocate(20, 10);
    EXPECT_EQ(bitmap, ZBitmap(20, 10));
}

} // namespace
