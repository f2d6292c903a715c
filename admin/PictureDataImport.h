#pragma once
// The EXIF and IPTC import of the import layer, which the administration dialogs call but may
// not include: the program installs it at start, tests install their own. Without one installed
// both steps are skipped, as they are for files without such data.
#include <QString>

class ZBild;

class ZPictureDataImport
{
public:
    virtual ~ZPictureDataImport() = default;
    // Reads the file's data into the picture and its rows; the caller saves the picture. A
    // malformed file gives no data, never an exception.
    virtual void ImportExifData(ZBild &picture, const QString &fileName) = 0;
    virtual void ImportIptcData(ZBild &picture, const QString &fileName) = 0;
};

// Not owned; nullptr removes it.
void SetPictureDataImport(ZPictureDataImport *import);
// Both do nothing while none is installed.
void ReimportExifData(ZBild &picture, const QString &fileName);
void ReimportIptcData(ZBild &picture, const QString &fileName);
