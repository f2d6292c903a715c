/*
 * Declares four record classes on top of ZEntry, each passing its own number to the base
 * constructor and naming its fields by constants that start at 101. A geo object can point to a
 * group, and both can point to a style and to a country, region and city. Those numbers also serve
 * as the argument of the HasRight checks that decide which creation items a menu shows.
 * RegisterGeoEntities pairs each class name with a factory for that class.
 */
#pragma once
// Geo objects, their groups and the map symbol styles they are drawn with, and calibrated maps.
#include "entities/Entry.h"

#include <QString>
#include <cstdint>

class ZGeoProjektion : public ZEntry
{
public:
    // Field ids are only unique within one class: 104 is the text font here, the style in
    // ZGeoGroup and the city in ZGeoObjekt. Take the constant from the class of the record at
    // hand.
    static constexpr uint32_t FieldSymbolShape = 101;
    static constexpr uint32_t FieldSymbolSize = 102;
    static constexpr uint32_t FieldSymbolColor = 103;
    static constexpr uint32_t FieldTextFont = 104;
    static constexpr uint32_t FieldTextBkColor = 105;
    static constexpr uint32_t FieldTextBkNone = 106;
    static constexpr uint32_t FieldTextMaxWidth = 107;
    static constexpr uint32_t FieldTextPosition = 108;

    explicit ZGeoProjektion(ZRecordContext *database) : ZEntry(database, QStringLiteral("0040")) {}
    // Geo objects, groups and cities lose it; pictures keep theirs.
    void DeleteRecord() override;
};

class ZGeoGroup : public ZEntry
{
public:
    static constexpr uint32_t FieldLand = 101;
    static constexpr uint32_t FieldRegion = 102;
    static constexpr uint32_t FieldStadt = 103;
    static constexpr uint32_t FieldProjektion = 104;

    explicit ZGeoGroup(ZRecordContext *database) : ZEntry(database, QStringLiteral("0041")) {}
    ZNodeId GetNodeId() const override { return niGeoGroup; }
    void PrepareExplorerMenu(ZExplorerMenu &menu) override;
};

class ZGeoObjekt : public ZEntry
{
public:
    static constexpr uint32_t FieldGeoGroup = 101;
    static constexpr uint32_t FieldLand = 102;
    static constexpr uint32_t FieldRegion = 103;
    static constexpr uint32_t FieldStadt = 104;
    static constexpr uint32_t FieldLatitude = 105;
    static constexpr uint32_t FieldLongitude = 106;
    static constexpr uint32_t FieldProjektion = 107;

    // The menus of groups and of places ask for the create right under this same "0037", so a
    // change here has to be made there too.
    explicit ZGeoObjekt(ZRecordContext *database) : ZEntry(database, QStringLiteral("0037")) {}
    ZNodeId GetNodeId() const override { return niGeoObject; }
    void PrepareExplorerMenu(ZExplorerMenu &menu) override;
    void UpdateExplorerNodes() override { RebuildExplorerNodes(); }
};

class ZLandkarte : public ZEntry
{
public:
    static constexpr uint32_t FieldMinLatitude = 101;
    static constexpr uint32_t FieldMinLongitude = 102;
    static constexpr uint32_t FieldMaxLatitude = 103;
    static constexpr uint32_t FieldMaxLongitude = 104;
    static constexpr uint32_t FieldGraphic = 105;
    static constexpr uint32_t FieldPixPerDegree = 106;

    explicit ZLandkarte(ZRecordContext *database) : ZEntry(database, QStringLiteral("0038")) {}
};

void RegisterGeoEntities();
