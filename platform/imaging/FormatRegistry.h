#pragma once
// The picture library's format registry: file type number, full name, extension list and
// reader of each format it can load. JPEG, PNG, TIFF and JPEG-2000 are registered from the
// start; RAW (type 20) only while RegisterLibRawReader (RawReader.h) is in force; other
// subsystems add their own types (extra formats, the catalogue's user file formats).
#include "imaging/Codecs.h"

#include <QList>
#include <QString>

#include <functional>

// Reads the file. With target null only the picture's parameters are wanted (size, no pixels).
using ZImageReader =
    std::function<ZImageInfo(const QString &fileName, ZBitmap *target, const ZImageLoadOptions &options)>;
// Reads the file straight into display pixels (DisplayImage.h), the same picture the reader
// gives.
using ZDisplayImageReader =
    std::function<ZImageInfo(const QString &fileName, QImage &image, const ZImageLoadOptions &options)>;
// True when the first bytes of a file are this format's (at most 64 bytes are passed).
using ZImageProbe = std::function<bool(const QByteArray &head)>;

struct ZImageFormat
{
    int FileType = kFileTypeUnknown;
    QString FullName;   // e.g. "JPEG Bitmap"
    QString Extensions; // ";"-separated, without dots, e.g. "jpg;jpeg;jpe;jif"
    ZImageReader Reader;
    // Formats without one are read into a bitmap and converted.
    ZDisplayImageReader DisplayReader;
    // Formats without a probe are found by extension only (RAW: most RAW files look like TIFF).
    ZImageProbe Probe;
};

// Adds the format, or replaces the one registered under its file type.
void RegisterImageFormat(const ZImageFormat &format);
// False when the type was not registered (nothing to do, no error).
bool UnregisterImageFormat(int fileType);
// All registered formats in the order of their file types.
QList<ZImageFormat> ImageFormats();

// Null when none. The pointer stays valid until the registry changes.
const ZImageFormat *FindFormatByType(int fileType);
// The extension with or without its dot, or a whole file name; case does not matter.
const ZImageFormat *FindFormatByExtension(const QString &extensionOrFileName);
// The first registered format whose probe accepts the bytes.
const ZImageFormat *FindFormatByContent(const QByteArray &head);
// Reads the file's first bytes; null when it cannot be read or nothing matches.
const ZImageFormat *FindFormatOfFile(const QString &fileName);

// Loads any registered format. The reader is the extension's format when it has no probe or
// its probe accepts the content, else the format the content shows (a PNG named ".jpg" still
// loads); none: EImageError (Unsupported). Errors of the reader pass through.
ZImageInfo LoadImageFile(const QString &fileName, ZBitmap &bitmap, const ZImageLoadOptions &options = {});
// The same choice of format, the picture in display pixels (DisplayImage.h): what LoadImageFile
// gives, converted.
QImage LoadDisplayImage(const QString &fileName, const ZImageLoadOptions &options = {});
// The same choice of reader, parameters only.
ZImageInfo ReadImageInfo(const QString &fileName);
