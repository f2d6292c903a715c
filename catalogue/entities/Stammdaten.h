#pragma once
// The master data pictures and films refer to: film kinds and types, species and animals, object
// kinds and objects, quality levels, topic groups and topics, hardware types and hardware. Each
// shows itself in the explorer and, when deleted, first clears or removes what refers to it,
// inside the caller's transaction.
#include "entities/Entry.h"

#include <QSet>
#include <QString>
#include <cstdint>
#include <memory>

class ZFilmArt : public ZEntry
{
public:
    static constexpr uint32_t FieldRahmbar = 101;

    explicit ZFilmArt(ZRecordContext *database) : ZEntry(database, QStringLiteral("0101")) {}
    ZNodeId GetNodeId() const override { return niFilmKind; }
    void DeleteRecord() override;
};

class ZFilmTyp : public ZEntry
{
public:
    static constexpr uint32_t FieldHersteller = 101;
    static constexpr uint32_t FieldFilmArt = 102;
    static constexpr uint32_t FieldIso = 103;
    static constexpr uint32_t FieldFotos = 104;

    explicit ZFilmTyp(ZRecordContext *database);
    ZNodeId GetNodeId() const override { return niFilmType; }
    // Its films lose their type (and with it their capacity), its baths and processes go with
    // their own rules, and it stops being the default film type.
    void DeleteRecord() override;

private:
    void FotosChanged();
};

class ZGattung : public ZEntry
{
public:
    explicit ZGattung(ZRecordContext *database) : ZEntry(database, QStringLiteral("0201")) {}
    ZNodeId GetNodeId() const override { return niSpecies; }
    void PrepareExplorerMenu(ZExplorerMenu &menu) override;
    void DeleteRecord() override;
};

class ZTier : public ZEntry
{
public:
    static constexpr uint32_t FieldGattung = 101;
    static constexpr uint32_t FieldBesitzer = 102;

    explicit ZTier(ZRecordContext *database) : ZEntry(database, QStringLiteral("0200")) {}
    ZNodeId GetNodeId() const override { return niAnimal; }
    void UpdateExplorerNodes() override { RebuildExplorerNodes(); }
    void DeleteRecord() override;
};

class ZObjektArt : public ZEntry
{
public:
    explicit ZObjektArt(ZRecordContext *database) : ZEntry(database, QStringLiteral("0301")) {}
    ZNodeId GetNodeId() const override { return niObjectKind; }
    void PrepareExplorerMenu(ZExplorerMenu &menu) override;
    void DeleteRecord() override;
};

class ZObjekt : public ZEntry
{
public:
    static constexpr uint32_t FieldObjektArt = 101;
    static constexpr uint32_t FieldBesitzer = 102;

    explicit ZObjekt(ZRecordContext *database) : ZEntry(database, QStringLiteral("0300")) {}
    ZNodeId GetNodeId() const override { return niObject; }
    void UpdateExplorerNodes() override { RebuildExplorerNodes(); }
    void DeleteRecord() override;
};

class ZQualitaet : public ZEntry
{
public:
    static constexpr uint32_t FieldStufe = 101;
    static constexpr uint32_t FieldThumbColor = 102;
    // Light grey.
    static constexpr int64_t DefaultThumbColor = 12632256;

    explicit ZQualitaet(ZRecordContext *database);
    ~ZQualitaet() override;
    // "(05) Gut".
    QString GetDisplayText() const override;
    ZNodeId GetNodeId() const override { return niQuality; }
    // thumbcolor when set, else a field of the record's own, never stored, holding the default.
    ZField *GetThumbColor() const;
    void DeleteRecord() override;

private:
    std::unique_ptr<ZField> FDefaultThumbColor;
};

class ZThemenGruppe : public ZEntry
{
public:
    static constexpr uint32_t FieldThemenGruppe = 101;
    static constexpr uint32_t FieldBeschreibung = 102;

    explicit ZThemenGruppe(ZRecordContext *database) : ZEntry(database, QStringLiteral("1003")) {}
    ZNodeId GetNodeId() const override { return niTopicGroup; }
    void UpdateExplorerNodes() override { RebuildExplorerNodes(); }
    void PrepareExplorerMenu(ZExplorerMenu &menu) override;
    // " / A / B / C" for group C under B under the root group A.
    void GetPath(QString &text) const;
    // Whether the group is this one or lies below it (through the stored parents); a parent chain
    // that runs in a circle ends where it comes back.
    bool IsSelfOrAncestorOf(const QString &groupKey) const;
    // A group below itself is refused (EDatabaseError with the reason), so the stored parents
    // stay a tree.
    void InsertRecord() override;
    void UpdateRecord() override;
    // The whole subtree goes: each sub group with these rules, then the group's topics with theirs.
    void DeleteRecord() override;

private:
    void CheckParent() const;
    void DeleteSubtree(QSet<QString> &deleting);
};

class ZThema : public ZEntry
{
public:
    static constexpr uint32_t FieldThemenGruppe = 101;
    static constexpr uint32_t FieldIptcCode = 102;
    static constexpr uint32_t FieldBeschreibung = 103;

    explicit ZThema(ZRecordContext *database) : ZEntry(database, QStringLiteral("1001")) {}
    ZNodeId GetNodeId() const override { return niTopic; }
    void UpdateExplorerNodes() override { RebuildExplorerNodes(); }
    // The group's path + " / " + caption; " / " + caption without group.
    void GetPath(QString &text) const;
    void DeleteRecord() override;
};

class ZHardwareTyp : public ZEntry
{
public:
    static constexpr uint32_t FieldPredefinedTyp = 102;
    static constexpr int TypeCamera = 1;
    static constexpr int TypeLens = 3;
    static constexpr int TypePhotoPaper = 4;

    explicit ZHardwareTyp(ZRecordContext *database) : ZEntry(database, QStringLiteral("0401")) {}
    ZNodeId GetNodeId() const override { return niHardwareType; }
    void PrepareExplorerMenu(ZExplorerMenu &menu) override;
    bool IsCamera() const;
    bool IsLens() const;
    bool IsPhotoPaper() const;
};

class ZHardware : public ZEntry
{
public:
    static constexpr uint32_t FieldBesitzer = 101;
    static constexpr uint32_t FieldHardwareTyp = 103;
    static constexpr uint32_t FieldHersteller = 104;
    static constexpr uint32_t FieldGekauft = 106;
    static constexpr uint32_t FieldExifMake = 304;
    static constexpr uint32_t FieldExifModel = 305;

    explicit ZHardware(ZRecordContext *database) : ZEntry(database, QStringLiteral("0400")) {}
    ZNodeId GetNodeId() const override { return niHardware; }
    // The predefined type of its hardware type; 0 without type.
    int PredefinedType() const;
    // Films and pictures lose it as camera or lens (each saved), its picture links go, and the
    // baths and processes that use it as photo paper go with their own rules.
    void DeleteRecord() override;
};

// Makes the classes above known by class name to the registry's table set-up.
void RegisterStammdatenEntities();
