#pragma once
// The record-locked wrappers for catalogue records: a record locks its row for editing, and its
// row with the rows that refer to it for deleting; a refused lock shows the record-locked box
// with the record's kind and designation.
#include "DlgDatensatzGesperrt.h"
#include "records/Records.h"

class ZRecordLock : public ZLockable
{
public:
    explicit ZRecordLock(ZDataRecord &record) : FRecord(record) {}
    ZLockResult LockRowForEdit() override { return {FRecord.LockForEdit(), {}}; }
    ZLockResult LockRowForDelete() override { return {FRecord.LockWithReferences(), {}}; }
    QString LockTypeCode() const override { return FRecord.GetTypeCode(); }
    QString LockCaption() const override;

private:
    ZDataRecord &FRecord;
};

bool TryLockForEdit(ZDataRecord &record);
bool TryLockForDelete(ZDataRecord &record);
