#pragma once
// What the catalogue generator and the benchmarks do alike to a new catalogue: the settings the
// new-database wizard writes, and the three store volumes in a folder named after the catalogue
// file, beside it, as the program lays out a local catalogue's picture store.
#include "database/Customising.h"
#include "database/CustomisingLoad.h"
#include "database/DataBase.h"
#include "database/backends/FirebirdBackend.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>

#include <cstdio>

#include <stdexcept>

// Before the application object: the tools need no window system unless one is asked for.
inline void DefaultToOffscreenPlatform()
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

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

// Runs the catalogue generator for one film of count pictures; false, after saying so, when it failed.
inline bool GenerateOneFilmCatalogue(const QString &gencat, int count, const QString &file)
{
    QProcess generator;
    generator.setProcessChannelMode(QProcess::ForwardedChannels);
    generator.start(gencat, {QStringLiteral("--films"), QStringLiteral("1"), QStringLiteral("--pictures"),
                             QString::number(count), QStringLiteral("--out"), file});
    if (!generator.waitForFinished(-1) || generator.exitCode() != 0) {
        std::fprintf(stderr, "the catalogue generator failed\n");
        return false;
    }
    return true;
}

// Attaches the local catalogue file through the embedded engine; false, after saying why, when
// the engine cannot be prepared.
inline bool AttachLocalCatalogue(ZDataBase &database, const QString &file)
{
    QString reason;
    if (!PrepareEmbeddedFirebird(EmbeddedFirebirdFolder(), &reason)) {
        std::fprintf(stderr, "%s\n", qPrintable(reason));
        return false;
    }
    ZConnectParams params;
    params.Database = file;
    params.User = QStringLiteral("sysdba");
    database.SetDatabaseFileName(file);
    database.AttachBackend(OpenFirebirdDatabase(params), true);
    return true;
}
