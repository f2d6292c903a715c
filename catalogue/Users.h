#pragma once
// The entities of a shared catalogue's access control and session bookkeeping: users, roles,
// the rights of a role per object type, the rows of the connected sessions and the named lock
// rows. Their columns come from the column table; the classes add what their rows need beyond.
#include "Entry.h"

class ZBenutzer : public ZEntry
{
public:
    explicit ZBenutzer(ZRecordContext *database) : ZEntry(database, QStringLiteral("0017")) {}
};

class ZRolle : public ZEntry
{
public:
    explicit ZRolle(ZRecordContext *database) : ZEntry(database, QStringLiteral("0019")) {}
};

class ZRecht : public ZEntry
{
public:
    explicit ZRecht(ZRecordContext *database) : ZEntry(database, QStringLiteral("0020")) {}
};

// The row of this program instance: a fresh key, the session key and the computer name.
class ZVerbindung : public ZEntry
{
public:
    explicit ZVerbindung(ZRecordContext *database);
};

class ZSperre : public ZEntry
{
public:
    explicit ZSperre(ZRecordContext *database) : ZEntry(database, QStringLiteral("0016")) {}
    // Whether this object inserted its row and has not released it.
    bool Held() const { return FHeld; }

protected:
    bool FHeld = false;
};

// Makes the classes above known by name to the registry's table set-up.
void RegisterUserEntities();
