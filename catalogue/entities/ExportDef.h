#pragma once
// Export definitions, the saved settings of the picture and HTML export with their numbered
// entries (pictures, headers, tables), and the export groups that gather them.
#include "entities/Bild.h"
#include "entities/Entry.h"

#include <QString>
#include <cstdint>
#include <memory>

class ZExportGroup : public ZEntry
{
public:
    explicit ZExportGroup(ZRecordContext *database) : ZEntry(database, QStringLiteral("0021")) {}
    ZNodeId GetNodeId() const override { return niExportGroup; }
    void PrepareExplorerMenu(ZExplorerMenu &menu) override;
    // Its definitions leave the group.
    void DeleteRecord() override;
};

class ZExportDefEntry : public ZEntry
{
public:
    static constexpr uint32_t FieldExportDef = 101;
    static constexpr uint32_t FieldPosition = 102;
    static constexpr uint32_t FieldTyp = 103;
    static constexpr uint32_t FieldBild = 104;
    static constexpr uint32_t FieldFileName = 105;
    static constexpr uint32_t FieldParam1 = 106;

    explicit ZExportDefEntry(ZRecordContext *database) : ZEntry(database, QStringLiteral("0006")) {}
    // A second object of the record: every field's value copied by position, the key included.
    static std::unique_ptr<ZExportDefEntry> CreateFrom(ZRecordContext *database, const ZDataRecord &record);
    // "007".
    void GetPositionText(QString &text) const;
};

class ZExportDef : public ZEntry, public ZPictureCollector, public ZPictureEntries
{
public:
    static constexpr uint32_t FieldExportGroup = 157;
    static constexpr uint32_t FieldNoPictures = 158;
    static inline const QString PictureEntryType = QStringLiteral("1000");

    explicit ZExportDef(ZRecordContext *database) : ZEntry(database, QStringLiteral("1005")) {}
    ZNodeId GetNodeId() const override { return niExport; }
    void PrepareExplorerMenu(ZExplorerMenu &menu) override;
    void UpdateExplorerNodes() override { RebuildExplorerNodes(); }
    // The definition is edited together with its entries.
    bool LockForEdit() override;
    // Its entries go with it.
    void DeleteRecord() override;

    // A copy of the entry is inserted, unless it is a picture entry whose picture the definition
    // holds already.
    void AddEntry(const ZDataRecord &entry);
    // False when the definition takes no pictures or holds this one; else a picture entry at the
    // position after the last.
    bool AddPicture(const QString &pictureKey) override;
    bool TryLockForPictures() override;
    // The picture's entries go and the rest are numbered 1, 2, 3, ... in their order, in one
    // transaction.
    void RemovePicture(const QString &pictureKey) override;
    // Every entry, one row at a time, in one transaction.
    void DeleteEntries();

private:
    int NextPosition();
};

void RegisterExportDefEntities();
