// Which files of a folder the browser's file list shows: the type filter and the filter of
// files already catalogued.
#include "browser/FileListModel.h"

#include "Tools.h"
#include "database/DataBase.h"
#include "entities/Bild.h"
#include "imaging/FormatRegistry.h"
#include "records/Tables.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

namespace {

// Up to this many checksums go into one "in" list; a folder with more reads the checksum column
// of every picture in one statement instead: ten statements of 200 values cost a folder of
// 2,000 files more than one pass over the column, and the set is compared here.
constexpr int kCrcInList = 200;

bool PassesTypeFilter(const QFileInfo &file, const ZFileListFilter &filter)
{
    switch (filter.FilterIndex) {
    case 0: return FindFormatByExtension(file.fileName()) != nullptr;
    case 1: return true;
    default: {
        const QString mask = QLatin1Char('*') + (file.suffix().isEmpty() ? QString() : QLatin1Char('.') + file.suffix().toLower())
            + QLatin1Char(';');
        return filter.Mask.contains(mask) || filter.Mask.contains(QLatin1String("*.*;"));
    }
    }
}

// The CRC texts among the given ones that a picture of the catalogue carries.
QSet<QString> CataloguedCrcs(ZDataBase &database, const QStringList &crcs)
{
    QSet<QString> found;
    ZTable *pictures = database.TableByTypeCode(QStringLiteral("1000"));
    if (!pictures)
        return found;
    const QString column = ZBild(&database).FieldByID(ZBild::FieldCrc32)->ColumnName();
    // Only the checksum comes back: a picture row has well over a hundred columns.
    const QString quoted = ZField::QuoteIdentifier(database.SqlDialect(), column);
    const QString select = QStringLiteral("select ") + quoted + QStringLiteral(" from ")
        + ZField::QuoteIdentifier(database.SqlDialect(), pictures->Name());
    ZStatement statement{select, {}};
    if (crcs.size() <= kCrcInList) {
        QStringList marks;
        for (const QString &crc : crcs) {
            marks.append(QStringLiteral("?"));
            statement.Values.append(crc);
        }
        statement.Text += QStringLiteral(" where ") + quoted + QStringLiteral(" in (") + marks.join(QLatin1Char(','))
            + QLatin1Char(')');
    }
    const QSet<QString> wanted(crcs.begin(), crcs.end());
    // A statement outside a transaction starts and ends its own, which costs the database a
    // forced write; a caller's transaction is left to it.
    const bool own = !database.InTransaction();
    if (own)
        database.BeginTransaction();
    try {
        database.RunSelect(pictures->Name(), statement, [&found, &wanted, &column](const ZDataRow &row) {
            if (const std::optional<QString> crc = row.ColumnText(column); crc && wanted.contains(*crc))
                found.insert(*crc);
            return true;
        });
    } catch (...) {
        if (own)
            database.RollbackTransaction();
        throw;
    }
    if (own)
        database.CommitTransaction();
    return found;
}

} // namespace

QVector<ZFileListEntry> ListFolderFiles(const QString &folder, const ZFileListFilter &filter, ZDataBase *database)
{
    QVector<ZFileListEntry> entries;
    if (folder.isEmpty())
        return entries;
    const QFileInfoList files = QDir(folder).entryInfoList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo &file : files) {
        if (!PassesTypeFilter(file, filter))
            continue;
        entries.append({file.absoluteFilePath(), file.fileName(), file.size(), file.lastModified()});
    }
    if (!filter.FilterDuplicates || !database || entries.isEmpty())
        return entries;

    QStringList crcs(entries.size());
    QStringList wanted;
    for (int i = 0; i < entries.size(); ++i) {
        QString error;
        // A file that cannot be read has no CRC and stays listed.
        if (GetFileCrc32(filter.CrcKiB, entries[i].Path, crcs[i], error))
            wanted.append(crcs[i]);
    }
    wanted.removeDuplicates();
    const QSet<QString> catalogued = CataloguedCrcs(*database, wanted);
    if (catalogued.isEmpty())
        return entries;
    QVector<ZFileListEntry> kept;
    for (int i = 0; i < entries.size(); ++i)
        if (crcs[i].isEmpty() || !catalogued.contains(crcs[i]))
            kept.append(std::move(entries[i]));
    return kept;
}
