#pragma once
// Fresh catalogues with the program's schema for tests: on the embedded Firebird a copy of a
// template file made once per test binary's run (or per process), on the test MariaDB a database
// of its own per test with the tables of a template database made once per server.
#include "BenchCatalogue.h"
#include "FirebirdTestEnv.h"
#include "GloVar.h"
#include "MariaDbTestServer.h"
#include "ObjectTypes.h"
#include "UpdateTables.h"
#include "database/Customising.h"
#include "database/DataBase.h"
#include "database/backends/FirebirdBackend.h"
#include "database/backends/QtSqlBackend.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLockFile>
#include <QStringList>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

// The first column of every row the select returns with the values bound, trimmed.
inline QStringList ReadColumn(ZBackend &backend, const QString &select, const QVariantList &bound = {})
{
    ZDataSet &data = backend.DataSet();
    data.SetStatement(select, bound);
    data.Open();
    QStringList values;
    for (; !data.Eof(); data.Next())
        values.append(data.FieldValue(0).toString().trimmed());
    data.Close();
    return values;
}

// A local catalogue with the whole schema at the path, made by the table update; false (and a
// test failure) when it cannot be made.
inline bool MakeFirebirdSchemaFile(const QString &path)
{
    ZConnectParams params;
    params.Database = path;
    params.User = QStringLiteral("sysdba");
    QStringList log;
    std::unique_ptr<ZBackend> backend = CreateFirebirdDatabase(params);
    if (!RunTableUpdate(*backend, {}, log)) {
        ADD_FAILURE() << log.join(QLatin1Char('\n')).toStdString();
        return false;
    }
    return true;
}

// What the test processes of one run make once and share: every suite runs in a process of its
// own, and some set-ups take seconds. Where the run names a folder to share
// (ORVENA_TEST_SHARED_DIR, scripts/test), the first process that asks makes the file or folder
// there under a lock and the others wait for it and take it; it is named after the test binary
// and its build, so a new build never finds what an old one made. Without a shared folder every
// process makes its own. Empty (and a test failure) when make fails.
inline QString MadeOncePerRun(const QString &stem, const QString &suffix, const std::function<bool(const QString &path)> &make)
{
    // Made under another name and renamed when complete: a process that dies half way leaves
    // nothing the others would take for the finished one.
    QString partial = NewTestDatabasePath(stem);
    partial.chop(4);
    partial += suffix;
    const QString shared = qEnvironmentVariable("ORVENA_TEST_SHARED_DIR");
    if (shared.isEmpty() || !QFileInfo(shared).isDir())
        return make(partial) ? partial : QString();
    const QFileInfo program(QStringLiteral("/proc/self/exe"));
    const QByteArray build = (program.canonicalFilePath() + QString::number(program.lastModified().toMSecsSinceEpoch()) +
                              QString::number(program.size())).toUtf8();
    const QString name = QString::fromLatin1(QCryptographicHash::hash(build, QCryptographicHash::Sha1).toHex().left(16));
    const QString path = QDir(shared).filePath(QStringLiteral("%1-%2%3").arg(stem, name, suffix));
    QLockFile lock(path + QStringLiteral(".lock"));
    lock.setStaleLockTime(0);
    if (!lock.lock()) {
        ADD_FAILURE() << "no lock for " << path.toStdString();
        return QString();
    }
    if (QFileInfo::exists(path))
        return path;
    if (!make(partial))
        return QString();
    if (!QDir().rename(partial, path) && !(QFile::copy(partial, path) && QFile::remove(partial))) {
        ADD_FAILURE() << "cannot place " << path.toStdString();
        return QString();
    }
    return path;
}

// The template every new local catalogue is copied from; making one takes seconds, mostly the
// engine's forced writes. The table update stamps the program version that is set while it runs,
// and tests set versions of their own: each version has its own template, or a catalogue would
// carry the version of whichever test happened to make the template first.
inline QString FirebirdTemplateFile()
{
    return MadeOncePerRun(QStringLiteral("catalogue-") + ProgVersion.Text, QStringLiteral(".fdb"), MakeFirebirdSchemaFile);
}

// Copies the folder's files and subfolders into target (made when missing); false when one
// cannot be copied.
inline bool CopyFolderInto(const QString &source, const QString &target)
{
    if (!QDir().mkpath(target))
        return false;
    const QDir from(source);
    for (const QFileInfo &entry : from.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden)) {
        const QString to = QDir(target).filePath(entry.fileName());
        if (entry.isDir() ? !CopyFolderInto(entry.filePath(), to) : !QFile::copy(entry.filePath(), to))
            return false;
    }
    return true;
}

// The path of a new local catalogue with the whole schema; empty (and a test failure) when the
// template cannot be made.
inline QString NewFirebirdCatalogueFile(const QString &stem)
{
    static const bool engineFolderSet = [] {
        // The database object prepares the engine from this folder too.
        SetEmbeddedFirebirdFolder(FirebirdTestFolder());
        return true;
    }();
    (void)engineFolderSet;
    static QHash<QString, QString> templates;
    auto made = templates.find(ProgVersion.Text);
    if (made == templates.end())
        made = templates.insert(ProgVersion.Text, FirebirdTemplateFile());
    const QString templatePath = made.value();
    if (templatePath.isEmpty())
        return QString();
    const QString path = NewTestDatabasePath(stem);
    if (!QFile::copy(templatePath, path)) {
        ADD_FAILURE() << "cannot copy the template catalogue";
        return QString();
    }
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return path;
}

// A database object on a new local catalogue.
inline std::unique_ptr<ZDataBase> OpenFirebirdCatalogue(const QString &stem, QString *path = nullptr)
{
    const QString file = NewFirebirdCatalogueFile(stem);
    if (file.isEmpty())
        return nullptr;
    if (path)
        *path = file;
    ZConnectParams params;
    params.Database = file;
    params.User = QStringLiteral("sysdba");
    auto database = std::make_unique<ZDataBase>();
    database->SetDatabaseFileName(file);
    database->AttachBackend(OpenFirebirdDatabase(params), true);
    return database;
}

// The program's tables in the table registry's order, quoted for MariaDB, and a digest of the
// statements the table update makes them with: a change to the schema gives another digest.
struct ZMariaDbSchema
{
    QStringList Tables;
    QString Digest;
};

inline ZMariaDbSchema MariaDbSchema()
{
    ZDataBase registry;
    registry.SetSqlDialect(sqlMySql);
    ZMariaDbSchema schema;
    QCryptographicHash digest(QCryptographicHash::Sha1);
    for (int i = 1; i <= ZDataBase::TableCount(); ++i) {
        ZTable &table = *registry.GetTable(i);
        schema.Tables.append(ZField::QuoteIdentifier(sqlMySql, table.Name()));
        QStringList lines;
        table.CreateTableSql(sqlMySql, lines, QString(), false);
        for (const auto &index : table.IndexDefs())
            lines.append(index->CreateSql(sqlMySql, QString()));
        digest.addData(lines.join(QLatin1Char('\n')).toUtf8());
    }
    schema.Digest = QString::fromLatin1(digest.result().toHex().left(20));
    return schema;
}

// A database on the test server with the whole schema as the table update makes it, made once
// per server and schema and shared by every test process of the run: the update runs some 300
// statements, a copy two per table. Its name; empty (and a test failure) when it could not be
// made.
inline QString MariaDbSchemaTemplate(const ZMariaDbSchema &schema, ZConnectParams server)
{
    const QString name = QStringLiteral("orvena_schema_") + schema.Digest;
    server.Database.clear();
    ZMariaDbAdminConnection connection(server);
    QVariant locked;
    // The test processes of a run start together: one makes the template, the others wait for it.
    if (!connection.Exec(QStringLiteral("SELECT GET_LOCK(?, 120)"), {name}, &locked) || locked.toInt() != 1) {
        ADD_FAILURE() << "no lock for the schema template: " << connection.Error().toStdString();
        return QString();
    }
    // The version row is the table update's last write: a template without it was left half made
    // (a failed select included).
    QVariant versionRows;
    if (connection.Exec(QStringLiteral("SELECT COUNT(*) FROM `%1`.customising WHERE custkey = 30000").arg(name), {},
                        &versionRows)
        && versionRows.toInt() == 1)
        return name;
    if (!connection.Exec(QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(name))
        || !connection.Exec(QStringLiteral("CREATE DATABASE `%1` CHARACTER SET utf8mb4").arg(name))) {
        ADD_FAILURE() << "schema template not created: " << connection.Error().toStdString();
        return QString();
    }
    server.Database = name;
    QStringList log;
    if (!RunTableUpdate(*OpenMySqlDatabase(server), {}, log)) {
        ADD_FAILURE() << log.join(QLatin1Char('\n')).toStdString();
        return QString();
    }
    return name;
}

// A database object on the test database with the whole schema, copied from the template, and
// the version row of this program as the table update writes it.
inline std::unique_ptr<ZDataBase> OpenMariaDbCatalogue(ZMariaDbTestDatabase &server)
{
    const ZMariaDbSchema schema = MariaDbSchema();
    const QString source = MariaDbSchemaTemplate(schema, server.Params());
    if (source.isEmpty())
        return nullptr;
    if (!server.CopyTables(source, schema.Tables)) {
        ADD_FAILURE() << "schema template not copied: " << server.Error().toStdString();
        return nullptr;
    }
    std::unique_ptr<ZBackend> backend = OpenMySqlDatabase(server.Params());
    backend->Execute(VersionUpdateSql(), {ProgVersion.Text});
    auto database = std::make_unique<ZDataBase>();
    database->AttachBackend(std::move(backend), false);
    return database;
}

// The one-time upgrade done, a version stamp, a caption and the picture store folders, as a catalogue in use has them.
inline void MarkCatalogueInUse(const QString &file, const QString &caption = QStringLiteral("Archiv"),
                               const QString &versionText = QStringLiteral("0006000100000000"))
{
    ZDataBase db;
    db.SetDatabaseFileName(file);
    ASSERT_TRUE(db.Connect(sqlFirebird));
    ZCustomising settings(&db);
    settings.SetBool2Flag(1, true);
    settings.SetString(30005, caption);
    ASSERT_TRUE(settings.SaveCustomising());
    db.ExecSql(QStringLiteral("update customising set custdata = ? where custkey = 30000"), {}, {versionText});
    CreateStoreVolumes(db, file);
}

// A row with a caption in any captioned table, inserted; its new key.
inline QString AddCaptionedRow(ZDataBase &database, int table, const QString &caption,
                               const std::function<void(ZDataRecord &)> &fill = {})
{
    std::unique_ptr<ZDataRecord> row = database.GetTable(table)->CreateRecord();
    const QString key = NewRecordKey();
    row->FieldByID(FieldIdUkey)->SetAsString(key);
    row->FieldByID(FieldIdCaption)->SetAsString(caption);
    if (fill)
        fill(*row);
    row->InsertRecord();
    return key;
}
