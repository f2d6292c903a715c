#pragma once
// A private MariaDB of one test's own, started through scripts/test-db in a temporary state
// folder, for the cases that stop and start a server: the run's shared server keeps serving the
// suites that run beside them.
//
//   TEST(MyTest, Restart)
//   {
//       ZOwnMariaDbServer server;
//       ORVENA_REQUIRE_OWN_MARIADB(server);
//       ... connect to server.Params() ...
//       ASSERT_TRUE(server.Pause());   // the sessions are cut, the data stays
//       ASSERT_TRUE(server.Resume());  // same port, same test user
//   }
//
// Without mariadbd the tests skip; on CI (env CI=true) they fail.
#include "MariaDbTestServer.h"
#include "database/backends/Backend.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

class ZOwnMariaDbServer
{
public:
    ZOwnMariaDbServer()
    {
        if (!Available()) {
            FError = QStringLiteral("mariadbd not found (package mariadb-server)");
            return;
        }
        // The socket's path must stay short: a temporary folder under /tmp, not the build's.
        FState = std::make_unique<QTemporaryDir>(QStringLiteral("/tmp/orvena-own-db-XXXXXX"));
        if (!FState->isValid()) {
            FError = QStringLiteral("no temporary folder");
            return;
        }
        FStarted = Run(QStringLiteral("start"));
        if (FStarted)
            FStarted = ReadEnv();
    }

    ~ZOwnMariaDbServer()
    {
        if (FState && FState->isValid())
            Run(QStringLiteral("stop"));
    }

    ZOwnMariaDbServer(const ZOwnMariaDbServer &) = delete;
    ZOwnMariaDbServer &operator=(const ZOwnMariaDbServer &) = delete;

    static bool Available()
    {
        return !QStandardPaths::findExecutable(QStringLiteral("mariadbd")).isEmpty()
               || QFile::exists(QStringLiteral("/usr/sbin/mariadbd"));
    }

    bool Ok() const { return FStarted; }
    const QString &Error() const { return FError; }
    // The server with no database chosen.
    const ZConnectParams &Params() const { return FParams; }

    // Stops the server and keeps its data; every session on it is cut.
    bool Pause()
    {
        FPaused = Run(QStringLiteral("pause"));
        return FPaused;
    }
    // Starts it again on its data at the same port.
    bool Resume()
    {
        FPaused = !Run(QStringLiteral("resume"));
        return !FPaused;
    }
    // Stopped by Pause and not started again.
    bool Paused() const { return FPaused; }

private:
    bool Run(const QString &command)
    {
        QProcess process;
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(QStringLiteral(ORVENA_SOURCE_DIR "/scripts/test-db"), {command, FState->path()});
        const bool done = process.waitForFinished(120000);
        if (done && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0)
            return true;
        FError = QStringLiteral("scripts/test-db %1 failed: %2").arg(command, QString::fromUtf8(process.readAll()));
        return false;
    }

    bool ReadEnv()
    {
        QFile env(FState->path() + QStringLiteral("/env"));
        if (!env.open(QIODevice::ReadOnly)) {
            FError = QStringLiteral("no env file");
            return false;
        }
        const QStringList lines = QString::fromUtf8(env.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        for (const QString &line : lines) {
            const QString name = line.section(QLatin1Char('='), 0, 0);
            const QString value = line.section(QLatin1Char('='), 1);
            if (name == QLatin1String("ORVENA_TEST_MYSQL_HOST"))
                FParams.Host = value;
            else if (name == QLatin1String("ORVENA_TEST_MYSQL_PORT"))
                FParams.Port = value.toInt();
            else if (name == QLatin1String("ORVENA_TEST_MYSQL_USER"))
                FParams.User = value;
            else if (name == QLatin1String("ORVENA_TEST_MYSQL_PASSWORD"))
                FParams.Password = value;
        }
        return !FParams.Host.isEmpty() && FParams.Port > 0;
    }

    std::unique_ptr<QTemporaryDir> FState;
    ZConnectParams FParams;
    QString FError;
    bool FStarted = false;
    bool FPaused = false;
};

// In a test body: skips without mariadbd (fails on CI) and fails when the server did not start.
#define ORVENA_REQUIRE_OWN_MARIADB(server)                                                         \
    do {                                                                                            \
        if (!ZOwnMariaDbServer::Available()) {                                                      \
            if (MariaDbRequired())                                                                  \
                FAIL() << "CI=true but mariadbd is missing";                                        \
            GTEST_SKIP() << "mariadbd not found";                                                   \
        }                                                                                           \
        ASSERT_TRUE((server).Ok()) << (server).Error().toStdString();                               \
    } while (0)
