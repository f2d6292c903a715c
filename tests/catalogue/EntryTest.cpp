/*
 * Tests the common entity base class through small test entities, with fakes in place of database,
 * menu, explorer tree and dialog layer. An entity's type code decides its flags, columns,
 * user-defined fields, copy class and menu commands, and the first groups of tests follow that
 * path from construction onwards. The explorer tests build a menu definition as XML, hang nodes on
 * its elements and check which nodes the entity adds, retitles or replaces. Dialog factory, rights
 * and entity classes are program-wide state, so the tests that change them also set them back.
 */
#include <gtest/gtest.h>

#include "MessageBoxes.h"
#include "ObjectTypes.h"
#include "RecordFakes.h"
#include "ScriptedPrompter.h"
#include "database/DataBase.h"
#include "entities/Labor.h"
#include "entities/UserData.h"
#include "records/ColumnTable.h"
#include "xmlWrapper.h"

#include <QDialog>

namespace {

// An entity of any type code, its columns from the column table.
class ZAnyEntry : public ZEntry
{
public:
    // Hands the code straight to the base constructor, so a test can take a type code without a
    // class of its own for it.
    ZAnyEntry(ZRecordContext *database, const QString &typeCode) : ZEntry(database, typeCode) {}
};

// ---- flags and columns ----

struct FlagCase
{
    // Becomes the last part of the test's name, so it has to be unique in the table and may hold
    // only characters that GoogleTest accepts there.
    const char *Name;
    const char *Code;
    bool AcceptsDrop;
    bool UserColumns;
    bool NoBrowserRefresh;
    bool Attributes;
};

const FlagCase kFlagCases[] = {
    {"Bath", "0420", false, true, false, true},
    {"Favourite", "1004", true, true, false, true},
    {"GeoGroup", "0041", false, true, true, true},
    {"ProcessBath", "0010", false, false, false, false},
    {"PlainEntity", "0013", false, false, false, false},
};

// Adds nothing to the parameterised base; TEST_P needs a fixture class whose name also links the
// test to its instantiation below.
class EntryFlags : public ::testing::TestWithParam<FlagCase> {};

TEST_P(EntryFlags, AreCopiedFromTheObjectTypeEntry)
{
    const FlagCase &c = GetParam();
    ZFakeRecordContext db;
    ZAnyEntry entry(&db, QString::fromLatin1(c.Code));
    EXPECT_EQ(entry.GetTypeCode(), QString::fromLatin1(c.Code));
    EXPECT_EQ(entry.AcceptsDrop(), c.AcceptsDrop);
    // Dropping pictures has no column of its own in the cases: for these kinds it is expected to
    // equal the general drop flag.
    EXPECT_EQ(entry.AcceptsPictureDrop(), c.AcceptsDrop);
    EXPECT_EQ(entry.UserColumns(), c.UserColumns);
    EXPECT_EQ(entry.NoBrowserRefresh(), c.NoBrowserRefresh);
    EXPECT_EQ(entry.Attributes(), c.Attributes);
}

INSTANTIATE_TEST_SUITE_P(Kinds, EntryFlags, ::testing::ValuesIn(kFlagCases),
                         [](const auto &info) { return std::string(info.param.Name); });

TEST(EntryColumns, ComeFromTheColumnTableWithTheBackendsSpelling)
{
    ZFakeRecordContext db;
    // The expected fields are read from the same declarations the entity is built from, so a new
    // column in table 31 does not break the count. Only the IDs and their order are compared.
    const std::span<const ZColumnDecl> decls = ColumnDeclsOf(31);
    for (const uint8_t dialect : {uint8_t(sqlFirebird), uint8_t(sqlMySql), uint8_t(sqlOracle)}) {
        // The dialect is set before the bath is built, and each round builds a new one, so the
        // column names are checked for an entity created under that dialect.
        db.Dialect = dialect;
        ZTestProzessBad bath(&db);
        ASSERT_EQ(bath.Fields().Count(), static_cast<int>(decls.size()));
        for (int i = 0; i < bath.Fields().Count(); ++i)
            EXPECT_EQ(bath.Fields().GetField(i)->Id(), decls[static_cast<size_t>(i)].fieldId);
        EXPECT_NE(bath.GetDataRecordField(101), nullptr);
        EXPECT_NE(bath.GetIntegerField(102), nullptr);
        // Firebird gets the column under the altered name iposition; MySQL and Oracle keep
        // position.
        EXPECT_EQ(bath.FieldByID(102)->ColumnName(),
                  dialect == sqlFirebird ? QStringLiteral("iposition") : QStringLiteral("position"));
    }
    // An entity may exist without a database context. It then has the plain column spelling and
    // still knows its table.
    ZTestProzessBad detached(nullptr);
    EXPECT_EQ(detached.FieldByID(102)->ColumnName(), QStringLiteral("position"));
    EXPECT_EQ(detached.TableName(), QStringLiteral("prozessbaeder"));
}

TEST(EntryColumns, StartWithTheInitialValuesAndANewEntityIsModified)
{
    ZFakeRecordContext db;
    ZAnyEntry hardware(&db, QStringLiteral("0400"));
    EXPECT_EQ(hardware.FieldByID(201)->AsInteger(), 1);    // brennweitevon
    EXPECT_EQ(hardware.FieldByID(202)->AsInteger(), 9999); // brennweitebis
    EXPECT_EQ(hardware.FieldByID(204)->AsFloat(), 92.0);   // blendebis
    // Filling in the initial values does not leave a new entity looking unchanged.
    EXPECT_TRUE(hardware.Modified());
}

TEST(EntryColumns, APlainEntityHasOnlyTheBaseFields)
{
    ZFakeRecordContext db;
    ZEntry entry(&db);
    EXPECT_EQ(entry.GetTypeCode(), QStringLiteral("0013"));
    // The count is fixed on purpose here, as this type has no columns beyond those of the base
    // class.
    EXPECT_EQ(entry.Fields().Count(), 6);
    EXPECT_EQ(entry.GetNodeId(), niNone);
}

// ---- user-defined columns ----

TEST(EntryUserColumns, NoDefinitionsGiveNoUserFields)
{
    ZFakeRecordContext db;
    ZTestBad bath(&db);
    // Serves as the baseline: the second bath must have this same number of fields although a
    // definition has been added for type 1000 in between.
    const int plain = bath.Fields().Count();
    db.UserDefs.insert(QStringLiteral("1000"), {{QStringLiteral("K"), 0, 901, 200, 0}});
    ZTestBad again(&db); // definitions of another type do not count
    EXPECT_EQ(again.Fields().Count(), plain);
    EXPECT_EQ(again.FieldByID(901), nullptr);
}

TEST(EntryUserColumns, EachDataTypeGivesItsKind)
{
    ZFakeRecordContext db;
    // The second value of a definition is its data type, the third the number that becomes the
    // field ID. Types 0 and 3 give text, 1 a float and 2 a boolean field.
    db.UserDefs.insert(QStringLiteral("0420"), {{QStringLiteral("A"), 0, 901, 10, 0},
                                                {QStringLiteral("B"), 1, 902, 0, 1},
                                                {QStringLiteral("C"), 2, 903, 0, 0},
                                                {QStringLiteral("D"), 3, 904, 0, 0}});
    ZTestBad bath(&db);
    ASSERT_NE(bath.GetStringField(901), nullptr);
    EXPECT_EQ(bath.GetStringField(901)->MaxLength(), 200); // the definition's size does not matter
    // The column name is derived from the number: 901 gives user901.
    EXPECT_EQ(bath.FieldByID(901)->ColumnName(), QStringLiteral("user901"));
    ASSERT_NE(bath.GetFloatField(902), nullptr);
    // Three decimals are expected although the definition ends in 1, so that value does not reach
    // the field.
    EXPECT_EQ(bath.GetFloatField(902)->Decimals(), 3);
    EXPECT_NE(bath.GetBooleanField(903), nullptr);
    ASSERT_NE(bath.GetStringField(904), nullptr);
    EXPECT_EQ(bath.GetStringField(904)->MaxLength(), 200);
    // They stand in the statements like every column.
    EXPECT_TRUE(bath.BuildInsertStatement(sqlFirebird, ZSqlTextMode::Bound).Text.contains(
        QStringLiteral(",user901,user902,user903,user904)")));
}

TEST(EntryUserColumns, ANumberThatIsAFieldIdAlreadyAddsNothing)
{
    ZFakeRecordContext db;
    // The first definition to claim a number wins. 901 becomes a boolean field, the later text
    // definition for 901 is dropped, and number 1 is already taken by the caption.
    db.UserDefs.insert(QStringLiteral("0420"), {{QStringLiteral("A"), 2, 901, 0, 0},
                                                {QStringLiteral("B"), 0, 901, 0, 0},
                                                {QStringLiteral("C"), 0, 1, 0, 0}});
    ZTestBad bath(&db);
    EXPECT_NE(bath.GetBooleanField(901), nullptr);
    EXPECT_EQ(bath.FieldByID(1)->ColumnName(), QStringLiteral("caption"));
}

TEST(EntryUserColumns, ATypeWithoutUserColumnsIgnoresDefinitions)
{
    ZFakeRecordContext db;
    // Type 0010 is listed in the flag cases above as having no user columns, so the definition is
    // passed over without an error.
    db.UserDefs.insert(QStringLiteral("0010"), {{QStringLiteral("A"), 0, 901, 0, 0}});
    ZTestProzessBad bath(&db);
    EXPECT_EQ(bath.FieldByID(901), nullptr);
}

TEST(EntryUserColumns, AnUnknownDataTypeIsAnInternalError)
{
    ZScriptedPrompter prompter;
    ZFakeRecordContext db;
    db.UserDefs.insert(QStringLiteral("0420"), {{QStringLiteral("A"), 4, 901, 0, 0}});
    // The error comes out of the constructor, so no half-built bath is left to use.
    EXPECT_THROW(ZTestBad bath(&db), EInternalError);
    EXPECT_EQ(prompter.InternalErrors().size(), 1);
}

// ---- copies and classes ----

TEST(EntryCopies, CreateCopyKeepsTheKeyCopyFromClearsIt)
{
    ZRecordTexts texts;
    ZFakeRecordContext db;
    ZTestBad source(&db);
    source.FieldByID(FieldIdUkey)->SetAsString(kTestKey);
    source.FieldByID(FieldIdCaption)->SetAsString(QStringLiteral("Entwickler"));
    source.FieldByID(FieldIdCreator)->SetAsString(QStringLiteral("AB"));
    source.FieldByID(101)->SetAsString(QStringLiteral("FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF"));

    // Comparing the two insert statements with literal values checks the written columns in one
    // go, including the key and creator that a copy for a new record would not keep.
    const std::unique_ptr<ZTestBad> same = ZEntry::CreateCopy<ZTestBad>(&db, source);
    EXPECT_EQ(same->BuildInsertStatement(sqlFirebird, ZSqlTextMode::Literal).Text,
              source.BuildInsertStatement(sqlFirebird, ZSqlTextMode::Literal).Text);
    EXPECT_FALSE(same->IsCopy());
    EXPECT_TRUE(ZDataRecord::IsSame(same.get(), &source));

    // Here the class is chosen at run time by a creating function and the result is typed as the
    // base class; the cast shows that the derived class was really built.
    const std::unique_ptr<ZEntry> byClass = ZEntry::CreateCopy(&CreateEntryOf<ZTestBad>, &db, source);
    EXPECT_NE(dynamic_cast<ZTestBad *>(byClass.get()), nullptr);
    EXPECT_EQ(byClass->Ukey(), kTestKey);
    EXPECT_EQ(byClass->FieldByID(FieldIdCreator)->AsString(), QStringLiteral("AB"));

    ZTestBad fresh(&db);
    // CopyFrom makes the start of a new record: the key is emptied and the caption gets a prefix,
    // so Entwickler becomes Kopie von Entwickler.
    fresh.CopyFrom(&source);
    EXPECT_TRUE(fresh.Ukey().isEmpty());
    EXPECT_EQ(fresh.FieldByID(FieldIdCaption)->AsString(), QStringLiteral("Kopie von Entwickler"));
}

TEST(EntryCopies, CopyClassesAreTheListedKindsOnly)
{
    ZScriptedPrompter prompter;
    // Pictures are not copied through the explorer.
    EXPECT_THROW(ZEntry::CopyClassOf(QStringLiteral("1000")), EInternalError);
    EXPECT_THROW(ZEntry::CopyClassOf(QString()), EInternalError);

    // The registry is keyed by class name. Registering the test class as ZBad replaces the entry,
    // and code 0420 then leads to it.
    RegisterEntityClass(QStringLiteral("ZBad"), &CreateEntryOf<ZTestBad>);
    EXPECT_EQ(ZEntry::CopyClassOf(QStringLiteral("0420")), &CreateEntryOf<ZTestBad>);
    ZFakeRecordContext db;
    ZTestBad bath(&db);
    EXPECT_EQ(bath.GetCopyClass(), &CreateEntryOf<ZTestBad>);
    // The database's registry set-up gives every allowed kind its class.
    const ZDataBase registry;
    const ZEntryClass queries = ZEntry::CopyClassOf(QStringLiteral("0011"));
    ASSERT_NE(queries, nullptr);
    EXPECT_NE(dynamic_cast<ZUserQuery *>(queries(&db).get()), nullptr);
    // Two errors for the two refused codes above; the lookups that succeed add none.
    EXPECT_EQ(prompter.InternalErrors().size(), 2);
    // Later tests meet the program's own bath again.
    RegisterEntityClass(QStringLiteral("ZBad"), &CreateEntryOf<ZBad>);
}

// ---- texts ----

class ZEmptyCodeEntry : public ZEntry
{
public:
    // An empty type code leads to no table, which gives the texts test below its fallback case.
    explicit ZEmptyCodeEntry(ZRecordContext *database) : ZEntry(database, QString()) {}
};

TEST(EntryTexts, DisplayListAndSortTextAreTheCaptionTypeNameFromTheLanguage)
{
    ZRecordTexts texts;
    ZFakeRecordContext db;
    ZTestBad bath(&db);
    bath.FieldByID(FieldIdCaption)->SetAsString(QStringLiteral("Stoppbad"));
    EXPECT_EQ(bath.GetDisplayText(), QStringLiteral("Stoppbad"));
    EXPECT_EQ(bath.GetListText(), QStringLiteral("Stoppbad"));
    EXPECT_EQ(bath.GetSortText(), QStringLiteral("Stoppbad"));
    EXPECT_EQ(bath.GetTypeName(), QStringLiteral("Bad"));

    ZEmptyCodeEntry nameless(&db);
    // Without a known type the name falls back to the general word instead of staying empty.
    EXPECT_EQ(nameless.GetTypeName(), QStringLiteral("Objekt"));
    EXPECT_EQ(nameless.Table(), nullptr);
    EXPECT_EQ(nameless.TableDecl(), nullptr);
}

// ---- property dialog ----

class ZFakeDialogs : public ZPropertyDialogFactory
{
public:
    // Installs itself on construction and removes itself on destruction, so the factory is in
    // force exactly as long as the object lives. Copying is ruled out because the end of a copy
    // would uninstall the factory while the first object still exists.
    ZFakeDialogs() { SetPropertyDialogFactory(this); }
    ~ZFakeDialogs() override { SetPropertyDialogFactory(nullptr); }
    ZFakeDialogs(const ZFakeDialogs &) = delete;
    ZFakeDialogs &operator=(const ZFakeDialogs &) = delete;

    // Set to false, the factory answers nullptr, as one that has no dialog for the entity.
    bool Knows = true;
    QList<QString> Asked;
    QDialog *CreatePropertyDialog(ZEntry &entry) override
    {
        Asked.append(entry.GetTypeCode());
        return Knows ? new QDialog : nullptr;
    }
};

TEST(EntryPropertyDialog, ComesFromTheInstalledFactory)
{
    ZScriptedPrompter prompter;
    ZFakeRecordContext db;
    ZTestBad bath(&db);
    EXPECT_EQ(bath.CreatePropertyDialog(), nullptr); // no editing layer installed

    ZFakeDialogs dialogs;
    // The fake creates the dialog without a parent, so the caller owns it and has to delete it.
    std::unique_ptr<QDialog> dialog(bath.CreatePropertyDialog());
    EXPECT_NE(dialog, nullptr);
    EXPECT_EQ(dialogs.Asked, QList<QString>{QStringLiteral("0420")});

    dialogs.Knows = false;
    // A missing factory is a normal state and gives nullptr, but an installed factory that knows
    // no dialog for the entity is an internal error. The count of one below confirms that the
    // first call reported nothing.
    EXPECT_THROW(bath.CreatePropertyDialog(), EInternalError);
    EXPECT_EQ(prompter.InternalErrors().size(), 1);
}

// ---- explorer popup ----

// Sets the role's rights for one test and clears them again.
class ZRightsScope
{
public:
    // The flag is captured by value because the reader is called long after the constructor's
    // parameter is gone.
    explicit ZRightsScope(bool allRights) { SetAllRightsReader([allRights] { return allRights; }); }
    ~ZRightsScope()
    {
        ClearRights();
        SetAllRightsReader({});
    }
    ZRightsScope(const ZRightsScope &) = delete;
    ZRightsScope &operator=(const ZRightsScope &) = delete;

    // Overwrites the four rights in the global object table, so a second call for the same code
    // replaces the first grant rather than adding to it. A code that is not in the table changes
    // nothing.
    static void Grant(const char *code, bool view, bool create, bool edit, bool remove)
    {
        for (TGlobalObjectData &entry : GlobalObjectTable)
            if (entry.Code == QLatin1String(code)) {
                entry.RightView = view;
                entry.RightCreate = create;
                entry.RightEdit = edit;
                entry.RightDelete = remove;
                return;
            }
    }
};

TEST(EntryExplorerMenu, AllRightsShowEveryCommandTheKindAllows)
{
    ZRightsScope rights(true);
    ZFakeRecordContext db;
    ZTestBad bath(&db);
    ZFakeMenu menu;
    bath.PrepareExplorerMenu(menu);
    // Comparing the whole map also catches a command that is set without being expected here.
    EXPECT_EQ(menu.Visible, (QMap<QString, bool>{{"Pop_Loeschen", true},
                                                  {"Pop_Eigenschaften", true},
                                                  {"Pop_Attribute", true},
                                                  {"Pop_Kopieren", true},
                                                  {"Pop_KnotenAktualisieren", true}}));

    // Having all rights does not override the database: a record it reports as not deletable loses
    // the delete command.
    db.Deletable = false;
    ZTestProzessBad processBath(&db); // neither attributes nor copies
    processBath.PrepareExplorerMenu(menu);
    EXPECT_FALSE(menu.Visible.value("Pop_Loeschen"));
    EXPECT_TRUE(menu.Visible.value("Pop_Eigenschaften"));
    EXPECT_FALSE(menu.Visible.value("Pop_Attribute"));
    EXPECT_FALSE(menu.Visible.value("Pop_Kopieren"));
}

TEST(EntryExplorerMenu, TheRolesRightsDecide)
{
    ZRightsScope rights(false);
    ZFakeRecordContext db;
    ZTestBad bath(&db);
    ZFakeMenu menu;
    bath.PrepareExplorerMenu(menu);
    // With no rights granted only refreshing the node remains, as it depends on none of them.
    EXPECT_EQ(menu.Visible, (QMap<QString, bool>{{"Pop_Loeschen", false},
                                                  {"Pop_Eigenschaften", false},
                                                  {"Pop_Attribute", false},
                                                  {"Pop_Kopieren", false},
                                                  {"Pop_KnotenAktualisieren", true}}));

    // Edit alone opens the properties; copying needs view and create.
    ZRightsScope::Grant("0420", false, true, true, false);
    bath.PrepareExplorerMenu(menu);
    EXPECT_TRUE(menu.Visible.value("Pop_Eigenschaften"));
    EXPECT_TRUE(menu.Visible.value("Pop_Attribute"));
    EXPECT_FALSE(menu.Visible.value("Pop_Kopieren"));
    EXPECT_FALSE(menu.Visible.value("Pop_Loeschen"));

    // Now view and create are both present, so copying appears, and the delete right brings its
    // command back.
    ZRightsScope::Grant("0420", true, true, false, true);
    bath.PrepareExplorerMenu(menu);
    EXPECT_TRUE(menu.Visible.value("Pop_Kopieren"));
    EXPECT_TRUE(menu.Visible.value("Pop_Loeschen"));
}

// ---- explorer nodes ----

// A menu definition built in memory.
class ExplorerNodes : public ::testing::Test
{
protected:
    // Each test gets a new document with an empty root element, and a bath with a key, since nodes
    // are found again by that key.
    void SetUp() override
    {
        FDocument = NewXmlDocument();
        FRoot = NewDocElement(FDocument, "explorer");
        SetRootElement(FDocument, FRoot);
        FBath.FieldByID(FieldIdUkey)->SetAsString(kTestKey);
        FBath.FieldByID(FieldIdCaption)->SetAsString(QStringLiteral("Entwickler"));
    }
    void TearDown() override { FreeXmlDocument(FDocument); }

    // Adds a child element with its attributes to the given parent. The element belongs to the
    // document and is released with it in TearDown.
    ZXmlNode Element(ZXmlNode parent, const char *name, std::initializer_list<std::pair<const char *, const char *>> attributes)
    {
        ZXmlNode element = AddChildElement(parent, name);
        for (const auto &[key, value] : attributes)
            AddAttribute(element, key, value);
        return element;
    }
    // A node that lists baths below the given definition element.
    ZExplorerNode *BathList(ZExplorerNode *parent, ZXmlNode element, const QString &key = QString())
    {
        // The kind makes the node a candidate for baths. The key stays empty unless the node
        // itself stands for a record, and it is what a query's ${key} is filled with.
        ExplorerNodeData data;
        data.Element = element;
        data.ItemKinds = {niBath};
        data.Key = key;
        return FExplorer.Add(parent, data);
    }

    ZXmlDocument FDocument = nullptr;
    ZXmlNode FRoot = nullptr;
    ZFakeExplorer FExplorer;
    // Has to be declared before the bath: the bath is built with its address, and members are
    // destroyed in reverse order, so the context outlives it.
    ZFakeRecordContext FDb;
    ZTestBad FBath{&FDb};
};

TEST_F(ExplorerNodes, AnAddedNodeCarriesTheEntityAndTheElementsAttributes)
{
    ZXmlNode items = Element(FRoot, "items", {{"table", "baeder"}, {"image", "12"}, {"sortorder", "B"}});
    // The child element inside items is what gives the new node its expand button; the attributes
    // here do not ask for one.
    AddChildElement(items, "node");
    ZExplorerNode *node = FBath.AddExplorerNode(nullptr, items);
    ASSERT_NE(node, nullptr);
    EXPECT_TRUE(node->HasChildren);
    EXPECT_EQ(node->Data.Element, items);
    EXPECT_EQ(node->Data.NodeKind, niBath);
    EXPECT_EQ(node->Data.Key, kTestKey);
    EXPECT_EQ(node->Data.TypeCode, QStringLiteral("0420"));
    EXPECT_EQ(node->Data.Caption, QStringLiteral("Entwickler"));
    EXPECT_EQ(node->Data.SortOrder, QStringLiteral("B"));
    EXPECT_EQ(node->Data.ImageIndex, 12);
    EXPECT_FALSE(node->Data.AcceptsPictures);
}

TEST_F(ExplorerNodes, ExpandButtonAndImageFollowTheElement)
{
    struct Case
    {
        const char *Name;
        const char *Recursive; // nullptr: no attribute
        const char *Image;
        bool HasChildren;
        int ImageIndex;
    };
    // The recursive attribute counts as true for "true" in any case and for a number other than 0.
    // An unreadable text counts as false, and an unreadable image as 0.
    const Case cases[] = {
        {"recursive true in capitals", "TRUE", "x", true, 0},
        {"recursive as a number", "2", nullptr, true, 0},
        {"recursive zero", "0", "7", false, 7},
        {"recursive unreadable", "ja", "", false, 0},
        {"no attributes", nullptr, nullptr, false, 0},
    };
    for (const Case &c : cases) {
        // The element has no children, so the expand button depends on the recursive attribute
        // alone.
        ZXmlNode items = AddChildElement(FRoot, "items");
        if (c.Recursive)
            AddAttribute(items, "recursive", c.Recursive);
        if (c.Image)
            AddAttribute(items, "image", c.Image);
        ZExplorerNode *node = FBath.AddExplorerNode(nullptr, items);
        EXPECT_EQ(node->HasChildren, c.HasChildren) << c.Name;
        EXPECT_EQ(node->Data.ImageIndex, c.ImageIndex) << c.Name;
    }
}

TEST_F(ExplorerNodes, RefreshAddsTheEntityWhereItsTableOrASelectIsListed)
{
    ZXmlNode definition = Element(FRoot, "node", {});
    ZXmlNode own = Element(definition, "items", {{"table", "baeder"}});
    ZXmlNode select = Element(definition, "items", {{"table", "select"}});
    ZXmlNode films = Element(definition, "items", {{"table", "filme"}});
    Element(definition, "node", {}); // not an items element
    ZExplorerNode *list = BathList(nullptr, definition);
    ExplorerNodeData unrelated;
    unrelated.Element = definition;
    // Shares the definition element with the bath list but lists another kind, so the bath must
    // not be added below it.
    unrelated.ItemKinds = {niFilm};
    ZExplorerNode *filmList = FExplorer.Add(nullptr, unrelated);

    FBath.RefreshExplorerNodes();
    ASSERT_EQ(list->Children.size(), 2u);
    EXPECT_EQ(list->Children[0]->Data.Element, own);
    EXPECT_EQ(list->Children[1]->Data.Element, select);
    EXPECT_EQ(list->Children[0]->Data.Key, kTestKey);
    EXPECT_TRUE(filmList->Children.empty());
    // One sort per items element, the film list's too.
    ASSERT_EQ(FExplorer.Sorts.size(), 3);
    EXPECT_EQ(FExplorer.Sorts[2].Element, films);
    // None of the items elements has a query, so the database is not asked whether the row
    // matches.
    EXPECT_TRUE(FDb.Counts.isEmpty());
    EXPECT_EQ(FExplorer.Updates, 1);
    // The tree's update bracket is opened once for the whole refresh and closed again.
    EXPECT_EQ(FExplorer.OpenUpdates, 0);
}

TEST_F(ExplorerNodes, AQueryAddsTheEntityOnlyWhenItsRowMatches)
{
    ZXmlNode definition = Element(FRoot, "node", {});
    Element(definition, "items", {{"table", "baeder"}, {"query", "(rezeptur = '${key}') or (filmtyp = '${key}')"}});
    ZExplorerNode *keyless = BathList(nullptr, definition);
    ZExplorerNode *keyed = BathList(nullptr, definition, QStringLiteral("CCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCC"));

    // The fake answers every count with this number; 1 means that the bath's row meets the query.
    FDb.CountAnswer = 1;
    FBath.RefreshExplorerNodes();
    ASSERT_EQ(FDb.Counts.size(), 2);
    EXPECT_EQ(FDb.Counts[0].Table, 27);
    // The keys are bound, and the restriction to the row holds for both alternatives of the
    // "or". Under a node without key "${key}" compares against "-".
    const QString condition = QStringLiteral("((rezeptur = ?) or (filmtyp = ?)) and (ukey = ?)");
    const QString node = QStringLiteral("CCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCC");
    EXPECT_EQ(FDb.Counts[0].Condition, condition);
    // The values follow the question marks from left to right: both uses of ${key} first, the
    // bath's own key last.
    EXPECT_EQ(FDb.Counts[0].Values, (QVariantList{QStringLiteral("-"), QStringLiteral("-"), kTestKey}));
    EXPECT_EQ(FDb.Counts[1].Condition, condition);
    EXPECT_EQ(FDb.Counts[1].Values, (QVariantList{node, node, kTestKey}));
    EXPECT_EQ(keyless->Children.size(), 1u);
    EXPECT_EQ(keyed->Children.size(), 1u);

    FDb.CountAnswer = 0;
    FBath.RefreshExplorerNodes();
    // With a count of 0 no second node is added, and the one from the first refresh stays.
    EXPECT_EQ(keyless->Children.size(), 1u);
}

TEST_F(ExplorerNodes, ARecursiveNodeLooksAtItsOwnElementAndTheFollowingItems)
{
    ZXmlNode before = Element(FRoot, "items", {{"table", "baeder"}});
    ZXmlNode recursive = Element(FRoot, "items", {{"table", "baeder"}, {"recursive", "true"}});
    Element(FRoot, "node", {});
    ZXmlNode after = Element(FRoot, "items", {{"table", "select"}});
    ExplorerNodeData data;
    // The node stands on an items element itself, not on the parent of several. The search begins
    // there and goes on through the following siblings, so the element before it is left out.
    data.Element = recursive;
    data.RecursiveItems = true;
    data.ItemKinds = {niBath};
    ZExplorerNode *node = FExplorer.Add(nullptr, data);

    FBath.RefreshExplorerNodes();
    ASSERT_EQ(node->Children.size(), 2u);
    EXPECT_EQ(node->Children[0]->Data.Element, recursive);
    EXPECT_EQ(node->Children[1]->Data.Element, after);
    for (const auto &child : node->Children)
        EXPECT_NE(child->Data.Element, before);
}

TEST_F(ExplorerNodes, UpdateRetitlesTheEntitysNodesAndSortsTheirParents)
{
    ZXmlNode items = Element(FRoot, "items", {{"table", "baeder"}, {"sort", "true"}});
    ZExplorerNode *list = BathList(nullptr, FRoot);
    ZExplorerNode *below = FBath.AddExplorerNode(list, items);
    ZExplorerNode *atRoot = FBath.AddExplorerNode(nullptr, items);
    ExplorerNodeData rootData; // static root nodes carry no key
    ZExplorerNode *staticNode = FExplorer.Add(nullptr, rootData);

    FBath.FieldByID(FieldIdCaption)->SetAsString(QStringLiteral("Stoppbad"));
    FBath.UpdateExplorerNodes();
    EXPECT_EQ(below->Data.Caption, QStringLiteral("Stoppbad"));
    EXPECT_EQ(atRoot->Data.Caption, QStringLiteral("Stoppbad"));
    EXPECT_EQ(below->Repaints, 1);
    EXPECT_EQ(atRoot->Repaints, 1);
    // Two nodes were retitled, but only the one below the list leads to a sort.
    ASSERT_EQ(FExplorer.Sorts.size(), 1); // a root node has no parent to sort
    EXPECT_EQ(FExplorer.Sorts[0].Node, list);
    EXPECT_EQ(FExplorer.Sorts[0].Element, items);

    // While the tree is being rebuilt, nodes are still repainted, which brings the count to 2, but
    // no further sort is made.
    FExplorer.RebuildingFlag = true;
    FBath.UpdateExplorerNodes();
    EXPECT_EQ(FExplorer.Sorts.size(), 1);
    EXPECT_EQ(below->Repaints, 2);

    // A record without key must not take the static nodes for its own.
    ZTestBad unsaved(&FDb);
    unsaved.FieldByID(FieldIdCaption)->SetAsString(QStringLiteral("Neu"));
    unsaved.UpdateExplorerNodes();
    unsaved.RebuildExplorerNodes();
    EXPECT_TRUE(staticNode->Data.Caption.isEmpty());
    EXPECT_EQ(staticNode->Repaints, 0);
    // The four are the list, the two bath nodes and the static node: rebuilding an entity without
    // a key neither removes nor adds one.
    EXPECT_EQ(FExplorer.CountNodes(), 4);
}

TEST_F(ExplorerNodes, RebuildReplacesTheNodesAndShowsTheFirst)
{
    ZXmlNode definition = Element(FRoot, "node", {});
    ZXmlNode items = Element(definition, "items", {{"table", "baeder"}});
    ZExplorerNode *list = BathList(nullptr, definition);
    ZExplorerNode *stale = FBath.AddExplorerNode(list, items);
    FBath.AddExplorerNode(stale, items); // nested below the old node
    ExplorerNodeData elsewhere;
    elsewhere.Key = kTestKey;
    // This node has the bath's key but no definition element and no parent. It is removed with the
    // others and not replaced.
    FExplorer.Add(nullptr, elsewhere);
    ASSERT_EQ(FExplorer.CountNodes(), 4);

    FBath.FieldByID(FieldIdCaption)->SetAsString(QStringLiteral("Stoppbad"));
    FBath.RebuildExplorerNodes();
    // Of the four nodes the three with the bath's key go, the nested one together with its parent,
    // and one new node appears below the list. The pointer stale must not be used from here on.
    EXPECT_EQ(FExplorer.CountNodes(), 2);
    ASSERT_EQ(list->Children.size(), 1u);
    EXPECT_EQ(list->Children[0]->Data.Caption, QStringLiteral("Stoppbad"));
    EXPECT_EQ(FExplorer.Shown, QList<ZExplorerNode *>{list->Children[0].get()});
}

TEST(ExplorerNodesWithoutExplorer, EveryOperationDoesNothing)
{
    // The rest of the test only means something without a tree, so it stops here if one is still
    // installed.
    ASSERT_EQ(ExplorerTree(), nullptr);
    ZFakeRecordContext db;
    ZTestBad bath(&db);
    bath.FieldByID(FieldIdUkey)->SetAsString(kTestKey);
    EXPECT_EQ(bath.AddExplorerNode(nullptr, nullptr), nullptr);
    bath.RefreshExplorerNodes();
    bath.UpdateExplorerNodes();
    bath.RebuildExplorerNodes();
    bath.DeleteRecord();
    // Deleting still reaches the database with its one statement; only the work on the tree is
    // left out.
    EXPECT_EQ(db.Statements.size(), 1);
    EXPECT_TRUE(db.Counts.isEmpty());
}

} // namespace
