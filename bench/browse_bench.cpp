// Browsing speed on generated catalogues with one film each, of 5,000 and of 20,000 pictures:
//   browse_bench --gencat PATH [--pictures N,M...] [--keep DIR]
// B1  a click on the film's node until the browser is filled: the explorer's listing (its select
//     with the row limit, records, filters) into the browser (fill, sort, first picture), against
//     the floor: the same select through the client library on an attachment of its own, every
//     column of every row read as the records read it (typed: texts decoded, numbers as numbers),
//     nothing formatted as text and no records;
// B2  the first visible page of thumbnails painted with a cold cache, then a scroll through all
//     pictures page by page at the 20 MiB budget;
// B3  the thumbnail cache alone: 100,000 Zipf-distributed gets (an add on each miss) at 300 MiB;
// B4  the heap a listing of the film takes per listed picture.
// B1 runs seven rounds with the sides in turn, the order swapped every round, after one untimed
// round; the medians and the machine's load are printed per size with B1's ratio, the median of
// the rounds' own ratios (each click against the floor beside it); the run fails when a
// listing has other than the generated pictures, when the browser holds a picture the floor did
// not read, or a sampled picture's caption or film position differs from the floor's row. The last line is "ratio=<the larger of the
// sizes' B1 / floor>".
#include "BenchBareFirebird.h"
#include "BenchCatalogue.h"
#include "BenchExplorer.h"
#include "BenchTiming.h"
#include "browser/Browser.h"
#include "explorer/Explorer.h"
#include "GloVar.h"
#include "MemoryReuse.h"
#include "PrgConfig.h"
#include "browser/ThumbCache.h"
#include "database/Customising.h"
#include "database/DataBase.h"
#include "database/backends/FirebirdBackend.h"
#include "entities/Bild.h"
#include "xmlWrapper.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QListView>
#include <QProcess>
#include <QScrollBar>
#include <QTemporaryDir>

#include <malloc.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

namespace {

constexpr int kRounds = 7;

// The film node as the shipped definition has it: the node of a film lists its pictures in
// film order.
const QByteArray kDefinition = R"(<?xml version="1.0" encoding="UTF-8"?>
<orvena>
  <explorer>
    <node id="Films" caption="Filme">
      <items table="filme" id="Film">
        <images func="sql">select * from bilder where film = '${key}' order by filmpos</images>
      </items>
    </node>
  </explorer>
</orvena>
)";

// The raw fetch runs the listing's statement: the node's select with its key bound and the
// browser's maximum as the row limit.
ZStatement NodeSelect(ZDataBase &database, const ZExplorerNode &node)
{
    const ZXmlNode images = FindChildElement(node.Data.Element, "images");
    ZStatement statement = BindNodeKey(QString::fromUtf8(GetNodeText(images)).trimmed(), node.Data.Key);
    statement.Text = ApplyRowLimit(database.SqlDialect(), statement.Text, Config->GetMaxPictures());
    return statement;
}

// The main window's hand-over between explorer and browser, with the moment the fill's end
// begins noted.
class ZTimedSink : public ZPictureSink
{
public:
    ZTimedSink(TDlgBrowser &browser, const QElapsedTimer &timer) : FBrowser(browser), FTimer(timer) {}
    void ClearPictures() override { FBrowser.ClearPictures(); }
    void BeginFill() override { FBrowser.BeginFill(); }
    void AppendPicture(std::unique_ptr<ZBild> picture) override { FBrowser.AppendPicture(std::move(picture)); }
    void EndFill() override
    {
        EndBegan = Milliseconds(FTimer);
        FBrowser.EndFill();
    }
    int PictureCount() const override { return FBrowser.PictureCount(); }

    double EndBegan = 0;

private:
    TDlgBrowser &FBrowser;
    const QElapsedTimer &FTimer;
};

// What a click on the node does: the explorer lists its pictures into the browser.
double ListNode(TDlgExplorer &explorer, ZExplorerNode *node, TDlgBrowser &browser, double &endFill)
{
    QElapsedTimer timer;
    ZTimedSink sink(browser, timer);
    explorer.SetPictureSink(&sink);
    timer.start();
    explorer.ShowNodePictures(node);
    const double total = Milliseconds(timer);
    explorer.SetPictureSink(nullptr);
    endFill = total - sink.EndBegan;
    return total;
}

// The records of the select alone, made and freed, without explorer and browser.
double RecordsOnly(ZDataBase &database, const ZStatement &select)
{
    QElapsedTimer timer;
    timer.start();
    database.ClearFilmCache();
    int64_t made = 0;
    database.QueryPicturesEach(select.Text, select.Values, [&made](std::unique_ptr<ZDataRecord> picture) {
        made += picture ? 1 : 0;
        return true;
    });
    const double ms = Milliseconds(timer);
    if (made == 0)
        std::fprintf(stderr, "the select made no records\n");
    return ms;
}

double PaintVisible(TDlgBrowser &browser)
{
    QElapsedTimer timer;
    timer.start();
    (void)browser.ThumbViewer->viewport()->grab();
    return Milliseconds(timer);
}

void CacheAlone()
{
    ZThumbCache cache;
    cache.SetBudget(300LL * 1024 * 1024);
    const int universe = 20000;
    const int operations = 100000;
    // Zipf with exponent 1 over the keys: a few pictures are looked at again and again.
    std::vector<double> cumulative(universe);
    double sum = 0;
    for (int k = 0; k < universe; ++k) {
        sum += 1.0 / (k + 1);
        cumulative[size_t(k)] = sum;
    }
    std::mt19937 random(20261215);
    std::uniform_real_distribution<double> uniform(0.0, sum);
    std::vector<QString> keys;
    keys.reserve(universe);
    for (int k = 0; k < universe; ++k)
        keys.push_back(QStringLiteral("%1").arg(k, 32, 16, QLatin1Char('0')).toUpper());
    std::vector<int> picks(operations);
    for (int &pick : picks)
        pick = int(std::lower_bound(cumulative.begin(), cumulative.end(), uniform(random)) - cumulative.begin());
    ZBitmap thumb(120, 120);
    thumb.Fill(90, 120, 150);

    QElapsedTimer timer;
    timer.start();
    int hits = 0;
    for (int pick : picks) {
        const ZBitmap *found = nullptr;
        if (cache.GetThumb(keys[size_t(pick)], found)) {
            ++hits;
            continue;
        }
        cache.AddThumb(keys[size_t(pick)], thumb);
    }
    const double ms = Milliseconds(timer);
    std::printf("B3 cache alone: %d operations in %.1f ms (%.2f us each), %d hits, %d entries, %d %% full\n", operations,
                ms, ms * 1000.0 / operations, hits, cache.EntryCount(), cache.FillPercent());
}

struct ZTreeInstalled
{
    explicit ZTreeInstalled(ZExplorerTree *tree) { SetExplorerTree(tree); }
    ~ZTreeInstalled() { SetExplorerTree(nullptr); }
};

int RunSize(const QString &gencat, int count, const QString &folder, double &ratio)
{
    const QString file = folder + QStringLiteral("/browse%1.fdb").arg(count);
    if (!QFileInfo::exists(file) && !GenerateOneFilmCatalogue(gencat, count, file))
        return 1;
    ZDataBase database;
    if (!AttachLocalCatalogue(database, file))
        return 1;
    // The settings of a user of our own: the browser's maximum is the default one.
    const ZBenchGlobals globals(database, folder);
    CreateThumbnailCache(20);

    ZDefinitionDocument definition;
    if (!LoadExplorerDefinition(folder, kDefinition, definition))
        return 1;
    {
        TDlgExplorer explorer;
        const ZXmlDocument document = definition.Document;
        explorer.SetDefinitionSource([document] { return document; });
        // The film records add their nodes through the installed tree.
        const ZTreeInstalled tree(&explorer);
        explorer.RebuildExplorerTree();
        ZExplorerNode *films = explorer.Model->Root(0);
        explorer.ExpandNode(films);
        ZExplorerNode *node = films && !films->Children.empty() ? films->Children.front().get() : nullptr;
        if (!node) {
            std::fprintf(stderr, "the explorer shows no film\n");
            return 1;
        }
        const ZStatement select = NodeSelect(database, *node);

        TDlgBrowser browser;
        browser.resize(1000, 700);
        browser.show();
        browser.ShowThumbnailView();
        QApplication::processEvents();

        ZBareFirebird bare(file);
        std::vector<double> floors, fills, ends, records;
        int rows = 0;
        ZBareListing listing;
        // A listing that stopped early, or listed other pictures, would be fast for nothing.
        const auto listedAll = [&] {
            rows = int(listing.Rows.size());
            if (rows != count) {
                std::fprintf(stderr, "%d pictures asked for, the bare fetch read %d\n", count, rows);
                return false;
            }
            return SameAsBareListing("film node", listing, browser.PictureCount(), false,
                                     [&browser](int i, QString &key, QString &caption, qlonglong &filmPos) {
                                         const std::shared_ptr<ZBild> picture = browser.Picture(i);
                                         key = picture->Ukey();
                                         caption = picture->FieldByID(FieldIdCaption)->AsString();
                                         filmPos = picture->FieldByID(ZBild::FieldFilmPos)->AsInteger();
                                     });
        };
        for (int round = -1; round < kRounds; ++round) {
            // Round -1 warms the catalogue's pages and the first records' paths; it is not counted.
            double end = 0;
            double fill = 0;
            InTurn(round + 1, [&] { listing = BareListing(bare, select.Text, select.Values); },
                   [&] { fill = ListNode(explorer, node, browser, end); });
            if (!listedAll())
                return 1;
            const double floor = listing.Ms;
            const double made = RecordsOnly(database, select);
            if (round < 0)
                continue;
            floors.push_back(floor);
            fills.push_back(fill);
            ends.push_back(end);
            records.push_back(made);
        }
        const double floor = Median(floors);
        const double fill = Median(fills);
        std::printf("--- %d pictures\n", count);
        std::printf("B1 floor (bare fetch, every column read typed, %d rows): %.1f ms\n", rows, floor);
        std::printf("B1 node click (listing, records, fill, sort, first picture, %d listed): %.1f ms, of it EndFill "
                    "(sort, select, hand-over) %.1f ms\n",
                    browser.PictureCount(), fill, Median(ends));
        std::printf("B1 records of the select alone: %.1f ms\n", Median(records));

        std::vector<double> sorts;
        for (int round = 0; round < kRounds; ++round) {
            QElapsedTimer sortTimer;
            sortTimer.start();
            browser.ApplySort();
            sorts.push_back(Milliseconds(sortTimer));
        }
        std::printf("B1 sort of the listed pictures alone: %.1f ms\n", Median(sorts));

        ThumbnailCache->ClearCache();
        QApplication::processEvents();
        ThumbnailCache->ClearCache();
        const double first = PaintVisible(browser);
        std::printf("B2 first page painted cold: %.1f ms, %d thumbnails read\n", first, ThumbnailCache->EntryCount());

        ThumbnailCache->ClearCache();
        QScrollBar *bar = browser.ThumbViewer->verticalScrollBar();
        QElapsedTimer timer;
        timer.start();
        int pages = 0;
        for (int value = 0;; value += bar->pageStep()) {
            bar->setValue(std::min(value, bar->maximum()));
            (void)browser.ThumbViewer->viewport()->grab();
            ++pages;
            if (value >= bar->maximum())
                break;
        }
        const double scroll = Milliseconds(timer);
        std::printf("B2 scroll through %d pictures: %d pages in %.1f ms (%.1f ms a page), cache %d entries, %d %% full\n",
                    browser.PictureCount(), pages, scroll, scroll / pages, ThumbnailCache->EntryCount(),
                    ThumbnailCache->FillPercent());

        // The heap a listing takes per picture: the browser emptied, the film listed once more,
        // the bytes in use before and after (thumbnails cleared, so only the listing counts).
        browser.ClearPictures();
        ThumbnailCache->ClearCache();
        const size_t before = mallinfo2().uordblks;
        double unused = 0;
        ListNode(explorer, node, browser, unused);
        const size_t after = mallinfo2().uordblks;
        std::printf("B4 memory of the listing: %.0f bytes per listed picture (%d listed)\n",
                    double(after > before ? after - before : 0) / std::max(1, browser.PictureCount()), browser.PictureCount());
        browser.ClearPictures();
        ratio = MedianOfRatios(fills, floors);
        std::printf("B1 ratio at %d pictures: %.2f, of the medians %.2f (load %s)\n", count, ratio, fill / floor,
                    qPrintable(MachineLoad()));
    }
    return 0;
}

int Run(const QString &gencat, const QString &sizes, const QString &folder)
{
    double worst = 0;
    for (const QString &size : sizes.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        double ratio = 0;
        if (const int result = RunSize(gencat, size.toInt(), folder, ratio); result != 0)
            return result;
        worst = std::max(worst, ratio);
    }
    CacheAlone();
    std::printf("load: %s\n", qPrintable(MachineLoad()));
    std::printf("ratio=%.2f\n", worst);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    // As the program does at its start.
    ReuseFreedMemory();
    DefaultToOffscreenPlatform();
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addOption({QStringLiteral("gencat"), QStringLiteral("the catalogue generator"), QStringLiteral("path")});
    parser.addOption({QStringLiteral("pictures"), QStringLiteral("pictures of the film, one catalogue per size"),
                      QStringLiteral("n,m"), QStringLiteral("5000,20000")});
    parser.addOption({QStringLiteral("keep"), QStringLiteral("folder for the catalogues, kept for the next run"), QStringLiteral("dir")});
    parser.process(app);
    if (!parser.isSet(QStringLiteral("gencat"))) {
        std::fprintf(stderr, "usage: browse_bench --gencat PATH [--pictures N,M] [--keep DIR]\n");
        return 2;
    }
    try {
        const QString keep = parser.isSet(QStringLiteral("keep")) ? parser.value(QStringLiteral("keep"))
                                                                  : qEnvironmentVariable("ORVENA_BENCH_KEEP");
        if (!keep.isEmpty()) {
            QDir().mkpath(keep);
            return Run(parser.value(QStringLiteral("gencat")), parser.value(QStringLiteral("pictures")), keep);
        }
        QTemporaryDir temporary;
        return Run(parser.value(QStringLiteral("gencat")), parser.value(QStringLiteral("pictures")), temporary.path());
    } catch (const std::exception &error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
}
