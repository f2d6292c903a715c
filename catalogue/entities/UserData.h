#pragma once
// User data rows define the user-defined columns that the entities of a type carry ("user" +
// number, the number as field id); user queries are saved picture selects shown in the explorer.
#include "entities/Entry.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

class ZUserData : public ZEntry
{
public:
    static constexpr uint32_t FieldNummer = 101;
    static constexpr uint32_t FieldObjekt = 102;
    static constexpr uint32_t FieldDataTyp = 103;
    static constexpr uint32_t FieldGroesse = 104;
    static constexpr uint32_t FieldDezimal = 105;
    static constexpr uint32_t FieldMinValue = 106;
    static constexpr uint32_t FieldMaxValue = 107;
    static constexpr uint32_t FieldEinheit = 108;
    static constexpr uint32_t FieldExifCode = 109;
    // The first field number; the user's own numbers count from 1 above it.
    static constexpr int NumberBase = 900;

    explicit ZUserData(ZRecordContext *database) : ZEntry(database, QStringLiteral("8888")) {}
    // "(03) Blende" for number 903.
    QString GetDisplayText() const override;
    ZNodeId GetNodeId() const override { return niUserdata; }
    // The row, then the definition, so records made afterwards carry the field.
    void InsertRecord() override;
    // The row goes; once the caller's transaction has committed, the column leaves the entity's
    // table (when it is there) and the definition the database object.
    void DeleteRecord() override;
};

class ZUserQuery : public ZEntry
{
public:
    static constexpr uint32_t FieldSqlQuery = 101;

    explicit ZUserQuery(ZRecordContext *database) : ZEntry(database, QStringLiteral("0011")) {}
    ZNodeId GetNodeId() const override { return niUserQuery; }

    // The stored text as one select statement (a closing ";" dropped); empty when it is anything
    // else: no other statement, no second one behind it.
    static QString SingleSelect(const QString &text);
    // The pictures of the stored select, each handed to onPicture until it returns false; the
    // rows read. The select runs in a transaction of its own, read-only where the server has
    // such, that is rolled back afterwards. Anything but a single select is refused with
    // EDatabaseError, as is a run while the caller holds a transaction.
    int64_t QueryPictures(const std::function<bool(std::unique_ptr<ZDataRecord> picture)> &onPicture);
};

void RegisterUserDataEntities();
