#pragma once
// Row builders for the data files of the column table; included only by them. The base columns
// are not written here: the table adds them to every catalogue table.
#include "records/ColumnTable.h"
#include "records/TableNumbers.h"

namespace columndata {

constexpr ZColumnDecl Make(int table, uint32_t id, const char *column, ZFieldKind kind, int length,
                           int decimals, int refTable, ZReservedColumn reserved, const char *initial)
{
    return ZColumnDecl{table, id, column, kind, length, decimals, refTable, reserved, initial};
}

constexpr ZColumnDecl Bool(int t, uint32_t id, const char *c, const char *initial = nullptr)
{
    return Make(t, id, c, ZFieldKind::Boolean, 0, 0, 0, ZReservedColumn::None, initial);
}
constexpr ZColumnDecl Int(int t, uint32_t id, const char *c, const char *initial = nullptr)
{
    return Make(t, id, c, ZFieldKind::Integer, 0, 0, 0, ZReservedColumn::None, initial);
}
constexpr ZColumnDecl Int64(int t, uint32_t id, const char *c, const char *initial = nullptr)
{
    return Make(t, id, c, ZFieldKind::Int64, 0, 0, 0, ZReservedColumn::None, initial);
}
constexpr ZColumnDecl Float(int t, uint32_t id, const char *c, int decimals, const char *initial = nullptr)
{
    return Make(t, id, c, ZFieldKind::Float, 0, decimals, 0, ZReservedColumn::None, initial);
}
constexpr ZColumnDecl Str(int t, uint32_t id, const char *c, int length, const char *initial = nullptr)
{
    return Make(t, id, c, ZFieldKind::String, length, 0, 0, ZReservedColumn::None, initial);
}
constexpr ZColumnDecl Ref(int t, uint32_t id, const char *c, int target)
{
    return Make(t, id, c, ZFieldKind::DataRecord, 0, 0, target, ZReservedColumn::None, nullptr);
}
constexpr ZColumnDecl Date(int t, uint32_t id, const char *c)
{
    return Make(t, id, c, ZFieldKind::Date, 0, 0, 0, ZReservedColumn::None, nullptr);
}
constexpr ZColumnDecl Time(int t, uint32_t id, const char *c)
{
    return Make(t, id, c, ZFieldKind::Time, 0, 0, 0, ZReservedColumn::None, nullptr);
}
constexpr ZColumnDecl Memo(int t, uint32_t id, const char *c)
{
    return Make(t, id, c, ZFieldKind::Memo, 0, 0, 0, ZReservedColumn::None, nullptr);
}
constexpr ZColumnDecl Coord(int t, uint32_t id, const char *c)
{
    return Make(t, id, c, ZFieldKind::Coord, 0, 0, 0, ZReservedColumn::None, nullptr);
}
constexpr ZColumnDecl Rect(int t, uint32_t id, const char *c)
{
    return Make(t, id, c, ZFieldKind::Rect, 0, 0, 0, ZReservedColumn::None, nullptr);
}
constexpr ZColumnDecl FileData(int t, uint32_t id, const char *c)
{
    return Make(t, id, c, ZFieldKind::FileData, 0, 0, 0, ZReservedColumn::None, nullptr);
}
// Columns named differently per backend; the text is the plain name.
constexpr ZColumnDecl IntReserved(int t, uint32_t id, const char *c, ZReservedColumn which)
{
    return Make(t, id, c, ZFieldKind::Integer, 0, 0, 0, which, nullptr);
}
constexpr ZColumnDecl BoolReserved(int t, uint32_t id, const char *c, ZReservedColumn which)
{
    return Make(t, id, c, ZFieldKind::Boolean, 0, 0, 0, which, nullptr);
}
constexpr ZColumnDecl StrReserved(int t, uint32_t id, const char *c, int length, ZReservedColumn which)
{
    return Make(t, id, c, ZFieldKind::String, length, 0, 0, which, nullptr);
}

// What every row of a data file must satisfy; each file checks its rows with it at compile time,
// so a slip in a table number, id, length or reference target does not build.
constexpr bool ValidRows(std::span<const ZColumnDecl> rows)
{
    for (size_t i = 0; i < rows.size(); ++i) {
        const ZColumnDecl &r = rows[i];
        if (r.tableIndex < 1 || r.tableIndex > 72 || r.fieldId < FirstEntityFieldId || r.column == nullptr)
            return false;
        const bool text = r.kind == ZFieldKind::String || r.kind == ZFieldKind::NotNullString;
        if (text != (r.length > 0))
            return false;
        if (r.decimals < 0 || r.decimals > 4 || (r.kind != ZFieldKind::Float && r.decimals != 0))
            return false;
        if ((r.kind == ZFieldKind::DataRecord) != (r.refTable >= 1 && r.refTable <= 72) || r.refTable < 0
            || r.refTable > 72)
            return false;
        for (size_t j = 0; j < i; ++j)
            if (rows[j].tableIndex == r.tableIndex && rows[j].fieldId == r.fieldId)
                return false;
    }
    return true;
}

// The entity columns (ids from 101) of the data files, any table order.
// Pictures, films, film groups and the picture link tables.
std::span<const ZColumnDecl> PictureColumns();
// Master data, favourites, the old settings row, slide trays, export definitions, places,
// makers, persons, lab data, user data and queries, EXIF rows, geo rows, maps, file formats,
// saved searches.
std::span<const ZColumnDecl> MasterColumns();
// Settings, volumes and storage, users and locks, galleries, attributes.
std::span<const ZColumnDecl> SystemColumns();

} // namespace columndata
