// Master data, places, makers and persons on real catalogues: the classes the registry makes,
// every delete cascade on Firebird and MariaDB, topic paths and the guard against a group below
// itself, the thumbnail colour, the film type's capacity, texts and popup items.
#include <gtest/gtest.h>

#include "StoreTestSupport.h"
#include "entities/BildLinks.h"
#include "entities/OrtePersonen.h"
#include "entities/Stammdaten.h"
#include "records/Session.h"
#include "records/TableRegistry.h"

#include <tuple>
#include <typeinfo>

namespace {

// Stands in for the filter panel while it lives and notes each removal as "list:key", for example
// "Lv_Tiere:" followed by the key of the deleted animal.
class ZRecordedFilterPanel : public ZFilterPanelLink
{
public:
    ZRecordedFilterPanel() { SetFilterPanelLink(this); }
    ~ZRecordedFilterPanel() override { SetFilterPanelLink(nullptr); }
    void RemoveFilterItem(const QString &listName, const QString &key) override { Removed.append(listName + QLatin1Char(':') + key); }
    QStringList Removed;
};

// ---- the classes ----

TEST(MasterDataClasses, EveryTableOfTheseFamiliesMakesRecordsOfItsOwnClass)
{
    // The names typeid gives are not portable text, but they are only compared with names from the
    // same program, where equal types give equal names.
    const QMap<QString, QString> classes = {
        {"bildobjekte", typeid(ZBildObjekt).name()},   {"bildpersonen", typeid(ZBildPerson).name()},
        {"bildtiere", typeid(ZBildTier).name()},       {"bildhardware", typeid(ZBildHardware).name()},
        {"bildthemen", typeid(ZBildThema).name()},     {"bildwoerter", typeid(ZBildWort).name()},
        {"stichworte", typeid(ZStichwort).name()},     {"filmarten", typeid(ZFilmArt).name()},
        {"filmtypen", typeid(ZFilmTyp).name()},        {"gattungen", typeid(ZGattung).name()},
        {"tiere", typeid(ZTier).name()},               {"objektarten", typeid(ZObjektArt).name()},
        {"objekte", typeid(ZObjekt).name()},           {"qualitaeten", typeid(ZQualitaet).name()},
        {"themengruppen", typeid(ZThemenGruppe).name()}, {"themen", typeid(ZThema).name()},
        {"hardwaretypen", typeid(ZHardwareTyp).name()}, {"hardware", typeid(ZHardware).name()},
        {"laender", typeid(ZLand).name()},             {"regionen", typeid(ZRegion).name()},
        {"staedte", typeid(ZStadt).name()},            {"hersteller", typeid(ZHersteller).name()},
        {"personengruppen", typeid(ZPersonenGruppe).name()}, {"personen", typeid(ZPerson).name()},
    };
    // No catalogue is opened: creating a record needs just the table's declaration.
    ZDataBase database;
    for (auto it = classes.constBegin(); it != classes.constEnd(); ++it) {
        SCOPED_TRACE(it.key().toStdString());
        std::unique_ptr<ZDataRecord> record = database.TableByName(it.key())->CreateRecord();
        // typeid of the dereferenced pointer gives the class of the object itself, not
        // ZDataRecord, the type of the pointer. A table without a class of its own would show up
        // here.
        EXPECT_EQ(QString::fromLatin1(typeid(*record).name()), it.value());
        EXPECT_EQ(record->GetTypeCode(), QString::fromLatin1(TableDeclByName(it.key())->typeCode));
    }
    // The explorer's copy command finds the classes these families provide.
    for (const char *code : {"0101", "0102", "0400", "0001", "0300", "0500", "0200"}) {
        SCOPED_TRACE(code);
        // The lookup yields something callable that makes the entry for a database. It is asserted
        // first, because the next check calls it.
        const ZEntryClass copyClass = ZEntry::CopyClassOf(QString::fromLatin1(code));
        ASSERT_NE(copyClass, nullptr);
        EXPECT_EQ(copyClass(&database)->GetTypeCode(), QString::fromLatin1(code));
    }
}

// ---- delete cascades on both backends ----

struct ZReferrer
{
    // The pair names a place where another record's key is stored: the table, and the column
    // within it.
    const char *Table;
    const char *Column;
};

// One kind of record and what its deletion does elsewhere. Rows in Removed vanish with it. Rows in
// Reset stay, but their column goes back to "-", the stored form of no reference.
struct ZCascadeCase
{
    const char *Name;
    const char *Table; // of the deleted record
    std::vector<ZReferrer> Removed;
    std::vector<ZReferrer> Reset;
    const char *FilterList; // the filter panel's list the record leaves; none when empty
};

// The list is built on the first call and kept as a static, so the returned reference stays valid
// and both backends go through the same cases.
const std::vector<ZCascadeCase> &CascadeCases()
{
    // A table may stand in one case more than once with different columns, such as bilder under
    // hardware with kamera and objektiv, and each entry gets referring rows of its own. A new
    // reference to one of these records needs an entry here, or its cascade goes untested.
    static const std::vector<ZCascadeCase> cases = {
        {"film kind", "filmarten", {}, {{"filmtypen", "filmart"}}, ""},
        {"film type", "filmtypen", {{"baeder", "filmtyp"}, {"prozesse", "filmtyp"}}, {{"filme", "filmtyp"}}, ""},
        {"species", "gattungen", {}, {{"tiere", "gattung"}}, ""},
        {"animal", "tiere", {{"bildtiere", "tier"}, {"galleryimages", "source"}}, {}, "Lv_Tiere"},
        {"object kind", "objektarten", {}, {{"objekte", "objektart"}}, ""},
        {"object", "objekte", {{"bildobjekte", "objekt"}, {"galleryimages", "source"}}, {}, "Lv_Objekte"},
        {"quality level", "qualitaeten", {}, {{"bilder", "qualitaet"}}, "Lv_Qualitaeten"},
        {"topic", "themen", {{"bildthemen", "thema"}, {"galleryimages", "source"}}, {}, ""},
        {"hardware",
         "hardware",
         {{"bildhardware", "hardware"}, {"baeder", "fotopapier"}, {"prozesse", "fotopapier"}},
         {{"filme", "kamera"}, {"bilder", "kamera"}, {"bilder", "objektiv"}},
         ""},
        {"country",
         "laender",
         {{"regionen", "land"}, {"staedte", "land"}, {"geoobjekte", "land"}, {"geogroups", "land"}, {"galleryimages", "source"}},
         {{"bilder", "land"}},
         ""},
        {"region",
         "regionen",
         {{"staedte", "region"}, {"geoobjekte", "region"}, {"geogroups", "region"}, {"galleryimages", "source"}},
         {{"bilder", "region"}},
         ""},
        {"city", "staedte", {{"geoobjekte", "stadt"}, {"geogroups", "stadt"}, {"galleryimages", "source"}}, {{"bilder", "stadt"}}, ""},
        {"maker",
         "hersteller",
         {},
         {{"diamagazine", "hersteller"}, {"filmtypen", "hersteller"}, {"hardware", "hersteller"}, {"rezepturen", "hersteller"}},
         ""},
        {"person group", "personengruppen", {}, {{"personen", "personengruppe"}}, ""},
        {"person",
         "personen",
         {{"bildpersonen", "person"}, {"galleryimages", "source"}},
         {{"hardware", "besitzer"}, {"tiere", "besitzer"}, {"objekte", "besitzer"}, {"filme", "copyright"}, {"bilder", "copyright"}},
         "Lv_Personen"},
    };
    return cases;
}

// Runs its tests once per backend, each on a catalogue reached through Store.
class MasterDataOnBackend : public ZStoreOnBackend
{
protected:

    // A row of the table whose column refers to the key.
    QString AddReferrer(const ZReferrer &referrer, const QString &key)
    {
        // The column is found by name at run time, since the referrers are plain data and not
        // field constants of a class.
        return Store->AddRow(TableIndex(referrer.Table), QStringLiteral("ref"),
                             [&](ZDataRecord &r) { r.Fields().FieldByName(QString::fromLatin1(referrer.Column))->LoadStorageText(key); });
    }

    int Count(const ZReferrer &referrer, const QString &key)
    {
        // A placeholder can stand for a value but not for a column, so the column name becomes
        // part of the text and the key is passed as a parameter.
        return Store->Db->GetTable(TableIndex(referrer.Table))
            ->CountWhere(QString::fromLatin1(referrer.Column) + QStringLiteral(" = ?"), {key});
    }

    QString Column(const ZReferrer &referrer, const QString &row)
    {
        const std::unique_ptr<ZDataRecord> record = Store->Db->GetTable(TableIndex(referrer.Table))->FindByUkey(row);
        // The marker tells a row that was deleted from one that was merely reset. Without it, a
        // cascade that removes too much would be hard to recognise in a failure.
        return record ? record->Fields().FieldByName(QString::fromLatin1(referrer.Column))->AsString() : QStringLiteral("<gone>");
    }

    // The helper returns void because the ASSERT macros of gtest can only be used in such
    // functions.
    void DeleteInTransaction(int table, const QString &key)
    {
        Store->Db->BeginTransaction();
        std::unique_ptr<ZDataRecord> record = Store->Db->GetTable(table)->FindByUkey(key);
        ASSERT_NE(record, nullptr);
        // The delete goes through the record and not through a statement, as the cascades belong
        // to the entity classes.
        record->DeleteRecord();
        Store->Db->CommitTransaction();
    }

};

// The cases share one store. Each makes two new records of its table and lets every listed column
// refer to both, so the second set of rows shows that the delete touches nothing beyond its own
// key.
TEST_P(MasterDataOnBackend, EachDeleteRemovesOrResetsExactlyTheRowsThatReferToIt)
{
    ZRecordedFilterPanel panel;
    for (const ZCascadeCase &row : CascadeCases()) {
        SCOPED_TRACE(row.Name);
        const int table = TableIndex(row.Table);
        const QString doomed = Store->AddRow(table, QStringLiteral("weg"));
        const QString kept = Store->AddRow(table, QStringLiteral("bleibt"));
        // Kept in the order of row.Reset, because the checks below pair the two lists by index.
        std::vector<std::pair<QString, QString>> reset; // referring row, control row
        for (const ZReferrer &referrer : row.Reset)
            reset.emplace_back(AddReferrer(referrer, doomed), AddReferrer(referrer, kept));
        for (const ZReferrer &referrer : row.Removed) {
            AddReferrer(referrer, doomed);
            AddReferrer(referrer, kept);
        }
        // Emptied once the rows are made and just before the delete, so that what it holds
        // afterwards comes from this delete alone.
        panel.Removed.clear();

        DeleteInTransaction(table, doomed);

        EXPECT_EQ(Store->Db->GetTable(table)->FindByUkey(doomed), nullptr);
        EXPECT_NE(Store->Db->GetTable(table)->FindByUkey(kept), nullptr);
        for (const ZReferrer &referrer : row.Removed) {
            SCOPED_TRACE(std::string(referrer.Table) + "." + referrer.Column);
            // The key is new in each case, so rows left over from earlier cases cannot disturb
            // these counts of 0 and 1.
            EXPECT_EQ(Count(referrer, doomed), 0);
            EXPECT_EQ(Count(referrer, kept), 1);
        }
        for (size_t i = 0; i < row.Reset.size(); ++i) {
            SCOPED_TRACE(std::string(row.Reset[i].Table) + "." + row.Reset[i].Column);
            EXPECT_EQ(Column(row.Reset[i], reset[i].first), QStringLiteral("-"));
            EXPECT_EQ(Column(row.Reset[i], reset[i].second), kept);
        }
        // The whole list is compared: exactly one removal where the case names a filter list, and
        // none where it does not.
        const QStringList expected = QString::fromLatin1(row.FilterList).isEmpty()
                                         ? QStringList()
                                         : QStringList{QString::fromLatin1(row.FilterList) + QLatin1Char(':') + doomed};
        EXPECT_EQ(panel.Removed, expected);
    }
}

// Deleting a place clears it and the places below it on the pictures, while the places above it
// stay. Here the region goes first, which leaves the picture its country, and then the country
// goes too.
TEST_P(MasterDataOnBackend, PlacesGoDownTheHierarchyOnPicturesButNotUp)
{
    const QString country = Store->AddRow(TableIndex("laender"), QStringLiteral("Deutschland"));
    const QString region = Store->AddRow(TableIndex("regionen"), QStringLiteral("NRW"),
                                         [&](ZDataRecord &r) { r.FieldByID(ZRegion::FieldLand)->LoadStorageText(country); });
    const QString city = Store->AddRow(TableIndex("staedte"), QStringLiteral("Köln"), [&](ZDataRecord &r) {
        r.FieldByID(ZStadt::FieldLand)->LoadStorageText(country);
        r.FieldByID(ZStadt::FieldRegion)->LoadStorageText(region);
    });
    const QString film = Store->AddFilm(1);
    // The picture refers to all three levels itself, so each column can be checked on its own
    // after the region is deleted.
    const QString picture = Store->AddPicture(film, 1, [&](ZBild &p) {
        p.FieldByID(ZBild::FieldLand)->LoadStorageText(country);
        p.FieldByID(ZBild::FieldRegion)->LoadStorageText(region);
        p.FieldByID(ZBild::FieldStadt)->LoadStorageText(city);
    });
    DeleteInTransaction(TableIndex("regionen"), region);
    std::unique_ptr<ZBild> read = Store->Read<ZBild>(picture);
    EXPECT_EQ(read->FieldByID(ZBild::FieldLand)->AsString(), country);
    EXPECT_EQ(read->FieldByID(ZBild::FieldRegion)->AsString(), QStringLiteral("-"));
    EXPECT_EQ(read->FieldByID(ZBild::FieldStadt)->AsString(), QStringLiteral("-"));
    // The city went with its region by a plain statement.
    EXPECT_EQ(Store->Db->GetTable(TableIndex("staedte"))->FindByUkey(city), nullptr);

    // By now the country is the last place left on the picture, so this step tests its reset
    // without help from the region's cascade.
    DeleteInTransaction(TableIndex("laender"), country);
    EXPECT_EQ(Store->Read<ZBild>(picture)->FieldByID(ZBild::FieldLand)->AsString(), QStringLiteral("-"));
}

TEST_P(MasterDataOnBackend, ATopicGroupTakesItsWholeSubtreeWithTheTopicsAndTheirLinks)
{
    const int groups = TableIndex("themengruppen");
    const int topics = TableIndex("themen");
    auto group = [&](const QString &caption, const QString &parent) {
        return Store->AddRow(groups, caption, [&](ZDataRecord &r) {
            // Without a parent the field is left as it was created, which makes the group a root.
            if (!parent.isEmpty())
                r.FieldByID(ZThemenGruppe::FieldThemenGruppe)->LoadStorageText(parent);
        });
    };
    auto topic = [&](const QString &caption, const QString &parent) {
        return Store->AddRow(topics, caption,
                             [&](ZDataRecord &r) { r.FieldByID(ZThema::FieldThemenGruppe)->LoadStorageText(parent); });
    };
    // Three levels, so that a delete reaching just the direct children would be noticed. Each
    // level has one topic, and a second root with its own topic must survive.
    const QString root = group(QStringLiteral("Reisen"), QString());
    const QString level1 = group(QStringLiteral("Europa"), root);
    const QString level2 = group(QStringLiteral("Italien"), level1);
    const QString other = group(QStringLiteral("Technik"), QString());
    const QStringList doomedTopics{topic(QStringLiteral("Allgemein"), root), topic(QStringLiteral("Alpen"), level1),
                                   topic(QStringLiteral("Rom"), level2)};
    const QString keptTopic = topic(QStringLiteral("Kameras"), other);
    const QString picture = Store->AddPicture(Store->AddFilm(1), 1);
    // One picture gets four links, three to topics that will go and one to the topic that stays.
    // The count at the end must therefore be 1.
    for (const QString &t : doomedTopics + QStringList{keptTopic})
        Store->AddRow(TableIndex("bildthemen"), QString(), [&](ZDataRecord &r) {
            r.FieldByID(ZBildThema::FieldBild)->LoadStorageText(picture);
            r.FieldByID(ZBildThema::FieldThema)->LoadStorageText(t);
        });

    // Only the root is deleted by the test, and everything else that disappears does so through
    // the cascade.
    DeleteInTransaction(groups, root);

    for (const QString &gone : {root, level1, level2})
        EXPECT_EQ(Store->Db->GetTable(groups)->FindByUkey(gone), nullptr);
    for (const QString &gone : doomedTopics)
        EXPECT_EQ(Store->Db->GetTable(topics)->FindByUkey(gone), nullptr);
    EXPECT_NE(Store->Db->GetTable(groups)->FindByUkey(other), nullptr);
    EXPECT_NE(Store->Db->GetTable(topics)->FindByUkey(keptTopic), nullptr);
    EXPECT_EQ(Store->Db->GetTable(TableIndex("bildthemen"))->CountWhere(QStringLiteral("bild = ?"), {picture}), 1);
}

TEST_P(MasterDataOnBackend, DeletingAPersonClearsAFilmsHolderThroughTheFilmAndThePicturesOwn)
{
    const QString person = Store->AddRow(TableIndex("personen"), QStringLiteral("Anna"));
    const QString film = Store->AddFilm(1, QString(), [&](ZFilm &f) { f.FieldByID(ZFilm::FieldCopyright)->LoadStorageText(person); });
    const QString other = Store->AddFilm(2);
    const QString own = Store->AddPicture(other, 1, [&](ZBild &p) { p.FieldByID(ZBild::FieldCopyright)->LoadStorageText(person); });
    DeleteInTransaction(TableIndex("personen"), person);
    EXPECT_EQ(Store->Read<ZFilm>(film)->FieldByID(ZFilm::FieldCopyright)->AsString(), QStringLiteral("-"));
    EXPECT_EQ(Store->Read<ZBild>(own)->FieldByID(ZBild::FieldCopyright)->AsString(), QStringLiteral("-"));
}

TEST_P(MasterDataOnBackend, ADeletedFilmTypeLeavesItsFilmsAt999AndStopsBeingTheDefault)
{
    const QString type = Store->AddRow(TableIndex("filmtypen"), QStringLiteral("Velvia"),
                                       [](ZDataRecord &r) { r.FieldByID(ZFilmTyp::FieldFotos)->SetAsInteger(36); });
    const QString film = Store->AddFilm(1, QString(), [&](ZFilm &f) {
        // The film has both the type and its capacity of 36. After the delete the capacity must
        // return to the default, since the type that gave it no longer exists.
        f.FieldByID(ZFilm::FieldFilmTyp)->LoadStorageText(type);
        f.FieldByID(ZFilm::FieldMaxPics)->SetAsInteger(36);
    });
    Store->Settings->SetString(30004, type);
    // The setting is written to the table before the delete, so there are two copies to clear: the
    // one in memory, read back through GetString, and the stored row.
    Store->Settings->WriteRows();
    DeleteInTransaction(TableIndex("filmtypen"), type);
    EXPECT_EQ(Store->Read<ZFilm>(film)->FieldByID(ZFilm::FieldMaxPics)->AsInteger(), ZFilm::DefaultCapacity);
    EXPECT_EQ(Store->Settings->GetString(30004), QString());
    // Asks for the key together with the value, so the check holds whether the row was removed or
    // only emptied.
    EXPECT_EQ(Store->Db->GetTable(TableIndex("customising"))->CountWhere(QStringLiteral("custkey = 30004 and custdata = ?"), {type}),
              0);
}

TEST_P(MasterDataOnBackend, DeletingHardwareTakesTheCameraOffTheFilmAndItsPictures)
{
    const QString camera = Store->AddRow(TableIndex("hardware"), QStringLiteral("F3"));
    const QString film = Store->AddFilm(1, QString(), [&](ZFilm &f) { f.FieldByID(ZFilm::FieldKamera)->LoadStorageText(camera); });
    // The camera is entered on the film and on the picture separately, so both stored references
    // must be found and reset.
    const QString picture = Store->AddPicture(film, 1, [&](ZBild &p) { p.FieldByID(ZBild::FieldKamera)->LoadStorageText(camera); });
    DeleteInTransaction(TableIndex("hardware"), camera);
    EXPECT_EQ(Store->Read<ZFilm>(film)->FieldByID(ZFilm::FieldKamera)->AsString(), QStringLiteral("-"));
    EXPECT_EQ(Store->Read<ZBild>(picture)->FieldByID(ZBild::FieldKamera)->AsString(), QStringLiteral("-"));
}

// Every TEST_P above runs twice, once for Firebird and once for MariaDB, and StoreBackendName
// makes the names that tell the runs apart.
INSTANTIATE_TEST_SUITE_P(Backends, MasterDataOnBackend, ::testing::Values(uint8_t(sqlFirebird), uint8_t(sqlMySql)),
                         StoreBackendName);

// ---- topic paths and the cycle guard ----

class MasterDataFixture : public ::testing::Test
{
protected:
    // A member and not a static, so each test starts with a catalogue of its own and may use the
    // same captions as another.
    ZStoreCatalogue Store;

    // Returns the key of the new group. An empty parent leaves it a root, so nested calls build a
    // chain from the top down.
    QString Group(const QString &caption, const QString &parent = QString())
    {
        return Store.AddRow(TableIndex("themengruppen"), caption, [&](ZDataRecord &r) {
            if (!parent.isEmpty())
                r.FieldByID(ZThemenGruppe::FieldThemenGruppe)->LoadStorageText(parent);
        });
    }
};

TEST_F(MasterDataFixture, TopicPathsRunFromTheRootGroup)
{
    const QString a = Group(QStringLiteral("A"));
    const QString b = Group(QStringLiteral("B"), a);
    const QString c = Group(QStringLiteral("C"), b);
    QString path;
    Store.Read<ZThemenGruppe>(c)->GetPath(path);
    EXPECT_EQ(path, QStringLiteral(" / A / B / C"));
    // The string still holds the longer path of C at this point. The expected " / A" shows that
    // GetPath starts afresh and does not append to what it is given.
    Store.Read<ZThemenGruppe>(a)->GetPath(path);
    EXPECT_EQ(path, QStringLiteral(" / A"));

    // This topic is never saved. Its path follows the field values in memory, first without a
    // group and then below B, whose own parents are read from the catalogue.
    std::unique_ptr<ZThema> topic = Store.Create<ZThema>();
    topic->FieldByID(FieldIdCaption)->SetAsString(QStringLiteral("T"));
    topic->GetPath(path);
    EXPECT_EQ(path, QStringLiteral(" / T"));
    topic->FieldByID(ZThema::FieldThemenGruppe)->LoadStorageText(b);
    topic->GetPath(path);
    EXPECT_EQ(path, QStringLiteral(" / A / B / T"));
}

TEST_F(MasterDataFixture, ACycleInStoredParentsEndsThePathAndTheDeleteAndNoGroupGoesBelowItself)
{
    const QString a = Group(QStringLiteral("A"));
    const QString b = Group(QStringLiteral("B"), a);
    const QString c = Group(QStringLiteral("C"), b);
    // Written behind the entities' back, as an old catalogue may hold it.
    Store.Db->ExecSql(QStringLiteral("update themengruppen set themengruppe = ? where ukey = ?"), {}, {c, a});
    // From C the way up leads to B, to A and then back to C. The path must stop there and name
    // each group once, where a plain walk to the root would never end.
    QString path;
    Store.Read<ZThemenGruppe>(c)->GetPath(path);
    EXPECT_EQ(path, QStringLiteral(" / A / B / C"));

    // A group cannot be put below itself or below its own descendant.
    const QString x = Group(QStringLiteral("X"));
    const QString y = Group(QStringLiteral("Y"), x);
    // The first round makes X its own parent, and the second puts X below its child Y, which would
    // close a ring of two.
    for (const QString &parent : {x, y}) {
        // Read again in each round, so that the refused parent of the first does not carry over
        // into the second.
        std::unique_ptr<ZThemenGruppe> group = Store.Read<ZThemenGruppe>(x);
        group->FieldByID(ZThemenGruppe::FieldThemenGruppe)->LoadStorageText(parent);
        // Marked as changed by hand, so that UpdateRecord has a change to check and write.
        group->SetModified(true);
        EXPECT_THROW(group->UpdateRecord(), EDatabaseError);
    }
    // The refusal must come before anything is written, so the stored row still has no parent.
    EXPECT_EQ(Store.Read<ZThemenGruppe>(x)->FieldByID(ZThemenGruppe::FieldThemenGruppe)->AsString(), QStringLiteral("-"));
    // Another parent is fine.
    std::unique_ptr<ZThemenGruppe> moved = Store.Read<ZThemenGruppe>(y);
    // Y leaves X for B, a group inside the ring. That is why Y disappears with the ring below,
    // while X, now without children, remains.
    moved->FieldByID(ZThemenGruppe::FieldThemenGruppe)->LoadStorageText(b);
    moved->SetModified(true);
    moved->UpdateRecord();
    EXPECT_EQ(Store.Read<ZThemenGruppe>(y)->FieldByID(ZThemenGruppe::FieldThemenGruppe)->AsString(), b);

    // The delete of the cycle ends, taking the three groups and what hangs below them.
    Store.Read<ZThemenGruppe>(a)->DeleteRecord();
    // Deleting A reaches B, from there C and Y, and from C comes back to A, where it has to stop.
    for (const QString &gone : {a, b, c, y})
        EXPECT_EQ(Store.Read<ZThemenGruppe>(gone), nullptr);
    EXPECT_NE(Store.Read<ZThemenGruppe>(x), nullptr);
}

// ---- values and texts ----

TEST_F(MasterDataFixture, AQualityLevelWithoutColourGivesLightGreyAndItsOwnColourOtherwise)
{
    std::unique_ptr<ZQualitaet> plain = Store.Read<ZQualitaet>(Store.AddRow(TableIndex("qualitaeten"), QStringLiteral("Gut"), [](ZDataRecord &r) {
        r.FieldByID(ZQualitaet::FieldStufe)->SetAsInteger(5);
    }));
    // 12632256 is 192 * 65536 + 192 * 256 + 192, the same value in all three colour parts and so a
    // grey.
    EXPECT_EQ(plain->GetThumbColor()->AsInt64(), 12632256);
    // The level is padded to two digits: 5 becomes "(05)".
    EXPECT_EQ(plain->GetDisplayText(), QStringLiteral("(05) Gut"));
    plain->FieldByID(ZQualitaet::FieldThumbColor)->SetAsInt64(255);
    EXPECT_EQ(plain->GetThumbColor()->AsInt64(), 255);
    // The default never reaches the row.
    plain->FieldByID(ZQualitaet::FieldThumbColor)->SetAsInt64(0);
    // Called for its possible side effect. If the getter put the grey into the field, the update
    // that follows would store it, and the row read back would no longer hold 0.
    plain->GetThumbColor();
    plain->UpdateRecord();
    EXPECT_EQ(Store.Read<ZQualitaet>(plain->Ukey())->FieldByID(ZQualitaet::FieldThumbColor)->AsInt64(), 0);
}

// Setting the count on the type record changes the stored films at once. The type itself is not
// saved in this test, yet the films read back from the catalogue have the new number.
TEST_F(MasterDataFixture, AFilmTypesPictureCountBecomesTheCapacityOfItsFilms)
{
    const QString type = Store.AddRow(TableIndex("filmtypen"), QStringLiteral("Velvia"),
                                      [](ZDataRecord &r) { r.FieldByID(ZFilmTyp::FieldFotos)->SetAsInteger(36); });
    QStringList films;
    for (int number = 1; number <= 2; ++number)
        films.append(Store.AddFilm(number, QString(), [&](ZFilm &f) {
            f.FieldByID(ZFilm::FieldFilmTyp)->LoadStorageText(type);
            f.FieldByID(ZFilm::FieldMaxPics)->SetAsInteger(36);
        }));
    // The control: a film without a type keeps 999 whatever happens to the type's count.
    const QString untyped = Store.AddFilm(3);
    std::unique_ptr<ZFilmTyp> edited = Store.Read<ZFilmTyp>(type);
    edited->FieldByID(ZFilmTyp::FieldFotos)->SetAsInteger(24);
    for (const QString &film : films)
        EXPECT_EQ(Store.Read<ZFilm>(film)->FieldByID(ZFilm::FieldMaxPics)->AsInteger(), 24);
    EXPECT_EQ(Store.Read<ZFilm>(untyped)->FieldByID(ZFilm::FieldMaxPics)->AsInteger(), 999);
    // An emptied count leaves the films at their last capacity of 24. Only deleting the type takes
    // them back to the default.
    edited->FieldByID(ZFilmTyp::FieldFotos)->Clear();
    for (const QString &film : films)
        EXPECT_EQ(Store.Read<ZFilm>(film)->FieldByID(ZFilm::FieldMaxPics)->AsInteger(), 24);
}

TEST_F(MasterDataFixture, CountriesPersonsAndHardwareTypes)
{
    std::unique_ptr<ZLand> country = Store.Create<ZLand>();
    country->FieldByID(FieldIdCaption)->SetAsString(QStringLiteral("Deutschland"));
    EXPECT_EQ(country->GetDisplayText(), QStringLiteral("Deutschland"));
    // The country code is added in brackets once it is set. Without it the text is the caption
    // alone, with no empty brackets.
    country->FieldByID(ZLand::FieldLaenderKennzeichen)->SetAsString(QStringLiteral("D"));
    EXPECT_EQ(country->GetDisplayText(), QStringLiteral("Deutschland (D)"));

    std::unique_ptr<ZPerson> person = Store.Create<ZPerson>();
    person->FieldByID(FieldIdCaption)->SetAsString(QStringLiteral("Anna Berg"));
    EXPECT_EQ(person->GetCopyrightText()->AsString(), QStringLiteral("Anna Berg"));
    person->FieldByID(ZPerson::FieldCopyright)->SetAsString(QStringLiteral("© A. Berg"));
    EXPECT_EQ(person->GetCopyrightText()->AsString(), QStringLiteral("© A. Berg"));

    std::unique_ptr<ZHardwareTyp> type = Store.Create<ZHardwareTyp>();
    // The explicit tuples all have the same type, which the braced list needs for the loop to
    // deduce it. The last one, 7, stands for a type that is none of the three.
    for (const auto &[predefined, camera, lens, paper] :
         {std::tuple{1, true, false, false}, std::tuple{3, false, true, false}, std::tuple{4, false, false, true},
          std::tuple{7, false, false, false}}) {
        // The same record is used for every value, so the three answers must follow the field as
        // it is now and not be remembered from the round before.
        type->FieldByID(ZHardwareTyp::FieldPredefinedTyp)->SetAsInteger(predefined);
        EXPECT_EQ(type->IsCamera(), camera) << predefined;
        EXPECT_EQ(type->IsLens(), lens) << predefined;
        EXPECT_EQ(type->IsPhotoPaper(), paper) << predefined;
    }
}

TEST_F(MasterDataFixture, NewItemsInThePopupAreTitledForWhatTheyMake)
{
    // Comes before the cases, because their captions are fetched with GetLangText while the table
    // is being built.
    ZShippedTexts texts;
    // The create rights come from the session, as in the program: without one there are none.
    ZSession session;
    struct Case
    {
        const char *Table;
        // Empty where the entry must leave the caption of the general "new" item alone.
        QString Caption;
        std::vector<const char *> Visible;
    };
    const Case cases[] = {
        {"gattungen", GetLangText(34), {"Pop_NeuesObjectAnlegen"}},
        {"objektarten", GetLangText(39), {"Pop_NeuesObjectAnlegen"}},
        {"hardwaretypen", GetLangText(35), {"Pop_NeuesObjectAnlegen"}},
        {"personengruppen", GetLangText(40), {"Pop_NeuesObjectAnlegen"}},
        {"laender", GetLangText(43), {"Pop_NeuesObjectAnlegen", "Pop_NeueGeoObjektGruppe", "Pop_NeuesGeoObjekt"}},
        {"regionen", GetLangText(44), {"Pop_NeuesObjectAnlegen", "Pop_NeueGeoObjektGruppe", "Pop_NeuesGeoObjekt"}},
        {"staedte", QString(), {"Pop_Umkreissuche", "Pop_NeueGeoObjektGruppe", "Pop_NeuesGeoObjekt"}},
        {"themengruppen", QString(), {"Pop_NeueThemengruppeAnlegen", "Pop_NeuesThemaAnlegen", "Pop_Importieren"}},
    };
    for (const Case &row : cases) {
        SCOPED_TRACE(row.Table);
        std::unique_ptr<ZDataRecord> record = Store.Db->TableByName(QString::fromLatin1(row.Table))->CreateRecord();
        // New for each row, so that no caption or visible item from the entry before can satisfy a
        // check.
        ZRecordedMenu menu;
        // The cast to a reference throws if the record is no ZEntry, so a table with the wrong
        // class fails here and does not go on with a null pointer.
        dynamic_cast<ZEntry &>(*record).PrepareExplorerMenu(menu);
        // value() gives false for an item the menu was never told about, so the entry has to show
        // each listed item itself.
        for (const char *item : row.Visible)
            EXPECT_TRUE(menu.Visible.value(QString::fromLatin1(item))) << item;
        EXPECT_EQ(menu.Captions.value(QStringLiteral("Pop_NeuesObjectAnlegen")), row.Caption);
        // value() also returns an empty string for a missing caption, so the line above cannot
        // tell "not set" from "set to empty". This check demands that no caption was set at all.
        EXPECT_FALSE(row.Caption.isEmpty() && menu.Captions.contains(QStringLiteral("Pop_NeuesObjectAnlegen")));
    }
}

} // namespace
