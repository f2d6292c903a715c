#include "DriveInfo.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>

namespace {

constexpr int kLabelLength = 24;

// The kernel's flag of the block device behind the mount; a partition reads its disk's.
bool DeviceRemovable(const QString &device)
{
    const QString name = QFileInfo(device).fileName();
    if (name.isEmpty() || name.contains(QLatin1Char('/')))
        return false;
    const QString block = QFileInfo(QStringLiteral("/sys/class/block/") + name).canonicalFilePath();
    if (block.isEmpty())
        return false;
    for (const QString &folder : {block, QFileInfo(block).path()}) {
        QFile flag(folder + QStringLiteral("/removable"));
        if (flag.open(QIODevice::ReadOnly))
            return flag.readAll().trimmed() == "1";
    }
    return false;
}

class ZSystemDriveInfo : public ZDriveInfo
{
public:
    bool IsRemovable(const QString &folder) override
    {
        const QStorageInfo storage(folder);
        if (!storage.isValid())
            return false;
        const QByteArray type = storage.fileSystemType();
        if (type == "iso9660" || type == "udf")
            return true;
        return DeviceRemovable(QString::fromLocal8Bit(storage.device()));
    }
    QString VolumeLabel(const QString &folder) override
    {
        const QStorageInfo storage(folder);
        return storage.isValid() ? storage.name().left(kLabelLength) : QString();
    }
    // A share is reached here through the folder it is mounted on, which is already the form
    // that stays the same while the share is mounted.
    QString UncPath(const QString &folder) override { return folder; }
};

ZDriveInfo *&InstalledInfo()
{
    static ZDriveInfo *info = nullptr;
    return info;
}

} // namespace

void SetDriveInfo(ZDriveInfo *info)
{
    InstalledInfo() = info;
}

ZDriveInfo &DriveInfo()
{
    static ZSystemDriveInfo system;
    return InstalledInfo() ? *InstalledInfo() : system;
}
