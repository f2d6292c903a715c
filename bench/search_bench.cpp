// The explorer's searches on a generated catalogue of 100,000 pictures (20 films of 5,000):
//   search_bench --gencat PATH [--pictures N] [--keep DIR]
// Each search runs as its command or its node does, from the start until the browser is filled
// (statement, records, filters, the browser's fill, sort and first picture), against its floor:
// the same select with the same values and row limit through the client library on an attachment
// of its own, every column of every row read typed as the records read it, no records. The
// pictures carry the positions of their towns and an import date; every 50th has a clipping, and
// some have no caption or no shooting date, so that each search finds something. Each search and
// its floor run five rounds in turn; every round's listing must be the floor's rows (as many, at
// most as many for the radius search, every key among them, a sample's caption and film position
// alike) or the run fails. A search's ratio is the median of the rounds' own ratios (its run
// against the floor's beside it); the ratio of the two sides' medians is printed after it.
// It prints each search with the machine's load and, last, "ratio=<the worst search's time / its raw fetch>".
#include "BenchBareFirebird.h"
#include "BenchMain.h"
#include "BenchExplorer.h"
#include "BenchTiming.h"
#include "browser/Browser.h"
#include "explorer/Explorer.h"
#include "GloVar.h"
#include "ObjectTypes.h"
#include "Prompter.h"
#include "explorer/SearchDialogs.h"
#include "browser/ThumbCache.h"
#include "database/Customising.h"
#include "database/DataBase.h"
#include "entities/Bild.h"
#include "entities/Stammdaten.h"
#include "entities/UserData.h"
#include "fields/Fields.h"
#include "xmlWrapper.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int kRounds = 5;
constexpr int kFilms = 20;

const QByteArray kDefinition = R"(<?xml version="1.0" encoding="UTF-8"?>
<orvena>
  <explorer>
    <node id="Hardware" caption="Hardware">
      <items table="hardware" id="Hardware">
        <images func="Hardware"/>
      </items>
    </node>
    <node id="UserQueries" caption="Abfragen">
      <items table="userqueries" id="UserQuery">
        <images func="UserQuery"/>
      </items>
    </node>
  </explorer>
</orvena>
)";

// What a user would answer in the search dialogs.
class ZBenchDialogs : public ZSearchDialogs
{
public:
    bool AskFullTextSearch(QString &term, bool &wholeWords, bool &allWords) override
    {
        term = Term;
        wholeWords = WholeWords;
        allWords = AllWords;
        return true;
    }
    bool AskImportDateRange(QDate &from, QDate &to) override
    {
        from = QDate(2026, 1, 10);
        to = QDate(2026, 4, 30);
        return true;
    }
    bool AskSearchRadius(int &radius, const ZCoordField &, const ZCoordField &) override
    {
        radius = 30000;
        return true;
    }
    bool AskSQLParameters(QStringList &, const QString &) override { return true; }

    QString Term;
    bool WholeWords = false;
    bool AllWords = false;
};

class ZBrowserSink : public ZPictureSink
{
public:
    explicit ZBrowserSink(TDlgBrowser &browser) : FBrowser(browser) {}
    void ClearPictures() override { FBrowser.ClearPictures(); }
    void BeginFill() override { FBrowser.BeginFill(); }
    void AppendPicture(std::unique_ptr<ZBild> picture) override { FBrowser.AppendPicture(std::move(picture)); }
    void EndFill() override { FBrowser.EndFill(); }
    int PictureCount() const override { return FBrowser.PictureCount(); }
    std::shared_ptr<ZBild> SelectedPicture() const override { return FBrowser.GetSelectedPicture(); }

private:
    TDlgBrowser &FBrowser;
};

struct ZInstalled
{
    ~ZInstalled()
    {
        SetSearchDialogs(nullptr);
        SetExplorerTree(nullptr);
    }
};

// Positions, import dates, clippings, a camera type and a user query, so that every search has
// pictures to find.
void PrepareCatalogue(ZDataBase &database)
{
    ZBackend &backend = *database.Backend();
    backend.Execute(QStringLiteral("update bilder set latitude = (select s.latitude from staedte s where s.ukey = bilder.stadt), "
                                   "longitude = (select s.longitude from staedte s where s.ukey = bilder.stadt), "
                                   "imported = makedate"),
                    {});
    backend.Execute(QStringLiteral("update bilder set clipping = ? where mod(filmpos, 50) = 0"), {QStringLiteral("1,1,100,100")});
    backend.Execute(QStringLiteral("update bilder set caption = ? where mod(filmpos, 100) = 1"), {QString(QLatin1String(""))});
    backend.Execute(QStringLiteral("update bilder set makedate = ? where mod(filmpos, 100) = 2"), {QStringLiteral("00000000")});
    const QString typeKey = NewRecordKey();
    backend.Execute(QStringLiteral("insert into hardwaretypen (ukey, caption, predefinedtyp) values (?, ?, ?)"),
                    {typeKey, QStringLiteral("Kamera"), ZHardwareTyp::TypeCamera});
    backend.Execute(QStringLiteral("update hardware set hardwaretyp = ? where exifmake <> ''"), {typeKey});
    // Through the record: the memo keeps its lines as comma text, and a statement stored raw
    // would come back cut at its commas.
    std::unique_ptr<ZDataRecord> query = database.GetTable(40)->CreateRecord();
    query->FieldByID(FieldIdUkey)->SetAsString(NewRecordKey());
    query->FieldByID(FieldIdCaption)->SetAsString(QStringLiteral("Film 3"));
    query->FieldByID(ZUserQuery::FieldSqlQuery)->SetAsStrings(
        {QStringLiteral("select b.* from bilder b, filme f where (b.film = f.ukey) and (f.nummer = 3)")});
    query->InsertRecord();
}

struct ZResult
{
    QString Name;
    double Search = 0;
    double Floor = 0;
    double Ratio = 0;
    int Listed = 0;
    int Rows = 0;
};

int Run(const QString &gencat, int pictures, const QString &folder)
{
    const QString file = folder + QStringLiteral("/search.fdb");
    ZDataBase database;
    if (!OpenGeneratedCatalogue(database, gencat, kFilms, pictures, file, PrepareCatalogue))
        return 1;
    const ZBenchGlobals globals(database, folder);
    const ZInstalled installed;
    CreateThumbnailCache(20);
    ZBenchDialogs dialogs;
    SetSearchDialogs(&dialogs);
    ZReportingPrompter prompter;

    ZDefinitionDocument definition;
    if (!LoadExplorerDefinition(folder, kDefinition, definition))
        return 1;

    TDlgExplorer explorer;
    const ZXmlDocument document = definition.Document;
    explorer.SetDefinitionSource([document] { return document; });
    SetExplorerTree(&explorer);
    TDlgBrowser browser;
    browser.resize(1000, 700);
    browser.show();
    browser.ShowThumbnailView();
    QApplication::processEvents();
    ZBrowserSink sink(browser);
    explorer.SetPictureSink(&sink);
    explorer.RebuildExplorerTree();
    explorer.ExpandNode(explorer.Model->Root(0));
    explorer.ExpandNode(explorer.Model->Root(1));
    ZExplorerNode *hardware = nullptr;
    for (const auto &child : explorer.Model->Root(0)->Children)
        if (child->Data.Caption.startsWith(QLatin1String("Canon")) || !hardware)
            hardware = child.get();
    ZExplorerNode *userQuery = explorer.Model->Root(1)->Children.empty() ? nullptr : explorer.Model->Root(1)->Children.front().get();
    if (!hardware || !userQuery) {
        std::fprintf(stderr, "the explorer shows no hardware or no user query\n");
        return 1;
    }
    // The radius search around the first town, as the popup runs it.
    std::unique_ptr<ZResultSet> towns = database.GetTable(26)->SelectAll(true);
    if (!towns || !towns->First()) {
        std::fprintf(stderr, "the catalogue has no town\n");
        return 1;
    }
    ZExplorerNode *townNode = explorer.Model->AddNode(nullptr);
    townNode->Data.TypeCode = QStringLiteral("0802");
    townNode->Data.Key = towns->Current()->Ukey();
    explorer.PopupNode = explorer.PersistentIndexOf(townNode);

    struct ZSearch
    {
        const char *Name;
        std::function<void()> Run;
    };
    auto term = [&dialogs](const char *text, bool whole, bool all) {
        dialogs.Term = QString::fromUtf8(text);
        dialogs.WholeWords = whole;
        dialogs.AllWords = all;
    };
    const std::vector<ZSearch> searches = {
        {"full text, any word, parts", [&] { term("hafen wald", false, false); explorer.SearchFullTextExecute(); }},
        {"full text, all words, whole", [&] { term("hafen", true, true); explorer.SearchFullTextExecute(); }},
        {"radius around a town", [&] { explorer.SearchPerimeterExecute(); }},
        {"import date", [&] { explorer.SearchImportDateExecute(); }},
        {"with clipping", [&] { explorer.SearchWithDetailsExecute(); }},
        {"all with filter", [&] { explorer.SearchAllWithFilterExecute(); }},
        {"all without filter", [&] { explorer.SearchAllWithoutFilterExecute(); }},
        {"without quality", [&] { explorer.SearchWithoutQualityExecute(); }},
        {"without caption", [&] { explorer.SearchWithoutCaptionExecute(); }},
        {"without shooting date", [&] { explorer.SearchWithoutMakedateExecute(); }},
        {"without topic", [&] { explorer.SearchWithoutTopicExecute(); }},
        {"hardware node", [&] { explorer.ShowNodePictures(hardware); }},
        {"user query node", [&] { explorer.ShowNodePictures(userQuery); }},
    };

    ZBareFirebird bare(file);
    std::vector<ZResult> results;
    for (const ZSearch &search : searches) {
        ZResult result;
        result.Name = QString::fromUtf8(search.Name);
        std::vector<double> times, floors;
        const auto runSearch = [&] {
            QElapsedTimer timer;
            timer.start();
            search.Run();
            times.push_back(Milliseconds(timer));
            result.Listed = browser.PictureCount();
            return prompter.Shown == 0;
        };
        ZBareListing listing;
        const auto runFloor = [&] {
            const ZStatement &select = explorer.LastSearchSelect();
            listing = BareListing(bare, ApplyRowLimit(database.SqlDialect(), select.Text, explorer.LastSearchRowLimit()),
                                  select.Values);
            floors.push_back(listing.Ms);
            result.Rows = int(listing.Rows.size());
        };
        // The radius search drops the rows of the box's corners; every other one lists each row.
        const bool dropsRows = result.Name.startsWith(QLatin1String("radius"));
        // Each round's listing against its floor's rows: a search that listed other pictures, or
        // stopped early, would be fast for nothing.
        const auto sameListing = [&] {
            return SameAsBareListing(search.Name, listing, browser.PictureCount(), dropsRows,
                                     [&browser](int i, QString &key, QString &caption, qlonglong &filmPos) {
                                         const std::shared_ptr<ZBild> picture = browser.Picture(i);
                                         key = picture->Ukey();
                                         caption = picture->FieldByID(FieldIdCaption)->AsString();
                                         filmPos = picture->FieldByID(ZBild::FieldFilmPos)->AsInteger();
                                     });
        };
        // The first round gives the select to fetch; from the second on the floor goes first
        // every other round.
        for (int round = 0; round < kRounds; ++round) {
            bool shown = false;
            InTurn(round, [&] { shown = !runSearch(); }, runFloor);
            if (shown) {
                std::fprintf(stderr, "%s showed a message box\n", search.Name);
                return 1;
            }
            if (!sameListing())
                return 1;
        }
        result.Search = Median(times);
        result.Floor = Median(floors);
        result.Ratio = MedianOfRatios(times, floors);
        std::printf("%-28s %6d listed (%6d rows): median %8.1f ms, bare fetch median %8.1f ms, %.2f (medians %.2f) (load %s)\n",
                    search.Name, result.Listed, result.Rows, result.Search, result.Floor, result.Ratio,
                    result.Search / result.Floor, qPrintable(MachineLoad()));
        // Each line as it comes: a long run shows how far it got.
        std::fflush(stdout);
        results.push_back(result);
    }
    browser.ClearPictures();
    const auto worst = std::max_element(results.begin(), results.end(),
                                        [](const ZResult &a, const ZResult &b) { return a.Ratio < b.Ratio; });
    std::printf("worst: %s\n", qPrintable(worst->Name));
    std::printf("ratio=%.2f\n", worst->Ratio);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    return RunGencatBench(argc, argv, "search_bench", QStringLiteral("pictures"), QStringLiteral("pictures per film"),
                          QStringLiteral("5000"), Run);
}
