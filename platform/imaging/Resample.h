#pragma once
// Size, orientation and grey of 24-bit bitmaps: resampling with the picture library's three
// filters, turns by quarter turns, and weighted grey.
#include "imaging/Bitmap.h"

// The resample filters of the zoom and anti-aliasing settings (0, 1, 2).
enum class ZResampleFilter : int {
    None = 0,     // nearest neighbour
    Linear = 1,   // bilinear (triangle), widened when shrinking so every source pixel counts
    Lanczos3 = 2, // separable windowed sinc with a = 3, widened when shrinking
};

// The source at width x height. A target size below 1 gives an empty bitmap; the same size
// gives a copy.
ZBitmap ResampleBitmap(const ZBitmap &source, int width, int height, ZResampleFilter filter);
// In place.
void ResampleBitmapInPlace(ZBitmap &bitmap, int width, int height, ZResampleFilter filter);

// Turns by angle degrees, positive anticlockwise, as the picture library counts: 90, 180, 270
// and -90 (also -180, -270, 0, 360); exact pixel moves, no smoothing. Width and height swap
// for quarter turns. Any other angle throws std::invalid_argument.
void TurnBitmap(ZBitmap &bitmap, int angle);

// Every pixel's three channels become
// (redWeight * red + greenWeight * green + blueWeight * blue) div divisor, clamped to 255.
// The weights are the caller's; the picture corrections keep theirs in one place.
void ConvertBitmapToGrey(ZBitmap &bitmap, int redWeight, int greenWeight, int blueWeight, int divisor);
