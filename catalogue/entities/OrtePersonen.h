#pragma once
// Places (country, region, city), makers, persons and person groups. Pictures point to one
// country, region and city each, and geo rows hang below the places; makers are named by film
// types, hardware, slide trays and recipes; persons appear on pictures, own animals, objects and
// hardware, and hold copyrights. Deleting one first clears or removes what refers to it, inside
// the caller's transaction.
#include "entities/Entry.h"

#include <QString>
#include <cstdint>
#include <memory>

class ZLand : public ZEntry
{
public:
    static constexpr uint32_t FieldLaenderKennzeichen = 101;

    explicit ZLand(ZRecordContext *database) : ZEntry(database, QStringLiteral("0800")) {}
    // "Deutschland (D)"; the name alone without a code.
    QString GetDisplayText() const override;
    ZNodeId GetNodeId() const override { return niCountry; }
    void PrepareExplorerMenu(ZExplorerMenu &menu) override;
    // Its regions, cities and geo rows go by plain statements; pictures lose all three places.
    void DeleteRecord() override;
};

class ZRegion : public ZEntry
{
public:
    static constexpr uint32_t FieldLand = 101;

    explicit ZRegion(ZRecordContext *database) : ZEntry(database, QStringLiteral("0801")) {}
    ZNodeId GetNodeId() const override { return niRegion; }
    void PrepareExplorerMenu(ZExplorerMenu &menu) override;
    // Pictures keep their country and lose region and city.
    void DeleteRecord() override;
};

class ZStadt : public ZEntry
{
public:
    static constexpr uint32_t FieldLand = 101;
    static constexpr uint32_t FieldRegion = 102;
    static constexpr uint32_t FieldLatitude = 103;
    static constexpr uint32_t FieldLongitude = 104;
    static constexpr uint32_t FieldProjektion = 105;

    explicit ZStadt(ZRecordContext *database) : ZEntry(database, QStringLiteral("0802")) {}
    ZNodeId GetNodeId() const override { return niTown; }
    void PrepareExplorerMenu(ZExplorerMenu &menu) override;
    void DeleteRecord() override;
};

class ZHersteller : public ZEntry
{
public:
    static constexpr uint32_t FieldAuchFilme = 101;
    static constexpr uint32_t FieldNurFilme = 102;

    explicit ZHersteller(ZRecordContext *database) : ZEntry(database, QStringLiteral("0001")) {}
    ZNodeId GetNodeId() const override { return niManufacturer; }
    void UpdateExplorerNodes() override { RebuildExplorerNodes(); }
    void DeleteRecord() override;
};

class ZPersonenGruppe : public ZEntry
{
public:
    explicit ZPersonenGruppe(ZRecordContext *database) : ZEntry(database, QStringLiteral("0501")) {}
    ZNodeId GetNodeId() const override { return niPersonGroup; }
    void PrepareExplorerMenu(ZExplorerMenu &menu) override;
    void DeleteRecord() override;
};

class ZPerson : public ZEntry
{
public:
    static constexpr uint32_t FieldName1 = 101;
    static constexpr uint32_t FieldName2 = 102;
    static constexpr uint32_t FieldPersonenGruppe = 103;
    static constexpr uint32_t FieldCopyright = 104;
    static constexpr uint32_t FieldForCopyright = 105;

    explicit ZPerson(ZRecordContext *database);
    ~ZPerson() override;
    ZNodeId GetNodeId() const override { return niPerson; }
    void UpdateExplorerNodes() override { RebuildExplorerNodes(); }
    // copyright when set, else a field of the record's own, never stored, holding the caption.
    ZField *GetCopyrightText() const;
    // Its picture links go; hardware, animals and objects lose their owner; films and pictures
    // lose it as copyright holder.
    void DeleteRecord() override;

private:
    std::unique_ptr<ZField> FCopyrightText;
};

// Makes the classes above known by class name to the registry's table set-up.
void RegisterOrtePersonenEntities();
