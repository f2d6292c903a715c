/*
 * Presents a tree of search rows to Qt views as an item model that owns the rows. Each index
 * carries its row's address as internal pointer, so a lookup goes from index to row, from there
 * through Parent to the sibling list, and back to an index by searching that list for the
 * position. Two layouts share the code: a check list with caption and count, and a list with
 * position, caption, operator and count. Structural changes are wrapped in Qt's begin and end
 * calls, and changes of check states run through one path that keeps a group and its children in
 * step.
 */
#include "search/SearchListModel.h"

#include "ImageList.h"
#include "Language.h"

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QIcon>

#include <algorithm>

namespace searchlistmodel {

// Text numbers handed to GetLangText for the operator column.
constexpr int kAndText = 782;
constexpr int kOrText = 783;

// A row without keys shows the given mark, while a row whose key set is empty shows 0, so "not
// counted" and "nothing found" stay distinct.
QString CountText(const ZSearchRow &row, const char *unknown)
{
    return row.Keys ? QString::number(row.Keys->size()) : QString::fromLatin1(unknown);
}

} // namespace searchlistmodel

// Both layouts end with the picture count, and data and headerData rely on this when they take
// columnCount() - 1 for the count column.
ZSearchListModel::ZSearchListModel(uint8_t searchType, Kind kind, const QString &itemColumn, QObject *parent)
    : QAbstractItemModel(parent), FSearchType(searchType), FKind(kind)
{
    if (kind == Kind::Check)
        FHeaders = {itemColumn, QStringLiteral("Bilder")};
    else
        FHeaders = {QStringLiteral("Pos."), itemColumn, QStringLiteral("Operator"), QStringLiteral("Bilder")};
}

void ZSearchListModel::Clear()
{
    beginResetModel();
    FRows.clear();
    endResetModel();
}

// Takes ownership and returns the row's address, which stays valid until the row is removed or the
// model cleared. The new row goes to the end of its level; Sort is a separate call.
ZSearchRow *ZSearchListModel::Append(std::unique_ptr<ZSearchRow> row, ZSearchRow *parent)
{
    ZSearchRows &siblings = Siblings(parent);
    const int position = static_cast<int>(siblings.size());
    beginInsertRows(parent ? IndexOf(parent) : QModelIndex(), position, position);
    ZSearchRow *added = nullptr;
    if (parent) {
        added = parent->AddChild(std::move(row));
    } else {
        // A top-level row must have no parent, because Siblings takes a null Parent to mean FRows.
        row->Parent = nullptr;
        siblings.push_back(std::move(row));
        added = siblings.back().get();
    }
    endInsertRows();
    return added;
}

// Destroys the row with its whole subtree, so pointers to any of them must not be used afterwards.
// Null and rows not found among their siblings are ignored.
void ZSearchListModel::Remove(ZSearchRow *row)
{
    if (!row)
        return;
    ZSearchRows &siblings = Siblings(row->Parent);
    const int position = RowIndex(row);
    if (position < 0)
        return;
    beginRemoveRows(row->Parent ? IndexOf(row->Parent) : QModelIndex(), position, position);
    siblings.erase(siblings.begin() + position);
    endRemoveRows();
}

// An Order on either side decides before the caption: 2 comes before 5, and a row with 0 comes
// before both. Captions count only when both Orders are 0.
int ZSearchListModel::CompareRows(const ZSearchRow &a, const ZSearchRow &b) const
{
    if (a.Order != 0 || b.Order != 0)
        return a.Order < b.Order ? -1 : (a.Order > b.Order ? 1 : 0);
    // Processes are grouped by their two flags ahead of the caption. With only ProcessType0 set
    // the text starts with "01", with only ProcessType1 set with "10", so the former sorts first.
    if (FSearchType == stProcesses) {
        const auto text = [](const ZSearchRow &row) {
            return QLatin1String(row.ProcessType1 ? "1" : "0") + QLatin1String(row.ProcessType0 ? "1" : "0") + row.Caption.toLower();
        };
        return QString::localeAwareCompare(text(a), text(b));
    }
    return QString::localeAwareCompare(a.Caption.toLower(), b.Caption.toLower());
}

// Stable, so rows that compare equal keep their sequence. Only the owning pointers move; the rows
// stay at their addresses.
void ZSearchListModel::SortLevel(ZSearchRows &rows)
{
    std::stable_sort(rows.begin(), rows.end(), [this](const auto &a, const auto &b) { return CompareRows(*a, *b) < 0; });
    for (auto &row : rows)
        SortLevel(row->Children);
}

void ZSearchListModel::Sort()
{
    emit layoutAboutToBeChanged();
    // Read after the signal, since views may create persistent indexes in answer to it.
    const QModelIndexList before = persistentIndexList();
    // Rows are remembered by address, because their old row numbers mean nothing after sorting.
    std::vector<std::pair<ZSearchRow *, int>> held;
    for (const QModelIndex &index : before)
        held.emplace_back(RowOf(index), index.column());
    SortLevel(FRows);
    QModelIndexList after;
    for (const auto &[row, column] : held)
        after.append(row ? createIndex(RowIndex(row), column, row) : QModelIndex());
    changePersistentIndexList(before, after);
    emit layoutChanged();
}

void ZSearchListModel::RowChanged(ZSearchRow *row)
{
    const QModelIndex first = IndexOf(row);
    if (first.isValid())
        emit dataChanged(first, first.siblingAtColumn(columnCount() - 1));
}

// Makes views lay out again without a reset, for changed row contents only: no persistent index is
// adjusted, so rows must not have moved.
void ZSearchListModel::AllChanged()
{
    emit layoutAboutToBeChanged();
    emit layoutChanged();
}

QModelIndex ZSearchListModel::IndexOf(const ZSearchRow *row) const
{
    if (!row)
        return {};
    const int position = RowIndex(row);
    return position < 0 ? QModelIndex() : createIndex(position, 0, const_cast<ZSearchRow *>(row));
}

ZSearchRow *ZSearchListModel::RowOf(const QModelIndex &index)
{
    return index.isValid() ? static_cast<ZSearchRow *>(index.internalPointer()) : nullptr;
}

const ZSearchRows &ZSearchListModel::Siblings(const ZSearchRow *parent) const
{
    return parent ? parent->Children : FRows;
}

ZSearchRows &ZSearchListModel::Siblings(ZSearchRow *parent)
{
    return parent ? parent->Children : FRows;
}

// Searches the siblings one by one, so the cost grows with the level's length. The row must not be
// null; -1 means its parent's list does not hold it.
int ZSearchListModel::RowIndex(const ZSearchRow *row) const
{
    const ZSearchRows &siblings = Siblings(row->Parent);
    for (size_t i = 0; i < siblings.size(); ++i)
        if (siblings[i].get() == row)
            return static_cast<int>(i);
    return -1;
}

QModelIndex ZSearchListModel::index(int row, int column, const QModelIndex &parent) const
{
    const ZSearchRows &siblings = Siblings(RowOf(parent));
    if (row < 0 || row >= static_cast<int>(siblings.size()) || column < 0 || column >= columnCount())
        return {};
    return createIndex(row, column, siblings[static_cast<size_t>(row)].get());
}

QModelIndex ZSearchListModel::parent(const QModelIndex &child) const
{
    const ZSearchRow *row = RowOf(child);
    return row && row->Parent ? IndexOf(row->Parent) : QModelIndex();
}

int ZSearchListModel::rowCount(const QModelIndex &parent) const
{
    // Children hang under column 0 only, as is usual for Qt tree models.
    if (parent.isValid() && parent.column() != 0)
        return 0;
    return static_cast<int>(Siblings(RowOf(parent)).size());
}

int ZSearchListModel::columnCount(const QModelIndex &) const
{
    return static_cast<int>(FHeaders.size());
}

QString ZSearchListModel::CellText(const ZSearchRow &row, int column) const
{
    if (FKind == Kind::Check) {
        if (column == 0)
            return row.Caption;
        // A group shows the added counts of its checked children: 3 and 4 give 7. Unchecked
        // children and those without keys add nothing, and a sum of 0 leaves the cell blank.
        if (row.Group) {
            size_t sum = 0;
            for (const auto &child : row.Children)
                if (child->Checked() && child->Keys)
                    sum += child->Keys->size();
            return sum == 0 ? QString() : QString::number(sum);
        }
        return searchlistmodel::CountText(row, "-?-");
    }
    switch (column) {
    case 0: return row.Result ? QString() : QString::number(row.Order);
    case 1: return row.Caption;
    case 2:
        return row.Operator == loAnd ? GetLangText(searchlistmodel::kAndText)
                                     : (row.Operator == loOr ? GetLangText(searchlistmodel::kOrText) : QString());
    default: return searchlistmodel::CountText(row, "?");
    }
}

QVariant ZSearchListModel::data(const QModelIndex &index, int role) const
{
    const ZSearchRow *row = RowOf(index);
    if (!row)
        return {};
    switch (role) {
    case Qt::DisplayRole: return CellText(*row, index.column());
    case Qt::CheckStateRole:
        if (index.column() == 0 && row->CheckKind != ZCheckKind::None)
            return static_cast<Qt::CheckState>(row->CheckState);
        return {};
    case Qt::FontRole:
        if (row->Result || row->Checked()) {
            QFont font;
            font.setBold(true);
            return font;
        }
        return {};
    case Qt::ForegroundRole:
        if (row->Checked() && !row->Result)
            return QBrush(QColor(Qt::blue));
        return {};
    case Qt::TextAlignmentRole: {
        const bool count = index.column() == columnCount() - 1;
        if (count || (FKind != Kind::Check && index.column() == 0))
            return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
        if (FKind != Kind::Check && index.column() == 2)
            return QVariant::fromValue(Qt::AlignCenter);
        return {};
    }
    case Qt::DecorationRole:
        // The icon needs both the ImageIndex callback and the program's image list; a negative
        // image number means no icon.
        if (index.column() == 0 && ImageIndex && ProgramImageList()) {
            const int image = ImageIndex(*row);
            if (image >= 0)
                return ProgramImageList()->Icon(image);
        }
        return {};
    default: return {};
    }
}

// Touches this one row and never passes the state on, which lets SetChecked update groups and
// children without recursion.
void ZSearchListModel::ApplyCheck(ZSearchRow *row, int state)
{
    row->CheckState = state;
    RowChanged(row);
}

void ZSearchListModel::SetChecked(ZSearchRow *row, bool checked)
{
    if (!row || row->CheckKind == ZCheckKind::None)
        return;
    // Runs once per call, before any state changes, so the callback still finds the old states.
    if (BeforeCheck)
        BeforeCheck();
    const int state = checked ? Qt::Checked : Qt::Unchecked;
    ApplyCheck(row, state);
    if (row->Group) {
        for (auto &child : row->Children)
            ApplyCheck(child.get(), state);
    } else if (row->Parent && row->Parent->Group) {
        ZSearchRow *group = row->Parent;
        bool anyChecked = false;
        bool anyUnchecked = false;
        for (const auto &child : group->Children)
            (child->Checked() ? anyChecked : anyUnchecked) = true;
        // With three children of which two are checked, both flags are set and the group becomes
        // partially checked; it is full or empty only when all children agree.
        ApplyCheck(group, anyChecked && !anyUnchecked ? Qt::Checked : (!anyChecked && anyUnchecked ? Qt::Unchecked : Qt::PartiallyChecked));
    }
}

bool ZSearchListModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    ZSearchRow *row = RowOf(index);
    if (!row || role != Qt::CheckStateRole || row->CheckKind == ZCheckKind::None)
        return false;
    // A click on a mixed group checks all of it.
    SetChecked(row, value.toInt() != Qt::Unchecked);
    return true;
}

Qt::ItemFlags ZSearchListModel::flags(const QModelIndex &index) const
{
    const ZSearchRow *row = RowOf(index);
    if (!row)
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (index.column() == 0 && row->CheckKind != ZCheckKind::None)
        flags |= Qt::ItemIsUserCheckable;
    return flags;
}

QVariant ZSearchListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= FHeaders.size())
        return {};
    if (role == Qt::DisplayRole)
        return FHeaders[section];
    if (role == Qt::TextAlignmentRole) {
        if (section == columnCount() - 1 || (FKind != Kind::Check && section == 0))
            return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
        if (FKind != Kind::Check && section == 2)
            return QVariant::fromValue(Qt::AlignCenter);
    }
    return {};
}

// Accepts only Qt::EditRole on existing horizontal sections; the new caption replaces the one set
// by the constructor.
bool ZSearchListModel::setHeaderData(int section, Qt::Orientation orientation, const QVariant &value, int role)
{
    if (orientation != Qt::Horizontal || role != Qt::EditRole || section < 0 || section >= FHeaders.size())
        return false;
    FHeaders[section] = value.toString();
    emit headerDataChanged(orientation, section, section);
    return true;
}
