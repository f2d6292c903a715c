// The explorer form: building the tree from the definition, making children on first expansion,
// sorting, and the node searches the entities use.
#include "explorer/Explorer.h"

#include "explorer/ExplorerGuards.h"

#include "GloVar.h"
#include "Language.h"
#include "window/Main.h"
#include "MessageBoxes.h"
#include "ObjectTypes.h"
#include "Tools.h"
#include "WaitCursor.h"
#include "database/CustomisingLoad.h"
#include "database/DataBase.h"

#include <QApplication>
#include <QMouseEvent>
#include <QCloseEvent>
#include <QHeaderView>
#include <QTreeView>
#include <QVBoxLayout>

// Set by CreateExplorer and reset by the destructor; null before and after, so callers have to
// test it.
TDlgExplorer *DlgExplorer = nullptr;

namespace {

// The image number of the element; 0 when the attribute is missing or not a number.
int ImageAttribute(ZXmlNode element)
{
    bool ok = false;
    const int image = Attribute(element, "image").toInt(&ok);
    return ok ? image : 0;
}

// 255 for a name that is no node kind, the missing name included.
uint8_t NodeKindAttribute(ZXmlNode element)
{
    const int kind = NodeIdByName(Attribute(element, "id"));
    return kind < 0 ? 255 : static_cast<uint8_t>(kind);
}

bool DatabaseOpen()
{
    // The database object can exist without a backend, so both are tested.
    return DataBase && DataBase->Backend();
}

} // namespace

TDlgExplorer::TDlgExplorer(QWidget *parent) : TDlgOrvena(QStringLiteral("DlgExplorer"), parent)
{
    // A docked form, not a window of its own.
    setWindowFlags(Qt::Widget);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    VTree = new QTreeView(this);
    VTree->setObjectName(QStringLiteral("VTree"));
    VTree->setHeaderHidden(true);
    VTree->setUniformRowHeights(true);
    VTree->setSelectionMode(QAbstractItemView::SingleSelection);
    VTree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    layout->addWidget(VTree);

    Model = new ZExplorerModel(this);
    // Children are not made with their parent: the model calls back here when a node is expanded,
    // and VTreeExpanding makes them then.
    Model->SetExpandHandler([this](ZExplorerNode *node) { VTreeExpanding(node); });
    VTree->setModel(Model);
    // Without a main form the tree starts without images; SetImageList can supply them later.
    if (MainForm)
        SetImageList(&MainForm->Images);

    // The view moves the current row by itself while rows go or the model resets; only a
    // change the user or the program asked for lists pictures.
    connect(VTree->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &current, const QModelIndex &) {
                if (!Model->Removing())
                    VTreeChange(Model->NodeOf(current));
            });
    VTree->installEventFilter(this);
    VTree->viewport()->installEventFilter(this);
    VTree->viewport()->setAcceptDrops(true);
    SetNodeSearch([this](const QString &func, const ExplorerNodeData &node) { RunNodeSearch(func, node); });
    CreatePopup();

    // The import range starts as the seven days up to now.
    ImportDateTo = QDateTime::currentDateTime();
    ImportDateFrom = ImportDateTo.addDays(-7);
}

TDlgExplorer::~TDlgExplorer()
{
    // Compared first, so that destroying an older form does not unhook one created after it.
    if (ExplorerTree() == this)
        SetExplorerTree(nullptr);
    if (DlgExplorer == this)
        DlgExplorer = nullptr;
}

// Puts the form into the parent's layout, making one without margins when there is none, and only
// then publishes it as DlgExplorer and as the tree the entities work on.
TDlgExplorer *TDlgExplorer::CreateExplorer(QWidget *parent)
{
    TDlgExplorer *form = TDlgOrvena::create<TDlgExplorer>(parent);
    if (parent) {
        QLayout *layout = parent->layout();
        if (!layout) {
            layout = new QVBoxLayout(parent);
            layout->setContentsMargins(0, 0, 0, 0);
        }
        layout->addWidget(form);
    }
    DlgExplorer = form;
    SetExplorerTree(form);
    return form;
}

void TDlgExplorer::SetImageList(const ZImageList *images)
{
    Model->SetImageList(images);
}

void TDlgExplorer::closeEvent(QCloseEvent *event)
{
    // The explorer lives with the main window; its dock panel hides it instead.
    event->ignore();
}

bool TDlgExplorer::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == VTree && event->type() == QEvent::FocusIn)
        VTreeEnter();
    // Comes before ViewportEvent, which can consume the event; the click would otherwise go
    // unnoticed. This call only watches and lets the event go on.
    if (watched == VTree->viewport())
        NoteClickOnListedNode(event);
    if (watched == VTree->viewport() && ViewportEvent(event))
        return true;
    return TDlgOrvena::eventFilter(watched, event);
}

// A click on the node whose pictures are listed lists them anew: on a shared catalogue another
// user may have changed them since, and no focus change would show it.
void TDlgExplorer::NoteClickOnListedNode(QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        const QModelIndex index = VTree->indexAt(mouse->position().toPoint());
        // The filter runs before the view handles the press, so currentIndex is still the old
        // node. A press on another node leaves the flag false: that click changes the current node
        // and lists its pictures through currentChanged, and would otherwise list them twice.
        FPressedOnListedNode = mouse->button() == Qt::LeftButton && index.isValid() && index == VTree->currentIndex();
        break;
    }
    case QEvent::MouseMove: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        // Moved as far as a drag needs, the press no longer counts as a click, even if the mouse
        // returns to the node.
        if ((mouse->position().toPoint() - FDragStart).manhattanLength() >= QApplication::startDragDistance())
            FPressedOnListedNode = false;
        break;
    }
    case QEvent::MouseButtonRelease: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        const bool again = FPressedOnListedNode && mouse->button() == Qt::LeftButton
                           && VTree->indexAt(mouse->position().toPoint()) == VTree->currentIndex();
        // Cleared before listing, so each press leads to at most one new listing.
        FPressedOnListedNode = false;
        if (again)
            VTreeChange(Model->NodeOf(VTree->currentIndex()));
        break;
    }
    default: break;
    }
}

// ---- building ----

ZXmlNode TDlgExplorer::ExplorerElement() const
{
    ZXmlDocument document = nullptr;
    // A definition source that has been set wins over the main form's menu document, even when it
    // returns nothing. Null means no definition, which RebuildExplorerTree reports.
    if (FDefinition)
        document = FDefinition();
    else if (MainForm)
        document = MainForm->MenuDocument.get();
    if (!document)
        return nullptr;
    ZXmlNode root = GetRootElement(document);
    return root ? FindChildElement(root, "explorer") : nullptr;
}

// Empties the tree and makes the root nodes anew from the definition; the levels below follow on
// expansion. Without an open database the customising is still loaded, but the present tree stays.
void TDlgExplorer::RebuildExplorerTree()
{
    if (RebuildSuppressed)
        return;
    LoadCustomising();
    if (!DatabaseOpen())
        return;
    ZWaitCursor cursor;
    // Reset by hand on both ways out below; a further return has to do the same.
    FRebuilding = true;
    if (FSink)
        FSink->ClearPictures();
    // The listed pictures and the index of their node are given up before the model is cleared, as
    // both belong to nodes about to go.
    CurrentPictureNode = QPersistentModelIndex();
    {
        // The block ends the bulk update before the first root is selected.
        ZTreeBulkUpdate update(*this);
        Model->Clear();
        ZXmlNode explorer = ExplorerElement();
        if (!explorer) {
            ShowErrorMessage(QStringLiteral("Explorer node not found!"));
            FRebuilding = false;
            return;
        }
        AddExplorerRootNodes(explorer);
    }
    // Making the first root current also lists its pictures, through currentChanged and
    // VTreeChange.
    if (Model->RootCount() > 0)
        SelectNode(Model->Root(0));
    if (MainForm)
        MainForm->UpdateActions();
    FRebuilding = false;
}

void TDlgExplorer::AddExplorerRootNodes(ZXmlNode explorer)
{
    for (ZXmlNode element = FindChildElement(explorer, "node"); element; element = FindNextElement(element, "node")) {
        // A hidden element is skipped together with what it contains.
        if (BoolAttribute(element, "hidden"))
            continue;
        ZExplorerNode *node = AddChildNode(nullptr);
        // Whether there are children is not known yet. The node claims some so that it can be
        // expanded, and VTreeExpanding corrects this at the first attempt.
        node->HasChildren = true;
        ExplorerNodeData &data = node->Data;
        data.Element = element;
        data.Caption = Attribute(element, "caption");
        data.ImageIndex = ImageAttribute(element);
        data.CanUpdate = BoolAttribute(element, "update");
        data.NodeKind = NodeKindAttribute(element);
    }
}

void TDlgExplorer::ClearTree()
{
    // The stored indexes are reset along with the nodes, so that no later action works on a node
    // of the old tree.
    Model->Clear();
    CurrentPictureNode = QPersistentModelIndex();
    PopupNode = QPersistentModelIndex();
}

void TDlgExplorer::AddStaticNode(ZExplorerNode *parent, ZXmlNode element)
{
    ZExplorerNode *node = AddChildNode(parent);
    Model->SetHasChildren(node, true);
    ExplorerNodeData &data = node->Data;
    data.Element = element;
    // A static node names no record of its own and takes over its parent's key, so an items query
    // below it is still bound to the record above. Parent and child then share one key, which the
    // searches by key have to expect.
    data.Key = parent ? parent->Data.Key : QString();
    data.Caption = Attribute(element, "caption");
    data.SortOrder = Attribute(element, "sortorder");
    data.CanUpdate = BoolAttribute(element, "update");
    data.NodeKind = NodeKindAttribute(element);
    data.ImageIndex = ImageAttribute(element);
    // Announced after the data is filled in, since the node was still empty when it was added to
    // the model.
    Model->NodeChanged(node);
}

void TDlgExplorer::AddTableItems(ZExplorerNode *node, ZXmlNode items)
{
    const QString tableName = Attribute(items, "table");
    ZTable *table = DataBase ? DataBase->TableByName(tableName) : nullptr;
    if (!table) {
        ShowErrorMessage(QStringLiteral("Specified table in <items table=\"%1\" /> in line %2 not found!")
                             .arg(tableName)
                             .arg(GetNodeLine(items)));
        return;
    }
    // Equal only when VTreeExpanding applies a recursive items element to a node that carries it
    // itself; the mark tells such nodes from those that list the items as a child element.
    if (items == node->Data.Element)
        node->Data.RecursiveItems = true;
    // The node's key goes along in the values of the statement, next to its text.
    const ZStatement condition = BindNodeKey(Attribute(items, "query"), node->Data.Key);
    DataBase->AddExplorerNodes(node, *table, items, condition.Text, condition.Values, OnlyImportableFilms);
    // Recorded even when the query gave no rows, so that FindNodesByNodeId also finds a node whose
    // list is still empty. An unknown id is not recorded.
    const int kind = NodeIdByName(Attribute(items, "id"));
    if (kind >= 0)
        node->Data.ItemKinds.append(static_cast<ZNodeId>(kind));
    SortNodeIfWanted(node, items);
}

void TDlgExplorer::AddSelectItems(ZExplorerNode *node, ZXmlNode items)
{
    if (!DataBase)
        return;
    // The statement is the definition's own, "${key}" included: it names no record.
    const QString select = Attribute(items, "query");
    // Read once before the loop, as the rows share the same element.
    const QString sortOrder = Attribute(items, "sortorder");
    const int image = ImageAttribute(items);
    DataBase->RunSelect(QStringLiteral("explorer"), {select, {}}, [&](const ZDataRow &row) {
        ZExplorerNode *child = AddChildNode(node);
        child->HasChildren = true;
        ExplorerNodeData &data = child->Data;
        // Column 0 is the key and column 1 the caption; a null in either becomes an empty string.
        data.Key = row.ColumnText(0).value_or(QString());
        data.Element = items;
        data.SortOrder = sortOrder;
        data.ImageIndex = image;
        data.Caption = row.ColumnText(1).value_or(QString());
        // A row without a caption is named after its key, read as an object type code; a type
        // without a name text shows "Unknown".
        if (data.Caption.isEmpty()) {
            TGlobalObjectData type;
            GetObjectTypeData(data.Key, type);
            data.Caption = type.NameText != 0 ? GetLangText(type.NameText) : QStringLiteral("Unknown");
        }
        Model->NodeChanged(child);
        return true;
    });
    // Sorted once after the last row instead of at each insertion.
    SortNodeIfWanted(node, items);
}

// Makes the children of a node once: a node that has some is left alone. One that got none is
// tried again at the next call, so records added meanwhile can appear.
void TDlgExplorer::VTreeExpanding(ZExplorerNode *node)
{
    if (!node || !node->Children.empty())
        return;
    ZTreeBulkUpdate update(*this);
    // The button comes back with the first child.
    Model->SetHasChildren(node, false);
    ZXmlNode element = node->Data.Element;
    if (!element)
        return;
    // A recursive items element is applied again to the node that carries it, with that node's
    // key. Groups within groups thus open one level per expansion, and the element's own child
    // elements follow after them.
    if (GetNodeName(element) == "items" && BoolAttribute(element, "recursive"))
        AddTableItems(node, element);
    for (ZXmlNode child = FirstChildElement(element); child; child = NextElement(child)) {
        if (BoolAttribute(child, "hidden"))
            continue;
        const QByteArray name = GetNodeName(child);
        if (name == "node") {
            AddStaticNode(node, child);
            // Sorts the children made so far, not just the new one. What a later element adds is
            // appended behind them unless that element asks for sorting too.
            SortNodeIfWanted(node, child);
        } else if (name == "items") {
            // "select" is no table name here: it marks an element whose query is a complete
            // statement.
            if (Attribute(child, "table") == QLatin1String("select"))
                AddSelectItems(node, child);
            else
                AddTableItems(node, child);
        }
    }
}

void TDlgExplorer::ExpandNode(ZExplorerNode *node)
{
    if (!node)
        return;
    // Made before the view expands, which needs rows to show; if the view then asks for them
    // again, VTreeExpanding returns at once.
    if (node->Children.empty())
        VTreeExpanding(node);
    VTree->expand(Model->IndexOf(node));
}

// Selecting another node also lists its pictures, through currentChanged. For the node that is
// already current no signal comes and nothing is listed anew.
void TDlgExplorer::SelectNode(ZExplorerNode *node)
{
    const QModelIndex index = Model->IndexOf(node);
    if (!index.isValid())
        return;
    VTree->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
}

ZExplorerNode *TDlgExplorer::NodeOf(const QPersistentModelIndex &index) const
{
    // A persistent index turns invalid when its row goes, so a stored node that was deleted gives
    // null and not a dangling pointer.
    return index.isValid() ? Model->NodeOf(QModelIndex(index)) : nullptr;
}

QPersistentModelIndex TDlgExplorer::PersistentIndexOf(ZExplorerNode *node) const
{
    return QPersistentModelIndex(Model->IndexOf(node));
}

// Points into the node itself, so it is valid only as long as the node exists; null without a
// current node.
ExplorerNodeData *TDlgExplorer::FocusedNodeData()
{
    ZExplorerNode *node = Model->NodeOf(VTree->currentIndex());
    return node ? &node->Data : nullptr;
}

// ---- sorting and searches ----

int TDlgExplorer::VTreeCompareNodes(const ZExplorerNode &a, const ZExplorerNode &b)
{
    // Sort order and caption are compared as one text, "02" and "Alben" as "02Alben". Sort orders
    // of one list should have the same length, or the shorter one's caption is compared with the
    // rest of the longer one.
    return CompareUmlaut(a.Data.SortOrder + a.Data.Caption, b.Data.SortOrder + b.Data.Caption);
}

void TDlgExplorer::SortNodeIfWanted(ZExplorerNode *node, ZXmlNode element)
{
    // Without the sort attribute the children keep the order in which they were made.
    if (!node || !BoolAttribute(element, "sort"))
        return;
    Model->SortChildren(node, [](const ZExplorerNode &a, const ZExplorerNode &b) { return VTreeCompareNodes(a, b) < 0; });
}

// Finds the nodes that list items of this kind, not the items themselves. Nodes never expanded
// have recorded no kinds and are not found.
QList<ZExplorerNode *> TDlgExplorer::FindNodesByNodeId(ZNodeId kind)
{
    QList<ZExplorerNode *> found;
    Model->WalkPostOrder([&](ZExplorerNode *node) {
        if (node->Data.ItemKinds.contains(kind))
            found.append(node);
        return true;
    });
    return found;
}

QList<ZExplorerNode *> TDlgExplorer::FindNodesByKey(const QString &key)
{
    // Several nodes can match, as static nodes carry their parent's key. Only nodes already made
    // are searched; children not yet expanded are missing from the result.
    QList<ZExplorerNode *> found;
    Model->WalkPostOrder([&](ZExplorerNode *node) {
        if (node->Data.Key == key)
            found.append(node);
        return true;
    });
    return found;
}

// The first match of the post-order walk: a match further down comes before its ancestor with the
// same key. Null when none of the nodes made so far has it.
ZExplorerNode *TDlgExplorer::FindNodeByKey(const QString &key)
{
    ZExplorerNode *found = nullptr;
    Model->WalkPostOrder([&](ZExplorerNode *node) {
        if (node->Data.Key != key)
            return true;
        found = node;
        return false;
    });
    return found;
}

// ---- ZExplorerTree ----

ZExplorerNode *TDlgExplorer::AddChildNode(ZExplorerNode *parent)
{
    return Model->AddNode(parent);
}

ExplorerNodeData &TDlgExplorer::NodeData(ZExplorerNode *node)
{
    return node->Data;
}

void TDlgExplorer::SetHasChildren(ZExplorerNode *node, bool hasChildren)
{
    Model->SetHasChildren(node, hasChildren);
}

ZExplorerNode *TDlgExplorer::ParentNode(ZExplorerNode *node)
{
    return node ? node->Parent : nullptr;
}

void TDlgExplorer::DeleteNode(ZExplorerNode *node)
{
    Model->DeleteNode(node);
}

void TDlgExplorer::RepaintNode(ZExplorerNode *node)
{
    Model->NodeChanged(node);
}

void TDlgExplorer::ShowNode(ZExplorerNode *node)
{
    const QModelIndex index = Model->IndexOf(node);
    if (!index.isValid())
        return;
    // scrollTo also expands collapsed parents, so the node is visible before it is selected.
    VTree->scrollTo(index);
    SelectNode(node);
}

void TDlgExplorer::BeginUpdate()
{
    // Updates can nest: only the first Begin stops painting and only the matching last End starts
    // it again. With two of each, the depth goes 1, 2, 1, 0 and the view paints again at 0.
    if (FUpdateDepth++ == 0)
        VTree->setUpdatesEnabled(false);
}

void TDlgExplorer::EndUpdate()
{
    // The test against 0 keeps a surplus End from making the depth negative, after which the next
    // Begin would no longer stop painting.
    if (FUpdateDepth > 0 && --FUpdateDepth == 0)
        VTree->setUpdatesEnabled(true);
}

// ---- tree events ----

void TDlgExplorer::VTreeChange(ZExplorerNode *node)
{
    // While something is dragged the current node may change without its pictures being listed.
    if (!node || Dragging)
        return;
    ShowNodePictures(node);
}

void TDlgExplorer::VTreeEnter()
{
    // Focus on the tree matters only when the file system page is showing: the panels are then
    // emptied and the database page comes back. During the start, or without a picture sink,
    // nothing happens.
    if (Starting || !FSink || !FSink->ShowsFileSystemPage())
        return;
    if (MainForm)
        MainForm->ClearPanels();
    FSink->ShowDatabasePage();
}
