#pragma once
// The EXIF browser: the EXIF and IPTC data of any file on the disk, chosen in a tree of folders
// and files, without importing it; a tag's name or value can go to the clipboard.
#include "OrvenaBaseDialog.h"

#include <QStringList>

class QAction;
class QFileSystemModel;
class QLabel;
class QModelIndex;
class QStandardItemModel;
class QStatusBar;
class QTreeView;
class TOrvenaListView;

class TDlgViewEXIFData : public TDlgOrvena
{
    Q_OBJECT
public:
    explicit TDlgViewEXIFData(QWidget *parent = nullptr);

    QTreeView *VShellTree;
    TOrvenaListView *ExifList;
    TOrvenaListView *IptcList;
    QStatusBar *StatusBar;
    QLabel *StatusPanel0;
    QAction *Action_CopyTag;
    QAction *Action_CopyValue;
    QAction *Action_Close;

    // What choosing the tree item of the path does: a file fills both lists, a folder leaves
    // them and only clears the status panel.
    void ShowPath(const QString &path);
    // Opens the tree at the folder and makes it the current item.
    void SelectFolder(const QString &folder);
    QString CurrentPath() const;

    void Action_CopyTagExecute();
    void Action_CopyValueExecute();

    // Saves the window position and the folder of the current tree item, whichever way it closes.
    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void FillList(TOrvenaListView *view, QStandardItemModel *model, const QStringList &entries);
    void CopyColumn(int column);

    QFileSystemModel *FFiles;
    QStandardItemModel *FExifModel;
    QStandardItemModel *FIptcModel;
    bool FShown = false;
};

// The browser, modal, starting at the folder it was last closed in.
void ExecuteExifBrowser();
