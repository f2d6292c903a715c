// The layouts of the records' fields: one per table, dialect and user-defined columns, shared by
// every record made for them.
#include "MessageBoxes.h"
#include "records/ColumnTable.h"
#include "records/Records.h"

#include <algorithm>
#include <array>
#include <mutex>
#include <string>

namespace {

constexpr int kTables = 72;
constexpr int kDialects = sqlXmlFile + 1;

// A layout with the descriptions of its user-defined columns, which its entries point into.
struct ZRecordFieldLayout : ZFieldLayout
{
    std::vector<ZColumnDecl> UserColumns;
    std::vector<std::string> UserNames;
};

std::shared_ptr<const ZFieldLayout> MakeLayout(int tableIndex, uint8_t dialect, const QList<ZUserDataDef> &userColumns)
{
    auto layout = std::make_shared<ZRecordFieldLayout>();
    const std::span<const ZColumnDecl> columns = ColumnDeclsOf(tableIndex);
    layout->UserColumns.reserve(static_cast<size_t>(userColumns.size()));
    layout->UserNames.reserve(static_cast<size_t>(userColumns.size()));
    std::vector<ZFieldLayoutEntry> &entries = layout->Entries;
    entries.reserve(columns.size() + static_cast<size_t>(userColumns.size()));
    const auto taken = [&entries](uint32_t id) {
        return std::any_of(entries.begin(), entries.end(), [id](const ZFieldLayoutEntry &e) { return e.Id == id; });
    };
    // The base columns come first, then the user columns, then the table's own: of two with one
    // id, the earlier stays.
    for (const ZColumnDecl &decl : columns)
        if (decl.fieldId < FirstEntityFieldId)
            entries.push_back({decl.fieldId, ColumnFieldName(decl, dialect), &decl});
    for (const ZUserDataDef &def : userColumns) {
        const auto id = static_cast<uint32_t>(def.Number);
        if (taken(id))
            continue;
        layout->UserNames.push_back("user" + std::to_string(def.Number));
        const ZColumnDecl decl = UserColumnDecl(tableIndex, def, layout->UserNames.back().c_str());
        layout->UserColumns.push_back(decl);
        entries.push_back({id, ZColumnName(QString::fromLatin1(decl.column)), &layout->UserColumns.back()});
    }
    for (const ZColumnDecl &decl : columns)
        if (decl.fieldId >= FirstEntityFieldId && !taken(decl.fieldId))
            entries.push_back({decl.fieldId, ColumnFieldName(decl, dialect), &decl});
    std::stable_sort(entries.begin(), entries.end(),
                     [](const ZFieldLayoutEntry &a, const ZFieldLayoutEntry &b) { return a.Id < b.Id; });
    return layout;
}

struct ZLayoutCache
{
    std::mutex Lock;
    std::array<std::array<std::shared_ptr<const ZFieldLayout>, kDialects>, kTables + 1> Plain;
    struct ZWithUserColumns
    {
        int Table;
        uint8_t Dialect;
        QList<ZUserDataDef> UserColumns;
        std::shared_ptr<const ZFieldLayout> Layout;
    };
    std::vector<ZWithUserColumns> WithUserColumns;
};

} // namespace

ZColumnDecl UserColumnDecl(int tableIndex, const ZUserDataDef &def, const char *column)
{
    ZColumnDecl decl{tableIndex, static_cast<uint32_t>(def.Number), column, ZFieldKind::String};
    switch (def.DataType) {
    case 0:
    case 3: decl.length = 200; break; // the definition's size does not matter
    case 1:
        decl.kind = ZFieldKind::Float;
        decl.decimals = 3;
        break;
    case 2: decl.kind = ZFieldKind::Boolean; break;
    default: ShowInternalError("D29580494C7E4080B757099BFE70B923");
    }
    return decl;
}

std::shared_ptr<const ZFieldLayout> RecordLayout(int tableIndex, uint8_t dialect, const QList<ZUserDataDef> &userColumns)
{
    if (tableIndex < 1 || tableIndex > kTables || dialect >= kDialects)
        ShowInternalError("4B9E1D7A2C5F4E08A6D3B1F9C7E2A450");
    // Left to the end of the process, as the column table: a static record may outlive the statics.
    static ZLayoutCache *const cache = new ZLayoutCache;
    const std::lock_guard<std::mutex> guard(cache->Lock);
    if (userColumns.isEmpty()) {
        std::shared_ptr<const ZFieldLayout> &layout = cache->Plain[static_cast<size_t>(tableIndex)][dialect];
        if (!layout)
            layout = MakeLayout(tableIndex, dialect, userColumns);
        return layout;
    }
    for (const ZLayoutCache::ZWithUserColumns &known : cache->WithUserColumns)
        if (known.Table == tableIndex && known.Dialect == dialect && known.UserColumns == userColumns)
            return known.Layout;
    // A catalogue whose user columns change often would otherwise keep every layout it had.
    if (cache->WithUserColumns.size() >= 64)
        cache->WithUserColumns.erase(cache->WithUserColumns.begin());
    cache->WithUserColumns.push_back({tableIndex, dialect, userColumns, MakeLayout(tableIndex, dialect, userColumns)});
    return cache->WithUserColumns.back().Layout;
}
