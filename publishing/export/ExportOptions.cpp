/*
 * Holds the table of output formats and looks up an entry by number.
 */
#include "export/ExportOptions.h"

namespace {

// The lookup uses the format number as index, so the rows must stay in the order of ZExportFormat.
const ZExportFormatInfo kExportFormats[kExportFormatCount] = {
    {efJpg, "JPG - Joint Photografic Expert Group", ".jpg"},
    {efBmp, "BMP - Windows Bitmap", ".bmp"},
    {efPng, "PNG - Portable Network Graphic", ".png"},
    {efJp2, "JP2 - JPEG 2000", ".jp2"},
    {efJ2k, "J2K - JPEG 2000 Code Stream", ".j2k"},
    {efTif, "TIF - TIFF Bitmap", ".tif"},
};

} // namespace

const ZExportFormatInfo &ExportFormatInfo(int number)
{
    return kExportFormats[number >= 0 && number < kExportFormatCount ? number : 0];
}
