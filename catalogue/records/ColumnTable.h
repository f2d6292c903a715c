#pragma once
// The columns of the 72 catalogue tables as one table of data. The entity constructors add
// their fields from it, the create-table statements and the schema check read it, and the
// tests compare it with the registry. Base columns (ids 0 to 6) stand in it for every table, so
// a table's rows are its complete layout in ascending id order. User-defined columns ("user" +
// number) are made at run time from the userdata rows and are not part of it.
#include "fields/Fields.h"

#include <QString>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

class ZField;
class ZFieldList;
class ZFieldOwner;
class ZRecordSource;

// The field kinds of Fields.h, one per ZField subclass that a column can have.
enum class ZFieldKind : uint8_t {
    Boolean,       // ZBooleanField
    Date,          // ZDateField
    DateTime,      // ZDateTimeField
    Time,          // ZTimeField
    DataRecord,    // ZDataRecordField: reference to the row of another table
    Float,         // ZFloatField with ZColumnDecl::decimals
    Integer,       // ZIntegerField
    Int64,         // ZInt64Field
    Memo,          // ZMemoField
    String,        // ZStringField with ZColumnDecl::length
    NotNullString, // ZNotNullStringField with ZColumnDecl::length
    Rect,          // ZRectField over the record's own width and height
    FileData,      // ZFileDataField
    Coord,         // ZCoordField
};

// Columns whose name is a reserved word on some backend: their name differs per dialect.
enum class ZReservedColumn : uint8_t {
    None,
    Admin,    // "iadmin" on Firebird
    Position, // "iposition" on Firebird
    Session,  // "isession" on Oracle
    Size,     // "isize" on Firebird and Oracle
};

struct ZColumnDecl
{
    int tableIndex;   // registry index 1 to 72
    uint32_t fieldId; // 0 to 6 base columns, entity columns from 101
    // Lower case, as the column is called; for a reserved column its name on the backends
    // where it is no reserved word ("admin", "position", "session", "size").
    const char *column;
    ZFieldKind kind;
    int length = 0;   // maximum characters of the string kinds
    int decimals = 0; // float kind: 0 to 4
    int refTable = 0; // reference kind: registry index of the referenced table, else 0
    ZReservedColumn reserved = ZReservedColumn::None;
    // The value a new record starts with, as canonical storage text (Fields.h); none when it
    // starts with the kind's zero value.
    const char *initial = nullptr;
};

// Every column of every table: grouped by table in index order, each table's columns in
// ascending field id order.
std::span<const ZColumnDecl> AllColumnDecls();
// The columns of table 1 to 72 in ascending field id order; empty for any other index.
std::span<const ZColumnDecl> ColumnDeclsOf(int tableIndex);
// The column of that field id, or none.
const ZColumnDecl *FindColumnDecl(int tableIndex, uint32_t fieldId);
// The column of that name (exact, case-sensitive) or none. A reserved column is found under
// its plain name and under each dialect's spelling.
const ZColumnDecl *FindColumnDecl(int tableIndex, const QString &column);

// The name of a reserved column in the dialect (0 Firebird, 1 MySQL, 2 MS SQL, 3 Oracle); the
// other dialects use the plain name. Empty for ZReservedColumn::None.
QString ReservedColumnName(ZReservedColumn which, uint8_t dialect);
// The column's name as the dialect spells it.
QString ColumnNameFor(const ZColumnDecl &decl, uint8_t dialect);

// A field of the column's kind, named as the dialect spells it, owned by the caller. A reference
// needs the table it points into; a rectangle measures against its owner's width and height.
std::unique_ptr<ZField> CreateColumnField(const ZColumnDecl &decl, ZFieldOwner *owner, uint8_t dialect,
                                          ZRecordSource *referenced = nullptr);
// The field of the column built in the list's storage and not inserted (what a record builds for
// its layout), under the name given and without owner; a rectangle measures against the
// picture's width and height.
ZField *ConstructColumnField(ZFieldList &fields, const ZColumnDecl &decl, ZColumnName name,
                             const ZFieldOwner *picture, ZRecordSource *referenced);
// The name a field of the column holds in the dialect: the column table's own lasting text where
// the column has one.
ZColumnName ColumnFieldName(const ZColumnDecl &decl, uint8_t dialect);
// Loads the column's initial value into the field (nothing when it has none).
void LoadInitialValue(ZField &field, const ZColumnDecl &decl);

// The base columns every record has, ids 0 to 6 (there is no 2).
constexpr uint32_t FieldIdUkey = 0;
constexpr uint32_t FieldIdCaption = 1;
constexpr uint32_t FieldIdUpdated = 3;
constexpr uint32_t FieldIdCreated = 4;
constexpr uint32_t FieldIdCreator = 5;
constexpr uint32_t FieldIdEditor = 6;
// The first id of an entity's own columns.
constexpr uint32_t FirstEntityFieldId = 101;
