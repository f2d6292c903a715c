#pragma once
// The maintenance of attributes and attribute groups: the groups with their attributes as a tree
// on the left, every attribute as a list on the right; an attribute joins a group by command or
// by dragging it from the list onto the group. Every change is written at once, statement by
// statement; the caller's named lock keeps other sessions out meanwhile.
#include "OrvenaBaseDialog.h"

#include <QModelIndex>
#include <QString>

class QAction;
class QDropEvent;
class QMimeData;
class QStandardItem;
class QStandardItemModel;
class QToolBar;
class QTreeView;

// What a row of the group tree stands for.
struct ZAttrTreeRow
{
    bool IsGroup = false;
    QString GroupKey;
    // Attribute rows only: the attrgrpattr row that puts the attribute into the group.
    QString LinkKey;
    QString AttributeKey;
    QString Caption;
    QString TypeName;
    // Group rows only.
    bool Enabled = false;
    // Attribute rows only.
    int Position = 0;
};

class TDlgAttributePflegen : public TDlgOrvena
{
    Q_OBJECT
public:
    explicit TDlgAttributePflegen(QWidget *parent = nullptr);

    QWidget *Panel_Client = nullptr;
    QWidget *Panel_Left = nullptr;
    QWidget *Panel_Right = nullptr;
    QToolBar *Bar_Groups = nullptr;
    QToolBar *Bar_Attributes = nullptr;
    QTreeView *VTree = nullptr;
    QTreeView *VList = nullptr;
    QAction *Action_NewAttribute = nullptr;
    QAction *Action_EditAttribute = nullptr;
    QAction *Action_DeleteAttribute = nullptr;
    QAction *Action_AddToGroup = nullptr;
    QAction *Action_NewGroup = nullptr;
    QAction *Action_EditGroup = nullptr;
    QAction *Action_MoveAttributeUp = nullptr;
    QAction *Action_MoveAttributeDown = nullptr;
    QAction *Action_DeleteGroup = nullptr;
    QAction *Action_Close = nullptr;

    // Reads every group with its attributes and every attribute, once.
    void Fill();

    // The row of the tree index (any column); none for an invalid index.
    const ZAttrTreeRow *TreeRow(const QModelIndex &index) const;
    // The attribute key of the list index (any column); empty for an invalid index.
    QString ListAttributeKey(const QModelIndex &index) const;

    void Action_NewAttributeExecute();
    void Action_EditAttributeExecute();
    void Action_DeleteAttributeExecute();
    void Action_AddToGroupExecute();
    void Action_NewGroupExecute();
    void Action_EditGroupExecute();
    void Action_MoveAttributeUpExecute();
    void Action_MoveAttributeDownExecute();
    void Action_DeleteGroupExecute();

    // The drag format of the list rows; a drop must carry this dialog's own mark in it.
    static const char *DragFormat();
    // Whether a drag with the data may drop on the tree row at the index.
    bool AcceptsDrop(const QMimeData *data, const QModelIndex &target) const;

    // Keeps the window's place when it closes, however it closes.
    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QStandardItem *FocusedTreeNode() const;
    QStandardItem *FocusedListNode() const;
    // The group row of a group or attribute row.
    static QStandardItem *GroupOf(QStandardItem *node);
    static bool GroupHasAttribute(const QStandardItem *group, const QString &attributeKey);
    // Writes the attribute's membership at the end of the group and shows it there.
    void AddToGroup(QStandardItem *group, const QStandardItem *listNode);
    void MoveAttribute(int step);
    void AppendGroupRow(const ZAttrTreeRow &row);
    void AppendAttributeRow(QStandardItem *group, const ZAttrTreeRow &row);
    // The next sibling of the row, else the previous one, else the parent (when asked) becomes
    // the current row; then the row goes.
    void RemoveTreeRow(QStandardItem *node, bool parentLast);
    void SelectTreeNode(QStandardItem *node);
    void SelectListNode(QStandardItem *node);
    void UpdateTreeActions();
    void UpdateListActions();
    void HandleDrop(QDropEvent *event);
    void LayoutPanels();

    QStandardItemModel *FTreeModel = nullptr;
    QStandardItemModel *FListModel = nullptr;
    bool FShown = false;
};

// The dialog over the active form, filled, shown modally and freed.
void MaintainAttributes();
