#pragma once
// Fresh catalogues with the program's schema for tests: on the embedded Firebird a copy of a
// template file made once per process, on the test MariaDB a database of its own per test.
#include "../../bench/BenchCatalogue.h"
#include "FirebirdTestEnv.h"
#include "MariaDbTestServer.h"
#include "ObjectTypes.h"
#include "UpdateTables.h"
#include "database/Customising.h"
#include "database/DataBase.h"
#include "database/backends/FirebirdBackend.h"
#include "database/backends/QtSqlBackend.h"

#include <QFile>
#include <QStringList>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

// The first column of every row the select returns, trimmed.
inline QStringList ReadColumn(ZBackend &backend, const QString &select)
{
    ZDataSet &data = backend.DataSet();
    data.SetStatement(select, {});
    data.Open();
    QStringList values;
    for (; !data.Eof(); data.Next())
        values.append(data.FieldValue(0).toString().trimmed());
    data.Close();
    return values;
}

// The path of a new local catalogue with the whole schema; empty (and a test failure) when the
// template cannot be made.
inline QString NewFirebirdCatalogueFile(const QString &stem)
{
    static const QString templatePath = [] {
        // The database object prepares the engine from this folder too.
        SetEmbeddedFirebirdFolder(FirebirdTestFolder());
        const QString path = NewTestDatabasePath(QStringLiteral("template"));
        ZConnectParams params;
        params.Database = path;
        params.User = QStringLiteral("sysdba");
        QStringList log;
        std::unique_ptr<ZBackend> backend = CreateFirebirdDatabase(params);
        if (!RunTableUpdate(*backend, {}, log)) {
            ADD_FAILURE() << log.join(QLatin1Char('\n')).toStdString();
            return QString();
        }
        return path;
    }();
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

// A database object on the test database, with the schema made by the table update.
inline std::unique_ptr<ZDataBase> OpenMariaDbCatalogue(const ZMariaDbTestDatabase &server)
{
    std::unique_ptr<ZBackend> backend = OpenMySqlDatabase(server.Params());
    QStringList log;
    if (!RunTableUpdate(*backend, {}, log)) {
        ADD_FAILURE() << log.join(QLatin1Char('\n')).toStdString();
        return nullptr;
    }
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
