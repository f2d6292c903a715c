/*
 * Shows the listed pictures as a thumbnail grid or as a table; both views share one model and one
 * selection model, so order and selection carry over when the view changes. A listing arrives
 * through BeginFill, AppendPicture and EndFill, which sorts it and shows the first picture. A
 * selection made by the user waits on a short timer before HandToPanels passes the picture to the
 * main window and the signal's listeners. Code that changes the selection itself sets FSyncing to
 * mute the handlers, and where a picture is to be shown it hands it over directly. Columns and
 * sort keys live in BrowserColumns and BrowserSortOrder, which LoadColumns and SaveColumns
 * exchange with the settings.
 */
#include "browser/Browser.h"

#include "browser/BrowserModel.h"
#include "browser/BrowserThumbs.h"
#include "GloVar.h"
#include "window/Main.h"
#include "MessageBoxes.h"
#include "OrvenaBaseDialog.h"
#include "OrvenaListView.h"
#include "OrvenaLists.h"
#include "PrgConfig.h"
#include "browser/ThumbCache.h"
#include "Tools.h"
#include "WaitCursor.h"
#include "database/Customising.h"
#include "database/DataBase.h"
#include "entities/Bild.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDrag>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QListView>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <climits>
#include <cmath>
#include <set>

TDlgBrowser *DlgBrowser = nullptr;

namespace {

// A new current picture restarts the wait, so running through the list with an arrow key hands
// over the picture where the user stops and not each one passed.
constexpr int kSelectDelayMs = 40;
constexpr int kDragDistance = 5;
constexpr int kListImage = 150;
constexpr int kMinColumnWidth = 40;
constexpr int kMaxColumnWidth = 500;
constexpr int kThumbHeightKey = 10007;
constexpr int kThumbWidthKey = 10008;
constexpr int kDefaultThumbSize = 120;
const QString kColumnsForm = QStringLiteral("DlgBrowser");

// Type is the column number that ZBild::GetColumnValue understands; Width is in pixels for the
// designed font and is scaled in BuildColumns.
struct ZDefaultColumn
{
    int Type;
    int Width;
};
constexpr int kDesignedDigitWidth = 6;
constexpr ZDefaultColumn kDefaultColumns[] = {{3, 75}, {6, 250}, {7, 70}, {9, 75}, {10, 120}, {11, 80}, {12, 80}};

// Null without a main window, so callers have to test the result.
QAction *MainAction(ZAppAction command)
{
    return MainForm ? MainForm->Action(command) : nullptr;
}

} // namespace

// The keys travel as UTF-8 text, one per line; a key with a line break in it would come apart on
// reading. The object has no parent: the caller owns it until a QDrag takes it.
QMimeData *CreatePictureKeysMimeData(const QStringList &keys)
{
    auto *data = new QMimeData();
    data->setData(QString::fromLatin1(PictureKeysMimeType), keys.join(QLatin1Char('\n')).toUtf8());
    return data;
}

// Null data or another format gives an empty list. Skipping empty parts matters for an empty
// payload, which would otherwise read as one empty key.
QStringList PictureKeysFromMimeData(const QMimeData *data)
{
    if (!data || !data->hasFormat(QString::fromLatin1(PictureKeysMimeType)))
        return {};
    return QString::fromUtf8(data->data(QString::fromLatin1(PictureKeysMimeType))).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// The order of construction counts. The model comes before the selection model and the views, the
// delegate before ResetThumbSize, which sets its geometry, and the timers before the selection
// signals that start them.
TDlgBrowser::TDlgBrowser(QWidget *parent) : QWidget(parent)
{
    setObjectName(kColumnsForm);
    FModel = new ZBrowserModel(this);
    if (MainForm)
        FModel->SetListIcon(MainForm->Images.Icon(kListImage));
    FSelection = new QItemSelectionModel(FModel, this);

    PageControl = new QStackedWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    Sheet_Orvena = new QWidget(PageControl);
    Sheet_Orvena->setObjectName(QStringLiteral("Sheet_Orvena"));
    Sheet_System = new QWidget(PageControl);
    Sheet_System->setObjectName(QStringLiteral("Sheet_System"));
    PageControl->addWidget(Sheet_Orvena);
    PageControl->addWidget(Sheet_System);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(PageControl);

    ThumbViewer = new QListView(Sheet_Orvena);
    ThumbViewer->setObjectName(QStringLiteral("ThumbViewer"));
    ThumbViewer->setViewMode(QListView::IconMode);
    ThumbViewer->setMovement(QListView::Static);
    ThumbViewer->setResizeMode(QListView::Adjust);
    ThumbViewer->setWrapping(true);
    ThumbViewer->setFlow(QListView::LeftToRight);
    ThumbViewer->setUniformItemSizes(true);
    ThumbViewer->setSpacing(5);
    ThumbViewer->setSelectionMode(QAbstractItemView::ExtendedSelection);
    ThumbViewer->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Enabled so that a press on one of several selected thumbnails keeps the others for the
    // drag; the drag itself starts from the event filter below.
    ThumbViewer->setDragEnabled(true);
    ThumbViewer->setDragDropMode(QAbstractItemView::DragOnly);
    ThumbViewer->setModel(FModel);
    // Has to follow setModel, which gives the view a fresh selection model of its own. With the
    // shared one in both views a row selected in the grid is selected in the table too.
    ThumbViewer->setSelectionModel(FSelection);
    FDelegate = new ZThumbDelegate(FModel, [this](int row) { return RowThumbnail(row); }, ThumbViewer);
    ThumbViewer->setItemDelegate(FDelegate);
    ThumbViewer->installEventFilter(this);
    ThumbViewer->viewport()->installEventFilter(this);

    ListViewer = new TOrvenaListView(Sheet_Orvena);
    ListViewer->setObjectName(QStringLiteral("ListViewer"));
    ListViewer->setSelectionMode(QAbstractItemView::ExtendedSelection);
    ListViewer->setDragEnabled(true);
    ListViewer->setDragDropMode(QAbstractItemView::DragOnly);
    // The view must not sort by itself: a header click goes to HeaderClicked, which records the
    // order in BrowserSortOrder and sorts the shared model for both views.
    ListViewer->setSortingEnabled(false);
    ListViewer->setModel(FModel);
    ListViewer->setSelectionModel(FSelection);
    ListViewer->setItemDelegate(new ZGridLineDelegate(ListViewer));
    QHeaderView *header = ListViewer->header();
    header->setSectionsMovable(true);
    header->setSectionsClickable(true);
    header->setSortIndicatorShown(true);
    header->setSortIndicator(-1, Qt::AscendingOrder);
    header->setStretchLastSection(false);
    header->setMinimumSectionSize(kMinColumnWidth);
    header->setMaximumSectionSize(kMaxColumnWidth);
    // Stays hidden until BuildColumns runs with a database open.
    header->setVisible(false);
    // A click with Shift, Ctrl or another modifier held leaves the order as it is.
    connect(header, &QHeaderView::sectionClicked, this, [this](int section) {
        if (QGuiApplication::keyboardModifiers() == Qt::NoModifier)
            HeaderClicked(section);
    });
    // A column dragged by the user is stored at once; the moves BuildColumns makes itself are left
    // out.
    connect(header, &QHeaderView::sectionMoved, this, [this] {
        if (!FBuildingColumns)
            StoreColumnLayout();
    });
    ListViewer->installEventFilter(this);
    ListViewer->viewport()->installEventFilter(this);

    auto *sheetLayout = new QVBoxLayout(Sheet_Orvena);
    sheetLayout->setContentsMargins(0, 0, 0, 0);
    sheetLayout->addWidget(ThumbViewer);
    sheetLayout->addWidget(ListViewer);

    ThumbViewerSelectTimer = new QTimer(this);
    ThumbViewerSelectTimer->setObjectName(QStringLiteral("ThumbViewerSelectTimer"));
    ThumbViewerSelectTimer->setSingleShot(true);
    ThumbViewerSelectTimer->setInterval(kSelectDelayMs);
    connect(ThumbViewerSelectTimer, &QTimer::timeout, this, &TDlgBrowser::ThumbViewerSelectTimerTimer);
    ListViewerSelectTimer = new QTimer(this);
    ListViewerSelectTimer->setObjectName(QStringLiteral("ListViewerSelectTimer"));
    ListViewerSelectTimer->setSingleShot(true);
    ListViewerSelectTimer->setInterval(kSelectDelayMs);
    connect(ListViewerSelectTimer, &QTimer::timeout, this, &TDlgBrowser::ListViewerSelectTimerTimer);

    connect(FSelection, &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &current) { OnCurrentChanged(current); });
    connect(FSelection, &QItemSelectionModel::selectionChanged, this,
            [this](const QItemSelection &selected) { OnSelectionChanged(selected); });

    ResetThumbSize();
    // The designed view until a page applies its setting.
    FThumbViewActive = !(Config && Config->GetBrowserViewStyle() == 3);
    // Just one of the two views is visible at a time, always matching FThumbViewActive.
    ThumbViewer->setVisible(FThumbViewActive);
    ListViewer->setVisible(!FThumbViewActive);
    // Comes before SetGridLines, which reaches into the file page's list view as well.
    CreateFilePage();
    SetGridLines(Config && Config->GetGridLines());
    TranslateForm(this);
}

void TDlgBrowser::SetGridLines(bool on)
{
    for (QAbstractItemView *view : {static_cast<QAbstractItemView *>(ListViewer), static_cast<QAbstractItemView *>(SystemListViewEx)})
        if (auto *delegate = qobject_cast<ZGridLineDelegate *>(view->itemDelegate())) {
            delegate->SetGridLines(on);
            view->viewport()->update();
        }
}

// The global is cleared only while it still points here, so that a newer browser registered in it
// is not lost. Widgets, model and timers are children and go with the object.
TDlgBrowser::~TDlgBrowser()
{
    if (DlgBrowser == this)
        DlgBrowser = nullptr;
}

// ---- fill protocol ----

void TDlgBrowser::BeginFill()
{
    // The reset opens before the old list is cleared and closes in EndFill, so both fall into one
    // model reset. Each BeginFill therefore needs its EndFill.
    FModel->BeginReset();
    ClearPictures();
    // Read once per fill: the setting lives in the registry store, which looks at its file on
    // every read, and a listing appends thousands of pictures.
    FFillLimit = Config ? Config->GetMaxPictures() : INT_MAX;
}

// Takes the record over. With a limit of 1000, the 1001st picture and those after it are dropped
// without a message, and the caller learns of it by PictureCount alone.
void TDlgBrowser::AppendPicture(std::unique_ptr<ZBild> picture)
{
    if (!picture)
        return;
    // Outside a fill there is no remembered limit and the setting is read for the one call.
    const int limit = FFillLimit ? *FFillLimit : (Config ? Config->GetMaxPictures() : INT_MAX);
    if (FModel->Count() >= limit)
        return; // the record goes with the unique pointer
    FModel->Append(std::shared_ptr<ZBild>(std::move(picture)));
    // The first picture brings back the commands that ClearPictures switched off.
    if (FModel->Count() == 1)
        EnableListActions(true);
}

void TDlgBrowser::EndFill()
{
    // Forgets the limit, so that a changed setting counts from the next fill on.
    FFillLimit.reset();
    FModel->EndReset();
    if (FModel->Count() > 0) {
        ApplySort();
        // Muted because ShowFirstPicture below selects again and hands the picture over; without
        // this a timer would start for a picture that is handed over anyway.
        FSyncing = true;
        SelectTreeNode(ListViewer, FModel->index(0, 0));
        FSyncing = false;
    }
    UpdateMainActions();
    FocusVisibleView();
    ShowFirstPicture();
}

// Drops the list together with what still refers to it. A timer left running would look up its row
// in the next list and hand over the wrong picture, so both are stopped and the remembered row is
// reset before the model is cleared.
void TDlgBrowser::ClearPictures()
{
    ++FFillCount;
    ThumbViewerSelectTimer->stop();
    ListViewerSelectTimer->stop();
    FThumbSelectedRow = -1;
    FSyncing = true;
    FModel->Clear();
    FSelection->clear();
    FSyncing = false;
    FModel->ForgetThumbColors();
    // The panels would otherwise go on showing a picture that is no longer listed.
    ResetPanels();
    EnableListActions(false);
}

// ---- queries and updates ----

int TDlgBrowser::PictureCount() const
{
    return FModel->Count();
}

// Ascending and without duplicates, whatever the order of the selection's ranges: the ranges 4 to
// 5 and 1 to 2 give 1, 2, 4, 5. Callers rely on the first entry being the topmost selected row.
QVector<int> TDlgBrowser::SelectedRows() const
{
    std::set<int> rows;
    for (const QItemSelectionRange &range : FSelection->selection())
        for (int row = range.top(); row <= range.bottom(); ++row)
            rows.insert(row);
    return QVector<int>(rows.begin(), rows.end());
}

int TDlgBrowser::SelectedCount() const
{
    if (FModel->Count() == 0)
        return 0;
    return static_cast<int>(SelectedRows().size());
}

ZBildArray TDlgBrowser::GetSelectedRecords() const
{
    ZBildArray pictures;
    for (int row : SelectedRows())
        pictures.push_back(FModel->Picture(row));
    return pictures;
}

// Null when nothing or more than one picture is selected.
std::shared_ptr<ZBild> TDlgBrowser::GetSelectedPicture() const
{
    const QVector<int> rows = SelectedRows();
    return rows.size() == 1 ? FModel->Picture(rows.first()) : nullptr;
}

std::shared_ptr<ZBild> TDlgBrowser::Picture(int row) const
{
    return FModel->Picture(row);
}

// Brings the listed rows, the cached thumbnail and the panels up to date after a picture was
// changed. A picture can stand in several rows, so they are found by key. One that is not listed
// changes nothing, not even its cached thumbnail.
void TDlgBrowser::RefreshPicture(const ZBild &picture)
{
    const QVector<int> rows = FModel->RowsWithKey(picture.Ukey());
    if (rows.isEmpty())
        return;
    for (int row : rows) {
        // The caller may pass the row's own record, which needs no copying; other rows hold
        // separate objects with the old texts.
        ZBild &listed = *FModel->Row(row).Picture;
        if (&listed != &picture)
            listed.CopyFieldTexts(picture);
    }
    const QString key = picture.Ukey();
    // RowThumbnail answers from the cache first, so without the removal it would return the old
    // image.
    if (ThumbnailCache)
        ThumbnailCache->RemoveEntry(key);
    // Read again at once, whichever view is shown, so that the next paint finds the new one.
    (void)RowThumbnail(rows.first());
    for (int row : rows)
        FModel->RowChanged(row);
    // The panels show the stored preview and the fields of the picture they were given: a
    // turn or a new clipping would stay unseen there until another picture is selected.
    if (MainForm && MainForm->PanelPicture && MainForm->PanelPicture->Ukey() == key)
        HandToPanels(FModel->Picture(rows.first()));
}

void TDlgBrowser::RemovePictures(const ZBild &picture)
{
    // The caller's record may be one of the rows' own: take the key before any row goes.
    const QString key = picture.Ukey();
    const QVector<int> rows = FModel->RowsWithKey(key);
    FSyncing = true;
    // From the last row to the first, because a removal shifts the rows below it: with rows 2 and
    // 5, taking 2 first would move the other to 4. This relies on RowsWithKey giving ascending
    // rows.
    for (auto row = rows.crbegin(); row != rows.crend(); ++row)
        FModel->RemoveRow(*row);
    FSyncing = false;
    if (!rows.isEmpty() && MainForm)
        MainForm->ShowPictureCount(FModel->Count());
    // An empty list clears the panels. When the removed rows were the whole selection, the first
    // picture is shown instead; a selection that survives is left alone.
    if (FModel->Count() == 0) {
        ResetPanels();
        UpdateMainActions();
    } else if (!FSelection->hasSelection()) {
        ShowFirstPicture();
    }
}

// Selects the picture in both views and hands it over without the timer's wait. An unknown key
// leaves no selection and both views at the top, while the panels keep what they show.
void TDlgBrowser::FocusPicture(const ZBild &picture)
{
    const QString key = picture.Ukey();
    FSyncing = true;
    FSelection->clear();
    FSelection->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    ListViewer->scrollToTop();
    ThumbViewer->scrollToTop();
    std::shared_ptr<ZBild> found;
    if (const int row = FModel->FirstRowWithKey(key); row >= 0) {
        const QModelIndex index = FModel->index(row, 0);
        SelectTreeNode(ListViewer, index);
        ListViewer->scrollTo(index);
        ScrollThumbToTop(row);
        found = FModel->Picture(row);
    }
    FSyncing = false;
    // The handlers were muted during the selection, so no timer will bring the picture to the
    // panels. The shared pointer keeps it alive during the hand-over.
    if (found) {
        HandToPanels(found);
        UpdateMainActions();
    }
}

void TDlgBrowser::ShowFirstPicture()
{
    if (const std::shared_ptr<ZBild> first = FModel->Picture(0))
        FocusPicture(*first);
}

void TDlgBrowser::SelectAll()
{
    if (FModel->Count() == 0)
        return;
    // Whole rows, from the first column to the last. The flag adds to the selection and leaves the
    // current picture as it is.
    FSelection->select(QItemSelection(FModel->index(0, 0), FModel->index(FModel->Count() - 1, FModel->columnCount() - 1)),
                       QItemSelectionModel::Select);
}

void TDlgBrowser::ShowDetailView()
{
    if (ActivePage() == 1) {
        ShowFileThumbnails(false);
        return;
    }
    FThumbViewActive = false;
    // A hand-over still waiting from the grid is dropped with the switch.
    ThumbViewerSelectTimer->stop();
    ThumbViewer->hide();
    ListViewer->show();
    // After show, because FocusView passes over a view that is not visible.
    FocusView(ListViewer);
    const QVector<int> rows = SelectedRows();
    if (!rows.isEmpty())
        ListViewer->scrollTo(FModel->index(rows.first(), 0));
    UpdateMainActions();
}

void TDlgBrowser::ShowThumbnailView()
{
    if (ActivePage() == 1) {
        ShowFileThumbnails(true);
        return;
    }
    // The grid shows the list's own rows: each thumbnail's index is its row.
    for (int row = 0; row < FModel->Count(); ++row)
        FModel->Row(row).ThumbIndex = row;
    FThumbViewActive = true;
    ListViewerSelectTimer->stop();
    ListViewer->hide();
    ThumbViewer->show();
    const QVector<int> rows = SelectedRows();
    if (!rows.isEmpty())
        ScrollThumbToTop(rows.first());
    ThumbViewer->viewport()->update();
    FocusView(ThumbViewer);
}

bool TDlgBrowser::ThumbnailViewVisible() const
{
    return ActivePage() == 1 ? FileThumbnailsShown() : FThumbViewActive;
}

int TDlgBrowser::ActivePage() const
{
    return PageControl->currentIndex();
}

void TDlgBrowser::SetActivePage(int page)
{
    if (page != 0 && page != 1)
        ShowInternalError("7C41E0B95D2A4F6C8B13A9E07D6F5C24");
    const bool changed = PageControl->currentIndex() != page;
    // The page has to change before the view is set: ShowDetailView and ShowThumbnailView ask
    // ActivePage which page they work on.
    PageControl->setCurrentIndex(page);
    UpdateMainActions();
    // The count of the page left would stand for the page shown.
    if (changed)
        ShowPageCount();
    // Without settings the pages show their designed views: thumbnails, the file report.
    const int style = Config ? (page == 0 ? Config->GetBrowserViewStyle() : Config->GetSystemBrowserViewStyle())
                             : (page == 0 ? 0 : 3);
    // 0 stands for thumbnails and 3 for the detail view; any other style leaves the page's view as
    // it was.
    if (style != 0 && style != 3)
        return;
    // With the main window the switch goes through its command, as if chosen there, and the direct
    // calls below are skipped.
    const ZAppAction command = style == 0 ? actBrowserThumbNails : actBrowserDetailView;
    if (QAction *action = MainAction(command)) {
        action->trigger();
        return;
    }
    // Without the main window the page switches its view itself.
    if (style == 0)
        ShowThumbnailView();
    else
        ShowDetailView();
}

// ---- thumbnails ----

void TDlgBrowser::ResetThumbSize()
{
    // The sizes belong to the open database, so both it and its customising must exist; otherwise
    // the thumbnails are 120 by 120.
    if (DataBase && Customising) {
        ThumbWidth = Customising->GetInteger(kThumbWidthKey);
        ThumbHeight = Customising->GetInteger(kThumbHeightKey);
    } else {
        ThumbWidth = kDefaultThumbSize;
        ThumbHeight = kDefaultThumbSize;
    }
    ApplyThumbSize();
}

void TDlgBrowser::ApplyThumbSize()
{
    ZThumbGeometry geometry;
    geometry.PictureWidth = ThumbWidth;
    geometry.PictureHeight = ThumbHeight;
    FDelegate->SetGeometry(geometry);
    FDelegate->SetEnlarge(EnlargeThumbs);
    // An empty grid size makes the view take the cell size from the delegate. The layout is then
    // forced, since the view has already placed its items by the old size.
    ThumbViewer->setGridSize(QSize());
    ThumbViewer->doItemsLayout();
    ThumbViewer->viewport()->update();
}

QSize TDlgBrowser::CellSize() const
{
    ZThumbGeometry geometry;
    geometry.PictureWidth = ThumbWidth;
    geometry.PictureHeight = ThumbHeight;
    return geometry.CellSize();
}

// Answers from the cache and loads a missing thumbnail on the spot, so the first paint of a row
// may wait for the database. Null means no picture in the row, no database or a failed load.
const ZBitmap *TDlgBrowser::RowThumbnail(int row) const
{
    const std::shared_ptr<ZBild> picture = FModel->Picture(row);
    if (!picture)
        return nullptr;
    // Created on first use with the smallest budget, converted from bytes to MiB, when nobody has
    // set up a cache before.
    if (!ThumbnailCache)
        CreateThumbnailCache(ZThumbCache::MinimumBudget / (1024 * 1024));
    const QString key = picture->Ukey();
    const ZBitmap *bitmap = nullptr;
    if (ThumbnailCache->GetThumb(key, bitmap))
        return bitmap;
    if (!DataBase)
        return nullptr;
    try {
        ThumbnailCache->AddThumb(key, DataBase->LoadThumbnailOrPlaceholder(*picture));
    } catch (const std::exception &) {
        return nullptr; // painting goes on; the cell stays without picture
    }
    // Asked again after adding, so that an entry the cache does not hold gives null and not a
    // stale pointer.
    return ThumbnailCache->GetThumb(key, bitmap) ? bitmap : nullptr;
}

// The header stays hidden until BuildColumns finds a database again.
void TDlgBrowser::ResetBrowser()
{
    EnlargeThumbs = false;
    ResetThumbSize();
    ListViewer->header()->setVisible(false);
    ClearPictures();
    SaveColumns();
}

// ---- columns and sorting ----

void TDlgBrowser::BuildColumns()
{
    QHeaderView *header = ListViewer->header();
    header->setVisible(DataBase != nullptr);
    // The list is empty when LoadColumns found no stored layout; the designed columns are used
    // then, and only those are scaled to the font.
    const bool defaults = BrowserColumns.isEmpty();
    if (defaults)
        for (const ZDefaultColumn &column : kDefaultColumns)
            BrowserColumns.append(new ZBrowserColumnConfig{column.Type, column.Width});
    const ZWaitCursor cursor;
    // Titles and alignments do not depend on the picture; an empty one answers them.
    const ZBild probe(DataBase);
    QVector<ZBrowserColumn> columns;
    for (const ZBrowserColumnConfig *config : std::as_const(BrowserColumns))
        columns.append({config->ColumnType, probe.GetColumnValue(ZBild::ColumnTitle, config->ColumnType),
                        probe.GetColumnValue(ZBild::ColumnAlignment, config->ColumnType) == QLatin1String("1")});
    FModel->SetColumns(columns);
    // The columns come in their configured order; a moved section of before is forgotten. The
    // moves must not store the layout: it would overwrite the widths still to be applied.
    FBuildingColumns = true;
    // Moves each section from where it stands to its own number. From the visual order 2, 0, 1,
    // section 0 goes to the front, giving 0, 2, 1, then section 1 goes to place 1, giving 0, 1, 2.
    for (int section = 0; section < header->count(); ++section)
        header->moveSection(header->visualIndex(section), section);
    FBuildingColumns = false;
    // The designed widths were made for a font with digits 6 pixels wide; a wider font widens
    // them alike, and no default column is narrower than its title.
    if (defaults) {
        // With digits 8 pixels wide the scale is 8 / 6, so a designed width of 75 becomes 100. A
        // narrower font keeps the designed widths, as the scale never falls below 1.
        const double scale =
            std::max(1.0, ListViewer->fontMetrics().horizontalAdvance(QLatin1Char('0')) / double(kDesignedDigitWidth));
        for (int section = 0; section < BrowserColumns.size(); ++section)
            BrowserColumns[section]->Width =
                std::max(int(std::lround(BrowserColumns[section]->Width * scale)), header->sectionSizeHint(section));
    }
    // The stored width is not trusted: a missing one reads as 0 and becomes 40, and 900 becomes
    // 500.
    for (int section = 0; section < BrowserColumns.size(); ++section)
        header->resizeSection(section, std::clamp(BrowserColumns[section]->Width, kMinColumnWidth, kMaxColumnWidth));
    ShowSortIndicator();
    ListViewer->updateGeometry();
}

// Rebuilds the list from the header in the order seen on screen. With columns of the types 3, 6, 7
// and the last dragged to the front, it becomes 7, 3, 6, though the model keeps its own order. The
// list owns its entries, so they are deleted before it is cleared.
void TDlgBrowser::StoreColumnLayout()
{
    QHeaderView *header = ListViewer->header();
    qDeleteAll(BrowserColumns);
    BrowserColumns.clear();
    for (int visual = 0; visual < header->count(); ++visual) {
        const int section = header->logicalIndex(visual);
        if (header->isSectionHidden(section))
            continue;
        BrowserColumns.append(new ZBrowserColumnConfig{FModel->ColumnType(section), header->sectionSize(section)});
    }
}

void TDlgBrowser::SaveColumns()
{
    // Without columns nothing is written, so a layout saved earlier is not overwritten by an empty
    // one.
    if (!Config || FModel->Columns().isEmpty())
        return;
    QHeaderView *header = ListViewer->header();
    Config->WriteDialogInteger(this, QStringLiteral("ColumnCount"), static_cast<int32_t>(FModel->Columns().size()));
    int n = 0;
    for (int visual = 0; visual < header->count(); ++visual) {
        const int section = header->logicalIndex(visual);
        if (header->isSectionHidden(section))
            continue;
        // Numbered from 0 by visual place, so that reading them back in sequence restores the
        // order on screen. The width comes from the header and includes changes made since the
        // last move.
        Config->WriteDialogInteger(this, QStringLiteral("Column%1Type").arg(n), FModel->ColumnType(section));
        Config->WriteDialogInteger(this, QStringLiteral("Column%1Width").arg(n), header->sectionSize(section));
        ++n;
    }
    // The array holds three pairs of column type and direction, while the settings count from 1:
    // entries 0 and 1 become Sort1Column and Sort1Order, entries 4 and 5 Sort3Column and
    // Sort3Order.
    for (int key = 0; key < 3; ++key) {
        Config->WriteDialogInteger(this, QStringLiteral("Sort%1Column").arg(key + 1), BrowserSortOrder[2 * key]);
        Config->WriteDialogInteger(this, QStringLiteral("Sort%1Order").arg(key + 1), BrowserSortOrder[2 * key + 1]);
    }
}

// Leaves BrowserColumns empty when nothing is stored, which makes BuildColumns use the designed
// columns; the sort order then stays as it was.
void TDlgBrowser::LoadColumns()
{
    qDeleteAll(BrowserColumns);
    BrowserColumns.clear();
    if (!Config)
        return;
    const int count = Config->ReadDialogInteger(this, QStringLiteral("ColumnCount"), 0);
    for (int n = 0; n < count; ++n)
        BrowserColumns.append(new ZBrowserColumnConfig{Config->ReadDialogInteger(this, QStringLiteral("Column%1Type").arg(n), 0),
                                                       Config->ReadDialogInteger(this, QStringLiteral("Column%1Width").arg(n), 0)});
    if (count <= 0)
        return;
    for (uint8_t &value : BrowserSortOrder)
        value = 0;
    for (int key = 0; key < 3; ++key) {
        BrowserSortOrder[2 * key] =
            static_cast<uint8_t>(Config->ReadDialogInteger(this, QStringLiteral("Sort%1Column").arg(key + 1), 0));
        BrowserSortOrder[2 * key + 1] =
            IntToSortDirection(Config->ReadDialogInteger(this, QStringLiteral("Sort%1Order").arg(key + 1), 0));
    }
    // A stored layout without a first sort key sorts by column type 3.
    if (BrowserSortOrder[0] == 0)
        BrowserSortOrder[0] = 3;
}

void TDlgBrowser::ShowSortIndicator()
{
    QHeaderView *header = ListViewer->header();
    // Clears the arrow first: when the sorted column is not among those shown, none may remain on
    // another.
    header->setSortIndicator(-1, Qt::AscendingOrder);
    for (int section = 0; section < FModel->Columns().size(); ++section)
        if (BrowserSortOrder[0] != 0 && FModel->ColumnType(section) == BrowserSortOrder[0]) {
            header->setSortIndicator(section, BrowserSortOrder[1] == 1 ? Qt::DescendingOrder : Qt::AscendingOrder);
            break;
        }
}

// Sorting can move the selected pictures out of sight, so the grid scrolls to the first of them
// and is painted again.
void TDlgBrowser::ApplySort()
{
    ShowSortIndicator();
    FModel->Sort();
    if (FThumbViewActive) {
        const QVector<int> rows = SelectedRows();
        if (!rows.isEmpty())
            ScrollThumbToTop(rows.first());
        ThumbViewer->viewport()->update();
    }
}

void TDlgBrowser::HeaderClicked(int logicalColumn)
{
    const int type = FModel->ColumnType(logicalColumn);
    if (type == 0)
        return;
    // A second click on the same column turns the order: type 6 ascending becomes descending, and
    // a third click makes it ascending again. Another column starts ascending. The second and
    // third sort keys are dropped in each case.
    const uint8_t direction = type == BrowserSortOrder[0] && BrowserSortOrder[1] == 0 ? 1 : 0;
    for (uint8_t &value : BrowserSortOrder)
        value = 0;
    BrowserSortOrder[0] = static_cast<uint8_t>(type);
    BrowserSortOrder[1] = direction;
    ApplySort();
}

ZBrowserState TDlgBrowser::BrowserState() const
{
    ZBrowserState state;
    state.Page = ActivePage();
    state.PictureCount = PictureCount();
    state.SelectedPictures = SelectedCount();
    state.FileCount = FileCount();
    state.SelectedFiles = static_cast<int>(SelectedFiles().size());
    return state;
}

// ---- selection and hand-over ----

void TDlgBrowser::OnCurrentChanged(const QModelIndex &current)
{
    if (FSyncing)
        return;
    // The grid notes the row now and starts the timer only if the cell is already selected;
    // otherwise OnSelectionChanged does it. The table needs just a current row, which its timer
    // looks up when it fires.
    if (FThumbViewActive) {
        ThumbViewerSelectTimer->stop();
        if (current.isValid() && FSelection->isSelected(current)) {
            FThumbSelectedRow = current.row();
            ThumbViewerSelectTimer->start();
        }
    } else {
        ListViewerSelectTimer->stop();
        if (current.isValid())
            ListViewerSelectTimer->start();
    }
    UpdateMainActions();
}

void TDlgBrowser::OnSelectionChanged(const QItemSelection &selected)
{
    if (FSyncing || FModel->Resetting())
        return;
    // A click makes the cell current before it selects it: the hand-over starts from here then.
    const QModelIndex current = FSelection->currentIndex();
    // The selection passed in holds only what was newly selected, so adding other pictures does
    // not hand over the current one again.
    if (FThumbViewActive && current.isValid() && selected.contains(current)) {
        ThumbViewerSelectTimer->stop();
        FThumbSelectedRow = current.row();
        ThumbViewerSelectTimer->start();
    }
    UpdateMainActions();
}

void TDlgBrowser::ThumbViewerSelectTimerTimer()
{
    ThumbViewerSelectTimer->stop();
    // Taken and cleared before the hand-over, which may lead to another selection that notes a row
    // of its own.
    const int row = FThumbSelectedRow;
    FThumbSelectedRow = -1;
    // The database may have been closed, or be about to go, during the wait.
    if (!DataBase || DataBase->Deleting())
        return;
    UpdateMainActions();
    if (const std::shared_ptr<ZBild> picture = FModel->Picture(row))
        HandToPanels(picture);
}

void TDlgBrowser::ListViewerSelectTimerTimer()
{
    ListViewerSelectTimer->stop();
    // The view may have changed during the wait; the grid has its own timer.
    if (FThumbViewActive)
        return;
    const QModelIndex current = FSelection->currentIndex();
    if (const std::shared_ptr<ZBild> picture = current.isValid() ? FModel->Picture(current.row()) : nullptr)
        HandToPanels(picture);
}

void TDlgBrowser::HandToPanels(const std::shared_ptr<ZBild> &picture)
{
    if (MainForm)
        MainForm->SetPanelsPicture(picture);
    // Sent without a main window too, so listeners do not depend on it.
    emit PictureHandedOver(picture);
}

void TDlgBrowser::UpdateMainActions()
{
    if (MainForm)
        MainForm->UpdateActions();
}

void TDlgBrowser::EnableListActions(bool enabled)
{
    for (ZAppAction command : {actViewSlideShow, actExportList})
        if (QAction *action = MainAction(command))
            action->setEnabled(enabled);
}

void TDlgBrowser::ResetPanels()
{
    if (MainForm)
        MainForm->ClearPanels();
}

// Reduces a multiple selection to the current picture. The handlers are not muted here, so the
// change is treated like one made by the user. Without a current picture an invalid index is
// passed on.
void TDlgBrowser::EscapePressed()
{
    if (SelectedCount() < 2)
        return;
    const QModelIndex current = FSelection->currentIndex();
    SelectTreeNode(ListViewer, current.isValid() ? current.siblingAtColumn(0) : QModelIndex());
    if (FThumbViewActive)
        ThumbViewer->viewport()->update();
    UpdateMainActions();
}

void TDlgBrowser::DoubleClicked()
{
    if (QAction *action = MainAction(actViewFullscreen))
        action->trigger();
    emit FullScreenRequested();
}

void TDlgBrowser::StartThumbDrag()
{
    QStringList keys;
    for (int row : SelectedRows())
        keys.append(FModel->Picture(row)->Ukey());
    if (keys.isEmpty())
        return;
    // Qt deletes the drag and its data when it is over. exec returns only after the drop or the
    // cancel and handles events meanwhile, so the list can have changed by then.
    auto *drag = new QDrag(ThumbViewer);
    drag->setMimeData(CreatePictureKeysMimeData(keys));
    drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::CopyAction);
}

void TDlgBrowser::FocusVisibleView()
{
    FocusView(FThumbViewActive ? static_cast<QWidget *>(ThumbViewer) : static_cast<QWidget *>(ListViewer));
}

void TDlgBrowser::FocusView(QWidget *view)
{
    // A view that cannot take the focus (hidden panel) is no error.
    if (view->isVisible() && view->isEnabled())
        view->setFocus(Qt::OtherFocusReason);
}

void TDlgBrowser::ScrollThumbToTop(int row)
{
    ThumbViewer->scrollTo(FModel->index(row, 0), QAbstractItemView::PositionAtTop);
}

// Watches each view and its viewport, because keys go to the view and mouse events to the
// viewport. It handles Escape, the double click and the drag of thumbnails; returning true keeps
// an event from the view.
bool TDlgBrowser::eventFilter(QObject *watched, QEvent *event)
{
    const bool thumbs = watched == ThumbViewer || watched == ThumbViewer->viewport();
    const bool list = watched == ListViewer || watched == ListViewer->viewport();
    if (!thumbs && !list)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::KeyPress:
        // With fewer than two pictures selected, Escape goes on to the view as usual.
        if (static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape && SelectedCount() >= 2) {
            EscapePressed();
            return true;
        }
        break;
    case QEvent::MouseButtonDblClick:
        if (thumbs) {
            // Blocks a drag until the button is released, as the second press of a double click is
            // still held down here.
            FDoubleClicked = true;
            FMouseDownPoint = QPoint(kNoPoint, kNoPoint);
            FMouseDownOnSelected = false;
        }
        DoubleClicked();
        return true;
    case QEvent::MouseButtonPress: {
        if (watched != ThumbViewer->viewport())
            break;
        auto *mouse = static_cast<QMouseEvent *>(event);
        // The flag is still set when the release of a double click never reached the viewport, for
        // instance because another window came up. This press clears it and arms no drag.
        if (FDoubleClicked) {
            FDoubleClicked = false;
            break;
        }
        if (mouse->button() == Qt::LeftButton) {
            const QModelIndex index = ThumbViewer->indexAt(mouse->position().toPoint());
            // The filter runs before the view handles the press, so this sees the selection as it
            // was before the click. Pressing an unselected thumbnail therefore selects it but does
            // not prepare a drag.
            if (index.isValid() && FSelection->isSelected(index)) {
                FMouseDownPoint = mouse->position().toPoint();
                FMouseDownOnSelected = true;
            }
        }
        break;
    }
    case QEvent::MouseMove: {
        if (watched != ThumbViewer->viewport() || !FMouseDownOnSelected || FMouseDownPoint.x() == kNoPoint)
            break;
        const QPoint position = static_cast<QMouseEvent *>(event)->position().toPoint();
        // More than 5 pixels along either axis start the drag: from (100, 100) a move to (105,
        // 105) does not, one to (106, 100) does.
        if (std::abs(position.x() - FMouseDownPoint.x()) > kDragDistance
            || std::abs(position.y() - FMouseDownPoint.y()) > kDragDistance) {
            // Cleared before the drag starts, because it runs an event loop of its own and may
            // swallow the release that would otherwise do it.
            FMouseDownPoint = QPoint(kNoPoint, kNoPoint);
            FMouseDownOnSelected = false;
            if (!FDoubleClicked)
                StartThumbDrag();
        }
        // The view's own drag would start too: the drag belongs to the rule above.
        return true;
    }
    case QEvent::MouseButtonRelease:
        // Ends the press in any case, then lets the view finish its own click.
        if (watched == ThumbViewer->viewport()) {
            FMouseDownPoint = QPoint(kNoPoint, kNoPoint);
            FMouseDownOnSelected = false;
            FDoubleClicked = false;
        }
        break;
    default: break;
    }
    return QWidget::eventFilter(watched, event);
}

void TDlgBrowser::closeEvent(QCloseEvent *event)
{
    // The panel stays; the dock hides it.
    event->ignore();
}
