/*
 * Checks the picture browser against a small catalogue: how it fills, sorts, selects, refreshes
 * and removes rows, stores its columns, and paints thumbnail cells. Tests built on the fixture
 * insert pictures into the catalogue, read them back as records and pass those to the browser
 * through the fill helper. They then compare rows, selection and emitted signals with what was
 * inserted. Sort order, columns, settings, database pointer and thumbnail cache are globals shared
 * with the browser, so a test sets them before the call that reads them. The sort is checked
 * against a second, simpler comparison written here, and cell painting is checked pixel by pixel.
 */
#include "browser/Browser.h"
#include "browser/BrowserModel.h"
#include "BrowserTestSupport.h"
#include "browser/BrowserThumbs.h"
#include "MessageBoxes.h"
#include "OrvenaListView.h"
#include "ScriptedPrompter.h"
#include "Tools.h"

#include <QHeaderView>
#include <QImage>
#include <QListView>
#include <QMimeData>
#include <QPainter>
#include <QSignalSpy>
#include <QTimer>
#include <QStackedWidget>
#include <QTest>
#include <QTreeView>

namespace {

// Reads the captions in row order, so one list comparison checks both which pictures are listed
// and how they are sorted.
QStringList CaptionsOf(const TDlgBrowser &browser)
{
    QStringList captions;
    for (int row = 0; row < browser.PictureCount(); ++row)
        captions.append(browser.Picture(row)->FieldByID(FieldIdCaption)->AsString());
    return captions;
}

// The thumbnail files are JPEG: a plain colour comes back close to what was written.
bool NearlyBlue(const QColor &color)
{
    // Allows about 16 to 20 steps per channel for JPEG loss. The margin and frame colours the cell
    // test uses still fail it, so a misplaced picture is noticed.
    return color.red() < 16 && color.green() < 16 && color.blue() > 235;
}

// Takes the records over: each one is moved into the browser and the caller's vector is used up.
// Appending has to stay between BeginFill and EndFill, and by the time EndFill returns the rows
// are sorted and the first one is selected.
void Fill(TDlgBrowser &browser, std::vector<std::unique_ptr<ZBild>> pictures)
{
    browser.BeginFill();
    for (auto &picture : pictures)
        browser.AppendPicture(std::move(picture));
    browser.EndFill();
}

} // namespace

// Fixture with one film, number 7, already in the catalogue. Tests that need particular captions
// or positions insert their pictures directly and leave FKeys empty.
class BrowserTest : public BrowserCatalogueTest
{
protected:
    void SetUp() override
    {
        // The base fixture comes first, because InsertFilm works on the catalogue it prepares.
        BrowserCatalogueTest::SetUp();
        FFilm = InsertFilm(7);
    }

    // Positions 1..count, captions "Bild <position>".
    void InsertPictures(int count)
    {
        // Position and index differ by one: the key of "Bild 1" is FKeys[0] and that of "Bild 4"
        // is FKeys[3]. The tests below rely on this when they name a row by its key.
        for (int position = 1; position <= count; ++position)
            FKeys.append(InsertPicture(*FFilm, position, QStringLiteral("Bild %1").arg(position)));
    }

    // Pictures are inserted with a reference to this film, so it is kept for the whole test.
    std::unique_ptr<ZDataRecord> FFilm;
    QStringList FKeys;
};

TEST_F(BrowserTest, AppendingStopsAtTheRowLimit)
{
    InsertPictures(25);
    // The limit is set before the fill: of 25 records offered, 10 become rows and the other 15 are
    // dropped without an error.
    Config->SetMaxPictures(10);
    TDlgBrowser browser;
    Fill(browser, AllPictures());
    EXPECT_EQ(browser.PictureCount(), 10);
    EXPECT_EQ(CaptionsOf(browser).first(), QStringLiteral("Bild 1"));
}

// The picture list and the file list both follow the grid-line setting, at start and at once.
TEST_F(BrowserTest, BothListsDrawGridLinesExactlyWhenTheSettingIsOn)
{
    // The cast gives null for any other kind of delegate, so a view without the grid-line delegate
    // counts as drawing no lines. The positive checks come first and thereby prove that the
    // delegate is there.
    const auto gridLines = [](QAbstractItemView *view) {
        auto *delegate = qobject_cast<ZGridLineDelegate *>(view->itemDelegate());
        return delegate && delegate->GridLines();
    };
    // Set before the browser is constructed, to test the start value. The later SetGridLines call
    // tests the change on a living browser.
    Config->SetGridLines(true);
    TDlgBrowser browser;
    EXPECT_TRUE(gridLines(browser.ListViewer));
    EXPECT_TRUE(gridLines(browser.SystemListViewEx));
    browser.SetGridLines(false);
    EXPECT_FALSE(gridLines(browser.ListViewer));
    EXPECT_FALSE(gridLines(browser.SystemListViewEx));
}

TEST_F(BrowserTest, EndFillSortsSelectsTheFirstAndHandsItOver)
{
    InsertPictures(5);
    TDlgBrowser browser;
    // The spy has to exist before the fill, since the first picture is handed over while filling.
    QSignalSpy handed(&browser, &TDlgBrowser::PictureHandedOver);
    // The records arrive in reverse, 5 down to 1, so the ascending result can only come from the
    // browser's own sort.
    Fill(browser, AllPictures(QStringLiteral("filmpos desc")));
    EXPECT_EQ(CaptionsOf(browser),
              QStringList({"Bild 1", "Bild 2", "Bild 3", "Bild 4", "Bild 5"}))
        << "the start order is film and position ascending";
    EXPECT_EQ(browser.SelectedCount(), 1);
    ASSERT_TRUE(browser.GetSelectedPicture());
    EXPECT_EQ(browser.GetSelectedPicture()->Ukey(), FKeys[0]);
    // Stops the test here if nothing was emitted, because the next line takes the first entry of
    // the spy's list.
    ASSERT_EQ(handed.count(), 1);
    EXPECT_EQ(handed.first().first().value<std::shared_ptr<ZBild>>()->Ukey(), FKeys[0]);
    EXPECT_EQ(browser.Selection()->currentIndex().row(), 0);
}

TEST_F(BrowserTest, AnEmptyFillSelectsNothing)
{
    TDlgBrowser browser;
    QSignalSpy handed(&browser, &TDlgBrowser::PictureHandedOver);
    // With no rows there is no first picture to select, so the selected picture is null and no
    // signal is sent, not even one carrying a null record.
    Fill(browser, {});
    EXPECT_EQ(browser.PictureCount(), 0);
    EXPECT_EQ(browser.SelectedCount(), 0);
    EXPECT_FALSE(browser.GetSelectedPicture());
    EXPECT_EQ(handed.count(), 0);
}

TEST_F(BrowserTest, HeaderClicksSetTheFirstKey)
{
    InsertPicture(*FFilm, 1, QStringLiteral("Birke"));
    InsertPicture(*FFilm, 2, QStringLiteral("Ähre"));
    InsertPicture(*FFilm, 3, QStringLiteral("Zeder"));
    InsertPicture(*FFilm, 4, QStringLiteral("Ampel"));
    TDlgBrowser browser;
    browser.BuildColumns();
    // The order is three pairs of bytes, column type then 1 for descending, and type 0 ends the
    // list. The first click turns 3,0,9,1,0,0 into 3,1,0,0,0,0.
    BrowserSortOrder[2] = 9; // a second key the first click drops
    BrowserSortOrder[3] = 1;
    Fill(browser, AllPictures());
    const int filmPosColumn = 0; // default columns: 3, 6, 7, ...
    const int captionColumn = 1;
    // The clicks below go by column index but are checked by column type, so the test stops if the
    // default columns no longer match.
    ASSERT_EQ(browser.Model()->ColumnType(filmPosColumn), 3);
    ASSERT_EQ(browser.Model()->ColumnType(captionColumn), 6);

    struct Click
    {
        const char *name;
        int column;
        uint8_t expectedType;
        uint8_t expectedDescending;
        QStringList expectedOrder;
    };
    // The rows build on each other and must stay in this sequence: whether a click toggles or
    // starts ascending depends on the key the click before it left. The positions are Birke 1,
    // Ähre 2, Zeder 3 and Ampel 4.
    const Click clicks[] = {
        {"first key again turns descending", filmPosColumn, 3, 1, {"Ampel", "Zeder", "Ähre", "Birke"}},
        {"and back to ascending", filmPosColumn, 3, 0, {"Birke", "Ähre", "Zeder", "Ampel"}},
        // Umlauts sort as their expansion: "AEHRE" before "AMPEL".
        {"another column sorts ascending", captionColumn, 6, 0, {"Ähre", "Ampel", "Birke", "Zeder"}},
        {"which toggles in turn", captionColumn, 6, 1, {"Zeder", "Birke", "Ampel", "Ähre"}},
        {"a column that is not the first key starts ascending", filmPosColumn, 3, 0, {"Birke", "Ähre", "Zeder", "Ampel"}},
    };
    for (const Click &click : clicks) {
        browser.HeaderClicked(click.column);
        EXPECT_EQ(BrowserSortOrder[0], click.expectedType) << click.name;
        EXPECT_EQ(BrowserSortOrder[1], click.expectedDescending) << click.name;
        // A click leaves a single key, so the four bytes of the second and third pair have to be
        // zero.
        for (int i = 2; i < 6; ++i)
            EXPECT_EQ(BrowserSortOrder[i], 0) << click.name << ": byte " << i;
        EXPECT_EQ(CaptionsOf(browser), click.expectedOrder) << click.name;
        // The header's arrow is checked apart from the sort bytes, since the two could drift apart
        // without the row order showing it.
        EXPECT_EQ(browser.ListViewer->header()->sortIndicatorSection(), click.column) << click.name;
        EXPECT_EQ(browser.ListViewer->header()->sortIndicatorOrder(),
                  click.expectedDescending ? Qt::DescendingOrder : Qt::AscendingOrder)
            << click.name;
    }
}

TEST_F(BrowserTest, PicturesEqualInAllKeysGoByFilmPosition)
{
    InsertPicture(*FFilm, 3, QStringLiteral("Gleich"));
    InsertPicture(*FFilm, 1, QStringLiteral("Gleich"));
    InsertPicture(*FFilm, 2, QStringLiteral("Anders"));
    InsertPicture(*FFilm, 4, QStringLiteral("Gleich"));
    // Caption descending: the equal ones still go by film position ascending.
    const uint8_t order[6] = {6, 1, 0, 0, 0, 0};
    std::copy(std::begin(order), std::end(order), std::begin(BrowserSortOrder));
    TDlgBrowser browser;
    // Listed as 4, 3, 2, 1. A sort that only kept equal rows in listed order would give 4, 3, 1,
    // 2; the expected 1, 3, 4, 2 needs the film position as last key.
    Fill(browser, AllPictures(QStringLiteral("filmpos desc")));
    QStringList positions;
    for (int row = 0; row < browser.PictureCount(); ++row)
        positions.append(browser.Picture(row)->FieldByID(ZBild::FieldFilmPos)->AsString());
    EXPECT_EQ(positions, QStringList({"1", "3", "4", "2"}));
}

namespace browsertest {

// The rule the sort keeps, written out on the key texts: each key of BrowserSortOrder up to the
// first empty one by CompareUmlaut in its direction, then film number and position ascending,
// a stable sort.
int CompareByKeyTexts(const ZBild &a, const ZBild &b)
{
    // Without a first key all rows are equal, and even the film position at the end is not
    // consulted. Without this early return the loop would end at once and the rows would be sorted
    // by position instead of staying as listed.
    if (BrowserSortOrder[0] == 0)
        return 0;
    for (int i = 0; i < 3 && BrowserSortOrder[2 * i] != 0; ++i) {
        const int type = BrowserSortOrder[2 * i];
        // The direction acts twice: it is passed on for the key text, which may differ by
        // direction as for missing values, and it turns the result round below.
        const bool descending = BrowserSortOrder[2 * i + 1] == 1;
        const int result = CompareUmlaut(a.GetColumnValue(ZBild::ColumnSortKey, type, descending),
                                         b.GetColumnValue(ZBild::ColumnSortKey, type, descending));
        if (result != 0)
            return descending ? -result : result;
    }
    // The last key is read and compared ascending whatever the directions of the keys before it.
    return CompareUmlaut(a.GetColumnValue(ZBild::ColumnSortKey, 3), b.GetColumnValue(ZBild::ColumnSortKey, 3));
}

// Reduces a comparison to -1, 0 or 1, because two comparisons that agree may still return
// different magnitudes.
int Sign(int value)
{
    return (value > 0) - (value < 0);
}

} // namespace browsertest

// The browser compares packed numbers and folded texts made once per row in place of the key
// texts: every key kind must come out in the order of the texts. Positions above 999 sort as
// text ("1000" before "999"), negative ones before all, umlauts and case are folded, missing
// values have keys of their own, and rows equal in every key keep their listed order.
TEST_F(BrowserTest, TheSortGivesTheOrderOfTheKeyTextsForEveryKindOfKey)
{
    // Film numbers 10 and 2 change places when compared as bare text instead of as numbers, and 0
    // is the lowest number.
    const std::unique_ptr<ZDataRecord> films[] = {InsertFilm(10), InsertFilm(2), InsertFilm(0)};
    // The lists have different lengths, 13 positions, 17 captions and 5 dates against 6 widths,
    // groups and sizes, so their values meet in changing combinations. Picture 20 gets position
    // 10000, caption "Zeder", the first date and width 10.
    const int positions[] = {9, 10, 99, 100, 999, 1000, 1001, 10000, 0, -1, -10, -1000, 2147483647};
    const char *const captions[] = {"Ähre", "AEHRE", "aehre", "Zeder", "zeder", "", "Straße", "STRASSE", "Öl",
                                    "Oel", "ampel", "Ampel", "123", "1000", "999", "Ångström", "é"};
    const QDate dates[] = {QDate(2005, 6, 7), QDate(), QDate(1999, 12, 31), QDate(2005, 6, 7), QDate(2005, 6, 8)};
    const int widths[] = {0, 9, 10, 3000, 3000, 100000};
    const char *const groups[] = {"", "Urlaub", "urlaub", "ZZZZZZZZZZ", "Zug", ""};
    const int64_t sizes[] = {0, 1, 999, 1000, 5242880, 0};
    constexpr int kPictures = 48;
    for (int i = 0; i < kPictures; ++i) {
        std::unique_ptr<ZDataRecord> record = FDataBase->GetTable(tBilder)->CreateRecord();
        // The cast to a reference throws if the table creates another record type, so the test
        // fails here and not on a wrong field.
        auto &picture = dynamic_cast<ZBild &>(*record);
        picture.FieldByID(FieldIdUkey)->SetAsString(NewRecordKey());
        // Film 7 has every position once; films 10, 2 and 0 some twice, equal in the default key.
        picture.FieldByID(ZBild::FieldFilm)->SetAsDataRecord(i < 13 ? FFilm.get() : films[i % 3].get());
        picture.FieldByID(ZBild::FieldFilmPos)->SetAsInteger(positions[i % std::size(positions)]);
        picture.FieldByID(FieldIdCaption)->SetAsString(QString::fromUtf8(captions[i % std::size(captions)]));
        picture.FieldByID(ZBild::FieldMakeDate)->SetAsDate(dates[i % std::size(dates)]);
        picture.FieldByID(ZBild::FieldWidth)->SetAsInteger(widths[i % std::size(widths)]);
        picture.FieldByID(ZBild::FieldGruppe)->SetAsString(QString::fromUtf8(groups[i % std::size(groups)]));
        picture.FieldByID(ZBild::FieldSize)->SetAsInt64(sizes[i % std::size(sizes)]);
        // Inserted after all fields are set, because the test reads the pictures back from the
        // database and not from these objects.
        picture.InsertRecord();
    }

    struct Case
    {
        const char *name;
        uint8_t order[6];
    };
    // Each row is a complete sort order of three type and direction pairs. Together they cover
    // number, date and text keys, both directions, missing values and an empty pair in front of or
    // between keys.
    const Case cases[] = {
        {"film and position", {3, 0, 0, 0, 0, 0}},
        {"film and position descending", {3, 1, 0, 0, 0, 0}},
        {"film number, then caption descending", {1, 0, 6, 1, 0, 0}},
        {"film number descending", {1, 1, 0, 0, 0, 0}},
        {"caption: umlauts and case folded", {6, 0, 0, 0, 0, 0}},
        {"caption descending", {6, 1, 0, 0, 0, 0}},
        {"shooting date, the missing ones last", {7, 0, 0, 0, 0, 0}},
        {"shooting date descending", {7, 1, 0, 0, 0, 0}},
        {"width", {14, 0, 0, 0, 0, 0}},
        {"width descending, shooting date, caption", {14, 1, 7, 0, 6, 0}},
        {"group, missing text key", {11, 0, 0, 0, 0, 0}},
        {"group descending", {11, 1, 0, 0, 0, 0}},
        {"file size descending, then film position descending", {39, 1, 3, 1, 0, 0}},
        {"no first key: as listed", {0, 0, 6, 0, 0, 0}},
        {"a key after an empty one counts for nothing", {7, 0, 0, 0, 6, 1}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Both comparisons and the browser read this global, so it has to be in place before the
        // expected order is worked out.
        std::copy(std::begin(c.order), std::end(c.order), std::begin(BrowserSortOrder));
        // Listed by key, which the random keys make an order unrelated to any column.
        std::vector<std::unique_ptr<ZBild>> pictures = AllPictures(QStringLiteral("ukey"));
        // One picture listed twice: two rows equal in every key.
        auto again = Select(QStringLiteral("select * from bilder where ukey = ?"), {pictures[5]->Ukey()});
        ASSERT_EQ(again.size(), 1u);
        // The copy of row 5 goes in at index 30, far from its twin. It has the same key but is
        // another object, so the pointer comparison below can tell whether the two kept their
        // order.
        pictures.insert(pictures.begin() + 30, std::move(again.front()));
        // Plain pointers to the records, taken before the vector is given away. Moving a
        // unique_ptr does not move the object, so the addresses still identify the rows after the
        // fill.
        std::vector<const ZBild *> expected;
        for (const auto &picture : pictures)
            expected.push_back(picture.get());
        // Has to be a stable sort: for rows equal in every key, and for the order without a first
        // key, the listed order is itself the expected result.
        std::stable_sort(expected.begin(), expected.end(),
                         [](const ZBild *a, const ZBild *b) { return browsertest::CompareByKeyTexts(*a, *b) < 0; });
        // The first, one middle and the last record are each compared with all 49, which makes 147
        // pairs per order instead of 2401. This tests the comparison by itself, before the
        // browser's sort comes into play.
        for (const ZBild *a : {expected.front(), expected[17], expected.back()})
            for (const ZBild *b : expected)
                EXPECT_EQ(browsertest::Sign(ComparePictures(*a, *b)), browsertest::Sign(browsertest::CompareByKeyTexts(*a, *b)));

        TDlgBrowser browser;
        // Comes last because it empties the vector; from here on the browser holds the records and
        // the expected list only points to them.
        Fill(browser, std::move(pictures));
        // 48 pictures and the one listed twice. The loop below indexes the expected list by row,
        // so a different count must stop the test.
        ASSERT_EQ(browser.PictureCount(), kPictures + 1);
        for (int row = 0; row < browser.PictureCount(); ++row)
            EXPECT_EQ(browser.Picture(row).get(), expected[size_t(row)])
                << "row " << row << ": " << qPrintable(browser.Picture(row)->GetColumnValue(ZBild::ColumnSortKey, c.order[0] ? c.order[0] : 3))
                << " where " << qPrintable(expected[size_t(row)]->GetColumnValue(ZBild::ColumnSortKey, c.order[0] ? c.order[0] : 3))
                << " was expected";
    }
}

TEST_F(BrowserTest, ComparePicturesFollowsTheKeys)
{
    InsertPicture(*FFilm, 1, QStringLiteral("Zeder"));
    InsertPicture(*FFilm, 2, QStringLiteral("Ampel"));
    const auto pictures = AllPictures();
    // The expected signs hold for "Zeder" at position 1 as first and "Ampel" at position 2 as
    // second: position puts the first one in front, caption puts it behind.
    const ZBild &first = *pictures[0];
    const ZBild &second = *pictures[1];
    struct Case
    {
        const char *name;
        uint8_t order[6];
        int expectedSign;
    };
    // In the last row both pictures are in film 7, so key 1 ties and the caption decides: "Zeder"
    // after "Ampel" gives 1. In the first row the 9 in the second pair is not looked at, as the
    // first pair is empty.
    const Case cases[] = {
        {"no first key: equal", {0, 0, 9, 0, 0, 0}, 0},
        {"film position ascending", {3, 0, 0, 0, 0, 0}, -1},
        {"film position descending", {3, 1, 0, 0, 0, 0}, 1},
        {"caption ascending", {6, 0, 0, 0, 0, 0}, 1},
        {"caption descending", {6, 1, 0, 0, 0, 0}, -1},
        {"equal first key, caption decides", {1, 0, 6, 0, 0, 0}, 1},
    };
    for (const Case &c : cases) {
        std::copy(std::begin(c.order), std::end(c.order), std::begin(BrowserSortOrder));
        const int result = ComparePictures(first, second);
        EXPECT_EQ((result > 0) - (result < 0), c.expectedSign) << c.name;
        // A record equals itself in both directions, which a sort needs from its comparison.
        EXPECT_EQ(ComparePictures(first, first), 0) << c.name;
    }
}

TEST_F(BrowserTest, APictureListedTwiceIsRefreshedInBothRowsAndItsThumbnailReplaced)
{
    InsertPictures(3);
    TDlgBrowser browser;
    browser.ShowDetailView();
    auto pictures = AllPictures();
    auto again = Select(QStringLiteral("select * from bilder where ukey = ?"), {FKeys[1]});
    ASSERT_EQ(again.size(), 1u);
    // A second record object with the key of "Bild 2", so the browser holds four rows for three
    // pictures.
    pictures.push_back(std::move(again.front()));
    Fill(browser, std::move(pictures));
    ASSERT_EQ(browser.PictureCount(), 4);

    CreateThumbnailCache(20);
    // Three by three pixels in green, so the size alone tells it from the 80 by 60 thumbnail in
    // the store.
    ZBitmap stale(3, 3);
    stale.Fill(0, 255, 0);
    ThumbnailCache->AddThumb(FKeys[1], stale);

    auto changed = Select(QStringLiteral("select * from bilder where ukey = ?"), {FKeys[1]});
    // Changed in memory and not written back: if the rows were read again from the database they
    // would still say "Bild 2", so "Neu" proves that the values come from the record passed in.
    changed.front()->FieldByID(FieldIdCaption)->SetAsString(QStringLiteral("Neu"));
    browser.RefreshPicture(*changed.front());
    // Counted because the checks inside the loop would pass unnoticed if no row had the key.
    int renamed = 0;
    for (int row = 0; row < browser.PictureCount(); ++row)
        if (browser.Picture(row)->Ukey() == FKeys[1]) {
            EXPECT_EQ(browser.Picture(row)->FieldByID(FieldIdCaption)->AsString(), QStringLiteral("Neu"));
            EXPECT_NE(browser.Picture(row).get(), changed.front().get()) << "the caller keeps its record";
            ++renamed;
        }
    EXPECT_EQ(renamed, 2);
    const ZBitmap *cached = nullptr;
    ASSERT_TRUE(ThumbnailCache->GetThumb(FKeys[1], cached));
    EXPECT_EQ(cached->Width(), 80) << "the store's thumbnail, not the stale one";
    EXPECT_EQ(cached->Height(), 60);
}

TEST_F(BrowserTest, RemovingDropsEveryRowOfTheKeyAndPanelsKeepTheirRecord)
{
    InsertPictures(3);
    TDlgBrowser browser;
    auto pictures = AllPictures();
    auto again = Select(QStringLiteral("select * from bilder where ukey = ?"), {FKeys[0]});
    pictures.push_back(std::move(again.front()));
    Fill(browser, std::move(pictures));
    ASSERT_EQ(browser.PictureCount(), 4);
    // Holds the record the way a panel does. Sharing the ownership keeps it readable after its
    // rows are gone.
    const std::shared_ptr<ZBild> shown = browser.GetSelectedPicture();
    ASSERT_TRUE(shown);
    ASSERT_EQ(shown->Ukey(), FKeys[0]);

    // Created after the fill, so the hand-over of the first picture there is not counted.
    QSignalSpy handed(&browser, &TDlgBrowser::PictureHandedOver);
    // A separate object with the same key, so the rows have to be found by key and not by address.
    // The rows are Bild 1 twice, Bild 2 and Bild 3, and two remain.
    const auto caller = Select(QStringLiteral("select * from bilder where ukey = ?"), {FKeys[0]});
    browser.RemovePictures(*caller.front());
    EXPECT_EQ(browser.PictureCount(), 2);
    for (int row = 0; row < browser.PictureCount(); ++row)
        EXPECT_NE(browser.Picture(row)->Ukey(), FKeys[0]);
    EXPECT_EQ(shown->FieldByID(FieldIdCaption)->AsString(), QStringLiteral("Bild 1")) << "a panel's record stays alive";
    ASSERT_EQ(handed.count(), 1) << "nothing was selected any more: the first picture is shown";
    EXPECT_EQ(browser.GetSelectedPicture()->Ukey(), FKeys[1]);

    // A row's own record given to remove: the key is taken before the row goes.
    const std::shared_ptr<ZBild> own = browser.Picture(0);
    browser.RemovePictures(*own);
    EXPECT_EQ(browser.PictureCount(), 1);
    // The last row goes as well, and the browser must then be left with an empty selection and not
    // look for a next picture to show.
    browser.RemovePictures(*browser.Picture(0));
    EXPECT_EQ(browser.PictureCount(), 0);
    EXPECT_EQ(browser.SelectedCount(), 0);
}

TEST_F(BrowserTest, RemovingAnUnselectedPictureKeepsTheSelection)
{
    InsertPictures(3);
    TDlgBrowser browser;
    Fill(browser, AllPictures());
    QSignalSpy handed(&browser, &TDlgBrowser::PictureHandedOver);
    // Row 2 is "Bild 3" while row 0 is selected. The selected picture does not change, so nothing
    // may be handed over again.
    browser.RemovePictures(*browser.Picture(2));
    EXPECT_EQ(browser.PictureCount(), 2);
    EXPECT_EQ(browser.GetSelectedPicture()->Ukey(), FKeys[0]);
    EXPECT_EQ(handed.count(), 0);
}

TEST_F(BrowserTest, SelectionQueriesAndEscape)
{
    InsertPictures(4);
    TDlgBrowser browser;
    browser.ShowDetailView();
    Fill(browser, AllPictures());

    // Escape with one selected does nothing.
    QTest::keyClick(browser.ListViewer, Qt::Key_Escape);
    EXPECT_EQ(browser.SelectedCount(), 1);

    // With several rows selected there is no single selected picture, so that query gives null and
    // callers have to use the record list, which comes in row order.
    browser.SelectAll();
    EXPECT_EQ(browser.SelectedCount(), 4);
    EXPECT_FALSE(browser.GetSelectedPicture()) << "not exactly one";
    const ZBildArray selected = browser.GetSelectedRecords();
    ASSERT_EQ(selected.size(), 4u);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(selected[static_cast<size_t>(i)]->Ukey(), FKeys[i]);
    EXPECT_EQ(selected[2].get(), browser.Picture(2).get()) << "the rows' own records";
    EXPECT_EQ(browser.BrowserState().SelectedPictures, 4);
    EXPECT_EQ(browser.BrowserState().PictureCount, 4);

    // NoUpdate moves the focus to row 2 and leaves all four rows selected. Escape then has to
    // reduce the selection to the focused row, not to the first one.
    browser.Selection()->setCurrentIndex(browser.Model()->index(2, 0), QItemSelectionModel::NoUpdate);
    QTest::keyClick(browser.ListViewer, Qt::Key_Escape);
    EXPECT_EQ(browser.SelectedCount(), 1);
    EXPECT_EQ(browser.GetSelectedPicture()->Ukey(), FKeys[2]) << "the focused row stays selected";

    // The grid shows the same selection.
    browser.ShowThumbnailView();
    browser.SelectAll();
    // The grid reacts to Escape through its own key handling, while the count is read from the
    // selection it shares with the list.
    QTest::keyClick(browser.ThumbViewer, Qt::Key_Escape);
    EXPECT_EQ(browser.SelectedCount(), 1);
}

TEST_F(BrowserTest, FocusPictureMakesItTheOnlySelection)
{
    InsertPictures(4);
    TDlgBrowser browser;
    Fill(browser, AllPictures());
    browser.SelectAll();
    QSignalSpy handed(&browser, &TDlgBrowser::PictureHandedOver);
    // Read afresh, so it is not the object in the row: the browser finds the row by key.
    const auto target = Select(QStringLiteral("select * from bilder where ukey = ?"), {FKeys[3]});
    browser.FocusPicture(*target.front());
    EXPECT_EQ(browser.SelectedCount(), 1);
    EXPECT_EQ(browser.Selection()->currentIndex().row(), 3);
    // The event loop has not run since the call, so the hand-over is immediate and does not wait
    // for a selection timer. The object sent is the row's own record, not the one passed in.
    ASSERT_EQ(handed.count(), 1);
    EXPECT_EQ(handed.first().first().value<std::shared_ptr<ZBild>>().get(), browser.Picture(3).get());
}

TEST_F(BrowserTest, TheListHandsTheFocusedPictureOverAfterTheDelay)
{
    InsertPictures(4);
    TDlgBrowser browser;
    browser.ShowDetailView();
    Fill(browser, AllPictures());
    QSignalSpy handed(&browser, &TDlgBrowser::PictureHandedOver);
    // Watching the timer avoids a fixed sleep. The wait ends after the timeout signal has been
    // delivered, so directly connected slots have already run when the counts are checked.
    QSignalSpy fired(browser.ListViewerSelectTimer, &QTimer::timeout);
    // Two changes in quick succession: row 1 starts the delay and row 2 starts it anew, so a
    // single hand-over follows and it carries FKeys[2].
    browser.Selection()->setCurrentIndex(browser.Model()->index(1, 0), QItemSelectionModel::ClearAndSelect);
    browser.Selection()->setCurrentIndex(browser.Model()->index(2, 0), QItemSelectionModel::ClearAndSelect);
    EXPECT_EQ(handed.count(), 0) << "not before the delay";
    // However late the timer fires, once it has fired and is idle no hand-over is still due.
    ASSERT_TRUE(fired.wait(2000));
    EXPECT_FALSE(browser.ListViewerSelectTimer->isActive());
    EXPECT_EQ(fired.count(), 1) << "a newer change restarts the wait";
    ASSERT_EQ(handed.count(), 1);
    EXPECT_EQ(handed.first().first().value<std::shared_ptr<ZBild>>()->Ukey(), FKeys[2]);
}

TEST_F(BrowserTest, TheGridHandsNothingOverWhilePicturesAreBeingDeleted)
{
    InsertPictures(3);
    TDlgBrowser browser;
    browser.ShowThumbnailView();
    Fill(browser, AllPictures());
    QSignalSpy handed(&browser, &TDlgBrowser::PictureHandedOver);
    QSignalSpy fired(browser.ThumbViewerSelectTimer, &QTimer::timeout);
    // The state belongs to the database and not to the browser. The timer still starts and fires,
    // but its run must not send a picture.
    FDataBase->SetDeleting(true);
    browser.Selection()->setCurrentIndex(browser.Model()->index(1, 0), QItemSelectionModel::ClearAndSelect);
    // The timer's own run is what would hand over: wait for it, not for a guess at its delay.
    ASSERT_TRUE(fired.wait(2000));
    EXPECT_EQ(handed.count(), 0);
    FDataBase->SetDeleting(false);
    // The picture held back is not sent later: the first hand-over after deleting ends is the one
    // for row 2, not for row 1.
    browser.Selection()->setCurrentIndex(browser.Model()->index(2, 0), QItemSelectionModel::ClearAndSelect);
    ASSERT_TRUE(handed.wait(2000));
    EXPECT_EQ(handed.first().first().value<std::shared_ptr<ZBild>>()->Ukey(), FKeys[2]);
}

// The designed widths are pixels for a smaller font than this system's: unscaled, the title
// "Aufnahmedatum" and a size "4000 x 3000" were cut off.
TEST_F(BrowserTest, DefaultColumnsShowTheirTitlesAndTypicalValuesWhole)
{
    TDlgBrowser browser;
    browser.BuildColumns();
    QHeaderView *header = browser.ListViewer->header();
    // Measured with the list's own font, so the check holds whatever font the system uses.
    const QFontMetrics metrics = browser.ListViewer->fontMetrics();
    const QList<QPair<int, QString>> values = {{1, QStringLiteral("Bild 12-345 Sonnenuntergang")},
                                               {2, QStringLiteral("15.12.2026")},
                                               {3, QStringLiteral("4000 x 3000")}};
    for (int section = 0; section < header->count(); ++section)
        EXPECT_GE(header->sectionSize(section), header->sectionSizeHint(section)) << "title of section " << section;
    // More than 8 pixels have to remain beside the text, as a cell does not give its full width to
    // it.
    for (const auto &[section, value] : values)
        EXPECT_GT(header->sectionSize(section), metrics.horizontalAdvance(value) + 8) << value.toStdString();
    // Scaling has to treat the columns alike, so the caption column stays wider than the film
    // position column.
    EXPECT_GT(header->sectionSize(1), header->sectionSize(0)) << "the designed proportions stay";
}

TEST_F(BrowserTest, ColumnsAreSavedInDisplayOrderAndLoadedBack)
{
    TDlgBrowser browser;
    browser.BuildColumns();
    ASSERT_EQ(BrowserColumns.size(), 7) << "the default set";
    EXPECT_TRUE(!browser.ListViewer->header()->isHidden()) << "a database is open";
    QHeaderView *header = browser.ListViewer->header();
    EXPECT_GE(header->sectionSize(1), 250);
    // The widths depend on the system font, so they are recorded here and not written as fixed
    // numbers.
    QList<int> built;
    for (int i = 0; i < 7; ++i)
        built.append(header->sectionSize(i));
    // moveSection counts display positions and resizeSection counts sections. After the move the
    // display order is types 7, 3, 6, and section 1 is still type 6, so the 111 pixels belong to
    // the caption column, now third.
    header->moveSection(2, 0); // type 7 to the front; StoreColumnLayout runs
    header->resizeSection(1, 111);
    ASSERT_EQ(BrowserColumns.size(), 7);
    EXPECT_EQ(BrowserColumns[0]->ColumnType, 7);
    BrowserSortOrder[0] = 6;
    BrowserSortOrder[1] = 1;
    BrowserSortOrder[2] = 9;
    browser.SaveColumns();

    // qDeleteAll frees the entries but leaves the pointers in the list, so clear has to follow.
    // With columns and sort order emptied, what is found after LoadColumns can only come from the
    // stored settings.
    qDeleteAll(BrowserColumns);
    BrowserColumns.clear();
    ResetSortOrder();
    browser.LoadColumns();
    const QList<int> types = {7, 3, 6, 9, 10, 11, 12};
    const QList<int> widths = {built[2], built[0], 111, built[3], built[4], built[5], built[6]};
    ASSERT_EQ(BrowserColumns.size(), 7);
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(BrowserColumns[i]->ColumnType, types[i]) << i;
        EXPECT_EQ(BrowserColumns[i]->Width, widths[i]) << i;
    }
    const uint8_t expected[6] = {6, 1, 9, 0, 0, 0};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(BrowserSortOrder[i], expected[i]) << i;

    // Building anew makes the stored order the natural one: section and display position agree
    // again, type 6 is section 2, and the sort arrow follows it there.
    browser.BuildColumns();
    EXPECT_EQ(browser.Model()->ColumnType(0), 7);
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(header->visualIndex(i), i) << "built in the stored order";
    EXPECT_EQ(header->sectionSize(0), built[2]);
    EXPECT_EQ(header->sectionSize(2), 111);
    EXPECT_EQ(header->sortIndicatorSection(), 2);
    EXPECT_EQ(header->sortIndicatorOrder(), Qt::DescendingOrder);
}

TEST_F(BrowserTest, LoadingStoredSortValues)
{
    TDlgBrowser browser;
    struct Case
    {
        const char *name;
        int count;
        int sort1Column;
        int sort1Order;
        uint8_t expectedFirst;
        uint8_t expectedDescending;
    };
    // Of the stored directions tested, 1 means descending and 2 falls back to ascending. A stored
    // first column of 0 becomes 3 and keeps its direction. With a column count of 0 the stored
    // sort is not used at all.
    const Case cases[] = {
        {"descending stays", 1, 9, 1, 9, 1},
        {"any other order ascends", 1, 9, 2, 9, 0},
        {"no first column becomes film position", 1, 0, 1, 3, 1},
        {"without stored columns the order stays", 0, 9, 1, 12, 1},
    };
    for (const Case &c : cases) {
        Config->WriteDialogInteger(&browser, QStringLiteral("ColumnCount"), c.count);
        Config->WriteDialogInteger(&browser, QStringLiteral("Column0Type"), 6);
        Config->WriteDialogInteger(&browser, QStringLiteral("Column0Width"), 90);
        Config->WriteDialogInteger(&browser, QStringLiteral("Sort1Column"), c.sort1Column);
        Config->WriteDialogInteger(&browser, QStringLiteral("Sort1Order"), c.sort1Order);
        // Differs from the stored values, so each case shows whether the order was replaced. Byte
        // 2 goes from 5 to 0 when columns are loaded and stays 5 when there are none.
        const uint8_t before[6] = {12, 1, 5, 1, 0, 0};
        std::copy(std::begin(before), std::end(before), std::begin(BrowserSortOrder));
        browser.LoadColumns();
        EXPECT_EQ(BrowserColumns.size(), c.count) << c.name;
        EXPECT_EQ(BrowserSortOrder[0], c.expectedFirst) << c.name;
        EXPECT_EQ(BrowserSortOrder[1], c.expectedDescending) << c.name;
        EXPECT_EQ(BrowserSortOrder[2], c.count > 0 ? 0 : 5) << c.name << ": the other keys";
    }
}

TEST_F(BrowserTest, ListCellsShowTheColumnTexts)
{
    InsertPicture(*FFilm, 12, QStringLiteral("Kirche"));
    TDlgBrowser browser;
    QModelIndex cell = browser.Model()->index(0, 0);
    EXPECT_FALSE(cell.isValid()) << "empty";
    Fill(browser, AllPictures());
    cell = browser.Model()->index(0, 0);
    // Rows can exist before the columns are built, and the model then has to answer with a
    // placeholder instead of looking up a column type.
    EXPECT_EQ(browser.Model()->data(cell, Qt::DisplayRole).toString(), QStringLiteral("?")) << "no columns built";
    browser.BuildColumns();
    const std::shared_ptr<ZBild> picture = browser.Picture(0);
    // The expected texts come from the record itself, so the loop holds for whatever columns are
    // built.
    for (int column = 0; column < browser.Model()->columnCount(); ++column) {
        const int type = browser.Model()->ColumnType(column);
        EXPECT_EQ(browser.Model()->data(browser.Model()->index(0, column), Qt::DisplayRole).toString(),
                  picture->GetColumnValue(ZBild::ColumnText, type))
            << type;
        EXPECT_EQ(browser.Model()->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString(),
                  picture->GetColumnValue(ZBild::ColumnTitle, type))
            << type;
    }
    // One fixed text as well, because the loop would also pass if the model and the record were
    // both empty.
    EXPECT_EQ(browser.Model()->data(browser.Model()->index(0, 1), Qt::DisplayRole).toString(), QStringLiteral("Kirche"));
}

TEST_F(BrowserTest, DraggedPicturesCarryTheirKeys)
{
    InsertPictures(3);
    TDlgBrowser browser;
    Fill(browser, AllPictures());
    browser.SelectAll();
    // mimeData returns a new object that belongs to the caller, hence the unique_ptr. The selected
    // indexes can name a row once per column, and its key must still appear once.
    std::unique_ptr<QMimeData> data(browser.Model()->mimeData(browser.Selection()->selectedIndexes()));
    EXPECT_EQ(PictureKeysFromMimeData(data.get()), FKeys) << "each picture once, in list order";
    QMimeData other;
    other.setText(QStringLiteral("x"));
    // A drop may carry foreign data or none at all; both give an empty key list and no error.
    EXPECT_TRUE(PictureKeysFromMimeData(&other).isEmpty());
    EXPECT_TRUE(PictureKeysFromMimeData(nullptr).isEmpty());
}

TEST_F(BrowserTest, PagesAndViews)
{
    TDlgBrowser browser;
    EXPECT_EQ(browser.PageControl->count(), 2);
    EXPECT_EQ(browser.ActivePage(), 0);
    // The setting takes effect when page 0 is activated, not when it is changed. Style 3 shows the
    // list and style 0 the thumbnails, while style 2 keeps the view that is already showing.
    Config->SetBrowserViewStyle(3);
    browser.SetActivePage(0);
    EXPECT_FALSE(browser.ThumbnailViewVisible());
    Config->SetBrowserViewStyle(0);
    browser.SetActivePage(0);
    EXPECT_TRUE(browser.ThumbnailViewVisible());
    Config->SetBrowserViewStyle(2);
    browser.SetActivePage(0);
    EXPECT_TRUE(browser.ThumbnailViewVisible()) << "other styles change nothing";
    browser.SetActivePage(1);
    EXPECT_EQ(browser.ActivePage(), 1);
    EXPECT_EQ(browser.BrowserState().Page, 1);
    ZScriptedPrompter prompter;
    // Valid pages are 0 and 1, so 2 and -1 test both ends. The page is checked before anything is
    // switched, which leaves page 1 active.
    EXPECT_THROW(browser.SetActivePage(2), EInternalError);
    EXPECT_THROW(browser.SetActivePage(-1), EInternalError);
    EXPECT_EQ(browser.ActivePage(), 1) << "a wrong page changes nothing";
}

TEST_F(BrowserTest, CellSizeFollowsTheCatalogueSettings)
{
    TDlgBrowser browser;
    // Margins around an 80 by 60 thumbnail, then the gap and the caption box below it: 94 by 93.
    EXPECT_EQ(browser.CellSize(), QSize(7 + 80 + 7, 7 + 60 + 5 + 16 + 5));
    // DataBase only borrows the object that FDataBase owns. It is set back below before the
    // browser is destroyed, and EXPECT is used in between because an ASSERT would leave the
    // function without restoring it.
    DataBase = nullptr;
    browser.ResetBrowser();
    // 7 + 120 + 7 gives 134 and 7 + 120 + 5 + 16 + 5 gives 153.
    EXPECT_EQ(browser.CellSize(), QSize(134, 153)) << "120 x 120 without a database";
    EXPECT_TRUE(browser.ListViewer->header()->isHidden());
    DataBase = FDataBase.get();
}

// Only cells that are painted ask for their thumbnails.
TEST_F(BrowserTest, ThumbnailsAreReadForPaintedCellsOnly)
{
    InsertPictures(40);
    CreateThumbnailCache(20);
    TDlgBrowser browser;
    // Small on purpose: with cells of 94 by 93 only a few of the 40 pictures fit, so reading them
    // all would show clearly in the entry count.
    browser.resize(260, 260);
    browser.show();
    browser.ShowThumbnailView();
    Fill(browser, AllPictures());
    ASSERT_EQ(ThumbnailCache->EntryCount(), 0) << "filling reads no thumbnail";
    QApplication::processEvents();
    // grab renders the viewport at once, so the visible cells are painted whether or not the
    // window system has sent a paint event.
    const QImage painted = browser.ThumbViewer->viewport()->grab().toImage();
    EXPECT_GT(ThumbnailCache->EntryCount(), 0);
    EXPECT_LT(ThumbnailCache->EntryCount(), 20);
    EXPECT_TRUE(ThumbnailCache->Contains(FKeys[0]));
    EXPECT_FALSE(ThumbnailCache->Contains(FKeys[39]));
    EXPECT_FALSE(painted.isNull());
}

TEST_F(BrowserTest, ACellIsDrawnInItsGeometryAndColours)
{
    const auto quality = InsertQuality(1, 0x00FF00); // green as BGR colour code
    InsertPicture(*FFilm, 1, QStringLiteral("Kurz"), qRgb(0, 0, 255));
    InsertPicture(*FFilm, 2, QStringLiteral("Mit Stufe"), qRgb(0, 0, 255), quality.get());
    TDlgBrowser browser;
    Fill(browser, AllPictures());
    ZThumbGeometry geometry;
    geometry.PictureWidth = 80;
    geometry.PictureHeight = 60;
    // The delegate is used without a view and gets its thumbnails through a callback by row, so a
    // cell can be painted straight into an image.
    ZThumbDelegate delegate(browser.Model(), [&](int row) { return browser.RowThumbnail(row); });
    delegate.SetGeometry(geometry);
    QPalette palette;
    palette.setColor(QPalette::Highlight, QColor(10, 20, 30));
    palette.setColor(QPalette::Base, QColor(250, 250, 250));
    const QSize cell = geometry.CellSize();
    ASSERT_EQ(cell, QSize(94, 93));

    struct Case
    {
        const char *name;
        int row;
        bool selected;
        QColor background;
    };
    // The background is chosen in this order: highlight if selected, else the quality's colour,
    // else silver. The third case uses a row with a quality to show that the selection wins.
    const Case cases[] = {
        {"silver without quality", 0, false, QColor(0xC0, 0xC0, 0xC0)},
        {"the quality's colour", 1, false, QColor(0, 255, 0)},
        {"highlight when selected", 1, true, QColor(10, 20, 30)},
    };
    for (const Case &c : cases) {
        QImage image(cell, QImage::Format_RGB32);
        // Black is none of the colours checked below, so a pixel the delegate leaves unpainted
        // fails its check.
        image.fill(Qt::black);
        QPainter painter(&image);
        delegate.PaintCell(painter, QRect(QPoint(0, 0), cell), c.row, c.selected, palette);
        // Painting has to be finished before the pixels of the image are read.
        painter.end();
        EXPECT_EQ(image.pixelColor(4, 40), c.background) << c.name << ": margin";
        // White outside and grey inside at left and top, the other way round at right and bottom.
        EXPECT_EQ(image.pixelColor(0, 40), QColor(Qt::white)) << c.name;
        EXPECT_EQ(image.pixelColor(1, 40), QColor(Qt::gray)) << c.name;
        EXPECT_EQ(image.pixelColor(40, 0), QColor(Qt::white)) << c.name;
        EXPECT_EQ(image.pixelColor(cell.width() - 2, 40), QColor(Qt::gray)) << c.name;
        EXPECT_EQ(image.pixelColor(cell.width() - 1, 40), QColor(Qt::white)) << c.name;
        EXPECT_EQ(image.pixelColor(40, cell.height() - 1), QColor(Qt::white)) << c.name;
        // The centre of the picture area: 7 + 40 and 7 + 30.
        EXPECT_TRUE(NearlyBlue(image.pixelColor(47, 37))) << c.name << ": the picture in its area";
        EXPECT_TRUE(NearlyBlue(image.pixelColor(7, 37))) << c.name << ": the area begins at 7";
        // The last pixel of the area is 7 + 80 - 1 = 86 across and 7 + 60 - 1 = 66 down.
        EXPECT_TRUE(NearlyBlue(image.pixelColor(86, 66))) << c.name << ": and ends at 7 + 80";
        EXPECT_EQ(image.pixelColor(6, 37), c.background) << c.name;
        // The caption box: 16 high, its bottom 5 above the cell's, from 7 to width - 7.
        const int boxTop = cell.height() - 5 - 16;
        EXPECT_EQ(image.pixelColor(20, boxTop), QColor(Qt::gray)) << c.name << ": box top line";
        EXPECT_EQ(image.pixelColor(7, boxTop + 8), QColor(Qt::gray)) << c.name << ": box left line";
        EXPECT_EQ(image.pixelColor(cell.width() - 8, boxTop + 8), QColor(Qt::white)) << c.name << ": box right line";
        EXPECT_EQ(image.pixelColor(20, boxTop + 15), QColor(Qt::white)) << c.name << ": box bottom line";
        EXPECT_EQ(image.pixelColor(9, boxTop + 14), QColor(250, 250, 250)) << c.name << ": box filled";
        EXPECT_EQ(image.pixelColor(40, cell.height() - 4), c.background) << c.name << ": bottom margin";
        EXPECT_EQ(image.pixelColor(40, 67), c.background) << c.name << ": the gap below the picture";
    }
}

TEST(ThumbCaptionTest, LongCaptionsAreShortenedWithDots)
{
    const QFont font = ThumbCaptionFont();
    // The same metrics go into the shortening and into the checks, so the test does not depend on
    // which font is installed.
    const QFontMetrics metrics(font);
    const int width = 76;
    struct Case
    {
        const char *name;
        QString caption;
        bool shortened;
    };
    // The single word has no space to break at, so the cut has to be possible between any two
    // characters.
    const Case cases[] = {
        {"fits", QStringLiteral("Kurz"), false},
        {"empty", QString(), false},
        {"long", QStringLiteral("Ein sehr langer Bildtitel am Marktplatz von Innsbruck"), true},
        {"one wide word", QStringLiteral("WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW"), true},
    };
    for (const Case &c : cases) {
        const QString fitted = FitThumbCaption(c.caption, metrics, width);
        EXPECT_LE(metrics.horizontalAdvance(fitted), width) << c.name;
        // A caption that fits comes back unchanged, and an empty one must not turn into three
        // dots.
        if (!c.shortened) {
            EXPECT_EQ(fitted, c.caption) << c.name;
            continue;
        }
        ASSERT_TRUE(fitted.endsWith(QStringLiteral("..."))) << c.name;
        // Without the dots the rest has to be a plain beginning of the caption. Together with the
        // width checks this makes it the longest beginning that fits.
        const QString kept = fitted.chopped(3);
        EXPECT_TRUE(c.caption.startsWith(kept)) << c.name;
        // One character more would not have fitted.
        EXPECT_GT(metrics.horizontalAdvance(c.caption.left(kept.size() + 1) + QStringLiteral("...")), width) << c.name;
    }
}
