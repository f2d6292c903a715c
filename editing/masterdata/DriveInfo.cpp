#include "masterdata/DriveInfo.h"

#include "RemovableMedia.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>

namespace {

constexpr int kLabelLength = 24;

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
        return IsOnRemovableMedium(folder);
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
