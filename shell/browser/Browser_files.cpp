// The browser's file page: the files of the folder chosen in the system folder panel, with the
// type filter, the filter of files already catalogued, the EXIF columns, and what is done from
// there (view, rotate, import).
#include "browser/Browser.h"
#include "browser/BrowserThumbs.h"

#include "browser/FileListModel.h"
#include "GloVar.h"
#include "Language.h"
#include "window/Main.h"
#include "MessageBoxes.h"
#include "Prompter.h"
#include "Tools.h"
#include "WaitCursor.h"
#include "database/Customising.h"
#include "database/DataBase.h"
#include "imaging/FormatRegistry.h"

#include <QAction>
#include <QComboBox>
#include <QDesktopServices>
#include <QFileInfo>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QListView>
#include <QStackedWidget>
#include <QToolBar>
#include <QTreeView>
#include <QUrl>
#include <QVBoxLayout>

#include <set>

namespace {

// CountLangText picks between this id and the next one for the file count shown in the status bar.
constexpr int kFilesListedText = 7;
constexpr int kOneFileListedText = 8523;
constexpr int kNoJpegSelectedText = 638;
// Looked up in Customising while the duplicate filter is on; otherwise the filter keeps its
// default CrcKiB.
constexpr int kCrcKiBKey = 10012;
// Compared with ActivePage(): the page count and the automatic re-listing below depend on it.
constexpr int kFilePage = 1;

// Indexed by the model's column number, so it needs at least ZFileListModel::ColumnCount entries;
// a new model column needs a width here too.
constexpr int kFileColumnWidths[] = {200, 70, 100, 120, 120, 70, 70, 70};
constexpr int kFileThumbSize = 120;

// The parent owns the action. The text is read as UTF-8, the object name as Latin-1.
QAction *NewAction(QObject *parent, const char *name, const char *text, bool checkable = false)
{
    auto *action = new QAction(QString::fromUtf8(text), parent);
    action->setObjectName(QLatin1String(name));
    action->setCheckable(checkable);
    return action;
}

// A path for which no format is found counts as not JPEG.
bool IsJpegFile(const QString &path)
{
    const ZImageFormat *format = FindFormatByExtension(path);
    return format && format->FileType == kFileTypeJpeg;
}

} // namespace

// Builds the page once: toolbar, file model, then two views on that one model. The detail list is
// visible at first and the thumbnail view hidden; ShowFileThumbnails swaps them. Both share one
// selection model, so code that reads or changes the selection can go through SystemListViewEx
// whichever view is on screen.
void TDlgBrowser::CreateFilePage()
{
    FileToolBar = new QToolBar(Sheet_System);
    FileToolBar->setObjectName(QStringLiteral("FileToolBar"));
    FileToolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    Cb_FileTypesEx = new QComboBox(FileToolBar);
    Cb_FileTypesEx->setObjectName(QStringLiteral("Cb_FileTypesEx"));
    Cb_FileTypesEx->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    Cb_FileTypesEx->setMinimumContentsLength(16);
    Cb_FileTypesEx->setToolTip(QStringLiteral("Filter"));
    ActionFilterDublets = NewAction(this, "ActionFilterDublets", "Dubletten filtern", true);
    ActionRefresh = NewAction(this, "ActionRefresh", "Aktualisieren");
    ActionRotateJPGLossless = NewAction(this, "ActionRotateJPGLossless", "Drehen");
    ActionSelectAllImages = NewAction(this, "ActionSelectAllImages", "Alle markieren");
    ActionImportImages = NewAction(this, "ActionImportImages", "Importieren");
    ActionShowEXIFData = NewAction(this, "ActionShowEXIFData", "Exif-Daten anzeigen", true);
    FileToolBar->addWidget(Cb_FileTypesEx);
    FileToolBar->addSeparator();
    for (QAction *action : {ActionFilterDublets, ActionRefresh, ActionRotateJPGLossless, ActionSelectAllImages,
                            ActionImportImages, ActionShowEXIFData})
        FileToolBar->addAction(action);
    // Stays off until ApplyBrowserActionStates allows it.
    ActionFilterDublets->setEnabled(false);

    FFileModel = new ZFileListModel(this);
    SystemListViewEx = new QTreeView(Sheet_System);
    SystemListViewEx->setObjectName(QStringLiteral("SystemListViewEx"));
    SystemListViewEx->setRootIsDecorated(false);
    SystemListViewEx->setItemsExpandable(false);
    // Equal rows let the view lay out thousands of entries without asking each for its size,
    // so only the rows on screen read their EXIF values.
    SystemListViewEx->setUniformRowHeights(true);
    SystemListViewEx->setSelectionMode(QAbstractItemView::ExtendedSelection);
    SystemListViewEx->setSelectionBehavior(QAbstractItemView::SelectRows);
    SystemListViewEx->setAcceptDrops(false);
    SystemListViewEx->setModel(FFileModel);
    SystemListViewEx->setItemDelegate(new ZGridLineDelegate(SystemListViewEx));
    SystemListViewEx->setSortingEnabled(true);
    // Switching sorting on sorts by the header's current section at once. Section -1 takes that
    // back: no sort indicator is shown and files keep the order they were listed in until the user
    // clicks a header.
    SystemListViewEx->sortByColumn(-1, Qt::AscendingOrder);
    SystemListViewEx->header()->setStretchLastSection(false);
    for (int column = 0; column < ZFileListModel::ColumnCount; ++column)
        SystemListViewEx->header()->resizeSection(column, kFileColumnWidths[column]);

    FileThumbViewer = new QListView(Sheet_System);
    FileThumbViewer->setObjectName(QStringLiteral("FileThumbViewer"));
    FileThumbViewer->setViewMode(QListView::IconMode);
    FileThumbViewer->setMovement(QListView::Static);
    FileThumbViewer->setResizeMode(QListView::Adjust);
    FileThumbViewer->setUniformItemSizes(true);
    FileThumbViewer->setWordWrap(false);
    FileThumbViewer->setTextElideMode(Qt::ElideMiddle);
    FileThumbViewer->setIconSize(QSize(kFileThumbSize, kFileThumbSize));
    // The cell leaves 24 pixels beside the picture (120 + 24 = 144 wide) and two text lines'
    // height below it for the name.
    FileThumbViewer->setGridSize(QSize(kFileThumbSize + 24, kFileThumbSize + 2 * fontMetrics().height()));
    FileThumbViewer->setSelectionMode(QAbstractItemView::ExtendedSelection);
    FileThumbViewer->setSelectionBehavior(QAbstractItemView::SelectRows);
    FileThumbViewer->setAcceptDrops(false);
    FileThumbViewer->setModel(FFileModel);
    // Must come after setModel, which gives the view a selection model of its own, and both views
    // must show the same model for the sharing to work.
    FileThumbViewer->setSelectionModel(SystemListViewEx->selectionModel());
    FileThumbViewer->hide();

    auto *layout = new QVBoxLayout(Sheet_System);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(FileToolBar);
    layout->addWidget(SystemListViewEx);
    layout->addWidget(FileThumbViewer);

    // The activated signal comes from the user's choice alone, not from setCurrentIndex, so
    // FileTypeChanged can set the box without calling itself again. Choosing the entry already
    // current also lists the folder anew.
    connect(Cb_FileTypesEx, &QComboBox::activated, this, &TDlgBrowser::FileTypeChanged);
    // The two checkable actions need no slot of their own, since RefreshFiles reads their checked
    // state. The triggered signal is not sent by setChecked, so code that sets the state must
    // refresh by itself.
    connect(ActionFilterDublets, &QAction::triggered, this, &TDlgBrowser::RefreshFiles);
    connect(ActionShowEXIFData, &QAction::triggered, this, &TDlgBrowser::RefreshFiles);
    connect(ActionRefresh, &QAction::triggered, this, &TDlgBrowser::RefreshFiles);
    connect(ActionRotateJPGLossless, &QAction::triggered, this, &TDlgBrowser::ActionRotateJPGLosslessExecute);
    connect(ActionSelectAllImages, &QAction::triggered, this, &TDlgBrowser::ActionSelectAllImagesExecute);
    connect(ActionImportImages, &QAction::triggered, this, &TDlgBrowser::ActionImportImagesExecute);
    // One connection serves both views because they share this selection model.
    connect(SystemListViewEx->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &TDlgBrowser::FileSelectionChanged);
    connect(SystemListViewEx, &QAbstractItemView::activated, this, &TDlgBrowser::FileActivated);
    connect(FileThumbViewer, &QAbstractItemView::activated, this, &TDlgBrowser::FileActivated);
}

void TDlgBrowser::ShowFileThumbnails(bool thumbnails)
{
    const ZWaitCursor busy;
    // Only the thumbnail view makes the model read pictures; the report stays as cheap as before.
    FFileModel->SetThumbnailSize(thumbnails ? kFileThumbSize : 0);
    QAbstractItemView *shown = thumbnails ? static_cast<QAbstractItemView *>(FileThumbViewer) : SystemListViewEx;
    QAbstractItemView *hidden = thumbnails ? static_cast<QAbstractItemView *>(SystemListViewEx) : FileThumbViewer;
    // Asked before hiding, because a widget loses the focus when it is hidden and the answer would
    // then be false.
    const bool focused = hidden->hasFocus();
    hidden->hide();
    shown->show();
    if (focused)
        shown->setFocus();
    // The current row is common to both views, so the view coming up scrolls to the place where
    // the user was.
    const QModelIndex current = SystemListViewEx->selectionModel()->currentIndex();
    if (current.isValid())
        shown->scrollTo(FFileModel->index(current.row(), 0));
    UpdateMainActions();
}

bool TDlgBrowser::FileThumbnailsShown() const
{
    // The model's thumbnail size doubles as the flag for the view shown, so there is no second
    // state to keep in step.
    return FFileModel->ThumbnailSize() > 0;
}

// The filter is a flat list of name and mask pairs divided by "|". For example
// "All|*.*|JPEG|*.jpg;*.jpeg" gives the entries "All" and "JPEG" with the masks "*.*;" and
// "*.jpg;*.jpeg;". A last name without a mask is dropped, and an empty text gives no pair, so
// nothing is listed anew.
void TDlgBrowser::SetFileTypeFilters(const QString &filter)
{
    Cb_FileTypesEx->clear();
    FFileMasks.clear();
    const QStringList parts = filter.split(QLatin1Char('|'));
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        Cb_FileTypesEx->addItem(parts[i]);
        // Masks are kept at the same index as their box entry; FileTypeChanged relies on that.
        FFileMasks.append(parts[i + 1] + QLatin1Char(';'));
    }
    // Filling the box sends no activated signal, so the first filter is applied by hand, which
    // also lists the folder.
    if (Cb_FileTypesEx->count() > 0)
        FileTypeChanged(0);
}

void TDlgBrowser::FileTypeChanged(int index)
{
    if (index < 0 || index >= FFileMasks.size())
        return;
    if (Cb_FileTypesEx->currentIndex() != index)
        Cb_FileTypesEx->setCurrentIndex(index);
    FFileMask = FFileMasks[index];
    RefreshFiles();
}

void TDlgBrowser::SetFileFolder(const QString &folder)
{
    // Choosing the folder already shown costs nothing. RefreshFiles is the way to read the same
    // folder again.
    if (folder == FFileFolder)
        return;
    const ZWaitCursor busy;
    FFileFolder = folder;
    RefreshFiles();
}

// The one way the list is filled: it gathers the filter from the toolbar, lists FFileFolder, hands
// the entries to the model and restores the sort order. Folder, type and toolbar changes all end
// here.
void TDlgBrowser::RefreshFiles()
{
    const ZWaitCursor busy;
    ZFileListFilter filter;
    // An empty box has index -1, which is passed on as 0.
    filter.FilterIndex = Cb_FileTypesEx->currentIndex() < 0 ? 0 : Cb_FileTypesEx->currentIndex();
    filter.Mask = FFileMask;
    // Without an open catalogue there is nothing to compare with, so the checked action has no
    // effect.
    filter.FilterDuplicates = ActionFilterDublets->isChecked() && DataBase;
    if (filter.FilterDuplicates && Customising)
        filter.CrcKiB = Customising->GetInteger(kCrcKiBKey);
    FFileModel->SetShowExif(ActionShowEXIFData->isChecked());
    // The old rows go before the listing starts. Should listing fail altogether, the page is empty
    // rather than showing files of the previous folder under the new one.
    FFileModel->Clear();
    QVector<ZFileListEntry> entries;
    try {
        entries = ListFolderFiles(FFileFolder, filter, DataBase);
    } catch (const std::exception &error) {
        // The catalogue's lookup failed: the folder is shown unfiltered rather than not at all.
        constexpr int kUnfilteredText = 9267;
        ShowLangLibraryError(kUnfilteredText, ErrorDetail(error));
        filter.FilterDuplicates = false;
        // Passing no database keeps the second attempt away from the lookup that just failed. It
        // stands outside the try block, so an error here reaches the caller.
        entries = ListFolderFiles(FFileFolder, filter, nullptr);
    }
    FFileModel->SetEntries(std::move(entries));
    // The header keeps its sort column from one listing to the next, so new entries are sorted to
    // match the indicator. With section -1 no sorting is done here.
    const int sortColumn = SystemListViewEx->header()->sortIndicatorSection();
    if (sortColumn >= 0 && sortColumn < ZFileListModel::ColumnCount)
        FFileModel->sort(sortColumn, SystemListViewEx->header()->sortIndicatorOrder());
    FilesListed();
}

// Forgetting the folder as well as the rows matters: SetFileFolder would otherwise take the same
// folder as already shown and leave the list empty.
void TDlgBrowser::ClearFiles()
{
    FFileFolder.clear();
    FFileModel->Clear();
}

void TDlgBrowser::FilesListed()
{
    // The listing may change while another page is in front, whose actions and count must then
    // stay as they are.
    if (ActivePage() != kFilePage)
        return;
    UpdateMainActions();
    ShowPageCount();
}

void TDlgBrowser::ShowPageCount()
{
    if (!MainForm)
        return;
    if (ActivePage() != kFilePage)
        MainForm->ShowPictureCount(FModel->Count());
    else if (FFileFolder.isEmpty())
        MainForm->SetStatus(0, QString());
    else
        MainForm->SetStatus(0, FormatLangText(CountLangText(FFileModel->Count(), kOneFileListedText, kFilesListedText),
                                             {static_cast<double>(FFileModel->Count())}));
}

int TDlgBrowser::FileCount() const
{
    return FFileModel->Count();
}

QStringList TDlgBrowser::SelectedFiles() const
{
    // The selection model returns rows in the order of its ranges, not of the list. The set sorts
    // them, so paths come out from top to bottom.
    std::set<int> rows;
    for (const QModelIndex &index : SystemListViewEx->selectionModel()->selectedRows())
        rows.insert(index.row());
    QStringList paths;
    for (int row : rows)
        paths.append(FFileModel->Entry(row).Path);
    return paths;
}

void TDlgBrowser::FileSelectionChanged()
{
    UpdateMainActions();
    if (!MainForm)
        return;
    const QStringList files = SelectedFiles();
    // The panels describe one file; with none or several selected they are emptied.
    if (files.size() == 1)
        MainForm->SetPanelsFile(files.first());
    else
        MainForm->ClearPanels();
}

void TDlgBrowser::FileActivated(const QModelIndex &index)
{
    if (!index.isValid())
        return;
    const QString path = FFileModel->Entry(index.row()).Path;
    // Known picture formats go to the main window's full-screen action, which gets no path from
    // here. Other files open in the program the desktop assigns to them. A picture never falls
    // through to the desktop, even when the action is not available.
    if (FindFormatByExtension(path)) {
        if (QAction *action = MainForm ? MainForm->Action(actViewFullscreen) : nullptr)
            action->trigger();
        return;
    }
    QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

// Updates one row after an import without reading the folder again. With the duplicate filter on,
// the file is now catalogued and its row goes; otherwise it stays and is just deselected, so the
// remaining selection shows what is still to be done.
void TDlgBrowser::UpdateImportedFile(const QString &path)
{
    const int row = FFileModel->RowOfPath(path);
    if (row < 0)
        return;
    // A moved file is gone from the folder the list shows.
    if (ActionFilterDublets->isChecked() || !QFileInfo::exists(path))
        FFileModel->RemoveRow(row);
    else
        SystemListViewEx->selectionModel()->select(FFileModel->index(row, 0),
                                                   QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
    UpdateMainActions();
}

void TDlgBrowser::RefreshFile(const QString &path)
{
    const int row = FFileModel->RowOfPath(path);
    if (row < 0)
        return;
    // The row's stored EXIF values no longer match the changed file and are dropped before the
    // panels read it again.
    FFileModel->ForgetExif(row);
    if (MainForm)
        MainForm->RefreshPanelsFile(path);
}

void TDlgBrowser::ApplyBrowserActionStates(const ZBrowserActionStates &states)
{
    ActionSelectAllImages->setEnabled(states.SelectAllEnabled);
    ActionRefresh->setEnabled(states.RefreshEnabled);
    FImportAllowed = states.ImportEnabled;
    FRotateAllowed = states.RotateLosslessEnabled;
    // Each of these two needs both the permission and a handler to call; the permission is kept in
    // a member apart from the handler.
    ActionImportImages->setEnabled(FImportAllowed && ImportFiles);
    ActionRotateJPGLossless->setEnabled(FRotateAllowed && RotateJpgLossless);
    ActionFilterDublets->setEnabled(states.DuplicateFilterEnabled);
    // The checked state is optional: without a value the user's setting stays. Since setChecked
    // sends no triggered signal, the listing is refreshed here, and just when the page is in
    // front.
    if (states.DuplicateFilterChecked && ActionFilterDublets->isChecked() != *states.DuplicateFilterChecked) {
        ActionFilterDublets->setChecked(*states.DuplicateFilterChecked);
        if (ActivePage() == kFilePage)
            RefreshFiles();
    }
}

void TDlgBrowser::ActionRotateJPGLosslessExecute()
{
    // A mixed selection is allowed: the JPEG files are passed on and the others left out. The
    // warning appears when none remain.
    QStringList jpegs;
    for (const QString &path : SelectedFiles())
        if (IsJpegFile(path))
            jpegs.append(path);
    if (jpegs.isEmpty()) {
        Prompter().message(ZMessageKind::Warning, GetLangText(kNoJpegSelectedText), mbCancel);
        return;
    }
    if (RotateJpgLossless)
        RotateJpgLossless(jpegs);
}

void TDlgBrowser::ActionSelectAllImagesExecute()
{
    // Works while the thumbnails are shown too, because the hidden list shares its selection with
    // them.
    SystemListViewEx->selectAll();
    UpdateMainActions();
}

void TDlgBrowser::ActionImportImagesExecute()
{
    if (!ImportFiles)
        return;
    // Drops the current row but, with NoUpdate, leaves the selected rows as they are for
    // SelectedFiles below.
    SystemListViewEx->selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    const bool focused = SystemListViewEx->hasFocus() || FileThumbViewer->hasFocus()
        || (LinkedFolderTree && LinkedFolderTree->hasFocus());
    // The selection counts as meant for the import when the focus is in a file view or the folder
    // tree and a folder is open. Otherwise the handler gets an empty list, the same as when
    // nothing is selected.
    if (!focused || FFileFolder.isEmpty()) {
        ImportFiles({});
        return;
    }
    ImportFiles(SelectedFiles());
}
