#include "RemovableMedia.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>

namespace {

// "1" in the flag file; a missing or unreadable file is no flag.
bool FlagSet(const QString &file)
{
    QFile flag(file);
    return flag.open(QIODevice::ReadOnly) && flag.read(1) == "1";
}

} // namespace

bool IsRemovableBlockDevice(const QString &device, const QString &sysRoot)
{
    // A device named through a link (/dev/disk/by-label/...) is the node the link leads to.
    const QString canonical = QFileInfo(device).canonicalFilePath();
    const QString name = QFileInfo(canonical.isEmpty() ? device : canonical).fileName();
    if (name.isEmpty())
        return false;
    const QString node = QFileInfo(sysRoot + QStringLiteral("/class/block/") + name).canonicalFilePath();
    if (node.isEmpty())
        return false;
    // A partition has no flag of its own: its disk is the folder above it.
    const QString own = node + QStringLiteral("/removable");
    return QFileInfo::exists(own) ? FlagSet(own) : FlagSet(QFileInfo(node).absolutePath() + QStringLiteral("/removable"));
}

bool IsOnRemovableMedium(const QString &path)
{
    const QStorageInfo storage(path);
    if (!storage.isValid())
        return false;
    const QString device = QString::fromLocal8Bit(storage.device());
    return device.startsWith(QLatin1String("/dev/")) && IsRemovableBlockDevice(device);
}
