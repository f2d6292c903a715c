#pragma once
// The system folder panel, a docked form of the main window: the computer's folders as a tree.
// Folders that are volumes of the open catalogue are drawn bold, and blue when the volume's
// path is absolute. Its context menu imports a folder's pictures or makes the folder a new
// volume; the browser's file page lists the folder selected here.
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <map>
#include <memory>
#include <optional>

class QFileSystemModel;
class QMenu;
class QModelIndex;
class QTreeView;
class TDlgBrowser;
class ZSystemFolderModel;
class ZVolume;

// The mark of a folder that is a volume.
struct TSystemVolumeData
{
    QString ukey;
    bool AbsolutePath = false; // the volume's path type is 0
};

// What a node of the tree shows of its mark.
struct ZShellTreeData
{
    bool VolumeFolder = false;
    bool AbsolutePath = false;
};

class TDlgSystemExplorer : public QWidget
{
    Q_OBJECT
public:
    static constexpr int CmdImportFolder = 1000;
    static constexpr int CmdNewVolume = 1010;

    explicit TDlgSystemExplorer(QWidget *parent = nullptr);
    ~TDlgSystemExplorer() override;
    TDlgSystemExplorer(const TDlgSystemExplorer &) = delete;
    TDlgSystemExplorer &operator=(const TDlgSystemExplorer &) = delete;

    QTreeView *VShellTree = nullptr;

    // The tree starts inactive: reading the file system waits for the window's first show.
    void Activate();
    // Empties the tree and stops watching the file system.
    void Deactivate();
    bool Active() const;
    // The file list that shows the selected folder, and back (nullptr unlinks).
    void LinkFileList(TDlgBrowser *browser);
    // The import dialog with a list of files; installed at start. Without it the import
    // command stays greyed.
    std::function<void(const QStringList &files)> ImportFiles;

    // ---- volume marks ----
    // The marks of the volume; with updateTree the nodes already in the tree are repainted.
    void AddVolumeMark(const ZVolume &volume, bool updateTree);
    void ClearVolumeMarks();
    // The visible volumes of the open database (none without one).
    void LoadVolumeMarks();
    void ResetVolumeMarks();
    void ReloadVolumeMarks();
    // Moves the tree to the first marked folder of the volume (path order); none, no move.
    void ShowVolumeFolder(const QString &volumeKey);
    // The mark of a folder path (with or without trailing separator); none when unmarked.
    std::optional<ZShellTreeData> ShellTreeData(const QString &path) const;
    // The marked folders in path order.
    QStringList MarkedFolders() const;

    // ---- context menu ----
    // Puts the panel's two commands and a separator at the top of the folder's menu.
    void VShellTreeContextMenuShow(QMenu &menu, const QString &folder);
    // Ids below 1000 belong to the shell's own entries: false, not handled.
    bool VShellTreeContextMenuCmd(int command, const QString &folder);
    // The new volume of a folder: path type, base volume and path as the folder's place among
    // the visible volumes gives them.
    static void PrepareNewVolume(ZVolume &volume, const QString &folder);

    // The folder of the tree's current node; empty for none.
    QString SelectedFolder() const;
    // Expands the tree to the folder, selects it without taking the focus and collapses what
    // is not on the way.
    void BrowseShellTreeTo(const QString &folder);

protected:
    // The tree reads the file system from its first show on, not while the window is built.
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void VShellTreeEnter();
    void CurrentFolderChanged(const QModelIndex &current);
    void ShowContextMenu(const QPoint &position);
    void RepaintMarkedNodes();
    void RepaintNodes(const QModelIndex &parent, const QString &path, const QString &second);

    QFileSystemModel *FFileSystem = nullptr;
    ZSystemFolderModel *FModel = nullptr;
    QPointer<TDlgBrowser> FFileList;
    // Keyed by folder path with a trailing separator, compared as the platform does (case
    // matters); sorted, so a node finds its mark by binary search.
    std::map<QString, TSystemVolumeData> FMarks;
};

// The panel while the main window lives; none before.
extern TDlgSystemExplorer *DlgSystemExplorer;
