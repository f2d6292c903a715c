// The column table: the base columns of every table joined with the entity columns of the data
// files, the lookups over it and the field factory.
#include "records/ColumnTable.h"

#include "MessageBoxes.h"
#include "fields/Fields.h"
#include "records/ColumnTableData.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <functional>
#include <type_traits>
#include <utility>
#include <vector>

namespace {

using namespace columndata;

constexpr int TableCount = 72;

// Every record has these (ZDataRecord creates them); there is no field 2.
std::array<ZColumnDecl, 6> BaseColumns(int table)
{
    return {{
        Make(table, FieldIdUkey, "ukey", ZFieldKind::NotNullString, 32, 0, 0, ZReservedColumn::None, nullptr),
        Str(table, FieldIdCaption, "caption", 50),
        Make(table, FieldIdUpdated, "updated", ZFieldKind::DateTime, 0, 0, 0, ZReservedColumn::None, nullptr),
        Make(table, FieldIdCreated, "created", ZFieldKind::DateTime, 0, 0, 0, ZReservedColumn::None, nullptr),
        Str(table, FieldIdCreator, "creator", 12),
        Str(table, FieldIdEditor, "editor", 12),
    }};
}

struct ZColumnIndex
{
    std::vector<ZColumnDecl> Rows;
    // Per row its column name and initial value as texts, made once: every record of a listing
    // names its fields with them, and records of one class then share their names' data.
    std::vector<QString> Names;
    std::vector<QString> Initials;
    // The rows of table t are Rows[Start[t]] up to Rows[Start[t + 1]].
    std::array<size_t, TableCount + 2> Start{};
};

ZColumnIndex BuildIndex()
{
    std::vector<ZColumnDecl> entity;
    for (auto part : {PictureColumns(), MasterColumns(), SystemColumns()})
        entity.insert(entity.end(), part.begin(), part.end());
    std::stable_sort(entity.begin(), entity.end(), [](const ZColumnDecl &a, const ZColumnDecl &b) {
        return a.tableIndex != b.tableIndex ? a.tableIndex < b.tableIndex : a.fieldId < b.fieldId;
    });

    ZColumnIndex index;
    index.Rows.reserve(entity.size() + 6 * TableCount);
    auto next = entity.begin();
    for (int table = 1; table <= TableCount; ++table) {
        index.Start[static_cast<size_t>(table)] = index.Rows.size();
        for (const ZColumnDecl &base : BaseColumns(table))
            index.Rows.push_back(base);
        for (; next != entity.end() && next->tableIndex == table; ++next)
            index.Rows.push_back(*next);
    }
    index.Start[TableCount + 1] = index.Rows.size();
    index.Names.reserve(index.Rows.size());
    index.Initials.reserve(index.Rows.size());
    for (const ZColumnDecl &decl : index.Rows) {
        index.Names.push_back(QString::fromLatin1(decl.column));
        index.Initials.push_back(decl.initial ? QString::fromLatin1(decl.initial) : QString());
    }
    return index;
}

const ZColumnIndex &Index()
{
    static const ZColumnIndex index = BuildIndex();
    return index;
}

// The row of the index the declaration is, or -1 for a declaration of the caller's own.
std::ptrdiff_t IndexRowOf(const ZColumnDecl &decl)
{
    const std::vector<ZColumnDecl> &rows = Index().Rows;
    const std::less<const ZColumnDecl *> before;
    if (rows.empty() || before(&decl, rows.data()) || !before(&decl, rows.data() + rows.size()))
        return -1;
    return &decl - rows.data();
}

} // namespace

std::span<const ZColumnDecl> AllColumnDecls()
{
    return Index().Rows;
}

std::span<const ZColumnDecl> ColumnDeclsOf(int tableIndex)
{
    if (tableIndex < 1 || tableIndex > TableCount)
        return {};
    const ZColumnIndex &index = Index();
    const auto t = static_cast<size_t>(tableIndex);
    return std::span<const ZColumnDecl>(index.Rows).subspan(index.Start[t], index.Start[t + 1] - index.Start[t]);
}

const ZColumnDecl *FindColumnDecl(int tableIndex, uint32_t fieldId)
{
    const auto columns = ColumnDeclsOf(tableIndex);
    const auto it = std::lower_bound(columns.begin(), columns.end(), fieldId,
                                     [](const ZColumnDecl &d, uint32_t id) { return d.fieldId < id; });
    return it != columns.end() && it->fieldId == fieldId ? &*it : nullptr;
}

const ZColumnDecl *FindColumnDecl(int tableIndex, const QString &column)
{
    for (const ZColumnDecl &decl : ColumnDeclsOf(tableIndex)) {
        if (column == QLatin1String(decl.column))
            return &decl;
        if (decl.reserved != ZReservedColumn::None)
            for (uint8_t dialect = sqlFirebird; dialect <= sqlOracle; ++dialect)
                if (column == ReservedColumnName(decl.reserved, dialect))
                    return &decl;
    }
    return nullptr;
}

QString ReservedColumnName(ZReservedColumn which, uint8_t dialect)
{
    switch (which) {
    case ZReservedColumn::None: return QString();
    case ZReservedColumn::Admin:
        return dialect == sqlFirebird ? QStringLiteral("iadmin") : QStringLiteral("admin");
    case ZReservedColumn::Position:
        return dialect == sqlFirebird ? QStringLiteral("iposition") : QStringLiteral("position");
    case ZReservedColumn::Session:
        return dialect == sqlOracle ? QStringLiteral("isession") : QStringLiteral("session");
    case ZReservedColumn::Size:
        return dialect == sqlFirebird || dialect == sqlOracle ? QStringLiteral("isize") : QStringLiteral("size");
    }
    return QString();
}

QString ColumnNameFor(const ZColumnDecl &decl, uint8_t dialect)
{
    if (decl.reserved != ZReservedColumn::None)
        return ReservedColumnName(decl.reserved, dialect);
    const std::ptrdiff_t row = IndexRowOf(decl);
    return row >= 0 ? Index().Names[static_cast<size_t>(row)] : QString::fromLatin1(decl.column);
}

namespace ColumnTable {

// The name a field of the column holds: the index's own text where the column has one, so that
// the fields of a listing take it without a look-up in the pool of names.
ZColumnName FieldColumnName(const ZColumnDecl &decl, uint8_t dialect)
{
    if (decl.reserved == ZReservedColumn::None)
        if (const std::ptrdiff_t row = IndexRowOf(decl); row >= 0)
            return ZColumnName::Lasting(Index().Names[static_cast<size_t>(row)]);
    return ZColumnName(ColumnNameFor(decl, dialect));
}

// Hands the kind of the column (as std::type_identity) and its constructor's arguments to the
// builder, so that making a field, making it in a record's storage and measuring it share one
// list of kinds.
template <class Build>
auto WithColumnKind(const ZColumnDecl &decl, ZFieldOwner *owner, const ZFieldOwner *picture, ZColumnName name,
                    ZRecordSource *referenced, Build &&build)
{
    const uint32_t id = decl.fieldId;
    using std::type_identity;
    switch (decl.kind) {
    case ZFieldKind::Boolean: return build(type_identity<ZBooleanField>(), owner, name, id);
    case ZFieldKind::Date: return build(type_identity<ZDateField>(), owner, name, id);
    case ZFieldKind::DateTime: return build(type_identity<ZDateTimeField>(), owner, name, id);
    case ZFieldKind::Time: return build(type_identity<ZTimeField>(), owner, name, id);
    case ZFieldKind::DataRecord: return build(type_identity<ZDataRecordField>(), owner, referenced, name, id);
    case ZFieldKind::Float: return build(type_identity<ZFloatField>(), owner, decl.decimals, name, id);
    case ZFieldKind::Integer: return build(type_identity<ZIntegerField>(), owner, name, id);
    case ZFieldKind::Int64: return build(type_identity<ZInt64Field>(), owner, name, id);
    case ZFieldKind::Memo: return build(type_identity<ZMemoField>(), owner, name, id);
    case ZFieldKind::String: return build(type_identity<ZStringField>(), owner, decl.length, name, id);
    case ZFieldKind::NotNullString:
        return build(type_identity<ZNotNullStringField>(), owner, decl.length, name, id);
    case ZFieldKind::Rect: return build(type_identity<ZRectField>(), owner, picture, name, id);
    case ZFieldKind::FileData: return build(type_identity<ZFileDataField>(), owner, name, id);
    case ZFieldKind::Coord: return build(type_identity<ZCoordField>(), owner, name, id);
    }
    ShowInternalError("6F0C2B8E4D1A4E7C9B3F5A2D8E1C7B40");
}

// The same with the column's own name in the dialect, owner and picture one.
template <class Build>
auto WithColumnKind(const ZColumnDecl &decl, ZFieldOwner *owner, uint8_t dialect, ZRecordSource *referenced,
                    Build &&build)
{
    return WithColumnKind(decl, owner, owner, FieldColumnName(decl, dialect), referenced, std::forward<Build>(build));
}

} // namespace ColumnTable

std::unique_ptr<ZField> CreateColumnField(const ZColumnDecl &decl, ZFieldOwner *owner, uint8_t dialect,
                                          ZRecordSource *referenced)
{
    return ColumnTable::WithColumnKind(decl, owner, dialect, referenced,
                                       []<class Kind>(std::type_identity<Kind>, auto &&...args) -> std::unique_ptr<ZField> {
                                           return std::make_unique<Kind>(std::forward<decltype(args)>(args)...);
                                       });
}

ZField *ConstructColumnField(ZFieldList &fields, const ZColumnDecl &decl, ZColumnName name,
                             const ZFieldOwner *picture, ZRecordSource *referenced)
{
    return ColumnTable::WithColumnKind(decl, nullptr, picture, name, referenced,
                                       [&fields]<class Kind>(std::type_identity<Kind>, auto &&...args) -> ZField * {
                                           return fields.Construct<Kind>(std::forward<decltype(args)>(args)...);
                                       });
}

ZColumnName ColumnFieldName(const ZColumnDecl &decl, uint8_t dialect)
{
    return ColumnTable::FieldColumnName(decl, dialect);
}

void LoadInitialValue(ZField &field, const ZColumnDecl &decl)
{
    if (decl.initial == nullptr)
        return;
    const std::ptrdiff_t row = IndexRowOf(decl);
    field.LoadStorageText(row >= 0 ? Index().Initials[static_cast<size_t>(row)] : QString::fromLatin1(decl.initial));
}
