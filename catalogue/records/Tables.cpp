// Tables: index definitions, the create statements per dialect, reference look-ups, result sets.
#include "MessageBoxes.h"
#include "records/ColumnTable.h"
#include "records/Records.h"
#include "records/TableRegistry.h"
#include "records/Tables.h"

namespace {

void CheckDialect(uint8_t dialect, const char *id)
{
    // The parameter is unsigned and sqlOracle is the highest dialect number, so this one
    // comparison covers the whole valid range 0 to 3.
    if (dialect > sqlOracle)
        ShowInternalError(id);
}

int AppendLine(QStringList &lines, const QString &line)
{
    lines.append(line);
    // QString counts UTF-16 units, so the sums built from this are text lengths, not the byte size
    // of a UTF-8 file.
    return static_cast<int>(line.size());
}

// MariaDB refuses the old "type=innodb"; the character set makes every text column UTF-8.
QString TableOptions(uint8_t dialect)
{
    return dialect == sqlMySql ? QStringLiteral("engine=innodb default charset=utf8mb4") : QString();
}

} // namespace

// ---- ZIndexDef ----

ZIndexDef::ZIndexDef(const QString &indexName, const QString &column, const QString &table, bool unique)
    : FIndexName(indexName), FTableName(table), FColumnName(column), FUnique(unique)
{
}

QString ZIndexDef::CreateSql(uint8_t dialect, const QString &tablePrefix) const
{
    CheckDialect(dialect, "CCF5D207709F475EAF7788D7E7C57003");
    return QStringLiteral("create ") + (FUnique ? QStringLiteral("unique") : QString()) + QStringLiteral(" index ")
           + ZField::QuoteIdentifier(dialect, tablePrefix + FIndexName) + QStringLiteral(" on ")
           + ZField::QuoteIdentifier(dialect, tablePrefix + FTableName) + QStringLiteral(" (")
           + ZField::QuoteIdentifier(dialect, FColumnName) + QLatin1Char(')');
}

// ---- ZTable ----

ZTable::ZTable(ZRecordContext *database, ZEntityFactory entityClass, const QString &name)
    : FEntityClass(std::move(entityClass)), FName(name.trimmed().toLower()), FDataBase(database)
{
    // The look-up is case-sensitive and the registry names are lower case, so it must use the
    // normalised FName, not the name passed in: " Film " is looked up as "film". An unknown name
    // is no error here; index 0 makes FindReferencedRecord return none.
    const ZTableDecl *decl = TableDeclByName(FName);
    FRegistryIndex = decl ? decl->index : 0;
}

ZTable::~ZTable() = default;

std::unique_ptr<ZDataRecord> ZTable::CreateRecord() const
{
    if (!FEntityClass)
        ShowInternalError("A75D766817E14281901FD4AAC51CB8F5");
    return FEntityClass(FDataBase);
}

void ZTable::AddIndexDef(const QString &column, bool unique)
{
    // The name is stored without a table prefix, which CreateSql puts in front later: column
    // "name" of table "film" gives "idx_film_name", and prefix "a_" turns that into
    // "a_idx_film_name". Repeated columns are not filtered out, so declare each one once.
    const QString indexName = QStringLiteral("idx_") + FName + QLatin1Char('_') + column;
    FIndexDefs.push_back(std::make_unique<ZIndexDef>(indexName, column, FName, unique));
}

void ZTable::AddIndex(const QString &column)
{
    AddIndexDef(column, false);
}

void ZTable::AddUniqueIndex(const QString &column)
{
    AddIndexDef(column, true);
}

int ZTable::CreateTableSql(uint8_t dialect, QStringList &lines, const QString &tablePrefix, bool withSemicolon) const
{
    CheckDialect(dialect, "C15737CD2AFB439BB0C349DFB85C56C8");
    // A fresh record knows the table's fields, its user-defined columns included.
    const std::unique_ptr<ZDataRecord> record = CreateRecord();
    int added = AppendLine(lines, QStringLiteral("create table ") + ZField::QuoteIdentifier(dialect, tablePrefix + FName)
                                      + QStringLiteral(" ("));
    // Each field line can end in a comma, the last one too, because the primary key line follows.
    // That line names ukey, so the record's fields must include it.
    for (const auto &field : record->GetFields())
        added += AppendLine(lines, QStringLiteral("  ") + field->GetColumnDdl(dialect) + QLatin1Char(','));
    added += AppendLine(lines, QStringLiteral("  primary key (") + ZField::QuoteIdentifier(dialect, QStringLiteral("ukey"))
                                   + QLatin1Char(')'));
    // For MySQL with a semicolon this line adds 2 + 37 + 1 = 40 characters; for another dialect
    // without one it is just ") " and adds 2.
    added += AppendLine(lines, QStringLiteral(") ") + TableOptions(dialect)
                                   + (withSemicolon ? QStringLiteral(";") : QString()));
    return added;
}

int ZTable::CreateIndexSql(uint8_t dialect, QStringList &lines, const QString &tablePrefix, bool withSemicolon) const
{
    CheckDialect(dialect, "D58FC64C2C434D6DA329C60EA471B06F");
    int added = 0;
    for (const auto &index : FIndexDefs)
        added += AppendLine(lines, index->CreateSql(dialect, tablePrefix) + (withSemicolon ? QStringLiteral(";") : QString()));
    return added;
}

std::unique_ptr<ZFieldOwner> ZTable::FindReferencedRecord(const QString &key)
{
    // The cached look-up goes by registry number, not by name, so a table the registry does not
    // know cannot resolve references, although FindByUkey still works for it.
    if (key.isEmpty() || !FDataBase || FRegistryIndex == 0)
        return nullptr;
    // The key is bound by the database's select; the primary key allows one row at most, and
    // anything else is not taken as the referenced record.
    std::vector<std::unique_ptr<ZDataRecord>> rows = FDataBase->CachedRowsByKey(FRegistryIndex, QStringLiteral("ukey"), key);
    if (rows.size() != 1)
        return nullptr;
    // front() is a reference into the vector, so the explicit move is needed to hand the record
    // over to the caller.
    return std::move(rows.front());
}

std::unique_ptr<ZFieldOwner> ZTable::NewPlaceholderRecord()
{
    // Built directly as a ZDataRecord, not through CreateRecord, so it works without an entity
    // class. It relies on the plain record having the ukey field.
    auto placeholder = std::make_unique<ZDataRecord>(FDataBase);
    placeholder->FieldByID(FieldIdUkey)->LoadStorageText(QStringLiteral("-"));
    return placeholder;
}

// ---- ZResultSet ----

ZResultSet::ZResultSet(bool ownsRecords) : FOwnsRecords(ownsRecords) {}

ZResultSet::~ZResultSet()
{
    // release() gives the pointer up without deleting the record, so in a set that does not own
    // its records each one must have been taken over by a reader, unread ones included. An owning
    // set leaves the freeing to the vector.
    if (!FOwnsRecords)
        for (auto &record : FRecords)
            (void)record.release(); // the readers hold them now
}

void ZResultSet::Add(std::unique_ptr<ZDataRecord> record)
{
    FRecords.push_back(std::move(record));
}

bool ZResultSet::First()
{
    // After First() the cursor already stands on record 0, so a "while Next()" loop started then
    // begins at record 1. Use Reset() before such a loop.
    if (FRecords.empty())
        return false;
    FCursor = 0;
    return true;
}

bool ZResultSet::Next()
{
    // With 3 records the cursor goes from -1 to 0, 1 and 2; there IsLast() compares 3 with 2 + 1
    // and the loop ends with the cursor still on the last record.
    if (FRecords.empty() || IsLast())
        return false;
    ++FCursor;
    return true;
}

bool ZResultSet::IsLast() const
{
    return Count() == FCursor + 1;
}

ZDataRecord *ZResultSet::Current() const
{
    // The negative test must come before the cast below, which would turn -1 into a huge index.
    if (FCursor < 0 || FCursor >= Count())
        return nullptr;
    return FRecords[static_cast<size_t>(FCursor)].get();
}

QString ZResultSet::GetFieldText(uint32_t fieldId) const
{
    const ZDataRecord *record = Current();
    // A missing record and a missing field both end as empty text, so the caller cannot tell them
    // from a field that is itself empty.
    const ZField *field = record ? record->FieldByID(fieldId) : nullptr;
    return field ? field->AsString() : QString();
}
