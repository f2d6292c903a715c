/*
 * Adds a PSD entry to the program's format registry and uses the same registry to decide which
 * files may have a companion picture beside them.
 */
#include "OrvenaGraphics.h"

#include "Tools.h"
#include "imaging/FormatRegistry.h"

#include <QFileInfo>

void RegisterPsdFormat()
{
    ZImageFormat format;
    format.FileType = kPsdFileType;
    format.FullName = QStringLiteral("Photoshop Images");
    format.Extensions = QStringLiteral("psd;pdd");
    format.Reader = [](const QString &fileName, ZBitmap *target, const ZImageLoadOptions &) {
        // A null target asks for the picture's details only, so the pixels are decoded only when
        // there is a bitmap to fill.
        return target ? LoadPsdFile(fileName, *target) : ReadPsdInfo(fileName);
    };
    format.Probe = [](const QByteArray &head) { return head.startsWith("8BPS"); };
    RegisterImageFormat(format);
}

bool FindCompanionFile(const QString &fileName, QString &companion)
{
    const QString extension = QFileInfo(fileName).suffix().remove(QLatin1Char('.')).toUpper();
    if (extension.isEmpty())
        return false;
    const ZImageFormat *format = FindFormatByExtension(extension);
    // The split list is compared entry by entry, so "PS" does not pass for a format listing
    // "PSD;PDD". Both sides are upper case, which makes the test case-blind.
    if (!format || !format->Extensions.toUpper().split(QLatin1Char(';')).contains(extension))
        return false;
    const QString thm = ReplaceFileExt(fileName, QStringLiteral(".thm"));
    const QString jpg = ReplaceFileExt(fileName, QStringLiteral(".jpg"));
    if (QFileInfo(thm).isFile())
        companion = thm;
    else if (QFileInfo(jpg).isFile())
        companion = jpg;
    else
        companion.clear();
    return true;
}
