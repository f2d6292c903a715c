// A record as the record-locked box sees it: its row locks and its designation.
#include "records/RecordLock.h"

#include "records/ColumnTable.h"

QString ZRecordLock::LockCaption() const
{
    const ZField *caption = FRecord.FieldByID(FieldIdCaption);
    return caption ? caption->AsString() : QString();
}

bool TryLockForEdit(ZDataRecord &record)
{
    ZRecordLock lock(record);
    return TryLockForEdit(static_cast<ZLockable &>(lock));
}

bool TryLockForDelete(ZDataRecord &record)
{
    ZRecordLock lock(record);
    return TryLockForDelete(static_cast<ZLockable &>(lock));
}
