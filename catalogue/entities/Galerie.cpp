// Galleries: folders and file names, the object tree on insert, delete and copy, picture
// sources and the pictures they give.
#include "entities/Galerie.h"

#include "Language.h"
#include "MessageBoxes.h"
#include "ObjectTypes.h"
#include "records/ColumnTable.h"
#include "database/DataBase.h"
#include "entities/EntrySupport.h"
#include "entities/Volume.h"
#include "records/Query.h"
#include "records/RecordLock.h"
#include "records/TableNumbers.h"

#include <QFileInfo>
#include <QMap>
#include <algorithm>
#include <set>

using namespace columndata;

using namespace entrysupport;

namespace {



constexpr int kUnsafeNameText = 9860;

// The same code that the ZGallery constructor hands to ZEntry; the right checks of the menu ask
// for it.
const QString kGalleryCode = QStringLiteral("0044");

// Does not return, so callers need no branch after it. If the language text comes back empty, the
// refused name itself becomes the message and the exception still says something.
[[noreturn]] void RefuseName(const QString &name)
{
    QString message = FormatLangText(kUnsafeNameText, {name});
    if (message.isEmpty())
        message = name;
    throw EDatabaseError(message);
}

// Both slashes count on every platform, because stored paths may carry either one.
bool IsSeparator(QChar c)
{
    return c == QLatin1Char('/') || c == QLatin1Char('\\');
}

// A name from the database that becomes one part of an output path: no separator, no drive,
// nothing that leaves the folder it is put in.
QString CleanSegment(const QString &name)
{
    // These three hold no forbidden character, so the loop below would let them through, yet they
    // stand for the folder itself or its parent.
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        RefuseName(name);
    // The colon stops drive names such as "C:", and the limit 0x20 stops control characters; a
    // blank is 0x20 itself and passes.
    for (const QChar c : name)
        if (IsSeparator(c) || c == QLatin1Char(':') || c.unicode() < 0x20)
            RefuseName(name);
    return name;
}

// The folder below the base path. Without a base path the folder stands as it is; with one,
// each of its parts must stay below it.
QString BelowBase(const QString &base, const QString &folder)
{
    QString relative = folder;
    relative.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // Only the slashes have been unified at this point. A gallery without a base volume may
    // therefore keep a full path such as "D:/web" in its folder field.
    if (base.isEmpty())
        return relative;
    QStringList parts;
    // Skipping empty parts drops leading and doubled slashes, so "/out//html" is read as
    // "out/html" below the base and not as a path from the root.
    for (const QString &part : relative.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (part == QLatin1String("."))
            continue;
        // Any ".." is refused, even in "a/../b", which would end up below the base again. The
        // message shows the whole stored folder, not just the bad part.
        if (part == QLatin1String("..") || part.contains(QLatin1Char(':')))
            RefuseName(folder);
        parts.append(part);
    }
    // Relies on the base ending in a separator, as GetBasePath delivers it. Base "D:/web/" and
    // folder "\out\.\html" give "D:/web/out/html"; the result has no separator at its end, so
    // folder callers add one with AsFolder while the CSS file uses it as it is.
    return base + parts.join(QLatin1Char('/'));
}

// A folder with its trailing separator; nothing stays nothing, so an unset folder never becomes
// the file-system root.
QString AsFolder(const QString &path)
{
    // The empty test has to come first, since back() must not be called on an empty string.
    if (path.isEmpty() || IsSeparator(path.back()))
        return path;
    return path + QLatin1Char('/');
}

// The part after the last separator of either kind.
QString FilePart(const QString &path)
{
    QString name = path;
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // Without a separator lastIndexOf gives -1, so mid starts at 0 and keeps the whole name. For
    // "img\logo.gif" the separator is at 3 and mid(4) gives "logo.gif". A path ending in a
    // separator gives an empty name, which CleanSegment refuses.
    return name.mid(name.lastIndexOf(QLatin1Char('/')) + 1);
}

// Looks the gallery up by its key on each call and hands a record to the caller, who owns it. No
// database, no reference, no such row or a record of another class all give null, so callers must
// test the result.
std::unique_ptr<ZGallery> GalleryOf(const ZDataRecord &record, uint32_t field)
{
    const QString key = ReferenceKey(record, field);
    ZTable *galleries = record.DataBase() ? record.DataBase()->GetTable(tGalleries) : nullptr;
    std::unique_ptr<ZDataRecord> row = (galleries && !key.isEmpty()) ? galleries->FindByUkey(key) : nullptr;
    auto *gallery = dynamic_cast<ZGallery *>(row.get());
    if (!gallery)
        return nullptr;
    // Ownership moves only once the cast has succeeded; on the early return above, the row still
    // frees the record.
    row.release();
    return std::unique_ptr<ZGallery>(gallery);
}

// The counterpart of GalleryOf for a key already at hand, with the same null cases; a text that
// IsKey rejects is not looked up.
std::unique_ptr<ZGalleryObject> ObjectByKey(ZRecordContext *database, const QString &key)
{
    ZTable *objects = database ? database->GetTable(tGalleryobjects) : nullptr;
    std::unique_ptr<ZDataRecord> row = (objects && IsKey(key)) ? objects->FindByUkey(key) : nullptr;
    auto *object = dynamic_cast<ZGalleryObject *>(row.get());
    if (!object)
        return nullptr;
    row.release();
    return std::unique_ptr<ZGalleryObject>(object);
}

} // namespace

// ---- gallery ----

void ZGallery::PrepareExplorerMenu(ZExplorerMenu &menu)
{
    ZEntry::PrepareExplorerMenu(menu);
    // Maintaining and generating accept either right, whereas opening a gallery below needs the
    // view right itself.
    const bool viewOrEdit = HasRight(kGalleryCode, kRightView) || HasRight(kGalleryCode, kRightEdit);
    menu.SetCommandVisible(QStringLiteral("Pop_GaleriePflegen"), viewOrEdit);
    menu.SetCommandVisible(QStringLiteral("Pop_GalerieErzeugen"), viewOrEdit);
    menu.SetCommandVisible(QStringLiteral("Pop_GalerieOeffnen"), HasRight(kGalleryCode, kRightView));
}

// Attribute groups are found through the keys of the object rows, so they must go while those rows
// still exist. All four dependent tables carry the gallery key, which lets one statement per table
// remove the rows at every depth of the tree without walking it.
void ZGallery::DeleteRecord()
{
    // The objects go by one statement below; the attributes they carry would stay behind.
    ForEachRow(DataBase(), tGalleryobjects, QStringLiteral("gallery = ?"), {Ukey()},
               [this](ZDataRecord &object) { DeleteAttributeGroupsOf(DataBase(), object.Ukey()); });
    Execute({QStringLiteral("delete from galleryvariables where gallery = ?"), {Ukey()}});
    Execute({QStringLiteral("delete from galleryincludes where gallery = ?"), {Ukey()}});
    Execute({QStringLiteral("delete from galleryobjects where gallery = ?"), {Ukey()}});
    Execute({QStringLiteral("delete from galleryimages where gallery = ?"), {Ukey()}});
    ZEntry::DeleteRecord();
}

QString ZGallery::GetBasePath() const
{
    // An unset reference ends here, before the field is asked for a record. A reference that leads
    // to no volume also gives an empty path below, and BelowBase then treats the gallery as one
    // without a base.
    if (ReferenceKey(*this, FieldBaseVolume).isEmpty())
        return QString();
    const auto *volume = dynamic_cast<const ZVolume *>(FieldByID(FieldBaseVolume)->AsDataRecord());
    return volume ? AsFolder(volume->ResolveVolumePath()) : QString();
}

// With the base "D:/web/" and the stored folder "html\2024" this gives "D:/web/html/2024/". If
// neither is set the result stays empty.
QString ZGallery::GetOutputFolder() const
{
    return AsFolder(BelowBase(GetBasePath(), FieldByID(FieldOutputFolder)->AsString()));
}

QString ZGallery::GetSourceFolder() const
{
    return AsFolder(BelowBase(GetBasePath(), FieldByID(FieldSourceFolder)->AsString()));
}

QString ZGallery::GetResourceFolder() const
{
    return AsFolder(BelowBase(GetBasePath(), FieldByID(FieldResFolder)->AsString()));
}

QString ZGallery::GetCssFileName() const
{
    // Without this test an unset file in a gallery with a base volume would come out as the base
    // path itself, which looks like a set value.
    const ZField *css = FieldByID(FieldCssFile);
    if (css->IsNull() || css->AsString().isEmpty())
        return QString();
    return BelowBase(GetBasePath(), css->AsString());
}

// The gallery it is called on supplies only the database; all content comes from the source. One
// write level spans the gallery row, its own includes and variables, and the object tree, and it
// is committed only when everything has been written.
std::unique_ptr<ZGallery> ZGallery::CopyGallery(const ZGallery &source)
{
    ZWriteLevel level(DataBaseOf(*this, "5E0B8D3A1F6C4297B4E8A2D5C0F7B931"));
    std::unique_ptr<ZDataRecord> row = DataBase()->GetTable(tGalleries)->CreateRecord();
    std::unique_ptr<ZGallery> copy(dynamic_cast<ZGallery *>(row.release()));
    if (!copy)
        ShowInternalError("A3C6E9B2D5F84017A0C3E6B9D2F5A870");
    copy->CopyFrom(&source);
    // Set after CopyFrom, so that no key brought along from the source can remain, and before the
    // insert, which needs the new one.
    copy->FieldByID(FieldIdUkey)->SetAsString(NewRecordKey());
    copy->InsertRecord();

    const QString newKey = copy->Ukey();
    // One function serves both tables: the ids of the gallery and owner fields are 101 and 102 in
    // ZGalleryInclude and in ZGalleryVariable. Changing them in one class only would write to the
    // wrong fields here.
    const auto owned = [&newKey](ZDataRecord &r) {
        r.FieldByID(ZGalleryInclude::FieldGallery)->LoadStorageText(newKey);
        r.FieldByID(ZGalleryInclude::FieldGalOwner)->SetAsString(newKey);
        r.FieldByID(FieldIdCaption)->SetAsString(QString());
    };
    // Only rows owned by the gallery itself, whose owner is the gallery key. Those owned by an
    // object are copied with that object in CopyObjectTree.
    for (const int table : {tGalleryincludes, tGalleryvariables})
        ForEachRow(DataBase(), table, QStringLiteral("gallery = ? and galowner = ?"), {source.Ukey(), source.Ukey()},
                   [&](ZDataRecord &r) { InsertCopyOf(DataBase(), table, r, owned); });

    // Shared by all roots below, so an object already copied under one root is not copied again as
    // a child under another.
    QSet<QString> copying;
    QString copied;
    // With a base object the tree is copied from there downwards. Without one, every object whose
    // parent is "-" is a root of its own; the empty parent key passed along leaves that stored "-"
    // in the copy.
    if (const std::unique_ptr<ZGalleryObject> base = ObjectByKey(DataBase(), ReferenceKey(source, FieldBaseObject))) {
        CopyObjectTree(source, *base, QString(), copied, *copy, copying);
    } else {
        ForEachRow(DataBase(), tGalleryobjects, QStringLiteral("gallery = ? and baseobject = '-'"), {source.Ukey()},
                   [&](ZDataRecord &r) {
                       if (auto *object = dynamic_cast<ZGalleryObject *>(&r))
                           CopyObjectTree(source, *object, QString(), copied, *copy, copying);
                   });
    }
    // The gallery row was inserted before its objects existed. Copying the base object has since
    // set the reference to it in this record, and this second write stores it.
    copy->UpdateRecord();
    level.Commit();
    // Comes after the commit, so a copy that fails with an exception never reaches the refresh.
    copy->RefreshExplorerNodes();
    return copy;
}

// The entry for callers outside: it opens the write level and starts an empty set of visited keys,
// then leaves the work to the recursive overload. CopyGallery calls that overload directly because
// it already holds a level.
void ZGallery::CopyObjectTree(const ZGallery &sourceGallery, const ZGalleryObject &sourceObject,
                              const ZGalleryObject *newParent, QString &newKey, ZGallery &targetGallery)
{
    ZWriteLevel level(DataBaseOf(*this, "D8F1B4E7A0C34B69A2D5F8B1E4C7A036"));
    QSet<QString> copying;
    CopyObjectTree(sourceGallery, sourceObject, newParent ? newParent->Ukey() : QString(), newKey, targetGallery, copying);
    level.Commit();
}

// Copies one object, then the rows hanging on it, then its children by calling itself with the new
// key as their parent. An empty parent key leaves the parent text taken from the source. The
// caller must hold the write level.
void ZGallery::CopyObjectTree(const ZGallery &sourceGallery, const ZGalleryObject &sourceObject, const QString &newParent,
                              QString &newKey, ZGallery &targetGallery, QSet<QString> &copying)
{
    // Parents that run in a circle would copy for ever.
    copying.insert(sourceObject.Ukey());
    std::unique_ptr<ZDataRecord> row = NewRow(DataBase(), tGalleryobjects);
    // The new row's own key is kept aside, because copying the field texts may overwrite it; it is
    // put back right after.
    const QString key = row->Ukey();
    row->CopyFieldTexts(sourceObject);
    row->FieldByID(FieldIdUkey)->SetAsString(key);
    row->FieldByID(ZGalleryObject::FieldGallery)->LoadStorageText(targetGallery.Ukey());
    if (!newParent.isEmpty())
        row->FieldByID(ZGalleryObject::FieldBaseObject)->LoadStorageText(newParent);
    // Runs the insert of ZGalleryObject, so a copied base object also updates the row in galleries
    // by statement.
    row->InsertRecord();
    // That statement does not touch the gallery record in memory. Setting the field here keeps it
    // in step, so a later UpdateRecord of the target does not write back an old reference.
    if (sourceObject.Ukey() == ReferenceKey(sourceGallery, FieldBaseObject))
        targetGallery.FieldByID(FieldBaseObject)->SetAsDataRecord(row.get());

    const QString source = sourceObject.Ukey();
    const QString target = targetGallery.Ukey();
    // The owner key alone selects the rows here. As in CopyGallery, the field ids of
    // ZGalleryInclude also serve for the variables.
    for (const int table : {tGalleryincludes, tGalleryvariables})
        ForEachRow(DataBase(), table, QStringLiteral("galowner = ?"), {source}, [&](ZDataRecord &r) {
            InsertCopyOf(DataBase(), table, r, [&](ZDataRecord &c) {
                c.FieldByID(ZGalleryInclude::FieldGallery)->LoadStorageText(target);
                c.FieldByID(ZGalleryInclude::FieldGalOwner)->SetAsString(key);
                c.FieldByID(FieldIdCaption)->SetAsString(QString());
            });
        });
    // Only gallery and object are replaced. The source type and source key are left alone, so the
    // copied object draws its pictures from the same films, themes or single pictures.
    ForEachRow(DataBase(), tGalleryimages, QStringLiteral("galobject = ?"), {source}, [&](ZDataRecord &r) {
        InsertCopyOf(DataBase(), tGalleryimages, r, [&](ZDataRecord &c) {
            c.FieldByID(ZGalleryImage::FieldGallery)->LoadStorageText(target);
            c.FieldByID(ZGalleryImage::FieldGalObject)->LoadStorageText(key);
        });
    });
    // Restricted to the source gallery, and run after the insert above, so that the parent row
    // exists before its children name it.
    ForEachRow(DataBase(), tGalleryobjects, QStringLiteral("gallery = ? and baseobject = ?"), {sourceGallery.Ukey(), source},
               [&](ZDataRecord &r) {
                   auto *child = dynamic_cast<ZGalleryObject *>(&r);
                   // An object already on the list has been copied or is being copied; following
                   // it again would never end when parents run in a circle.
                   if (!child || copying.contains(child->Ukey()))
                       return;
                   QString childKey;
                   CopyObjectTree(sourceGallery, *child, key, childKey, targetGallery, copying);
               });
    newKey = key;
}

// ---- gallery object ----

int ZGalleryObject::ObjectType() const
{
    return FieldByID(FieldObjectType)->AsInteger();
}

// Plain folders are known by their directory; the other kinds, XSL folders included, show their
// caption.
QString ZGalleryObject::GetDisplayText() const
{
    return FieldByID(ObjectType() == KindFolder ? FieldDirectory : FieldIdCaption)->AsString();
}

bool ZGalleryObject::AcceptsPictureDrop() const
{
    return ObjectType() == KindXslFolder;
}

void ZGalleryObject::PrepareExplorerMenu(ZExplorerMenu &menu)
{
    ZEntry::PrepareExplorerMenu(menu);
    const int kind = ObjectType();
    if (kind != KindXslFolder && kind != KindHtmlPage && kind != KindXslPage)
        menu.SetCommandVisible(QStringLiteral("Pop_Eigenschaften"), false);
}

// The row is written first, since the statements that follow store its key as base object and as
// parent.
void ZGalleryObject::InsertRecord()
{
    ZEntry::InsertRecord();
    if (!FieldByID(FieldIsBaseObject)->AsBoolean())
        return;
    const QString gallery = ReferenceKey(*this, FieldGallery);
    Execute({QStringLiteral("update galleries set baseobject = ? where ukey = ?"), {Ukey(), gallery}});
    // Until it changes no row: every other top-level object of the gallery goes below the base.
    const ZStatement below{
        QStringLiteral("update galleryobjects set baseobject = ?  where ukey <> ? and gallery = ? and baseobject = '-'"),
        {Ukey(), Ukey(), gallery}};
    // A moved row no longer has "-" as its parent, so it is not matched twice. With two other
    // top-level objects the first pass changes 2 rows, the second 0, and the loop ends. Excluding
    // the object's own key keeps the base from becoming its own parent.
    while (Execute(below) > 0) {
    }
}

// Each delete from outside starts with an empty set; the recursion goes through DeleteSubtree, so
// the whole run shares it.
void ZGalleryObject::DeleteRecord()
{
    QSet<QString> deleting;
    DeleteSubtree(deleting);
}

// Removes the rows hanging on the object, then deals with its children, and takes out its own row
// last.
void ZGalleryObject::DeleteSubtree(QSet<QString> &deleting)
{
    // A circle in stored parents must not bring the delete back to an object on its way out.
    deleting.insert(Ukey());
    Execute({QStringLiteral("delete from galleryimages where galobject = ?"), {Ukey()}});
    Execute({QStringLiteral("delete from galleryvariables where galowner = ?"), {Ukey()}});
    Execute({QStringLiteral("delete from galleryincludes where galowner = ?"), {Ukey()}});
    // The children of a base object survive: the gallery loses its reference and they become
    // top-level objects with the parent "-". Their own subtrees keep their parents and need no
    // change.
    if (FieldByID(FieldIsBaseObject)->AsBoolean()) {
        Execute({QStringLiteral("update galleries set baseobject = '-' where ukey = ?"), {ReferenceKey(*this, FieldGallery)}});
        const ZStatement upward{QStringLiteral("update galleryobjects set baseobject = '-' where baseobject = ?"), {Ukey()}};
        while (Execute(upward) > 0) {
        }
    } else {
        ForEachRow(DataBase(), tGalleryobjects, QStringLiteral("baseobject = ?"), {Ukey()}, [&deleting](ZDataRecord &child) {
            if (deleting.contains(child.Ukey()))
                return;
            // Calling DeleteRecord on a gallery object here would begin a new set and lose the
            // protection against circles.
            if (auto *object = dynamic_cast<ZGalleryObject *>(&child))
                object->DeleteSubtree(deleting);
            else
                child.DeleteRecord();
        });
    }
    // Names the base class on purpose: the override of this class would start the subtree delete
    // over again.
    ZEntry::DeleteRecord();
}

std::unique_ptr<ZGallery> ZGalleryObject::GetGallery() const
{
    return GalleryOf(*this, FieldGallery);
}

QString ZGalleryObject::GetOutputFolder() const
{
    QSet<QString> visited;
    return OutputFolder(visited);
}

// Climbs to the base object and builds the path on the way back down. If the gallery writes to
// "D:/web/" and a folder "2024" lies below the base object, a page in that folder gets
// "D:/web/2024/". The base object's own directory adds nothing, because it returns before the
// directory is read.
QString ZGalleryObject::OutputFolder(QSet<QString> &visited) const
{
    if (FieldByID(FieldIsBaseObject)->AsBoolean()) {
        const std::unique_ptr<ZGallery> gallery = GetGallery();
        return gallery ? gallery->GetOutputFolder() : QString();
    }
    visited.insert(Ukey());
    const QString parentKey = ReferenceKey(*this, FieldBaseObject);
    // The object's own key is already in the set, so an object that is its own parent ends here
    // too.
    if (parentKey.isEmpty() || visited.contains(parentKey))
        return QString();
    const std::unique_ptr<ZGalleryObject> parent = ObjectByKey(DataBase(), parentKey);
    const QString folder = parent ? parent->OutputFolder(visited) : QString();
    // An empty result from above must stay empty. Appending to it would turn an object outside the
    // tree into one with a relative path such as "2024/".
    if (folder.isEmpty())
        return QString();
    const int kind = ObjectType();
    // Both folder kinds add a level; pages, pictures and resources are written into the folder of
    // their parent.
    if (kind == KindXslFolder || kind == KindFolder)
        return folder + CleanSegment(FieldByID(FieldDirectory)->AsString()) + QLatin1Char('/');
    return folder;
}

QString ZGalleryObject::GetSourceFolder() const
{
    const std::unique_ptr<ZGallery> gallery = GetGallery();
    return gallery ? gallery->GetSourceFolder() : QString();
}

QString ZGalleryObject::GetXslIndexFile() const
{
    const QString file = FieldByID(FieldXslIndexFile)->AsString();
    // With a gallery the name must be one segment directly in its source folder, so an empty name
    // raises EDatabaseError. Without a gallery the stored text is returned unchecked.
    // GetXslImageFile and the includes' GetSourceFileName follow the same pattern.
    return GetGallery() ? GetSourceFolder() + CleanSegment(file) : file;
}

QString ZGalleryObject::GetXslImageFile() const
{
    const QString file = FieldByID(FieldXslImageFile)->AsString();
    return GetGallery() ? GetSourceFolder() + CleanSegment(file) : file;
}

QString ZGalleryObject::GetFileExtension() const
{
    const QString own = FieldByID(FieldFileExtension)->AsString();
    if (!own.isEmpty())
        return own;
    // The gallery is looked up only when the object has no extension of its own.
    const std::unique_ptr<ZGallery> gallery = GetGallery();
    const QString inherited = gallery ? gallery->FieldByID(ZGallery::FieldFileExtension)->AsString() : QString();
    return inherited.isEmpty() ? QStringLiteral("html") : inherited;
}

// A kind without a case ends in an internal error here, in GetTreeCaption and in GetFileName, so a
// new kind needs a case in all three.
int ZGalleryObject::GetTypeImageIndex() const
{
    switch (ObjectType()) {
    case KindXslFolder: return 130;
    case KindPicture: return 150;
    case KindResource: return 103;
    case KindHtmlPage: return 127;
    case KindXslPage: return 159;
    case KindFolder: return 158;
    default: ShowInternalError("0E3B6D9A2C5F48B1A7E0C3D6B9F2A584");
    }
}

QString ZGalleryObject::GetTreeCaption() const
{
    switch (ObjectType()) {
    case KindXslFolder:
    case KindHtmlPage:
    case KindXslPage: return FieldByID(FieldIdCaption)->AsString();
    case KindPicture: {
        const auto *picture = dynamic_cast<const ZBild *>(FieldByID(FieldPicture)->AsDataRecord());
        return picture ? picture->GetFilmPosCaption() : QString();
    }
    // Resources are stored with their path; the tree shows the file name only, the same part
    // GetFileName uses.
    case KindResource: return FilePart(FieldByID(FieldResName)->AsString());
    case KindFolder: return FieldByID(FieldDirectory)->AsString();
    default: ShowInternalError("B7A0D3F6C9E24B58A1D4F7B0E3C6A295");
    }
}

// Names taken from stored fields pass through CleanSegment. A picture object without its picture
// and a plain folder give an empty name instead of an exception, so callers must expect one.
QString ZGalleryObject::GetFileName() const
{
    switch (ObjectType()) {
    case KindXslFolder: return CleanSegment(FieldByID(FieldDirectory)->AsString());
    case KindPicture: {
        const auto *picture = dynamic_cast<const ZBild *>(FieldByID(FieldPicture)->AsDataRecord());
        return picture ? CleanSegment(picture->GetFilmPosText() + QStringLiteral(".jpg")) : QString();
    }
    case KindResource: return CleanSegment(FilePart(FieldByID(FieldResName)->AsString()));
    case KindHtmlPage:
    case KindXslPage:
        // The extension is stored without its dot: "index" and "html" give "index.html". Passing
        // both texts in one arg call replaces them in a single pass, so a "%2" inside the file
        // name stays as it is.
        return CleanSegment(QStringLiteral("%1.%2").arg(FieldByID(FieldFileName)->AsString(), GetFileExtension()));
    case KindFolder: return QString();
    default: ShowInternalError("F4C7A0E3B6D94215B8E1A4D7C0F3B629");
    }
}

QString GalleryPathSegment(const QString &name)
{
    return CleanSegment(name);
}

int ZGalleryObject::ImagesPerPage() const
{
    // 3 lines of 4 pictures give 12; an unset 0 lines with 4 pictures gives 4. The result is at
    // least 1 for such values, so it can be used as a divisor.
    return std::max(1, FieldByID(FieldLinesPerPage)->AsInteger()) * std::max(1, FieldByID(FieldImagesPerLine)->AsInteger());
}

QString ZGalleryObject::PicturesOfSource(const QString &sourceType)
{
    // Each select takes exactly one parameter, the source key, and callers bind one value. The
    // joins ask for b.* so that only picture columns come back. An unknown type gives the empty
    // string from value(), which callers test before querying.
    static const QMap<QString, QString> templates = {
        {QStringLiteral("1000"), QStringLiteral("select * from bilder where ukey = ?")},
        {QStringLiteral("0100"), QStringLiteral("select * from bilder where film = ?")},
        {QStringLiteral("0600"), QStringLiteral("select * from bilder where diamagazin = ?")},
        {QStringLiteral("0800"), QStringLiteral("select * from bilder where land = ?")},
        {QStringLiteral("0801"), QStringLiteral("select * from bilder where region = ?")},
        {QStringLiteral("0802"), QStringLiteral("select * from bilder where stadt = ?")},
        {QStringLiteral("1001"), QStringLiteral("select b.* from bilder b, bildthemen bt where (b.ukey = bt.bild) and (bt.thema = ?)")},
        {QStringLiteral("0300"), QStringLiteral("select b.* from bilder b, bildobjekte bo where (b.ukey = bo.bild) and (bo.objekt = ?)")},
        {QStringLiteral("0500"), QStringLiteral("select b.* from bilder b, bildpersonen bp where (b.ukey = bp.bild) and (bp.person = ?)")},
        {QStringLiteral("0200"), QStringLiteral("select b.* from bilder b, bildtiere bt where (b.ukey = bt.bild) and (bt.tier = ?)")},
    };
    return templates.value(sourceType);
}

// Goes through the source rows by position, runs the select of each and appends its sorted
// pictures to the result.
std::vector<std::unique_ptr<ZBild>> ZGalleryObject::GetPictureList(int &sourceCount) const
{
    ZDataBase &database = DataBaseOf(*this, "7A0D3F6B9E2C45A8B1D4E7A0C3F6B952");
    std::vector<std::unique_ptr<ZBild>> pictures;
    sourceCount = 0;
    // The column name is asked of the database and put into the text, since a column name cannot
    // be bound as a parameter.
    const QString position = DataBase()->SpezialFields().PositionColumnName();
    ForEachRow(DataBase(), tGalleryimages, QStringLiteral("galobject = ? order by %1").arg(position), {Ukey()},
               [&](ZDataRecord &source) {
                   // Counted before the type is checked, so sources of an unknown type and sources
                   // without pictures are included in the number.
                   ++sourceCount;
                   const QString select = PicturesOfSource(source.FieldByID(ZGalleryImage::FieldSourceType)->AsString());
                   if (select.isEmpty())
                       return;
                   std::vector<std::unique_ptr<ZBild>> found;
                   database.QueryPicturesEach(select, {source.FieldByID(ZGalleryImage::FieldSource)->AsString()},
                                              [&found](std::unique_ptr<ZDataRecord> record) {
                                                  if (auto *picture = dynamic_cast<ZBild *>(record.get())) {
                                                      // The list takes the picture over only after the
                                                      // cast; a record of another class is freed with its
                                                      // pointer.
                                                      record.release();
                                                      found.emplace_back(picture);
                                                  }
                                                  return true;
                                              });
                   // Sorted within one source only, so the order of the sources holds: if the
                   // first gives pictures 3 and 1 and the second gives 2, the list is 1, 3, 2.
                   // Being stable, the sort leaves equal pictures in the order the query returned
                   // them.
                   std::stable_sort(found.begin(), found.end(), [](const auto &a, const auto &b) {
                       return ComparePicturesBySortOrder(*a, *b) < 0;
                   });
                   for (auto &picture : found)
                       pictures.push_back(std::move(picture));
               });
    return pictures;
}

QStringList ZGalleryObject::GetPictureKeys()
{
    ZDataBase &database = DataBaseOf(*this, "C1E4A7D0B3F64928A5C8E1B4D7A0F363");
    // The set both sorts the keys and drops repeats, which is why the sources are read here
    // without an order.
    std::set<QString> keys;
    ForEachRow(DataBase(), tGalleryimages, QStringLiteral("galobject = ?"), {Ukey()}, [&](ZDataRecord &source) {
        const QString select = PicturesOfSource(source.FieldByID(ZGalleryImage::FieldSourceType)->AsString());
        if (select.isEmpty())
            return;
        database.QueryPicturesEach(select, {source.FieldByID(ZGalleryImage::FieldSource)->AsString()},
                                   [&keys](std::unique_ptr<ZDataRecord> picture) {
                                       keys.insert(picture->Ukey());
                                       return true;
                                   });
    });
    return QStringList(keys.begin(), keys.end());
}

// The record's type code is stored as the source type. It is not checked here: a code that
// PicturesOfSource does not know is saved as a source but yields no pictures.
void ZGalleryObject::AddGalleryPicture(const ZDataRecord &source)
{
    AddGalleryPicture(source.GetTypeCode(), source.Ukey());
}

void ZGalleryObject::AddGalleryPicture(const QString &sourceType, const QString &sourceKey)
{
    const QString column = DataBase()->SpezialFields().PositionColumnName();
    const QStringList maximum = SelectColumn(DataBase(), QStringLiteral("galleryimages"),
                                             QStringLiteral("select max(%1) from galleryimages where galobject = ?").arg(column),
                                             {Ukey()});
    // A highest position of 4 gives 5. With no sources yet the maximum is empty, toInt gives 0 and
    // the first position is 1.
    const int position = maximum.size() == 1 ? maximum.first().toInt() + 1 : 1;
    std::unique_ptr<ZDataRecord> row = NewRow(DataBase(), tGalleryimages);
    // An object without a gallery stores "-", the mark for no reference that the parent columns
    // also use.
    row->FieldByID(ZGalleryImage::FieldGallery)->LoadStorageText(ReferenceKey(*this, FieldGallery).isEmpty()
                                                                      ? QStringLiteral("-")
                                                                      : ReferenceKey(*this, FieldGallery));
    row->FieldByID(ZGalleryImage::FieldGalObject)->LoadStorageText(Ukey());
    row->FieldByID(ZGalleryImage::FieldPosition)->SetAsInteger(position);
    row->FieldByID(ZGalleryImage::FieldSourceType)->SetAsString(sourceType);
    row->FieldByID(ZGalleryImage::FieldSource)->SetAsString(sourceKey);
    row->InsertRecord();
}

bool ZGalleryObject::TryLockForPictures()
{
    const std::unique_ptr<ZGallery> gallery = GetGallery();
    // Locking the gallery covers its whole tree with one lock; an object without a gallery can
    // only lock itself.
    return gallery ? TryLockForEdit(*gallery) : TryLockForEdit(*this);
}

bool ZGalleryObject::AddPicture(const QString &pictureKey)
{
    // "1000" is the source type that PicturesOfSource resolves by the picture's own key. Existing
    // sources are not compared, so dropping a picture twice adds two rows and GetPictureList
    // returns it twice.
    AddGalleryPicture(QStringLiteral("1000"), pictureKey);
    return true;
}

// ---- includes ----

QString ZGalleryInclude::GetSourceFolder() const
{
    const std::unique_ptr<ZGallery> gallery = GalleryOf(*this, FieldGallery);
    return gallery ? gallery->GetSourceFolder() : QString();
}

QString ZGalleryInclude::GetSourceFileName() const
{
    const QString file = FieldByID(FieldFileName)->AsString();
    return GalleryOf(*this, FieldGallery) ? GetSourceFolder() + CleanSegment(file) : file;
}

// GalleryOf, ObjectByKey and the row loops cast records to these classes; a row created as another
// class would be treated there as not found or passed over.
void RegisterGalerieEntities()
{
    RegisterEntityClass(QStringLiteral("ZGallery"), CreateEntryOf<ZGallery>);
    RegisterEntityClass(QStringLiteral("ZGalleryObject"), CreateEntryOf<ZGalleryObject>);
    RegisterEntityClass(QStringLiteral("ZGalleryImage"), CreateEntryOf<ZGalleryImage>);
    RegisterEntityClass(QStringLiteral("ZGalleryInclude"), CreateEntryOf<ZGalleryInclude>);
    RegisterEntityClass(QStringLiteral("ZGalleryVariable"), CreateEntryOf<ZGalleryVariable>);
}
