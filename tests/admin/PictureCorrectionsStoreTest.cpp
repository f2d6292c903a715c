// The store's loaders with the program's own corrections installed: a stored preview,
// thumbnail and copy come back with the picture's grey and exposure values applied to the
// right channels, in the order each loader applies them.
#include <gtest/gtest.h>

#include "StoreTestSupport.h"

#include "PictureCorrections.h"
#include "PrgConfig.h"
#include "imaging/FormatRegistry.h"

#include <algorithm>

namespace {

// By hand from the picture operations: a brightness shift is value x 255 div 100; grey is
// (21 R + 71 G + 8 B) div 100.
int BrightnessShifted(int value, int percent)
{
    return std::clamp(value + percent * 255 / 100, 0, 255);
}

int Grey(int red, int green, int blue)
{
    return (21 * red + 71 * green + 8 * blue) / 100;
}

struct ZCorrectionCase
{
    const char *Name;
    bool Grayscale;
    int Brightness, Red, Green, Blue;
};

const ZCorrectionCase kCases[] = {
    {"red brighter", false, 0, 20, 0, 0},
    {"blue brighter", false, 0, 0, 0, 20},
    {"all darker", false, -10, 0, 0, 0},
    {"grey", true, 0, 0, 0, 0},
    {"grey and red brighter", true, 0, 20, 0, 0},
};

// What the loaders must give from the uncorrected pixel. Pictures and previews turn grey first
// and then correct the exposure; thumbnails the other way round.
QRgb Expected(const ZCorrectionCase &row, QRgb pixel, bool exposureFirst)
{
    int r = qRed(pixel), g = qGreen(pixel), b = qBlue(pixel);
    auto grey = [&] {
        if (row.Grayscale)
            r = g = b = Grey(r, g, b);
    };
    auto exposure = [&] {
        r = BrightnessShifted(BrightnessShifted(r, row.Red), row.Brightness);
        g = BrightnessShifted(BrightnessShifted(g, row.Green), row.Brightness);
        b = BrightnessShifted(BrightnessShifted(b, row.Blue), row.Brightness);
    };
    if (exposureFirst) {
        exposure();
        grey();
    } else {
        grey();
        exposure();
    }
    return qRgb(r, g, b);
}

class CorrectedStore : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NE(Store.Db, nullptr);
        FPrevious = PictureCorrections();
        InstallPictureCorrections();
        FPreviousConfig = Config;
        Config = nullptr; // no program settings: thumbnails get both corrections
        Film = Store.AddFilm(1);
        ASSERT_TRUE(QDir().mkpath(Store.Path(QStringLiteral("in"))));
        // Smaller than every box: the files hold the source's pixels, only JPEG-rounded.
        const QString file = Store.Path(QStringLiteral("in/colours.png"));
        ASSERT_TRUE(WriteQtPicture(file, 64, 48, "PNG"));
        Picture = Store.NewPicture(Film, 1);
        Picture->LoadPictureFile(file, 0); // outside a transaction: written at once
    }
    void TearDown() override
    {
        Config = FPreviousConfig;
        SetPictureCorrections(FPrevious);
    }

    void Apply(const ZCorrectionCase &row)
    {
        Picture->FieldByID(ZBild::FieldGrayscale)->SetAsBoolean(row.Grayscale);
        Picture->FieldByID(ZBild::FieldBrightness)->SetAsInteger(row.Brightness);
        Picture->FieldByID(ZBild::FieldBrightnessRed)->SetAsInteger(row.Red);
        Picture->FieldByID(ZBild::FieldBrightnessGreen)->SetAsInteger(row.Green);
        Picture->FieldByID(ZBild::FieldBrightnessBlue)->SetAsInteger(row.Blue);
        Picture->FieldByID(ZBild::FieldContrast)->SetAsInteger(0);
        Picture->FieldByID(ZBild::FieldGamma)->SetAsInteger(100);
    }

    // Every pixel of corrected against the uncorrected load run through the expected rule;
    // the number of differing pixels, so one failure does not flood the log.
    static int Mismatches(const ZBitmap &plain, const ZBitmap &corrected, const ZCorrectionCase &row, bool exposureFirst)
    {
        EXPECT_EQ(QSize(plain.Width(), plain.Height()), QSize(corrected.Width(), corrected.Height()));
        if (plain.Width() != corrected.Width() || plain.Height() != corrected.Height())
            return -1;
        int count = 0;
        for (int y = 0; y < plain.Height(); ++y)
            for (int x = 0; x < plain.Width(); ++x)
                if (corrected.Pixel(x, y) != Expected(row, plain.Pixel(x, y), exposureFirst))
                    ++count;
        return count;
    }

    ZStoreCatalogue Store;
    ZShippedTexts Texts;
    QString Film;
    std::unique_ptr<ZBild> Picture;

private:
    ZPictureCorrections *FPrevious = nullptr;
    TPrgConfig *FPreviousConfig = nullptr;
};

TEST_F(CorrectedStore, PreviewAndPictureComeBackGreyThenExposed)
{
    for (const ZCorrectionCase &row : kCases) {
        SCOPED_TRACE(row.Name);
        Apply(row);
        ZBitmap plain, corrected;
        Store.Db->LoadPreview(*Picture, plain, loNoCorrections);
        Store.Db->LoadPreview(*Picture, corrected, 0);
        ASSERT_EQ(plain.Width(), 64) << "the preview must have been written and found";
        EXPECT_NE(plain, corrected);
        EXPECT_EQ(Mismatches(plain, corrected, row, false), 0) << "preview";

        ASSERT_TRUE(Store.Db->LoadPicture(*Picture, plain, loNoCorrections));
        ASSERT_TRUE(Store.Db->LoadPicture(*Picture, corrected, 0));
        ASSERT_EQ(plain.Width(), 64) << "the stored copy must have been written and found";
        EXPECT_EQ(Mismatches(plain, corrected, row, false), 0) << "picture";
    }
}

TEST_F(CorrectedStore, ThumbnailsComeBackExposedThenGrey)
{
    for (const ZCorrectionCase &row : kCases) {
        SCOPED_TRACE(row.Name);
        Apply(row);
        // The uncorrected thumbnail: the file itself, read as the loader reads it.
        ZBitmap plain;
        LoadImageFile(Picture->GetThumbnailFileName(), plain);
        const ZBitmap corrected = Store.Db->LoadThumbnailOrPlaceholder(*Picture);
        EXPECT_EQ(Mismatches(plain, corrected, row, true), 0);
    }
}

TEST_F(CorrectedStore, NoCorrectionOptionLeavesThePreviewAsStored)
{
    Apply(kCases[3]);
    ZBitmap loaded, file;
    Store.Db->LoadPreview(*Picture, loaded, loNoCorrections | loNoGrayscale);
    LoadImageFile(Picture->GetPreviewFileName(), file);
    EXPECT_EQ(loaded, file);
}

} // namespace
