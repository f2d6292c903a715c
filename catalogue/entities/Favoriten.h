#pragma once
// Favourites, named collections of pictures with one membership row per picture, and the old
// settings record of older catalogues, read once when the per-database settings are loaded.
#include "entities/Bild.h"
#include "entities/Entry.h"

#include <QString>
#include <cstdint>

class ZFavorit : public ZEntry, public ZPictureCollector
{
public:
    explicit ZFavorit(ZRecordContext *database) : ZEntry(database, QStringLiteral("1004")) {}
    ZNodeId GetNodeId() const override { return niFavorit; }

    // False when the picture is a member already; else its row is inserted.
    bool AddPicture(const QString &pictureKey) override;
    void RemovePicture(const QString &pictureKey);
    bool TryLockForPictures() override;
    // Its memberships go, its pictures stay.
    void DeleteRecord() override;
};

class ZFavoritenBilder : public ZEntry
{
public:
    static constexpr uint32_t FieldFavorit = 101;
    static constexpr uint32_t FieldBild = 102;

    explicit ZFavoritenBilder(ZRecordContext *database) : ZEntry(database, QStringLiteral("1008")) {}
};

class ZConfig : public ZEntry
{
public:
    static constexpr uint32_t FieldBool1 = 131;
    static constexpr uint32_t FieldMandatory1 = 133;

    explicit ZConfig(ZRecordContext *database) : ZEntry(database, QStringLiteral("9999")) {}
    // Whether the character at the 1-based position is "1"; false beyond the text's end.
    bool GetBool1Flag(int position) const;
    bool GetMandatory1Flag(int position) const;
};

void RegisterFavoritenEntities();
