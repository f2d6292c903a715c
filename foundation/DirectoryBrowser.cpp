#include "DirectoryBrowser.h"

#include "FileDialogs.h"
#include "Fortschrittanzeige.h"
#include "Language.h"
#include "PrgConfig.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QSortFilterProxyModel>
#include <QStandardPaths>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

QString CleanPath(const QString &path)
{
    return path.isEmpty() ? QString() : QDir::cleanPath(QDir::fromNativeSeparators(path));
}

// child lies below folder (not the folder itself); both cleaned.
bool IsInside(const QString &child, const QString &folder)
{
    if (folder == QLatin1String("/"))
        return child.size() > 1 && child.startsWith(QLatin1Char('/'));
    return child.startsWith(folder + QLatin1Char('/'));
}

} // namespace

bool ExtensionMatchesMask(const QString &fileName, const QString &mask)
{
    const QString name = QFileInfo(fileName).fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString extension = dot >= 0 ? name.mid(dot).toLower() : QString();
    return mask.contains(QLatin1Char('*') + extension + QLatin1Char(';'));
}

// What the tree lists: the root as its single top item, below it every folder and in file mode
// the files the mask lets through. The rows on the way down to the root stay too, or the root
// could not be reached; the tree's root index hides them.
class ZShellTreeFilter final : public QSortFilterProxyModel
{
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

    void SetRule(const QString &root, bool fileMode, const QString &mask)
    {
        FRoot = root;
        // A root that is not there shows nothing rather than the way down to it.
        FRootExists = QFileInfo(root).isDir();
        FFileMode = fileMode;
        FMask = mask;
        invalidateFilter();
    }

    // The file-system model has fixed English headers; the form's translation sets its own here.
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole && FHeaders.contains(section))
            return FHeaders.value(section);
        return QSortFilterProxyModel::headerData(section, orientation, role);
    }
    bool setHeaderData(int section, Qt::Orientation orientation, const QVariant &value, int role) override
    {
        if (orientation != Qt::Horizontal || (role != Qt::EditRole && role != Qt::DisplayRole))
            return QSortFilterProxyModel::setHeaderData(section, orientation, value, role);
        FHeaders.insert(section, value.toString());
        emit headerDataChanged(orientation, section, section);
        return true;
    }

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override
    {
        if (!FRootExists)
            return false;
        const auto *files = static_cast<const QFileSystemModel *>(sourceModel());
        const QModelIndex index = files->index(sourceRow, 0, sourceParent);
        const QString path = files->filePath(index);
        if (path == FRoot)
            return true;
        if (IsInside(path, FRoot))
            return files->isDir(index) || (FFileMode && ExtensionMatchesMask(files->fileName(index), FMask));
        return IsInside(FRoot, path);
    }

private:
    QString FRoot = QStringLiteral("/");
    bool FRootExists = true;
    bool FFileMode = false;
    QString FMask;
    QHash<int, QString> FHeaders;
};

TDlgDirectoryBrowser::TDlgDirectoryBrowser(QWidget *parent)
    : TDlgOrvena(QStringLiteral("DlgDirectoryBrowser"), parent)
{
    setWindowTitle(QStringLiteral("Ordner auswählen"));
    FModel = new QFileSystemModel(this);
    // Writable, so a new folder can be renamed in place; the tree starts no edit by itself.
    FModel->setReadOnly(false);
    FFilter = new ZShellTreeFilter(this);
    FFilter->setSourceModel(FModel);

    VShellTree = new QTreeView(this);
    VShellTree->setObjectName(QStringLiteral("VShellTree"));
    VShellTree->setModel(FFilter);
    VShellTree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    VShellTree->setSelectionMode(QAbstractItemView::SingleSelection);
    VShellTree->setUniformRowHeights(true);
    FitFileColumns(*VShellTree);

    Edit_Path = new QLineEdit(this);
    Edit_Path->setObjectName(QStringLiteral("Edit_Path"));
    Edit_Path->setClearButtonEnabled(true);
    connect(Edit_Path, &QLineEdit::returnPressed, this, [this] { GoToTypedPath(true); });

    Action_Okay = new QAction(style()->standardIcon(QStyle::SP_DialogOkButton), QStringLiteral("OK"), this);
    Action_Okay->setObjectName(QStringLiteral("Action_Okay"));
    Action_Cancel = new QAction(style()->standardIcon(QStyle::SP_DialogCancelButton), QStringLiteral("Abbrechen"), this);
    Action_Cancel->setObjectName(QStringLiteral("Action_Cancel"));
    Action_NewFolder = new QAction(style()->standardIcon(QStyle::SP_FileDialogNewFolder), QStringLiteral("Neuer Ordner"), this);
    Action_NewFolder->setObjectName(QStringLiteral("Action_NewFolder"));
    Action_NewFolder->setEnabled(false);
    connect(Action_Okay, &QAction::triggered, this, [this] {
        // A path typed and not yet gone to is what the user means.
        if (Edit_Path->isModified() && GoToTypedPath(true))
            return;
        okay();
    });
    connect(Action_Cancel, &QAction::triggered, this, [this] { reject(); });
    connect(Action_NewFolder, &QAction::triggered, this, [this] { newFolder(); });

    ToolBar = new QToolBar(this);
    ToolBar->setObjectName(QStringLiteral("ToolBar"));
    ToolBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    ToolBar->addAction(Action_Okay);
    ToolBar->addAction(Action_Cancel);
    ToolBar->addSeparator();
    ToolBar->addAction(Action_NewFolder);

    StatusBar = new QStatusBar(this);
    StatusBar->setObjectName(QStringLiteral("StatusBar"));
    StatusBar->setSizeGripEnabled(false);
    StatusPanel = new QLabel(StatusBar);
    StatusBar->addWidget(StatusPanel, 1);

    connect(VShellTree->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { focusChanged(); });
    connect(VShellTree, &QTreeView::doubleClicked, this, [this] { okay(); });

    auto *main = new QVBoxLayout(this);
    main->setContentsMargins(0, 0, 0, 0);
    main->setSpacing(0);
    main->addWidget(ToolBar);
    main->addWidget(Edit_Path);
    main->addWidget(VShellTree, 1);
    main->addWidget(StatusBar);

    // Wide enough for a file two folders down beside its size, type and date.
    resize(640, 480);
    if (Config)
        Config->RestoreFormPosition(this);
    Setup(ZBrowseRequest());
}

TDlgDirectoryBrowser::~TDlgDirectoryBrowser() = default;

void TDlgDirectoryBrowser::Setup(const ZBrowseRequest &request)
{
    if (!request.Caption.isEmpty())
        setWindowTitle(request.Caption);
    FileMode = request.FileMode;
    ExtensionMask = request.ExtensionMask;
    StartPath = request.StartPath;
    FRootFolder = request.RootFolder.isEmpty() ? QStringLiteral("/") : CleanPath(request.RootFolder);

    QDir::Filters filters = QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives;
    if (FileMode)
        filters |= QDir::Files;
    FModel->setFilter(filters);
    FFilter->SetRule(FRootFolder, FileMode, ExtensionMask);
    FModel->setRootPath(FRootFolder);
    // The root's parent is the tree's invisible top, so the root shows as the one top item.
    const QString top = FRootFolder == QLatin1String("/") ? QString() : QFileInfo(FRootFolder).path();
    VShellTree->setRootIndex(top.isEmpty() ? QModelIndex() : FFilter->mapFromSource(FModel->index(top)));
    // The detail columns (size, type, date) only for files.
    for (int column = 1; column < FModel->columnCount(); ++column)
        VShellTree->setColumnHidden(column, !FileMode);
    VShellTree->setHeaderHidden(!FileMode);
    focusChanged();
}

bool TDlgDirectoryBrowser::BrowseTo(const QString &path)
{
    const QString clean = CleanPath(path);
    // The rows above the root are in the model only as the way down to it.
    if (clean != FRootFolder && !IsInside(clean, FRootFolder))
        return false;
    const QModelIndex source = FModel->index(clean);
    if (!source.isValid())
        return false;
    const QModelIndex index = FFilter->mapFromSource(source);
    if (!index.isValid())
        return false;
    for (QModelIndex parent = index.parent(); parent.isValid(); parent = parent.parent())
        VShellTree->expand(parent);
    VShellTree->setCurrentIndex(index);
    VShellTree->scrollTo(index);
    return true;
}

QModelIndex TDlgDirectoryBrowser::focusedSource() const
{
    const QModelIndex current = VShellTree->currentIndex();
    return current.isValid() ? FFilter->mapToSource(current.siblingAtColumn(0)) : QModelIndex();
}

QString TDlgDirectoryBrowser::FocusedPath() const
{
    const QModelIndex source = focusedSource();
    return source.isValid() ? FModel->filePath(source) : QString();
}

void TDlgDirectoryBrowser::focusChanged()
{
    const QModelIndex source = focusedSource();
    StatusPanel->setText(source.isValid() ? FModel->filePath(source) : QString());
    Edit_Path->setText(QDir::toNativeSeparators(StatusPanel->text()));
    Edit_Path->setModified(false);
    Action_NewFolder->setEnabled(source.isValid() && FModel->isDir(source));
}

void TDlgDirectoryBrowser::showEvent(QShowEvent *event)
{
    TDlgOrvena::showEvent(event);
    if (FNavigated)
        return;
    FNavigated = true;
    const QModelIndex root = FFilter->mapFromSource(FModel->index(FRootFolder));
    if (root.isValid())
        VShellTree->expand(root);
    BrowseTo(OpeningPath());
}

QString TDlgDirectoryBrowser::OpeningPath() const
{
    // A fresh account has no documents folder, and a remembered folder may be gone: the tree
    // would open at the root then, far from the user's pictures.
    QStringList candidates;
    if (!StartPath.isEmpty())
        candidates.append(CleanPath(StartPath));
    candidates << QStandardPaths::writableLocation(QStandardPaths::PicturesLocation) << QDir::homePath();
    for (QString path : candidates) {
        // Up to the nearest folder that exists, but not up to the root of everything.
        while (!path.isEmpty() && path != QLatin1String("/") && !QFileInfo(path).isDir())
            path = QFileInfo(path).path();
        if (path.isEmpty() || path == QLatin1String("/") || path == QLatin1String("."))
            continue;
        if (path == FRootFolder || IsInside(path, FRootFolder))
            return path;
    }
    return FRootFolder;
}

bool TDlgDirectoryBrowser::GoToTypedPath(bool accept)
{
    QString typed = Edit_Path->text().trimmed();
    if (typed.startsWith(QLatin1Char('~')))
        typed = QDir::homePath() + typed.mid(1);
    const QString path = CleanPath(typed);
    if (path.isEmpty() || !QFileInfo::exists(path) || !BrowseTo(path))
        return false;
    Edit_Path->setModified(false);
    if (accept && FModel->isDir(focusedSource()) != FileMode)
        okay();
    return true;
}

void TDlgDirectoryBrowser::okay()
{
    const QModelIndex source = focusedSource();
    if (!source.isValid())
        return;
    // A folder in folder mode, a file in file mode; anything else leaves the dialog open.
    if (FModel->isDir(source) == FileMode)
        return;
    ChosenPath = FModel->filePath(source);
    done(mrOk);
}

void TDlgDirectoryBrowser::reject()
{
    ChosenPath.clear();
    done(mrCancel);
}

void TDlgDirectoryBrowser::done(int result)
{
    if (Config)
        Config->SaveFormPosition(this);
    TDlgOrvena::done(result);
}

void TDlgDirectoryBrowser::newFolder()
{
    const QModelIndex parent = focusedSource();
    if (!parent.isValid() || !FModel->isDir(parent))
        return;
    const QString base = GetLangText(718);
    if (base.isEmpty())
        return;
    // As the shell does: a name taken already gets the next free number.
    const QDir folder(FModel->filePath(parent));
    QString name = base;
    for (int n = 2; folder.exists(name); ++n)
        name = QStringLiteral("%1 (%2)").arg(base).arg(n);
    const QModelIndex created = FModel->mkdir(parent, name);
    if (!created.isValid())
        return;
    const QModelIndex index = FFilter->mapFromSource(created);
    if (!index.isValid())
        return;
    VShellTree->expand(index.parent());
    VShellTree->setCurrentIndex(index);
    VShellTree->scrollTo(index);
    VShellTree->edit(index);
}

QString RunDirectoryBrowser(const ZBrowseRequest &request)
{
    QPointer<TDlgDirectoryBrowser> dlg = TDlgOrvena::create<TDlgDirectoryBrowser>(ActiveOwnerForm());
    dlg->Setup(request);
    const int result = dlg->exec();
    if (!dlg)
        return QString();
    const QString chosen = result == mrOk ? dlg->ChosenPath : QString();
    delete dlg;
    return chosen;
}

QString BrowseForFolder(const QString &caption, const QString &startPath, const QString &rootFolder)
{
    ZBrowseRequest request;
    request.Caption = caption;
    request.StartPath = startPath;
    request.RootFolder = rootFolder;
    QString folder = Prompter().browse(request);
    if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

QString BrowseForFile(const QString &caption, const QString &startPath, const QString &rootFolder,
                      const QString &extensionMask)
{
    ZBrowseRequest request;
    request.Caption = caption;
    request.StartPath = startPath;
    request.RootFolder = rootFolder;
    request.FileMode = true;
    request.ExtensionMask = extensionMask;
    return Prompter().browse(request);
}
