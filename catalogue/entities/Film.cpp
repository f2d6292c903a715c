// Films (capacity, free positions, store folders, the change events that reach the pictures)
// and film groups.
#include "entities/Film.h"

#include "GloVar.h"
#include "Language.h"
#include "MessageBoxes.h"
#include "ObjectTypes.h"
#include "Tools.h"
#include "database/Customising.h"
#include "database/DataBase.h"
#include "database/backends/Backend.h"
#include "entities/Bild.h"
#include "entities/Volume.h"
#include "records/ColumnTable.h"
#include "records/TableNumbers.h"
#include "entities/EntrySupport.h"
#include "entities/FilmCache.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

using entrysupport::CaptionOf;
using entrysupport::IsKey;

using namespace columndata;

namespace {


// These ids belong to the film type's record, not to the film: 101 is the maker there, while 101
// in ZFilm is FieldNummer.
constexpr uint32_t kFilmTypeFotos = 104;
constexpr uint32_t kFilmTypeMaker = 101;

constexpr int kPictureFolderText = 460;
constexpr int kNoStoreKeyText = 9501;
constexpr int kPreviewFolderText = 456;
constexpr int kThumbnailFolderText = 457;

constexpr int kCapacityFlag = 11;
constexpr int kDefaultFilmGroupKey = 30003;
constexpr int kNewFilmText = 30;
constexpr int kNamesOutsideVolumeText = 9602;
// The names the volume note lists before it ends with "...".
constexpr int kListedNames = 10;





// Null goes in and comes out: a missing record, an unknown field or a reference without a record
// all give null. That lets calls be nested, as in GetFilmTypeMakerName, without a test after each
// step.
ZFieldOwner *ReferencedRecord(const ZFieldOwner *record, uint32_t id)
{
    ZField *field = record ? record->GetFields().FieldByID(id) : nullptr;
    return field ? field->AsDataRecord() : nullptr;
}

// The film's folder under a root of the store; empty while the root is unknown.
QString FolderUnder(const QString &root, const QString &filmKey)
{
    // A key that is no record key yields no path at all, so the folder getters cannot lead outside
    // the root.
    if (root.isEmpty() || !IsRecordKey(filmKey))
        return QString();
    const QString base = root.endsWith(QLatin1Char('/')) ? root : root + QLatin1Char('/');
    // Lower case gives one folder name per key even where the file system tells cases apart. The
    // separator is added to the root only if missing, so "/store" and "/store/" lead to the same
    // folder.
    return base + filmKey.toLower() + QLatin1Char('/');
}

ZDataBase *OwnerOf(const ZDataRecord &record)
{
    // The result is null when the record has no context or its context is not a ZDataBase, so
    // callers test it before use.
    return dynamic_cast<ZDataBase *>(record.DataBase());
}

} // namespace

// The text is held as UTF-8; a handler that shows what() has to convert it back from UTF-8.
EFilmFolderError::EFilmFolderError(const QString &message) : std::runtime_error(message.toStdString()) {}

// ---- ZFilm ----

ZFilm::ZFilm(ZRecordContext *database) : ZEntry(database, QStringLiteral("0100"))
{
    // Before-handlers still see the old value in the field, after-handlers the new one. Camera and
    // volume need both: the first handler undoes what the old value did to the pictures, the
    // second applies the new one. The lambdas hold this and are valid for this object only.
    FieldByID(FieldFilmTyp)->OnAfterChange() = [this](ZField *) { FilmTypeChanged(); };
    FieldByID(FieldKamera)->OnBeforeChange() = [this](ZField *) { CameraChanging(); };
    FieldByID(FieldKamera)->OnAfterChange() = [this](ZField *) { CameraChanged(); };
    FieldByID(FieldCopyright)->OnAfterChange() = [this](ZField *) { CopyrightChanged(); };
    FieldByID(FieldVolume)->OnBeforeChange() = [this](ZField *) { VolumeChanging(); };
    FieldByID(FieldVolume)->OnAfterChange() = [this](ZField *) { VolumeChanged(); };
}

// ---- change events: they run on the record in memory, their statements at once ----

void ZFilm::FilmTypeChanged()
{
    // There are three outcomes: no film type gives the default of 999, a type that can be read
    // gives its own number, and a type whose record or field is missing gives 0. With 0,
    // FirstFreePosition finds nothing.
    ZField *filmType = FieldByID(FieldFilmTyp);
    ZField *maxPics = FieldByID(FieldMaxPics);
    if (!IsKey(filmType->AsString())) {
        maxPics->SetAsInteger(DefaultCapacity);
        return;
    }
    const ZField *fotos = nullptr;
    if (ZFieldOwner *type = filmType->AsDataRecord())
        fotos = type->GetFields().FieldByID(kFilmTypeFotos);
    maxPics->SetAsInteger(fotos ? fotos->AsInteger() : 0);
}

void ZFilm::CameraChanging()
{
    // A film nothing refers to yet has no pictures to rewrite.
    if (Ukey().isEmpty() || !IsKey(FieldByID(FieldKamera)->AsString()))
        return;
    // The camera of every picture in the film is reset, including one that differs from the
    // film's. When camera A is replaced by B, this runs first and CameraChanged then writes B;
    // when the camera is only removed, the pictures stay at '-'.
    Execute({QStringLiteral("update bilder set kamera = '-' where film = ?"), {Ukey()}});
}

void ZFilm::CameraChanged()
{
    const QString camera = FieldByID(FieldKamera)->AsString();
    // With the camera removed there is nothing to write: CameraChanging has already reset the
    // pictures.
    if (Ukey().isEmpty() || !IsKey(camera))
        return;
    Execute({QStringLiteral("update bilder set kamera = ? where film = ?"), {camera, Ukey()}});
}

void ZFilm::CopyrightChanged()
{
    ZTable *pictures = DataBase() ? DataBase()->GetTable(tBilder) : nullptr;
    // Only a new holder touches the pictures. Removing the film's holder leaves theirs as they
    // are.
    if (Ukey().isEmpty() || !pictures || !IsKey(FieldByID(FieldCopyright)->AsString()))
        return;
    // The select takes only pictures with a holder of their own. They are handled as objects
    // rather than by one update statement, because GetEffectiveCopyright decides for each picture
    // which field is cleared.
    const std::unique_ptr<ZResultSet> rows =
        pictures->SelectWhere(QStringLiteral("film = ? and copyright <> '-'"), true, {Ukey()});
    while (rows->Next()) {
        auto *picture = dynamic_cast<ZBild *>(rows->Current());
        if (!picture)
            continue;
        // Seen from the stored film: while it has no holder yet this is the picture's own field.
        if (ZField *holder = picture->GetEffectiveCopyright())
            holder->SetAsDataRecord(nullptr);
        picture->UpdateRecord();
    }
}

// VolumeChanging calls this with the old volume and VolumeChanged with the new one. A film without
// key, an empty volume reference or a volume row that no longer exists leaves the names untouched.
void ZFilm::RewritePictureFileNames(const QString &volumeKey,
                                    const std::function<bool(const QString &path, QString &name)> &rewrite)
{
    ZTable *pictures = DataBase() ? DataBase()->GetTable(tBilder) : nullptr;
    ZTable *volumes = DataBase() ? DataBase()->GetTable(tVolumes) : nullptr;
    if (Ukey().isEmpty() || !pictures || !volumes || !IsKey(volumeKey))
        return;
    const std::unique_ptr<ZDataRecord> record = volumes->FindByUkey(volumeKey);
    const auto *volume = dynamic_cast<const ZVolume *>(record.get());
    if (!volume)
        return;
    // The path is resolved once and serves all pictures of the film.
    const QString path = volume->ResolveVolumePath();
    const std::unique_ptr<ZResultSet> rows = pictures->SelectWhere(QStringLiteral("film = ?"), true, {Ukey()});
    while (rows->Next()) {
        ZField *fileName = rows->Current()->FieldByID(ZBild::FieldFileName);
        QString name = fileName->AsString();
        if (!rewrite(path, name))
            continue;
        fileName->SetAsString(name);
        rows->Current()->UpdateRecord();
    }
}

// Names are stored relative to the volume. Before the old volume is lost they are made absolute,
// so that VolumeChanged can cut them against the new one: "a/1.jpg" on "E:/pics/" becomes
// "E:/pics/a/1.jpg", and a new volume at "E:/" leaves "pics/a/1.jpg". The parts are joined as they
// are, so the separator must come from the path or the name.
void ZFilm::VolumeChanging()
{
    RewritePictureFileNames(FieldByID(FieldVolume)->AsString(), [](const QString &path, QString &name) {
        // No name is a stored copy: the volume's path alone would name a folder in its place.
        if (name.isEmpty())
            return false;
        name = path + name;
        return true;
    });
}

void ZFilm::VolumeChanged()
{
    QStringList outside;
    RewritePictureFileNames(FieldByID(FieldVolume)->AsString(), [&outside](const QString &path, QString &name) {
        // Only a name below the volume becomes relative: cutting the length of the path off any
        // other name would leave a fragment that points nowhere.
        if (path.isEmpty() || !name.startsWith(path)) {
            // An empty name is a stored copy and no misfit, so it is left out of the note. Other
            // names outside the volume keep their absolute form.
            if (!name.isEmpty())
                outside.append(name);
            return false;
        }
        name = name.mid(path.size(), 1000);
        return true;
    });
    if (outside.isEmpty())
        return;
    // Ten names are shown in full; with thirteen, the first ten are followed by "..." as an
    // eleventh line.
    if (outside.size() > kListedNames) {
        outside = outside.mid(0, kListedNames);
        outside.append(QStringLiteral("..."));
    }
    ZFieldOwner *volume = ReferencedRecord(this, FieldVolume);
    ShowWarningMessage(FormatLangText(kNamesOutsideVolumeText, {CaptionOf(volume), outside.join(QLatin1Char('\n'))}));
}

// ---- capacity and positions ----

int ZFilm::Capacity() const
{
    // Without the flag, or while no settings are loaded, maxpics is ignored and the film takes 999
    // pictures.
    if (Customising && Customising->GetBool1Flag(kCapacityFlag))
        return FieldByID(FieldMaxPics)->AsInteger();
    return DefaultCapacity;
}

// The tests run from cheap to costly: the volume's row is read only once the film itself has room.
// A film without volume, or whose volume row is gone, passes the last test.
bool ZFilm::CanImport()
{
    if (FieldByID(FieldNoImport)->AsBoolean())
        return false;
    // The number of pictures comes from the film's own counter, not from counting rows, so the
    // answer is only as right as AttachPicture and DetachPicture keep that counter.
    if (Capacity() - FieldByID(FieldBilder)->AsInteger() <= 0)
        return false;
    if (const std::unique_ptr<ZVolume> volume = GetVolume())
        if (volume->IsFull())
            return false;
    return true;
}

int ZFilm::FreePositionCount()
{
    // With a capacity of 999 and 990 pictures the result is 9. It cannot go negative, because
    // CanImport has already refused a film with no room left.
    return CanImport() ? Capacity() - FieldByID(FieldBilder)->AsInteger() : 0;
}

int ZFilm::FirstFreePosition()
{
    // This limit is maxpics itself, not Capacity(): even while Capacity() says 999, a film with
    // maxpics 36 is searched up to 36 only.
    const int maxPics = FieldByID(FieldMaxPics)->AsInteger();
    if (maxPics < 1 || !DataBase())
        return -1;
    // Positions are read from the picture rows, so gaps are found: with 1, 2 and 4 taken the
    // answer is 3. A picture without position reads as 0, which lies outside the searched range
    // and blocks nothing.
    QSet<int> taken;
    DataBase()->RunSelect(QStringLiteral("bilder"),
                          {QStringLiteral("select filmpos from bilder where film = ?"), {Ukey()}},
                          [&taken](const ZDataRow &row) {
                              taken.insert(row.ColumnText(0).value_or(QString()).toInt());
                              return true;
                          });
    for (int position = 1; position <= maxPics; ++position)
        if (!taken.contains(position))
            return position;
    return -1;
}

void ZFilm::AttachPicture(ZBild &picture, int position)
{
    // A picture that already has a film is left alone without a message, and the counter does not
    // move.
    if (IsKey(picture.FieldByID(ZBild::FieldFilm)->AsString()))
        return;
    picture.FieldByID(ZBild::FieldFilm)->SetAsDataRecord(this);
    picture.FieldByID(ZBild::FieldFilmPos)->SetAsInteger(position);
    ZField *count = FieldByID(FieldBilder);
    // The counter changes in memory only. CanImport and FreePositionCount on this object see it at
    // once, so several pictures can be attached in a row before the film is saved.
    count->SetAsInteger(count->AsInteger() + 1);
    const QString camera = FieldByID(FieldKamera)->AsString();
    if (IsKey(camera)) {
        // The film's key is taken as it stands: the camera row need not be read for it.
        picture.FieldByID(ZBild::FieldKamera)->LoadStorageText(camera);
        picture.SetModified(true);
    }
}

// Nothing checks that the picture belongs to this film. Passing one from another film would clear
// its reference and lower the wrong counter.
void ZFilm::DetachPicture(ZBild &picture)
{
    picture.FieldByID(ZBild::FieldFilm)->SetAsDataRecord(nullptr);
    picture.FieldByID(ZBild::FieldFilmPos)->Clear();
    picture.SetModified(true);
    ZField *count = FieldByID(FieldBilder);
    count->SetAsInteger(count->AsInteger() - 1);
    // The camera is removed only when the film has one, since AttachPicture then gave it to the
    // picture. A film without camera leaves the picture's own in place.
    if (IsKey(FieldByID(FieldKamera)->AsString()))
        picture.FieldByID(ZBild::FieldKamera)->SetAsDataRecord(nullptr);
}

QString ZFilm::GetFilmTypeName() const
{
    return CaptionOf(ReferencedRecord(this, FieldFilmTyp));
}

QString ZFilm::GetFilmTypeMakerName() const
{
    return CaptionOf(ReferencedRecord(ReferencedRecord(this, FieldFilmTyp), kFilmTypeMaker));
}

// ---- volume and store folders ----

bool ZFilm::HasVolume() const
{
    return IsKey(FieldByID(FieldVolume)->AsString());
}

// The caller owns the returned volume, a separate object read from the table, not one held by the
// film.
std::unique_ptr<ZVolume> ZFilm::GetVolume() const
{
    ZTable *volumes = DataBase() ? DataBase()->GetTable(tVolumes) : nullptr;
    if (!volumes || !HasVolume())
        return nullptr;
    std::unique_ptr<ZDataRecord> record = volumes->FindByUkey(FieldByID(FieldVolume)->AsString());
    auto *volume = dynamic_cast<ZVolume *>(record.get());
    if (!volume)
        return nullptr;
    // Ownership passes over only after the cast has succeeded; in the case above, record still
    // owns the row and frees it.
    record.release();
    return std::unique_ptr<ZVolume>(volume);
}

void RequireStoreKey(const QString &key)
{
    if (!IsRecordKey(key))
        throw EDatabaseError(FormatLangText(kNoStoreKeyText, {key}));
}

QString ZFilm::GetPictureFolder() const
{
    // Without a ZDataBase behind the record there is no root, and the result is empty, just as for
    // an unknown root. The other two folder getters work alike.
    ZDataBase *database = OwnerOf(*this);
    return database ? FolderUnder(database->GetPicturesDir(), Ukey()) : QString();
}

QString ZFilm::GetPreviewFolder() const
{
    ZDataBase *database = OwnerOf(*this);
    return database ? FolderUnder(database->GetPreviewsDir(), Ukey()) : QString();
}

QString ZFilm::GetThumbnailFolder() const
{
    ZDataBase *database = OwnerOf(*this);
    return database ? FolderUnder(database->GetThumbnailsDir(), Ukey()) : QString();
}

void ZFilm::CreateFilmFolders()
{
    if (!DataBase() || DataBase()->Loading())
        return;
    RequireStoreKey(Ukey());
    auto create = [this](const QString &folder, int text) {
        // An unknown root gives an empty path, which the length test skips without an error. A
        // folder that exists already is fine too, so this can run after every save.
        if (folder.size() <= 2 || QFileInfo(folder).isDir())
            return;
        // mkdir makes one level only, so the store's root must exist; a missing root ends in the
        // error rather than in a new tree.
        if (!QDir().mkdir(folder))
            throw EFilmFolderError(FormatLangText(text, {folder, FieldByID(FieldNummer)->AsInteger()}));
    };
    // Pictures of a film with a volume stay on that volume, but their previews and thumbnails are
    // kept in the store all the same.
    if (!HasVolume())
        create(GetPictureFolder(), kPictureFolderText);
    create(GetPreviewFolder(), kPreviewFolderText);
    create(GetThumbnailFolder(), kThumbnailFolderText);
}

// ---- entity overrides ----

QString ZFilm::GetDisplayText() const
{
    // Film 12 with caption "Rome" shows as "(0012) Rome". The caption is filled in last, so a "%1"
    // within it is not taken for a place marker.
    return QStringLiteral("(%1) %2")
        .arg(FieldByID(FieldNummer)->AsInteger(), 4, 10, QLatin1Char('0'))
        .arg(FieldByID(FieldIdCaption)->AsString());
}

void ZFilm::UpdateExplorerNodes()
{
    RebuildExplorerNodes();
}

void ZFilm::PrepareExplorerMenu(ZExplorerMenu &menu)
{
    ZEntry::PrepareExplorerMenu(menu);
    const ZDataBase *database = OwnerOf(*this);
    const bool readOnly = database && database->ReadOnly();
    menu.SetCommandVisible(QStringLiteral("Pop_Sortieren"), HasRight(QStringLiteral("0100"), kRightEdit));
    // Importing creates pictures, hence the right on type 1000 rather than on films. CanImport
    // stands last because it may read the volume's row.
    menu.SetCommandVisible(QStringLiteral("Pop_Importieren"),
                           HasRight(QStringLiteral("1000"), kRightCreate) && !readOnly && CanImport());
    menu.SetCommandVisible(QStringLiteral("Pop_VolumeShowDir"), HasVolume());
}

bool ZFilm::LockForEdit()
{
    return LockWithReferences();
}

void ZFilm::CopyFrom(const ZDataRecord *other)
{
    ZEntry::CopyFrom(other);
    // The pictures stay with the film that was copied, so the copy starts at 0; the source's count
    // would use up room in an empty film.
    if (other && other->GetTypeCode() == GetTypeCode())
        FieldByID(FieldBilder)->SetAsInteger(0);
}

void ZFilm::InsertRecord()
{
    // The key is checked before the row is written, because it becomes a folder name right
    // afterwards. The check is skipped while the database loads, when CreateFilmFolders makes no
    // folders either.
    if (DataBase() && !DataBase()->Loading())
        RequireStoreKey(Ukey());
    ZEntry::InsertRecord();
    CreateFilmFolders();
}

void ZFilm::UpdateRecord()
{
    if (DataBase() && !DataBase()->Loading())
        RequireStoreKey(Ukey());
    ZEntry::UpdateRecord();
    // An update can need new folders too: a film that has just lost its volume now needs a picture
    // folder.
    CreateFilmFolders();
}

void ZFilm::DeleteRecord()
{
    // Here the key is checked even while the database loads, since folders named after it are
    // about to be removed.
    RequireStoreKey(Ukey());
    DeleteGallerySources();
    QStringList folders;
    // The paths are worked out while the film is still intact, and lose their trailing separator,
    // so that each names the folder itself.
    for (const QString &folder : {GetPictureFolder(), GetPreviewFolder(), GetThumbnailFolder()})
        if (!folder.isEmpty())
            folders.append(folder.left(folder.size() - 1));
    ZEntry::DeleteRecord();
    if (ZDataBase *database = OwnerOf(*this)) {
        // The folders wait for the commit, so a delete that is rolled back keeps its files. The
        // list is captured by value because the film object may be gone by then.
        database->RunAfterCommit([folders] {
            for (const QString &folder : folders)
                if (QFileInfo::exists(folder))
                    DeleteToRecycleBin({folder}, true);
        });
    }
}

// ---- ZFilmGroup ----

void ZFilmGroup::PrepareExplorerMenu(ZExplorerMenu &menu)
{
    ZEntry::PrepareExplorerMenu(menu);
    ShowNewObjectItem(menu, QStringLiteral("0100"), kNewFilmText);
}

void ZFilmGroup::DeleteRecord()
{
    const QVariantList key{Ukey()};
    Execute({QStringLiteral("update filme set filmgroup = '-' where filmgroup = ?"), key});
    // The setting is cleared before the row goes, so that it does not name a deleted group as the
    // default.
    ClearSettingHolding(kDefaultFilmGroupKey);
    ZEntry::DeleteRecord();
}

// DataBase here is the global database, not the member function the entities call, so it must be
// open before this runs. A key without a row is simply not cached, and callers must still expect
// FindCachedFilm to find nothing for it.
void CacheFilms(const QSet<QString> &keys)
{
    // Keys per select; Firebird takes at most 1,500 values in a list.
    constexpr qsizetype kFilmsPerSelect = 500;
    QStringList missing;
    for (const QString &key : keys)
        if (!DataBase->FindCachedFilm(key))
            missing.append(key);
    ZTable *films = DataBase->GetTable(columndata::tFilme);
    const auto cache = [](ZResultSet &rows) {
        while (rows.Next()) {
            // The current row belongs to the result set and changes with Next(), so the cache gets
            // a film of its own. It matches the stored row and is therefore marked unmodified.
            std::unique_ptr<ZFilm> film = ZEntry::CreateCopy<ZFilm>(DataBase, *rows.Current());
            film->SetModified(false);
            DataBase->AddCachedFilm(std::move(film));
        }
    };
    // Firebird's prepare of a key list costs about 50 us a key, more than reading the film: one
    // select by key, prepared once, runs for each film instead.
    if (DataBase->SqlDialect() == sqlFirebird) {
        // The hold must span the whole loop: it keeps the select prepared from one film to the
        // next, which is what makes single selects pay off here.
        const ZPreparedSelectsHold prepared(DataBase->Backend());
        for (const QString &key : missing)
            cache(*films->SelectWhere(QStringLiteral("ukey = ?"), true, {key}));
        return;
    }
    // 1,200 missing keys make three selects, of 500, 500 and 200. With nothing missing the loop
    // does not run, so no empty list reaches the database.
    for (qsizetype at = 0; at < missing.size(); at += kFilmsPerSelect) {
        const QStringList part = missing.mid(at, kFilmsPerSelect);
        const QVariantList values(part.cbegin(), part.cend());
        // The number of marks must equal the number of values, so both are taken from the same
        // part; the last one is usually shorter.
        cache(*films->SelectWhere(QStringLiteral("ukey in (") + BindMarks(part.size()) + QLatin1Char(')'), true, values));
    }
}
