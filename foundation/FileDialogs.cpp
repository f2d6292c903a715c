#include "FileDialogs.h"

#include "SpecialFolders.h"
#include "Tools.h"

#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLocale>
#include <QSplitter>
#include <QStandardPaths>
#include <QTreeView>

namespace {

constexpr int kDateColumn = 3;

class ZGermanDatesProxy : public QIdentityProxyModel
{
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role == Qt::DisplayRole && index.column() == kDateColumn) {
            if (const auto *files = qobject_cast<const QFileSystemModel *>(sourceModel())) {
                const QDateTime time = files->lastModified(mapToSource(index));
                if (time.isValid())
                    return QLocale().toString(time, QLocale::ShortFormat);
            }
        }
        return QIdentityProxyModel::data(index, role);
    }
};

} // namespace

void FitFileColumns(QTreeView &view)
{
    QHeaderView *header = view.header();
    header->setStretchLastSection(false);
    header->setSectionResizeMode(0, QHeaderView::Stretch);
    for (int column = 1; column < header->count(); ++column)
        header->setSectionResizeMode(column, QHeaderView::ResizeToContents);
}

QString FileDialogStartFolder(const QString &remembered)
{
    // A remembered folder that is gone (a removed disk, a renamed folder) would leave Qt in the
    // working folder, often the program's own.
    if (!remembered.isEmpty() && QFileInfo(remembered).isDir())
        return remembered;
    // A fresh account may have no documents folder yet; its pictures or its home are nearer to
    // what the user looks for than the working folder.
    for (const QString &folder : {GetSpecialFolder(CSIDL_PERSONAL),
                                  QStandardPaths::writableLocation(QStandardPaths::PicturesLocation)})
        if (!folder.isEmpty() && QFileInfo(folder).isDir())
            return folder;
    return QDir::homePath();
}

QString FileDialogFilter(const QString &filter)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList entries;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts[i + 1];
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        entries.append(parts[i] + QStringLiteral(" (") + patterns + QLatin1Char(')'));
    }
    return entries.join(QStringLiteral(";;"));
}

void PrepareFileDialog(QFileDialog &dialog, const QString &startFolder)
{
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setProxyModel(new ZGermanDatesProxy(&dialog));
    dialog.setDirectory(FileDialogStartFolder(startFolder));
    // Qt's first size and column widths cut the German type names ("Verzeichnis") and the
    // dates; the name takes what the other columns leave.
    dialog.resize(dialog.size().expandedTo(QSize(820, 480)));
    if (auto *view = dialog.findChild<QTreeView *>(QStringLiteral("treeView")))
        FitFileColumns(*view);
    if (auto *splitter = dialog.findChild<QSplitter *>(QStringLiteral("splitter")))
        splitter->setSizes({160, dialog.width() - 160});
}
