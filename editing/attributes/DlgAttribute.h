#pragma once
// The attribute values of one or several objects of one kind: the groups attached to them as
// rows of a tree, their attributes below, each value edited in place by an editor of its data
// type. Nothing is written before Save; the dialog runs in one transaction that also holds the
// row locks of the objects.
#include "attributes/AttributeValues.h"
#include "OrvenaBaseDialog.h"

#include <QHash>
#include <QLineEdit>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class QAction;
class QStandardItem;
class QStandardItemModel;
class QToolBar;
class QTreeView;
class TRecordComboBox;
class ZDataRecord;
class ZTable;

// A row of the tree: a group attached to an object, or one attribute of it.
struct ZAttrRow
{
    bool IsGroup = false;
    // Group: 0 new, 1 stored, 2 stored and marked for removal. Attribute: 1 with a stored value.
    int State = 0;
    QString GroupKey;
    QString AttributeKey;
    QString AttachmentKey;
    QString ValueKey;
    QString ObjectKey;
    bool Mandatory = false;
    QString Caption;
    QString OwnCaption;
    QString LoadedOwnCaption;
    bool VarCaption = false;
    bool Enabled = false;
    int Position = 0;
    int LoadedPosition = 0;
    ZAttrDefinition Definition;
    QString Value;
    QString LoadedValue;
    QString SortText;
    bool Modified = false;
};

// A mask edit whose failed validation only sets a flag.
class ZMaskEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit ZMaskEdit(QWidget *parent = nullptr);
    // The mask as the attribute stores it.
    void SetEditMask(const QString &storedMask);
    // False, with the flag set, when the required positions are not all filled; a mask with
    // nothing typed passes (the value is then empty).
    bool ValidateEdit();
    bool ValidateError() const { return FValidateError; }
    QString Value() const;
    // Without its mask and text nothing is left to validate.
    void DropMask();

private:
    ZEditMask FMask;
    bool FValidateError = false;
};

class TDlgAttribute;

// The in-place editor of the value column: one editor control of the row's data type over the
// value cell, and the keys that end it or move to the next row.
class ZAttributeEditLink : public QObject
{
    Q_OBJECT
public:
    ZAttributeEditLink(TDlgAttribute *dialog, QTreeView *tree, const QHash<QString, QString> *valueCaptions,
                       const QMultiHash<QString, QString> *valuesOfAttribute);
    ~ZAttributeEditLink() override;

    // Makes the hidden editor control for the row.
    bool PrepareEdit(QStandardItem *node);
    void BeginEdit();
    // False while a number lies outside its range: editing goes on. Else the row takes the
    // value and is modified when it differs from the loaded one.
    bool EndEdit();
    void CancelEdit();
    QRect GetBounds() const;
    void SetBounds(const QRect &rect);

    QWidget *Editor() const { return FEdit; }
    QStandardItem *Node() const { return FNode; }
    // The number editor's value lies outside its range; the range error has then been shown.
    bool RangeErrorShown();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QString EditedValue() const;

    TDlgAttribute *FDialog;
    QTreeView *FTree;
    QStandardItem *FNode = nullptr;
    int FColumn = 1;
    QPointer<QWidget> FEdit;
    const QHash<QString, QString> *FValueCaptions;
    const QMultiHash<QString, QString> *FValuesOfAttribute;
};

class TDlgAttribute : public TDlgOrvena
{
    Q_OBJECT
public:
    explicit TDlgAttribute(QWidget *parent = nullptr);
    ~TDlgAttribute() override;

    QToolBar *dxBarManager = nullptr;
    TRecordComboBox *Cb_AttributeGroups_ = nullptr;
    QTreeView *VTree = nullptr;
    QAction *Action_Add = nullptr;
    QAction *Action_Remove = nullptr;
    QAction *Action_UndoRemove = nullptr;
    QAction *Action_Save = nullptr;
    QAction *Action_Cancel = nullptr;
    QAction *Action_MoveUp = nullptr;
    QAction *Action_MoveDown = nullptr;
    QAction *Action_FullExpand = nullptr;
    QAction *Action_FullCollapse = nullptr;
    QAction *Action_RenameGroup = nullptr;

    // The kind, its table and the objects; fills the group choice and the tree.
    void Setup(const QString &typeCode, ZTable *table, const QStringList &objectKeys, bool editRight);

    // The tree as the user sees it, for the tests and the commands.
    QStandardItemModel *Model() const { return FModel; }
    static ZAttrRow *RowOf(QStandardItem *item);
    ZAttrRow *FocusedRow() const;
    QStandardItem *FocusedNode() const;
    ZAttributeEditLink *EditLink() const { return FLink.get(); }

    // Opens the editor of the row in the value column (what the posted message does).
    void EditNode(QStandardItem *node);
    // Ends an open edit; false when the editor refused and stays open.
    bool EndEditing();
    void CancelEditing();
    // The editor's keys: the next or previous row's editor.
    void MoveEditor(int key);

    void Action_AddExecute();
    void Action_RemoveExecute();
    void Action_UndoRemoveExecute();
    void Action_SaveExecute();
    void Action_CancelExecute();
    void Action_MoveUpExecute();
    void Action_MoveDownExecute();
    void Action_RenameGroupExecute();
    void UpdateActions();

    void reject() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void FillGroups();
    void FillTree();
    void LoadValueRecords();
    // A new row item of the tree with its value cell; the group row under root, an attribute
    // row under its group.
    QStandardItem *AddRow(QStandardItem *parent, std::unique_ptr<ZAttrRow> row);
    void ShowRow(QStandardItem *node);
    bool Editable(QStandardItem *node) const;
    void CurrentChanged(const QModelIndex &current);
    QList<QStandardItem *> GroupNodes() const;
    void Resort();
    void SelectNode(QStandardItem *node, int column = 0);
    void MoveGroup(int step);
    void WriteChanges();

    QString FTypeCode;
    ZTable *FTable = nullptr;
    QStringList FObjectKeys;
    bool FEditRight = false;
    QStandardItemModel *FModel = nullptr;
    // All selection values: captions by key, and the keys of each attribute.
    QHash<QString, QString> FValueCaptions;
    QMultiHash<QString, QString> FValuesOfAttribute;
    std::unique_ptr<ZAttributeEditLink> FLink;
    bool FClosingEditor = false;
};

// Locks the objects of the kind (with the edit right), shows the dialog for them and commits
// when it closes; without the edit right it only shows the values.
void EditObjectAttributes(const QString &typeCode, const QStringList &objectKeys);
