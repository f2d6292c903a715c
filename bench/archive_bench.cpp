// How the assignment nodes and the import-date search grow with the archive: the same
// operations on generated catalogues of 10,000 and 100,000 pictures (films of 5,000), both open
// at once:
//   archive_bench --gencat PATH [--pictures N] [--keep DIR]
// A person on a fixed 1,000 pictures (the first of film 1), a topic on every twelfth picture,
// and an import date on a fixed 1,200 pictures; the person and topic nodes are those of the
// shipped explorer definition, listed by the explorer into records, the import-date search run
// as its command runs it; each against its select fetched raw through the client library on an
// attachment of its own (every column read typed, no records: BenchBareFirebird.h).
// Each catalogue is opened as the program opens it: index statistics found stale are recomputed.
// The machine's speed drifts within minutes, so the two sizes run side by side: in each of five
// rounds an operation runs at one size (ours and its raw fetch in turn), then at the other, the
// size that starts changing each round, with that size's database and settings installed as the
// program's. Every listing and raw fetch must hold exactly what was put there.
// It prints per operation and size the medians and the machine's load, then per operation the
// median over the rounds of each round's growth from 10,000 to 100,000 against the growth of what
// it found ("growth=", at most 1.5 wanted), and, last, "ratio=<the worst median over the rounds of
// the listing at 100,000 / its raw fetch>"; the ratios of the medians are printed beside.
#include "BenchBareFirebird.h"
#include "BenchMain.h"
#include "BenchExplorer.h"
#include "BenchTiming.h"
#include "GloVar.h"
#include "ObjectTypes.h"
#include "database/Customising.h"
#include "database/DataBase.h"
#include "database/IndexStatistics.h"
#include "entities/Bild.h"
#include "entities/ExplorerLink.h"
#include "explorer/Explorer.h"
#include "explorer/SearchDialogs.h"
#include "xmlWrapper.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <vector>

namespace {

constexpr int kRounds = 5;
constexpr int kPersonPictures = 1000;
constexpr int kImportedPictures = 1200;
const QString kPersonName = QStringLiteral("Archiv Person");
const QString kTopicName = QStringLiteral("Archiv Thema");

class ZImportDateDialogs : public ZSearchDialogs
{
public:
    bool AskFullTextSearch(QString &, bool &, bool &) override { return false; }
    bool AskImportDateRange(QDate &from, QDate &to) override
    {
        from = QDate(2031, 3, 1);
        to = QDate(2031, 3, 31);
        return true;
    }
    bool AskSearchRadius(int &, const ZCoordField &, const ZCoordField &) override { return false; }
    bool AskSQLParameters(QStringList &, const QString &) override { return true; }
};

// The records as the browser would get them; their keys kept for the check.
class ZKeySink : public ZPictureSink
{
public:
    void ClearPictures() override { Keys.clear(); }
    void BeginFill() override {}
    void AppendPicture(std::unique_ptr<ZBild> picture) override { Keys.append(picture->Ukey()); }
    void EndFill() override {}
    int PictureCount() const override { return static_cast<int>(Keys.size()); }
    std::shared_ptr<ZBild> SelectedPicture() const override { return nullptr; }
    QStringList Keys;
};

QStringList KeysOf(ZDataBase &database, const QString &select, const QVariantList &values = {})
{
    QStringList keys;
    database.Backend()->SelectRows(select, values, [&keys](const ZResultColumns &row) {
        keys.append(row.FieldValue(0).toString().trimmed());
        return true;
    });
    keys.sort();
    return keys;
}

// The statements commit one by one; what a run cut short added goes first.
void PrepareCatalogue(ZDataBase &database)
{
    ZBackend &backend = *database.Backend();
    backend.Execute(QStringLiteral("delete from bildpersonen where person in (select ukey from personen where caption = ?)"), {kPersonName});
    backend.Execute(QStringLiteral("delete from personen where caption = ?"), {kPersonName});
    backend.Execute(QStringLiteral("delete from bildthemen where thema in (select ukey from themen where caption = ?)"), {kTopicName});
    backend.Execute(QStringLiteral("delete from themen where caption = ?"), {kTopicName});
    const QString person = NewRecordKey();
    backend.Execute(QStringLiteral("insert into personen (ukey, caption) values (?, ?)"), {person, kPersonName});
    // The picture's key with another first letter is a key of its own: record keys are hex.
    backend.Execute(QStringLiteral("insert into bildpersonen (ukey, bild, person) select 'P' || substring(b.ukey from 2), b.ukey, ? "
                                   "from bilder b join filme f on f.ukey = b.film where f.nummer = 1 and b.filmpos <= ?"),
                    {person, kPersonPictures});
    const QString topic = NewRecordKey();
    backend.Execute(QStringLiteral("insert into themen (ukey, caption) values (?, ?)"), {topic, kTopicName});
    backend.Execute(QStringLiteral("insert into bildthemen (ukey, bild, thema) select 'T' || substring(ukey from 2), ukey, ? "
                                   "from bilder where mod(filmpos, 12) = 0"),
                    {topic});
    backend.Execute(QStringLiteral("update bilder set imported = ?"), {QStringLiteral("20300101")});
    backend.Execute(QStringLiteral("update bilder set imported = ? where film = (select ukey from filme where nummer = 2) and filmpos <= ?"),
                    {QStringLiteral("20310315"), kImportedPictures});
}

ZExplorerNode *ChildByCaption(TDlgExplorer &explorer, const char *rootId, const QString &caption)
{
    for (int row = 0; row < explorer.Model->RootCount(); ++row) {
        ZExplorerNode *root = explorer.Model->Root(row);
        if (GetAttribute(root->Data.Element, "id") != rootId)
            continue;
        explorer.ExpandNode(root);
        for (const auto &child : root->Children)
            if (child->Data.Caption == caption)
                return child.get();
    }
    return nullptr;
}

QString NodeSelect(const ZExplorerNode &node)
{
    ZXmlNode images = FindChildElement(node.Data.Element, "images");
    return images ? QString::fromUtf8(GetNodeText(images)).trimmed() : QString();
}

// One operation at one size: ours, the select its raw fetch runs, and the keys both must hold.
struct ZRun
{
    std::function<void()> Ours;
    std::function<ZStatement()> Select;
    const QStringList &Expected;
};

// One catalogue with its own explorer, raw attachment and expected keys. While Install() holds,
// its database, settings, explorer and search dialogs are the program's.
struct ZSize
{
    int Pictures = 0;
    ZDataBase Database;
    std::unique_ptr<ZBareFirebird> Bare;
    std::optional<ZBenchGlobals> Globals;
    ZImportDateDialogs Dialogs;
    ZDefinitionDocument Definition;
    ZKeySink Sink;
    std::unique_ptr<TDlgExplorer> Explorer;
    ZExplorerNode *Person = nullptr;
    ZExplorerNode *Topic = nullptr;
    QStringList PersonKeys, TopicKeys, ImportedKeys;

    ~ZSize()
    {
        // The explorer goes over its own catalogue; then nothing is left pointing at it.
        if (Globals)
            Install();
        Explorer.reset();
        SetSearchDialogs(nullptr);
        SetExplorerTree(nullptr);
    }

    void Install()
    {
        Globals->Install();
        SetSearchDialogs(&Dialogs);
        SetExplorerTree(Explorer.get());
    }

    // False, after saying why, when the catalogue cannot be opened or the explorer shows no node.
    bool Open(const QString &gencat, int films, int perFilm, const QString &folder)
    {
        Pictures = films * perFilm;
        const QString file = folder + QStringLiteral("/archive%1.fdb").arg(Pictures);
        if (!OpenGeneratedCatalogue(Database, gencat, films, perFilm, file, PrepareCatalogue))
            return false;
        RefreshStaleIndexStatistics(*Database.Backend());
        Bare = std::make_unique<ZBareFirebird>(file);
        // The explorer is built with this catalogue's globals installed, as the program builds it.
        Globals.emplace(Database, folder);
        SetSearchDialogs(&Dialogs);
        Definition.Document = ParseXmlFile(QStringLiteral(ORVENA_SOURCE_DIR "/resources/orvena.xml"));
        if (!Definition.Document) {
            std::fprintf(stderr, "%s\n", GetXmlLastError().constData());
            return false;
        }
        Explorer = std::make_unique<TDlgExplorer>();
        const ZXmlDocument document = Definition.Document;
        Explorer->SetDefinitionSource([document] { return document; });
        SetExplorerTree(Explorer.get());
        Explorer->SetPictureSink(&Sink);
        Explorer->RebuildExplorerTree();
        Person = ChildByCaption(*Explorer, "Persons", kPersonName);
        Topic = ChildByCaption(*Explorer, "Topics", kTopicName);
        if (!Person || !Topic) {
            std::fprintf(stderr, "the explorer shows no node for the person or the topic at %d pictures\n", Pictures);
            return false;
        }
        PersonKeys = KeysOf(Database, QStringLiteral("select bild from bildpersonen where person = ?"), {Person->Data.Key});
        TopicKeys = KeysOf(Database, QStringLiteral("select bild from bildthemen where thema = ?"), {Topic->Data.Key});
        ImportedKeys = KeysOf(Database, QStringLiteral("select ukey from bilder where imported = ?"), {QStringLiteral("20310315")});
        return true;
    }

    ZRun Operation(int index)
    {
        switch (index) {
        case 0:
            return {[this] { Explorer->ShowNodePictures(Person); },
                    [this] { return BindNodeKey(NodeSelect(*Person), Person->Data.Key); }, PersonKeys};
        case 1:
            return {[this] { Explorer->ShowNodePictures(Topic); },
                    [this] { return BindNodeKey(NodeSelect(*Topic), Topic->Data.Key); }, TopicKeys};
        default:
            return {[this] { Explorer->SearchImportDateExecute(); }, [this] { return Explorer->LastSearchSelect(); },
                    ImportedKeys};
        }
    }
};

// The rounds' times of one operation at one size.
struct ZTimes
{
    std::vector<double> Ours;
    std::vector<double> Floor;
};

// One round of an operation at one size, its sides in turn; false, after saying why, when the
// listing or the raw fetch holds other pictures than expected or a box was shown.
bool MeasureRound(ZSize &size, const char *name, int index, int round, const ZReportingPrompter &prompter, ZTimes &times)
{
    size.Install();
    const ZRun run = size.Operation(index);
    ZBareListing listing;
    const auto oursSide = [&] {
        size.Sink.Keys.clear();
        QElapsedTimer timer;
        timer.start();
        run.Ours();
        times.Ours.push_back(Milliseconds(timer));
    };
    const auto floorSide = [&] {
        const ZStatement select = run.Select();
        listing = BareListing(*size.Bare, select.Text, select.Values);
        times.Floor.push_back(listing.Ms);
    };
    // Ours starts the first round: its listing gives the search's select to the floor.
    InTurn(round, oursSide, floorSide);
    QStringList listed = size.Sink.Keys;
    size.Sink.Keys.clear();
    listed.sort();
    QStringList fetched;
    for (const ZBareListing::ZEntry &entry : listing.Rows)
        fetched.append(entry.Key.trimmed());
    fetched.sort();
    if (prompter.Shown > 0 || listed != run.Expected || fetched != run.Expected) {
        std::fprintf(stderr, "%s at %d pictures: listed %d, raw fetch %d, expected %d pictures\n", name, size.Pictures,
                     static_cast<int>(listed.size()), static_cast<int>(fetched.size()), static_cast<int>(run.Expected.size()));
        return false;
    }
    return true;
}

void PrintMedians(const char *name, const ZSize &size, int found, const ZTimes &times)
{
    std::printf("%-16s %7d pictures: %6d found, median %8.1f ms, raw fetch median %8.1f ms (load %s)\n", name, size.Pictures,
                found, Median(times.Ours), Median(times.Floor), qPrintable(MachineLoad()));
}

int Run(const QString &gencat, int perFilm, const QString &folder)
{
    const ZReportingPrompter prompter;
    ZSize small, large;
    if (!small.Open(gencat, 2, perFilm, folder) || !large.Open(gencat, 20, perFilm, folder))
        return 1;
    const char *const names[] = {"person node", "topic node", "import date"};
    double worstGrowth = 0;
    double worstRatio = 0;
    for (int index = 0; index < static_cast<int>(std::size(names)); ++index) {
        const char *name = names[index];
        ZTimes smallTimes, largeTimes;
        for (int round = 0; round < kRounds; ++round) {
            bool ok = true;
            // The size that starts changes each round, as the sides do within a size.
            InTurn(
                round, [&] { ok = ok && MeasureRound(small, name, index, round, prompter, smallTimes); },
                [&] { ok = ok && MeasureRound(large, name, index, round, prompter, largeTimes); });
            if (!ok)
                return 1;
        }
        const int smallFound = static_cast<int>(small.Operation(index).Expected.size());
        const int largeFound = static_cast<int>(large.Operation(index).Expected.size());
        PrintMedians(name, small, smallFound, smallTimes);
        PrintMedians(name, large, largeFound, largeTimes);
        const double foundGrowth = static_cast<double>(largeFound) / smallFound;
        const double timeGrowth = MedianOfRatios(largeTimes.Ours, smallTimes.Ours);
        const double floorGrowth = MedianOfRatios(largeTimes.Floor, smallTimes.Floor);
        const double growth = timeGrowth / foundGrowth;
        const double ratio = MedianOfRatios(largeTimes.Ours, largeTimes.Floor);
        std::printf("%-16s time x%.2f (of the medians x%.2f), raw fetch x%.2f, for found x%.2f: growth %.2f\n", name, timeGrowth,
                    Median(largeTimes.Ours) / Median(smallTimes.Ours), floorGrowth, foundGrowth, growth);
        std::printf("%-16s at %d pictures ours / raw fetch %.2f (of the medians %.2f)\n", name, large.Pictures, ratio,
                    Median(largeTimes.Ours) / Median(largeTimes.Floor));
        std::fflush(stdout);
        worstGrowth = std::max(worstGrowth, growth);
        worstRatio = std::max(worstRatio, ratio);
    }
    std::printf("growth=%.2f\n", worstGrowth);
    std::printf("ratio=%.2f\n", worstRatio);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    return RunGencatBench(argc, argv, "archive_bench", QStringLiteral("pictures"), QStringLiteral("pictures per film"),
                          QStringLiteral("5000"), Run);
}
