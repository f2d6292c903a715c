// The import makes copy, preview and thumbnail on threads of their own, on rows still being
// decoded where it can. What it writes must be byte for byte what the steps one after the
// other write, and an error on one of those threads must reach the caller as it would have
// from the serial step.
#include <gtest/gtest.h>

#include "StoreTestSupport.h"

#include "imaging/Codecs.h"
#include "imaging/FormatRegistry.h"
#include "imaging/ImageError.h"

#include <functional>
#include <map>
#include <vector>

namespace {

class ImportThreadsFixture : public ZFilmStoreTest
{
protected:
    QByteArray StoreFile(const QString &root, const ZBild &picture, const char *ending) const
    {
        QFile file(FilmFolder(root) + picture.Ukey().toLower() + QLatin1String(ending));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // The first bytes of a picture: a file no decoder reads to its end.
    static void WriteCutCopy(const QString &picture, const QString &cut)
    {
        QFile in(picture);
        ASSERT_TRUE(in.open(QIODevice::ReadOnly));
        QFile out(cut);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(in.readAll().left(2000));
    }
    // The picture holds its own file's size and dimensions, and its store files are those the
    // steps one after the other make of that file.
    void ExpectItsOwnFile(ZBild &picture, const QString &file, int width, int height);
    // The import of the cut file read ahead is skipped with its one message, and queues nothing
    // for the commit.
    void ExpectSkippedWithItsOwnMessage(const ZScriptedPrompter &prompter, const QString &cut, int position)
    {
        const int queued = Store.Db->PendingCommitActions();
        std::unique_ptr<ZBild> unreadable = Store.NewPicture(Film, position);
        EXPECT_THROW(Store.Db->ImportPictureFile(*unreadable, cut, 0), EPictureSkipped);
        ASSERT_EQ(prompter.Messages().size(), 1);
        EXPECT_TRUE(prompter.Messages()[0].Text.contains(cut));
        EXPECT_EQ(Store.Db->PendingCommitActions(), queued);
    }
};

// The three store files as the import's steps make them one after the other, through the
// routines the store offers.
QStringList FilesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files);
}

struct ZSerialFiles
{
    QByteArray Copy, Preview, Thumbnail;
};

ZSerialFiles SerialFiles(ZDataBase &db, const ZCustomising &settings, ZBild &picture, const QString &file)
{
    ZBitmap work;
    LoadImageFile(file, work);
    if (settings.GetBool1Flag(1) && (work.Width() > settings.GetInteger(10005) || work.Height() > settings.GetInteger(10006)))
        ZDataBase::ShrinkBitmap(work, settings.GetInteger(10005), settings.GetInteger(10006), 2);
    ZSerialFiles files;
    files.Copy = EncodeJpeg(work, settings.GetInteger(10002));
    ZBitmap preview;
    db.FitBitmap(picture, work, true, preview, settings.GetInteger(10009), settings.GetInteger(10014),
                 settings.GetInteger(10013));
    files.Preview = EncodeJpeg(preview, settings.GetInteger(10003));
    ZBitmap thumbnail;
    db.FitBitmap(picture, work, true, thumbnail, settings.GetInteger(10010), settings.GetInteger(10007),
                 settings.GetInteger(10008));
    files.Thumbnail = EncodeJpeg(thumbnail, settings.GetInteger(10004));
    return files;
}

void ImportThreadsFixture::ExpectItsOwnFile(ZBild &picture, const QString &file, int width, int height)
{
    EXPECT_EQ(picture.FieldByID(ZBild::FieldWidth)->AsInteger(), width);
    EXPECT_EQ(picture.FieldByID(ZBild::FieldHeight)->AsInteger(), height);
    EXPECT_EQ(picture.FieldByID(ZBild::FieldSize)->AsInt64(), QFileInfo(file).size());
    const ZSerialFiles expected = SerialFiles(*Store.Db, *Store.Settings, picture, file);
    EXPECT_FALSE(expected.Copy.isEmpty());
    EXPECT_EQ(StoreFile(Store.PicturesDir(), picture, ".pix.jpg"), expected.Copy);
    EXPECT_EQ(StoreFile(Store.PreviewsDir(), picture, ".prv.jpg"), expected.Preview);
    EXPECT_EQ(StoreFile(Store.ThumbnailsDir(), picture, ".thb.jpg"), expected.Thumbnail);
}

struct ZThreadsCase
{
    const char *Name;
    const char *Format; // as Qt names it
    int Width, Height;
    int Rotation;
    ZRect Clipping; // all 0: none
    bool ShrinkCopies;
    int Filter; // of previews and thumbnails
};

TEST_F(ImportThreadsFixture, CopyPreviewAndThumbnailAreTheBytesOfTheStepsOneAfterTheOther)
{
    const ZThreadsCase cases[] = {
        // Block means follow the decoder for preview and thumbnail, the copy is encoded from
        // its rows.
        {"JPEG, fitted while decoding", "JPG", 1400, 1050, 0, {}, false, 2},
        {"JPEG, linear filter", "JPG", 1400, 1050, 0, {}, false, 1},
        {"JPEG turned a quarter", "JPG", 1400, 1050, 1, {}, false, 2},
        {"JPEG turned half", "JPG", 1400, 1050, 2, {}, false, 2},
        // Nearest neighbour and a clipping need the whole picture first.
        {"JPEG without a filter", "JPG", 1400, 1050, 0, {}, false, 0},
        {"JPEG clipped", "JPG", 1400, 1050, 3, {101, 51, 900, 700}, false, 2},
        // Too little to average blocks of: the filter runs over the decoded picture.
        {"JPEG barely larger than the box", "JPG", 500, 300, 0, {}, false, 2},
        {"JPEG smaller than the box", "JPG", 90, 60, 0, {}, false, 2},
        // The copy is shrunk first, and preview and thumbnail are made of the shrunk copy.
        {"JPEG shrunk as a copy", "JPG", 1400, 1050, 0, {}, true, 2},
        // Readers other than JPEG's tell no rows while they decode.
        {"PNG", "PNG", 1400, 1050, 0, {}, false, 2},
        {"PNG shrunk as a copy", "PNG", 1400, 1050, 1, {}, true, 1},
    };
    int number = 0;
    for (const ZThreadsCase &row : cases) {
        SCOPED_TRACE(row.Name);
        Store.Settings->SetBool1Flag(1, row.ShrinkCopies);
        Store.Settings->SetInteger(10005, 1000);
        Store.Settings->SetInteger(10006, 800);
        Store.Settings->SetInteger(10009, row.Filter);
        Store.Settings->SetInteger(10010, row.Filter);
        const QString file = Store.Path(QStringLiteral("in/%1.%2").arg(++number).arg(QString::fromLatin1(row.Format).toLower()));
        ASSERT_TRUE(WriteQtPicture(file, row.Width, row.Height, row.Format));
        std::unique_ptr<ZBild> picture = Store.NewPicture(Film, number);
        picture->FieldByID(ZBild::FieldRotation)->SetAsInteger(row.Rotation);
        if (row.Clipping.Right > 0)
            picture->FieldByID(ZBild::FieldClipping)->SetAsRect(row.Clipping);

        Store.Db->ImportPictureFile(*picture, file, 0);

        const ZSerialFiles expected = SerialFiles(*Store.Db, *Store.Settings, *picture, file);
        ASSERT_FALSE(expected.Copy.isEmpty());
        EXPECT_EQ(StoreFile(Store.PicturesDir(), *picture, ".pix.jpg"), expected.Copy);
        EXPECT_EQ(StoreFile(Store.PreviewsDir(), *picture, ".prv.jpg"), expected.Preview);
        EXPECT_EQ(StoreFile(Store.ThumbnailsDir(), *picture, ".thb.jpg"), expected.Thumbnail);
    }
}

TEST_F(ImportThreadsFixture, ACopyTheEncoderRefusesRaisesItsErrorAndQueuesNothing)
{
    // Wider than a JPEG may be: the PNG decodes, the copy's encoder on its thread refuses it.
    const QString file = Store.Path(QStringLiteral("in/strip.png"));
    ASSERT_TRUE(WriteQtPicture(file, 66000, 2, "PNG"));
    std::unique_ptr<ZBild> picture = Store.NewPicture(Film, 1);
    picture->FieldByID(ZBild::FieldPreviewFile)->LoadStorageText(QStringLiteral("1,10,20,0"));
    ZScriptedPrompter prompter;
    Store.Db->BeginTransaction();
    try {
        Store.Db->ImportPictureFile(*picture, file, 0);
        ADD_FAILURE() << "the copy was accepted";
    } catch (const EImageError &error) {
        EXPECT_EQ(error.Kind(), ZImageErrorKind::Write);
    }
    // As the serial step: not the unreadable-file message, nothing waiting for the commit, and
    // the steps after the copy did not run.
    EXPECT_TRUE(prompter.Messages().empty());
    EXPECT_EQ(Store.Db->PendingCommitActions(), 0);
    EXPECT_FALSE(picture->FieldByID(ZBild::FieldPreviewFile)->IsNull());
    EXPECT_EQ(picture->FieldByID(ZBild::FieldWidth)->AsInteger(), 66000);
    Store.Db->RollbackTransaction();
}

TEST_F(ImportThreadsFixture, AJpegCutShortWhileItsRowsAreWorkedOnIsSkippedWithItsMessage)
{
    // Cut in the middle of its picture data: copy, preview and thumbnail have started on the
    // rows before the cut and must give up, not wait for the rest.
    const QString whole = Store.Path(QStringLiteral("in/whole.jpg"));
    ASSERT_TRUE(WriteQtPicture(whole, 1400, 1050, "JPG"));
    QFile in(whole);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    const QByteArray bytes = in.readAll();
    const QString file = Store.Path(QStringLiteral("in/cut.jpg"));
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(bytes.left(bytes.size() * 2 / 3));
    out.close();

    ZScriptedPrompter prompter;
    std::unique_ptr<ZBild> picture = Store.NewPicture(Film, 1);
    EXPECT_THROW(Store.Db->ImportPictureFile(*picture, file, 0), EPictureSkipped);
    ASSERT_EQ(prompter.Messages().size(), 1);
    EXPECT_TRUE(prompter.Messages()[0].Text.contains(file));
    EXPECT_EQ(Store.Db->PendingCommitActions(), 0);
    EXPECT_TRUE(StoreFile(Store.PicturesDir(), *picture, ".pix.jpg").isEmpty());
    EXPECT_TRUE(StoreFile(Store.PreviewsDir(), *picture, ".prv.jpg").isEmpty());
}

// ---- reading the next picture ahead ----

// A run that names each next file: the file named is read while the one before is imported,
// and its import takes what was read only when that is still what it would read itself.
TEST_F(ImportThreadsFixture, AFileReadAheadGivesTheStoreFilesOfItsOwnImportEvenWhenItChangedMeanwhile)
{
    struct ZCase
    {
        const char *Name;
        std::function<void(const QString &file, ZBild &picture)> Meanwhile;
    };
    const ZCase cases[] = {
        {"nothing changed", [](const QString &, ZBild &) {}},
        // Another picture of another size in the same file.
        {"file rewritten", [](const QString &file, ZBild &) { ASSERT_TRUE(WriteQtPicture(file, 640, 800, "JPG")); }},
        {"preview filter changed", [this](const QString &, ZBild &) { Store.Settings->SetInteger(10009, 0); }},
        {"copies to be shrunk", [this](const QString &, ZBild &) {
             Store.Settings->SetBool1Flag(1, true);
             Store.Settings->SetInteger(10005, 500);
             Store.Settings->SetInteger(10006, 400);
         }},
        {"picture clipped", [](const QString &, ZBild &picture) {
             picture.FieldByID(ZBild::FieldClipping)->SetAsRect({31, 21, 600, 500});
         }},
        {"picture turned", [](const QString &, ZBild &picture) { picture.FieldByID(ZBild::FieldRotation)->SetAsInteger(1); }},
    };
    ZScriptedPrompter prompter;
    int number = 0;
    for (const ZCase &row : cases) {
        SCOPED_TRACE(row.Name);
        Store.Settings->SetBool1Flag(1, false);
        Store.Settings->SetInteger(10009, 2);
        const QString first = Store.Path(QStringLiteral("in/first%1.jpg").arg(++number));
        const QString next = Store.Path(QStringLiteral("in/next%1.jpg").arg(number));
        ASSERT_TRUE(WriteQtPicture(first, 900, 700, "JPG"));
        ASSERT_TRUE(WriteQtPicture(next, 1200, 900, "JPG"));
        const ZPictureReadAhead readAhead(*Store.Db);
        std::unique_ptr<ZBild> firstPicture = Store.NewPicture(Film, 2 * number);
        Store.Db->ReadPicturesAhead({next}, 0);
        EXPECT_TRUE(Store.Db->PictureReadAheadFile().isEmpty()) << "read before the file before it was decoded";
        Store.Db->ImportPictureFile(*firstPicture, first, 0);
        EXPECT_EQ(Store.Db->PictureReadAheadFile(), next);

        std::unique_ptr<ZBild> nextPicture = Store.NewPicture(Film, 2 * number + 1);
        row.Meanwhile(next, *nextPicture);
        Store.Db->ImportPictureFile(*nextPicture, next, 0);
        EXPECT_TRUE(Store.Db->PictureReadAheadFile().isEmpty());
        EXPECT_TRUE(prompter.Messages().empty());

        const ZSerialFiles expected = SerialFiles(*Store.Db, *Store.Settings, *nextPicture, next);
        ASSERT_FALSE(expected.Copy.isEmpty());
        EXPECT_EQ(StoreFile(Store.PicturesDir(), *nextPicture, ".pix.jpg"), expected.Copy);
        EXPECT_EQ(StoreFile(Store.PreviewsDir(), *nextPicture, ".prv.jpg"), expected.Preview);
        EXPECT_EQ(StoreFile(Store.ThumbnailsDir(), *nextPicture, ".thb.jpg"), expected.Thumbnail);
        const ZImageInfo info = ReadImageInfo(next);
        EXPECT_EQ(nextPicture->FieldByID(ZBild::FieldWidth)->AsInteger(), info.Width);
        EXPECT_EQ(nextPicture->FieldByID(ZBild::FieldSize)->AsInt64(), QFileInfo(next).size());
    }
}

TEST_F(ImportThreadsFixture, AFileReadAheadIsNotKeptWhenTheRunEndsBeforeItsImport)
{
    const QString first = Store.Path(QStringLiteral("in/first.jpg"));
    const QString next = Store.Path(QStringLiteral("in/next.jpg"));
    ASSERT_TRUE(WriteQtPicture(first, 900, 700, "JPG"));
    ASSERT_TRUE(WriteQtPicture(next, 1200, 900, "JPG"));
    const QString key = NewRecordKey();
    {
        const ZPictureReadAhead readAhead(*Store.Db);
        Store.Db->BeginTransaction();
        std::unique_ptr<ZBild> picture = Store.NewPicture(Film, 1);
        Store.Db->ReadPicturesAhead({next}, 0);
        Store.Db->ImportPictureFile(*picture, first, 0);
        ASSERT_EQ(Store.Db->PictureReadAheadFile(), next);
        // The run fails before the next file's import.
        Store.Db->RollbackTransaction();
    }
    EXPECT_TRUE(Store.Db->PictureReadAheadFile().isEmpty());
    EXPECT_EQ(Store.Db->PendingCommitActions(), 0);
    EXPECT_TRUE(FilesIn(FilmFolder(Store.PicturesDir())).isEmpty());
    EXPECT_TRUE(FilesIn(FilmFolder(Store.PreviewsDir())).isEmpty());

    // Outside a run nothing is read ahead; the file imports as ever.
    Store.Db->ReadPicturesAhead({next}, 0);
    std::unique_ptr<ZBild> picture = Store.NewPicture(Film, 2);
    Store.Db->ImportPictureFile(*picture, first, 0);
    EXPECT_TRUE(Store.Db->PictureReadAheadFile().isEmpty());
}

TEST_F(ImportThreadsFixture, AnUnreadableFileReadAheadIsToldAtItsOwnImportOnly)
{
    const QString first = Store.Path(QStringLiteral("in/first.jpg"));
    ASSERT_TRUE(WriteQtPicture(first, 900, 700, "JPG"));
    const QString cut = Store.Path(QStringLiteral("in/cut.jpg"));
    WriteCutCopy(first, cut);

    ZScriptedPrompter prompter;
    const ZPictureReadAhead readAhead(*Store.Db);
    std::unique_ptr<ZBild> picture = Store.NewPicture(Film, 1);
    Store.Db->ReadPicturesAhead({cut}, 0);
    Store.Db->ImportPictureFile(*picture, first, 0);
    ASSERT_EQ(Store.Db->PictureReadAheadFile(), cut);
    EXPECT_TRUE(prompter.Messages().empty());
    ExpectSkippedWithItsOwnMessage(prompter, cut, 2);
}

// A run that names the two files after the next: both are read while the one before them is
// imported, each import takes the read of its own file, and a file named but not imported
// gives its read to no other.
TEST_F(ImportThreadsFixture, FilesReadAheadSideBySideGoEachToTheImportOfTheirOwnFile)
{
    struct ZStep
    {
        const char *File;
        std::vector<const char *> Named; // before its import
        const char *ReadAheadAfter;      // the first file being read after its import
    };
    struct ZCase
    {
        const char *Name;
        std::vector<ZStep> Steps;
    };
    const ZCase cases[] = {
        {"every file imported",
         {{"a", {"b", "c"}, "b"}, {"b", {"c", "d"}, "c"}, {"c", {"d"}, "d"}, {"d", {}, ""}}},
        // b is not imported (a file already catalogued): c takes its own read, not b's.
        {"the next file skipped", {{"a", {"b", "c"}, "b"}, {"c", {"d"}, "d"}, {"d", {}, ""}}},
        {"the file after next skipped", {{"a", {"b", "c"}, "b"}, {"b", {"d"}, "d"}, {"d", {}, ""}}},
        // A run that names nothing more reads nothing more.
        {"the run ends early", {{"a", {"b", "c"}, "b"}, {"b", {}, ""}, {"d", {}, ""}}},
    };
    const std::map<QString, std::pair<int, int>> sizes = {
        {"a", {900, 700}}, {"b", {1200, 900}}, {"c", {1000, 760}}, {"d", {640, 800}}};
    ZScriptedPrompter prompter;
    int number = 0;
    for (const ZCase &row : cases) {
        SCOPED_TRACE(row.Name);
        ++number;
        auto path = [&](const char *name) { return Store.Path(QStringLiteral("in/%1%2.jpg").arg(name).arg(number)); };
        for (const auto &[name, size] : sizes)
            ASSERT_TRUE(WriteQtPicture(path(qPrintable(name)), size.first, size.second, "JPG"));
        const ZPictureReadAhead readAhead(*Store.Db);
        int position = 10 * number;
        for (const ZStep &step : row.Steps) {
            SCOPED_TRACE(step.File);
            QStringList named;
            for (const char *name : step.Named)
                named.append(path(name));
            Store.Db->ReadPicturesAhead(named, 0);
            std::unique_ptr<ZBild> picture = Store.NewPicture(Film, ++position);
            const QString file = path(step.File);
            Store.Db->ImportPictureFile(*picture, file, 0);
            EXPECT_EQ(Store.Db->PictureReadAheadFile(), *step.ReadAheadAfter ? path(step.ReadAheadAfter) : QString());
            const std::pair<int, int> size = sizes.at(QString::fromLatin1(step.File));
            ExpectItsOwnFile(*picture, file, size.first, size.second);
        }
    }
    EXPECT_TRUE(prompter.Messages().empty());
}

// The file after next cannot be read: that is told at its own import, after the file before it
// was imported, and to it alone.
TEST_F(ImportThreadsFixture, AnUnreadableFileAfterTheNextIsToldAtItsOwnImportOnly)
{
    const QString first = Store.Path(QStringLiteral("in/first.jpg"));
    const QString next = Store.Path(QStringLiteral("in/next.jpg"));
    const QString cut = Store.Path(QStringLiteral("in/cut.jpg"));
    ASSERT_TRUE(WriteQtPicture(first, 900, 700, "JPG"));
    ASSERT_TRUE(WriteQtPicture(next, 1200, 900, "JPG"));
    WriteCutCopy(first, cut);

    ZScriptedPrompter prompter;
    const ZPictureReadAhead readAhead(*Store.Db);
    Store.Db->ReadPicturesAhead({next, cut}, 0);
    std::unique_ptr<ZBild> picture = Store.NewPicture(Film, 1);
    Store.Db->ImportPictureFile(*picture, first, 0);
    Store.Db->ReadPicturesAhead({cut}, 0);
    std::unique_ptr<ZBild> nextPicture = Store.NewPicture(Film, 2);
    Store.Db->ImportPictureFile(*nextPicture, next, 0);
    EXPECT_EQ(nextPicture->FieldByID(ZBild::FieldWidth)->AsInteger(), 1200);
    ASSERT_EQ(Store.Db->PictureReadAheadFile(), cut);
    EXPECT_TRUE(prompter.Messages().empty());
    Store.Db->ReadPicturesAhead({}, 0);
    ExpectSkippedWithItsOwnMessage(prompter, cut, 3);
}

// A run on several CPUs names three files after the next: all three are read side by side while
// the one before them is imported, each import takes the read of its own file, a file rewritten
// after its read began is imported as it is then, and the unreadable ones are told at their own
// imports, in the order of the files.
TEST_F(ImportThreadsFixture, ThreeFilesReadAheadGoEachToTheirOwnImportAndTheirErrorsComeInOrder)
{
    const QString a = Store.Path(QStringLiteral("in/a.jpg"));
    const QString b = Store.Path(QStringLiteral("in/b.jpg"));
    const QString c = Store.Path(QStringLiteral("in/c.jpg"));
    const QString d = Store.Path(QStringLiteral("in/d.jpg"));
    const QString cutB = Store.Path(QStringLiteral("in/cutb.jpg"));
    const QString cutD = Store.Path(QStringLiteral("in/cutd.jpg"));
    ASSERT_TRUE(WriteQtPicture(a, 900, 700, "JPG"));
    ASSERT_TRUE(WriteQtPicture(b, 1200, 900, "JPG"));
    ASSERT_TRUE(WriteQtPicture(c, 1000, 760, "JPG"));
    ASSERT_TRUE(WriteQtPicture(d, 640, 800, "JPG"));
    WriteCutCopy(a, cutB);
    WriteCutCopy(c, cutD);

    ZScriptedPrompter prompter;
    const ZPictureReadAhead readAhead(*Store.Db);
    // The files in the order of the run; what each import must show of its own file.
    const QStringList run = {a, b, cutB, c, cutD, d};
    int position = 0;
    QStringList told;
    for (qsizetype index = 0; index < run.size(); ++index) {
        const QString &file = run[index];
        SCOPED_TRACE(file.toStdString());
        Store.Db->ReadPicturesAhead(run.mid(index + 1, 3), 0);
        if (file == c) {
            // Its read began with the import of a; the file changes before its own.
            ASSERT_TRUE(Store.Db->PicturesBeingReadAhead().contains(c));
            ASSERT_TRUE(WriteQtPicture(c, 720, 540, "JPG"));
        }
        std::unique_ptr<ZBild> picture = Store.NewPicture(Film, ++position);
        if (file == cutB || file == cutD) {
            EXPECT_THROW(Store.Db->ImportPictureFile(*picture, file, 0), EPictureSkipped);
            told.append(file);
        } else {
            Store.Db->ImportPictureFile(*picture, file, 0);
            const ZImageInfo info = ReadImageInfo(file);
            ExpectItsOwnFile(*picture, file, info.Width, info.Height);
        }
        // Decoded, it set the three after it reading, and no message came before its turn.
        EXPECT_EQ(Store.Db->PicturesBeingReadAhead(), run.mid(index + 1, 3));
        ASSERT_EQ(prompter.Messages().size(), told.size());
        for (qsizetype k = 0; k < told.size(); ++k)
            EXPECT_TRUE(prompter.Messages()[k].Text.contains(told[k]));
    }
    EXPECT_EQ(told.size(), 2);
}

// The reads ahead hold decoded pictures: no more begin at once than the budget holds at the size
// of the picture decoded last, the first named always; the rest begin as the imports take theirs.
TEST_F(ImportThreadsFixture, NoMoreFilesAreReadAheadAtOnceThanTheMemoryBudgetHolds)
{
    QStringList files;
    for (int i = 0; i < 6; ++i) {
        files.append(Store.Path(QStringLiteral("in/budget%1.jpg").arg(i)));
        ASSERT_TRUE(WriteQtPicture(files.back(), 800, 600, "JPG"));
    }
    const int64_t picture = int64_t(800) * 3 * 600;
    struct ZCase
    {
        const char *Name;
        int64_t Budget;
        int Begun; // of the four named
    };
    const ZCase cases[] = {
        {"room for all", 4 * picture, 4},
        {"room for two and a half", 5 * picture / 2, 2},
        {"room for none: the first still", picture / 2, 1},
    };
    for (const ZCase &row : cases) {
        SCOPED_TRACE(row.Name);
        Store.Db->SetReadAheadBudget(row.Budget);
        const ZPictureReadAhead readAhead(*Store.Db);
        int position = 0;
        for (qsizetype index = 0; index < files.size(); ++index) {
            Store.Db->ReadPicturesAhead(files.mid(index + 1, 4), 0);
            std::unique_ptr<ZBild> imported = Store.NewPicture(Film, ++position);
            Store.Db->ImportPictureFile(*imported, files[index], 0);
            EXPECT_EQ(imported->FieldByID(ZBild::FieldWidth)->AsInteger(), 800);
            EXPECT_EQ(Store.Db->PicturesBeingReadAhead(),
                      files.mid(index + 1, std::min<qsizetype>(row.Begun, files.size() - index - 1)))
                << "after " << index;
        }
    }
    Store.Db->SetReadAheadBudget(ZDataBase::DefaultReadAheadBudget);
}

// The reads of the next files begin before the import waits for its own file, so they decode
// beside it; the first import of a run begins them once its own decode knows the size.
TEST_F(ImportThreadsFixture, TheNextFilesBeginTheirReadsBeforeTheImportHoldsItsOwnFile)
{
    QStringList files;
    for (const char *name : {"a", "b", "c", "d", "e"}) {
        files.append(Store.Path(QStringLiteral("in/beside_%1.jpg").arg(QLatin1String(name))));
        ASSERT_TRUE(WriteQtPicture(files.back(), 800, 600, "JPG"));
    }
    QStringList events;
    Store.Db->OnImportRead = [&](ZDataBase::ZImportReadEvent event, const QString &file) {
        events.append((event == ZDataBase::ZImportReadEvent::Begun ? QStringLiteral("begun ")
                                                                   : QStringLiteral("decoded "))
                      + QFileInfo(file).completeBaseName());
    };
    {
        const ZPictureReadAhead readAhead(*Store.Db);
        int position = 0;
        for (qsizetype index = 0; index < files.size(); ++index) {
            Store.Db->ReadPicturesAhead(files.mid(index + 1, 3), 0);
            std::unique_ptr<ZBild> picture = Store.NewPicture(Film, ++position);
            Store.Db->ImportPictureFile(*picture, files[index], 0);
            ExpectItsOwnFile(*picture, files[index], 800, 600);
        }
    }
    Store.Db->OnImportRead = nullptr;
    const QStringList expected = {
        QStringLiteral("begun beside_a"),   QStringLiteral("begun beside_b"),   QStringLiteral("begun beside_c"),
        QStringLiteral("begun beside_d"),   QStringLiteral("decoded beside_a"), QStringLiteral("begun beside_e"),
        QStringLiteral("decoded beside_b"), QStringLiteral("decoded beside_c"), QStringLiteral("decoded beside_d"),
        QStringLiteral("decoded beside_e"),
    };
    EXPECT_EQ(events.join(QStringLiteral(", ")).toStdString(), expected.join(QStringLiteral(", ")).toStdString());
}

} // namespace
