#pragma once
// What the catalogue generator and the benchmarks do alike to a new catalogue: the settings the
// new-database wizard writes, and the three store volumes in a folder named after the catalogue
// file, beside it, as the program lays out a local catalogue's picture store.
#include "GloVar.h"
#include "Language.h"
#include "PrgConfig.h"
#include "NewDatabase.h"
#include "UpdateTables.h"
#include "database/Customising.h"
#include "database/CustomisingLoad.h"
#include "database/DataBase.h"
#include "database/backends/FirebirdBackend.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

// A new local catalogue file with the program's tables, attached to the database object; throws
// when the engine cannot be prepared or the tables cannot be made.
inline void CreateAndAttachCatalogue(ZDataBase &database, const QString &file)
{
    QString reason;
    if (!PrepareEmbeddedFirebird(EmbeddedFirebirdFolder(), &reason))
        throw std::runtime_error(reason.toStdString());
    ZConnectParams params;
    params.Database = file;
    params.User = QStringLiteral("sysdba");
    std::unique_ptr<ZBackend> backend = CreateFirebirdDatabase(params);
    QStringList log;
    if (!RunTableUpdate(*backend, {}, log))
        throw std::runtime_error("the schema could not be created");
    database.SetDatabaseFileName(file);
    database.AttachBackend(std::move(backend), true);
}

// Before the application object: the tools need no window system unless one is asked for.
inline void DefaultToOffscreenPlatform()
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

// As on a 1920 x 1080 screen, with stored copies and the high-quality zoom filter.
inline void WriteNewCatalogueSettings(ZCustomising &settings)
{
    WriteNewDatabaseSettings(settings, QSize(1920, 1080), false, 2);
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

// Runs the catalogue generator; false, after saying so, when it failed. Without thumbnails it
// writes no store files (a search needs only the rows).
inline bool GenerateCatalogue(const QString &gencat, int films, int pictures, const QString &file, bool thumbnails = true)
{
    QStringList arguments{QStringLiteral("--films"), QString::number(films), QStringLiteral("--pictures"),
                          QString::number(pictures)};
    if (!thumbnails)
        arguments.append(QStringLiteral("--no-thumbnails"));
    arguments << QStringLiteral("--out") << file;
    QProcess generator;
    generator.setProcessChannelMode(QProcess::ForwardedChannels);
    generator.start(gencat, arguments);
    if (!generator.waitForFinished(-1) || generator.exitCode() != 0) {
        std::fprintf(stderr, "the catalogue generator failed\n");
        return false;
    }
    return true;
}

// The catalogue generator for one film of count pictures.
inline bool GenerateOneFilmCatalogue(const QString &gencat, int count, const QString &file)
{
    return GenerateCatalogue(gencat, 1, count, file);
}

// What a benchmark adds to a generated catalogue runs once: a kept catalogue carries a mark
// beside it from its first run.
inline void PrepareOnce(ZDataBase &database, const QString &file, bool fresh,
                        const std::function<void(ZDataBase &)> &prepare)
{
    const QString markFile = file + QStringLiteral(".prepared");
    if (!fresh && QFileInfo::exists(markFile))
        return;
    prepare(database);
    QFile mark(markFile);
    if (!mark.open(QIODevice::WriteOnly))
        std::fprintf(stderr, "cannot mark the catalogue as prepared\n");
}

// Attaches the local catalogue file through the embedded engine; false, after saying why, when
// the engine cannot be prepared.
inline bool AttachLocalCatalogue(ZDataBase &database, const QString &file)
{
    // The engine reads its configuration once per process; a second catalogue attaches through it.
    static bool prepared = false;
    QString reason;
    if (!prepared && !PrepareEmbeddedFirebird(EmbeddedFirebirdFolder(), &reason)) {
        std::fprintf(stderr, "%s\n", qPrintable(reason));
        return false;
    }
    prepared = true;
    ZConnectParams params;
    params.Database = file;
    params.User = QStringLiteral("sysdba");
    database.SetDatabaseFileName(file);
    database.AttachBackend(OpenFirebirdDatabase(params), true);
    return true;
}

// A benchmark's catalogue of films of pictures each (rows alone, no store files), generated
// unless a kept folder holds it, attached, and prepared once; false, after saying why, when one
// of them failed.
inline bool OpenGeneratedCatalogue(ZDataBase &database, const QString &gencat, int films, int pictures, const QString &file,
                                   const std::function<void(ZDataBase &)> &prepare)
{
    const bool fresh = !QFileInfo::exists(file);
    if (fresh && !GenerateCatalogue(gencat, films, pictures, file, false))
        return false;
    if (!AttachLocalCatalogue(database, file))
        return false;
    PrepareOnce(database, file, fresh, prepare);
    return true;
}

// The program's globals over a benchmark's attached catalogue: the database and its settings and,
// with a folder, the program's own settings, read from a user folder inside it (the defaults the
// first time, nothing of the user who runs the bench). A bench with two catalogues open keeps both
// objects and installs the one whose side runs next. Each resets the globals when it goes,
// whichever way a run ends and whichever was installed, so that nothing is left pointing at a
// catalogue that is gone.
struct ZBenchGlobals
{
    ZDataBase *Database;
    ZCustomising Settings;
    std::unique_ptr<TPrgConfig> ProgramSettings;

    explicit ZBenchGlobals(ZDataBase &database, const QString &folder = QString()) : Database(&database), Settings(&database)
    {
        if (!folder.isEmpty()) {
            qputenv("XDG_CONFIG_HOME", QFile::encodeName(folder + QStringLiteral("/config")));
            ProgramSettings = std::make_unique<TPrgConfig>();
        }
        Install();
    }
    void Install()
    {
        if (ProgramSettings)
            Config = ProgramSettings.get();
        DataBase = Database;
        Customising = &Settings;
    }
    ~ZBenchGlobals()
    {
        if (ProgramSettings)
            Config = nullptr;
        Customising = nullptr;
        DataBase = nullptr;
    }
    ZBenchGlobals(const ZBenchGlobals &) = delete;
    ZBenchGlobals &operator=(const ZBenchGlobals &) = delete;
};

// A benchmark's catalogue, attached and installed as the program's database and settings, with no
// language file: every text is empty, which changes no statement and no file.
struct ZBenchSession
{
    ZDataBase Database;
    std::optional<ZBenchGlobals> Globals;

    bool Open(const QString &file, const QString &folder)
    {
        if (!AttachLocalCatalogue(Database, file))
            return false;
        Globals.emplace(Database);
        LoadLanguageFileFrom(folder + QStringLiteral("/none.lng"));
        return true;
    }
};
