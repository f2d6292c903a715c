#pragma once
// A drive for the volume tests: one mount folder that holds whichever medium is inserted (its
// files appear there, its label is read), and a network share mounted on a folder of its own.
#include "masterdata/DriveInfo.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QStringList>

class ZFakeDrive : public ZDriveInfo
{
public:
    // mount: the removable drive's folder, with a trailing separator.
    explicit ZFakeDrive(QString mount) : FMount(std::move(mount)) { SetDriveInfo(this); }
    ~ZFakeDrive() override { SetDriveInfo(nullptr); }
    ZFakeDrive(const ZFakeDrive &) = delete;
    ZFakeDrive &operator=(const ZFakeDrive &) = delete;

    // A medium and the files (relative to the mount) it carries.
    void AddMedium(const QString &label, const QStringList &files) { FMedia.insert(label, files); }
    // The medium of the label goes in; whatever was in comes out first.
    void Insert(const QString &label)
    {
        Eject();
        QDir().mkpath(FMount);
        for (const QString &file : FMedia.value(label)) {
            QDir().mkpath(QFileInfo(FMount + file).path());
            QFile created(FMount + file);
            created.open(QIODevice::WriteOnly);
        }
        FInserted = label;
    }
    void Eject()
    {
        QDir(FMount).removeRecursively();
        FInserted.clear();
    }
    // A share reached through the folder it is mounted on, as the system names it.
    void MountShare(const QString &folder, const QString &share)
    {
        FShareFolder = folder;
        FShare = share;
    }

    bool IsRemovable(const QString &folder) override { return folder.startsWith(FMount); }
    QString VolumeLabel(const QString &folder) override
    {
        ++LabelReads;
        return folder.startsWith(FMount) && QDir(FMount).exists() ? FInserted : QString();
    }
    QString UncPath(const QString &folder) override
    {
        return !FShareFolder.isEmpty() && folder.startsWith(FShareFolder) ? FShare + folder.mid(FShareFolder.size()) : folder;
    }

    int LabelReads = 0;

private:
    QString FMount;
    QMap<QString, QStringList> FMedia;
    QString FInserted;
    QString FShareFolder;
    QString FShare;
};
