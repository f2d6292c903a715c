// The explorer tree over a real catalogue: root nodes from the definition, children made on first
// expansion, "${key}" bound for the node opened, sorting, the node searches and the entities'
// own nodes.
#include "ExplorerTestSupport.h"

#include "entities/Entry.h"
#include "entities/Film.h"

#include <QTreeView>

namespace {

// Every ExplorerTreeTest case reads this one definition, so a change here moves several
// expectations at once. The text starts straight after the opening parenthesis because an XML
// declaration must be the first thing in a document. Line positions count too: the element for
// "nosuchtable" is the 20th line, and a test expects that number in the error message. The root
// nodes are addressed by row without the hidden one: 0 is "Filme", 1 "Allerlei", 2 "Themen".
const QByteArray kTreeDefinition = R"(<?xml version="1.0" encoding="UTF-8"?>
<orvena>
  <appmenu/>
  <explorer>
    <node id="Films" caption="Filme" image="35" update="true">
      <items table="filmgroups" id="FilmGroup" image="4" sortorder="0" sort="true">
        <items table="filme" query="filmgroup = '${key}'" id="Film" image="27" sort="true"/>
        <node id="Films" caption="Filme der Gruppe" sortorder="9">
          <items table="filme" query="filmgroup = '${key}'" id="Film"/>
        </node>
      </items>
      <items table="filme" query="filmgroup = '${key}'" id="Film" image="x" sortorder="1" sort="true"/>
    </node>
    <node caption="Versteckt" hidden="TRUE">
      <items table="filme"/>
    </node>
    <node id="NoSuchKind" caption="Allerlei" image="seven" update="1">
      <node caption="Zeta"/>
      <node caption="Leer" hidden="0"/>
      <items table="nosuchtable" query="x = 1"/>
      <items table="select" query="select ukey, caption from filmgroups where caption = '${key}'" image="5" sortorder="A" sort="true"/>
      <items table="select" query="select objekt, '' from userdata" sortorder="B"/>
    </node>
    <node id="Topics" caption="Themen" update="false">
      <items table="themengruppen" query="themengruppe = '${key}'" id="TopicGroup" recursive="true" sort="true"/>
    </node>
  </explorer>
</orvena>
)";

// Fills a catalogue with two groups, one film in each and one film without a group, and installs
// an explorer that has not built anything yet. Each test calls RebuildExplorerTree itself, so it
// can add rows or set flags first.
class ExplorerTreeTest : public ExplorerTest
{
protected:
    void SetUp() override
    {
        ExplorerTest::SetUp();
        // A fatal failure here ends SetUp and keeps the test body from running, so the rows below
        // are added only to an open catalogue.
        ASSERT_TRUE(OpenFirebird());
        using R = ZCatalogueRows;
        // The groups go in against their sorted order, so a test that finds "Ärger" first has seen
        // the sort and not the order of insertion.
        GroupB = &Rows->Add("filmgroups", QStringLiteral("Bäume"));
        GroupA = &Rows->Add("filmgroups", QStringLiteral("Ärger"));
        FilmInB = &Rows->Add("filme", QStringLiteral("Eiche"), [&](ZDataRecord &r) {
            R::Int(r, "nummer", 2);
            R::Ref(r, "filmgroup", *GroupB);
        });
        FilmInA = &Rows->Add("filme", QStringLiteral("Streit"), [&](ZDataRecord &r) {
            R::Int(r, "nummer", 3);
            R::Ref(r, "filmgroup", *GroupA);
        });
        // No "filmgroup" is set, which is what the condition of the root's film items finds: the
        // root has no key, so "${key}" is bound as "-" there.
        Loose = &Rows->Add("filme", QStringLiteral("Lose"), [](ZDataRecord &r) { R::Int(r, "nummer", 1); });
        MakeExplorer(Definition);
    }

    // Made with the fixture and destroyed after TearDown. It has to outlast the explorer's
    // rebuilds, because MakeExplorer passes on only the document handle, which this object frees.
    ZDefinition Definition{kTreeDefinition};
    ZDataRecord *GroupA = nullptr;
    ZDataRecord *GroupB = nullptr;
    ZDataRecord *FilmInA = nullptr;
    ZDataRecord *FilmInB = nullptr;
    ZDataRecord *Loose = nullptr;
};

TEST_F(ExplorerTreeTest, RootNodesFollowTheDefinitionAndWaitForTheirFirstExpansion)
{
    Explorer->RebuildExplorerTree();
    // Four nodes are defined and three made. An ASSERT, because the rows read below exist only if
    // this holds.
    ASSERT_EQ(Explorer->Model->RootCount(), 3) << "the hidden node is not made";

    struct Case
    {
        const char *name;
        int row;
        QString caption;
        int image;
        int kind;
        bool canUpdate;
    };
    // In row 1 the id "NoSuchKind" gives kind 255, the image "seven" gives 0, and update="1"
    // counts as true just as "true" does in row 0. Row 2 has no image attribute and also gets 0.
    const Case cases[] = {
        {"named kind", 0, QStringLiteral("Filme"), 35, niFilms, true},
        {"unknown kind, image no number", 1, QStringLiteral("Allerlei"), 0, 255, true},
        {"update false", 2, QStringLiteral("Themen"), 0, niTopics, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ZExplorerNode *node = Root(c.row);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->Data.Caption, c.caption);
        EXPECT_EQ(node->Data.ImageIndex, c.image);
        EXPECT_EQ(node->Data.NodeKind, c.kind);
        EXPECT_EQ(node->Data.CanUpdate, c.canUpdate);
        // A root stands for no record, so its key is empty.
        EXPECT_TRUE(node->Data.Key.isEmpty());
        EXPECT_TRUE(node->Children.empty()) << "children wait for the expansion";
        // The model claims children before any are made; otherwise the view would offer nothing to
        // open and the first expansion could never happen.
        EXPECT_TRUE(Explorer->Model->hasChildren(Explorer->Model->IndexOf(node)));
    }
    // The first root is focused.
    EXPECT_EQ(Explorer->FocusedNodeData(), &Root(0)->Data);
}

TEST_F(ExplorerTreeTest, ExpansionMakesRecordNodesOnceSortedAndWithTheirKeyBound)
{
    Explorer->RebuildExplorerTree();
    ZExplorerNode *films = Root(0);
    Explorer->ExpandNode(films);

    // Groups carry sort prefix "0", loose films "1"; "Ärger" sorts as "AERGER", before "Bäume".
    EXPECT_EQ(Captions(films), (QStringList{QStringLiteral("Ärger"), QStringLiteral("Bäume"), QStringLiteral("(0001) Lose")}));
    // One kind for each items element, in the order of the definition. FindNodesByNodeId relies on
    // this list, which is filled by the expansion.
    EXPECT_EQ(films->Data.ItemKinds, (QList<ZNodeId>{niFilmGroup, niFilm}));
    ZExplorerNode *groupA = Child(films, 0);
    EXPECT_EQ(groupA->Data.Key, GroupA->Ukey());
    EXPECT_EQ(groupA->Data.TypeCode, QStringLiteral("0023"));
    EXPECT_EQ(groupA->Data.NodeKind, niFilmGroup);
    EXPECT_EQ(groupA->Data.ImageIndex, 4);
    EXPECT_EQ(groupA->Data.SortOrder, QStringLiteral("0"));
    EXPECT_TRUE(groupA->Children.empty());
    EXPECT_EQ(Child(films, 2)->Data.ImageIndex, 0) << "an image that is no number";

    // Opening again adds nothing.
    Explorer->ExpandNode(films);
    EXPECT_EQ(films->Children.size(), 3u);

    // Each group lists only its own films: its key was bound for "${key}".
    Explorer->ExpandNode(groupA);
    // The film has number 3, shown with four digits. The static node has sortorder "9" and so
    // stands after the film, whose items element gives no sort order.
    EXPECT_EQ(Captions(groupA), (QStringList{QStringLiteral("(0003) Streit"), QStringLiteral("Filme der Gruppe")}));
    EXPECT_EQ(Child(groupA, 0)->Data.Key, FilmInA->Ukey());
    // ExpandNode opens the row in the view as well as making the children.
    EXPECT_TRUE(Explorer->VTree->isExpanded(Explorer->Model->IndexOf(groupA)));
}

TEST_F(ExplorerTreeTest, AStaticNodeBelowARecordTakesTheRecordsKey)
{
    Explorer->RebuildExplorerTree();
    Explorer->ExpandNode(Root(0));
    ZExplorerNode *groupB = ChildByCaption(Root(0), QStringLiteral("Bäume"));
    ASSERT_NE(groupB, nullptr);
    Explorer->ExpandNode(groupB);
    ZExplorerNode *ofGroup = ChildByCaption(groupB, QStringLiteral("Filme der Gruppe"));
    ASSERT_NE(ofGroup, nullptr);
    // The static node has no record of its own, so it passes on the key of the group above it.
    // Without that key its own query would bind "-" and list "Lose" instead of "Eiche".
    EXPECT_EQ(ofGroup->Data.Key, GroupB->Ukey());
    EXPECT_EQ(ofGroup->Data.NodeKind, niFilms);
    // The empty type code tells the static node from the record's node, which has the same key.
    EXPECT_TRUE(ofGroup->Data.TypeCode.isEmpty());

    Explorer->ExpandNode(ofGroup);
    EXPECT_EQ(Captions(ofGroup), QStringList{QStringLiteral("(0002) Eiche")});
}

TEST_F(ExplorerTreeTest, SelectRowsKeepTheKeyMarkAndNameObjectTypes)
{
    Rows->Add("filmgroups", QStringLiteral("${key}"));
    // The second select returns an empty caption for these rows, so the node's caption is derived
    // from the object type in the first column: a known code gives its name, any other gives
    // "Unknown".
    Rows->Add("userdata", QStringLiteral("Feld"), [](ZDataRecord &r) { ZCatalogueRows::Text(r, "objekt", QStringLiteral("0100")); });
    Rows->Add("userdata", QStringLiteral("Feld 2"), [](ZDataRecord &r) { ZCatalogueRows::Text(r, "objekt", QStringLiteral("ZZZZ")); });
    Explorer->RebuildExplorerTree();
    ZExplorerNode *various = Root(1);
    Explorer->ExpandNode(various);

    // Only the group captioned "${key}" matches: the mark was not replaced in the select.
    ZExplorerNode *marked = ChildByCaption(various, QStringLiteral("${key}"));
    ASSERT_NE(marked, nullptr);
    // The items element has no id, so there is no kind to give the node.
    EXPECT_EQ(marked->Data.NodeKind, niNone);
    EXPECT_EQ(marked->Data.ImageIndex, 5);
    EXPECT_TRUE(marked->Data.TypeCode.isEmpty());
    EXPECT_EQ(marked->Data.Key.size(), 32);
    EXPECT_TRUE(marked->HasChildren);

    // Sorted: the "A" row before the static nodes; the unsorted "B" rows after them.
    EXPECT_EQ(Child(various, 0), marked);
    // "Leer" is defined after "Zeta" but comes first, because the sort of the "A" select takes in
    // the static nodes already made. The "B" rows are added after that sort and stay at the end.
    EXPECT_EQ(Child(various, 1)->Data.Caption, QStringLiteral("Leer"));
    // The name text of the film type (its language text 201).
    ZExplorerNode *picture = ChildByCaption(various, GetLangText(201));
    ASSERT_NE(picture, nullptr) << Captions(various).join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(picture->Data.Key, QStringLiteral("0100"));
    ZExplorerNode *unknown = ChildByCaption(various, QStringLiteral("Unknown"));
    ASSERT_NE(unknown, nullptr);
    // Only the caption falls back; the key keeps the code as it was read.
    EXPECT_EQ(unknown->Data.Key, QStringLiteral("ZZZZ"));
}

TEST_F(ExplorerTreeTest, AnUnknownTableIsReportedAndTheOtherChildrenStillCome)
{
    Explorer->RebuildExplorerTree();
    ZExplorerNode *various = Root(1);
    Explorer->ExpandNode(various);

    // An ASSERT, because the next lines index the first message.
    ASSERT_EQ(Boxes.Messages().size(), 1);
    EXPECT_EQ(Boxes.Messages()[0].Kind, ZMessageKind::Error);
    EXPECT_EQ(Boxes.Messages()[0].Text,
              QStringLiteral("Specified table in <items table=\"nosuchtable\" /> in line 20 not found!"));
    // The unknown table adds no kind, and the two selects have no id that could add one.
    EXPECT_TRUE(various->Data.ItemKinds.isEmpty());
    // The "sort" of the select items that follow sorted the static nodes made before them too.
    EXPECT_EQ(Captions(various), (QStringList{QStringLiteral("Leer"), QStringLiteral("Zeta")}));
}

TEST_F(ExplorerTreeTest, ExpandingANodeWithoutChildrenRemovesItsButton)
{
    Explorer->RebuildExplorerTree();
    // This also raises the message about the unknown table, which Boxes records; it plays no part
    // in this test.
    Explorer->ExpandNode(Root(1));
    ZExplorerNode *empty = ChildByCaption(Root(1), QStringLiteral("Leer"));
    ASSERT_NE(empty, nullptr);
    const QModelIndex index = Explorer->Model->IndexOf(empty);
    // "Leer" has nothing below it in the definition, but that only comes out when its children are
    // fetched.
    EXPECT_TRUE(Explorer->Model->hasChildren(index));
    EXPECT_TRUE(Explorer->Model->canFetchMore(index));

    // The view asks the model, as a click on the button does.
    Explorer->Model->fetchMore(index);
    // The fetch found nothing, so the claim of children is withdrawn, and canFetchMore keeps the
    // view from asking again.
    EXPECT_FALSE(Explorer->Model->hasChildren(index));
    EXPECT_FALSE(Explorer->Model->canFetchMore(index));
}

TEST_F(ExplorerTreeTest, RecursiveItemsListTheirOwnTableBelowEachRecord)
{
    using R = ZCatalogueRows;
    // The groups form "Reisen" with "Italien" and "Alpen" below it, and "Toskana" below "Italien".
    // "Alpen" is added last so that its first place among the children shows the sort.
    ZDataRecord &top = Rows->Add("themengruppen", QStringLiteral("Reisen"));
    ZDataRecord &sub = Rows->Add("themengruppen", QStringLiteral("Italien"), [&](ZDataRecord &r) { R::Ref(r, "themengruppe", top); });
    Rows->Add("themengruppen", QStringLiteral("Toskana"), [&](ZDataRecord &r) { R::Ref(r, "themengruppe", sub); });
    Rows->Add("themengruppen", QStringLiteral("Alpen"), [&](ZDataRecord &r) { R::Ref(r, "themengruppe", top); });

    Explorer->RebuildExplorerTree();
    ZExplorerNode *topics = Root(2);
    Explorer->ExpandNode(topics);
    // At the root "${key}" stands for "-": the groups without parent.
    EXPECT_EQ(Captions(topics), QStringList{QStringLiteral("Reisen")});
    ZExplorerNode *travel = Child(topics, 0);
    EXPECT_TRUE(travel->HasChildren);
    // The flag belongs to a node that repeats the items element it came from. "Themen" holds that
    // element in the definition and does not repeat it, while "Reisen" does once it is opened.
    EXPECT_FALSE(topics->Data.RecursiveItems);

    Explorer->ExpandNode(travel);
    EXPECT_TRUE(travel->Data.RecursiveItems);
    EXPECT_EQ(travel->Data.ItemKinds, QList<ZNodeId>{niTopicGroup});
    // The same query runs again with the key of "Reisen" bound, so only its direct children
    // appear; "Toskana" waits until "Italien" is opened.
    EXPECT_EQ(Captions(travel), (QStringList{QStringLiteral("Alpen"), QStringLiteral("Italien")}));
    ZExplorerNode *italy = Child(travel, 1);
    Explorer->ExpandNode(italy);
    EXPECT_EQ(Captions(italy), QStringList{QStringLiteral("Toskana")});
}

TEST_F(ExplorerTreeTest, NodeSearchesSeeOnlyMadeNodesEachSubtreeBeforeItsNode)
{
    Explorer->RebuildExplorerTree();
    EXPECT_TRUE(Explorer->FindNodesByKey(GroupA->Ukey()).isEmpty()) << "children of a node never opened";
    EXPECT_EQ(Explorer->FindNodeByKey(GroupA->Ukey()), nullptr);

    ZExplorerNode *films = Root(0);
    Explorer->ExpandNode(films);
    ZExplorerNode *groupA = Child(films, 0);
    Explorer->ExpandNode(groupA);
    ZExplorerNode *ofGroup = ChildByCaption(groupA, QStringLiteral("Filme der Gruppe"));
    ASSERT_NE(ofGroup, nullptr);

    // The static child carries the group's key and comes before the group itself.
    EXPECT_EQ(Explorer->FindNodesByKey(GroupA->Ukey()), (QList<ZExplorerNode *>{ofGroup, groupA}));
    // The single search returns the first node of the same order, so once the static child exists
    // it is found in place of the record's own node.
    EXPECT_EQ(Explorer->FindNodeByKey(GroupA->Ukey()), ofGroup);
    // Nodes that list films: the group, then the root (the static child was never opened).
    EXPECT_EQ(Explorer->FindNodesByNodeId(niFilm), (QList<ZExplorerNode *>{groupA, films}));
    EXPECT_TRUE(Explorer->FindNodesByNodeId(niVolume).isEmpty());
}

TEST_F(ExplorerTreeTest, OnlyImportableFilmsLeavesOutFilmsThatTakeNoPictures)
{
    Rows->Add("filme", QStringLiteral("Voll"), [](ZDataRecord &r) {
        ZCatalogueRows::Int(r, "nummer", 4);
        ZCatalogueRows::Bool(r, "noimport", true);
    });
    struct Case
    {
        const char *name;
        bool only;
        QStringList loose;
    };
    const Case cases[] = {
        {"all films", false, {QStringLiteral("(0001) Lose"), QStringLiteral("(0004) Voll")}},
        {"importable only", true, {QStringLiteral("(0001) Lose")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The flag must be set before the expansion, since that is when the films are read. The
        // rebuild matters as well, because an opened node is not filled a second time.
        Explorer->OnlyImportableFilms = c.only;
        Explorer->RebuildExplorerTree();
        Explorer->ExpandNode(Root(0));
        QStringList loose = Captions(Root(0));
        // The groups are the same in both cases; taking them out leaves just the loose films to
        // compare.
        loose.removeAll(QStringLiteral("Ärger"));
        loose.removeAll(QStringLiteral("Bäume"));
        EXPECT_EQ(loose, c.loose);
    }
}

TEST_F(ExplorerTreeTest, ANewRecordJoinsTheNodesThatListItsKindAndHeldNodesFollowTheSort)
{
    Explorer->RebuildExplorerTree();
    ZExplorerNode *films = Root(0);
    Explorer->ExpandNode(films);
    ZExplorerNode *loose = ChildByCaption(films, QStringLiteral("(0001) Lose"));
    ASSERT_NE(loose, nullptr);
    // A plain index would keep its old row once the sort moves the node, so holding one across
    // changes needs a persistent index.
    const QPersistentModelIndex held = Explorer->PersistentIndexOf(loose);

    // The entity asks the tree for the nodes listing films and adds itself where the
    // definition's condition holds for it.
    ZDataRecord &added = Rows->Add("filme", QStringLiteral("Neu"), [](ZDataRecord &r) { ZCatalogueRows::Int(r, "nummer", 0); });
    auto *film = dynamic_cast<ZFilm *>(&added);
    ASSERT_NE(film, nullptr);
    film->RefreshExplorerNodes();

    EXPECT_EQ(Captions(films), (QStringList{QStringLiteral("Ärger"), QStringLiteral("Bäume"), QStringLiteral("(0000) Neu"),
                                            QStringLiteral("(0001) Lose")}));
    EXPECT_EQ(Explorer->NodeOf(held), loose) << "a held node follows its row through the sort";
    // The two groups hold rows 0 and 1 and the new film takes row 2, which moves "Lose" from 2 to
    // 3.
    EXPECT_EQ(held.row(), 3);
    // The film joins the root alone, as no group has been opened.
    EXPECT_EQ(Explorer->FindNodesByKey(added.Ukey()).size(), 1);
}

TEST_F(ExplorerTreeTest, ClearTreeEmptiesTheTreeAndForgetsHeldNodes)
{
    Explorer->RebuildExplorerTree();
    Explorer->ExpandNode(Root(0));
    // Held across the clearing to show that the index turns invalid and does not go on pointing at
    // a node that is gone.
    Explorer->CurrentPictureNode = Explorer->PersistentIndexOf(Child(Root(0), 0));
    Explorer->ClearTree();
    EXPECT_EQ(Explorer->Model->RootCount(), 0);
    EXPECT_FALSE(Explorer->CurrentPictureNode.isValid());
    EXPECT_EQ(Explorer->FindNodeByKey(GroupA->Ukey()), nullptr);
}

// Definitions that give no tree.
class ExplorerEmptyTreeTest : public ExplorerTest
{
};

TEST_F(ExplorerEmptyTreeTest, MissingOrOnlyHiddenNodesGiveAnEmptyTree)
{
    ASSERT_TRUE(OpenFirebird());
    struct Case
    {
        const char *name;
        QByteArray xml;
        QStringList messages;
    };
    // A missing explorer element is reported, while a definition whose nodes are all hidden is a
    // valid empty tree and gives no message. The value "2" hides a node just as "true" does,
    // whereas "0" leaves it visible.
    const Case cases[] = {
        {"no explorer element", "<orvena><appmenu/></orvena>", {QStringLiteral("Explorer node not found!")}},
        {"only hidden nodes",
         "<orvena><explorer><node caption=\"a\" hidden=\"true\"/><node caption=\"b\" hidden=\"2\"/></explorer></orvena>",
         {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A prompter for each case, so that the messages of one case do not count in the next.
        ZScriptedPrompter boxes;
        // The explorer gets only the handle of this document, so the definition must be alive
        // while the rebuild reads it.
        const ZDefinition definition(c.xml);
        TDlgExplorer &explorer = MakeExplorer(definition);
        // The browser belongs to the fixture and is shared by the cases, so its count starts again
        // here.
        Browser.Clears = 0;
        explorer.RebuildExplorerTree();
        EXPECT_EQ(explorer.Model->RootCount(), 0);
        // The browser is emptied even when no tree results; otherwise it would go on showing
        // pictures of the former tree.
        EXPECT_EQ(Browser.Clears, 1);
        EXPECT_EQ(Browser.PictureCount(), 0);
        // The mark for a running rebuild must also be taken back when the rebuild ends early, as
        // it does without an explorer element.
        EXPECT_FALSE(explorer.Rebuilding());
        QStringList messages;
        for (const auto &message : boxes.Messages())
            messages.append(message.Text);
        EXPECT_EQ(messages, c.messages);
    }
}

TEST_F(ExplorerEmptyTreeTest, NothingIsBuiltWithoutDatabaseOrWhileSuppressed)
{
    const ZDefinition definition("<orvena><explorer><node caption=\"a\"/></explorer></orvena>");
    TDlgExplorer &explorer = MakeExplorer(definition);
    // This fixture opens no catalogue in SetUp, so the global DataBase is still null.
    explorer.RebuildExplorerTree();
    EXPECT_EQ(explorer.Model->RootCount(), 0) << "no database";

    // The same explorer is kept: the rebuild looks at the global DataBase on each call, so a
    // catalogue opened later is enough.
    ASSERT_TRUE(OpenFirebird());
    explorer.RebuildSuppressed = true;
    explorer.RebuildExplorerTree();
    EXPECT_EQ(explorer.Model->RootCount(), 0) << "suppressed";
    explorer.RebuildSuppressed = false;
    // The same definition now gives its node, which shows that the two empty results came from the
    // conditions and not from the definition.
    explorer.RebuildExplorerTree();
    EXPECT_EQ(explorer.Model->RootCount(), 1);
}

// BindNodeKey works on the text and the key alone, so no catalogue or explorer is needed.
TEST(ExplorerBindNodeKey, KeysBecomeBoundValuesWhereverTheyCan)
{
    const QString key = QStringLiteral("0123456789ABCDEF0123456789ABCDEF");
    struct Case
    {
        const char *name;
        QString text;
        QString key;
        QString statement;
        QVariantList values;
    };
    // A mark that stands alone, bare or as a whole quoted text, becomes "?" and adds the key to
    // the values, once for each mark and in their order. Inside a longer text no placeholder is
    // possible, so the key is written in, without characters that could end the text: "a' or 1=1
    // --" becomes "aor11--", losing the quote, the spaces and the equals sign. A doubled quote
    // does not end a text, so in "'it''s ${key}'" the mark still counts as inside.
    const Case cases[] = {
        {"quoted whole", QStringLiteral("film = '${key}'"), key, QStringLiteral("film = ?"), {key}},
        {"bare", QStringLiteral("film = ${key}"), key, QStringLiteral("film = ?"), {key}},
        {"twice", QStringLiteral("a = '${key}' or b = '${key}'"), key, QStringLiteral("a = ? or b = ?"), {key, key}},
        {"empty key is -", QStringLiteral("filmgroup = '${key}'"), QString(), QStringLiteral("filmgroup = ?"),
         {QStringLiteral("-")}},
        {"inside a longer text", QStringLiteral("caption like '%${key}%'"), key,
         QStringLiteral("caption like '%") + key + QStringLiteral("%'"), {}},
        {"quote in key cannot end the text", QStringLiteral("caption like '%${key}'"), QStringLiteral("a' or 1=1 --"),
         QStringLiteral("caption like '%aor11--'"), {}},
        {"doubled quote stays in the text", QStringLiteral("caption = 'it''s ${key}' and f = '${key}'"), key,
         QStringLiteral("caption = 'it''s ") + key + QStringLiteral("' and f = ?"), {key}},
        {"no mark", QStringLiteral("hidden = '0'"), key, QStringLiteral("hidden = '0'"), {}},
        {"empty text", QString(), key, QString(), {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const ZStatement statement = BindNodeKey(c.text, c.key);
        EXPECT_EQ(statement.Text, c.statement);
        EXPECT_EQ(statement.Values, c.values);
    }
}

} // namespace
