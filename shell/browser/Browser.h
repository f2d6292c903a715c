#pragma once
// The picture browser, a docked form of the main window: the pictures that the explorer, a
// search or another subsystem lists, as a thumbnail grid or as a detail list with configurable
// columns and sorting. Both views show one model and share one selection. The focused picture
// goes to the information panels 40 ms after the last selection change.
//
// Fill protocol: BeginFill(); AppendPicture(...) per picture; EndFill().
#include "window/Actions.h"

#include <QItemSelection>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVector>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QAction;
class QComboBox;
class QListView;
class QMimeData;
class QToolBar;
class QTreeView;
class ZFileListModel;
class QStackedWidget;
class QTimer;
class TOrvenaListView;
class ZBild;
class ZBrowserModel;
class ZThumbDelegate;
class QItemSelectionModel;
class QModelIndex;

// The browser's pictures stay owned by the browser rows and whoever else holds them (a panel,
// the viewer), so dropping a row never leaves them with a freed record.
using ZBildArray = std::vector<std::shared_ptr<ZBild>>;

// The drag of pictures out of the browser: the "ukey"s of the selected pictures, one a line,
// UTF-8.
inline constexpr const char *PictureKeysMimeType = "application/x-orvena-picture-keys";
QMimeData *CreatePictureKeysMimeData(const QStringList &keys);
// Empty when the data carries no picture keys.
QStringList PictureKeysFromMimeData(const QMimeData *data);

// The list's order: the three keys of BrowserSortOrder (sort texts by CompareUmlaut, each key
// with its direction), then film number and position ascending. Negative, 0 or positive.
int ComparePictures(const ZBild &a, const ZBild &b);

class TDlgBrowser : public QWidget
{
    Q_OBJECT
public:
    explicit TDlgBrowser(QWidget *parent = nullptr);
    ~TDlgBrowser() override;
    TDlgBrowser(const TDlgBrowser &) = delete;
    TDlgBrowser &operator=(const TDlgBrowser &) = delete;

    // Two pages, switched by code only: 0 the database pictures, 1 the file list.
    QStackedWidget *PageControl = nullptr;
    QWidget *Sheet_Orvena = nullptr;
    QWidget *Sheet_System = nullptr;
    // On page 0, one of the two is visible.
    QListView *ThumbViewer = nullptr;
    TOrvenaListView *ListViewer = nullptr;
    QTimer *ThumbViewerSelectTimer = nullptr;
    QTimer *ListViewerSelectTimer = nullptr;

    // ---- the file page (Browser_files.cpp) ----
    QToolBar *FileToolBar = nullptr;
    QComboBox *Cb_FileTypesEx = nullptr;
    QAction *ActionFilterDublets = nullptr;
    QAction *ActionRefresh = nullptr;
    QAction *ActionRotateJPGLossless = nullptr;
    QAction *ActionSelectAllImages = nullptr;
    QAction *ActionImportImages = nullptr;
    QAction *ActionShowEXIFData = nullptr;
    QTreeView *SystemListViewEx = nullptr;
    // The same files as thumbnails; it shares the list's selection. One of the two is shown.
    QListView *FileThumbViewer = nullptr;
    // What the file page asks of the import: the import dialog with the files (none: without
    // files) and the lossless rotation of JPEG files (true on OK). Installed at start; without
    // them the two actions stay disabled.
    std::function<void(const QStringList &files)> ImportFiles;
    std::function<bool(const QStringList &files)> RotateJpgLossless;
    // The system folder tree the file list is linked to; its focus counts as the list's for the
    // import.
    QPointer<QWidget> LinkedFolderTree;

    // Name and mask pairs separated by "|"; entry 0 is selected and the list refreshed.
    void SetFileTypeFilters(const QString &filter);
    // The folder the list shows; the list is read again.
    void SetFileFolder(const QString &folder);
    QString FileFolder() const { return FFileFolder; }
    // Empties the list and reads the folder again (hourglass), then updates the actions.
    void RefreshFiles();
    // Empty and forgets its folder (the program ends).
    void ClearFiles();
    int FileCount() const;
    // Full paths of the selected entries in list order.
    QStringList SelectedFiles() const;
    // After the import took the file: gone with the duplicate filter on or when the file is no
    // longer there (moved), else deselected.
    void UpdateImportedFile(const QString &path);
    // After the file changed: its values are read again and the panels shown it again.
    void RefreshFile(const QString &path);
    // The file page's own actions follow the main window's states.
    void ApplyBrowserActionStates(const ZBrowserActionStates &states);
    ZFileListModel *FileModel() const { return FFileModel; }
    // The file page's view: thumbnails or the report with its columns.
    void ShowFileThumbnails(bool thumbnails);
    bool FileThumbnailsShown() const;
    void ActionRotateJPGLosslessExecute();
    void ActionSelectAllImagesExecute();
    void ActionImportImagesExecute();

    // ---- fill protocol ----
    // Begins the bulk update and clears the browser.
    void BeginFill();
    // Takes the picture over; beyond Browser\MaxPictures it is dropped silently.
    void AppendPicture(std::unique_ptr<ZBild> picture);
    // Sorts, selects and focuses the first row, updates the actions, shows the first picture.
    void EndFill();
    // Empties the list, resets the information panels, disables slide show and list export.
    void ClearPictures();

    // ---- queries and updates ----
    int PictureCount() const;
    // How often the list was emptied (every fill empties it first).
    int FillCount() const { return FFillCount; }
    int SelectedCount() const;
    // The selected pictures in list order; they stay shared with the rows.
    ZBildArray GetSelectedRecords() const;
    // The picture when exactly one is selected, else none.
    std::shared_ptr<ZBild> GetSelectedPicture() const;
    // The picture of a row (list order), none outside.
    std::shared_ptr<ZBild> Picture(int row) const;
    // Every row with the picture's key takes the record's field values; its thumbnail is read
    // again. The caller keeps its record.
    void RefreshPicture(const ZBild &picture);
    // Drops every row with the picture's key. The caller keeps its record.
    void RemovePictures(const ZBild &picture);
    // Makes the first row with the picture's key the only selected and focused one, scrolls it
    // to view and hands it to the panels.
    void FocusPicture(const ZBild &picture);
    void ShowFirstPicture();
    void SelectAll();
    // The active page's view: on the file page its file list switches.
    void ShowDetailView();
    void ShowThumbnailView();
    bool ThumbnailViewVisible() const;

    int ActivePage() const;
    // 0 or 1; any other page is an internal error.
    void SetActivePage(int page);
    // The status text of the page shown: its picture count, or the count of the files listed.
    void ShowPageCount();

    // ---- thumbnails ----
    // The picture area of a cell: customising keys 10008 (width) and 10007 (height), 120 x 120
    // without a database. The size dialog sets them directly, then calls ResetThumbSize.
    int ThumbWidth = 120;
    int ThumbHeight = 120;
    // The size dialog's option to enlarge small pictures to the area.
    bool EnlargeThumbs = false;
    // Reads the picture area from the customising (when a database is open) and sets the cell
    // size from it.
    void ResetThumbSize();
    // Lays the grid out again after ThumbWidth, ThumbHeight or EnlargeThumbs were set.
    void ApplyThumbSize();
    // 7 + width + 7 by 7 + height + 5 + 16 + 5.
    QSize CellSize() const;
    // The thumbnail of a row from the cache, read from the store on a miss; none for a row
    // outside the list. Valid until the cache drops the entry: draw at once.
    const class ZBitmap *RowThumbnail(int row) const;

    // When a database closes.
    void ResetBrowser();
    // The picture list and the file list draw grid lines exactly when on.
    void SetGridLines(bool on);

    // ---- columns and sorting ----
    void BuildColumns();
    void LoadColumns();
    void SaveColumns();
    void ApplySort();
    // BrowserColumns from the columns as they are now shown (order, width).
    void StoreColumnLayout();
    // What a click on the header of a column does (left button, no modifier).
    void HeaderClicked(int logicalColumn);

    // For the main window's action states.
    ZBrowserState BrowserState() const;

    ZBrowserModel *Model() const { return FModel; }
    QItemSelectionModel *Selection() const { return FSelection; }

signals:
    // A row's picture was handed to the panels.
    void PictureHandedOver(const std::shared_ptr<ZBild> &picture);
    // A double click in either view, after the main window's full-screen command.
    void FullScreenRequested();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void CreateFilePage();
    void FileTypeChanged(int index);
    void FileSelectionChanged();
    void FileActivated(const QModelIndex &index);
    void FilesListed();

    void HandToPanels(const std::shared_ptr<ZBild> &picture);
    void UpdateMainActions();
    void EnableListActions(bool enabled);
    void ResetPanels();
    void ThumbViewerSelectTimerTimer();
    void ListViewerSelectTimerTimer();
    void OnSelectionChanged(const QItemSelection &selected);
    void OnCurrentChanged(const QModelIndex &current);
    void EscapePressed();
    void DoubleClicked();
    void StartThumbDrag();
    void FocusVisibleView();
    void FocusView(QWidget *view);
    void ScrollThumbToTop(int row);
    void ShowSortIndicator();
    // Distinct, ascending.
    QVector<int> SelectedRows() const;

    ZBrowserModel *FModel = nullptr;
    ZThumbDelegate *FDelegate = nullptr;
    QItemSelectionModel *FSelection = nullptr;
    // Set while the browser itself moves the selection: what it does then hands over itself.
    bool FSyncing = false;
    bool FThumbViewActive = true;
    bool FBuildingColumns = false;
    int FThumbSelectedRow = -1;
    // Browser\MaxPictures while a fill runs.
    std::optional<int> FFillLimit;
    int FFillCount = 0;
    // Drag out of the thumbnail grid.
    QPoint FMouseDownPoint{kNoPoint, kNoPoint};
    bool FMouseDownOnSelected = false;
    bool FDoubleClicked = false;
    ZFileListModel *FFileModel = nullptr;
    QString FFileFolder;
    // Parallel to the combo's entries, each mask ending in ";".
    QStringList FFileMasks;
    QString FFileMask;
    bool FImportAllowed = false;
    bool FRotateAllowed = false;
    static constexpr int kNoPoint = 2147483647;
};

// The browser while the main window lives (created into its browser panel); none before.
extern TDlgBrowser *DlgBrowser;
