/*
 * Browses the file system in a tree and shows the EXIF and IPTC entries of the selected file in
 * two lists. Every change of the tree's current item leads to ShowPath, which reads the file and
 * refills both lists, so selecting a folder from code takes the same path as a click. The copy
 * actions work on whichever list has the focus. The first show restores the window position and
 * last folder, and closing stores them again.
 */
#include "ViewEXIFData.h"

#include "ExifReader.h"
#include "OrvenaListView.h"
#include "PrgConfig.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QKeySequence>
#include <QLabel>
#include <QPointer>
#include <QSplitter>
#include <QStandardItemModel>
#include <QStatusBar>
#include <QToolBar>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int kNameMinWidth = 150;
constexpr int kNameMaxWidth = 300;

// The model comes back through the reference and belongs to the view, so it is freed together with
// it.
TOrvenaListView *NewList(QWidget *parent, const char *name, QStandardItemModel *&model, const QString &nameHeader)
{
    auto *view = new TOrvenaListView(parent);
    view->setObjectName(QString::fromLatin1(name));
    model = new QStandardItemModel(0, 2, view);
    model->setHorizontalHeaderLabels({nameHeader, QStringLiteral("Wert")});
    view->setModel(model);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setColumnWidth(0, kNameMinWidth);
    return view;
}

} // namespace

TDlgViewEXIFData::TDlgViewEXIFData(QWidget *parent) : TDlgOrvena(QStringLiteral("DlgViewEXIFData"), parent)
{
    setWindowTitle(QStringLiteral("EXIF-Browser"));
    resize(900, 600);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    Action_CopyTag = new QAction(QStringLiteral("Tag kopieren"), this);
    Action_CopyTag->setObjectName(QStringLiteral("Action_CopyTag"));
    Action_CopyValue = new QAction(QStringLiteral("Wert kopieren"), this);
    Action_CopyValue->setObjectName(QStringLiteral("Action_CopyValue"));
    Action_Close = new QAction(QStringLiteral("Schließen"), this);
    Action_Close->setObjectName(QStringLiteral("Action_Close"));
    Action_Close->setShortcut(QKeySequence(Qt::Key_Escape));
    auto *bar = new QToolBar(this);
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    for (QAction *action : {Action_CopyTag, Action_CopyValue, Action_Close}) {
        // This shortcut context covers the widgets an action was added to and their children.
        // Adding the actions to the dialog as well as the toolbar makes Escape work while the tree
        // or a list has the focus.
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        bar->addAction(action);
        addAction(action);
    }
    layout->addWidget(bar);
    connect(Action_CopyTag, &QAction::triggered, this, &TDlgViewEXIFData::Action_CopyTagExecute);
    connect(Action_CopyValue, &QAction::triggered, this, &TDlgViewEXIFData::Action_CopyValueExecute);
    // Closing a visible QDialog goes through reject to done, so the position and folder are saved
    // on this way out too.
    connect(Action_Close, &QAction::triggered, this, &QDialog::close);

    auto *splitter = new QSplitter(this);
    VShellTree = new QTreeView(splitter);
    VShellTree->setObjectName(QStringLiteral("VShellTree"));
    FFiles = new QFileSystemModel(this);
    FFiles->setFilter(QDir::AllDirs | QDir::Files | QDir::NoDotAndDotDot);
    FFiles->setRootPath(QDir::rootPath());
    VShellTree->setModel(FFiles);
    // Column 0 holds the name; the model's further columns, such as size and date, are hidden.
    for (int column = 1; column < FFiles->columnCount(); ++column)
        VShellTree->hideColumn(column);
    VShellTree->setRootIndex(FFiles->index(QDir::rootPath()));
    // Setting a model gives the view a new selection model, so this connection has to come after
    // setModel.
    connect(VShellTree->selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex &current) {
        if (current.isValid())
            ShowPath(FFiles->filePath(current));
    });

    auto *lists = new QSplitter(Qt::Vertical, splitter);
    ExifList = NewList(lists, "ExifList", FExifModel, QStringLiteral("Exif-Tag"));
    IptcList = NewList(lists, "IptcList", FIptcModel, QStringLiteral("Iptc-Tag"));
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({300, 600});
    layout->addWidget(splitter, 1);

    StatusBar = new QStatusBar(this);
    StatusBar->setObjectName(QStringLiteral("StatusBar"));
    StatusBar->setSizeGripEnabled(false);
    StatusPanel0 = new QLabel(StatusBar);
    StatusBar->addWidget(StatusPanel0, 1);
    layout->addWidget(StatusBar);
}

void TDlgViewEXIFData::ShowPath(const QString &path)
{
    StatusPanel0->clear();
    const QFileInfo info(path);
    // A folder or a vanished path clears the status text and leaves the lists untouched.
    if (!info.isFile())
        return;
    StatusPanel0->setText(QDir::toNativeSeparators(info.absoluteFilePath()));
    QStringList exif, iptc;
    ReadExifAndIptcData(path, &exif, &iptc);
    FillList(ExifList, FExifModel, exif);
    FillList(IptcList, FIptcModel, iptc);
}

void TDlgViewEXIFData::FillList(TOrvenaListView *view, QStandardItemModel *model, const QStringList &entries)
{
    // Removing the rows keeps the header labels, which clearing the whole model would drop.
    model->removeRows(0, model->rowCount());
    for (const QString &entry : entries) {
        // Only the first "=" separates: values may hold more.
        const qsizetype equals = entry.indexOf(u'=');
        // "Artist=A=B" becomes "Artist" and "A=B"; an entry without "=" goes entirely into the
        // name column with an empty value.
        model->appendRow({new QStandardItem(equals < 0 ? entry : entry.left(equals)),
                          new QStandardItem(equals < 0 ? QString() : entry.mid(equals + 1))});
    }
    // With no contents to measure, the name column goes back to its minimum width.
    if (model->rowCount() == 0) {
        view->setColumnWidth(0, kNameMinWidth);
        return;
    }
    view->resizeColumnToContents(0);
    view->resizeColumnToContents(1);
    // A name column that would need 90 pixels gets 150, and one that would need 400 gets 300, so
    // long tag names cannot push the values out of view.
    view->setColumnWidth(0, std::clamp(view->columnWidth(0), kNameMinWidth, kNameMaxWidth));
}

void TDlgViewEXIFData::SelectFolder(const QString &folder)
{
    QString path = QDir::fromNativeSeparators(folder);
    // The stored folder ends with a separator, which is taken off here: "/fotos/" becomes
    // "/fotos". The size test keeps the root "/" from becoming empty.
    while (path.size() > 1 && path.endsWith(u'/'))
        path.chop(1);
    // A stored folder may have been deleted or unmounted since the last run; the tree then stays
    // as it is.
    if (path.isEmpty() || !QFileInfo(path).isDir())
        return;
    const QModelIndex index = FFiles->index(path);
    if (!index.isValid())
        return;
    // Also triggers ShowPath through the currentChanged connection.
    VShellTree->setCurrentIndex(index);
    VShellTree->expand(index);
    VShellTree->scrollTo(index);
}

QString TDlgViewEXIFData::CurrentPath() const
{
    const QModelIndex current = VShellTree->currentIndex();
    return current.isValid() ? FFiles->filePath(current) : QString();
}

void TDlgViewEXIFData::CopyColumn(int column)
{
    // With the focus in neither list it is unclear which row is meant, so the clipboard keeps its
    // contents.
    TOrvenaListView *view = ExifList->hasFocus() ? ExifList : IptcList->hasFocus() ? IptcList : nullptr;
    if (!view)
        return;
    const QModelIndex current = view->currentIndex();
    if (!current.isValid())
        return;
    // The row comes from the current cell and the column from the action, so it does not matter
    // which cell of the row was clicked.
    QApplication::clipboard()->setText(view->model()->index(current.row(), column).data().toString());
}

void TDlgViewEXIFData::Action_CopyTagExecute()
{
    CopyColumn(0);
}

void TDlgViewEXIFData::Action_CopyValueExecute()
{
    CopyColumn(1);
}

void TDlgViewEXIFData::showEvent(QShowEvent *event)
{
    TDlgOrvena::showEvent(event);
    // A dialog can be shown again after being hidden; without this test that would undo the
    // position and folder the user has since chosen.
    if (FShown)
        return;
    FShown = true;
    if (Config) {
        Config->RestoreFormPosition(this);
        SelectFolder(Config->GetExifBrowserDirectory());
    }
}

void TDlgViewEXIFData::done(int result)
{
    if (Config) {
        Config->SaveFormPosition(this);
        // Without a current item the stored folder stays as it was.
        const QString path = CurrentPath();
        if (!path.isEmpty()) {
            const QFileInfo info(path);
            // A selected file counts as its folder: "/fotos/a.jpg" is stored as "/fotos/". The
            // root already ends with a slash and gets no second one.
            QString folder = info.isDir() ? info.absoluteFilePath() : info.absolutePath();
            if (!folder.endsWith(u'/'))
                folder += u'/';
            Config->SetExifBrowserDirectory(QDir::toNativeSeparators(folder));
        }
    }
    // The base class ends the modal run, so everything to be saved is read from the widgets before
    // this call.
    TDlgOrvena::done(result);
}

void ExecuteExifBrowser()
{
    // If the dialog is destroyed during exec, the pointer becomes null and the delete does
    // nothing.
    QPointer<TDlgViewEXIFData> dialog = TDlgOrvena::create<TDlgViewEXIFData>(QApplication::activeWindow());
    dialog->exec();
    delete dialog;
}
