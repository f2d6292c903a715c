// The helpers the entity families share.
#include "entities/EntrySupport.h"

#include "MessageBoxes.h"
#include "ObjectTypes.h"
#include "database/DataBase.h"
#include "records/ColumnTable.h"

namespace entrysupport {

bool IsKey(const QString &key)
{
    return !key.isEmpty() && key != kNoKey;
}

QString CaptionOf(const ZFieldOwner *record)
{
    const ZField *caption = record ? record->GetFields().FieldByID(FieldIdCaption) : nullptr;
    return caption ? caption->AsString() : QString();
}

QString ReferenceKey(const ZDataRecord &record, uint32_t field)
{
    const ZField *reference = record.FieldByID(field);
    const QString key = reference ? reference->AsString() : QString();
    // A missing field, an empty text and "-" all come out as the empty text, so callers need only
    // isEmpty. PlacePicture relies on this to recognise a picture in no tray.
    return IsKey(key) ? key : QString();
}

void ForEachRow(ZRecordContext *database, int table, const QString &condition, const QVariantList &values,
                const std::function<void(ZDataRecord &)> &action)
{
    // A missing database or table means no rows and passes quietly, whereas NewRow treats it as an
    // internal error.
    ZTable *rows = database ? database->GetTable(table) : nullptr;
    if (!rows)
        return;
    const std::unique_ptr<ZResultSet> result = rows->SelectWhere(condition, true, values);
    while (result->Next())
        action(*result->Current());
}

void DeleteEach(ZRecordContext *database, int table, const QString &condition, const QVariantList &values)
{
    ForEachRow(database, table, condition, values, [](ZDataRecord &row) { row.DeleteRecord(); });
}

void DeleteAttributeGroupsOf(ZRecordContext *database, const QString &objectKey)
{
    constexpr int tAttrobjgroups = 69;
    DeleteEach(database, tAttrobjgroups, QStringLiteral("objekt = ?"), {objectKey});
}

void InsertCopyOf(ZRecordContext *database, int table, const ZDataRecord &row,
                  const std::function<void(ZDataRecord &)> &fill)
{
    std::unique_ptr<ZDataRecord> copy = NewRow(database, table);
    // The new key is set aside because CopyFieldTexts overwrites it with the source row's key;
    // without putting it back, the insert would repeat an existing key. fill runs after that, so
    // its changes win over the copied values.
    const QString key = copy->Ukey();
    copy->CopyFieldTexts(row);
    copy->FieldByID(FieldIdUkey)->SetAsString(key);
    fill(*copy);
    copy->InsertRecord();
}

std::unique_ptr<ZDataRecord> NewRow(ZRecordContext *database, int table)
{
    ZTable *rows = database ? database->GetTable(table) : nullptr;
    if (!rows)
        ShowInternalError("4C1E9B7A2D5F4803B6E1A9C4D7F0B352");
    std::unique_ptr<ZDataRecord> row = rows->CreateRecord();
    row->FieldByID(FieldIdUkey)->SetAsString(NewRecordKey());
    return row;
}

QStringList SelectColumn(ZRecordContext *database, const QString &traceName, const QString &select,
                         const QVariantList &values)
{
    QStringList texts;
    if (!database)
        return texts;
    database->RunSelect(traceName, {select, values}, [&texts](const ZDataRow &row) {
        // A null column still adds an empty text, so the list keeps one entry per row handed over.
        // Blanks around a value are cut off.
        texts.append(row.ColumnText(0).value_or(QString()).trimmed());
        return true;
    });
    return texts;
}

ZDataBase &DataBaseOf(const ZDataRecord &record, const char *id)
{
    // A record knows only the general context, while transactions need the full database, hence
    // the cast. The id comes from the caller, so the error points to the place that asked.
    auto *database = dynamic_cast<ZDataBase *>(record.DataBase());
    if (!database)
        ShowInternalError(id);
    return *database;
}

ZWriteLevel::ZWriteLevel(ZDataBase &database) : FDataBase(database)
{
    // If this throws, the object was never constructed and its destructor does not run, so nothing
    // is rolled back that was not begun.
    FDataBase.BeginTransaction();
}

ZWriteLevel::~ZWriteLevel()
{
    if (!FOpen)
        return;
    // A destructor must not let an exception out, least of all while another one is unwinding the
    // stack: the program would be terminated.
    try {
        FDataBase.RollbackTransaction();
    } catch (...) {
        // The error that brought us here is the one the caller hears about.
    }
}

void ZWriteLevel::Commit()
{
    // Cleared before the commit, so the destructor does not roll back after it, even when the
    // commit throws.
    FOpen = false;
    FDataBase.CommitTransaction();
}

} // namespace entrysupport
