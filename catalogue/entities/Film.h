#pragma once
// Films and film groups. Every picture belongs to a film: the film counts its pictures and
// their size, limits how many it takes, names the volume that holds their files (none: the
// pictures are stored copies) and owns one folder in each of the picture store's three roots.
// Changing a film's camera, copyright holder or volume carries the change over to its pictures
// at once.
#include "entities/Entry.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>

class ZBild;
class ZVolume;

// A folder of the picture store that could not be made; the message names folder and film.
class EFilmFolderError : public std::runtime_error
{
public:
    explicit EFilmFolderError(const QString &message);
};

// Film and picture keys become folder and file names of the picture store. A key that is no
// record key (a converted old file, a crafted server row: "..", "a/b") would reach outside the
// store: the operation is refused with EDatabaseError, before anything is written or removed.
void RequireStoreKey(const QString &key);

class ZFilm : public ZEntry
{
public:
    static constexpr uint32_t FieldNummer = 101;
    static constexpr uint32_t FieldFilmTyp = 102;
    static constexpr uint32_t FieldNoImport = 105;
    static constexpr uint32_t FieldHidePics = 106;
    static constexpr uint32_t FieldKamera = 107;
    static constexpr uint32_t FieldGekauft = 108;
    static constexpr uint32_t FieldEingelegt = 109;
    static constexpr uint32_t FieldCopyright = 110;
    static constexpr uint32_t FieldLagerOrt = 111;
    static constexpr uint32_t FieldLagerPlatz = 112;
    static constexpr uint32_t FieldVolume = 113;
    static constexpr uint32_t FieldNegativProzess = 115;
    static constexpr uint32_t FieldEntwickelt = 116;
    static constexpr uint32_t FieldPositivProzess = 117;
    static constexpr uint32_t FieldBilder = 118;
    static constexpr uint32_t FieldMaxPics = 119;
    static constexpr uint32_t FieldSize = 120;
    static constexpr uint32_t FieldFilmGroup = 121;

    // The capacity without the per-database capacity flag.
    static constexpr int DefaultCapacity = 999;

    explicit ZFilm(ZRecordContext *database);

    // 999, or maxpics while flag 11 of the first per-database flag string is set.
    int Capacity() const;
    bool CanImport();
    int FreePositionCount();
    // The smallest position from 1 to maxpics that no picture of the film holds; -1 when there
    // is none.
    int FirstFreePosition();
    // Only for a picture without film. The caller saves film and picture.
    void AttachPicture(ZBild &picture, int position);
    void DetachPicture(ZBild &picture);
    QString GetFilmTypeName() const;
    QString GetFilmTypeMakerName() const;

    // The film's volume; none when it has none or the row is gone.
    bool HasVolume() const;
    std::unique_ptr<ZVolume> GetVolume() const;

    // The film's folder in each root of the picture store, with a trailing separator; empty
    // while the root is unknown (its system volume row is missing).
    QString GetPictureFolder() const;
    QString GetPreviewFolder() const;
    QString GetThumbnailFolder() const;
    // The picture folder (only without volume), the preview and the thumbnail folder, one level
    // each where missing; a folder that cannot be made raises EFilmFolderError. Nothing while
    // the database loads or converts a catalogue.
    void CreateFilmFolders();

    QString GetDisplayText() const override;
    ZNodeId GetNodeId() const override { return niFilm; }
    void UpdateExplorerNodes() override;
    void PrepareExplorerMenu(ZExplorerMenu &menu) override;
    bool LockForEdit() override;
    void CopyFrom(const ZDataRecord *other) override;
    void InsertRecord() override;
    void UpdateRecord() override;
    // Gallery sources of the film go with the row; its store folders go to the trash once the
    // delete has committed.
    void DeleteRecord() override;

private:
    void FilmTypeChanged();
    void CameraChanging();
    void CameraChanged();
    void CopyrightChanged();
    void VolumeChanging();
    void VolumeChanged();
    // Each picture of the film gets its file name rewritten against the volume's resolved path;
    // rewrite returns false to leave a name as it is.
    void RewritePictureFileNames(const QString &volumeKey,
                                 const std::function<bool(const QString &path, QString &name)> &rewrite);
};

class ZFilmGroup : public ZEntry
{
public:
    static constexpr uint32_t FieldNoFilms = 101;

    explicit ZFilmGroup(ZRecordContext *database) : ZEntry(database, QStringLiteral("0023")) {}
    ZNodeId GetNodeId() const override { return niFilmGroup; }
    void PrepareExplorerMenu(ZExplorerMenu &menu) override;
    // Its films leave the group and it stops being the default film group, then the row goes.
    void DeleteRecord() override;
};
