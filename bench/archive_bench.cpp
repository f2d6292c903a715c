// How the assignment nodes and the import-date search grow with the archive: the same
// operations on generated catalogues of 10,000 and 100,000 pictures (films of 5,000):
//   archive_bench --gencat PATH [--pictures N] [--keep DIR]
// A person on a fixed 1,000 pictures (the first of film 1), a topic on every twelfth picture,
// and an import date on a fixed 1,200 pictures; the person and topic nodes are those of the
// shipped explorer definition, listed by the explorer into records, the import-date search run
// as its command runs it; each against its select fetched raw through the client library on an
// attachment of its own (every column read typed, no records: BenchBareFirebird.h).
// The catalogue is opened as the program opens it: index statistics found stale are recomputed.
// Five rounds with the sides in turn at each size; every listing must hold what was put there.
// It prints per operation and size the medians and the machine's load, then per operation the
// growth from 10,000 to 100,000 against the growth of what it found ("growth=", at most 1.5
// wanted), and, last, "ratio=<the worst listing at 100,000 / its raw fetch>".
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

struct ZInstalled
{
    ~ZInstalled()
    {
        SetSearchDialogs(nullptr);
        SetExplorerTree(nullptr);
    }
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

struct ZFigure
{
    double Ours = 0;
    double Floor = 0;
    int Found = 0;
};

struct ZOperation
{
    const char *Name;
    ZFigure Small;
    ZFigure Large;
};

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

// One size: false (with the reason) when a listing is wrong.
bool MeasureSize(const QString &gencat, int films, int perFilm, const QString &folder, std::vector<ZOperation> &operations,
                 bool large)
{
    const QString file = folder + QStringLiteral("/archive%1.fdb").arg(films * perFilm);
    ZDataBase database;
    if (!OpenGeneratedCatalogue(database, gencat, films, perFilm, file, PrepareCatalogue))
        return false;
    RefreshStaleIndexStatistics(*database.Backend());
    ZBareFirebird bare(file);
    const ZBenchGlobals globals(database, folder);
    const ZInstalled installed;
    ZImportDateDialogs dialogs;
    SetSearchDialogs(&dialogs);
    ZReportingPrompter prompter;

    ZDefinitionDocument definition;
    definition.Document = ParseXmlFile(QStringLiteral(ORVENA_SOURCE_DIR "/resources/orvena.xml"));
    if (!definition.Document) {
        std::fprintf(stderr, "%s\n", GetXmlLastError().constData());
        return false;
    }
    TDlgExplorer explorer;
    const ZXmlDocument document = definition.Document;
    explorer.SetDefinitionSource([document] { return document; });
    SetExplorerTree(&explorer);
    ZKeySink sink;
    explorer.SetPictureSink(&sink);
    explorer.RebuildExplorerTree();
    ZExplorerNode *person = ChildByCaption(explorer, "Persons", kPersonName);
    ZExplorerNode *topic = ChildByCaption(explorer, "Topics", kTopicName);
    if (!person || !topic) {
        std::fprintf(stderr, "the explorer shows no node for the person or the topic\n");
        return false;
    }
    const QStringList personKeys =
        KeysOf(database, QStringLiteral("select bild from bildpersonen where person = ?"), {person->Data.Key});
    const QStringList topicKeys = KeysOf(database, QStringLiteral("select bild from bildthemen where thema = ?"), {topic->Data.Key});
    const QStringList importedKeys = KeysOf(database, QStringLiteral("select ukey from bilder where imported = ?"), {QStringLiteral("20310315")});

    struct ZRun
    {
        std::function<void()> Ours;
        std::function<ZStatement()> Select;
        const QStringList &Expected;
    };
    const ZRun runs[] = {
        {[&] { explorer.ShowNodePictures(person); }, [&] { return BindNodeKey(NodeSelect(*person), person->Data.Key); }, personKeys},
        {[&] { explorer.ShowNodePictures(topic); }, [&] { return BindNodeKey(NodeSelect(*topic), topic->Data.Key); }, topicKeys},
        {[&] { explorer.SearchImportDateExecute(); }, [&] { return explorer.LastSearchSelect(); }, importedKeys},
    };
    for (size_t i = 0; i < operations.size(); ++i) {
        const ZRun &run = runs[i];
        std::vector<double> ours, floors;
        ZBareListing listing;
        for (int round = 0; round < kRounds; ++round) {
            const auto oursSide = [&] {
                sink.Keys.clear();
                QElapsedTimer timer;
                timer.start();
                run.Ours();
                ours.push_back(Milliseconds(timer));
            };
            const auto floorSide = [&] {
                const ZStatement select = run.Select();
                listing = BareListing(bare, select.Text, select.Values);
                floors.push_back(listing.Ms);
            };
            // Ours starts the first round: its listing gives the search's select to the floor.
            InTurn(round, oursSide, floorSide);
            QStringList listed = sink.Keys;
            listed.sort();
            QStringList fetched;
            for (const ZBareListing::ZEntry &entry : listing.Rows)
                fetched.append(entry.Key.trimmed());
            fetched.sort();
            if (prompter.Shown > 0 || listed != run.Expected || fetched != run.Expected) {
                std::fprintf(stderr, "%s: listed %d, raw fetch %d, expected %d pictures\n", operations[i].Name,
                             static_cast<int>(listed.size()), static_cast<int>(fetched.size()),
                             static_cast<int>(run.Expected.size()));
                return false;
            }
        }
        ZFigure &figure = large ? operations[i].Large : operations[i].Small;
        figure = {Median(ours), Median(floors), static_cast<int>(run.Expected.size())};
        std::printf("%-16s %7d pictures: %6d found, median %8.1f ms, raw fetch median %8.1f ms (load %s)\n",
                    operations[i].Name, films * perFilm, figure.Found, figure.Ours, figure.Floor, qPrintable(MachineLoad()));
        std::fflush(stdout);
    }
    sink.Keys.clear();
    return true;
}

int Run(const QString &gencat, int perFilm, const QString &folder)
{
    std::vector<ZOperation> operations = {{"person node", {}, {}}, {"topic node", {}, {}}, {"import date", {}, {}}};
    if (!MeasureSize(gencat, 2, perFilm, folder, operations, false) || !MeasureSize(gencat, 20, perFilm, folder, operations, true))
        return 1;
    double worstGrowth = 0;
    double worstRatio = 0;
    for (const ZOperation &op : operations) {
        const double timeGrowth = op.Large.Ours / op.Small.Ours;
        const double foundGrowth = static_cast<double>(op.Large.Found) / op.Small.Found;
        const double growth = timeGrowth / foundGrowth;
        std::printf("%-16s time x%.2f for found x%.2f: growth %.2f\n", op.Name, timeGrowth, foundGrowth, growth);
        worstGrowth = std::max(worstGrowth, growth);
        worstRatio = std::max(worstRatio, op.Large.Ours / op.Large.Floor);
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
