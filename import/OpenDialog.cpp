/*
 * Lets the user pick picture files from a folder tree, filtered by file type and with an optional
 * preview, and hands back their paths. A new folder or file type runs ListFolder, which refills
 * the list and empties FSelected; SelectionChanged then maintains FSelected in the order of
 * choosing, and UpdatePreview shows a picture while exactly one is selected. A root folder, if
 * given, limits the tree and BrowseTo. The file types must be filled before BrowseTo, because the
 * listing takes its masks from that box. Window position and panel sizes are restored at the first
 * show and saved in done.
 */
#include "OpenDialog.h"

#include "ActionButtons.h"
#include "GloVar.h"
#include "Language.h"
#include "PictureView.h"
#include "PrgConfig.h"
#include "Tools.h"
#include "WaitCursor.h"
#include "entities/Volume.h"
#include "imaging/FormatRegistry.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QSignalBlocker>
#include <QSplitter>
#include <QStatusBar>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int kOpenFileCountText = 7;

// Brings paths into one form, with "/" as separator and no trailing slash or ".." steps, because
// IsInside compares them as text.
QString CleanFolder(const QString &path)
{
    return QDir::cleanPath(QDir::fromNativeSeparators(path));
}

// Expects both paths as CleanFolder returns them. The added slash keeps "/data/pics2" from
// counting as inside "/data/pics". An empty root or "/" takes in every folder.
bool IsInside(const QString &folder, const QString &root)
{
    if (root.isEmpty() || root == QLatin1String("/"))
        return true;
    return folder == root || folder.startsWith(root + QLatin1Char('/'));
}

} // namespace

// Splits pairs of description and masks: "JPEG|*.jpg;*.jpeg" gives one entry with the masks
// "*.jpg;*.jpeg;". The semicolon added at the end lets MasksTakeFile search for whole masks. A
// last description without masks is dropped.
QList<ZFileTypeEntry> FileTypeEntries(const QString &filter)
{
    QList<ZFileTypeEntry> entries;
    const QStringList parts = filter.split(QLatin1Char('|'));
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2)
        entries.append({parts[i], parts[i + 1] + QLatin1Char(';')});
    return entries;
}

// Looks for the suffix as "*.jpg;" including the semicolon, so "a.jp" does not match "*.jpg;".
// Only the suffix is lowered, so the masks must be in lower case. A file without a suffix passes
// only under "*.*".
bool MasksTakeFile(const QString &masks, const QString &fileName)
{
    if (masks.contains(QLatin1String("*.*;")))
        return true;
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    return !suffix.isEmpty() && masks.contains(QStringLiteral("*.") + suffix + QLatin1Char(';'));
}

// An empty root means that the whole file system can be browsed; it stays empty instead of going
// through CleanFolder, and the tests on FRoot rely on that.
TDlgOpenDialog::TDlgOpenDialog(const QString &root, QWidget *parent)
    : TDlgOrvena(QStringLiteral("DlgOpenDialog"), parent), FRoot(root.isEmpty() ? QString() : CleanFolder(root))
{
    setWindowTitle(QStringLiteral("Bilder laden"));
    resize(900, 600);
    auto *layout = new QVBoxLayout(this);
    auto *split = new QSplitter(Qt::Horizontal, this);
    split->setObjectName(QStringLiteral("Splitter_"));
    layout->addWidget(split, 1);

    Panel_Links = new QWidget(split);
    Panel_Links->setObjectName(QStringLiteral("Panel_Links"));
    auto *left = new QVBoxLayout(Panel_Links);
    left->setContentsMargins(0, 0, 0, 0);
    auto *leftSplit = new QSplitter(Qt::Vertical, Panel_Links);
    leftSplit->setObjectName(QStringLiteral("SplitterLinks_"));
    left->addWidget(leftSplit);
    Panel_Tree = new QWidget(leftSplit);
    Panel_Tree->setObjectName(QStringLiteral("Panel_Tree"));
    auto *treeLayout = new QVBoxLayout(Panel_Tree);
    treeLayout->setContentsMargins(0, 0, 0, 0);
    FModel = new QFileSystemModel(this);
    // The tree holds folders only; the files of the current one are read by ListFolder.
    FModel->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot);
    FModel->setRootPath(FRoot.isEmpty() ? QStringLiteral("/") : FRoot);
    Tree = new QTreeView(Panel_Tree);
    Tree->setObjectName(QStringLiteral("Tree"));
    Tree->setModel(FModel);
    for (int column = 1; column < FModel->columnCount(); ++column)
        Tree->hideColumn(column);
    Tree->setHeaderHidden(true);
    // With a volume only its folder and what lies below can be browsed: the tree starts at the
    // folder above it, with every other folder there hidden as the model reads them.
    if (!FRoot.isEmpty() && FRoot != QLatin1String("/")) {
        const QModelIndex top = FModel->index(QFileInfo(FRoot).absolutePath());
        Tree->setRootIndex(top);
        // The model reads folders in the background, so rows can turn up after this constructor.
        // Hiding is repeated whenever rows arrive under the top folder or a folder has been read,
        // and done once below for rows already there.
        connect(FModel, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex &parent) {
            if (parent == Tree->rootIndex())
                HideOutsideRoot();
        });
        connect(FModel, &QFileSystemModel::directoryLoaded, this, [this] { HideOutsideRoot(); });
        HideOutsideRoot();
    }
    treeLayout->addWidget(Tree);
    auto *previewPanel = new QWidget(leftSplit);
    previewPanel->setObjectName(QStringLiteral("PanelPreview_"));
    auto *previewLayout = new QVBoxLayout(previewPanel);
    previewLayout->setContentsMargins(0, 0, 0, 0);
    ImageViewer = new ZPictureView(previewPanel);
    ImageViewer->setObjectName(QStringLiteral("ImageViewer"));
    ImageViewer->SetBackgroundColor(palette().color(QPalette::Window));
    ImageViewer->setMinimumSize(160, 160);
    ImageViewer->hide();
    previewLayout->addWidget(ImageViewer, 1);
    Chk_Vorschaubilder = new QCheckBox(QStringLiteral("Vorschau anzeigen"), previewPanel);
    Chk_Vorschaubilder->setObjectName(QStringLiteral("Chk_Vorschaubilder"));
    // Set before the toggled signal is connected, so building the dialog does not start a preview.
    Chk_Vorschaubilder->setChecked(true);
    previewLayout->addWidget(Chk_Vorschaubilder);

    auto *rightPanel = new QWidget(split);
    auto *right = new QVBoxLayout(rightPanel);
    right->setContentsMargins(0, 0, 0, 0);
    Cb_FileTypes = new QComboBox(rightPanel);
    Cb_FileTypes->setObjectName(QStringLiteral("Cb_FileTypes"));
    right->addWidget(Cb_FileTypes);
    ListView = new QListWidget(rightPanel);
    ListView->setObjectName(QStringLiteral("ListView"));
    ListView->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // ListFolder adds the names already sorted without regard to case; sorting by the widget would
    // replace that order.
    ListView->setSortingEnabled(false);
    right->addWidget(ListView, 1);
    split->setStretchFactor(1, 1);

    Action_Open = NewDialogAction(this, "Action_Open", QString::fromUtf8("Öffnen"), ConfirmKeys());
    Action_Cancel = NewDialogAction(this, "Action_Cancel", QStringLiteral("Abbrechen"), CancelKeys());
    Action_SelectAll_ = NewDialogAction(this, "Action_SelectAll_", QString(), {QKeySequence(Qt::CTRL | Qt::Key_A)});
    // The shortcut works wherever the focus is inside the dialog. The action has no button, so it
    // must be added to the dialog itself to be active.
    Action_SelectAll_->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(Action_SelectAll_);
    layout->addLayout(NewActionButtonRow(this, {Action_Open, Action_Cancel}));

    StatusBar = new QStatusBar(this);
    StatusBar->setObjectName(QStringLiteral("StatusBar"));
    StatusBar->setSizeGripEnabled(false);
    StatusCount_ = new QLabel(StatusBar);
    StatusCount_->setObjectName(QStringLiteral("StatusCount_"));
    StatusBar->addWidget(StatusCount_, 1);
    layout->addWidget(StatusBar);

    connect(Action_Open, &QAction::triggered, this, &TDlgOpenDialog::Action_OpenExecute);
    connect(Action_Cancel, &QAction::triggered, this, &QDialog::reject);
    connect(Action_SelectAll_, &QAction::triggered, ListView, &QListWidget::selectAll);
    connect(Cb_FileTypes, &QComboBox::currentIndexChanged, this, &TDlgOpenDialog::ListFolder);
    // Connected after the model was set, since setModel gives the tree a new selection model.
    connect(Tree->selectionModel(), &QItemSelectionModel::currentChanged, this, &TDlgOpenDialog::ListFolder);
    connect(ListView, &QListWidget::itemSelectionChanged, this, &TDlgOpenDialog::SelectionChanged);
    connect(ListView, &QListWidget::itemDoubleClicked, this, &TDlgOpenDialog::Action_OpenExecute);
    connect(Chk_Vorschaubilder, &QCheckBox::toggled, this, &TDlgOpenDialog::UpdatePreview);
}

void TDlgOpenDialog::FillFileTypes()
{
    // Clearing and filling would each report a new index and list the folder; with the signals
    // blocked the caller lists once through BrowseTo.
    const QSignalBlocker quiet(Cb_FileTypes);
    Cb_FileTypes->clear();
    for (const ZFileTypeEntry &entry : FileTypeEntries(BuildPictureFileFilter()))
        Cb_FileTypes->addItem(entry.Description, entry.Masks);
    Cb_FileTypes->setCurrentIndex(0);
}

// Leaves the root as the only visible row below its parent folder. Calling it again is harmless,
// as each row's state is worked out afresh.
void TDlgOpenDialog::HideOutsideRoot()
{
    const QModelIndex top = Tree->rootIndex();
    const QModelIndex root = FModel->index(FRoot);
    for (int row = 0; row < FModel->rowCount(top); ++row)
        Tree->setRowHidden(row, top, FModel->index(row, 0, top) != root);
}

// Always ends in a usable folder: an empty or outside path leads to the root, and a folder that no
// longer exists to the root or, without one, to the home folder. With root "/vol/a" a start folder
// "/vol/b" becomes "/vol/a".
void TDlgOpenDialog::BrowseTo(const QString &folder)
{
    QString target = folder.isEmpty() ? FRoot : CleanFolder(folder);
    if (!FRoot.isEmpty() && !IsInside(target, FRoot))
        target = FRoot;
    if (target.isEmpty() || !QFileInfo(target).isDir())
        target = FRoot.isEmpty() ? QDir::homePath() : FRoot;
    const QModelIndex index = FModel->index(target);
    // Opens the ancestors from the inside out, so that the target's row is visible and can be
    // scrolled to.
    for (QModelIndex parent = index.parent(); parent.isValid(); parent = parent.parent())
        Tree->expand(parent);
    Tree->setCurrentIndex(index);
    Tree->scrollTo(index);
    // The tree tells its new current folder only when it changed.
    ListFolder();
}

// Empty while the tree has no current row; ListFolder then shows an empty list.
QString TDlgOpenDialog::CurrentFolder() const
{
    const QModelIndex index = Tree->currentIndex();
    return index.isValid() ? FModel->filePath(index) : QString();
}

// Reads the folder afresh on each call, so files added meanwhile appear, but the selection is lost
// even if the folder stayed the same.
void TDlgOpenDialog::ListFolder()
{
    const QString folder = CurrentFolder();
    const QString masks = Cb_FileTypes->currentData().toString();
    QStringList names;
    if (!folder.isEmpty()) {
        for (const QFileInfo &info : QDir(folder).entryInfoList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase))
            if (MasksTakeFile(masks, info.fileName()))
                names.append(info.fileName());
    }
    ListView->clear();
    // Emptied directly, so that no path from the previous folder can still be previewed or opened.
    FSelected.clear();
    for (const QString &name : names) {
        auto *item = new QListWidgetItem(name, ListView);
        // The row shows the bare name; the full path travels with it and is what SelectionChanged
        // collects.
        item->setData(Qt::UserRole, QDir(folder).filePath(name));
    }
    StatusCount_->setText(FormatLangText(kOpenFileCountText, {names.size()}));
    UpdatePreview();
}

QStringList TDlgOpenDialog::ListedNames() const
{
    QStringList names;
    for (int row = 0; row < ListView->count(); ++row)
        names.append(ListView->item(row)->text());
    return names;
}

// The list reports its selection in row order, so the order of choosing is rebuilt by comparing
// with the previous state. Choosing C and then A leaves C, A. Files added in one step, as with
// select all, follow in row order.
void TDlgOpenDialog::SelectionChanged()
{
    QStringList now;
    for (int row = 0; row < ListView->count(); ++row)
        if (ListView->item(row)->isSelected())
            now.append(ListView->item(row)->data(Qt::UserRole).toString());
    // Kept in the order the user chose them: the ones still selected, then the new ones.
    FSelected.erase(std::remove_if(FSelected.begin(), FSelected.end(), [&now](const QString &f) { return !now.contains(f); }),
                    FSelected.end());
    for (const QString &file : now)
        if (!FSelected.contains(file))
            FSelected.append(file);
    UpdatePreview();
}

// Loads the file again on each call and in the calling thread, hence the wait cursor and the
// reduced sizes asked for below.
void TDlgOpenDialog::UpdatePreview()
{
    if (FSelected.size() != 1 || !Chk_Vorschaubilder->isChecked()) {
        ImageViewer->hide();
        return;
    }
    ZWaitCursor hourglass;
    ImageViewer->show();
    const QString file = FSelected.first();
    ZImageLoadOptions options;
    // The extension decides: raw files are asked for at half size, other formats are told the
    // smallest size that is enough for the view.
    const ZImageFormat *format = FindFormatByExtension(file);
    if (format && format->FileType == kFileTypeRaw) {
        options.RawHalfSize = true;
    } else {
        const int side = std::min(ImageViewer->width(), ImageViewer->height());
        options.MinWidth = side;
        options.MinHeight = side;
    }
    ZBitmap bitmap;
    // A damaged or unreadable file leaves the view empty; an exception must not leave a slot
    // called by Qt.
    try {
        LoadImageFile(file, bitmap, options);
    } catch (const std::exception &) {
        bitmap = ZBitmap();
    }
    ImageViewer->SetBitmap(bitmap);
}

void TDlgOpenDialog::Action_OpenExecute()
{
    // With nothing selected the dialog simply stays open, so an accepted dialog has at least one
    // file.
    if (!FSelected.isEmpty())
        accept();
}

void TDlgOpenDialog::showEvent(QShowEvent *event)
{
    TDlgOrvena::showEvent(event);
    // Show events also come when the window is shown again later; restoring then would undo what
    // the user has since resized.
    if (FShown)
        return;
    FShown = true;
    if (!Config)
        return;
    Config->RestoreFormPosition(this);
    Config->LoadControlState(this, Panel_Links);
    Config->LoadControlState(this, Panel_Tree);
    // The splitters hand out the room: the panels' stored sizes go to them.
    if (auto *split = findChild<QSplitter *>(QStringLiteral("Splitter_")))
        split->setSizes({Panel_Links->width(), std::max(1, width() - Panel_Links->width())});
    if (auto *split = findChild<QSplitter *>(QStringLiteral("SplitterLinks_")))
        split->setSizes({Panel_Tree->height(), std::max(1, Panel_Links->height() - Panel_Tree->height())});
}

// Accepting and rejecting both end here, so the layout is saved either way, and before the base
// class closes the dialog.
void TDlgOpenDialog::done(int result)
{
    if (Config) {
        Config->SaveFormPosition(this);
        Config->SaveControlState(this, Panel_Links);
        Config->SaveControlState(this, Panel_Tree);
    }
    TDlgOrvena::done(result);
}

// Without a volume the root is empty and browsing is not limited. As in ExecuteOpenPicturesIn,
// files is changed only when the result is true.
bool ExecuteOpenPictures(QStringList &files, ZVolume *volume, const QString &startFolder)
{
    if (!DataBase)
        return false;
    return ExecuteOpenPicturesIn(files, volume ? volume->ResolveVolumePath() : QString(), startFolder);
}

bool ExecuteOpenPicturesIn(QStringList &files, const QString &root, const QString &startFolder)
{
    if (!DataBase)
        return false;
    QPointer<TDlgOpenDialog> dialog = TDlgOrvena::create<TDlgOpenDialog>(root, QApplication::activeWindow());
    dialog->StatusCount_->setText(FormatLangText(kOpenFileCountText, {0}));
    dialog->FillFileTypes();
    dialog->BrowseTo(startFolder);
    // The second test covers a dialog destroyed with its parent window during exec; its selection
    // must then not be read.
    const bool ok = dialog->exec() == QDialog::Accepted && dialog;
    if (ok)
        files = dialog->SelectedFiles();
    delete dialog;
    return ok;
}
