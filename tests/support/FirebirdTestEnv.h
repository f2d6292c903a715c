#pragma once
// The embedded Firebird engine for tests: one private configuration per test process, and fresh
// database paths beside it. Header-only: the support folder is not compiled on its own.
#include "database/backends/FirebirdBackend.h"

#include <QDir>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <csignal>
#include <sys/types.h>
#include <unistd.h>

// The engine's configuration folder, prepared once per process; it lives until the process ends.
// Empty (and the calling test failed) when the engine could not be prepared.
inline QString FirebirdTestFolder()
{
    static QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/orvena-fb-XXXXXX"));
    static QString error;
    static const QString folder = [] {
        if (!dir.isValid()) {
            error = QStringLiteral("no temporary folder: ") + dir.errorString();
            return QString();
        }
        const QString path = dir.filePath(QStringLiteral("engine"));
        return PrepareEmbeddedFirebird(path, &error) ? path : QString();
    }();
    if (folder.isEmpty())
        ADD_FAILURE() << "embedded Firebird engine not prepared: " << error.toStdString();
    return folder;
}

// A path for a new database file (not created) in a temporary folder of this process.
inline QString NewTestDatabasePath(const QString &stem)
{
    static QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/orvena-fbdb-XXXXXX"));
    static int counter = 0;
    if (!dir.isValid()) {
        ADD_FAILURE() << "no temporary folder for test databases: " << dir.errorString().toStdString();
        return QString();
    }
    QString path;
    do
        path = dir.filePath(QStringLiteral("%1-%2.fdb").arg(stem).arg(++counter));
    while (QFileInfo::exists(path));
    return path;
}

// Sends the process a termination signal once the client library can take it. The library
// starts its signal thread at the first attachment, and a signal that comes before that thread
// has run is lost for good, so the thread is given time first.
inline void SendTerminationSignalAfterAttaching()
{
    QThread::msleep(500);
    ASSERT_EQ(::kill(::getpid(), SIGTERM), 0);
}
