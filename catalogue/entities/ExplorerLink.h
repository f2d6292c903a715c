#pragma once
// What the entities need of the explorer tree and its popup menu. The explorer lives in the main
// window's layer above the catalogue, so it implements these and installs itself at start;
// without an explorer (tests, administration runs) every entity operation on nodes does nothing.
#include "entities/NodeId.h"
#include "records/Records.h"
#include "xmlWrapper.h"

#include <QList>
#include <QString>
#include <cstdint>

// The explorer's own node type; only pointers to it pass through the catalogue.
class ZExplorerNode;

// The data of each tree node, zero-filled when the node is made.
struct ExplorerNodeData
{
    ZXmlNode Element = nullptr; // "node" element of a static node, "items" element of a record node
    QString Caption;
    int32_t ImageIndex = 0; // 43 marks a node whose record no longer exists
    uint8_t NodeKind = niNone; // a ZNodeId; 255 when the definition names an unknown kind
    QList<ZNodeId> ItemKinds; // kinds of the record nodes this node lists
    QString SortOrder;
    QString TypeCode;
    QString Key;
    bool CanUpdate = false;
    bool RecursiveItems = false;
    bool AcceptsPictures = false;
};

class ZExplorerTree
{
public:
    virtual ~ZExplorerTree() = default;

    virtual ZExplorerNode *AddChildNode(ZExplorerNode *parent) = 0;
    virtual ExplorerNodeData &NodeData(ZExplorerNode *node) = 0;
    // Whether the node shows an expand button.
    virtual void SetHasChildren(ZExplorerNode *node, bool hasChildren) = 0;
    // None for a root node.
    virtual ZExplorerNode *ParentNode(ZExplorerNode *node) = 0;
    // Removes the node with everything below it.
    virtual void DeleteNode(ZExplorerNode *node) = 0;
    virtual void RepaintNode(ZExplorerNode *node) = 0;
    // Scrolls the node into view, focuses and selects it.
    virtual void ShowNode(ZExplorerNode *node) = 0;
    // A bulk update: the tree repaints once at its end.
    virtual void BeginUpdate() = 0;
    virtual void EndUpdate() = 0;

    // The searches walk the whole tree depth first, each child's subtree before the child.
    // Nodes whose ItemKinds contain the kind.
    virtual QList<ZExplorerNode *> FindNodesByNodeId(ZNodeId kind) = 0;
    virtual QList<ZExplorerNode *> FindNodesByKey(const QString &key) = 0;
    virtual ZExplorerNode *FindNodeByKey(const QString &key) = 0;
    // Sorts the node's children when the element's "sort" is true.
    virtual void SortNodeIfWanted(ZExplorerNode *node, ZXmlNode element) = 0;
    // True while the tree is rebuilt from its definition.
    virtual bool Rebuilding() const = 0;
};

// The explorer's popup, whose commands an entity shows or hides and names before it opens.
class ZExplorerMenu
{
public:
    virtual ~ZExplorerMenu() = default;
    // name: the command's component name, e.g. "Pop_Loeschen".
    virtual void SetCommandVisible(const QString &name, bool visible) = 0;
    // The caption the command shows in this popup, as for a new object of the node's kind.
    virtual void SetCommandCaption(const QString &name, const QString &caption) = 0;
};

// The filter panel's lists of persons, animals, objects and quality levels: a deleted record
// leaves them. Installed by the main window; tests install fakes.
class ZFilterPanelLink
{
public:
    virtual ~ZFilterPanelLink() = default;
    // listName: the list's component name, e.g. "Lv_Personen". Removes the first item that holds
    // the key; nothing when none does.
    virtual void RemoveFilterItem(const QString &listName, const QString &key) = 0;
};

// Not owned; nullptr removes it.
void SetFilterPanelLink(ZFilterPanelLink *link);
ZFilterPanelLink *FilterPanelLink();

// Not owned; nullptr removes it.
void SetExplorerTree(ZExplorerTree *tree);
ZExplorerTree *ExplorerTree();

// The query text of a definition with every "${key}" bound as a parameter: outside a quoted text
// and as a whole quoted text ('${key}') it becomes "?" with the key as its value. Inside a longer
// quoted text the key is written in, keeping only letters, digits, "_" and "-" (what the program's
// keys and type codes are made of), so no key can end the text early. An empty key stands as "-".
ZStatement BindNodeKey(const QString &text, const QString &key);
