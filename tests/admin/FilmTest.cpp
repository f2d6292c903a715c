// Films and film groups on a real catalogue: capacity and free positions, the film type's
// capacity, the changes of camera, copyright holder and volume that reach the pictures at once,
// the store folders, attaching and detaching pictures, and the clean-ups of deleting.
#include <gtest/gtest.h>

#include "StoreTestSupport.h"
#include "records/Session.h"

#include <QMap>
#include "records/TableNumbers.h"

namespace {

using columndata::tFilmtypen;
using columndata::tPersonen;
using columndata::tHardware;
using columndata::tGalleryimages;
using columndata::tCustomising;
using columndata::tFilmgroups;

// Index of the boolean setting that switches a film's capacity between a flat 999 and the film's
// own maxpics. The capacity test sets it through SetBool1Flag for each row.
constexpr int kCapacityFlag = 11;

// gtest builds a new fixture object for each test, so each has its own Store and no key carries
// over to another test. Tests usually change one record object and then check through a fresh
// read, which shows what reached the database rather than what the edited object holds.
class FilmFixture : public ::testing::Test
{
protected:
    ZStoreCatalogue Store;

    // Reads the picture anew on each call, so the result is what the database holds at that
    // moment, whatever a ZBild in the test has in memory. The key must belong to an existing
    // picture, because the record is used without a null test.
    QString PictureText(const QString &picture, uint32_t id)
    {
        return Store.Read<ZBild>(picture)->FieldByID(id)->AsString();
    }
};

// ---- capacity ----

struct ZCapacityCase
{
    // Label for the failure trace, but also a switch: a name containing "volume" puts the film on
    // a volume, so renaming a row can change what it checks.
    const char *Name;
    bool Flag;
    int MaxPics;
    int Pictures;
    bool NoImport;
    // Used only in rows whose Name contains "volume"; there it picks the full volume instead of
    // the one with room.
    bool FullVolume;
    bool CanImport;
    // Expected FreePositionCount: capacity minus Pictures, or 0 where NoImport or a full volume
    // rules the import out.
    int Free;
};

// With the flag clear the capacity is 999 whatever maxpics says: 998 pictures leave 1 although
// maxpics is 36, and 999 leave 0 although maxpics is 2000. With the flag set, maxpics counts: 36 -
// 30 leaves 6. The last two rows differ only in the volume, which turns 999 - 5 = 994 free
// positions into 0.
const ZCapacityCase kCapacity[] = {
    {"999 pictures, flag clear", false, 2000, 999, false, false, false, 0},
    {"flag clear ignores maxpics", false, 36, 998, false, false, true, 1},
    {"flag set, full at maxpics", true, 36, 36, false, false, false, 0},
    {"flag set, room below maxpics", true, 36, 30, false, false, true, 6},
    {"no import", false, 999, 0, true, false, false, 0},
    {"on a full volume", false, 999, 5, false, true, false, 0},
    {"on a volume with room", false, 999, 5, false, false, true, 994},
};

// The film under test gets its picture count written straight into the field, so a row with 999
// pictures needs no picture records. The volumes and film 90 are stored, because whether a volume
// is full depends on the films lying on it.
TEST_F(FilmFixture, CapacityIs999UnlessTheFlagMakesItMaxpics)
{
    const QString volume = Store.AddVolume(QStringLiteral("Platte"), QStringLiteral("/data/"), 0, QString(), NewRecordKey(),
                                           false, [](ZVolume &v) { v.FieldByID(ZVolume::FieldMaxSize)->SetAsInteger(10); });
    const QString fullVolume = Store.AddVolume(QStringLiteral("Voll"), QStringLiteral("/full/"), 0, QString(), NewRecordKey(),
                                               false, [](ZVolume &v) { v.FieldByID(ZVolume::FieldMaxSize)->SetAsInteger(10); });
    // Size 12 against a maximum of 10 puts this volume over its limit. The other volume has the
    // same maximum but no film, so it has room.
    Store.AddFilm(90, fullVolume, [](ZFilm &f) { f.FieldByID(ZFilm::FieldSize)->SetAsInteger(12); });
    for (const ZCapacityCase &row : kCapacity) {
        SCOPED_TRACE(row.Name);
        // Set for each row, clear as well as set, because the settings object outlives the row and
        // would carry the flag into the next one.
        Store.Settings->SetBool1Flag(kCapacityFlag, row.Flag);
        std::unique_ptr<ZFilm> film = Store.Create<ZFilm>();
        film->FieldByID(ZFilm::FieldMaxPics)->SetAsInteger(row.MaxPics);
        film->FieldByID(ZFilm::FieldBilder)->SetAsInteger(row.Pictures);
        film->FieldByID(ZFilm::FieldNoImport)->SetAsBoolean(row.NoImport);
        // The other rows keep a new film's default, so neither volume's limit can influence their
        // result.
        if (QString(row.Name).contains(QLatin1String("volume")))
            film->FieldByID(ZFilm::FieldVolume)->LoadStorageText(row.FullVolume ? fullVolume : volume);
        EXPECT_EQ(film->CanImport(), row.CanImport);
        EXPECT_EQ(film->FreePositionCount(), row.Free);
    }
}

// FirstFreePosition looks at the positions of the film's stored pictures and gives the smallest
// number from 1 to maxpics that none of them holds, or -1 if there is none. FreePositionCount, in
// contrast, follows the picture count field, so the two answer different questions.
TEST_F(FilmFixture, TheFirstFreePositionIsTheSmallestGapUpToMaxpics)
{
    const QString gap = Store.AddFilm(1);
    // Positions 1, 2 and 4 are taken, so the gap at 3 must win over 5, the number after the last
    // picture.
    for (int position : {1, 2, 4})
        Store.AddPicture(gap, position);
    EXPECT_EQ(Store.Read<ZFilm>(gap)->FirstFreePosition(), 3);

    // With maxpics 3 and positions 1 to 3 taken there is no gap in the range, and 4 must not be
    // offered.
    const QString full = Store.AddFilm(2, QString(), [](ZFilm &f) { f.FieldByID(ZFilm::FieldMaxPics)->SetAsInteger(3); });
    for (int position : {1, 2, 3})
        Store.AddPicture(full, position);
    EXPECT_EQ(Store.Read<ZFilm>(full)->FirstFreePosition(), -1);

    // Maxpics 0 makes the range empty, so even a film without pictures gives -1. Film 4 below is
    // just as empty but keeps its default maxpics, and gives 1.
    const QString none = Store.AddFilm(3, QString(), [](ZFilm &f) { f.FieldByID(ZFilm::FieldMaxPics)->SetAsInteger(0); });
    EXPECT_EQ(Store.Read<ZFilm>(none)->FirstFreePosition(), -1);
    EXPECT_EQ(Store.Read<ZFilm>(Store.AddFilm(4))->FirstFreePosition(), 1);
}

// Assigning the film type has a side effect on another field: the type's fotos value goes into
// maxpics at once, without a save. Here maxpics runs from the default 999 to 24 and back to 999
// when the type is taken away.
TEST_F(FilmFixture, TheFilmTypeSetsTheCapacity)
{
    const QString type = Store.AddRow(tFilmtypen, QStringLiteral("Kodachrome 64"),
                                      [](ZDataRecord &r) { r.Fields().FieldByName(QStringLiteral("fotos"))->SetAsInteger(24); });
    std::unique_ptr<ZFilm> film = Store.Create<ZFilm>();
    EXPECT_EQ(film->FieldByID(ZFilm::FieldMaxPics)->AsInteger(), 999);
    // FindByUkey hands over ownership of the row; typeRow keeps it alive while the field is given
    // a plain pointer to it.
    std::unique_ptr<ZDataRecord> typeRow = Store.Db->GetTable(tFilmtypen)->FindByUkey(type);
    film->FieldByID(ZFilm::FieldFilmTyp)->SetAsDataRecord(typeRow.get());
    EXPECT_EQ(film->FieldByID(ZFilm::FieldMaxPics)->AsInteger(), 24);
    EXPECT_EQ(film->GetFilmTypeName(), QStringLiteral("Kodachrome 64"));
    // A null record clears the reference. The type name must then be empty as well, not the name
    // of the type set before.
    film->FieldByID(ZFilm::FieldFilmTyp)->SetAsDataRecord(nullptr);
    EXPECT_EQ(film->FieldByID(ZFilm::FieldMaxPics)->AsInteger(), 999);
    EXPECT_EQ(film->GetFilmTypeName(), QString());
}

// ---- changes that reach the pictures ----

TEST_F(FilmFixture, ANewCameraIsWrittenToAllPicturesAtOnceBeforeTheFilmIsSaved)
{
    const QString film = Store.AddFilm(1);
    QStringList pictures;
    // Ten pictures, so that the change has to reach all of a film's rows and not just the first
    // one found.
    for (int position = 1; position <= 10; ++position)
        pictures.append(Store.AddPicture(film, position));
    const QString camera = Store.AddRow(tHardware, QStringLiteral("F3"));

    std::unique_ptr<ZFilm> edited = Store.Read<ZFilm>(film);
    std::unique_ptr<ZDataRecord> cameraRow = Store.Db->GetTable(tHardware)->FindByUkey(camera);
    // Assigning the field is itself what writes the camera to the pictures. A caller that then
    // drops the film object without saving it leaves film and pictures with different cameras.
    edited->FieldByID(ZFilm::FieldKamera)->SetAsDataRecord(cameraRow.get());
    for (const QString &picture : pictures)
        EXPECT_EQ(PictureText(picture, ZBild::FieldKamera), camera);
    // The film itself is not saved yet.
    EXPECT_EQ(Store.Read<ZFilm>(film)->FieldByID(ZFilm::FieldKamera)->AsString(), QStringLiteral("-"));

    // Clearing goes the same way as setting: null reaches all ten pictures as "-", the text an
    // empty reference reads as. A comparison with an empty string would fail here.
    edited->FieldByID(ZFilm::FieldKamera)->SetAsDataRecord(nullptr);
    for (const QString &picture : pictures)
        EXPECT_EQ(PictureText(picture, ZBild::FieldKamera), QStringLiteral("-"));
}

TEST_F(FilmFixture, AFilmsFirstCopyrightHolderReplacesThePicturesOwn)
{
    const QString anna = Store.AddRow(tPersonen, QStringLiteral("Anna"));
    const QString bernd = Store.AddRow(tPersonen, QStringLiteral("Bernd"));
    std::unique_ptr<ZDataRecord> berndRow = Store.Db->GetTable(tPersonen)->FindByUkey(bernd);
    // Gives a picture Anna as its own holder. LoadStorageText takes the reference as its key text,
    // where SetAsDataRecord takes the record itself.
    auto ownHolder = [&](ZBild &p) { p.FieldByID(ZBild::FieldCopyright)->LoadStorageText(anna); };

    const QString plain = Store.AddFilm(1);
    const QString picture = Store.AddPicture(plain, 1, ownHolder);
    std::unique_ptr<ZFilm> edited = Store.Read<ZFilm>(plain);
    // The picture's entry is cleared to "-", not overwritten with Bernd's key, so afterwards the
    // picture has no holder of its own.
    edited->FieldByID(ZFilm::FieldCopyright)->SetAsDataRecord(berndRow.get());
    EXPECT_EQ(PictureText(picture, ZBild::FieldCopyright), QStringLiteral("-"));

    // A film that has a holder already leaves the pictures' own holders alone.
    const QString held = Store.AddFilm(2, QString(), [&](ZFilm &f) { f.FieldByID(ZFilm::FieldCopyright)->LoadStorageText(anna); });
    const QString kept = Store.AddPicture(held, 1, ownHolder);
    std::unique_ptr<ZFilm> second = Store.Read<ZFilm>(held);
    // The picture keeps Anna although she was also the film's holder until now. An entry equal to
    // the film's old holder does not make the picture follow the change.
    second->FieldByID(ZFilm::FieldCopyright)->SetAsDataRecord(berndRow.get());
    EXPECT_EQ(PictureText(kept, ZBild::FieldCopyright), anna);
}

// The names are converted when the film's volume field is assigned, not when the film is saved.
// Leaving needs the old volume's path to put in front; joining needs the new volume's path to cut
// off.
TEST_F(FilmFixture, LeavingAVolumeMakesFileNamesAbsoluteJoiningOneMakesThemRelative)
{
    const QString path = Store.Path(QStringLiteral("vol/"));
    const QString volume = Store.AddVolume(QStringLiteral("Platte"), path, 0);
    const QString film = Store.AddFilm(1, volume);
    const QString onVolume = Store.AddPicture(film, 1, [](ZBild &p) { p.FieldByID(ZBild::FieldFileName)->SetAsString(QStringLiteral("2004/a.jpg")); });
    // Without a file name: the picture lives as its stored copy.
    const QString stored = Store.AddPicture(film, 3);

    std::unique_ptr<ZFilm> edited = Store.Read<ZFilm>(film);
    // A relative name means nothing without its volume, so the volume's path goes in front of
    // 2004/a.jpg. An empty name has to stay empty: with the path in front it would turn into a
    // bare folder that looks like a file name.
    edited->FieldByID(ZFilm::FieldVolume)->SetAsDataRecord(nullptr);
    EXPECT_EQ(PictureText(onVolume, ZBild::FieldFileName), path + QStringLiteral("2004/a.jpg"));
    EXPECT_EQ(PictureText(stored, ZBild::FieldFileName), QString());
    // Saved here so that the reads from the database and the picture added next meet a film that
    // has left its volume.
    edited->UpdateRecord();
    EXPECT_TRUE(Store.Read<ZBild>(stored)->GetFullFileName().isEmpty());

    // This name does not begin with the volume's path, so joining cannot make it relative. It is
    // added while the film has no volume.
    const QString elsewhere = Store.AddPicture(film, 2, [](ZBild &p) { p.FieldByID(ZBild::FieldFileName)->SetAsString(QStringLiteral("/elsewhere/b.jpg")); });
    std::unique_ptr<ZDataRecord> volumeRow = Store.Db->GetTable(21)->FindByUkey(volume);
    // Both objects must exist before the volume is assigned, since the warning comes up during
    // that assignment and prompter has to record it.
    ZShippedTexts texts;
    ZScriptedPrompter prompter;
    // Joining cuts the volume's path from the front of names that begin with it, so the name made
    // absolute above becomes 2004/a.jpg again.
    edited->FieldByID(ZFilm::FieldVolume)->SetAsDataRecord(volumeRow.get());
    EXPECT_EQ(PictureText(onVolume, ZBild::FieldFileName), QStringLiteral("2004/a.jpg"));
    // A name outside the volume is not cut to a fragment, and the user learns which stayed whole.
    EXPECT_EQ(PictureText(elsewhere, ZBild::FieldFileName), QStringLiteral("/elsewhere/b.jpg"));
    // An ASSERT, because the lines below read element 0. One warning covers the whole film; it
    // names the volume and the file left whole, but not the one that was converted.
    ASSERT_EQ(prompter.Messages().size(), 1);
    EXPECT_EQ(prompter.Messages().at(0).Kind, ZMessageKind::Warning);
    EXPECT_TRUE(prompter.Messages().at(0).Text.contains(QStringLiteral("Platte")));
    EXPECT_TRUE(prompter.Messages().at(0).Text.contains(QStringLiteral("/elsewhere/b.jpg")));
    EXPECT_FALSE(prompter.Messages().at(0).Text.contains(QStringLiteral("2004/a.jpg")));
}

// ---- pictures in and out ----

TEST_F(FilmFixture, AttachingAndDetachingCountAndCarryTheCamera)
{
    const QString camera = Store.AddRow(tHardware, QStringLiteral("F3"));
    const QString key = Store.AddFilm(1, QString(), [&](ZFilm &f) { f.FieldByID(ZFilm::FieldKamera)->LoadStorageText(camera); });
    std::unique_ptr<ZFilm> film = Store.Read<ZFilm>(key);
    std::unique_ptr<ZBild> picture = Store.Create<ZBild>();
    // Attaching changes both objects: the picture takes the film's key, the position and the
    // film's camera, and the film's count goes from 0 to 1. Modified() being true shows that the
    // picture still has changes to save.
    film->AttachPicture(*picture, 5);
    EXPECT_EQ(picture->FieldByID(ZBild::FieldFilm)->AsString(), key);
    EXPECT_EQ(picture->FieldByID(ZBild::FieldFilmPos)->AsInteger(), 5);
    EXPECT_EQ(picture->FieldByID(ZBild::FieldKamera)->AsString(), camera);
    EXPECT_EQ(film->FieldByID(ZFilm::FieldBilder)->AsInteger(), 1);
    EXPECT_TRUE(picture->Modified());

    // A picture that has a film stays where it is.
    std::unique_ptr<ZFilm> other = Store.Read<ZFilm>(Store.AddFilm(2));
    // The call is turned down without an exception, and the other film's count stays 0. To move a
    // picture, detach it from its film first.
    other->AttachPicture(*picture, 1);
    EXPECT_EQ(picture->FieldByID(ZBild::FieldFilm)->AsString(), key);
    EXPECT_EQ(other->FieldByID(ZFilm::FieldBilder)->AsInteger(), 0);

    // Takes back all that attaching set, including the camera, which had come from the film, and
    // brings the count from 1 to 0.
    film->DetachPicture(*picture);
    EXPECT_EQ(picture->FieldByID(ZBild::FieldFilm)->AsString(), QStringLiteral("-"));
    EXPECT_EQ(picture->FieldByID(ZBild::FieldFilmPos)->AsInteger(), 0);
    EXPECT_EQ(picture->FieldByID(ZBild::FieldKamera)->AsString(), QStringLiteral("-"));
    EXPECT_EQ(film->FieldByID(ZFilm::FieldBilder)->AsInteger(), 0);
}

// ---- store folders ----

TEST_F(FilmFixture, AFilmGetsItsStoreFoldersAFilmOnAVolumeNoPictureFolder)
{
    const QString stored = Store.AddFilm(1);
    // Store folders are named after the key in lower case. A path built from the key as it stands
    // can miss the folder on a case-sensitive file system.
    const QString lower = stored.toLower();
    EXPECT_TRUE(QFileInfo(Store.PicturesDir() + lower).isDir());
    EXPECT_TRUE(QFileInfo(Store.PreviewsDir() + lower).isDir());
    EXPECT_TRUE(QFileInfo(Store.ThumbnailsDir() + lower).isDir());
    // The getter's result ends in a slash, so a file name can be appended directly; the folder
    // paths checked above have none.
    EXPECT_EQ(Store.Read<ZFilm>(stored)->GetPictureFolder(), Store.PicturesDir() + lower + QLatin1Char('/'));

    // The originals of such a film lie on the volume, so only the folders for previews and
    // thumbnails are made in the store.
    const QString onVolume = Store.AddFilm(2, Store.AddVolume(QStringLiteral("Platte"), QStringLiteral("/data/"), 0));
    EXPECT_FALSE(QFileInfo(Store.PicturesDir() + onVolume.toLower()).exists());
    EXPECT_TRUE(QFileInfo(Store.PreviewsDir() + onVolume.toLower()).isDir());
    EXPECT_TRUE(QFileInfo(Store.ThumbnailsDir() + onVolume.toLower()).isDir());
}

TEST_F(FilmFixture, AFolderThatCannotBeMadeStopsTheInsertWithItsText)
{
    ZShippedTexts texts;
    // With the previews root gone, the film's folder below it cannot be made. The insert does not
    // create the missing root on its own, which is what makes it fail here.
    ASSERT_TRUE(QDir(Store.PreviewsDir()).removeRecursively());
    // EXPECT_THROW would not give access to the message, which has to name the folder, the film's
    // number and the kind of folder. ADD_FAILURE is reached only if AddFilm returns normally.
    try {
        Store.AddFilm(17);
        ADD_FAILURE() << "the film was inserted";
    } catch (const EFilmFolderError &error) {
        const QString message = QString::fromUtf8(error.what());
        EXPECT_TRUE(message.contains(Store.PreviewsDir())) << message.toStdString();
        EXPECT_TRUE(message.contains(QStringLiteral("17"))) << message.toStdString();
        EXPECT_TRUE(message.contains(QStringLiteral("Vorschauordner"))) << message.toStdString();
    }
}

TEST_F(FilmFixture, LoadingACatalogueMakesNoFolders)
{
    // The flag belongs to the database object and stays on until it is cleared. Without the
    // SetLoading(false) below, later inserts would go without folders too.
    Store.Db->SetLoading(true);
    const QString film = Store.AddFilm(1);
    Store.Db->SetLoading(false);
    EXPECT_FALSE(QFileInfo(Store.PreviewsDir() + film.toLower()).exists());
}

// ---- deleting ----

TEST_F(FilmFixture, ADeletedFilmsFoldersGoToTheTrashOnlyAfterTheCommit)
{
    const QString key = Store.AddFilm(1);
    const QString folder = Store.PreviewsDir() + key.toLower();
    // The leftover file makes the folder non-empty, so removing an empty directory would not be
    // enough: the folder has to move with its contents.
    QFile stray(folder + QStringLiteral("/left.prv.jpg"));
    ASSERT_TRUE(stray.open(QIODevice::WriteOnly));
    stray.close();
    // A gallery image row naming the film as its source. It has to go with the film, or it would
    // point to a key that no longer exists.
    const QString gallery = Store.AddRow(tGalleryimages, QStringLiteral("Quelle"),
                                         [&](ZDataRecord &r) { r.Fields().FieldByName(QStringLiteral("source"))->SetAsString(key); });

    // Rolled back: everything stays.
    Store.Db->BeginTransaction();
    // DeleteRecord only queues the folder move. A rollback restores rows but not moved files, so
    // the disk must stay untouched until the commit.
    Store.Read<ZFilm>(key)->DeleteRecord();
    EXPECT_TRUE(QFileInfo(folder).isDir());
    Store.Db->RollbackTransaction();
    // A queued move left over from the rolled-back delete could run after the next commit and take
    // the folders of a film that still exists. The count of 1 checked below also relies on an
    // empty queue.
    Store.Db->DropCommitActions();
    EXPECT_NE(Store.Read<ZFilm>(key), nullptr);
    EXPECT_TRUE(QFileInfo(folder).isDir());

    Store.Db->BeginTransaction();
    Store.Read<ZFilm>(key)->DeleteRecord();
    EXPECT_TRUE(QFileInfo(folder).isDir()) << "moved before the commit";
    // A single queued action deals with all three folders of the film.
    EXPECT_EQ(Store.Db->PendingCommitActions(), 1);
    // Commit first, then run the actions: the folders move only once the film's row can no longer
    // come back.
    Store.Db->CommitTransaction();
    Store.Db->RunCommitActions();
    EXPECT_EQ(Store.Read<ZFilm>(key), nullptr);
    EXPECT_EQ(Store.Db->GetTable(tGalleryimages)->FindByUkey(gallery), nullptr);
    for (const QString &root : {Store.PicturesDir(), Store.PreviewsDir(), Store.ThumbnailsDir()})
        EXPECT_FALSE(QFileInfo(root + key.toLower()).exists()) << root.toStdString();
    EXPECT_TRUE(QFileInfo(Store.TrashFiles() + QLatin1Char('/') + key.toLower()).isDir());
}

// Joined to a store root, such keys would lead to another folder than the film's own. The folder
// getters answer with an empty path, while deleting and updating throw, so both kinds of refusal
// are checked.
TEST_F(FilmFixture, AKeyThatIsNoRecordKeyNeverBecomesAStorePath)
{
    // Rows as a converted old file or a crafted server row can hold them: deleting the film used
    // to send the store root's parent to the trash.
    const QString cases[] = {QStringLiteral(".."), QStringLiteral("../../escape"), QStringLiteral("a/b")};
    int number = 40;
    for (const QString &bad : cases) {
        SCOPED_TRACE(bad.toStdString());
        const QString good = Store.AddFilm(++number);
        // The film is inserted under a proper key and then given the odd one by SQL, because the
        // record's own saving refuses such a key, as the UpdateRecord check below shows.
        Store.Db->ExecSql(QStringLiteral("update filme set ukey = ? where ukey = ?"), {}, {bad, good});
        std::unique_ptr<ZFilm> film = Store.Read<ZFilm>(bad);
        ASSERT_NE(film, nullptr);
        EXPECT_TRUE(film->GetPictureFolder().isEmpty());
        EXPECT_TRUE(film->GetPreviewFolder().isEmpty());
        EXPECT_TRUE(film->GetThumbnailFolder().isEmpty());

        Store.Db->BeginTransaction();
        // The refusal has to come before anything is queued. The pending count of 0 proves that no
        // folder move waits for a later commit.
        EXPECT_THROW(film->DeleteRecord(), EDatabaseError);
        EXPECT_THROW(film->UpdateRecord(), EDatabaseError);
        EXPECT_EQ(Store.Db->PendingCommitActions(), 0);
        Store.Db->RollbackTransaction();
        EXPECT_NE(Store.Read<ZFilm>(bad), nullptr) << "refused, not deleted";
        EXPECT_TRUE(QDir(Store.TrashFiles()).isEmpty());
        Store.Db->ExecSql(QStringLiteral("update filme set ukey = ? where ukey = ?"), {}, {good, bad});
    }

    // A picture whose key is no record key gets no store files written.
    const QString film = Store.AddFilm(60);
    std::unique_ptr<ZBild> picture = Store.NewPicture(film, 1);
    picture->FieldByID(FieldIdUkey)->SetAsString(QStringLiteral("../../escape"));
    EXPECT_TRUE(picture->GetPreviewFileName().isEmpty());
    EXPECT_TRUE(picture->GetThumbnailFileName().isEmpty());
    const QString source = Store.Path(QStringLiteral("source.jpg"));
    // A real 8 by 8 JPEG, so the import cannot fail merely because the source is missing or
    // unreadable; the exception is then due to the key.
    ASSERT_TRUE(QImage(8, 8, QImage::Format_RGB32).save(source, "JPG"));
    EXPECT_THROW(Store.Db->ImportPictureFile(*picture, source, 0), EDatabaseError);
    EXPECT_EQ(Store.Db->PendingCommitActions(), 0);
}

// A group's key can sit in two places outside its own row: in the films that belong to it and in
// setting 30003, which holds the default group. Deleting the group has to clear both.
TEST_F(FilmFixture, ADeletedFilmGroupReleasesItsFilmsAndTheDefaultGroup)
{
    const QString group = Store.AddRow(tFilmgroups, QStringLiteral("Reisen"));
    const QString film = Store.AddFilm(1, QString(), [&](ZFilm &f) { f.FieldByID(ZFilm::FieldFilmGroup)->LoadStorageText(group); });
    Store.Settings->SetString(30003, group);
    // Writes the setting to the customising table before the delete, so that the key stands in the
    // settings object and in the table and both have to be cleared.
    Store.Settings->WriteRows();
    std::unique_ptr<ZDataRecord> row = Store.Db->GetTable(tFilmgroups)->FindByUkey(group);
    row->DeleteRecord();
    EXPECT_EQ(Store.Read<ZFilm>(film)->FieldByID(ZFilm::FieldFilmGroup)->AsString(), QStringLiteral("-"));
    // The settings object and the table agree afterwards.
    EXPECT_EQ(Store.Settings->GetString(30003), QString());
    // Counts only rows that still hold this group's key; a row left behind with an empty value
    // would pass too.
    EXPECT_EQ(Store.Db->GetTable(tCustomising)->CountWhere(QStringLiteral("custkey = 30003 and custdata = ?"), {group}), 0);
    EXPECT_EQ(Store.Db->GetTable(tFilmgroups)->FindByUkey(group), nullptr);
}

TEST_F(FilmFixture, TextsCopiesAndKinds)
{
    std::unique_ptr<ZFilm> film = Store.Read<ZFilm>(Store.AddFilm(7, QString(), [](ZFilm &f) {
        f.FieldByID(FieldIdCaption)->SetAsString(QStringLiteral("Urlaub"));
        f.FieldByID(ZFilm::FieldBilder)->SetAsInteger(12);
    }));
    // The film number is padded with zeros to four digits, so 7 shows as (0007).
    EXPECT_EQ(film->GetDisplayText(), QStringLiteral("(0007) Urlaub"));
    EXPECT_EQ(film->GetNodeId(), niFilm);
    std::unique_ptr<ZFilm> copy = Store.Create<ZFilm>();
    // The copy takes the film's number but not its count: the 12 pictures belong to the source, so
    // the copy starts at 0.
    copy->CopyFrom(film.get());
    EXPECT_EQ(copy->FieldByID(ZFilm::FieldBilder)->AsInteger(), 0);
    EXPECT_EQ(copy->FieldByID(ZFilm::FieldNummer)->AsInteger(), 7);
    EXPECT_EQ(Store.Create<ZFilmGroup>()->GetTypeCode(), QStringLiteral("0023"));
    EXPECT_EQ(Store.Create<ZFilmGroup>()->GetNodeId(), niFilmGroup);
}

// Import needs a writable database and a film that can take pictures. The command to show the
// folder depends on the volume instead, so the full volume hides the one and shows the other;
// sorting is offered in all three rows.
TEST_F(FilmFixture, ThePopupOffersImportOnlyWhereItCanGo)
{
    // The rights come from the session, as in the program: without one there are none.
    ZSession session;
    const QString fullVolume = Store.AddVolume(QStringLiteral("Voll"), QStringLiteral("/full/"), 0, QString(), NewRecordKey(),
                                               false, [](ZVolume &v) { v.FieldByID(ZVolume::FieldMaxSize)->SetAsInteger(1); });
    // Size 5 against a maximum of 1 makes the volume full before film 3 is put on it.
    Store.AddFilm(90, fullVolume, [](ZFilm &f) { f.FieldByID(ZFilm::FieldSize)->SetAsInteger(5); });
    struct Case
    {
        const char *Name;
        QString Film;
        bool ReadOnly;
        bool Import;
        bool ShowDir;
    };
    // The three films are inserted while this array is built, which is before the loop makes the
    // database read-only for the second row.
    const Case cases[] = {
        {"film in the store", Store.AddFilm(1), false, true, false},
        {"read-only database", Store.AddFilm(2), true, false, false},
        {"film on a full volume", Store.AddFilm(3, fullVolume), false, false, true},
    };
    for (const Case &row : cases) {
        SCOPED_TRACE(row.Name);
        Store.Db->SetReadOnly(row.ReadOnly);
        ZRecordedMenu menu;
        Store.Read<ZFilm>(row.Film)->PrepareExplorerMenu(menu);
        EXPECT_EQ(menu.Visible.value(QStringLiteral("Pop_Importieren")), row.Import);
        EXPECT_EQ(menu.Visible.value(QStringLiteral("Pop_VolumeShowDir")), row.ShowDir);
        EXPECT_TRUE(menu.Visible.value(QStringLiteral("Pop_Sortieren")));
    }
    // The volume's menu must be judged on a writable database whatever the last row was; otherwise
    // import could be hidden for being read-only rather than for the full volume.
    Store.Db->SetReadOnly(false);
    ZRecordedMenu volumeMenu;
    Store.Read<ZVolume>(fullVolume)->PrepareExplorerMenu(volumeMenu);
    EXPECT_FALSE(volumeMenu.Visible.value(QStringLiteral("Pop_Importieren")));
    EXPECT_TRUE(volumeMenu.Visible.value(QStringLiteral("Pop_VolumeShowDir")));
}

// The popup's new-object command is one component for every node; its caption says what a
// film group's or storage location's node makes.
TEST_F(FilmFixture, TheNewObjectCommandIsNamedAfterWhatItMakes)
{
    ZShippedTexts texts;
    // The create right comes from the session, as in the program: without one there is none.
    ZSession session;
    struct Case
    {
        const char *Name;
        // The base class pointer lets one loop handle both record types. As a unique_ptr it also
        // makes the row uncopyable, so the loop has to take its rows by reference.
        std::unique_ptr<ZEntry> Entity;
        // Number of the language text expected as the caption.
        int Text;
    };
    Case cases[] = {
        {"film group", Store.Create<ZFilmGroup>(), 30},
        {"storage location", Store.Create<ZLagerOrt>(), 37},
    };
    for (Case &row : cases) {
        SCOPED_TRACE(row.Name);
        ZRecordedMenu menu;
        row.Entity->PrepareExplorerMenu(menu);
        EXPECT_TRUE(menu.Visible.value(QStringLiteral("Pop_NeuesObjectAnlegen")));
        // Checked first, because an empty text would match an empty caption and the comparison
        // below would prove nothing.
        EXPECT_FALSE(GetLangText(row.Text).isEmpty());
        EXPECT_EQ(menu.Captions.value(QStringLiteral("Pop_NeuesObjectAnlegen")), GetLangText(row.Text));
    }
}

} // namespace
