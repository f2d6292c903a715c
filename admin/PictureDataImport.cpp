/*
 * Forwards reimport calls to whichever import object is installed at that moment, through one
 * process-wide pointer.
 */
#include "PictureDataImport.h"

namespace {

// Must be cleared or replaced before the object it points to is destroyed.
ZPictureDataImport *Installed = nullptr;

} // namespace

void SetPictureDataImport(ZPictureDataImport *import)
{
    Installed = import;
}

void ReimportExifData(ZBild &picture, const QString &fileName)
{
    if (Installed)
        Installed->ImportExifData(picture, fileName);
}

void ReimportIptcData(ZBild &picture, const QString &fileName)
{
    if (Installed)
        Installed->ImportIptcData(picture, fileName);
}

void ReimportPictureData(ZBild &picture, const QString &fileName)
{
    if (Installed)
        Installed->ImportPictureData(picture, fileName);
}
