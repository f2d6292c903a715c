#pragma once
// Another user's session on the test server, for the row-lock cases: the locks it takes stay
// held in its own transaction until it lets them go, and a probe tells whether a row is free.
#include "CatalogueFixture.h"
#include "GloVar.h"
#include "MariaDbTestServer.h"
#include "database/DataBase.h"
#include "database/backends/QtSqlBackend.h"
#include "records/Records.h"

#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

class ZOtherSession
{
public:
    explicit ZOtherSession(const ZConnectParams &params) : FParams(params)
    {
        FDb.AttachBackend(OpenMySqlDatabase(params), false);
    }
    ~ZOtherSession() { Release(); }

    ZDataBase &Db() { return FDb; }

    // Locks the rows of the keys for editing and keeps them locked.
    void Hold(int table, const QStringList &keys)
    {
        if (keys.isEmpty())
            return;
        if (!FDb.InTransaction())
            FDb.BeginTransaction();
        for (const QString &key : keys) {
            std::unique_ptr<ZDataRecord> held = FDb.GetTable(table)->FindByUkey(key);
            ASSERT_TRUE(held && held->LockForEdit()) << key.toStdString();
            FHeld.push_back(std::move(held));
        }
    }

    void Release()
    {
        FHeld.clear();
        if (FDb.InTransaction())
            FDb.RollbackTransaction();
    }

    // Whether a fresh session could lock the row now; it gives the lock back at once.
    bool CanLock(int table, const QString &key) const
    {
        ZDataBase probe;
        probe.AttachBackend(OpenMySqlDatabase(FParams), false);
        probe.BeginTransaction();
        std::unique_ptr<ZDataRecord> record = probe.GetTable(table)->FindByUkey(key);
        const bool locked = record && record->LockForEdit();
        probe.RollbackTransaction();
        return locked;
    }

private:
    ZConnectParams FParams;
    ZDataBase FDb;
    std::vector<std::unique_ptr<ZDataRecord>> FHeld;
};

// The row-lock fixtures' two sessions on one catalogue of the private MariaDB: this program's
// own (Mine, the global DataBase while open) and another user's. Open after
// ORVENA_REQUIRE_MARIADB in SetUp; Close in TearDown, before the fixture's base goes.
class ZTwoSessions
{
public:
    ~ZTwoSessions() { Close(); }

    void Open()
    {
        Server = std::make_unique<ZMariaDbTestDatabase>();
        ASSERT_TRUE(Server->Ok()) << Server->Error().toStdString();
        Mine = OpenMariaDbCatalogue(*Server);
        ASSERT_NE(Mine, nullptr);
        DataBase = Mine.get();
        Other = std::make_unique<ZOtherSession>(Server->Params());
    }

    // The other session first: its held locks go before the catalogue they lock in.
    void Close()
    {
        Other.reset();
        if (Mine && DataBase == Mine.get())
            DataBase = nullptr;
        Mine.reset();
        Server.reset();
    }

    std::unique_ptr<ZMariaDbTestDatabase> Server;
    std::unique_ptr<ZDataBase> Mine;
    std::unique_ptr<ZOtherSession> Other;
};
