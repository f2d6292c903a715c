#pragma once
// The embedded Firebird engine for tests: one private configuration per test process, and fresh
// database paths beside it. Header-only: the support folder is not compiled on its own.
#include "database/backends/FirebirdBackend.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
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

// Whether every thread of this process but the calling one is asleep in the kernel: none is
// runnable or running. False when the threads cannot be read.
inline bool OtherThreadsAsleep()
{
    const QString self = QString::number(::gettid());
    const QStringList tasks = QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    if (tasks.isEmpty())
        return false;
    for (const QString &task : tasks) {
        if (task == self)
            continue;
        QFile stat(QStringLiteral("/proc/self/task/") + task + QStringLiteral("/stat"));
        // A thread that ended since the listing is not one to wait for.
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        // "pid (name) state ...": the name may hold anything, the state follows its last ')'.
        const QByteArray line = stat.readAll();
        const qsizetype close = line.lastIndexOf(')');
        if (close < 0 || close + 2 >= line.size())
            return false;
        const char state = line.at(close + 2);
        if (state != 'S' && state != 'D' && state != 'I')
            return false;
    }
    return true;
}

// Sends the process a termination signal once the client library can take it. The library
// starts its signal thread at its first call, and a signal that comes before that thread first
// waits for one is lost for good: the starting thread clears the mark the signal left, takes the
// wake-up for the order to end, and ends. The library shows no sign of that moment; the kernel
// does: the thread is asleep in its wait. So the signal goes once no other thread of the process
// is runnable, which on a loaded machine may take a while.
inline void SendTerminationSignalAfterAttaching()
{
    QDeadlineTimer deadline(10000);
    while (!OtherThreadsAsleep()) {
        ASSERT_FALSE(deadline.hasExpired()) << "a thread of the process never went to sleep: the client library's "
                                               "signal thread might not take the signal";
        QThread::msleep(1);
    }
    ASSERT_EQ(::kill(::getpid(), SIGTERM), 0);
}
