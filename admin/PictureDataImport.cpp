#include "PictureDataImport.h"

namespace {

ZPictureDataImport *Installed = nullptr;

} // namespace

void SetPictureDataImport(ZPictureDataImport *import)
{
    Installed = import;
}

void ImportExifData(ZBild &picture, const QString &fileName)
{
    if (Installed)
        Installed->ImportExifData(picture, fileName);
}

void ImportIptcData(ZBild &picture, const QString &fileName)
{
    if (Installed)
        Installed->ImportIptcData(picture, fileName);
}
