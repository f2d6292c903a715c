// Listing a node's pictures: the node's select with its key, the row limit of the browser, the
// filter panel's filters, the "images" functions and the end of the listing in every case.
#include "ExplorerTestSupport.h"

#include "records/TableNumbers.h"

#include <QTest>
#include <QTreeView>

namespace {

// The tests address the top nodes by position: Root(0) is Films, 1 Hardware, 2 Seltsam, 3 Leer and
// 4 Kaputt. Append new nodes at the end, since one warning is also compared with its line number
// in this text. The XML declaration has to follow the opening parenthesis directly, because
// nothing may stand before it.
const QByteArray kListingDefinition = R"(<?xml version="1.0" encoding="UTF-8"?>
<orvena>
  <explorer>
    <node id="Films" caption="Filme">
      <items table="filme" id="Film" sort="true">
        <images func="sql">
          SELECT * FROM bilder WHERE film = '${key}' ORDER BY filmpos
        </images>
      </items>
      <node caption="Ohne Film">
        <images func="sql">select * from bilder where film = '${key}' order by filmpos</images>
      </node>
    </node>
    <node caption="Hardware">
      <images func="Hardware"/>
    </node>
    <node caption="Seltsam">
      <images func="Zauber"/>
    </node>
    <node caption="Leer">
      <images func="sql">   </images>
    </node>
    <node caption="Kaputt">
      <images func="sql">select * from bilder where nosuchcolumn = 1</images>
    </node>
  </explorer>
</orvena>
)";

// Gives the tests one film with five pictures at known positions, a second film with one picture,
// and a tree opened far enough to reach the film nodes. Browser, Filters, Config and Boxes come
// from the base and record or steer what a listing does.
class ExplorerListingTest : public ExplorerTest
{
protected:
    void SetUp() override
    {
        ExplorerTest::SetUp();
        ASSERT_TRUE(OpenFirebird());
        using R = ZCatalogueRows;
        Quality = &Rows->Add("qualitaeten", QStringLiteral("gut"));
        Other = &Rows->Add("filme", QStringLiteral("Anderer"), [](ZDataRecord &r) { R::Int(r, "nummer", 2); });
        // The number becomes part of the node's caption, which is why the node is looked up below
        // as "(0001) Urlaub".
        Film = &Rows->Add("filme", QStringLiteral("Urlaub"), [](ZDataRecord &r) { R::Int(r, "nummer", 1); });
        // Positions 1 and 2 carry no quality and no date; 3 to 5 do.
        for (int position = 1; position <= 5; ++position)
            Pictures.append(&Rows->Add("bilder", QStringLiteral("Bild %1").arg(position), [&](ZDataRecord &r) {
                R::Ref(r, "film", *Film);
                R::Int(r, "filmpos", position);
                if (position >= 3) {
                    R::Ref(r, "qualitaet", *Quality);
                    // The day equals the position, so pictures 3, 4 and 5 are dated 3, 4 and 5 May
                    // 2004. The date range cases count on this.
                    R::Date(r, "makedate", QDate(2004, 5, position));
                }
            }));
        // Belongs to the other film, so it must stay out of the listings of FilmNode. It is also
        // the single picture the dragging test expects for "Anderer".
        Rows->Add("bilder", QStringLiteral("Fremd"), [&](ZDataRecord &r) { R::Ref(r, "film", *Other); });
        MakeExplorer(Definition);
        // The rows must exist before the tree is built and opened, and the film nodes can be
        // looked up once their parent is expanded.
        Explorer->RebuildExplorerTree();
        Explorer->ExpandNode(Root(0));
        FilmNode = ChildByCaption(Root(0), QStringLiteral("(0001) Urlaub"));
        ASSERT_NE(FilmNode, nullptr);
    }

    // Takes positions counted from 1, as in filmpos, and keeps the order given. The comparisons
    // with Browser.Keys() therefore check the order of the listing as well as its content.
    QStringList PictureKeys(std::initializer_list<int> positions) const
    {
        QStringList keys;
        for (int position : positions)
            keys.append(Pictures[position - 1]->Ukey());
        return keys;
    }

    ZDefinition Definition{kListingDefinition};
    ZDataRecord *Quality = nullptr;
    ZDataRecord *Film = nullptr;
    ZDataRecord *Other = nullptr;
    QList<ZDataRecord *> Pictures;
    ZExplorerNode *FilmNode = nullptr;
};

TEST_F(ExplorerListingTest, SelectingAFilmListsItsPicturesInOneFill)
{
    // The counters run on from whatever SetUp caused, so the tests compare with a value taken just
    // before the action.
    const int fills = Browser.Fills;
    Explorer->SelectNode(FilmNode);
    EXPECT_EQ(Browser.Keys(), PictureKeys({1, 2, 3, 4, 5}));
    EXPECT_EQ(Browser.Fills, fills + 1);
    // Each filling that was begun must also have been ended, otherwise the browser would stay in
    // its filling state.
    EXPECT_EQ(Browser.Ends, Browser.Fills);
    EXPECT_EQ(Explorer->NodeOf(Explorer->CurrentPictureNode), FilmNode);
    EXPECT_EQ(DataBase->RowLimit(), 0) << "the limit belongs to the listing's one select";

    // Without a node the browser's refresh lists the current node again.
    Browser.Pictures.clear();
    Explorer->ShowNodePictures();
    EXPECT_EQ(Browser.Keys(), PictureKeys({1, 2, 3, 4, 5}));
}

TEST_F(ExplorerListingTest, AtTheRootTheKeyStandsForNoFilm)
{
    // This picture gets no film at all. Six others exist by now, five of "Urlaub" and one of
    // "Anderer", so a count of exactly 1 shows that the key at this node matches neither film.
    Rows->Add("bilder", QStringLiteral("Waise"));
    ZExplorerNode *orphans = ChildByCaption(Root(0), QStringLiteral("Ohne Film"));
    ASSERT_NE(orphans, nullptr);
    Explorer->ShowNodePictures(orphans);
    ASSERT_EQ(Browser.PictureCount(), 1);
    EXPECT_EQ(Browser.Pictures[0]->FieldByID(FieldIdCaption)->AsString(), QStringLiteral("Waise"));
}

TEST_F(ExplorerListingTest, TheListingStopsAtTheBrowsersMaximumOfPicturesThatPassed)
{
    struct Case
    {
        const char *name;
        int maximum;
        bool qualityFilter;
        QStringList expected;
    };
    // With a filter on, the first rows fail it: the listing reads on until the browser holds
    // its maximum instead of stopping after that many rows.
    const Case cases[] = {
        {"no filter", 2, false, PictureKeys({1, 2})},
        {"quality filter", 2, true, PictureKeys({3, 4})},
        {"fewer than the maximum", 10, true, PictureKeys({3, 4, 5})},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Config->SetMaxPictures(c.maximum);
        Filters.QualityActive = c.qualityFilter;
        // Set in the unfiltered case too, where QualityActive alone decides that the keys are
        // ignored.
        Filters.QualityKeys = {Quality->Ukey()};
        Explorer->ShowNodePictures(FilmNode);
        EXPECT_EQ(Browser.Keys(), c.expected);
        // Counts the pictures that reached the browser, not the rows read: 3 in the last case,
        // although five rows belong to the film.
        EXPECT_EQ(Explorer->ListedCount(), c.expected.size());
        EXPECT_EQ(DataBase->RowLimit(), 0);
    }
}

TEST_F(ExplorerListingTest, EveryPictureGoesThroughTheActiveFilters)
{
    const QString p1 = Pictures[0]->Ukey(), p3 = Pictures[2]->Ukey(), p4 = Pictures[3]->Ukey();
    // The person, object and animal filters hold keys of pictures, not of persons, objects or
    // animals. The lists are sorted by key before use, since keys need not follow the order of the
    // positions.
    QStringList persons{p1, p3, p4};
    persons.sort();
    QStringList objects{p3, p4};
    objects.sort();
    QStringList animals{p4};
    struct Case
    {
        const char *name;
        // Applied after the loop has cleared the filters, so a case names just the ones it needs.
        // The functions refer to the local lists and the fixture and must not outlive this test.
        std::function<void()> set;
        QStringList expected;
    };
    // Filters combine by "and": persons let 1, 3 and 4 through, objects 3 and 4, so both together
    // leave 3 and 4. The quality key "-" stands for pictures without a quality, hence 1 and 2. An
    // empty key list is still a filter and passes nothing, unlike a list that is not set.
    const Case cases[] = {
        {"none", [] {}, PictureKeys({1, 2, 3, 4, 5})},
        {"quality", [&] {
             Filters.QualityActive = true;
             Filters.QualityKeys = {Quality->Ukey()};
         },
         PictureKeys({3, 4, 5})},
        {"quality without checked key matching", [&] {
             Filters.QualityActive = true;
             Filters.QualityKeys = {QStringLiteral("-")};
         },
         PictureKeys({1, 2})},
        {"persons", [&] { Explorer->PersonFilterKeys = persons; }, PictureKeys({1, 3, 4})},
        {"persons and objects", [&] {
             Explorer->PersonFilterKeys = persons;
             Explorer->ObjectFilterKeys = objects;
         },
         PictureKeys({3, 4})},
        {"animals", [&] { Explorer->AnimalFilterKeys = animals; }, PictureKeys({4})},
        {"empty key list", [&] { Explorer->AnimalFilterKeys = QStringList(); }, {}},
        // Both days of the range count; a picture without shooting date never passes.
        {"date range inclusive", [&] {
             Filters.DateActive = true;
             // The range of 3 to 4 May drops picture 5, dated 5 May, and keeps the pictures on
             // both borders. The wide range further down admits any date used here, so 1 and 2 are
             // missing there purely for having none.
             Filters.From = QDate(2004, 5, 3);
             Filters.To = QDate(2004, 5, 4);
         },
         PictureKeys({3, 4})},
        {"date range wide", [&] {
             Filters.DateActive = true;
             Filters.From = QDate(1900, 1, 1);
             Filters.To = QDate(2100, 1, 1);
         },
         PictureKeys({3, 4, 5})},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Everything is put back before each case, because a filter left over from the one before
        // would narrow the next result.
        Filters = ZFakeFilters();
        Explorer->PersonFilterKeys.reset();
        Explorer->ObjectFilterKeys.reset();
        Explorer->AnimalFilterKeys.reset();
        c.set();
        Explorer->ShowNodePictures(FilmNode);
        EXPECT_EQ(Browser.Keys(), c.expected);
    }
}

TEST_F(ExplorerListingTest, TheSearchFunctionsGetTheNodeTheyWereAskedFor)
{
    QStringList funcs;
    QString caption;
    // The callback writes to the locals above and checks the browser while the listing is still
    // running. Afterwards Filling could no longer tell whether the search ran inside it.
    Explorer->SetNodeSearch([&](const QString &func, const ExplorerNodeData &node) {
        funcs.append(func);
        caption = node.Caption;
        EXPECT_TRUE(Browser.Filling) << "the search runs inside the node's listing";
    });
    // The focus stays on the film: the search is for the node passed, not the focused one.
    Explorer->SelectNode(FilmNode);
    ZExplorerNode *hardware = Root(1);
    // Taken after the film was selected, so the end of that listing is not counted.
    const int ends = Browser.Ends;
    Explorer->ShowNodePictures(hardware);
    EXPECT_EQ(funcs, QStringList{QStringLiteral("Hardware")});
    EXPECT_EQ(caption, QStringLiteral("Hardware"));
    EXPECT_EQ(Browser.Ends, ends + 1);
    // Compares addresses: the focused data must be that of the film node itself. The focus and the
    // node whose pictures are shown are two separate states, and the second alone moves to
    // "Hardware".
    EXPECT_EQ(Explorer->FocusedNodeData(), &FilmNode->Data);
    EXPECT_EQ(Explorer->NodeOf(Explorer->CurrentPictureNode), hardware);
}

TEST_F(ExplorerListingTest, AnUnknownFunctionWarnsAndTheListingEnds)
{
    const int ends = Browser.Ends;
    Explorer->ShowNodePictures(Root(2));
    ASSERT_EQ(Boxes.Messages().size(), 1);
    EXPECT_EQ(Boxes.Messages()[0].Kind, ZMessageKind::Warning);
    EXPECT_EQ(Boxes.Messages()[0].Buttons, mbCancel);
    EXPECT_EQ(Boxes.Messages()[0].Text, QStringLiteral("Unknown function \"Zauber\" for <images> in line 18"));
    EXPECT_EQ(Browser.PictureCount(), 0);
    EXPECT_EQ(Browser.Ends, ends + 1);
}

TEST_F(ExplorerListingTest, AFailingSelectStillEndsTheListing)
{
    // Gives the listing a limit to set. The check for 0 at the end then shows that the limit is
    // taken back even when the select throws.
    Config->SetMaxPictures(3);
    const int ends = Browser.Ends;
    EXPECT_THROW(Explorer->ShowNodePictures(Root(4)), std::exception);
    EXPECT_EQ(Browser.Ends, ends + 1);
    EXPECT_FALSE(Browser.Filling);
    EXPECT_EQ(DataBase->RowLimit(), 0);
}

TEST_F(ExplorerListingTest, NodesWithoutASelectListNothing)
{
    struct Case
    {
        const char *name;
        ZExplorerNode *node;
        int fills;
    };
    // Root(0) has images under its items but none of its own, so no filling is begun. The blank
    // select does have an images element, so the browser is filled once, with nothing.
    const Case cases[] = {
        {"no images element", Root(0), 0},
        {"empty select", Root(3), 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const int fills = Browser.Fills;
        Explorer->ShowNodePictures(c.node);
        EXPECT_EQ(Browser.Fills, fills + c.fills);
        EXPECT_EQ(Browser.PictureCount(), 0);
    }
}

TEST_F(ExplorerListingTest, WithoutDatabaseTheCurrentNodeIsForgotten)
{
    Explorer->ShowNodePictures(FilmNode);
    ASSERT_TRUE(Explorer->CurrentPictureNode.isValid());
    // Clears just the pointer the explorer works with; FDataBase goes on owning the catalogue. It
    // has to be set again at the end, before TearDown, and the checks in between are EXPECTs so
    // that this line is always reached.
    DataBase = nullptr;
    const int fills = Browser.Fills;
    Explorer->ShowNodePictures();
    EXPECT_FALSE(Explorer->CurrentPictureNode.isValid());
    EXPECT_EQ(Browser.Fills, fills);
    DataBase = FDataBase.get();
}

TEST_F(ExplorerListingTest, DeletingTheListedNodeDoesNotListAnother)
{
    Explorer->SelectNode(FilmNode);
    const int fills = Browser.Fills;
    // The view moves its current row to a neighbour; that is no choice of the user.
    Explorer->DeleteNode(FilmNode);
    EXPECT_EQ(Browser.Fills, fills);
    // The deleted node must not stay behind as the current one, or a later refresh without a node
    // would try to list it.
    EXPECT_FALSE(Explorer->CurrentPictureNode.isValid());
}

TEST_F(ExplorerListingTest, WhileDraggingAFocusChangeListsNothing)
{
    Explorer->Dragging = true;
    const int fills = Browser.Fills;
    Explorer->SelectNode(FilmNode);
    EXPECT_EQ(Browser.Fills, fills);
    Explorer->Dragging = false;
    // Another node than before, so that the focus changes once more after the drag and a listing
    // is due.
    Explorer->SelectNode(ChildByCaption(Root(0), QStringLiteral("(0002) Anderer")));
    EXPECT_EQ(Browser.Fills, fills + 1);
    EXPECT_EQ(Browser.PictureCount(), 1);
}

} // namespace

namespace explorerlistingtest {

// Two program instances on one server catalogue: the explorer's and a colleague's.
class ExplorerSharedListingTest : public ExplorerTest
{
protected:
    // The server database comes first, then the explorer's catalogue on it, then a second
    // ZDataBase with the same parameters. The colleague has an own connection, so what it saves
    // reaches the explorer through the server and not through shared objects.
    void SetUp() override
    {
        ExplorerTest::SetUp();
        ORVENA_REQUIRE_MARIADB();
        Server = std::make_unique<ZMariaDbTestDatabase>();
        ASSERT_TRUE(Server->Ok()) << Server->Error().toStdString();
        ASSERT_TRUE(OpenCatalogue(OpenMariaDbCatalogue(*Server)));
        Colleague = std::make_unique<ZDataBase>();
        Colleague->AttachBackend(OpenMySqlDatabase(Server->Params()), false);
    }
    void TearDown() override
    {
        // Both connections use the server's database, so the colleague and the explorer's side are
        // closed before Server goes. After a skipped SetUp the pointers are null and resetting
        // them does nothing.
        Colleague.reset();
        ExplorerTest::TearDown();
        Server.reset();
    }

    std::unique_ptr<ZMariaDbTestDatabase> Server;
    std::unique_ptr<ZDataBase> Colleague;
    ZDefinition Definition{kListingDefinition};
};

// A colleague's save changes nothing in this instance's focus, so without a listing on the click
// the browser kept the old caption until another node was chosen and this one again.
TEST_F(ExplorerSharedListingTest, AClickOnTheListedFilmShowsWhatAColleagueSavedSince)
{
    using R = ZCatalogueRows;
    ZDataRecord &film = Rows->Add("filme", QStringLiteral("Urlaub"), [](ZDataRecord &r) { R::Int(r, "nummer", 1); });
    ZDataRecord &picture = Rows->Add("bilder", QString(), [&](ZDataRecord &r) { R::Ref(r, "film", film); });
    MakeExplorer(Definition);
    Explorer->RebuildExplorerTree();
    Explorer->ExpandNode(Root(0));
    ZExplorerNode *node = ChildByCaption(Root(0), QStringLiteral("(0001) Urlaub"));
    ASSERT_NE(node, nullptr);
    Explorer->resize(300, 400);
    Explorer->show();
    // The click is sent to a position in the view, and the row has a usable rectangle once the
    // window is shown and laid out.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Explorer.get()));
    QTreeView *tree = Explorer->VTree;
    // Works out the rectangle anew on each click, as the layout may have changed in between.
    const auto click = [&] {
        const QRect rect = tree->visualRect(Explorer->Model->IndexOf(node));
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, rect.center());
    };
    click();
    ASSERT_EQ(Browser.PictureCount(), 1);
    EXPECT_EQ(Browser.Pictures[0]->FieldByID(FieldIdCaption)->AsString(), QString());

    // Loads a record of its own through the colleague's connection. The explorer's picture object
    // is left alone, so "Strand" cannot reach the browser by way of it.
    std::unique_ptr<ZDataRecord> theirs = Colleague->GetTable(columndata::tBilder)->FindByUkey(picture.Ukey());
    ASSERT_NE(theirs, nullptr);
    theirs->FieldByID(FieldIdCaption)->SetAsString(QStringLiteral("Strand"));
    theirs->UpdateRecord();

    const int fills = Browser.Fills;
    click();
    // The node already has the focus, so the second click changes no selection and must still
    // list. Exactly one more filling also rules out a double listing from the click and a focus
    // change.
    EXPECT_EQ(Browser.Fills, fills + 1);
    ASSERT_EQ(Browser.PictureCount(), 1);
    EXPECT_EQ(Browser.Pictures[0]->FieldByID(FieldIdCaption)->AsString(), QStringLiteral("Strand"));
}

} // namespace explorerlistingtest
