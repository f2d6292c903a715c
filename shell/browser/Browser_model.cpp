/*
 * Holds the listed pictures as rows of a flat table and answers the views' questions about cells,
 * headers and drags from the picture entities. Changes announce themselves to the views unless a
 * bulk update is open, in which case the outermost EndReset speaks for them all. Sorting first
 * reduces each sort column to packed numbers, falling back to texts where numbers can't hold the
 * key, then orders small entries and moves the rows once at the end. ComparePictures runs two
 * pictures through the same steps, so both follow one order. Thumbnail colours are cached by
 * quality key until they are forgotten.
 */
#include "browser/BrowserModel.h"

#include "browser/Browser.h"
#include "GloVar.h"
#include "Tools.h"
#include "entities/Bild.h"
#include "records/ColumnTable.h"
#include "SortKeys.h"

#include <QMimeData>

#include <algorithm>
#include <type_traits>

namespace {

// The column type that ListingSortKeys appends as the last key.
constexpr int kFilmPosColumn = 3;
constexpr uint32_t kQualityThumbColor = 102;
constexpr int64_t kSilver = 12632256; // 0xC0C0C0

// Both an empty text and "-" stand for no key.
bool HasKey(const QString &key)
{
    return !key.isEmpty() && key != QLatin1String("-");
}

// One sort key of the listing: how its rows' keys compare. Where every row's key text is made
// of digits the two numbers hold it whole; otherwise they hold its first units and a tie goes
// to the texts, kept as CompareUmlaut compares them.
struct ZSortKey
{
    // A column type as in ZBrowserColumn::Type, not the position of a shown column.
    int Column = 0;
    bool Descending = false;
    std::vector<QString> Texts; // by row; empty when the numbers hold the keys whole
};

// The packed keys of one row side by side: the sort moves these, not the records, and reads no
// text while the numbers differ.
template <int KeyCount>
struct ZSortEntry
{
    ZPackedSortKey Keys[KeyCount];
    // The row's place before sorting. It finds the row's text in ZSortKey::Texts and settles ties
    // between equal rows.
    uint32_t Row;
};

// A text that ExpandUmlauts leaves as it is: ASCII without lower-case letters, as numbers,
// dates and film positions are.
bool IsPlainSortText(const QString &text)
{
    for (const QChar c : text)
        if (c.unicode() > 0x7F || (c >= QLatin1Char('a') && c <= QLatin1Char('z')))
            return false;
    return true;
}

// The keys of BrowserSortOrder up to the first empty one, then film number and position
// ascending unless a key already is that; none without a first key, which leaves the order as
// listed.
std::vector<ZSortKey> ListingSortKeys()
{
    std::vector<ZSortKey> sortKeys;
    // BrowserSortOrder holds three pairs of column type and direction, 1 meaning descending. For
    // example 5, 1, 0, 0, 0, 0 gives type 5 descending, then type 3 ascending.
    if (BrowserSortOrder[0] == 0)
        return sortKeys;
    bool filmPosDone = false;
    for (int i = 0; i < 3; ++i) {
        const int type = BrowserSortOrder[2 * i];
        if (type == 0)
            break;
        const bool descending = BrowserSortOrder[2 * i + 1] == 1;
        sortKeys.push_back({type, descending, {}});
        // Film position sorted descending does not count, so the ascending key is still appended.
        // That makes four keys at most, the limit of WithKeyCount.
        filmPosDone = filmPosDone || (type == kFilmPosColumn && !descending);
    }
    if (!filmPosDone)
        sortKeys.push_back({kFilmPosColumn, false, {}});
    return sortKeys;
}

// Calls work with the number of keys (1 to 4) as a constant, so that an entry holds its keys in
// place.
template <typename Work>
auto WithKeyCount(size_t count, const Work &work)
{
    // Both callers return early without keys, so count is at least 1 and the default case means 4.
    // The work must return the same type for each count, as the return type is deduced.
    switch (count) {
    case 1: return work(std::integral_constant<int, 1>());
    case 2: return work(std::integral_constant<int, 2>());
    case 3: return work(std::integral_constant<int, 3>());
    default: return work(std::integral_constant<int, 4>());
    }
}

// The key at index of every row: from the picture's numbers where it gives them, else from the
// key texts.
template <int KeyCount, typename Picture>
void FillSortKeys(ZSortKey &sortKey, int index, const Picture &pictureAt, std::vector<ZSortEntry<KeyCount>> &entries)
{
    // Keys of one column can be compared just when all rows made them the same way. So each
    // attempt covers the whole column, and one row that does not fit sends all rows to the next:
    // the picture's own digits, digits read from the key texts, then the texts' first units.
    const size_t count = entries.size();
    bool whole = true;
    // Stops at the first row without digits. Keys written up to there are overwritten by the next
    // attempt.
    for (size_t row = 0; row < count && whole; ++row) {
        ZDigitSortKey digits;
        whole = pictureAt(row).GetColumnSortDigits(sortKey.Column, digits);
        entries[row].Keys[index] = digits.Packed();
    }
    if (whole)
        return;
    std::vector<QString> texts(count);
    whole = true;
    for (size_t row = 0; row < count; ++row) {
        QString text = pictureAt(row).GetColumnValue(ZBild::ColumnSortKey, sortKey.Column, sortKey.Descending);
        // The expansion is skipped for texts it would not change, which saves the call for most
        // numbers and dates.
        texts[row] = IsPlainSortText(text) ? std::move(text) : ExpandUmlauts(text);
        ZDigitSortKey digits;
        // After the first text that is not digits, no more are parsed, but the loop runs on
        // because the last attempt needs the text of every row.
        whole = whole && ZDigitSortKey::FromText(texts[row], digits);
        entries[row].Keys[index] = digits.Packed();
    }
    if (whole)
        return;
    // Equal first units don't prove equal texts, so the texts are kept for the tie.
    for (size_t row = 0; row < count; ++row)
        entries[row].Keys[index] = PackFirstUnits(texts[row]);
    // Filled Texts are also the sign for CompareSortEntries that equal numbers are not yet a tie.
    sortKey.Texts = std::move(texts);
}

// Makes the entries column by column, since the form of a key is settled per column. It also fills
// Texts in sortKeys, so the same sortKeys must go to CompareSortEntries afterwards.
template <int KeyCount, typename Picture>
std::vector<ZSortEntry<KeyCount>> SortEntries(std::vector<ZSortKey> &sortKeys, size_t count, const Picture &pictureAt)
{
    std::vector<ZSortEntry<KeyCount>> entries(count);
    for (size_t row = 0; row < count; ++row)
        entries[row].Row = uint32_t(row);
    for (int i = 0; i < KeyCount; ++i)
        FillSortKeys(sortKeys[size_t(i)], i, pictureAt, entries);
    return entries;
}

// The first key that differs decides. Descending turns the sign round: 7 against 9 is below zero,
// becomes above zero, and 9 comes first. Zero means equal in every key.
template <int KeyCount>
int CompareSortEntries(const std::vector<ZSortKey> &sortKeys, const ZSortEntry<KeyCount> &a, const ZSortEntry<KeyCount> &b)
{
    for (int i = 0; i < KeyCount; ++i) {
        const ZSortKey &sortKey = sortKeys[size_t(i)];
        int result = ComparePackedSortKeys(a.Keys[i], b.Keys[i]);
        if (result == 0 && !sortKey.Texts.empty())
            result = QString::compare(sortKey.Texts[a.Row], sortKey.Texts[b.Row], Qt::CaseSensitive);
        if (result != 0)
            return sortKey.Descending ? -result : result;
    }
    return 0;
}

// The rows in the order a stable sort by the keys gives: rows equal in every key stay in listed
// order. Empty when the order stays as listed.
template <typename Picture>
std::vector<uint32_t> SortedRows(size_t count, const Picture &pictureAt)
{
    std::vector<ZSortKey> sortKeys = ListingSortKeys();
    // An empty result tells Sort to leave the rows alone.
    if (sortKeys.empty())
        return {};
    return WithKeyCount(sortKeys.size(), [&](auto keyCount) {
        constexpr int KeyCount = decltype(keyCount)::value;
        std::vector<ZSortEntry<KeyCount>> entries = SortEntries<KeyCount>(sortKeys, count, pictureAt);
        // std::sort does not keep equal elements in order by itself. Comparing the old row numbers
        // on a tie gives the result of a stable sort: if rows 0 and 2 are equal, 0 stays ahead.
        std::sort(entries.begin(), entries.end(), [&sortKeys](const ZSortEntry<KeyCount> &a, const ZSortEntry<KeyCount> &b) {
            const int result = CompareSortEntries(sortKeys, a, b);
            return result != 0 ? result < 0 : a.Row < b.Row;
        });
        // The value at place i is the old number of the row that belongs there.
        std::vector<uint32_t> rows;
        rows.reserve(count);
        for (const ZSortEntry<KeyCount> &entry : entries)
            rows.push_back(entry.Row);
        return rows;
    });
}

} // namespace

// Treats the two pictures as a listing of two rows. Keys are made anew on each call, which is why
// Sort does not use it as its comparison. Without sort keys any two pictures are equal.
int ComparePictures(const ZBild &a, const ZBild &b)
{
    std::vector<ZSortKey> sortKeys = ListingSortKeys();
    if (sortKeys.empty())
        return 0;
    // The return type is spelled out because a lambda would otherwise deduce a value and copy the
    // picture.
    const auto pictureAt = [&a, &b](size_t row) -> const ZBild & { return row == 0 ? a : b; };
    return WithKeyCount(sortKeys.size(), [&](auto keyCount) {
        constexpr int KeyCount = decltype(keyCount)::value;
        const std::vector<ZSortEntry<KeyCount>> entries = SortEntries<KeyCount>(sortKeys, 2, pictureAt);
        return CompareSortEntries(sortKeys, entries[0], entries[1]);
    });
}

// Red is in the lowest byte: 0x0080FF gives red 255, green 128, blue 0. Bits above the lower 24
// are ignored.
QColor ColorFromColorCode(int64_t code)
{
    const auto value = static_cast<uint32_t>(code);
    return QColor(int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF));
}

ZBrowserModel::ZBrowserModel(QObject *parent) : QAbstractTableModel(parent) {}

// The table is flat, so a valid parent has no rows.
int ZBrowserModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : Count();
}

int ZBrowserModel::columnCount(const QModelIndex &parent) const
{
    // The grid shows column 0 also while no column is configured.
    return parent.isValid() ? 0 : std::max<int>(1, static_cast<int>(FColumns.size()));
}

QVariant ZBrowserModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= Count())
        return {};
    const ZBild &picture = *FRows[static_cast<size_t>(index.row())].Picture;
    switch (role) {
    case Qt::DisplayRole:
        if (index.column() >= FColumns.size())
            return QStringLiteral("?");
        return picture.GetColumnValue(ZBild::ColumnText, FColumns[index.column()].Type);
    case Qt::DecorationRole:
        if (index.column() == 0 && !FListIcon.isNull())
            return FListIcon;
        return {};
    case Qt::TextAlignmentRole:
        if (index.column() >= FColumns.size())
            return {};
        return int((FColumns[index.column()].RightAligned ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    default: return {};
    }
}

QVariant ZBrowserModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= FColumns.size())
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (role) {
    case Qt::DisplayRole: return FColumns[section].Title;
    case Qt::TextAlignmentRole: return int((FColumns[section].RightAligned ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    case ColumnTypeRole: return FColumns[section].Type;
    default: return QAbstractTableModel::headerData(section, orientation, role);
    }
}

Qt::ItemFlags ZBrowserModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled;
}

QStringList ZBrowserModel::mimeTypes() const
{
    return {QString::fromLatin1(PictureKeysMimeType)};
}

QMimeData *ZBrowserModel::mimeData(const QModelIndexList &indexes) const
{
    // A selected row arrives as one index per column: two rows of three columns make six indexes
    // but must give two keys. Sorting comes first because unique removes adjacent repeats only,
    // and it puts the keys in list order.
    QList<int> rows;
    for (const QModelIndex &index : indexes)
        if (index.isValid() && index.row() < Count())
            rows.append(index.row());
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    QStringList keys;
    for (int row : rows)
        keys.append(FRows[static_cast<size_t>(row)].Picture->Ukey());
    return CreatePictureKeysMimeData(keys);
}

void ZBrowserModel::BeginReset()
{
    // Calls may nest, and the outermost pair alone reaches the views. SetColumns inside a bulk
    // update takes the depth from 1 to 2 and back without a signal.
    if (FResetDepth++ == 0)
        beginResetModel();
}

void ZBrowserModel::EndReset()
{
    // A surplus call at depth 0 does nothing, so the depth can't go negative.
    if (FResetDepth > 0 && --FResetDepth == 0)
        endResetModel();
}

// The picture must not be null, since data, the key searches and Sort dereference it. During a
// bulk update the row is added silently, as row signals must not come between the begin and end of
// a model reset.
void ZBrowserModel::Append(std::shared_ptr<ZBild> picture)
{
    if (Resetting()) {
        FRows.push_back({std::move(picture), -1});
        return;
    }
    beginInsertRows(QModelIndex(), Count(), Count());
    FRows.push_back({std::move(picture), -1});
    endInsertRows();
}

// The quality colours stay; ForgetThumbColors drops those. An empty model sends no signal.
void ZBrowserModel::Clear()
{
    if (FRows.empty())
        return;
    if (Resetting()) {
        FRows.clear();
        return;
    }
    beginResetModel();
    FRows.clear();
    endResetModel();
}

// Rows outside the list are ignored. The rows behind move up by one but keep their ThumbIndex
// until the grid is built again.
void ZBrowserModel::RemoveRow(int row)
{
    if (row < 0 || row >= Count())
        return;
    if (!Resetting())
        beginRemoveRows(QModelIndex(), row, row);
    FRows.erase(FRows.begin() + row);
    if (!Resetting())
        endRemoveRows();
}

// Returns null outside the list, where Row() makes no check. The shared pointer keeps the picture
// alive even if its row is removed meanwhile.
std::shared_ptr<ZBild> ZBrowserModel::Picture(int row) const
{
    if (row < 0 || row >= Count())
        return nullptr;
    return FRows[static_cast<size_t>(row)].Picture;
}

QVector<int> ZBrowserModel::RowsWithKey(const QString &key) const
{
    QVector<int> rows;
    // An empty key finds nothing, so pictures without a key are never matched to each other.
    if (key.isEmpty())
        return rows;
    for (int row = 0; row < Count(); ++row)
        if (FRows[static_cast<size_t>(row)].Picture->Ukey() == key)
            rows.append(row);
    return rows;
}

int ZBrowserModel::FirstRowWithKey(const QString &key) const
{
    if (key.isEmpty())
        return -1;
    for (int row = 0; row < Count(); ++row)
        if (FRows[static_cast<size_t>(row)].Picture->Ukey() == key)
            return row;
    return -1;
}

void ZBrowserModel::SetColumns(const QVector<ZBrowserColumn> &columns)
{
    // The reset is needed because the number of columns may change; inside a bulk update it merges
    // with the open one.
    BeginReset();
    FColumns = columns;
    EndReset();
}

int ZBrowserModel::ColumnType(int column) const
{
    return column >= 0 && column < FColumns.size() ? FColumns[column].Type : 0;
}

void ZBrowserModel::Sort()
{
    if (FRows.size() < 2)
        return;
    const std::vector<uint32_t> order
        = SortedRows(FRows.size(), [this](size_t row) -> const ZBild & { return *FRows[row].Picture; });
    if (order.empty())
        return;
    std::vector<ZBrowserRow> sorted;
    sorted.reserve(FRows.size());
    // Each old number occurs once in order, so no row is moved from twice. ThumbIndex travels with
    // its row and still names the place of the last grid build.
    for (const uint32_t index : order)
        sorted.push_back(std::move(FRows[index]));
    if (!Resetting())
        emit layoutAboutToBeChanged();
    FRows = std::move(sorted);
    if (!Resetting())
        emit layoutChanged();
}

void ZBrowserModel::RowChanged(int row)
{
    // The last column is valid even with no columns set, because columnCount is at least 1.
    if (row >= 0 && row < Count() && !Resetting())
        emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

QColor ZBrowserModel::ThumbColor(const ZBild &picture) const
{
    ZField *quality = picture.FieldByID(ZBild::FieldQualitaet);
    const QString key = quality ? quality->AsString() : QString();
    // A missing field leaves the key empty and returns here, so quality is not null further down.
    if (!HasKey(key))
        return ColorFromColorCode(kSilver);
    const auto known = FQualityColors.constFind(key);
    if (known != FQualityColors.constEnd())
        return *known;
    int64_t code = kSilver;
    if (const ZFieldOwner *record = quality->AsDataRecord())
        if (const ZField *color = record->GetFields().FieldByID(kQualityThumbColor); color && color->IsNotNull())
            code = color->AsInt64();
    const QColor color = ColorFromColorCode(code);
    // Silver is stored too when the record has no colour, so such a quality is also looked up
    // once. A colour changed later shows after ForgetThumbColors.
    FQualityColors.insert(key, color);
    return color;
}
