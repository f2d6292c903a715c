/*
 * Puts LibRaw into the format registry as the reader for camera RAW files and takes it out again,
 * with a flag that follows those two calls.
 */
#include "RawReader.h"

#include "imaging/FormatRegistry.h"

namespace {

bool g_libRawRegistered = false;

} // namespace

QString RawFileExtensions()
{
    return QStringLiteral("3fr;arw;bay;cr2;cr3;crw;dcr;dng;erf;iiq;k25;kdc;mef;mos;mrw;nef;nrw;orf;pef;raf;"
                          "raw;rw2;rwl;sr2;srf;srw;x3f");
}

void RegisterLibRawReader()
{
    ZImageFormat format;
    format.FileType = kFileTypeRaw;
    format.FullName = QStringLiteral("Camera RAW");
    format.Extensions = RawFileExtensions();
    format.Reader = [](const QString &fileName, ZBitmap *target, const ZImageLoadOptions &options) {
        // Without a target bitmap only the picture's information is read; RawHalfSize matters only
        // when a bitmap is to be filled.
        return target ? LoadRawFile(fileName, *target, options.RawHalfSize) : ReadRawInfo(fileName);
    };
    RegisterImageFormat(format);
    g_libRawRegistered = true;
}

void UnregisterLibRawReader()
{
    UnregisterImageFormat(kFileTypeRaw);
    g_libRawRegistered = false;
}

bool LibRawReaderRegistered()
{
    return g_libRawRegistered;
}
