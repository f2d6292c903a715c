// The explorer definition shipped in orvena.xml, on Firebird and on MariaDB: over a catalogue
// with a record for every list of the tree, the whole tree is opened, every list yields its
// records, and every node's select lists exactly the pictures that belong to its record, read
// with all their columns.
#include "ExplorerTestSupport.h"

#include <QMap>
#include <QSet>

namespace {

using R = ZCatalogueRows;

// Every element below the explorer element with the given name, depth first.
void CollectElements(ZXmlNode element, const QByteArray &name, QList<ZXmlNode> &found)
{
    // A match is appended before its own children are searched, which keeps document order. The
    // search goes on inside a match, so nested elements of the same name are found as well. The
    // starting element itself is not tested.
    for (ZXmlNode child = FirstChildElement(element); child; child = NextElement(child)) {
        if (GetNodeName(child) == name)
            found.append(child);
        CollectElements(child, name, found);
    }
}

// Runs once for each backend. FillCatalogue leaves Picture and Picture2 pointing at the two
// picture records, and Expected holds the picture keys for those records that do not show P alone.
class ExplorerDefinitionTest : public ExplorerBackendTest
{
protected:
    void SetUp() override
    {
        ExplorerBackendTest::SetUp();
        // A skip or a fatal failure in the base SetUp only returns from that function. Without
        // this check the filling would go on with no usable catalogue.
        if (IsSkipped() || HasFatalFailure())
            return;
        FillCatalogue();
    }

    // One record for every list of the definition. Picture P carries every link; P2 lies in the
    // film without group, the slide tray without group and the town without region.
    void FillCatalogue()
    {
        // The references returned by Add are used long after further rows have been added, so the
        // records must not move in memory. A record has to be added before another one can refer
        // to it, which fixes the order below.
        ZCatalogueRows &rows = *Rows;
        ZDataRecord &kind = rows.Add("filmarten", QStringLiteral("Kleinbild"));
        ZDataRecord &type = rows.Add("filmtypen", QStringLiteral("Velvia"), [&](ZDataRecord &r) { R::Ref(r, "filmart", kind); });
        ZDataRecord &volume = rows.Add("volumes", QStringLiteral("Platte"), [](ZDataRecord &r) { R::Text(r, "path", QStringLiteral("/fotos/")); });
        ZDataRecord &process = rows.Add("prozesse", QStringLiteral("E6"));
        ZDataRecord &group = rows.Add("filmgroups", QStringLiteral("Reisen"));
        ZDataRecord &film = rows.Add("filme", QStringLiteral("Rom"), [&](ZDataRecord &r) {
            R::Int(r, "nummer", 1);
            R::Ref(r, "filmgroup", group);
            R::Ref(r, "filmtyp", type);
            R::Ref(r, "volume", volume);
            R::Ref(r, "negativprozess", process);
        });
        // Has no film group, film type or volume, so it belongs to the list of films without a
        // group.
        ZDataRecord &loose = rows.Add("filme", QStringLiteral("Lose"), [](ZDataRecord &r) { R::Int(r, "nummer", 2); });
        ZDataRecord &trayGroup = rows.Add("diagroups", QStringLiteral("Vorträge"));
        ZDataRecord &tray = rows.Add("diamagazine", QStringLiteral("Rom 1"), [&](ZDataRecord &r) {
            R::Int(r, "nummer", 1);
            R::Ref(r, "diagroup", trayGroup);
        });
        ZDataRecord &looseTray = rows.Add("diamagazine", QStringLiteral("Rest"), [](ZDataRecord &r) { R::Int(r, "nummer", 2); });
        ZDataRecord &quality = rows.Add("qualitaeten", QStringLiteral("gut"), [](ZDataRecord &r) { R::Int(r, "stufe", 1); });
        ZDataRecord &country = rows.Add("laender", QStringLiteral("Italien"));
        ZDataRecord &region = rows.Add("regionen", QStringLiteral("Latium"), [&](ZDataRecord &r) { R::Ref(r, "land", country); });
        ZDataRecord &town = rows.Add("staedte", QStringLiteral("Rom"), [&](ZDataRecord &r) {
            R::Ref(r, "land", country);
            R::Ref(r, "region", region);
        });
        ZDataRecord &lonelyTown = rows.Add("staedte", QStringLiteral("Vatikan"), [&](ZDataRecord &r) { R::Ref(r, "land", country); });
        // Both towns get a group holding one object and a second object tied directly to the town.
        // The grouped and the ungrouped list thus have something to show in either place.
        for (ZDataRecord *place : {&town, &lonelyTown}) {
            ZDataRecord &geoGroup = rows.Add("geogroups", QStringLiteral("Kirchen"), [&](ZDataRecord &r) { R::Ref(r, "stadt", *place); });
            rows.Add("geoobjekte", QStringLiteral("Dom"), [&](ZDataRecord &r) { R::Ref(r, "geogroup", geoGroup); });
            rows.Add("geoobjekte", QStringLiteral("Brunnen"), [&](ZDataRecord &r) { R::Ref(r, "stadt", *place); });
        }
        ZDataRecord &store = rows.Add("lagerorte", QStringLiteral("Schrank"));
        ZDataRecord &shelf = rows.Add("lagerplaetze", QStringLiteral("Fach 1"), [&](ZDataRecord &r) { R::Ref(r, "lagerort", store); });

        Picture = &rows.Add("bilder", QStringLiteral("Forum"), [&](ZDataRecord &r) {
            R::Ref(r, "film", film);
            R::Int(r, "filmpos", 7);
            R::Ref(r, "diamagazin", tray);
            R::Int(r, "diamagazinpos", 3);
            R::Ref(r, "qualitaet", quality);
            R::Ref(r, "land", country);
            R::Ref(r, "region", region);
            R::Ref(r, "stadt", town);
            R::Ref(r, "lagerort", store);
            R::Ref(r, "lagerplatz", shelf);
            R::Date(r, "makedate", QDate(2004, 5, 1));
            R::Text(r, "orgnam", QStringLiteral("IMG_0007.JPG"));
            R::Int(r, "width", 4000);
        });
        // Quality, region and storage place are left unset on purpose. The missing quality is what
        // puts this picture under "Ohne Qualitätsstufe", see ExpectedFor.
        Picture2 = &rows.Add("bilder", QStringLiteral("Petersdom"), [&](ZDataRecord &r) {
            R::Ref(r, "film", loose);
            R::Ref(r, "diamagazin", looseTray);
            R::Ref(r, "land", country);
            R::Ref(r, "stadt", lonelyTown);
        });
        const ZDataRecord &p = *Picture;

        // Grouped and ungrouped master records, each linked to P.
        const auto linked = [&](const char *groupTable, const char *table, const char *groupColumn, const char *linkTable,
                                const char *linkColumn) {
            ZDataRecord &owner = rows.Add(groupTable, QStringLiteral("Gruppe"));
            ZDataRecord &inGroup = rows.Add(table, QStringLiteral("In Gruppe"), [&](ZDataRecord &r) { R::Ref(r, groupColumn, owner); });
            ZDataRecord &alone = rows.Add(table, QStringLiteral("Allein"));
            for (ZDataRecord *target : {&inGroup, &alone})
                rows.Add(linkTable, QString(), [&](ZDataRecord &r) {
                    R::Ref(r, "bild", p);
                    R::Ref(r, linkColumn, *target);
                });
        };
        linked("personengruppen", "personen", "personengruppe", "bildpersonen", "person");
        linked("gattungen", "tiere", "gattung", "bildtiere", "tier");
        linked("objektarten", "objekte", "objektart", "bildobjekte", "objekt");
        linked("exportgroups", "exportdefs", "exportgroup", "exportdefentries", "exportdef");

        ZDataRecord &topGroup = rows.Add("themengruppen", QStringLiteral("Reisen"));
        ZDataRecord &subGroup = rows.Add("themengruppen", QStringLiteral("Antike"), [&](ZDataRecord &r) { R::Ref(r, "themengruppe", topGroup); });
        // One topic each in the top group, in the group below it and in no group, all linked to P.
        // The null pointer needs the cast because the list in braces must have elements of a
        // single type.
        for (ZDataRecord *owner : {&topGroup, &subGroup, static_cast<ZDataRecord *>(nullptr)}) {
            ZDataRecord &topic = rows.Add("themen", QStringLiteral("Thema"), [&](ZDataRecord &r) {
                if (owner)
                    R::Ref(r, "themengruppe", *owner);
            });
            rows.Add("bildthemen", QString(), [&](ZDataRecord &r) {
                R::Ref(r, "bild", p);
                R::Ref(r, "thema", topic);
            });
        }
        ZDataRecord &favourite = rows.Add("favoriten", QStringLiteral("Beste"));
        rows.Add("favbilder", QString(), [&](ZDataRecord &r) {
            R::Ref(r, "favorit", favourite);
            R::Ref(r, "bild", p);
        });
        rows.Add("userqueries", QStringLiteral("Alle"), [](ZDataRecord &r) { R::Text(r, "sqlquery", QStringLiteral("select * from bilder")); });
        ZDataRecord &gallery = rows.Add("galleries", QStringLiteral("Rom"));
        // The three objects form a chain: Start has no base object, Ordner lies below Start and
        // Seite below Ordner. A list that calls itself has to descend more than one level to reach
        // the last.
        ZDataRecord &base = rows.Add("galleryobjects", QStringLiteral("Start"), [&](ZDataRecord &r) { R::Ref(r, "gallery", gallery); });
        ZDataRecord &folder = rows.Add("galleryobjects", QStringLiteral("Ordner"), [&](ZDataRecord &r) {
            R::Ref(r, "gallery", gallery);
            R::Ref(r, "baseobject", base);
        });
        rows.Add("galleryobjects", QStringLiteral("Seite"), [&](ZDataRecord &r) {
            R::Ref(r, "gallery", gallery);
            R::Ref(r, "baseobject", folder);
        });
        ZDataRecord &hardwareType = rows.Add("hardwaretypen", QStringLiteral("Kamera"));
        rows.Add("hardware", QStringLiteral("F3"), [&](ZDataRecord &r) { R::Ref(r, "hardwaretyp", hardwareType); });
        rows.Add("hersteller", QStringLiteral("Nikon"));
        rows.Add("rezepturen", QStringLiteral("D-76"));
        rows.Add("baeder", QStringLiteral("Stopp"));
        rows.Add("userdata", QStringLiteral("Feld"), [](ZDataRecord &r) { R::Text(r, "objekt", QStringLiteral("1000")); });

        // What P2 shows instead of P, and the country that has both.
        Expected.insert(loose.Ukey(), {Picture2->Ukey()});
        Expected.insert(looseTray.Ukey(), {Picture2->Ukey()});
        Expected.insert(lonelyTown.Ukey(), {Picture2->Ukey()});
        QStringList both{Picture->Ukey(), Picture2->Ukey()};
        // The test sorts the listed keys before comparing, so a list of two has to be sorted in
        // the same way.
        both.sort();
        Expected.insert(country.Ukey(), both);
    }

    QStringList ExpectedFor(const ZExplorerNode &node) const
    {
        // This node is recognised by its caption, as it stands for pictures without a quality and
        // has no quality record whose key could be looked up. For other nodes the record key
        // decides, with P as the default.
        if (node.Data.Caption == QStringLiteral("Ohne Qualitätsstufe"))
            return {Picture2->Ukey()};
        return Expected.value(node.Data.Key, {Picture->Ukey()});
    }

    // Opens every node below, depth first; recursive lists end where the data ends.
    void ExpandAll(ZExplorerNode *node, int depth)
    {
        // Stops a list that keeps finding itself, which would otherwise recurse without end. A
        // node at depth 12 fails the test and is not opened.
        ASSERT_LT(depth, 12) << "the tree does not end";
        // Has to run before the loop, because opening the node is what creates its children.
        Explorer->ExpandNode(node);
        for (const auto &child : node->Children)
            ExpandAll(child.get(), depth + 1);
    }

    ZDataRecord *Picture = nullptr;
    ZDataRecord *Picture2 = nullptr;
    QMap<QString, QStringList> Expected;
};

// Works in three stages on one tree. First everything is opened, then the elements that made nodes
// are compared with those in the definition, and last every node with a select is shown and its
// pictures are compared with the stored rows. An entry in the definition that no test record
// reaches fails the test, so a new list there needs a matching record in FillCatalogue.
TEST_P(ExplorerDefinitionTest, EveryListAndEverySelectOfTheShippedTreeRuns)
{
    // Has to live until the end of the test, since the collected elements and those held by the
    // nodes point into its document.
    const ZDefinition definition = ZDefinition::FromFile(QStringLiteral(ORVENA_SOURCE_DIR "/resources/orvena.xml"));
    ASSERT_NE(definition.Document(), nullptr);
    ZXmlNode explorerElement = FindChildElement(GetRootElement(definition.Document()), "explorer");
    ASSERT_NE(explorerElement, nullptr);
    QList<ZXmlNode> itemsElements;
    CollectElements(explorerElement, "items", itemsElements);
    QList<ZXmlNode> imagesElements;
    CollectElements(explorerElement, "images", imagesElements);

    TDlgExplorer &explorer = MakeExplorer(definition);
    QList<ExplorerNodeData> searched;
    // Searches are only noted down here, so that the type codes can be checked at the end.
    explorer.SetNodeSearch([&](const QString &, const ExplorerNodeData &node) { searched.append(node); });
    explorer.RebuildExplorerTree();
    ASSERT_GT(explorer.Model->RootCount(), 0);
    for (int row = 0; row < explorer.Model->RootCount(); ++row)
        ExpandAll(Root(row), 0);
    // An error while opening the tree would reach the user as a message box, so an empty record of
    // boxes means no list reported one. The first message is printed on failure.
    EXPECT_TRUE(Boxes.Messages().isEmpty()) << Boxes.Messages().value(0).Text.toStdString();

    // Every list made records, so every condition ran and matched.
    QSet<ZXmlNode> madeBy;
    QList<ZExplorerNode *> nodes;
    explorer.Model->WalkPostOrder([&](ZExplorerNode *node) {
        // The node remembers the element that made it. These are handles into the document
        // searched above, so they can be compared directly with itemsElements.
        madeBy.insert(node->Data.Element);
        nodes.append(node);
        return true;
    });
    for (ZXmlNode items : itemsElements)
        EXPECT_TRUE(madeBy.contains(items)) << "no node from <items> in line " << GetNodeLine(items) << ", table "
                                            << GetAttribute(items, "table").toStdString();

    // Every node with a select lists exactly its record's pictures, with every column read.
    const std::unique_ptr<ZResultSet> stored = FDataBase->GetTable(3)->SelectAll(true);
    QMap<QString, ZDataRecord *> storedByKey;
    while (stored->Next())
        storedByKey.insert(stored->Current()->Ukey(), stored->Current());
    QSet<ZXmlNode> ran;
    for (ZExplorerNode *node : nodes) {
        ZXmlNode images = node->Data.Element ? FindChildElement(node->Data.Element, "images") : nullptr;
        if (!images)
            continue;
        // Noted before the kind of select is known, so that selects with another func also count
        // as reached. Those are run by ShowNodePictures, but their pictures are not compared.
        ran.insert(images);
        const bool sql = GetAttribute(images, "func") == "sql";
        explorer.ShowNodePictures(node);
        if (!sql)
            continue;
        // Adds the line and the caption to every failure below. Without it a wrong list could not
        // be traced to its entry in the definition.
        SCOPED_TRACE(QStringLiteral("<images> in line %1 for \"%2\"").arg(GetNodeLine(images)).arg(node->Data.Caption).toStdString());
        QStringList keys = Browser.Keys();
        keys.sort();
        // Exact equality finds both a picture that is missing and one that does not belong, such
        // as P2 below a film that holds only P.
        EXPECT_EQ(keys, ExpectedFor(*node));
        for (const auto &picture : Browser.Pictures) {
            const ZDataRecord *row = storedByKey.value(picture->Ukey());
            ASSERT_NE(row, nullptr);
            // Goes through the columns of the stored row and finds each by name in the listed
            // picture, so their order in the select does not matter. A select that leaves out a
            // column fails as soon as the stored value differs from the unset field.
            for (int i = 0; i < row->GetFields().Count(); ++i) {
                const ZField *want = row->GetFields().GetField(i);
                const ZField *got = picture->Fields().FieldByName(want->ColumnName());
                ASSERT_NE(got, nullptr) << want->ColumnName().toStdString();
                EXPECT_EQ(got->AsStorageText(), want->AsStorageText()) << want->ColumnName().toStdString();
            }
        }
    }
    for (ZXmlNode images : imagesElements)
        EXPECT_TRUE(ran.contains(images)) << "<images> in line " << GetNodeLine(images) << " was never listed";
    // The three searches of the definition were asked for their nodes.
    QSet<QString> searchedCodes;
    // A set, because one search may be asked for by several nodes. It has to match exactly, so a
    // fourth search in the definition fails here until its code is added.
    for (const ExplorerNodeData &node : searched)
        searchedCodes.insert(node.TypeCode);
    EXPECT_EQ(searchedCodes, (QSet<QString>{QStringLiteral("0011"), QStringLiteral("0045"), QStringLiteral("0400")}));
}

// The names become part of the test names and have to differ. Every value other than sqlFirebird
// is called MariaDB, so a third backend would need a case of its own here.
INSTANTIATE_TEST_SUITE_P(Backends, ExplorerDefinitionTest, ::testing::Values(sqlFirebird, sqlMySql),
                         [](const ::testing::TestParamInfo<uint8_t> &info) {
                             return info.param == sqlFirebird ? std::string("Firebird") : std::string("MariaDB");
                         });

} // namespace
