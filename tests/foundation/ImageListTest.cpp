#include <gtest/gtest.h>

#include "ImageList.h"

#include <QColor>
#include <QImage>
#include <QPixmap>
#include <QTemporaryDir>

namespace {

QImage Pattern(int size)
{
    QImage image(size, size, QImage::Format_ARGB32);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            image.setPixelColor(x, y, QColor(x * 255 / size, y * 255 / size, (x + y) % 2 ? 200 : 40, x < 2 ? 0 : 255));
    return image;
}

} // namespace

// The list reads its files as the PNGs their names say; an icon must still be what Qt's own
// icon of the file draws, at the file's size and scaled, and a file that is no PNG inside must
// not be lost on the way.
TEST(ImageList, AnIconDrawsWhatTheFilesOwnIconDraws)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    struct Case
    {
        const char *Name;
        const char *File;
        const char *Format;
        int Index;
    };
    const Case cases[] = {
        {"a PNG with transparency", "001-first.png", "PNG", 1},
        {"a JPEG named .png", "002-second.png", "JPG", 2},
    };
    for (const Case &c : cases)
        ASSERT_TRUE(Pattern(24).save(folder.filePath(QLatin1String(c.File)), c.Format)) << c.Name;
    ZImageList list;
    list.LoadFromFolder(folder.path());
    for (const Case &c : cases) {
        const QIcon own(folder.filePath(QLatin1String(c.File)));
        const QIcon icon = list.Icon(c.Index);
        ASSERT_FALSE(icon.isNull()) << c.Name;
        for (const int size : {24, 16, 32}) {
            EXPECT_EQ(icon.actualSize(QSize(size, size)), own.actualSize(QSize(size, size))) << c.Name << " at " << size;
            EXPECT_EQ(icon.pixmap(size).toImage().convertToFormat(QImage::Format_ARGB32),
                      own.pixmap(size).toImage().convertToFormat(QImage::Format_ARGB32))
                << c.Name << " at " << size;
            EXPECT_EQ(icon.pixmap(size, QIcon::Disabled).toImage().convertToFormat(QImage::Format_ARGB32),
                      own.pixmap(size, QIcon::Disabled).toImage().convertToFormat(QImage::Format_ARGB32))
                << c.Name << " disabled at " << size;
        }
    }
}
