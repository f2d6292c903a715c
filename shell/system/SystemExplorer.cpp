/*
 * Shows the folders of the file system as a tree, marks those that belong to catalogued volumes,
 * and passes the chosen folder to a linked file browser. The marks are kept in one map keyed by
 * path with a trailing slash; the proxy model asks for them while the tree paints, so a changed
 * map shows after a repaint. The tree has a model only between Activate and Deactivate, and
 * whatever touches its nodes checks Active() first. The context menu adds folder import and volume
 * creation, and a volume saved there is marked at once.
 */
#include "system/SystemExplorer.h"

#include "browser/Browser.h"
#include "GloVar.h"
#include "Language.h"
#include "window/Main.h"
#include "MessageBoxes.h"
#include "ObjectTypes.h"
#include "OrvenaBaseDialog.h"
#include "Tools.h"
#include "database/CustomisingLoad.h"
#include "database/DataBase.h"
#include "entities/Volume.h"
#include "records/Tables.h"

#include <QColor>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QFont>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QMenu>
#include <QTreeView>
#include <QVBoxLayout>

// The destructor resets this, but only when it points to the panel being destroyed.
TDlgSystemExplorer *DlgSystemExplorer = nullptr;

namespace {

constexpr int kImportFolderText = 712;
constexpr int kNewVolumeText = 222;
constexpr int kMaxVolumePath = 512;
const QString kPictureTypeCode = QStringLiteral("1000");
const QString kVolumeTypeCode = QStringLiteral("2100");

// Paths are compared and stored in this form, so "/a/b" and "/a/b/" are one key and "/a/b/" is no
// prefix of "/a/bc/".
QString WithSeparator(const QString &path)
{
    return path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/');
}

// The folder a volume's path stands for once links are followed; empty when it is the same or
// does not exist. In place of the UNC form of a mapped drive: a folder reached through a link
// is the same folder under its real path.
QString RealFolder(const QString &folder)
{
    const QString real = QFileInfo(folder).canonicalFilePath();
    if (real.isEmpty())
        return QString();
    // The canonical path comes without a final slash, so it is added before comparing. The
    // argument must carry one as well, or the same folder would count as a different one.
    const QString withSeparator = WithSeparator(real);
    return withSeparator == folder ? QString() : withSeparator;
}

} // namespace

// The file system's folders with the marks of the catalogue's volumes.
class ZSystemFolderModel : public QIdentityProxyModel
{
public:
    // The source is also kept under its own type, because filePath is not part of the general
    // model interface. Panel and source have to outlive this model, which holds them by reference.
    ZSystemFolderModel(TDlgSystemExplorer &panel, QFileSystemModel &source) : FPanel(panel), FSource(source)
    {
        setSourceModel(&source);
    }

    // Takes an index of this model, as the tree hands out, and maps it to the source. An invalid
    // index gives an empty path, which carries no mark.
    QString FolderOf(const QModelIndex &index) const
    {
        return index.isValid() ? FSource.filePath(mapToSource(index)) : QString();
    }

    // Adds to the source's data for two roles in the first column: bold for a volume's folder,
    // blue for one with an absolute path. Other requests, and folders without a mark, go straight
    // to the base class.
    QVariant data(const QModelIndex &index, int role) const override
    {
        if ((role == Qt::FontRole || role == Qt::ForegroundRole) && index.column() == 0) {
            if (const std::optional<ZShellTreeData> mark = FPanel.ShellTreeData(FolderOf(index))) {
                if (role == Qt::FontRole && mark->VolumeFolder) {
                    // Starts from the font the source gives, or a default font when it gives none,
                    // and changes just the weight.
                    QFont font = QIdentityProxyModel::data(index, role).value<QFont>();
                    font.setBold(true);
                    return font;
                }
                if (role == Qt::ForegroundRole && mark->AbsolutePath)
                    return QColor(Qt::blue);
            }
        }
        return QIdentityProxyModel::data(index, role);
    }

    // Announces the two roles that depend on the marks, so the views ask for them again.
    void Repaint(const QModelIndex &index) { emit dataChanged(index, index, {Qt::FontRole, Qt::ForegroundRole}); }

private:
    TDlgSystemExplorer &FPanel;
    QFileSystemModel &FSource;
};

TDlgSystemExplorer::TDlgSystemExplorer(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("DlgSystemExplorer"));
    FFileSystem = new QFileSystemModel(this);
    FFileSystem->setFilter(QDir::AllDirs | QDir::Drives | QDir::NoDotAndDotDot);
    FFileSystem->setReadOnly(true);
    // The model is created here but not yet given to the tree; that happens in Activate, when the
    // panel is first shown.
    FModel = new ZSystemFolderModel(*this, *FFileSystem);

    VShellTree = new QTreeView(this);
    VShellTree->setObjectName(QStringLiteral("VShellTree"));
    VShellTree->setHeaderHidden(true);
    VShellTree->setUniformRowHeights(true);
    VShellTree->setContextMenuPolicy(Qt::CustomContextMenu);
    VShellTree->installEventFilter(this);
    connect(VShellTree, &QWidget::customContextMenuRequested, this, &TDlgSystemExplorer::ShowContextMenu);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(VShellTree);
    TranslateForm(this);
}

TDlgSystemExplorer::~TDlgSystemExplorer()
{
    // Unlinks first, so the browser does not keep a pointer to a tree that is about to go.
    LinkFileList(nullptr);
    if (DlgSystemExplorer == this)
        DlgSystemExplorer = nullptr;
}

// Safe to call again: it returns while a model is set, which showEvent relies on.
void TDlgSystemExplorer::Activate()
{
    if (Active())
        return;
    FFileSystem->setRootPath(QDir::rootPath());
    VShellTree->setModel(FModel);
    // Must follow setModel, as the header has no columns to hide before. Column 0 with the name
    // remains.
    for (int column = 1; column < FModel->columnCount(); ++column)
        VShellTree->hideColumn(column);
    // setModel gives the tree a new selection model, so this connection is made anew on each
    // activation and cannot move to the constructor.
    connect(VShellTree->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &current) { CurrentFolderChanged(current); });
}

void TDlgSystemExplorer::Deactivate()
{
    if (!Active())
        return;
    VShellTree->setModel(nullptr);
    FFileSystem->setRootPath(QString());
}

// The tree's model is itself the state; there is no separate flag to keep in step.
bool TDlgSystemExplorer::Active() const
{
    return VShellTree->model() != nullptr;
}

// Keeps the link the same on both sides. The old browser's pointer is cleared only if it still
// names this tree, since another tree may have taken its place; null just unlinks.
void TDlgSystemExplorer::LinkFileList(TDlgBrowser *browser)
{
    if (FFileList && FFileList->LinkedFolderTree == VShellTree)
        FFileList->LinkedFolderTree = nullptr;
    FFileList = browser;
    if (browser)
        browser->LinkedFolderTree = VShellTree;
}

QString TDlgSystemExplorer::SelectedFolder() const
{
    return Active() ? FModel->FolderOf(VShellTree->currentIndex()) : QString();
}

void TDlgSystemExplorer::CurrentFolderChanged(const QModelIndex &current)
{
    if (FFileList && current.isValid())
        FFileList->SetFileFolder(FModel->FolderOf(current));
}

void TDlgSystemExplorer::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    Activate();
}

bool TDlgSystemExplorer::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == VShellTree && event->type() == QEvent::FocusIn)
        VShellTreeEnter();
    return QWidget::eventFilter(watched, event);
}

// Focus on the tree empties the information panels and brings up the browser's page for folders,
// but not while the program starts.
void TDlgSystemExplorer::VShellTreeEnter()
{
    if (Starting)
        return;
    if (MainForm)
        MainForm->ClearPanels();
    if (FFileList)
        FFileList->SetActivePage(1);
}

// ---- volume marks ----

void TDlgSystemExplorer::AddVolumeMark(const ZVolume &volume, bool updateTree)
{
    QString path;
    try {
        // A volume may rest on another one, so its folder has to be resolved through its bases
        // first.
        path = volume.ResolveVolumePath();
    } catch (const EVolumeError &) {
        return; // a chain of bases without end names no folder
    }
    if (path.isEmpty())
        return;
    path = WithSeparator(path);
    const TSystemVolumeData mark{volume.Ukey(), volume.FieldByID(ZVolume::FieldPathType)->AsInteger() == ZVolume::PathAbsolute};
    FMarks.emplace(path, mark); // a folder marked already keeps its mark
    // A folder reached through a link is marked under both paths. With /home/fotos linked to
    // /mnt/fotos, the keys are "/home/fotos/" and "/mnt/fotos/", and the tree shows the mark at
    // either place.
    const QString real = RealFolder(path);
    if (!real.isEmpty())
        FMarks.emplace(real, mark);
    // A full load passes false and repaints once at the end instead of searching the tree for each
    // volume.
    if (updateTree && Active())
        RepaintNodes(QModelIndex(), path, real);
}

// Repaints the nodes of the two paths and goes down only into folders that lead to them. For
// "/a/b/" it enters "/a/" but not "/ab/", as both sides end in a slash. An empty path stands for
// all loaded nodes.
void TDlgSystemExplorer::RepaintNodes(const QModelIndex &parent, const QString &path, const QString &second)
{
    // Only the nodes loaded so far: the others look their mark up when they come.
    const int rows = FModel->rowCount(parent);
    for (int row = 0; row < rows; ++row) {
        const QModelIndex node = FModel->index(row, 0, parent);
        const QString folder = WithSeparator(FModel->FolderOf(node));
        if (path.isEmpty() || folder == path || folder == second)
            FModel->Repaint(node);
        if (path.isEmpty() || path.startsWith(folder) || (!second.isEmpty() && second.startsWith(folder)))
            RepaintNodes(node, path, second);
    }
}

void TDlgSystemExplorer::RepaintMarkedNodes()
{
    // Redrawing the view is enough: the model looks the marks up afresh for each node it paints.
    if (Active())
        VShellTree->viewport()->update();
}

void TDlgSystemExplorer::ClearVolumeMarks()
{
    FMarks.clear();
}

// Replaces all marks with those of the volumes not hidden. Without a database the map stays empty.
// When two volumes share a folder, the one read first keeps it. The tree is not repainted here;
// ReloadVolumeMarks does both.
void TDlgSystemExplorer::LoadVolumeMarks()
{
    ClearVolumeMarks();
    if (!DataBase)
        return;
    ZTable *volumes = DataBase->TableByTypeCode(kVolumeTypeCode);
    const std::unique_ptr<ZResultSet> rows = volumes->SelectWhere(QStringLiteral("hidden = ?"), true, {QStringLiteral("0")});
    while (rows->Next())
        if (const auto *volume = dynamic_cast<const ZVolume *>(rows->Current()))
            AddVolumeMark(*volume, false);
}

void TDlgSystemExplorer::ResetVolumeMarks()
{
    ClearVolumeMarks();
    RepaintMarkedNodes();
}

void TDlgSystemExplorer::ReloadVolumeMarks()
{
    LoadVolumeMarks();
    RepaintMarkedNodes();
}

std::optional<ZShellTreeData> TDlgSystemExplorer::ShellTreeData(const QString &path) const
{
    // Without this test an empty path would become "/" and pick up the mark of the root folder.
    if (path.isEmpty())
        return std::nullopt;
    const auto it = FMarks.find(WithSeparator(path));
    if (it == FMarks.end())
        return std::nullopt;
    return ZShellTreeData{true, it->second.AbsolutePath};
}

// The paths end in a slash, and a volume reached through a link appears with both.
QStringList TDlgSystemExplorer::MarkedFolders() const
{
    QStringList folders;
    for (const auto &entry : FMarks)
        folders.append(entry.first);
    return folders;
}

// Goes to the first entry with this key, which for a linked folder may be either of its two paths.
// A volume without a mark leaves the tree as it is.
void TDlgSystemExplorer::ShowVolumeFolder(const QString &volumeKey)
{
    for (const auto &[path, mark] : FMarks)
        if (mark.ukey == volumeKey) {
            BrowseShellTreeTo(path);
            return;
        }
}

void TDlgSystemExplorer::BrowseShellTreeTo(const QString &folder)
{
    if (!Active())
        return;
    QString path = folder;
    // Cuts the slash the marks carry; a lone "/" is kept, as nothing would remain of it.
    if (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    // The path is looked up in the source, but the tree needs an index of the proxy.
    const QModelIndex target = FModel->mapFromSource(FFileSystem->index(path));
    if (!target.isValid())
        return;
    // Closes the branches opened before, then opens the ancestors of the target from the bottom
    // up.
    VShellTree->collapseAll();
    for (QModelIndex parent = target.parent(); parent.isValid(); parent = parent.parent())
        VShellTree->expand(parent);
    // Changing the current index also runs CurrentFolderChanged, so a linked browser follows.
    VShellTree->selectionModel()->setCurrentIndex(target, QItemSelectionModel::ClearAndSelect);
    VShellTree->scrollTo(target);
}

// ---- context menu ----

void TDlgSystemExplorer::VShellTreeContextMenuShow(QMenu &menu, const QString &folder)
{
    // The entries already in the menu are noted so that the new ones go before them. With an empty
    // menu first is null, and insertActions appends.
    const QList<QAction *> shellEntries = menu.actions();
    QAction *first = shellEntries.isEmpty() ? nullptr : shellEntries.first();
    auto *import = new QAction(GetLangText(kImportFolderText), &menu);
    import->setData(CmdImportFolder);
    auto *volume = new QAction(GetLangText(kNewVolumeText), &menu);
    volume->setData(CmdNewVolume);
    auto *separator = new QAction(&menu);
    separator->setSeparator(true);
    menu.insertActions(first, {import, volume, separator});

    const QFileInfo info(folder);
    // Both commands write to the catalogue, so they need an open, writable database and an
    // existing folder; the rights are then checked for each command by itself.
    const bool usable = DataBase && !DataBase->ReadOnly() && !folder.isEmpty() && info.isDir();
    import->setEnabled(usable && ImportFiles && HasRight(kPictureTypeCode, 1));
    volume->setEnabled(usable && HasRight(kVolumeTypeCode, 1));
}

// False means the command is not one of this panel's and is left to the caller; numbers below
// CmdImportFolder belong to others.
bool TDlgSystemExplorer::VShellTreeContextMenuCmd(int command, const QString &folder)
{
    if (command < CmdImportFolder)
        return false;
    switch (command) {
    case CmdImportFolder:
        if (ImportFiles)
            ImportFiles({folder});
        break;
    case CmdNewVolume: {
        if (!DataBase)
            break;
        std::unique_ptr<ZDataRecord> record = DataBase->TableByTypeCode(kVolumeTypeCode)->CreateRecord();
        auto *volume = dynamic_cast<ZVolume *>(record.get());
        if (!volume)
            ShowInternalError("5F0B6C2E9A1D4E7B8C3F2A6D1E9B0C47");
        PrepareNewVolume(*volume, folder);
        // volume points to the same object, so ownership passes from record to the pointer given
        // to EditEntity below. Without the release it would be deleted twice.
        record.release();
        QString key;
        EditEntity(std::unique_ptr<ZEntry>(volume), key);
        // The key stays empty when no volume was saved; there is nothing to mark then.
        if (key.isEmpty())
            break;
        // The dialog saved the volume: it is marked at once, hidden or not.
        std::unique_ptr<ZDataRecord> saved = DataBase->TableByTypeCode(kVolumeTypeCode)->FindByUkey(key);
        // The mark is made from the stored record, as path and type may have been changed in the
        // dialog.
        if (const auto *stored = dynamic_cast<const ZVolume *>(saved.get()))
            AddVolumeMark(*stored, true);
        break;
    }
    default: ShowInternalError("A3E81C5D2B7F4096B1D4E6C8F0A2B5D9");
    }
    return true;
}

// Suggests path values for a new volume: relative to a volume that covers the parent folder when
// there is one, otherwise absolute. For "/fotos/2024/" with a volume found for "/fotos/", the path
// stored is "2024/".
void TDlgSystemExplorer::PrepareNewVolume(ZVolume &volume, const QString &folder)
{
    const QString path = WithSeparator(folder);
    const QString parent = GetParentFolder(path);
    // A top folder may be its own parent; it then gets no base volume and is stored as absolute.
    const QString base = parent != path && DataBase ? DataBase->FindVolumeByPath(parent) : QString();
    if (!base.isEmpty()) {
        volume.FieldByID(ZVolume::FieldPathType)->SetAsInteger(ZVolume::PathBaseVolume);
        volume.FieldByID(ZVolume::FieldBaseVolume)->LoadStorageText(base);
        volume.FieldByID(ZVolume::FieldPath)->SetAsString(path.mid(parent.size()).left(kMaxVolumePath));
    } else {
        volume.FieldByID(ZVolume::FieldPathType)->SetAsInteger(ZVolume::PathAbsolute);
        volume.FieldByID(ZVolume::FieldPath)->SetAsString(path);
    }
}

void TDlgSystemExplorer::ShowContextMenu(const QPoint &position)
{
    const QModelIndex index = VShellTree->indexAt(position);
    if (!index.isValid())
        return;
    // Taken as text before the menu opens, since the index may no longer be valid once the user
    // has chosen.
    const QString folder = FModel->FolderOf(index);
    QMenu menu(this);
    VShellTreeContextMenuShow(menu, folder);
    // The position is relative to the viewport, not to the tree widget. A menu closed without a
    // choice gives null, and an action without a command number is ignored.
    if (QAction *chosen = menu.exec(VShellTree->viewport()->mapToGlobal(position)); chosen && chosen->data().isValid())
        VShellTreeContextMenuCmd(chosen->data().toInt(), folder);
}
