// Dropping onto the explorer tree, with constructed drag data: which source each node takes,
// the new parents of dragged records, files imported after the timer, and pictures assigned to
// the record they were dropped on.
#include "ExplorerTestSupport.h"

#include "browser/Browser.h"
#include "database/DataBase.h"
#include "entities/Galerie.h"

#include <QMimeData>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <QUrl>

namespace {

using R = ZCatalogueRows;

// The explorer element has no children, so the definition adds no entries of its own and the tests
// build the nodes they need by hand.
const QByteArray kEmptyDefinition = R"(<?xml version="1.0" encoding="UTF-8"?>
<orvena><explorer/></orvena>
)";

// One call of the import handler with its arguments as they came. A drop on a film leaves Volume
// empty and a drop on a volume leaves Film empty, so the tests can tell the two targets apart.
struct ZImportCall
{
    QString Film;
    QString Volume;
    QStringList Files;
};

// The tests call the tree's drag handlers directly, without mouse events. VTreeDragOver answers
// whether a drop would be taken and VTreeDragDrop carries it out. Results are read back from the
// database, from the node's data or from the calls noted in Imports.
class ExplorerDropTest : public ExplorerTest
{
protected:
    void SetUp() override
    {
        ExplorerTest::SetUp();
        // A fatal failure here ends SetUp, and GoogleTest then skips the test body but still runs
        // TearDown.
        ASSERT_TRUE(OpenFirebird());
        GrantAllRights();
        MakeExplorer(Definition);
        // The handler only notes what it is given, so no pictures are imported. It captures the
        // fixture, because the calls have to outlive the drop: they come later, from the import
        // timer.
        Explorer->SetImportHandler([this](const QString &film, const QString &volume, const QStringList &files) {
            Imports.append({film, volume, files});
        });
    }

    void TearDown() override
    {
        SetAllRightsReader({});
        ExplorerTest::TearDown();
    }

    // Each call adds a further node, even for a record that already has one. The type code and key
    // may name a record that was never stored, which is how the tests play a deleted one.
    ZExplorerNode *Node(ZNodeId kind, const QString &typeCode = QString(), const QString &key = QString())
    {
        ZExplorerNode *node = Explorer->Model->AddNode(nullptr);
        node->Data.NodeKind = kind;
        node->Data.TypeCode = typeCode;
        node->Data.Key = key;
        return node;
    }
    // Takes the type code and key from the record, the same pair that Column uses to find the
    // stored row again.
    ZExplorerNode *Node(ZNodeId kind, const ZDataRecord &record)
    {
        return Node(kind, record.GetTypeCode(), record.Ukey());
    }

    // The drag handlers are not told which node is dragged. For a drag within the tree it is the
    // current one, so this has to run before VTreeDragOver or VTreeDragDrop.
    void Focus(ZExplorerNode *node)
    {
        Explorer->VTree->setCurrentIndex(Explorer->Model->IndexOf(node));
    }

    // The dragged node onto the target, as the tree does it.
    void DragNode(ZExplorerNode *dragged, ZExplorerNode *target)
    {
        // Focus comes first because the drop data carries only the key as UTF-8 text, neither the
        // kind nor the type code of the dragged node. VTreeDragOver is not asked here, so a drop
        // that it would refuse still reaches the drop code.
        Focus(dragged);
        QMimeData data;
        data.setData(QString::fromLatin1(ExplorerNodeMimeType), dragged->Data.Key.toUtf8());
        Explorer->VTreeDragDrop(ZDragSource::Tree, target, data);
    }

    QString Column(const ZDataRecord &record, const char *column)
    {
        // Looks the record up anew, since the object the test holds was filled before the drop and
        // need not show what was written since. A missing row fails the test without ending it,
        // because GoogleTest's fatal assertions cannot be used in a function that returns a value.
        // The empty string then stands in for the column.
        std::unique_ptr<ZDataRecord> stored = DataBase->TableByTypeCode(record.GetTypeCode())->FindByUkey(record.Ukey());
        EXPECT_NE(stored, nullptr);
        return stored ? stored->Fields().FieldByName(QString::fromLatin1(column))->AsString() : QString();
    }

    // A member, so that the definition handed to MakeExplorer is there through the whole test and
    // its TearDown.
    ZDefinition Definition{kEmptyDefinition};
    // In the order of the calls and not emptied between the steps of a test, so later steps count
    // on from earlier ones.
    QList<ZImportCall> Imports;
};

TEST_F(ExplorerDropTest, EachSourceIsAcceptedOnlyByTheNodesThatTakeIt)
{
    // For a drag within the tree, focused is the kind of the dragged node. For the other sources
    // it is merely the current node, which is niFilms throughout.
    struct Case
    {
        ZDragSource source;
        ZNodeId target;
        ZNodeId focused;
        bool acceptsPictures;
        const char *typeCode;
        bool expected;
    };
    // Counted from 0, rows 24 and 25 differ only in acceptsPictures: the same person node takes
    // pictures from the browser with the flag and refuses them without it. Row 5 shows that the
    // flag does not open a node to files from the folder tree, and row 26 that it does not help an
    // unknown source.
    const QList<Case> cases = {
        {ZDragSource::Outside, niFilm, niFilms, false, "0100", true},
        {ZDragSource::Outside, niVolume, niFilms, false, "2100", true},
        {ZDragSource::Outside, niFilms, niFilms, false, "", false},
        {ZDragSource::FileList, niFilm, niFilms, false, "0100", true},
        {ZDragSource::FolderTree, niVolume, niFilms, false, "2100", true},
        {ZDragSource::FolderTree, niPerson, niFilms, true, "0500", false},
        {ZDragSource::Tree, niFilms, niFilm, false, "", true},
        {ZDragSource::Tree, niFilmGroup, niFilm, false, "0023", true},
        {ZDragSource::Tree, niExportGroup, niExport, false, "0021", true},
        {ZDragSource::Tree, niSlideTrays, niSlideTray, false, "", true},
        {ZDragSource::Tree, niObjectKind, niObject, false, "0301", true},
        {ZDragSource::Tree, niPersonGroup, niPerson, false, "0501", true},
        {ZDragSource::Tree, niSpecies, niAnimal, false, "0201", true},
        {ZDragSource::Tree, niTopics, niTopicGroup, false, "", true},
        {ZDragSource::Tree, niTopics, niTopic, false, "", true},
        {ZDragSource::Tree, niTopicGroup, niTopicGroup, false, "1003", true},
        {ZDragSource::Tree, niTopicGroup, niTopic, false, "1003", true},
        {ZDragSource::Tree, niCountry, niGeoObject, false, "0800", true},
        {ZDragSource::Tree, niRegion, niGeoObject, false, "0801", true},
        {ZDragSource::Tree, niTown, niGeoObject, false, "0802", true},
        {ZDragSource::Tree, niGeoGroup, niGeoObject, false, "0041", true},
        {ZDragSource::Tree, niFilms, niPerson, false, "", false},
        {ZDragSource::Tree, niFilm, niFilm, false, "0100", false},
        {ZDragSource::Tree, niTopic, niTopicGroup, false, "1001", false},
        {ZDragSource::Browser, niPerson, niFilms, true, "0500", true},
        {ZDragSource::Browser, niPerson, niFilms, false, "0500", false},
        {ZDragSource::Other, niFilm, niFilms, true, "0100", false},
    };
    // One node serves as the focused one for all rows and only its kind is rewritten, while every
    // row gets a new target.
    ZExplorerNode *focused = Node(niNone);
    int row = 0;
    for (const Case &c : cases) {
        // Puts the row's index into the failure message, as the expectation itself does not show
        // which case it belongs to.
        SCOPED_TRACE(row++);
        // No record has the key K. Rows with such a target are accepted all the same, so here the
        // answer depends on kinds and flags and not on a stored row.
        ZExplorerNode *target = Node(c.target, QString::fromLatin1(c.typeCode), QStringLiteral("K"));
        target->Data.AcceptsPictures = c.acceptsPictures;
        focused->Data.NodeKind = c.focused;
        Focus(focused);
        EXPECT_EQ(Explorer->VTreeDragOver(c.source, target), c.expected);
    }
    // No drop without a target or a focused node, and files need an import to go to.
    EXPECT_FALSE(Explorer->VTreeDragOver(ZDragSource::Outside, nullptr));
    // An empty handler means there is nowhere to import to: the source and node kind that row 0
    // accepts are now refused.
    Explorer->SetImportHandler({});
    EXPECT_FALSE(Explorer->VTreeDragOver(ZDragSource::Outside, Node(niFilm, QStringLiteral("0100"))));
    // An invalid index leaves the tree without a current node, and so without a dragged one.
    Explorer->VTree->setCurrentIndex(QModelIndex());
    EXPECT_FALSE(Explorer->VTreeDragOver(ZDragSource::Tree, Node(niFilms)));
}

TEST_F(ExplorerDropTest, PictureDropsNeedTheEditRightOfWhatTheyChange)
{
    ZExplorerNode *focused = Node(niNone);
    Focus(focused);
    ZExplorerNode *gallery = Node(niGalleryObject, QStringLiteral("0045"), QStringLiteral("G"));
    ZExplorerNode *person = Node(niPerson, QStringLiteral("0500"), QStringLiteral("P"));
    ZExplorerNode *exportDef = Node(niExport, QStringLiteral("1005"), QStringLiteral("E"));
    // All three nodes would take pictures by their flag, so that only the rights decide below.
    for (ZExplorerNode *node : {gallery, person, exportDef})
        node->Data.AcceptsPictures = true;
    {
        // Galleries, not pictures: the pictures are not changed by joining a gallery.
        ZRightsScope rights({{QStringLiteral("0044"), true, true, true, false}});
        // The node's own type code is 0045, yet the entry for 0044 is enough: the right of the
        // gallery counts, not one listed for the page.
        EXPECT_TRUE(Explorer->VTreeDragOver(ZDragSource::Browser, gallery));
        // The rights list has no entry for 1000, so the person is refused although its flag is
        // set.
        EXPECT_FALSE(Explorer->VTreeDragOver(ZDragSource::Browser, person));
        EXPECT_FALSE(Explorer->VTreeDragOver(ZDragSource::Browser, exportDef));
    }
    {
        ZRightsScope rights({{QStringLiteral("1000"), true, true, true, false}, {QStringLiteral("1005"), true, true, true, false}});
        // The entry for 0044 ended with the block above, so the gallery page that was accepted
        // there is refused now.
        EXPECT_FALSE(Explorer->VTreeDragOver(ZDragSource::Browser, gallery));
        // Accepted without an entry for the person's own code 0500. What is needed is the right on
        // 1000, the pictures.
        EXPECT_TRUE(Explorer->VTreeDragOver(ZDragSource::Browser, person));
        EXPECT_TRUE(Explorer->VTreeDragOver(ZDragSource::Browser, exportDef));
    }
}

TEST_F(ExplorerDropTest, DraggedRecordsGetTheirNewParent)
{
    // Three groups for three outcomes: the film starts in the first, moves into the second and is
    // turned away by the third.
    ZDataRecord &group = Rows->Add("filmgroups", QStringLiteral("Reisen"));
    ZDataRecord &other = Rows->Add("filmgroups", QStringLiteral("Familie"));
    ZDataRecord &closed = Rows->Add("filmgroups", QStringLiteral("Geschlossen"), [](ZDataRecord &r) { R::Bool(r, "nofilms", true); });
    // The film starts in a group, so that the first drag has a reference to remove.
    ZDataRecord &film = Rows->Add("filme", QStringLiteral("Rom"), [&](ZDataRecord &r) {
        R::Int(r, "nummer", 1);
        R::Ref(r, "filmgroup", group);
    });
    // A moved record rebuilds its nodes: each drag starts from a node of its own.
    auto filmNode = [&] { return Node(niFilm, film); };

    // Dropping on the list's root means leaving the group. The column then holds "-", the stored
    // form of an empty reference, and not an empty string.
    DragNode(filmNode(), Node(niFilms));
    EXPECT_EQ(Column(film, "filmgroup"), QStringLiteral("-"));
    {
        // This move is done step by step to ask VTreeDragOver about the same pair of nodes that is
        // then dropped, and to keep the target for the checks after it.
        ZExplorerNode *dragged = filmNode();
        ZExplorerNode *target = Node(niFilmGroup, other);
        Focus(dragged);
        EXPECT_TRUE(Explorer->VTreeDragOver(ZDragSource::Tree, target));
        DragNode(dragged, target);
        // The target was found, so it does not get image 43, the mark that a node with a missing
        // record receives at the end of this test.
        EXPECT_EQ(target->Data.ImageIndex, 0);
        EXPECT_EQ(target->Data.TypeCode, QStringLiteral("0023"));
    }
    EXPECT_EQ(Column(film, "filmgroup"), other.Ukey());
    // The film is in this group already. Dropping it there again must leave the reference as it
    // is.
    DragNode(filmNode(), Node(niFilmGroup, other));
    EXPECT_EQ(Column(film, "filmgroup"), other.Ukey());
    // A group that takes no films says so and keeps the film out.
    DragNode(filmNode(), Node(niFilmGroup, closed));
    EXPECT_EQ(Column(film, "filmgroup"), other.Ukey());
    // Exactly one message also proves that none of the moves before this one showed any.
    ASSERT_EQ(Boxes.Messages().size(), 1);
    EXPECT_EQ(Boxes.Messages()[0].Text, GetLangText(717));
    // A refused move must not leave its transaction open, or later writes would end up inside it.
    EXPECT_FALSE(DataBase->InTransaction());

    // A geo object moved to a town leaves its other places.
    ZDataRecord &country = Rows->Add("laender", QStringLiteral("Italien"));
    ZDataRecord &town = Rows->Add("staedte", QStringLiteral("Rom"));
    // The object starts with a country, so that the drop on the town has another place to clear.
    ZDataRecord &geo = Rows->Add("geoobjekte", QStringLiteral("Forum"), [&](ZDataRecord &r) { R::Ref(r, "land", country); });
    DragNode(Node(niGeoObject, geo), Node(niTown, town));
    EXPECT_EQ(Column(geo, "stadt"), town.Ukey());
    EXPECT_EQ(Column(geo, "land"), QStringLiteral("-"));

    // A person leaves its group on the list's root.
    ZDataRecord &people = Rows->Add("personengruppen", QStringLiteral("Familie"));
    ZDataRecord &person = Rows->Add("personen", QStringLiteral("Anna"), [&](ZDataRecord &r) { R::Ref(r, "personengruppe", people); });
    DragNode(Node(niPerson, person), Node(niPersons));
    EXPECT_EQ(Column(person, "personengruppe"), QStringLiteral("-"));

    // A record another user deleted: its node is marked, nothing else happens.
    ZExplorerNode *gone = Node(niFilm, QStringLiteral("0100"), NewRecordKey());
    DragNode(gone, Node(niFilms));
    EXPECT_EQ(gone->Data.ImageIndex, 43);
}

TEST_F(ExplorerDropTest, ATopicGroupNeverMovesBelowItself)
{
    // A chain of three, A above B above C, with the topic in C and the group D standing apart.
    ZDataRecord &a = Rows->Add("themengruppen", QStringLiteral("A"));
    ZDataRecord &b = Rows->Add("themengruppen", QStringLiteral("B"), [&](ZDataRecord &r) { R::Ref(r, "themengruppe", a); });
    ZDataRecord &c = Rows->Add("themengruppen", QStringLiteral("C"), [&](ZDataRecord &r) { R::Ref(r, "themengruppe", b); });
    ZDataRecord &d = Rows->Add("themengruppen", QStringLiteral("D"));
    ZDataRecord &topic = Rows->Add("themen", QStringLiteral("Thema"), [&](ZDataRecord &r) { R::Ref(r, "themengruppe", c); });

    // Going up from C leads to B and then to A, the dragged group itself. The move would close a
    // loop, so A keeps its empty parent.
    DragNode(Node(niTopicGroup, a), Node(niTopicGroup, c));
    EXPECT_EQ(Column(a, "themengruppe"), QStringLiteral("-"));
    // The shortest loop: the target is the dragged group, with no step up needed to find it.
    DragNode(Node(niTopicGroup, a), Node(niTopicGroup, a));
    EXPECT_EQ(Column(a, "themengruppe"), QStringLiteral("-"));
    // D has no parent and is not C, so nothing on the way up is the dragged group and the move
    // goes through.
    DragNode(Node(niTopicGroup, c), Node(niTopicGroup, d));
    EXPECT_EQ(Column(c, "themengruppe"), d.Ukey());
    DragNode(Node(niTopic, topic), Node(niTopics));
    EXPECT_EQ(Column(topic, "themengruppe"), QStringLiteral("-"));

    // Groups that are each other's parent (a damaged catalogue): the walk ends all the same.
    ZDataRecord &x = Rows->Add("themengruppen", QStringLiteral("X"));
    ZDataRecord &y = Rows->Add("themengruppen", QStringLiteral("Y"), [&](ZDataRecord &r) { R::Ref(r, "themengruppe", x); });
    // The entity refuses to write such a loop; the backend does as told.
    DataBase->Backend()->Execute(QStringLiteral("update themengruppen set themengruppe = ? where ukey = ?"), {y.Ukey(), x.Ukey()});
    // Going up from X leads to Y, then back to X, and never meets D. A walk that waits only for
    // the dragged group or for an empty parent would not come back from here. As D is not in the
    // loop, the move itself is allowed.
    DragNode(Node(niTopicGroup, d), Node(niTopicGroup, x));
    EXPECT_EQ(Column(d, "themengruppe"), x.Ukey());
}

TEST_F(ExplorerDropTest, FilesDroppedOnAFilmOrVolumeAreImportedWhenTheTimerFires)
{
    ZDataRecord &film = Rows->Add("filme", QStringLiteral("Rom"), [](ZDataRecord &r) { R::Int(r, "nummer", 1); });
    ZDataRecord &volume = Rows->Add("volumes", QStringLiteral("Platte"), [](ZDataRecord &r) { R::Text(r, "path", QStringLiteral("/fotos/")); });
    Focus(Node(niFilms));
    QMimeData files;
    // The file b.jpg is put before a.jpg on purpose, so that the check further down would notice a
    // sorted list.
    files.setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/b.jpg")), QUrl::fromLocalFile(QStringLiteral("/tmp/a.jpg"))});

    // The drop itself only keeps the files and starts the timer. The handler must not have been
    // called by the time VTreeDragDrop returns.
    Explorer->VTreeDragDrop(ZDragSource::Outside, Node(niFilm, film), files);
    ASSERT_NE(Explorer->ImportTimer, nullptr);
    EXPECT_TRUE(Explorer->ImportTimer->isActive());
    EXPECT_EQ(Explorer->ImportTimer->interval(), 100);
    EXPECT_TRUE(Imports.isEmpty());
    // Waits at most 40 times 50 ms, that is 2 seconds, and stops at the first import. QTest::qWait
    // runs the event loop, without which the timer could not fire.
    for (int wait = 0; wait < 40 && Imports.isEmpty(); ++wait)
        QTest::qWait(50);
    ASSERT_EQ(Imports.size(), 1);
    EXPECT_EQ(Imports[0].Film, film.Ukey());
    EXPECT_EQ(Imports[0].Volume, QString());
    EXPECT_EQ(Imports[0].Files, (QStringList{QStringLiteral("/tmp/b.jpg"), QStringLiteral("/tmp/a.jpg")}));
    // The kept files and the film's key are cleared by the import, so that a later run of the
    // timer finds nothing left from this drop.
    EXPECT_FALSE(Explorer->DroppedFiles.has_value());
    EXPECT_TRUE(Explorer->DropFilmKey.isEmpty());

    Explorer->VTreeDragDrop(ZDragSource::FolderTree, Node(niVolume, volume), files);
    // Calls the timer's handler directly instead of waiting for it again. That the timer fires by
    // itself was shown above.
    Explorer->ImportTimerTimer();
    ASSERT_EQ(Imports.size(), 2);
    EXPECT_EQ(Imports[1].Volume, volume.Ukey());
    // The film of the first drop must not turn up in the import for the volume.
    EXPECT_EQ(Imports[1].Film, QString());

    // A film another user deleted: the node is marked, nothing imported.
    ZExplorerNode *gone = Node(niFilm, QStringLiteral("0100"), NewRecordKey());
    Explorer->VTreeDragDrop(ZDragSource::Outside, gone, files);
    Explorer->ImportTimerTimer();
    EXPECT_EQ(gone->Data.ImageIndex, 43);
    // Still the two imports from before, so the drop on the missing film added none.
    EXPECT_EQ(Imports.size(), 2);
}

// Dropped files become pictures: a role that may not create pictures imports none, whatever the
// drop was let through before.
TEST_F(ExplorerDropTest, FilesDroppedByAViewOnlyRoleImportNothing)
{
    ZDataRecord &film = Rows->Add("filme", QStringLiteral("Rom"), [](ZDataRecord &r) { R::Int(r, "nummer", 1); });
    Focus(Node(niFilms));
    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/a.jpg"))});
    // Both 1000 and 0100 have only their first flag set: the role can see pictures and films, but
    // not change them.
    ZRightsScope viewOnly({{QStringLiteral("1000"), true, false, false, false}, {QStringLiteral("0100"), true, false, false, false}});
    for (const ZDragSource source : {ZDragSource::Outside, ZDragSource::FileList, ZDragSource::FolderTree}) {
        SCOPED_TRACE(int(source));
        // VTreeDragOver refuses, but the drop and the timer's handler are run regardless, so the
        // later steps have to hold the files back on their own.
        EXPECT_FALSE(Explorer->VTreeDragOver(source, Node(niFilm, film)));
        Explorer->VTreeDragDrop(source, Node(niFilm, film), files);
        Explorer->ImportTimerTimer();
    }
    // Checked once after the loop, as an import from any of the three sources would still be in
    // the list.
    EXPECT_TRUE(Imports.isEmpty());
}

TEST_F(ExplorerDropTest, DroppedPicturesAreAssignedAndOptionallyLeaveTheBrowser)
{
    // Notes the keys it is told to remove, in order, in place of a real browser.
    class ZRemovingBrowser : public ZFakeBrowser
    {
    public:
        void RemovePicture(const QString &key) override { Removed.append(key); }
        QStringList Removed;
    };
    ZRemovingBrowser browser;
    // The explorer gets the address of a local object, so the fixture's own browser has to be put
    // back before this test returns.
    Explorer->SetPictureSink(&browser);
    ZDataRecord &film = Rows->Add("filme", QStringLiteral("Rom"), [](ZDataRecord &r) { R::Int(r, "nummer", 1); });
    ZDataRecord &first = Rows->Add("bilder", QStringLiteral("Eins"), [&](ZDataRecord &r) { R::Ref(r, "film", film); });
    ZDataRecord &second = Rows->Add("bilder", QStringLiteral("Zwei"), [&](ZDataRecord &r) { R::Ref(r, "film", film); });
    ZDataRecord &person = Rows->Add("personen", QStringLiteral("Anna"));
    ZExplorerNode *target = Node(niPerson, person);
    target->Data.AcceptsPictures = true;
    Focus(Node(niFilms));
    // The second picture comes first, so that the removals can be checked for the order of the
    // drag data and not that of the records. The caller owns the returned data, hence the
    // unique_ptr.
    const std::unique_ptr<QMimeData> data(CreatePictureKeysMimeData({second.Ukey(), first.Ukey()}));

    Explorer->VTreeDragDrop(ZDragSource::Browser, target, *data);
    // One row for each picture joins it to the person, so two dropped keys give a count of 2.
    EXPECT_EQ(DataBase->CountWhere(DataBase->TableByName(QStringLiteral("bildpersonen"))->RegistryIndex(),
                                   QStringLiteral("person = ?"), {person.Ukey()}),
              2);
    // The option to remove after a drop has not been switched on yet, so the pictures are assigned
    // and stay in the browser.
    EXPECT_TRUE(browser.Removed.isEmpty());
    EXPECT_FALSE(DataBase->InTransaction());

    // A second person, so that the same two pictures can be assigned anew with the option switched
    // on.
    ZDataRecord &other = Rows->Add("personen", QStringLiteral("Bert"));
    ZExplorerNode *otherNode = Node(niPerson, other);
    otherNode->Data.AcceptsPictures = true;
    Config->SetRemoveAtDragDrop(true);
    Explorer->VTreeDragDrop(ZDragSource::Browser, otherNode, *data);
    EXPECT_EQ(browser.Removed, (QStringList{second.Ukey(), first.Ukey()}));

    // The record dropped on is gone: its node is marked.
    ZExplorerNode *gone = Node(niPerson, QStringLiteral("0500"), NewRecordKey());
    gone->Data.AcceptsPictures = true;
    Explorer->VTreeDragDrop(ZDragSource::Browser, gone, *data);
    EXPECT_EQ(gone->Data.ImageIndex, 43);
    // Without this the explorer would keep a pointer to the local browser after it is destroyed.
    Explorer->SetPictureSink(&Browser);
}

} // namespace

// A film or a person dragged in the tree onto a gallery page becomes its last picture source; a
// picture object or a record kind that holds no pictures is refused.
TEST_F(ExplorerDropTest, RecordsDroppedOnAGalleryPageBecomeItsPictureSources)
{
    R rows(*DataBase);
    ZDataRecord &gallery = rows.Add("galleries", QStringLiteral("Galerie"));
    ZDataRecord &page = rows.Add("galleryobjects", QStringLiteral("Seite"), [&](ZDataRecord &r) {
        // The reference to the gallery is set as its key in storage form.
        r.FieldByID(ZGalleryObject::FieldGallery)->LoadStorageText(gallery.Ukey());
        R::Int(r, "objecttype", ZGalleryObject::KindXslFolder);
    });
    ZDataRecord &film = rows.Add("filme", QStringLiteral("Film 3"), [](ZDataRecord &r) { R::Int(r, "nummer", 3); });
    ZDataRecord &person = rows.Add("personen", QStringLiteral("Anna"));
    ZExplorerNode *target = Node(niGalleryObject, page);
    target->Data.AcceptsPictures = true;
    ZExplorerNode *filmNode = Node(niFilm, film);
    ZExplorerNode *personNode = Node(niPerson, person);
    // No record stands behind this node. It is only asked about in VTreeDragOver, where its kind
    // alone gets it refused.
    ZExplorerNode *group = Node(niFilmGroup, QStringLiteral("0023"), QStringLiteral("G"));
    Focus(group);
    EXPECT_FALSE(Explorer->VTreeDragOver(ZDragSource::Tree, target));
    // A second node for the same page, with the flag off: the refusal then comes from the flag and
    // not from the record.
    ZExplorerNode *pictureObject = Node(niGalleryObject, page);
    pictureObject->Data.AcceptsPictures = false;
    Focus(filmNode);
    EXPECT_FALSE(Explorer->VTreeDragOver(ZDragSource::Tree, pictureObject));

    // The order of these two drops is what the query below checks: each has to add its source
    // behind those already there.
    DragNode(filmNode, target);
    DragNode(personNode, target);
    // The name of the position column is asked from the database and put into the query, not
    // written into it.
    const QString position = DataBase->SpezialFields().PositionColumnName();
    // Sorted by position, the film's type code 0100 comes before the person's 0500, as they were
    // dropped.
    EXPECT_EQ(ReadColumn(*DataBase->Backend(),
                         QStringLiteral("select sourcetype from galleryimages where galobject = ? order by %1").arg(position),
                         {page.Ukey()}),
              QStringList({QStringLiteral("0100"), QStringLiteral("0500")}));
    // Without the edit right on galleries nothing is taken.
    ZRightsScope rights({{QStringLiteral("0044"), true, false, false, false}});
    // The same film and page as in the drop above. Only the rights have changed.
    Focus(filmNode);
    EXPECT_FALSE(Explorer->VTreeDragOver(ZDragSource::Tree, target));
}
