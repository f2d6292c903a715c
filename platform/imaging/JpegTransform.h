#pragma once
// Lossless JPEG transforms through TurboJPEG: the coefficients are turned or mirrored, never
// decoded and encoded again. Every marker of the source (EXIF, IPTC, comments, ICC) is copied
// unchanged; the EXIF orientation is not adjusted. Edge blocks that do not fill a whole MCU
// stay where the library leaves them (no trimming), as jpegtran does without -trim.
#include "imaging/ImageError.h"

#include <QByteArray>

enum class ZJpegTransform : int {
    Rotate90 = 1,  // clockwise
    Rotate180 = 2,
    Rotate270 = 3, // clockwise, that is 90 anticlockwise
    FlipHorizontal = 4,
    FlipVertical = 5,
};

// The transformed file's bytes; EImageError (Corrupt) when the library refuses the source.
// fileName only names the picture in the error.
QByteArray TransformJpegLossless(const QByteArray &jpeg, ZJpegTransform transform, const QString &fileName = {});
