// The explorer's item model: nodes owned in a tree of their own, exposed to the view with the
// node itself as the index's internal pointer.
#include "explorer/Explorer.h"
#include "ImageList.h"

#include <algorithm>

namespace {

// Raises a flag for its scope and puts the old value back, so a removal within a removal does not
// lower it too early. Declared ahead of the begin call, it still holds when the end call has told
// the views.
class ZRemoving
{
public:
    explicit ZRemoving(bool &flag) : FFlag(flag), FOld(flag) { FFlag = true; }
    ~ZRemoving() { FFlag = FOld; }
    ZRemoving(const ZRemoving &) = delete;
    ZRemoving &operator=(const ZRemoving &) = delete;

private:
    bool &FFlag;
    bool FOld;
};

} // namespace

ZExplorerModel::ZExplorerModel(QObject *parent) : QAbstractItemModel(parent) {}

ZExplorerModel::~ZExplorerModel() = default;

// Null for an invalid index and for one of another model. The methods below read a null node as
// the invisible root.
ZExplorerNode *ZExplorerModel::NodeOf(const QModelIndex &index) const
{
    if (!index.isValid() || index.model() != this)
        return nullptr;
    return static_cast<ZExplorerNode *>(index.internalPointer());
}

std::vector<std::unique_ptr<ZExplorerNode>> &ZExplorerModel::ChildList(ZExplorerNode *parent)
{
    return parent ? parent->Children : FRoots;
}

const std::vector<std::unique_ptr<ZExplorerNode>> &ZExplorerModel::ChildList(const ZExplorerNode *parent) const
{
    return parent ? parent->Children : FRoots;
}

// Searches the siblings from the start, since nodes do not store their row; -1 when the node is
// not in its parent's list. The node must not be null.
int ZExplorerModel::RowOf(const ZExplorerNode *node) const
{
    const auto &siblings = ChildList(node->Parent);
    const auto it = std::find_if(siblings.begin(), siblings.end(),
                                 [node](const std::unique_ptr<ZExplorerNode> &sibling) { return sibling.get() == node; });
    return it == siblings.end() ? -1 : static_cast<int>(it - siblings.begin());
}

// The root and an unknown node both give the invalid index, which is how Qt names the top level.
QModelIndex ZExplorerModel::IndexOf(const ZExplorerNode *node) const
{
    if (!node)
        return {};
    const int row = RowOf(node);
    return row < 0 ? QModelIndex() : createIndex(row, 0, const_cast<ZExplorerNode *>(node));
}

ZExplorerNode *ZExplorerModel::Root(int row) const
{
    return row >= 0 && row < RootCount() ? FRoots[static_cast<size_t>(row)].get() : nullptr;
}

// Appends as the last child; null adds at the top level. The pointer stays good while more
// siblings are added, because the list moves only the owning pointers. HasChildren is left alone.
ZExplorerNode *ZExplorerModel::AddNode(ZExplorerNode *parent)
{
    auto &siblings = ChildList(parent);
    const int row = static_cast<int>(siblings.size());
    beginInsertRows(IndexOf(parent), row, row);
    auto node = std::make_unique<ZExplorerNode>();
    node->Parent = parent;
    ZExplorerNode *added = node.get();
    siblings.push_back(std::move(node));
    endInsertRows();
    return added;
}

void ZExplorerModel::DeleteNode(ZExplorerNode *node)
{
    if (!node)
        return;
    const int row = RowOf(node);
    if (row < 0)
        return;
    const ZRemoving removing(FRemoving);
    beginRemoveRows(IndexOf(node->Parent), row, row);
    auto &siblings = ChildList(node->Parent);
    // Frees the node with everything below it, so the caller's pointer is dead from here on. A
    // parent that loses its last child keeps its HasChildren mark and can be filled again by
    // fetchMore.
    siblings.erase(siblings.begin() + row);
    endRemoveRows();
}

void ZExplorerModel::DeleteChildren(ZExplorerNode *node)
{
    auto &children = ChildList(node);
    if (children.empty())
        return;
    const ZRemoving removing(FRemoving);
    // The last row is inclusive: three children are announced as rows 0 to 2. That is why an empty
    // list has to leave above.
    beginRemoveRows(IndexOf(node), 0, static_cast<int>(children.size()) - 1);
    children.clear();
    endRemoveRows();
}

void ZExplorerModel::Clear()
{
    const ZRemoving removing(FRemoving);
    // A reset makes every index invalid, the persistent ones too, so views lose their selection
    // and what was expanded.
    beginResetModel();
    FRoots.clear();
    endResetModel();
}

// Marks a node as expandable before its children are read; it neither adds nor deletes any.
void ZExplorerModel::SetHasChildren(ZExplorerNode *node, bool hasChildren)
{
    if (!node || node->HasChildren == hasChildren)
        return;
    node->HasChildren = hasChildren;
    NodeChanged(node);
}

void ZExplorerModel::NodeChanged(ZExplorerNode *node)
{
    const QModelIndex index = IndexOf(node);
    if (index.isValid())
        emit dataChanged(index, index);
}

// Sorts the direct children only; those that compare equal keep their order. The layout signals
// must enclose both the sort and the change of the persistent indexes, or views would go on with
// old rows.
void ZExplorerModel::SortChildren(ZExplorerNode *node,
                                  const std::function<bool(const ZExplorerNode &, const ZExplorerNode &)> &less)
{
    auto &children = ChildList(node);
    if (children.size() < 2)
        return;
    const QModelIndex parentIndex = IndexOf(node);
    emit layoutAboutToBeChanged({QPersistentModelIndex(parentIndex)}, QAbstractItemModel::VerticalSortHint);
    std::stable_sort(children.begin(), children.end(),
                     [&less](const std::unique_ptr<ZExplorerNode> &a, const std::unique_ptr<ZExplorerNode> &b) {
                         return less(*a, *b);
                     });
    // Persistent indexes of the children follow them to their new rows.
    QModelIndexList from;
    QModelIndexList to;
    // The stored row is outdated after the sort, but the internal pointer still names the node: a
    // child that went from row 2 to row 0 is found by RowOf and mapped there. Deeper nodes keep
    // their row within their own parent and need no entry.
    for (const QModelIndex &index : persistentIndexList()) {
        auto *child = static_cast<ZExplorerNode *>(index.internalPointer());
        if (child && child->Parent == node) {
            from.append(index);
            to.append(createIndex(RowOf(child), index.column(), child));
        }
    }
    changePersistentIndexList(from, to);
    emit layoutChanged({QPersistentModelIndex(parentIndex)}, QAbstractItemModel::VerticalSortHint);
}

namespace {

// Visits children before their parent; one false from the visitor ends the whole walk. The visitor
// must not add or delete nodes in a list being walked, as that would break the loop over it.
bool WalkBelow(const std::vector<std::unique_ptr<ZExplorerNode>> &nodes, const std::function<bool(ZExplorerNode *)> &visit)
{
    for (const auto &node : nodes) {
        if (!WalkBelow(node->Children, visit))
            return false;
        if (!visit(node.get()))
            return false;
    }
    return true;
}

} // namespace

void ZExplorerModel::WalkPostOrder(const std::function<bool(ZExplorerNode *)> &visit) const
{
    WalkBelow(FRoots, visit);
}

QModelIndex ZExplorerModel::index(int row, int column, const QModelIndex &parent) const
{
    if (column != 0 || row < 0)
        return {};
    const auto &children = ChildList(NodeOf(parent));
    if (row >= static_cast<int>(children.size()))
        return {};
    return createIndex(row, 0, children[static_cast<size_t>(row)].get());
}

// A top-level node has a null Parent, which IndexOf turns into the invalid index.
QModelIndex ZExplorerModel::parent(const QModelIndex &child) const
{
    const ZExplorerNode *node = NodeOf(child);
    return node ? IndexOf(node->Parent) : QModelIndex();
}

// Counts loaded children only; a node marked HasChildren but not yet read has 0 rows.
int ZExplorerModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid() && parent.column() != 0)
        return 0;
    return static_cast<int>(ChildList(NodeOf(parent)).size());
}

int ZExplorerModel::columnCount(const QModelIndex &) const
{
    return 1;
}

QVariant ZExplorerModel::data(const QModelIndex &index, int role) const
{
    const ZExplorerNode *node = NodeOf(index);
    if (!node)
        return {};
    switch (role) {
    case Qt::DisplayRole: return node->Data.Caption;
    case Qt::DecorationRole: return FImages ? QVariant(FImages->Icon(node->Data.ImageIndex)) : QVariant();
    default: return {};
    }
}

// Every node may drag and drop as far as the model goes; VTreeDragAllowed and VTreeDragOver of the
// explorer decide for the single node.
Qt::ItemFlags ZExplorerModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled;
}

bool ZExplorerModel::hasChildren(const QModelIndex &parent) const
{
    if (!parent.isValid())
        return !FRoots.empty();
    const ZExplorerNode *node = NodeOf(parent);
    // The mark alone is enough, so the view can offer to expand a node whose children are not read
    // yet.
    return node && (node->HasChildren || !node->Children.empty());
}

// True only while a marked node is still empty, so children already loaded are not read twice. The
// root has no node and never fetches.
bool ZExplorerModel::canFetchMore(const QModelIndex &parent) const
{
    const ZExplorerNode *node = NodeOf(parent);
    return node && node->HasChildren && node->Children.empty();
}

void ZExplorerModel::fetchMore(const QModelIndex &parent)
{
    ZExplorerNode *node = NodeOf(parent);
    // The callback has to add children or clear the mark with SetHasChildren; otherwise
    // canFetchMore stays true and the view may ask again.
    if (node && FExpand && canFetchMore(parent))
        FExpand(node);
}
