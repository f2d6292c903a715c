#pragma once
// The program's own choice of picture files (TDlgOpenDialog, "Bilder laden"): a folder tree,
// the picture files of the chosen folder by file type, and a preview of the one file chosen.
#include "OrvenaBaseDialog.h"

#include <QStringList>

class QAction;
class QCheckBox;
class QComboBox;
class QFileSystemModel;
class QLabel;
class QListWidget;
class QStatusBar;
class QTreeView;
class ZPictureView;
class ZVolume;

// The entries of the file-type box from a filter "description|masks|description|masks...": the
// description and the masks with ";" after them.
struct ZFileTypeEntry
{
    QString Description;
    QString Masks;
};
QList<ZFileTypeEntry> FileTypeEntries(const QString &filter);
// Whether the entry's masks take the file: "*" + its lower-case extension + ";" among them, or
// "*.*;".
bool MasksTakeFile(const QString &masks, const QString &fileName);

class TDlgOpenDialog : public TDlgOrvena
{
    Q_OBJECT
public:
    // root: the top of the folder tree; empty for the whole file system.
    TDlgOpenDialog(const QString &root, QWidget *parent = nullptr);

    QWidget *Panel_Links;
    QWidget *Panel_Tree;
    QComboBox *Cb_FileTypes;
    QTreeView *Tree;
    QListWidget *ListView;
    ZPictureView *ImageViewer;
    QCheckBox *Chk_Vorschaubilder;
    QStatusBar *StatusBar;
    QLabel *StatusCount_;
    QAction *Action_Open;
    QAction *Action_Cancel;
    QAction *Action_SelectAll_;

    // One entry per pair of the picture library's filter; the first is chosen.
    void FillFileTypes();
    // Moves the tree to the folder, expanding and selecting it; a folder outside the root
    // selects the root.
    void BrowseTo(const QString &folder);
    QString CurrentFolder() const;
    // Lists the chosen folder's files under the chosen file type.
    void ListFolder();
    QStringList ListedNames() const;
    // The selected files' full paths in the order they were selected.
    QStringList SelectedFiles() const { return FSelected; }

    void Action_OpenExecute();

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;

private:
    void SelectionChanged();
    void UpdatePreview();
    void HideOutsideRoot();

    QFileSystemModel *FModel;
    QString FRoot;
    QStringList FSelected;
    bool FShown = false;
};

// Shows the dialog from the start folder, inside the volume's folder when one is given; on
// "Öffnen" the list is replaced by the chosen files and the result is true. Without an open
// catalogue nothing is shown and the result is false.
bool ExecuteOpenPictures(QStringList &files, ZVolume *volume, const QString &startFolder);
// The same with the top of the tree given as a folder; empty for the whole file system.
bool ExecuteOpenPicturesIn(QStringList &files, const QString &root, const QString &startFolder);
