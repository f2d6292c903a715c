#pragma once
// Another user's session on the test server, for the row-lock cases: the locks it takes stay
// held in its own transaction until it lets them go, and a probe tells whether a row is free.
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
