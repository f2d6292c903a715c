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

// A transaction, of the global database unless another is named, rolled back unless committed or
// rolled back by hand: a command that leaves by an error leaves nothing open.
class ZCommandTransaction
{
public:
    ZCommandTransaction() : ZCommandTransaction(*DataBase) {}
    explicit ZCommandTransaction(ZDataBase &database) : FDataBase(database) { FDataBase.BeginTransaction(); }
    ~ZCommandTransaction()
    {
        if (FOpen)
            FDataBase.RollbackTransaction();
    }
    ZCommandTransaction(const ZCommandTransaction &) = delete;
    ZCommandTransaction &operator=(const ZCommandTransaction &) = delete;
    void Commit()
    {
        FOpen = false;
        FDataBase.CommitTransaction();
    }
    void Rollback()
    {
        FOpen = false;
        FDataBase.RollbackTransaction();
    }

private:
    ZDataBase &FDataBase;
    bool FOpen = true;
};
