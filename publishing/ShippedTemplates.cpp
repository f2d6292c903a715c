#include "ShippedTemplates.h"

#include "GloVar.h"
#include "Language.h"
#include "Prompter.h"
#include "SelectFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

constexpr int kOfferShippedStylesheetsText = 9150;
constexpr int kOfferNewFolderWithStylesheetsText = 8450;

} // namespace

QString ShippedExportTemplateFolder()
{
    return ProgramDir + QStringLiteral("templates/export/");
}

QString ShippedGalleryStylesheetFolder()
{
    return ProgramDir + QStringLiteral("templates/gallery/");
}

QString ExportTemplateChoiceStart(const QString &current)
{
    if (!current.trimmed().isEmpty())
        return QFileInfo(current).absolutePath();
    return ShippedExportTemplateFolder();
}

QStringList OfferShippedStylesheets(const QString &sourceFolder)
{
    QStringList copied;
    const QDir target(sourceFolder);
    const QStringList shipped = FilesInFolder(ShippedGalleryStylesheetFolder(), QString());
    // A relative folder would be looked up wherever the program was started. A folder that
    // already holds a stylesheet is the user's own: nothing is offered there.
    if (sourceFolder.isEmpty() || QDir::isRelativePath(sourceFolder) || shipped.isEmpty()
        || (target.exists() && !FilesInFolder(sourceFolder, QStringLiteral("*.xsl;")).isEmpty()))
        return copied;
    // A new gallery's source folder is usually only a name typed into the gallery so far: the
    // offer makes it, or there would be nothing to choose from.
    const bool made = target.exists();
    const QString text = FormatLangText(made ? kOfferShippedStylesheetsText : kOfferNewFolderWithStylesheetsText,
                                        {QDir::toNativeSeparators(sourceFolder), shipped.join(QStringLiteral(", "))});
    if (Prompter().message(ZMessageKind::Confirmation, text, mbYes | mbNo) != mrYes)
        return copied;
    if (!made && !QDir().mkpath(sourceFolder))
        return copied;
    for (const QString &name : shipped) {
        const QString to = target.filePath(name);
        if (!QFileInfo::exists(to) && QFile::copy(ShippedGalleryStylesheetFolder() + name, to))
            copied.append(name);
    }
    return copied;
}
