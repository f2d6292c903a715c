#pragma once
// What the explorer's commands hold while they run, so that an error halfway leaves neither
// the tree's bulk update nor a transaction open.
#include "GloVar.h"
#include "database/DataBase.h"
#include "entities/ExplorerLink.h"

// The tree repaints once, when the guard goes.
class ZTreeBulkUpdate
{
public:
    explicit ZTreeBulkUpdate(ZExplorerTree &tree) : FTree(tree) { FTree.BeginUpdate(); }
    ~ZTreeBulkUpdate() { FTree.EndUpdate(); }
    ZTreeBulkUpdate(const ZTreeBulkUpdate &) = delete;
    ZTreeBulkUpdate &operator=(const ZTreeBulkUpdate &) = delete;

private:
    ZExplorerTree &FTree;
};

// A transaction of the global database, rolled back unless committed.
class ZCommandTransaction
{
public:
    ZCommandTransaction() { DataBase->BeginTransaction(); }
    ~ZCommandTransaction()
    {
        if (!FDone)
            DataBase->RollbackTransaction();
    }
    ZCommandTransaction(const ZCommandTransaction &) = delete;
    ZCommandTransaction &operator=(const ZCommandTransaction &) = delete;
    void Commit()
    {
        FDone = true;
        DataBase->CommitTransaction();
    }

private:
    bool FDone = false;
};
