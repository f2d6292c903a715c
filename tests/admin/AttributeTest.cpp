// Attributes on real catalogues: the search for each data type and each object type that can
// carry a value, values with quotes, numbers compared as numbers, and the cascades that leave no
// attribute row behind when an attributed entity, an attribute or a group is deleted.
#include <gtest/gtest.h>

#include "ObjectTypes.h"
#include "StoreTestSupport.h"
#include "entities/Attribute.h"
#include "records/TableRegistry.h"

#include <utility>
#include <vector>

namespace {

using ZColumns = std::vector<std::pair<const char *, QString>>;

// The helpers here store an attribute value as two linked rows: a row in attrobjgroups names the
// object by key and type code, and a row in attrobjdata names that group, the attribute and the
// value. The tests build such pairs, then either search for a value or delete something and count
// what is left. Being parameterised, the tests run once for each backend listed at the
// instantiation below.
class AttributeOnBackend : public ZStoreOnBackend
{
protected:
    // Values go in through LoadStorageText, so callers give the stored form, such as "9.500" for a
    // number or a record key for a link. Columns that are not named keep what AddRow gives them.
    // The new row's key comes back, which lets calls be nested to build a chain of linked rows.
    QString Row(const char *table, const ZColumns &columns = {})
    {
        return Store->AddRow(TableIndex(table), QStringLiteral("Zeile"), [&](ZDataRecord &r) {
            for (const auto &[column, value] : columns)
                r.Fields().FieldByName(QString::fromLatin1(column))->LoadStorageText(value);
        });
    }

    // A column of a row the test made, set behind the records' backs.
    void Set(const char *table, const QString &key, const char *column, const QString &value)
    {
        // Table and column names cannot be bound as parameters, so they are put into the statement
        // text. The value and the key are bound and need no quoting.
        Store->Db->ExecSql(QStringLiteral("update %1 set %2 = ? where ukey = ?").arg(QLatin1String(table), QLatin1String(column)), {},
                           {value, key});
    }

    // The data type is the one column set, because it decides which comparison the search uses for
    // the attribute's values.
    QString AddAttribute(int dataType)
    {
        return Row("attributes", {{"datatype", QString::number(dataType)}});
    }

    // The object's value of the attribute, in a group row of its own; the group row's key.
    QString AddValue(const QString &attribute, const QString &object, const QString &type, const QString &value)
    {
        // The group row comes first because the data row needs its key. Each call makes a new
        // group, so two values for one object end up in two groups. A test can still count the
        // data rows by the returned key after the object and the group row are gone.
        const QString group = Row("attrobjgroups", {{"objekt", object}, {"objtype", type}, {"sortpos", QStringLiteral("1")}});
        Row("attrobjdata", {{"objgroup", group}, {"attribute", attribute}, {"attrdata", value}});
        return group;
    }

    // Runs the search on an attribute record read back from the catalogue. The key must belong to
    // an existing row, as the result is dereferenced at once. The search gives picture keys,
    // whatever type of object carried the value.
    QStringList Find(const QString &attribute, const QString &first, const QString &second)
    {
        const std::unique_ptr<ZDataRecord> record = Store->Db->GetTable(TableIndex("attributes"))->FindByUkey(attribute);
        return ZAttribute::FindPicturesByAttribute(*record, first, second);
    }

    int Count(const char *table, const QString &condition, const QVariantList &values)
    {
        return Store->Db->GetTable(TableIndex(table))->CountWhere(condition, values);
    }

    // Deletes through the record's DeleteRecord rather than by a plain SQL statement, since the
    // cascade under test hangs on the record. The function returns void because ASSERT_NE needs
    // that to be able to leave it.
    void Delete(const char *table, const QString &key)
    {
        Store->Db->BeginTransaction();
        std::unique_ptr<ZDataRecord> record = Store->Db->GetTable(TableIndex(table))->FindByUkey(key);
        ASSERT_NE(record, nullptr) << table;
        record->DeleteRecord();
        Store->Db->CommitTransaction();
    }
};

// The comparison is between ordered lists, and pictures made one after another need not have
// ascending keys, so the expected keys are sorted first.
QStringList Sorted(QStringList list)
{
    list.sort();
    return list;
}

// Each case gets an attribute of its own, so values stored by earlier cases cannot turn up in its
// result although the pictures share one film.
TEST_P(AttributeOnBackend, EachDataTypeFindsTheValuesItsRuleMatches)
{
    const QString film = Store->AddFilm(1);
    struct ZSearchCase
    {
        const char *Name;
        int DataType;
        QStringList Values; // one picture per value, in this order
        QString First;
        QString Second;
        QList<int> Found; // indexes into Values
    };
    // An empty second value asks for a single value; for dates that role falls to "00000000". The
    // digits are chosen so that text comparison would fail: in the range 9 to 10, 9.500 and 10.000
    // fit and 100.000 does not, while as text "9.500" would sort after "10". In the same way "9.5"
    // has to find "9.500". Bounds given upside down are not swapped and find nothing, and a masked
    // text looks at the first value alone.
    const std::vector<ZSearchCase> cases = {
        {"text alone", atString, {"Apfel", "Birne", "Kirsche"}, "Birne", "", {1}},
        {"text range, bounds included", atString, {"Apfel", "Birne", "Kirsche", "Pflaume"}, "Apfel", "Kirsche", {0, 1, 2}},
        {"text with a quote", atString, {"O'Neil", "O\"Neil", "ONeil"}, "O'Neil", "", {0}},
        {"masked text ignores a second value", atMask, {"AB-12", "AB-13"}, "AB-12", "AB-13", {0}},
        {"yes/no", atBoolean, {"1", "0", "1"}, "1", "", {0, 2}},
        {"choice", atSelection, {"K1", "K2"}, "K2", "", {1}},
        {"number range as numbers", atDigit, {"9.500", "10.000", "8.000", "100.000"}, "9", "10", {0, 1}},
        {"negative numbers", atDigit, {"-2.000", "-10.000", "1.000"}, "-3", "0", {0}},
        {"number alone", atDigit, {"9.500", "95.000"}, "9.5", "", {0}},
        {"number range upside down", atDigit, {"9.500", "10.000"}, "10", "9", {}},
        {"EXIF text range", atExif, {"Canon", "Nikon", "Sony"}, "Canon", "Nikon", {0, 1}},
        {"date alone", atDate, {"20240101", "20240615"}, "20240101", "00000000", {0}},
        {"date range", atDate, {"20240101", "20240615", "20241231"}, "20240101", "20240630", {0, 1}},
    };
    // The position runs on across the cases because the pictures share one film: the first case
    // uses 1 to 3, so the second begins at 4.
    int position = 0;
    for (const ZSearchCase &row : cases) {
        SCOPED_TRACE(row.Name);
        const QString attribute = AddAttribute(row.DataType);
        QStringList pictures;
        for (const QString &value : row.Values) {
            pictures.append(Store->AddPicture(film, ++position));
            AddValue(attribute, pictures.back(), QStringLiteral("1000"), value);
        }
        // Turns the indexes into keys: {0, 2} in the yes/no case stands for the first and third
        // picture made in this round. An empty list expects an empty result.
        QStringList expected;
        for (const int index : row.Found)
            expected.append(pictures[index]);
        EXPECT_EQ(Find(attribute, row.First, row.Second), Sorted(expected));
    }
}

// Each case builds the shortest chain from an object to a picture, hangs a value on the object and
// expects the search to follow the chain back. A type whose chain is missing in the search fails
// under its own code in the trace.
TEST_P(AttributeOnBackend, EveryObjectTypeGivesThePicturesItReaches)
{
    struct ZTypeCase
    {
        const char *Code;
        // Makes the object and links the picture (of the film) to it; the object's key.
        std::function<QString(const QString &picture, const QString &film)> Link;
    };
    // Shared by the topic and the topic group case, which differ in the object that carries the
    // value and not in how the picture is linked.
    const auto linkTopic = [this](const QString &picture, const QString &topic) {
        Row("bildthemen", {{"bild", picture}, {"thema", topic}});
    };
    // The chains end in three ways: in a column of the picture itself, in a column of its film, or
    // in a row of a link table. Set serves the first two because the picture and the film exist
    // already when Link runs.
    const std::vector<ZTypeCase> cases = {
        {"1000", [](const QString &p, const QString &) { return p; }},
        {"0024", [&](const QString &p, const QString &) {
             // A chain of two steps: the picture names a row in diamagazine, and that row names
             // the group. The inner Row call is an argument of Set, so the row in between exists
             // before the picture is pointed at it. The next case stops one step earlier and puts
             // the value on the diamagazine row.
             const QString group = Row("diagroups");
             Set("bilder", p, "diamagazin", Row("diamagazine", {{"diagroup", group}}));
             return group;
         }},
        {"0600", [&](const QString &p, const QString &) {
             const QString tray = Row("diamagazine");
             Set("bilder", p, "diamagazin", tray);
             return tray;
         }},
        {"0021", [&](const QString &p, const QString &) {
             const QString group = Row("exportgroups");
             // The entry names its exportdefs row, which names the group. Its typ "1000" is the
             // code that pictures carry in this table of cases, and bild holds the picture's key.
             Row("exportdefentries", {{"exportdef", Row("exportdefs", {{"exportgroup", group}})}, {"typ", "1000"}, {"bild", p}});
             return group;
         }},
        {"1005", [&](const QString &p, const QString &) {
             const QString definition = Row("exportdefs");
             Row("exportdefentries", {{"exportdef", definition}, {"typ", "1000"}, {"bild", p}});
             return definition;
         }},
        {"1004", [&](const QString &p, const QString &) {
             const QString favourite = Row("favoriten");
             Row("favbilder", {{"favorit", favourite}, {"bild", p}});
             return favourite;
         }},
        {"0100", [](const QString &, const QString &f) { return f; }},
        {"0101", [&](const QString &, const QString &f) {
             const QString kind = Row("filmarten");
             Set("filme", f, "filmtyp", Row("filmtypen", {{"filmart", kind}}));
             return kind;
         }},
        {"0023", [&](const QString &, const QString &f) {
             const QString group = Row("filmgroups");
             Set("filme", f, "filmgroup", group);
             return group;
         }},
        {"0102", [&](const QString &, const QString &f) {
             const QString type = Row("filmtypen");
             Set("filme", f, "filmtyp", type);
             return type;
         }},
        {"0044", [&](const QString &p, const QString &) {
             const QString gallery = Row("galleries");
             // The image row names the gallery as well as the object, and points to the picture by
             // sourcetype and source rather than by a bild column.
             const QString object = Row("galleryobjects", {{"gallery", gallery}, {"objecttype", "0"}});
             Row("galleryimages", {{"gallery", gallery}, {"galobject", object}, {"sourcetype", "1000"}, {"source", p}});
             return gallery;
         }},
        {"0045", [&](const QString &p, const QString &) {
             // No gallery is named here, neither by the object nor by the image row, so the search
             // has to get from the object to the picture through galobject alone.
             const QString object = Row("galleryobjects", {{"objecttype", "0"}});
             Row("galleryimages", {{"galobject", object}, {"sourcetype", "1000"}, {"source", p}});
             return object;
         }},
        {"0201", [&](const QString &p, const QString &) {
             const QString species = Row("gattungen");
             Row("bildtiere", {{"bild", p}, {"tier", Row("tiere", {{"gattung", species}})}});
             return species;
         }},
        {"0400", [&](const QString &, const QString &f) {
             // This camera is reached through the film's kamera column, whereas the next case
             // reaches its hardware type through a bildhardware row of the picture.
             const QString camera = Row("hardware");
             Set("filme", f, "kamera", camera);
             return camera;
         }},
        {"0401", [&](const QString &p, const QString &) {
             const QString type = Row("hardwaretypen");
             Row("bildhardware", {{"bild", p}, {"hardware", Row("hardware", {{"hardwaretyp", type}})}});
             return type;
         }},
        {"0001", [&](const QString &, const QString &f) {
             const QString maker = Row("hersteller");
             Set("filme", f, "filmtyp", Row("filmtypen", {{"hersteller", maker}}));
             return maker;
         }},
        {"0800", [&](const QString &p, const QString &) {
             const QString country = Row("laender");
             Set("bilder", p, "land", country);
             return country;
         }},
        {"0801", [&](const QString &p, const QString &) {
             const QString region = Row("regionen");
             Set("bilder", p, "region", region);
             return region;
         }},
        {"0802", [&](const QString &p, const QString &) {
             const QString town = Row("staedte");
             Set("bilder", p, "stadt", town);
             return town;
         }},
        {"0300", [&](const QString &p, const QString &) {
             const QString object = Row("objekte");
             Row("bildobjekte", {{"bild", p}, {"objekt", object}});
             return object;
         }},
        {"0301", [&](const QString &p, const QString &) {
             const QString kind = Row("objektarten");
             Row("bildobjekte", {{"bild", p}, {"objekt", Row("objekte", {{"objektart", kind}})}});
             return kind;
         }},
        {"0500", [&](const QString &p, const QString &) {
             const QString person = Row("personen");
             Row("bildpersonen", {{"bild", p}, {"person", person}});
             return person;
         }},
        {"0501", [&](const QString &p, const QString &) {
             const QString group = Row("personengruppen");
             Row("bildpersonen", {{"bild", p}, {"person", Row("personen", {{"personengruppe", group}})}});
             return group;
         }},
        {"1002", [&](const QString &p, const QString &) {
             const QString quality = Row("qualitaeten");
             Set("bilder", p, "qualitaet", quality);
             return quality;
         }},
        {"1001", [&](const QString &p, const QString &) {
             const QString topic = Row("themen");
             linkTopic(p, topic);
             return topic;
         }},
        {"1003", [&](const QString &p, const QString &) {
             const QString group = Row("themengruppen");
             linkTopic(p, Row("themen", {{"themengruppe", group}}));
             return group;
         }},
        {"0200", [&](const QString &p, const QString &) {
             const QString animal = Row("tiere");
             Row("bildtiere", {{"bild", p}, {"tier", animal}});
             return animal;
         }},
        {"2100", [&](const QString &, const QString &f) {
             // A volume is given a path and a path flag, so it comes from AddVolume instead of
             // Row. The picture reaches it through the volume column of its film.
             const QString volume = Store->AddVolume(QStringLiteral("Platte"), Store->Path(QStringLiteral("platte/")),
                                                     ZVolume::PathAbsolute);
             Set("filme", f, "volume", volume);
             return volume;
         }},
    };
    // One attribute serves all the cases. They are kept apart by the value, which contains the
    // type code, such as "Wert 0024".
    const QString attribute = AddAttribute(atString);
    int number = 0;
    for (const ZTypeCase &row : cases) {
        SCOPED_TRACE(row.Code);
        // Film numbers stay distinct within the test: the first case uses 1 for the linked film
        // and 1001 for the one out of reach, the second 2 and 1002.
        const QString film = Store->AddFilm(++number);
        const QString picture = Store->AddPicture(film, 1);
        // A second picture elsewhere that the object does not reach.
        Store->AddPicture(Store->AddFilm(1000 + number), 1);
        const QString object = row.Link(picture, film);
        const QString value = QStringLiteral("Wert ") + QString::fromLatin1(row.Code);
        AddValue(attribute, object, QString::fromLatin1(row.Code), value);
        // Comparing with a list of exactly one key checks two things at once: the linked picture
        // is found, and the second picture stays out.
        EXPECT_EQ(Find(attribute, value, QString()), QStringList{picture});
    }
    // A type without pictures of its own gives none.
    AddValue(attribute, Row("inquiries"), QStringLiteral("0057"), QStringLiteral("Suche"));
    EXPECT_TRUE(Find(attribute, QStringLiteral("Suche"), QString()).isEmpty());
}

// The same value reaches the picture by three routes: through its film, through a topic and
// directly. The results of the routes have to be merged into one entry.
TEST_P(AttributeOnBackend, APictureReachedTwiceIsListedOnce)
{
    const QString attribute = AddAttribute(atString);
    const QString film = Store->AddFilm(1);
    const QString picture = Store->AddPicture(film, 1);
    const QString topic = Row("themen");
    Row("bildthemen", {{"bild", picture}, {"thema", topic}});
    AddValue(attribute, film, QStringLiteral("0100"), QStringLiteral("gleich"));
    AddValue(attribute, topic, QStringLiteral("1001"), QStringLiteral("gleich"));
    AddValue(attribute, picture, QStringLiteral("1000"), QStringLiteral("gleich"));
    EXPECT_EQ(Find(attribute, QStringLiteral("gleich"), QString()), QStringList{picture});
}

TEST_P(AttributeOnBackend, DeletingAnyAttributedEntityLeavesNoAttributeRows)
{
    const QString attribute = AddAttribute(atString);
    // The loop follows the program's own type table, so a type that is marked there as taking
    // attributes is tested without a change here. Types without that mark or without a table of
    // their own are passed over.
    for (const TGlobalObjectData &type : GlobalObjectTable) {
        const ZTableDecl *decl = TableDeclByTypeCode(type.Code);
        if (!type.Attributes || !decl)
            continue;
        SCOPED_TRACE(type.Code.toStdString());
        QString key;
        // Pictures, films and volumes come from their own helpers, the other types from a plain
        // captioned row. The picture's film has number 1 and the film tested for itself number 2.
        if (type.Code == QLatin1String("1000"))
            key = Store->AddPicture(Store->AddFilm(1), 1);
        else if (type.Code == QLatin1String("0100"))
            key = Store->AddFilm(2);
        else if (type.Code == QLatin1String("2100"))
            key = Store->AddVolume(QStringLiteral("Platte"), Store->Path(QStringLiteral("platte/")), ZVolume::PathAbsolute);
        else
            key = Store->AddRow(decl->index, QStringLiteral("weg"));
        const QString group = AddValue(attribute, key, type.Code, QStringLiteral("x"));
        // This value has the same attribute and type code but belongs to a key that no row has. It
        // must survive, which shows that the cascade picks values by the object's key and not by
        // its type.
        const QString kept = AddValue(attribute, NewRecordKey(), type.Code, QStringLiteral("x"));
        Delete(decl->name, key);
        EXPECT_EQ(Count("attrobjgroups", QStringLiteral("objekt = ?"), {key}), 0);
        // Data rows do not name the object, so they are counted by the group key that was kept
        // from before the delete.
        EXPECT_EQ(Count("attrobjdata", QStringLiteral("objgroup = ?"), {group}), 0);
        EXPECT_EQ(Count("attrobjdata", QStringLiteral("objgroup = ?"), {kept}), 1);
    }
    // Rows that go with their place or their gallery by one statement take their values along too.
    const QString country = Row("laender");
    const QString region = Row("regionen", {{"land", country}});
    QStringList placeGroups;
    for (const char *table : {"regionen", "staedte", "geoobjekte", "geogroups"}) {
        // The region made above is used itself, because the rows of the other three tables name it
        // along with the country. All four therefore depend on the country that is deleted next.
        const QString below = QLatin1String(table) == QLatin1String("regionen") ? region
                                                                                 : Row(table, {{"land", country}, {"region", region}});
        // The code 0801 is given whichever table the row is in, so the counts below reach 0 only
        // if the values are removed by object key.
        placeGroups.append(AddValue(attribute, below, QStringLiteral("0801"), QStringLiteral("x")));
    }
    Delete("laender", country);
    for (const QString &placeGroup : placeGroups)
        EXPECT_EQ(Count("attrobjdata", QStringLiteral("objgroup = ?"), {placeGroup}), 0);
    const QString gallery = Row("galleries");
    const QString object = Row("galleryobjects", {{"gallery", gallery}});
    const QString group = AddValue(attribute, object, QStringLiteral("0045"), QStringLiteral("x"));
    Delete("galleries", gallery);
    EXPECT_EQ(Count("attrobjdata", QStringLiteral("objgroup = ?"), {group}), 0);
}

// Two attributes share one attribute group and one object group. Deleting the first attribute has
// to leave the second one's value in place, and deleting the attribute group then has to take that
// value but not the attribute itself.
TEST_P(AttributeOnBackend, AttributeAndGroupTakeWhatBelongsToThem)
{
    const QString attribute = AddAttribute(atSelection);
    const QString other = AddAttribute(atString);
    const QString group = Row("attrgroups");
    Row("attrvalues", {{"attribute", attribute}});
    // Here objekt holds a type code, not a record key: the group is tied to pictures as a type.
    Row("attrgrpobj", {{"attrgroup", group}, {"objekt", "1000"}});
    for (const QString &a : {attribute, other})
        Row("attrgrpattr", {{"attrgroup", group}, {"attribute", a}});
    const QString picture = Store->AddPicture(Store->AddFilm(1), 1);
    // Unlike the rows made by AddValue, this one names an attribute group. That link is what the
    // second delete has to follow to reach the data rows.
    const QString objectGroup = Row("attrobjgroups", {{"objekt", picture}, {"objtype", "1000"}, {"attrgroup", group}});
    for (const QString &a : {attribute, other})
        Row("attrobjdata", {{"objgroup", objectGroup}, {"attribute", a}, {"attrdata", "x"}});

    Delete("attributes", attribute);
    EXPECT_EQ(Count("attrvalues", QStringLiteral("attribute = ?"), {attribute}), 0);
    EXPECT_EQ(Count("attrgrpattr", QStringLiteral("attribute = ?"), {attribute}), 0);
    EXPECT_EQ(Count("attrobjdata", QStringLiteral("attribute = ?"), {attribute}), 0);
    EXPECT_EQ(Count("attrobjdata", QStringLiteral("attribute = ?"), {other}), 1);

    // The order of the two deletes matters: one data row is still left at this point, so the final
    // count of 0 shows that this cascade took it.
    Delete("attrgroups", group);
    EXPECT_EQ(Count("attrgrpobj", QStringLiteral("attrgroup = ?"), {group}), 0);
    EXPECT_EQ(Count("attrgrpattr", QStringLiteral("attrgroup = ?"), {group}), 0);
    EXPECT_EQ(Count("attrobjgroups", QStringLiteral("attrgroup = ?"), {group}), 0);
    EXPECT_EQ(Count("attrobjdata", QStringLiteral("objgroup = ?"), {objectGroup}), 0);
    EXPECT_NE(Store->Db->GetTable(TableIndex("attributes"))->FindByUkey(other), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Backends, AttributeOnBackend, ::testing::Values(uint8_t(sqlFirebird), uint8_t(sqlMySql)),
                         StoreBackendName);

TEST(AttributeTypes, AnUnknownDataTypeIsNamedByACodeWithoutAnErrorBox)
{
    // No backend is attached, so the name has to be found without a catalogue. An unknown data
    // type, here 9, yields a text in the form of a record key instead of a readable name.
    ZDataBase database;
    ZAttribute attribute(&database);
    attribute.FieldByID(ZAttribute::FieldDataType)->SetAsInteger(9);
    EXPECT_TRUE(IsRecordKey(attribute.GetDataTypeName()));
}

} // namespace
