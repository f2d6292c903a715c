#include "browser/BrowserModel.h"

#include "browser/Browser.h"
#include "GloVar.h"
#include "Tools.h"
#include "entities/Bild.h"
#include "records/ColumnTable.h"

#include <QMimeData>

#include <algorithm>
#include <numeric>

namespace {

constexpr int kFilmPosColumn = 3;
constexpr uint32_t kQualityThumbColor = 102;
constexpr int64_t kSilver = 12632256; // 0xC0C0C0

bool HasKey(const QString &key)
{
    return !key.isEmpty() && key != QLatin1String("-");
}

// A sort text with whether it is plain: ASCII without lower-case letters, which the umlaut
// comparison leaves as it is, so two plain texts compare directly. Numbers, dates and film
// positions are plain; sorting 5,000 pictures compares each text a dozen times.
struct ZSortText
{
    QString Text;
    bool Plain = false;
};

ZSortText MakeSortText(QString text)
{
    bool plain = true;
    for (const QChar c : std::as_const(text))
        if (c.unicode() > 0x7F || (c >= QLatin1Char('a') && c <= QLatin1Char('z'))) {
            plain = false;
            break;
        }
    return {std::move(text), plain};
}

int CompareSortText(const ZSortText &a, const ZSortText &b)
{
    if (a.Plain && b.Plain)
        return QString::compare(a.Text, b.Text, Qt::CaseSensitive);
    return CompareUmlaut(a.Text, b.Text);
}

// The sort texts of one picture for the three keys and the film position; made once per row,
// because each text is asked for many times while sorting.
struct ZSortTexts
{
    ZSortText Keys[3];
    ZSortText FilmPos;
};

ZSortTexts SortTextsOf(const ZBild &picture)
{
    ZSortTexts texts;
    bool filmPosDone = false;
    for (int i = 0; i < 3; ++i) {
        const int type = BrowserSortOrder[2 * i];
        if (type == 0)
            break;
        const bool descending = BrowserSortOrder[2 * i + 1] == 1;
        texts.Keys[i] = MakeSortText(picture.GetColumnValue(ZBild::ColumnSortKey, type, descending));
        if (type == kFilmPosColumn && !descending && !filmPosDone) {
            texts.FilmPos = texts.Keys[i];
            filmPosDone = true;
        }
    }
    if (!filmPosDone)
        texts.FilmPos = MakeSortText(picture.GetColumnValue(ZBild::ColumnSortKey, kFilmPosColumn));
    return texts;
}

int CompareSortTexts(const ZSortTexts &a, const ZSortTexts &b)
{
    if (BrowserSortOrder[0] == 0)
        return 0;
    for (int i = 0; i < 3; ++i) {
        if (BrowserSortOrder[2 * i] == 0)
            break;
        const int result = CompareSortText(a.Keys[i], b.Keys[i]);
        if (result != 0)
            return BrowserSortOrder[2 * i + 1] == 1 ? -result : result;
    }
    return CompareSortText(a.FilmPos, b.FilmPos);
}

} // namespace

int ComparePictures(const ZBild &a, const ZBild &b)
{
    return CompareSortTexts(SortTextsOf(a), SortTextsOf(b));
}

QColor ColorFromColorCode(int64_t code)
{
    const auto value = static_cast<uint32_t>(code);
    return QColor(int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF));
}

ZBrowserModel::ZBrowserModel(QObject *parent) : QAbstractTableModel(parent) {}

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
    if (FResetDepth++ == 0)
        beginResetModel();
}

void ZBrowserModel::EndReset()
{
    if (FResetDepth > 0 && --FResetDepth == 0)
        endResetModel();
}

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

std::shared_ptr<ZBild> ZBrowserModel::Picture(int row) const
{
    if (row < 0 || row >= Count())
        return nullptr;
    return FRows[static_cast<size_t>(row)].Picture;
}

QVector<int> ZBrowserModel::RowsWithKey(const QString &key) const
{
    QVector<int> rows;
    if (key.isEmpty())
        return rows;
    for (int row = 0; row < Count(); ++row)
        if (FRows[static_cast<size_t>(row)].Picture->Ukey() == key)
            rows.append(row);
    return rows;
}

void ZBrowserModel::SetColumns(const QVector<ZBrowserColumn> &columns)
{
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
    std::vector<ZSortTexts> texts;
    texts.reserve(FRows.size());
    for (const ZBrowserRow &row : FRows)
        texts.push_back(SortTextsOf(*row.Picture));
    std::vector<size_t> order(FRows.size());
    std::iota(order.begin(), order.end(), size_t(0));
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return CompareSortTexts(texts[a], texts[b]) < 0; });
    std::vector<ZBrowserRow> sorted;
    sorted.reserve(FRows.size());
    for (size_t index : order)
        sorted.push_back(std::move(FRows[index]));
    if (!Resetting())
        emit layoutAboutToBeChanged();
    FRows = std::move(sorted);
    if (!Resetting())
        emit layoutChanged();
}

void ZBrowserModel::RowChanged(int row)
{
    if (row >= 0 && row < Count() && !Resetting())
        emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

QColor ZBrowserModel::ThumbColor(const ZBild &picture) const
{
    ZField *quality = picture.FieldByID(ZBild::FieldQualitaet);
    const QString key = quality ? quality->AsString() : QString();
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
    FQualityColors.insert(key, color);
    return color;
}
