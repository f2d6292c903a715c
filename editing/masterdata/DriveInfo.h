#pragma once
// What the volume dialog asks of the medium that holds a folder: whether it can be taken out,
// its label, and the form of the folder that names its network share. The program uses the
// system's mounts; tests install a fake that plays media in and out.
#include <QString>

class ZDriveInfo
{
public:
    virtual ~ZDriveInfo() = default;
    // Whether the folder lies on a removable medium or an optical disc.
    virtual bool IsRemovable(const QString &folder) = 0;
    // The label of the medium that holds the folder, at most 24 characters; empty when it
    // cannot be read.
    virtual QString VolumeLabel(const QString &folder) = 0;
    // The folder in the form that names its network share; any other folder as it is.
    virtual QString UncPath(const QString &folder) = 0;
};

// Not owned; nullptr restores the system's.
void SetDriveInfo(ZDriveInfo *info);
ZDriveInfo &DriveInfo();
