#pragma once
// The entities of a shared catalogue's access control and session bookkeeping: users, roles,
// the rights of a role per object type, the rows of the connected sessions and the named lock
// rows. Their columns come from the column table; the classes add what their rows need beyond.
#include "entities/Entry.h"

#include <cstdint>
#include <memory>

class ZDataBase;

class ZBenutzer : public ZEntry
{
public:
    static constexpr uint32_t FieldRolle = 101;
    static constexpr uint32_t FieldKurzzeichen = 102;
    static constexpr uint32_t FieldAktiv = 103;
    static constexpr uint32_t FieldPasswort = 104;
    static constexpr uint32_t FieldPassAendern = 105;
    static constexpr uint32_t FieldAdmin = 106; // "iadmin" on Firebird, "admin" elsewhere
    static constexpr uint32_t FieldAktivBis = 107;
    static constexpr uint32_t FieldEmail = 108;

    explicit ZBenutzer(ZRecordContext *database) : ZEntry(database, QStringLiteral("0017")) {}
};

class ZRolle : public ZEntry
{
public:
    static constexpr uint32_t FieldAktiv = 101;
    static constexpr uint32_t FieldXmlMenu = 102;
    static constexpr uint32_t FieldXmlMenuCrc = 103;

    explicit ZRolle(ZRecordContext *database) : ZEntry(database, QStringLiteral("0019")) {}
};

class ZRecht : public ZEntry
{
public:
    static constexpr uint32_t FieldRolle = 101;
    static constexpr uint32_t FieldObjekt = 102;
    static constexpr uint32_t FieldAnzeigen = 103;
    static constexpr uint32_t FieldErzeugen = 104;
    static constexpr uint32_t FieldBearbeiten = 105;
    static constexpr uint32_t FieldLoeschen = 106;

    explicit ZRecht(ZRecordContext *database) : ZEntry(database, QStringLiteral("0020")) {}
};

// The row of this program instance: a fresh key, the session key and the computer name.
class ZVerbindung : public ZEntry
{
public:
    explicit ZVerbindung(ZRecordContext *database);
};

// A named lock row. Its row is written and deleted on the database's lock connection, which
// commits at once: other sessions see the lock immediately, and no rollback of the holder's
// work drops it. On a local file every lock is held without a row.
class ZSperre : public ZEntry
{
public:
    explicit ZSperre(ZRecordContext *database) : ZEntry(database, QStringLiteral("0016")) {}
    // Deletes the row when this object holds it.
    ~ZSperre() override;

    // A lock row of this session for the name, tried once.
    static std::unique_ptr<ZSperre> CreateLock(ZDataBase &database, const QString &name);
    // True when this object holds its lock; tries again when it does not.
    bool Acquire() { return TryLock(); }
    // Inserts the row once: false when another session holds the name (the unique index
    // refuses it); any other failure, a lost connection among them, raises EDatabaseError.
    bool TryLock();
    // Whether this object holds the lock.
    bool Held() const { return FHeld; }
    // Removes the row of the name when the session holding it has no connection row any more
    // (a reorganisation that crashed must not lock everyone out for good). Only a user with all
    // rights may; true when a row went.
    static bool RemoveAbandoned(ZDataBase &database, const QString &name);
    void Release();
    // Who holds the lock of the name, since when, and where to remove a row a gone session left,
    // for the message that follows a lock not taken; empty on a local file.
    static QString HolderText(ZDataBase &database, const QString &name);

private:
    ZDataBase *FOwner = nullptr;
    bool FHeld = false;
};

// Makes the classes above known by name to the registry's table set-up.
void RegisterUserEntities();
