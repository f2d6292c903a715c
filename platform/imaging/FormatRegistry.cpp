/*
 * Picks the codec for a picture file and runs it to get a bitmap, display pixels or only the
 * parameters. A load starts with one choice: the extension proposes a format, that format's probe
 * checks the file's first bytes, and if it refuses them the probes are tried in order of file
 * type. The formats sit in one map shared by the functions here, filled with the built-in codecs
 * on first use. The choice is a reference into that map, so the loaders copy what they need before
 * a reader runs.
 */
#include "imaging/FormatRegistry.h"
#include "imaging/CodecSupport.h"
#include "imaging/DisplayImage.h"

#include "RawReader.h"

#include <QFileInfo>

#include <cstring>
#include <map>

namespace {

// Also the most a probe gets to see; the longest built-in signature takes 12 of these bytes.
constexpr qint64 kHeadBytes = 64;

// The length is passed in because signatures hold zero bytes: strlen would cut "II*\0" to 3 and
// take the JP2 one for empty. A head shorter than the signature is no match, so memcmp stays
// inside the array.
bool StartsWith(const QByteArray &head, const char *bytes, qsizetype length)
{
    return head.size() >= length && std::memcmp(head.constData(), bytes, size_t(length)) == 0;
}

ZImageFormat Format(int type, const char *name, const char *extensions, ZImageReader reader, ZImageProbe probe)
{
    ZImageFormat format;
    format.FileType = type;
    format.FullName = QString::fromLatin1(name);
    format.Extensions = QString::fromLatin1(extensions);
    format.Reader = std::move(reader);
    format.Probe = std::move(probe);
    return format;
}

// Read-only readers: a target of null asks for the parameters only.
template<typename Load, typename Info>
ZImageReader Reader(Load load, Info info)
{
    return [load, info](const QString &fileName, ZBitmap *target, const ZImageLoadOptions &options) {
        return target ? load(fileName, *target, options) : info(fileName);
    };
}

std::map<int, ZImageFormat> BuiltInFormats()
{
    std::map<int, ZImageFormat> formats;
    auto add = [&formats](ZImageFormat format) { formats[format.FileType] = std::move(format); };
    add(Format(kFileTypeTiff, "TIFF Bitmap", "tif;tiff",
               Reader([](const QString &f, ZBitmap &b, const ZImageLoadOptions &) { return LoadTiffFile(f, b); },
                      ReadTiffInfo),
               [](const QByteArray &h) {
                   return StartsWith(h, "II*\0", 4) || StartsWith(h, "MM\0*", 4) || StartsWith(h, "II+\0", 4) ||
                          StartsWith(h, "MM\0+", 4);
               }));
    ZImageFormat jpeg = Format(kFileTypeJpeg, "JPEG Bitmap", "jpg;jpeg;jpe;jif",
                               Reader([](const QString &f, ZBitmap &b, const ZImageLoadOptions &o) { return LoadJpegFile(f, b, o); },
                                      ReadJpegInfo),
                               [](const QByteArray &h) { return StartsWith(h, "\xFF\xD8\xFF", 3); });
    jpeg.DisplayReader = LoadJpegDisplayImage;
    add(std::move(jpeg));
    add(Format(kFileTypePng, "Portable Network Graphics", "png",
               Reader([](const QString &f, ZBitmap &b, const ZImageLoadOptions &) { return LoadPngFile(f, b); },
                      ReadPngInfo),
               [](const QByteArray &h) { return StartsWith(h, "\x89PNG\r\n\x1A\n", 8); }));
    add(Format(kFileTypeJp2, "JPEG2000", "jp2",
               Reader([](const QString &f, ZBitmap &b, const ZImageLoadOptions &) { return LoadJp2File(f, b); },
                      ReadJp2Info),
               [](const QByteArray &h) { return StartsWith(h, "\0\0\0\x0CjP  \r\n\x87\n", 12); }));
    // Both JPEG-2000 entries use the same loader, which looks at the content itself; a code stream
    // named .jp2 fails the probe above and is found by this one.
    add(Format(kFileTypeJ2k, "JPEG2000 Code Stream", "j2k;jpc;j2c",
               Reader([](const QString &f, ZBitmap &b, const ZImageLoadOptions &) { return LoadJp2File(f, b); },
                      ReadJp2Info),
               [](const QByteArray &h) { return StartsWith(h, "\xFF\x4F\xFF\x51", 4); }));
    return formats;
}

// The registry serves the user-interface thread, as the picture library's did.
std::map<int, ZImageFormat> &Registry()
{
    // Built at the first call, so a registration made during static initialisation still finds the
    // built-in formats in place.
    static std::map<int, ZImageFormat> registry = BuiltInFormats();
    return registry;
}

// The text after the last dot, if that dot comes after the last slash: "a.b/scan" gives nothing,
// ".tif" and "x/scan.tif" give "tif". Text with neither dot nor slash counts as an extension
// itself, so a bare "png" is read as one.
QString ExtensionOf(const QString &extensionOrFileName)
{
    const QString text = extensionOrFileName.trimmed();
    const qsizetype dot = text.lastIndexOf(QLatin1Char('.'));
    const qsizetype slash = std::max(text.lastIndexOf(QLatin1Char('/')), text.lastIndexOf(QLatin1Char('\\')));
    if (dot < 0)
        return slash < 0 ? text : QString();
    return dot > slash ? text.mid(dot + 1) : QString();
}

bool ListHolds(const QString &extensions, const QString &extension)
{
    // An item such as "*." is stripped to nothing below and would otherwise match a file without
    // an extension.
    if (extension.isEmpty())
        return false;
    const QStringList items = extensions.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (QString item : items) {
        item = item.trimmed();
        while (item.startsWith(QLatin1Char('*')) || item.startsWith(QLatin1Char('.')))
            item.remove(0, 1);
        if (item.compare(extension, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// The result refers to the registry's own entry and lasts only until that entry is replaced or
// removed.
const ZImageFormat &ChooseFormat(const QString &fileName)
{
    CheckReadableFile(fileName);
    const QByteArray head = ReadFileHead(fileName, kHeadBytes);
    const ZImageFormat *byExtension = FindFormatByExtension(fileName);
    // A format without a probe is taken on its extension alone. PNG bytes in a file named .jpg
    // fail the JPEG probe and go on to the search by content.
    if (byExtension && (!byExtension->Probe || byExtension->Probe(head)))
        return *byExtension;
    // Most RAW formats are TIFF files whose first page is a small preview; without a RAW reader
    // that preview must not pass for the picture.
    if (!byExtension && ListHolds(RawFileExtensions(), ExtensionOf(fileName)))
        throw EImageError(ZImageErrorKind::Unsupported, fileName, QStringLiteral("no camera RAW reader is registered"));
    if (const ZImageFormat *byContent = FindFormatByContent(head))
        return *byContent;
    throw EImageError(ZImageErrorKind::Unsupported, fileName, QStringLiteral("not of any registered picture format"));
}

} // namespace

void RegisterImageFormat(const ZImageFormat &format)
{
    Registry()[format.FileType] = format;
}

bool UnregisterImageFormat(int fileType)
{
    return Registry().erase(fileType) > 0;
}

QList<ZImageFormat> ImageFormats()
{
    QList<ZImageFormat> result;
    for (const auto &[type, format] : Registry())
        result.append(format);
    return result;
}

const ZImageFormat *FindFormatByType(int fileType)
{
    const auto it = Registry().find(fileType);
    return it == Registry().end() ? nullptr : &it->second;
}

const ZImageFormat *FindFormatByExtension(const QString &extensionOrFileName)
{
    const QString extension = ExtensionOf(extensionOrFileName);
    // File types ascend in the map, so the lowest number wins when two formats list the same
    // extension.
    for (const auto &[type, format] : Registry())
        if (ListHolds(format.Extensions, extension))
            return &format;
    return nullptr;
}

const ZImageFormat *FindFormatByContent(const QByteArray &head)
{
    const QByteArray start = head.left(kHeadBytes);
    for (const auto &[type, format] : Registry())
        if (format.Probe && format.Probe(start))
            return &format;
    return nullptr;
}

const ZImageFormat *FindFormatOfFile(const QString &fileName)
{
    // The name plays no part here, so a RAW file with a TIFF header can come back as TIFF, which
    // ChooseFormat refuses while no format lists its extension.
    const QByteArray head = ReadFileHead(fileName, kHeadBytes);
    return head.isEmpty() ? nullptr : FindFormatByContent(head);
}

ZImageInfo LoadImageFile(const QString &fileName, ZBitmap &bitmap, const ZImageLoadOptions &options)
{
    // The reader is copied: a reader may change the registry (and the entry) while it runs.
    const ZImageReader reader = ChooseFormat(fileName).Reader;
    // Calling an empty std::function would throw std::bad_function_call, which callers that catch
    // EImageError would miss.
    if (!reader)
        throw EImageError(ZImageErrorKind::Unsupported, fileName, QStringLiteral("the format has no reader"));
    return reader(fileName, &bitmap, options);
}

QImage LoadDisplayImage(const QString &fileName, const ZImageLoadOptions &options)
{
    // Copied, as in LoadImageFile.
    const ZImageFormat format = ChooseFormat(fileName);
    QImage image;
    if (format.DisplayReader) {
        format.DisplayReader(fileName, image, options);
        return image;
    }
    if (!format.Reader)
        throw EImageError(ZImageErrorKind::Unsupported, fileName, QStringLiteral("the format has no reader"));
    // Without a display reader the bitmap and the display image exist side by side while the
    // pixels are converted.
    ZBitmap bitmap;
    format.Reader(fileName, &bitmap, options);
    return ToDisplayImage(bitmap);
}

ZImageInfo ReadImageInfo(const QString &fileName)
{
    const ZImageReader reader = ChooseFormat(fileName).Reader;
    if (!reader)
        throw EImageError(ZImageErrorKind::Unsupported, fileName, QStringLiteral("the format has no reader"));
    return reader(fileName, nullptr, ZImageLoadOptions());
}
