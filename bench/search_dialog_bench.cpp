// The picture search dialog on a generated catalogue (250 films of 400 pictures by default):
//   search_dialog_bench --gencat PATH [--pictures N] [--keep DIR]
// A composed search (persons A "ODER" B "UND" C; 200 checked films; a keyword; a country; a
// quality level, joined by "UND") is made through the dialog's own actions and evaluated by its
// "An Browser" until the browser is filled, against one hand-written statement that returns the
// same keys (written two ways, per picture with exists and joined, the faster counting), five
// rounds with the sides in turn; the run fails when the two ways find different keys, when the
// dialog's keys differ from theirs, or when a count the dialog shows differs from what testing
// the category on its own shows. The catalogue is opened as the program opens it (stale index
// statistics recomputed, freed memory kept in the heap), and one untimed round of each side
// comes first: it also collects the old record versions that the preparation left. It prints
// each round and the medians with the machine's load, the time in statements, in combining and
// in the hand-over, and last "ratio=<the dialog's time / the statement's time>".
#include "BenchCatalogue.h"
#include "BenchExplorer.h"
#include "BenchMain.h"
#include "BenchTiming.h"
#include "browser/Browser.h"
#include "browser/ThumbCache.h"
#include "GloVar.h"
#include "MemoryReuse.h"
#include "ObjectTypes.h"
#include "PrgConfig.h"
#include "Prompter.h"
#include "search/BildRecherche.h"
#include "search/SearchEvaluation.h"
#include "search/SearchListModel.h"
#include "OrvenaLists.h"
#include "database/Customising.h"
#include "database/DataBase.h"
#include "database/IndexStatistics.h"
#include "entities/Bild.h"
#include "fields/Fields.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTabWidget>

#include <algorithm>
#include <functional>
#include <cstdio>
#include <vector>

namespace {

constexpr int kRounds = 5;
constexpr int kFilms = 250;
constexpr int kCheckedFilms = 200;

// The main window's hand-over to the browser, as the program installs it.
class ZBrowserHandOver : public ZSearchBrowser
{
public:
    explicit ZBrowserHandOver(TDlgBrowser &browser) : FBrowser(browser) {}
    void BeginFill() override
    {
        FBrowser.ClearPictures();
        FBrowser.BeginFill();
    }
    bool AppendPicture(std::unique_ptr<ZBild> picture) override
    {
        const int before = FBrowser.PictureCount();
        FBrowser.AppendPicture(std::move(picture));
        return FBrowser.PictureCount() > before;
    }
    int PictureCount() const override { return FBrowser.PictureCount(); }
    void EndFill(int found) override
    {
        FBrowser.EndFill();
        Found = found;
    }
    int Found = 0;

private:
    TDlgBrowser &FBrowser;
};

struct ZInstalled
{
    ~ZInstalled() { SetSearchBrowser(nullptr); }
};

QStringList Column(ZDataBase &database, const QString &select, const QVariantList &values = {})
{
    QStringList keys;
    database.RunSelect(QStringLiteral("bench"), {select, values}, [&keys](const ZDataRow &row) {
        keys.append(row.ColumnText(0).value_or(QString()).trimmed());
        return true;
    });
    return keys;
}

// The generator gives each picture one person and one keyword: three persons, a keyword and a
// quality level are added over the pictures by their place on the film, so that the composed
// search narrows step by step and still finds pictures.
void PrepareCatalogue(ZDataBase &database)
{
    ZBackend &backend = *database.Backend();
    // What a run cut short added goes first: its statements commit one by one.
    backend.Execute(QStringLiteral("delete from bildpersonen where person in (select ukey from personen where caption like 'Bench %')"), {});
    backend.Execute(QStringLiteral("delete from personen where caption like 'Bench %'"), {});
    backend.Execute(QStringLiteral("delete from bildwoerter where normiert = ?"), {QStringLiteral("BENCHWORT")});
    backend.Execute(QStringLiteral("update bilder set qualitaet = '-' where qualitaet <> '-'"), {});
    backend.Execute(QStringLiteral("delete from qualitaeten where ukey <> '-'"), {});
    const QString quality = NewRecordKey();
    backend.Execute(QStringLiteral("insert into qualitaeten (ukey, caption, stufe) values (?, ?, ?)"), {quality, QStringLiteral("Gut"), 3});
    backend.Execute(QStringLiteral("update bilder set qualitaet = ? where mod(filmpos, 3) = 0"), {quality});
    const struct
    {
        const char *Name;
        const char *Prefix;
        const char *Condition;
    } persons[] = {{"Bench A", "A", "mod(filmpos, 7) = 0"}, {"Bench B", "B", "mod(filmpos, 11) = 0"}, {"Bench C", "C", "mod(filmpos, 5) < 3"}};
    for (const auto &person : persons) {
        const QString key = NewRecordKey();
        backend.Execute(QStringLiteral("insert into personen (ukey, caption) values (?, ?)"), {key, QString::fromLatin1(person.Name)});
        // The picture's key with another first letter is a key of its own: record keys are hex.
        backend.Execute(QStringLiteral("insert into bildpersonen (ukey, bild, person) select ? || substring(ukey from 2), ukey, ? "
                                       "from bilder where %1").arg(QString::fromLatin1(person.Condition)),
                        {QString::fromLatin1(person.Prefix), key});
    }
    backend.Execute(QStringLiteral("insert into bildwoerter (ukey, bild, normiert, stichwort) select 'W' || substring(ukey from 2), ukey, ?, '1' "
                                   "from bilder where mod(filmpos, 2) = 1"),
                    {QStringLiteral("BENCHWORT")});
}

// What the search is made of.
struct ZComposition
{
    QString PersonA, PersonB, PersonC;
    QString Keyword;
    QString Country;
    QString Quality;
    QStringList Films;
};

bool FindComposition(ZDataBase &database, ZComposition &c)
{
    auto person = [&database](const char *name) {
        const QStringList keys = Column(database, QStringLiteral("select ukey from personen where caption = ?"), {QString::fromLatin1(name)});
        return keys.isEmpty() ? QString() : keys.first();
    };
    const QStringList countries = Column(database, QStringLiteral("select land from bilder group by land order by count(*) desc"));
    const QStringList qualities = Column(database, QStringLiteral("select ukey from qualitaeten where ukey <> '-'"));
    c.PersonA = person("Bench A");
    c.PersonB = person("Bench B");
    c.PersonC = person("Bench C");
    c.Keyword = QStringLiteral("BENCHWORT");
    c.Films = Column(database, QStringLiteral("select ukey from filme order by nummer"));
    if (c.PersonA.isEmpty() || c.PersonB.isEmpty() || c.PersonC.isEmpty() || countries.isEmpty() || qualities.isEmpty()
        || c.Films.size() < kCheckedFilms) {
        std::fprintf(stderr, "the catalogue lacks persons, keywords, places, a quality or films\n");
        return false;
    }
    c.Country = countries[0];
    c.Quality = qualities[0];
    c.Films = c.Films.mid(0, kCheckedFilms);
    return true;
}

// The floor: the same search as one statement, its keys read raw. Two ways to write it: tests
// per picture (exists), or the criteria's pictures read once each and joined; the faster of the
// two counts, so the floor is what a careful hand would write for this engine.
struct ZFloor
{
    double ExistsMs = 0;
    double JoinedMs = 0;
    bool Agree = false;
    double Best() const { return std::min(ExistsMs, JoinedMs); }
};

double ReadKeys(ZDataBase &database, const QString &select, const QVariantList &values, ZKeySet &keys)
{
    QElapsedTimer timer;
    timer.start();
    ZDataSet &data = database.Backend()->DataSet();
    data.SetStatement(select, values);
    data.Open();
    keys.clear();
    for (; !data.Eof(); data.Next())
        keys.push_back(data.FieldValue(0).toString().trimmed());
    data.Close();
    const double ms = Milliseconds(timer);
    NormalizeKeySet(keys);
    return ms;
}

ZFloor SingleStatement(ZDataBase &database, const ZComposition &c, ZKeySet &keys)
{
    QStringList marks;
    QVariantList films;
    for (const QString &film : c.Films) {
        marks.append(QStringLiteral("?"));
        films.append(film);
    }
    const QString filmList = marks.join(QLatin1Char(','));
    ZFloor floor;
    QVariantList values = films;
    values << c.Quality << c.Country << c.PersonA << c.PersonB << c.PersonC << c.Keyword;
    floor.ExistsMs = ReadKeys(database,
                              QStringLiteral("select b.ukey from bilder b where b.film in (") + filmList +
                                  QStringLiteral(") and b.qualitaet = ? and b.land = ?"
                                                 " and exists (select 1 from bildpersonen p where p.bild = b.ukey and p.person in (?, ?))"
                                                 " and exists (select 1 from bildpersonen p where p.bild = b.ukey and p.person = ?)"
                                                 " and exists (select 1 from bildwoerter w where w.bild = b.ukey and w.normiert = ?)"),
                              values, keys);
    ZKeySet joined;
    QVariantList joinedValues{c.PersonA, c.PersonB, c.PersonC, c.Keyword};
    joinedValues << films << c.Quality << c.Country;
    floor.JoinedMs = ReadKeys(database,
                              QStringLiteral("select b.ukey from bilder b"
                                             " join (select distinct bild from bildpersonen where person in (?, ?)) ab on ab.bild = b.ukey"
                                             " join (select distinct bild from bildpersonen where person = ?) pc on pc.bild = b.ukey"
                                             " join (select distinct bild from bildwoerter where normiert = ?) w on w.bild = b.ukey"
                                             " where b.film in (") + filmList + QStringLiteral(") and b.qualitaet = ? and b.land = ?"),
                              joinedValues, joined);
    // Two hand-written forms of one search that find different pictures mean one of them is
    // wrong, and the dialog would be checked against a guess.
    floor.Agree = joined == keys;
    if (!floor.Agree)
        std::fprintf(stderr, "the two statements disagree: %d and %d pictures\n", int(keys.size()), int(joined.size()));
    return floor;
}

ZSearchRow *FindKey(ZSearchRows &rows, const QString &key)
{
    for (auto &row : rows) {
        if (row->Key == key)
            return row.get();
        if (ZSearchRow *child = FindKey(row->Children, key))
            return child;
    }
    return nullptr;
}

// The search made through the dialog's actions, as a user makes it.
bool Compose(TDlgBildRecherche &dialog, const ZComposition &c)
{
    dialog.Action_NewInquiryExecute();
    auto addCategory = [&dialog](uint8_t type) {
        dialog.Cb_TotalOperator->setCurrentIndex(0);
        dialog.Cb_Total->setCurrentIndex(dialog.Cb_Total->findData(int(type)));
        dialog.Action_AddTotal->trigger();
    };
    auto addPerson = [&dialog](const QString &key, int link) {
        ZSearchCategory &persons = dialog.Category(stPersons);
        dialog.PageControl->setCurrentWidget(persons.Sheet);
        persons.OperatorCombo->setCurrentIndex(link - 1);
        auto *combo = qobject_cast<TRecordComboBox *>(persons.ItemCombo);
        for (int i = 0; i < combo->count(); ++i)
            if (combo->Record(i)->ItemKey() == key)
                combo->setCurrentIndex(i);
        dialog.Action_Add->trigger();
    };
    auto check = [&dialog](uint8_t type, const QString &key) {
        ZSearchCategory &category = dialog.Category(type);
        ZSearchRow *row = FindKey(category.Model->Rows(), key);
        if (row)
            category.Model->SetChecked(row, true);
        return row != nullptr;
    };
    addCategory(stPersons);
    addPerson(c.PersonA, loAnd);
    addPerson(c.PersonB, loOr);
    addPerson(c.PersonC, loAnd);
    addCategory(stFilms);
    for (const QString &film : c.Films)
        if (!check(stFilms, film))
            return false;
    addCategory(stKeywords);
    ZSearchCategory &keywords = dialog.Category(stKeywords);
    dialog.PageControl->setCurrentWidget(keywords.Sheet);
    keywords.ItemCombo->setEditText(c.Keyword);
    dialog.Action_Add->trigger();
    addCategory(stLocations);
    addCategory(stQualities);
    return check(stLocations, c.Country) && check(stQualities, c.Quality) && dialog.Category(stPersons).Model->Rows().size() == 3
           && dialog.Category(stKeywords).Model->Rows().size() == 1;
}

// The counts a category shows: its tab's caption and each row's number of pictures.
QStringList ShownCounts(TDlgBildRecherche &dialog, uint8_t type)
{
    ZSearchCategory &category = dialog.Category(type);
    QStringList counts{dialog.PageControl->tabText(dialog.PageControl->indexOf(category.Sheet))};
    std::function<void(const ZSearchRows &)> add = [&](const ZSearchRows &rows) {
        for (const auto &row : rows) {
            counts.append(category.Model->CellText(*row, category.Model->columnCount() - 1));
            add(row->Children);
        }
    };
    add(category.Model->Rows());
    return counts;
}

// What "An Browser" left shown against what testing each category on its own shows, its rows
// read; false, after saying which differs.
bool SameAsTestedAlone(TDlgBildRecherche &dialog)
{
    for (const uint8_t type : {stPersons, stFilms, stKeywords, stLocations, stQualities}) {
        const QStringList counted = ShownCounts(dialog, type);
        dialog.ShowPage(type);
        dialog.Action_TestExecute();
        if (ShownCounts(dialog, type) != counted) {
            std::fprintf(stderr, "category %d shows other counts than its own test: %s\n", int(type), qPrintable(counted.join(QLatin1Char(' '))));
            return false;
        }
    }
    return true;
}

int Run(const QString &gencat, int pictures, const QString &folder)
{
    const QString file = folder + QStringLiteral("/search-dialog.fdb");
    ZDataBase database;
    if (!OpenGeneratedCatalogue(database, gencat, kFilms, pictures, file, PrepareCatalogue))
        return 1;
    // As the program's open does: indexes made on the generator's empty tables still say "empty".
    RefreshStaleIndexStatistics(*database.Backend());
    const ZBenchGlobals globals(database, folder);
    const ZInstalled installed;
    CreateThumbnailCache(20);
    ZReportingPrompter prompter;

    ZComposition composition;
    if (!FindComposition(database, composition))
        return 1;
    TDlgBrowser browser;
    browser.resize(1000, 700);
    browser.show();
    browser.ShowThumbnailView();
    ZBrowserHandOver handOver(browser);
    SetSearchBrowser(&handOver);
    std::unique_ptr<TDlgBildRecherche> dialog(TDlgOrvena::create<TDlgBildRecherche>());
    dialog->show();
    QApplication::processEvents();

    std::vector<double> ours, floors, exists, joined, statements, combining;
    int statementCount = 0;
    ZKeySet expected;
    // The dialog's round; false, after saying why, when it found other pictures than the statement.
    auto dialogRound = [&]() {
        // Composing is the user's part; only the evaluation is timed.
        if (!Compose(*dialog, composition)) {
            std::fprintf(stderr, "the search could not be composed\n");
            return false;
        }
        SearchTimings() = ZSearchTimings();
        QElapsedTimer timer;
        timer.start();
        dialog->Action_ToBrowser->trigger();
        QApplication::processEvents();
        ours.push_back(Milliseconds(timer));
        statements.push_back(SearchTimings().StatementNs / 1e6);
        combining.push_back(SearchTimings().CombineNs / 1e6);
        statementCount = SearchTimings().Statements;
        return prompter.Shown == 0;
    };
    auto floorRound = [&]() {
        const ZFloor floor = SingleStatement(database, composition, expected);
        floors.push_back(floor.Best());
        exists.push_back(floor.ExistsMs);
        joined.push_back(floor.JoinedMs);
        return floor.Agree;
    };
    // What the dialog found and listed against the statement; false, after saying which differs.
    auto sameResult = [&]() {
        const ZSearchRow *result = dialog->ResultRow(stTotal);
        if (!result || !result->Keys || *result->Keys != expected) {
            std::fprintf(stderr, "the dialog found %d pictures, the statement %d: the key sets differ\n",
                         result && result->Keys ? int(result->Keys->size()) : -1, int(expected.size()));
            return false;
        }
        const int listed = browser.PictureCount();
        const int shown = std::min<int>(int(expected.size()), globals.ProgramSettings->GetMaxPictures());
        if (listed != shown || handOver.Found != int(expected.size())) {
            std::fprintf(stderr, "the browser lists %d of %d pictures\n", listed, int(expected.size()));
            return false;
        }
        return true;
    };
    // The first reads after the preparation meet its old record versions and collect them, and
    // find the pages in no cache: a round of each side before the clock, checked as the others.
    if (!floorRound() || !dialogRound() || !sameResult())
        return 1;
    ours.clear();
    floors.clear();
    exists.clear();
    joined.clear();
    statements.clear();
    combining.clear();
    std::printf("load %s\n", qPrintable(MachineLoad()));
    for (int round = 0; round < kRounds; ++round) {
        bool dialogDone = false;
        bool floorDone = false;
        // The sides in turn, so that neither always meets the pages the other has just read.
        InTurn(round, [&] { floorDone = floorRound(); }, [&] { dialogDone = dialogRound(); });
        if (!dialogDone || !floorDone)
            return 1;
        std::printf("round %d: dialog_ms=%.1f (statements %.1f, combining %.1f) single_statement_ms=%.1f (load %s)\n", round + 1,
                    ours.back(), statements.back(), combining.back(), floors.back(), qPrintable(MachineLoad()));
        std::fflush(stdout);
        if (!sameResult())
            return 1;
    }
    if (!SameAsTestedAlone(*dialog))
        return 1;
    const double our = Median(ours);
    const double floor = Median(floors);
    std::printf("pictures=%d found=%d listed=%d statements=%d\n", database.GetTable(3)->CountAll(), int(expected.size()),
                browser.PictureCount(), statementCount);
    std::printf("dialog_ms=%.1f statements_ms=%.1f combining_ms=%.1f handover_ms=%.1f\n", our, Median(statements), Median(combining),
                our - Median(statements) - Median(combining));
    std::printf("single_statement_ms=%.1f (exists %.1f, joined %.1f)\n", floor, Median(exists), Median(joined));
    std::printf("median: dialog_ms=%.1f single_statement_ms=%.1f (load %s)\n", our, floor, qPrintable(MachineLoad()));
    std::printf("ratio=%.2f\n", floor > 0 ? our / floor : 0.0);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    // As the program does at its start.
    ReuseFreedMemory();
    return RunGencatBench(argc, argv, "search_dialog_bench", QStringLiteral("pictures"), QStringLiteral("pictures per film"),
                          QStringLiteral("400"), Run);
}
