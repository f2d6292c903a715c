// The search's evaluation on Firebird and MariaDB: each category's statements find the pictures
// of a key (a key with a quote included), the rows of a list combine as "ODER" before "UND",
// check lists unite, and the result is read in batches of at most fifty keys.
#include "SearchTestSupport.h"

#include "QtPrinters.h"

#include "search/SearchEvaluation.h"
#include "search/SqlParameters.h"
#include "database/DataBase.h"
#include "fields/Fields.h"
#include "records/TableNumbers.h"

#include <QRegularExpression>

#include <map>
#include <set>

namespace searchevaluationtest {

using R = ZCatalogueRows;

ZKeySet Keys(std::initializer_list<const ZDataRecord *> records)
{
    ZKeySet keys;
    for (const ZDataRecord *record : records)
        keys.push_back(record->Ukey());
    NormalizeKeySet(keys);
    return keys;
}

std::unique_ptr<ZSearchRow> Row(const QString &key, uint8_t logicOperator = loNone, ZCheckKind check = ZCheckKind::None, bool checked = false)
{
    auto row = std::make_unique<ZSearchRow>();
    row->Key = key;
    row->Operator = logicOperator;
    row->CheckKind = check;
    row->CheckState = checked ? 2 : 0;
    return row;
}

// The user's values, filled in by the same rules the dialog applies.
ZSqlParameterAsker Answer(const QList<QVariant> &values, QStringList *titles = nullptr)
{
    return [values, titles](ZStatement &statement, const QString &title) {
        if (titles)
            titles->append(title);
        const uint8_t dialect = DataBase->SqlDialect();
        statement = ApplySqlParameters(statement.Text, FindSqlParameters(statement.Text, dialect), values, dialect, ZSqlBinding::Bound);
        return true;
    };
}

ZSqlParameterAsker Never()
{
    return [](ZStatement &, const QString &) {
        ADD_FAILURE() << "no parameters were to be asked";
        return false;
    };
}

class SearchEvaluation : public SearchCatalogueTest
{
protected:
    void SetUp() override
    {
        SearchCatalogueTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        Film = &Rows->Add("filme", QStringLiteral("Film"), [](ZDataRecord &r) { R::Int(r, "nummer", 1); });
    }

    ZDataRecord &Picture(const QString &caption, const std::function<void(ZDataRecord &)> &fill = {}, ZDataRecord *film = nullptr)
    {
        return Rows->Add("bilder", caption, [&](ZDataRecord &r) {
            R::Ref(r, "film", film ? *film : *Film);
            R::Int(r, "filmpos", ++FPosition);
            if (fill)
                fill(r);
        });
    }

    // A record whose key holds a single quote.
    ZDataRecord &Quoted(const char *table, const QString &caption, const std::function<void(ZDataRecord &)> &fill = {})
    {
        return Rows->Add(table, caption, [&](ZDataRecord &r) {
            R::Text(r, "ukey", QStringLiteral("O'%1").arg(++FQuoted));
            if (fill)
                fill(r);
        });
    }

    void Link(const char *table, const char *pictureColumn, const ZDataRecord &picture, const char *column, const ZDataRecord &target)
    {
        Rows->Add(table, QString(), [&](ZDataRecord &r) {
            R::Ref(r, pictureColumn, picture);
            R::Ref(r, column, target);
        });
    }

    // A row of a check list has a check box, ticked or not; a criterion row has none.
    ZKeySet Evaluate(uint8_t searchType, const QString &key, bool checkList, bool checked = true, const ZSqlParameterAsker &ask = Never())
    {
        ZSearchRows rows;
        rows.push_back(Row(key, loNone, checkList ? ZCheckKind::Plain : ZCheckKind::None, checked));
        EvaluateCategoryRows(searchType, rows, ask);
        return rows.front()->Keys.value_or(ZKeySet());
    }

    ZDataRecord *Film = nullptr;
    int FPosition = 0;
    int FQuoted = 0;
};

TEST_P(SearchEvaluation, EachCategoryFindsThePicturesOfAKeyWithAQuote)
{
    Picture(QStringLiteral("Unbeteiligt"));
    struct Case
    {
        const char *Name;
        uint8_t SearchType;
        bool Checked;
        std::function<std::pair<QString, ZKeySet>()> Make;
    };
    const Case cases[] = {
        {"persons", stPersons, false, [&] {
             ZDataRecord &person = Quoted("personen", QStringLiteral("Anna"));
             ZDataRecord &p = Picture(QStringLiteral("P"));
             Link("bildpersonen", "bild", p, "person", person);
             return std::pair{person.Ukey(), Keys({&p})};
         }},
        {"animals", stAnimals, false, [&] {
             ZDataRecord &animal = Quoted("tiere", QStringLiteral("Hund"));
             ZDataRecord &p = Picture(QStringLiteral("T"));
             Link("bildtiere", "bild", p, "tier", animal);
             return std::pair{animal.Ukey(), Keys({&p})};
         }},
        {"objects", stObjects, false, [&] {
             ZDataRecord &object = Quoted("objekte", QStringLiteral("Haus"));
             ZDataRecord &p = Picture(QStringLiteral("O"));
             Link("bildobjekte", "bild", p, "objekt", object);
             return std::pair{object.Ukey(), Keys({&p})};
         }},
        {"qualities", stQualities, true, [&] {
             ZDataRecord &quality = Quoted("qualitaeten", QStringLiteral("Gut"), [](ZDataRecord &r) { R::Int(r, "stufe", 7); });
             ZDataRecord &p = Picture(QStringLiteral("Q"), [&](ZDataRecord &r) { R::Ref(r, "qualitaet", quality); });
             return std::pair{quality.Ukey(), Keys({&p})};
         }},
        {"exports", stExports, false, [&] {
             ZDataRecord &definition = Quoted("exportdefs", QStringLiteral("Web"));
             ZDataRecord &p = Picture(QStringLiteral("E"));
             Link("exportdefentries", "bild", p, "exportdef", definition);
             return std::pair{definition.Ukey(), Keys({&p})};
         }},
        {"favourites", stFavourites, false, [&] {
             ZDataRecord &favourite = Quoted("favoriten", QStringLiteral("Beste"));
             ZDataRecord &p = Picture(QStringLiteral("F"));
             Link("favbilder", "bild", p, "favorit", favourite);
             return std::pair{favourite.Ukey(), Keys({&p})};
         }},
        {"film kinds, film types and films", stFilmkinds, true, [&] {
             ZDataRecord &kind = Quoted("filmarten", QStringLiteral("Dia"));
             ZDataRecord &type = Rows->Add("filmtypen", QStringLiteral("K64"), [&](ZDataRecord &r) { R::Ref(r, "filmart", kind); });
             ZDataRecord &film = Rows->Add("filme", QStringLiteral("Film 2"), [&](ZDataRecord &r) {
                 R::Int(r, "nummer", 2);
                 R::Ref(r, "filmtyp", type);
             });
             ZDataRecord &p = Picture(QStringLiteral("K"), {}, &film);
             return std::pair{kind.Ukey(), Keys({&p})};
         }},
        {"film types", stFilmtypes, true, [&] {
             ZDataRecord &type = Quoted("filmtypen", QStringLiteral("E100"));
             ZDataRecord &film = Rows->Add("filme", QStringLiteral("Film 3"), [&](ZDataRecord &r) {
                 R::Int(r, "nummer", 3);
                 R::Ref(r, "filmtyp", type);
             });
             ZDataRecord &p = Picture(QStringLiteral("FT"), {}, &film);
             return std::pair{type.Ukey(), Keys({&p})};
         }},
        {"films", stFilms, true, [&] {
             // A film's key names its store folder: the catalogue takes no quote in it.
             ZDataRecord &film = Rows->Add("filme", QStringLiteral("Film 4"), [](ZDataRecord &r) { R::Int(r, "nummer", 4); });
             ZDataRecord &p = Picture(QStringLiteral("FI"), {}, &film);
             return std::pair{film.Ukey(), Keys({&p})};
         }},
        {"slide trays", stSlideTrays, true, [&] {
             ZDataRecord &tray = Quoted("diamagazine", QStringLiteral("Magazin"), [](ZDataRecord &r) { R::Int(r, "nummer", 1); });
             ZDataRecord &p = Picture(QStringLiteral("D"), [&](ZDataRecord &r) { R::Ref(r, "diamagazin", tray); });
             return std::pair{tray.Ukey(), Keys({&p})};
         }},
        {"topics", stTopics, false, [&] {
             ZDataRecord &topic = Quoted("themen", QStringLiteral("Berge"));
             ZDataRecord &p = Picture(QStringLiteral("TH"));
             Link("bildthemen", "bild", p, "thema", topic);
             return std::pair{topic.Ukey(), Keys({&p})};
         }},
        {"volumes", stVolumes, true, [&] {
             ZDataRecord &volume = Quoted("volumes", QStringLiteral("Platte"));
             ZDataRecord &film = Rows->Add("filme", QStringLiteral("Film 5"), [&](ZDataRecord &r) {
                 R::Int(r, "nummer", 5);
                 R::Ref(r, "volume", volume);
             });
             ZDataRecord &p = Picture(QStringLiteral("V"), {}, &film);
             return std::pair{volume.Ukey(), Keys({&p})};
         }},
        {"keywords", stKeywords, false, [&] {
             ZDataRecord &p = Picture(QStringLiteral("W"));
             Rows->Add("bildwoerter", QString(), [&](ZDataRecord &r) {
                 R::Ref(r, "bild", p);
                 R::Text(r, "normiert", QStringLiteral("O'BRIEN"));
             });
             return std::pair{QStringLiteral("O'BRIEN"), Keys({&p})};
         }},
        {"hardware as camera, lens, film camera and extra", stHardware, false, [&] {
             ZDataRecord &hardware = Quoted("hardware", QStringLiteral("Leica"));
             ZDataRecord &camera = Picture(QStringLiteral("H1"), [&](ZDataRecord &r) { R::Ref(r, "kamera", hardware); });
             ZDataRecord &lens = Picture(QStringLiteral("H2"), [&](ZDataRecord &r) { R::Ref(r, "objektiv", hardware); });
             ZDataRecord &film = Rows->Add("filme", QStringLiteral("Film 6"), [&](ZDataRecord &r) {
                 R::Int(r, "nummer", 6);
                 R::Ref(r, "kamera", hardware);
             });
             ZDataRecord &onFilm = Picture(QStringLiteral("H3"), {}, &film);
             ZDataRecord &extra = Picture(QStringLiteral("H4"));
             Link("bildhardware", "bild", extra, "hardware", hardware);
             return std::pair{hardware.Ukey(), Keys({&camera, &lens, &onFilm, &extra})};
         }},
        {"manufacturers through all six ways", stManufacturer, false, [&] {
             ZDataRecord &maker = Quoted("hersteller", QStringLiteral("Agfa"));
             ZDataRecord &hardware = Rows->Add("hardware", QStringLiteral("Kamera"), [&](ZDataRecord &r) { R::Ref(r, "hersteller", maker); });
             ZDataRecord &camera = Picture(QStringLiteral("M1"), [&](ZDataRecord &r) { R::Ref(r, "kamera", hardware); });
             ZDataRecord &lens = Picture(QStringLiteral("M2"), [&](ZDataRecord &r) { R::Ref(r, "objektiv", hardware); });
             ZDataRecord &cameraFilm = Rows->Add("filme", QStringLiteral("Film 7"), [&](ZDataRecord &r) {
                 R::Int(r, "nummer", 7);
                 R::Ref(r, "kamera", hardware);
             });
             ZDataRecord &onCameraFilm = Picture(QStringLiteral("M3"), {}, &cameraFilm);
             ZDataRecord &type = Rows->Add("filmtypen", QStringLiteral("APX"), [&](ZDataRecord &r) { R::Ref(r, "hersteller", maker); });
             ZDataRecord &typeFilm = Rows->Add("filme", QStringLiteral("Film 8"), [&](ZDataRecord &r) {
                 R::Int(r, "nummer", 8);
                 R::Ref(r, "filmtyp", type);
             });
             ZDataRecord &onTypeFilm = Picture(QStringLiteral("M4"), {}, &typeFilm);
             ZDataRecord &tray = Rows->Add("diamagazine", QStringLiteral("Magazin 2"), [&](ZDataRecord &r) {
                 R::Int(r, "nummer", 2);
                 R::Ref(r, "hersteller", maker);
             });
             ZDataRecord &inTray = Picture(QStringLiteral("M5"), [&](ZDataRecord &r) { R::Ref(r, "diamagazin", tray); });
             ZDataRecord &extra = Picture(QStringLiteral("M6"));
             Link("bildhardware", "bild", extra, "hardware", hardware);
             return std::pair{maker.Ukey(), Keys({&camera, &lens, &onCameraFilm, &onTypeFilm, &inTray, &extra})};
         }},
        {"processes of pictures and films", stProcesses, true, [&] {
             ZDataRecord &process = Quoted("prozesse", QStringLiteral("E6"));
             ZDataRecord &positive = Picture(QStringLiteral("PR1"), [&](ZDataRecord &r) { R::Ref(r, "positivprozess", process); });
             ZDataRecord &positiveFilm = Rows->Add("filme", QStringLiteral("Film 9"), [&](ZDataRecord &r) {
                 R::Int(r, "nummer", 9);
                 R::Ref(r, "positivprozess", process);
             });
             ZDataRecord &onPositiveFilm = Picture(QStringLiteral("PR2"), {}, &positiveFilm);
             ZDataRecord &negativeFilm = Rows->Add("filme", QStringLiteral("Film 10"), [&](ZDataRecord &r) {
                 R::Int(r, "nummer", 10);
                 R::Ref(r, "negativprozess", process);
             });
             ZDataRecord &onNegativeFilm = Picture(QStringLiteral("PR3"), {}, &negativeFilm);
             return std::pair{process.Ukey(), Keys({&positive, &onPositiveFilm, &onNegativeFilm})};
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        const auto [key, expected] = c.Make();
        if (c.SearchType != stFilms) {
            ASSERT_TRUE(key.contains(QLatin1Char('\'')));
        }
        EXPECT_EQ(Evaluate(c.SearchType, key, c.Checked), expected);
        // A check-list row that is not checked runs no statement and finds nothing.
        if (c.Checked) {
            EXPECT_TRUE(Evaluate(c.SearchType, key, true, false).empty());
        }
        // A key whose rows were deleted meanwhile is an empty set, no error.
        EXPECT_TRUE(Evaluate(c.SearchType, QStringLiteral("gone'key"), c.Checked).empty());
    }
}

TEST_P(SearchEvaluation, AnAttributeRowFindsThePicturesOfItsValueOrRange)
{
    ZDataRecord &length = Rows->Add("attributes", QStringLiteral("Länge"), [](ZDataRecord &r) { R::Int(r, "datatype", 5); });
    auto value = [&](const ZDataRecord &picture, const QString &stored) { AddAttributeValue(length, picture.Ukey(), stored); };
    ZDataRecord &nine = Picture(QStringLiteral("9"));
    ZDataRecord &ten = Picture(QStringLiteral("10"));
    value(nine, QStringLiteral("9.000"));
    value(ten, QStringLiteral("10.000"));
    auto evaluate = [&](const QString &key, const QString &from, const QString &to) {
        ZSearchRows rows;
        rows.push_back(Row(key));
        rows.back()->Value1 = from;
        rows.back()->Value2 = to;
        EvaluateCategoryRows(stAttributes, rows, Never());
        return *rows.back()->Keys;
    };
    // Compared as numbers: as text "10.000" sorts before "9.000" and the range would miss it.
    EXPECT_EQ(evaluate(length.Ukey(), QStringLiteral("8.500"), QStringLiteral("10.500")), Keys({&nine, &ten}));
    EXPECT_EQ(evaluate(length.Ukey(), QStringLiteral("10.000"), QString()), Keys({&ten}));
    // An attribute deleted meanwhile finds nothing.
    EXPECT_TRUE(evaluate(QStringLiteral("gone"), QStringLiteral("1.000"), QString()).empty());
}

TEST_P(SearchEvaluation, TheCombineTableHoldsOnAGeneratedCatalogue)
{
    // 130 pictures over a film group of two films and a film without group; persons, a quality
    // and the three location levels given by the picture's number.
    ZDataRecord &group = Rows->Add("filmgroups", QStringLiteral("Urlaub"));
    ZDataRecord *films[3];
    for (int f = 0; f < 3; ++f)
        films[f] = &Rows->Add("filme", QStringLiteral("Film %1").arg(f + 11), [&](ZDataRecord &r) {
            R::Int(r, "nummer", f + 11);
            if (f < 2)
                R::Ref(r, "filmgroup", group);
        });
    ZDataRecord &a = Rows->Add("personen", QStringLiteral("A"));
    ZDataRecord &b = Rows->Add("personen", QStringLiteral("B"));
    ZDataRecord &c = Rows->Add("personen", QStringLiteral("C"));
    ZDataRecord &country = Rows->Add("laender", QStringLiteral("Italien"));
    ZDataRecord &region = Rows->Add("regionen", QStringLiteral("Toskana"), [&](ZDataRecord &r) { R::Ref(r, "land", country); });
    ZDataRecord &city = Rows->Add("staedte", QStringLiteral("Siena"), [&](ZDataRecord &r) {
        R::Ref(r, "land", country);
        R::Ref(r, "region", region);
    });
    std::set<QString> aOrBAndC, groupFilms, countryOrCity, personA, all;
    for (int i = 0; i < 130; ++i) {
        ZDataRecord &p = Picture(QStringLiteral("Bild %1").arg(i), [&](ZDataRecord &r) {
            if (i % 7 == 0)
                R::Ref(r, "land", country);
            if (i % 7 == 1) {
                R::Ref(r, "land", country);
                R::Ref(r, "region", region);
            }
            if (i % 7 == 2)
                R::Ref(r, "stadt", city);
        }, films[i % 3]);
        if (i % 2 == 0)
            Link("bildpersonen", "bild", p, "person", a);
        if (i % 3 == 0)
            Link("bildpersonen", "bild", p, "person", b);
        if (i % 5 == 0)
            Link("bildpersonen", "bild", p, "person", c);
        if ((i % 2 == 0 || i % 3 == 0) && i % 5 == 0)
            aOrBAndC.insert(p.Ukey());
        if (i % 3 != 2)
            groupFilms.insert(p.Ukey());
        if (i % 7 == 0 || i % 7 == 2 || i % 7 == 1)
            countryOrCity.insert(p.Ukey());
        if (i % 2 == 0)
            personA.insert(p.Ukey());
        all.insert(p.Ukey());
    }
    auto asSet = [](const std::set<QString> &keys) { return ZKeySet(keys.begin(), keys.end()); };

    // A "ODER" B "UND" C: (A or B) and C.
    ZSearchRows persons;
    persons.push_back(Row(a.Ukey(), loOr));
    persons.push_back(Row(b.Ukey(), loAnd));
    persons.push_back(Row(c.Ukey()));
    EvaluateCategoryRows(stPersons, persons, Never());
    EXPECT_EQ(CombineRowSets(persons, false), asSet(aOrBAndC));
    // An "ODER" on the last row ends the chain there.
    ZSearchRows trailing;
    trailing.push_back(Row(a.Ukey(), loOr));
    EvaluateCategoryRows(stPersons, trailing, Never());
    EXPECT_EQ(CombineRowSets(trailing, false), asSet(personA));

    // A film group whose films are all checked, the group node itself not queried; the film
    // without group stays unchecked.
    ZSearchRows filmRows;
    auto groupRow = Row(group.Ukey(), loNone, ZCheckKind::TriState, true);
    groupRow->Group = true;
    groupRow->AddChild(Row(films[0]->Ukey(), loOr, ZCheckKind::Plain, true));
    groupRow->AddChild(Row(films[1]->Ukey(), loNone, ZCheckKind::Plain, true));
    filmRows.push_back(std::move(groupRow));
    filmRows.push_back(Row(films[2]->Ukey(), loNone, ZCheckKind::Plain, false));
    EvaluateCategoryRows(stFilms, filmRows, Never());
    EXPECT_FALSE(filmRows.front()->Keys.value_or(ZKeySet()).size());
    EXPECT_EQ(CombineRowSets(filmRows, true), asSet(groupFilms));

    // The three location levels: a checked country and a checked city of an unchecked region;
    // the region's own pictures come through the country.
    ZSearchRows locations;
    auto countryRow = Row(country.Ukey(), loNone, ZCheckKind::Plain, true);
    countryRow->ThreeLevel = true;
    ZSearchRow *regionRow = countryRow->AddChild(Row(region.Ukey(), loNone, ZCheckKind::Plain, false));
    regionRow->AddChild(Row(city.Ukey(), loNone, ZCheckKind::Plain, true));
    locations.push_back(std::move(countryRow));
    EvaluateCategoryRows(stLocations, locations, Never());
    EXPECT_TRUE(regionRow->Keys->empty());
    EXPECT_EQ(CombineRowSets(locations, true), asSet(countryOrCity));

    // An empty check list in the total list: with "UND" the result is empty, with "ODER" it
    // adds nothing.
    ZSearchRows qualities;
    qualities.push_back(Row(QStringLiteral("-"), loNone, ZCheckKind::Plain, false));
    EvaluateCategoryRows(stQualities, qualities, Never());
    const ZKeySet noQuality = CombineRowSets(qualities, true);
    EXPECT_TRUE(noQuality.empty());
    for (const uint8_t link : {loAnd, loOr}) {
        ZSearchRows total;
        total.push_back(Row(QString(), link));
        total.back()->Keys = CombineRowSets(trailing, false);
        total.push_back(Row(QString()));
        total.back()->Keys = noQuality;
        EXPECT_EQ(CombineRowSets(total, false), link == loAnd ? ZKeySet() : asSet(personA)) << int(link);
    }

    // A result row takes no part in its list's combination.
    auto result = Row(QString());
    result->Result = true;
    result->Keys = asSet(all);
    persons.push_back(std::move(result));
    EXPECT_EQ(CombineRowSets(persons, false), asSet(aOrBAndC));

    // 120 keys go to the browser in three batches of 50, 50 and 20, and read every picture once.
    ZKeySet keys = asSet(all);
    keys.resize(120);
    const std::vector<ZStatement> batches = PictureBatches(keys);
    ASSERT_EQ(batches.size(), 3U);
    std::vector<int> sizes;
    ZKeySet read;
    for (const ZStatement &batch : batches) {
        sizes.push_back(static_cast<int>(batch.Values.size()));
        EXPECT_EQ(batch.Text.count(QLatin1Char('?')), batch.Values.size());
        EXPECT_TRUE(batch.Text.endsWith(QStringLiteral("?)"))) << batch.Text.toStdString();
        EXPECT_FALSE(batch.Text.contains(QStringLiteral(",)")));
        const std::unique_ptr<ZResultSet> rows = DataBase->GetTable(columndata::tBilder)->SelectWhere(batch.Text, true, batch.Values);
        while (rows->Next())
            read.push_back(rows->Current()->Ukey());
    }
    EXPECT_EQ(sizes, (std::vector<int>{50, 50, 20}));
    NormalizeKeySet(read);
    EXPECT_EQ(read, keys);
}

TEST_P(SearchEvaluation, ManyKeysOfThePicturesOwnColumnsAreReadInOnePassAsTheirStatementsFindThem)
{
    // 60 checked films of two pictures each, a quality, a country with a checked region and a
    // city, a camera on pictures and on a film: more keys than a batch, over four categories.
    ZDataRecord &quality = Rows->Add("qualitaeten", QStringLiteral("Gut"), [](ZDataRecord &r) { R::Int(r, "stufe", 3); });
    ZDataRecord &country = Rows->Add("laender", QStringLiteral("Italien"));
    ZDataRecord &region = Rows->Add("regionen", QStringLiteral("Toskana"), [&](ZDataRecord &r) { R::Ref(r, "land", country); });
    ZDataRecord &city = Rows->Add("staedte", QStringLiteral("Siena"), [&](ZDataRecord &r) {
        R::Ref(r, "land", country);
        R::Ref(r, "region", region);
    });
    ZDataRecord &camera = Rows->Add("hardware", QStringLiteral("Leica"));
    std::vector<ZDataRecord *> films;
    std::vector<ZKeySet> filmPictures(60);
    ZKeySet qualityPictures, countryPictures, regionPictures, cameraPictures;
    for (int f = 0; f < 60; ++f) {
        films.push_back(&Rows->Add("filme", QStringLiteral("Film %1").arg(f + 100), [&](ZDataRecord &r) {
            R::Int(r, "nummer", f + 100);
            if (f == 7)
                R::Ref(r, "kamera", camera);
        }));
        for (int i = 2 * f; i < 2 * f + 2; ++i) {
            ZDataRecord &p = Picture(QStringLiteral("Bild %1").arg(i), [&](ZDataRecord &r) {
                if (i % 3 == 0)
                    R::Ref(r, "qualitaet", quality);
                const bool inRegion = i % 8 == 1 || i % 8 == 3;
                if (i % 4 == 0 || inRegion)
                    R::Ref(r, "land", country);
                if (inRegion)
                    R::Ref(r, "region", region);
                if (i % 8 == 3)
                    R::Ref(r, "stadt", city);
                if (i % 5 == 0)
                    R::Ref(r, "kamera", camera);
            }, films.back());
            filmPictures[static_cast<size_t>(f)].push_back(p.Ukey());
            if (i % 3 == 0)
                qualityPictures.push_back(p.Ukey());
            if (i % 4 == 0 || i % 8 == 1 || i % 8 == 3)
                countryPictures.push_back(p.Ukey());
            if (i % 8 == 1 || i % 8 == 3)
                regionPictures.push_back(p.Ukey());
            if (i % 5 == 0 || f == 7)
                cameraPictures.push_back(p.Ukey());
        }
    }
    // Pictures on a film of no row, with none of the columns set: the pass need not read them.
    for (int i = 0; i < 40; ++i)
        Picture(QStringLiteral("Unbeteiligt %1").arg(i));
    for (ZKeySet *keys : {&qualityPictures, &countryPictures, &regionPictures, &cameraPictures})
        NormalizeKeySet(*keys);
    for (ZKeySet &keys : filmPictures)
        NormalizeKeySet(keys);

    ZSearchRows filmRows, qualities, locations, hardware;
    for (size_t f = 0; f < films.size(); ++f)
        filmRows.push_back(Row(films[f]->Ukey(), loNone, ZCheckKind::Plain, f != 5));
    qualities.push_back(Row(quality.Ukey(), loNone, ZCheckKind::Plain, true));
    auto countryRow = Row(country.Ukey(), loNone, ZCheckKind::Plain, true);
    countryRow->ThreeLevel = true;
    ZSearchRow *regionRow = countryRow->AddChild(Row(region.Ukey(), loNone, ZCheckKind::Plain, true));
    ZSearchRow *cityRow = regionRow->AddChild(Row(city.Ukey(), loNone, ZCheckKind::Plain, false));
    locations.push_back(std::move(countryRow));
    hardware.push_back(Row(camera.Ukey()));
    SearchTimings() = ZSearchTimings();
    EvaluateCategoriesRows({{stFilms, &filmRows}, {stQualities, &qualities}, {stLocations, &locations}, {stHardware, &hardware}}, Never());

    for (size_t f = 0; f < films.size(); ++f)
        EXPECT_EQ(filmRows[f]->Keys.value_or(ZKeySet()), f == 5 ? ZKeySet() : filmPictures[f]) << f;
    EXPECT_EQ(qualities.front()->Keys.value_or(ZKeySet()), qualityPictures);
    EXPECT_EQ(locations.front()->Keys.value_or(ZKeySet()), countryPictures);
    EXPECT_EQ(regionRow->Keys.value_or(ZKeySet()), regionPictures);
    // An unchecked city runs nothing, though its pictures pass by.
    EXPECT_EQ(cityRow->Keys, ZKeySet());
    // The camera's pictures through its own column and through its film's.
    EXPECT_EQ(hardware.front()->Keys.value_or(ZKeySet()), cameraPictures);
    // One pass over the pictures, and the camera's two statements through other tables.
    EXPECT_EQ(SearchTimings().Statements, 3);
    // With nearly every film and every quality, country and region checked, the pass reads every
    // picture; the film camera's statement reads the two pictures of film 7.
    EXPECT_EQ(SearchTimings().Rows, DataBase->GetTable(columndata::tBilder)->CountAll() + 2);

    // The same rows evaluated each category on its own find the same pictures.
    for (const auto &[type, rows] : {std::pair{stQualities, &qualities}, std::pair{stLocations, &locations}, std::pair{stHardware, &hardware}}) {
        std::vector<ZKeySet> together;
        for (const auto &row : *rows)
            together.push_back(row->Keys.value_or(ZKeySet()));
        EvaluateCategoryRows(type, *rows, Never());
        for (size_t i = 0; i < rows->size(); ++i)
            EXPECT_EQ((*rows)[i]->Keys.value_or(ZKeySet()), together[i]) << int(type);
    }
}

TEST_P(SearchEvaluation, ThePassReadsOnlyThePicturesOfTheCheckedFilmsWhenTheyAreAFewOfTheList)
{
    // 150 films of one picture each: more checked than a batch, so they are read in one pass.
    std::vector<ZDataRecord *> films;
    std::vector<QString> pictures;
    for (int f = 0; f < 150; ++f) {
        films.push_back(&Rows->Add("filme", QStringLiteral("Film %1").arg(f + 100), [&](ZDataRecord &r) { R::Int(r, "nummer", f + 100); }));
        pictures.push_back(Picture(QStringLiteral("Bild %1").arg(f), {}, films.back()).Ukey());
    }
    const int64_t all = DataBase->GetTable(columndata::tBilder)->CountAll();
    struct Case
    {
        const char *Name;
        int Checked;
        int64_t Read;
    };
    for (const Case &c : {Case{"51 of 150 checked: their pictures alone", 51, 51}, Case{"140 of 150 checked: every picture", 140, all}}) {
        ZSearchRows filmRows;
        ZKeySet expected;
        for (size_t f = 0; f < films.size(); ++f) {
            const bool checked = int(f) < c.Checked;
            filmRows.push_back(Row(films[f]->Ukey(), loNone, ZCheckKind::Plain, checked));
            if (checked)
                expected.push_back(pictures[f]);
        }
        NormalizeKeySet(expected);
        SearchTimings() = ZSearchTimings();
        EvaluateCategoriesRows({{stFilms, &filmRows}}, Never());
        EXPECT_EQ(SearchTimings().Statements, 1) << c.Name;
        EXPECT_EQ(SearchTimings().Rows, c.Read) << c.Name;
        EXPECT_EQ(CombineRowSets(filmRows, true), expected) << c.Name;
        for (size_t f = 0; f < films.size(); ++f)
            EXPECT_EQ(filmRows[f]->Keys.value_or(ZKeySet()), int(f) < c.Checked ? ZKeySet{pictures[f]} : ZKeySet()) << c.Name << " " << f;
    }
}

// Each way the rows of the pictures' own columns are read (a statement per batch of rows, a pass
// over the pictures that hold a key, a pass over every picture) finds what the row's own
// statement finds, letter case included: the pass over every picture once took a value that
// differs from a key in letter case alone for that key on Firebird too, where the statement
// finds no such picture.
TEST_P(SearchEvaluation, EveryWayOfReadingAKeyFindsWhatItsOwnStatementFinds)
{
    std::vector<QString> qualities;
    for (int q = 0; q < 60; ++q) {
        ZDataRecord &quality = Rows->Add("qualitaeten", QStringLiteral("Stufe %1").arg(q), [&](ZDataRecord &r) {
            R::Text(r, "ukey", QStringLiteral("STUFE%1").arg(q, 2, 10, QLatin1Char('0')));
            R::Int(r, "stufe", q);
        });
        qualities.push_back(quality.Ukey());
        Picture(QStringLiteral("Bild %1").arg(q), [&](ZDataRecord &r) { R::Ref(r, "qualitaet", quality); });
    }
    // Written past the record, whose reference field would take only an existing key.
    const QString lower = Picture(QStringLiteral("Klein geschrieben")).Ukey();
    DataBase->Backend()->Execute(QStringLiteral("update bilder set qualitaet = ? where ukey = ?"), {qualities.front().toLower(), lower});
    // The row's statement as the Part writes it, one key at a time.
    ZKeySet expected;
    DataBase->RunSelect(QStringLiteral("test"), {QStringLiteral("select ukey from bilder where qualitaet = ?"), {qualities.front()}},
                        [&expected](const ZDataRow &row) {
                            expected.push_back(row.ColumnText(0).value_or(QString()).trimmed());
                            return true;
                        });
    NormalizeKeySet(expected);
    ASSERT_EQ(expected.size(), ComparesWithoutLetterCase(GetParam()) ? 2U : 1U);
    struct Case
    {
        const char *Name;
        int Checked;
        // Rows of the list beyond the checked ones, unchecked: they set the checked share.
        int Unchecked;
        int64_t Read;
    };
    const int64_t all = DataBase->GetTable(columndata::tBilder)->CountAll();
    const int64_t found = static_cast<int64_t>(expected.size());
    for (const Case &c : {Case{"three rows: a statement per batch", 3, 0, found + 2}, Case{"51 of 200 rows: the pictures that hold a key", 51, 149, found + 50},
                          Case{"51 of 60 rows: every picture", 51, 9, all}}) {
        ZSearchRows rows;
        for (int q = 0; q < c.Checked + c.Unchecked; ++q)
            rows.push_back(Row(q < int(qualities.size()) ? qualities[size_t(q)] : QStringLiteral("LEER%1").arg(q), loNone, ZCheckKind::Plain, q < c.Checked));
        SearchTimings() = ZSearchTimings();
        EvaluateCategoryRows(stQualities, rows, Never());
        EXPECT_EQ(rows.front()->Keys.value_or(ZKeySet()), expected) << c.Name;
        EXPECT_EQ(SearchTimings().Rows, c.Read) << c.Name;
    }
}

TEST_P(SearchEvaluation, AUserQueryRunsReadOnlyWithItsKeyAndItsParametersAsLiterals)
{
    ZDataRecord &brien = Picture(QStringLiteral("O'Brien 100%"));
    ZDataRecord &rome = Picture(QStringLiteral("Rom"));
    ZDataRecord &folder = Picture(QStringLiteral("C:\\Bilder\\"));
    auto query = [&](const QString &text) {
        return Rows->Add("userqueries", QStringLiteral("Abfrage"), [&](ZDataRecord &r) {
                   r.Fields().FieldByName(QStringLiteral("sqlquery"))->SetAsStrings(text.split(QLatin1Char('\n')));
               }).Ukey();
    };
    auto answer = [](QList<QVariant> values, QStringList *titles = nullptr) { return Answer(values, titles); };
    struct Case
    {
        const char *Name;
        QString Text;
        QList<QVariant> Values;
        ZKeySet Expected;
    };
    const QList<Case> cases = {
        {"a quote and a percent sign typed into the statement's own quotes",
         QStringLiteral("select * from bilder\nwhere caption = '@text;Titel@'"), {QStringLiteral("O'Brien 100%")}, Keys({&brien})},
        {"a value outside quotes becomes a literal, not SQL",
         QStringLiteral("select * from bilder where caption = @text@"), {QStringLiteral("'' or 1=1 --")}, {}},
        // MariaDB reads a backslash in a literal as an escape: a trailing one would take the
        // closing quote with it.
        {"a backslash typed", QStringLiteral("select * from bilder where caption = '@text@'"), {QStringLiteral("C:\\Bilder\\")}, Keys({&folder})},
        {"a yes/no value", QStringLiteral("select * from bilder where (1 = @bool@) and caption = 'Rom'"), {true}, Keys({&rome})},
        {"its own key for %s and a percent sign for %%",
         QStringLiteral("select * from bilder where ukey <> '%s' and caption like 'R%%m'"), {}, Keys({&rome})},
        {"a mail address is no placeholder",
         QStringLiteral("select * from bilder where caption <> 'a@b.de' and caption like 'O@text@'"), {QStringLiteral("'Brien%")}, Keys({&brien})},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        QStringList titles;
        EXPECT_EQ(UserQueryKeys(query(c.Text), 3, answer(c.Values, &titles)), c.Expected);
        EXPECT_LE(titles.size(), 1);
        if (!titles.isEmpty()) {
            EXPECT_EQ(titles.first(), QStringLiteral("3: Abfrage"));
        }
    }

    // Cancelled: no statement runs, the row finds nothing.
    int asked = 0;
    EXPECT_TRUE(UserQueryKeys(query(QStringLiteral("select * from bilder where caption = '@text@'")), 1,
                              [&asked](ZStatement &, const QString &) { return ++asked, false; })
                    .empty());
    EXPECT_EQ(asked, 1);
    // Any other percent sequence cannot be completed: the evaluation ends with a message.
    EXPECT_THROW(UserQueryKeys(query(QStringLiteral("select * from bilder where caption like 'R%'")), 1, Never()), ESearchError);
    // Only one select: anything else never reaches the server, and nothing was written.
    EXPECT_THROW(UserQueryKeys(query(QStringLiteral("delete from bilder")), 1, answer({})), ESearchError);
    EXPECT_EQ(DataBase->GetTable(columndata::tBilder)->CountAll(), 3);
    // A user query deleted meanwhile finds nothing.
    EXPECT_TRUE(UserQueryKeys(QStringLiteral("gone"), 1, Never()).empty());
}

// Typed values stay values wherever the placeholder stands, on the path that binds (the search)
// and on the one that takes the statement as text (the explorer): a quote in a comment once
// turned the count of quotes, so "caption or 1=1" was pasted into the code bare and found
// every picture, and on MariaDB a value with a double quote broke out of its literal.
TEST_P(SearchEvaluation, HostileParameterValuesFindOnlyWhatTheyName)
{
    ZDataRecord &rome = Picture(QStringLiteral("Rom"));
    ZDataRecord &brien = Picture(QStringLiteral("O'Brien"));
    ZDataRecord &folder = Picture(QStringLiteral("C:\\Bilder\\"));
    ZDataRecord &hi = Picture(QStringLiteral("say \"hi\""));
    const bool mySql = GetParam() == sqlMySql;
    struct Case
    {
        const char *Name;
        QString Text;
        QString Value;
        ZKeySet Expected;
        bool MySqlOnly = false;
    };
    const QString byKey = QStringLiteral("select ukey from bilder");
    const QList<Case> cases = {
        {"after a line comment with a quote, in the code", byKey + QStringLiteral(" -- it's\nwhere caption = @text@"),
         QStringLiteral("caption or 1=1"), {}},
        {"after a line comment with a quote, the value found", byKey + QStringLiteral(" -- it's\nwhere caption = @text@"), QStringLiteral("Rom"),
         Keys({&rome})},
        {"after a block comment with a quote, inside quotes", byKey + QStringLiteral(" /* it's */ where caption = '@text@'"),
         QStringLiteral("' or '1'='1"), {}},
        {"a quote typed inside quotes", byKey + QStringLiteral(" /* it's */ where caption = '@text@'"), QStringLiteral("O'Brien"),
         Keys({&brien})},
        {"a quote typed in the code", byKey + QStringLiteral(" where caption = @text@"), QStringLiteral("' or '1'='1"), {}},
        {"a backslash before a quote", byKey + QStringLiteral(" where caption = '@text@'"), QStringLiteral("\\' or 1=1 -- "), {}},
        {"a backslash typed", byKey + QStringLiteral(" where caption = '@text@'"), QStringLiteral("C:\\Bilder\\"), Keys({&folder})},
        {"a double quote in the code", byKey + QStringLiteral(" where caption = @text@"), QStringLiteral("\""), {}},
        {"a placeholder in a comment is none", byKey + QStringLiteral(" where caption = 'Rom' /* and caption = '@text@' */"),
         QStringLiteral("x' or '1'='1"), Keys({&rome})},
        {"every column of the picture, the first one its key", QStringLiteral("select * from bilder where caption = @text@"),
         QStringLiteral("O'Brien"), Keys({&brien})},
        {"MariaDB's double quotes, a double quote typed", byKey + QStringLiteral(" where caption = \"@text@\""),
         QStringLiteral("\" or \"1\"=\"1"), {}, true},
        {"MariaDB's double quotes, the value found", byKey + QStringLiteral(" where caption = \"@text@\""), QStringLiteral("say \"hi\""),
         Keys({&hi}), true},
        {"MariaDB's hash comment with a quote", byKey + QStringLiteral(" # it's\nwhere caption = @text@"), QStringLiteral("caption or 1=1"),
         {}, true},
        {"a backslash on MariaDB before the closing quote", byKey + QStringLiteral(" where caption = \"@text@\" or caption = 'Rom'"),
         QStringLiteral("\\"), Keys({&rome}), true},
    };
    for (const Case &c : cases) {
        if (c.MySqlOnly && !mySql)
            continue;
        SCOPED_TRACE(c.Name);
        const QString key = Rows->Add("userqueries", QStringLiteral("Abfrage"), [&](ZDataRecord &r) {
                                   r.Fields().FieldByName(QStringLiteral("sqlquery"))->SetAsStrings(c.Text.split(QLatin1Char('\n')));
                               }).Ukey();
        // A value that broke out could also break the statement: every case reports on its own.
        try {
            EXPECT_EQ(UserQueryKeys(key, 1, Answer({c.Value})), c.Expected);
            // The statement as text, every value a literal of its own.
            const ZStatement literal =
                ApplySqlParameters(c.Text, FindSqlParameters(c.Text, GetParam()), {c.Value}, GetParam(), ZSqlBinding::Literal);
            ZKeySet found;
            DataBase->QueryUserRowsEach(literal, [&found](const ZDataRow &row) {
                found.push_back(row.ColumnText(0).value_or(QString()).trimmed());
                return true;
            });
            NormalizeKeySet(found);
            EXPECT_EQ(found, c.Expected) << literal.Text.toStdString();
        } catch (const std::exception &error) {
            ADD_FAILURE() << error.what();
        }
    }
}

// A mistake in the user's statement is told in German with the query's name and what to look
// at; the database's own text follows as the detail.
TEST_P(SearchEvaluation, AUserQueryTheDatabaseRefusesNamesTheQuery)
{
    Picture(QStringLiteral("Rom"));
    const QString key = Rows->Add("userqueries", QStringLiteral("Meine Urlaubsbilder"), [](ZDataRecord &r) {
                            r.Fields().FieldByName(QStringLiteral("sqlquery"))->SetAsStrings({QStringLiteral("select ukey from bilder where kaption = 'Rom'")});
                        }).Ukey();
    try {
        UserQueryKeys(key, 1, Answer({}));
        ADD_FAILURE() << "no error";
    } catch (const ESearchError &error) {
        const QString message = QString::fromUtf8(error.what());
        EXPECT_TRUE(message.startsWith(QStringLiteral("Die Benutzerabfrage „Meine Urlaubsbilder“ lässt sich nicht ausführen."))) << error.what();
        EXPECT_TRUE(message.contains(QStringLiteral("Meldung der Datenbank:\n"))) << error.what();
        // The engine's own words name the column it does not know.
        EXPECT_TRUE(message.contains(QStringLiteral("kaption"), Qt::CaseInsensitive)) << error.what();
    }
}

// The attribute text criterion compares as Firebird does, whatever collation the server's
// tables got: "Müller" finds neither "Muller" nor "MULLER" on any backend, and a range is
// ordered by code points.
TEST_P(SearchEvaluation, AnAttributeTextComparesLetterCaseAndAccentsOnEveryBackend)
{
    ZDataRecord &name = Rows->Add("attributes", QStringLiteral("Name"), [](ZDataRecord &r) { R::Int(r, "datatype", 1); });
    std::map<QString, const ZDataRecord *> pictures;
    for (const QString &stored : {QStringLiteral("Müller"), QStringLiteral("Muller"), QStringLiteral("MULLER"), QStringLiteral("müller")}) {
        ZDataRecord &picture = Picture(stored);
        pictures[stored] = &picture;
        AddAttributeValue(name, picture.Ukey(), stored);
    }
    auto evaluate = [&](const QString &from, const QString &to) {
        ZSearchRows rows;
        rows.push_back(Row(name.Ukey()));
        rows.back()->Value1 = from;
        rows.back()->Value2 = to;
        EvaluateCategoryRows(stAttributes, rows, Never());
        return *rows.back()->Keys;
    };
    EXPECT_EQ(evaluate(QStringLiteral("Müller"), QString()), Keys({pictures[QStringLiteral("Müller")]}));
    EXPECT_EQ(evaluate(QStringLiteral("MULLER"), QString()), Keys({pictures[QStringLiteral("MULLER")]}));
    // "U" sorts before "a", "ü" after "z", "m" after "M".
    EXPECT_EQ(evaluate(QStringLiteral("Ma"), QStringLiteral("Mz")), Keys({pictures[QStringLiteral("Muller")]}));
}

INSTANTIATE_TEST_SUITE_P(Backends, SearchEvaluation, ::testing::Values(uint8_t(sqlFirebird), uint8_t(sqlMySql)), BackendName);

} // namespace searchevaluationtest
