#pragma once
// Slide trays and their groups. A tray holds framed pictures in numbered slots and counts how
// many it holds; the picture carries its tray and slot.
#include "entities/Entry.h"

#include <QString>
#include <cstdint>

class ZBild;

class ZDiaGroup : public ZEntry
{
public:
    explicit ZDiaGroup(ZRecordContext *database) : ZEntry(database, QStringLiteral("0024")) {}
    ZNodeId GetNodeId() const override { return niSlideTrayGroup; }
    void PrepareExplorerMenu(ZExplorerMenu &menu) override;
    // Its trays leave the group.
    void DeleteRecord() override;
};

class ZDiaMagazin : public ZEntry
{
public:
    static constexpr uint32_t FieldNummer = 101;
    static constexpr uint32_t FieldSteckplaetze = 102;
    static constexpr uint32_t FieldTyp = 103;
    static constexpr uint32_t FieldHersteller = 104;
    static constexpr uint32_t FieldKeineBestueckung = 105;
    static constexpr uint32_t FieldLagerOrt = 106;
    static constexpr uint32_t FieldLagerPlatz = 107;
    static constexpr uint32_t FieldBilder = 108;
    static constexpr uint32_t FieldDiaGroup = 109;

    explicit ZDiaMagazin(ZRecordContext *database) : ZEntry(database, QStringLiteral("0600")) {}
    // "(0012) Urlaub".
    QString GetDisplayText() const override;
    ZNodeId GetNodeId() const override { return niSlideTray; }
    void PrepareExplorerMenu(ZExplorerMenu &menu) override;
    void UpdateExplorerNodes() override { RebuildExplorerNodes(); }
    // The tray is edited together with the pictures placed in it.
    bool LockForEdit() override;
    // A copy starts empty.
    void CopyFrom(const ZDataRecord *other) override;
    // Its pictures leave it.
    void DeleteRecord() override;

    // Only a picture in no tray is placed: it gets this tray and the slot, and the tray counts
    // it; true then. The caller saves both (SavePlacement).
    bool PlacePicture(ZBild &picture, int slot);
    // A picture of this tray leaves it, which counts it no more; true then. The caller saves both.
    bool RemovePicture(ZBild &picture);
    // Picture and tray saved together: neither is written without the other.
    void SavePlacement(ZBild &picture);
};

void RegisterDiamagazineEntities();
