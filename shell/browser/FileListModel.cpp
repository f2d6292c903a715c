/*
 * Presents files as a table whose costly parts, the thumbnail and the values read from the
 * picture, are computed on first request and cached in the row. An empty cache means not computed
 * yet: calls that make it stale reset it and emit dataChanged, and the next request for data fills
 * it again. The helper functions before the model read the file and turn its values into display
 * texts and, for some columns, keys. Sorting arranges row numbers first and then moves the rows
 * together with their caches, so nothing has to be read again.
 */
#include "browser/FileListModel.h"

#include "ExifReader.h"
#include "ByteSize.h"
#include "Language.h"
#include "imaging/Bitmap.h"
#include "imaging/FormatRegistry.h"

#include <QFile>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QImage>

#include <QLocale>

#include <algorithm>
#include <cmath>

namespace {

// Number of the language text shown for an aperture or a date that is present but cannot be used.
// Where the value is absent, the text is left alone.
constexpr int kNoValueText = 60;
// A file up to this size is read once for the content check and the EXIF values; a larger one
// is left to the EXIF reader, which reads only the segments before the picture data.
constexpr qint64 kSingleReadBytes = 256 * 1024;

// "0.0" as the user's locale writes it.
QString OneDecimal(double value)
{
    return QLocale().toString(value, 'f', 1);
}

// The key holds thousandths: 2.5 gives the key 2500 and, with a decimal point in the locale, the
// text "1/2.5". The upper limit keeps the product within 32 bits, as 2147483 * 1000 is just below
// the largest int32_t.
void FillAperture(double fNumber, ZListViewExData &data)
{
    if (!std::isfinite(fNumber) || fNumber > 2147483.0) {
        data.ApertureText = GetLangText(kNoValueText);
        return;
    }
    data.ApertureKey = static_cast<int32_t>(std::trunc(fNumber * 1000));
    data.ApertureText = QStringLiteral("1/") + OneDecimal(fNumber);
}

void FillExposure(double seconds, ZListViewExData &data)
{
    if (!std::isfinite(seconds) || std::fabs(seconds) > 2147483.0)
        return;
    if (seconds >= 1)
        data.ExposureText = OneDecimal(seconds) + QLatin1Char('s');
    else
        data.ExposureText = QStringLiteral("1/") + QString::number(std::llround(1 / seconds)) + QLatin1Char('s');
    data.ExposureKey = static_cast<int32_t>(std::trunc(seconds * 1000));
}

// The picture scaled to fit the square; the system's icon of the file when it is none the
// picture library reads.
QPixmap FileThumbnail(const QString &fileName, int size)
{
    // A known extension settles the question, and the second lookup runs only when the name gives
    // no format.
    if (FindFormatByExtension(fileName) || FindFormatOfFile(fileName)) {
        try {
            ZBitmap bitmap;
            ZImageLoadOptions options;
            options.MinWidth = size;
            options.MinHeight = size;
            LoadImageFile(fileName, bitmap, options);
            const QImage image = bitmap.ToQImage();
            // Scaling also enlarges: a picture of 32 x 16 becomes 64 x 32 for size 64. A null
            // image falls through to the icon, as a failed load does.
            if (!image.isNull())
                return QPixmap::fromImage(image.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation));
        } catch (const std::exception &) {
            // unreadable content: the icon below
        }
    }
    return QFileIconProvider().icon(QFileInfo(fileName)).pixmap(size, size);
}

} // namespace

// Fills only what it can determine; every other field keeps the value it had, so the caller should
// pass a fresh object, as ExData does.
void FillListViewExData(const QString &fileName, ZListViewExData &data)
{
    // Stays empty when the file is too large, cannot be opened or has no bytes; the steps below
    // then work by file name instead of from memory.
    QByteArray content;
    {
        // The inner block closes the file before other functions open it again by name.
        QFile file(fileName);
        if (file.size() <= kSingleReadBytes && file.open(QIODevice::ReadOnly))
            content = file.readAll();
    }
    if (!(content.isEmpty() ? FindFormatOfFile(fileName) : FindFormatByContent(content)))
        return;
    ZExifShotValues values;
    if (content.isEmpty())
        ReadExifShotValues(fileName, values);
    else
        ReadExifShotValuesInMemory(content, values);
    int width = values.PixelWidth;
    int height = values.PixelHeight;
    // The picture's header is read only when the EXIF values lack a usable width or height, and
    // then both numbers come from there, so the two sources are not mixed.
    if (width <= 0 || height <= 0) {
        try {
            const ZImageInfo info = ReadImageInfo(fileName);
            width = info.Width;
            height = info.Height;
        } catch (const std::exception &) {
            width = height = 0; // the content is recognised, its header is not readable
        }
    }
    if (width > 0 && height > 0) {
        data.Width = width;
        data.Height = height;
        data.DimensionText = QStringLiteral("%1 x %2").arg(width).arg(height);
    }

    if (!values.DateTime.isEmpty()) {
        QDate date;
        QTime time(0, 0);
        try {
            ParseExifDateTime(values.DateTime, date, time);
            if (date.isNull()) {
                data.DateText = GetLangText(kNoValueText);
            } else {
                // Only a valid date sets the key. An entry that merely shows the replacement text
                // therefore counts as undated when sorting.
                data.DateKey = QDateTime(date, time);
                const QLocale locale;
                data.DateText = locale.toString(date, QLocale::ShortFormat) + QLatin1Char(' ')
                    + locale.toString(time, QLocale::ShortFormat);
            }
        } catch (const std::exception &) {
            data.DateText = GetLangText(kNoValueText);
        }
    }

    // The key is rounded and the text cut off: 6.8 gives the key 7 and "6 mm". The limit keeps
    // both conversions within 32 bits.
    if (values.FocalLength > 0 && values.FocalLength < 2147483647.0) {
        data.FocalLengthKey = static_cast<int32_t>(std::lround(values.FocalLength));
        data.FocalLengthText = QStringLiteral("%1 mm").arg(static_cast<int>(std::trunc(values.FocalLength)));
    }

    // The f-number has priority. The other value is a logarithm to the base of the square root of
    // 2, so 4 stands for an f-number of about 4 and 2 for about 2.
    if (values.FNumber > 0)
        FillAperture(values.FNumber, data);
    else if (values.ApertureValue > 0)
        FillAperture(std::pow(1.4142135, values.ApertureValue), data);

    // The shutter speed value is a negative logarithm to base 2: 8 gives 1/256 s and -1 gives 2 s.
    // Negative values are valid, hence the test against 0 only.
    if (values.ExposureTime != 0)
        FillExposure(values.ExposureTime, data);
    else if (values.ShutterSpeedValue != 0)
        FillExposure(1 / std::pow(2.0, values.ShutterSpeedValue), data);
}

// ---- the model ----

ZFileListModel::ZFileListModel(QObject *parent) : QAbstractTableModel(parent)
{
    // The designed titles; the browser's translation replaces them.
    FTitles = {QStringLiteral("Name"),        QStringLiteral("Größe"),         QStringLiteral("Dimension"),
               QStringLiteral("Geändert am"), QStringLiteral("Aufnahmedatum"), QStringLiteral("Brennweite"),
               QStringLiteral("Blende"),      QStringLiteral("Zeit")};
}

// Every row starts with both caches empty, so filling the list opens no file. The reset
// invalidates all indexes that views hold.
void ZFileListModel::SetEntries(QVector<ZFileListEntry> entries)
{
    beginResetModel();
    FRows.clear();
    FRows.reserve(entries.size());
    for (ZFileListEntry &entry : entries)
        FRows.append(Row{std::move(entry), std::nullopt, std::nullopt});
    endResetModel();
}

void ZFileListModel::Clear()
{
    SetEntries({});
}

void ZFileListModel::SetShowExif(bool show)
{
    if (FShowExif == show)
        return;
    FShowExif = show;
    // Needed in both directions: while the values are off, ExData caches empty ones, which would
    // otherwise remain after switching on.
    for (Row &row : FRows)
        row.Ex.reset();
    if (!FRows.isEmpty())
        emit dataChanged(index(0, 0), index(Count() - 1, ColumnCount - 1));
}

// Compares the path exactly, including case. The -1 for an unknown path may be passed on to
// RemoveRow and ForgetExif, which ignore it.
int ZFileListModel::RowOfPath(const QString &path) const
{
    for (int row = 0; row < Count(); ++row)
        if (FRows[row].File.Path == path)
            return row;
    return -1;
}

void ZFileListModel::RemoveRow(int row)
{
    if (row < 0 || row >= Count())
        return;
    beginRemoveRows({}, row, row);
    FRows.removeAt(row);
    endRemoveRows();
}

void ZFileListModel::ForgetExif(int row)
{
    if (row < 0 || row >= Count())
        return;
    // A lossless turn rewrites the file: its size and time change with its pixels.
    ZFileListEntry &file = FRows[row].File;
    // If the file is gone, the last known size and time stay.
    if (const QFileInfo info(file.Path); info.exists()) {
        file.Size = info.size();
        file.Modified = info.lastModified();
    }
    FRows[row].Ex.reset();
    FRows[row].Thumb.reset();
    emit dataChanged(index(row, 0), index(row, ColumnCount - 1));
}

void ZFileListModel::SetThumbnailSize(int size)
{
    // A negative size counts as 0, which data takes as no thumbnail at all.
    size = std::max(size, 0);
    if (FThumbSize == size)
        return;
    FThumbSize = size;
    for (Row &row : FRows)
        row.Thumb.reset();
    if (!FRows.isEmpty())
        emit dataChanged(index(0, ColName), index(Count() - 1, ColName), {Qt::DecorationRole});
}

// Loads in the calling thread, so the first painting of a row waits for its file. The row must be
// valid, and the reference holds only until the cache is reset or the rows change.
const QPixmap &ZFileListModel::Thumbnail(int row) const
{
    const Row &entry = FRows[row];
    if (!entry.Thumb)
        entry.Thumb = FileThumbnail(entry.File.Path, FThumbSize);
    return *entry.Thumb;
}

const ZListViewExData &ZFileListModel::ExData(int row) const
{
    const Row &entry = FRows[row];
    if (!entry.Ex) {
        // The cache is filled before the file is looked at, so a file without usable values is
        // also remembered and not read at each request.
        entry.Ex.emplace();
        if (FShowExif)
            FillListViewExData(entry.File.Path, *entry.Ex);
    }
    return *entry.Ex;
}

int ZFileListModel::rowCount(const QModelIndex &parent) const
{
    // A table has no child rows; views that also handle trees ask for them with a valid parent.
    return parent.isValid() ? 0 : Count();
}

int ZFileListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant ZFileListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= Count())
        return {};
    const int column = index.column();
    if (role == Qt::TextAlignmentRole) {
        const bool right = column == ColSize || column == ColDimension || column == ColFocalLength
            || column == ColAperture || column == ColExposure;
        return QVariant::fromValue(Qt::AlignVCenter | (right ? Qt::AlignRight : Qt::AlignLeft));
    }
    // The thumbnail is loaded only if this branch really needs it, not for other columns or size
    // 0.
    if (role == Qt::DecorationRole)
        return column == ColName && FThumbSize > 0 ? QVariant(Thumbnail(index.row())) : QVariant();
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole)
        return {};
    const ZFileListEntry &file = FRows[index.row()].File;
    switch (column) {
    case ColName: return file.Name;
    case ColSize: return FormatByteSize(file.Size);
    case ColModified: return QLocale().toString(file.Modified, QLocale::ShortFormat);
    default: break;
    }
    // Returning before ExData keeps files from being opened while the values are switched off.
    if (!FShowExif)
        return QString();
    const ZListViewExData &ex = ExData(index.row());
    switch (column) {
    case ColDimension: return ex.DimensionText;
    case ColDate: return ex.DateText;
    case ColFocalLength: return ex.FocalLengthText;
    case ColAperture: return ex.ApertureText;
    case ColExposure: return ex.ExposureText;
    default: return {};
    }
}

QVariant ZFileListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= ColumnCount)
        return {};
    if (role == Qt::DisplayRole)
        return FTitles.value(section);
    // The last comparison relies on aperture and exposure following the focal length in the column
    // order; the result must match the alignment that data gives the cells.
    if (role == Qt::TextAlignmentRole && (section == ColSize || section == ColDimension || section >= ColFocalLength))
        return QVariant::fromValue(Qt::AlignVCenter | Qt::AlignRight);
    return {};
}

bool ZFileListModel::setHeaderData(int section, Qt::Orientation orientation, const QVariant &value, int role)
{
    if (orientation != Qt::Horizontal || section < 0 || section >= ColumnCount || role != Qt::EditRole)
        return false;
    FTitles[section] = value.toString();
    emit headerDataChanged(orientation, section, section);
    return true;
}

void ZFileListModel::sort(int column, Qt::SortOrder order)
{
    if (column == ColDimension || column == ColFocalLength || column == ColAperture || column == ColExposure)
        return; // these compare equal: the order stays
    const bool descending = order == Qt::DescendingOrder;
    // Holds the old row for each new position. FRows stays in place while the numbers are sorted,
    // so the comparison can call ExData by row.
    QVector<int> permutation(Count());
    for (int row = 0; row < Count(); ++row)
        permutation[row] = row;
    // Descending order swaps the comparison instead of reversing the result, so equal entries keep
    // their previous order in both directions.
    auto less = [&](int a, int b) {
        const ZFileListEntry &x = FRows[a].File;
        const ZFileListEntry &y = FRows[b].File;
        switch (column) {
        case ColName: {
            const int c = QString::compare(x.Name, y.Name, Qt::CaseInsensitive);
            return descending ? c > 0 : c < 0;
        }
        case ColSize: return descending ? x.Size > y.Size : x.Size < y.Size;
        case ColModified: return descending ? x.Modified > y.Modified : x.Modified < y.Modified;
        // The first sort by date may read every file, later ones use the caches. With the values
        // switched off no entry has a date, and the order stays.
        case ColDate: {
            const std::optional<QDateTime> &p = ExData(a).DateKey;
            const std::optional<QDateTime> &q = ExData(b).DateKey;
            // Entries without a date come last in either direction.
            if (!p || !q)
                return p.has_value() && !q.has_value();
            return descending ? *p > *q : *p < *q;
        }
        default: return false;
        }
    };
    std::stable_sort(permutation.begin(), permutation.end(), less);

    // Must come before the rows move, because views answer it by saving their selection and
    // current item as persistent indexes.
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    QVector<int> newRowOf(Count());
    QVector<Row> sorted;
    sorted.reserve(Count());
    for (int position = 0; position < permutation.size(); ++position) {
        // Builds the inverse: with the permutation 2, 0, 1 the old row 2 goes to 0, row 0 to 1 and
        // row 1 to 2.
        newRowOf[permutation[position]] = position;
        sorted.append(std::move(FRows[permutation[position]]));
    }
    FRows = std::move(sorted);
    const QModelIndexList persistent = persistentIndexList();
    QModelIndexList moved;
    for (const QModelIndex &old : persistent)
        moved.append(index(newRowOf.value(old.row()), old.column()));
    // Old and new indexes are paired by position, so both lists must have the same length and
    // order.
    changePersistentIndexList(persistent, moved);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}
