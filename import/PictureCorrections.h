#pragma once
// The catalogue's loaders correct every picture, preview and thumbnail they return; the
// corrections themselves are the picture operations of this layer. The program installs them
// once at start.
#include "store/PictureStore.h"

class ZOrvenaPictureCorrections : public ZPictureCorrections
{
public:
    void ApplyExposureCorrection(ZBitmap &bitmap, int brightness, int red, int green, int blue, int contrast,
                                 int gamma) override;
    void ConvertToGrayscale(ZBitmap &bitmap) override;
};

// Hands one program-wide ZOrvenaPictureCorrections to the catalogue (SetPictureCorrections).
// Calling it again changes nothing.
void InstallPictureCorrections();
