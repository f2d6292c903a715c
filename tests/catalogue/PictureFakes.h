#pragma once
// A record context whose tables answer key lookups and references from rows the test puts in,
// so picture, film and volume entities find their films, volumes and referenced captions without
// a database.
#include "RecordFakes.h"

#include "entities/Bild.h"
#include "entities/Film.h"
#include "entities/Volume.h"
#include "records/ColumnTable.h"
#include "records/TableRegistry.h"
#include "records/Tables.h"

#include <functional>
#include <map>
#include <memory>

class ZRowsTable : public ZTable
{
public:
    ZRowsTable(ZRecordContext *database, ZEntityFactory factory, const QString &name)
        : ZTable(database, std::move(factory), name)
    {
    }

    std::map<QString, std::unique_ptr<ZDataRecord>> Rows;
    int Lookups = 0;

    std::unique_ptr<ZDataRecord> FindByUkey(const QString &ukey) override
    {
        ++Lookups;
        const auto it = Rows.find(ukey);
        if (it == Rows.end())
            return nullptr;
        std::unique_ptr<ZDataRecord> copy = CreateRecord();
        copy->CopyFieldTexts(*it->second);
        copy->SetModified(false);
        return copy;
    }
    std::unique_ptr<ZFieldOwner> FindReferencedRecord(const QString &key) override { return FindByUkey(key); }
};

class ZPictureContext : public ZFakeRecordContext
{
public:
    ZPictureContext() { RegisterPictureEntities(); }

    ZRowsTable &Table(int index)
    {
        auto it = FTables.find(index);
        if (it == FTables.end()) {
            const ZTableDecl *decl = TableDeclOf(index);
            const ZEntryClass entityClass = FindEntityClass(QString::fromLatin1(decl->entityClass));
            const QString code = QString::fromLatin1(decl->typeCode);
            ZEntityFactory factory = [entityClass, code](ZRecordContext *database) -> std::unique_ptr<ZDataRecord> {
                if (entityClass)
                    return entityClass(database);
                return std::make_unique<ZTableEntry>(database, code);
            };
            it = FTables.emplace(index, std::make_unique<ZRowsTable>(this, factory, QString::fromLatin1(decl->name))).first;
        }
        return *it->second;
    }

    // A row of the table with the key, filled by the callback; the stored row is returned.
    ZDataRecord &Add(int index, const QString &key, const std::function<void(ZDataRecord &)> &fill = {})
    {
        std::unique_ptr<ZDataRecord> row = Table(index).CreateRecord();
        row->FieldByID(FieldIdUkey)->LoadStorageText(key);
        if (fill)
            fill(*row);
        ZDataRecord &stored = *row;
        Table(index).Rows[key] = std::move(row);
        return stored;
    }

    ZTable *GetTable(int index) override { return TableDeclOf(index) ? &Table(index) : nullptr; }
    ZRecordSource *ReferenceSource(int index) override { return GetTable(index); }

private:
    std::map<int, std::unique_ptr<ZRowsTable>> FTables;
};

// Sets a field from storage text: no change events, no lookups.
inline void Store(ZDataRecord &record, uint32_t id, const QString &text)
{
    ZField *field = record.FieldByID(id);
    ASSERT_NE(field, nullptr) << id;
    field->LoadStorageText(text);
}
