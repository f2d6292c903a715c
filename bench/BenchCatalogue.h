#pragma once
// What the catalogue generator and the benchmarks do alike to a new catalogue: the settings the
// new-database wizard writes, and the three store volumes in a folder named after the catalogue
// file, beside it, as the program lays out a local catalogue's picture store.
#include "Customising.h"
#include "CustomisingLoad.h"
#include "DataBase.h"

#include <QDir>
#include <QFileInfo>

#include <stdexcept>

inline void WriteNewCatalogueSettings(ZCustomising &settings)
{
    settings.SetBool2Flag(1, true);
    for (const int key : {10002, 10003, 10004})
        settings.SetInteger(key, 81);
    settings.SetInteger(10007, 100);
    settings.SetInteger(10008, 100);
    settings.SetInteger(10013, 300);
    settings.SetInteger(10014, 200);
    settings.SetInteger(10012, 8);
    settings.SetInteger(10005, 1920);
    settings.SetInteger(10006, 1050);
    for (const int flag : {3, 4, 5, 6, 7, 8, 11, 27})
        settings.SetBool1Flag(flag, true);
    settings.SetInteger(10009, 2);
    settings.SetInteger(10010, 2);
    if (!settings.SaveCustomising())
        throw std::runtime_error("the settings could not be saved");
}

inline void CreateStoreVolumes(ZDataBase &database, const QString &catalogueFile)
{
    const QFileInfo file(catalogueFile);
    const QString name = file.completeBaseName();
    if (!QDir(file.absolutePath()).mkpath(name))
        throw std::runtime_error("cannot make the store folder beside " + catalogueFile.toStdString());
    for (const QString &key : {InternalPictureVolumeKey, InternalPreviewVolumeKey, InternalThumbVolumeKey}) {
        QString made;
        CreateInternalVolume(database, key, name, made);
    }
    database.ReloadStoreVolumes();
}
