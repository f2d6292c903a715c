// The explorer's popup: the entries shown per node kind and record, by rights, and what the
// record commands do: new records with their presets, delete after the question, properties
// committed only when the dialog was confirmed, the node refreshed, group records and copies, the
// gallery entries by the gallery rights and the gallery's start page.
#include "ExplorerTestSupport.h"

#include "explorer/ExplorerCommands.h"
#include "Language.h"
#include "LanguageSource.h"
#include "MessageBoxes.h"
#include "ShippedLanguage.h"
#include "database/CustomisingLoad.h"
#include "entities/Entry.h"
#include "entities/Galerie.h"
#include "entities/Volume.h"

#include <QAction>
#include <QDir>
#include <QMenu>
#include <QTemporaryDir>
#include <QTreeView>

#include <tuple>

namespace explorerpopuptest {

using R = ZCatalogueRows;

// Has no nodes of its own, so the tests place exactly the nodes they need in the model with
// Node().
const QByteArray kEmptyDefinition = R"(<?xml version="1.0" encoding="UTF-8"?>
<orvena><explorer/></orvena>
)";

// The property dialogs: records the record it was given and answers as told.
class ZFakeEditor : public ZEntityEditor
{
public:
    // The editor registers itself for its own lifetime and withdraws in the destructor, so no
    // pointer to a dead fixture member stays registered for the next test.
    ZFakeEditor() { SetEntityEditor(this); }
    ~ZFakeEditor() override { SetEntityEditor(nullptr); }
    QString EditEntity(std::unique_ptr<ZEntry> record) override
    {
        // Change runs whether or not the dialog will be confirmed. What it writes is therefore
        // already done when the empty key comes back, and a test can see whether the command takes
        // it back.
        if (Change)
            Change(*record);
        // Takes ownership and keeps the record beyond the call, so a test can look at it after the
        // command has returned. The record of the previous call is destroyed here.
        Edited = std::move(record);
        // An empty key stands for a dialog left without confirming. A new record that Change did
        // not store has no key yet either, so the answer can be empty with Confirm set as well.
        return Confirm ? Edited->Ukey() : QString();
    }
    std::unique_ptr<ZEntry> Edited;
    bool Confirm = true;
    // May stay empty, in which case the record is kept as the command passed it.
    std::function<void(ZEntry &)> Change;
};

// Each test adds nodes with Node(), opens the popup with Shown() and then runs a command, either
// through its handler or by triggering its action. The command finds its node in
// Explorer->PopupNode, which opening the popup sets, so Shown() has to come before the command
// unless the test sets PopupNode itself.
class ExplorerPopupTest : public ExplorerTest
{
protected:
    void SetUp() override
    {
        ExplorerTest::SetUp();
        // A fatal failure in SetUp makes GoogleTest leave out the test body, so no test goes on
        // without its database. TearDown still runs.
        ASSERT_TRUE(OpenFirebird());
        // The starting point is a role that may do everything; tests about rights narrow it with a
        // ZRightsScope.
        GrantAllRights();
        MakeExplorer(Definition);
    }

    void TearDown() override
    {
        // The empty reader goes in before the base fixture is torn down, so no reader set during
        // this test is left for the next one.
        SetAllRightsReader({});
        ExplorerTest::TearDown();
    }

    // Adds a top-level node and fills three fields; the rest of its data keeps its defaults.
    // CanUpdate, for one, has to be set by the test that needs the refresh entry. Without type
    // code and key the node is a static one, with both it stands for a record.
    ZExplorerNode *Node(ZNodeId kind, const QString &typeCode = QString(), const QString &key = QString())
    {
        ZExplorerNode *node = Explorer->Model->AddNode(nullptr);
        node->Data.NodeKind = kind;
        node->Data.TypeCode = typeCode;
        node->Data.Key = key;
        return node;
    }

    // The visible entries of the popup opened for the node; empty when none opens.
    QStringList Shown(ZExplorerNode *node)
    {
        QStringList names;
        // Opening has a side effect the tests rely on: it makes this node the PopupNode. That is
        // why several of them call Shown() and ignore the list.
        QMenu *menu = Explorer->VTreeGetPopupMenu(node);
        if (!menu)
            return names;
        // The object names are collected in menu order, so a comparison with a whole list checks
        // the order of the entries too.
        for (QAction *action : menu->actions())
            if (!action->isSeparator() && action->isVisible())
                names.append(action->objectName());
        return names;
    }

    // Reads the row afresh from the database. The record passed in gives only its type code and
    // key, as its own fields may be older than what a command has stored. A deleted row yields
    // "<gone>", which cannot be mistaken for an empty column.
    QString Column(const ZDataRecord &record, const char *column)
    {
        std::unique_ptr<ZDataRecord> stored = DataBase->TableByTypeCode(record.GetTypeCode())->FindByUkey(record.Ukey());
        return stored ? stored->Fields().FieldByName(QString::fromLatin1(column))->AsString() : QStringLiteral("<gone>");
    }

    ZDefinition Definition{kEmptyDefinition};
    // As a member it is registered before SetUp runs and stays so through the whole test body.
    ZFakeEditor Editor;
};

TEST_F(ExplorerPopupTest, StaticNodesShowTheirEntriesByTheCreateRight)
{
    ZExplorerNode *films = Node(niFilms);
    // The refresh entry is expected here because of this flag; the topics and persons nodes below
    // leave it unset, and their lists lack the entry.
    films->Data.CanUpdate = true;
    EXPECT_EQ(Shown(films), (QStringList{QStringLiteral("Pop_NeueFilmGroup"), QStringLiteral("Pop_NeuesObjectAnlegen"),
                                         QStringLiteral("Pop_OnlyImportableFilms"), QStringLiteral("Pop_KnotenAktualisieren"),
                                         QStringLiteral("Pop_FullCollapse")}));
    // Compared with the language table instead of a literal, so the check holds for whichever
    // texts are loaded.
    EXPECT_EQ(Explorer->PopupAction(QStringLiteral("Pop_NeuesObjectAnlegen"))->text(), GetLangText(30));
    // The node is kept as a persistent index, and this is where the click handlers look it up
    // later.
    EXPECT_EQ(Explorer->PopupNode, Explorer->PersistentIndexOf(films));
    Explorer->OnlyImportableFilms = true;
    // The check mark follows the explorer's flag when the menu opens, so the menu has to be opened
    // again after the flag was changed.
    Shown(films);
    EXPECT_TRUE(Explorer->PopupAction(QStringLiteral("Pop_OnlyImportableFilms"))->isChecked());

    EXPECT_EQ(Shown(Node(niTopics)), (QStringList{QStringLiteral("Pop_NeueThemengruppeAnlegen"), QStringLiteral("Pop_NeuesThemaAnlegen"),
                                                   QStringLiteral("Pop_FullCollapse")}));
    {
        // Persons may be made, person groups not.
        ZRightsScope rights({{QStringLiteral("0500"), true, true, false, false}});
        // The rights name 0500 but not 0501, the type of a person group. The entry for a new group
        // is therefore missing, while the one for a new person stays.
        EXPECT_EQ(Shown(Node(niPersons)), (QStringList{QStringLiteral("Pop_NeuesObjectAnlegen"), QStringLiteral("Pop_FullCollapse")}));
        ZRightsScope none({});
        // With no rights at all, collapsing the tree is what remains, as it creates and changes no
        // record.
        EXPECT_EQ(Shown(Node(niPersons)), QStringList{QStringLiteral("Pop_FullCollapse")});
    }
    // Without a node there is no menu, which Shown() turns into an empty list.
    EXPECT_TRUE(Shown(nullptr).isEmpty());
}

TEST_F(ExplorerPopupTest, RecordNodesLetTheirEntityChooseAndGoneRecordsAreMarked)
{
    ZDataRecord &person = Rows->Add("personen", QStringLiteral("Anna"));
    // Looks for single entries instead of comparing the whole list, so further entries of a person
    // do not break the test.
    const QStringList shown = Shown(Node(niPerson, QStringLiteral("0500"), person.Ukey()));
    EXPECT_TRUE(shown.contains(QStringLiteral("Pop_Loeschen")));
    EXPECT_TRUE(shown.contains(QStringLiteral("Pop_Eigenschaften")));
    // This entry belongs to the list of films and must not leak into the menu of a person.
    EXPECT_FALSE(shown.contains(QStringLiteral("Pop_NeueFilmGroup")));

    // A freshly made key that no row carries: the node looks like any person node, but the lookup
    // of its record fails.
    ZExplorerNode *gone = Node(niPerson, QStringLiteral("0500"), NewRecordKey());
    EXPECT_TRUE(Shown(gone).isEmpty());
    // The node is changed although no menu opens: the image is the mark of a record that is gone.
    EXPECT_EQ(gone->Data.ImageIndex, 43);
}

// Entries that depend on an installed command appear once that command is set, each for itself.
// Between swapping the command set and putting it back there are only EXPECT checks, because a
// failing ASSERT would leave the function before the last line.
TEST_F(ExplorerPopupTest, EntriesWhoseCommandNoLayerInstalledStayHidden)
{
    ZDataRecord &tray = Rows->Add("diamagazine", QStringLiteral("Urlaub"));
    ZDataRecord &film = Rows->Add("filme", QStringLiteral("Film"));
    ZExplorerNode *trayNode = Node(niSlideTray, QStringLiteral("0600"), tray.Ukey());
    ZExplorerNode *filmNode = Node(niFilm, QStringLiteral("0100"), film.Ukey());
    ZExplorerCommands &commands = InstalledExplorerCommands();
    // A copy by value, since `commands` refers to the installed set itself and is overwritten
    // next.
    const ZExplorerCommands before = commands;
    // Empties the whole set, so none of the three entries has anything to run.
    commands = {};
    EXPECT_FALSE(Shown(trayNode).contains(QStringLiteral("Pop_DiamagazinBestuecken")));
    EXPECT_FALSE(Shown(filmNode).contains(QStringLiteral("Pop_Sortieren")));
    EXPECT_FALSE(Shown(filmNode).contains(QStringLiteral("Pop_Importieren")));
    QStringList filled;
    // Installs two of the commands and leaves the one for sorting empty; the checks below then
    // expect two entries to appear and the third to stay hidden.
    commands.FillSlideTray = [&](const QString &key) { filled.append(key); };
    commands.ImportImages = [](const QString &, const QString &) {};
    EXPECT_TRUE(Shown(trayNode).contains(QStringLiteral("Pop_DiamagazinBestuecken")));
    EXPECT_TRUE(Shown(filmNode).contains(QStringLiteral("Pop_Importieren")));
    EXPECT_FALSE(Shown(filmNode).contains(QStringLiteral("Pop_Sortieren")));
    // The double click on a tray fills it too.
    Explorer->VTreeDblClick(trayNode);
    // Exactly one key: opening the tray's menu twice above must not have run the command, and the
    // double click hands over the key of its node.
    EXPECT_EQ(filled, QStringList{tray.Ukey()});
    // Has to happen before `filled` goes out of scope, because the installed lambda holds a
    // reference to it.
    commands = before;
}

// For each kind of node the dialog must get a record of the right type with its references already
// set. The last two parts cover a parent that has vanished and a kind that has nothing to create.
TEST_F(ExplorerPopupTest, NewRecordsCarryTheReferenceOfTheirNode)
{
    ZDataRecord &group = Rows->Add("personengruppen", QStringLiteral("Familie"));
    ZDataRecord &country = Rows->Add("laender", QStringLiteral("Italien"));
    // The region refers to the country, which the region case below needs: its node carries the
    // key of the region alone, yet the new town must get both, "region" from the node and "land"
    // from the region's row.
    ZDataRecord &region = Rows->Add("regionen", QStringLiteral("Latium"), [&](ZDataRecord &r) { R::Ref(r, "land", country); });

    struct Case
    {
        ZNodeId kind;
        QString typeCode;
        QString key;
        QString madeCode;
        // Column names with the key each must hold; empty where the list node gives the new record
        // nothing to refer to.
        QList<std::pair<const char *, QString>> presets;
    };
    const QList<Case> cases = {
        {niPersons, QString(), QString(), QStringLiteral("0500"), {}},
        {niPersonGroup, QStringLiteral("0501"), group.Ukey(), QStringLiteral("0500"), {{"personengruppe", group.Ukey()}}},
        {niCountry, QStringLiteral("0800"), country.Ukey(), QStringLiteral("0801"), {{"land", country.Ukey()}}},
        {niRegion, QStringLiteral("0801"), region.Ukey(), QStringLiteral("0802"), {{"region", region.Ukey()}, {"land", country.Ukey()}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.kind));
        // Dropped before each command, as otherwise a command that opens no dialog would pass on
        // the record of the case before.
        Editor.Edited.reset();
        Shown(Node(c.kind, c.typeCode, c.key));
        Explorer->Pop_NeuesObjectAnlegenClick();
        ASSERT_NE(Editor.Edited, nullptr);
        EXPECT_EQ(Editor.Edited->GetTypeCode(), c.madeCode);
        // New for the dialog: it gives the key only once the insert went through.
        EXPECT_TRUE(Editor.Edited->FieldByID(FieldIdUkey)->IsNull());
        for (const auto &[column, value] : c.presets)
            EXPECT_EQ(Editor.Edited->Fields().FieldByName(QString::fromLatin1(column))->AsString(), value) << column;
    }

    // A storage place needs its storage location (gone since the popup opened).
    Editor.Edited.reset();
    // Set directly instead of through Shown(), since the popup of a gone record does not open. The
    // handler thus meets the missing location itself.
    Explorer->PopupNode = Explorer->PersistentIndexOf(Node(niStorageLocation, QStringLiteral("0700"), NewRecordKey()));
    Explorer->Pop_NeuesObjectAnlegenClick();
    EXPECT_EQ(Editor.Edited, nullptr);
    // A kind without new records is an internal error.
    Shown(Node(niPerson, QString(), QString()));
    // The exception reaches the caller and is also recorded once by the message boxes, which the
    // next line counts.
    EXPECT_THROW(Explorer->Pop_NeuesObjectAnlegenClick(), EInternalError);
    EXPECT_EQ(Boxes.InternalErrors().size(), 1);
    EXPECT_EQ(Editor.Edited, nullptr);
}

// Follows one person through a refused delete, a cancelled and a confirmed property dialog, a
// refresh and the final delete. After the refused delete, the confirmed dialog and the final
// delete, no transaction may be left open.
TEST_F(ExplorerPopupTest, DeleteAsksAndPropertiesCommitOnlyWhenConfirmed)
{
    ZDataRecord &person = Rows->Add("personen", QStringLiteral("Anna"));
    ZExplorerNode *node = Node(niPerson, QStringLiteral("0500"), person.Ukey());

    Shown(node);
    // The answer has to be waiting before the click, because the question is asked while the
    // handler runs.
    Boxes.Answer(mrNo);
    Explorer->Pop_LoeschenClick();
    EXPECT_EQ(Column(person, "caption"), QStringLiteral("Anna"));
    EXPECT_FALSE(DataBase->InTransaction());

    // Stores the new caption from inside the dialog, so the row is already changed when the dialog
    // ends. Whether "Anne" survives then depends on the command keeping or undoing that write.
    Editor.Change = [](ZEntry &record) {
        record.FieldByID(FieldIdCaption)->SetAsString(QStringLiteral("Anne"));
        record.UpdateRecord();
    };
    Editor.Confirm = false;
    Shown(node);
    Explorer->Pop_EigenschaftenClick();
    // The dialog wrote "Anne" and was then cancelled; reading "Anna" again shows that the write
    // was undone.
    EXPECT_EQ(Column(person, "caption"), QStringLiteral("Anna"));
    Editor.Confirm = true;
    // Needs no new popup: PopupNode still points to the same node.
    Explorer->Pop_EigenschaftenClick();
    EXPECT_EQ(Column(person, "caption"), QStringLiteral("Anne"));
    EXPECT_FALSE(DataBase->InTransaction());

    // Refreshing the node takes the new caption.
    node->Data.CanUpdate = true;
    Shown(node);
    Explorer->Pop_KnotenAktualisierenClick();
    // Node() never set a caption, so this one can only come from the row the refresh has read.
    EXPECT_EQ(node->Data.Caption, QStringLiteral("Anne"));

    Shown(node);
    Boxes.Answer(mrYes);
    Explorer->Pop_LoeschenClick();
    EXPECT_EQ(Column(person, "caption"), QStringLiteral("<gone>"));
    EXPECT_FALSE(DataBase->InTransaction());
}

TEST_F(ExplorerPopupTest, GroupEntriesOpenANewRecordOfTheirGroupKind)
{
    // Each on the list node whose menu shows it: an entry runs only where its menu offers it.
    const std::tuple<const char *, const char *, ZNodeId> groups[] = {
        {"Pop_NeueExportGroup", "0021", niExports},  {"Pop_NeueFilmGroup", "0023", niFilms},
        {"Pop_NeueDiaGroup", "0024", niSlideTrays},  {"Pop_NeuePersonengruppe", "0501", niPersons},
        {"Pop_NeueGattung", "0201", niAnimals},      {"Pop_NeueObjektArt", "0301", niObjects},
    };
    for (const auto &[entry, code, list] : groups) {
        SCOPED_TRACE(entry);
        Shown(Node(list));
        Editor.Edited.reset();
        // Triggers the action instead of calling the handler, so the connection between menu entry
        // and command is tested along with it.
        Explorer->PopupAction(QString::fromLatin1(entry))->trigger();
        ASSERT_NE(Editor.Edited, nullptr);
        EXPECT_EQ(Editor.Edited->GetTypeCode(), QString::fromLatin1(code));
        // A new record: its key comes when its dialog stores it.
        EXPECT_TRUE(Editor.Edited->Ukey().isEmpty());
    }
}

// The menu opened under a role with every right, its entries chosen after a login with a role
// that may only look: each entry checks the right again and changes nothing.
TEST_F(ExplorerPopupTest, AViewOnlyRoleChangesNothingThroughEntriesOfAMenuOpenedBefore)
{
    ZDataRecord &person = Rows->Add("personen", QStringLiteral("Anna"));
    ZDataRecord &tray = Rows->Add("diamagazine", QStringLiteral("Urlaub"));
    ZDataRecord &film = Rows->Add("filme", QStringLiteral("Rom"));
    ZExplorerCommands &commands = InstalledExplorerCommands();
    const ZExplorerCommands before = commands;
    // Shared by the three commands and never reset, so it must still be 0 after the last case.
    int ran = 0;
    commands.FillSlideTray = [&ran](const QString &) { ++ran; };
    commands.SortFilmPictures = [&ran](const QString &) {
        ++ran;
        // The sort command reports a result, unlike the other two; true lets a wrongly started run
        // look successful.
        return true;
    };
    commands.ImportImages = [&ran](const QString &, const QString &) { ++ran; };
    struct Case
    {
        const char *Entry;
        ZExplorerNode *Node;
    };
    const Case cases[] = {
        {"Pop_Loeschen", Node(niPerson, QStringLiteral("0500"), person.Ukey())},
        {"Pop_Kopieren", Node(niSlideTray, QStringLiteral("0600"), tray.Ukey())},
        {"Pop_NeueFilmGroup", Node(niFilms)},
        {"Pop_NeuesObjectAnlegen", Node(niPersons)},
        {"Pop_DiamagazinBestuecken", Node(niSlideTray, QStringLiteral("0600"), tray.Ukey())},
        {"Pop_Sortieren", Node(niFilm, QStringLiteral("0100"), film.Ukey())},
        {"Pop_Importieren", Node(niFilm, QStringLiteral("0100"), film.Ukey())},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Entry);
        // Each round starts with full rights again, because the round before ended under the
        // view-only role.
        GrantAllRights();
        // Guards against an empty success: an entry that was never offered would change nothing
        // either.
        ASSERT_TRUE(Shown(c.Node).contains(QString::fromLatin1(c.Entry)));
        // Takes effect between opening the menu and choosing the entry. In each item the first
        // flag is the right to view, and it is the one set.
        ZRightsScope viewOnly({{QStringLiteral("0500"), true, false, false, false}, {QStringLiteral("0023"), true, false, false, false},
                               {QStringLiteral("0600"), true, false, false, false}, {QStringLiteral("0100"), true, false, false, false},
                               {QStringLiteral("1000"), true, false, false, false}});
        Editor.Edited.reset();
        // No question is answered: an entry that asked would fail the test here.
        Explorer->PopupAction(QString::fromLatin1(c.Entry))->trigger();
        // The three checks cover the three ways an entry could act: opening a dialog, running an
        // installed command and changing the row.
        EXPECT_EQ(Editor.Edited, nullptr);
        EXPECT_EQ(ran, 0);
        EXPECT_EQ(Column(person, "caption"), QStringLiteral("Anna"));
    }
    // Where the right is held, the same entry runs.
    GrantAllRights();
    // The last round left the popup on a film node, so the person's menu must be opened again
    // before the delete is triggered.
    Shown(cases[0].Node);
    Boxes.Answer(mrYes);
    Explorer->PopupAction(QStringLiteral("Pop_Loeschen"))->trigger();
    EXPECT_EQ(Column(person, "caption"), QStringLiteral("<gone>"));
    // Removes the lambdas that refer to `ran` before it goes out of scope.
    commands = before;
}

TEST_F(ExplorerPopupTest, CopiesGoToTheDialogAndAGalleryIsCopiedOnlyWhenConfirmed)
{
    ZDataRecord &person = Rows->Add("personen", QStringLiteral("Anna"));
    Shown(Node(niPerson, QStringLiteral("0500"), person.Ukey()));
    // No answer has been prepared: a person goes straight to the dialog, whereas the gallery below
    // asks first.
    Explorer->Pop_KopierenClick();
    ASSERT_NE(Editor.Edited, nullptr);
    EXPECT_EQ(Editor.Edited->GetTypeCode(), QStringLiteral("0500"));
    // The copy is a new record: no key until its dialog saves it, and the caption says it is one.
    EXPECT_TRUE(Editor.Edited->Ukey().isEmpty());
    EXPECT_EQ(Editor.Edited->FieldByID(FieldIdCaption)->AsString(), GetLangText(449) + QStringLiteral(" Anna"));

    ZDataRecord &gallery = Rows->Add("galleries", QStringLiteral("Rom"));
    // One object in the gallery, so that the copy has something to take along and an incomplete
    // copy would be noticed.
    Rows->Add("galleryobjects", QStringLiteral("Bilder"), [&](ZDataRecord &r) {
        r.FieldByID(ZGalleryObject::FieldGallery)->LoadStorageText(gallery.Ukey());
        r.FieldByID(ZGalleryObject::FieldObjectType)->SetAsInteger(ZGalleryObject::KindFolder);
        r.FieldByID(ZGalleryObject::FieldDirectory)->SetAsString(QStringLiteral("bilder"));
    });
    // Without a condition the whole table is counted.
    const auto count = [this](const char *table, const QString &condition = QString(), const QVariantList &values = {}) {
        return DataBase->TableByName(QString::fromLatin1(table))->CountWhere(condition, values);
    };
    const auto galleries = [&] { return count("galleries"); };
    const int before = galleries();
    ZExplorerNode *node = Node(niGallery, QStringLiteral("0044"), gallery.Ukey());

    Editor.Edited.reset();
    Shown(node);
    Boxes.AnswerConfirm({mrNo, false, false});
    Explorer->Pop_KopierenClick();
    EXPECT_EQ(Editor.Edited, nullptr);
    // After the refusal neither a dialog was opened nor a row added.
    EXPECT_EQ(galleries(), before);

    Shown(node);
    Boxes.AnswerConfirm({mrYes, false, false});
    Explorer->Pop_KopierenClick();
    // The boxes keep both questions, the refused one at index 0 and the confirmed one at index 1.
    ASSERT_EQ(Boxes.Confirmations().size(), 2);
    EXPECT_EQ(Boxes.Confirmations()[1].Key, QStringLiteral("COPY_GALLERY"));
    ASSERT_NE(Editor.Edited, nullptr);
    // The gallery's copy is stored with its objects before its dialog opens.
    EXPECT_EQ(Editor.Edited->GetTypeCode(), QStringLiteral("0044"));
    EXPECT_NE(Editor.Edited->Ukey(), gallery.Ukey());
    EXPECT_EQ(galleries(), before + 1);
    // Asks for objects under the key of the copy. The object of the original hangs on the old key
    // and is not counted, so 1 means that it was really duplicated.
    EXPECT_EQ(count("galleryobjects", QStringLiteral("gallery = ?"), {Editor.Edited->Ukey()}), 1);
    EXPECT_FALSE(DataBase->InTransaction());

    // A kind without a copy class is an internal error.
    ZDataRecord &country = Rows->Add("laender", QStringLiteral("Italien"));
    Editor.Edited.reset();
    // The country exists and its menu opens, so the exception below comes from copying and not
    // from a missing record.
    Shown(Node(niCountry, QStringLiteral("0800"), country.Ukey()));
    EXPECT_THROW(Explorer->Pop_KopierenClick(), EInternalError);
    EXPECT_EQ(Editor.Edited, nullptr);
}

// Maintaining and generating need the right to view or to edit, opening the start page needs the
// right to view. The case "none" holds the other two flags, which give none of the three entries.
TEST_F(ExplorerPopupTest, GalleryEntriesFollowTheGalleryRights)
{
    ZDataRecord &gallery = Rows->Add("galleries", QStringLiteral("Rom"));
    ZExplorerNode *node = Node(niGallery, QStringLiteral("0044"), gallery.Ukey());
    // As once the gallery layer installs its commands.
    ZExplorerCommands &commands = InstalledExplorerCommands();
    const ZExplorerCommands before = commands;
    // Empty bodies are enough, since the test looks at what is shown and runs nothing; without
    // installed commands the entries could be hidden for another reason than the rights.
    commands.MaintainGallery = [](const QString &) {};
    commands.GenerateGallery = [](const QString &) {};
    struct Case
    {
        const char *name;
        ZRoleRight right;
        bool maintain;
        bool open;
    } const cases[] = {
        {"view", {QStringLiteral("0044"), true, false, false, false}, true, true},
        // Editing without viewing may maintain and generate, but there is nothing to look at.
        {"edit only", {QStringLiteral("0044"), false, false, true, false}, true, false},
        {"none", {QStringLiteral("0044"), false, true, false, true}, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Made anew in each round, so that each case is judged by its one right alone.
        ZRightsScope rights({c.right});
        const QStringList shown = Shown(node);
        EXPECT_EQ(shown.contains(QStringLiteral("Pop_GaleriePflegen")), c.maintain);
        EXPECT_EQ(shown.contains(QStringLiteral("Pop_GalerieErzeugen")), c.maintain);
        EXPECT_EQ(shown.contains(QStringLiteral("Pop_GalerieOeffnen")), c.open);
    }
    commands = before;
}

TEST_F(ExplorerPopupTest, TheGalleryStartPageIsItsIndexElseItsFirstPicturePage)
{
    // Texts of the test's own: the shipped file has none for these two boxes, and an empty text
    // would not tell them apart.
    QTemporaryDir textDir;
    QByteArray lng;
    QString error;
    // Gives the two error boxes different texts, so that errors() can tell a gallery without base
    // object from one without a page to open.
    ASSERT_TRUE(BuildLanguageFile("constant,00703,\"ohne Basisobjekt\"\nconstant,00707,\"keine Startseite\"\n", lng, error))
        << error.toStdString();
    const QString lngPath = textDir.filePath(QStringLiteral("orvena.lng"));
    QFile lngFile(lngPath);
    ASSERT_TRUE(lngFile.open(QIODevice::WriteOnly) && lngFile.write(lng) == lng.size());
    // Closed before loading, so that the buffered bytes are in the file when it is read.
    lngFile.close();
    ASSERT_TRUE(LoadLanguageFileFrom(lngPath));

    QTemporaryDir web;
    ASSERT_TRUE(web.isValid());
    // Ends with a slash because file names are appended to it directly. It is the volume's
    // absolute path followed by the gallery's output folder "out".
    const QString out = web.path() + QStringLiteral("/out/");
    ZDataRecord &volume = Rows->Add("volumes", QStringLiteral("Web"), [&](ZDataRecord &r) {
        r.FieldByID(ZVolume::FieldPath)->SetAsString(web.path() + QLatin1Char('/'));
        r.FieldByID(ZVolume::FieldPathType)->SetAsInteger(ZVolume::PathAbsolute);
    });
    ZDataRecord &gallery = Rows->Add("galleries", QStringLiteral("Rom"), [&](ZDataRecord &r) {
        R::Ref(r, "basevolume", volume);
        R::Text(r, "outputfolder", QStringLiteral("out"));
        R::Text(r, "fileextension", QStringLiteral("html"));
    });
    ZExplorerNode *node = Node(niGallery, QStringLiteral("0044"), gallery.Ukey());

    QStringList opened;
    bool opens = true;
    // Stands in for starting a program: it notes the file and answers with `opens`, which is
    // captured by reference so that each case can change the answer.
    Explorer->SetOpenWithAssociatedProgram([&](const QString &file) {
        opened.append(file);
        return opens;
    });
    const auto errors = [this] {
        QStringList texts;
        for (const auto &m : Boxes.Messages())
            if (m.Kind == ZMessageKind::Error)
                texts.append(m.Text);
        return texts;
    };

    Shown(node);
    Explorer->Pop_GalerieOeffnenClick();
    // The gallery has no objects yet, so the search for a page ends before any file is looked for.
    EXPECT_EQ(errors(), QStringList{QStringLiteral("ohne Basisobjekt")});
    EXPECT_TRUE(opened.isEmpty());

    // The base object's own extension wins over the gallery's.
    Rows->Add("galleryobjects", QStringLiteral("Start"), [&](ZDataRecord &r) {
        r.FieldByID(ZGalleryObject::FieldGallery)->LoadStorageText(gallery.Ukey());
        r.FieldByID(ZGalleryObject::FieldObjectType)->SetAsInteger(ZGalleryObject::KindFolder);
        r.FieldByID(ZGalleryObject::FieldIsBaseObject)->SetAsBoolean(true);
        // Differs from the "html" of the gallery on purpose: a folder holding index.html and
        // image0001.html must then count as one without a page.
        r.FieldByID(ZGalleryObject::FieldFileExtension)->SetAsString(QStringLiteral("htm"));
    });

    struct Case
    {
        const char *name;
        // A name ending in a slash is made as a folder, any other as an empty file.
        QStringList files;
        bool opens;
        // Empty when nothing may be started. In the last case a file and an error are both
        // expected: index.htm is handed over, but the program refuses it.
        QString opened;
        bool error;
    } const cases[] = {
        {"no page", {}, true, QString(), true},
        {"pages of another extension", {QStringLiteral("index.html"), QStringLiteral("image0001.html")}, true, QString(), true},
        {"a folder named like the page", {QStringLiteral("index.htm/")}, true, QString(), true},
        {"first picture page only", {QStringLiteral("image0001.htm")}, true, QStringLiteral("image0001.htm"), false},
        {"index and picture page", {QStringLiteral("index.htm"), QStringLiteral("image0001.htm")}, true, QStringLiteral("index.htm"), false},
        {"the program does not start", {QStringLiteral("index.htm")}, false, QStringLiteral("index.htm"), true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the pages of the case before. A folder that is not there yet counts as removed,
        // so the first round passes as well.
        ASSERT_TRUE(QDir(out).removeRecursively());
        ASSERT_TRUE(QDir().mkpath(out));
        for (const QString &name : c.files) {
            if (name.endsWith(QLatin1Char('/'))) {
                ASSERT_TRUE(QDir().mkpath(out + name));
                continue;
            }
            // Opening for writing already creates the file, and its existence is all the search
            // needs.
            QFile page(out + name);
            ASSERT_TRUE(page.open(QIODevice::WriteOnly));
        }
        // Without this the errors of earlier cases would still be in the list compared below.
        Boxes.Clear();
        opened.clear();
        opens = c.opens;
        Shown(node);
        Explorer->Pop_GalerieOeffnenClick();
        // The whole list is compared, so with index and picture page present the index must be the
        // one file opened, not merely the first.
        EXPECT_EQ(opened, c.opened.isEmpty() ? QStringList() : QStringList{out + c.opened});
        EXPECT_EQ(errors(), c.error ? QStringList{QStringLiteral("keine Startseite")} : QStringList());
        EXPECT_FALSE(DataBase->InTransaction());
    }
}

// A popup entry whose language text is missing shows as a blank row; every node kind, static
// and record, is opened with the shipped texts.
TEST_F(ExplorerPopupTest, NoShownEntryOfAnyNodeKindIsBlank)
{
    // Supplies the shipped texts for this test, as a blank entry would otherwise say nothing about
    // the shipped language file.
    ZShippedTexts texts;
    const auto blanks = [&](ZExplorerNode *node) {
        QStringList blank;
        QMenu *menu = Explorer->VTreeGetPopupMenu(node);
        if (!menu)
            return blank;
        // A text of nothing but spaces counts as blank too, because it looks the same in the menu.
        for (QAction *action : menu->actions())
            if (!action->isSeparator() && action->isVisible() && action->text().trimmed().isEmpty())
                blank.append(action->objectName());
        return blank;
    };
    // Runs over the whole range of kinds, so a new one is included without a change here. A kind
    // that opens no menu passes with an empty list.
    for (int kind = niNone + 1; kind < NodeIdCount; ++kind)
        EXPECT_EQ(blanks(Node(ZNodeId(kind))), QStringList()) << "static node kind " << kind;

    const struct
    {
        ZNodeId Kind;
        const char *Table, *TypeCode;
    } records[] = {
        {niFilm, "filme", "0100"},           {niPerson, "personen", "0500"},   {niPersonGroup, "personengruppen", "0501"},
        {niSlideTray, "diamagazine", "0600"}, {niAnimal, "tiere", "0200"},      {niObject, "objekte", "0300"},
        {niCountry, "laender", "0800"},       {niRegion, "regionen", "0801"},   {niTown, "staedte", "0802"},
        {niTopic, "themen", "1001"},          {niFavorit, "favoriten", "1004"}, {niExport, "exportdefs", "1005"},
    };
    for (const auto &record : records) {
        // A real row is needed for each kind: a record that cannot be found opens no menu, and the
        // check would pass without having looked at one entry.
        ZDataRecord &row = Rows->Add(record.Table, QStringLiteral("Eintrag"));
        EXPECT_EQ(blanks(Node(record.Kind, QString::fromLatin1(record.TypeCode), row.Ukey())), QStringList()) << record.Table;
    }
}

} // namespace explorerpopuptest
