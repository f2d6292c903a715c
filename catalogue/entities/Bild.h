#pragma once
// The picture entity: one row of table bilder. Besides its columns it makes the texts lists and
// dialogs show (display and export caption, film position, file names, size) and provides the
// 46 columns of the picture lists: per column a title, a display text, a sort key and an
// alignment. The three place references keep country, region and city consistent.
#include "entities/Entry.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>

class ZBild;
class ZDigitSortKey;
class ZFilm;
class ZVolume;

// A favourite, an export definition or a gallery object that a picture is dropped on: their
// entities take the picture in as their rules say.
class ZPictureCollector
{
public:
    virtual ~ZPictureCollector() = default;
    // Locks what the picture is added to for editing (a gallery object: its gallery), telling the
    // user when another session holds it; false then.
    virtual bool TryLockForPictures() = 0;
    // Adds the picture by its key; true when it was added.
    virtual bool AddPicture(const QString &pictureKey) = 0;
};

// An export definition, whose numbered entries a deleted picture leaves.
class ZPictureEntries
{
public:
    virtual ~ZPictureEntries() = default;
    // Deletes the entries of the picture and numbers the rest 1, 2, 3, ... in their order.
    virtual void RemovePicture(const QString &pictureKey) = 0;
};

// The picture browser above, which redraws a picture whose look changed. Installed by the main
// window; tests install fakes.
class ZPictureBrowserLink
{
public:
    virtual ~ZPictureBrowserLink() = default;
    virtual void RefreshPicture(const ZBild &picture) = 0;
};

// Not owned; nullptr removes it.
void SetPictureBrowserLink(ZPictureBrowserLink *link);
ZPictureBrowserLink *PictureBrowserLink();

class ZBild : public ZEntry
{
public:
    static constexpr uint32_t FieldDiaMagazinPos = 101;
    static constexpr uint32_t FieldGruppe = 112;
    static constexpr uint32_t FieldQualitaet = 113;
    static constexpr uint32_t FieldFilmPos = 114;
    static constexpr uint32_t FieldOrgNam = 115;
    static constexpr uint32_t FieldWidth = 116;
    static constexpr uint32_t FieldHeight = 117;
    static constexpr uint32_t FieldGamma = 125;
    static constexpr uint32_t FieldClipping = 126;
    static constexpr uint32_t FieldGrayscale = 131;
    static constexpr uint32_t FieldBrightness = 132;
    static constexpr uint32_t FieldContrast = 133;
    static constexpr uint32_t FieldBrightnessRed = 134;
    static constexpr uint32_t FieldBrightnessGreen = 135;
    static constexpr uint32_t FieldBrightnessBlue = 136;
    static constexpr uint32_t FieldCaptionExport = 137;
    static constexpr uint32_t FieldAblage = 138;
    static constexpr uint32_t FieldLagerOrt = 139;
    static constexpr uint32_t FieldLagerPlatz = 140;
    static constexpr uint32_t FieldMakeDate = 141;
    static constexpr uint32_t FieldMakeTime = 142;
    static constexpr uint32_t FieldImported = 143;
    static constexpr uint32_t FieldFileName = 144;
    static constexpr uint32_t FieldLand = 148;
    static constexpr uint32_t FieldRegion = 149;
    static constexpr uint32_t FieldStadt = 150;
    static constexpr uint32_t FieldStandpunkt = 151;
    static constexpr uint32_t FieldCopyright = 154;
    static constexpr uint32_t FieldRotation = 155;
    static constexpr uint32_t FieldBlende = 157;
    static constexpr uint32_t FieldBrennweite = 158;
    static constexpr uint32_t FieldPositivProzess = 159;
    static constexpr uint32_t FieldVergroesserung = 160;
    static constexpr uint32_t FieldLabBlende = 161;
    static constexpr uint32_t FieldLabZeit = 162;
    static constexpr uint32_t FieldGradation = 163;
    static constexpr uint32_t FieldFilterCyan = 164;
    static constexpr uint32_t FieldFilterMagenta = 165;
    static constexpr uint32_t FieldFilterYellow = 166;
    static constexpr uint32_t FieldBelichtungszeit = 167;
    static constexpr uint32_t FieldPixFile = 168;
    static constexpr uint32_t FieldThumbFile = 169;
    static constexpr uint32_t FieldPreviewFile = 170;
    static constexpr uint32_t FieldLangText = 171;
    static constexpr uint32_t FieldDiaMagazin = 172;
    static constexpr uint32_t FieldFilm = 173;
    static constexpr uint32_t FieldThemen = 174;
    static constexpr uint32_t FieldKamera = 175;
    static constexpr uint32_t FieldObjektiv = 176;
    static constexpr uint32_t FieldSize = 177;
    static constexpr uint32_t FieldCrc32 = 178;
    static constexpr uint32_t FieldSortOrder1 = 179;
    static constexpr uint32_t FieldSortOrder2 = 180;
    static constexpr uint32_t FieldSortOrder3 = 181;
    static constexpr uint32_t FieldLatitude = 182;
    static constexpr uint32_t FieldLongitude = 183;
    static constexpr uint32_t FieldProjektion = 184;

    // Requests of GetColumnValue.
    static constexpr int ColumnSortKey = 0;
    static constexpr int ColumnTitle = 1;
    static constexpr int ColumnText = 2;
    static constexpr int ColumnAlignment = 3;
    static constexpr int ColumnCount = 46;

    explicit ZBild(ZRecordContext *database);
    ~ZBild() override;

    // A stored gamma of 0 reads as 100 (neutral).
    void LoadFromDataSet(const ZDataRow &row) override;

    // The caption, or the text the designation option makes of import name, size and shooting
    // date (at most 50 characters).
    QString GetDisplayCaption() const;
    // captionexport, or the caption.
    QString GetExportCaption() const;
    // The volume's path + filename when the film has a volume, else filename.
    QString GetFullFileName() const;
    // The film's volume; none when the film has none.
    std::unique_ptr<ZVolume> GetVolume() const;
    // The picture's film, read through the films table once per film key and kept with the
    // picture as its own copy, which callers may change; none without film.
    ZFilm *GetFilm() const;
    // The film for reading: the record the database's film cache holds, shared by the pictures
    // of one film, until GetFilm gives the picture its own copy (then that one). None without
    // film.
    const ZFilm *SharedFilm() const;

    // Names in the picture store: the stored copy only while the picture has no file of its own;
    // preview and thumbnail always. Empty while the film or its store folder is unknown.
    QString GetPixFileName() const;
    QString GetPreviewFileName() const;
    QString GetThumbnailFileName() const;

    QString GetSizeText() const;
    int64_t GetPixelCount() const;
    bool HasCorrections() const;
    QString GetFilmPosText() const;
    QString GetPositionText() const;
    QString GetFilmPosCaption() const;
    QString GetCameraName() const;
    QString GetCameraMakerName() const;

    // The list column provider: request 0 sort key, 1 title, 2 display text, 3 alignment ("0"
    // left, "1" right) of column 1 to 46. descending changes only the keys of missing values, so
    // they sort last both ways.
    QString GetColumnValue(int request, int column, bool descending = false) const;
    // The sort key of a column whose key is made of numbers alone (film number, film number and
    // position), as the key text would hold it but without making the text; false for the other
    // columns, whose key only GetColumnValue gives.
    bool GetColumnSortDigits(int column, ZDigitSortKey &key) const;

    // The film's field while the film has a holder (respectively a positive process), else the
    // picture's own.
    ZField *GetEffectiveCopyright() const;
    ZField *GetEffectivePositiveProcess() const;

    // Clears the clipping and reads the file into the record and the picture store (mode 1
    // records the file where it is, any other value stores a copy).
    void LoadPictureFile(const QString &fileName, int mode);

    // ---- rules ----
    // Assigns the picture to a record dropped on it: a person, animal, object, hardware, topic,
    // place, geo object, quality level, favourite, export definition, gallery object or film (a
    // move to that film). True when something was assigned; cancel tells the caller to stop.
    // Runs in a transaction level of its own: a refusal ends only that level, and the store
    // files of a move follow the outermost commit.
    bool AssignTo(ZEntry &target, bool &cancel);

    // A link row when none exists; the remove operations delete the picture's rows of the record.
    void AddObject(const ZDataRecord &object);
    void RemoveObject(const ZDataRecord &object);
    void AddPerson(const ZDataRecord &person);
    void RemovePerson(const ZDataRecord &person);
    void AddAnimal(const ZDataRecord &animal);
    void RemoveAnimal(const ZDataRecord &animal);
    // Also saves the picture, so its topic count is rewritten; false when the link existed.
    bool AddTopic(const ZDataRecord &topic);
    void RemoveTopic(const ZDataRecord &topic);
    // A camera becomes kamera unless the film has one, a lens objektiv; photo paper is never
    // linked; other hardware gets a link row.
    void AddHardware(const ZDataRecord &hardware);
    void RemoveHardware(const ZDataRecord &hardware);
    // Manual keywords: keyword as typed, word its normalised form.
    void AddKeyword(const QString &keyword, const QString &word);
    void RemoveKeyword(const QString &word);
    // The words of caption, captionexport, langtext and standpunkt, sorted, without duplicates.
    QStringList AutomaticWords() const;
    // Writes the automatic word rows; with keepManual no row for a word that is a manual keyword.
    void RebuildWordIndex(bool keepManual);

    void InsertRecord() override;
    // Rewrites the topic count and the automatic words on every effective save.
    void UpdateRecord() override;
    // The rows that refer to the picture go, the counters of its film and slide tray go down;
    // its store files are removed once the delete has committed.
    void DeleteRecord() override;
    // The fields, then its hardware, object, person, animal and word rows.
    void WriteXml(ZXmlNode element, bool expandReferences) override;
    // Reads the hardware, object, person, animal and word rows of the pictures into the
    // database's open read cache, for the WriteXml of many pictures.
    static void PrefetchXmlRows(ZRecordContext &database, const QStringList &pictureKeys);

protected:
    // The place fields keep city, region and country consistent; the gamma of a row without one
    // is the neutral one.
    void FieldMade(ZField &field) override;

private:
    // The rules' parts of AssignTo: the film move and the places.
    bool MoveToFilm(ZFilm &target, bool &cancel);
    void AssignPlace(ZEntry &place, uint32_t pictureField);
    void AssignGeoObject(const ZEntry &geoObject);
    void CopyCoordinatesFrom(const ZDataRecord &source, uint32_t latitudeField, uint32_t longitudeField);
    // Inserts a link row unless one of the picture and the record exists; true when inserted.
    bool AddLink(int tableIndex, const QString &column, uint32_t field, const ZDataRecord &record);
    void RemoveLinks(const QString &table, const QString &column, const ZDataRecord &record);

    void CityChanged();
    void RegionChanged();
    void CountryChanged();

    // The film field's key, empty without film; the film held (shared or own) is forgotten when
    // it is another's.
    QString HeldFilmKey() const;
    std::shared_ptr<const ZFilm> LookUpSharedFilm(const QString &key) const;

    mutable std::unique_ptr<ZFilm> FFilm;
    mutable std::shared_ptr<const ZFilm> FSharedFilm;
    mutable QString FFilmKey;
    mutable QString FDisplayCaption;
};

// The order of the gallery picture lists: the three user sort numbers, then film and position.
int ComparePicturesBySortOrder(const ZBild &a, const ZBild &b);

// Makes pictures, films, film groups, volumes, storage locations and storage places known by
// class name to the registry's table set-up.
void RegisterPictureEntities();
