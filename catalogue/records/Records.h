#pragma once
// Records: one row of one catalogue table held as typed fields. A record writes its own insert,
// update and delete statements, runs them, stamps who created and changed it, copies itself,
// locks its row and the rows that refer to it on server databases, and writes itself as XML.
//
// A record sees its database only through ZRecordContext: the dialect, the statement executor,
// the reserved column spellings, the session's user, the loading and force-update switches and
// the few table services a record needs. ZDataBase implements it; tests use a fake that records
// the statements.
#include "fields/Fields.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

class ZDataRecord;
class ZDataRow;
class ZEntry;
class ZSpezialFields;
class ZTable;
struct ZTableDecl;

// An error of the backend while a statement ran (constraint, lost connection, lock time-out).
// It reaches the caller, which rolls its transaction back.
enum class ZDbErrorKind : uint8_t {
    Other,
    DuplicateKey,   // a unique index or the primary key refused the row
    LockConflict,   // another session holds the row
    ConnectionLost, // the server went away
};

class EDatabaseError : public std::runtime_error
{
public:
    explicit EDatabaseError(const QString &message, ZDbErrorKind kind = ZDbErrorKind::Other, int code = 0);
    ZDbErrorKind Kind() const { return FKind; }
    // The backend's own error number (Firebird's GDS code, MySQL's errno); 0 when none.
    int Code() const { return FCode; }

private:
    ZDbErrorKind FKind;
    int FCode;
};

// How a statement carries its values: bound ("?" in the text, the values beside it) for running
// it, or literal (the values written into the text in the dialect's literals) for the dump
// scripts and exports, which are read by other programs.
enum class ZSqlTextMode : uint8_t { Bound, Literal };

struct ZStatement
{
    QString Text;
    QVariantList Values; // bound mode: one per "?", in order; literal mode: empty
};

// The marks of a bound "in" list: "?,?,?" for three values.
inline QString BindMarks(qsizetype count)
{
    return QStringList(count, QStringLiteral("?")).join(QLatin1Char(','));
}

struct ZExecResult
{
    bool Ok = true;
    int64_t RowsAffected = 0;
    QString Error; // the backend's message when not Ok
    ZDbErrorKind Kind = ZDbErrorKind::Other;
    int Code = 0;
};

class ZStatementExecutor
{
public:
    virtual ~ZStatementExecutor() = default;
    // Runs the statement on the current backend inside the caller's transaction, binding the
    // values to its "?" in order. A MySQL connection is pinged first. The statement's trace
    // line names it by traceName (the table, as a rule).
    virtual ZExecResult Execute(const QString &traceName, const ZStatement &statement) = 0;
};

// One user-defined column of a table (a row of table userdata).
struct ZUserDataDef
{
    QString Key;
    int32_t DataType = 0; // 0 text, 1 number, 2 yes/no, 3 text (EXIF)
    int32_t Number = 0;   // the column "user" + number, field id = number
    int32_t Size = 0;
    int32_t Decimals = 0;
    bool operator==(const ZUserDataDef &) const = default;
};

// How the transaction a save ran in ended: until it commits, what the save wrote is not yet the
// row's. Shared by the database, which settles it, and the records that wrote in it.
enum class ZWriteOutcome : uint8_t { Open, Committed, RolledBack };
using ZWriteTicket = std::shared_ptr<ZWriteOutcome>;

// What a record needs of its database.
class ZRecordContext
{
public:
    virtual ~ZRecordContext() = default;

    // 0 Firebird, 1 MySQL, 2 MS SQL Server, 3 Oracle, 4 while an old XML catalogue is read.
    virtual uint8_t SqlDialect() const = 0;
    virtual ZStatementExecutor &Executor() = 0;
    virtual const ZSpezialFields &SpezialFields() const = 0;
    // The logged-in user's short sign; empty before any login.
    virtual QString UserShortSign() const = 0;
    // Set while a backend is opened and old catalogue files are read: inserts keep the stamps
    // the rows carry.
    virtual bool Loading() const = 0;
    // Set by the reorganisation: updates write every record, without stamping.
    virtual bool ForceUpdate() const = 0;
    // The time the stamps take.
    virtual QDateTime Now() const = 0;

    // False for a local database file, where nobody else can hold a row.
    virtual bool IsServer() const = 0;
    // Locks the rows of the table whose column holds the key for the rest of the caller's
    // transaction; true when locked or nothing matched. Never raises.
    virtual bool LockRows(int tableIndex, const QString &column, const QString &key) = 0;

    // The registry's table object of index 1 to 72.
    virtual ZTable *GetTable(int tableIndex) = 0;
    // The table a reference column points into.
    virtual ZRecordSource *ReferenceSource(int tableIndex) = 0;
    // The rows of the table whose column holds the key, as records of the table's class, owned
    // by the caller.
    virtual std::vector<std::unique_ptr<ZDataRecord>> SelectByKey(int tableIndex, const QString &column,
                                                                  const QString &key) = 0;
    // The same rows, read once per table, column and key while a read cache is open (a run that
    // only reads); without one, SelectByKey.
    virtual std::vector<std::unique_ptr<ZDataRecord>> CachedRowsByKey(int tableIndex, const QString &column,
                                                                      const QString &key)
    {
        return SelectByKey(tableIndex, column, key);
    }
    // Reads the rows of the table whose column holds one of the keys into the open read cache,
    // many keys to a statement; nothing without one.
    virtual void PrefetchRowsByKey(int tableIndex, const QString &column, const QStringList &keys)
    {
        (void)tableIndex;
        (void)column;
        (void)keys;
    }
    // The number of rows of the table that satisfy the condition (an SQL fragment of the
    // program's own making, with a value bound for each "?").
    virtual int CountWhere(int tableIndex, const QString &condition, const QVariantList &values = {}) = 0;

    // Runs one whole select on the current backend (activity shown, MySQL pinged, timed and
    // traced under the name) and hands each row to the callback until it returns false; the
    // number of rows handed over. Contexts without a backend raise the internal error.
    virtual int64_t RunSelect(const QString &traceName, const ZStatement &select,
                              const std::function<bool(const ZDataRow &)> &onRow);
    // A row was updated or deleted: a cached copy of it is stale.
    virtual void RecordWritten(const QString &key) { (void)key; }
    // The outcome of the open transaction; none outside one, where each statement commits by itself.
    virtual ZWriteTicket CurrentWriteTicket() { return nullptr; }
    // The row limit of the next select (0: none); taking it resets it, so it holds for one.
    virtual int TakeRowLimit() { return 0; }

    // The user-defined columns of the table of the type code, in the order they were defined.
    virtual QList<ZUserDataDef> UserDataDefs(const QString &typeCode) const = 0;
    // Whether nothing keeps the entity from being deleted.
    virtual bool CanDelete(ZEntry &entry) = 0;
};

// One row of a result as a record loads it.
class ZDataRow
{
public:
    virtual ~ZDataRow() = default;
    // The servers' result sets are read by column name; the in-memory tables of the old-file
    // loaders by position.
    virtual bool ByColumnName() const = 0;
    // The column's value as text, empty for a null column; none when the row has no such column.
    virtual std::optional<QString> ColumnText(const QString &name) const = 0;
    virtual std::optional<QString> ColumnText(int index) const = 0;
    // Loads the column at the position into the field (the row's typed values straight, the
    // rest as ColumnText); false when the row has no such column.
    virtual bool LoadColumn(int index, ZLoadTarget &target) const;
    // For a row read by name: the position of each field's column, in field order, -1 where the
    // row has no such column. The rows of one result share one map per record layout, so a
    // listing of thousands of records looks the names up once instead of once per row. None
    // where the row has no such map; then each column is asked for by name.
    virtual const std::vector<int> *ColumnPositions(const ZFieldList &fields) const
    {
        (void)fields;
        return nullptr;
    }
};

class ZDataRecord : public ZFieldOwner
{
public:
    // A plain record ("0012"): the placeholder of empty references.
    explicit ZDataRecord(ZRecordContext *database);
    ~ZDataRecord() override;
    ZDataRecord(const ZDataRecord &) = delete;
    ZDataRecord &operator=(const ZDataRecord &) = delete;

    // The four-digit object type code of the record's class. Fixed at construction: the table
    // and the entity's flags are chosen by it before a derived constructor runs.
    const QString &GetTypeCode() const { return FTypeCode; }

    ZFieldList &Fields() { return FFields; }
    const ZFieldList &GetFields() const override { return FFields; }
    bool Modified() const { return FModified; }
    // The registry table of the type code; none for a code without a table or without database.
    ZTable *Table() const { return FTable; }
    const ZTableDecl *TableDecl() const { return FTableDecl; }
    // The table's name; empty without a table.
    QString TableName() const;
    ZRecordContext *DataBase() const { return FDataBase; }
    // Filled by CopyFrom: the dialogs fill their controls from it although it has no key yet.
    bool IsCopy() const { return FIsCopy; }
    // The next UpdateRecord writes even when nothing changed.
    bool SaveAnyway() const { return FSaveAnyway; }
    void SetSaveAnyway(bool flag) { FSaveAnyway = flag; }
    // A record only read, row after row (an export), need not remember what each row held;
    // saved, such a record writes every field, as one that never came from a row does.
    void SetRemembersRows(bool flag) { FRemembersRows = flag; }
    // The record key (field 0).
    QString Ukey() const;

    void SetModified(bool flag) override;
    // Keeps what a field of a record read from its row held before its first change.
    void FieldChanging(ZField &field) override;
    ZField *MakeLayoutField(ZFieldList &list, const ZFieldLayoutEntry &entry) override;
    QString TranslateColumnName(uint8_t dialect, const QString &name) const override;
    void WriteXml(ZXmlNode element, bool expandReferences) override;

    // Add-field family: inserted at the id's place; none when the id is taken.
    ZField *AddField(std::unique_ptr<ZField> field);
    ZBooleanField *AddBooleanField(uint32_t id, ZColumnName column);
    ZDataRecordField *AddDataRecordField(uint32_t id, ZColumnName column, ZRecordSource *table);
    ZDateField *AddDateField(uint32_t id, ZColumnName column);
    ZDateTimeField *AddDateTimeField(uint32_t id, ZColumnName column);
    ZTimeField *AddTimeField(uint32_t id, ZColumnName column);
    ZFileDataField *AddFileDataField(uint32_t id, ZColumnName column);
    ZFloatField *AddFloatField(uint32_t id, ZColumnName column, int decimals);
    ZIntegerField *AddIntegerField(uint32_t id, ZColumnName column);
    ZInt64Field *AddInt64Field(uint32_t id, ZColumnName column);
    ZMemoField *AddMemoField(uint32_t id, ZColumnName column);
    ZRectField *AddRectField(uint32_t id, ZColumnName column, const ZFieldOwner *picture);
    ZStringField *AddStringField(uint32_t id, ZColumnName column, int32_t maxLength);
    ZNotNullStringField *AddNotNullStringField(uint32_t id, ZColumnName column, int32_t maxLength);
    ZCoordField *AddCoordField(uint32_t id, ZColumnName column);

    // Typed getters: none when the record has no field of that id or it is of another kind.
    ZField *FieldByID(uint32_t id) const { return FFields.FieldByID(id); }
    ZBooleanField *GetBooleanField(uint32_t id) const;
    ZDataRecordField *GetDataRecordField(uint32_t id) const;
    ZDateField *GetDateField(uint32_t id) const;
    ZDateTimeField *GetDateTimeField(uint32_t id) const;
    ZFileDataField *GetFileDataField(uint32_t id) const;
    ZFloatField *GetFloatField(uint32_t id) const;
    ZInt64Field *GetInt64Field(uint32_t id) const;
    ZIntegerField *GetIntegerField(uint32_t id) const;
    ZMemoField *GetMemoField(uint32_t id) const;
    ZRectField *GetRectField(uint32_t id) const;
    ZStringField *GetStringField(uint32_t id) const;
    ZTimeField *GetTimeField(uint32_t id) const;
    ZCoordField *GetCoordField(uint32_t id) const;

    // Both have a key and the keys are equal.
    static bool IsSame(const ZDataRecord *record, const ZDataRecord *other);

    // Fills every field from the row. The record counts as unchanged afterwards: it holds what
    // the database holds, and remembers it: a save writes only the fields changed since.
    virtual void LoadFromDataSet(const ZDataRow &row);

    // The insert statement in the dialect, the table name behind the prefix.
    virtual ZStatement BuildInsertStatement(uint8_t dialect, ZSqlTextMode mode, bool withSemicolon = false,
                                            const QString &prefix = QString()) const;
    // The update statement in the open database's dialect; the key is never in its set list.
    virtual ZStatement BuildUpdateStatement(ZSqlTextMode mode) const;
    ZStatement BuildDeleteStatement(ZSqlTextMode mode) const;
    // The literal texts, as the dump scripts write them.
    void BuildInsertSql(uint8_t dialect, bool withSemicolon, QString &statement, const QString &prefix) const;
    // The two parts of the insert statement, for scripts that write thousands of rows of one
    // table: the head up to and with "values (", the same for every record of the class, and
    // the fields' literals, comma separated, appended to the text.
    QString InsertHead(uint8_t dialect, const QString &prefix) const;
    void AppendInsertLiterals(uint8_t dialect, QString &text) const;
    void BuildUpdateSql(QString &statement) const;

    // The caller holds the transaction and, on server databases, the locks. A backend error
    // raises EDatabaseError and leaves the record modified.
    virtual void InsertRecord();
    virtual void UpdateRecord();
    virtual void DeleteRecord();

    // A copy of a record of the same class as a new row: no key, the caption with the copy
    // prefix, fresh creation stamps. Nothing for none or another class.
    virtual void CopyFrom(const ZDataRecord *other);
    // Field i takes field i of the other record, the key included (both have the same layout).
    void CopyFieldTexts(const ZDataRecord &other);

    // Server databases only; everywhere else every lock succeeds at once. A record read from the
    // database re-reads its row once locked; the fields changed since it was read keep their values.
    virtual bool LockRecord(bool withReferences);
    virtual bool LockReferencingRows();
    virtual bool LockWithReferences();
    virtual bool LockForEdit();
    // The positions of the fields whose text in current (the same row read again) differs from
    // what this record's row held when it was read: what another session has changed since.
    // Empty for a record that knows no row or a row of another layout.
    QList<int> RowChangesSince(const ZDataRecord &current) const;

protected:
    ZDataRecord(ZRecordContext *database, const QString &typeCode);

    // A field of the record's columns was built (its initial value in it): a class that
    // watches a field gives it its hooks here, as the fields are built when first asked for.
    virtual void FieldMade(ZField &field) { (void)field; }

    // The current time as the stamps take it.
    QDateTime Now() const;
    // Runs one statement, timed and traced; the rows it affected.
    int64_t Execute(const ZStatement &statement);

private:
    void CheckTable(const char *id) const;
    void CheckKey(const char *id) const;
    // The table name in the dialect's quoting, behind the prefix.
    QString QuotedTableName(uint8_t dialect, const QString &prefix) const;
    // " where ukey = ..." in the mode.
    QString KeyCondition(uint8_t dialect, ZSqlTextMode mode, QVariantList &values) const;
    // The fields' texts are what the row holds now.
    void RememberStoredTexts();
    // The record knows no row: a save writes every field.
    void ForgetStoredRow();
    // It was read from a row and still has the fields it had then.
    bool KnowsStoredRow() const { return FRowFieldCount == FFields.Count(); }
    // What field i held when the row was read (the record knows its row).
    QString StoredText(int index) const;
    // Whether field i differs from what the row held when read; true for a record not read.
    bool ChangedSinceRead(int index) const;
    // The unchanged fields take the row's newer values.
    void TakeNewerRow(const ZDataRecord &current);
    // Once the last save's transaction has committed, what it wrote is what the row held: the
    // fields it wrote are no edits of this session any more.
    void SettleWrites();

    ZFieldList FFields;
    // The texts of the fields as the row held them when read, by field position, kept only for
    // the fields changed since: each is taken just before its field's first change, so the
    // thousands of records of a listing that nobody edits keep none. A field without one still
    // holds what the row held; empty while no field changed. A save keeps them: until its
    // transaction commits, what it wrote is not yet the row's.
    std::vector<std::optional<QString>> FStoredTexts;
    // The number of fields when the row was read; -1 for a record that does not come from a row.
    int FRowFieldCount = -1;
    // The fields a save wrote since the row was read. Each is written again by every later save,
    // also when it holds the read value once more: the row holds what was written, not what was read.
    std::vector<bool> FWrittenSinceRead;
    // The texts the last save wrote into the fields it wrote, by position, and the outcome of
    // its transaction.
    std::vector<std::optional<QString>> FWrittenTexts;
    ZWriteTicket FLastSave;
    bool FModified = false;
    ZTable *FTable = nullptr;
    const ZTableDecl *FTableDecl = nullptr;
    ZRecordContext *FDataBase;
    bool FIsCopy = false;
    bool FSaveAnyway = false;
    bool FRemembersRows = true;
    QString FTypeCode;
    // The creation stamp of a record whose created field is not built yet.
    std::optional<QDateTime> FCreatedStamp;
};

// A field of the record by its id as text or number; empty or 0 where the record has none.
QString TextOf(const ZDataRecord &record, uint32_t id);
int IntegerOf(const ZDataRecord &record, uint32_t id);

// The record exists and its key field (field 0) exists and is not null.
bool IsValidRecord(const ZDataRecord *record);
// The same test, for a referenced record.
bool IsValidRef(const ZDataRecord *record);

// A class reference: makes a new record of its class for the database (the entities' virtual
// constructor).
using ZRecordClass = std::unique_ptr<ZDataRecord> (*)(ZRecordContext *database);

// The column of a user-defined column of the table, named by the caller's lasting text: a text
// of 200 characters, a number of three decimals or a yes/no (an unknown data type is an internal
// error).
ZColumnDecl UserColumnDecl(int tableIndex, const ZUserDataDef &def, const char *column);

// The fields of the records of a table in the dialect: its columns and, where given, the
// table's user-defined columns (a user column whose number is an id already is left out, and a
// column whose id a user column took). Made once per table, dialect and user columns.
std::shared_ptr<const ZFieldLayout> RecordLayout(int tableIndex, uint8_t dialect,
                                                 const QList<ZUserDataDef> &userColumns = {});

template <class T> std::unique_ptr<ZDataRecord> CreateRecordOf(ZRecordContext *database)
{
    return std::make_unique<T>(database);
}
