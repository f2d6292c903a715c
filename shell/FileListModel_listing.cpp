// Which files of a folder the browser's file list shows: the type filter and the filter of
// files already catalogued.
#include "FileListModel.h"

#include "Tools.h"
#include "database/DataBase.h"
#include "entities/Bild.h"
#include "imaging/FormatRegistry.h"
#include "records/Tables.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

namespace {

// One statement per batch instead of one per file: a folder of thousands of files would wait
// on thousands of round trips otherwise.
constexpr int kCrcBatch = 200;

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
    const QString head = QStringLiteral("select ") + quoted + QStringLiteral(" from ")
        + ZField::QuoteIdentifier(database.SqlDialect(), pictures->Name()) + QStringLiteral(" where ") + quoted
        + QStringLiteral(" in (");
    // One transaction for every batch: a statement outside one starts and ends its own, and
    // each of those costs the database a forced write. A caller's transaction is left to it.
    const bool own = !database.InTransaction();
    if (own)
        database.BeginTransaction();
    try {
        for (int start = 0; start < crcs.size(); start += kCrcBatch) {
            const QStringList batch = crcs.mid(start, kCrcBatch);
            QStringList marks;
            QVariantList values;
            for (const QString &crc : batch) {
                marks.append(QStringLiteral("?"));
                values.append(crc);
            }
            database.RunSelect(pictures->Name(), {head + marks.join(QLatin1Char(',')) + QLatin1Char(')'), values},
                               [&found, &column](const ZDataRow &row) {
                                   if (const std::optional<QString> crc = row.ColumnText(column))
                                       found.insert(*crc);
                                   return true;
                               });
        }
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
