/*
 * Builds and runs a modal dialog over two Qt item models, one for a two-level tree and one for a
 * flat list. Fill loads both models from the database. After that each command writes to the
 * database first and then patches the affected rows in place, without loading again. The keys
 * needed for those writes sit in the column 0 items, so handlers go from the current index to the
 * item and from there to the record. Changes of the current row lead to UpdateTreeActions, which
 * ends in UpdateListActions, and this keeps the commands enabled to match. Fill must run before
 * the dialog is shown, because the first show selects the first rows.
 */
#include "attributes/AttributePflegen.h"

#include "DlgSindSieSicher.h"
#include "framework/Eigenschaften.h"
#include "Fortschrittanzeige.h"
#include "GloVar.h"
#include "ImageList.h"
#include "MessageBoxes.h"
#include "ObjectTypes.h"
#include "PrgConfig.h"
#include "WaitCursor.h"
#include "database/DataBase.h"
#include "entities/Attribute.h"
#include "fields/Fields.h"
#include "records/TableNumbers.h"

#include <QAction>
#include <QDrag>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QMimeData>
#include <QPushButton>
#include <QStandardItemModel>
#include <QToolBar>
#include <QTreeView>
#include <QVBoxLayout>

#include <memory>

using columndata::tAttrgroups;
using columndata::tAttrgrpattr;
using columndata::tAttributes;

namespace attributepflegen {

constexpr int kEnabledGroupImage = 180;
constexpr int kDisabledGroupImage = 111;
constexpr int kAttributeImage = 182;
constexpr int kPanelGap = 5;

// Without a program image list the rows simply get an empty icon.
QIcon Image(int index)
{
    const ZImageList *images = ProgramImageList();
    return images ? images->Icon(index) : QIcon();
}

// Column 0 of a tree row: what it stands for, and the order of its level.
class ZTreeNode : public QStandardItem
{
public:
    // The row is copied into the item, so the item keeps its own keys and texts for as long as it
    // lives in the model.
    explicit ZTreeNode(const ZAttrTreeRow &row) : FRow(row)
    {
        setEditable(false);
        Repaint();
    }
    ZAttrTreeRow &Row() { return FRow; }
    const ZAttrTreeRow &Row() const { return FRow; }
    // Text and icon are derived from FRow, so whoever changes Row() has to call this afterwards or
    // the tree goes on showing the old state.
    void Repaint()
    {
        setText(FRow.Caption);
        setIcon(Image(!FRow.IsGroup ? kAttributeImage : FRow.Enabled ? kEnabledGroupImage : kDisabledGroupImage));
    }
    // Enabled groups first, each part by name; attributes by their place in the group.
    bool operator<(const QStandardItem &other) const override
    {
        // Items of the type column are plain QStandardItem objects, and for those the cast gives
        // null and the base comparison by text applies.
        const auto *node = dynamic_cast<const ZTreeNode *>(&other);
        if (!node)
            return QStandardItem::operator<(other);
        // Siblings are of one kind, since groups sit at the top level and attributes below them,
        // so this branch orders the members of one group.
        if (!FRow.IsGroup || !node->FRow.IsGroup)
            return FRow.Position < node->FRow.Position;
        return QString::localeAwareCompare(SortText().toLower(), node->SortText().toLower()) < 0;
    }

private:
    // The leading digit outweighs any caption: an enabled "Zoll" compares as "0zoll" and comes
    // before a disabled "Abmessung", which compares as "1abmessung".
    QString SortText() const { return QLatin1String(FRow.Enabled ? "0" : "1") + FRow.Caption; }
    ZAttrTreeRow FRow;
};

// A row of the list. The attribute's key travels inside the item, so it stays with its row through
// sorting and renaming; the displayed text itself is the sort key, compared without regard to
// case.
class ZListNode : public QStandardItem
{
public:
    ZListNode(const QString &attributeKey, const QString &caption) : QStandardItem(caption), FKey(attributeKey)
    {
        setEditable(false);
        setIcon(Image(kAttributeImage));
    }
    const QString &AttributeKey() const { return FKey; }
    bool operator<(const QStandardItem &other) const override
    {
        return QString::localeAwareCompare(text().toLower(), other.text().toLower()) < 0;
    }

private:
    QString FKey;
};

// The item has no owner until the caller passes it to appendRow, where the model takes it over.
QStandardItem *TypeItem(const QString &typeName)
{
    auto *item = new QStandardItem(typeName);
    item->setEditable(false);
    return item;
}

// The list's rows travel as the mark of the dialog they come from: a drop only ever takes the
// list's selection, so no other data is needed.
class ZListModel : public QStandardItemModel
{
public:
    ZListModel(QByteArray mark, QObject *parent) : QStandardItemModel(0, 2, parent), FMark(std::move(mark)) {}
    QStringList mimeTypes() const override { return {QString::fromLatin1(TDlgAttributePflegen::DragFormat())}; }
    QMimeData *mimeData(const QModelIndexList &indexes) const override
    {
        if (indexes.isEmpty())
            return nullptr;
        // The caller becomes the owner of this object; in startDrag it is handed on to the QDrag.
        auto *data = new QMimeData;
        data->setData(QString::fromLatin1(TDlgAttributePflegen::DragFormat()), FMark);
        return data;
    }
    // Copying is the one action offered, because an attribute stays in the list after it has
    // joined a group and can be dragged into further groups.
    Qt::DropActions supportedDragActions() const override { return Qt::CopyAction; }

private:
    QByteArray FMark;
};

// The list drags without a picture of its rows.
class ZDragList : public QTreeView
{
public:
    using QTreeView::QTreeView;

protected:
    void startDrag(Qt::DropActions) override
    {
        // selectedRows reports a row when all its columns are selected, which the SelectRows
        // behaviour set in SetUpView brings about.
        const QModelIndexList rows = selectionModel()->selectedRows(0);
        QMimeData *data = rows.isEmpty() ? nullptr : model()->mimeData(rows);
        if (!data)
            return;
        // The drag object is created only once there is data for it, and it takes ownership of
        // that data. exec runs until the drop or the cancel; the drop itself arrives in the tree
        // viewport's event filter.
        auto *drag = new QDrag(this);
        drag->setMimeData(data);
        drag->exec(Qt::CopyAction);
    }
};

// The model must be set before the resize modes, because the header has sections 0 and 1 only once
// a model with two columns is attached.
QTreeView *SetUpView(QTreeView *view, const char *name, QStandardItemModel *model)
{
    view->setObjectName(QString::fromLatin1(name));
    view->setModel(model);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setUniformRowHeights(true);
    // With the last section's stretching off, column 0 takes the spare width and the type column
    // is just as wide as its contents.
    view->header()->setStretchLastSection(false);
    view->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    view->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    return view;
}

QToolBar *NewBar(const char *name, QWidget *parent, const QList<QAction *> &actions)
{
    auto *bar = new QToolBar(parent);
    bar->setObjectName(QString::fromLatin1(name));
    bar->setMovable(false);
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    bar->addActions(actions);
    return bar;
}

// The bar and the view are moved from their former parent into the new panel, which owns them from
// then on. The stretch factor of 1 gives the view all height the bar does not need.
QWidget *NewPanel(const char *name, QWidget *parent, QToolBar *bar, QTreeView *view)
{
    auto *panel = new QWidget(parent);
    panel->setObjectName(QString::fromLatin1(name));
    auto *layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    bar->setParent(panel);
    view->setParent(panel);
    layout->addWidget(bar);
    layout->addWidget(view, 1);
    return panel;
}

// Reads the record with the key and returns it as the wanted type. A missing row and a row of
// another type both give null, so callers test the result once for both cases.
template <class Record> std::unique_ptr<Record> LoadAs(int table, const QString &key)
{
    std::unique_ptr<ZDataRecord> row = DataBase->GetTable(table)->FindByUkey(key);
    auto *record = dynamic_cast<Record *>(row.get());
    if (!record)
        return nullptr;
    // Ownership is released only after the cast has succeeded; before that, an early return still
    // frees the row. Without the release two pointers would delete the same record.
    row.release();
    return std::unique_ptr<Record>(record);
}

// What takes the focus when the row of the parent goes.
QStandardItem *NextOrPrevious(QStandardItem *parent, int row)
{
    // child() gives null past the end. Of rows 0 to 2, removing row 1 yields row 2 and removing
    // row 2 yields row 1; a lone row 0 yields null. Callers must ask before they remove the row,
    // since the row number refers to the old order.
    if (QStandardItem *next = parent->child(row + 1, 0))
        return next;
    return row > 0 ? parent->child(row - 1, 0) : nullptr;
}

QString Caption(const ZDataRecord &record)
{
    return record.FieldByID(FieldIdCaption)->AsString();
}

} // namespace attributepflegen

using attributepflegen::ZListNode;
using attributepflegen::ZTreeNode;

TDlgAttributePflegen::TDlgAttributePflegen(QWidget *parent) : TDlgOrvena(QStringLiteral("DlgAttributePflegen"), parent)
{
    setWindowTitle(QStringLiteral("Attribute pflegen"));
    setModal(true);
    setMinimumSize(450, 150);
    // Wide enough for the five captions of the group bar.
    resize(1200, 520);

    Action_NewAttribute = NewFormAction(this, "Action_NewAttribute", QStringLiteral("Attribut"),
                                        QStringLiteral("Neues Attribut anlegen"), {},
                                        [this] { Action_NewAttributeExecute(); });
    Action_EditAttribute = NewFormAction(this, "Action_EditAttribute", QStringLiteral("Attribut bearbeiten"),
                                         QString(), {}, [this] { Action_EditAttributeExecute(); });
    Action_DeleteAttribute = NewFormAction(this, "Action_DeleteAttribute", QStringLiteral("Attribut löschen"),
                                           QString(), {}, [this] { Action_DeleteAttributeExecute(); });
    Action_AddToGroup = NewFormAction(this, "Action_AddToGroup", QStringLiteral("Action_AddToGroup"), QString(), {},
                                      [this] { Action_AddToGroupExecute(); });
    Action_NewGroup = NewFormAction(this, "Action_NewGroup", QStringLiteral("Gruppe"),
                                    QStringLiteral("Neue Gruppe anlegen"), {}, [this] { Action_NewGroupExecute(); });
    Action_EditGroup = NewFormAction(this, "Action_EditGroup", QStringLiteral("Gruppe bearbeiten"), QString(), {},
                                     [this] { Action_EditGroupExecute(); });
    Action_MoveAttributeUp = NewFormAction(this, "Action_MoveAttributeUp", QStringLiteral("Attribut nach oben"),
                                           QString(), {}, [this] { Action_MoveAttributeUpExecute(); });
    Action_MoveAttributeDown = NewFormAction(this, "Action_MoveAttributeDown", QStringLiteral("Attribut nach unten"),
                                             QString(), {}, [this] { Action_MoveAttributeDownExecute(); });
    Action_DeleteGroup = NewFormAction(this, "Action_DeleteGroup", QStringLiteral("Gruppe löschen"), QString(), {},
                                       [this] { Action_DeleteGroupExecute(); });
    Action_Close = NewFormAction(this, "Action_Close", QStringLiteral("Schließen"), QString(),
                                 {QKeySequence(Qt::Key_Escape)}, [this] { done(QDialog::Rejected); });

    FTreeModel = new QStandardItemModel(0, 2, this);
    FTreeModel->setHorizontalHeaderLabels({QStringLiteral("Gruppe"), QStringLiteral("Typ")});
    // The mark is this dialog's address written as decimal digits. AcceptsDrop forms the same
    // number from its own address, so the two expressions have to stay alike.
    FListModel = new attributepflegen::ZListModel(QByteArray::number(reinterpret_cast<quintptr>(this)), this);
    FListModel->setHorizontalHeaderLabels({QStringLiteral("Attribut"), QStringLiteral("Typ")});

    Panel_Client = new QWidget(this);
    Panel_Client->setObjectName(QStringLiteral("Panel_Client"));
    VTree = attributepflegen::SetUpView(new QTreeView(Panel_Client), "VTree", FTreeModel);
    VTree->setAcceptDrops(true);
    // A scroll area's drag and drop events go to its viewport, so the filter is installed there
    // and not on the tree itself.
    VTree->viewport()->installEventFilter(this);
    VList = attributepflegen::SetUpView(new attributepflegen::ZDragList(Panel_Client), "VList", FListModel);
    VList->setRootIsDecorated(false);
    VList->setDragEnabled(true);
    VList->setDragDropMode(QAbstractItemView::DragOnly);
    Bar_Groups = attributepflegen::NewBar(
        "Bar_Groups", Panel_Client,
        {Action_NewGroup, Action_EditGroup, Action_MoveAttributeUp, Action_MoveAttributeDown, Action_DeleteGroup});
    Bar_Attributes = attributepflegen::NewBar(
        "Bar_Attributes", Panel_Client,
        {Action_NewAttribute, Action_EditAttribute, Action_DeleteAttribute, Action_AddToGroup});
    Panel_Left = attributepflegen::NewPanel("Panel_Left", Panel_Client, Bar_Groups, VTree);
    Panel_Right = attributepflegen::NewPanel("Panel_Right", Panel_Client, Bar_Attributes, VList);
    // The two side panels are in no layout; the filter watches for resizing of this panel and
    // places them through LayoutPanels.
    Panel_Client->installEventFilter(this);

    auto *close = new QPushButton(this);
    close->setObjectName(QStringLiteral("Btn_Close"));
    // Push buttons in a QDialog are auto-default unless told otherwise, and then the Enter key
    // would close the window.
    close->setAutoDefault(false);
    close->setText(Action_Close->text());
    connect(close, &QPushButton::clicked, Action_Close, &QAction::trigger);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(close);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Panel_Client, 1);
    layout->addLayout(buttons);

    // Must follow SetUpView: setting a model gives the view a new selection model, and a
    // connection made to an earlier one would not report the current row.
    connect(VTree->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { UpdateTreeActions(); });
    connect(VList->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { UpdateListActions(); });
    connect(VList, &QAbstractItemView::doubleClicked, Action_EditAttribute, &QAction::trigger);

    // These three depend on a current row, and there is none yet. The first selection in showEvent
    // sets them to their real state.
    Action_MoveAttributeUp->setEnabled(false);
    Action_MoveAttributeDown->setEnabled(false);
    Action_AddToGroup->setEnabled(false);

    if (Config)
        Config->RestoreFormPosition(this);
}

const char *TDlgAttributePflegen::DragFormat()
{
    return "application/x-orvena-attribute-rows";
}

void TDlgAttributePflegen::Fill()
{
    ZWaitCursor hourglass;
    // Removing the rows keeps the two columns and their header labels, which clear() would discard
    // as well.
    FTreeModel->removeRows(0, FTreeModel->rowCount());
    FListModel->removeRows(0, FListModel->rowCount());

    // Every attribute is read once; the groups' members take their texts from here.
    QHash<QString, std::pair<QString, QString>> attributes;
    {
        const std::unique_ptr<ZResultSet> rows = DataBase->GetTable(tAttributes)->SelectAll(true);
        while (rows->Next()) {
            const auto *attribute = dynamic_cast<const ZAttribute *>(rows->Current());
            if (!attribute)
                continue;
            const QString key = attribute->Ukey();
            const QString caption = attributepflegen::Caption(*attribute);
            const QString typeName = attribute->GetDataTypeName();
            attributes.insert(key, {caption, typeName});
            // The model takes ownership of both items. The order does not matter here, as the list
            // is sorted once at the end.
            FListModel->appendRow({new ZListNode(key, caption), attributepflegen::TypeItem(typeName)});
        }
    }

    // The groups are collected first, and their result set is freed at the end of the block,
    // before the query for the first group's members starts.
    QList<ZAttrTreeRow> groups;
    {
        const std::unique_ptr<ZResultSet> rows = DataBase->GetTable(tAttrgroups)->SelectAll(true);
        while (rows->Next()) {
            ZAttrTreeRow group;
            group.IsGroup = true;
            group.GroupKey = rows->Current()->Ukey();
            group.Caption = attributepflegen::Caption(*rows->Current());
            group.Enabled = rows->Current()->FieldByID(ZAttrGroup::FieldEnabled)->AsBoolean();
            groups.append(group);
        }
    }
    ZTable *links = DataBase->GetTable(tAttrgrpattr);
    for (const ZAttrTreeRow &group : groups) {
        AppendGroupRow(group);
        // The group just appended is still the last row, because sorting waits until everything is
        // loaded. A sort inside this loop would make this pick a wrong group.
        QStandardItem *groupNode = FTreeModel->item(FTreeModel->rowCount() - 1, 0);
        const std::unique_ptr<ZResultSet> rows = links->SelectWhere(QStringLiteral("attrgroup = ?"), true, {group.GroupKey});
        while (rows->Next()) {
            const ZDataRecord &link = *rows->Current();
            const QString attributeKey = link.FieldByID(ZAttrGroupAttr::FieldAttribute)->AsString();
            const auto found = attributes.constFind(attributeKey);
            // A membership of an attribute that is gone has nothing to show.
            if (found == attributes.constEnd())
                continue;
            ZAttrTreeRow member;
            member.GroupKey = group.GroupKey;
            member.LinkKey = link.Ukey();
            member.AttributeKey = attributeKey;
            member.Caption = found->first;
            member.TypeName = found->second;
            member.Position = link.FieldByID(ZAttrGroupAttr::FieldSortPos)->AsInteger();
            AppendAttributeRow(groupNode, member);
        }
    }
    // Sorting a standard item model also sorts the children of each item, so this one call orders
    // the groups and the members inside them.
    FTreeModel->sort(0);
    FListModel->sort(0);
}

void TDlgAttributePflegen::AppendGroupRow(const ZAttrTreeRow &row)
{
    // The type cell of a group is empty but still created, so that group rows have two columns
    // like attribute rows.
    FTreeModel->appendRow({new ZTreeNode(row), attributepflegen::TypeItem(QString())});
}

void TDlgAttributePflegen::AppendAttributeRow(QStandardItem *group, const ZAttrTreeRow &row)
{
    group->appendRow({new ZTreeNode(row), attributepflegen::TypeItem(row.TypeName)});
}

const ZAttrTreeRow *TDlgAttributePflegen::TreeRow(const QModelIndex &index) const
{
    if (!index.isValid())
        return nullptr;
    // The click or drop may be on the type column, so the index is first moved to column 0, where
    // the row data is. The returned pointer leads into the item and is valid only until that row
    // is removed.
    const auto *node = dynamic_cast<const ZTreeNode *>(FTreeModel->itemFromIndex(index.siblingAtColumn(0)));
    return node ? &node->Row() : nullptr;
}

QString TDlgAttributePflegen::ListAttributeKey(const QModelIndex &index) const
{
    if (!index.isValid())
        return QString();
    const auto *node = dynamic_cast<const ZListNode *>(FListModel->itemFromIndex(index.siblingAtColumn(0)));
    return node ? node->AttributeKey() : QString();
}

QStandardItem *TDlgAttributePflegen::FocusedTreeNode() const
{
    // Commands work on the view's current index; like the other lookups, this one moves it to
    // column 0.
    const QModelIndex current = VTree->currentIndex();
    return current.isValid() ? FTreeModel->itemFromIndex(current.siblingAtColumn(0)) : nullptr;
}

QStandardItem *TDlgAttributePflegen::FocusedListNode() const
{
    const QModelIndex current = VList->currentIndex();
    return current.isValid() ? FListModel->itemFromIndex(current.siblingAtColumn(0)) : nullptr;
}

// Accepts null and then returns null, so callers can pass FocusedTreeNode() without a check of
// their own. For a member row the result is its parent, which lets group commands work from either
// level.
QStandardItem *TDlgAttributePflegen::GroupOf(QStandardItem *node)
{
    const auto *tree = dynamic_cast<const ZTreeNode *>(node);
    if (!tree)
        return nullptr;
    return tree->Row().IsGroup ? node : node->parent();
}

bool TDlgAttributePflegen::GroupHasAttribute(const QStandardItem *group, const QString &attributeKey)
{
    for (int row = 0; row < group->rowCount(); ++row) {
        const auto *child = dynamic_cast<const ZTreeNode *>(group->child(row, 0));
        if (child && child->Row().AttributeKey == attributeKey)
            return true;
    }
    return false;
}

void TDlgAttributePflegen::SelectTreeNode(QStandardItem *node)
{
    // Changing the current index fires currentChanged, so the enabled state of the commands is
    // updated without a call by the caller. The node must already be in the model, or its index is
    // invalid.
    VTree->setCurrentIndex(node->index());
    VTree->scrollTo(node->index());
}

void TDlgAttributePflegen::SelectListNode(QStandardItem *node)
{
    VList->setCurrentIndex(node->index());
    VList->scrollTo(node->index());
}

void TDlgAttributePflegen::RemoveTreeRow(QStandardItem *node, bool parentLast)
{
    // parent() is null for top-level items, so for a group the invisible root stands in and rows
    // of both levels are removed the same way.
    QStandardItem *parent = node->parent() ? node->parent() : FTreeModel->invisibleRootItem();
    const int row = node->row();
    QStandardItem *next = attributepflegen::NextOrPrevious(parent, row);
    if (!next && parentLast && parent != FTreeModel->invisibleRootItem())
        next = parent;
    if (next)
        SelectTreeNode(next);
    parent->removeRow(row);
    // The selection above updated the commands while the old row was still there. With two members
    // and row 0 going, row 1 was selected and moving up was enabled; after the removal it is row
    // 0, and moving up has to be switched off.
    UpdateTreeActions();
}

// ---- attributes ----

void TDlgAttributePflegen::Action_NewAttributeExecute()
{
    const QString key = RunPropertyDialog(NewEntityRecord(QStringLiteral("0049")));
    if (key.isEmpty())
        return;
    // The record is read back by its key, so the list shows what is stored in the database.
    const std::unique_ptr<ZAttribute> attribute = attributepflegen::LoadAs<ZAttribute>(tAttributes, key);
    if (!attribute)
        return;
    auto *node = new ZListNode(key, attributepflegen::Caption(*attribute));
    FListModel->appendRow({node, attributepflegen::TypeItem(attribute->GetDataTypeName())});
    FListModel->sort(0);
    // Sorting moves items without recreating them, so the pointer still holds; selecting after the
    // sort scrolls to the row's final place.
    SelectListNode(node);
}

void TDlgAttributePflegen::Action_EditAttributeExecute()
{
    auto *node = dynamic_cast<ZListNode *>(FocusedListNode());
    if (!node)
        return;
    const QString key = node->AttributeKey();
    std::unique_ptr<ZAttribute> attribute = attributepflegen::LoadAs<ZAttribute>(tAttributes, key);
    // The record is given away to the property dialog here and must not be used afterwards. An
    // empty result leaves the list and the tree untouched.
    if (!attribute || RunPropertyDialog(std::move(attribute)).isEmpty())
        return;
    // A fresh read replaces the record that was handed over and brings in the stored values.
    attribute = attributepflegen::LoadAs<ZAttribute>(tAttributes, key);
    if (!attribute)
        return;
    const QString caption = attributepflegen::Caption(*attribute);
    node->setText(caption);
    FListModel->item(node->row(), 1)->setText(attribute->GetDataTypeName());
    // The attribute can be a member of several groups, and each of those rows holds its own copy
    // of the caption, so all groups are searched.
    for (int g = 0; g < FTreeModel->rowCount(); ++g) {
        QStandardItem *group = FTreeModel->item(g, 0);
        for (int row = 0; row < group->rowCount(); ++row) {
            auto *member = dynamic_cast<ZTreeNode *>(group->child(row, 0));
            if (member && member->Row().AttributeKey == key) {
                member->Row().Caption = caption;
                member->Repaint();
            }
        }
    }
    // Only the list needs sorting again: members in the tree are ordered by position, which a new
    // caption does not change.
    FListModel->sort(0);
}

void TDlgAttributePflegen::Action_DeleteAttributeExecute()
{
    if (!ConfirmAction(QStringLiteral("ATTRIBUTE_DELETE")))
        return;
    QStandardItem *node = FocusedListNode();
    const QString key = ListAttributeKey(VList->currentIndex());
    if (!node || key.isEmpty())
        return;
    // If the record can no longer be loaded, nothing is deleted in the database, but the rows
    // below are still taken off the screen.
    if (const std::unique_ptr<ZAttribute> attribute = attributepflegen::LoadAs<ZAttribute>(tAttributes, key))
        attribute->DeleteRecord();
    for (int g = 0; g < FTreeModel->rowCount(); ++g) {
        QStandardItem *group = FTreeModel->item(g, 0);
        // Counting down keeps the remaining row numbers valid, because a removal only shifts the
        // rows after it.
        for (int row = group->rowCount() - 1; row >= 0; --row) {
            const auto *member = dynamic_cast<const ZTreeNode *>(group->child(row, 0));
            if (member && member->Row().AttributeKey == key)
                group->removeRow(row);
        }
    }
    const int row = node->row();
    // The neighbour is chosen and selected while the row still exists; when the last attribute
    // goes there is none, and nothing is selected.
    QStandardItem *next = attributepflegen::NextOrPrevious(FListModel->invisibleRootItem(), row);
    if (next)
        SelectListNode(next);
    FListModel->removeRow(row);
    // Member rows may have gone from the focused group, which changes what can be moved; this call
    // also refreshes the command for adding to a group.
    UpdateTreeActions();
}

void TDlgAttributePflegen::Action_AddToGroupExecute()
{
    QStandardItem *group = GroupOf(FocusedTreeNode());
    const QStandardItem *listNode = FocusedListNode();
    if (group && listNode)
        AddToGroup(group, listNode);
}

void TDlgAttributePflegen::AddToGroup(QStandardItem *group, const QStandardItem *listNode)
{
    const auto *attribute = dynamic_cast<const ZListNode *>(listNode);
    const auto *groupNode = dynamic_cast<const ZTreeNode *>(group);
    // A group holds an attribute once: a second membership would show it twice in every object.
    if (!attribute || !groupNode || GroupHasAttribute(group, attribute->AttributeKey()))
        return;
    // Members are kept sorted by position, so the last child has the highest one. With positions
    // 1, 2 and 5 the new member gets 6; an empty group starts at 1.
    int position = 1;
    if (group->rowCount() > 0)
        if (const auto *last = dynamic_cast<const ZTreeNode *>(group->child(group->rowCount() - 1, 0)))
            position = last->Row().Position + 1;

    std::unique_ptr<ZDataRecord> link = DataBase->GetTable(tAttrgrpattr)->CreateRecord();
    // The key is made here and kept, because the tree row needs it as LinkKey: moving and removing
    // the member later address the link record by it.
    const QString linkKey = NewRecordKey();
    link->FieldByID(FieldIdUkey)->SetAsString(linkKey);
    link->FieldByID(ZAttrGroupAttr::FieldAttrGroup)->SetAsString(groupNode->Row().GroupKey);
    link->FieldByID(ZAttrGroupAttr::FieldSortPos)->SetAsInteger(position);
    link->FieldByID(ZAttrGroupAttr::FieldAttribute)->SetAsString(attribute->AttributeKey());
    link->InsertRecord();

    ZAttrTreeRow member;
    member.GroupKey = groupNode->Row().GroupKey;
    member.LinkKey = linkKey;
    member.AttributeKey = attribute->AttributeKey();
    member.Caption = attribute->text();
    // The type text is taken from the second column of the same list row, so the attribute need
    // not be loaded.
    member.TypeName = FListModel->item(attribute->row(), 1)->text();
    member.Position = position;
    AppendAttributeRow(group, member);
    group->sortChildren(0);
    VTree->expand(group->index());
    // The current rows have not changed, so no signal comes. The group now has the attribute, and
    // adding it again must be disabled.
    UpdateListActions();
}

// ---- groups ----

void TDlgAttributePflegen::Action_NewGroupExecute()
{
    const QString key = RunPropertyDialog(NewEntityRecord(QStringLiteral("0051")));
    if (key.isEmpty())
        return;
    const std::unique_ptr<ZAttrGroup> group = attributepflegen::LoadAs<ZAttrGroup>(tAttrgroups, key);
    if (!group)
        return;
    ZAttrTreeRow row;
    row.IsGroup = true;
    row.GroupKey = key;
    row.Caption = attributepflegen::Caption(*group);
    row.Enabled = group->FieldByID(ZAttrGroup::FieldEnabled)->AsBoolean();
    AppendGroupRow(row);
    // The pointer is fetched while the new group is still the last row; after the sort that row
    // number may belong to another group.
    QStandardItem *node = FTreeModel->item(FTreeModel->rowCount() - 1, 0);
    FTreeModel->sort(0);
    SelectTreeNode(node);
}

void TDlgAttributePflegen::Action_EditGroupExecute()
{
    // The command also works with a member row focused and then edits the group that member is in.
    auto *node = dynamic_cast<ZTreeNode *>(GroupOf(FocusedTreeNode()));
    if (!node)
        return;
    const QString key = node->Row().GroupKey;
    std::unique_ptr<ZAttrGroup> group = attributepflegen::LoadAs<ZAttrGroup>(tAttrgroups, key);
    if (!group || RunPropertyDialog(std::move(group)).isEmpty())
        return;
    group = attributepflegen::LoadAs<ZAttrGroup>(tAttrgroups, key);
    if (!group)
        return;
    node->Row().Caption = attributepflegen::Caption(*group);
    node->Row().Enabled = group->FieldByID(ZAttrGroup::FieldEnabled)->AsBoolean();
    node->Repaint();
    // A new caption or a changed enabled flag can both move the group, since both are part of its
    // sort text.
    FTreeModel->sort(0);
    UpdateTreeActions();
}

void TDlgAttributePflegen::Action_MoveAttributeUpExecute()
{
    MoveAttribute(-1);
}

void TDlgAttributePflegen::Action_MoveAttributeDownExecute()
{
    MoveAttribute(1);
}

// Exchanges the positions of the focused member and its neighbour; step is -1 for up and 1 for
// down.
void TDlgAttributePflegen::MoveAttribute(int step)
{
    auto *node = dynamic_cast<ZTreeNode *>(FocusedTreeNode());
    if (!node || node->Row().IsGroup || !node->parent())
        return;
    QStandardItem *group = node->parent();
    // Beyond either end child() returns null, so a move up from the first row or down from the
    // last one does nothing.
    auto *other = dynamic_cast<ZTreeNode *>(group->child(node->row() + step, 0));
    if (!other)
        return;
    const int position = node->Row().Position;
    const int otherPosition = other->Row().Position;
    const QString statement = QStringLiteral("update attrgrpattr set sortpos = ? where ukey = ?");
    // The two members swap their stored numbers, so gaps do not matter: moving the member at 5
    // above the one at 2 gives it 2 and the other 5. No other member is written.
    DataBase->ExecSql(statement, {}, {otherPosition, node->Row().LinkKey});
    DataBase->ExecSql(statement, {}, {position, other->Row().LinkKey});
    // The items receive the same swap as the database, so that the sort that follows reproduces
    // the stored order without a reload.
    node->Row().Position = otherPosition;
    other->Row().Position = position;
    group->sortChildren(0);
    // The moved row stays the current one, so no change is signalled, yet it may now be first or
    // last in its group.
    UpdateTreeActions();
}

void TDlgAttributePflegen::Action_DeleteGroupExecute()
{
    if (!ConfirmAction(QStringLiteral("ATTRIBUTE_GROUP_DELETE")))
        return;
    ZWaitCursor hourglass;
    QStandardItem *focused = FocusedTreeNode();
    if (!focused)
        return;
    const auto *node = dynamic_cast<const ZTreeNode *>(focused);
    if (!node)
        ShowInternalError("5C2A8E17B94D4F03A6E1D7B83F0C9A42");
    if (node->Row().IsGroup) {
        if (const std::unique_ptr<ZAttrGroup> group = attributepflegen::LoadAs<ZAttrGroup>(tAttrgroups, node->Row().GroupKey))
            group->DeleteRecord();
        // Removing the group row also removes its member rows. Both focused and node point to a
        // deleted item from here on and must not be used again.
        RemoveTreeRow(focused, false);
    } else {
        // Only the membership goes: the attribute and the values objects hold of it stay.
        if (const std::unique_ptr<ZAttrGroupAttr> link =
                attributepflegen::LoadAs<ZAttrGroupAttr>(tAttrgrpattr, node->Row().LinkKey))
            link->DeleteRecord();
        // When the last member of a group goes, the focus moves up to the group itself, so a
        // further attribute can be added to it straight away.
        RemoveTreeRow(focused, true);
    }
    UpdateListActions();
}

// ---- enabling ----

void TDlgAttributePflegen::UpdateTreeActions()
{
    // Both start out disabled, so that no current row or a current group row leaves them that way.
    Action_MoveAttributeUp->setEnabled(false);
    Action_MoveAttributeDown->setEnabled(false);
    QStandardItem *focused = FocusedTreeNode();
    const ZAttrTreeRow *row = TreeRow(VTree->currentIndex());
    if (row && !row->IsGroup && focused->parent()) {
        // In a group of three, row 0 can only move down, row 1 both ways and row 2 only up, as 2 +
        // 1 is not below 3.
        Action_MoveAttributeUp->setEnabled(focused->row() > 0);
        Action_MoveAttributeDown->setEnabled(focused->row() + 1 < focused->parent()->rowCount());
    }
    // The command for adding depends on the focused group as well as on the list, so each change
    // in the tree has to reach it too.
    UpdateListActions();
}

void TDlgAttributePflegen::UpdateListActions()
{
    Action_AddToGroup->setEnabled(false);
    const QString attribute = ListAttributeKey(VList->currentIndex());
    const QStandardItem *group = GroupOf(FocusedTreeNode());
    if (!attribute.isEmpty() && group)
        Action_AddToGroup->setEnabled(!GroupHasAttribute(group, attribute));
}

// ---- drag and drop ----

bool TDlgAttributePflegen::AcceptsDrop(const QMimeData *data, const QModelIndex &target) const
{
    const QString format = QString::fromLatin1(DragFormat());
    // Checking the format alone would let in a drag from another instance of this dialog, whose
    // mark has the same format but a different number.
    if (!data || !data->hasFormat(format) ||
        data->data(format) != QByteArray::number(reinterpret_cast<quintptr>(this)))
        return false;
    // Empty space below the rows gives an invalid target and so no row; a member row is refused as
    // well, so a drop has to hit the group's own row.
    const ZAttrTreeRow *row = TreeRow(target);
    if (!row || !row->IsGroup)
        return false;
    // What would be added is read from the list's selection, not from the drag data, which carries
    // just the mark.
    const QModelIndexList selected = VList->selectionModel()->selectedRows(0);
    if (selected.isEmpty())
        return false;
    return !GroupHasAttribute(FTreeModel->itemFromIndex(target.siblingAtColumn(0)), ListAttributeKey(selected.front()));
}

void TDlgAttributePflegen::HandleDrop(QDropEvent *event)
{
    const QModelIndex target = VTree->indexAt(event->position().toPoint());
    // The check is made again for the place of the drop itself. It also guarantees that the list
    // has a selected row, on which front() below relies.
    if (!AcceptsDrop(event->mimeData(), target)) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
    const QModelIndexList selected = VList->selectionModel()->selectedRows(0);
    AddToGroup(FTreeModel->itemFromIndex(target.siblingAtColumn(0)), FListModel->itemFromIndex(selected.front()));
}

bool TDlgAttributePflegen::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Panel_Client && event->type() == QEvent::Resize) {
        LayoutPanels();
        // Returning false lets the panel go on to process its own resize event.
        return false;
    }
    if (watched != VTree->viewport())
        return TDlgOrvena::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::DragEnter: {
        auto *enter = static_cast<QDragEnterEvent *>(event);
        // Only the format is tested on entry, because the target is not settled yet. The entry
        // must be accepted for move events to follow, and those judge each row.
        if (enter->mimeData()->hasFormat(QString::fromLatin1(DragFormat())))
            enter->acceptProposedAction();
        else
            enter->ignore();
        // Returning true keeps the event from the tree view, whose built-in handling would
        // otherwise decide by what the tree's model accepts.
        return true;
    }
    case QEvent::DragMove: {
        auto *move = static_cast<QDragMoveEvent *>(event);
        if (AcceptsDrop(move->mimeData(), VTree->indexAt(move->position().toPoint()))) {
            move->setDropAction(Qt::CopyAction);
            move->accept();
        } else {
            move->ignore();
        }
        return true;
    }
    case QEvent::DragLeave:
        // The view never saw the drag enter, so it is not told of its leaving either.
        return true;
    case QEvent::Drop:
        HandleDrop(static_cast<QDropEvent *>(event));
        return true;
    default:
        return TDlgOrvena::eventFilter(watched, event);
    }
}

// ---- window ----

void TDlgAttributePflegen::LayoutPanels()
{
    const int width = Panel_Client->width();
    const int height = Panel_Client->height();
    // Both panels get the same rounded half, and the gap is what remains. A width of 1185 gives
    // 590 each and a gap of 5; a width of 1200 gives 597.5, rounded to 598, and a gap of 4.
    const int half = qRound((width - attributepflegen::kPanelGap) / 2.0);
    Panel_Left->setGeometry(0, 0, half, height);
    Panel_Right->setGeometry(width - half, 0, half, height);
}

void TDlgAttributePflegen::showEvent(QShowEvent *event)
{
    TDlgOrvena::showEvent(event);
    // The first rows are selected on the first show only; a later show event keeps the user's
    // current rows.
    if (FShown)
        return;
    FShown = true;
    if (FTreeModel->rowCount() > 0)
        SelectTreeNode(FTreeModel->item(0, 0));
    if (FListModel->rowCount() > 0)
        SelectListNode(FListModel->item(0, 0));
}

void TDlgAttributePflegen::done(int result)
{
    // The place is stored before the base class ends the dialog, while the window still has its
    // position on screen.
    if (Config)
        Config->SaveFormPosition(this);
    TDlgOrvena::done(result);
}

void MaintainAttributes()
{
    if (!DataBase)
        return;
    // The pointer frees the dialog when this function ends, so it does not linger until its owner
    // window is destroyed.
    std::unique_ptr<TDlgAttributePflegen> dialog(TDlgOrvena::create<TDlgAttributePflegen>(ActiveOwnerForm()));
    dialog->Fill();
    dialog->exec();
}
