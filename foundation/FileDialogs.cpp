#include "FileDialogs.h"

#include "SpecialFolders.h"
#include "Tools.h"

#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QIdentityProxyModel>
#include <QLocale>
#include <QStandardPaths>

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
}
