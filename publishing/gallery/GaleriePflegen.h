#pragma once
// The gallery maintenance: the tree of a gallery's objects under the gallery's lock, the actions
// on it (new objects, properties, moving, deleting, dragging) and the start of a run.
#include "OrvenaBaseDialog.h"

#include <memory>

class QAction;
class QLabel;
class QTreeWidget;
class QTreeWidgetItem;
class TDlgGalerieExecParam;
class ZGallery;

// The kinds of the tree's nodes.
enum ZGalleryNodeKind : int {
    gnGallery = 0,
    gnBase = 1,
    gnPage = 2,
    gnPicture = 3,
    gnResource = 4,
    gnHtmlPage = 5,
    gnXslPage = 6,
    gnFolder = 7,
};

// The node kind of an object type; another type is the internal error.
int GalleryNodeKindOf(int objectType, bool isBaseObject);

struct ZGalleryActionStates
{
    bool NewObjects = false;
    bool Properties = false;
    bool Delete = false;
    bool Duplicate = false;
    bool Up = false;
    bool Down = false;
    bool NewBase = false;
};

// What the node allows: its kind, whether the role may only look, whether the gallery has a base
// object, and whether a previous sibling (not the base node) and a next sibling exist.
ZGalleryActionStates GalleryActionStatesOf(int kind, bool readOnly, bool hasBase, bool hasPrevious, bool hasNext);

// Whether a node of the dragged kind may be dropped on the target: never the root or base node
// itself, never on itself or below it, never on a picture, resource, HTML or XSL page, not on the
// root when the gallery has a base object or the object already has no parent, and not on its
// own parent.
bool GalleryDropAllowed(int draggedKind, int targetKind, bool targetIsDraggedOrBelow, bool targetIsParent, bool hasBase,
                        bool draggedHasParent);

class TDlgGaleriePflegen : public TDlgOrvena
{
    Q_OBJECT
public:
    TDlgGaleriePflegen(const QString &galleryKey, bool readOnly, QWidget *parent = nullptr);
    ~TDlgGaleriePflegen() override;

    void LoadTree();
    void UpdateActions();
    // The position of the node's last child + 1000, or 1000.
    int NextChildPosition(QTreeWidgetItem *node) const;
    void MoveFocused(int step);
    void DeleteFocused();
    void DuplicateFocused();
    void NewObject(int objectType);
    void NewBase();
    void Properties();
    void CreateGallery();
    // The drop of the focused node on the target as the tree does it; false when refused.
    bool DropOn(QTreeWidgetItem *dragged, QTreeWidgetItem *target);
    bool CanDrop(QTreeWidgetItem *dragged, QTreeWidgetItem *target) const;

    static int KindOf(const QTreeWidgetItem *node);
    static QString KeyOf(const QTreeWidgetItem *node);

    QTreeWidget *VTree = nullptr;
    QLabel *Lbl_Selected = nullptr;
    QAction *Action_AddObject = nullptr;
    QAction *Action_NewGalleryPage = nullptr;
    QAction *Action_NewFolder = nullptr;
    QAction *Action_NewPicture = nullptr;
    QAction *Action_NewResource = nullptr;
    QAction *Action_NewHtmlPage = nullptr;
    QAction *Action_NewXslPage = nullptr;
    QAction *Action_NewBase = nullptr;
    QAction *Action_Properties = nullptr;
    QAction *Action_DeleteFolder = nullptr;
    QAction *Action_DuplicateFolder = nullptr;
    QAction *Action_FolderUp = nullptr;
    QAction *Action_FolderDown = nullptr;
    QAction *Action_CreateGallery = nullptr;
    QAction *Action_Close = nullptr;

private:
    QTreeWidgetItem *AddNode(QTreeWidgetItem *parent, const QString &objectKey);
    void AddChildren(QTreeWidgetItem *node, const QString &parentKey);
    void SortChildren(QTreeWidgetItem *node);
    void RefreshNode(QTreeWidgetItem *node);
    QString ParentKeyFor(QTreeWidgetItem *node) const;
    int PositionOf(const QString &objectKey) const;
    void SetPosition(const QString &objectKey, int position);

    QString FGalleryKey;
    bool FReadOnly = false;
    bool FHasBase = false;
    std::unique_ptr<ZGallery> FGallery;
    TDlgGalerieExecParam *FExecParam = nullptr;
};

// "Pflegen...": the dialog under the gallery's lock; a lock held elsewhere shows text 375.
void MaintainGallery(const QString &galleryKey);
