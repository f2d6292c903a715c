// The corrections the catalogue's loaders call once the program has installed them: they must
// reach the picture operations with every value in its own place, on the right channel.
#include <gtest/gtest.h>

#include "OrvenaGraphics.h"
#include "PictureCorrections.h"

namespace {

// Restores whatever was installed before, so the catalogue's own tests keep their fakes.
class InstalledCorrections : public ::testing::Test
{
protected:
    void SetUp() override
    {
        FPrevious = PictureCorrections();
        InstallPictureCorrections();
        ASSERT_NE(PictureCorrections(), nullptr);
    }
    void TearDown() override { SetPictureCorrections(FPrevious); }

    ZPictureCorrections &Corrections() { return *PictureCorrections(); }

private:
    ZPictureCorrections *FPrevious = nullptr;
};

TEST_F(InstalledCorrections, InstallingAgainKeepsTheOneInstance)
{
    ZPictureCorrections *first = PictureCorrections();
    EXPECT_NE(dynamic_cast<ZOrvenaPictureCorrections *>(first), nullptr);
    SetPictureCorrections(nullptr);
    InstallPictureCorrections();
    EXPECT_EQ(PictureCorrections(), first);
}

struct ZGreyCase
{
    const char *Name;
    uint8_t Red, Green, Blue;
    uint8_t Grey; // (21 R + 71 G + 8 B) div 100, worked out by hand
};

const ZGreyCase kGreyCases[] = {
    {"mixed", 200, 100, 10, 113},
    {"pure red", 255, 0, 0, 53},
    {"pure green", 0, 255, 0, 181},
    {"pure blue", 0, 0, 255, 20},
    {"white", 255, 255, 255, 255},
};

TEST_F(InstalledCorrections, GreyWeighsRedGreenAndBlueEachByItsOwnFactor)
{
    // One pixel per case: a weight on the wrong byte of B,G,R shows in the pure colours.
    ZBitmap bitmap(int(std::size(kGreyCases)), 1);
    for (int i = 0; i < int(std::size(kGreyCases)); ++i)
        bitmap.SetPixel(i, 0, kGreyCases[i].Red, kGreyCases[i].Green, kGreyCases[i].Blue);
    Corrections().ConvertToGrayscale(bitmap);
    for (int i = 0; i < int(std::size(kGreyCases)); ++i) {
        SCOPED_TRACE(kGreyCases[i].Name);
        const QRgb pixel = bitmap.Pixel(i, 0);
        EXPECT_EQ(qRed(pixel), kGreyCases[i].Grey);
        EXPECT_EQ(qGreen(pixel), kGreyCases[i].Grey);
        EXPECT_EQ(qBlue(pixel), kGreyCases[i].Grey);
    }
}

struct ZChannelCase
{
    const char *Name;
    int Brightness, Red, Green, Blue;
    QRgb Expected; // from 100, 100, 100; a shift is value x 255 div 100
};

const ZChannelCase kChannelCases[] = {
    {"red only", 0, 20, 0, 0, qRgb(151, 100, 100)},
    {"green only", 0, 0, 20, 0, qRgb(100, 151, 100)},
    {"blue only", 0, 0, 0, 20, qRgb(100, 100, 151)},
    {"all darker", -10, 0, 0, 0, qRgb(75, 75, 75)},
    {"all neutral", 0, 0, 0, 0, qRgb(100, 100, 100)},
};

TEST_F(InstalledCorrections, EachChannelsBrightnessReachesItsOwnChannel)
{
    for (const ZChannelCase &row : kChannelCases) {
        SCOPED_TRACE(row.Name);
        ZBitmap bitmap(2, 2);
        bitmap.Fill(100, 100, 100);
        Corrections().ApplyExposureCorrection(bitmap, row.Brightness, row.Red, row.Green, row.Blue, 0, 100);
        EXPECT_EQ(bitmap.Pixel(1, 1), row.Expected);
    }
}

TEST_F(InstalledCorrections, ContrastAndGammaArePassedInTheirPlaces)
{
    // Every value differs, so any two swapped on the way give another picture.
    ZBitmap ramp(256, 1);
    for (int i = 0; i < 256; ++i)
        ramp.SetPixel(i, 0, uint8_t(i), uint8_t(255 - i), uint8_t((i * 7) % 256));
    ZBitmap expected = ramp;
    ::ApplyExposureCorrection(expected, 5, 10, -20, 30, 15, 130);
    ZBitmap corrected = ramp;
    Corrections().ApplyExposureCorrection(corrected, 5, 10, -20, 30, 15, 130);
    EXPECT_NE(corrected, ramp);
    EXPECT_EQ(corrected, expected);

    ZBitmap swapped = ramp;
    ::ApplyExposureCorrection(swapped, 5, 10, -20, 30, 130, 15);
    EXPECT_NE(corrected, swapped) << "the ramp must tell contrast and gamma apart";
}

} // namespace
