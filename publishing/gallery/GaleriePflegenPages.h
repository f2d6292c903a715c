#pragma once
// The sheets beside the gallery tree: each builds its components, fills them from the row of the
// selected node, and enables its lists' actions by its own rules. What their lists add, edit,
// move or remove is written to the catalogue at once, row by row. The dialog picks the sheet of
// the node and keeps the tree, its commands and the run.
#include <QGroupBox>
#include <QLabel>
#include <QString>
#include <QWidget>

#include <memory>

class QAction;
class QStackedWidget;
class QStandardItem;
class QStandardItemModel;
class TOrvenaListView;
class ZDataRecord;
class ZGallery;
class ZGalleryObject;
class ZPictureView;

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

// The include files or the variables of one owner (the gallery, a page or an XSL page) with
// their "Hinzufügen", "Bearbeiten" and "Entfernen".
class ZGalleryEntryBox : public QGroupBox
{
public:
    // The actions belong to the dialog, whose components they are. level: a ZGalleryEntryLevel.
    ZGalleryEntryBox(QWidget *dialog, QWidget *sheet, bool variables, int level, const QString &galleryKey, bool readOnly);

    // The rows of the owner, the key of the gallery or object, sorted by the first column.
    void Fill(const QString &owner);
    void UpdateActions() const;

    TOrvenaListView *List = nullptr;
    QStandardItemModel *Model = nullptr;
    QAction *Add = nullptr;
    QAction *Edit = nullptr;
    QAction *Remove = nullptr;

private:
    void AppendRow(std::unique_ptr<ZDataRecord> row);
    void AddEntry();
    void EditEntry();
    void RemoveEntry();
    // The row's dialog; a saved row is read back into the list in place of the item shown.
    void RunEntryDialog(std::unique_ptr<ZDataRecord> row, QStandardItem *shown);
    int Table() const;

    const QString FGalleryKey;
    const bool FReadOnly;
    const bool FVariables;
    const int FLevel;
    QString FOwner;
};

// "Sheet_Galerie_": the gallery's folders and style sheet (red when missing) and its entries.
class ZGalleryMainSheet : public QWidget
{
public:
    ZGalleryMainSheet(QWidget *dialog, QStackedWidget *sheets, const QString &galleryKey, bool readOnly);

    // gallery: none when its row is gone; the lists show the rows of its key all the same.
    void Load(const ZGallery *gallery);
    void UpdateActions() const;

    QLabel *Lbl_Galerie_Caption = nullptr;
    ZPathLabel *Lbl_OutputDir = nullptr;
    ZPathLabel *Lbl_ResourceDir = nullptr;
    ZPathLabel *Lbl_StyleSheet = nullptr;
    ZGalleryEntryBox *Includes = nullptr;
    ZGalleryEntryBox *Variables = nullptr;

private:
    const QString FGalleryKey;
};

// "Sheet_XSLFolder_": the base object or a gallery page, its stylesheets (red when missing), its
// picture sources (moved and removed in one transaction) and its entries.
class ZGalleryFolderSheet : public QWidget
{
public:
    ZGalleryFolderSheet(QWidget *dialog, QStackedWidget *sheets, const QString &galleryKey, bool readOnly);

    void Load(const ZGalleryObject &object);
    void UpdateActions() const;
    // "Hoch" (-1) and "Runter" (1) of the one selected picture source.
    void MovePictureSource(int step);
    void RemovePictureSources();

    QLabel *Lbl_Folder_Caption = nullptr;
    QLabel *Lbl_Folder_Directory = nullptr;
    ZPathLabel *Lbl_XSL_IndexFile = nullptr;
    ZPathLabel *Lbl_XSL_ImageFile = nullptr;
    QLabel *Lbl_PixPerPage = nullptr;
    TOrvenaListView *Lv_Bilder = nullptr;
    QAction *Action_PictureUp = nullptr;
    QAction *Action_PictureDown = nullptr;
    QAction *Action_RemPicture = nullptr;
    ZGalleryEntryBox *Includes = nullptr;
    ZGalleryEntryBox *Variables = nullptr;

private:
    void FillSources(const QString &objectKey);

    const bool FReadOnly;
    QStandardItemModel *FSources = nullptr;
};

// "Sheet_Image_": the preview of a picture.
class ZGalleryPictureSheet : public QWidget
{
public:
    explicit ZGalleryPictureSheet(QStackedWidget *sheets);

    void Load(const ZGalleryObject &object) const;

    ZPictureView *Image = nullptr;
};

// "Sheet_Resource_": a resource or HTML page, its file (red when missing) and its size, and the
// picture a resource holds.
class ZGalleryResourceSheet : public QWidget
{
public:
    explicit ZGalleryResourceSheet(QStackedWidget *sheets);

    // gallery: where a resource that is not outside lies; picture: whether a picture the file
    // holds is shown (resources, not HTML pages).
    void Load(const ZGalleryObject &object, ZGallery *gallery, bool picture) const;

    ZPathLabel *Lbl_Resource_FileName = nullptr;
    QLabel *Lbl_Resource_Size = nullptr;
    ZPictureView *Image_Resource = nullptr;
};

// "Sheet_XSLPage_": an XSL page, its file and template, and its entries.
class ZGalleryXslPageSheet : public QWidget
{
public:
    ZGalleryXslPageSheet(QWidget *dialog, QStackedWidget *sheets, const QString &galleryKey, bool readOnly);

    void Load(const ZGalleryObject &object);
    void UpdateActions() const;

    QLabel *Lbl_XSLPage_Caption = nullptr;
    QLabel *Lbl_XSLPage_FileName = nullptr;
    QLabel *Lbl_XSLPage_Template = nullptr;
    ZGalleryEntryBox *Includes = nullptr;
    ZGalleryEntryBox *Variables = nullptr;
};
