/*
 * Runs the dialog that gathers picture files and folders in a tree, assigns them to a film or a
 * volume and decides for each folder how its files are to be stored. Paths from the file and
 * folder pickers, from drops and from the caller gather in FPendingPaths, and ImportTimer is then
 * started to work on them. LoadPresets is the one place where film and volume change, and it
 * refreshes the copy states, labels, bars and buttons that depend on them. Rows compute their
 * texts from their own data on demand and take themselves out of the dialog's path indexes when
 * they are destroyed. ExecuteImportImages sets the presets first, then queues the paths, then
 * shows the dialog, because the show event starts the timer.
 */
#include "ImportImages.h"

#include "ByteSize.h"

#include "ActionButtons.h"
#include "AskCopyOrMovePix.h"
#include "FilmAuswaehlen.h"
#include "Format.h"
#include "GloVar.h"
#include "DirectoryBrowser.h"
#include "Fortschrittanzeige.h"
#include "SqlTrace.h"
#include "Language.h"
#include "MessageBoxes.h"
#include "PrgConfig.h"
#include "ImageList.h"
#include "Prompter.h"
#include "SelectVolume.h"
#include "Tools.h"
#include "database/Customising.h"
#include "database/DataBase.h"
#include "entities/Film.h"
#include "entities/Volume.h"
#include "imaging/Codecs.h"
#include "imaging/FormatRegistry.h"
#include "records/Tables.h"

#include <QAction>
#include <algorithm>
#include <QApplication>
#include <QDragEnterEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QUrl>
#include <QTreeWidgetItemIterator>
#include <QDir>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMainWindow>
#include <QPointer>
#include <QProgressBar>
#include <QStatusBar>
#include <QStorageInfo>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

// Numbers of language texts. Where a text has a "One" partner, CountLangText gets both together
// with the count, so the two must stay a pair with the same placeholders.
constexpr int kNoFilmText = 753;
constexpr int kDialogNoVolumeText = 754;
constexpr int kFilmPanelText = 755;
constexpr int kVolumePanelText = 756;
constexpr int kSelectionText = 9213;
constexpr int kOneSelectedText = 9214;
constexpr int kFilmWithoutVolumeText = 758;
constexpr int kFileCountText = 751;
constexpr int kOneFileText = 8521;
constexpr int kWithoutPictureText = 9211;
constexpr int kOneWithoutPictureText = 9212;
constexpr int kOpenImagesFilterText = 9510;
// Flag numbers for Customising->GetBool1Flag. kAlwaysFilterFlag is looked at when kCrcFlag is set
// as well, see showEvent.
constexpr int kNoStoredCopyFlag = 2;
constexpr int kCrcFlag = 17;
constexpr int kAlwaysFilterFlag = 18;
constexpr int64_t kMiB = 1048576;

const QColor kBarGreen(0, 128, 0);
const QColor kBarRed(255, 0, 0);

// Replaces the built-in timer in NowMs while it is set. The pointer is shared by all dialogs and
// is not deleted here, so the clock has to live until SetFillClock gets another one or null.
ZTimingClock *InstalledFillClock = nullptr;

// Finds the first QMainWindow among the top-level widgets, hidden ones included.
// ActionHideMainformExecute and ExecuteImportImages rely on that to bring a hidden window back.
// The result is null when the program has no main window.
QMainWindow *ProgramMainWindow()
{
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (auto *window = qobject_cast<QMainWindow *>(widget))
            return window;
    return nullptr;
}

// The owner is the action's parent and so frees it. The captions hold umlauts and therefore go
// through fromUtf8, while the object names are plain Latin-1.
QAction *NewAction(QWidget *owner, const char *name, const char *caption, const char *hint)
{
    auto *action = new QAction(QString::fromUtf8(caption), owner);
    action->setObjectName(QString::fromLatin1(name));
    action->setToolTip(QString::fromUtf8(hint));
    // Adding the action to the widget itself lets its shortcut work there, even if no toolbar or
    // button shows the action.
    owner->addAction(action);
    return action;
}

// The record of the key; none without a catalogue or such a row.
template <class T> std::unique_ptr<T> LoadEntity(const QString &typeCode, const QString &key)
{
    ZTable *table = DataBase ? DataBase->TableByTypeCode(typeCode) : nullptr;
    if (!table)
        return nullptr;
    std::unique_ptr<ZDataRecord> record = table->FindByUkey(key);
    // The table hands out the base record type. Ownership passes on when the cast succeeds; a
    // record of another type is still held by "record", is freed on return, and the caller gets
    // null.
    auto *entity = dynamic_cast<T *>(record.get());
    if (entity)
        record.release();
    return std::unique_ptr<T>(entity);
}

// Rounds to the nearest megabyte, halves upwards: 1572864 bytes (1.5 MB) give 2, 524287 bytes give
// 0. Meant for sizes of zero or more.
int64_t RoundedMB(int64_t bytes)
{
    return (bytes + kMiB / 2) / kMiB;
}

} // namespace

// ---- the row ----

ZImportRow::~ZImportRow()
{
    // A row without a dialog is in no index. Otherwise the entry goes only if it still points to
    // this row, because another row may have taken over the same path in the meantime and must
    // stay findable.
    if (!FDialog)
        return;
    if (Data.IsFolder) {
        const auto it = FDialog->FFolderIndex.find(Data.Path);
        if (it != FDialog->FFolderIndex.end() && it.value() == this)
            FDialog->FFolderIndex.erase(it);
    } else {
        const auto it = FDialog->FListedFiles.find(Data.Path);
        if (it != FDialog->FListedFiles.end() && it.value() == this)
            FDialog->FListedFiles.erase(it);
    }
}

// Gives the position in the program's image list. Column 0 shows the kind of row, where
// "removable" wins over "folder"; column 3 shows the copy state of folders. The other cells yield
// -1, for no picture.
int ImportRowImageIndex(const ZImportNodeData &row, int column)
{
    if (column == 0)
        return row.IsRemovable ? 173 : row.IsFolder ? 164 : 150;
    if (column != 3 || !row.IsFolder)
        return -1;
    switch (row.CopyState) {
    case 2: return 177;
    case 3: return 176;
    case 4: return 95;
    case 5: return 164;
    case 6: return 105;
    default: return 63;
    }
}

// Texts, icons and alignment are worked out at each request and not stored in the item. A change
// in Data therefore shows at the next repaint, but sends no change signal of its own.
QVariant ZImportRow::data(int column, int role) const
{
    if (role == Qt::TextAlignmentRole && (column == 1 || column == 2))
        return int(Qt::AlignRight | Qt::AlignVCenter);
    if (role == Qt::DecorationRole) {
        const ZImageList *images = ProgramImageList();
        const QIcon icon = images ? images->Icon(ImportRowImageIndex(Data, column)) : QIcon();
        return icon.isNull() ? QVariant() : QVariant(icon);
    }
    if (role != Qt::DisplayRole)
        return QTreeWidgetItem::data(column, role);
    return ImportRowText(*this, column);
}

// Folders sort before files and names compare without regard to case. The column the view sorts by
// plays no part, so each column gives the same order; a descending sort turns it round and puts
// the files first.
bool ZImportRow::operator<(const QTreeWidgetItem &other) const
{
    const auto *row = dynamic_cast<const ZImportRow *>(&other);
    if (!row)
        return QTreeWidgetItem::operator<(other);
    if (Data.IsFolder != row->Data.IsFolder)
        return Data.IsFolder;
    return QString::localeAwareCompare(Data.Name.toLower(), row->Data.Name.toLower()) < 0;
}

// Adds to what the caller passes in, so both counters must start at zero. It descends through all
// levels and counts files, not folders: a folder with files of 100 and 50 bytes and a subfolder
// with one of 30 bytes gives 3 files and 180 bytes.
void ZImportRow::Totals(int &files, int64_t &bytes) const
{
    for (int i = 0; i < childCount(); ++i) {
        const auto *row = static_cast<const ZImportRow *>(child(i));
        if (row->Data.IsFolder) {
            row->Totals(files, bytes);
        } else {
            ++files;
            bytes += row->Data.Size;
        }
    }
}

QString ImportRowText(const ZImportRow &row, int column)
{
    const ZImportNodeData &data = row.Data;
    switch (column) {
    // A root directory has no name of its own, so an empty name is shown as a slash.
    case 0: return data.Name.isEmpty() ? QStringLiteral("/") : data.Name;
    case 1:
    case 2: {
        if (!data.IsFolder)
            return column == 2 ? data.SizeText : QString();
        // The totals of a folder are counted anew for each of the two columns at each request, so
        // they follow added and removed rows without bookkeeping, at the price of a walk through
        // the subtree.
        int files = 0;
        int64_t bytes = 0;
        row.Totals(files, bytes);
        if (column == 1)
            return FormatText(QStringLiteral("%.0n"), {files});
        return FormatByteSize(bytes);
    }
    case 3: return data.IsFolder ? CopyStateText(data.CopyState) : QString();
    case 4: return data.Modified;
    case 5: return data.IsFolder ? data.Path : QStringLiteral("./") + data.Name;
    default: return QString();
    }
}

// The states come from CopyStateFor: 0 without film and volume, 2 copy, 3 move, 4 relative path, 5
// when the folder already is the volume's, 6 for a film without a volume. State 5 also stands for
// a film without a volume while kNoStoredCopyFlag is set. There is no state 1.
QString CopyStateText(uint8_t state)
{
    switch (state) {
    case 0: return GetLangText(57);
    case 2: return GetLangText(337);
    case 3: return GetLangText(759);
    case 4: return GetLangText(760);
    case 5: return GetLangText(761);
    case 6: return GetLangText(762);
    default: ShowInternalError("62BA992B85E74537B654FB3F1DE3DD8A");
    }
}

// ---- the tree: drops from outside the program ----

ZImportTree::ZImportTree(TDlgImportImages *dialog) : QTreeWidget(dialog), FDialog(dialog)
{
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    setDropIndicatorShown(false);
}

// The three drag handlers do not call the base class, which would judge the drag by the tree's own
// item model and not by file addresses. All three ask AcceptsDrop.
void ZImportTree::dragEnterEvent(QDragEnterEvent *event)
{
    if (event->mimeData()->hasUrls() && FDialog->AcceptsDrop(event->source()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void ZImportTree::dragMoveEvent(QDragMoveEvent *event)
{
    if (event->mimeData()->hasUrls() && FDialog->AcceptsDrop(event->source()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void ZImportTree::dropEvent(QDropEvent *event)
{
    // The test is repeated at the drop itself, since a fill may have begun after the drag entered
    // the tree.
    if (!event->mimeData()->hasUrls() || !FDialog->AcceptsDrop(event->source())) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    FDialog->DropPaths(*event->mimeData());
}

// ---- the dialog ----

TDlgImportImages::TDlgImportImages(QWidget *parent) : TDlgOrvena(QStringLiteral("DlgImportImages"), parent)
{
    setWindowTitle(QStringLiteral("Bilder importieren"));
    Action_LoadFiles = NewAction(this, "Action_LoadFiles", "Bilder", "Bilder zur Importliste hinzufügen");
    Action_LoadFolder = NewAction(this, "Action_LoadFolder", "Verzeichnis", "Verzeichnis zur Importliste hinzufügen");
    Action_ScanSubFolders = NewAction(this, "Action_ScanSubFolders", "Unterverzeichnisse", "Unterverzeichnisse durchsuchen");
    Action_ScanSubFolders->setCheckable(true);
    Action_FilterDublets = NewAction(this, "Action_FilterDublets", "Dubletten filtern", "");
    Action_FilterDublets->setCheckable(true);
    Action_SelectFilm = NewAction(this, "Action_SelectFilm", "Film", "Film auswählen");
    Action_SelectVolume = NewAction(this, "Action_SelectVolume", "Volume", "Volume auswählen");
    Action_Clear = NewAction(this, "Action_Clear", "Zuweisung aufheben", "Film- und Volumezuweisung entfernen");
    Action_FileCopy = NewAction(this, "Action_FileCopy", "Kopieren", "Bilder in das Volume kopieren");
    Action_FileMove = NewAction(this, "Action_FileMove", "Verschieben", "Bilder in das Volume verschieben");
    Action_FileRelative = NewAction(this, "Action_FileRelative", "Relativ", "Bilder als relative Pfadangaben verwenden");
    Action_Remove = NewAction(this, "Action_Remove", "Entfernen", "");
    Action_Remove->setShortcut(QKeySequence::Delete);
    Action_Import = NewAction(this, "Action_Import", "Importieren", "Bilder importieren");
    Action_HideMainform = NewAction(this, "Action_HideMainform", "Ausblenden", "Anwendung ausblenden");
    Action_Close = NewAction(this, "Action_Close", "Schließen", "");

    auto *layout = new QVBoxLayout(this);
    auto *bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("ToolBar_"));
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    bar->addActions({Action_LoadFiles, Action_LoadFolder, Action_ScanSubFolders, Action_FilterDublets});
    bar->addSeparator();
    bar->addActions({Action_SelectFilm, Action_SelectVolume, Action_Clear});
    bar->addSeparator();
    bar->addActions({Action_FileCopy, Action_FileMove, Action_FileRelative});
    layout->addWidget(bar);

    auto *middle = new QHBoxLayout;
    auto *tree = new ZImportTree(this);
    ImageList = tree;
    ImageList->setObjectName(QStringLiteral("ImageList"));
    ImageList->setHeaderLabels({QStringLiteral("Name"), QStringLiteral("Bilder"), QStringLiteral("Größe"), QStringLiteral("Methode"),
                                QStringLiteral("Geändert"), QStringLiteral("Herkunft")});
    ImageList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    ImageList->setSelectionBehavior(QAbstractItemView::SelectRows);
    ImageList->setUniformRowHeights(true);
    ImageList->header()->setSectionsClickable(true);
    for (int column : {1, 2})
        ImageList->headerItem()->setTextAlignment(column, Qt::AlignRight | Qt::AlignVCenter);
    for (const auto &[column, width] : {std::pair{0, 200}, std::pair{1, 60}, std::pair{2, 80}, std::pair{3, 150}, std::pair{4, 120}})
        ImageList->setColumnWidth(column, width);
    middle->addWidget(ImageList, 1);

    auto *side = new QVBoxLayout;
    // The widget pointers come in by reference, so one call creates a label, a bar and a text line
    // and stores them in the dialog's members. The order of the calls is the order from top to
    // bottom.
    auto panel = [this, side](QLabel *&label, QProgressBar *&bar, QLabel *&text, const char *labelName, const char *barName,
                              const char *textName) {
        label = new QLabel(this);
        label->setObjectName(QString::fromLatin1(labelName));
        label->setWordWrap(true);
        bar = new QProgressBar(this);
        bar->setObjectName(QString::fromLatin1(barName));
        bar->setTextVisible(false);
        text = new QLabel(this);
        text->setObjectName(QString::fromLatin1(textName));
        side->addWidget(label);
        side->addWidget(bar);
        side->addWidget(text);
    };
    panel(Label_Film, Pb_Film, Panel_Film, "Label_Film", "Pb_Film", "Panel_Film");
    panel(Label_Volume, Pb_Volume, Panel_Volume, "Label_Volume", "Pb_Volume", "Panel_Volume");
    ImageViewer = new QLabel(this);
    ImageViewer->setObjectName(QStringLiteral("ImageViewer"));
    ImageViewer->setAlignment(Qt::AlignCenter);
    ImageViewer->setMinimumSize(220, 180);
    ImageViewer->hide();
    side->addWidget(ImageViewer);
    side->addStretch(1);
    auto *sideHost = new QWidget(this);
    sideHost->setLayout(side);
    sideHost->setFixedWidth(240);
    middle->addWidget(sideHost);
    layout->addLayout(middle, 1);
    // Wide enough for every toolbar button and the list's columns up to "Geändert": cut off,
    // the copy and move buttons hide behind the bar's overflow arrow.
    int columns = 0;
    // The last column, the origin, is left out of the sum. With the widths set above the other
    // five need 610 pixels; with the extra 100 and the side panel's 240 that makes 950 before
    // frames and margins, so the 820 is just a lower bound.
    for (int column = 0; column < ImageList->columnCount() - 1; ++column)
        columns += ImageList->columnWidth(column);
    const QMargins margins = layout->contentsMargins();
    const int frame = margins.left() + margins.right();
    resize(std::max({820, bar->sizeHint().width() + frame, columns + 2 * ImageList->frameWidth() + 100 + sideHost->width()
                                                               + middle->spacing() + frame}),
           560);

    StatusBar = new QStatusBar(this);
    StatusBar->setObjectName(QStringLiteral("StatusBar_"));
    StatusBar->setSizeGripEnabled(false);
    // Label 0 shows the file count, label 1 the total size and label 2 the selection. The last one
    // takes the remaining width.
    for (int i = 0; i < 3; ++i) {
        auto *label = new QLabel(StatusBar);
        label->setObjectName(QStringLiteral("StatusPanel%1_").arg(i));
        StatusBar->addWidget(label, i == 2 ? 1 : 0);
    }
    layout->addLayout(NewActionButtonRow(this, {Action_Remove, Action_HideMainform, Action_Import, Action_Close}));
    layout->addWidget(StatusBar);

    ImportTimer = new QTimer(this);
    ImportTimer->setObjectName(QStringLiteral("ImportTimer"));
    ImportTimer->setInterval(100);
    // The timer repeats until it is stopped; done() stops it when the dialog closes.
    ImportTimer->setSingleShot(false);

    connect(ImportTimer, &QTimer::timeout, this, &TDlgImportImages::ImportTimerTimer);
    connect(Action_LoadFiles, &QAction::triggered, this, &TDlgImportImages::ActionLoadFilesExecute);
    connect(Action_LoadFolder, &QAction::triggered, this, &TDlgImportImages::ActionLoadFolderExecute);
    connect(Action_FilterDublets, &QAction::triggered, this, &TDlgImportImages::ActionFilterDubletsExecute);
    connect(Action_SelectFilm, &QAction::triggered, this, [this] {
        // An empty key means that nothing was chosen, and the present assignment stays as it is.
        // The volume choice below works the same way.
        const QString key = ExecuteChooseFilmOnVolume(1, QString());
        if (!key.isEmpty())
            SetFilm(key);
    });
    connect(Action_SelectVolume, &QAction::triggered, this, [this] {
        const QString key = ExecuteSelectVolume();
        if (!key.isEmpty())
            SetVolume(key);
    });
    connect(Action_Clear, &QAction::triggered, this, &TDlgImportImages::ActionClearExecute);
    // The numbers are the requested copy states that CopyStateFor understands: 2 copies, 3 moves,
    // 4 keeps relative paths.
    connect(Action_FileCopy, &QAction::triggered, this, [this] { ApplyCopyModeToSelection(2); });
    connect(Action_FileMove, &QAction::triggered, this, [this] { ApplyCopyModeToSelection(3); });
    connect(Action_FileRelative, &QAction::triggered, this, [this] { ApplyCopyModeToSelection(4); });
    connect(Action_Remove, &QAction::triggered, this, &TDlgImportImages::ActionRemoveExecute);
    connect(Action_Import, &QAction::triggered, this, &TDlgImportImages::ActionImportExecute);
    connect(Action_HideMainform, &QAction::triggered, this, &TDlgImportImages::ActionHideMainformExecute);
    connect(Action_Close, &QAction::triggered, this, &QDialog::reject);
    connect(ImageList, &QTreeWidget::itemSelectionChanged, this, &TDlgImportImages::UpdateSelectionPanel);
    connect(ImageList, &QTreeWidget::currentItemChanged, this, &TDlgImportImages::UpdatePreview);

    // These actions need a preset. LoadPresets enables Action_Clear for a film or a volume, and
    // the three file actions for a volume.
    for (QAction *action : {Action_Clear, Action_FileCopy, Action_FileMove, Action_FileRelative})
        action->setEnabled(false);
    // The zeros are written directly because SetFileCount and SetTotalSize return early when the
    // value does not change.
    StatusBar->findChild<QLabel *>(QStringLiteral("StatusPanel0_"))->setText(FormatLangText(kFileCountText, {0}));
    StatusBar->findChild<QLabel *>(QStringLiteral("StatusPanel1_"))->setText(FormatByteSize(0));
    UpdateFilmPanel();
    UpdateVolumePanel();
    if (Config) {
        Config->RestoreFormPosition(this);
        Config->LoadControlState(this, Action_ScanSubFolders);
    }
}

// The path indexes are members of the dialog and are destroyed before the base class deletes its
// child widgets. Rows still in the tree by then would reach into destroyed indexes, so they have
// to go here.
TDlgImportImages::~TDlgImportImages()
{
    // The rows leave the shared lists as they go; the tree is freed with its parent after this.
    FClosed = true;
    ImageList->clear();
}

void TDlgImportImages::SetFillClock(ZTimingClock *clock)
{
    InstalledFillClock = clock;
}

// Milliseconds from an arbitrary start, so only differences mean anything. With an installed clock
// the multiplication comes first to keep fractions of a second: counter 5000 at frequency 2000
// gives 2500. A frequency of zero or less gives 0 instead of a division by zero.
int64_t TDlgImportImages::NowMs()
{
    if (InstalledFillClock) {
        const int64_t frequency = InstalledFillClock->Frequency();
        return frequency > 0 ? InstalledFillClock->Counter() * 1000 / frequency : 0;
    }
    static QElapsedTimer monotonic;
    if (!monotonic.isValid())
        monotonic.start();
    return monotonic.elapsed();
}

int64_t TDlgImportImages::ElapsedMs() const
{
    // FFillStart must come from the same clock as NowMs; swapping the clock during a fill makes
    // the difference meaningless.
    return NowMs() - FFillStart;
}

void TDlgImportImages::showEvent(QShowEvent *event)
{
    TDlgOrvena::showEvent(event);
    // The duplicate filter can be used only with kCrcFlag. If kAlwaysFilterFlag is set too, the
    // action is ticked and locked; otherwise it starts unticked at each showing.
    const bool crc = Customising && Customising->GetBool1Flag(kCrcFlag);
    const bool always = crc && Customising->GetBool1Flag(kAlwaysFilterFlag);
    // setChecked does not send the triggered signal, so ActionFilterDubletsExecute does not run
    // from here.
    Action_FilterDublets->setChecked(always);
    Action_FilterDublets->setEnabled(crc && !always);
    // The translation of the form gave the panels their captions; they show the state again.
    UpdateLabels();
    UpdateFilmPanel();
    UpdateVolumePanel();
    UpdateImportAction();
    // Paths queued before the dialog was visible have had no timer start yet, because
    // AddPendingPaths does not start it.
    if (!FPendingPaths.empty())
        ImportTimer->start();
}

// Closing through Action_Close arrives here as well, since reject() calls done().
void TDlgImportImages::done(int result)
{
    // A fill or filter still running in this dialog's events stops at its next file.
    FClosed = true;
    ImportTimer->stop();
    if (Config) {
        Config->SaveFormPosition(this);
        Config->SaveControlState(this, Action_ScanSubFolders);
    }
    TDlgOrvena::done(result);
}

// ---- presets and copy states ----

void TDlgImportImages::LoadPresets(std::unique_ptr<ZFilm> film, std::unique_ptr<ZVolume> volume)
{
    FFilm = std::move(film);
    FVolume = std::move(volume);
    FVolumePath.clear();
    FVolumeUsedMB = 0;
    if (FVolume) {
        FVolumePath = FVolume->ResolveVolumePath();
        FVolumeUsedMB = FVolume->UsedSpace();
    }
    // The path and the used megabytes must be set by now, since the copy states, the labels, the
    // volume panel and the import action all read them.
    RecomputeCopyStates();
    UpdateLabels();
    UpdateFilmPanel();
    UpdateVolumePanel();
    UpdateImportAction();
    const bool any = FFilm || FVolume;
    Action_Clear->setEnabled(any);
    for (QAction *action : {Action_FileCopy, Action_FileMove, Action_FileRelative})
        action->setEnabled(FVolume != nullptr);
}

void TDlgImportImages::SetFilm(const QString &filmKey)
{
    std::unique_ptr<ZFilm> film = LoadEntity<ZFilm>(QStringLiteral("0100"), filmKey);
    // The volume is fetched while the film is still held here, before it moves into LoadPresets.
    // An unknown film key leaves both null and thus clears the assignment.
    std::unique_ptr<ZVolume> volume = film ? film->GetVolume() : nullptr;
    LoadPresets(std::move(film), std::move(volume));
}

// Choosing a volume directly drops a film chosen earlier.
void TDlgImportImages::SetVolume(const QString &volumeKey)
{
    LoadPresets(nullptr, LoadEntity<ZVolume>(QStringLiteral("2100"), volumeKey));
}

void TDlgImportImages::ActionClearExecute()
{
    LoadPresets(nullptr, nullptr);
}

// Decides the state a folder really gets, given the wanted one. A folder that is already the
// volume's gets 5 whatever was requested. A request for 4 falls back to 2 if the folder does not
// allow a path relative to the volume.
uint8_t TDlgImportImages::CopyStateFor(const QString &folder, uint8_t requested) const
{
    if (FVolume) {
        if (CopyOrMoveSameFolder(folder, FVolumePath))
            return 5;
        switch (requested) {
        case 4: return CopyOrMoveAllowsRelative(folder, FVolumePath) ? 4 : 2;
        case 2:
        case 3: return requested;
        default: ShowInternalError("7234167E39484B18995FFE0EE568288D");
        }
    }
    // A film without a volume has no target folder, so the requested mode has no effect here.
    if (FFilm)
        return Customising && Customising->GetBool1Flag(kNoStoredCopyFlag) ? 5 : 6;
    return 0;
}

void TDlgImportImages::SetCopyState(QTreeWidgetItem *item, uint8_t requested)
{
    auto *row = static_cast<ZImportRow *>(item);
    // File rows carry no state of their own. Folders pass the request on to their subfolders, and
    // each is judged by its own path: a subfolder may end with 5 while its parent gets 2.
    if (!row->Data.IsFolder)
        return;
    row->Data.CopyState = CopyStateFor(row->Data.Path, requested);
    for (int i = 0; i < row->childCount(); ++i)
        SetCopyState(row->child(i), requested);
}

// Puts all folders back to the catalogue's default mode, or to copying without a catalogue. Modes
// the user set for single folders are lost when film or volume changes.
void TDlgImportImages::RecomputeCopyStates()
{
    const auto requested = static_cast<uint8_t>(Customising ? Customising->GetVolumeLoadMode() : 2);
    for (int i = 0; i < ImageList->topLevelItemCount(); ++i)
        SetCopyState(ImageList->topLevelItem(i), requested);
    // The states were changed in Data directly, so the view has to be told to repaint.
    ImageList->viewport()->update();
}

// Selected files are passed over by SetCopyState. If a folder and its subfolder are both selected,
// the subfolder is set twice with the same result.
void TDlgImportImages::ApplyCopyModeToSelection(uint8_t requested)
{
    if (!FVolume)
        return;
    for (QTreeWidgetItem *item : ImageList->selectedItems())
        SetCopyState(item, requested);
    ImageList->viewport()->update();
}

// ---- labels, counters and bars ----

void TDlgImportImages::UpdateLabels()
{
    if (FFilm) {
        Label_Film->setText(FFilm->GetDisplayText());
        Label_Volume->setText(FVolume ? FVolumePath : GetLangText(kFilmWithoutVolumeText));
    } else if (FVolume) {
        Label_Film->setText(GetLangText(kNoFilmText));
        Label_Volume->setText(FVolumePath);
    } else {
        Label_Film->setText(GetLangText(kNoFilmText));
        Label_Volume->setText(GetLangText(kDialogNoVolumeText));
    }
}

// Setting a style sheet makes Qt restyle the widget, so it is done only when the colour differs
// from the last one. Each bar needs its own "last" member.
void TDlgImportImages::SetBarColor(QProgressBar *bar, QColor &last, const QColor &color)
{
    if (last == color)
        return;
    last = color;
    bar->setStyleSheet(QStringLiteral("QProgressBar::chunk { background-color: %1; }").arg(color.name()));
}

void TDlgImportImages::UpdateFilmPanel()
{
    // Without a preset the bars stand empty: a range of 0 would make them run as busy bars.
    if (!FFilm) {
        Pb_Film->setRange(0, 1);
        Pb_Film->setValue(0);
        Panel_Film->setText(FormatLangText(kFilmPanelText, {0, 0}));
        return;
    }
    // The film's limit as the import counts it: maxpics only while the catalogue limits films
    // to it, else 999, so the bar never turns red on a film the import would still fill.
    const int maximum = FFilm->Capacity() + 1;
    // The extra one in the maximum lets an exactly full film stay green. With a capacity of 36, 30
    // pictures in the film and 6 listed, 36 is below 37 and green; a seventh file gives 37 and
    // red.
    const int position = FFilm->FieldByID(ZFilm::FieldBilder)->AsInteger() + FFileCount;
    Pb_Film->setRange(0, maximum);
    Pb_Film->setValue(std::min(position, maximum));
    Panel_Film->setText(FormatLangText(kFilmPanelText, {position, maximum - 1}));
    SetBarColor(Pb_Film, FFilmBarColor, position < maximum ? kBarGreen : kBarRed);
}

void TDlgImportImages::UpdateVolumePanel()
{
    if (!FVolume) {
        Pb_Volume->setRange(0, 1);
        Pb_Volume->setValue(0);
        Panel_Volume->setText(FormatLangText(kVolumePanelText, {0, 0}));
        return;
    }
    int64_t maximum = FVolume->FieldByID(ZVolume::FieldMaxSize)->AsInteger();
    if (maximum < 1) {
        const QStorageInfo drive(FVolumePath);
        maximum = drive.isValid() ? RoundedMB(drive.bytesAvailable()) : 0;
    }
    // Besides keeping an exactly full volume green, the added one avoids a range of 0 when no
    // limit and no valid drive were found.
    maximum += 1;
    const int64_t position = FVolumeUsedMB + TotalSizeMB();
    // The bar counts in int: sizes beyond it are scaled, the text keeps the megabytes.
    const int64_t scale = maximum > INT32_MAX ? maximum / INT32_MAX + 1 : 1;
    Pb_Volume->setRange(0, int(maximum / scale));
    Pb_Volume->setValue(int(std::min(position, maximum) / scale));
    Panel_Volume->setText(FormatLangText(kVolumePanelText, {qlonglong(position), qlonglong(maximum - 1)}));
    SetBarColor(Pb_Volume, FVolumeBarColor, position < maximum ? kBarGreen : kBarRed);
}

int64_t TDlgImportImages::TotalSizeMB() const
{
    return RoundedMB(FTotalSize);
}

// Needs at least one row and no running fill, then enough free positions in the film and enough
// room in the volume. A volume without a size limit does not block the import, even if its bar is
// red.
void TDlgImportImages::UpdateImportAction()
{
    bool enabled = ImageList->topLevelItemCount() > 0 && !FFilling;
    if (enabled && FFilm)
        enabled = FFilm->FreePositionCount() >= FFileCount;
    if (enabled && FVolume) {
        const int64_t maxSize = FVolume->FieldByID(ZVolume::FieldMaxSize)->AsInteger();
        if (maxSize > 0)
            enabled = maxSize >= FVolumeUsedMB + TotalSizeMB();
    }
    Action_Import->setEnabled(enabled);
}

// Refreshes the counter and the film bar, but not the import action; UpdateImportAction is a
// separate call.
void TDlgImportImages::SetFileCount(int count)
{
    if (count == FFileCount)
        return;
    FFileCount = count;
    ShowFileCount();
    UpdateFilmPanel();
}

// Can be called on its own, as the list of files without picture data may change while the count
// stays the same.
void TDlgImportImages::ShowFileCount()
{
    auto *panel = StatusBar->findChild<QLabel *>(QStringLiteral("StatusPanel0_"));
    if (!panel)
        return;
    QString text = FormatLangText(CountLangText(FFileCount, kOneFileText, kFileCountText), {FFileCount});
    if (!FWithoutPictureData.empty()) {
        const int left = int(FWithoutPictureData.size());
        // The finished count text becomes the first argument of the longer message, so that text
        // needs a place for it.
        text = FormatLangText(CountLangText(left, kOneWithoutPictureText, kWithoutPictureText), {text, left});
    }
    panel->setText(text);
}

QStringList TDlgImportImages::WithoutPictureData() const
{
    return QStringList(FWithoutPictureData.begin(), FWithoutPictureData.end());
}

// The status bar gets the exact bytes, while the volume panel works with the rounded megabytes.
void TDlgImportImages::SetTotalSize(int64_t size)
{
    if (size == FTotalSize)
        return;
    FTotalSize = size;
    if (auto *panel = StatusBar->findChild<QLabel *>(QStringLiteral("StatusPanel1_")))
        panel->setText(FormatByteSize(size));
    UpdateVolumePanel();
}

void TDlgImportImages::UpdateSelectionPanel()
{
    int files = 0;
    int64_t bytes = 0;
    const QList<QTreeWidgetItem *> selected = ImageList->selectedItems();
    // A set makes the lookup of each ancestor quick even with many selected rows. If a folder with
    // 3 files is selected along with one of them, the result is 3 and not 4.
    const QSet<QTreeWidgetItem *> selection(selected.begin(), selected.end());
    for (QTreeWidgetItem *item : selected) {
        // A file of a selected folder counts once, through its folder.
        bool inSelectedFolder = false;
        for (QTreeWidgetItem *up = item->parent(); up && !inSelectedFolder; up = up->parent())
            inSelectedFolder = selection.contains(up);
        if (inSelectedFolder)
            continue;
        const auto *row = static_cast<const ZImportRow *>(item);
        if (row->Data.IsFolder) {
            row->Totals(files, bytes);
        } else {
            ++files;
            bytes += row->Data.Size;
        }
    }
    if (auto *panel = StatusBar->findChild<QLabel *>(QStringLiteral("StatusPanel2_")))
        panel->setText(files > 0 ? FormatLangText(CountLangText(files, kOneSelectedText, kSelectionText), {files, FormatByteSize(bytes)}) : QString());
}

void TDlgImportImages::UpdatePreview()
{
    const auto *row = static_cast<const ZImportRow *>(ImageList->currentItem());
    if (!row || row->Data.IsFolder) {
        ImageViewer->clear();
        ImageViewer->hide();
        return;
    }
    ZBitmap bitmap;
    try {
        // The loader is told the smallest size that is needed, and raw files may come at half
        // size, which is enough for a small preview.
        ZImageLoadOptions options;
        options.MinWidth = ImageViewer->minimumWidth();
        options.MinHeight = ImageViewer->minimumHeight();
        options.RawHalfSize = true;
        LoadImageFile(row->Data.Path, bitmap, options);
    } catch (const std::exception &) {
        // A file that cannot be shown has no preview; the import reports it if it fails there.
        ImageViewer->clear();
        ImageViewer->hide();
        return;
    }
    const QPixmap pixmap = QPixmap::fromImage(bitmap.ToQImage());
    // Scales to fit within 220 by 180 and keeps the proportions: a picture of 4400 by 3000 becomes
    // 220 by 150.
    ImageViewer->setPixmap(pixmap.scaled(ImageViewer->minimumSize(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    ImageViewer->show();
}

void TDlgImportImages::ActionHideMainformExecute()
{
    QMainWindow *window = ProgramMainWindow();
    if (!window)
        return;
    if (window->isVisible()) {
        window->hide();
        return;
    }
    window->show();
    // The main window may come to the front when it is shown, so the dialog is brought back above
    // it.
    raise();
    activateWindow();
}

// ---- adding paths ----

void TDlgImportImages::AddPendingPaths(const QStringList &paths)
{
    for (const QString &path : paths)
        if (!path.isEmpty())
            FPendingPaths.insert(path);
}

QStringList ChoosePictureFiles(const QString &caption)
{
    ZOpenFilesRequest request;
    request.Caption = caption;
    request.Filter = GetLangText(kOpenImagesFilterText);
    request.StartFolder = Config ? Config->GetPixOpenDirectory() : QString();
    const QStringList files = Prompter().openFiles(request);
    // The folder of the first file is remembered for the next time, with a slash at the end:
    // "/a/b/x.jpg" stores "/a/b/". A cancelled choice leaves the setting untouched.
    if (!files.isEmpty() && Config)
        Config->SetPixOpenDirectory(QFileInfo(files.first()).absolutePath() + QLatin1Char('/'));
    return files;
}

void TDlgImportImages::ActionLoadFilesExecute()
{
    const QStringList files = ChoosePictureFiles(windowTitle());
    if (files.isEmpty())
        return;
    AddPendingPaths(files);
    ImportTimer->start();
}

void TDlgImportImages::ActionLoadFolderExecute()
{
    const QString start = Config ? Config->GetPixOpenDirectory() : QString();
    const QString folder = BrowseForFolder(windowTitle(), start, QString());
    if (folder.isEmpty())
        return;
    if (Config)
        Config->SetPixOpenDirectory(folder);
    AddPendingPaths({folder});
    ImportTimer->start();
}

// Qt gives no source object for a drag that began in another program, so drags from within this
// one are refused. Nothing is accepted while a fill is running.
bool TDlgImportImages::AcceptsDrop(const QObject *source) const
{
    return source == nullptr && !FFilling;
}

void TDlgImportImages::DropPaths(const QMimeData &data)
{
    raise();
    activateWindow();
    // A drop replaces paths that are still waiting in the queue, unlike the file and folder
    // pickers, which add to them.
    FPendingPaths.clear();
    for (const QUrl &url : data.urls())
        if (url.isLocalFile())
            FPendingPaths.insert(url.toLocalFile());
    ImportTimer->start();
}

int TDlgImportImages::TopLevelRowCount() const
{
    return ImageList->topLevelItemCount();
}

// Walks the whole tree and compares paths, so the cost grows with the number of rows. The pointer,
// like the one from RowData, is valid only as long as the row exists.
QTreeWidgetItem *TDlgImportImages::RowItem(const QString &path) const
{
    for (QTreeWidgetItemIterator it(ImageList); *it; ++it)
        if (static_cast<const ZImportRow *>(*it)->Data.Path == path)
            return *it;
    return nullptr;
}

const ZImportNodeData *TDlgImportImages::RowData(const QString &path) const
{
    const QTreeWidgetItem *item = RowItem(path);
    return item ? &static_cast<const ZImportRow *>(item)->Data : nullptr;
}

QString TDlgImportImages::RowText(const QString &path, int column) const
{
    const QTreeWidgetItem *item = RowItem(path);
    return item ? item->text(column) : QString();
}

// ---- entry ----

QStringList TDlgImportImages::ListedFilePaths() const
{
    QStringList paths = FListedFiles.keys();
    paths.sort();
    return paths;
}

namespace {
// What the import dialog still listed when it was closed: a user who closes it to look
// something up finds the list again at the next opening, for as long as the program runs.
QStringList KeptImportList;
} // namespace

void ExecuteImportImages(const QString &filmKey, const QString &volumeKey, const QStringList &files)
{
    // The guarded pointer turns null if the dialog is destroyed while exec() runs, for example
    // together with its owner. In that case no list is kept and the delete below does nothing.
    QPointer<TDlgImportImages> dialog = TDlgOrvena::create<TDlgImportImages>(ActiveOwnerForm());
    // A film key takes precedence; the volume key counts only without one, because the film brings
    // its own volume.
    if (!filmKey.isEmpty())
        dialog->SetFilm(filmKey);
    else if (!volumeKey.isEmpty())
        dialog->SetVolume(volumeKey);
    QStringList paths;
    // Files that were deleted or moved since the last closing are dropped. The kept paths come
    // before the new ones, which are not checked here.
    for (const QString &kept : std::as_const(KeptImportList))
        if (QFileInfo::exists(kept))
            paths.append(kept);
    KeptImportList.clear();
    dialog->AddPendingPaths(paths + files);
    dialog->exec();
    if (dialog)
        KeptImportList = dialog->ListedFilePaths();
    delete dialog;
    // The user may have hidden the main window from the dialog and closed it that way. Without
    // this step the program would go on with no window to reach it by.
    if (QMainWindow *window = ProgramMainWindow(); window && window->isHidden())
        window->show();
}
