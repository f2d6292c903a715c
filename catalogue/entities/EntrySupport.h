#pragma once
// Small helpers the entity families share in their .cpp files: empty references, the rows of a
// condition handed over one by one, new rows, and a write level that rolls back unless committed.
#include "records/Records.h"
#include "records/Tables.h"

#include <QString>
#include <QVariantList>
#include <functional>
#include <memory>

class ZDataBase;

namespace entrysupport {

// A key that names a row: not empty and not "-".
bool IsKey(const QString &key);
// The record's caption; empty for none.
QString CaptionOf(const ZFieldOwner *record);
// The reference's key; the empty text for none.
QString ReferenceKey(const ZDataRecord &record, uint32_t field);

// Each row of the table that satisfies the condition, as a record of its class, handed over in
// turn; the rows are read first, so the action may change or delete them.
void ForEachRow(ZRecordContext *database, int table, const QString &condition, const QVariantList &values,
                const std::function<void(ZDataRecord &)> &action);
// Each row through its own DeleteRecord, so its rules run.
void DeleteEach(ZRecordContext *database, int table, const QString &condition, const QVariantList &values);
// The attribute groups an object uses, each with the values stored in it: for rows that go by a
// plain statement instead of their own DeleteRecord.
void DeleteAttributeGroupsOf(ZRecordContext *database, const QString &objectKey);
// A new record of the table with a new key, not inserted yet.
std::unique_ptr<ZDataRecord> NewRow(ZRecordContext *database, int table);
// A new row of the table as a copy of the row, with a new key and what fill changes, inserted.
void InsertCopyOf(ZRecordContext *database, int table, const ZDataRecord &row,
                  const std::function<void(ZDataRecord &)> &fill);
// The first column of every row of the select, in the order read.
QStringList SelectColumn(ZRecordContext *database, const QString &traceName, const QString &select,
                         const QVariantList &values = {});

// The database the record belongs to; a record without one is an internal error.
ZDataBase &DataBaseOf(const ZDataRecord &record, const char *id);

// A transaction level for a save of several statements: Commit ends it, leaving it any other way
// (an error) rolls the whole transaction back.
class ZWriteLevel
{
public:
    explicit ZWriteLevel(ZDataBase &database);
    ~ZWriteLevel();
    ZWriteLevel(const ZWriteLevel &) = delete;
    ZWriteLevel &operator=(const ZWriteLevel &) = delete;
    void Commit();

private:
    ZDataBase &FDataBase;
    bool FOpen = true;
};

} // namespace entrysupport
