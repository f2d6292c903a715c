#pragma once
// The gallery maintenance: the tree of a gallery's objects under the gallery's lock, the actions
// on it (new objects, properties, moving, deleting, dragging), the choice of the sheet beside it
// for the selected node (GaleriePflegenPages.h) and the start of a run.
#include "OrvenaBaseDialog.h"
#include "gallery/GaleriePflegenPages.h"

#include <QString>

#include <memory>

class QAction;
class QStackedWidget;
class QTreeWidget;
class QTreeWidgetItem;
class TDlgGalerieExecParam;
class TOrvenaListView;
class ZGallery;
class ZPictureView;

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

// The sheets beside the tree.
enum ZGallerySheet : int {
    gsGallery = 0,
    gsXslFolder = 1,
    gsImage = 2,
    gsResource = 3,
    gsXslPage = 4,
    gsEmpty = 5,
};

// The sheet of a node kind; another kind is the internal error.
int GallerySheetOf(int kind);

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
    // The selection of a node: the actions, then the node's sheet; ignored while dragging.
    void VTreeChange();
    void SetDragging(bool dragging) { FDragging = dragging; }
    // "Hoch" (-1) and "Runter" (1) of the one selected picture source.
    void MovePictureSource(int step) { FFolderSheet->MovePictureSource(step); }
    void RemovePictureSources() { FFolderSheet->RemovePictureSources(); }
    // The drop of the focused node on the target as the tree does it; false when refused.
    bool DropOn(QTreeWidgetItem *dragged, QTreeWidgetItem *target);
    bool CanDrop(QTreeWidgetItem *dragged, QTreeWidgetItem *target) const;

    static int KindOf(const QTreeWidgetItem *node);
    static QString KeyOf(const QTreeWidgetItem *node);

    // Made before the sheets, so that the tab key goes from the tree to the sheet.
    QTreeWidget *const VTree;

private:
    // The sheets come first: the components below are references into them, bound as the dialog
    // is built, in this order.
    QStackedWidget *const FPageControl;
    ZGalleryMainSheet *const FGallerySheet;
    ZGalleryFolderSheet *const FFolderSheet;
    ZGalleryPictureSheet *const FPictureSheet;
    ZGalleryResourceSheet *const FResourceSheet;
    ZGalleryXslPageSheet *const FXslPageSheet;

public:
    // The components under their component names, as the tests reach them.
    QStackedWidget *const &PageControl = FPageControl;
    // gallery
    QLabel *const &Lbl_Galerie_Caption = FGallerySheet->Lbl_Galerie_Caption;
    ZPathLabel *const &Lbl_OutputDir = FGallerySheet->Lbl_OutputDir;
    ZPathLabel *const &Lbl_ResourceDir = FGallerySheet->Lbl_ResourceDir;
    ZPathLabel *const &Lbl_StyleSheet = FGallerySheet->Lbl_StyleSheet;
    TOrvenaListView *const &Lv_Galerie_Includes = FGallerySheet->Includes->List;
    TOrvenaListView *const &Lv_Galerie_Variablen = FGallerySheet->Variables->List;
    // base object and gallery page
    QLabel *const &Lbl_Folder_Caption = FFolderSheet->Lbl_Folder_Caption;
    QLabel *const &Lbl_Folder_Directory = FFolderSheet->Lbl_Folder_Directory;
    ZPathLabel *const &Lbl_XSL_IndexFile = FFolderSheet->Lbl_XSL_IndexFile;
    ZPathLabel *const &Lbl_XSL_ImageFile = FFolderSheet->Lbl_XSL_ImageFile;
    QLabel *const &Lbl_PixPerPage = FFolderSheet->Lbl_PixPerPage;
    TOrvenaListView *const &Lv_Bilder = FFolderSheet->Lv_Bilder;
    TOrvenaListView *const &Lv_Folder_Includes = FFolderSheet->Includes->List;
    TOrvenaListView *const &Lv_Folder_Variablen = FFolderSheet->Variables->List;
    // picture
    ZPictureView *const &Image = FPictureSheet->Image;
    // resource and HTML page
    ZPathLabel *const &Lbl_Resource_FileName = FResourceSheet->Lbl_Resource_FileName;
    QLabel *const &Lbl_Resource_Size = FResourceSheet->Lbl_Resource_Size;
    ZPictureView *const &Image_Resource = FResourceSheet->Image_Resource;
    // XSL page
    QLabel *const &Lbl_XSLPage_Caption = FXslPageSheet->Lbl_XSLPage_Caption;
    QLabel *const &Lbl_XSLPage_FileName = FXslPageSheet->Lbl_XSLPage_FileName;
    QLabel *const &Lbl_XSLPage_Template = FXslPageSheet->Lbl_XSLPage_Template;
    TOrvenaListView *const &Lv_XSLPage_Includes = FXslPageSheet->Includes->List;
    TOrvenaListView *const &Lv_XSLPage_Variablen = FXslPageSheet->Variables->List;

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
    QAction *const &Action_PictureUp = FFolderSheet->Action_PictureUp;
    QAction *const &Action_PictureDown = FFolderSheet->Action_PictureDown;
    QAction *const &Action_RemPicture = FFolderSheet->Action_RemPicture;
    QAction *const &Action_Galerie_AddInclude = FGallerySheet->Includes->Add;
    QAction *const &Action_Galerie_EditInclude = FGallerySheet->Includes->Edit;
    QAction *const &Action_Galerie_RemInclude = FGallerySheet->Includes->Remove;
    QAction *const &Action_Galerie_AddVariable = FGallerySheet->Variables->Add;
    QAction *const &Action_Galerie_EditVariable = FGallerySheet->Variables->Edit;
    QAction *const &Action_Galerie_RemVariable = FGallerySheet->Variables->Remove;
    QAction *const &Action_Folder_AddInclude = FFolderSheet->Includes->Add;
    QAction *const &Action_Folder_EditInclude = FFolderSheet->Includes->Edit;
    QAction *const &Action_Folder_RemInclude = FFolderSheet->Includes->Remove;
    QAction *const &Action_Folder_AddVariable = FFolderSheet->Variables->Add;
    QAction *const &Action_Folder_EditVariable = FFolderSheet->Variables->Edit;
    QAction *const &Action_Folder_RemVariable = FFolderSheet->Variables->Remove;
    QAction *const &Action_XSLPage_AddInclude = FXslPageSheet->Includes->Add;
    QAction *const &Action_XSLPage_EditInclude = FXslPageSheet->Includes->Edit;
    QAction *const &Action_XSLPage_RemInclude = FXslPageSheet->Includes->Remove;
    QAction *const &Action_XSLPage_AddVariable = FXslPageSheet->Variables->Add;
    QAction *const &Action_XSLPage_EditVariable = FXslPageSheet->Variables->Edit;
    QAction *const &Action_XSLPage_RemVariable = FXslPageSheet->Variables->Remove;

private:
    void ShowSheet(QTreeWidgetItem *node);
    // The lists of every sheet: the actions of their selections.
    void UpdateListActions() const;

    QTreeWidgetItem *AddNode(QTreeWidgetItem *parent, const QString &objectKey);
    void AddChildren(QTreeWidgetItem *node, const QString &parentKey);
    void SortChildren(QTreeWidgetItem *node);
    void RefreshNode(QTreeWidgetItem *node);
    QString ParentKeyFor(QTreeWidgetItem *node) const;
    // The gallery's explorer nodes read its objects again, as they stand in the catalogue.
    void UpdateGalleryExplorerNodes();
    // A resource file: any file with "resoutside", else one of the gallery's source folder.
    bool ChooseResource(QString &name);
    void SetPosition(const QString &objectKey, int position);

    QString FGalleryKey;
    bool FReadOnly = false;
    bool FHasBase = false;
    bool FDragging = false;
    std::unique_ptr<ZGallery> FGallery;
    TDlgGalerieExecParam *FExecParam = nullptr;
};

// "Pflegen...": the dialog under the gallery's lock; a lock held elsewhere shows text 375.
void MaintainGallery(const QString &galleryKey);
