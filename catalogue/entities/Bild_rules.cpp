// The picture's rules: assigning it to a dropped record (the move to another film among them),
// its links, keywords and word index, insert, update and delete with their cascades and
// counters, and its XML form.
#include "entities/Bild.h"

#include "GloVar.h"
#include "Language.h"
#include "MessageBoxes.h"
#include "ObjectTypes.h"
#include "Tools.h"
#include "database/Customising.h"
#include "database/DataBase.h"
#include "entities/BildLinks.h"
#include "entities/Film.h"
#include "entities/OrtePersonen.h"
#include "entities/Stammdaten.h"
#include "records/RecordLock.h"
#include "records/Tables.h"
#include "xmlWrapper.h"
#include "records/TableNumbers.h"
#include "entities/EntrySupport.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>

using entrysupport::CaptionOf;
using entrysupport::DataBaseOf;
using entrysupport::IsKey;

using namespace columndata;

namespace {


// The first three are refusals that MoveToFilm shows before it changes anything; the last is told
// by MoveStoreFile with the old and the new file name filled in.
constexpr int kSameFilmText = 633;
constexpr int kOtherVolumeText = 634;
constexpr int kFilmFullText = 635;
constexpr int kFileNotMovedText = 9601;

// Number of the Customising flag that lets CopyCoordinatesFrom run; while it is off, pictures keep
// their coordinates untouched.
constexpr int kPlaceCoordinatesFlag = 31;
// Films count their size in whole megabytes, so byte sizes are divided by this and the remainder
// is dropped: 2,621,440 bytes count as 2.
constexpr int64_t kMegabyte = 1048576;



// An empty reference counts as the empty text.
QString ReferenceText(const ZField *field)
{
    const QString key = field ? field->AsString() : QString();
    return IsKey(key) ? key : QString();
}

bool HasCoordinate(const ZField *field)
{
    // A coordinate can be missing in two ways, as a null field or as the field's own empty text,
    // and both count as none.
    return field && field->IsNotNull() && field->AsStorageText() != ZCoordField::EmptyText;
}

int PredefinedTypeOf(const ZDataRecord &hardware)
{
    // A record that is not a ZHardware yields 0 instead of an error.
    if (const auto *entity = dynamic_cast<const ZHardware *>(&hardware))
        return entity->PredefinedType();
    return 0;
}

// The level AssignTo runs in. Commit ends it; a refusal ends it without writing: the outermost
// level rolls back, an inner one leaves the caller's transaction, with what earlier pictures of
// the same command wrote, in the caller's hands. Left any other way (an error) it rolls back.
class ZAssignLevel
{
public:
    explicit ZAssignLevel(ZDataBase &database) : FDataBase(database) { FDataBase.BeginTransaction(); }
    ~ZAssignLevel()
    {
        if (!FOpen)
            return;
        // A destructor must not let an exception out, least of all while another one is unwinding
        // the stack, because the program would end there.
        try {
            FDataBase.RollbackTransaction();
        } catch (...) {
            // The error that brought us here is the one the caller hears about.
        }
    }
    ZAssignLevel(const ZAssignLevel &) = delete;
    ZAssignLevel &operator=(const ZAssignLevel &) = delete;

    void Commit()
    {
        // The flag is cleared before the commit, so a commit that throws is not followed by a
        // second attempt to end the level in the destructor.
        FOpen = false;
        FDataBase.CommitTransaction();
    }
    void Refuse()
    {
        FOpen = false;
        // The depth includes this level itself, so 1 means that no caller has a transaction open.
        if (FDataBase.TransactionDepth() > 1)
            FDataBase.CommitTransaction();
        else
            FDataBase.RollbackTransaction();
    }

private:
    ZDataBase &FDataBase;
    bool FOpen = true;
};

// A store file goes to its name under the new film; a file that is not there has nothing to
// move, and a move that fails is told.
void MoveStoreFile(const QString &from, const QString &to)
{
    if (from.isEmpty() || to.isEmpty() || from == to || !QFileInfo::exists(from))
        return;
    if (!MoveFiles({from}, to, true, false))
        ShowLangErrorFmt(kFileNotMovedText, {from, to});
}

} // namespace

// ---- assigning a dropped record ----

bool ZBild::AssignTo(ZEntry &target, bool &cancel)
{
    // Two different answers go back. cancel is set when the target could not be locked or the film
    // refused the picture. A false result without cancel means nothing new was assigned: the topic
    // was already linked, the quality was already set, or no branch below fits the target.
    // Persons, animals, objects and hardware report true even if the link existed before.
    cancel = false;
    ZDataBase &database = DataBaseOf(*this, "E5C0A7B21F9D4C38A6E4B0D9C2F7A153");
    ZAssignLevel level(database);

    auto *collector = dynamic_cast<ZPictureCollector *>(&target);
    // The lock is taken inside the transaction and before the first change, so a target held
    // elsewhere costs nothing but the refusal. A collector brings its own way of locking.
    const bool locked = collector ? collector->TryLockForPictures() : TryLockForEdit(target);
    if (!locked) {
        level.Refuse();
        cancel = true;
        return false;
    }

    bool result = false;
    // The collector is asked first, so a target that is both a ZPictureCollector and one of the
    // classes below receives the picture through AddPicture.
    if (collector) {
        result = collector->AddPicture(Ukey());
    } else if (dynamic_cast<ZPerson *>(&target)) {
        AddPerson(target);
        result = true;
    } else if (dynamic_cast<ZTier *>(&target)) {
        AddAnimal(target);
        result = true;
    } else if (dynamic_cast<ZObjekt *>(&target)) {
        AddObject(target);
        result = true;
    } else if (dynamic_cast<ZHardware *>(&target)) {
        AddHardware(target);
        result = true;
    } else if (dynamic_cast<ZThema *>(&target)) {
        result = AddTopic(target);
    } else if (dynamic_cast<ZLand *>(&target)) {
        AssignPlace(target, FieldLand);
        result = true;
    } else if (dynamic_cast<ZRegion *>(&target)) {
        AssignPlace(target, FieldRegion);
        result = true;
    } else if (dynamic_cast<ZStadt *>(&target)) {
        AssignPlace(target, FieldStadt);
        result = true;
    } else if (target.GetTypeCode() == QLatin1String("0037")) {
        // This kind is recognised by its type code, not by a class, which is why AssignGeoObject
        // reads its fields by column name.
        AssignGeoObject(target);
        result = true;
    } else if (dynamic_cast<ZQualitaet *>(&target)) {
        ZField *quality = FieldByID(FieldQualitaet);
        // Dropping the quality the picture already has writes nothing, leaves the browser alone
        // and returns false.
        if (quality->AsString() != target.Ukey()) {
            quality->SetAsDataRecord(&target);
            UpdateRecord();
            if (ZPictureBrowserLink *browser = PictureBrowserLink())
                browser->RefreshPicture(*this);
            result = true;
        }
    } else if (auto *film = dynamic_cast<ZFilm *>(&target)) {
        // MoveToFilm refuses before its first change. Refuse can therefore commit an inner level
        // without storing half a move.
        if (!MoveToFilm(*film, cancel)) {
            level.Refuse();
            return false;
        }
        result = true;
    }
    level.Commit();
    return result;
}

void ZBild::AssignPlace(ZEntry &place, uint32_t pictureField)
{
    // The place events complete country and region from the record.
    FieldByID(pictureField)->SetAsDataRecord(&place);
    // Only a ZStadt passes on its coordinates here; a country or region sets just the reference.
    if (pictureField == FieldStadt)
        CopyCoordinatesFrom(place, ZStadt::FieldLatitude, ZStadt::FieldLongitude);
    UpdateRecord();
}

void ZBild::AssignGeoObject(const ZEntry &geoObject)
{
    // The place may come from the object's group, but the coordinates further down are read from
    // the object itself.
    const ZFieldList &fields = geoObject.GetFields();
    ZField *groupField = fields.FieldByName(QStringLiteral("geogroup"));
    // An empty group key leaves the pointer null, and the object's own place columns are used.
    // With a group, its columns are read in place of the object's.
    const ZFieldOwner *group = (groupField && IsKey(groupField->AsString())) ? groupField->AsDataRecord() : nullptr;
    const ZFieldList &places = group ? group->GetFields() : fields;
    bool placed = false;
    // The order runs from the narrowest place to the widest and stops at the first one filled. If
    // stadt and land are both set, only FieldStadt is assigned here.
    for (const auto &[column, pictureField] : {std::pair{"stadt", FieldStadt}, std::pair{"region", FieldRegion},
                                               std::pair{"land", FieldLand}}) {
        ZField *place = places.FieldByName(QString::fromLatin1(column));
        if (!place || !IsKey(place->AsString()))
            continue;
        FieldByID(pictureField)->SetAsDataRecord(place->AsDataRecord());
        placed = true;
        break;
    }
    if (!placed)
        ShowInternalError("B8D14E6A2C7F4A93B05E1D8C6A3F2E47");
    const ZField *latitude = fields.FieldByName(QStringLiteral("latitude"));
    const ZField *longitude = fields.FieldByName(QStringLiteral("longitude"));
    if (latitude && longitude)
        CopyCoordinatesFrom(static_cast<const ZDataRecord &>(geoObject), latitude->Id(), longitude->Id());
    UpdateRecord();
}

void ZBild::CopyCoordinatesFrom(const ZDataRecord &source, uint32_t latitudeField, uint32_t longitudeField)
{
    // Coordinates are copied only with the flag on, when the picture has neither value and the
    // source has both. The caller saves the record; nothing is written here.
    if (!Customising || !Customising->GetBool1Flag(kPlaceCoordinatesFlag))
        return;
    ZField *latitude = FieldByID(FieldLatitude);
    ZField *longitude = FieldByID(FieldLongitude);
    // One filled value is enough to stop. A picture with only a latitude keeps it and gets no
    // longitude from another point.
    if (HasCoordinate(latitude) || HasCoordinate(longitude))
        return;
    const ZField *sourceLatitude = source.FieldByID(latitudeField);
    const ZField *sourceLongitude = source.FieldByID(longitudeField);
    if (!HasCoordinate(sourceLatitude) || !HasCoordinate(sourceLongitude))
        return;
    latitude->SetAsString(sourceLatitude->AsStorageText());
    longitude->SetAsString(sourceLongitude->AsStorageText());
}

bool ZBild::MoveToFilm(ZFilm &target, bool &cancel)
{
    // The move has three stages: checks that may refuse, then the change of both films and the
    // picture, then the files after the commit. A new check belongs before DetachPicture, because
    // AssignTo relies on a refusal having changed nothing.
    ZFilm *current = GetFilm();
    if (current && current->Ukey() == target.Ukey()) {
        ShowLangWarningCancel(kSameFilmText);
        cancel = true;
        return false;
    }
    // A missing current film counts as an empty volume, so such a picture can only go to a film
    // that has no volume either.
    const QString volume = current ? ReferenceText(current->FieldByID(ZFilm::FieldVolume)) : QString();
    if (volume != ReferenceText(target.FieldByID(ZFilm::FieldVolume))) {
        ShowLangWarningCancel(kOtherVolumeText);
        cancel = true;
        return false;
    }
    // A film that takes no imports and one without a free position both end as -1 and give the
    // same message.
    const int position = target.CanImport() ? target.FirstFreePosition() : -1;
    if (position < 0) {
        ShowLangWarningCancel(kFilmFullText);
        cancel = true;
        return false;
    }

    // The old names must be read before the picture changes films, because the same getters are
    // asked again after AttachPicture for the new names.
    const QStringList oldNames{GetPixFileName(), GetPreviewFileName(), GetThumbnailFileName()};
    // Worked out once, so the new film gains exactly what the old one loses. A picture of 3.9
    // megabytes moves 3 from one total to the other.
    const int64_t megabytes = FieldByID(FieldSize)->AsInt64() / kMegabyte;
    // A picture whose film row is gone has nothing to leave and no store files to take along.
    if (current) {
        current->DetachPicture(*this);
        ZField *size = current->FieldByID(ZFilm::FieldSize);
        size->SetAsInt64(size->AsInt64() - megabytes);
        current->UpdateRecord();
    }
    target.AttachPicture(*this, position);
    ZField *size = target.FieldByID(ZFilm::FieldSize);
    size->SetAsInt64(size->AsInt64() + megabytes);
    target.UpdateRecord();
    // The three names stand in the same order as in oldNames, since the move pairs them by index.
    // A picture without an original file name gets an empty new one too, which MoveStoreFile
    // skips.
    const QStringList newNames{oldNames.at(0).isEmpty() ? QString() : GetPixFileName(), GetPreviewFileName(),
                               GetThumbnailFileName()};
    UpdateRecord();
    if (current) {
        // Files move only after the commit, so a rollback leaves them under the names the database
        // still holds. The lists are captured by value because this function has returned by the
        // time they may be used.
        DataBaseOf(*this, "0F6B3D82A41E4C79B5D2E8A03C6F9B14").RunAfterCommit([oldNames, newNames] {
            for (int i = 0; i < oldNames.size(); ++i)
                MoveStoreFile(oldNames.at(i), newNames.at(i));
        });
    }
    return true;
}

// ---- links ----

bool ZBild::AddLink(int tableIndex, const QString &column, uint32_t field, const ZDataRecord &record)
{
    // The code below uses the table without another test and so relies on ShowInternalError not
    // returning. The same pattern holds in the word index methods.
    ZTable *links = DataBase() ? DataBase()->GetTable(tableIndex) : nullptr;
    if (!links)
        ShowInternalError("4A9E2C70D13B4F58A6C1E9B07D2F3A85");
    // A picture is linked to a record once at most through this method; a second attempt returns
    // false and inserts nothing. The column name goes into the SQL text as it stands, so callers
    // pass fixed names, and it must name the same column as the field number.
    if (links->CountWhere(QStringLiteral("(bild = ?) and (") + column + QStringLiteral(" = ?)"), {Ukey(), record.Ukey()}) > 0)
        return false;
    std::unique_ptr<ZDataRecord> row = links->CreateRecord();
    row->FieldByID(FieldIdUkey)->SetAsString(NewRecordKey());
    row->Fields().FieldByName(QStringLiteral("bild"))->LoadStorageText(Ukey());
    row->FieldByID(field)->LoadStorageText(record.Ukey());
    // Hardware links also store the type of the hardware, taken at the moment of linking.
    if (tableIndex == tBildhardware)
        row->FieldByID(ZBildHardware::FieldPredefinedTyp)->SetAsInteger(PredefinedTypeOf(record));
    row->InsertRecord();
    return true;
}

void ZBild::RemoveLinks(const QString &table, const QString &column, const ZDataRecord &record)
{
    // Works on the table directly and removes every matching row; a link that does not exist is no
    // error.
    Execute({QStringLiteral("delete from ") + table + QStringLiteral(" where bild = ? and ") + column + QStringLiteral(" = ?"),
             {Ukey(), record.Ukey()}});
}

void ZBild::AddObject(const ZDataRecord &object)
{
    AddLink(tBildobjekte, QStringLiteral("objekt"), ZBildObjekt::FieldObjekt, object);
}

void ZBild::RemoveObject(const ZDataRecord &object)
{
    RemoveLinks(QStringLiteral("bildobjekte"), QStringLiteral("objekt"), object);
}

void ZBild::AddPerson(const ZDataRecord &person)
{
    AddLink(tBildpersonen, QStringLiteral("person"), ZBildPerson::FieldPerson, person);
}

void ZBild::RemovePerson(const ZDataRecord &person)
{
    RemoveLinks(QStringLiteral("bildpersonen"), QStringLiteral("person"), person);
}

void ZBild::AddAnimal(const ZDataRecord &animal)
{
    AddLink(tBildtiere, QStringLiteral("tier"), ZBildTier::FieldTier, animal);
}

void ZBild::RemoveAnimal(const ZDataRecord &animal)
{
    RemoveLinks(QStringLiteral("bildtiere"), QStringLiteral("tier"), animal);
}

bool ZBild::AddTopic(const ZDataRecord &topic)
{
    // The link is written first because UpdateRecord counts the rows for FieldThemen: with two
    // topics present, a new third one stores 3. No field of the picture has changed by then, so
    // without SetSaveAnyway the update could return early and leave the old count.
    const bool added = AddLink(tBildthemen, QStringLiteral("thema"), ZBildThema::FieldThema, topic);
    SetSaveAnyway(true);
    UpdateRecord();
    return added;
}

void ZBild::RemoveTopic(const ZDataRecord &topic)
{
    // Deleting comes before the update for the same reason: the count must no longer see the
    // removed row.
    RemoveLinks(QStringLiteral("bildthemen"), QStringLiteral("thema"), topic);
    SetSaveAnyway(true);
    UpdateRecord();
}

void ZBild::AddHardware(const ZDataRecord &hardware)
{
    // Camera and lens are fields of the picture, so a new one replaces the old. Photo paper is
    // ignored, and other types become link rows, of which a picture can have several.
    switch (PredefinedTypeOf(hardware)) {
    case ZHardwareTyp::TypeCamera: {
        // The film's camera is written to its pictures by the film.
        const ZFilm *film = SharedFilm();
        // If the film names a camera, the dropped one is ignored without a message, though
        // AssignTo still reports success.
        if (film && IsKey(film->FieldByID(ZFilm::FieldKamera)->AsString()))
            return;
        FieldByID(FieldKamera)->SetAsDataRecord(&hardware);
        UpdateRecord();
        return;
    }
    case ZHardwareTyp::TypeLens:
        FieldByID(FieldObjektiv)->SetAsDataRecord(&hardware);
        UpdateRecord();
        return;
    case ZHardwareTyp::TypePhotoPaper: return;
    default: AddLink(tBildhardware, QStringLiteral("hardware"), ZBildHardware::FieldHardware, hardware);
    }
}

void ZBild::RemoveHardware(const ZDataRecord &hardware)
{
    bool cleared = false;
    // Both fields are compared by key and saved together in one update. The link rows are deleted
    // afterwards in either case, whatever type the hardware has.
    for (const uint32_t id : {FieldKamera, FieldObjektiv}) {
        ZField *field = FieldByID(id);
        if (field->AsString() == hardware.Ukey()) {
            field->SetAsDataRecord(nullptr);
            cleared = true;
        }
    }
    if (cleared)
        UpdateRecord();
    RemoveLinks(QStringLiteral("bildhardware"), QStringLiteral("hardware"), hardware);
}

// ---- keywords and the word index ----

QStringList ZBild::AutomaticWords() const
{
    QStringList words;
    // Words from all four texts go into one list, so a word found in both the caption and the long
    // text yields a single index row.
    for (const uint32_t id : {FieldIdCaption, FieldCaptionExport, FieldLangText, FieldStandpunkt})
        NormalizeKeyword(FieldByID(id)->AsString(), words);
    words.sort();
    words.removeDuplicates();
    return words;
}

void ZBild::RebuildWordIndex(bool keepManual)
{
    // This only adds rows. Automatic rows from an earlier save must be gone before the call, as
    // UpdateRecord arranges, or they would be doubled.
    ZTable *index = DataBase() ? DataBase()->GetTable(tBildwoerter) : nullptr;
    if (!index)
        ShowInternalError("7C2B9E15A04D4F63B8E1C5D70A9F2B36");
    QStringList words = AutomaticWords();
    if (keepManual) {
        const std::unique_ptr<ZResultSet> manual =
            index->SelectWhere(QStringLiteral("(bild = ?) and (stichwort = '1')"), true, {Ukey()});
        // A word that already has a manual row gets no automatic one beside it. From "berg" and
        // "see", with "see" entered by hand, only "berg" is inserted.
        while (manual->Next())
            words.removeAll(manual->Current()->FieldByID(ZBildWort::FieldNormiert)->AsString());
    }
    for (const QString &word : words) {
        std::unique_ptr<ZDataRecord> row = index->CreateRecord();
        row->FieldByID(FieldIdUkey)->SetAsString(NewRecordKey());
        row->FieldByID(ZBildWort::FieldBild)->LoadStorageText(Ukey());
        row->FieldByID(ZBildWort::FieldNormiert)->SetAsString(word);
        row->FieldByID(ZBildWort::FieldStichwort)->SetAsBoolean(false);
        row->InsertRecord();
    }
}

void ZBild::AddKeyword(const QString &keyword, const QString &word)
{
    ZTable *index = DataBase() ? DataBase()->GetTable(tBildwoerter) : nullptr;
    if (!index)
        ShowInternalError("2E8D4B61F07A4C95A3D6B1E09C7F5A28");
    // The records are gathered first and changed after the loop, so found has to stay alive as
    // long as these pointers are used.
    std::vector<ZDataRecord *> rows;
    const std::unique_ptr<ZResultSet> found =
        index->SelectWhere(QStringLiteral("(bild = ?) and (normiert = ?)"), true, {Ukey(), word});
    while (found->Next())
        rows.push_back(found->Current());
    if (!rows.empty()) {
        // Several rows of one word (older imports wrote them) become the one manual row.
        for (size_t i = 1; i < rows.size(); ++i)
            rows[i]->DeleteRecord();
        ZDataRecord &row = *rows.front();
        // A single manual row stays as it is, including its caption, even if the keyword is now
        // spelled differently. A single automatic row is turned into a manual one; of three rows,
        // two are deleted and the first becomes manual.
        if (row.FieldByID(ZBildWort::FieldStichwort)->AsBoolean() && rows.size() == 1)
            return;
        row.FieldByID(ZBildWort::FieldStichwort)->SetAsBoolean(true);
        row.FieldByID(FieldIdCaption)->SetAsString(keyword);
        row.UpdateRecord();
        return;
    }
    std::unique_ptr<ZDataRecord> row = index->CreateRecord();
    row->FieldByID(FieldIdUkey)->SetAsString(NewRecordKey());
    // The caption keeps the keyword as passed in, while normiert holds the form used for searching
    // and comparing. Automatic rows are created without a caption.
    row->FieldByID(FieldIdCaption)->SetAsString(keyword);
    row->FieldByID(ZBildWort::FieldBild)->LoadStorageText(Ukey());
    row->FieldByID(ZBildWort::FieldNormiert)->SetAsString(word);
    row->FieldByID(ZBildWort::FieldStichwort)->SetAsBoolean(true);
    row->InsertRecord();
}

void ZBild::RemoveKeyword(const QString &word)
{
    ZTable *index = DataBase() ? DataBase()->GetTable(tBildwoerter) : nullptr;
    if (!index)
        ShowInternalError("9B5F1C38E26A4D07B4A9E3C15D8F0A62");
    // The word must come in its normalised form, since it is compared with normiert. Only the
    // first row found is looked at.
    const std::unique_ptr<ZResultSet> found =
        index->SelectWhere(QStringLiteral("(bild = ?) and (normiert = ?)"), true, {Ukey(), word});
    if (!found->Next())
        return;
    ZDataRecord &row = *found->Current();
    // Automatic rows follow the texts and cannot be removed as keywords; the word has to leave the
    // texts instead.
    if (!row.FieldByID(ZBildWort::FieldStichwort)->AsBoolean())
        return;
    // The word index is rebuilt from all four texts, standpunkt among them: a word still in one
    // of them stays as an automatic row, else the next save would bring it back anyway.
    if (AutomaticWords().contains(word)) {
        // Clearing flag and caption makes the row look like those RebuildWordIndex writes, so the
        // next save deletes and recreates it with them.
        row.FieldByID(ZBildWort::FieldStichwort)->SetAsBoolean(false);
        row.FieldByID(FieldIdCaption)->SetAsString(QString());
        row.UpdateRecord();
    } else {
        row.DeleteRecord();
    }
}

// ---- insert, update, delete ----

void ZBild::InsertRecord()
{
    // The picture's own row is written before the index rows that carry its key. Manual rows are
    // not looked for at this point.
    ZEntry::InsertRecord();
    RebuildWordIndex(false);
}

void ZBild::UpdateRecord()
{
    // An unchanged picture is skipped altogether, word index included, unless SaveAnyway or the
    // database's ForceUpdate asks for the write.
    if (!Modified() && !SaveAnyway() && !(DataBase() && DataBase()->ForceUpdate()))
        return;
    // The topic count has to be set before the base class writes the record, or the new number
    // would miss this save.
    if (DataBase())
        FieldByID(FieldThemen)->SetAsInteger(DataBase()->CountWhere(tBildthemen, QStringLiteral("bild = ?"), {Ukey()}));
    ZEntry::UpdateRecord();
    // Only automatic rows are cleared; manual keywords survive a save. The rebuild then uses the
    // current texts, so words no longer in them disappear from the index.
    Execute({QStringLiteral("delete from bildwoerter where bild = ? and stichwort = '0'"), {Ukey()}});
    RebuildWordIndex(true);
}

void ZBild::DeleteRecord()
{
    // Everything that refers to the picture goes first and its own row last. Keys, size and file
    // names are read from this record, so those steps must stay ahead of the base class call.
    const QVariantList key{Ukey()};
    for (const char *table : {"favbilder", "bildobjekte", "bildpersonen", "bildtiere", "bildthemen", "bildhardware",
                              "bildwoerter", "exifdata"})
        Execute({QStringLiteral("delete from %1 where bild = ?").arg(QLatin1String(table)), key});
    DeleteGallerySources();

    if (ZTable *entries = DataBase() ? DataBase()->GetTable(tExportdefentries) : nullptr) {
        const std::unique_ptr<ZResultSet> rows = entries->SelectWhere(QStringLiteral("bild = ?"), true, key);
        while (rows->Next()) {
            ZDataRecord &entry = *rows->Current();
            ZField *definition = entry.Fields().FieldByName(QStringLiteral("exportdef"));
            // An entry without a definition gives a null owner, and the cast of a null pointer is
            // null again, so it is deleted alone like one whose owner has another class.
            ZFieldOwner *owner = (definition && IsKey(definition->AsString())) ? definition->AsDataRecord() : nullptr;
            // The definition renumbers its entries; without its class the entry goes alone.
            if (auto *exportDef = dynamic_cast<ZPictureEntries *>(owner))
                exportDef->RemovePicture(Ukey());
            else
                entry.DeleteRecord();
        }
    }

    // Tray and film counters are lowered inside the database from their stored values, so neither
    // record has to be loaded.
    const QString tray = ReferenceText(FieldByID(FieldDiaMagazin));
    if (!tray.isEmpty())
        Execute({QStringLiteral("update diamagazine set bilder = bilder - 1 where ukey = ?"), {tray}});
    const QString film = ReferenceText(FieldByID(FieldFilm));
    if (!film.isEmpty()) {
        // The name of the size column is asked from the database and fills both places marked %1.
        // The amount is cut to whole megabytes as in MoveToFilm: 5,767,168 bytes take off 5.
        const QString size = DataBase()->SpezialFields().SizeColumnName();
        Execute({QStringLiteral("update filme set bilder = bilder - 1, %1 = %1 - ? where ukey = ?").arg(size),
                 {qlonglong(FieldByID(FieldSize)->AsInt64() / kMegabyte), film}});
    }

    // The names are collected while the record still exists, and the files are removed only after
    // the commit. If the deletion is rolled back, the picture still has its files.
    const QStringList files{GetPixFileName(), GetPreviewFileName(), GetThumbnailFileName()};
    ZEntry::DeleteRecord();
    DataBaseOf(*this, "C3A81F5E9D274B06A2E7C4B19F0D3E58").RunAfterCommit([files] {
        for (const QString &file : files)
            if (!file.isEmpty())
                QFile::remove(file);
    });
}

namespace {

// The assignment rows a picture's XML carries, by element name.
constexpr std::pair<const char *, int> kXmlAssignmentLists[] = {
    {"bildhardware", tBildhardware}, {"bildobjekte", tBildobjekte}, {"bildpersonen", tBildpersonen},
    {"bildtiere", tBildtiere},       {"bildwoerter", tBildwoerter}};

} // namespace

void ZBild::WriteXml(ZXmlNode element, bool expandReferences)
{
    ZEntry::WriteXml(element, expandReferences);
    for (const auto &[name, tableIndex] : kXmlAssignmentLists) {
        // The list element is created before the table is checked, so a picture without rows, or a
        // database without that table, still writes an empty element.
        ZXmlNode list = AddChildElement(element, name);
        if (!DataBase() || !DataBase()->GetTable(tableIndex))
            continue;
        // Rows are looked up by the same table and column that PrefetchXmlRows uses; the two must
        // stay alike for the prefetch to be of use. References inside the rows are not expanded,
        // whatever the caller asked for the picture itself.
        for (const auto &row : DataBase()->CachedRowsByKey(tableIndex, QStringLiteral("bild"), Ukey()))
            row->WriteXml(AddChildElement(list, "item"), false);
    }
}

void ZBild::PrefetchXmlRows(ZRecordContext &database, const QStringList &pictureKeys)
{
    // Meant to run before WriteXml is called for a group of pictures: it makes one request per
    // list for all keys together, so 200 pictures need five requests here.
    for (const auto &[name, tableIndex] : kXmlAssignmentLists)
        database.PrefetchRowsByKey(tableIndex, QStringLiteral("bild"), pictureKeys);
}

// ---- the browser above ----

namespace {

ZPictureBrowserLink *&InstalledBrowser()
{
    // The pointer lives in a function so that it is set up on first use, whatever order the
    // program's static objects start in. It is null until a browser is installed.
    static ZPictureBrowserLink *browser = nullptr;
    return browser;
}

} // namespace

void SetPictureBrowserLink(ZPictureBrowserLink *link)
{
    // Only the pointer is kept and ownership stays with the caller, who must install null or
    // another link before destroying this one.
    InstalledBrowser() = link;
}

ZPictureBrowserLink *PictureBrowserLink()
{
    // May return null, so callers test it before use, as AssignTo does after a change of quality.
    return InstalledBrowser();
}
