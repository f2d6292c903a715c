#pragma once
// The pixel work of one exported picture after it is loaded: grey, exposure, rotation, the size
// limit, the watermark and the frame; and writing it in one of the six output formats.
#include "export/ExportOptions.h"

#include <QString>

class ZBitmap;
class ZBild;
class ZDataBase;
struct ZImageLoadOptions;

// The picture's stored corrections as the run applies them.
struct ZExportCorrections
{
    int Rotation = 0;
    int Gamma = 100;
    int Brightness = 0;
    int Contrast = 0;
    int Red = 0;
    int Green = 0;
    int Blue = 0;
};
ZExportCorrections ExportCorrectionsOf(const ZBild &picture);

// The width and height bounds of the resize mode for a W x H bitmap (no bound: INT32_MAX);
// an unknown mode is the internal error.
void ExportSizeBounds(int resizing, int width, int height, int maxWidth, int maxHeight, int &boundWidth,
                      int &boundHeight);

// The four bands of the frame painted over the bitmap's edges; the size stays.
void DrawExportFrame(ZBitmap &bitmap, int size, const QColor &color);

// What the load may decode at a reduced scale: the smallest size the pass's bounds still need,
// whatever the picture's orientation; none without a size limit.
ZImageLoadOptions ExportDecodeOptions(const ZExportPass &pass, int rotation);

// Steps after the load, in their order: grey, exposure, rotation, size limit, watermark (main
// picture only; the text already expanded, empty for none), frame.
void RenderExportBitmap(ZBitmap &bitmap, const ZExportOptions &options, bool preview,
                        const ZExportCorrections &corrections, const QString &waterMarkText);

// The watermark of every ticked position.
void DrawExportWaterMark(ZBitmap &bitmap, const ZExportOptions &options, const QString &text);

// JPEG quality of a compression value: 101 - compression, compression taken as 1..100.
int ExportJpegQuality(int compression);

// Writes through a temporary file in the target's folder that is renamed into place when
// complete. Throws EImageError.
void SaveExportBitmap(const ZBitmap &bitmap, int format, int compression, const QString &path);
