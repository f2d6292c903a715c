// The picture search dialog on a generated catalogue (250 films of 400 pictures by default):
//   search_dialog_bench --gencat PATH [--pictures N] [--keep DIR]
// A composed search (persons A "ODER" B "UND" C; 200 checked films; a keyword; a country; a
// quality level, joined by "UND") is made through the dialog's own actions and evaluated by its
// "An Browser" until the browser is filled, against hand-written statements that find the same
// keys and count the numbers the dialog shows (each evaluated row's pictures and each
// category's), written three ways, the fastest counting; five rounds with the sides in turn.
// The run fails when the floor's ways find or count differently, when the dialog's keys or
// shown numbers differ from the floor's, or when a count the dialog shows differs from what
// testing the category on its own shows. The catalogue is opened as the program opens it (stale
// index statistics recomputed, freed memory kept in the heap), and one untimed round of each
// side comes first: it also collects the old record versions that the preparation left. It
// prints each round and the medians with the machine's load, the time in statements, in
// combining and in the hand-over, the dialog's CPU time, and last "ratio=<the dialog's time /
// the floor's time>", the median of the rounds' own ratios (each side beside the other).
#include "BenchCatalogue.h"
#include "BenchExplorer.h"
#include "BenchMain.h"
#include "BenchTiming.h"
#include "browser/Browser.h"
#include "browser/ThumbCache.h"
#include "GloVar.h"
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
#include <QHash>
#include <QProcess>
#include <QTabWidget>

#include <algorithm>
#include <functional>
#include <cstdio>
#include <iterator>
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

// The floor: the numbers the dialog shows and the pictures it finds, by hand-written
// statements. Three ways: the search as one statement, written per picture (exists) or joined,
// beside a count statement for each shown number; or each criterion's pictures read once, as
// the dialog's statements name them, and counted and combined here, the numbers and the
// pictures from the same reads. The fastest counts, so the floor is what a careful hand would
// write for this engine.
struct ZFloor
{
    double ExistsMs = 0;
    double JoinedMs = 0;
    double CountsMs = 0;
    double SetsMs = 0;
    bool Agree = false;
    double Best() const { return std::min(std::min(ExistsMs, JoinedMs) + CountsMs, SetsMs); }
};

// The floor's reads: the backend's plain rows, each column as its text, no records. They go
// through the bench's own attachment: with a second one open, the engine (SuperClassic, a page
// cache per attachment) locks the pages for both, and both sides took 60-70 % more time.
class ZFloorReader
{
public:
    struct ZRow
    {
        std::vector<QVariant> Values;
    };
    explicit ZFloorReader(ZDataBase &database) : FDatabase(database) {}
    void Select(const QString &text, const QVariantList &values, const std::function<void(const ZRow &)> &onRow)
    {
        ZRow read;
        FDatabase.RunSelect(QStringLiteral("bench"), {text, values}, [&](const ZDataRow &row) {
            read.Values.clear();
            for (int i = 0;; ++i) {
                std::optional<QString> column = row.ColumnText(i);
                if (!column)
                    break;
                read.Values.emplace_back(std::move(*column));
            }
            onRow(read);
            return true;
        });
    }

private:
    ZDataBase &FDatabase;
};

// What the dialog shows of each category: each evaluated row's number by its key, and the
// number in the category's tab.
struct ZShownNumbers
{
    QHash<QString, qlonglong> Rows;
    QHash<int, qlonglong> Categories;
};

double ReadKeys(ZFloorReader &reader, const QString &select, const QVariantList &values, ZKeySet &keys)
{
    QElapsedTimer timer;
    timer.start();
    keys.clear();
    reader.Select(select, values, [&keys](const ZFloorReader::ZRow &row) { keys.push_back(row.Values[0].toString().trimmed()); });
    const double ms = Milliseconds(timer);
    NormalizeKeySet(keys);
    return ms;
}

// Each row of the select as a key (its first column, or the given key) and a number (its last).
void ReadNumbers(ZFloorReader &reader, const QString &select, const QVariantList &values, QHash<QString, qlonglong> &numbers,
                 const QString &key = QString())
{
    reader.Select(select, values, [&](const ZFloorReader::ZRow &row) {
        numbers.insert(key.isEmpty() ? row.Values[0].toString().trimmed() : key, row.Values[key.isEmpty() ? 1 : 0].toLongLong());
    });
}

// The numbers the dialog shows: each person's, keyword's, film's, country's and quality's
// pictures, and the persons' combined set ((A or B) and C) grouped by picture.
double CountShown(ZFloorReader &reader, const ZComposition &c, ZShownNumbers &shown)
{
    QElapsedTimer timer;
    timer.start();
    shown = ZShownNumbers();
    QHash<QString, qlonglong> &rows = shown.Rows;
    // The persons grouped by picture with a mark per person: each person's pictures and those
    // of (A or B) and C in one pass.
    QHash<QString, qlonglong> persons;
    reader.Select(QStringLiteral("select sum(a), sum(b), sum(c), sum(case when (a = 1 or b = 1) and c = 1 then 1 else 0 end) from"
                               " (select bild, max(case when person = ? then 1 else 0 end) a, max(case when person = ? then 1 else 0 end) b,"
                               " max(case when person = ? then 1 else 0 end) c from bildpersonen where person in (?, ?, ?) group by bild) t"),
                {c.PersonA, c.PersonB, c.PersonC, c.PersonA, c.PersonB, c.PersonC}, [&](const ZFloorReader::ZRow &row) {
                    rows.insert(c.PersonA, row.Values[0].toLongLong());
                    rows.insert(c.PersonB, row.Values[1].toLongLong());
                    rows.insert(c.PersonC, row.Values[2].toLongLong());
                    persons.insert(QStringLiteral("persons"), row.Values[3].toLongLong());
                });
    ReadNumbers(reader, QStringLiteral("select count(distinct bild) from bildwoerter where normiert = ?"), {c.Keyword}, rows, c.Keyword);
    // Four films in five are checked: every film counted in the index's order reads the table
    // once, where a list of 200 keys costs twice that.
    QHash<QString, qlonglong> everyFilm;
    ReadNumbers(reader, QStringLiteral("select film, count(*) from bilder group by film"), {}, everyFilm);
    for (const QString &film : c.Films)
        rows.insert(film, everyFilm.value(film));
    ReadNumbers(reader, QStringLiteral("select count(*) from bilder where land = ?"), {c.Country}, rows, c.Country);
    ReadNumbers(reader, QStringLiteral("select count(*) from bilder where qualitaet = ?"), {c.Quality}, rows, c.Quality);
    const double ms = Milliseconds(timer);
    qlonglong filmSum = 0;
    for (const QString &film : c.Films)
        filmSum += rows.value(film);
    shown.Categories = {{stPersons, persons.value(QStringLiteral("persons"))},
                        {stFilms, filmSum},
                        {stKeywords, rows.value(c.Keyword)},
                        {stLocations, rows.value(c.Country)},
                        {stQualities, rows.value(c.Quality)}};
    return ms;
}

// The third way: each criterion's pictures read as plain rows, counted and combined with the
// standard algorithms.
double ReadSets(ZFloorReader &reader, const ZComposition &c, ZKeySet &keys, ZShownNumbers &shown)
{
    QElapsedTimer timer;
    timer.start();
    auto text = [](const ZFloorReader::ZRow &row, int column) { return row.Values[size_t(column)].toString().trimmed(); };
    ZKeySet a, b, withC, keyword, films, country, quality;
    reader.Select(QStringLiteral("select person, bild from bildpersonen where person in (?, ?, ?)"), {c.PersonA, c.PersonB, c.PersonC},
                [&](const ZFloorReader::ZRow &row) {
                    const QString person = text(row, 0);
                    (person == c.PersonA ? a : (person == c.PersonB ? b : withC)).push_back(text(row, 1));
                });
    reader.Select(QStringLiteral("select bild from bildwoerter where normiert = ?"), {c.Keyword},
                [&](const ZFloorReader::ZRow &row) { keyword.push_back(text(row, 0)); });
    // Four films in five are checked: one pass over every picture, as the dialog makes.
    QHash<QString, qlonglong> filmCounts;
    for (const QString &film : c.Films)
        filmCounts.insert(film, 0);
    reader.Select(QStringLiteral("select ukey, film, qualitaet, land from bilder"), {}, [&](const ZFloorReader::ZRow &row) {
        const QString picture = text(row, 0);
        const auto film = filmCounts.find(text(row, 1));
        if (film != filmCounts.end()) {
            ++*film;
            films.push_back(picture);
        }
        if (text(row, 2) == c.Quality)
            quality.push_back(picture);
        if (text(row, 3) == c.Country)
            country.push_back(picture);
    });
    auto set = [](ZKeySet &keys) {
        std::sort(keys.begin(), keys.end());
        keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    };
    auto intersect = [](const ZKeySet &x, const ZKeySet &y) {
        ZKeySet both;
        std::set_intersection(x.begin(), x.end(), y.begin(), y.end(), std::back_inserter(both));
        return both;
    };
    for (ZKeySet *keySet : {&a, &b, &withC, &keyword, &films, &country, &quality})
        set(*keySet);
    ZKeySet either;
    std::set_union(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(either));
    const ZKeySet persons = intersect(either, withC);
    keys = intersect(intersect(intersect(intersect(persons, films), keyword), country), quality);
    const double ms = Milliseconds(timer);
    shown = ZShownNumbers();
    shown.Rows = filmCounts;
    shown.Rows.insert(c.PersonA, qlonglong(a.size()));
    shown.Rows.insert(c.PersonB, qlonglong(b.size()));
    shown.Rows.insert(c.PersonC, qlonglong(withC.size()));
    shown.Rows.insert(c.Keyword, qlonglong(keyword.size()));
    shown.Rows.insert(c.Country, qlonglong(country.size()));
    shown.Rows.insert(c.Quality, qlonglong(quality.size()));
    shown.Categories = {{stPersons, qlonglong(persons.size())},
                        {stFilms, qlonglong(films.size())},
                        {stKeywords, qlonglong(keyword.size())},
                        {stLocations, qlonglong(country.size())},
                        {stQualities, qlonglong(quality.size())}};
    return ms;
}

ZFloor SingleStatement(ZFloorReader &reader, const ZComposition &c, ZKeySet &keys, ZShownNumbers &shown)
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
    floor.ExistsMs = ReadKeys(reader,
                              QStringLiteral("select b.ukey from bilder b where b.film in (") + filmList +
                                  QStringLiteral(") and b.qualitaet = ? and b.land = ?"
                                                 " and exists (select 1 from bildpersonen p where p.bild = b.ukey and p.person in (?, ?))"
                                                 " and exists (select 1 from bildpersonen p where p.bild = b.ukey and p.person = ?)"
                                                 " and exists (select 1 from bildwoerter w where w.bild = b.ukey and w.normiert = ?)"),
                              values, keys);
    ZKeySet joined;
    QVariantList joinedValues{c.PersonA, c.PersonB, c.PersonC, c.Keyword};
    joinedValues << films << c.Quality << c.Country;
    floor.JoinedMs = ReadKeys(reader,
                              QStringLiteral("select b.ukey from bilder b"
                                             " join (select distinct bild from bildpersonen where person in (?, ?)) ab on ab.bild = b.ukey"
                                             " join (select distinct bild from bildpersonen where person = ?) pc on pc.bild = b.ukey"
                                             " join (select distinct bild from bildwoerter where normiert = ?) w on w.bild = b.ukey"
                                             " where b.film in (") + filmList + QStringLiteral(") and b.qualitaet = ? and b.land = ?"),
                              joinedValues, joined);
    // The dialog shows how many pictures each row and each category finds (a row's "Bilder"
    // column, the number in a category's tab): the floor counts them too.
    floor.CountsMs = CountShown(reader, c, shown);
    ZKeySet fromSets;
    ZShownNumbers countedFromSets;
    floor.SetsMs = ReadSets(reader, c, fromSets, countedFromSets);
    // Hand-written ways of one search that find or count differently mean one of them is wrong,
    // and the dialog would be checked against a guess.
    floor.Agree = joined == keys && fromSets == keys;
    if (!floor.Agree)
        std::fprintf(stderr, "the floor's ways disagree: %d, %d and %d pictures\n", int(keys.size()), int(joined.size()), int(fromSets.size()));
    if (countedFromSets.Rows != shown.Rows || countedFromSets.Categories != shown.Categories) {
        std::fprintf(stderr, "the floor's count statements and its sets give other numbers\n");
        floor.Agree = false;
    }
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

// The numbers the dialog shows against the floor's counts: every evaluated row's and every
// category's tab; false, after saying which differs.
bool SameNumbers(TDlgBildRecherche &dialog, const ZShownNumbers &shown)
{
    for (auto category = shown.Categories.constBegin(); category != shown.Categories.constEnd(); ++category) {
        ZSearchCategory &list = dialog.Category(uint8_t(category.key()));
        const QString tab = dialog.PageControl->tabText(dialog.PageControl->indexOf(list.Sheet));
        if (!tab.endsWith(QStringLiteral(" (%1)").arg(category.value()))) {
            std::fprintf(stderr, "category %d shows \"%s\", the floor counts %lld\n", category.key(), qPrintable(tab), category.value());
            return false;
        }
        std::function<bool(const ZSearchRows &)> rows = [&](const ZSearchRows &level) {
            for (const auto &row : level) {
                const auto number = shown.Rows.constFind(row->Key.trimmed());
                const bool evaluated = !row->Result && (row->CheckKind == ZCheckKind::None || row->Checked()) && !row->Group;
                const QString text = list.Model->CellText(*row, list.Model->columnCount() - 1);
                if (evaluated && (number == shown.Rows.constEnd() || text != QString::number(*number))) {
                    std::fprintf(stderr, "row %s shows %s, the floor counts %lld\n", qPrintable(row->Caption), qPrintable(text),
                                 number == shown.Rows.constEnd() ? -1LL : *number);
                    return false;
                }
                if (!rows(row->Children))
                    return false;
            }
            return true;
        };
        if (!rows(list.Model->Rows()))
            return false;
    }
    return true;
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
    ZFloorReader reader(database);
    TDlgBrowser browser;
    browser.resize(1000, 700);
    browser.show();
    browser.ShowThumbnailView();
    ZBrowserHandOver handOver(browser);
    SetSearchBrowser(&handOver);
    std::unique_ptr<TDlgBildRecherche> dialog(TDlgOrvena::create<TDlgBildRecherche>());
    dialog->show();
    QApplication::processEvents();

    std::vector<double> ours, floors, exists, joined, counts, setWays, statements, combining, ourCpu;
    int statementCount = 0;
    ZKeySet expected;
    ZShownNumbers shown;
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
        const double cpu = ProcessCpuSeconds();
        dialog->Action_ToBrowser->trigger();
        QApplication::processEvents();
        ours.push_back(Milliseconds(timer));
        ourCpu.push_back((ProcessCpuSeconds() - cpu) * 1000);
        statements.push_back(SearchTimings().StatementNs / 1e6);
        combining.push_back(SearchTimings().CombineNs / 1e6);
        statementCount = SearchTimings().Statements;
        return prompter.Shown == 0;
    };
    auto floorRound = [&]() {
        const ZFloor floor = SingleStatement(reader, composition, expected, shown);
        floors.push_back(floor.Best());
        exists.push_back(floor.ExistsMs);
        joined.push_back(floor.JoinedMs);
        counts.push_back(floor.CountsMs);
        setWays.push_back(floor.SetsMs);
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
        const int shownPictures = std::min<int>(int(expected.size()), globals.ProgramSettings->GetMaxPictures());
        if (listed != shownPictures || handOver.Found != int(expected.size())) {
            std::fprintf(stderr, "the browser lists %d of %d pictures\n", listed, int(expected.size()));
            return false;
        }
        return SameNumbers(*dialog, shown);
    };
    // The first reads after the preparation meet its old record versions and collect them, and
    // find the pages in no cache: a round of each side before the clock, checked as the others.
    if (!floorRound() || !dialogRound() || !sameResult())
        return 1;
    ours.clear();
    floors.clear();
    exists.clear();
    joined.clear();
    counts.clear();
    setWays.clear();
    ourCpu.clear();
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
        std::printf("round %d: dialog_ms=%.1f (statements %.1f, combining %.1f, cpu %.1f) floor_ms=%.1f (load %s)\n", round + 1,
                    ours.back(), statements.back(), combining.back(), ourCpu.back(), floors.back(), qPrintable(MachineLoad()));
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
    std::printf("floor_ms=%.1f (exists %.1f, joined %.1f, counts %.1f; sets %.1f)\n", floor, Median(exists), Median(joined), Median(counts),
                Median(setWays));
    std::printf("dialog_cpu_ms=%.1f\n", Median(ourCpu));
    std::printf("median: dialog_ms=%.1f floor_ms=%.1f (load %s)\n", our, floor, qPrintable(MachineLoad()));
    std::printf("ratio of the medians %.2f\n", floor > 0 ? our / floor : 0.0);
    std::printf("ratio=%.2f\n", MedianOfRatios(ours, floors));
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    return RunGencatBench(argc, argv, "search_dialog_bench", QStringLiteral("pictures"), QStringLiteral("pictures per film"),
                          QStringLiteral("400"), Run);
}
