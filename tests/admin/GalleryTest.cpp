// Galleries on real catalogues: the folders and file names of each object kind, names from the
// database that would leave the gallery's folders, the object tree on insert and delete, the
// copy of a gallery with its subtree, and the picture sources of an object.
#include <gtest/gtest.h>

#include "StoreTestSupport.h"
#include "entities/BildLinks.h"
#include "entities/Galerie.h"
#include "entities/Stammdaten.h"

namespace {

using K = ZGalleryObject;

// Runs its tests on the backends listed at the end. The Add helpers insert rows and return their
// keys, and the tests pass these keys on to build a tree of gallery, objects and owned rows.
// Object, Gallery, Parent and Count then look at the database again, so a check does not depend on
// a record held since before a change.
class GalleryOnBackend : public ZStoreOnBackend
{
protected:
    // Without a fill callback the gallery gets no base volume and no folders, which is enough for
    // tests that look only at the object tree.
    QString AddGallery(const std::function<void(ZDataRecord &)> &fill = {})
    {
        return Store->AddRow(TableIndex("galleries"), QStringLiteral("Reise"), fill);
    }

    // The fields are set in a fixed order with fill last, so a caller can replace what was set
    // before. The test of refused names uses this to overwrite the folder name "x".
    QString AddObject(const QString &gallery, int kind, const QString &parent, const QString &directory,
                      const std::function<void(ZDataRecord &)> &fill = {})
    {
        return Store->AddRow(TableIndex("galleryobjects"), directory, [&](ZDataRecord &r) {
            r.FieldByID(K::FieldGallery)->LoadStorageText(gallery);
            r.FieldByID(K::FieldObjectType)->SetAsInteger(kind);
            r.FieldByID(K::FieldDirectory)->SetAsString(directory);
            // Left alone for a top-level object, whose parent field then reads "-". The checks
            // with Parent and the query on baseobject rely on that form.
            if (!parent.isEmpty())
                r.FieldByID(K::FieldBaseObject)->LoadStorageText(parent);
            // Calling an empty std::function throws, and most callers pass none.
            if (fill)
                fill(r);
        });
    }

    // The base flag is set in the callback so that it is there when the row is inserted: that
    // insert enters the object in the gallery and hangs the existing top-level objects below it.
    QString AddBase(const QString &gallery, const QString &directory)
    {
        return AddObject(gallery, K::KindFolder, QString(), directory,
                         [](ZDataRecord &r) { r.FieldByID(K::FieldIsBaseObject)->SetAsBoolean(true); });
    }

    // Gives null once the row is gone, which the delete tests use as their check.
    std::unique_ptr<ZGalleryObject> Object(const QString &key) { return Store->Read<ZGalleryObject>(key); }
    std::unique_ptr<ZGallery> Gallery(const QString &key) { return Store->Read<ZGallery>(key); }

    // Tells three states apart: the parent's key, "-" for a top-level object, and "<gone>" for an
    // object that no longer exists. The last makes a wrongly deleted object a readable failure
    // instead of a null access.
    QString Parent(const QString &object)
    {
        const std::unique_ptr<ZGalleryObject> record = Object(object);
        return record ? record->FieldByID(K::FieldBaseObject)->AsString() : QStringLiteral("<gone>");
    }

    // The condition is the text of an SQL where clause; values fill its question marks from left
    // to right.
    int Count(const char *table, const QString &condition, const QVariantList &values)
    {
        return Store->Db->GetTable(TableIndex(table))->CountWhere(condition, values);
    }

    // An include, variable or picture source row of the owner.
    QString AddOwned(const char *table, const QString &gallery, const QString &owner)
    {
        // Picture sources name their owner in another field than includes and variables do.
        // Wrapping in QLatin1String compares the texts; comparing the two char pointers would only
        // compare addresses.
        const bool image = QLatin1String(table) == QLatin1String("galleryimages");
        return Store->AddRow(TableIndex(table), QStringLiteral("teil"), [&](ZDataRecord &r) {
            r.Fields().FieldByName(QStringLiteral("gallery"))->LoadStorageText(gallery);
            if (image) {
                r.FieldByID(ZGalleryImage::FieldGalObject)->LoadStorageText(owner);
                r.FieldByID(ZGalleryImage::FieldSourceType)->SetAsString(QStringLiteral("0100"));
                // A new key that belongs to no stored film. The tests using this helper count or
                // copy the rows but do not ask for the pictures behind them.
                r.FieldByID(ZGalleryImage::FieldSource)->SetAsString(NewRecordKey());
            } else {
                // The owner may be an object or the gallery itself; passing the gallery's key
                // twice makes a row at gallery level.
                r.Fields().FieldByName(QStringLiteral("galowner"))->SetAsString(owner);
            }
        });
    }
};

// An object's folder is made of the base volume's path, the gallery's output folder and the
// directories from the top of the tree down. The base object's own directory is left out: the
// folder 2024 below reise below start comes to out/reise/2024/, without "start". Pages, pictures
// and resources add nothing and lie in their parent's folder.
TEST_P(GalleryOnBackend, FoldersAndFileNamesFollowTheKindsBelowTheBaseVolume)
{
    const QString root = Store->Path(QStringLiteral("web")) + QLatin1Char('/');
    const QString volume = Store->AddVolume(QStringLiteral("Web"), root, ZVolume::PathAbsolute);
    const QString gallery = AddGallery([&](ZDataRecord &r) {
        r.FieldByID(ZGallery::FieldBaseVolume)->LoadStorageText(volume);
        r.FieldByID(ZGallery::FieldOutputFolder)->SetAsString(QStringLiteral("out"));
        // Entered with a backslash, which has to come out as a slash: xsl/src/ below the base
        // path.
        r.FieldByID(ZGallery::FieldSourceFolder)->SetAsString(QStringLiteral("xsl\\src"));
        r.FieldByID(ZGallery::FieldResFolder)->SetAsString(QStringLiteral("res"));
        r.FieldByID(ZGallery::FieldCssFile)->SetAsString(QStringLiteral("css/site.css"));
    });
    std::unique_ptr<ZGallery> record = Gallery(gallery);
    EXPECT_EQ(record->GetBasePath(), root);
    EXPECT_EQ(record->GetOutputFolder(), root + QStringLiteral("out/"));
    EXPECT_EQ(record->GetSourceFolder(), root + QStringLiteral("xsl/src/"));
    EXPECT_EQ(record->GetResourceFolder(), root + QStringLiteral("res/"));
    // The CSS entry names a file, so unlike the three folders before it gets no slash at the end.
    EXPECT_EQ(record->GetCssFileName(), root + QStringLiteral("css/site.css"));

    const QString film = Store->AddFilm(12);
    // Film 12 and position 7 give the picture object its file name 12-007.jpg, with the position
    // padded to three digits.
    const QString picture = Store->AddPicture(film, 7);
    const QString base = AddBase(gallery, QStringLiteral("start"));
    const QString trip = AddObject(gallery, K::KindXslFolder, base, QStringLiteral("reise"), [](ZDataRecord &r) {
        r.FieldByID(K::FieldXslIndexFile)->SetAsString(QStringLiteral("index.xsl"));
    });
    const QString year = AddObject(gallery, K::KindFolder, trip, QStringLiteral("2024"));
    const QString page = AddObject(gallery, K::KindHtmlPage, trip, QString(),
                                   [](ZDataRecord &r) { r.FieldByID(K::FieldFileName)->SetAsString(QStringLiteral("index")); });
    // The extension is set here, so the name becomes karte.htm. The HTML page above sets none and
    // comes out as index.html.
    const QString own = AddObject(gallery, K::KindXslPage, trip, QString(), [](ZDataRecord &r) {
        r.FieldByID(K::FieldFileName)->SetAsString(QStringLiteral("karte"));
        r.FieldByID(K::FieldFileExtension)->SetAsString(QStringLiteral("htm"));
    });
    const QString single = AddObject(gallery, K::KindPicture, trip, QString(),
                                     [&](ZDataRecord &r) { r.FieldByID(K::FieldPicture)->LoadStorageText(picture); });
    // Only the last part of the stored Windows path may go into the file name, so the expected
    // result is logo.png.
    const QString resource = AddObject(gallery, K::KindResource, trip, QString(), [](ZDataRecord &r) {
        r.FieldByID(K::FieldResName)->SetAsString(QStringLiteral("C:\\bilder\\logo.png"));
    });
    // It has no parent and is not the base object, so no way leads from it to the base and its
    // output folder is empty. Its file name does not depend on the tree and is still given.
    const QString loose = AddObject(gallery, K::KindXslFolder, QString(), QStringLiteral("lose"));

    struct ZKindCase
    {
        const char *Name;
        QString Key;
        QString Folder;
        QString FileName;
        int Image;
        QString TreeCaption;
    } const cases[] = {
        {"base object", base, root + QStringLiteral("out/"), QString(), 158, QStringLiteral("start")},
        {"XSL folder", trip, root + QStringLiteral("out/reise/"), QStringLiteral("reise"), 130, QStringLiteral("reise")},
        {"folder", year, root + QStringLiteral("out/reise/2024/"), QString(), 158, QStringLiteral("2024")},
        {"HTML page", page, root + QStringLiteral("out/reise/"), QStringLiteral("index.html"), 127, QString()},
        {"XSL page", own, root + QStringLiteral("out/reise/"), QStringLiteral("karte.htm"), 159, QString()},
        {"picture", single, root + QStringLiteral("out/reise/"), QStringLiteral("12-007.jpg"), 150, QStringLiteral("")},
        {"resource", resource, root + QStringLiteral("out/reise/"), QStringLiteral("logo.png"), 103, QStringLiteral("logo.png")},
        {"outside the tree", loose, QString(), QStringLiteral("lose"), 130, QStringLiteral("lose")},
    };
    for (const ZKindCase &row : cases) {
        SCOPED_TRACE(row.Name);
        std::unique_ptr<ZGalleryObject> object = Object(row.Key);
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(object->GetOutputFolder(), row.Folder);
        EXPECT_EQ(object->GetFileName(), row.FileName);
        EXPECT_EQ(object->GetTypeImageIndex(), row.Image);
        // A picture object takes its caption from the picture's record, so it is compared with
        // GetFilmPosCaption after the loop and its table entry is not used.
        if (object->ObjectType() != K::KindPicture) {
            EXPECT_EQ(object->GetTreeCaption(), row.TreeCaption);
        }
        // Being a folder is not enough to take pictures: of the kinds in the table only XSL
        // folders accept a drop, plain folders do not.
        EXPECT_EQ(object->AcceptsPictureDrop(), object->ObjectType() == K::KindXslFolder);
    }
    std::unique_ptr<ZBild> pictureRecord = Store->Read<ZBild>(picture);
    EXPECT_EQ(Object(single)->GetTreeCaption(), pictureRecord->GetFilmPosCaption());
    // The index file belongs to the source side: it is looked for below the gallery's source
    // folder, and the object's own directory "reise" is not part of the path.
    EXPECT_EQ(Object(trip)->GetXslIndexFile(), root + QStringLiteral("xsl/src/index.xsl"));
    EXPECT_EQ(Object(year)->GetDisplayText(), QStringLiteral("2024"));
}

// The names are judged when a path is built from them, not when the row is saved: AddObject stores
// each of these rows, and the getters throw afterwards. Code that needs a path must therefore be
// ready for EDatabaseError.
TEST_P(GalleryOnBackend, NamesFromTheDatabaseThatWouldLeaveTheGalleryAreRefused)
{
    const QString root = Store->Path(QStringLiteral("web")) + QLatin1Char('/');
    const QString volume = Store->AddVolume(QStringLiteral("Web"), root, ZVolume::PathAbsolute);
    const QString gallery = AddGallery([&](ZDataRecord &r) {
        r.FieldByID(ZGallery::FieldBaseVolume)->LoadStorageText(volume);
        r.FieldByID(ZGallery::FieldOutputFolder)->SetAsString(QStringLiteral("out"));
    });
    const QString base = AddBase(gallery, QStringLiteral("start"));
    struct ZNameCase
    {
        const char *Name;
        int Kind;
        // Decides which getter has to refuse: a bad directory spoils the output folder, while a
        // bad file or resource name spoils only the file name.
        uint32_t Field;
        const char *Value;
    } const cases[] = {
        {"parent folder", K::KindXslFolder, K::FieldDirectory, ".."},
        {"nested path", K::KindFolder, K::FieldDirectory, "a/../../b"},
        {"backslash path", K::KindFolder, K::FieldDirectory, "..\\..\\etc"},
        {"drive", K::KindXslFolder, K::FieldDirectory, "c:"},
        {"page leaving its folder", K::KindHtmlPage, K::FieldFileName, "../../index"},
        {"resource named like the parent", K::KindResource, K::FieldResName, "C:\\bilder\\.."},
    };
    for (const ZNameCase &row : cases) {
        SCOPED_TRACE(row.Name);
        // In the directory rows the callback replaces "x" with the value under test. In the other
        // rows "x" stays, so only the file name is wrong there.
        const QString key = AddObject(gallery, row.Kind, base, QStringLiteral("x"),
                                      [&](ZDataRecord &r) { r.FieldByID(row.Field)->SetAsString(QString::fromUtf8(row.Value)); });
        std::unique_ptr<ZGalleryObject> object = Object(key);
        if (row.Field == K::FieldDirectory) {
            EXPECT_THROW(object->GetOutputFolder(), EDatabaseError);
        }
        // A plain folder is written under no name of its own.
        if (row.Kind != K::KindFolder) {
            EXPECT_THROW(object->GetFileName(), EDatabaseError);
        }
    }
    // The gallery's own folders stay below the base volume.
    std::unique_ptr<ZGallery> record = Gallery(gallery);
    // The fields are changed on the record without saving, as the getters work from its current
    // values. The first ".." only undoes "out"; the other two end two levels above the base path.
    record->FieldByID(ZGallery::FieldOutputFolder)->SetAsString(QStringLiteral("out/../../.."));
    EXPECT_THROW(record->GetOutputFolder(), EDatabaseError);
    // A single step up, written with a backslash, must be caught as well; looking for "../" alone
    // would miss it.
    record->FieldByID(ZGallery::FieldCssFile)->SetAsString(QStringLiteral("..\\x.css"));
    EXPECT_THROW(record->GetCssFileName(), EDatabaseError);
}

TEST_P(GalleryOnBackend, ParentsThatRunInACircleEndTheWalk)
{
    const QString gallery = AddGallery();
    const QString first = AddObject(gallery, K::KindFolder, QString(), QStringLiteral("a"));
    const QString second = AddObject(gallery, K::KindFolder, first, QStringLiteral("b"));
    // SQL closes the circle after both inserts: b already has a as its parent, and now a gets b. A
    // walk that only stops at "-" would never come to an end.
    Store->Db->ExecSql(QStringLiteral("update galleryobjects set baseobject = ? where ukey = ?"), {}, {second, first});
    // The walk meets no base object, so the result is empty, as for an object outside the tree.
    EXPECT_EQ(Object(first)->GetOutputFolder(), QString());
    Store->Db->BeginTransaction();
    // Deleting walks the other way, from parent to children, and meets the same circle. It has to
    // return and still remove both rows.
    Object(first)->DeleteRecord();
    Store->Db->CommitTransaction();
    EXPECT_EQ(Count("galleryobjects", QStringLiteral("gallery = ?"), {gallery}), 0);
}

TEST_P(GalleryOnBackend, ABaseObjectGathersTheTopLevelAndItsDeleteLeavesThemThere)
{
    const QString gallery = AddGallery();
    const QString other = AddGallery();
    const QString first = AddObject(gallery, K::KindFolder, QString(), QStringLiteral("a"));
    const QString second = AddObject(gallery, K::KindFolder, QString(), QStringLiteral("b"));
    const QString child = AddObject(gallery, K::KindXslFolder, first, QStringLiteral("c"));
    const QString foreign = AddObject(other, K::KindFolder, QString(), QStringLiteral("d"));

    // Inserted after the others, so that the insert has to find the objects already at top level
    // and hang them below the new base. The child keeps its parent, and the object of the other
    // gallery is not touched.
    const QString base = AddBase(gallery, QStringLiteral("start"));
    EXPECT_EQ(Gallery(gallery)->FieldByID(ZGallery::FieldBaseObject)->AsString(), base);
    EXPECT_EQ(Parent(first), base);
    EXPECT_EQ(Parent(second), base);
    EXPECT_EQ(Parent(child), first);
    EXPECT_EQ(Parent(foreign), QStringLiteral("-"));
    EXPECT_EQ(Parent(base), QStringLiteral("-"));

    // One row of each owned kind hangs on the base object. These must go with it, although the
    // objects below it stay.
    for (const char *table : {"galleryimages", "galleryvariables", "galleryincludes"})
        AddOwned(table, gallery, base);
    Store->Db->BeginTransaction();
    // Deleting a base object lifts its direct children back to the top level instead of deleting
    // them, and clears the gallery's reference to it. Deeper objects keep their parents.
    Object(base)->DeleteRecord();
    Store->Db->CommitTransaction();
    EXPECT_EQ(Gallery(gallery)->FieldByID(ZGallery::FieldBaseObject)->AsString(), QStringLiteral("-"));
    EXPECT_EQ(Parent(first), QStringLiteral("-"));
    EXPECT_EQ(Parent(second), QStringLiteral("-"));
    EXPECT_EQ(Parent(child), first);
    EXPECT_EQ(Count("galleryimages", QStringLiteral("galobject = ?"), {base}), 0);
    EXPECT_EQ(Count("galleryvariables", QStringLiteral("galowner = ?"), {base}), 0);
    EXPECT_EQ(Count("galleryincludes", QStringLiteral("galowner = ?"), {base}), 0);
}

// Apart from the base object, a delete follows the tree downwards, so the sibling stays. Deleting
// the gallery instead clears the rows that carry its key, whoever owns them.
TEST_P(GalleryOnBackend, AnyOtherObjectTakesItsWholeSubtreeAndTheGalleryEverything)
{
    const QString gallery = AddGallery();
    const QString top = AddObject(gallery, K::KindFolder, QString(), QStringLiteral("a"));
    const QString child = AddObject(gallery, K::KindXslFolder, top, QStringLiteral("b"));
    const QString grandchild = AddObject(gallery, K::KindHtmlPage, child, QStringLiteral("c"));
    const QString sibling = AddObject(gallery, K::KindFolder, QString(), QStringLiteral("d"));
    // The owned rows hang below the deleted object and not on it, so cleaning up has to happen at
    // each level the delete passes through.
    AddOwned("galleryimages", gallery, grandchild);
    AddOwned("galleryvariables", gallery, child);

    // A delete changes several tables, and the surrounding transaction makes those changes take
    // effect together.
    Store->Db->BeginTransaction();
    Object(top)->DeleteRecord();
    Store->Db->CommitTransaction();
    for (const QString &gone : {top, child, grandchild})
        EXPECT_EQ(Object(gone), nullptr);
    EXPECT_NE(Object(sibling), nullptr);
    EXPECT_EQ(Count("galleryimages", QStringLiteral("galobject = ?"), {grandchild}), 0);
    EXPECT_EQ(Count("galleryvariables", QStringLiteral("galowner = ?"), {child}), 0);

    // Owned by the gallery itself, so no object's delete would reach this row. With the sibling
    // still in place, the gallery's delete has an object and an include to remove.
    AddOwned("galleryincludes", gallery, gallery);
    Store->Db->BeginTransaction();
    Gallery(gallery)->DeleteRecord();
    Store->Db->CommitTransaction();
    for (const char *table : {"galleryobjects", "galleryimages", "galleryincludes", "galleryvariables"})
        EXPECT_EQ(Count(table, QStringLiteral("gallery = ?"), {gallery}), 0) << table;
}

TEST_P(GalleryOnBackend, ACopiedGalleryHasItsOwnTreeIncludesVariablesAndSources)
{
    const QString gallery = AddGallery();
    AddOwned("galleryincludes", gallery, gallery);
    AddOwned("galleryvariables", gallery, gallery);
    const QString base = AddBase(gallery, QStringLiteral("start"));
    const QString child = AddObject(gallery, K::KindXslFolder, base, QStringLiteral("reise"));
    const QString grandchild = AddObject(gallery, K::KindFolder, child, QStringLiteral("2024"));
    AddOwned("galleryimages", gallery, child);
    AddOwned("galleryvariables", gallery, child);

    std::unique_ptr<ZGallery> source = Gallery(gallery);
    std::unique_ptr<ZGallery> copy = source->CopyGallery(*source);
    ASSERT_NE(copy, nullptr);
    const QString key = copy->Ukey();
    EXPECT_NE(key, gallery);
    // CopyGallery was called outside a transaction, so one it opens for itself has to be closed
    // again when it returns.
    EXPECT_FALSE(Store->Db->InTransaction());

    // Three objects on both sides: start, reise and 2024. The unchanged count in the source shows
    // that they were copied and not moved.
    EXPECT_EQ(Count("galleryobjects", QStringLiteral("gallery = ?"), {key}), 3);
    EXPECT_EQ(Count("galleryobjects", QStringLiteral("gallery = ?"), {gallery}), 3);
    const QString newBase = Gallery(key)->FieldByID(ZGallery::FieldBaseObject)->AsString();
    // The copy's reference must lead to an existing object. Together with the checks below it
    // rules out a copy that still points to the source's base object.
    ASSERT_NE(Object(newBase), nullptr);
    EXPECT_NE(newBase, base);
    EXPECT_EQ(Object(newBase)->FieldByID(K::FieldGallery)->AsString(), key);
    EXPECT_TRUE(Object(newBase)->FieldByID(K::FieldIsBaseObject)->AsBoolean());
    // The tree has the source's shape, in the new gallery's own objects.
    const std::unique_ptr<ZResultSet> children = Store->Db->GetTable(TableIndex("galleryobjects"))
                                                     ->SelectWhere(QStringLiteral("baseobject = ?"), true, {newBase});
    ASSERT_EQ(children->Count(), 1);
    // The result set starts in front of its first row, so Next has to come before Current.
    children->Next();
    const QString newChild = children->Current()->Ukey();
    EXPECT_EQ(children->Current()->FieldByID(K::FieldDirectory)->AsString(), QStringLiteral("reise"));
    // The conditions ask for the new owner and the new gallery together. A copied row in which
    // only one of the two keys was renewed would give 0.
    EXPECT_EQ(Count("galleryobjects", QStringLiteral("baseobject = ? and gallery = ?"), {newChild, key}), 1);
    EXPECT_EQ(Count("galleryimages", QStringLiteral("galobject = ? and gallery = ?"), {newChild, key}), 1);
    EXPECT_EQ(Count("galleryvariables", QStringLiteral("galowner = ? and gallery = ?"), {newChild, key}), 1);
    // Rows at gallery level need the new gallery's key in both columns, as owner and as gallery.
    EXPECT_EQ(Count("galleryincludes", QStringLiteral("galowner = ? and gallery = ?"), {key, key}), 1);
    EXPECT_EQ(Count("galleryvariables", QStringLiteral("galowner = ? and gallery = ?"), {key, key}), 1);
    // The source keeps what it had.
    EXPECT_EQ(Parent(grandchild), child);
    EXPECT_EQ(Count("galleryimages", QStringLiteral("gallery = ?"), {gallery}), 1);
}

// With no base object there is no single root to start from, so each top-level object has to be
// copied with its own subtree. Two of them with one child each make 4 objects, 2 of which have no
// parent, and the copy must not gain a base object either.
TEST_P(GalleryOnBackend, AGalleryWithoutBaseObjectIsCopiedTopLevelObjectByObject)
{
    const QString gallery = AddGallery();
    for (const char *top : {"a", "b"}) {
        const QString object = AddObject(gallery, K::KindFolder, QString(), QString::fromLatin1(top));
        AddObject(gallery, K::KindXslFolder, object, QStringLiteral("kind"));
    }
    std::unique_ptr<ZGallery> source = Gallery(gallery);
    std::unique_ptr<ZGallery> copy = source->CopyGallery(*source);
    EXPECT_EQ(Count("galleryobjects", QStringLiteral("gallery = ?"), {copy->Ukey()}), 4);
    EXPECT_EQ(Count("galleryobjects", QStringLiteral("gallery = ? and baseobject = '-'"), {copy->Ukey()}), 2);
    EXPECT_EQ(Gallery(copy->Ukey())->FieldByID(ZGallery::FieldBaseObject)->AsString(), QStringLiteral("-"));
}

TEST_P(GalleryOnBackend, PictureSourcesAreNumberedAndGiveTheirPictures)
{
    const QString gallery = AddGallery();
    const QString object = AddObject(gallery, K::KindXslFolder, QString(), QStringLiteral("reise"));
    const QString film = Store->AddFilm(3);
    // Inserted first but placed at position 2, so the film's order, second before first, differs
    // from the order of inserting and the list check can tell them apart.
    const QString first = Store->AddPicture(film, 2);
    const QString second = Store->AddPicture(film, 1);
    const QString elsewhere = Store->AddPicture(Store->AddFilm(4), 1);
    // The topic gets the pictures first and elsewhere, so first can be reached both through the
    // film and through the topic.
    const QString topic = Store->AddRow(TableIndex("themen"), QStringLiteral("Meer"));
    for (const QString &picture : {first, elsewhere})
        Store->AddRow(TableIndex("bildthemen"), QString(), [&](ZDataRecord &r) {
            r.FieldByID(ZBildThema::FieldBild)->LoadStorageText(picture);
            r.FieldByID(ZBildThema::FieldThema)->LoadStorageText(topic);
        });

    std::unique_ptr<ZGalleryObject> record = Object(object);
    // Each call adds one source row. Its type code follows from the record passed in, 0100 for a
    // film and 1001 for a topic, and its position is the next number, here 1 and then 2.
    record->AddGalleryPicture(*Store->Read<ZFilm>(film));
    record->AddGalleryPicture(*Store->Db->GetTable(TableIndex("themen"))->FindByUkey(topic));
    // A column name cannot be bound like a value, so it is asked from the database object and put
    // into the condition's text with arg.
    const QString column = Store->Db->SpezialFields().PositionColumnName();
    EXPECT_EQ(Count("galleryimages", QStringLiteral("galobject = ? and sourcetype = '0100' and %1 = 1").arg(column), {object}), 1);
    EXPECT_EQ(Count("galleryimages", QStringLiteral("galobject = ? and sourcetype = '1001' and %1 = 2").arg(column), {object}), 1);

    // Sorted because GetPictureKeys gives each picture once and in key order: three keys, although
    // first is reached twice.
    QStringList expected{first, second, elsewhere};
    expected.sort();
    EXPECT_EQ(record->GetPictureKeys(), expected);

    // Filled by GetPictureList with the number of sources, which is 2, not with the number of
    // pictures, which is 4.
    int sources = 0;
    const std::vector<std::unique_ptr<ZBild>> pictures = record->GetPictureList(sources);
    EXPECT_EQ(sources, 2);
    QStringList listed;
    for (const auto &picture : pictures)
        listed.append(picture->Ukey());
    // The film's pictures in their order, then the topic's; one reached twice comes twice.
    EXPECT_EQ(listed, (QStringList{second, first, first, elsewhere}));

    // A picture dropped on the object becomes its next source.
    bool cancel = false;
    // Here the call starts from the picture, but the row joins the same numbering: position 3
    // after the film and the topic, with type code 1000 for a single picture.
    EXPECT_TRUE(Store->Read<ZBild>(elsewhere)->AssignTo(*record, cancel));
    EXPECT_EQ(Count("galleryimages", QStringLiteral("galobject = ? and sourcetype = '1000' and %1 = 3").arg(column), {object}), 1);
}

// Runs each test of the fixture once on Firebird and once on MySQL, so the SQL conditions written
// in the tests have to be valid on both.
INSTANTIATE_TEST_SUITE_P(Backends, GalleryOnBackend, ::testing::Values(uint8_t(sqlFirebird), uint8_t(sqlMySql)),
                         StoreBackendName);

} // namespace
