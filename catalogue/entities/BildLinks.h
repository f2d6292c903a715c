#pragma once
// The rows that link a picture to objects, persons, animals, hardware and topics, its word index
// and the keyword master list. They carry no rules of their own: the picture writes and removes
// them, and the deletion of a linked master record removes its rows.
#include "entities/Entry.h"

#include <cstdint>

class ZBildObjekt : public ZEntry
{
public:
    static constexpr uint32_t FieldBild = 101;
    static constexpr uint32_t FieldObjekt = 102;
    explicit ZBildObjekt(ZRecordContext *database) : ZEntry(database, QStringLiteral("0002")) {}
};

class ZBildPerson : public ZEntry
{
public:
    static constexpr uint32_t FieldBild = 101;
    static constexpr uint32_t FieldPerson = 102;
    explicit ZBildPerson(ZRecordContext *database) : ZEntry(database, QStringLiteral("0003")) {}
};

class ZBildTier : public ZEntry
{
public:
    static constexpr uint32_t FieldBild = 101;
    static constexpr uint32_t FieldTier = 102;
    explicit ZBildTier(ZRecordContext *database) : ZEntry(database, QStringLiteral("0004")) {}
};

class ZBildHardware : public ZEntry
{
public:
    static constexpr uint32_t FieldBild = 101;
    static constexpr uint32_t FieldPredefinedTyp = 102;
    static constexpr uint32_t FieldHardware = 103;
    explicit ZBildHardware(ZRecordContext *database) : ZEntry(database, QStringLiteral("0005")) {}
};

class ZBildThema : public ZEntry
{
public:
    static constexpr uint32_t FieldBild = 101;
    static constexpr uint32_t FieldThema = 102;
    explicit ZBildThema(ZRecordContext *database) : ZEntry(database, QStringLiteral("0007")) {}
};

// stichwort true: a manual keyword, its caption the keyword as typed; false: an automatic word
// taken from the picture's texts, with an empty caption.
class ZBildWort : public ZEntry
{
public:
    static constexpr uint32_t FieldBild = 101;
    static constexpr uint32_t FieldNormiert = 102;
    static constexpr uint32_t FieldStichwort = 103;
    explicit ZBildWort(ZRecordContext *database) : ZEntry(database, QStringLiteral("0022")) {}
};

// The keyword is the caption.
class ZStichwort : public ZEntry
{
public:
    explicit ZStichwort(ZRecordContext *database) : ZEntry(database, QStringLiteral("0042")) {}
};

// Makes the classes above known by class name to the registry's table set-up.
void RegisterBildLinkEntities();
