#pragma once
// The gallery maintenance: the tree of a gallery's objects under the gallery's lock, the actions
// on it (new objects, properties, moving, deleting, dragging), the sheet of the selected node
// (its paths, preview, picture sources, include files and variables) and the start of a run.
#include "OrvenaBaseDialog.h"

#include <QLabel>
#include <QString>

#include <array>
#include <memory>

class QAction;
class QStackedWidget;
class QStandardItem;
class QStandardItemModel;
class QTreeWidget;
class QTreeWidgetItem;
class TDlgGalerieExecParam;
class TOrvenaListView;
class ZDataRecord;
class ZGallery;
class ZGalleryObject;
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

struct ZGalleryListStates
{
    bool Add = false;
    bool Edit = false;
    bool Remove = false;
    bool Up = false;
    bool Down = false;
};

// Include files and variables: adding unless read only, editing and removing the selected item.
ZGalleryListStates GalleryEntryListStatesOf(bool readOnly, bool itemSelected);
// Picture sources: moving exactly one selected item that is not the first (last) one, removing
// at least one.
ZGalleryListStates GallerySourceListStatesOf(bool readOnly, int selectedCount, bool firstSelected, bool lastSelected);

// The levels that own include files and variables.
enum ZGalleryEntryLevel : int {
    glGallery = 0,
    glFolder = 1,
    glXslPage = 2,
};

// A label that shows a path shortened to its width, again whenever its width changes.
class ZPathLabel : public QLabel
{
    Q_OBJECT
public:
    explicit ZPathLabel(QWidget *parent = nullptr);
    // missing shows the path in red.
    void SetPath(const QString &path, bool missing);
    const QString &Path() const { return FPath; }
    bool Missing() const { return FMissing; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QString FPath;
    bool FMissing = false;
};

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
    void MovePictureSource(int step);
    void RemovePictureSources();
    // The drop of the focused node on the target as the tree does it; false when refused.
    bool DropOn(QTreeWidgetItem *dragged, QTreeWidgetItem *target);
    bool CanDrop(QTreeWidgetItem *dragged, QTreeWidgetItem *target) const;

    static int KindOf(const QTreeWidgetItem *node);
    static QString KeyOf(const QTreeWidgetItem *node);

    QTreeWidget *VTree = nullptr;
    QStackedWidget *PageControl = nullptr;
    // gallery
    QLabel *Lbl_Galerie_Caption = nullptr;
    ZPathLabel *Lbl_OutputDir = nullptr;
    ZPathLabel *Lbl_ResourceDir = nullptr;
    ZPathLabel *Lbl_StyleSheet = nullptr;
    TOrvenaListView *Lv_Galerie_Includes = nullptr;
    TOrvenaListView *Lv_Galerie_Variablen = nullptr;
    // base object and gallery page
    QLabel *Lbl_Folder_Caption = nullptr;
    QLabel *Lbl_Folder_Directory = nullptr;
    ZPathLabel *Lbl_XSL_IndexFile = nullptr;
    ZPathLabel *Lbl_XSL_ImageFile = nullptr;
    QLabel *Lbl_PixPerPage = nullptr;
    TOrvenaListView *Lv_Bilder = nullptr;
    QStandardItemModel *FSources = nullptr;
    TOrvenaListView *Lv_Folder_Includes = nullptr;
    TOrvenaListView *Lv_Folder_Variablen = nullptr;
    // picture
    ZPictureView *Image = nullptr;
    // resource and HTML page
    ZPathLabel *Lbl_Resource_FileName = nullptr;
    QLabel *Lbl_Resource_Size = nullptr;
    ZPictureView *Image_Resource = nullptr;
    // XSL page
    QLabel *Lbl_XSLPage_Caption = nullptr;
    QLabel *Lbl_XSLPage_FileName = nullptr;
    QLabel *Lbl_XSLPage_Template = nullptr;
    TOrvenaListView *Lv_XSLPage_Includes = nullptr;
    TOrvenaListView *Lv_XSLPage_Variablen = nullptr;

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
    QAction *Action_PictureUp = nullptr;
    QAction *Action_PictureDown = nullptr;
    QAction *Action_RemPicture = nullptr;
    QAction *Action_Galerie_AddInclude = nullptr;
    QAction *Action_Galerie_EditInclude = nullptr;
    QAction *Action_Galerie_RemInclude = nullptr;
    QAction *Action_Galerie_AddVariable = nullptr;
    QAction *Action_Galerie_EditVariable = nullptr;
    QAction *Action_Galerie_RemVariable = nullptr;
    QAction *Action_Folder_AddInclude = nullptr;
    QAction *Action_Folder_EditInclude = nullptr;
    QAction *Action_Folder_RemInclude = nullptr;
    QAction *Action_Folder_AddVariable = nullptr;
    QAction *Action_Folder_EditVariable = nullptr;
    QAction *Action_Folder_RemVariable = nullptr;
    QAction *Action_XSLPage_AddInclude = nullptr;
    QAction *Action_XSLPage_EditInclude = nullptr;
    QAction *Action_XSLPage_RemInclude = nullptr;
    QAction *Action_XSLPage_AddVariable = nullptr;
    QAction *Action_XSLPage_EditVariable = nullptr;
    QAction *Action_XSLPage_RemVariable = nullptr;

private:
    // One of the six lists of include files and variables.
    struct ZEntryList
    {
        TOrvenaListView *List = nullptr;
        QStandardItemModel *Model = nullptr;
        QAction *Add = nullptr;
        QAction *Edit = nullptr;
        QAction *Remove = nullptr;
        bool Variables = false;
        int Level = glGallery;
        // The key of the gallery or object whose rows the list shows.
        QString Owner;
    };

    QWidget *BuildSheets();
    QWidget *BuildEntryBox(QWidget *sheet, ZEntryList &list, const char *boxName, const char *boxTitle);
    void ShowSheet(QTreeWidgetItem *node);
    void ShowGallerySheet();
    void ShowFolderSheet(const ZGalleryObject &object);
    void ShowPictureSheet(const ZGalleryObject &object);
    void ShowResourceSheet(const ZGalleryObject &object, int kind);
    void ShowXslPageSheet(const ZGalleryObject &object);
    void FillEntryList(ZEntryList &list, const QString &owner);
    void AppendEntryRow(ZEntryList &list, std::unique_ptr<ZDataRecord> row);
    void FillSources(const QString &objectKey);
    void AddEntry(ZEntryList &list);
    void EditEntry(ZEntryList &list);
    void RemoveEntry(ZEntryList &list);
    // The row's dialog; a saved row is read back into the list in place of the item shown.
    void RunEntryDialog(ZEntryList &list, std::unique_ptr<ZDataRecord> row, QStandardItem *shown);
    void UpdateListActions();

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
    std::array<ZEntryList, 6> FEntryLists;
};

// "Pflegen...": the dialog under the gallery's lock; a lock held elsewhere shows text 375.
void MaintainGallery(const QString &galleryKey);
