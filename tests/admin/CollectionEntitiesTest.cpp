// Favourites, slide trays, export definitions, lab data, user data, geo rows and saved searches
// on real catalogues: the classes the registry makes, membership and position rules, the tray's
// counter, the delete clean-ups on Firebird and MariaDB, texts and popup items.
#include <gtest/gtest.h>

#include "StoreTestSupport.h"
#include "entities/Attribute.h"
#include "entities/Diamagazine.h"
#include "entities/ExportDef.h"
#include "entities/Favoriten.h"
#include "entities/Galerie.h"
#include "entities/Geo.h"
#include "entities/Inquiry.h"
#include "entities/Labor.h"
#include "entities/UserData.h"
#include "records/Session.h"
#include "records/TableRegistry.h"

#include <typeinfo>

namespace {

// The comparison is by class, not by behaviour: a table whose registry entry makes only a base
// record would still give a usable record, and this is where it would show. The type code is
// checked against the table declaration, so class and declaration must be changed together.
TEST(CollectionClasses, EveryTableOfTheseFamiliesMakesRecordsOfItsOwnClass)
{
    const QMap<QString, QString> classes = {
        {"favoriten", typeid(ZFavorit).name()},           {"favbilder", typeid(ZFavoritenBilder).name()},
        {"config", typeid(ZConfig).name()},               {"diagroups", typeid(ZDiaGroup).name()},
        {"diamagazine", typeid(ZDiaMagazin).name()},      {"exportgroups", typeid(ZExportGroup).name()},
        {"exportdefs", typeid(ZExportDef).name()},        {"exportdefentries", typeid(ZExportDefEntry).name()},
        {"rezepturen", typeid(ZRezeptur).name()},         {"chemikalien", typeid(ZChemikalie).name()},
        {"baeder", typeid(ZBad).name()},                  {"prozesse", typeid(ZProzess).name()},
        {"prozessbaeder", typeid(ZProzessBad).name()},    {"userdata", typeid(ZUserData).name()},
        {"userqueries", typeid(ZUserQuery).name()},       {"exifdata", typeid(ZExifData).name()},
        {"exifimport", typeid(ZExifImport).name()},       {"geoprojektionen", typeid(ZGeoProjektion).name()},
        {"geogroups", typeid(ZGeoGroup).name()},          {"geoobjekte", typeid(ZGeoObjekt).name()},
        {"landkarten", typeid(ZLandkarte).name()},        {"dateiformate", typeid(ZDateiformat).name()},
        {"inquiries", typeid(ZInquiry).name()},           {"inquirydata", typeid(ZInquiryData).name()},
        {"galleries", typeid(ZGallery).name()},           {"galleryobjects", typeid(ZGalleryObject).name()},
        {"galleryimages", typeid(ZGalleryImage).name()},  {"galleryincludes", typeid(ZGalleryInclude).name()},
        {"galleryvariables", typeid(ZGalleryVariable).name()}, {"attributes", typeid(ZAttribute).name()},
        {"attrvalues", typeid(ZAttrValue).name()},        {"attrgroups", typeid(ZAttrGroup).name()},
        {"attrgrpobj", typeid(ZAttrGroupObject).name()},  {"attrgrpattr", typeid(ZAttrGroupAttr).name()},
        {"attrobjgroups", typeid(ZAttrObjGroup).name()},  {"attrobjdata", typeid(ZAttrObjData).name()},
    };
    // No catalogue is opened here. Making records, reading their type codes and finding the copy
    // classes all work on a database object without a connection.
    ZDataBase database;
    for (auto it = classes.constBegin(); it != classes.constEnd(); ++it) {
        SCOPED_TRACE(it.key().toStdString());
        std::unique_ptr<ZDataRecord> record = database.TableByName(it.key())->CreateRecord();
        // typeid of the dereferenced record gives the class it really has; typeid of the pointer
        // would give the same answer for each table. Names are compared because a type_info can't
        // be copied into the map.
        EXPECT_EQ(QString::fromLatin1(typeid(*record).name()), it.value());
        EXPECT_EQ(record->GetTypeCode(), QString::fromLatin1(TableDeclByName(it.key())->typeCode));
    }
    // The explorer's copy command finds the classes these families provide.
    for (const char *code : {"0420", "0600", "1005", "0037", "0430", "0410", "0011"}) {
        SCOPED_TRACE(code);
        // The lookup gives a callable that makes the entry, or null for a code without one. ASSERT
        // stops before the null would be called on the next line.
        const ZEntryClass copyClass = ZEntry::CopyClassOf(QString::fromLatin1(code));
        ASSERT_NE(copyClass, nullptr);
        EXPECT_EQ(copyClass(&database)->GetTypeCode(), QString::fromLatin1(code));
    }
}

// Nothing is stored in this test. Each block sets fields in memory and reads what the class
// derives from them, so a changed format or default shows up without any database.
TEST(CollectionClasses, TextsDefaultsAndOldSettingsFlags)
{
    ZDataBase database;
    ZDiaMagazin tray(&database);
    tray.FieldByID(ZDiaMagazin::FieldNummer)->SetAsInteger(12);
    tray.FieldByID(FieldIdCaption)->SetAsString(QStringLiteral("Urlaub"));
    // The number is padded to four digits: 12 becomes 0012, in brackets before the caption.
    EXPECT_EQ(tray.GetDisplayText(), QStringLiteral("(0012) Urlaub"));

    ZUserData field(&database);
    field.FieldByID(ZUserData::FieldNummer)->SetAsInteger(903);
    field.FieldByID(FieldIdCaption)->SetAsString(QStringLiteral("Blende"));
    // Of the number 903 the text keeps only the last two digits, so the field shows as 03.
    EXPECT_EQ(field.GetDisplayText(), QStringLiteral("(03) Blende"));

    ZExportDefEntry entry(&database);
    entry.FieldByID(ZExportDefEntry::FieldPosition)->SetAsInteger(7);
    QString position;
    entry.GetPositionText(position);
    // Positions are padded to three digits, 7 to 007.
    EXPECT_EQ(position, QStringLiteral("007"));

    ZGeoProjektion style(&database);
    // No field of this record has been set, so these values are the defaults a new style starts
    // with.
    EXPECT_EQ(style.FieldByID(ZGeoProjektion::FieldSymbolSize)->AsInteger(), 10);
    EXPECT_EQ(style.FieldByID(ZGeoProjektion::FieldSymbolColor)->AsInt64(), 255);
    EXPECT_EQ(style.FieldByID(ZGeoProjektion::FieldTextMaxWidth)->AsInteger(), 80);
    EXPECT_TRUE(style.FieldByID(ZGeoProjektion::FieldTextBkNone)->AsBoolean());
    EXPECT_EQ(style.FieldByID(ZGeoProjektion::FieldTextPosition)->AsString(), QStringLiteral("20"));

    ZConfig config(&database);
    // The flags are a string of 0 and 1 characters counted from 1: in "0100" the flag at position
    // 2 is the set one.
    config.FieldByID(ZConfig::FieldBool1)->SetAsString(QStringLiteral("0100"));
    config.FieldByID(ZConfig::FieldMandatory1)->SetAsString(QStringLiteral("1"));
    struct
    {
        int Position;
        // Position 30 lies behind the four characters and 0 before the first. Both must read as
        // false instead of failing, since a stored string may be shorter than the flag asked for.
        bool Expected;
    } const flags[] = {{1, false}, {2, true}, {3, false}, {30, false}, {0, false}};
    for (const auto &flag : flags) {
        SCOPED_TRACE(flag.Position);
        EXPECT_EQ(config.GetBool1Flag(flag.Position), flag.Expected);
    }
    EXPECT_TRUE(config.GetMandatory1Flag(1));
    // The string holds a single character, so flag 2 lies past its end and counts as not set.
    EXPECT_FALSE(config.GetMandatory1Flag(2));
}

TEST(CollectionClasses, PopupItemsFollowTheRights)
{
    ZDataBase database;
    // Page and picture are the same class and differ only in the object type, which decides
    // whether the properties item is offered.
    ZGalleryObject page(&database);
    page.FieldByID(ZGalleryObject::FieldObjectType)->SetAsInteger(ZGalleryObject::KindHtmlPage);
    ZGalleryObject picture(&database);
    picture.FieldByID(ZGalleryObject::FieldObjectType)->SetAsInteger(ZGalleryObject::KindPicture);
    struct ZMenuCase
    {
        const char *Name;
        // Not owned: it points to the entities declared around the table, which live until the end
        // of the test.
        ZEntry *Entity;
        const char *Command;
        bool WithRights;
        bool WithoutRights;
    };
    ZDiaMagazin tray(&database);
    ZExportDef definition(&database);
    ZGeoGroup geoGroup(&database);
    ZGeoObjekt geoObject(&database);
    ZDiaGroup trayGroup(&database);
    ZExportGroup exportGroup(&database);
    ZGallery gallery(&database);
    // The two columns give the expected visibility with and without rights. The search around a
    // geo object is the one item that needs no rights, and the properties of a gallery picture
    // stay hidden even with them.
    const ZMenuCase cases[] = {
        {"slide tray", &tray, "Pop_DiamagazinBestuecken", true, false},
        {"export definition", &definition, "Pop_ExportAusfuehren", true, false},
        {"geo group", &geoGroup, "Pop_NeuesGeoObjekt", true, false},
        {"geo object", &geoObject, "Pop_Umkreissuche", true, true},
        {"slide tray group", &trayGroup, "Pop_NeuesObjectAnlegen", true, false},
        {"export group", &exportGroup, "Pop_NeuesObjectAnlegen", true, false},
        {"gallery", &gallery, "Pop_GaleriePflegen", true, false},
        {"gallery opened", &gallery, "Pop_GalerieOeffnen", true, false},
        {"gallery page", &page, "Pop_Eigenschaften", true, false},
        {"gallery picture", &picture, "Pop_Eigenschaften", false, false},
    };
    // The rights come from the session, as in the program.
    ZSession session;
    for (const bool allRights : {true, false}) {
        session.AllRights = allRights;
        // Runs after each change of AllRights, so that the second pass isn't judged by rights left
        // over from the first.
        ClearRights();
        for (const ZMenuCase &row : cases) {
            SCOPED_TRACE(std::string(row.Name) + (allRights ? " with rights" : " without rights"));
            // A fresh menu for each row keeps the visibility recorded for one entity from
            // answering for the next. The two gallery rows need this least, as they ask for
            // different commands.
            ZRecordedMenu menu;
            row.Entity->PrepareExplorerMenu(menu);
            // A command the entity never touched reads as false here, so a row expecting false
            // passes whether the item was hidden or not mentioned at all.
            EXPECT_EQ(menu.Visible.value(QString::fromLatin1(row.Command)), allRights ? row.WithRights : row.WithoutRights);
        }
    }
}

// ---- on both backends ----

class CollectionOnBackend : public ZStoreOnBackend
{
protected:
    // Counts in the database itself, not in records held by the test. The values are bound to the
    // question marks of the condition in their order.
    int Count(const char *table, const QString &condition, const QVariantList &values)
    {
        return Store->Db->GetTable(TableIndex(table))->CountWhere(condition, values);
    }

    // Deletes a row the way a caller has to: the record is read, and its DeleteRecord with all
    // clean-ups runs inside one transaction. The helper returns nothing because ASSERT can only be
    // used in a void function.
    void DeleteInTransaction(const char *table, const QString &key)
    {
        Store->Db->BeginTransaction();
        std::unique_ptr<ZDataRecord> record = Store->Db->GetTable(TableIndex(table))->FindByUkey(key);
        ASSERT_NE(record, nullptr);
        record->DeleteRecord();
        Store->Db->CommitTransaction();
    }

    // Writes an entry row directly, past the definition's own AddPicture and AddEntry, so a test
    // can set up positions with gaps. Returns the key of the new row.
    QString AddEntry(const QString &definition, int position, const QString &picture, const char *type = "1000")
    {
        return Store->AddRow(TableIndex("exportdefentries"), QString(), [&](ZDataRecord &r) {
            r.FieldByID(ZExportDefEntry::FieldExportDef)->LoadStorageText(definition);
            r.FieldByID(ZExportDefEntry::FieldPosition)->SetAsInteger(position);
            r.FieldByID(ZExportDefEntry::FieldTyp)->SetAsString(QString::fromLatin1(type));
            // Without a picture the field is left alone and later reads as "-", which is how the
            // tests recognise such an entry.
            if (!picture.isEmpty())
                r.FieldByID(ZExportDefEntry::FieldBild)->LoadStorageText(picture);
        });
    }

    // Positions of the definition's entries by picture, in position order.
    QStringList Positions(const QString &definition)
    {
        // The column's name is asked of the open database instead of being written into the query,
        // so the same test text runs on both backends.
        const QString column = Store->Db->SpezialFields().PositionColumnName();
        QStringList rows;
        // The order clause travels inside the condition text. Without it the rows could come in
        // any order and the list comparisons would be down to chance.
        const std::unique_ptr<ZResultSet> result = Store->Db->GetTable(TableIndex("exportdefentries"))
                                                       ->SelectWhere(QStringLiteral("exportdef = ? order by %1").arg(column), true,
                                                                     {definition});
        while (result->Next())
            rows.append(QStringLiteral("%1:%2")
                            .arg(result->Current()->FieldByID(ZExportDefEntry::FieldPosition)->AsInteger())
                            .arg(result->Current()->FieldByID(ZExportDefEntry::FieldBild)->AsString()));
        return rows;
    }
};

// Membership is a row in favbilder joining the two keys. The test follows such rows through
// adding, refusing a duplicate, removing, and the delete of the favourite.
TEST_P(CollectionOnBackend, AFavouriteTakesAPictureOnceAndItsDeleteLeavesThePictures)
{
    const QString favourite = Store->AddRow(TableIndex("favoriten"), QStringLiteral("Beste"));
    const QString other = Store->AddRow(TableIndex("favoriten"), QStringLiteral("Andere"));
    const QString film = Store->AddFilm(1);
    const QString picture = Store->AddPicture(film, 1);
    std::unique_ptr<ZFavorit> record = Store->Read<ZFavorit>(favourite);
    ASSERT_NE(record, nullptr);
    EXPECT_TRUE(record->AddPicture(picture));
    // The second call reports false and must add no row, which the count of 1 below confirms.
    EXPECT_FALSE(record->AddPicture(picture));
    EXPECT_EQ(Count("favbilder", QStringLiteral("favorit = ? and bild = ?"), {favourite, picture}), 1);
    // The duplicate rule holds within one favourite only: another one may take the same picture.
    EXPECT_TRUE(Store->Read<ZFavorit>(other)->AddPicture(picture));

    // Dropped in the explorer, the picture reaches the favourite through its collector face.
    const QString second = Store->AddPicture(film, 2);
    bool cancel = false;
    // Here the picture is the active side and the favourite only the target. The outcome must be
    // the same as with AddPicture, so the favourite now has two rows.
    EXPECT_TRUE(Store->Read<ZBild>(second)->AssignTo(*record, cancel));
    EXPECT_EQ(Count("favbilder", QStringLiteral("favorit = ?"), {favourite}), 2);

    // The row is gone at once; no save of the favourite follows before the count.
    record->RemovePicture(second);
    EXPECT_EQ(Count("favbilder", QStringLiteral("favorit = ? and bild = ?"), {favourite, second}), 0);

    // At this point each favourite has one row, both for the same picture. Only the deleted
    // favourite's row may go, so the clean-up has to select by favourite and not by picture.
    DeleteInTransaction("favoriten", favourite);
    EXPECT_EQ(Count("favbilder", QStringLiteral("favorit = ?"), {favourite}), 0);
    EXPECT_EQ(Count("favbilder", QStringLiteral("favorit = ?"), {other}), 1);
    EXPECT_NE(Store->Read<ZBild>(picture), nullptr);
}

// The tray keeps its own counter of pictures beside the references in the picture rows. Both must
// change together, so the refused calls are as important here as the successful ones.
TEST_P(CollectionOnBackend, ATrayCountsEachPlacedPictureOnceAndACopyStartsEmpty)
{
    const QString trayKey = Store->AddRow(TableIndex("diamagazine"), QStringLiteral("Magazin"),
                                          [](ZDataRecord &r) { r.FieldByID(ZDiaMagazin::FieldSteckplaetze)->SetAsInteger(50); });
    const QString otherKey = Store->AddRow(TableIndex("diamagazine"), QStringLiteral("Anderes"));
    const QString film = Store->AddFilm(1);
    const QString pictureKey = Store->AddPicture(film, 1);

    std::unique_ptr<ZDiaMagazin> tray = Store->Read<ZDiaMagazin>(trayKey);
    std::unique_ptr<ZBild> picture = Store->Read<ZBild>(pictureKey);
    // PlacePicture changes the two records in memory and SavePlacement writes them. A caller that
    // leaves out the second call has placed nothing in the catalogue.
    EXPECT_TRUE(tray->PlacePicture(*picture, 7));
    tray->SavePlacement(*picture);
    // Placed again, in this tray or another, the picture stays where it is and counts once.
    EXPECT_FALSE(tray->PlacePicture(*picture, 8));
    std::unique_ptr<ZDiaMagazin> other = Store->Read<ZDiaMagazin>(otherKey);
    // Read anew, so the refusal rests on the tray stored with the picture and not on something the
    // first object remembers.
    std::unique_ptr<ZBild> again = Store->Read<ZBild>(pictureKey);
    EXPECT_FALSE(other->PlacePicture(*again, 1));
    // Nor does a tray the picture is not in count it off.
    EXPECT_FALSE(other->RemovePicture(*again));
    // Saving after two refusals must change nothing: the other tray's counter stays 0 and the
    // picture keeps its place.
    other->SavePlacement(*again);

    // Three placements were tried and one succeeded, so the counters read 1 and 0.
    EXPECT_EQ(Store->Read<ZDiaMagazin>(trayKey)->FieldByID(ZDiaMagazin::FieldBilder)->AsInteger(), 1);
    EXPECT_EQ(Store->Read<ZDiaMagazin>(otherKey)->FieldByID(ZDiaMagazin::FieldBilder)->AsInteger(), 0);
    std::unique_ptr<ZBild> placed = Store->Read<ZBild>(pictureKey);
    EXPECT_EQ(placed->FieldByID(ZBild::FieldDiaMagazin)->AsString(), trayKey);
    // Still the first position, not the 8 or the 1 of the refused calls.
    EXPECT_EQ(placed->FieldByID(ZBild::FieldDiaMagazinPos)->AsInteger(), 7);

    std::unique_ptr<ZDiaMagazin> copy = Store->Create<ZDiaMagazin>();
    // The number of slots belongs to the tray and is copied. The counter is not, because the
    // pictures stay in the original: a copied 1 would count a picture the copy doesn't hold.
    copy->CopyFrom(Store->Read<ZDiaMagazin>(trayKey).get());
    EXPECT_EQ(copy->FieldByID(ZDiaMagazin::FieldBilder)->AsInteger(), 0);
    EXPECT_EQ(copy->FieldByID(ZDiaMagazin::FieldSteckplaetze)->AsInteger(), 50);

    // Tray and picture are both taken from the stored state, so the removal starts from the
    // counter 1 and brings it to 0.
    tray = Store->Read<ZDiaMagazin>(trayKey);
    EXPECT_TRUE(tray->RemovePicture(*placed));
    tray->SavePlacement(*placed);
    EXPECT_EQ(Store->Read<ZDiaMagazin>(trayKey)->FieldByID(ZDiaMagazin::FieldBilder)->AsInteger(), 0);
    // A reference without a target reads as "-", not as an empty string.
    EXPECT_EQ(Store->Read<ZBild>(pictureKey)->FieldByID(ZBild::FieldDiaMagazin)->AsString(), QStringLiteral("-"));
}

// Picture and tray are written by one save, picture first. If the tray's write fails, the
// picture's must be rolled back, or the picture would sit in a tray that never counted it.
TEST_P(CollectionOnBackend, AFailedPlacementSaveWritesNeitherPictureNorTray)
{
    const QString trayKey = Store->AddRow(TableIndex("diamagazine"), QStringLiteral("Magazin"));
    const QString pictureKey = Store->AddPicture(Store->AddFilm(1), 1);
    std::unique_ptr<ZDiaMagazin> tray = Store->Read<ZDiaMagazin>(trayKey);
    std::unique_ptr<ZBild> picture = Store->Read<ZBild>(pictureKey);
    ASSERT_TRUE(tray->PlacePicture(*picture, 3));
    // The tray's save fails after the picture's: its new number is another tray's.
    Store->Db->ExecSql(QStringLiteral("create unique index idx_test_tray_number on diamagazine (nummer)"));
    // This tray has number 5 before the first one asks for it. The index concerns trays only, so
    // the write of the picture can't be what fails.
    Store->AddRow(TableIndex("diamagazine"), QStringLiteral("Zweites"),
                  [](ZDataRecord &r) { r.FieldByID(ZDiaMagazin::FieldNummer)->SetAsInteger(5); });
    tray->FieldByID(ZDiaMagazin::FieldNummer)->SetAsInteger(5);
    EXPECT_THROW(tray->SavePlacement(*picture), EDatabaseError);
    // SavePlacement ends its own transaction on the error path too. One left open would swallow
    // the caller's next writes.
    EXPECT_FALSE(Store->Db->InTransaction());
    // Read from the database, because the picture in memory still carries the placement.
    EXPECT_EQ(Store->Read<ZBild>(pictureKey)->FieldByID(ZBild::FieldDiaMagazin)->AsString(), QStringLiteral("-"));
}

// New entries go behind the last position without filling gaps, while a removal numbers all
// remaining entries anew from 1.
TEST_P(CollectionOnBackend, ExportPositionsFollowTheLastAndCloseUpWhenAPictureLeaves)
{
    const QString film = Store->AddFilm(1);
    QStringList pictures;
    for (int i = 1; i <= 5; ++i)
        pictures.append(Store->AddPicture(film, i));
    const QString definition = Store->AddRow(TableIndex("exportdefs"), QStringLiteral("Web"));
    AddEntry(definition, 1, pictures[0]);
    AddEntry(definition, 2, pictures[1]);
    // Leaves 3 and 4 unused and has no picture, so the test sees both how a gap is treated and
    // that entries without a picture are numbered like the others.
    AddEntry(definition, 5, QString(), "1006");

    std::unique_ptr<ZExportDef> record = Store->Read<ZExportDef>(definition);
    // The new position is the highest one plus one, 5 + 1 = 6. Neither the number of entries (3)
    // nor the first free place (3) decides.
    EXPECT_TRUE(record->AddPicture(pictures[2]));
    EXPECT_FALSE(record->AddPicture(pictures[2]));
    EXPECT_EQ(Positions(definition), (QStringList{QStringLiteral("1:") + pictures[0], QStringLiteral("2:") + pictures[1],
                                                  QStringLiteral("5:-"), QStringLiteral("6:") + pictures[2]}));

    // Entries 1, 5 and 6 remain and become 1, 2 and 3. The order stays, and the older gap before 5
    // is closed along with the new one.
    record->RemovePicture(pictures[1]);
    EXPECT_EQ(Positions(definition), (QStringList{QStringLiteral("1:") + pictures[0], QStringLiteral("2:-"),
                                                  QStringLiteral("3:") + pictures[2]}));

    // An empty definition starts at 1; one that takes no pictures takes none.
    const QString empty = Store->AddRow(TableIndex("exportdefs"), QStringLiteral("Leer"));
    EXPECT_TRUE(Store->Read<ZExportDef>(empty)->AddPicture(pictures[3]));
    EXPECT_EQ(Positions(empty), QStringList{QStringLiteral("1:") + pictures[3]});
    const QString closed = Store->AddRow(TableIndex("exportdefs"), QStringLiteral("Ohne"),
                                         [](ZDataRecord &r) { r.FieldByID(ZExportDef::FieldNoPictures)->SetAsBoolean(true); });
    // This definition is empty, so a duplicate can't be the reason for the refusal; only the flag
    // is.
    EXPECT_FALSE(Store->Read<ZExportDef>(closed)->AddPicture(pictures[3]));
    EXPECT_TRUE(Positions(closed).isEmpty());

    // A deleted picture leaves its definitions numbered without a gap.
    DeleteInTransaction("bilder", pictures[0]);
    // The picture's own delete has to do this, as the definition isn't involved in the call. Entry
    // 1 goes, and the former 2 and 3 move up to 1 and 2.
    EXPECT_EQ(Positions(definition), (QStringList{QStringLiteral("1:-"), QStringLiteral("2:") + pictures[2]}));
}

// AddEntry takes a finished entry record, where AddPicture builds one from a picture's key. The
// duplicate rule is the same, but it can only apply to entries that have a picture.
TEST_P(CollectionOnBackend, AddEntryCopiesAnEntryUnlessItsPictureIsThereAndDeleteTakesTheEntries)
{
    const QString film = Store->AddFilm(1);
    const QString picture = Store->AddPicture(film, 1);
    const QString definition = Store->AddRow(TableIndex("exportdefs"), QStringLiteral("Web"));
    const QString kept = Store->AddRow(TableIndex("exportdefs"), QStringLiteral("Bleibt"));
    AddEntry(kept, 1, picture);
    std::unique_ptr<ZExportDef> record = Store->Read<ZExportDef>(definition);

    ZExportDefEntry entry(Store->Db.get());
    // The caller provides the key, and AddEntry must store the row under it: it is looked up by
    // this key further down.
    entry.FieldByID(FieldIdUkey)->SetAsString(NewRecordKey());
    entry.FieldByID(ZExportDefEntry::FieldExportDef)->LoadStorageText(definition);
    entry.FieldByID(ZExportDefEntry::FieldPosition)->SetAsInteger(1);
    entry.FieldByID(ZExportDefEntry::FieldTyp)->SetAsString(QStringLiteral("1000"));
    entry.FieldByID(ZExportDefEntry::FieldBild)->LoadStorageText(picture);
    record->AddEntry(entry);
    ZExportDefEntry again(Store->Db.get());
    again.CopyFieldTexts(entry);
    // Set after the copy, so that the two entries differ in their keys. The refusal then comes
    // from the picture and not from a key that exists twice.
    again.FieldByID(FieldIdUkey)->SetAsString(NewRecordKey());
    record->AddEntry(again);
    // Has no picture, so there is nothing to find twice and it must be accepted.
    ZExportDefEntry header(Store->Db.get());
    header.FieldByID(FieldIdUkey)->SetAsString(NewRecordKey());
    header.FieldByID(ZExportDefEntry::FieldExportDef)->LoadStorageText(definition);
    header.FieldByID(ZExportDefEntry::FieldTyp)->SetAsString(QStringLiteral("1006"));
    header.FieldByID(ZExportDefEntry::FieldParam1)->SetAsString(QStringLiteral("Kapitel"));
    record->AddEntry(header);
    // Three calls leave two rows: the picture's entry and the header. The repeated picture added
    // none.
    EXPECT_EQ(Count("exportdefentries", QStringLiteral("exportdef = ?"), {definition}), 2);
    EXPECT_NE(Store->Db->GetTable(TableIndex("exportdefentries"))->FindByUkey(entry.Ukey()), nullptr);

    // Both definitions have an entry for the same picture. The one in the other definition must
    // survive, so the entries are to be deleted by definition.
    DeleteInTransaction("exportdefs", definition);
    EXPECT_EQ(Count("exportdefentries", QStringLiteral("exportdef = ?"), {definition}), 0);
    EXPECT_EQ(Count("exportdefentries", QStringLiteral("exportdef = ?"), {kept}), 1);
}

// Names a column of another table that holds the key of the row to be deleted.
struct ZReferrer
{
    const char *Table;
    const char *Column;
};

struct ZCleanUpCase
{
    const char *Name;
    const char *Table;
    // Rows that go together with the deleted one, as they mean nothing without it.
    std::vector<ZReferrer> Removed;
    // Rows that stay and only lose the reference, which then reads as "-".
    std::vector<ZReferrer> Reset;
};

// Every case makes two rows of the table, one to delete and one to keep, and gives each a
// referring row per column. The kept half shows that a clean-up is bound to the deleted key and
// doesn't sweep the whole column.
TEST_P(CollectionOnBackend, EachDeleteRemovesOrResetsExactlyTheRowsThatReferToIt)
{
    // A new reference to one of these tables needs an entry here as well as in the clean-up. For
    // the process, filme appears twice, since each of its two columns has to be reset on its own.
    const std::vector<ZCleanUpCase> cases = {
        {"slide tray group", "diagroups", {}, {{"diamagazine", "diagroup"}}},
        {"slide tray", "diamagazine", {}, {{"bilder", "diamagazin"}}},
        {"export group", "exportgroups", {}, {{"exportdefs", "exportgroup"}}},
        {"bath", "baeder", {{"prozessbaeder", "bad"}}, {}},
        {"process",
         "prozesse",
         {},
         {{"filme", "negativprozess"}, {"filme", "positivprozess"}, {"bilder", "positivprozess"}}},
        {"geo style", "geoprojektionen", {}, {{"geoobjekte", "projektion"}, {"geogroups", "projektion"}, {"staedte", "projektion"}}},
        {"saved search", "inquiries", {{"inquirydata", "inquiry"}}, {}},
        {"recipe", "rezepturen", {{"chemikalien", "rezeptur"}, {"baeder", "rezeptur"}}, {}},
    };
    const QString film = Store->AddFilm(1);
    for (const ZCleanUpCase &row : cases) {
        SCOPED_TRACE(row.Name);
        const int table = TableIndex(row.Table);
        const QString doomed = Store->AddRow(table, QStringLiteral("weg"));
        const QString kept = Store->AddRow(table, QStringLiteral("bleibt"));
        // Makes one row of the referring table whose column holds the given key, and returns the
        // new row's key.
        const auto add = [&](const ZReferrer &referrer, const QString &key) {
            const auto fill = [&](ZDataRecord &r) { r.Fields().FieldByName(QString::fromLatin1(referrer.Column))->LoadStorageText(key); };
            // A picture needs a film, so it can't be made by the general AddRow. The one film
            // serves all cases.
            if (QLatin1String(referrer.Table) == QLatin1String("bilder"))
                return Store->AddPicture(film, 0, [&](ZBild &p) { fill(p); });
            return Store->AddRow(TableIndex(referrer.Table), QStringLiteral("ref"), fill);
        };
        // Holds for each Reset column the row that refers to the deleted key first and the one
        // that refers to the kept key second. The index is the same as in row.Reset, which the
        // check below relies on.
        std::vector<std::pair<QString, QString>> reset;
        for (const ZReferrer &referrer : row.Reset)
            reset.emplace_back(add(referrer, doomed), add(referrer, kept));
        // The keys of these rows needn't be remembered: they are counted by the column they refer
        // with.
        for (const ZReferrer &referrer : row.Removed) {
            add(referrer, doomed);
            add(referrer, kept);
        }
        DeleteInTransaction(row.Table, doomed);
        EXPECT_EQ(Store->Db->GetTable(table)->FindByUkey(doomed), nullptr);
        for (const ZReferrer &referrer : row.Removed) {
            SCOPED_TRACE(std::string(referrer.Table) + "." + referrer.Column);
            const QString condition = QString::fromLatin1(referrer.Column) + QStringLiteral(" = ?");
            EXPECT_EQ(Count(referrer.Table, condition, {doomed}), 0);
            // The keys are new in each case, so rows left by earlier cases don't enter the count.
            EXPECT_EQ(Count(referrer.Table, condition, {kept}), 1);
        }
        for (size_t i = 0; i < row.Reset.size(); ++i) {
            SCOPED_TRACE(std::string(row.Reset[i].Table) + "." + row.Reset[i].Column);
            // Reads the row from the table again, since a record held from before the delete would
            // still show the old reference.
            const auto read = [&](const QString &key) {
                return Store->Db->GetTable(TableIndex(row.Reset[i].Table))
                    ->FindByUkey(key)
                    ->Fields()
                    .FieldByName(QString::fromLatin1(row.Reset[i].Column))
                    ->AsString();
            };
            EXPECT_EQ(read(reset[i].first), QStringLiteral("-"));
            // The neighbour's reference must be untouched, down to the very key.
            EXPECT_EQ(read(reset[i].second), kept);
        }
    }
}

// The delete runs over two levels: the recipe takes its baths, and each bath takes the process
// steps that use it. The process itself refers to no recipe and stays.
TEST_P(CollectionOnBackend, ARecipeUsedByTwoBathsTakesBothAndTheProcessStepsThatUsedThem)
{
    const QString recipe = Store->AddRow(TableIndex("rezepturen"), QStringLiteral("D-76"));
    const auto bath = [&](const QString &caption) {
        return Store->AddRow(TableIndex("baeder"), caption,
                             [&](ZDataRecord &r) { r.FieldByID(ZBad::FieldRezeptur)->LoadStorageText(recipe); });
    };
    const QString first = bath(QStringLiteral("Entwickler"));
    const QString second = bath(QStringLiteral("Stopp"));
    const QString process = Store->AddRow(TableIndex("prozesse"), QStringLiteral("SW"));
    std::unique_ptr<ZProzess> processRecord = Store->Read<ZProzess>(process);
    int position = 0;
    // The first bath is used twice, so its clean-up has to remove all its steps and not just one
    // per bath.
    for (const QString &b : {first, second, first}) {
        ZProzessBad step(Store->Db.get());
        step.FieldByID(FieldIdUkey)->SetAsString(NewRecordKey());
        step.FieldByID(ZProzessBad::FieldProzess)->LoadStorageText(process);
        step.FieldByID(ZProzessBad::FieldPosition)->SetAsInteger(++position);
        step.FieldByID(ZProzessBad::FieldBad)->LoadStorageText(b);
        // The step already names its process and its position, 1 to 3 here, before it is handed
        // over.
        processRecord->InsertProcessBath(step);
    }
    EXPECT_EQ(Count("prozessbaeder", QStringLiteral("prozess = ?"), {process}), 3);

    DeleteInTransaction("rezepturen", recipe);
    EXPECT_EQ(Count("baeder", QStringLiteral("rezeptur = ?"), {recipe}), 0);
    // Three steps become none: two went with the first bath and one with the second. A recipe that
    // removed its baths by a plain row delete would leave the steps behind.
    EXPECT_EQ(Count("prozessbaeder", QStringLiteral("prozess = ?"), {process}), 0);
    EXPECT_NE(Store->Read<ZProzess>(process), nullptr);
}

TEST_P(CollectionOnBackend, RecipeAndProcessListsAreRewrittenByDeleteAndInsert)
{
    const QString recipe = Store->AddRow(TableIndex("rezepturen"), QStringLiteral("D-76"));
    std::unique_ptr<ZRezeptur> record = Store->Read<ZRezeptur>(recipe);
    QStringList keys;
    for (int i = 1; i <= 2; ++i) {
        ZChemikalie chemical(Store->Db.get());
        keys.append(NewRecordKey());
        // The key is set by the caller, and InsertChemical has to keep it.
        chemical.FieldByID(FieldIdUkey)->SetAsString(keys.back());
        chemical.FieldByID(ZChemikalie::FieldRezeptur)->LoadStorageText(recipe);
        chemical.FieldByID(ZChemikalie::FieldPosition)->SetAsInteger(i);
        record->InsertChemical(chemical);
    }
    // The key comes along: the dialog writes back the rows it read.
    for (const QString &key : keys)
        EXPECT_NE(Store->Db->GetTable(TableIndex("chemikalien"))->FindByUkey(key), nullptr);
    // Removes all chemicals of the recipe in one call. A caller that rewrites the list must have
    // its rows in memory before, because nothing is left to read afterwards.
    record->DeleteChemicals();
    EXPECT_EQ(Count("chemikalien", QStringLiteral("rezeptur = ?"), {recipe}), 0);
}

// A user field exists twice, as a row in userdata and as a real column in the table of its object
// type. Both have to appear and disappear together.
TEST_P(CollectionOnBackend, AUserFieldBecomesAColumnOfItsTypeAndLeavesWithItsDefinition)
{
    std::unique_ptr<ZUserData> field = Store->Create<ZUserData>();
    field->FieldByID(FieldIdUkey)->SetAsString(NewRecordKey());
    field->FieldByID(FieldIdCaption)->SetAsString(QStringLiteral("Blende"));
    // The number does double duty: it is the ID under which records offer the field and the end of
    // the column's name, user901.
    field->FieldByID(ZUserData::FieldNummer)->SetAsInteger(901);
    // The type code ties the definition to a table: with 0300 the field turns up in the records of
    // objekte below.
    field->FieldByID(ZUserData::FieldObjekt)->SetAsString(QStringLiteral("0300"));
    field->FieldByID(ZUserData::FieldDataTyp)->SetAsInteger(0);
    field->InsertRecord();
    // Comes after the insert as a step of its own. The definition list checked next already holds
    // the field, without the catalogue being opened again.
    Store->Db->AddUserColumn(*field);
    ASSERT_EQ(Store->Db->UserDataDefs(QStringLiteral("0300")).size(), 1);
    // Records made afterwards carry the field, and it is stored.
    const QString object = Store->AddRow(TableIndex("objekte"), QStringLiteral("Vase"),
                                         [](ZDataRecord &r) { r.FieldByID(901)->SetAsString(QStringLiteral("f/8")); });
    // Read back through a new record, so the value has been through the column and not just
    // through memory.
    EXPECT_EQ(Store->Db->GetTable(TableIndex("objekte"))->FindByUkey(object)->FieldByID(901)->AsString(), QStringLiteral("f/8"));

    // One call has to undo both steps above: the definition row and the column. No transaction is
    // opened around it here, unlike in the other delete tests.
    field->DeleteRecord();
    EXPECT_TRUE(Store->Db->UserDataDefs(QStringLiteral("0300")).isEmpty());
    EXPECT_EQ(Store->Db->GetTable(TableIndex("userdata"))->CountAll(), 0);
    // The column is gone: a select of it fails.
    EXPECT_THROW(Store->Db->ExecSql(QStringLiteral("update objekte set user901 = 'x'")), EDatabaseError);
}

// The SQL is the user's own text, so it is checked before it runs. It may be one select only, and
// it must run in a transaction of its own that is closed afterwards.
TEST_P(CollectionOnBackend, AUserQueryRunsOnlyAsOneSelectAndLeavesNothingBehind)
{
    const QString film = Store->AddFilm(1);
    const QString picture = Store->AddPicture(film, 1);
    Store->AddPicture(Store->AddFilm(2), 1);
    const auto run = [&](const QString &sql, QStringList &found) {
        std::unique_ptr<ZUserQuery> query = Store->Create<ZUserQuery>();
        query->FieldByID(FieldIdCaption)->SetAsString(QStringLiteral("Meine"));
        query->FieldByID(ZUserQuery::FieldSqlQuery)->SetAsString(sql);
        // The callback takes ownership of each record; the test keeps only the key and lets the
        // record go.
        query->QueryPictures([&found](std::unique_ptr<ZDataRecord> record) {
            found.append(record->Ukey());
            return true;
        });
    };
    QStringList found;
    // A single closing semicolon, even after a blank, is allowed. It ends the one statement and
    // doesn't start a second.
    run(QStringLiteral("select * from bilder where film = '%1' ;").arg(film), found);
    // The catalogue has two pictures in two films, so finding exactly one shows that the user's
    // condition was applied.
    EXPECT_EQ(found, QStringList{picture});
    EXPECT_FALSE(Store->Db->InTransaction());

    // The second row begins with a proper select, so looking at the first word isn't enough, and
    // the third has blanks before its first word.
    struct
    {
        const char *Name;
        const char *Sql;
    } const refused[] = {
        {"a delete", "delete from bilder"},
        {"a second statement", "select * from bilder; delete from bilder"},
        {"an update in disguise", "  update bilder set caption = 'x'"},
        {"nothing", ""},
    };
    for (const auto &row : refused) {
        SCOPED_TRACE(row.Name);
        QStringList none;
        EXPECT_THROW(run(QString::fromLatin1(row.Sql), none), EDatabaseError);
        // The refusal comes before any record is handed out.
        EXPECT_TRUE(none.isEmpty());
    }
    // Both pictures are still there: neither of the deletes reached the table.
    EXPECT_EQ(Store->Db->GetTable(TableIndex("bilder"))->CountAll(), 2);
    // Inside the caller's transaction a rollback would take the caller's work along.
    Store->Db->BeginTransaction();
    // The same select would be accepted outside a transaction, so the open one is the only reason
    // for the refusal.
    EXPECT_THROW(run(QStringLiteral("select * from bilder"), found), EDatabaseError);
    // The transaction belongs to the caller and must still be open for the caller to end.
    EXPECT_TRUE(Store->Db->InTransaction());
    Store->Db->RollbackTransaction();
}

// Runs each TEST_P above once on Firebird and once on MariaDB. A new test in the class gets both
// without further registration.
INSTANTIATE_TEST_SUITE_P(Backends, CollectionOnBackend, ::testing::Values(uint8_t(sqlFirebird), uint8_t(sqlMySql)),
                         StoreBackendName);

// The placement's save failed once (the tray's row could not be written, the picture's was and
// went with the rollback); the user adds the slide again. The picture was written once already,
// so placing and clearing it again changes nothing in memory: its save must still write the
// tray and the cleared storage the database does not have.
TEST(SlideTrayPlacement, ASaveAfterAFailedOneStillWritesThePlacementAndTheClearedStorage)
{
    // The block on the tray is built with Firebird's exception and trigger syntax, so this test
    // stands outside the suite that runs on both backends.
    ZStoreCatalogue store;
    ASSERT_NE(store.Db, nullptr);
    const QString place = store.AddRow(TableIndex("lagerorte"), QStringLiteral("Schrank"));
    const QString own = store.AddRow(TableIndex("lagerorte"), QStringLiteral("Kiste"));
    const QString trayKey = store.AddRow(TableIndex("diamagazine"), QStringLiteral("Magazin"), [&](ZDataRecord &r) {
        r.FieldByID(ZDiaMagazin::FieldSteckplaetze)->SetAsInteger(50);
        r.FieldByID(ZDiaMagazin::FieldLagerOrt)->LoadStorageText(place);
    });
    // The picture starts with a storage location and a filing text of its own. Both have to be
    // cleared in the database, which makes a skipped write visible.
    const QString pictureKey = store.AddPicture(store.AddFilm(1), 1, [&](ZBild &p) {
        p.FieldByID(ZBild::FieldLagerOrt)->LoadStorageText(own);
        p.FieldByID(ZBild::FieldAblage)->SetAsString(QStringLiteral("oben"));
    });
    std::unique_ptr<ZDiaMagazin> tray = store.Read<ZDiaMagazin>(trayKey);
    std::unique_ptr<ZBild> picture = store.Read<ZBild>(pictureKey);
    // As the filling dialog adds a slide to a tray with a storage location.
    auto add = [&] {
        // The result is ignored on purpose of the scene: on the second call the picture already
        // stands in this tray in memory.
        tray->PlacePicture(*picture, 3);
        picture->FieldByID(ZBild::FieldLagerOrt)->SetAsDataRecord(nullptr);
        picture->FieldByID(ZBild::FieldLagerPlatz)->SetAsDataRecord(nullptr);
        picture->FieldByID(ZBild::FieldAblage)->SetAsString(QString());
        tray->SavePlacement(*picture);
    };
    store.Db->ExecSql(QStringLiteral("create exception e_tray_blocked 'Magazin gesperrt'"));
    // Raises on every update of a tray row and on nothing else, so the picture's write goes
    // through first and the failure hits the tray.
    store.Db->ExecSql(QStringLiteral("create trigger t_tray_blocked for diamagazine before update as "
                                     "begin exception e_tray_blocked; end"));
    EXPECT_THROW(add(), std::exception);
    store.Db->ExecSql(QStringLiteral("drop trigger t_tray_blocked"));
    // The rollback brought the old location back, so memory and database now disagree. Without
    // this the rest would prove nothing, hence ASSERT.
    ASSERT_EQ(store.Read<ZBild>(pictureKey)->FieldByID(ZBild::FieldLagerOrt)->AsString(), own);

    // A save that trusted the records' unchanged state would write nothing here and report
    // success, leaving the old location in the catalogue.
    add();
    const std::unique_ptr<ZBild> saved = store.Read<ZBild>(pictureKey);
    EXPECT_EQ(saved->FieldByID(ZBild::FieldDiaMagazin)->AsString(), trayKey);
    EXPECT_EQ(saved->FieldByID(ZBild::FieldDiaMagazinPos)->AsInteger(), 3);
    EXPECT_EQ(saved->FieldByID(ZBild::FieldLagerOrt)->AsString(), QStringLiteral("-"));
    EXPECT_EQ(saved->FieldByID(ZBild::FieldAblage)->AsString(), QString());
    // Two attempts, one slide: the counter must be 1, not 2.
    EXPECT_EQ(store.Read<ZDiaMagazin>(trayKey)->FieldByID(ZDiaMagazin::FieldBilder)->AsInteger(), 1);
}

} // namespace
