#pragma once
// Lab data: recipes with their chemicals, baths made from a recipe, and processes made of an
// ordered list of baths. Films and pictures refer to processes.
#include "entities/Entry.h"

#include <QString>
#include <cstdint>

class ZRezeptur : public ZEntry
{
public:
    static constexpr uint32_t FieldHersteller = 101;
    static constexpr uint32_t FieldZielmenge = 102;

    explicit ZRezeptur(ZRecordContext *database) : ZEntry(database, QStringLiteral("0410")) {}
    ZNodeId GetNodeId() const override { return niRecipe; }
    // A copy of the chemical, its key included, as a row of this recipe's list.
    void InsertChemical(const ZDataRecord &chemical);
    void DeleteChemicals();
    // Its chemicals go, and its baths with their own rules.
    void DeleteRecord() override;
};

class ZChemikalie : public ZEntry
{
public:
    static constexpr uint32_t FieldRezeptur = 101;
    static constexpr uint32_t FieldPosition = 102;
    static constexpr uint32_t FieldMenge = 103;
    static constexpr uint32_t FieldEinheit = 104;

    explicit ZChemikalie(ZRecordContext *database) : ZEntry(database, QStringLiteral("0009")) {}
};

class ZBad : public ZEntry
{
public:
    static constexpr uint32_t FieldRezeptur = 101;
    static constexpr uint32_t FieldDauer = 102;
    static constexpr uint32_t FieldMengeJeFilm = 103;
    static constexpr uint32_t FieldTemperatur = 104;
    static constexpr uint32_t FieldAnwendung = 105;
    static constexpr uint32_t FieldFilmTyp = 106;
    static constexpr uint32_t FieldFotopapier = 107;
    static constexpr uint32_t FieldProzessTyp = 108;

    explicit ZBad(ZRecordContext *database) : ZEntry(database, QStringLiteral("0420")) {}
    ZNodeId GetNodeId() const override { return niBath; }
    // The process steps that use it go.
    void DeleteRecord() override;
};

class ZProzess : public ZEntry
{
public:
    static constexpr uint32_t FieldProzessTyp = 101;
    static constexpr uint32_t FieldFilmTyp = 102;
    static constexpr uint32_t FieldFotopapier = 103;

    explicit ZProzess(ZRecordContext *database) : ZEntry(database, QStringLiteral("0430")) {}
    ZNodeId GetNodeId() const override { return niProcess; }
    void InsertProcessBath(const ZDataRecord &processBath);
    void DeleteProcessBaths();
    // Films and pictures lose it as their process; its own bath rows stay.
    void DeleteRecord() override;
};

class ZProzessBad : public ZEntry
{
public:
    static constexpr uint32_t FieldProzess = 101;
    static constexpr uint32_t FieldPosition = 102;
    static constexpr uint32_t FieldBad = 103;

    explicit ZProzessBad(ZRecordContext *database) : ZEntry(database, QStringLiteral("0010")) {}
};

void RegisterLaborEntities();
