#pragma once
// Typed fields: every column value of a catalogue record is one ZField. A field knows its
// column, whether it is null, how to convert its value, the canonical storage text the columns
// hold, the literal and the bound value it gives a statement, its column definition per dialect
// and its XML element. Records own their fields in a ZFieldList sorted by id.
//
// The field layer sits below records and tables: what it needs of them is the two small
// interfaces ZFieldOwner (the record that owns a field) and ZRecordSource (the table a
// reference points into); ZDataRecord and ZTable implement them.
#include "xmlWrapper.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTime>
#include <QVariant>
#include <cstdint>
#include <functional>
#include <optional>
#include <memory>
#include <cstddef>
#include <new>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <vector>

class ZField;
class ZFieldList;
struct ZColumnDecl;
struct ZFieldLayoutEntry;

// What a reference column holds for no row.
inline const QString kNoKey = QStringLiteral("-");

// The runtime's conversion error: text that is no number, date or time.
class EConvertError : public std::runtime_error
{
public:
    explicit EConvertError(const QString &message);
};

// Raised when a field is asked for an operation its kind does not provide.
class EAbstractError : public std::runtime_error
{
public:
    EAbstractError();
};

// The byte of the database that selects backend and SQL dialect.
enum ZSqlDialect : uint8_t {
    sqlFirebird = 0,
    sqlMySql = 1,
    sqlMsSql = 2,
    sqlOracle = 3,
    sqlXmlFile = 4, // while an old XML catalogue file is read
};

// The value of a rectangle field: left, top, right, bottom.
struct ZRect
{
    int32_t Left = 0;
    int32_t Top = 0;
    int32_t Right = 0;
    int32_t Bottom = 0;
    bool operator==(const ZRect &) const = default;
};

// The value of a file-locator field: a picture inside the old picture container file.
struct ZFileData
{
    int32_t Kind = 0;
    int32_t Offset = 0;
    int32_t Length = 0;
    int32_t Fourth = 0; // kept and written back
    bool operator==(const ZFileData &) const = default;
};

// The file-locator value holding a, b, c and d in that order.
ZFileData MakeFileData(int32_t a, int32_t b, int32_t c, int32_t d);

// One column of an in-memory table (the old-file loaders read table streams into them).
enum class ZFieldDefType { String, Float, Integer, LargeInt };
struct ZFieldDef
{
    QString Name;
    ZFieldDefType DataType = ZFieldDefType::String;
    int32_t Size = 0; // characters, for strings
};
using ZFieldDefs = QList<ZFieldDef>;

// The enumerations stored through integer fields are defined where their values are; they keep
// these underlying types.
enum ZAttrDataType : uint8_t;
enum ZLogicOperator : uint8_t;
enum ZSearchType : uint8_t;
enum ZSymbolShape : uint8_t;

// What a row's value is loaded into: a field, or the list's note of a value that a field not
// built yet takes when it is built. The three loads are those of ZField.
class ZLoadTarget
{
public:
    virtual void LoadStorageText(const QString &text) = 0;
    virtual void LoadStorageNumber(int64_t digits, int decimals) = 0;
    virtual void LoadStorageUtf8(const char *data, qsizetype size) = 0;

protected:
    ~ZLoadTarget() = default;
};

// What a field needs of the record that owns it.
class ZFieldOwner
{
public:
    virtual ~ZFieldOwner() = default;
    virtual void SetModified(bool flag) = 0;
    // The record's fields; field 0 is its key.
    virtual const ZFieldList &GetFields() const = 0;
    // The column's name as the target dialect spells it (reserved names differ per backend).
    virtual QString TranslateColumnName(uint8_t dialect, const QString &name) const = 0;
    // Writes every field into the element.
    virtual void WriteXml(ZXmlNode element, bool expandReferences) = 0;
    // The field's value is about to change (a setter's change, a load, an edit of its lines):
    // what it holds now is still readable.
    virtual void FieldChanging(ZField &field) { (void)field; }
    // The field of a layout entry, built in the list's storage (ZFieldList::Construct) without
    // an owner, with its initial value and its hooks; the list gives it its owner. Only owners
    // that give their list a layout are asked.
    virtual ZField *MakeLayoutField(ZFieldList &list, const ZFieldLayoutEntry &entry);
};

// What a reference field needs of the table it points into.
class ZRecordSource
{
public:
    virtual ~ZRecordSource() = default;
    // The record of that key, new and owned by the caller, or none.
    virtual std::unique_ptr<ZFieldOwner> FindReferencedRecord(const QString &key) = 0;
    // A plain record of the database with the key "-", standing for "no record".
    virtual std::unique_ptr<ZFieldOwner> NewPlaceholderRecord() = 0;
};

// A field's hook: set, it holds any callable.
class ZFieldEvent
{
public:
    using Handler = std::function<void(ZField *sender)>;

    ZFieldEvent() = default;
    ZFieldEvent &operator=(std::nullptr_t)
    {
        FHandler.reset();
        return *this;
    }
    template <class F>
        requires std::is_invocable_v<F &, ZField *>
    ZFieldEvent &operator=(F &&handler)
    {
        FHandler = std::make_unique<Handler>(std::forward<F>(handler));
        if (!*FHandler)
            FHandler.reset();
        return *this;
    }
    explicit operator bool() const { return FHandler != nullptr; }
    void operator()(ZField *sender) const { (*FHandler)(sender); }

private:
    std::unique_ptr<Handler> FHandler;
};

// A field's column name: one pointer to a text that outlives every field, since a listing holds
// a hundred fields for each of thousands of records and a name of its own in each would be the
// larger part of a field. A text of the caller's is taken into one pool of names for the
// process; the column table hands its own lasting texts over as they are.
class ZColumnName
{
public:
    ZColumnName(const QString &name);
    // The text stays unchanged at its address for the rest of the process.
    static ZColumnName Lasting(const QString &name) { return ZColumnName(&name); }
    const QString &Text() const { return *FText; }

private:
    explicit ZColumnName(const QString *text) : FText(text) {}
    const QString *FText;
};

// One field of a layout: its id, its column's name and what it is built from (a column of the
// column table, or a user-defined column described in the same form).
struct ZFieldLayoutEntry
{
    uint32_t Id;
    ZColumnName Name;
    const ZColumnDecl *Column;
};

// The fields of every record of one class, in ascending id order, shared by those records: a
// list given a layout builds a field only when it is first asked for, and keeps the values a
// row loads into fields not built yet in one compact block.
struct ZFieldLayout
{
    virtual ~ZFieldLayout() = default;
    std::vector<ZFieldLayoutEntry> Entries;
};

class ZField : public ZLoadTarget
{
public:

    ZField(ZFieldOwner *owner, ZColumnName columnName, uint32_t id);
    virtual ~ZField();
    ZField(const ZField &) = delete;
    ZField &operator=(const ZField &) = delete;

    uint32_t Id() const { return FId; }
    const QString &ColumnName() const { return *FColumnName; }
    ZFieldOwner *Owner() const { return FOwner; }
    bool IsNull() const { return FIsNull; }
    bool IsNotNull() const { return !FIsNull; }

    // The hooks, made on first use: almost no field of a listing has one.
    ZFieldEvent &OnBeforeChange() { return Hooks().BeforeChange; } // before a value change is stored
    ZFieldEvent &OnAfterChange() { return Hooks().AfterChange; }   // after it was stored and the owner marked modified
    ZFieldEvent &OnAfterLoad() { return Hooks().AfterLoad; }       // after LoadStorageText took a text

    // Getters; a kind without the conversion raises EAbstractError.
    virtual bool AsBoolean() const;
    virtual QDate AsDate() const;
    virtual QDateTime AsDateTime() const;
    virtual ZFieldOwner *AsDataRecord();
    virtual ZFileData AsFileData() const;
    virtual double AsFloat() const;
    virtual QString AsHtml() const;
    virtual int32_t AsInteger() const;
    virtual int64_t AsInt64() const;
    virtual QStringList &AsStrings();
    virtual QString AsMySqlLiteral() const;
    virtual QString AsSqlLiteral() const;
    virtual ZRect AsRect() const;
    virtual QString AsString() const;
    virtual QTime AsTime() const;
    virtual QVariant AsVariant() const;

    // Setters; each follows the change protocol (hooks and modified mark only on a real change).
    virtual void SetAsBoolean(bool value);
    virtual void SetAsDate(const QDate &value);
    virtual void SetAsDateTime(const QDateTime &value);
    // The caller keeps the record; the field takes its key. None clears the reference.
    virtual void SetAsDataRecord(const ZFieldOwner *record);
    virtual void SetAsFileData(const ZFileData &value);
    virtual void SetAsFloat(double value);
    virtual void SetAsInteger(int32_t value);
    virtual void SetAsInt64(int64_t value);
    virtual void SetAsStrings(const QStringList &value);
    virtual void SetAsRect(const ZRect &value);
    virtual void SetAsString(const QString &value);
    virtual void SetAsTime(const QTime &value);
    virtual void SetAsVariant(const QVariant &value);

    virtual QString AsDisplayText() const;
    virtual QString AsOracleLiteral() const;
    virtual QString AsStorageText() const;
    virtual void AddFieldDef(ZFieldDefs &defs) const;
    virtual void Clear();
    // Takes the canonical storage text; calls neither change hook and marks nothing modified.
    void LoadStorageText(const QString &text) override;
    // The same for a backend that holds the column's value in a form of its own: each takes what
    // LoadStorageText takes for that value's text, and the kinds that read such a value straight
    // skip the text. A number is digits / 10^decimals (0 to 6 decimals), its text the digits
    // with a point before the decimals ("-12.500"); a text comes as UTF-8.
    void LoadStorageNumber(int64_t digits, int decimals) override;
    void LoadStorageUtf8(const char *data, qsizetype size) override;
    virtual QString AsCopyText() const;
    // "name type [default ... not null]" for a create-table statement in that dialect.
    virtual QString GetColumnDdl(uint8_t dialect) const;
    virtual void WriteXml(ZXmlNode parent, bool expandReferences);
    // The value a statement binds for this column: what the literals quote, typed for the
    // column (numbers as numbers; a null string kind as a null text).
    virtual QVariant AsBindValue() const;

    // The literal of the dialect (one of the four) appended to the text: the dump scripts write
    // every value of a table so, into one statement buffer, without a text per value. The
    // literal getters all come from it.
    virtual void AppendLiteral(uint8_t dialect, QString &out) const;

    void SetModified();
    QString AsFirebirdLiteral() const { return AsLiteral(sqlFirebird); }
    // The literal of the dialect (0 Firebird, 1 MySQL, 2 MS SQL Server, 3 Oracle).
    QString AsLiteral(uint8_t dialect) const;
    // The column's name translated to the dialect and quoted as its statements need.
    QString QuotedColumnName(uint8_t dialect) const;
    // "varchar(n)", "varchar2(n)" on Oracle; MySQL text columns are UTF-8.
    static QString VarcharType(uint8_t dialect, int32_t length);

    // Takes the integer before the first comma (or the first 999 characters) off the text,
    // together with the comma.
    static int32_t TakeListInteger(QString &text);
    // Standard literal: single quotes, inner single quotes doubled.
    static QString QuoteSqlText(const QString &text);
    // MySQL literal: double quotes, inner double quotes and backslashes escaped by a backslash.
    static QString QuoteMySqlText(const QString &text);
    // Identifiers: backquotes for MySQL, brackets for MS SQL Server, plain for the others.
    static QString QuoteIdentifier(uint8_t dialect, const QString &name);
    // The text quoted as the dialect's literal (MySQL's or the standard form), appended.
    static void AppendQuoted(uint8_t dialect, QStringView text, QString &out);
    // The quote of the dialect's text literals.
    static QChar TextQuote(uint8_t dialect) { return QChar(dialect == sqlMySql ? u'"' : u'\''); }

protected:
    // Before anything stores a new value, the change protocol's or a load's.
    void Changing()
    {
        if (FOwner)
            FOwner->FieldChanging(*this);
    }
    // Steps of the change protocol around storing a new value.
    void BeginChange();
    void EndChange();
    // The end of a load that took its text.
    void Loaded();
    // The column definition from its type and the default-and-null clause.
    QString ColumnDdl(uint8_t dialect, const QString &type, const QString &rest) const;
    // Routes a non-null variant to the setter of its type.
    void SetFromVariant(const QVariant &value);

    bool FIsNull = true;

private:
    friend class ZFieldList; // gives a field built from a layout its owner once it holds its value
    struct ZHooks
    {
        ZFieldEvent BeforeChange;
        ZFieldEvent AfterChange;
        ZFieldEvent AfterLoad;
    };
    ZHooks &Hooks();

    uint32_t FId; // beside FIsNull
    std::unique_ptr<ZHooks> FHooks;
    const QString *FColumnName;
    ZFieldOwner *FOwner;
};

// One entry of a field list: the field and whether it lives in the list's own storage or in a
// block of its own (a field handed over as a std::unique_ptr).
class ZFieldSlot
{
public:
    ZField *get() const { return FField; }
    ZField *operator->() const { return FField; }
    ZField &operator*() const { return *FField; }

private:
    friend class ZFieldList;
    ZFieldSlot(ZField *field, bool ownBlock) : FField(field), FOwnBlock(ownBlock) {}
    ZField *FField;
    bool FOwnBlock;
};

// The fields of one record, ascending by id; the list owns them. A listing builds thousands of
// records of a hundred fields each: the fields are built in storage the list holds, a few
// blocks per record instead of one per field, and freed with the list. A list given its class's
// layout builds a field only when it is first asked for; the values a row loads into fields not
// built yet wait in one compact block, so a listed record costs little more than its values.
class ZFieldList
{
public:
    ZFieldList() = default;
    ~ZFieldList();
    ZFieldList(const ZFieldList &) = delete;
    ZFieldList &operator=(const ZFieldList &) = delete;

    // The getters build the field they hand out when it is not built yet.
    ZField *FieldByID(uint32_t id) const;
    // The field of that id or none; index gets the position where the id is or belongs.
    ZField *FindInsertPos(uint32_t id, int &index) const;
    // The first field whose column name equals the text exactly.
    ZField *FieldByName(const QString &columnName) const;
    ZField *GetField(int index) const;
    int Count() const;
    // Field i's column name, without building the field.
    const QString &ColumnNameAt(int index) const;
    // Inserts at the position; the caller keeps the order (FindInsertPos).
    ZField *Insert(int index, std::unique_ptr<ZField> field);
    // Inserts at its id's place; nothing when that id is taken (then none is returned).
    ZField *AddSorted(std::unique_ptr<ZField> field);
    // Builds a field of the kind in the list's storage (constructor arguments as the kind
    // takes them) and inserts it at its id's place; none, and nothing kept, when the id is taken.
    template <class Kind, class... Args> Kind *Emplace(Args &&...args)
    {
        static_assert(std::is_base_of_v<ZField, Kind>);
        BuildAll();
        const Mark before = CurrentMark();
        Kind *field = Construct<Kind>(std::forward<Args>(args)...);
        int index = 0;
        if (!FindInsertPos(field->Id(), index)) {
            InsertSlot(index, ZFieldSlot(field, false));
            return field;
        }
        field->~Kind();
        Release(before);
        return nullptr;
    }
    // Builds a field of the kind in the list's storage without inserting it: what an owner's
    // MakeLayoutField builds.
    // A list with a layout builds few fields: each takes a block of its own then (see
    // BuildsOwnBlocks), which costs less than storage kept for more.
    template <class Kind, class... Args> Kind *Construct(Args &&...args)
    {
        static_assert(std::is_base_of_v<ZField, Kind>);
        if (BuildsOwnBlocks())
            return new Kind(std::forward<Args>(args)...);
        const Mark before = CurrentMark();
        void *place = Allocate(sizeof(Kind), alignof(Kind));
        try {
            return ::new (place) Kind(std::forward<Args>(args)...);
        } catch (...) {
            Release(before);
            throw;
        }
    }
    // Whether Construct now gives a field a block of its own.
    bool BuildsOwnBlocks() const { return FLayout != nullptr && !FBuildingAll; }
    void Clear();

    // From now on the fields are the layout's, built by the owner when first asked for. The
    // fields the list holds already keep their values, each at its id's place in the layout;
    // a list holding a field the layout has no place for builds every field at once instead.
    void UseLayout(std::shared_ptr<const ZFieldLayout> layout, ZFieldOwner *owner);
    bool HasLayout() const { return FLayout != nullptr; }
    // The shared layout, none once the list left it: lists with one layout have one column order.
    const std::shared_ptr<const ZFieldLayout> &Layout() const { return FLayout; }
    // How many fields are built (for a list without layout, all).
    int BuiltCount() const;

    // The load of one row into every field: Target(i) is field i where it is built, else the
    // list's note of the value for it. What was loaded is the list's when the load ends, also
    // when it ends by an exception (as a field keeps what it took before the failure).
    class ZRowLoad
    {
    public:
        explicit ZRowLoad(ZFieldList &fields);
        ~ZRowLoad();
        ZRowLoad(const ZRowLoad &) = delete;
        ZRowLoad &operator=(const ZRowLoad &) = delete;
        ZLoadTarget &Target(int index);

    private:
        class ZNote final : public ZLoadTarget
        {
        public:
            void LoadStorageText(const QString &text) override;
            void LoadStorageNumber(int64_t digits, int decimals) override;
            void LoadStorageUtf8(const char *data, qsizetype size) override;
            ZRowLoad *Load = nullptr;
            int Index = 0;
        };
        // Room for an entry of that many bytes for field Index; none when the list has left its
        // layout, or leaves it now since the block would grow past what its offsets reach.
        std::byte *Entry(size_t bytes);
        // Every field built, with what this load noted so far.
        void LeaveLayout();
        // The positions the load did not reach take their earlier notes; false when they do
        // not fit.
        bool KeepUnreached();
        // Room for that many bytes in the scratch, which only grows: a row's hundred notes
        // then cost no resize each.
        std::byte *Room(size_t bytes);
        ZFieldList &FFields;
        std::vector<std::byte> *FScratch = nullptr;
        std::vector<std::byte> FOwnScratch; // for a load inside a load
        size_t FUsed = 0; // the bytes of the scratch this load wrote
        ZNote FNote;
    };

    // Every field is built first: a loop over all fields needs them all.
    std::vector<ZFieldSlot>::const_iterator begin() const
    {
        BuildAll();
        return FItems.cbegin();
    }
    std::vector<ZFieldSlot>::const_iterator end() const
    {
        BuildAll();
        return FItems.cend();
    }

private:
    struct Mark
    {
        std::byte *Free;
        size_t Left;
        size_t Blocks;
    };
    // A field built while the list has its layout, at its position there.
    struct ZBuilt
    {
        ZField *Field;
        uint32_t Position;
        bool OwnBlock;
    };
    Mark CurrentMark() const { return {FFree, FLeft, FBlocks.size()}; }
    void *Allocate(size_t size, size_t align);
    // Gives back what was allocated since the mark (a field not kept); a block begun since stays.
    void Release(const Mark &mark);
    void InsertSlot(int index, ZFieldSlot slot);
    // The layout's field at the position: the built one, or built now from its noted value.
    ZField *LayoutField(size_t position) const;
    ZField *BuildLayoutField(size_t position) const;
    // The position of the id in the layout, or where it belongs.
    size_t LayoutPosition(uint32_t id) const;
    // The first field built at the position or after it.
    std::vector<ZBuilt>::iterator BuiltAt(size_t position) const;
    // Leaves the layout: every field built and held in FItems, as in a list that never had one.
    void BuildAll() const;
    // The noted value of the layout position, or none.
    const std::byte *NotedValue(size_t position) const;
    // The owner's field of the entry, with the noted value (none: its initial value).
    ZFieldSlot MakeFromLayout(const ZFieldLayoutEntry &entry, const std::byte *noted) const;
    void FreeField(ZField *field, bool ownBlock) const;

    mutable std::vector<ZFieldSlot> FItems;
    mutable std::vector<std::unique_ptr<std::byte[]>> FBlocks;
    mutable std::byte *FFree = nullptr; // the unused rest of the newest block
    mutable size_t FLeft = 0;
    // With a layout: the fields built so far by ascending position, the owner that builds the
    // others, and the values noted for them (an offset per position, then the entries).
    mutable std::shared_ptr<const ZFieldLayout> FLayout;
    mutable std::vector<ZBuilt> FBuilt;
    ZFieldOwner *FMaker = nullptr;
    mutable std::unique_ptr<std::byte[]> FNoted;
    mutable bool FBuildingAll = false; // the fields built together share blocks
};

class ZBooleanField : public ZField
{
public:
    using ZField::ZField;
    bool AsBoolean() const override;
    double AsFloat() const override;
    int32_t AsInteger() const override;
    int64_t AsInt64() const override;
    QString AsString() const override;
    QVariant AsVariant() const override;
    void SetAsBoolean(bool value) override;
    void SetAsFloat(double value) override;
    void SetAsInteger(int32_t value) override;
    void SetAsInt64(int64_t value) override;
    void SetAsString(const QString &value) override;
    void SetAsVariant(const QVariant &value) override;
    void AddFieldDef(ZFieldDefs &defs) const override;
    void LoadStorageText(const QString &text) override;
    void LoadStorageUtf8(const char *data, qsizetype size) override;
    QString GetColumnDdl(uint8_t dialect) const override;

private:
    bool FValue = false;
};

class ZDateField : public ZField
{
public:
    using ZField::ZField;
    // An invalid date is the zero date.
    QDate AsDate() const override;
    QString AsString() const override;
    QVariant AsVariant() const override;
    void SetAsDate(const QDate &value) override;
    void SetAsString(const QString &value) override;
    void SetAsVariant(const QVariant &value) override;
    QString AsDisplayText() const override;
    // The digits written straight behind the quote.
    void AppendLiteral(uint8_t dialect, QString &out) const override;
    QString AsStorageText() const override;
    void AddFieldDef(ZFieldDefs &defs) const override;
    void LoadStorageText(const QString &text) override;
    void LoadStorageUtf8(const char *data, qsizetype size) override;
    QString GetColumnDdl(uint8_t dialect) const override;
    // All three 0 when null.
    void DecodeDate(int &year, int &month, int &day) const;

private:
    // The load of a storage text, which a UTF-8 text of digits reaches without a text of its own.
    void LoadDigits(QStringView text);
    QDate FValue;
};

class ZDateTimeField : public ZField
{
public:
    using ZField::ZField;
    // Local wall-clock time; an invalid date-time is the zero value.
    QDateTime AsDateTime() const override;
    QString AsString() const override;
    QVariant AsVariant() const override;
    void SetAsDateTime(const QDateTime &value) override;
    void SetAsString(const QString &value) override;
    void SetAsVariant(const QVariant &value) override;
    QString AsDisplayText() const override;
    // The digits written straight behind the quote.
    void AppendLiteral(uint8_t dialect, QString &out) const override;
    QString AsStorageText() const override;
    void AddFieldDef(ZFieldDefs &defs) const override;
    void LoadStorageText(const QString &text) override;
    void LoadStorageUtf8(const char *data, qsizetype size) override;
    QString GetColumnDdl(uint8_t dialect) const override;

private:
    // The load of a storage text, which a UTF-8 text of digits reaches without a text of its own.
    void LoadDigits(QStringView text);
    void Store(const QDate &date, const QTime &time);
    // Date and time apart, so that a time in a daylight-saving gap is kept as it was given.
    QDate FDate;
    QTime FTime{0, 0};
};

class ZTimeField : public ZField
{
public:
    using ZField::ZField;
    // Midnight is the zero time; an invalid time counts as midnight.
    QTime AsTime() const override;
    QString AsString() const override;
    QVariant AsVariant() const override;
    void SetAsTime(const QTime &value) override;
    void SetAsString(const QString &value) override;
    void SetAsVariant(const QVariant &value) override;
    QString AsDisplayText() const override;
    // The digits written straight behind the quote.
    void AppendLiteral(uint8_t dialect, QString &out) const override;
    QString AsStorageText() const override;
    void AddFieldDef(ZFieldDefs &defs) const override;
    void LoadStorageText(const QString &text) override;
    void LoadStorageUtf8(const char *data, qsizetype size) override;
    QString GetColumnDdl(uint8_t dialect) const override;

private:
    // The load of a storage text, which a UTF-8 text of digits reaches without a text of its own.
    void LoadDigits(QStringView text);
    QTime FValue{0, 0};
};

// A reference: the key of the referenced row, "-" for none.
class ZDataRecordField : public ZField
{
public:
    ZDataRecordField(ZFieldOwner *owner, ZRecordSource *table, ZColumnName columnName, uint32_t id);
    ~ZDataRecordField() override;

    // The referenced record (looked up once per key), or the placeholder when there is none.
    ZFieldOwner *AsDataRecord() override;
    QString AsString() const override;
    QVariant AsVariant() const override;
    void SetAsDataRecord(const ZFieldOwner *record) override;
    // Looks the key up; an unknown key clears the reference.
    void SetAsString(const QString &value) override;
    void SetAsVariant(const QVariant &value) override;
    void AddFieldDef(ZFieldDefs &defs) const override;
    void LoadStorageText(const QString &text) override;
    void LoadStorageUtf8(const char *data, qsizetype size) override;
    QString GetColumnDdl(uint8_t dialect) const override;
    void WriteXml(ZXmlNode parent, bool expandReferences) override;

    ZRecordSource *ReferencedTable() const { return FTable; }
    // The key of a record (its field 0); empty when it has none.
    static QString KeyOf(const ZFieldOwner *record);

private:
    void StoreKey(const QString &key, bool isNull);
    ZFieldOwner *Placeholder();

    QString FKey = kNoKey;
    ZRecordSource *FTable;
    std::unique_ptr<ZFieldOwner> FPlaceholder; // made when first asked for
    std::unique_ptr<ZFieldOwner> FLookedUp;    // the record of FKey, once read
};

class ZFloatField : public ZField
{
public:
    // decimals 0 to 4; anything else is an internal error.
    ZFloatField(ZFieldOwner *owner, int decimals, ZColumnName columnName, uint32_t id);

    bool AsBoolean() const override;
    double AsFloat() const override;
    int32_t AsInteger() const override;
    int64_t AsInt64() const override;
    QString AsString() const override;
    QVariant AsVariant() const override;
    // Clamped to +/-9999999999.999; the fraction rounded half to even at the field's decimals
    // (so 1.125 gives 1.12 at two, and 3.5 gives 3 at none).
    void SetAsFloat(double value) override;
    void SetAsBoolean(bool value) override;
    void SetAsInteger(int32_t value) override;
    void SetAsInt64(int64_t value) override;
    void SetAsString(const QString &value) override;
    void SetAsVariant(const QVariant &value) override;
    // Oracle's numbers stand without quotes.
    void AppendLiteral(uint8_t dialect, QString &out) const override;
    QString AsStorageText() const override;
    void AddFieldDef(ZFieldDefs &defs) const override;
    void LoadStorageText(const QString &text) override;
    void LoadStorageNumber(int64_t digits, int decimals) override;
    QString GetColumnDdl(uint8_t dialect) const override;
    void WriteXml(ZXmlNode parent, bool expandReferences) override;
    QVariant AsBindValue() const override;

    void SetDecimals(int decimals);
    int Decimals() const { return FDecimals; }
    // What SetAsFloat stores for x at that many decimals (0 to 4).
    static double RoundValue(double x, int decimals);

private:
    double FValue = 0.0;
    int FDecimals = 0;
};

class ZIntegerField : public ZField
{
public:
    using ZField::ZField;
    bool AsBoolean() const override;
    double AsFloat() const override;
    int32_t AsInteger() const override;
    int64_t AsInt64() const override;
    QString AsString() const override;
    QVariant AsVariant() const override;
    void SetAsInteger(int32_t value) override;
    void SetAsBoolean(bool value) override;
    void SetAsFloat(double value) override;
    void SetAsInt64(int64_t value) override;
    void SetAsString(const QString &value) override;
    void SetAsVariant(const QVariant &value) override;
    void AppendLiteral(uint8_t dialect, QString &out) const override;
    void AddFieldDef(ZFieldDefs &defs) const override;
    void LoadStorageText(const QString &text) override;
    void LoadStorageNumber(int64_t digits, int decimals) override;
    QString GetColumnDdl(uint8_t dialect) const override;
    QVariant AsBindValue() const override;

    ZAttrDataType AsAttrDataType() const { return static_cast<ZAttrDataType>(AsInteger()); }
    ZLogicOperator AsLogicOperator() const { return static_cast<ZLogicOperator>(AsInteger()); }
    ZSearchType AsSearchType() const { return static_cast<ZSearchType>(AsInteger()); }
    ZSymbolShape AsSymbolShape() const { return static_cast<ZSymbolShape>(AsInteger()); }
    void SetAsAttrDataType(ZAttrDataType value) { SetAsInteger(static_cast<int32_t>(value)); }
    void SetAsLogicOperator(ZLogicOperator value) { SetAsInteger(static_cast<int32_t>(value)); }
    void SetAsSearchType(ZSearchType value) { SetAsInteger(static_cast<int32_t>(value)); }
    void SetAsSymbolShape(ZSymbolShape value) { SetAsInteger(static_cast<int32_t>(value)); }

private:
    int32_t FValue = 0;
};

class ZInt64Field : public ZField
{
public:
    using ZField::ZField;
    bool AsBoolean() const override;
    double AsFloat() const override;
    // The low 32 bits.
    int32_t AsInteger() const override;
    int64_t AsInt64() const override;
    QString AsString() const override;
    void SetAsInt64(int64_t value) override;
    void SetAsBoolean(bool value) override;
    void SetAsFloat(double value) override;
    void SetAsInteger(int32_t value) override;
    void SetAsString(const QString &value) override;
    void AppendLiteral(uint8_t dialect, QString &out) const override;
    void AddFieldDef(ZFieldDefs &defs) const override;
    void Clear() override;
    void LoadStorageText(const QString &text) override;
    void LoadStorageNumber(int64_t digits, int decimals) override;
    QString GetColumnDdl(uint8_t dialect) const override;
    QVariant AsBindValue() const override;

private:
    int64_t FValue = 0;
};

// A list of text lines, stored as their comma text.
class ZMemoField : public ZField
{
public:
    using ZField::ZField;
    // Each line followed by a line break.
    QString AsString() const override;
    // The list itself: edits made through it bypass the change protocol.
    QStringList &AsStrings() override;
    QVariant AsVariant() const override;
    // Split at line breaks.
    void SetAsString(const QString &value) override;
    void SetAsStrings(const QStringList &value) override;
    void SetAsVariant(const QVariant &value) override;
    // The text loaded last, as it came, while the lines are unchanged; else their comma text.
    QString AsStorageText() const override;
    // NULL while null, as the string kinds.
    void AppendLiteral(uint8_t dialect, QString &out) const override;
    void AddFieldDef(ZFieldDefs &defs) const override;
    // A null text loads as null, an empty one as an empty text.
    void LoadStorageText(const QString &text) override;
    QString GetColumnDdl(uint8_t dialect) const override;
    void WriteXml(ZXmlNode parent, bool expandReferences) override;

private:
    void StoreLines(const QStringList &lines);
    QStringList FLines;
    std::optional<QString> FLoadedText;
};

// Text of at most MaxLength characters (0 = no limit); null exactly when empty.
class ZStringField : public ZField
{
public:
    ZStringField(ZFieldOwner *owner, int32_t maxLength, ZColumnName columnName, uint32_t id);

    bool AsBoolean() const override;
    double AsFloat() const override;
    int32_t AsInteger() const override;
    int64_t AsInt64() const override;
    // NULL when null, in every dialect.
    void AppendLiteral(uint8_t dialect, QString &out) const override;
    QString AsString() const override;
    QVariant AsVariant() const override;
    void SetAsString(const QString &value) override;
    void SetAsBoolean(bool value) override;
    void SetAsFloat(double value) override;
    void SetAsInteger(int32_t value) override;
    void SetAsInt64(int64_t value) override;
    void SetAsVariant(const QVariant &value) override;
    void AddFieldDef(ZFieldDefs &defs) const override;
    void LoadStorageText(const QString &text) override;
    void LoadStorageUtf8(const char *data, qsizetype size) override;
    QString GetColumnDdl(uint8_t dialect) const override;
    QVariant AsBindValue() const override;

    int32_t MaxLength() const { return FMaxLength; }

protected:
    QString Cut(const QString &text) const;

private:
    QString FValue;
    int32_t FMaxLength;
};

class ZNotNullStringField : public ZStringField
{
public:
    using ZStringField::ZStringField;
    QString GetColumnDdl(uint8_t dialect) const override;
};

// A rectangle inside a picture, 1-based and inclusive; null stands for the whole picture.
class ZRectField : public ZField
{
public:
    // picture: the record whose width (116) and height (117) fields give the whole picture.
    ZRectField(ZFieldOwner *owner, const ZFieldOwner *picture, ZColumnName columnName, uint32_t id);

    ZRect AsRect() const override;
    QString AsString() const override;
    void SetAsRect(const ZRect &value) override;
    void AddFieldDef(ZFieldDefs &defs) const override;
    void Clear() override;
    void LoadStorageText(const QString &text) override;
    QString GetColumnDdl(uint8_t dialect) const override;

    int32_t GetWidth() const;
    int32_t GetHeight() const;

    // The owning picture's original cut to the rectangle, without rotation or corrections: the
    // target gets GetWidth x GetHeight pixels from column left - 1 and row top - 1 on (what lies
    // outside a replaced, smaller file stays black). A rectangle without area gives the whole
    // original, as the loaders take it for none. aborted: the user cancelled the medium request;
    // the target is then left as it was. The owner must be a picture of a database.
    void LoadClippedPicture(class ZBitmap &target, bool &aborted) const;

    static constexpr uint32_t PictureWidthId = 116;
    static constexpr uint32_t PictureHeightId = 117;

private:
    ZRect FValue;
    const ZFieldOwner *FPicture;
};

class ZFileDataField : public ZField
{
public:
    using ZField::ZField;
    ZFileData AsFileData() const override;
    QString AsString() const override;
    void SetAsFileData(const ZFileData &value) override;
    void AddFieldDef(ZFieldDefs &defs) const override;
    void Clear() override;
    void LoadStorageText(const QString &text) override;
    QString GetColumnDdl(uint8_t dialect) const override;

    int32_t GetKind() const { return FValue.Kind; }
    int32_t GetOffset() const { return FValue.Offset; }
    int32_t GetLength() const { return FValue.Length; }

private:
    ZFileData FValue;
};

// Hemisphere numbers of coordinates.
enum ZHemisphere : int {
    hsNone = 0,
    hsSouth = 1,
    hsNorth = 2,
    hsWest = 3,
    hsEast = 4,
};

// A latitude or longitude as the sortable text DDD:MM:SSSS:H of shifted degrees (south pole 0,
// equator 90, north pole 180; 180 west of Greenwich 0, Greenwich 180, 180 east 360), minutes,
// hundredths of seconds and the hemisphere letter.
class ZCoordField : public ZField
{
public:
    using ZField::ZField;

    static inline const QString EmptyText = QStringLiteral("000:00:0000:0");

    QString AsString() const override;
    QString AsCopyText() const override;
    QString AsStorageText() const override;
    QVariant AsVariant() const override;
    // "N 47° 22' 12,50"" with the system's decimal separator; empty when null.
    QString AsDisplayText() const override;
    // A text without the stored form raises EConvertError and changes nothing.
    void SetAsString(const QString &value) override;
    void SetAsVariant(const QVariant &value) override;
    void AddFieldDef(ZFieldDefs &defs) const override;
    void LoadStorageText(const QString &text) override;
    QString GetColumnDdl(uint8_t dialect) const override;

    // Stores a text of the stored form; false (and nothing changed) for any other text.
    bool SetCoordText(const QString &text);
    // Whether the text has the stored form: the pattern, minutes below 60, seconds below 60.00,
    // and shifted degrees inside the hemisphere's range ("0" only with the empty value).
    static bool IsCoordText(const QString &text);

    int GetHemisphere() const;
    // The position's magnitude in degrees, without sign.
    double GetDecimalDegrees() const;
    int GetDegrees() const;
    int GetMinutes() const;
    double GetSeconds() const; // two decimals
    double GetShiftedDegrees() const;

    void SetHemisphere(int hemisphere);
    void SetDegrees(int degrees);
    void SetMinutes(int minutes);
    void SetSeconds(double seconds);
    void SetDms(int degrees, int minutes, int hemisphere, double seconds);
    void SetShiftedLatitude(double shifted);
    void SetShiftedLongitude(double shifted);
    // Moves by a distance, 111120 metres a degree, a longitude's degree shortened by the
    // cosine of the latitude (whole degrees) the caller passes.
    void MoveByMetres(double metres, int latitudeDegrees);

    static double DmsToDegrees(double degrees, double minutes, double seconds);
    // Degrees, minutes and seconds rounded to hundredths; never 60 minutes or 60.00 seconds.
    static void DegreesToDms(double x, int &degrees, int &minutes, double &seconds);
    static QString BuildCoordText(int degrees, int minutes, int hemisphere, double seconds);

private:
    // Sets the value from unsigned degrees inside the hemisphere.
    void SetMagnitude(double magnitude, int hemisphere);
    struct Parts
    {
        int Degrees = 0;
        int Minutes = 0;
        int Hundredths = 0;
    };
    static void SplitDegrees(double x, Parts &parts);
    void Rebuild(int degrees, int minutes, int hemisphere, double seconds);

    QString FValue;
};
