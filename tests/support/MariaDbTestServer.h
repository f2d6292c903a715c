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
#include <QStringList>
#include <QVariant>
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

// A connection of the tests' own to the server, apart from the ones the code under test makes;
// closed and removed when the object goes.
class ZMariaDbAdminConnection
{
public:
    explicit ZMariaDbAdminConnection(const ZConnectParams &server)
        : FName(QStringLiteral("orvena-test-admin-") + QUuid::createUuid().toString(QUuid::Id128))
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), FName);
        db.setHostName(server.Host);
        db.setPort(server.Port > 0 ? server.Port : -1);
        db.setUserName(server.User);
        db.setPassword(server.Password);
        FOpen = db.open();
        if (!FOpen)
            FError = db.lastError().text();
    }

    ~ZMariaDbAdminConnection()
    {
        QSqlDatabase::database(FName, false).close();
        QSqlDatabase::removeDatabase(FName);
    }

    ZMariaDbAdminConnection(const ZMariaDbAdminConnection &) = delete;
    ZMariaDbAdminConnection &operator=(const ZMariaDbAdminConnection &) = delete;

    bool Ok() const { return FOpen; }
    // Why the connection or the last statement failed.
    const QString &Error() const { return FError; }

    // False, with the server's message in Error(), when the statement failed; the first column
    // of the first row goes to *first when asked for.
    bool Exec(const QString &statement, const QVariantList &values = {}, QVariant *first = nullptr)
    {
        if (!FOpen)
            return false;
        QSqlQuery query(QSqlDatabase::database(FName, false));
        bool ok = true;
        if (values.isEmpty()) {
            ok = query.exec(statement);
        } else {
            ok = query.prepare(statement);
            for (const QVariant &value : values)
                query.addBindValue(value);
            ok = ok && query.exec();
        }
        if (!ok) {
            FError = query.lastError().text();
            return false;
        }
        if (first)
            *first = query.next() ? query.value(0) : QVariant();
        return true;
    }

private:
    QString FName;
    QString FError;
    bool FOpen = false;
};

// A database of its own for one test, utf8mb4, named "orvena_t_" + 32 hex digits, dropped when
// the object goes. It talks to the server through a connection of its own, so it works whatever
// the test does to its backends.
class ZMariaDbTestDatabase
{
public:
    // On the run's shared server, or on another (a test's own server).
    explicit ZMariaDbTestDatabase(const std::optional<ZConnectParams> &server = MariaDbTestParams())
        : FName(QStringLiteral("orvena_t_") + QUuid::createUuid().toString(QUuid::Id128))
    {
        if (!server) {
            FError = QStringLiteral("no test MariaDB");
            return;
        }
        FParams = *server;
        FParams.Database = FName;
        FConnection = std::make_unique<ZMariaDbAdminConnection>(*server);
        // The name is ours, not outside input: an identifier cannot be a bound value.
        FOk = FConnection->Exec(QStringLiteral("CREATE DATABASE `%1` CHARACTER SET utf8mb4").arg(FName));
        if (!FOk)
            FError = FConnection->Error();
    }

    ~ZMariaDbTestDatabase()
    {
        if (FOk)
            FConnection->Exec(QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(FName));
    }

    ZMariaDbTestDatabase(const ZMariaDbTestDatabase &) = delete;
    ZMariaDbTestDatabase &operator=(const ZMariaDbTestDatabase &) = delete;

    bool Ok() const { return FOk; }
    const QString &Error() const { return FError; }
    const QString &Name() const { return FName; }
    // The server's parameters with Database set to this database.
    const ZConnectParams &Params() const { return FParams; }

    // Makes the tables of another database on the server here, with their columns, indexes and
    // rows; false, with the reason in Error(), when one could not be copied. The names are the
    // table registry's, quoted.
    bool CopyTables(const QString &source, const QStringList &quotedTables)
    {
        for (const QString &table : quotedTables) {
            const QString from = QStringLiteral("`%1`.%2").arg(source, table);
            const QString to = QStringLiteral("`%1`.%2").arg(FName, table);
            if (!FConnection->Exec(QStringLiteral("CREATE TABLE %1 LIKE %2").arg(to, from))
                || !FConnection->Exec(QStringLiteral("INSERT INTO %1 SELECT * FROM %2").arg(to, from))) {
                FError = FConnection->Error();
                return false;
            }
        }
        return true;
    }

private:
    QString FName;
    ZConnectParams FParams;
    std::unique_ptr<ZMariaDbAdminConnection> FConnection;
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
