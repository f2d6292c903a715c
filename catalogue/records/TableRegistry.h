#pragma once
// The registry of the 72 catalogue tables as plain data: fixed index, name, type code, entity
// and table class, and the index definitions in the order the tables declare them. The table
// objects and the database object are built from it; the columns are in ColumnTable.h.
#include <QString>
#include <span>

struct ZIndexDecl
{
    int tableIndex;     // registry index 1 to 72
    const char *column; // the indexed column; the index is "idx_" + table + "_" + column
    bool unique;
};

struct ZTableDecl
{
    int index;               // 1 to 72, fixed: code everywhere asks for "table i"
    const char *name;        // lower case
    const char *typeCode;    // four digits
    const char *entityClass; // e.g. "ZBild"
    const char *tableClass;  // "ZTable" or a subclass, e.g. "ZFilmTable"
};

constexpr int RegistryTableCount = 72;

// All 72 rows in index order (row i - 1 is table i).
std::span<const ZTableDecl> AllTableDecls();
// The row of table 1 to 72; none for any other index.
const ZTableDecl *TableDeclOf(int index);
// The table of a type code; none for "0012", "0013", unknown codes and the empty text.
const ZTableDecl *TableDeclByTypeCode(const QString &typeCode);
// The first table whose name equals the text exactly (case-sensitive); none when none does.
const ZTableDecl *TableDeclByName(const QString &name);

// Every index definition: grouped by table in index order, each table's in declared order.
std::span<const ZIndexDecl> AllIndexDecls();
// The index definitions of table 1 to 72 in declared order; empty for tables without any.
std::span<const ZIndexDecl> IndexDeclsOf(int tableIndex);
// "idx_" + table name + "_" + column.
QString IndexName(const ZIndexDecl &decl);
