#pragma once
// The private MariaDB that scripts/test starts for a run (scripts/test-db), shared by the tests of
// every subsystem: where it listens, and a fresh database per test.
//
// Without the server the tests that need it skip, so a developer without MariaDB can still run
// the rest; on CI (env CI=true) the server must be there, and a missing one fails those tests
// instead of letting them pass unseen.
//
//   TEST(MyTest, Case)
//   {
//       ORVENA_REQUIRE_MARIADB();
//       ZMariaDbTestDatabase database;
//       ASSERT_TRUE(database.Ok()) << database.Error().toStdString();
//       auto backend = OpenMySqlDatabase(database.Params());
//       ...
//   }
//
// or derive the fixture from ZMariaDbTest, which does both in SetUp.
#include "database/backends/Backend.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QUuid>
#include <gtest/gtest.h>

#include <memory>
#include <optional>

// The server of this run from ORVENA_TEST_MYSQL_HOST, _PORT, _USER and _PASSWORD; none when the
// host is not set. Database stays empty.
inline std::optional<ZConnectParams> MariaDbTestParams()
{
    const QString host = qEnvironmentVariable("ORVENA_TEST_MYSQL_HOST");
    if (host.isEmpty())
        return std::nullopt;
    ZConnectParams params;
    params.Host = host;
    params.Port = qEnvironmentVariableIntValue("ORVENA_TEST_MYSQL_PORT");
    params.User = qEnvironmentVariable("ORVENA_TEST_MYSQL_USER");
    params.Password = qEnvironmentVariable("ORVENA_TEST_MYSQL_PASSWORD");
    return params;
}

// CI=true: a missing server is a failure, not a skip.
inline bool MariaDbRequired()
{
    return qEnvironmentVariable("CI") == QLatin1String("true");
}

// In a test body or SetUp: returns from it, skipping the test without the server (failing it
// on CI).
#define ORVENA_REQUIRE_MARIADB()                                                                    \
    do {                                                                                            \
        if (!MariaDbTestParams()) {                                                                 \
            if (MariaDbRequired())                                                                  \
                FAIL() << "CI=true but no test MariaDB: ORVENA_TEST_MYSQL_HOST is not set "         \
                          "(run the tests through scripts/test)";                                   \
            GTEST_SKIP() << "no test MariaDB (ORVENA_TEST_MYSQL_HOST not set; scripts/test starts " \
                            "one)";                                                                 \
        }                                                                                           \
    } while (0)

// A database of its own for one test, utf8mb4, named "orvena_t_" + 32 hex digits, dropped when
// the object goes. It talks to the server through a connection of its own, so it works whatever
// the test does to its backends.
class ZMariaDbTestDatabase
{
public:
    ZMariaDbTestDatabase()
        : FConnectionName(QStringLiteral("orvena-test-admin-") + QUuid::createUuid().toString(QUuid::Id128)),
          FName(QStringLiteral("orvena_t_") + QUuid::createUuid().toString(QUuid::Id128))
    {
        const std::optional<ZConnectParams> server = MariaDbTestParams();
        if (!server) {
            FError = QStringLiteral("no test MariaDB");
            return;
        }
        FParams = *server;
        FParams.Database = FName;
        // The name is ours, not outside input: an identifier cannot be a bound value.
        FOk = Run(QStringLiteral("CREATE DATABASE `%1` CHARACTER SET utf8mb4").arg(FName));
    }

    ~ZMariaDbTestDatabase()
    {
        if (FOk)
            Run(QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(FName));
        QSqlDatabase::removeDatabase(FConnectionName);
    }

    ZMariaDbTestDatabase(const ZMariaDbTestDatabase &) = delete;
    ZMariaDbTestDatabase &operator=(const ZMariaDbTestDatabase &) = delete;

    bool Ok() const { return FOk; }
    const QString &Error() const { return FError; }
    const QString &Name() const { return FName; }
    // The server's parameters with Database set to this database.
    const ZConnectParams &Params() const { return FParams; }

private:
    bool Run(const QString &statement)
    {
        bool ok = false;
        {
            QSqlDatabase db = QSqlDatabase::contains(FConnectionName)
                                  ? QSqlDatabase::database(FConnectionName, false)
                                  : QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), FConnectionName);
            db.setHostName(FParams.Host);
            db.setPort(FParams.Port > 0 ? FParams.Port : -1);
            db.setUserName(FParams.User);
            db.setPassword(FParams.Password);
            if (!db.open()) {
                FError = db.lastError().text();
            } else {
                QSqlQuery query(db);
                ok = query.exec(statement);
                if (!ok)
                    FError = query.lastError().text();
            }
            db.close();
        }
        return ok;
    }

    QString FConnectionName;
    QString FName;
    ZConnectParams FParams;
    QString FError;
    bool FOk = false;
};

// A fixture whose every test gets its own database; a test without the server is skipped (on
// CI failed) before its body runs.
class ZMariaDbTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ORVENA_REQUIRE_MARIADB();
        FDatabase = std::make_unique<ZMariaDbTestDatabase>();
        ASSERT_TRUE(FDatabase->Ok()) << "test database not created: " << FDatabase->Error().toStdString();
    }

    // The connection to this test's database.
    const ZConnectParams &Params() const { return FDatabase->Params(); }
    const ZMariaDbTestDatabase &Database() const { return *FDatabase; }

private:
    std::unique_ptr<ZMariaDbTestDatabase> FDatabase;
};
