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
    // Both, EXIF first; the import layer's reads the file once for them.
    virtual void ImportPictureData(ZBild &picture, const QString &fileName)
    {
        ImportExifData(picture, fileName);
        ImportIptcData(picture, fileName);
    }
};

// Not owned; nullptr removes it.
void SetPictureDataImport(ZPictureDataImport *import);
// Both do nothing while none is installed.
void ReimportExifData(ZBild &picture, const QString &fileName);
void ReimportIptcData(ZBild &picture, const QString &fileName);
void ReimportPictureData(ZBild &picture, const QString &fileName);
