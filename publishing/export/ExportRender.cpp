/*
 * Turns a loaded picture into the bitmap of an export file and saves it in the chosen format.
 * ExportDecodeOptions serves the loading before that, and ExportCorrectionsOf reads the correction
 * values from the picture record. RenderExportBitmap then changes the bitmap in place, using
 * ExportSizeBounds, DrawExportWaterMark and DrawExportFrame, and SaveExportBitmap writes it. The
 * main picture and its preview take the same path, each with its own ZExportPass.
 */
#include "export/ExportRender.h"

#include "MessageBoxes.h"
#include "OrvenaGraphics.h"
#include "database/DataBase.h"
#include "entities/Bild.h"
#include "imaging/Codecs.h"
#include "store/PictureStore.h"

#include <algorithm>
#include <climits>

ZExportCorrections ExportCorrectionsOf(const ZBild &picture)
{
    auto value = [&picture](uint32_t id) { return picture.FieldByID(id)->AsInteger(); };
    ZExportCorrections c;
    c.Rotation = value(ZBild::FieldRotation);
    c.Gamma = value(ZBild::FieldGamma);
    // A field that reads 0 is replaced, so no gamma of 0 is handed on from here.
    if (c.Gamma == 0)
        c.Gamma = 100;
    c.Brightness = value(ZBild::FieldBrightness);
    c.Contrast = value(ZBild::FieldContrast);
    c.Red = value(ZBild::FieldBrightnessRed);
    c.Green = value(ZBild::FieldBrightnessGreen);
    c.Blue = value(ZBild::FieldBrightnessBlue);
    return c;
}

void ExportSizeBounds(int resizing, int width, int height, int maxWidth, int maxHeight, int &boundWidth,
                      int &boundHeight)
{
    // INT32_MAX leaves a side unlimited; an unknown mode reports an error and keeps both sides
    // that way.
    boundWidth = INT32_MAX;
    boundHeight = INT32_MAX;
    switch (resizing) {
    case erNone: break;
    case erMaximum:
        boundWidth = maxWidth;
        boundHeight = maxHeight;
        break;
    // The long side is limited by maxWidth and the short side by maxHeight, whichever way the
    // picture lies. With 600 and 400, a 2000 x 3000 picture gets a height bound of 600 here, or a
    // width bound of 400 in the short-side mode.
    case erLongSide:
        if (width < height)
            boundHeight = maxWidth;
        else
            boundWidth = maxWidth;
        break;
    case erShortSide:
        if (width < height)
            boundWidth = maxHeight;
        else
            boundHeight = maxHeight;
        break;
    default: ShowInternalError("EC4CC6A91CB04C29827A25FD866C40B6");
    }
}

// Paints over the edge pixels, so the bitmap keeps its size: at width 100 and size 8, columns 0 to
// 7 and 92 to 99 are covered.
void DrawExportFrame(ZBitmap &bitmap, int size, const QColor &color)
{
    if (size < 1 || bitmap.IsEmpty())
        return;
    // Written as three bytes per pixel in the order blue, green, red, so the bitmap must have that
    // layout.
    const uint8_t pixel[3] = {uint8_t(color.blue()), uint8_t(color.green()), uint8_t(color.red())};
    const int w = bitmap.Width();
    const int h = bitmap.Height();
    const int band = std::min(size, std::max(w, h));
    for (int y = 0; y < h; ++y) {
        uint8_t *row = bitmap.ScanLine(y);
        const bool whole = y < band || y >= h - band;
        for (int x = 0; x < w; ++x) {
            if (whole || x < band || x >= w - band)
                std::copy(pixel, pixel + 3, row + qsizetype(x) * 3);
        }
    }
}

ZImageLoadOptions ExportDecodeOptions(const ZExportPass &pass, int rotation)
{
    ZImageLoadOptions decode;
    // The limits apply to the turned picture but decoding comes before the turn, so a quarter turn
    // swaps them: 600 x 400 becomes 400 x 600. The rotation is used as passed, without a look at
    // DoRotation.
    const bool quarter = rotation == 1 || rotation == 3;
    switch (pass.Resizing) {
    case erMaximum:
        decode.MinWidth = quarter ? pass.MaxHeight : pass.MaxWidth;
        decode.MinHeight = quarter ? pass.MaxWidth : pass.MaxHeight;
        break;
    // Which side is the longer one is not known before loading, so both get the same value.
    case erLongSide: decode.MinWidth = decode.MinHeight = pass.MaxWidth; break;
    case erShortSide: decode.MinWidth = decode.MinHeight = pass.MaxHeight; break;
    default: break;
    }
    decode.MinWidth = std::max(decode.MinWidth, 0);
    decode.MinHeight = std::max(decode.MinHeight, 0);
    return decode;
}

void DrawExportWaterMark(ZBitmap &bitmap, const ZExportOptions &options, const QString &text)
{
    if (text.trimmed().isEmpty())
        return;
    for (int position = 1; position <= 9; ++position)
        if (options.WaterMarkPositions & (1 << (position - 1)))
            DrawWatermark(bitmap, text, position, options.WaterMarkFont, options.WaterMarkColor, options.WaterMarkFitIn,
                          options.WaterMarkStrength);
}

void RenderExportBitmap(ZBitmap &bitmap, const ZExportOptions &options, bool preview,
                        const ZExportCorrections &corrections, const QString &waterMarkText)
{
    // Gray comes first, so the exposure step with its colour values works on the gray picture.
    if (options.DoGrayScale)
        ConvertToGrayscale(bitmap);
    if (options.DoExposure)
        ApplyExposureCorrection(bitmap, corrections.Brightness, corrections.Red, corrections.Green, corrections.Blue,
                                corrections.Contrast, corrections.Gamma);
    // Turned before the bounds are worked out, because a quarter turn swaps width and height.
    if (options.DoRotation) {
        switch (corrections.Rotation) {
        case 1: RotateBitmapRight(bitmap); break;
        case 2: RotateBitmap180(bitmap); break;
        case 3: RotateBitmapLeft(bitmap); break;
        default: break;
        }
    }
    const ZExportPass &pass = preview ? options.Preview : options.Main;
    int boundWidth = 0;
    int boundHeight = 0;
    ExportSizeBounds(pass.Resizing, bitmap.Width(), bitmap.Height(), pass.MaxWidth, pass.MaxHeight, boundWidth,
                     boundHeight);
    ZDataBase::ShrinkBitmap(bitmap, boundWidth, boundHeight, static_cast<int>(AntiAliasingToFilter(pass.AntiAliasing)));
    // Watermark and frame follow the shrinking, so text and frame width are not scaled down with
    // the picture. The frame comes last and covers any watermark at the edge.
    if (!preview && options.DoWaterMark)
        DrawExportWaterMark(bitmap, options, waterMarkText);
    if (pass.Frame)
        DrawExportFrame(bitmap, pass.FrameSize, pass.FrameColor);
}

int ExportJpegQuality(int compression)
{
    // Compression 1 gives quality 100, 20 gives 81 and 100 gives 1; values outside 1 to 100 are
    // clamped first.
    return 101 - std::clamp(compression, 1, 100);
}

void SaveExportBitmap(const ZBitmap &bitmap, int format, int compression, const QString &path)
{
    switch (format) {
    case efBmp: SaveBmpFile(bitmap, path); break;
    case efPng: SavePngFile(bitmap, path, 9); break;
    case efJp2: SaveJp2File(bitmap, path); break;
    case efJ2k: SaveJ2kFile(bitmap, path); break;
    case efTif: SaveTiffFile(bitmap, path); break;
    // Any other number is saved as JPEG, matching the fallback of ExportFormatInfo; only this case
    // uses the compression.
    default: SaveJpegFile(bitmap, path, ExportJpegQuality(compression)); break;
    }
}
