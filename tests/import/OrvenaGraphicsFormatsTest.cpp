/*
 * Checks how a monitor setting becomes a rectangle, how a camera file's companion picture is
 * found, and how Photoshop and user formats are looked up in the format registry. Touch creates
 * one-byte files in temporary folders, so the results rest on names and extensions, not on picture
 * content. The registry outlives a single test: the camera and user format tests therefore end by
 * taking their entries out or putting the former one back. A last test holds gamma values of zero
 * and below to the neutral table.
 */
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>

#include "OrvenaGraphics.h"
#include "UserFileFormats.h"
#include "imaging/FormatRegistry.h"

namespace {

// A failed ASSERT_TRUE returns from this function only, so the calling test runs on without the
// file.
void Touch(const QString &path)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("x");
}

} // namespace

TEST(MonitorChoice, TheLargestMonitorOfEqualOnesIsTheLater)
{
    // Without any monitor the answer is 2, the setting that stands for the first one.
    EXPECT_EQ(LargestMonitorSetting(QList<QRect>{}), 2);
    // Both areas are 2073600 pixels; the tie goes to the later monitor, index 1, and index + 2
    // gives setting 3.
    EXPECT_EQ(LargestMonitorSetting({QRect(0, 0, 1920, 1080), QRect(1920, 0, 1080, 1920)}), 3);
    EXPECT_EQ(LargestMonitorSetting({QRect(0, 0, 2560, 1440), QRect(2560, 0, 1920, 1080)}), 2);
}

TEST(MonitorChoice, SettingsNameTheirMonitor)
{
    // The middle monitor has the largest area, so a result of three[1] for setting 0 cannot be
    // mistaken for the fallback to the first.
    const QList<QRect> three = {QRect(0, 0, 800, 600), QRect(800, 0, 1920, 1080), QRect(2720, 0, 1024, 768)};
    const QList<QRect> one = {QRect(0, 0, 1280, 1024)};
    const struct
    {
        const char *name;
        int setting;
        QList<QRect> monitors;
        // Zero-based index into monitors, while settings from 2 on are index + 2. The negative row
        // passes 2 here and still expects the first monitor, so only setting 1 follows the main
        // window.
        int mainWindow;
        QRect expected;
    } cases[] = {
        {"2 is the first", 2, three, 0, three[0]},
        {"3 the second", 3, three, 0, three[1]},
        {"4 the third", 4, three, 0, three[2]},
        {"5 does not exist", 5, three, 0, three[0]},
        {"a negative one", -3, three, 2, three[0]},
        {"0 the largest", 0, three, 0, three[1]},
        {"1 the main window's", 1, three, 2, three[2]},
        {"one monitor, 4", 4, one, 0, one[0]},
        {"one monitor, 1", 1, one, 0, one[0]},
    };
    for (const auto &c : cases)
        EXPECT_EQ(MonitorBoundsForSetting(c.setting, c.monitors, c.mainWindow), c.expected) << c.name;
    // With no monitors there is no first one to fall back on, and the result is an empty
    // rectangle.
    EXPECT_TRUE(MonitorBoundsForSetting(2, {}, 0).isEmpty());
}

TEST(MonitorChoice, PlacingCoversTheWholeMonitor)
{
    QWidget form;
    PlaceFormOnMonitor(2, &form);
    EXPECT_EQ(form.geometry(), QGuiApplication::primaryScreen()->geometry());
}

TEST(CompanionFile, ThmBeforeJpgAndNothingForUnknownFormats)
{
    QTemporaryDir dir;
    const QString raw = dir.filePath(QStringLiteral("IMG_1.CR2"));
    Touch(raw);
    // A format of the registry that reads camera files; registered here for the test's run.
    ZImageFormat camera;
    camera.FileType = 20;
    camera.FullName = QStringLiteral("Camera RAW");
    camera.Extensions = QStringLiteral("cr2;nef");
    camera.Reader = [](const QString &, ZBitmap *, const ZImageLoadOptions &) { return ZImageInfo(); };
    const bool hadRaw = FindFormatByType(20) != nullptr;
    // Kept as a copy, because the registration below uses the same type number and the found entry
    // may not outlast it.
    const ZImageFormat previous = hadRaw ? *FindFormatByType(20) : ZImageFormat();
    RegisterImageFormat(camera);

    // The marker text shows the difference between a cleared string and an untouched one: a known
    // format without a companion returns true and clears it.
    QString companion = QStringLiteral("unchanged");
    EXPECT_TRUE(FindCompanionFile(raw, companion));
    EXPECT_TRUE(companion.isEmpty());
    Touch(dir.filePath(QStringLiteral("IMG_1.jpg")));
    EXPECT_TRUE(FindCompanionFile(raw, companion));
    EXPECT_EQ(companion, dir.filePath(QStringLiteral("IMG_1.jpg")));
    Touch(dir.filePath(QStringLiteral("IMG_1.thm")));
    EXPECT_TRUE(FindCompanionFile(raw, companion));
    EXPECT_EQ(companion, dir.filePath(QStringLiteral("IMG_1.thm")));

    // A JPEG without a .thm finds itself.
    const QString jpeg = dir.filePath(QStringLiteral("b.jpg"));
    Touch(jpeg);
    EXPECT_TRUE(FindCompanionFile(jpeg, companion));
    EXPECT_EQ(companion, jpeg);

    // For an extension outside the registry, or none, the result is false and the caller's string
    // stays as it was.
    companion = QStringLiteral("unchanged");
    EXPECT_FALSE(FindCompanionFile(dir.filePath(QStringLiteral("notes.txt")), companion));
    EXPECT_FALSE(FindCompanionFile(dir.filePath(QStringLiteral("noextension")), companion));
    EXPECT_EQ(companion, QStringLiteral("unchanged"));

    if (hadRaw)
        RegisterImageFormat(previous);
    else
        UnregisterImageFormat(20);
}

TEST(PictureFormats, PhotoshopFilesAreFoundByExtension)
{
    RegisterPsdFormat();
    // The upper-case extension shows that the look-up ignores case.
    const ZImageFormat *format = FindFormatByExtension(QStringLiteral("a.PDD"));
    ASSERT_NE(format, nullptr);
    EXPECT_EQ(format->FileType, 10001);
    EXPECT_EQ(format->FullName, QStringLiteral("Photoshop Images"));
}

TEST(PictureFormats, UserFormatsShowThePlaceholderAndLeaveTheirRange)
{
    UnregisterUserFileFormats(); // none registered: no error
    // The name has 100 characters and is cut to 80 on registration.
    RegisterUserFileFormat(11000, QString(100, QLatin1Char('N')), QStringLiteral("xyzw;abc"));
    const ZImageFormat *format = FindFormatByExtension(QStringLiteral("file.xyzw"));
    ASSERT_NE(format, nullptr);
    EXPECT_EQ(format->FileType, 11000);
    EXPECT_EQ(format->FullName.size(), 80);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("picture.xyzw"));
    Touch(path); // not a picture: the placeholder never reads it
    ZBitmap bitmap;
    // The reported size is 1 x 1 although the bitmap holds the 114 x 114 placeholder, so callers
    // cannot take one for the other.
    const ZImageInfo info = LoadImageFile(path, bitmap);
    EXPECT_EQ(info.Width, 1);
    EXPECT_EQ(info.Height, 1);
    EXPECT_EQ(bitmap.Width(), 114);
    EXPECT_EQ(bitmap.Height(), 114);
    // The extension's text is drawn in black in the band from (22, 84) to (91, 105).
    int dark = 0;
    // Both limits are included: 70 columns by 22 rows, each dark pixel adding 1.
    for (int y = 84; y <= 105; ++y)
        for (int x = 22; x <= 91; ++x)
            dark += qGray(bitmap.Pixel(x, y)) < 100;
    EXPECT_GT(dark, 20);

    const struct
    {
        const char *file;
        const char *text;
    } texts[] = {{"a.xyzw", "XYZW"}, {"a.abcdefg", "ABCD"}, {"a.b", "B"}, {"none", ""}};
    // The text is the extension in capitals, cut to four letters: "abcdefg" gives "ABCD".
    for (const auto &t : texts)
        EXPECT_EQ(PlaceholderText(QString::fromLatin1(t.file)), QString::fromLatin1(t.text)) << t.file;

    UnregisterUserFileFormats();
    EXPECT_EQ(FindFormatByType(11000), nullptr);
}

TEST(ExposureCorrection, AGammaOfZeroOrBelowCountsAsNone)
{
    ZBitmap bitmap(16, 1);
    for (int i = 0; i < 16; ++i)
        bitmap.SetPixel(i, 0, uint8_t(i * 16), uint8_t(i * 8), uint8_t(i * 4));
    // The exponent is 100 / gamma, which has no value at 0, so these settings must act like the
    // neutral 100.
    for (int gamma : {0, -20}) {
        ZBitmap corrected = bitmap;
        ApplyExposureCorrection(corrected, 0, 0, 0, 0, 0, gamma);
        EXPECT_EQ(corrected, bitmap) << gamma;
        EXPECT_EQ(GammaTable(gamma), GammaTable(100)) << gamma;
    }
}
