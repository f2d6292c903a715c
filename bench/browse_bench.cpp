// Browsing speed on a generated catalogue with one film of 5,000 pictures:
//   browse_bench --gencat PATH [--pictures N] [--keep DIR]
// B1  the film's select into the browser (records, fill, sort, first picture) against the floor:
//     the same select fetched raw through the backend, every column read, no records made;
// B2  the first visible page of thumbnails painted with a cold cache, then a scroll through all
//     pictures page by page at the 20 MiB budget;
// B3  the thumbnail cache alone: 100,000 Zipf-distributed gets (an add on each miss) at 300 MiB.
// The last line is "ratio=<B1 / floor>".
#include "BenchCatalogue.h"
#include "Bild.h"
#include "Browser.h"
#include "Customising.h"
#include "DataBase.h"
#include "GloVar.h"
#include "ThumbCache.h"
#include "backends/FirebirdBackend.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QListView>
#include <QProcess>
#include <QScrollBar>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

namespace {

constexpr int tBilder = 3;
constexpr int kRounds = 5;

double Milliseconds(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

QString FilmSelect()
{
    return QStringLiteral("select * from bilder where film = ?");
}

QString FirstFilmKey(ZDataBase &database)
{
    QString key;
    database.RunSelect(QStringLiteral("bench"), {QStringLiteral("select ukey from filme"), {}}, [&](const ZDataRow &row) {
        key = row.ColumnText(QStringLiteral("ukey")).value_or(QString());
        return false;
    });
    return key;
}

// The floor: the rows as the backend delivers them, each column read once.
double RawSelect(ZDataBase &database, const QString &film, int &rows)
{
    QElapsedTimer timer;
    timer.start();
    ZDataSet &dataSet = database.Backend()->DataSet();
    dataSet.SetStatement(FilmSelect(), {film});
    dataSet.Open();
    rows = 0;
    qsizetype bytes = 0;
    const int columns = dataSet.FieldCount();
    while (!dataSet.Eof()) {
        for (int column = 0; column < columns; ++column)
            bytes += dataSet.FieldValue(column).toString().size();
        ++rows;
        dataSet.Next();
    }
    dataSet.Close();
    const double ms = Milliseconds(timer);
    if (bytes == 0)
        std::fprintf(stderr, "the raw select read nothing\n");
    return ms;
}

// What a listing caller does: the picture records of the select, handed to the browser.
double FillBrowser(ZDataBase &database, TDlgBrowser &browser, const QString &film, double *endFill = nullptr)
{
    QElapsedTimer timer;
    timer.start();
    ZTable *pictures = database.GetTable(tBilder);
    browser.BeginFill();
    database.RunSelect(QStringLiteral("querypictures()"), {FilmSelect(), {film}}, [&](const ZDataRow &row) {
        std::unique_ptr<ZDataRecord> record = pictures->CreateRecord();
        record->LoadFromDataSet(row);
        browser.AppendPicture(std::unique_ptr<ZBild>(static_cast<ZBild *>(record.release())));
        return true;
    });
    const double appended = Milliseconds(timer);
    browser.EndFill();
    const double total = Milliseconds(timer);
    if (endFill)
        *endFill = total - appended;
    return total;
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

int Run(const QString &gencat, int count, const QString &folder)
{
    const QString file = folder + QStringLiteral("/browse.fdb");
    if (!QFileInfo::exists(file) && !GenerateOneFilmCatalogue(gencat, count, file))
        return 1;
    ZDataBase database;
    if (!AttachLocalCatalogue(database, file))
        return 1;
    DataBase = &database;
    ZCustomising settings(&database);
    Customising = &settings;
    CreateThumbnailCache(20);

    const QString film = FirstFilmKey(database);
    {
        TDlgBrowser browser;
        browser.resize(1000, 700);
        browser.show();
        browser.ShowThumbnailView();
        QApplication::processEvents();

        std::vector<double> floors, fills, ends;
        int rows = 0;
        for (int round = 0; round < kRounds; ++round) {
            floors.push_back(RawSelect(database, film, rows));
            database.ClearFilmCache();
            double end = 0;
            fills.push_back(FillBrowser(database, browser, film, &end));
            ends.push_back(end);
        }
        const double floor = Median(floors);
        const double fill = Median(fills);
        std::printf("B1 floor (raw select, %d rows): %.1f ms\n", rows, floor);
        std::printf("B1 fill (records, fill, sort, first picture, %d listed): %.1f ms, of it EndFill (sort, select, "
                    "hand-over) %.1f ms\n",
                    browser.PictureCount(), fill, Median(ends));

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

        CacheAlone();
        browser.ClearPictures();
        std::printf("ratio=%.2f\n", fill / floor);
    }
    Customising = nullptr;
    DataBase = nullptr;
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addOption({QStringLiteral("gencat"), QStringLiteral("the catalogue generator"), QStringLiteral("path")});
    parser.addOption({QStringLiteral("pictures"), QStringLiteral("pictures of the film"), QStringLiteral("n"), QStringLiteral("5000")});
    parser.addOption({QStringLiteral("keep"), QStringLiteral("folder for the catalogue, kept for the next run"), QStringLiteral("dir")});
    parser.process(app);
    if (!parser.isSet(QStringLiteral("gencat"))) {
        std::fprintf(stderr, "usage: browse_bench --gencat PATH [--pictures N] [--keep DIR]\n");
        return 2;
    }
    try {
        if (parser.isSet(QStringLiteral("keep")))
            return Run(parser.value(QStringLiteral("gencat")), parser.value(QStringLiteral("pictures")).toInt(),
                       parser.value(QStringLiteral("keep")));
        QTemporaryDir temporary;
        return Run(parser.value(QStringLiteral("gencat")), parser.value(QStringLiteral("pictures")).toInt(), temporary.path());
    } catch (const std::exception &error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
}
