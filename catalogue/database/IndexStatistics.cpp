// Recomputing the engines' index statistics where they go stale.
#include "database/IndexStatistics.h"

#include "database/backends/Backend.h"
#include "fields/Fields.h"
#include "records/Query.h"
#include "records/Records.h"
#include "records/TableRegistry.h"

#include <QHash>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QStringList>

#include <cstring>
#include <functional>
#include <utility>
#include <vector>

namespace {

Q_LOGGING_CATEGORY(IndexStatisticsTrace, "orvena.statistics", QtWarningMsg)

constexpr int64_t kManyPictures = 1000;

// The names come from the engine's own catalogue, yet they go into a statement as text: only
// what an unquoted Firebird name may hold passes, and it is quoted as it is stored.
bool PlainSystemName(const QString &name)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Z][A-Z0-9_$]*$"));
    return plain.match(name).hasMatch();
}

QString QuotedSystemName(const QString &name)
{
    return QLatin1Char('"') + name + QLatin1Char('"');
}

// One statement for all the tables: a statement each made the open wait for as many prepares as
// a new catalogue has empty tables.
bool AnyHasRows(ZBackend &backend, const QStringList &quotedTables)
{
    if (quotedTables.isEmpty())
        return false;
    QString select = QStringLiteral("select first 1 1 from rdb$database where ");
    for (qsizetype i = 0; i < quotedTables.size(); ++i) {
        if (i > 0)
            select += QStringLiteral(" or ");
        select += QStringLiteral("exists (select 1 from ") + quotedTables[i] + QLatin1Char(')');
    }
    bool any = false;
    backend.SelectRows(select, {}, [&any](const ZResultColumns &) {
        any = true;
        return false;
    });
    return any;
}

// The user's own indexes and the primary and foreign keys' indexes of the user's tables, each
// with its table.
const QString kFirebirdIndexes = QStringLiteral(
    "select i.rdb$index_name, i.rdb$relation_name from rdb$indices i join rdb$relations r "
    "on r.rdb$relation_name = i.rdb$relation_name where coalesce(r.rdb$system_flag, 0) = 0 order by i.rdb$index_name");

// The tables with an index whose statistics still say "empty", and every table's pointer pages
// (the pages that list a table's data pages). Apart: joined, the engine read all the pages once
// for each index.
const QString kFirebirdEmptyTables = QStringLiteral(
    "select r.rdb$relation_name, r.rdb$relation_id from rdb$relations r where coalesce(r.rdb$system_flag, 0) = 0 "
    "and exists (select 1 from rdb$indices i where i.rdb$relation_name = r.rdb$relation_name "
    "and coalesce(i.rdb$statistics, 0) = 0)");
const QString kFirebirdPointerPages =
    QStringLiteral("select rdb$relation_id, rdb$page_number from rdb$pages where rdb$page_type = 4");

// A pointer page as Firebird 3 keeps it (on-disk structure 12, in the server's byte order): the
// page header with the type at 0 and the page's own number at 12, sequence and next page, then
// at 24 the count of data pages it lists and at 26 the table's id. Type, number and id are
// checked, so a layout of another version proves nothing rather than something wrong.
constexpr char kPointerPageType = 4;
constexpr int kPageNumberAt = 12;
constexpr int kDataPageCountAt = 24;
constexpr int kRelationIdAt = 26;

template <class T> T ReadAt(const QByteArray &page, int offset)
{
    T value{};
    std::memcpy(&value, page.constData() + offset, sizeof value);
    return value;
}

// True only when the page is that table's pointer page and lists no data page: a table without
// a data page has no row. A page that reads otherwise (another layout or byte order, a page
// not handed out) proves nothing.
bool ListsNoDataPage(const QByteArray &page, uint32_t number, uint16_t relation)
{
    if (page.size() < kRelationIdAt + int(sizeof(uint16_t)))
        return false;
    return page.at(0) == kPointerPageType && ReadAt<uint32_t>(page, kPageNumberAt) == number
        && ReadAt<uint16_t>(page, kRelationIdAt) == relation && ReadAt<uint16_t>(page, kDataPageCountAt) == 0;
}

bool Logged(const char *when, const std::function<void()> &work)
{
    try {
        work();
        return true;
    } catch (const EDatabaseError &error) {
        qCWarning(IndexStatisticsTrace).noquote() << "index statistics not recomputed" << when << ":" << error.what();
        return false;
    }
}

} // namespace

int RecomputeIndexStatistics(ZBackend &backend)
{
    int done = 0;
    switch (backend.Dialect()) {
    case sqlFirebird: {
        std::vector<std::pair<QString, QString>> indexes; // index, its table
        backend.SelectRows(kFirebirdIndexes, {}, [&indexes](const ZResultColumns &row) {
            indexes.emplace_back(row.FieldValue(0).toString().trimmed(), row.FieldValue(1).toString().trimmed());
            return true;
        });
        // An index of a table without rows would be told "empty" again, which it says already
        // when it never saw a row.
        QHash<QString, bool> tableHasRows;
        // One commit for all: a commit of its own per index waits for the disk once per index,
        // which an import into a new catalogue feels as a pause at its end.
        const bool own = !backend.InTransaction();
        if (own)
            backend.StartTransaction();
        try {
            for (const auto &[index, table] : indexes) {
                if (!PlainSystemName(index))
                    continue;
                // A table whose name cannot go into a statement is not asked: its index is done.
                if (PlainSystemName(table)) {
                    auto known = tableHasRows.constFind(table);
                    if (known == tableHasRows.constEnd())
                        known = tableHasRows.insert(table, AnyHasRows(backend, {QuotedSystemName(table)}));
                    if (!*known)
                        continue;
                }
                backend.Execute(QStringLiteral("set statistics index ") + QuotedSystemName(index), {});
                ++done;
            }
            if (own)
                backend.Commit();
        } catch (...) {
            if (own && backend.InTransaction())
                backend.Rollback();
            throw;
        }
        break;
    }
    case sqlMySql:
        for (const ZTableDecl &table : AllTableDecls()) {
            if (IndexDeclsOf(table.index).empty())
                continue;
            // ANALYZE answers with a row per table; it is read and dropped.
            backend.SelectRows(QStringLiteral("analyze table ")
                                   + ZField::QuoteIdentifier(sqlMySql, QString::fromLatin1(table.name)),
                               {}, [](const ZResultColumns &) { return true; });
            ++done;
        }
        break;
    default:
        break;
    }
    return done;
}

bool IndexStatisticsStale(ZBackend &backend)
{
    if (backend.Dialect() != sqlFirebird)
        return false;
    std::vector<std::pair<QString, uint16_t>> tables; // name, relation id
    backend.SelectRows(kFirebirdEmptyTables, {}, [&tables](const ZResultColumns &row) {
        tables.emplace_back(row.FieldValue(0).toString().trimmed(), uint16_t(row.FieldValue(1).toUInt()));
        return true;
    });
    if (tables.empty())
        return false;
    QMultiHash<uint16_t, uint32_t> pointerPages;
    backend.SelectRows(kFirebirdPointerPages, {}, [&pointerPages](const ZResultColumns &row) {
        pointerPages.insert(uint16_t(row.FieldValue(0).toUInt()), uint32_t(row.FieldValue(1).toUInt()));
        return true;
    });
    // Asking a table itself for a row makes the engine load its metadata first, which for the
    // many empty tables of a young catalogue was most of the open's own work. Their pointer
    // pages tell the same for a table without data pages; only the others are asked.
    QStringList asked;
    for (const auto &[table, relation] : tables) {
        bool withoutData = pointerPages.contains(relation);
        for (auto page = pointerPages.constFind(relation); withoutData && page != pointerPages.cend() && page.key() == relation;
             ++page)
            withoutData = ListsNoDataPage(backend.PageContents(page.value()), page.value(), relation);
        if (!withoutData && PlainSystemName(table))
            asked.append(QuotedSystemName(table));
    }
    return AnyHasRows(backend, asked);
}

bool RefreshStaleIndexStatistics(ZBackend &backend)
{
    bool recomputed = false;
    Logged("at open", [&] {
        if (IndexStatisticsStale(backend))
            recomputed = RecomputeIndexStatistics(backend) > 0;
    });
    return recomputed;
}

bool RefreshIndexStatisticsAfterAdding(ZBackend &backend, int64_t added)
{
    if (added <= 0)
        return false;
    bool recomputed = false;
    Logged("after adding pictures", [&] {
        bool many = added >= kManyPictures;
        if (!many) {
            // A quarter of the table: counting stops at four times the pictures added, so a
            // large catalogue is not read to the end for a small import.
            int64_t seen = 0;
            backend.SelectRows(QStringLiteral("select ukey from bilder"), {}, [&seen, added](const ZResultColumns &) {
                return ++seen <= 4 * added;
            });
            many = seen <= 4 * added;
        }
        if (many)
            recomputed = RecomputeIndexStatistics(backend) > 0;
    });
    return recomputed;
}

bool RecomputeIndexStatisticsLogged(ZBackend &backend)
{
    return Logged("after the table change", [&] { RecomputeIndexStatistics(backend); });
}
