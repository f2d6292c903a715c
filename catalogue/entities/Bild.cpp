// The picture entity: its film and volume, captions, store file names, the place events and
// the registration of the picture entities.
#include "entities/Bild.h"

#include "MessageBoxes.h"
#include "ObjectTypes.h"
#include "PrgConfig.h"
#include "Tools.h"
#include "database/DataBase.h"
#include "entities/Film.h"
#include "entities/Volume.h"
#include "records/ColumnTable.h"
#include "records/TableNumbers.h"
#include "entities/EntrySupport.h"

#include <utility>

using entrysupport::CaptionOf;
using entrysupport::IsKey;

using namespace columndata;

namespace {


// Columns of the referenced place and hardware rows.
constexpr uint32_t kCityRegion = 102;
constexpr uint32_t kRegionCountry = 101;
constexpr uint32_t kHardwareMaker = 104;

constexpr int kDisplayCaptionLength = 50;
// The limit applies only to the plain caption used as fallback; a caption entered for export is
// returned at full length.
constexpr int kExportCaptionLength = 200;



// A missing record, a missing field and a reference to none all answer kNoKey, so the place checks
// can compare two keys without testing for null first.
QString KeyOfField(const ZFieldOwner *record, uint32_t id)
{
    const ZField *field = record ? record->GetFields().FieldByID(id) : nullptr;
    return field ? field->AsString() : kNoKey;
}

// A null record passes through as null, so calls can be nested to follow two references in a row,
// as GetCameraMakerName does.
ZFieldOwner *Referenced(const ZFieldOwner *record, uint32_t id)
{
    ZField *field = record ? record->GetFields().FieldByID(id) : nullptr;
    return field ? field->AsDataRecord() : nullptr;
}


// The reference takes the record's key, or none when the record is the placeholder of none.
void SetReference(ZField &field, const ZFieldOwner *record)
{
    field.SetAsDataRecord(IsKey(KeyOfField(record, FieldIdUkey)) ? record : nullptr);
}

} // namespace

ZBild::ZBild(ZRecordContext *database) : ZEntry(database, QStringLiteral("1000")) {}

void ZBild::FieldMade(ZField &field)
{
    // The handlers capture this picture's address, so a field must not stay in use after its
    // picture is gone. Setting one place field can run the handlers of the other two.
    switch (field.Id()) {
    case FieldStadt: field.OnAfterChange() = [this](ZField *) { CityChanged(); }; break;
    case FieldRegion: field.OnAfterChange() = [this](ZField *) { RegionChanged(); }; break;
    case FieldLand: field.OnAfterChange() = [this](ZField *) { CountryChanged(); }; break;
    case FieldGamma:
        // Only a row without a gamma gets the neutral one, and as part of the load: a stored 0 is
        // the row's value and is written back as it is.
        field.OnAfterLoad() = [](ZField *gamma) {
            if (gamma->IsNull())
                gamma->LoadStorageText(QStringLiteral("100"));
        };
        break;
    default: break;
    }
}

// Defined here and not in the header, because the unique_ptr to ZFilm needs the complete class to
// delete it and the header only declares it.
ZBild::~ZBild() = default;

void ZBild::LoadFromDataSet(const ZDataRow &row)
{
    // HeldFilmKey compares nothing but the key. Without this reset, a new row with the same film
    // key would keep the old film object, including changes a caller made to it.
    FFilm.reset();
    FSharedFilm.reset();
    FFilmKey.clear();
    ZEntry::LoadFromDataSet(row);
}

// ---- place consistency: each step writes only a changed value, so the chain ends ----

void ZBild::CityChanged()
{
    ZField *city = FieldByID(FieldStadt);
    // Clearing the city says nothing about the region, so region and country stay. This also ends
    // the chain when RegionChanged clears the city.
    if (!IsKey(city->AsString()))
        return;
    ZFieldOwner *cityRecord = city->AsDataRecord();
    // A city of another region pulls its region in, and that change runs RegionChanged, which
    // pulls in the country. The city survives this, because its region then equals the one just
    // set.
    if (KeyOfField(cityRecord, kCityRegion) != FieldByID(FieldRegion)->AsString())
        SetReference(*FieldByID(FieldRegion), Referenced(cityRecord, kCityRegion));
}

void ZBild::RegionChanged()
{
    ZField *region = FieldByID(FieldRegion);
    ZField *city = FieldByID(FieldStadt);
    // Without a region no city can stand, but the country stays as it is.
    if (!IsKey(region->AsString())) {
        city->SetAsDataRecord(nullptr);
        return;
    }
    ZFieldOwner *regionRecord = region->AsDataRecord();
    // The country is set while the region already has its new value, so the nested CountryChanged
    // finds the two in agreement and leaves the region alone.
    if (KeyOfField(regionRecord, kRegionCountry) != FieldByID(FieldLand)->AsString())
        SetReference(*FieldByID(FieldLand), Referenced(regionRecord, kRegionCountry));
    if (IsKey(city->AsString()) && KeyOfField(city->AsDataRecord(), kCityRegion) != region->AsString())
        city->SetAsDataRecord(nullptr);
}

void ZBild::CountryChanged()
{
    ZField *country = FieldByID(FieldLand);
    ZField *region = FieldByID(FieldRegion);
    // Only the region is cleared here; its own handler then clears the city.
    if (!IsKey(country->AsString())) {
        region->SetAsDataRecord(nullptr);
        return;
    }
    // A region of another country is dropped, and the city goes with it through RegionChanged. A
    // region that fits the country is kept together with its city.
    if (IsKey(region->AsString()) && KeyOfField(region->AsDataRecord(), kRegionCountry) != country->AsString())
        region->SetAsDataRecord(nullptr);
}

// ---- film and volume ----

QString ZBild::HeldFilmKey() const
{
    // Both film getters call this before they use a held film. A changed film field is therefore
    // noticed on the next read, and film pointers handed out earlier must not be used after that.
    // The reference to none becomes an empty key.
    const QString key = FieldByID(FieldFilm)->AsString();
    const QString film = IsKey(key) ? key : QString();
    if (FFilmKey != film) {
        FFilm.reset();
        FSharedFilm.reset();
        FFilmKey = film;
    }
    return film;
}

ZFilm *ZBild::GetFilm() const
{
    const QString key = HeldFilmKey();
    if (key.isEmpty())
        return nullptr;
    // The own copy comes first, so changes made through an earlier GetFilm stay visible.
    if (FFilm)
        return FFilm.get();
    ZTable *films = DataBase() ? DataBase()->GetTable(tFilme) : nullptr;
    if (!films)
        return nullptr;
    // The exchange empties FSharedFilm, so the picture holds either the shared film or its own,
    // not both. A pointer obtained from SharedFilm before this call may no longer be valid.
    if (const std::shared_ptr<const ZFilm> shared = std::exchange(FSharedFilm, nullptr)) {
        // The copy of what the picture has read so far, as the films table would have made it.
        std::unique_ptr<ZDataRecord> copy = films->CreateRecord();
        if (auto *film = dynamic_cast<ZFilm *>(copy.get())) {
            film->CopyFieldTexts(*shared);
            // This has to follow the copying, so that the filled copy does not count as edited.
            film->SetModified(false);
            // Ownership is given up only after the cast has succeeded; a record of another class
            // stays with the unique_ptr and is deleted.
            copy.release();
            FFilm.reset(film);
            return FFilm.get();
        }
    }
    // Through the films table, which answers from the database's film cache: a listing of many
    // pictures of one film reads the film once.
    std::unique_ptr<ZDataRecord> record = films->FindByUkey(key);
    // When no film is found FFilm stays null, and the next call asks the table again.
    if (auto *film = dynamic_cast<ZFilm *>(record.get())) {
        record.release();
        FFilm.reset(film);
    }
    return FFilm.get();
}

const ZFilm *ZBild::SharedFilm() const
{
    const QString key = HeldFilmKey();
    if (key.isEmpty())
        return nullptr;
    if (FFilm)
        return FFilm.get();
    // The film is looked up once per key as long as it is found; a failed lookup is not
    // remembered.
    if (!FSharedFilm)
        FSharedFilm = LookUpSharedFilm(key);
    return FSharedFilm.get();
}

std::shared_ptr<const ZFilm> ZBild::LookUpSharedFilm(const QString &key) const
{
    ZTable *films = DataBase() ? DataBase()->GetTable(tFilme) : nullptr;
    if (!films)
        return nullptr;
    auto *database = dynamic_cast<ZDataBase *>(DataBase());
    if (database)
        if (auto cached = std::dynamic_pointer_cast<const ZFilm>(database->SharedCachedFilm(key)))
            return cached;
    // The films table reads the row and fills the cache; without a cache the copy it answers
    // is this picture's alone.
    std::unique_ptr<ZDataRecord> record = films->FindByUkey(key);
    // Asked a second time because the read above may have put the film into the cache. The shared
    // record is preferred, so that other pictures of the film use the same object.
    if (database)
        if (auto cached = std::dynamic_pointer_cast<const ZFilm>(database->SharedCachedFilm(key)))
            return cached;
    if (auto *film = dynamic_cast<ZFilm *>(record.get())) {
        record.release();
        return std::shared_ptr<const ZFilm>(film);
    }
    return nullptr;
}

std::unique_ptr<ZVolume> ZBild::GetVolume() const
{
    // SharedFilm is enough for reading and spares the picture a film copy of its own. The volume
    // returned belongs to the caller.
    const ZFilm *film = SharedFilm();
    return film ? film->GetVolume() : nullptr;
}

// ---- texts ----

QString ZBild::GetDisplayCaption() const
{
    const QString caption = FieldByID(FieldIdCaption)->AsString();
    if (!caption.isEmpty())
        return caption;
    const QString name = FieldByID(FieldOrgNam)->AsString();
    const QString size = QStringLiteral("%1x%2").arg(FieldByID(FieldWidth)->AsInteger()).arg(FieldByID(FieldHeight)->AsInteger());
    const ZField *shot = FieldByID(FieldMakeDate);
    // Without a configuration the designation counts as 0. For a name scan7, 3000 by 2000, setting
    // 1 gives <scan7> and setting 2 gives <scan7 3000x2000>.
    switch (Config ? Config->GetDesignation() : 0) {
    case 0: FDisplayCaption = QStringLiteral("<...>"); break;
    case 1: FDisplayCaption = QLatin1Char('<') + name + QLatin1Char('>'); break;
    case 2: FDisplayCaption = QLatin1Char('<') + name + QLatin1Char(' ') + size + QLatin1Char('>'); break;
    case 3:
        // The date is added only when it is valid; otherwise the text is the same as for setting
        // 2.
        if (shot->AsDate().isValid())
            FDisplayCaption = QLatin1Char('<') + name + QLatin1Char(' ') + size + QLatin1Char(' ') + shot->AsDisplayText()
                              + QLatin1Char('>');
        else
            FDisplayCaption = QLatin1Char('<') + name + QLatin1Char(' ') + size + QLatin1Char('>');
        break;
    default: break;
    }
    // The cut counts the brackets too, and it applies only to the made text: a caption of the
    // picture was returned whole above.
    FDisplayCaption = FDisplayCaption.left(kDisplayCaptionLength);
    return FDisplayCaption;
}

QString ZBild::GetExportCaption() const
{
    const QString exportCaption = FieldByID(FieldCaptionExport)->AsString();
    if (!exportCaption.isEmpty())
        return exportCaption;
    return FieldByID(FieldIdCaption)->AsString().left(kExportCaptionLength);
}

QString ZBild::GetFullFileName() const
{
    const QString fileName = FieldByID(FieldFileName)->AsString();
    if (const std::unique_ptr<ZVolume> volume = GetVolume())
        return volume->ResolveVolumePath() + fileName;
    return fileName;
}

QString ZBild::GetPixFileName() const
{
    // A picture with a file of its own gets no name for a stored copy, and callers take the empty
    // text as that answer.
    if (!GetFullFileName().isEmpty())
        return QString();
    const ZFilm *film = SharedFilm();
    const QString folder = film ? film->GetPictureFolder() : QString();
    // The key makes up the file name, so a picture that has no record key yet gets no name.
    if (folder.isEmpty() || !IsRecordKey(Ukey()))
        return QString();
    return folder + Ukey().toLower() + QStringLiteral(".pix.jpg");
}

QString ZBild::GetPreviewFileName() const
{
    const ZFilm *film = SharedFilm();
    const QString folder = film ? film->GetPreviewFolder() : QString();
    if (folder.isEmpty() || !IsRecordKey(Ukey()))
        return QString();
    return folder + Ukey().toLower() + QStringLiteral(".prv.jpg");
}

QString ZBild::GetThumbnailFileName() const
{
    const ZFilm *film = SharedFilm();
    const QString folder = film ? film->GetThumbnailFolder() : QString();
    if (folder.isEmpty() || !IsRecordKey(Ukey()))
        return QString();
    return folder + Ukey().toLower() + QStringLiteral(".thb.jpg");
}

QString ZBild::GetSizeText() const
{
    return QStringLiteral("%1 x %2").arg(FieldByID(FieldWidth)->AsInteger()).arg(FieldByID(FieldHeight)->AsInteger());
}

int64_t ZBild::GetPixelCount() const
{
    // One factor is widened before multiplying: 60000 by 60000 is 3,600,000,000, more than a
    // 32-bit int holds.
    return int64_t(FieldByID(FieldWidth)->AsInteger()) * FieldByID(FieldHeight)->AsInteger();
}

bool ZBild::HasCorrections() const
{
    // A stored gamma of 0 is none set: the correction takes it for neutral.
    const int gamma = FieldByID(FieldGamma)->AsInteger();
    // Any single value off its neutral setting is enough. Clipping, rotation and grayscale are not
    // looked at.
    return (gamma != 100 && gamma != 0) || FieldByID(FieldBrightness)->AsInteger() != 0
           || FieldByID(FieldBrightnessRed)->AsInteger() != 0 || FieldByID(FieldBrightnessGreen)->AsInteger() != 0
           || FieldByID(FieldBrightnessBlue)->AsInteger() != 0 || FieldByID(FieldContrast)->AsInteger() != 0;
}

QString ZBild::GetFilmPosText() const
{
    const ZFilm *film = SharedFilm();
    // Without a film the number is 0, so position 7 reads 0-007; in film 12 it reads 12-007.
    const int number = film ? film->FieldByID(ZFilm::FieldNummer)->AsInteger() : 0;
    return QString::number(number) + QLatin1Char('-') + GetPositionText();
}

QString ZBild::GetPositionText() const
{
    const int position = FieldByID(FieldFilmPos)->AsInteger();
    // The position is widened first, so that even the smallest int has an absolute value. Position
    // -5 becomes -005, and 1234 keeps all four digits.
    const QString digits = QStringLiteral("%1").arg(qAbs(qint64(position)), 3, 10, QLatin1Char('0'));
    return position < 0 ? QLatin1Char('-') + digits : digits;
}

QString ZBild::GetFilmPosCaption() const
{
    return GetFilmPosText() + QStringLiteral(" - ") + GetDisplayCaption();
}

QString ZBild::GetCameraName() const
{
    return CaptionOf(Referenced(this, FieldKamera));
}

QString ZBild::GetCameraMakerName() const
{
    if (!IsKey(FieldByID(FieldKamera)->AsString()))
        return QString();
    return CaptionOf(Referenced(Referenced(this, FieldKamera), kHardwareMaker));
}

// ---- the fields in force ----

ZField *ZBild::GetEffectiveCopyright() const
{
    // GetFilm and not SharedFilm, because the field is handed out for changing and must not belong
    // to the film other pictures share. The pointer lasts only as long as the picture holds this
    // film.
    if (ZFilm *film = GetFilm()) {
        ZField *holder = film->FieldByID(ZFilm::FieldCopyright);
        if (IsKey(holder->AsString()))
            return holder;
    }
    return FieldByID(FieldCopyright);
}

ZField *ZBild::GetEffectivePositiveProcess() const
{
    if (ZFilm *film = GetFilm()) {
        ZField *process = film->FieldByID(ZFilm::FieldPositivProzess);
        if (IsKey(process->AsString()))
            return process;
    }
    return FieldByID(FieldPositivProzess);
}

void ZBild::LoadPictureFile(const QString &fileName, int mode)
{
    auto *database = dynamic_cast<ZDataBase *>(DataBase());
    if (!database)
        ShowInternalError("6D1A4F7C0E3B48E2A9D5C8B1F4E7A062");
    // Done before the import, so that it cannot wipe out anything the import writes to the record.
    FieldByID(FieldClipping)->Clear();
    database->ImportPictureFile(*this, fileName, mode == 1 ? 1 : 0);
}

// ---- order and registration ----

int ComparePicturesBySortOrder(const ZBild &a, const ZBild &b)
{
    int result = 0;
    // The first column that differs decides. A picture without a sort number has the key 99999999
    // there and comes after the numbered ones; where all three agree, film number and position
    // settle the order.
    for (const int column : {41, 42, 43, 3}) {
        result = CompareUmlaut(a.GetColumnValue(ZBild::ColumnSortKey, column), b.GetColumnValue(ZBild::ColumnSortKey, column));
        if (result != 0)
            return result;
    }
    return result;
}

void RegisterPictureEntities()
{
    // The text is the name a class is looked up by, so it must be spelled exactly as the table
    // set-up asks for it.
    RegisterEntityClass(QStringLiteral("ZBild"), CreateEntryOf<ZBild>);
    RegisterEntityClass(QStringLiteral("ZFilm"), CreateEntryOf<ZFilm>);
    RegisterEntityClass(QStringLiteral("ZFilmGroup"), CreateEntryOf<ZFilmGroup>);
    RegisterEntityClass(QStringLiteral("ZVolume"), CreateEntryOf<ZVolume>);
    RegisterEntityClass(QStringLiteral("ZLagerOrt"), CreateEntryOf<ZLagerOrt>);
    RegisterEntityClass(QStringLiteral("ZLagerPlatz"), CreateEntryOf<ZLagerPlatz>);
}
