#include "UserFileFormats.h"

#include "database/DataBase.h"
#include "imaging/FormatRegistry.h"
#include "imaging/ImageError.h"
#include "records/Tables.h"

#include <QFile>

namespace {

constexpr uint32_t kExtensionsField = 101;

ZImageInfo ReadByContent(const QString &fileName, ZBitmap *target, const ZImageLoadOptions &options)
{
    QFile file(fileName);
    QByteArray head;
    if (file.open(QIODevice::ReadOnly))
        head = file.read(64);
    const ZImageFormat *format = FindFormatByContent(head);
    // Our own types never probe, so this cannot come back to us.
    if (!format || !format->Reader)
        throw EImageError(ZImageErrorKind::Unsupported, fileName, QStringLiteral("no decoder reads the content"));
    return format->Reader(fileName, target, options);
}

} // namespace

void UnregisterUserFileFormats()
{
    for (int type = kFirstUserFileType; type <= kLastUserFileType; ++type)
        UnregisterImageFormat(type);
}

void RegisterUserFileFormats(ZDataBase &database)
{
    UnregisterUserFileFormats();
    const std::unique_ptr<ZResultSet> rows = database.TableByName(QStringLiteral("dateiformate"))->SelectAll(true);
    int type = kFirstUserFileType;
    while (rows->Next() && type <= kLastUserFileType) {
        ZImageFormat format;
        format.FileType = type++;
        format.FullName = rows->GetFieldText(FieldIdCaption);
        format.Extensions = rows->GetFieldText(kExtensionsField);
        format.Reader = ReadByContent;
        RegisterImageFormat(format);
    }
}
