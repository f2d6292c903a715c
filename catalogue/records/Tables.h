#pragma once
// Tables of the catalogue: ZTable describes one of the 72 registry tables (its name, the entity
// class of its rows, its index definitions) and writes its create-table and create-index
// statements for any dialect; ZResultSet is the list of records a select returns, with a
// cursor. The table statements that read and delete rows run on the database's backend and
// come with it.
#include "fields/Fields.h"

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class ZDataRecord;
class ZRecordContext;
class ZResultSet;

// The entity class of a table: makes a new, empty record of the class for the database. Both
// class references of the records (ZRecordClass) and of the entities (ZEntryClass) convert to it.
using ZEntityFactory = std::function<std::unique_ptr<ZDataRecord>(ZRecordContext *database)>;

class ZIndexDef
{
public:
    ZIndexDef(const QString &indexName, const QString &column, const QString &table, bool unique = false);

    const QString &IndexName() const { return FIndexName; }
    const QString &TableName() const { return FTableName; }
    const QString &ColumnName() const { return FColumnName; }
    bool Unique() const { return FUnique; }

    // "create unique index ..." or, with two blanks, "create  index ...". Names are quoted as
    // the dialect's statements need them (backquotes on MySQL, brackets on MS SQL Server); the
    // prefix goes before the index and the table name. A dialect outside 0 to 3 is an
    // internal error.
    QString CreateSql(uint8_t dialect, const QString &tablePrefix) const;

private:
    QString FIndexName;
    QString FTableName;
    QString FColumnName;
    bool FUnique;
};

class ZTable : public ZRecordSource
{
public:
    // The name is trimmed and lower-cased.
    ZTable(ZRecordContext *database, ZEntityFactory entityClass, const QString &name);
    ~ZTable() override;
    ZTable(const ZTable &) = delete;
    ZTable &operator=(const ZTable &) = delete;

    const QString &Name() const { return FName; }
    ZRecordContext *DataBase() const { return FDataBase; }
    // A new record of the table's entity class.
    std::unique_ptr<ZDataRecord> CreateRecord() const;

    // Index "idx_" + table name + "_" + column, non-unique respectively unique.
    void AddIndex(const QString &column);
    void AddUniqueIndex(const QString &column);
    const std::vector<std::unique_ptr<ZIndexDef>> &IndexDefs() const { return FIndexDefs; }

    // Append the statement's lines and return the characters appended (line ends not counted;
    // the dump export splits its files by it). A dialect outside 0 to 3 is an internal error.
    //   create table <prefix+name> (
    //     <column definition>,            one per field of a fresh record, in field order
    //     primary key (ukey)
    //   ) [engine=innodb default charset=utf8mb4 on MySQL][;]
    int CreateTableSql(uint8_t dialect, QStringList &lines, const QString &tablePrefix, bool withSemicolon) const;
    // One line per index definition, in declared order.
    int CreateIndexSql(uint8_t dialect, QStringList &lines, const QString &tablePrefix, bool withSemicolon) const;

    // ---- statements on the database's backend ----
    // Every select, count and delete shows activity, pings MySQL, is timed and writes one trace
    // line under the table's name. Conditions are SQL fragments of the program's own making;
    // values reach them only bound to their "?". A whole select is never passed as a condition.

    // The row of the key as a new record of the table's class, owned by the caller; none for an
    // empty key (no statement) and unless exactly one row has the key.
    virtual std::unique_ptr<ZDataRecord> FindByUkey(const QString &ukey);
    int CountAll();
    int CountWhere(const QString &condition, const QVariantList &values = {});
    // The database's row limit of the next select is put into this statement and then reset.
    std::unique_ptr<ZResultSet> SelectAll(bool ownsRecords);
    std::unique_ptr<ZResultSet> SelectWhere(const QString &condition, bool ownsRecords,
                                            const QVariantList &values = {});
    // Deletes the matching rows one by one by key; nothing cascades. The number deleted.
    int DeleteWhere(const QString &condition, const QVariantList &values = {});
    void DeleteAll();
    // False for an empty column name, without a statement.
    bool ValueExists(const QString &column, const QString &value);
    // 1 to 72; 0 for a name the registry does not know.
    int RegistryIndex() const { return FRegistryIndex; }
    // "select * from <name>" in the dialect's quoting.
    QString SelectAllText(uint8_t dialect) const;

    // ZRecordSource: the row of the key as a new record of the table's class, none for an
    // empty key (no statement is run) and unless exactly one row has the key.
    std::unique_ptr<ZFieldOwner> FindReferencedRecord(const QString &key) override;
    // A plain record of the database with the key "-".
    std::unique_ptr<ZFieldOwner> NewPlaceholderRecord() override;

    // ---- the in-memory table of an old catalogue file ----
    // Made once, from the fields of a fresh record; it lives while an old file is read and
    // converted (ZDataBase::Close frees it).
    void CreateMemTable();
    void ClearMemTable();
    class ZMemTable *MemTable() const { return FMemTable.get(); }
    // Reads the table stream the input stands on (and leaves it behind it) into the in-memory
    // table: columns by name, rows of the deleted status dropped, null texts filled. The gauge
    // runs 0 to 100 while reading, 100 to 200 while copying. The rows of userdata are
    // registered as user-column definitions.
    void LoadBinary(class ZStreamInput &stream, class QProgressBar *gauge);
    void LoadProgress(int percent);
    // Reads the "item" elements of the table's element, where the reader stands, up to its end
    // element; both gauges of the form step per item. exifdata rows get a fresh key unless the
    // item carries one; userdata rows are registered as user-column definitions.
    void LoadXml(class ZXmlStreamReader &reader, class TDlgLoadDataProgress *form);

private:
    struct ZMemTableDeleter
    {
        void operator()(class ZMemTable *table) const;
    };
    void RegisterUserData(int firstRow);
    std::unique_ptr<class ZMemTable, ZMemTableDeleter> FMemTable;
    class QProgressBar *FLoadGauge = nullptr;
    int FLoadOffset = 0;

private:
    void AddIndexDef(const QString &column, bool unique);

    std::vector<std::unique_ptr<ZIndexDef>> FIndexDefs;
    ZEntityFactory FEntityClass;
    QString FName;
    ZRecordContext *FDataBase;
    int FRegistryIndex; // 1 to 72; 0 for a name the registry does not know
};

// The records of one select with a cursor. Records are added in the order the backend returned
// them. A set that owns its records frees them with itself; otherwise whoever reads a record
// takes it over.
class ZResultSet
{
public:
    explicit ZResultSet(bool ownsRecords);
    ~ZResultSet();
    ZResultSet(const ZResultSet &) = delete;
    ZResultSet &operator=(const ZResultSet &) = delete;

    bool OwnsRecords() const { return FOwnsRecords; }
    void Add(std::unique_ptr<ZDataRecord> record);
    int Count() const { return static_cast<int>(FRecords.size()); }

    // Cursor before the first record.
    void Reset() { FCursor = -1; }
    // False when empty; else the cursor goes to the first record.
    bool First();
    // False when empty or on the last record (the cursor stays); else the cursor moves on.
    // Read a set as: while Next() is true, use Current().
    bool Next();
    // Count = cursor + 1; so also true for an empty set.
    bool IsLast() const;
    // None before the first record.
    ZDataRecord *Current() const;
    // AsString of that field of the current record; empty before the first record and when the
    // record has no such field.
    QString GetFieldText(uint32_t fieldId) const;

private:
    std::vector<std::unique_ptr<ZDataRecord>> FRecords;
    int FCursor = -1;
    bool FOwnsRecords;
};

// The row limit put into a whole select that starts with "select " (any letter case, blanks
// before it allowed): Firebird " first N " right after that word, MySQL " limit N" at the end;
// the ODBC dialects cap the rows read instead and get the text unchanged, as does a limit of 0.
// A text that does not start so is an internal error: the limit is never searched for inside
// an arbitrary statement.
QString ApplyRowLimit(uint8_t dialect, const QString &select, int limit);

// A text column as compared where every dialect must find the same rows: by the characters'
// code points, letter case and accents counted, as Firebird's UTF8 compares. MySQL's and SQL
// Server's default collations fold case and accents, so the column gets a binary collation
// there; the others compare so already.
QString ExactTextColumn(uint8_t dialect, const QString &column);

// A search for a text anywhere in a column, its own "%" and "_" taken as themselves: the
// condition "<column> like ? escape '!'" (LikeAnywhereCondition) bound to LikeAnywhere(text).
// "!" escapes as written in every dialect; MySQL's default, the backslash, is a plain character
// on Firebird.
QString LikeAnywhere(const QString &text);
QString LikeAnywhereCondition(const QString &column);
