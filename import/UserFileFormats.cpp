#include "UserFileFormats.h"

#include "database/DataBase.h"
#include "imaging/FormatRegistry.h"
#include "records/Tables.h"

#include <QFileInfo>
#include <QFont>
#include <QImage>
#include <QPainter>

namespace {

constexpr uint32_t kExtensionsField = 101;
constexpr int kSymbolSize = 114;

// The symbol behind the text: a sheet with a folded corner, drawn rather than shipped as a
// picture file, so nothing beside the program can go missing.
QImage SymbolImage()
{
    QImage image(kSymbolSize, kSymbolSize, QImage::Format_RGB888);
    image.fill(QColor(255, 255, 255));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // The sheet spans x 20 to 94 and y 8 to 106, with 20 pixels cut off its top right corner; the
    // polyline below draws the fold there.
    const QPolygon sheet({QPoint(20, 8), QPoint(74, 8), QPoint(94, 28), QPoint(94, 106), QPoint(20, 106)});
    painter.setPen(QPen(QColor(96, 96, 96), 2));
    painter.setBrush(QColor(236, 240, 246));
    painter.drawPolygon(sheet);
    painter.drawPolyline(QPolygon({QPoint(74, 8), QPoint(74, 28), QPoint(94, 28)}));
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(70, 110, 170));
    // Ends at y 73, which leaves the strip from y 84 down free for the extension.
    painter.drawRect(QRect(28, 40, 58, 34));
    return image;
}

} // namespace

// Walks the full range because no count of registered formats is kept.
void UnregisterUserFileFormats()
{
    for (int type = kFirstUserFileType; type <= kLastUserFileType; ++type)
        UnregisterImageFormat(type);
}

void RegisterUserFileFormat(int fileType, const QString &name, const QString &extensions)
{
    ZImageFormat format;
    format.FileType = fileType;
    format.FullName = name.left(kMaxFormatTextLength);
    format.Extensions = extensions.left(kMaxFormatTextLength);
    format.Reader = DrawFormatPlaceholder;
    RegisterImageFormat(format);
}

void RegisterUserFileFormats(ZDataBase &database)
{
    UnregisterUserFileFormats();
    const std::unique_ptr<ZResultSet> rows = database.TableByName(QStringLiteral("dateiformate"))->SelectAll(true);
    int type = kFirstUserFileType;
    // Row 201 gets type 11200; type is then 11201 and the loop ends.
    while (rows->Next() && type <= kLastUserFileType)
        RegisterUserFileFormat(type++, rows->GetFieldText(FieldIdCaption), rows->GetFieldText(kExtensionsField));
}

// "scan.tiff2" gives "TIFF" and "a.tar.gz" gives "GZ"; a name without a suffix gives an empty
// text.
QString PlaceholderText(const QString &fileName)
{
    const QString suffix = QFileInfo(fileName).suffix();
    return (suffix.isEmpty() ? QString() : QStringLiteral(".") + suffix).trimmed().mid(1, 4).toUpper();
}

ZImageInfo DrawFormatPlaceholder(const QString &fileName, ZBitmap *target, const ZImageLoadOptions &)
{
    ZImageInfo info;
    const ZImageFormat *format = FindFormatByExtension(fileName);
    info.FileType = format ? format->FileType : kFileTypeUnknown;
    info.Width = 1;
    info.Height = 1;
    // Without a target the caller wants just the parameters, so no drawing is done.
    if (!target)
        return info;
    QImage image = SymbolImage();
    {
        // The inner block ends the painter before the finished image is converted.
        QPainter painter(&image);
        QFont font(QStringLiteral("Arial"), 14, QFont::Bold);
        painter.setFont(font);
        painter.setPen(Qt::black);
        // Both corners are inclusive, so the clip is 70 by 22 pixels and lies within the sheet's
        // outline.
        const QRect clip(QPoint(22, 84), QPoint(91, 105));
        painter.setClipRect(clip);
        // The 400 pixel wide box is centred on x 57, the middle of the sheet, so a text wider than
        // the sheet stays centred and is cut equally on both sides by the clip.
        painter.drawText(QRect(57 - 200, 84, 400, 40), Qt::AlignHCenter | Qt::AlignTop, PlaceholderText(fileName));
    }
    *target = ZBitmap::FromQImage(image);
    return info;
}
