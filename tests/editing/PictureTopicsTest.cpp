// The topics of pictures: the assigned topics of several pictures listed once each, the topic
// tree read group by group, adding and removing for all pictures, and the edit right; on a real
// catalogue with the shipped texts.
#include "FilmPicturesTestSupport.h"

#include "DialogTestSupport.h"
#include "FormTexts.h"
#include "ImageList.h"
#include "OrvenaListView.h"
#include "PrgConfig.h"
#include "pictures/ThemenPflegen.h"
#include "entities/BildLinks.h"
#include "entities/Stammdaten.h"

#include <QAction>
#include <QIcon>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

using columndata::tBildthemen;

namespace picturetopicstest {

// Drives the topic dialog over pictures in a real catalogue and compares what it shows with what
// it stores. The helpers create groups, topics and assignments as rows, Run hands the dialog for a
// set of picture keys to a callback, and TopicsOf and TopicCount read the outcome back from the
// link rows and from the count in the picture row. Rows the dialog is to show have to exist before
// Run, since its tree does not follow later inserts until it is refreshed. Checks inside the
// callback look at the dialog's models, checks after Run at the tables.
class PictureTopics : public FilmPicturesTest
{
protected:
    // Returns the new row's key, which serves as the parent of a further group or as the group of
    // a topic. The default "-" is the stored form of no reference, so such a group stands at the
    // root of the tree.
    QString AddGroup(const QString &caption, const QString &parent = QStringLiteral("-"))
    {
        return AddCaptionedRow(*FDb, tThemengruppen, caption, [&](ZDataRecord &r) {
            r.FieldByID(ZThemenGruppe::FieldThemenGruppe)->SetAsString(parent);
        });
    }
    // A topic left at "-" belongs to no group: it stands at the root of the tree and is listed by
    // its bare caption, without a path.
    QString AddTopic(const QString &caption, const QString &group = QStringLiteral("-"))
    {
        return AddCaptionedRow(*FDb, tThemen, caption, [&](ZDataRecord &r) {
            r.FieldByID(ZThema::FieldThemenGruppe)->SetAsString(group);
        });
    }
    // Goes through the picture's own AddTopic instead of inserting a link row, so the topic count
    // in the picture row is kept as well. The declined cases depend on this, because there
    // ExpectTopics compares a count the dialog never touched.
    void Assign(const QString &picture, const QString &topic)
    {
        std::unique_ptr<ZDataRecord> record = FDb->GetTable(tThemen)->FindByUkey(topic);
        // In a helper a failed ASSERT leaves only the helper. The test records the failure and
        // runs on.
        ASSERT_TRUE(LoadPicture(picture)->AddTopic(*record));
    }

    // The captions of the picture's topics, sorted, one per link row.
    QStringList TopicsOf(const QString &picture)
    {
        // Nothing is merged here: a topic linked twice to the same picture would give its caption
        // twice and fail the comparison with the expected list.
        QStringList captions;
        const std::unique_ptr<ZResultSet> rows =
            FDb->GetTable(tBildthemen)->SelectWhere(QStringLiteral("bild = ?"), true, {picture});
        while (rows->Next())
            captions.append(Column(tThemen, rows->Current()->FieldByID(ZBildThema::FieldThema)->AsString(),
                                   QStringLiteral("caption")));
        // Makes the result independent of the order the rows come in. The expected lists have to
        // be written in the same plain string order, such as Bäume, Meer, Zoo.
        captions.sort();
        return captions;
    }
    // Reads the number kept in the picture row, not the link rows, so a test can tell when the two
    // disagree. Text that is no number reads as 0.
    int TopicCount(const QString &picture) { return Column(columndata::tBilder, picture, QStringLiteral("themen")).toInt(); }

    // The tree node reached through the captions, opening each group on the way.
    static QModelIndex OpenPath(TDlgThemenPflegen &dialog, const QStringList &path)
    {
        QAbstractItemModel *model = dialog.ThemenTree->model();
        // An invalid index stands for the root, so the first caption is looked up among the top
        // rows without expanding anything.
        QModelIndex node;
        for (const QString &caption : path) {
            // A group has no rows until it is expanded, so each node is opened just before its
            // children are searched. For Welt, Bäume the first pass finds Welt and the second
            // expands it and finds Bäume. The last node of the path stays as it was.
            if (node.isValid())
                dialog.ThemenTree->expand(node);
            const int row = RowTexts(*model, node).indexOf(caption);
            // A caption that is not there gives the same invalid index as an empty path. Callers
            // tell the two apart by looking at the path.
            if (row < 0)
                return QModelIndex();
            node = model->index(row, 0, node);
        }
        return node;
    }

    void Run(const QStringList &pictures, const std::function<void(TDlgThemenPflegen &)> &act)
    {
        RunPictureDialog(ExecutePictureTopics, pictures, act);
    }

    // The topics of two pictures, each a link row, and their rewritten counts.
    void ExpectTopics(const QStringList &pictures, const QStringList &first, const QStringList &second)
    {
        // Needs at least two picture keys and sorted caption lists. The counts are compared with
        // the list sizes, so links and counts must both be right.
        EXPECT_EQ(TopicsOf(pictures[0]), first);
        EXPECT_EQ(TopicsOf(pictures[1]), second);
        EXPECT_EQ(TopicCount(pictures[0]), first.size());
        EXPECT_EQ(TopicCount(pictures[1]), second.size());
    }
};

TEST_F(PictureTopics, TheAssignedTopicsOfAllPicturesAreListedOnceWithTheirGroupPath)
{
    const QString world = AddGroup(QStringLiteral("Welt"));
    const QString nature = AddGroup(QStringLiteral("Natur"), world);
    const QString trees = AddTopic(QStringLiteral("Bäume"), nature);
    const QString sea = AddTopic(QStringLiteral("Meer"));
    // Assigned to no picture, so it must be missing from the list although it exists in the
    // catalogue.
    AddTopic(QStringLiteral("Nie vergeben"));
    // A gets one topic, B two and C none. The three links name only two different topics, which is
    // what the list has to show.
    const QStringList pictures = AddPictures({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")});
    Assign(pictures[0], trees);
    Assign(pictures[1], trees);
    Assign(pictures[1], sea);

    Run(pictures, [&](TDlgThemenPflegen &dialog) {
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Themen (3 Bilder)"));
        // A topic inside groups is shown with its path from the root, each step led by " / ", a
        // root topic by its caption alone. The leading space sorts before letters, which puts the
        // path first.
        EXPECT_EQ(RowTexts(*dialog.ThemenList->model()),
                  (QStringList{QStringLiteral(" / Welt / Natur / Bäume"), QStringLiteral("Meer")}));
        EXPECT_TRUE(AllCheckable(*dialog.ThemenList->model()));
        EXPECT_TRUE(dialog.Action_Add->isEnabled());
        EXPECT_TRUE(dialog.Action_Remove->isEnabled());
        SaveScreenshot(dialog, QStringLiteral("DlgThemenPflegen.png"));
    });
    // Only the pictures given count.
    Run({pictures[2]}, [](TDlgThemenPflegen &dialog) { EXPECT_EQ(dialog.ThemenList->model()->rowCount(), 0); });
}

TEST_F(PictureTopics, TheTreeReadsEachGroupWhenItIsOpened)
{
    // The captions mix letter case on purpose: ordered by character code, Zoo would come before
    // natur.
    const QString world = AddGroup(QStringLiteral("Welt"));
    const QString nature = AddGroup(QStringLiteral("natur"), world);
    AddGroup(QStringLiteral("Leer"));
    AddTopic(QStringLiteral("Zoo"), world);
    AddTopic(QStringLiteral("Bäume"), nature);
    AddTopic(QStringLiteral("Meer"));
    const QStringList pictures = AddPictures({QStringLiteral("A")});
    // The program's pictures, so that the nodes show theirs.
    ZImageList images;
    images.LoadFromFolder(QStringLiteral(ORVENA_SOURCE_DIR "/resources/icons"));
    ASSERT_FALSE(images.Icon(164).isNull());
    // The program keeps a plain pointer to this local list, so it must be taken back before the
    // list goes out of scope.
    SetProgramImageList(&images);
    // Copies of one QIcon share their cache key, so equal keys show that the node carries the very
    // icon from the list.
    auto imageOf = [](const QModelIndex &node) { return node.data(Qt::DecorationRole).value<QIcon>().cacheKey(); };

    Run(pictures, [&](TDlgThemenPflegen &dialog) {
        QAbstractItemModel *tree = dialog.ThemenTree->model();
        // Row 0 is the group Leer and row 1 the topic Meer, so the first two rows cover both kinds
        // of node.
        EXPECT_EQ(imageOf(tree->index(0, 0)), images.Icon(164).cacheKey()) << "group";
        EXPECT_EQ(imageOf(tree->index(1, 0)), images.Icon(165).cacheKey()) << "topic";
        // Groups and topics sort together, letter case aside.
        EXPECT_EQ(RowTexts(*tree), (QStringList{QStringLiteral("Leer"), QStringLiteral("Meer"), QStringLiteral("Welt")}));
        const QModelIndex worldNode = tree->index(2, 0);
        EXPECT_TRUE(tree->hasChildren(worldNode));
        // A closed group claims children while it has no rows yet. That claim gives it an expand
        // button before anything has been read.
        EXPECT_EQ(tree->rowCount(worldNode), 0) << "read before it was opened";
        EXPECT_FALSE(tree->hasChildren(tree->index(1, 0))) << "a topic has no children";

        dialog.ThemenTree->expand(worldNode);
        EXPECT_EQ(RowTexts(*tree, worldNode), (QStringList{QStringLiteral("natur"), QStringLiteral("Zoo")}));
        EXPECT_TRUE(OpenPath(dialog, {QStringLiteral("Welt"), QStringLiteral("natur"), QStringLiteral("Bäume")}).isValid());

        // An empty group loses its expand button once opened.
        const QModelIndex empty = OpenPath(dialog, {QStringLiteral("Leer")});
        // OpenPath leaves the last node closed, so the group has to be expanded here. Only this
        // reading finds out that there is nothing in it.
        dialog.ThemenTree->expand(empty);
        EXPECT_FALSE(tree->hasChildren(empty));

        // A topic made elsewhere shows after Aktualisieren; the groups are closed and unread again.
        AddTopic(QStringLiteral("Berge"));
        // The new row is in the table, but the tree still holds the three nodes it read before.
        EXPECT_EQ(tree->rowCount(), 3);
        // Model indexes taken earlier are not used after this. Welt is fetched again by position
        // and has moved from row 2 to row 3, because Berge now sorts to the top.
        dialog.Action_UpdateTree->trigger();
        EXPECT_EQ(RowTexts(*tree), (QStringList{QStringLiteral("Berge"), QStringLiteral("Leer"), QStringLiteral("Meer"),
                                                QStringLiteral("Welt")}));
        EXPECT_EQ(tree->rowCount(tree->index(3, 0)), 0);
        EXPECT_TRUE(tree->hasChildren(tree->index(3, 0)));
        dialog.ThemenTree->expand(tree->index(3, 0));
        SaveScreenshot(dialog, QStringLiteral("DlgThemenPflegen_tree.png"));
    });
    // Must come before the local image list is destroyed at the end of the test, or the program
    // would keep a dangling pointer.
    SetProgramImageList(nullptr);
}

TEST_F(PictureTopics, AddingGivesTheFocusedTopicToEveryPictureThatLacksIt)
{
    const QString world = AddGroup(QStringLiteral("Welt"));
    const QString trees = AddTopic(QStringLiteral("Bäume"), world);
    AddTopic(QStringLiteral("Meer"));
    struct Case
    {
        const char *Name;
        QStringList Path;        // the focused tree node
        bool DoubleClick;        // else Hinzufügen
        // One answer for each question the case is meant to raise; an empty list stands for no
        // question.
        QList<ZModalResult> Answers; // to the confirmation
        QStringList FirstTopics; // of the picture that had Bäume
        QStringList SecondTopics;
    };
    // Picture A starts with Bäume and B with nothing. Confirming Bäume therefore adds a link only
    // to B, and A must still have one. Confirming Meer gives it to both, so A ends with two topics
    // and B with one.
    const Case cases[] = {
        {"a topic, confirmed", {QStringLiteral("Welt"), QStringLiteral("Bäume")}, false, {mrYes},
         {QStringLiteral("Bäume")}, {QStringLiteral("Bäume")}},
        {"a root topic by double click", {QStringLiteral("Meer")}, true, {mrYes},
         {QStringLiteral("Bäume"), QStringLiteral("Meer")}, {QStringLiteral("Meer")}},
        {"declined", {QStringLiteral("Meer")}, false, {mrNo}, {QStringLiteral("Bäume")}, {}},
        // No question for a group node or none.
        {"a group", {QStringLiteral("Welt")}, false, {}, {QStringLiteral("Bäume")}, {}},
        {"a group by double click", {QStringLiteral("Welt")}, true, {}, {QStringLiteral("Bäume")}, {}},
        {"nothing focused", {}, false, {}, {QStringLiteral("Bäume")}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        // Every case gets pictures of its own, so links and counts from an earlier case cannot
        // leak in. The topics are shared by all cases.
        const QStringList pictures = AddPictures({QStringLiteral("A"), QStringLiteral("B")});
        Assign(pictures[0], trees);
        ZScriptedPrompter prompter(c.Answers);
        Run(pictures, [&](TDlgThemenPflegen &dialog) {
            const QModelIndex node = OpenPath(dialog, c.Path);
            // An empty path is meant to give no node, while any other path must be found. A failed
            // ASSERT leaves only this callback.
            ASSERT_EQ(node.isValid(), !c.Path.isEmpty());
            // An invalid index clears the current node, which is how the case without focus is set
            // up.
            dialog.ThemenTree->setCurrentIndex(node);
            if (c.DoubleClick) {
                // The first click of the pair focuses the node, the second assigns it.
                const QPoint at = dialog.ThemenTree->visualRect(node).center();
                // visualRect gives viewport coordinates, so the clicks have to go to the viewport
                // and not to the tree widget.
                QTest::mouseClick(dialog.ThemenTree->viewport(), Qt::LeftButton, {}, at);
                QTest::mouseDClick(dialog.ThemenTree->viewport(), Qt::LeftButton, {}, at);
            } else {
                dialog.Action_Add->trigger();
            }
            // The dialog lists the union of both pictures' topics. For Meer by double click the
            // lists Bäume, Meer and Meer become " / Welt / Bäume" and Meer. Sorting comes last,
            // because the path changes where an entry belongs.
            QStringList listed = c.FirstTopics + c.SecondTopics;
            listed.removeDuplicates();
            listed.replaceInStrings(QStringLiteral("Bäume"), QStringLiteral(" / Welt / Bäume"));
            listed.sort();
            EXPECT_EQ(RowTexts(*dialog.ThemenList->model()), listed);
        });
        ExpectTopics(pictures, c.FirstTopics, c.SecondTopics);
    }
}

TEST_F(PictureTopics, RemovingTakesTheTickedTopicsFromEveryPicture)
{
    // All three topics stand at the root, so the listed text equals the caption and can be used
    // both for ticking and for the expected list.
    const QString trees = AddTopic(QStringLiteral("Bäume"));
    const QString sea = AddTopic(QStringLiteral("Meer"));
    const QString zoo = AddTopic(QStringLiteral("Zoo"));
    struct Case
    {
        const char *Name;
        QStringList Ticked;
        QList<ZModalResult> Answers;
        QStringList FirstTopics; // after the removal
        QStringList SecondTopics;
    };
    // A starts with Bäume and Meer, B with Bäume and Zoo. In the second case Meer belongs only to
    // A and Zoo only to B: each goes from the picture that has it, and both keep Bäume.
    const Case cases[] = {
        {"a shared topic", {QStringLiteral("Bäume")}, {mrYes}, {QStringLiteral("Meer")}, {QStringLiteral("Zoo")}},
        {"two topics", {QStringLiteral("Meer"), QStringLiteral("Zoo")}, {mrYes}, {QStringLiteral("Bäume")},
         {QStringLiteral("Bäume")}},
        {"declined", {QStringLiteral("Meer")}, {mrNo}, {QStringLiteral("Bäume"), QStringLiteral("Meer")},
         {QStringLiteral("Bäume"), QStringLiteral("Zoo")}},
        {"nothing ticked: no question", {}, {}, {QStringLiteral("Bäume"), QStringLiteral("Meer")},
         {QStringLiteral("Bäume"), QStringLiteral("Zoo")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        const QStringList pictures = AddPictures({QStringLiteral("A"), QStringLiteral("B")});
        Assign(pictures[0], trees);
        Assign(pictures[0], sea);
        Assign(pictures[1], trees);
        Assign(pictures[1], zoo);
        ZScriptedPrompter prompter(c.Answers);
        Run(pictures, [&](TDlgThemenPflegen &dialog) {
            Tick(*dialog.ThemenList->model(), c.Ticked);
            dialog.Action_Remove->trigger();
            // A topic leaves the list only when no picture has it any more, so the expected list
            // is again the union of what both keep.
            QStringList listed = c.FirstTopics + c.SecondTopics;
            listed.removeDuplicates();
            listed.sort();
            EXPECT_EQ(RowTexts(*dialog.ThemenList->model()), listed);
        });
        ExpectTopics(pictures, c.FirstTopics, c.SecondTopics);
    }
}

TEST_F(PictureTopics, WithoutTheEditRightNothingCanBeAddedOrRemoved)
{
    const QString trees = AddTopic(QStringLiteral("Bäume"));
    const QStringList pictures = AddPictures({QStringLiteral("A")});
    Assign(pictures[0], trees);
    // The flags stand for view, create and edit in that order, so the dialog may open but not
    // change anything.
    GrantOnly(QStringLiteral("1000"), true, false, false);
    ZScriptedPrompter prompter;
    Run(pictures, [&](TDlgThemenPflegen &dialog) {
        EXPECT_FALSE(dialog.Action_Add->isEnabled());
        EXPECT_FALSE(dialog.Action_Remove->isEnabled());
        // The list was filled before the right was applied: its boxes are there, without use.
        EXPECT_TRUE(AllCheckable(*dialog.ThemenList->model()));
        Tick(*dialog.ThemenList->model(), {QStringLiteral("Bäume")});
        // Triggering a disabled action does nothing. The ticked box must therefore have no effect,
        // and the link checked at the end must survive.
        dialog.Action_Remove->trigger();
        dialog.ThemenTree->setCurrentIndex(dialog.ThemenTree->model()->index(0, 0));
        dialog.Action_Add->trigger();
        // A double click reaches the tree directly and not through the disabled action, so this
        // way of adding needs its own check.
        const QPoint at = dialog.ThemenTree->visualRect(dialog.ThemenTree->currentIndex()).center();
        QTest::mouseClick(dialog.ThemenTree->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(dialog.ThemenTree->viewport(), Qt::LeftButton, {}, at);
    });
    EXPECT_TRUE(prompter.Messages().isEmpty());
    EXPECT_EQ(TopicsOf(pictures[0]), QStringList{QStringLiteral("Bäume")});
}

TEST_F(PictureTopics, TheWindowOpensWhereAndAsLargeAsItWasClosed)
{
    QTemporaryDir settings;
    ASSERT_TRUE(settings.isValid());
    // Set before the first Run, because the position is written when that dialog closes and read
    // when the next one opens. The temporary folder keeps the test away from real settings.
    Config = new TPrgConfig(settings.filePath(QStringLiteral("registry")));
    const QStringList pictures = AddPictures({QStringLiteral("A")});
    const QRect placed(120, 90, 480, 610);
    Run(pictures, [&](TDlgThemenPflegen &dialog) {
        dialog.setGeometry(placed);
        dialog.Action_Schliessen->trigger();
    });
    // This is a second dialog object, so the geometry can only have come through the settings.
    Run(pictures, [&](TDlgThemenPflegen &dialog) { EXPECT_EQ(dialog.geometry(), placed); });
    // Config is a plain pointer that this test fills. Resetting it after the delete keeps later
    // code from using the destroyed object.
    delete Config;
    Config = nullptr;
}

TEST_F(PictureTopics, TheFormShowsTheShippedTexts)
{
    const std::unique_ptr<TDlgThemenPflegen> shown = ExpectFormTextsOf<TDlgThemenPflegen>();
    // The column headers are read through the models and compared with literal captions here, in
    // addition to what the helper checks.
    EXPECT_EQ(shown->ThemenList->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Zugewiesene Themen"));
    EXPECT_EQ(shown->ThemenTree->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Themen zur Auswahl"));
}

} // namespace picturetopicstest
