#include "PictureCorrections.h"

#include "OrvenaGraphics.h"

void ZOrvenaPictureCorrections::ApplyExposureCorrection(ZBitmap &bitmap, int brightness, int red, int green,
                                                        int blue, int contrast, int gamma)
{
    ::ApplyExposureCorrection(bitmap, brightness, red, green, blue, contrast, gamma);
}

void ZOrvenaPictureCorrections::ConvertToGrayscale(ZBitmap &bitmap)
{
    ::ConvertToGrayscale(bitmap);
}

void InstallPictureCorrections()
{
    // Lives to the end of the process: the catalogue keeps only a pointer to it.
    static ZOrvenaPictureCorrections corrections;
    SetPictureCorrections(&corrections);
}
