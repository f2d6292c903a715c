// The explorer's searches on a generated catalogue, on Firebird and MariaDB: full text with its
// word rules, the radius around a place or a picture, import date, the fixed conditions, all
// pictures with and without the filters, and the searches that list a node's pictures.
#include "ExplorerTestSupport.h"

#include "explorer/SearchDialogs.h"
#include "entities/Galerie.h"
#include "entities/Stammdaten.h"
#include "fields/Fields.h"

#include <QTreeView>

#include <cmath>
#include <numbers>

namespace {

using R = ZCatalogueRows;

// The order of the three nodes matters: the tests reach them by position, hardware as Root(0),
// user queries as Root(1) and galleries as Root(2). The gallery node lists rows of galleryobjects
// directly, without a gallery level in between.
const QByteArray kSearchDefinition = R"(<?xml version="1.0" encoding="UTF-8"?>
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
    <node id="Galleries" caption="Galerien">
      <items table="galleryobjects" id="GalleryObject">
        <images func="GalleryObject"/>
      </items>
    </node>
  </explorer>
</orvena>
)";

// Answers the search dialogs as a user would, recording what they were shown.
class ZScriptedSearchDialogs : public ZSearchDialogs
{
public:
    // Registered from construction to destruction, so the searches of one test never reach the
    // dialogs of another.
    ZScriptedSearchDialogs() { SetSearchDialogs(this); }
    ~ZScriptedSearchDialogs() override { SetSearchDialogs(nullptr); }

    bool AskFullTextSearch(QString &term, bool &wholeWords, bool &allWords) override
    {
        // What the explorer offered is noted before it is overwritten. The answers are written
        // even when Ok is false, so a cancelled dialog also shows whether the explorer ignores
        // what was typed.
        ShownTerm = term;
        term = Term;
        wholeWords = WholeWords;
        allWords = AllWords;
        return Ok;
    }
    bool AskImportDateRange(QDate &from, QDate &to) override
    {
        ShownFrom = from;
        from = From;
        to = To;
        return Ok;
    }
    bool AskSearchRadius(int &radius, const ZCoordField &latitude, const ZCoordField &) override
    {
        // Kept as storage text, the form LatitudeText() produces, so the two can be compared
        // without rounding.
        ShownLatitude = latitude.AsStorageText();
        radius = Radius;
        return Ok;
    }
    bool AskSQLParameters(QStringList &lines, const QString &) override
    {
        ShownLines = lines;
        // Fills in the placeholder directly in the caller's lines, as these are what is run
        // afterwards.
        for (QString &line : lines)
            line.replace(QStringLiteral("@text@"), Parameter);
        return Ok;
    }

    // One answer for all four dialogs; false plays a user who cancels.
    bool Ok = true;
    QString Term;
    bool WholeWords = false;
    bool AllWords = false;
    QDate From;
    QDate To;
    int Radius = 0;
    QString Parameter;
    QString ShownTerm;
    QDate ShownFrom;
    QString ShownLatitude;
    QStringList ShownLines;
};

// The stored text of a signed position in decimal degrees.
QString LatitudeText(double degrees)
{
    // A field without a record, used just to convert between degrees and the stored form.
    ZCoordField field(nullptr, QStringLiteral("latitude"), 0);
    // The field counts latitude from the south pole, hence the shift by 90: -33.9 becomes 56.1 and
    // 60.9 becomes 150.9.
    field.SetShiftedLatitude(degrees + 90.0);
    return field.AsStorageText();
}

QString LongitudeText(double degrees)
{
    ZCoordField field(nullptr, QStringLiteral("longitude"), 0);
    // Longitude is shifted by 180 in the same way: -179.95 becomes 0.05 and 179.95 becomes 359.95,
    // which puts two close neighbours at opposite ends of the range.
    field.SetShiftedLongitude(degrees + 180.0);
    return field.AsStorageText();
}

// Runs each test once per database backend. It provides one film, builds pictures on it with
// Picture(), gives the answers of the dialogs and reads the result of a search from the fake
// browser through Listed().
class ExplorerSearchTest : public ExplorerBackendTest
{
protected:
    void SetUp() override
    {
        ExplorerBackendTest::SetUp();
        // Skipping or failing in the base method ends just that method, so the state has to be
        // asked here before rows are added to a database that may not be there.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The row belongs to Rows; the pointer is kept so that Picture() can refer to it.
        Film = &Rows->Add("filme", QStringLiteral("Film"), [](ZDataRecord &r) { R::Int(r, "nummer", 1); });
        MakeExplorer(Definition);
    }

    // Makes a picture on the common film at the next position, counting from 1. `fill` runs last
    // and can therefore replace what was set before it, such as the film.
    ZDataRecord &Picture(const QString &caption, const std::function<void(ZDataRecord &)> &fill = {})
    {
        return Rows->Add("bilder", caption, [&](ZDataRecord &r) {
            R::Ref(r, "film", *Film);
            R::Int(r, "filmpos", ++FPosition);
            if (fill)
                fill(r);
        });
    }

    // Writes the word index by hand, one row per word. The words must be given in the form the
    // index holds, in capitals, as nothing converts them here.
    void Words(const ZDataRecord &picture, const QStringList &words)
    {
        for (const QString &word : words)
            Rows->Add("bildwoerter", QString(), [&](ZDataRecord &r) {
                R::Ref(r, "bild", picture);
                R::Text(r, "normiert", word);
            });
    }

    // Static so that the lambdas without captures in the tests can call it.
    static void Position(ZDataRecord &record, double latitude, double longitude)
    {
        R::Text(record, "latitude", LatitudeText(latitude));
        R::Text(record, "longitude", LongitudeText(longitude));
    }

    QStringList Listed() const
    {
        QStringList captions;
        for (const auto &picture : Browser.Pictures)
            captions.append(picture->FieldByID(FieldIdCaption)->AsString());
        // Sorted, because the tests check which pictures are listed and not in which order.
        // Expected lists have to be written in the sorted order.
        captions.sort();
        return captions;
    }

    ZDefinition Definition{kSearchDefinition};
    ZScriptedSearchDialogs Dialogs;
    ZDataRecord *Film = nullptr;
    int FPosition = 0;
};

// Each case runs one search with its word options and compares the whole list. Afterwards the test
// checks the remembered term, the untouched table and a cancelled dialog.
TEST_P(ExplorerSearchTest, FullTextListsThePicturesWhoseIndexWordsMatchTheTerm)
{
    Words(Picture(QStringLiteral("Rom")), {QStringLiteral("URLAUB"), QStringLiteral("ROM")});
    // Two words that both contain "URLAUB" but no "ROM": counting the matched rows would take
    // the two for the two words asked.
    Words(Picture(QStringLiteral("Reise")), {QStringLiteral("URLAUBER"), QStringLiteral("URLAUBSREISE")});
    Words(Picture(QStringLiteral("Brien")), {QStringLiteral("BRIEN")});
    Words(Picture(QStringLiteral("ABC")), {QStringLiteral("ABC")});
    // Pairs with the picture before it: "a_c" as a pattern with a free middle character would find
    // ABC too, so the search has to treat the underscore as a plain letter.
    Words(Picture(QStringLiteral("A_C")), {QStringLiteral("XA_CX")});
    // Has no index row and must therefore not turn up in any case.
    Picture(QStringLiteral("Ohne Wort"));

    struct Case
    {
        const char *term;
        bool wholeWords;
        bool allWords;
        QStringList expected;
    };
    // With "urlaub rom" and all words asked, Rom matches both, while Reise has two rows for URLAUB
    // and none for ROM. In "urlaub urlaub rom" the repeated word must count once, or Rom could not
    // reach the number of words. "ab x y" finds nothing although ABC contains AB, so two letters
    // are too short to be searched.
    const QList<Case> cases = {
        {"Urlaub", true, false, {QStringLiteral("Rom")}},
        {"urlaub", false, false, {QStringLiteral("Reise"), QStringLiteral("Rom")}},
        {"Urlaub Rom", true, true, {QStringLiteral("Rom")}},
        {"urlaub rom", false, true, {QStringLiteral("Rom")}},
        {"urlaub urlaub rom", false, true, {QStringLiteral("Rom")}},
        {"urlaubsreise rom", true, false, {QStringLiteral("Reise"), QStringLiteral("Rom")}},
        {"urlaubsreise rom", true, true, {}},
        // The quote cuts the word: "O" is too short, "BRIEN" is searched.
        {"O'Brien", true, false, {QStringLiteral("Brien")}},
        {"'; drop table bilder; --", false, false, {}},
        // "_" is a letter of the index, not LIKE's any character.
        {"a_c", false, false, {QStringLiteral("A_C")}},
        {"ab x y", false, false, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.term);
        Dialogs.Term = QString::fromUtf8(c.term);
        Dialogs.WholeWords = c.wholeWords;
        Dialogs.AllWords = c.allWords;
        const int fills = Browser.Fills;
        Explorer->SearchFullTextExecute();
        EXPECT_EQ(Listed(), c.expected);
        // The browser is filled once per search even when nothing was found, which clears the
        // result of the search before.
        EXPECT_EQ(Browser.Fills, fills + 1);
        EXPECT_FALSE(Browser.Filling);
    }
    // The dialog starts from the term before; the pictures table survived the quote.
    EXPECT_EQ(Dialogs.ShownTerm, QStringLiteral("a_c"));
    EXPECT_EQ(Explorer->FullTextTerm, QStringLiteral("ab x y"));
    // The six pictures made above are all still there after the term that contains a drop
    // statement.
    EXPECT_EQ(DataBase->GetTable(3)->CountAll(), 6);

    // A cancelled dialog neither lists nor keeps what was typed.
    Dialogs.Ok = false;
    Dialogs.Term = QStringLiteral("rom");
    const int fills = Browser.Fills;
    Explorer->SearchFullTextExecute();
    // An unchanged count means that the listing was not even begun, so the old result stays in
    // view.
    EXPECT_EQ(Browser.Fills, fills);
    EXPECT_EQ(Explorer->FullTextTerm, QStringLiteral("ab x y"));
}

TEST_P(ExplorerSearchTest, FullTextPassesEveryPictureThroughTheFilters)
{
    ZDataRecord &good = Rows->Add("qualitaeten", QStringLiteral("gut"));
    // Both pictures match the word, so the quality filter alone decides between them.
    Words(Picture(QStringLiteral("Gut"), [&](ZDataRecord &r) { R::Ref(r, "qualitaet", good); }), {QStringLiteral("HAUS")});
    Words(Picture(QStringLiteral("Ohne")), {QStringLiteral("HAUS")});
    Filters.QualityActive = true;
    Filters.QualityKeys = {good.Ukey()};
    Dialogs.Term = QStringLiteral("haus");
    Explorer->SearchFullTextExecute();
    EXPECT_EQ(Listed(), QStringList{QStringLiteral("Gut")});
}

// Starts from one picture that has everything and varies it by one property at a time. A search
// that looked at the wrong column would list a different picture or several.
TEST_P(ExplorerSearchTest, FixedConditionsFindThePicturesMissingTheirValue)
{
    ZDataRecord &good = Rows->Add("qualitaeten", QStringLiteral("gut"));
    // "Voll" carries everything the conditions ask for; each other picture lacks one thing.
    auto full = [&](ZDataRecord &r) {
        R::Ref(r, "qualitaet", good);
        R::Date(r, "makedate", QDate(2001, 2, 3));
        R::Int(r, "themen", 1);
    };
    Picture(QStringLiteral("Voll"), full);
    Picture(QStringLiteral("Ohne Qualität"), [](ZDataRecord &r) {
        R::Date(r, "makedate", QDate(2001, 2, 3));
        R::Int(r, "themen", 1);
    });
    Picture(QString(), [&](ZDataRecord &r) {
        full(r);
        // Applied after full(), so the caption is what is missing here. The expected result is a
        // list with one empty string, which differs from an empty list.
        R::Text(r, "caption", QString());
    });
    Picture(QStringLiteral("Ohne Datum"), [&](ZDataRecord &r) {
        R::Ref(r, "qualitaet", good);
        R::Int(r, "themen", 1);
    });
    Picture(QStringLiteral("Ohne Thema"), [&](ZDataRecord &r) {
        R::Ref(r, "qualitaet", good);
        R::Date(r, "makedate", QDate(2001, 2, 3));
    });
    Picture(QStringLiteral("Ausschnitt"), [&](ZDataRecord &r) {
        full(r);
        R::Int(r, "width", 100);
        R::Int(r, "height", 100);
        // Gives the picture a detail of its own inside the 100 by 100 area set above. No other
        // picture has one, so it is the only hit of the search for details.
        r.Fields().FieldByName(QStringLiteral("clipping"))->SetAsRect({1, 2, 30, 40});
    });

    struct Case
    {
        // A pointer to the search method, so that one loop can run all five.
        void (TDlgExplorer::*search)();
        QStringList expected;
    };
    const QList<Case> cases = {
        {&TDlgExplorer::SearchWithoutQualityExecute, {QStringLiteral("Ohne Qualität")}},
        {&TDlgExplorer::SearchWithoutCaptionExecute, {QString()}},
        {&TDlgExplorer::SearchWithoutMakedateExecute, {QStringLiteral("Ohne Datum")}},
        {&TDlgExplorer::SearchWithoutTopicExecute, {QStringLiteral("Ohne Thema")}},
        {&TDlgExplorer::SearchWithDetailsExecute, {QStringLiteral("Ausschnitt")}},
    };
    int row = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(row++);
        (Explorer.get()->*c.search)();
        EXPECT_EQ(Listed(), c.expected);
        EXPECT_FALSE(Browser.Filling);
    }
}

TEST_P(ExplorerSearchTest, ImportDateListsTheDaysBothIncluded)
{
    // Four days around the range from 10 to 12 March: one just before, both edges, one just after.
    // An edge left out or taken too far shows at once.
    Picture(QStringLiteral("Davor"), [](ZDataRecord &r) { R::Date(r, "imported", QDate(2020, 3, 9)); });
    Picture(QStringLiteral("Erster"), [](ZDataRecord &r) { R::Date(r, "imported", QDate(2020, 3, 10)); });
    Picture(QStringLiteral("Letzter"), [](ZDataRecord &r) { R::Date(r, "imported", QDate(2020, 3, 12)); });
    Picture(QStringLiteral("Danach"), [](ZDataRecord &r) { R::Date(r, "imported", QDate(2020, 3, 13)); });
    // The dialog first shows the last seven days.
    Dialogs.From = QDate(2020, 3, 10);
    Dialogs.To = QDate(2020, 3, 12);
    Explorer->SearchImportDateExecute();
    // Shows what the dialog was offered on the first run, before its answer replaced it.
    EXPECT_EQ(Dialogs.ShownFrom, QDate::currentDate().addDays(-7));
    EXPECT_EQ(Listed(), (QStringList{QStringLiteral("Erster"), QStringLiteral("Letzter")}));
    // Kept for the next run.
    Explorer->SearchImportDateExecute();
    // The second run is offered the start entered in the first one instead of the default.
    EXPECT_EQ(Dialogs.ShownFrom, QDate(2020, 3, 10));
}

TEST_P(ExplorerSearchTest, RadiusAroundAPlaceListsOnlyPicturesWithinTheRadius)
{
    // Centre 60.9° N, 10° E; radius 20 km. A degree of latitude is 111.12 km, of longitude here
    // about 54 km.
    const double eastDegree = 111120.0 * std::cos(60.9 * std::numbers::pi / 180.0);
    ZDataRecord &town = Rows->Add("staedte", QStringLiteral("Stadt"), [](ZDataRecord &r) { Position(r, 60.9, 10.0); });
    // Has no position and serves the warning at the end of the test.
    ZDataRecord &bare = Rows->Add("staedte", QStringLiteral("Ohne Lage"));
    ZDataRecord &south = Rows->Add("staedte", QStringLiteral("Süd"), [](ZDataRecord &r) { Position(r, -33.9, 18.4); });
    Picture(QStringLiteral("Mitte"), [](ZDataRecord &r) { Position(r, 60.9, 10.0); });
    Picture(QStringLiteral("Nord 15 km"), [](ZDataRecord &r) { Position(r, 60.9 + 15000 / 111120.0, 10.0); });
    Picture(QStringLiteral("Nord 25 km"), [](ZDataRecord &r) { Position(r, 60.9 + 25000 / 111120.0, 10.0); });
    // Inside the radius, but outside a box whose width is taken at the centre's whole degrees.
    Picture(QStringLiteral("Ost 19,8 km"), [&](ZDataRecord &r) { Position(r, 60.9, 10.0 + 19800 / eastDegree); });
    // In the box's corner, farther than the radius.
    Picture(QStringLiteral("Ecke"), [&](ZDataRecord &r) { Position(r, 60.9 + 18000 / 111120.0, 10.0 + 18000 / eastDegree); });
    // A picture without a position can be at no distance from anything and must stay out.
    Picture(QStringLiteral("Ohne Lage"));
    // The mirror image of the centre below the equator: it would be listed if the sign of the
    // latitude were lost.
    Picture(QStringLiteral("Südhalbkugel"), [](ZDataRecord &r) { Position(r, -60.9, 10.0); });
    Picture(QStringLiteral("Süd Mitte"), [](ZDataRecord &r) { Position(r, -33.9, 18.4); });
    Picture(QStringLiteral("Süd 10 km"), [](ZDataRecord &r) { Position(r, -33.9 - 10000 / 111120.0, 18.4); });

    Explorer->RebuildExplorerTree();
    ZExplorerNode node;
    node.Data.TypeCode = QStringLiteral("0802");
    node.Data.Key = town.Ukey();
    ZExplorerNode *townNode = Explorer->Model->AddNode(nullptr);
    townNode->Data = node.Data;
    // The search takes its place from PopupNode, so the node is entered there without opening a
    // menu.
    Explorer->PopupNode = Explorer->PersistentIndexOf(townNode);

    Dialogs.Radius = 20000;
    Explorer->SearchPerimeterExecute();
    // The dialog shows the position of the place, read from the record behind the node.
    EXPECT_EQ(Dialogs.ShownLatitude, LatitudeText(60.9));
    EXPECT_EQ(Listed(), (QStringList{QStringLiteral("Mitte"), QStringLiteral("Nord 15 km"), QStringLiteral("Ost 19,8 km")}));
    // Changing the key is enough to move to another place, because the persistent index still
    // points to the same node.
    townNode->Data.Key = south.Ukey();
    Explorer->SearchPerimeterExecute();
    // The same radius on the southern hemisphere, where the latitude is negative but the stored
    // one, 56.1, is not.
    EXPECT_EQ(Listed(), (QStringList{QStringLiteral("Süd 10 km"), QStringLiteral("Süd Mitte")}));
    townNode->Data.Key = town.Ukey();

    // A cancelled dialog leaves the browser empty: the listing had begun.
    Dialogs.Ok = false;
    Explorer->SearchPerimeterExecute();
    // The list is empty although the search before had found two pictures.
    EXPECT_TRUE(Listed().isEmpty());
    EXPECT_EQ(Boxes.Messages().size(), 0);

    // A place without position: the warning, nothing listed.
    Dialogs.Ok = true;
    townNode->Data.Key = bare.Ukey();
    Explorer->SearchPerimeterExecute();
    // The one message of the whole test so far, as the cancelled dialog gave none.
    ASSERT_EQ(Boxes.Messages().size(), 1);
    EXPECT_EQ(Boxes.Messages()[0].Kind, ZMessageKind::Warning);
    EXPECT_TRUE(Listed().isEmpty());
}

TEST_P(ExplorerSearchTest, RadiusBoxesReachAcrossThePoleAndTheDateLine)
{
    // Near the pole the box takes every longitude; across 180° it comes back on the far side.
    ZDataRecord &pole = Rows->Add("geoobjekte", QStringLiteral("Pol"), [](ZDataRecord &r) { Position(r, 89.9, 0.0); });
    ZDataRecord &line = Rows->Add("geoobjekte", QStringLiteral("Datumsgrenze"), [](ZDataRecord &r) { Position(r, 0.0, 179.95); });
    // On the opposite meridian, yet near: 0.1 degrees up to the pole and 0.05 down the other side
    // make 0.15 degrees, about 16.7 km. Comparing longitudes would put the two 180 degrees apart.
    Picture(QStringLiteral("Jenseits des Pols"), [](ZDataRecord &r) { Position(r, 89.95, 180.0); });
    // 0.1 degrees from the centre across the date line, about 11.1 km at the equator, though the
    // two numbers differ by 359.9.
    Picture(QStringLiteral("Westlich der Grenze"), [](ZDataRecord &r) { Position(r, 0.0, -179.95); });
    // Almost ten degrees to the west, on the same side of the line as the centre; it must not come
    // in when the box is split in two.
    Picture(QStringLiteral("Weit"), [](ZDataRecord &r) { Position(r, 0.0, 170.0); });
    ZExplorerNode *node = Explorer->Model->AddNode(nullptr);
    node->Data.TypeCode = QStringLiteral("0037");
    Explorer->PopupNode = Explorer->PersistentIndexOf(node);
    Dialogs.Radius = 20000;

    node->Data.Key = pole.Ukey();
    Explorer->SearchPerimeterExecute();
    EXPECT_EQ(Listed(), QStringList{QStringLiteral("Jenseits des Pols")});

    node->Data.Key = line.Ukey();
    Explorer->SearchPerimeterExecute();
    EXPECT_EQ(Listed(), QStringList{QStringLiteral("Westlich der Grenze")});

    // Takes shifted degrees: 150 is 60 degrees north, 180 is the prime meridian. A radius of 20 km
    // spans about 0.18 degrees of latitude to either side, far from pole and date line, so this
    // ordinary box sets neither flag.
    const TDlgExplorer::ZSearchBox box = TDlgExplorer::RadiusBox(90.0 + 60.0, 180.0, 20000);
    EXPECT_FALSE(box.AllLongitudes);
    EXPECT_FALSE(box.Wraps);
    EXPECT_LT(box.LatitudeFrom, 150.0);
    EXPECT_GT(box.LatitudeTo, 150.0);
}

TEST_P(ExplorerSearchTest, RadiusAroundTheSelectedPictureFindsItAgain)
{
    // A browser with a selection the test can set; the search takes its centre from
    // SelectedPicture().
    class ZSelectingBrowser : public ZFakeBrowser
    {
    public:
        std::shared_ptr<ZBild> SelectedPicture() const override { return Selected; }
        std::shared_ptr<ZBild> Selected;
    };
    ZSelectingBrowser browser;
    // The explorer now refers to a local object, so the last line of the test has to put the
    // fixture's browser back.
    Explorer->SetPictureSink(&browser);
    ZDataRecord &centre = Picture(QStringLiteral("Mitte"), [](ZDataRecord &r) { Position(r, 48.0, 11.0); });
    // 0.05 degrees north are about 5.6 km and inside the 10 km; the picture a whole degree away is
    // far outside.
    Picture(QStringLiteral("Nah"), [](ZDataRecord &r) { Position(r, 48.05, 11.0); });
    Picture(QStringLiteral("Fern"), [](ZDataRecord &r) { Position(r, 49.0, 11.0); });
    ZDataRecord &bare = Picture(QStringLiteral("Ohne Lage"));
    Dialogs.Radius = 10000;

    // Nothing selected: nothing happens.
    Explorer->SearchPerimeterImageExecute();
    EXPECT_EQ(browser.Fills, 0);

    // Ownership passes from the unique pointer to the shared one. The cast relies on the pictures
    // table making ZBild records.
    browser.Selected.reset(static_cast<ZBild *>(DataBase->GetTable(3)->FindByUkey(centre.Ukey()).release()));
    Explorer->SearchPerimeterImageExecute();
    QStringList listed;
    for (const auto &picture : browser.Pictures)
        listed.append(picture->FieldByID(FieldIdCaption)->AsString());
    listed.sort();
    // The centre lies at distance 0 from itself and is listed with its neighbour.
    EXPECT_EQ(listed, (QStringList{QStringLiteral("Mitte"), QStringLiteral("Nah")}));

    browser.Selected.reset(static_cast<ZBild *>(DataBase->GetTable(3)->FindByUkey(bare.Ukey()).release()));
    const int fills = browser.Fills;
    Explorer->SearchPerimeterImageExecute();
    // Without a position there is a warning and no new listing, so the pictures found before stay
    // in the browser.
    EXPECT_EQ(browser.Fills, fills);
    // Just one message: the search without a selection at the start passed silently.
    ASSERT_EQ(Boxes.Messages().size(), 1);
    EXPECT_EQ(Boxes.Messages()[0].Kind, ZMessageKind::Warning);
    Explorer->SetPictureSink(&Browser);
}

// Narrows the filters step by step, then runs the search that ignores them, and finally sets the
// maximum, which both searches obey.
TEST_P(ExplorerSearchTest, AllPicturesWithAndWithoutTheFilters)
{
    ZDataRecord &good = Rows->Add("qualitaeten", QStringLiteral("gut"));
    ZDataRecord &bad = Rows->Add("qualitaeten", QStringLiteral("schlecht"));
    Picture(QStringLiteral("Gut 2001"), [&](ZDataRecord &r) {
        R::Ref(r, "qualitaet", good);
        R::Date(r, "makedate", QDate(2001, 6, 1));
    });
    Picture(QStringLiteral("Gut 2005"), [&](ZDataRecord &r) {
        R::Ref(r, "qualitaet", good);
        R::Date(r, "makedate", QDate(2005, 6, 1));
    });
    Picture(QStringLiteral("Schlecht 2001"), [&](ZDataRecord &r) {
        R::Ref(r, "qualitaet", bad);
        R::Date(r, "makedate", QDate(2001, 6, 1));
    });
    Picture(QStringLiteral("Ohne"));
    const QStringList all{QStringLiteral("Gut 2001"), QStringLiteral("Gut 2005"), QStringLiteral("Ohne"),
                          QStringLiteral("Schlecht 2001")};

    // No filter is active yet, so even the picture without quality and date passes.
    Explorer->SearchAllWithFilterExecute();
    EXPECT_EQ(Listed(), all);

    Filters.QualityActive = true;
    Filters.QualityKeys = {good.Ukey()};
    Explorer->SearchAllWithFilterExecute();
    EXPECT_EQ(Listed(), (QStringList{QStringLiteral("Gut 2001"), QStringLiteral("Gut 2005")}));
    // Both filters must hold together: "Gut 2005" fails the date and "Schlecht 2001" the quality,
    // which leaves one picture.
    Filters.DateActive = true;
    Filters.From = QDate(2001, 1, 1);
    Filters.To = QDate(2001, 12, 31);
    Explorer->SearchAllWithFilterExecute();
    EXPECT_EQ(Listed(), QStringList{QStringLiteral("Gut 2001")});
    // An active quality filter with no quality chosen lets nothing through; it does not count as
    // switched off.
    Filters.QualityKeys.clear();
    Explorer->SearchAllWithFilterExecute();
    EXPECT_TRUE(Listed().isEmpty());

    // Without filter the panel's filters are not asked, but the browser's maximum holds.
    Explorer->SearchAllWithoutFilterExecute();
    // The filters that let nothing through a moment ago are still set, and yet all four pictures
    // come.
    EXPECT_EQ(Listed(), all);
    Config->SetMaxPictures(2);
    Explorer->SearchAllWithoutFilterExecute();
    // Counts instead of comparing names, because which two of the four are listed is left open.
    EXPECT_EQ(Browser.PictureCount(), 2);
    // Filters back to their defaults, so that the maximum alone limits the next listing.
    Filters = ZFakeFilters();
    Explorer->SearchAllWithFilterExecute();
    EXPECT_EQ(Browser.PictureCount(), 2);
}

// The browser sorts and shows the listed pictures by their films; the listing starts with an
// empty film cache and ends with the films it listed read into it, so the browser does not
// read them one by one.
TEST_P(ExplorerSearchTest, AListingEndsWithTheFilmsOfItsPicturesInTheFilmCache)
{
    ZDataRecord &second = Rows->Add("filme", QStringLiteral("Zweiter"), [](ZDataRecord &r) { R::Int(r, "nummer", 2); });
    // A film without pictures: it would raise the count below to 3 if the cache were filled with
    // all films instead of those listed.
    Rows->Add("filme", QStringLiteral("Leer"), [](ZDataRecord &r) { R::Int(r, "nummer", 3); });
    Picture(QStringLiteral("Eins"));
    Picture(QStringLiteral("Zwei"), [&](ZDataRecord &r) { R::Ref(r, "film", second); });
    // Replaces the film that Picture() had set, giving a picture whose film cannot be put into the
    // cache.
    Picture(QStringLiteral("Ohne Film"), [](ZDataRecord &r) { R::Text(r, "film", QStringLiteral("-")); });

    const std::pair<const char *, void (TDlgExplorer::*)()> searches[] = {
        {"with the filter", &TDlgExplorer::SearchAllWithFilterExecute},
        {"without the filter", &TDlgExplorer::SearchAllWithoutFilterExecute},
    };
    for (const auto &[name, search] : searches) {
        SCOPED_TRACE(name);
        // Emptied for each search, so the second cannot pass on films the first has read.
        DataBase->ClearFilmCache();
        ((*Explorer).*search)();
        ASSERT_EQ(Browser.PictureCount(), 3);
        // Three pictures, but two films: the first and the second. The picture without a film adds
        // none.
        EXPECT_EQ(DataBase->FilmCacheCount(), 2);
        EXPECT_NE(DataBase->FindCachedFilm(Film->Ukey()), nullptr);
        EXPECT_NE(DataBase->FindCachedFilm(second.Ukey()), nullptr);
    }
}

// A camera is found through the picture's own "kamera" column, a lens through "objektiv", and
// other hardware through a row in bildhardware. The three pictures each use one of these ways.
TEST_P(ExplorerSearchTest, NodesOfHardwareListTheirPicturesByTheHardwareKind)
{
    ZDataRecord &cameraType = Rows->Add("hardwaretypen", QStringLiteral("Kamera"), [](ZDataRecord &r) {
        R::Int(r, "predefinedtyp", ZHardwareTyp::TypeCamera);
    });
    ZDataRecord &lensType = Rows->Add("hardwaretypen", QStringLiteral("Objektiv"), [](ZDataRecord &r) {
        R::Int(r, "predefinedtyp", ZHardwareTyp::TypeLens);
    });
    // Has no predefined type, unlike the camera and the lens, so its hardware belongs to neither
    // of the two columns.
    ZDataRecord &flashType = Rows->Add("hardwaretypen", QStringLiteral("Blitz"));
    ZDataRecord &camera = Rows->Add("hardware", QStringLiteral("Body"), [&](ZDataRecord &r) { R::Ref(r, "hardwaretyp", cameraType); });
    ZDataRecord &lens = Rows->Add("hardware", QStringLiteral("Glas"), [&](ZDataRecord &r) { R::Ref(r, "hardwaretyp", lensType); });
    ZDataRecord &flash = Rows->Add("hardware", QStringLiteral("Licht"), [&](ZDataRecord &r) { R::Ref(r, "hardwaretyp", flashType); });
    Picture(QStringLiteral("Mit Body"), [&](ZDataRecord &r) { R::Ref(r, "kamera", camera); });
    Picture(QStringLiteral("Mit Glas"), [&](ZDataRecord &r) { R::Ref(r, "objektiv", lens); });
    ZDataRecord &lit = Picture(QStringLiteral("Mit Licht"));
    Rows->Add("bildhardware", QString(), [&](ZDataRecord &r) {
        R::Ref(r, "bild", lit);
        R::Ref(r, "hardware", flash);
    });

    Explorer->RebuildExplorerTree();
    // The hardware nodes are looked up as children of this root, so it is expanded before they are
    // asked for.
    Explorer->ExpandNode(Root(0));
    const QList<std::pair<QString, QString>> cases = {
        {QStringLiteral("Body"), QStringLiteral("Mit Body")},
        {QStringLiteral("Glas"), QStringLiteral("Mit Glas")},
        {QStringLiteral("Licht"), QStringLiteral("Mit Licht")},
    };
    for (const auto &[node, picture] : cases) {
        SCOPED_TRACE(node.toStdString());
        ZExplorerNode *hardware = ChildByCaption(Root(0), node);
        ASSERT_NE(hardware, nullptr);
        // Selecting a node is what starts the listing; no search command is called.
        Explorer->SelectNode(hardware);
        EXPECT_EQ(Listed(), QStringList{picture});
    }
}

// The page gets a topic as its source, not a picture, so the listing has to go from the object to
// the topic and from there to the pictures that carry it.
TEST_P(ExplorerSearchTest, GalleryObjectNodesListThePicturesOfTheirSources)
{
    ZDataRecord &gallery = Rows->Add("galleries", QStringLiteral("Reise"));
    ZDataRecord &object = Rows->Add("galleryobjects", QStringLiteral("Seite"), [&](ZDataRecord &r) {
        r.FieldByID(ZGalleryObject::FieldGallery)->SetAsDataRecord(&gallery);
        r.FieldByID(ZGalleryObject::FieldObjectType)->SetAsInteger(ZGalleryObject::KindXslFolder);
    });
    ZDataRecord &topic = Rows->Add("themen", QStringLiteral("Meer"));
    ZDataRecord &sea = Picture(QStringLiteral("Am Meer"));
    Picture(QStringLiteral("Im Wald"));
    Rows->Add("bildthemen", QString(), [&](ZDataRecord &r) {
        R::Ref(r, "bild", sea);
        R::Ref(r, "thema", topic);
    });
    // Adding a source needs the class of the gallery object, while Rows hands out the general
    // record type. The check after it stops the test if the table made something else.
    auto *page = dynamic_cast<ZGalleryObject *>(&object);
    ASSERT_NE(page, nullptr);
    page->AddGalleryPicture(topic);

    Explorer->RebuildExplorerTree();
    Explorer->ExpandNode(Root(2));
    ZExplorerNode *node = ChildByCaption(Root(2), QStringLiteral("Seite"));
    ASSERT_NE(node, nullptr);
    Explorer->SelectNode(node);
    EXPECT_EQ(Listed(), QStringList{QStringLiteral("Am Meer")});
}

// Goes through a query with a parameter, a cancelled dialog and three queries that must fail. None
// of them may change a picture or leave a transaction or an unfinished listing behind.
TEST_P(ExplorerSearchTest, UserQueryNodesRunTheirOneSelectReadOnly)
{
    Picture(QStringLiteral("Eins"));
    Picture(QStringLiteral("Zwei"));
    auto query = [&](const QString &caption, const QStringList &lines) {
        Rows->Add("userqueries", caption, [&](ZDataRecord &r) {
            // The query is stored as separate lines, which the parameter dialog later gets as a
            // list.
            r.Fields().FieldByName(QStringLiteral("sqlquery"))->SetAsStrings(lines);
        });
    };
    query(QStringLiteral("Q Name"), {QStringLiteral("select * from bilder"), QStringLiteral("where caption = '@text@'")});
    query(QStringLiteral("Q Löschen"), {QStringLiteral("delete from bilder")});
    query(QStringLiteral("Q Zwei"), {QStringLiteral("select * from bilder;"), QStringLiteral("delete from bilder")});
    // Passes as a single select and fails when the database runs it, so it covers the errors that
    // come from the server.
    query(QStringLiteral("Q Fehler"), {QStringLiteral("select * from bilder where nosuchcolumn = 1")});
    Explorer->RebuildExplorerTree();
    Explorer->ExpandNode(Root(1));
    auto run = [&](const char *caption) {
        ZExplorerNode *node = ChildByCaption(Root(1), QString::fromUtf8(caption));
        EXPECT_NE(node, nullptr) << caption;
        if (node)
            Explorer->SelectNode(node);
    };

    Dialogs.Parameter = QStringLiteral("Zwei");
    run("Q Name");
    // The dialog was given both stored lines; the placeholder in the second became "Zwei", which
    // leaves one matching picture.
    EXPECT_EQ(Dialogs.ShownLines.size(), 2);
    EXPECT_EQ(Listed(), QStringList{QStringLiteral("Zwei")});
    // A cancelled parameter dialog runs nothing.
    Dialogs.Ok = false;
    // Also moves the selection away from "Q Name", so that selecting it again is a real change.
    // The delete query gives no message here, so a cancelled dialog ends the run before the query
    // is refused.
    run("Q Löschen");
    run("Q Name");
    EXPECT_TRUE(Listed().isEmpty());
    EXPECT_TRUE(Boxes.Messages().isEmpty());

    // What is not one select is refused with the error shown, and the pictures stay.
    Dialogs.Ok = true;
    run("Q Löschen");
    run("Q Zwei");
    run("Q Fehler");
    // One error for each: the delete, the two statements and the unknown column.
    ASSERT_EQ(Boxes.Messages().size(), 3);
    for (const auto &message : Boxes.Messages())
        EXPECT_EQ(message.Kind, ZMessageKind::Error);
    EXPECT_EQ(Boxes.Messages()[0].Text, GetLangText(9890));
    EXPECT_EQ(DataBase->GetTable(3)->CountAll(), 2);
    EXPECT_FALSE(DataBase->InTransaction());
    EXPECT_FALSE(Browser.Filling);
}

// Looks at two further barriers below the check of the text: the read-only transaction of the
// server, and the refusal to start while another transaction is open.
TEST_P(ExplorerSearchTest, UserSelectsCannotWriteNorRunInsideAnOpenTransaction)
{
    Picture(QStringLiteral("Eins"));
    // The server itself refuses a write inside the transaction the user's select runs in.
    ZBackend &backend = *DataBase->Backend();
    backend.StartReadOnlyTransaction();
    // Sent straight to the backend, past any check of the statement, so the refusal can only come
    // from the transaction.
    EXPECT_THROW(backend.Execute(QStringLiteral("update bilder set caption = ?"), {QStringLiteral("x")}), EDatabaseError);
    // Ends the transaction after the failed statement, so that the read below starts without it.
    backend.Rollback();
    EXPECT_EQ(ReadColumn(backend, QStringLiteral("select caption from bilder")), QStringList{QStringLiteral("Eins")});
    int read = 0;
    DataBase->QueryUserPicturesEach(QStringLiteral("select * from bilder;"), [&](std::unique_ptr<ZDataRecord>) {
        ++read;
        // Returning true asks for the next picture.
        return true;
    });
    // The semicolon at the end of the select does no harm, and the one picture is read.
    EXPECT_EQ(read, 1);
    EXPECT_FALSE(DataBase->InTransaction());
    DataBase->BeginTransaction();
    // The text is a proper select, so what is refused here is the transaction that the caller has
    // already open.
    EXPECT_THROW(DataBase->QueryUserPicturesEach(QStringLiteral("select * from bilder"),
                                                 [](std::unique_ptr<ZDataRecord>) { return true; }),
                 EDatabaseError);
    // The transaction was begun by the test and is still there after the exception, so the test
    // ends it itself.
    DataBase->RollbackTransaction();
}

// Works on the text alone and needs no database, hence a plain test outside the fixture with its
// two backends.
TEST(UserSelectTest, OneSelectIsTellApartFromEverythingElse)
{
    // A semicolon inside quotes belongs to the value, also after a doubled quote as in 'it''s;
    // fine'. Outside quotes it may be followed by nothing but blanks. "selectx" shows that the
    // keyword must be a whole word, and a quote that is never closed makes the text invalid.
    const QList<std::pair<const char *, bool>> cases = {
        {"select * from bilder", true},
        {"  SELECT b.* from bilder b;  ", true},
        {"select * from bilder where caption = 'a;b'", true},
        {"select * from bilder where caption = 'it''s; fine'", true},
        {"select * from bilder; delete from bilder", false},
        {"select * from bilder where caption = 'a';delete from bilder", false},
        {"delete from bilder", false},
        {"selectx from bilder", false},
        {"update bilder set caption = 'select'", false},
        {"select * from bilder where caption = 'open", false},
        {"", false},
    };
    for (const auto &[text, expected] : cases)
        EXPECT_EQ(ZDataBase::IsSingleSelect(QString::fromUtf8(text)), expected) << text;
}

INSTANTIATE_TEST_SUITE_P(Backends, ExplorerSearchTest, ::testing::Values(uint8_t(sqlFirebird), uint8_t(sqlMySql)),
                         [](const ::testing::TestParamInfo<uint8_t> &info) {
                             // The name becomes part of each test's name, so a failure shows its
                             // backend and a filter can pick one of them.
                             return info.param == sqlMySql ? std::string("MariaDb") : std::string("Firebird");
                         });

} // namespace
