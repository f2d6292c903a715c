/*
 * Lists the files of one folder that match a set of extensions and lets the user pick one or
 * several in a modal dialog. The two Choose functions share RunDialog, which creates the dialog,
 * runs it and collects the names; the dialog fills its list from FilesInFolder. Results are bare
 * file names without the folder, and the caller's variables change only when the dialog was
 * accepted.
 */
#include "SelectFile.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QPointer>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The extension from the last dot, with the dot; empty without one.
QString ExtensionOf(const QString &name)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : name.mid(dot);
}

bool RunDialog(const QString &folder, const QString &extensions, bool multiple, QStringList &names)
{
    // The guarded pointer turns null if the dialog is destroyed while exec runs, for example
    // together with its parent window. That is why it is tested again after exec, and deleting
    // null does no harm.
    QPointer<TDlgSelectFile> dialog =
        TDlgOrvena::create<TDlgSelectFile>(folder, extensions, multiple, QApplication::activeWindow());
    const bool ok = dialog->exec() == QDialog::Accepted && dialog;
    if (ok)
        names = dialog->SelectedNames();
    delete dialog;
    return ok;
}

} // namespace

QStringList FilesInFolder(const QString &folder, const QString &extensions)
{
    QStringList names;
    // An empty path would make QDir list the current directory.
    if (folder.isEmpty())
        return names;
    const QString wanted = extensions.toLower();
    for (const QFileInfo &info : QDir(folder).entryInfoList(QDir::Files | QDir::NoDotAndDotDot)) {
        // Matching is a text search, so each mask in extensions needs its semicolon, the last one
        // included. With "*.jpg;*.png;" the file Photo.JPG is looked up as "*.jpg;" and found. A
        // name without a dot becomes "*;". An empty list lets every file through.
        const QString entry = QLatin1Char('*') + ExtensionOf(info.fileName()).toLower() + QLatin1Char(';');
        if (!wanted.isEmpty() && !wanted.contains(entry))
            continue;
        names.append(info.fileName());
    }
    std::sort(names.begin(), names.end(),
              [](const QString &a, const QString &b) { return QString::localeAwareCompare(a.toLower(), b.toLower()) < 0; });
    return names;
}

TDlgSelectFile::TDlgSelectFile(const QString &folder, const QString &extensions, bool multiple, QWidget *parent)
    : TDlgOrvena(QStringLiteral("DlgSelectFile"), parent)
{
    setWindowTitle(QString::fromUtf8("Datei auswählen"));
    resize(340, 420);
    auto *layout = new QVBoxLayout(this);
    auto *bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("ToolBar_"));
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    layout->addWidget(bar);
    Action_Okay = new QAction(QStringLiteral("OK"), bar);
    Action_Okay->setObjectName(QStringLiteral("Action_Okay"));
    Action_Cancel = new QAction(QStringLiteral("Abbrechen"), bar);
    Action_Cancel->setObjectName(QStringLiteral("Action_Cancel"));
    Action_Cancel->setShortcut(QKeySequence(Qt::Key_Escape));
    bar->addAction(Action_Okay);
    bar->addAction(Action_Cancel);
    // The dialog gets the action too, so Escape does not depend on the tool bar alone.
    addAction(Action_Cancel);

    ListView = new QTreeWidget(this);
    ListView->setObjectName(QStringLiteral("ListView"));
    ListView->setColumnCount(1);
    ListView->setHeaderLabels({QStringLiteral("Dateiname")});
    ListView->setColumnWidth(0, 300);
    ListView->setRootIsDecorated(false);
    ListView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListView->setSelectionMode(multiple ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
    layout->addWidget(ListView, 1);
    for (const QString &name : FilesInFolder(folder, extensions))
        new QTreeWidgetItem(ListView, {name});
    // The first file is preselected, so OK can be used at once; in an empty list it stays
    // disabled.
    if (ListView->topLevelItemCount() > 0) {
        QTreeWidgetItem *first = ListView->topLevelItem(0);
        ListView->setCurrentItem(first);
        first->setSelected(true);
        ListView->scrollToItem(first);
    }

    auto updateOk = [this] { Action_Okay->setEnabled(!ListView->selectedItems().isEmpty()); };
    // Called once by hand, because the selection above was made before the signal was connected.
    updateOk();
    connect(ListView, &QTreeWidget::itemSelectionChanged, this, updateOk);
    // Double-clicking takes the same path as the OK button, including its enabled state.
    connect(ListView, &QTreeWidget::itemDoubleClicked, Action_Okay, &QAction::trigger);
    connect(Action_Okay, &QAction::triggered, this, [this] {
        if (!ListView->selectedItems().isEmpty())
            accept();
    });
    connect(Action_Cancel, &QAction::triggered, this, &QDialog::reject);
}

QStringList TDlgSelectFile::SelectedNames() const
{
    QStringList names;
    // Walking the rows returns the names in the sorted order shown, whatever order they were
    // clicked in.
    for (int row = 0; row < ListView->topLevelItemCount(); ++row)
        if (ListView->topLevelItem(row)->isSelected())
            names.append(ListView->topLevelItem(row)->text(0));
    return names;
}

bool ChooseFileInFolder(const QString &folder, const QString &extensions, QString &fileName)
{
    QStringList names;
    // An accepted dialog without a name counts as cancelled, so first() is never called on an
    // empty list.
    if (!RunDialog(folder, extensions, false, names) || names.isEmpty())
        return false;
    fileName = names.first();
    return true;
}

bool ChooseFilesInFolder(const QString &folder, const QString &extensions, QStringList &names)
{
    QStringList chosen;
    if (!RunDialog(folder, extensions, true, chosen))
        return false;
    // Replaces the caller's previous list instead of adding to it.
    names = chosen;
    return true;
}
