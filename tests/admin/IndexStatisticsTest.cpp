// The engines' index statistics: recomputed where they go stale, on the embedded Firebird and
// the private MariaDB. A Firebird index made on an empty table keeps the selectivity 0 until
// told otherwise, and the optimiser then plans every assignment's listing as a full scan.
#include "CatalogueFixture.h"
#include "UpdateTables.h"
#include "database/IndexStatistics.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace index_statistics_test {

double Selectivity(ZBackend &backend, const QString &index)
{
    const QStringList values =
        ReadColumn(backend, QStringLiteral("select rdb$statistics from rdb$indices where rdb$index_name = ?"), {index});
    return values.isEmpty() ? -1.0 : values.front().toDouble();
}

// Pictures on five films, each with its own import date.
void AddPictures(ZBackend &backend, int count)
{
    for (int i = 0; i < count; ++i)
        backend.Execute(QStringLiteral("insert into bilder (ukey, film, imported) values (?, ?, ?)"),
                        {QStringLiteral("PIC%1").arg(i, 13, 10, QLatin1Char('0')), QStringLiteral("FILM%1").arg(i % 5),
                         QStringLiteral("2026%1").arg(i % 9000 + 1000, 4, 10, QLatin1Char('0'))});
}

TEST(IndexStatistics, FirebirdCatalogueFilledAfterItsIndexesIsFoundStaleAndRecomputed)
{
    std::unique_ptr<ZDataBase> db = OpenFirebirdCatalogue(QStringLiteral("stats_stale"));
    ASSERT_TRUE(db);
    ZBackend &backend = *db->Backend();
    RecomputeIndexStatistics(backend);
    EXPECT_FALSE(IndexStatisticsStale(backend)) << "tables without rows are not stale";
    AddPictures(backend, 20);
    ASSERT_EQ(Selectivity(backend, QStringLiteral("IDX_BILDER_FILM")), 0.0);
    EXPECT_TRUE(IndexStatisticsStale(backend));
    EXPECT_TRUE(RefreshStaleIndexStatistics(backend));
    EXPECT_NEAR(Selectivity(backend, QStringLiteral("IDX_BILDER_FILM")), 1.0 / 5, 1e-6);
    EXPECT_NEAR(Selectivity(backend, QStringLiteral("IDX_BILDER_IMPORTED")), 1.0 / 20, 1e-6);
    EXPECT_FALSE(IndexStatisticsStale(backend));
    EXPECT_FALSE(RefreshStaleIndexStatistics(backend)) << "nothing to do the second time";
}

// An old catalogue: rows, no index on the import date nor on the shooting date, and statistics
// from its empty days. The update brings both indexes and statistics that know the rows.
TEST(IndexStatistics, FirebirdTableUpdateAddsTheDateIndexesAndRecomputes)
{
    std::unique_ptr<ZDataBase> db = OpenFirebirdCatalogue(QStringLiteral("stats_update"));
    ASSERT_TRUE(db);
    ZBackend &backend = *db->Backend();
    backend.Execute(QStringLiteral("drop index idx_bilder_imported"), {});
    backend.Execute(QStringLiteral("drop index idx_bilder_makedate"), {});
    AddPictures(backend, 10);
    QStringList log;
    ASSERT_TRUE(RunTableUpdate(backend, {}, log)) << log.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("Firebird> Index ´idx_bilder_imported´ created...")));
    EXPECT_TRUE(log.contains(QStringLiteral("Firebird> Index ´idx_bilder_makedate´ created...")));
    EXPECT_GT(Selectivity(backend, QStringLiteral("IDX_BILDER_IMPORTED")), 0.0);
    EXPECT_NEAR(Selectivity(backend, QStringLiteral("IDX_BILDER_FILM")), 1.0 / 5, 1e-6);
    EXPECT_FALSE(IndexStatisticsStale(backend));
}

TEST(IndexStatistics, FirebirdRecomputesAfterAddingManyPicturesOnly)
{
    struct Case
    {
        const char *name;
        int rows;
        int added;
        bool recomputed;
    };
    const Case cases[] = {
        {"nothing added", 8, 0, false},
        {"under a quarter", 9, 2, false},
        {"a quarter", 8, 2, true},
        {"more than a quarter", 3, 2, true},
        {"a thousand in a large table", 9, 1000, true},
    };
    int number = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<ZDataBase> db = OpenFirebirdCatalogue(QStringLiteral("stats_added%1").arg(number++));
        ASSERT_TRUE(db);
        ZBackend &backend = *db->Backend();
        AddPictures(backend, c.rows);
        EXPECT_EQ(RefreshIndexStatisticsAfterAdding(backend, c.added), c.recomputed);
        EXPECT_EQ(Selectivity(backend, QStringLiteral("IDX_BILDER_FILM")) > 0.0, c.recomputed);
    }
}

TEST(IndexStatistics, MariaDbAnalyzesEveryIndexedTableAndIsNeverStale)
{
    ORVENA_REQUIRE_MARIADB();
    ZMariaDbTestDatabase server;
    ASSERT_TRUE(server.Ok()) << server.Error().toStdString();
    std::unique_ptr<ZDataBase> db = OpenMariaDbCatalogue(server);
    ASSERT_TRUE(db);
    ZBackend &backend = *db->Backend();
    AddPictures(backend, 10);
    int indexed = 0;
    for (const ZTableDecl &table : AllTableDecls())
        indexed += IndexDeclsOf(table.index).empty() ? 0 : 1;
    EXPECT_EQ(RecomputeIndexStatistics(backend), indexed);
    EXPECT_FALSE(IndexStatisticsStale(backend));
    // The connection is still good for the next statement: ANALYZE's answer rows were read.
    EXPECT_EQ(ReadColumn(backend, QStringLiteral("select count(*) from bilder")), QStringList{QStringLiteral("10")});
    QStringList log;
    ASSERT_TRUE(RunTableUpdate(backend, {}, log)) << log.join(QLatin1Char('\n')).toStdString();
}

// Hands every call to the real connection and notes, for each statement run, whether it ran
// inside a transaction, and how many transactions were started and committed.
class ZTransactionCountingBackend : public ZBackend
{
public:
    explicit ZTransactionCountingBackend(ZBackend &inner) : FInner(inner) {}
    uint8_t Dialect() const override { return FInner.Dialect(); }
    const ZConnectParams &Params() const override { return FInner.Params(); }
    ZDataSet &DataSet() override { return FInner.DataSet(); }
    int64_t Execute(const QString &text, const QVariantList &values) override
    {
        (FInner.InTransaction() ? InsideTransaction : OutsideTransaction) += 1;
        return FInner.Execute(text, values);
    }
    int64_t SelectRows(const QString &text, const QVariantList &values,
                       const std::function<bool(const ZResultColumns &)> &onRow) override
    {
        Selects.append(text);
        return FInner.SelectRows(text, values, onRow);
    }
    QByteArray PageContents(uint32_t page) override { return HidePages ? QByteArray() : FInner.PageContents(page); }
    void StartTransaction() override
    {
        ++Started;
        FInner.StartTransaction();
    }
    void StartReadOnlyTransaction() override
    {
        ++Started;
        FInner.StartReadOnlyTransaction();
    }
    void Commit() override
    {
        ++Committed;
        FInner.Commit();
    }
    void Rollback() override { FInner.Rollback(); }
    bool InTransaction() const override { return FInner.InTransaction(); }

    int InsideTransaction = 0;
    int OutsideTransaction = 0;
    int Started = 0;
    int Committed = 0;
    QStringList Selects;
    // As an engine that hands out no pages (a user who does not own the database).
    bool HidePages = false;

private:
    ZBackend &FInner;
};

// Every index of a table with rows in one transaction: a commit per index waits for the disk
// once per index. A transaction the caller holds is used and left open for the caller to end.
TEST(IndexStatistics, FirebirdRecomputesEveryIndexUnderOneCommit)
{
    std::unique_ptr<ZDataBase> db = OpenFirebirdCatalogue(QStringLiteral("stats_one_commit"));
    ASSERT_TRUE(db);
    ZBackend &backend = *db->Backend();
    AddPictures(backend, 10);
    {
        ZTransactionCountingBackend counting(backend);
        const int done = RecomputeIndexStatistics(counting);
        EXPECT_GT(done, 1);
        // Only the tables with rows: most of a new catalogue's tables are empty.
        const QStringList all = ReadColumn(
            backend, QStringLiteral("select count(*) from rdb$indices i join rdb$relations r on r.rdb$relation_name = "
                                    "i.rdb$relation_name where coalesce(r.rdb$system_flag, 0) = 0"));
        ASSERT_EQ(all.size(), 1);
        EXPECT_LT(done, all.front().toInt());
        EXPECT_EQ(counting.InsideTransaction, done);
        EXPECT_EQ(counting.OutsideTransaction, 0);
        EXPECT_EQ(counting.Started, 1);
        EXPECT_EQ(counting.Committed, 1);
        EXPECT_FALSE(backend.InTransaction());
        EXPECT_NEAR(Selectivity(backend, QStringLiteral("IDX_BILDER_FILM")), 1.0 / 5, 1e-6);
    }
    backend.StartTransaction();
    backend.Execute(QStringLiteral("insert into bilder (ukey, film, imported) values (?, ?, ?)"),
                    {QStringLiteral("PICHELD00000001"), QStringLiteral("FILM9"), QStringLiteral("20261234")});
    {
        ZTransactionCountingBackend counting(backend);
        const int done = RecomputeIndexStatistics(counting);
        EXPECT_EQ(counting.InsideTransaction, done);
        EXPECT_EQ(counting.Started, 0);
        EXPECT_EQ(counting.Committed, 0);
        EXPECT_TRUE(backend.InTransaction()) << "the caller's transaction is the caller's to end";
    }
    backend.Commit();
    EXPECT_EQ(ReadColumn(backend, QStringLiteral("select count(*) from bilder")), QStringList{QStringLiteral("11")});
}

// The open asks the tables' pointer pages whether they hold data pages before it asks a table
// for a row: asking the table makes the engine load its metadata, for every empty table of a
// young catalogue at each start. A page that proves nothing must leave the table to be asked,
// so every case answers alike whether the engine hands its pages out or not.
TEST(IndexStatistics, FirebirdStaleCheckReadsPointerPagesAndAsksOnlyTablesWithDataPages)
{
    struct Case
    {
        const char *name;
        const char *insert; // a row for a table whose indexes say "empty", or none
        bool deleteAgain;
        bool stale;
        bool tableAsked; // with the pages handed out
    };
    const Case cases[] = {
        {"no rows anywhere", nullptr, false, false, false},
        {"a film", "insert into filme (ukey, caption, nummer) values ('FILMSTALE0000001', 'Film', 1)", false, true, true},
        {"a film deleted again", "insert into filme (ukey, caption, nummer) values ('FILMSTALE0000001', 'Film', 1)", true,
         false, true},
    };
    int number = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<ZDataBase> db = OpenFirebirdCatalogue(QStringLiteral("stats_pages%1").arg(number++));
        ASSERT_TRUE(db);
        ZBackend &backend = *db->Backend();
        RecomputeIndexStatistics(backend); // the template's own rows
        if (c.insert)
            backend.Execute(QString::fromLatin1(c.insert), {});
        if (c.deleteAgain)
            backend.Execute(QStringLiteral("delete from filme"), {});
        for (const bool hidden : {false, true}) {
            SCOPED_TRACE(hidden ? "pages hidden" : "pages handed out");
            ZTransactionCountingBackend counting(backend);
            counting.HidePages = hidden;
            EXPECT_EQ(IndexStatisticsStale(counting), c.stale);
            const bool asked = std::any_of(counting.Selects.cbegin(), counting.Selects.cend(), [](const QString &text) {
                return text.contains(QStringLiteral("exists (select 1 from \""));
            });
            EXPECT_EQ(asked, hidden || c.tableAsked);
        }
    }
}

} // namespace index_statistics_test
