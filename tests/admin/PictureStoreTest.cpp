// The picture store on a real catalogue: importing generated JPEG, PNG and TIFF files as copies
// and by reference, the files waiting for the commit, broken files, fitting into boxes, the
// loaders' clipping, turning and corrections pixel by pixel, placeholders, the medium request
// while loading, the original's bytes, and the store's roots and names.
#include <gtest/gtest.h>

#include "StoreTestSupport.h"

#include "PrgConfig.h"
#include "Tools.h"
#include "imaging/Codecs.h"
#include "imaging/ImageError.h"

#include <QBuffer>
#include <QDate>

namespace {

// Every test here works on a catalogue in a test folder and checks both sides of the store: the
// files on disk and the fields of the row. LoadPictureFile reads a generated picture, fills the
// record's fields and hands over the stored copy, preview and thumbnail. Inside a transaction
// these writes wait until the commit is through and can still be dropped; outside one they happen
// at once. The loaders then read the files back, clip, turn and correct them, or draw a
// placeholder. Mode 0 makes a copy in the store, mode 1 leaves the file where it is and records
// its path.
class StoreFixture : public ZFilmStoreTest
{
protected:
    // Gives bare names without the path. A folder that does not exist gives an empty list too, so
    // a check for "no files" also holds where the film's folder was not made.
    QStringList FilesIn(const QString &folder) const { return QDir(folder).entryList(QDir::Files); }

    // A picture record of the film read back from the database.
    std::unique_ptr<ZBild> Reread(const QString &key) { return Store.Read<ZBild>(key); }

    // Imports as one transaction does and runs what waits for its commit.
    std::unique_ptr<ZBild> ImportCommitted(const QString &file, int mode, const QString &film = QString())
    {
        // An empty film key stands for the fixture's own film.
        std::unique_ptr<ZBild> picture = Store.NewPicture(film.isEmpty() ? Film : film, 1);
        Store.Db->BeginTransaction();
        // The load comes before the insert because it sets size, checksum and dimensions in the
        // record, and the insert is what carries them into the database.
        picture->LoadPictureFile(file, mode);
        picture->InsertRecord();
        Store.Db->CommitTransaction();
        // The queued files are asked for only after the row is committed, so a failed commit would
        // leave no files without a row.
        Store.Db->RunCommitActions();
        return picture;
    }
};

// ---- import ----

struct ZFormatCase
{
    const char *Name;
    const char *File;
    // A std::function lets the lambdas that fix a Qt format name and the plain function
    // WriteTiffPicture stand in the same column.
    std::function<bool(const QString &, int, int)> Write;
};

// The extensions differ, so the three source files lie side by side in one folder without
// overwriting each other.
const ZFormatCase kFormats[] = {
    {"JPEG", "in/pic.jpg", [](const QString &p, int w, int h) { return WriteQtPicture(p, w, h, "JPG"); }},
    {"PNG", "in/pic.png", [](const QString &p, int w, int h) { return WriteQtPicture(p, w, h, "PNG"); }},
    {"TIFF", "in/pic.tif", WriteTiffPicture},
};

// Follows one import through its whole course: three writes queued, nothing on disk before the
// commit, then one file per root and a complete row.
TEST_F(StoreFixture, ACopyWritesExactlyTheThreeStoreFilesInTheirBoxesAfterTheCommit)
{
    for (const ZFormatCase &row : kFormats) {
        SCOPED_TRACE(row.Name);
        const QString file = Store.Path(QString::fromLatin1(row.File));
        ASSERT_TRUE(row.Write(file, 800, 600));
        std::unique_ptr<ZBild> picture = Store.NewPicture(Film, 1);
        // File names in the store use the key in lower case, while the database is asked with the
        // key as Ukey() returns it.
        const QString key = picture->Ukey().toLower();

        Store.Db->BeginTransaction();
        picture->LoadPictureFile(file, 0);
        picture->InsertRecord();
        // One action each for the stored copy, the preview and the thumbnail.
        EXPECT_EQ(Store.Db->PendingCommitActions(), 3);
        EXPECT_TRUE(FilesIn(FilmFolder(Store.PicturesDir())).filter(key).isEmpty()) << "written before the commit";
        Store.Db->CommitTransaction();
        Store.Db->RunCommitActions();

        // The formats share one film folder, so from the second round on it also holds earlier
        // pictures' files. Filtering by key leaves this picture's, and comparing the whole list
        // catches a surplus file as well as a missing one.
        EXPECT_EQ(FilesIn(FilmFolder(Store.PicturesDir())).filter(key), QStringList{key + QStringLiteral(".pix.jpg")});
        EXPECT_EQ(FilesIn(FilmFolder(Store.PreviewsDir())).filter(key), QStringList{key + QStringLiteral(".prv.jpg")});
        EXPECT_EQ(FilesIn(FilmFolder(Store.ThumbnailsDir())).filter(key), QStringList{key + QStringLiteral(".thb.jpg")});
        EXPECT_EQ(ReadPicture(FilmFolder(Store.PicturesDir()) + key + QStringLiteral(".pix.jpg")).size(), QSize(800, 600));
        // 800 x 600 has the aspect of 4000 x 3000: 266 x 200 in the preview box 300 x 200.
        EXPECT_EQ(ReadPicture(FilmFolder(Store.PreviewsDir()) + key + QStringLiteral(".prv.jpg")).size(), QSize(266, 200));
        // In the 100 x 100 thumbnail box the width is the limit: 600 * 100 / 800 = 75.
        EXPECT_EQ(ReadPicture(FilmFolder(Store.ThumbnailsDir()) + key + QStringLiteral(".thb.jpg")).size(), QSize(100, 75));

        // Reading the row back proves that the values reached the database and not just the object
        // in memory.
        const std::unique_ptr<ZBild> stored = Reread(picture->Ukey());
        QString crc, reason;
        // The checksum and, below, the size are those of the source file. The stored copy has its
        // own name and format and is not what these fields describe.
        ASSERT_TRUE(FileCrc32(64, file, crc, reason));
        EXPECT_EQ(stored->FieldByID(ZBild::FieldSize)->AsInt64(), QFileInfo(file).size());
        EXPECT_EQ(stored->FieldByID(ZBild::FieldCrc32)->AsString(), crc);
        EXPECT_EQ(stored->FieldByID(ZBild::FieldOrgNam)->AsString(), QFileInfo(file).fileName());
        EXPECT_EQ(stored->FieldByID(ZBild::FieldImported)->AsDate(), QDate::currentDate());
        // A null file name marks a picture held as a stored copy. GetPixFileName depends on it and
        // returns an empty name as soon as a path is set.
        EXPECT_TRUE(stored->FieldByID(ZBild::FieldFileName)->IsNull());
        EXPECT_EQ(stored->FieldByID(ZBild::FieldWidth)->AsInteger(), 800);
        EXPECT_EQ(stored->FieldByID(ZBild::FieldHeight)->AsInteger(), 600);
        EXPECT_EQ(stored->GetPixFileName(), FilmFolder(Store.PicturesDir()) + key + QStringLiteral(".pix.jpg"));
    }
}

// Flag 17 governs the checksum. Switched off, the import goes through as usual but leaves the
// field null, which is not the same as an empty text.
TEST_F(StoreFixture, WithoutTheCrcFlagTheCrcStaysEmpty)
{
    Store.Settings->SetBool1Flag(17, false);
    const QString file = Store.Path(QStringLiteral("in/a.png"));
    ASSERT_TRUE(WriteQtPicture(file, 40, 30, "PNG"));
    EXPECT_TRUE(Reread(ImportCommitted(file, 0)->Ukey())->FieldByID(ZBild::FieldCrc32)->IsNull());
}

// The load has already queued its writes when the insert is undone, so the rollback of the rows
// and the dropping of the queue must both happen.
TEST_F(StoreFixture, ARolledBackInsertLeavesNoFiles)
{
    const QString file = Store.Path(QStringLiteral("in/a.png"));
    ASSERT_TRUE(WriteQtPicture(file, 120, 90, "PNG"));
    std::unique_ptr<ZBild> picture = Store.NewPicture(Film, 1);
    Store.Db->BeginTransaction();
    picture->LoadPictureFile(file, 0);
    picture->InsertRecord();
    Store.Db->RollbackTransaction();
    // Dropping the actions is a step of its own after the rollback. Left in the queue, they would
    // be run by the next RunCommitActions and leave files that no row refers to.
    Store.Db->DropCommitActions();
    // The next committed change must not write them either.
    Store.Db->BeginTransaction();
    Store.Db->CommitTransaction();
    Store.Db->RunCommitActions();
    // Read returns a null pointer for a key without a row.
    EXPECT_EQ(Reread(picture->Ukey()), nullptr);
    for (const QString &root : {Store.PicturesDir(), Store.PreviewsDir(), Store.ThumbnailsDir()})
        EXPECT_TRUE(FilesIn(FilmFolder(root)).isEmpty()) << root.toStdString();
}

// With no transaction open there is no commit to wait for, so LoadPictureFile writes the files
// before it returns, even though the record has not been inserted. Several tests below rely on
// this to look at files right after the load.
TEST_F(StoreFixture, OutsideATransactionTheFilesAreWrittenAtOnce)
{
    const QString file = Store.Path(QStringLiteral("in/a.png"));
    ASSERT_TRUE(WriteQtPicture(file, 120, 90, "PNG"));
    std::unique_ptr<ZBild> picture = Store.NewPicture(Film, 1);
    picture->LoadPictureFile(file, 0);
    EXPECT_EQ(Store.Db->PendingCommitActions(), 0);
    EXPECT_EQ(FilesIn(FilmFolder(Store.PreviewsDir())).size(), 1);
}

// ---- writing behind a run of imports ----

TEST_F(StoreFixture, BehindARunOfImportsTheFilesFollowTheirCommitAndLoadersWaitForThem)
{
    QStringList keys;
    {
        // The inner block limits the object's life. The files are counted after it has ended, when
        // the writes must be complete.
        const ZStoreWriteBehind writeBehind(*Store.Db);
        for (int i = 1; i <= 3; ++i) {
            const QString file = Store.Path(QStringLiteral("in/run%1.png").arg(i));
            ASSERT_TRUE(WriteQtPicture(file, 120, 90, "PNG"));
            std::unique_ptr<ZBild> picture = Store.NewPicture(Film, i);
            Store.Db->BeginTransaction();
            picture->LoadPictureFile(file, 0);
            picture->InsertRecord();
            Store.Db->CommitTransaction();
            // No RunCommitActions is called in this test: the commit itself passes the files on,
            // and they are still outstanding when it returns.
            EXPECT_TRUE(Store.Db->StoreWritesPending()) << "written by the commit itself";
            keys << picture->Ukey();
        }
        // A second picture's rows were rolled back: its files are dropped, the first's written.
        std::unique_ptr<ZBild> dropped = Store.NewPicture(Film, 4);
        // Unlike the rollback test above, no DropCommitActions follows here. The rollback alone
        // must keep this picture's files out of the store, although earlier pictures' writes may
        // still be under way.
        Store.Db->BeginTransaction();
        // The source is the same as the first picture's, but the store names files by record key,
        // so a leaked file would show as a fourth one.
        dropped->LoadPictureFile(Store.Path(QStringLiteral("in/run1.png")), 0);
        dropped->InsertRecord();
        Store.Db->RollbackTransaction();

        const std::unique_ptr<ZBild> last = Reread(keys.last());
        // The last picture's thumbnail belongs to the latest commit. Loading it without waiting
        // could find no file and throw, as a missing thumbnail does.
        const ZBitmap &thumbnail = Store.Db->LoadThumbnail(*last);
        EXPECT_FALSE(Store.Db->StoreWritesPending());
        // 120 x 90 in the 100 x 100 box: 90 * 100 / 120 = 75.
        EXPECT_EQ(QSize(thumbnail.Width(), thumbnail.Height()), QSize(100, 75));
    }
    // Three pictures' files and none of the rolled-back one.
    for (const QString &root : {Store.PicturesDir(), Store.PreviewsDir(), Store.ThumbnailsDir()}) {
        const QStringList files = FilesIn(FilmFolder(root));
        // A count of 4 would mean that the rolled-back picture had left a file. The loop below
        // then makes sure that the three belong to three different keys.
        EXPECT_EQ(files.size(), 3) << root.toStdString();
        for (const QString &key : keys)
            EXPECT_EQ(files.filter(key.toLower()).size(), 1) << root.toStdString();
    }
}

// A write that fails behind the run cannot be reported by the commit that started it. The message
// comes when the run waits for its files, once, and the failure of one file does not hold back the
// others.
TEST_F(StoreFixture, BehindARunACopyThatCannotBeWrittenIsReportedOnceWhenTheRunWaitsForIt)
{
    // A file where the film's folder of stored copies belongs.
    const QString folder = FilmFolder(Store.PicturesDir());
    QDir(folder).removeRecursively();
    // chopped(1) takes off the closing slash, so the plain file gets exactly the folder's name.
    // Neither the folder nor a file inside it can then be made.
    QFile blocker(folder.chopped(1));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QString file = Store.Path(QStringLiteral("in/a.png"));
    ASSERT_TRUE(WriteQtPicture(file, 120, 90, "PNG"));

    // The prompter collects the messages shown. It must be declared outside the inner block,
    // because the error arrives while that block is being left.
    ZScriptedPrompter prompter;
    std::unique_ptr<ZBild> picture = Store.NewPicture(Film, 1);
    {
        const ZStoreWriteBehind writeBehind(*Store.Db);
        Store.Db->BeginTransaction();
        picture->LoadPictureFile(file, 0);
        picture->InsertRecord();
        Store.Db->CommitTransaction();
        // The commit has returned, yet nothing has been reported.
        EXPECT_TRUE(prompter.Messages().empty());
    }
    // ASSERT rather than EXPECT, since the next lines read element 0 and there must be one.
    ASSERT_EQ(prompter.Messages().size(), 1);
    EXPECT_EQ(prompter.Messages()[0].Kind, ZMessageKind::Error);
    EXPECT_TRUE(prompter.Messages()[0].Text.contains(folder)) << prompter.Messages()[0].Text.toStdString();
    // The preview and thumbnail of the same commit are still written.
    EXPECT_EQ(FilesIn(FilmFolder(Store.PreviewsDir())).size(), 1);
    EXPECT_EQ(FilesIn(FilmFolder(Store.ThumbnailsDir())).size(), 1);
}

TEST_F(StoreFixture, BehindARunACommitOfManyFilesWritesEveryOneIntoFoldersMadeSideBySide)
{
    // One transaction for several pictures, as a pass of the import engine: more files than are
    // written at a time, into film folders that the writers must make while they race.
    for (const QString &root : {Store.PicturesDir(), Store.PreviewsDir(), Store.ThumbnailsDir()})
        QDir(FilmFolder(root)).removeRecursively();
    // A writer that failed because another one had just made the same folder would show up here as
    // an error message.
    ZScriptedPrompter prompter;
    QStringList keys;
    {
        const ZStoreWriteBehind writeBehind(*Store.Db);
        Store.Db->BeginTransaction();
        for (int i = 1; i <= 5; ++i) {
            const QString file = Store.Path(QStringLiteral("in/pass%1.png").arg(i));
            // The widths run from 121 to 125, so each stored copy can be told apart by its size
            // alone. The last loop uses this to find contents that ended up under another
            // picture's name.
            ASSERT_TRUE(WriteQtPicture(file, 120 + i, 90, "PNG"));
            std::unique_ptr<ZBild> picture = Store.NewPicture(Film, i);
            picture->LoadPictureFile(file, 0);
            picture->InsertRecord();
            keys << picture->Ukey().toLower();
        }
        // Hands over 5 * 3 = 15 files in one go. The end of the block then waits for them.
        Store.Db->CommitTransaction();
    }
    EXPECT_TRUE(prompter.Messages().empty());
    for (const QString &root : {Store.PicturesDir(), Store.PreviewsDir(), Store.ThumbnailsDir()}) {
        const QStringList files = FilesIn(FilmFolder(root));
        EXPECT_EQ(files.size(), 5) << root.toStdString();
        for (const QString &key : keys)
            EXPECT_EQ(files.filter(key).size(), 1) << root.toStdString();
    }
    // i counts from 1 as in the import loop, the list from 0, hence keys[i - 1].
    for (int i = 1; i <= 5; ++i)
        EXPECT_EQ(ReadPicture(FilmFolder(Store.PicturesDir()) + keys[i - 1] + QStringLiteral(".pix.jpg")).size(),
                  QSize(120 + i, 90));
}

// An action that is not a plain store write may depend on the files, so it must not overtake them.
// A commit holding such an action therefore does its work in queue order before it returns, even
// during a run of imports.
TEST_F(StoreFixture, BehindARunACommitWithOtherFileActionsRunsThemInOrderAtOnce)
{
    const QString file = Store.Path(QStringLiteral("in/a.png"));
    ASSERT_TRUE(WriteQtPicture(file, 120, 90, "PNG"));
    const ZStoreWriteBehind writeBehind(*Store.Db);
    std::unique_ptr<ZBild> picture = Store.NewPicture(Film, 1);
    const QString copy = FilmFolder(Store.PicturesDir()) + picture->Ukey().toLower() + QStringLiteral(".pix.jpg");
    // The action sets this through a reference. Starting from false, it also shows up an action
    // that was not run.
    bool copyWasThere = false;
    Store.Db->BeginTransaction();
    picture->LoadPictureFile(file, 0);
    picture->InsertRecord();
    // As a later file action of the same change (a move or a delete) would see it.
    Store.Db->RunAfterCommit([&] { copyWasThere = QFileInfo::exists(copy); });
    Store.Db->CommitTransaction();
    // Nothing is left for later: the copy, preview, thumbnail and the extra action were done
    // inside the commit.
    EXPECT_FALSE(Store.Db->StoreWritesPending());
    EXPECT_TRUE(copyWasThere);
}

// Mode 1 makes no stored copy, but the preview and thumbnail are written as for a copy.
TEST_F(StoreFixture, ByReferenceTheFileStaysAndItsPathIsKeptRelativeToTheVolume)
{
    // The volume's path ends in a slash. Cutting it from ".../vol/2004/a.png" leaves "2004/a.png"
    // with no slash in front.
    const QString volumePath = Store.Path(QStringLiteral("vol/"));
    const QString film = Store.AddFilm(2, Store.AddVolume(QStringLiteral("Platte"), volumePath, 0));
    ASSERT_TRUE(QDir().mkpath(volumePath + QStringLiteral("2004")));
    const QString file = volumePath + QStringLiteral("2004/a.png");
    ASSERT_TRUE(WriteQtPicture(file, 320, 240, "PNG"));

    const std::unique_ptr<ZBild> picture = Reread(ImportCommitted(file, 1, film)->Ukey());
    EXPECT_EQ(picture->FieldByID(ZBild::FieldFileName)->AsString(), QStringLiteral("2004/a.png"));
    // The way back: the volume's path and the kept relative path together must give the original
    // file again.
    EXPECT_EQ(picture->GetFullFileName(), file);
    EXPECT_EQ(picture->GetPixFileName(), QString());
    EXPECT_TRUE(QFileInfo::exists(file));
    const QString key = picture->Ukey().toLower();
    // This film is not the fixture's own, so its folders are put together here from the root and
    // the film's key in lower case.
    EXPECT_TRUE(FilesIn(Store.PicturesDir() + film.toLower()).isEmpty());
    EXPECT_TRUE(QFileInfo::exists(Store.PreviewsDir() + film.toLower() + QLatin1Char('/') + key + QStringLiteral(".prv.jpg")));
    EXPECT_TRUE(QFileInfo::exists(Store.ThumbnailsDir() + film.toLower() + QLatin1Char('/') + key + QStringLiteral(".thb.jpg")));
}

// The doubled slash at the start must survive when the file's path is compared with the volume's.
// If one side were reduced to a single slash, the prefix would not match and the whole path would
// be kept.
TEST_F(StoreFixture, ByReferenceANetworkVolumePathIsCutToo)
{
    // "//" starts a network path; here it names the same folder as "/".
    const QString volumePath = QLatin1Char('/') + Store.Path(QStringLiteral("net/"));
    ASSERT_TRUE(volumePath.startsWith(QLatin1String("//")));
    const QString film = Store.AddFilm(2, Store.AddVolume(QStringLiteral("Server"), volumePath, 0));
    ASSERT_TRUE(QDir().mkpath(Store.Path(QStringLiteral("net"))));
    ASSERT_TRUE(WriteQtPicture(Store.Path(QStringLiteral("net/b.png")), 40, 30, "PNG"));
    const std::unique_ptr<ZBild> picture = ImportCommitted(volumePath + QStringLiteral("b.png"), 1, film);
    EXPECT_EQ(picture->FieldByID(ZBild::FieldFileName)->AsString(), QStringLiteral("b.png"));
}

// There is no common prefix to cut in either case: the first film has a volume in another folder,
// and the fixture's film is used as it is.
TEST_F(StoreFixture, ByReferenceAFileOutsideTheVolumeOrWithoutOneKeepsItsWholePath)
{
    const QString film = Store.AddFilm(2, Store.AddVolume(QStringLiteral("Platte"), Store.Path(QStringLiteral("vol/")), 0));
    const QString outside = Store.Path(QStringLiteral("in/c.png"));
    ASSERT_TRUE(WriteQtPicture(outside, 40, 30, "PNG"));
    EXPECT_EQ(ImportCommitted(outside, 1, film)->FieldByID(ZBild::FieldFileName)->AsString(), outside);
    EXPECT_EQ(ImportCommitted(outside, 1)->FieldByID(ZBild::FieldFileName)->AsString(), outside);
}

// Rotation is stored in the record and applied when a picture is shown, so the stored copy keeps
// the original's position. Turning it as well would turn it twice on loading. Previews and
// thumbnails are made ready for display and are turned.
TEST_F(StoreFixture, ShrunkCopiesAreNotTurnedTheirPreviewsAre)
{
    // With flag 1 on, 10005 and 10006 give the box for stored copies; here it is 1000 x 1000.
    Store.Settings->SetBool1Flag(1, true);
    Store.Settings->SetInteger(10005, 1000);
    Store.Settings->SetInteger(10006, 1000);
    const QString file = Store.Path(QStringLiteral("in/wide.png"));
    ASSERT_TRUE(WriteQtPicture(file, 2000, 1000, "PNG"));
    std::unique_ptr<ZBild> picture = Store.NewPicture(Film, 1);
    // Set before the load, because the load makes the preview and thumbnail from it.
    picture->FieldByID(ZBild::FieldRotation)->SetAsInteger(1);
    picture->LoadPictureFile(file, 0);
    const QString key = picture->Ukey().toLower();
    EXPECT_EQ(ReadPicture(FilmFolder(Store.PicturesDir()) + key + QStringLiteral(".pix.jpg")).size(), QSize(1000, 500));
    // The quarter turn makes the shape 1 wide to 2 high. In the 300 x 200 box the height is the
    // limit, giving 100 x 200; in the thumbnail box it gives 50 x 100.
    EXPECT_EQ(ReadPicture(FilmFolder(Store.PreviewsDir()) + key + QStringLiteral(".prv.jpg")).size(), QSize(100, 200));
    EXPECT_EQ(ReadPicture(FilmFolder(Store.ThumbnailsDir()) + key + QStringLiteral(".thb.jpg")).size(), QSize(50, 100));
    // The file's own size is recorded, not the copy's.
    EXPECT_EQ(picture->FieldByID(ZBild::FieldWidth)->AsInteger(), 2000);
}

// A file that cannot be imported. Bytes makes its contents, and an empty result means that no file
// is written at all.
struct ZBrokenCase
{
    const char *Name;
    const char *File;
    std::function<QByteArray()> Bytes;
};

// A real picture to cut up. The cases call it twice, once for the bytes and once for their number,
// and take the first half.
QByteArray ValidJpeg()
{
    return EncodeJpeg(TestBitmap(64, 48), 90);
}

// The import tells the user about the failure itself and then throws EPictureSkipped, so a caller
// can go on with the next file without showing a second message.
TEST_F(StoreFixture, ABrokenFileShowsItsMessageAndIsSkippedWithoutFiles)
{
    const ZBrokenCase cases[] = {
        {"random bytes", "in/noise.jpg", [] { return QByteArray(4000, '\x5a'); }},
        {"cut JPEG", "in/cut.jpg", [] { return ValidJpeg().left(ValidJpeg().size() / 2); }},
        {"cut JPEG with its end marker", "in/cut-closed.jpg",
         [] { return ValidJpeg().left(ValidJpeg().size() / 2) + QByteArray("\xff\xd9", 2); }},
        {"PNG with an absurd size", "in/huge.png",
         [] {
             // A good 8 x 8 PNG is saved to memory and then altered. The width starts at byte 16,
             // after 8 bytes of signature, 4 of chunk length and 4 of chunk type; width and height
             // take 4 bytes each, so 8 bytes are replaced.
             QByteArray png;
             QBuffer buffer(&png);
             buffer.open(QIODevice::WriteOnly);
             TestBitmap(8, 8).ToQImage().save(&buffer, "PNG");
             // Width and height of the IHDR chunk both become 0x7fff0000.
             png.replace(16, 8, QByteArray::fromHex("7fff00007fff0000"));
             return png;
         }},
        {"missing file", "in/none.jpg", [] { return QByteArray(); }},
    };
    for (const ZBrokenCase &row : cases) {
        SCOPED_TRACE(row.Name);
        const QString file = Store.Path(QString::fromLatin1(row.File));
        const QByteArray bytes = row.Bytes();
        if (!bytes.isEmpty()) {
            QFile out(file);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
            out.write(bytes);
        }
        // A new prompter for each case, so that the count of 1 below refers to this file alone.
        ZScriptedPrompter prompter;
        std::unique_ptr<ZBild> picture = Store.NewPicture(Film, 1);
        EXPECT_THROW(picture->LoadPictureFile(file, 0), EPictureSkipped);
        ASSERT_EQ(prompter.Messages().size(), 1);
        EXPECT_EQ(prompter.Messages()[0].Kind, ZMessageKind::Error);
        EXPECT_TRUE(prompter.Messages()[0].Text.contains(file)) << prompter.Messages()[0].Text.toStdString();
        // The failed load has not left dimensions behind in the record.
        EXPECT_EQ(picture->FieldByID(ZBild::FieldWidth)->AsInteger(), 0);
        EXPECT_EQ(Store.Db->PendingCommitActions(), 0);
    }
    // There was no transaction, so a write would have reached the disk at once. Empty folders mean
    // that no case got as far as writing a part of its files.
    for (const QString &root : {Store.PicturesDir(), Store.PreviewsDir(), Store.ThumbnailsDir()})
        EXPECT_TRUE(FilesIn(FilmFolder(root)).isEmpty());
}

// ---- fitting ----

struct ZFitCase
{
    const char *Name;
    int Width, Height, Rotation;
    ZRect Clipping; // all 0: none
    bool Apply;
    bool NoClippingsFlag;
    // Width first here, while FitBitmap takes the height first.
    int BoxWidth, BoxHeight;
    QSize Expected;
};

// The order is clip, turn, shrink, and the box applies to the turned shape. 4000 x 3000 in 300 x
// 200 is limited by the height: 4000 * 200 / 3000 = 266.67, cut to 266. The clipping 11 to 210 by
// 21 to 120 includes both ends, so it is 200 x 100 and needs no shrinking. The strip would be 2 *
// 300 / 3000 = 0.2 high and is raised to 1.
TEST_F(StoreFixture, FittingClipsTurnsAndShrinksIntoTheBoxByTruncation)
{
    const ZFitCase cases[] = {
        {"4000 x 3000 into 300 x 200", 4000, 3000, 0, {}, true, false, 300, 200, {266, 200}},
        {"3000 x 4000 turned right into 100 x 100", 3000, 4000, 1, {}, true, false, 100, 100, {100, 75}},
        {"half a turn keeps the shape", 400, 300, 2, {}, true, false, 1000, 1000, {400, 300}},
        {"smaller than the box stays", 50, 40, 0, {}, true, false, 300, 200, {50, 40}},
        {"clipped first", 400, 300, 0, {11, 21, 210, 120}, true, false, 300, 200, {200, 100}},
        {"no clippings shown", 400, 300, 0, {11, 21, 210, 120}, true, true, 300, 200, {266, 200}},
        {"clipping not asked for", 400, 300, 0, {11, 21, 210, 120}, false, false, 300, 200, {266, 200}},
        {"a strip keeps a pixel", 3000, 2, 0, {}, true, false, 300, 200, {300, 1}},
    };
    for (const ZFitCase &row : cases) {
        SCOPED_TRACE(row.Name);
        // Set for each row, as the settings outlive the round and a flag left on would switch off
        // the next row's clipping.
        Store.Settings->SetBool1Flag(12, row.NoClippingsFlag);
        std::unique_ptr<ZBild> picture = Store.NewPicture(Film, 1);
        picture->FieldByID(ZBild::FieldWidth)->SetAsInteger(row.Width);
        picture->FieldByID(ZBild::FieldHeight)->SetAsInteger(row.Height);
        picture->FieldByID(ZBild::FieldRotation)->SetAsInteger(row.Rotation);
        // The right edge tells whether there is a clipping, since a real one counts from 1.
        // Without one the field stays as NewPicture left it.
        if (row.Clipping.Right > 0)
            picture->FieldByID(ZBild::FieldClipping)->SetAsRect(row.Clipping);
        ZBitmap target;
        // The height comes before the width. Exchanged, the first row would be fitted into 200 x
        // 300 and give 200 x 150.
        Store.Db->FitBitmap(*picture, ZBitmap(row.Width, row.Height), row.Apply, target, 0, row.BoxHeight, row.BoxWidth);
        EXPECT_EQ(QSize(target.Width(), target.Height()), row.Expected);
    }
}

// ShrinkBitmap changes the bitmap in place and knows no record, so clipping and rotation play no
// part. It takes the width before the height, the other way round from FitBitmap, and does not
// enlarge a bitmap smaller than the box.
TEST_F(StoreFixture, ShrinkingKeepsTheAspectWithoutClippingOrTurning)
{
    ZBitmap bitmap(4000, 3000);
    ZDataBase::ShrinkBitmap(bitmap, 300, 200, 0);
    EXPECT_EQ(QSize(bitmap.Width(), bitmap.Height()), QSize(266, 200));
    ZBitmap small(20, 10);
    ZDataBase::ShrinkBitmap(small, 300, 200, 2);
    EXPECT_EQ(QSize(small.Width(), small.Height()), QSize(20, 10));
}

// ---- clipping and turning, pixel by pixel ----

// The 4 x 3 test picture clipped to columns 2 to 4 and rows 1 to 2 (1-based): a 3 x 2 region
// starting at pixel (1, 0).
QRgb Region(int x, int y)
{
    // Column 2 counted from 1 is x = 1, hence the offset. The region begins in the first row, so y
    // needs none. Region(2, 1) is the test picture's pixel (3, 1), its last column.
    return TestColour(1 + x, y);
}

// Size is the size after turning. Expected answers for a pixel of the turned result which colour
// of the clipped region belongs there.
struct ZTurnCase
{
    const char *Name;
    int Rotation;
    QSize Size;
    std::function<QRgb(int, int)> Expected;
};

// The top left pixel shows the direction: turned right it is Region(0, 1), the region's bottom
// left; after half a turn Region(2, 1), the bottom right; turned left Region(2, 0), the top right.
const ZTurnCase kTurns[] = {
    {"none", 0, {3, 2}, [](int x, int y) { return Region(x, y); }},
    // A quarter turn clockwise: the left column becomes the top row, read from the bottom up.
    {"right", 1, {2, 3}, [](int x, int y) { return Region(y, 1 - x); }},
    {"half", 2, {3, 2}, [](int x, int y) { return Region(2 - x, 1 - y); }},
    {"left", 3, {2, 3}, [](int x, int y) { return Region(2 - y, x); }},
};

void ExpectPixels(const ZBitmap &bitmap, const ZTurnCase &row)
{
    // On a wrong size the helper returns here, so Expected is not asked for pixels outside the
    // region. The ASSERT leaves this function, not the calling test, which goes on with its next
    // check.
    ASSERT_EQ(QSize(bitmap.Width(), bitmap.Height()), row.Size);
    for (int y = 0; y < bitmap.Height(); ++y)
        for (int x = 0; x < bitmap.Width(); ++x) {
            // The three colours are compared one by one and alpha is left out, since the two sides
            // may differ in it without looking different.
            const QRgb got = bitmap.Pixel(x, y);
            const QRgb want = row.Expected(x, y);
            EXPECT_EQ(qRed(got), qRed(want)) << x << "," << y;
            EXPECT_EQ(qGreen(got), qGreen(want)) << x << "," << y;
            EXPECT_EQ(qBlue(got), qBlue(want)) << x << "," << y;
        }
}

// Clipping and turning happen on two ways, in LoadPicture and in FitBitmap. Both are held to the
// same table, so that a preview shows the same part in the same position as the picture itself.
TEST_F(StoreFixture, TheLoadedPictureIsClippedAndTurnedPixelForPixel)
{
    const QString file = Store.Path(QStringLiteral("in/small.png"));
    ASSERT_TRUE(WriteQtPicture(file, 4, 3, "PNG"));
    for (const ZTurnCase &row : kTurns) {
        SCOPED_TRACE(row.Name);
        std::unique_ptr<ZBild> picture = Store.NewPicture(Film, 1);
        // A whole path in the file name makes this a picture by reference, read straight from the
        // test file without an import.
        picture->FieldByID(ZBild::FieldFileName)->SetAsString(file);
        picture->FieldByID(ZBild::FieldWidth)->SetAsInteger(4);
        picture->FieldByID(ZBild::FieldHeight)->SetAsInteger(3);
        // Left, top, right, bottom, counted from 1 with both ends included: columns 2 to 4 and
        // rows 1 to 2.
        picture->FieldByID(ZBild::FieldClipping)->SetAsRect({2, 1, 4, 2});
        picture->FieldByID(ZBild::FieldRotation)->SetAsInteger(row.Rotation);

        ZBitmap loaded;
        // Corrections are switched off so that the colours can be compared exactly. PNG is used
        // for the same reason, as JPEG would change them.
        ASSERT_TRUE(Store.Db->LoadPicture(*picture, loaded, loNoCorrections));
        ExpectPixels(loaded, row);

        ZBitmap fitted;
        // FitBitmap gets the whole picture and does the clipping itself. The 100 x 100 box is far
        // larger than the result, so no scaling mixes the pixels.
        Store.Db->FitBitmap(*picture, TestBitmap(4, 3), true, fitted, 0, 100, 100);
        ExpectPixels(fitted, row);
    }
}

// Neither clipping nor dimensions are set in the record. The bitmap must still come back complete,
// with the size taken from the file.
TEST_F(StoreFixture, WithoutClippingTheWholeOriginalIsLoaded)
{
    const QString file = Store.Path(QStringLiteral("in/whole.png"));
    ASSERT_TRUE(WriteQtPicture(file, 5, 4, "PNG"));
    std::unique_ptr<ZBild> picture = Store.NewPicture(Film, 1);
    picture->FieldByID(ZBild::FieldFileName)->SetAsString(file);
    ZBitmap loaded;
    ASSERT_TRUE(Store.Db->LoadPicture(*picture, loaded, 0));
    EXPECT_EQ(loaded, TestBitmap(5, 4));
}

TEST_F(StoreFixture, TheWholeOriginalIsDecodedAtTheScaleAskedFor)
{
    // The preview's "show original" used to decode every JPEG at full size whatever the
    // Load_JPG_Fullscreen setting said.
    const QString file = Store.Path(QStringLiteral("in/whole.jpg"));
    // The scale concerns JPEG decoding, so a JPEG is needed here. 64 x 48 divides by 8 without a
    // remainder, which leaves no rounding in the expected sizes.
    ASSERT_TRUE(WriteQtPicture(file, 64, 48, "JPG"));
    std::unique_ptr<ZBild> picture = Store.NewPicture(Film, 1);
    picture->FieldByID(ZBild::FieldFileName)->SetAsString(file);
    struct Case
    {
        const char *Name;
        int Scale;
        QSize Expected;
    };
    const Case cases[] = {{"full size", 1, {64, 48}}, {"half", 2, {32, 24}}, {"eighth", 8, {8, 6}}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        ZImageLoadOptions decode;
        // The scale divides both sides: 2 turns 64 x 48 into 32 x 24, and 8 turns it into 8 x 6.
        decode.JpegScale = c.Scale;
        ZBitmap loaded;
        ASSERT_TRUE(Store.Db->LoadPicture(*picture, loaded, loNoCorrections, decode));
        EXPECT_EQ(QSize(loaded.Width(), loaded.Height()), c.Expected);
    }
}

// ---- corrections ----

class CorrectionFixture : public StoreFixture
{
protected:
    void SetUp() override
    {
        StoreFixture::SetUp();
        const QString file = Store.Path(QStringLiteral("in/c.png"));
        ASSERT_TRUE(WriteQtPicture(file, 40, 30, "PNG"));
        Picture = Store.NewPicture(Film, 1);
        // The exposure values all differ from one another and from the neutral ones, so an
        // exchanged or forgotten value shows in the comparison.
        Picture->FieldByID(ZBild::FieldGrayscale)->SetAsBoolean(true);
        Picture->FieldByID(ZBild::FieldBrightness)->SetAsInteger(5);
        Picture->FieldByID(ZBild::FieldBrightnessRed)->SetAsInteger(1);
        Picture->FieldByID(ZBild::FieldBrightnessGreen)->SetAsInteger(2);
        Picture->FieldByID(ZBild::FieldBrightnessBlue)->SetAsInteger(3);
        Picture->FieldByID(ZBild::FieldContrast)->SetAsInteger(4);
        Picture->FieldByID(ZBild::FieldGamma)->SetAsInteger(120);
        // By reference and outside a transaction: the original stays in place, and the preview and
        // thumbnail are on disk when this returns.
        Picture->LoadPictureFile(file, 1);
        // Config is shared by the whole program, so the old pointer is kept for TearDown.
        PreviousConfig = Config;
        Config = &Settings;
    }
    // Settings goes away with the fixture, and Config would otherwise point to a destroyed object
    // when the next test starts.
    void TearDown() override { Config = PreviousConfig; }

    using Exposure = ZRecordingCorrections::Exposure;
    std::unique_ptr<ZBild> Picture;
    // Must stay above Settings: members are initialised in the order of their declaration, and
    // Settings takes its path from this folder.
    QTemporaryDir ConfigDir;
    TPrgConfig Settings{ConfigDir.filePath(QStringLiteral("registry"))};
    TPrgConfig *PreviousConfig = nullptr;
};

// Calls holds the corrections in the order in which they must happen. Values holds brightness,
// red, green, blue, contrast and gamma as handed to the exposure step.
struct ZOptionCase
{
    const char *Name;
    int Options;
    QStringList Calls;
    ZRecordingCorrections::Exposure Values;
};

// An option does not leave the exposure step out but replaces its value with the neutral one: 0
// for brightness and contrast, 100 for gamma. Leaving out the brightness clears the three colour
// values too, giving 0, 0, 0, 0, 4, 120. loNoCorrections does drop both steps.
const ZOptionCase kOptions[] = {
    {"all", 0, {"grey", "exposure"}, {5, 1, 2, 3, 4, 120}},
    {"none at all", loNoCorrections, {}, {}},
    {"neutral exposure", loNeutralExposure, {"grey", "exposure"}, {0, 0, 0, 0, 0, 100}},
    {"no brightness", loNoBrightness, {"grey", "exposure"}, {0, 0, 0, 0, 4, 120}},
    {"no contrast", loNoContrast, {"grey", "exposure"}, {5, 1, 2, 3, 0, 120}},
    {"no gamma", loNoGamma, {"grey", "exposure"}, {5, 1, 2, 3, 4, 100}},
    {"no grey", loNoGrayscale, {"exposure"}, {5, 1, 2, 3, 4, 120}},
    {"no contrast, no gamma", loNoContrast | loNoGamma, {"grey", "exposure"}, {5, 1, 2, 3, 0, 100}},
};

// The picture from its original and the preview from its file go through the same corrections, so
// both are checked against one table.
TEST_F(CorrectionFixture, PictureAndPreviewGetGreyThenExposureAsTheOptionsLeaveThem)
{
    for (const ZOptionCase &row : kOptions) {
        SCOPED_TRACE(row.Name);
        for (const bool preview : {false, true}) {
            SCOPED_TRACE(preview ? "preview" : "picture");
            // A new recorder for each load, so that the calls of the previous one are not counted
            // again.
            ZRecordingCorrections corrections;
            ZBitmap bitmap;
            if (preview)
                Store.Db->LoadPreview(*Picture, bitmap, row.Options);
            else
                ASSERT_TRUE(Store.Db->LoadPicture(*Picture, bitmap, row.Options));
            EXPECT_EQ(corrections.Calls, row.Calls);
            // Where no exposure is expected the list is empty, and first() must not be called on
            // an empty list.
            if (!corrections.Exposures.isEmpty()) {
                EXPECT_EQ(corrections.Exposures.first(), row.Values);
            }
            // 40 x 30 is smaller than the preview box and is not enlarged, so both ways give the
            // same size.
            EXPECT_EQ(QSize(bitmap.Width(), bitmap.Height()), QSize(40, 30));
        }
    }
}

// Thumbnails take the two steps in the opposite order from pictures and previews, and are governed
// by the program settings instead of options in the call.
TEST_F(CorrectionFixture, ThumbnailsGetExposureThenGreyUnlessTheProgramSettingsSayNo)
{
    struct Case
    {
        const char *Name;
        bool NoExposure, NoGrey;
        QStringList Calls;
    };
    const Case cases[] = {
        {"both", false, false, {"exposure", "grey"}},
        {"no exposure", true, false, {"grey"}},
        {"no grey", false, true, {"exposure"}},
        {"neither", true, true, {}},
    };
    for (const Case &row : cases) {
        SCOPED_TRACE(row.Name);
        // Config points to this object, so the change takes effect on the next load.
        Settings.SetNoExposure(row.NoExposure);
        Settings.SetNoGrayScale(row.NoGrey);
        ZRecordingCorrections corrections;
        // The same picture is loaded in each round, and its calls must follow the settings just
        // changed. A thumbnail kept from the round before with its corrections would fail here.
        const ZBitmap &thumbnail = Store.Db->LoadThumbnail(*Picture);
        EXPECT_EQ(corrections.Calls, row.Calls);
        EXPECT_EQ(QSize(thumbnail.Width(), thumbnail.Height()), QSize(40, 30));
        if (!corrections.Exposures.isEmpty()) {
            EXPECT_EQ(corrections.Exposures.first(), (Exposure{5, 1, 2, 3, 4, 120}));
        }
    }
}

// ---- placeholders ----

bool IsRed(QRgb colour)
{
    return qRed(colour) > 200 && qGreen(colour) < 60 && qBlue(colour) < 60;
}

bool IsWhite(QRgb colour)
{
    return qRed(colour) > 200 && qGreen(colour) > 200 && qBlue(colour) > 200;
}

// For previews and originals a missing file is no error to the caller: the bitmap is filled with a
// 600 x 400 placeholder, and the load does not count as aborted.
TEST_F(StoreFixture, AMissingPreviewOrOriginalBecomesTheRedCrossWithTheFileName)
{
    ZRecordingCorrections corrections;
    std::unique_ptr<ZBild> picture = Store.NewPicture(Film, 1);
    // Gives the loaders something to correct. Without it the last check could hold simply because
    // there was nothing to do.
    picture->FieldByID(ZBild::FieldGamma)->SetAsInteger(150);
    picture->FieldByID(ZBild::FieldFileName)->SetAsString(Store.Path(QStringLiteral("in/gone.jpg")));
    for (const bool preview : {true, false}) {
        SCOPED_TRACE(preview ? "preview" : "original");
        ZBitmap bitmap;
        if (preview) {
            Store.Db->LoadPreview(*picture, bitmap, 0);
        } else {
            // Starts as true so that the check below proves that LoadOriginal sets it.
            bool aborted = true;
            Store.Db->LoadOriginal(*picture, bitmap, aborted);
            EXPECT_FALSE(aborted);
        }
        ASSERT_EQ(QSize(bitmap.Width(), bitmap.Height()), QSize(600, 400));
        // The first two points lie between the diagonals and are red. The centre and the point
        // next to the corner lie on a diagonal and are white.
        EXPECT_TRUE(IsRed(bitmap.Pixel(5, 200)));
        EXPECT_TRUE(IsRed(bitmap.Pixel(300, 390)));
        EXPECT_TRUE(IsWhite(bitmap.Pixel(300, 200)));
        EXPECT_TRUE(IsWhite(bitmap.Pixel(1, 1)));
        // One white pixel in rows 10 to 23 between columns 150 and 449, leaving out 280 to 320,
        // counts as text. The diagonals cannot be mistaken for it: at height y the left one is
        // near x = 1.5 * y, about 35 in row 23.
        bool text = false;
        for (int y = 10; y < 24 && !text; ++y)
            for (int x = 150; x < 450 && !text; ++x)
                text = (x < 280 || x > 320) && IsWhite(bitmap.Pixel(x, y)) && y < 30;
        EXPECT_TRUE(text) << "no text at the top";
    }
    // The placeholder is not corrected.
    EXPECT_TRUE(corrections.Calls.isEmpty());
}

// LoadThumbnail throws where the loaders for previews and originals put in a placeholder. Callers
// that want a picture in any case use LoadThumbnailOrPlaceholder.
TEST_F(StoreFixture, AMissingThumbnailIsARedBoxOnlyWhereAPlaceholderIsAskedFor)
{
    ZRecordingCorrections corrections;
    std::unique_ptr<ZBild> picture = Store.NewPicture(Film, 1);
    EXPECT_THROW(Store.Db->LoadThumbnail(*picture), EImageError);
    const ZBitmap &thumbnail = Store.Db->LoadThumbnailOrPlaceholder(*picture);
    ASSERT_EQ(QSize(thumbnail.Width(), thumbnail.Height()), QSize(100, 100));
    // The centre is red like the corners: this placeholder is a plain box without the white
    // diagonals of the large one.
    for (const QPoint corner : {QPoint(0, 0), QPoint(99, 0), QPoint(0, 99), QPoint(99, 99), QPoint(50, 50)})
        EXPECT_TRUE(IsRed(thumbnail.Pixel(corner.x(), corner.y())));
    EXPECT_TRUE(corrections.Calls.isEmpty());
}

// The record has no file name and was not imported, so the loader looks for the stored copy's name
// and finds nothing there.
TEST_F(StoreFixture, AMissingStoredCopyIsReplacedByThePlaceholder)
{
    std::unique_ptr<ZBild> picture = Store.NewPicture(Film, 1);
    ZBitmap bitmap;
    bool aborted = true;
    Store.Db->LoadOriginal(*picture, bitmap, aborted);
    EXPECT_FALSE(aborted);
    EXPECT_EQ(QSize(bitmap.Width(), bitmap.Height()), QSize(600, 400));
}

TEST_F(StoreFixture, ThePlaceholderNamesTheFileLookedFor)
{
    // A stored copy has no file name in its row: the text used to end after the colon, the same
    // for every missing picture. Two pictures of one film differ only in the path looked for.
    const auto textBand = [](const ZBitmap &bitmap) {
        QByteArray band;
        for (int y = 10; y < 30; ++y)
            for (int x = 100; x < 500; ++x)
                band.append(static_cast<char>(qGreen(bitmap.Pixel(x, y))));
        return band;
    };
    ZBitmap first;
    ZBitmap second;
    bool aborted = false;
    // Neither picture is imported. Their keys differ and so do the names of their stored copies,
    // which is the one thing that can make the two placeholders differ.
    std::unique_ptr<ZBild> a = Store.NewPicture(Film, 1);
    std::unique_ptr<ZBild> b = Store.NewPicture(Film, 2);
    Store.Db->LoadOriginal(*a, first, aborted);
    Store.Db->LoadOriginal(*b, second, aborted);
    ASSERT_EQ(QSize(first.Width(), first.Height()), QSize(600, 400));
    EXPECT_NE(textBand(first), textBand(second));
}

// ---- the medium request while loading ----

TEST_F(StoreFixture, AFileOnAMissingMediumIsAskedForCancelStopsTheLoad)
{
    // The folder cd is not created here, so the volume counts as missing, and FieldDemand makes
    // the store ask for it.
    const QString volume = Store.AddVolume(QStringLiteral("CD"), Store.Path(QStringLiteral("cd/")), 0, QString(), NewRecordKey(),
                                           false, [](ZVolume &v) { v.FieldByID(ZVolume::FieldDemand)->SetAsBoolean(true); });
    const QString film = Store.AddFilm(2, volume);
    std::unique_ptr<ZBild> picture = Store.NewPicture(film, 1);
    picture->FieldByID(ZBild::FieldFileName)->SetAsString(QStringLiteral("a.png"));
    ZCountingClock clock;
    {
        ZMediumScript dialog;
        dialog.Replies = {{ZMediumAnswer::Cancel, false}};
        ZBitmap bitmap;
        // Cancel is the one answer here that makes LoadPicture return false. Ignore gives the
        // placeholder and true.
        EXPECT_FALSE(Store.Db->LoadPicture(*picture, bitmap, 0));
        EXPECT_EQ(dialog.Showings.size(), 1);
        // The dialog names the whole path, put together from the volume's path and the relative
        // name in the record.
        EXPECT_EQ(dialog.Showings[0].File, Store.Path(QStringLiteral("cd/a.png")));
    }
    {
        ZMediumScript dialog;
        dialog.Replies = {{ZMediumAnswer::Ignore, false}};
        ZBitmap bitmap;
        EXPECT_TRUE(Store.Db->LoadPicture(*picture, bitmap, 0));
        EXPECT_EQ(QSize(bitmap.Width(), bitmap.Height()), QSize(600, 400));
    }
    {
        // The medium is inserted while the dialog is shown.
        ZMediumScript dialog;
        dialog.Replies = {{ZMediumAnswer::Retry, false}};
        // Runs while the dialog is shown, before its Retry is acted on, so the second look finds
        // the file.
        dialog.OnShow = [this] {
            QDir().mkpath(Store.Path(QStringLiteral("cd")));
            WriteQtPicture(Store.Path(QStringLiteral("cd/a.png")), 6, 5, "PNG");
        };
        ZBitmap bitmap;
        bool aborted = true;
        Store.Db->LoadOriginal(*picture, bitmap, aborted);
        EXPECT_FALSE(aborted);
        EXPECT_EQ(bitmap, TestBitmap(6, 5));
    }
}

// ---- the original's bytes ----

TEST_F(StoreFixture, TheOriginalsBytesOrThePlaceholderAsBmp)
{
    const QString file = Store.Path(QStringLiteral("in/bytes.png"));
    ASSERT_TRUE(WriteQtPicture(file, 7, 5, "PNG"));
    std::unique_ptr<ZBild> byReference = Store.NewPicture(Film, 1);
    byReference->FieldByID(ZBild::FieldFileName)->SetAsString(file);
    // Old contents must be replaced. Had the bytes been appended, the comparison with the file
    // would fail.
    QByteArray stream("old");
    bool aborted = true;
    EXPECT_TRUE(Store.Db->LoadOriginalStream(*byReference, stream, aborted));
    QFile original(file);
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    EXPECT_EQ(stream, original.readAll());

    std::unique_ptr<ZBild> copy = ImportCommitted(file, 0);
    EXPECT_TRUE(Store.Db->LoadOriginalStream(*copy, stream, aborted));
    // The bytes of a stored copy are checked by decoding them, since it is kept under a JPEG name
    // while its source was a PNG.
    EXPECT_EQ(QImage::fromData(stream).size(), QSize(7, 5));

    std::unique_ptr<ZBild> missing = Store.NewPicture(Film, 1);
    EXPECT_FALSE(Store.Db->LoadOriginalStream(*missing, stream, aborted));
    // "BM" are the first two bytes of a BMP file. The stream still held the copy's bytes, so this
    // also shows that they were replaced.
    EXPECT_TRUE(stream.startsWith("BM"));
    EXPECT_EQ(QImage::fromData(stream, "BMP").size(), QSize(600, 400));
}

// ---- writers ----

TEST_F(StoreFixture, PreviewsAreWrittenClippedUnlessClippingsAreSwitchedOff)
{
    for (const bool noClippings : {false, true}) {
        SCOPED_TRACE(noClippings ? "no clippings" : "clipped");
        Store.Settings->SetBool1Flag(12, noClippings);
        std::unique_ptr<ZBild> picture = Store.NewPicture(Film, 1);
        picture->FieldByID(ZBild::FieldWidth)->SetAsInteger(400);
        picture->FieldByID(ZBild::FieldHeight)->SetAsInteger(300);
        picture->FieldByID(ZBild::FieldClipping)->SetAsRect({1, 1, 100, 100});
        // Filled in beforehand so that the null check below proves that WritePreview clears the
        // field.
        picture->FieldByID(ZBild::FieldPreviewFile)->SetAsFileData({1, 100, 200, 0});
        // No transaction is open, so the file can be read back straight away.
        Store.Db->WritePreview(*picture, TestBitmap(400, 300));
        EXPECT_TRUE(picture->FieldByID(ZBild::FieldPreviewFile)->IsNull());
        const QImage preview = ReadPicture(picture->GetPreviewFileName());
        // Clipped, the picture is 100 x 100 and fits the box as it is. With the clipping switched
        // off, 400 x 300 is shrunk to 266 x 200.
        EXPECT_EQ(preview.size(), noClippings ? QSize(266, 200) : QSize(100, 100));
    }
}

// ---- roots and names ----

TEST_F(StoreFixture, NamesInTheStoreFollowFilmAndKeyInLowerCase)
{
    std::unique_ptr<ZBild> copy = Store.NewPicture(Film, 1);
    const QString key = copy->Ukey().toLower();
    // Without a path in the record there is no original outside the store to name.
    EXPECT_EQ(copy->GetFullFileName(), QString());
    EXPECT_EQ(copy->GetPixFileName(), FilmFolder(Store.PicturesDir()) + key + QStringLiteral(".pix.jpg"));
    EXPECT_EQ(copy->GetPreviewFileName(), FilmFolder(Store.PreviewsDir()) + key + QStringLiteral(".prv.jpg"));
    EXPECT_EQ(copy->GetThumbnailFileName(), FilmFolder(Store.ThumbnailsDir()) + key + QStringLiteral(".thb.jpg"));
    // Setting a path turns the record into a picture by reference. The name of the stored copy
    // disappears, while the preview keeps its name in the store.
    copy->FieldByID(ZBild::FieldFileName)->SetAsString(QStringLiteral("/data/a.jpg"));
    EXPECT_EQ(copy->GetPixFileName(), QString());
    EXPECT_EQ(copy->GetPreviewFileName(), FilmFolder(Store.PreviewsDir()) + key + QStringLiteral(".prv.jpg"));
    // The database has a method of the same name with another meaning: its own file name with the
    // extension .pix.
    EXPECT_EQ(Store.Db->GetPixFileName(), ReplaceFileExt(Store.Db->DatabaseFileName(), QStringLiteral(".pix")));
}

TEST_F(StoreFixture, RootsComeFromTheSystemVolumesAndAMissingOneIsLookedForAgain)
{
    EXPECT_EQ(Store.Db->GetPicturesDir(), Store.PicturesDir());
    // An empty answer is not kept. Once the volume has been added, the next call finds it without
    // a reload.
    EXPECT_EQ(Store.Db->GetMapsDir(), QString());
    Store.AddVolume(QStringLiteral("Karten"), Store.Path(QStringLiteral("maps/")), 0, QString(), InternalMapVolumeKey, true);
    EXPECT_EQ(Store.Db->GetMapsDir(), Store.Path(QStringLiteral("maps/")));

    // A kept row answers until the store is reloaded.
    Store.Db->ExecSql(QStringLiteral("delete from volumes where ukey = ?"), {}, {InternalPreviewVolumeKey});
    EXPECT_EQ(Store.Db->GetPreviewsDir(), Store.PreviewsDir());
    Store.Db->ClearFilmCache();
    // From here on the roots are read afresh: the deleted one is empty and the pictures' root is
    // found again.
    Store.Db->ReloadStoreVolumes();
    EXPECT_EQ(Store.Db->GetPreviewsDir(), QString());
    EXPECT_EQ(Store.Db->GetPicturesDir(), Store.PicturesDir());
    // Without the root nothing is written and no name is made.
    std::unique_ptr<ZBild> picture = Store.NewPicture(Film, 1);
    EXPECT_EQ(picture->GetPreviewFileName(), QString());
    // With no root the call returns quietly, without an exception and without leaving a write in
    // the queue.
    Store.Db->WritePreview(*picture, TestBitmap(10, 10));
    EXPECT_EQ(Store.Db->PendingCommitActions(), 0);
}

} // namespace
