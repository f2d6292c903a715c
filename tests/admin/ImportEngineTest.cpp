// The import engine over real catalogues and real folders: which film takes the pictures, where
// their files land, and that no error at any step loses or overwrites a file.
#include <gtest/gtest.h>

#include "StoreTestSupport.h"

#include "ExifTestFiles.h"
#include "Fortschrittanzeige.h"
#include "Import.h"
#include "ImportJournal.h"
#include "NewDatabase.h"
#include "entities/Stammdaten.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QScopeGuard>

#include <sched.h>

namespace {

class ZScriptedTargets : public ZImportTargetChooser
{
public:
    ZScriptedTargets() { SetImportTargetChooser(this); }
    ~ZScriptedTargets() override { SetImportTargetChooser(nullptr); }
    QString ChooseFilm(int, const QStringList &candidates) override
    {
        Asked.append(QStringLiteral("film"));
        Candidates = candidates;
        if (OnChooseFilm)
            OnChooseFilm();
        return Film;
    }
    QString ChooseFilmOnVolume(int, const QString &) override
    {
        Asked.append(QStringLiteral("film on volume"));
        return Film;
    }
    int AskCopyOrMove(const QString &, const QString &) override
    {
        Asked.append(QStringLiteral("copy or move"));
        return CopyMode;
    }
    QString Film;
    std::function<void()> OnChooseFilm;
    int CopyMode = icmCancel;
    QStringList Asked;
    QStringList Candidates;
};

class ImportEngineTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NE(Store.Db, nullptr);
        for (int flag : {27, 28, 30})
            Store.Settings->SetBool1Flag(flag, false);
    }

    // Settings the run reloads from the catalogue.
    void Flags(std::initializer_list<std::pair<int, bool>> flags)
    {
        for (const auto &[flag, on] : flags)
            Store.Settings->SetBool1Flag(flag, on);
        ASSERT_TRUE(Store.Settings->SaveCustomising());
    }

    QString Folder(const QString &name)
    {
        const QString path = Store.Path(name) + QLatin1Char('/');
        EXPECT_TRUE(QDir().mkpath(path));
        return path;
    }

    // Small JPEGs "<stem><i>.jpg"; their names.
    QStringList Pictures(const QString &folder, int count, const QString &stem = QStringLiteral("p"))
    {
        QStringList names;
        for (int i = 1; i <= count; ++i) {
            const QString name = QStringLiteral("%1%2.jpg").arg(stem).arg(i, 4, 10, QLatin1Char('0'));
            EXPECT_TRUE(WriteQtPicture(folder + name, 8 + i % 5, 6, "JPG"));
            names.append(name);
        }
        return names;
    }

    QStringList Column(const QString &select) { return ReadColumn(*Store.Db->Backend(), select); }

    QStringList Positions(const QString &film)
    {
        QStringList positions = Column(QStringLiteral("select filmpos from bilder where film = '%1' order by filmpos").arg(film));
        return positions;
    }

    // Name and digest of every file below the folder.
    static QMap<QString, QByteArray> Snapshot(const QString &folder)
    {
        QMap<QString, QByteArray> files;
        QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            QFile file(path);
            EXPECT_TRUE(file.open(QIODevice::ReadOnly));
            files.insert(path.mid(folder.size()), QCryptographicHash::hash(file.readAll(), QCryptographicHash::Md5));
        }
        return files;
    }

    ZImportResult Run(ZOrvenaImport &engine)
    {
        try {
            return engine.Execute();
        } catch (const std::exception &error) {
            ADD_FAILURE() << error.what();
            return {};
        }
    }

    ZStoreCatalogue Store;
    ZShippedTexts Texts;
    ZScriptedTargets Targets;
    // No box may wait for a user: every run has one, questions are scripted on it.
    ZScriptedPrompter Prompter;
};

TEST_F(ImportEngineTest, OneFilmPerImportFillsNineHundredNinetyNineAndTheRestGoesOnANewFilm)
{
    // Referenced where they are: the store writes no copies, which would only cost time here.
    Flags({{30, true}, {2, true}});
    const QString in = Folder(QStringLiteral("in"));
    ZOrvenaImport engine(*Store.Db);
    engine.AddFolder(in, Pictures(in, 1200), icmUndecided);
    const ZImportResult result = Run(engine);
    EXPECT_EQ(result.Imported, 1200);
    ASSERT_EQ(result.FilledFilms.size(), 2);
    const QStringList first = Positions(result.FilledFilms[0]);
    EXPECT_EQ(first.size(), 999);
    EXPECT_EQ(first.front(), QStringLiteral("1"));
    EXPECT_EQ(Column(QStringLiteral("select max(filmpos) from bilder where film = '%1'").arg(result.FilledFilms[0])),
              QStringList{QStringLiteral("999")});
    EXPECT_EQ(Positions(result.FilledFilms[1]).size(), 201);
    EXPECT_EQ(Column(QStringLiteral("select bilder from filme where ukey = '%1'").arg(result.FilledFilms[0])),
              QStringList{QStringLiteral("999")});
    EXPECT_EQ(Column(QStringLiteral("select filename from bilder where filmpos = 1 and film = '%1'").arg(result.FilledFilms[1])),
              QStringList{in + QStringLiteral("p1000.jpg")});
}

TEST_F(ImportEngineTest, FillingAFilmTakesTheGapsFirstAndPositionThousandOnceAllAreUsed)
{
    Flags({{28, true}});
    const QString film = Store.AddFilm(1);
    for (int position : {1, 2, 5})
        Store.AddPicture(film, position);
    Store.Db->ExecSql(QStringLiteral("update filme set bilder = 3 where ukey = ?"), {}, {film});
    const QString in = Folder(QStringLiteral("in"));
    ZOrvenaImport engine(*Store.Db);
    engine.AddFolder(in, Pictures(in, 4), icmUndecided);
    EXPECT_EQ(Run(engine).Imported, 4);
    EXPECT_EQ(Positions(film), (QStringList{"1", "2", "3", "4", "5", "6", "7"}));

    // Beyond 999 (the film's own limit with flag 11) every further picture is at 1000.
    Flags({{11, true}});
    const QString big = Store.AddFilm(2, QString(), [](ZFilm &f) { f.FieldByID(ZFilm::FieldMaxPics)->SetAsInteger(1002); });
    Store.Db->BeginTransaction();
    for (int position = 1; position <= 999; ++position)
        Store.AddPicture(big, position);
    Store.Db->ExecSql(QStringLiteral("update filme set bilder = 999, noimport = '0' where ukey = ?"), {}, {big});
    Store.Db->ExecSql(QStringLiteral("update filme set noimport = '1' where ukey = ?"), {}, {film});
    Store.Db->CommitTransaction();
    ZOrvenaImport more(*Store.Db);
    more.AddFolder(in, Pictures(in, 2, QStringLiteral("q")), icmUndecided);
    EXPECT_EQ(Run(more).Imported, 2);
    EXPECT_EQ(Column(QStringLiteral("select count(*) from bilder where film = '%1' and filmpos = 1000").arg(big)),
              QStringList{QStringLiteral("2")});
}

TEST_F(ImportEngineTest, TheStrategyFlagsPickAskedFilmFillableFilmOrNewFilm)
{
    const QString chosen = Store.AddFilm(5);
    const QString in = Folder(QStringLiteral("in"));
    struct Case
    {
        const char *Name;
        int Flag;
        const char *Expected; // "chosen", "first" or "new"
    };
    const QString first = Store.AddFilm(1);
    for (const Case &row : {Case{"ask", 27, "chosen"}, Case{"fill", 28, "first"}, Case{"new film", 30, "new"}}) {
        SCOPED_TRACE(row.Name);
        Flags({{27, row.Flag == 27}, {28, row.Flag == 28}, {30, row.Flag == 30}});
        Targets.Film = chosen;
        Targets.Asked.clear();
        ZOrvenaImport engine(*Store.Db);
        engine.AddFolder(in, Pictures(in, 1, QString::fromLatin1(row.Name).left(1)), icmUndecided);
        const ZImportResult result = Run(engine);
        ASSERT_EQ(result.FilledFilms.size(), 1);
        const QString film = result.FilledFilms.front();
        if (QLatin1String(row.Expected) == QLatin1String("chosen"))
            EXPECT_EQ(film, chosen);
        else if (QLatin1String(row.Expected) == QLatin1String("first"))
            EXPECT_EQ(film, first);
        else
            EXPECT_TRUE(film != chosen && film != first);
        EXPECT_EQ(Targets.Asked.size(), row.Flag == 27 ? 1 : 0);
    }
    // No fillable film and no automatic films: warning 628, nothing imported.
    Flags({{27, false}, {28, true}, {30, false}, {29, false}});
    Store.Db->ExecSql(QStringLiteral("update filme set noimport = '1'"));
    ZOrvenaImport engine(*Store.Db);
    engine.AddFolder(in, Pictures(in, 1, QStringLiteral("z")), icmUndecided);
    EXPECT_EQ(Run(engine).Imported, 0);
    ASSERT_EQ(Prompter.Messages().size(), 1);
    EXPECT_EQ(Prompter.Messages().front().Text, GetLangText(628));
}

// The only candidate volume is full (an automatic volume with a size limit): every pass would
// make a new film there that takes nothing, commit it and start again.
TEST_F(ImportEngineTest, AFullVolumeEndsTheRunWithAMessageInsteadOfMakingEmptyFilmsForEver)
{
    Flags({{30, true}, {25, true}});
    const QString root = Folder(QStringLiteral("voll"));
    const QString volume = Store.AddVolume(QStringLiteral("Voll"), root, ZVolume::PathAbsolute, QString(), NewRecordKey(), false,
                                           [](ZVolume &v) { v.FieldByID(ZVolume::FieldMaxSize)->SetAsInteger(1); });
    Store.AddFilm(1, volume, [](ZFilm &f) { f.FieldByID(ZFilm::FieldSize)->SetAsInt64(5); });
    const QString in = Folder(QStringLiteral("voll/neu"));
    ZOrvenaImport engine(*Store.Db);
    engine.AddFolder(in, Pictures(in, 2), icmUndecided);
    int passes = 0;
    engine.FaultHook = [&](ZImportStep at, const QString &) {
        if (at == ZImportStep::FilmWritten && ++passes > 3)
            throw std::runtime_error("the run does not end");
    };
    const ZImportResult result = Run(engine);
    EXPECT_EQ(result.Imported, 0);
    EXPECT_EQ(passes, 1);
    ASSERT_EQ(result.FilledFilms.size(), 1);
    ASSERT_EQ(Prompter.Messages().size(), 1);
    const std::unique_ptr<ZFilm> film = Store.Read<ZFilm>(result.FilledFilms.front());
    EXPECT_EQ(Prompter.Messages().front().Text, FormatLangText(8101, {film->GetDisplayText()}));
}

// Cancel pressed while the files of a pass are all skipped: it is read there, not only after a
// file was imported, so the next folder is not imported.
TEST_F(ImportEngineTest, CancelIsReadAfterSkippedFilesAndBetweenPasses)
{
    Flags({{27, true}, {17, true}});
    Targets.Film = Store.AddFilm(1);
    const QString a = Folder(QStringLiteral("a"));
    const QString b = Folder(QStringLiteral("b"));
    const QStringList known = Pictures(a, 1, QStringLiteral("a"));
    {
        ZOrvenaImport first(*Store.Db);
        first.AddFolder(a, known, icmUndecided);
        ASSERT_EQ(Run(first).Imported, 1);
    }
    Targets.OnChooseFilm = [] {
        if (BatchProgressWindow())
            BatchProgressWindow()->Cancelled = true;
    };
    Prompter.Answer(mrYes);
    ZOrvenaImport engine(*Store.Db);
    engine.AddFolder(a, known, icmUndecided);
    engine.AddFolder(b, Pictures(b, 1, QStringLiteral("b")), icmUndecided);
    const ZImportResult result = Run(engine);
    EXPECT_TRUE(result.Cancelled);
    EXPECT_EQ(result.AlreadyCatalogued, 1);
    EXPECT_EQ(result.Imported, 0);
    ASSERT_FALSE(Prompter.Messages().isEmpty());
    EXPECT_EQ(Prompter.Messages().front().Text, GetLangText(459));
    EXPECT_EQ(Column(QStringLiteral("select count(*) from bilder")), QStringList{QStringLiteral("1")});
}

TEST_F(ImportEngineTest, AnAutomaticVolumeBelowAVolumeWithoutFilmsIsRelativeToIt)
{
    Flags({{30, true}, {25, true}, {26, true}});
    const QString root = Folder(QStringLiteral("Bilder"));
    const QString base = Store.AddVolume(QStringLiteral("Bilder"), root, ZVolume::PathAbsolute, QString(), NewRecordKey(), false,
                                         [](ZVolume &v) { v.FieldByID(ZVolume::FieldNoFilms)->SetAsBoolean(true); });
    const QString in = Folder(QStringLiteral("Bilder/Urlaub"));
    ZOrvenaImport engine(*Store.Db);
    engine.AddFolder(in, Pictures(in, 2), icmUndecided);
    const ZImportResult result = Run(engine);
    EXPECT_EQ(result.Imported, 2);
    const QStringList row = Column(QStringLiteral("select pathtype from volumes where basevolume = '%1'").arg(base));
    EXPECT_EQ(row, QStringList{QStringLiteral("2")});
    EXPECT_EQ(Column(QStringLiteral("select path from volumes where basevolume = '%1'").arg(base)),
              QStringList{QStringLiteral("Urlaub/")});
    EXPECT_EQ(Column(QStringLiteral("select caption from volumes where basevolume = '%1'").arg(base)),
              QStringList{QStringLiteral("(Auto) Urlaub/")});
    // The pictures stay where they are, named relative to the new volume.
    EXPECT_EQ(Column(QStringLiteral("select filename from bilder order by filename")),
              (QStringList{QStringLiteral("p0001.jpg"), QStringLiteral("p0002.jpg")}));

    // Two levels down no base volume applies: the whole folder is the path.
    const QString deep = Folder(QStringLiteral("Bilder/A/B"));
    ZOrvenaImport second(*Store.Db);
    // Another name: a file of the same name, size and checksum is catalogued already and skipped.
    second.AddFolder(deep, Pictures(deep, 1, QStringLiteral("d")), icmUndecided);
    EXPECT_EQ(Run(second).Imported, 1);
    EXPECT_EQ(Column(QStringLiteral("select pathtype from volumes where path = '%1'").arg(QFileInfo(deep).canonicalFilePath() + "/")),
              QStringList{QStringLiteral("0")});
}

TEST_F(ImportEngineTest, DeletingAfterImportRemovesOnlySourcesWhoseStoredCopyIsOnDisk)
{
    const QString film = Store.AddFilm(1);
    const QString in = Folder(QStringLiteral("in"));
    struct Case
    {
        const char *Name;
        bool Reference;
        bool SourceGone;
    };
    for (const Case &row : {Case{"stored copy", false, true}, Case{"referenced", true, false}}) {
        SCOPED_TRACE(row.Name);
        Flags({{28, true}, {10, true}, {2, row.Reference}});
        const QStringList files = Pictures(in, 2, QString::fromLatin1(row.Name).left(1));
        ZOrvenaImport engine(*Store.Db);
        engine.FilmKey = film;
        engine.AddFolder(in, files, icmUndecided);
        EXPECT_EQ(Run(engine).Imported, 2);
        for (const QString &name : files)
            EXPECT_EQ(QFileInfo::exists(in + name), !row.SourceGone) << name.toStdString();
    }
    // Every stored copy whose source went is there.
    const QStringList copies = QDir(Store.PicturesDir() + film.toLower()).entryList({QStringLiteral("*.pix.jpg")}, QDir::Files);
    EXPECT_EQ(copies.size(), 2);
}

// A folder under no volume, the film asked for: a film on an unrelated volume would keep the
// file's absolute path as its name relative to that volume, which leads nowhere. The files are
// copied or moved there, or not imported.
TEST_F(ImportEngineTest, AChosenFilmOnAVolumeThatDoesNotHoldTheFolderTakesTheFilesOnlyAsCopies)
{
    Flags({{27, true}});
    const QString volumeFolder = Folder(QStringLiteral("anderswo"));
    const QString volume = Store.AddVolume(QStringLiteral("Anderswo"), volumeFolder, ZVolume::PathAbsolute);
    Targets.Film = Store.AddFilm(1, volume);
    const QString in = Folder(QStringLiteral("in"));
    struct Case
    {
        const char *Name;
        int Answer;
        int Imported;
    };
    for (const Case &c : {Case{"cancelled", icmCancel, 0}, Case{"copied", icmCopy, 1}}) {
        SCOPED_TRACE(c.Name);
        Targets.Asked.clear();
        Targets.CopyMode = c.Answer;
        ZOrvenaImport engine(*Store.Db);
        engine.AddFolder(in, Pictures(in, 1, QString::fromLatin1(c.Name).left(1)), icmUndecided);
        EXPECT_EQ(Run(engine).Imported, c.Imported);
        // Under no volume: the candidate list is given and empty.
        EXPECT_TRUE(Targets.Candidates.isEmpty());
        EXPECT_EQ(Targets.Asked, (QStringList{QStringLiteral("film"), QStringLiteral("copy or move")}));
    }
    const QStringList names = Column(QStringLiteral("select filename from bilder"));
    EXPECT_EQ(names, QStringList{QStringLiteral("c0001.jpg")});
    const std::unique_ptr<ZBild> picture =
        Store.Read<ZBild>(Column(QStringLiteral("select ukey from bilder")).value(0));
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->GetFullFileName(), volumeFolder + QStringLiteral("c0001.jpg"));
    EXPECT_TRUE(QFileInfo(picture->GetFullFileName()).isFile());
}

TEST_F(ImportEngineTest, ANewCataloguesDefaultsGiveTheImportTheCameraAndTheKeptExifData)
{
    WriteNewDatabaseSettings(*Store.Settings, QSize(1280, 1024), true, 1);
    WriteNewDatabaseExifTags(*Store.Db);
    // As the hardware dialog stores it from a picture: upper case.
    const QString camera = Store.AddRow(TableIndex("hardware"), QStringLiteral("Meine Kamera"), [](ZDataRecord &r) {
        r.FieldByID(ZHardware::FieldExifMake)->SetAsString(QStringLiteral("ORVENA OPTIK"));
        r.FieldByID(ZHardware::FieldExifModel)->SetAsString(QStringLiteral("OX-1"));
    });
    const QString in = Folder(QStringLiteral("kamera"));
    WriteJpegWithExif(in + QStringLiteral("bild.jpg"), [](Exiv2::ExifData &data) {
        data["Exif.Image.Make"] = "Orvena Optik";
        data["Exif.Image.Model"] = "OX-1 ";
        data["Exif.Photo.DateTimeOriginal"] = "2024:05:17 10:11:12";
        data["Exif.Photo.FNumber"] = Exiv2::URational(28, 10);
        data["Exif.Photo.ExposureTime"] = Exiv2::URational(1, 250);
        data["Exif.Photo.ISOSpeedRatings"] = uint16_t(200);
    });
    const QString film = Store.AddFilm(1);
    ZOrvenaImport engine(*Store.Db);
    engine.FilmKey = film;
    engine.AddFolder(in, {QStringLiteral("bild.jpg")}, icmUndecided);
    ASSERT_EQ(Run(engine).Imported, 1);
    EXPECT_EQ(Column(QStringLiteral("select kamera from bilder")), QStringList{camera});
    EXPECT_EQ(Column(QStringLiteral("select makedate from bilder")), QStringList{QStringLiteral("20240517")});
    EXPECT_EQ(Column(QStringLiteral("select tag || '=' || data from exifdata order by tag")),
              (QStringList{QStringLiteral("datetimeoriginal=2024:05:17 10:11:12"), QStringLiteral("exposuretime=1/250"),
                           QStringLiteral("fnumber=2.8"), QStringLiteral("isospeedratings=200"),
                           QStringLiteral("make=Orvena Optik"), QStringLiteral("model=OX-1")}));
}

// A film on a volume elsewhere: the files go into the volume folder.
class ImportTransferTest : public ImportEngineTest
{
protected:
    void SetUp() override
    {
        ImportEngineTest::SetUp();
        VolumeFolder = Folder(QStringLiteral("volume"));
        Volume = Store.AddVolume(QStringLiteral("Ziel"), VolumeFolder, ZVolume::PathAbsolute);
        Film = Store.AddFilm(1, Volume);
        In = Folder(QStringLiteral("in"));
    }
    ZImportResult Import(const QStringList &files, uint8_t mode)
    {
        ZOrvenaImport engine(*Store.Db);
        engine.FilmKey = Film;
        engine.AddFolder(In, files, mode);
        return Run(engine);
    }
    QString VolumeFolder, Volume, Film, In;
};

TEST_F(ImportTransferTest, CopyAndMoveTakeTheCompanionAlongAndAMoveRemovesTheSourcesAfterTheCommit)
{
    ASSERT_TRUE(WriteTiffPicture(In + QStringLiteral("scan.tif"), 20, 10));
    ASSERT_TRUE(WriteQtPicture(In + QStringLiteral("scan.jpg"), 20, 10, "JPG"));
    ASSERT_TRUE(WriteQtPicture(In + QStringLiteral("solo.jpg"), 20, 10, "JPG"));
    const auto before = Snapshot(In);
    ZImportResult result = Import({QStringLiteral("scan.tif"), QStringLiteral("solo.jpg")}, icmCopy);
    EXPECT_EQ(result.Imported, 2);
    EXPECT_EQ(Snapshot(In), before);
    EXPECT_EQ(Snapshot(VolumeFolder), before);
    EXPECT_EQ(Column(QStringLiteral("select filename from bilder order by filename")),
              (QStringList{QStringLiteral("scan.tif"), QStringLiteral("solo.jpg")}));

    // Moved into a second volume folder: the sources go, the copies carry the same bytes.
    const QString other = Folder(QStringLiteral("volume2"));
    Store.Db->ExecSql(QStringLiteral("update volumes set path = ? where ukey = ?"), {}, {other, Volume});
    result = Import({QStringLiteral("scan.tif"), QStringLiteral("solo.jpg")}, icmMove);
    EXPECT_EQ(result.Imported, 2);
    EXPECT_TRUE(Snapshot(In).isEmpty());
    EXPECT_EQ(Snapshot(other), before);
}

// The copy is written and checked a piece at a time: a file of several pieces, whose last one is
// short, must land with every byte and leave no temporary file behind.
TEST_F(ImportTransferTest, ACopyOfSeveralReadsCarriesEveryByteAndLeavesNoTemporaryFile)
{
    const QString picture = In + QStringLiteral("gross.jpg");
    ASSERT_TRUE(WriteQtPicture(picture, 20, 10, "JPG"));
    {
        // Bytes after the end of the picture: the decoder stops before them.
        QFile file(picture);
        ASSERT_TRUE(file.open(QIODevice::Append));
        QByteArray tail(5 * 1024 * 1024 / 2 + 7, Qt::Uninitialized);
        for (qsizetype i = 0; i < tail.size(); ++i)
            tail[i] = static_cast<char>(i * 131 + (i >> 11));
        ASSERT_EQ(file.write(tail), tail.size());
    }
    const auto before = Snapshot(In);
    const ZImportResult result = Import({QStringLiteral("gross.jpg")}, icmCopy);
    EXPECT_EQ(result.Imported, 1);
    EXPECT_EQ(result.TransferFailed, 0);
    EXPECT_EQ(Snapshot(VolumeFolder), before);
}

// The files after the current one are read while it is imported; one replaced meanwhile by
// another picture is imported, copied and sized as it is when its own turn comes.
TEST_F(ImportTransferTest, AFileReplacedWhileTheFilesBeforeItAreImportedIsImportedAsItIsThen)
{
    const QStringList files = Pictures(In, 3);
    ZOrvenaImport engine(*Store.Db);
    engine.FilmKey = Film;
    engine.AddFolder(In, files, icmCopy);
    const QString replaced = In + files.last();
    engine.OnFileImported = [&](const QString &source) {
        if (source.endsWith(files.first())) {
            const QString other = Store.Path(QStringLiteral("other.jpg"));
            ASSERT_TRUE(WriteQtPicture(other, 40, 30, "JPG"));
            ASSERT_TRUE(QFile::remove(replaced));
            ASSERT_TRUE(QFile::rename(other, replaced));
        }
    };
    const ZImportResult result = Run(engine);
    EXPECT_EQ(result.Imported, 3);
    EXPECT_TRUE(Prompter.Messages().empty());
    EXPECT_EQ(Column(QStringLiteral("select width || 'x' || height from bilder where filename = '%1'").arg(files.last())),
              QStringList{QStringLiteral("40x30")});
    EXPECT_EQ(Snapshot(VolumeFolder), Snapshot(In));
}

// Three files read ahead, as on four CPUs: each picture has its own file's size, a file replaced
// after its read began is imported as it is then, the unreadable ones are refused in the order of
// the files, and the positions follow the files imported.
TEST_F(ImportTransferTest, ThreeFilesReadAheadGiveEachPictureItsOwnFileInTheOrderOfTheFiles)
{
    QStringList files;
    for (int i = 1; i <= 6; ++i) {
        const QString name = QStringLiteral("f%1.jpg").arg(i);
        if (i == 2 || i == 5) {
            QFile bad(In + name);
            ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
            bad.write("not a picture");
        } else {
            ASSERT_TRUE(WriteQtPicture(In + name, 20 + i, 10 + i, "JPG"));
        }
        files.append(name);
    }
    ZOrvenaImport engine(*Store.Db);
    engine.FilmKey = Film;
    engine.FilesReadAhead = 3;
    engine.AddFolder(In, files, icmCopy);
    QStringList readAhead;
    engine.FaultHook = [&](ZImportStep step, const QString &file) {
        if (step == ZImportStep::Loaded && file.endsWith(QStringLiteral("f1.jpg")))
            readAhead = Store.Db->PicturesBeingReadAhead();
    };
    engine.OnFileImported = [&](const QString &source) {
        if (source.endsWith(QStringLiteral("f1.jpg"))) {
            const QString other = Store.Path(QStringLiteral("other.jpg"));
            ASSERT_TRUE(WriteQtPicture(other, 40, 30, "JPG"));
            ASSERT_TRUE(QFile::remove(In + QStringLiteral("f3.jpg")));
            ASSERT_TRUE(QFile::rename(other, In + QStringLiteral("f3.jpg")));
        }
    };
    QStringList refused;
    engine.OnFileRefused = [&refused](const QString &path) { refused.append(path); };
    const ZImportResult result = Run(engine);
    EXPECT_EQ(readAhead, (QStringList{In + QStringLiteral("f2.jpg"), In + QStringLiteral("f3.jpg"),
                                      In + QStringLiteral("f4.jpg")}));
    EXPECT_EQ(result.Imported, 4);
    EXPECT_EQ(result.Unreadable, 2);
    EXPECT_EQ(refused, (QStringList{In + QStringLiteral("f2.jpg"), In + QStringLiteral("f5.jpg")}));
    EXPECT_EQ(Column(QStringLiteral("select orgnam || ' ' || width || 'x' || height || ' ' || filmpos from bilder "
                                    "where film = '%1' order by filmpos")
                         .arg(Film)),
              (QStringList{QStringLiteral("f1.jpg 21x11 1"), QStringLiteral("f3.jpg 40x30 2"),
                           QStringLiteral("f4.jpg 24x14 3"), QStringLiteral("f6.jpg 26x16 4")}));
}

// The run reads ahead one file for each CPU the process may use beyond the first, and one on a
// single CPU.
TEST_F(ImportEngineTest, TheFilesReadAheadFollowTheCpusTheProcessMayUse)
{
    cpu_set_t all;
    CPU_ZERO(&all);
    ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
    const auto restore = qScopeGuard([&] { sched_setaffinity(0, sizeof all, &all); });
    // Narrowed to the first CPUs the process may use already, never widened.
    for (const int cpus : {1, 2, 3}) {
        if (CPU_COUNT(&all) < cpus)
            break;
        SCOPED_TRACE(cpus);
        cpu_set_t mask;
        CPU_ZERO(&mask);
        for (int cpu = 0, taken = 0; cpu < CPU_SETSIZE && taken < cpus; ++cpu)
            if (CPU_ISSET(cpu, &all)) {
                CPU_SET(cpu, &mask);
                ++taken;
            }
        ASSERT_EQ(sched_setaffinity(0, sizeof mask, &mask), 0);
        EXPECT_EQ(ZOrvenaImport(*Store.Db).FilesReadAhead, std::max(1, cpus - 1));
    }
}

// The picture is read from its source while its copy is made; a copy that fails must still end
// the file's import before anything of it is kept: its message alone, no row, no position, no
// preview or thumbnail written after the commit, and the pass commits the file before it.
TEST_F(ImportTransferTest, AFailedCopyIsToldAloneAndKeepsNothingOfItsPicture)
{
    const QStringList files = Pictures(In, 2);
    ZOrvenaImport engine(*Store.Db);
    engine.FilmKey = Film;
    engine.AddFolder(In, files, icmCopy);
    QStringList refused;
    engine.OnFileRefused = [&refused](const QString &path) { refused.append(path); };
    // Once the first file is in, the volume folder goes away under the second file's copy.
    const QString away = Store.Path(QStringLiteral("weg/"));
    engine.OnFileImported = [&](const QString &source) {
        if (source.endsWith(QLatin1String("p0001.jpg"))) {
            EXPECT_TRUE(QDir().rename(VolumeFolder, away));
        }
    };
    const ZImportResult result = Run(engine);
    EXPECT_EQ(result.Imported, 1);
    EXPECT_EQ(result.TransferFailed, 1);
    EXPECT_EQ(result.Unreadable, 0);
    EXPECT_TRUE(refused.isEmpty());
    ASSERT_EQ(Prompter.Messages().size(), 1);
    // Text 9981 names source and target first.
    const QString told = FormatLangText(9981, {In + QStringLiteral("p0002.jpg"), VolumeFolder + QStringLiteral("p0002.jpg"),
                                               QStringLiteral("\x01")});
    EXPECT_TRUE(Prompter.Messages().front().Text.startsWith(told.left(told.indexOf(QChar(1)))));
    EXPECT_EQ(Column(QStringLiteral("select filename from bilder")), QStringList{QStringLiteral("p0001.jpg")});
    EXPECT_EQ(Positions(Film), QStringList{"1"});
    EXPECT_EQ(Snapshot(Store.PreviewsDir()).size(), 1);
    EXPECT_EQ(Snapshot(Store.ThumbnailsDir()).size(), 1);
    EXPECT_EQ(Snapshot(away).keys(), QStringList{QStringLiteral("p0001.jpg")});
}

TEST_F(ImportTransferTest, NothingInTheVolumeFolderIsOverwritten)
{
    Pictures(In, 2);
    ASSERT_TRUE(WriteQtPicture(VolumeFolder + QStringLiteral("p0001.jpg"), 30, 30, "JPG"));
    const auto existing = Snapshot(VolumeFolder);
    Prompter.Answer(mrNo);
    ZImportResult result = Import({QStringLiteral("p0001.jpg"), QStringLiteral("p0002.jpg")}, icmCopy);
    EXPECT_EQ(result.Imported, 1);
    EXPECT_EQ(result.Declined, 1);
    EXPECT_EQ(Snapshot(VolumeFolder).value(QStringLiteral("p0001.jpg")), existing.value(QStringLiteral("p0001.jpg")));
    EXPECT_EQ(Column(QStringLiteral("select filename from bilder")), QStringList{QStringLiteral("p0002.jpg")});

    // Accepted: the copy takes a name of its own beside the file that was there.
    Prompter.Answer(mrYes);
    result = Import({QStringLiteral("p0001.jpg")}, icmCopy);
    EXPECT_EQ(result.Imported, 1);
    EXPECT_EQ(Snapshot(VolumeFolder).value(QStringLiteral("p0001.jpg")), existing.value(QStringLiteral("p0001.jpg")));
    EXPECT_EQ(Snapshot(VolumeFolder).value(QStringLiteral("p0001_1.jpg")), Snapshot(In).value(QStringLiteral("p0001.jpg")));
}

TEST_F(ImportTransferTest, TheVolumeFolderUnderAnotherSpellingIsNoTransferButAnotherLetterCaseIsAnotherFolder)
{
    // Reached through ".." and a link: the same folder, nothing is copied.
    ASSERT_TRUE(QFile::link(VolumeFolder, Store.Path(QStringLiteral("link"))));
    const QString spelled = Store.Path(QStringLiteral("in/../link/"));
    Pictures(VolumeFolder, 1);
    ZOrvenaImport engine(*Store.Db);
    engine.FilmKey = Film;
    engine.AddFolder(spelled, {QStringLiteral("p0001.jpg")}, icmCopy);
    EXPECT_EQ(Run(engine).Imported, 1);
    EXPECT_EQ(Snapshot(VolumeFolder).size(), 1);
    EXPECT_TRUE(Targets.Asked.isEmpty());
    EXPECT_EQ(Column(QStringLiteral("select filename from bilder")), QStringList{QStringLiteral("p0001.jpg")});

    // Letter case counts on this platform: "Volume" is a folder of its own.
    const QString upper = Folder(QStringLiteral("Volume"));
    Pictures(upper, 1, QStringLiteral("u"));
    ZOrvenaImport second(*Store.Db);
    second.FilmKey = Film;
    second.AddFolder(upper, {QStringLiteral("u0001.jpg")}, icmCopy);
    EXPECT_EQ(Run(second).Imported, 1);
    EXPECT_TRUE(QFileInfo::exists(VolumeFolder + QStringLiteral("u0001.jpg")));
}

TEST_F(ImportTransferTest, AnUnreadableFileIsSkippedWithOneMessageAndThePassGoesOn)
{
    Pictures(In, 2);
    QFile bad(In + QStringLiteral("bad.jpg"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("not a picture");
    bad.close();
    const auto before = Snapshot(In);
    const ZImportResult result = Import({QStringLiteral("p0001.jpg"), QStringLiteral("bad.jpg"), QStringLiteral("p0002.jpg")}, icmMove);
    EXPECT_EQ(result.Imported, 2);
    EXPECT_EQ(result.Unreadable, 1);
    ASSERT_EQ(Prompter.Messages().size(), 1);
    EXPECT_EQ(Prompter.Messages().front().Text, FormatLangText(69, {VolumeFolder + QStringLiteral("bad.jpg")}));
    // The bad file stays at its source, its copy is gone again.
    EXPECT_EQ(Snapshot(In), (QMap<QString, QByteArray>{{QStringLiteral("bad.jpg"), before.value(QStringLiteral("bad.jpg"))}}));
    EXPECT_FALSE(QFileInfo::exists(VolumeFolder + QStringLiteral("bad.jpg")));
    EXPECT_EQ(Positions(Film), (QStringList{"1", "2"}));
}

TEST_F(ImportTransferTest, SeveralUnreadableFilesAreNamedInOneBoxAtTheEndAndReportedAsRefused)
{
    Pictures(In, 1);
    QStringList names;
    for (int i = 1; i <= 30; ++i) {
        const QString name = QStringLiteral("bad%1.jpg").arg(i, 2, 10, QLatin1Char('0'));
        QFile bad(In + name);
        ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
        bad.write("not a picture");
        names.append(name);
    }
    ZOrvenaImport engine(*Store.Db);
    engine.FilmKey = Film;
    engine.AddFolder(In, QStringList{QStringLiteral("p0001.jpg")} + names, icmCopy);
    QStringList refused;
    engine.OnFileRefused = [&refused](const QString &path) { refused.append(path); };
    const ZImportResult result = Run(engine);
    EXPECT_EQ(result.Imported, 1);
    EXPECT_EQ(result.Unreadable, 30);
    ASSERT_EQ(Prompter.Messages().size(), 1) << Prompter.Texts().join(QLatin1Char('\n')).toStdString();
    const QString text = Prompter.Messages().front().Text;
    EXPECT_EQ(Prompter.Messages().front().Kind, ZMessageKind::Error);
    EXPECT_TRUE(text.startsWith(FormatLangText(8517, {30, QString()}))) << text.toStdString();
    // The box stays on the screen: the first files by name, then how many more.
    EXPECT_TRUE(text.contains(VolumeFolder + QStringLiteral("bad01.jpg")));
    EXPECT_TRUE(text.contains(VolumeFolder + QStringLiteral("bad25.jpg")));
    EXPECT_FALSE(text.contains(VolumeFolder + QStringLiteral("bad26.jpg")));
    EXPECT_TRUE(text.endsWith(FormatLangText(8518, {5})));
    QStringList expected;
    for (const QString &name : names)
        expected.append(In + name);
    EXPECT_EQ(refused, expected);
}

TEST_F(ImportTransferTest, AnErrorAtAnyStepOfAMoveRollsThePassBackAndLeavesEverySourceIntact)
{
    const QStringList files = Pictures(In, 3);
    const auto sources = Snapshot(In);
    for (ZImportStep step : {ZImportStep::Transferred, ZImportStep::Loaded, ZImportStep::Inserted,
                             ZImportStep::MetadataImported, ZImportStep::Updated, ZImportStep::FilmWritten}) {
        SCOPED_TRACE(static_cast<int>(step));
        ZOrvenaImport engine(*Store.Db);
        engine.FilmKey = Film;
        engine.AddFolder(In, files, icmMove);
        int seen = 0;
        engine.FaultHook = [&](ZImportStep at, const QString &) {
            // The second file, after the first went all the way through.
            if (at == step && (step == ZImportStep::FilmWritten || ++seen == 2))
                throw std::runtime_error("injected");
        };
        EXPECT_THROW(engine.Execute(), std::runtime_error);
        EXPECT_EQ(Snapshot(In), sources);
        EXPECT_TRUE(Snapshot(VolumeFolder).isEmpty());
        EXPECT_EQ(Column(QStringLiteral("select count(*) from bilder")), QStringList{QStringLiteral("0")});
        EXPECT_EQ(Column(QStringLiteral("select bilder from filme where ukey = '%1'").arg(Film)), QStringList{QStringLiteral("0")});
        EXPECT_FALSE(Store.Db->InTransaction());
        EXPECT_EQ(Store.Db->PendingCommitActions(), 0);
    }
}

TEST_F(ImportTransferTest, CancelAnsweredNoGoesOnAndYesKeepsWhatWasCommitted)
{
    const QStringList files = Pictures(In, 4);
    Prompter.Answer(mrNo);
    Prompter.Answer(mrYes);
    ZOrvenaImport engine(*Store.Db);
    engine.FilmKey = Film;
    engine.AddFolder(In, files, icmCopy);
    int imported = 0;
    engine.OnFileImported = [&](const QString &) {
        if (++imported <= 2 && BatchProgressWindow())
            BatchProgressWindow()->Cancelled = true;
    };
    const ZImportResult result = Run(engine);
    EXPECT_TRUE(result.Cancelled);
    EXPECT_EQ(result.Imported, 2);
    EXPECT_EQ(Column(QStringLiteral("select count(*) from bilder")), QStringList{QStringLiteral("2")});
    EXPECT_EQ(Snapshot(VolumeFolder).size(), 2);
}

// The process ends right after the commit, before the moved sources went: the next run of the
// same folder finishes that pass instead of importing the files a second time.
TEST_F(ImportTransferTest, AMoveStoppedAfterItsCommitIsFinishedByTheNextRun)
{
    const QStringList files = Pictures(In, 3, QStringLiteral("k"));
    const auto sources = Snapshot(In);
    {
        ZOrvenaImport engine(*Store.Db);
        engine.FilmKey = Film;
        engine.AddFolder(In, files, icmMove);
        engine.FaultHook = [](ZImportStep at, const QString &) {
            if (at == ZImportStep::Committed)
                throw EImportStopped();
        };
        EXPECT_THROW(engine.Execute(), EImportStopped);
    }
    ASSERT_EQ(Snapshot(In), sources);
    ASSERT_EQ(Column(QStringLiteral("select count(*) from bilder")), QStringList{QStringLiteral("3")});
    EXPECT_FALSE(QDir(ImportJournalFolder()).isEmpty());

    const ZImportResult result = Import(files, icmMove);
    EXPECT_EQ(result.Imported, 0);
    EXPECT_EQ(Column(QStringLiteral("select count(*) from bilder")), QStringList{QStringLiteral("3")});
    EXPECT_TRUE(Snapshot(In).isEmpty());
    EXPECT_EQ(Snapshot(VolumeFolder), sources);
    EXPECT_TRUE(Prompter.Messages().isEmpty());
    EXPECT_TRUE(QDir(ImportJournalFolder()).isEmpty());
}

// The process ends in the middle of a pass: the server drops its transaction, the copies it made
// stay in the volume folder without a row. The next run takes them away and imports afresh.
TEST_F(ImportTransferTest, CopiesOfAPassStoppedBeforeItsCommitAreRemovedByTheNextRun)
{
    const QStringList files = Pictures(In, 3, QStringLiteral("k"));
    // A file of the volume folder that no pass made stays, even where its name looks alike.
    ASSERT_TRUE(WriteQtPicture(VolumeFolder + QStringLiteral("fremd.jpg"), 30, 20, "JPG"));
    const auto sources = Snapshot(In);
    {
        ZOrvenaImport engine(*Store.Db);
        engine.FilmKey = Film;
        engine.AddFolder(In, files, icmMove);
        int copied = 0;
        engine.FaultHook = [&](ZImportStep at, const QString &) {
            if (at == ZImportStep::Transferred && ++copied == 2)
                throw EImportStopped();
        };
        EXPECT_THROW(engine.Execute(), EImportStopped);
        ASSERT_TRUE(Store.Db->InTransaction());
        Store.Db->RollbackTransaction();
    }
    ASSERT_EQ(Snapshot(VolumeFolder).size(), 3);

    const ZImportResult result = Import(files, icmMove);
    EXPECT_EQ(result.Imported, 3);
    EXPECT_TRUE(Targets.Asked.isEmpty());
    EXPECT_TRUE(Prompter.Messages().isEmpty());
    EXPECT_EQ(Column(QStringLiteral("select filename from bilder order by filename")), files);
    EXPECT_TRUE(Snapshot(In).isEmpty());
    auto expected = sources;
    expected.insert(QStringLiteral("fremd.jpg"), Snapshot(VolumeFolder).value(QStringLiteral("fremd.jpg")));
    EXPECT_EQ(Snapshot(VolumeFolder), expected);
}

// A copy run again over the same folder: what is catalogued by name, size and checksum is
// skipped without a question per file, and told once.
TEST_F(ImportTransferTest, ACopyRunAgainSkipsCataloguedFilesWithoutAskingPerFile)
{
    // The checksums are stored (and only then compared).
    Flags({{17, true}});
    QStringList files = Pictures(In, 3, QStringLiteral("k"));
    // Longer than the original-name column once was.
    files.append(QString(240, QLatin1Char('k')) + QStringLiteral(".jpg"));
    ASSERT_TRUE(WriteQtPicture(In + files.last(), 14, 6, "JPG"));
    EXPECT_EQ(Import(files, icmCopy).Imported, 4);
    const ZImportResult again = Import(files, icmCopy);
    EXPECT_EQ(again.Imported, 0);
    EXPECT_EQ(again.AlreadyCatalogued, 4);
    EXPECT_EQ(again.Declined, 0);
    ASSERT_EQ(Prompter.Messages().size(), 1);
    EXPECT_EQ(Prompter.Messages().front().Text, FormatLangText(8100, {4}));
    EXPECT_EQ(Column(QStringLiteral("select count(*) from bilder")), QStringList{QStringLiteral("4")});
    EXPECT_EQ(Snapshot(VolumeFolder).size(), 4);
}

// A file name of the 255 bytes the file system allows: the temporary name of its copy must be no
// longer, and the picture's full name, its volume's folder before it, must not be cut.
TEST_F(ImportTransferTest, AFileNameOfTheLengthTheFileSystemAllowsIsCopiedStoredAndResolved)
{
    const QString name = QString(251, QLatin1Char('b')) + QStringLiteral(".jpg");
    ASSERT_EQ(QFile::encodeName(name).size(), 255);
    ASSERT_TRUE(WriteQtPicture(In + name, 12, 8, "JPG"));
    const ZImportResult result = Import({name}, icmCopy);
    EXPECT_EQ(result.Imported, 1);
    EXPECT_EQ(result.TransferFailed, 0);
    EXPECT_EQ(Column(QStringLiteral("select filename from bilder")), QStringList{name});
    const std::unique_ptr<ZBild> picture = Store.Read<ZBild>(Column(QStringLiteral("select ukey from bilder")).value(0));
    ASSERT_TRUE(picture);
    ASSERT_GT((VolumeFolder + name).size(), 255);
    EXPECT_EQ(picture->GetFullFileName(), VolumeFolder + name);
    EXPECT_TRUE(QFileInfo(picture->GetFullFileName()).isFile());
    EXPECT_TRUE(Prompter.Messages().isEmpty());
}

// A name longer than its column could hold would be stored cut and lead nowhere: the file is
// not imported and the user learns why; the pass goes on with the next file.
TEST_F(ImportEngineTest, ANameLongerThanTheCatalogueCanHoldIsNotImportedCut)
{
    Flags({{2, true}});
    const QString film = Store.AddFilm(1);
    QString below = QStringLiteral("in");
    while (Store.Path(below).size() < 1100)
        below += QStringLiteral("/ordner-mit-einem-langen-namen");
    const QString deep = Folder(below);
    const QStringList files = Pictures(deep, 2);
    ZOrvenaImport engine(*Store.Db);
    engine.FilmKey = film;
    engine.AddFolder(deep, files, icmUndecided);
    const ZImportResult result = Run(engine);
    EXPECT_EQ(result.Imported, 0);
    EXPECT_EQ(result.Unreadable, 2);
    EXPECT_EQ(Column(QStringLiteral("select count(*) from bilder")), QStringList{QStringLiteral("0")});
    ASSERT_EQ(Prompter.Messages().size(), 2);
    EXPECT_EQ(Prompter.Messages()[0].Text, FormatLangText(8106, {deep + files[0], 1024}));
}

// The browser's file page hears of each file taken: once when it was imported, and a moved one
// again once it is gone from its folder.
TEST_F(ImportTransferTest, TheInstalledHandlerIsToldOfEachImportedAndEachMovedFile)
{
    const QStringList files = Pictures(In, 2, QStringLiteral("t"));
    QStringList told;
    SetImportedFileHandler([&](const QString &source) { told.append(source.mid(In.size()) + (QFileInfo::exists(source) ? "" : " weg")); });
    const auto restore = qScopeGuard([] { SetImportedFileHandler({}); });
    EXPECT_EQ(Import(files, icmMove).Imported, 2);
    EXPECT_EQ(told, (QStringList{"t0001.jpg", "t0002.jpg", "t0001.jpg weg", "t0002.jpg weg"}));
}

TEST_F(ImportTransferTest, AnUndecidedFolderAsksAndCancelEndsTheRunWithWarning626)
{
    Pictures(In, 1);
    Targets.CopyMode = icmCancel;
    EXPECT_EQ(Import({QStringLiteral("p0001.jpg")}, icmUndecided).Imported, 0);
    EXPECT_EQ(Targets.Asked, QStringList{QStringLiteral("copy or move")});
    ASSERT_EQ(Prompter.Messages().size(), 1);
    EXPECT_EQ(Prompter.Messages().front().Text, GetLangText(626));
}

} // namespace

namespace {

// The same engine on the server: a film another user holds ends the run before any file is
// touched, and a move goes through once the film is free.
class ImportOnMariaDb : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ORVENA_REQUIRE_MARIADB();
        Store = std::make_unique<ZStoreCatalogue>(sqlMySql);
        ASSERT_NE(Store->Db, nullptr);
        ASSERT_NE(Store->Server(), nullptr);
        Other.AttachBackend(OpenMySqlDatabase(Store->Server()->Params()), false);
        VolumeFolder = Store->Path(QStringLiteral("volume/"));
        In = Store->Path(QStringLiteral("in/"));
        ASSERT_TRUE(QDir().mkpath(VolumeFolder) && QDir().mkpath(In));
        Film = Store->AddFilm(1, Store->AddVolume(QStringLiteral("Ziel"), VolumeFolder, ZVolume::PathAbsolute));
        for (const char *name : {"a.jpg", "b.jpg"})
            ASSERT_TRUE(WriteQtPicture(In + QLatin1String(name), 12, 8, "JPG"));
    }

    std::unique_ptr<ZStoreCatalogue> Store;
    ZShippedTexts Texts;
    ZScriptedPrompter Prompter;
    ZDataBase Other;
    QString VolumeFolder, In, Film;
};

// The longest name the file system allows, umlauts in it, in folders below the film's volume:
// imported where it lies, stored whole, found again by the next run and resolved to the file.
class LongFileNameImport : public ZStoreOnBackend
{
protected:
    void SetUp() override
    {
        ZStoreOnBackend::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        Store->Settings->SetBool1Flag(17, true); // checksums stored: the next run finds the file
        // The film is asked for: one whose volume holds the folder takes the file where it lies.
        Store->Settings->SetBool1Flag(27, true);
        for (int flag : {28, 30})
            Store->Settings->SetBool1Flag(flag, false);
        ASSERT_TRUE(Store->Settings->SaveCustomising());
        VolumeFolder = Store->Path(QStringLiteral("volume/"));
        ASSERT_TRUE(QDir().mkpath(VolumeFolder));
        Film = Store->AddFilm(1, Store->AddVolume(QStringLiteral("Ziel"), VolumeFolder, ZVolume::PathAbsolute));
        Targets.Film = Film;
    }

    // 255 bytes in UTF-8, ".jpg" included.
    static QString LongestName()
    {
        const QString pattern = QStringLiteral("Grüße aus Köln, Übersicht über die Straßen ");
        QString stem;
        for (int i = 0; QFile::encodeName(stem).size() < 251; ++i) {
            const QChar next = pattern[i % pattern.size()];
            stem += QFile::encodeName(stem + next).size() <= 251 ? next : QLatin1Char('x');
        }
        return stem + QStringLiteral(".jpg");
    }

    ZImportResult Import(const QString &folder, const QString &name)
    {
        ZOrvenaImport engine(*Store->Db);
        engine.AddFolder(folder, {name}, icmUndecided);
        return engine.Execute();
    }

    QStringList Column(const QString &select) { return ReadColumn(*Store->Db->Backend(), select); }

    ZShippedTexts Texts;
    ZScriptedTargets Targets;
    ZScriptedPrompter Prompter;
    QString VolumeFolder, Film;
};

TEST_P(LongFileNameImport, TheLongestLegalNameInFoldersBelowTheVolumeIsStoredWholeFoundAgainAndResolved)
{
    const QString name = LongestName();
    ASSERT_EQ(QFile::encodeName(name).size(), 255);
    ASSERT_GT(name.size(), 200);
    const QString below = QStringLiteral("Reise nach Köln im Sommer/Tag 1, Dom und Altstadt/");
    // Longer than the file-name column once was.
    ASSERT_GT((below + name).size(), 255);
    const QString folder = VolumeFolder + below;
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(WriteQtPicture(folder + name, 12, 8, "JPG"));

    const ZImportResult result = Import(folder, name);
    EXPECT_EQ(result.Imported, 1);
    EXPECT_EQ(Targets.Asked, QStringList{QStringLiteral("film")});
    EXPECT_TRUE(Prompter.Messages().isEmpty()) << Prompter.Messages().value(0).Text.toStdString();
    EXPECT_EQ(Column(QStringLiteral("select filename from bilder")), QStringList{below + name});
    EXPECT_EQ(Column(QStringLiteral("select orgnam from bilder")), QStringList{name});
    const std::unique_ptr<ZBild> picture = Store->Read<ZBild>(Column(QStringLiteral("select ukey from bilder")).value(0));
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->GetFullFileName(), folder + name);
    EXPECT_TRUE(QFileInfo(picture->GetFullFileName()).isFile());

    // By its checksum, size and whole original name.
    const ZImportResult again = Import(folder, name);
    EXPECT_EQ(again.Imported, 0);
    EXPECT_EQ(again.AlreadyCatalogued, 1);
    EXPECT_EQ(Column(QStringLiteral("select count(*) from bilder")), QStringList{QStringLiteral("1")});
}

INSTANTIATE_TEST_SUITE_P(Backends, LongFileNameImport, ::testing::Values(uint8_t(sqlFirebird), uint8_t(sqlMySql)),
                         StoreBackendName);

TEST_F(ImportOnMariaDb, AFilmLockedByAnotherUserEndsTheRunAndAFreeFilmTakesTheMovedFiles)
{
    const QStringList files{QStringLiteral("a.jpg"), QStringLiteral("b.jpg")};
    Other.BeginTransaction();
    ASSERT_TRUE(Other.LockRows(*Other.TableByTypeCode(ZFilm(nullptr).GetTypeCode()), QStringLiteral("ukey = ?"), {Film}));
    {
        ZOrvenaImport engine(*Store->Db);
        engine.FilmKey = Film;
        engine.AddFolder(In, files, icmMove);
        const ZImportResult result = engine.Execute();
        EXPECT_EQ(result.Imported, 0);
        EXPECT_TRUE(result.FilledFilms.isEmpty());
    }
    EXPECT_EQ(Prompter.RecordLockedBoxes().size(), 1);
    EXPECT_FALSE(Store->Db->InTransaction());
    EXPECT_TRUE(QFileInfo::exists(In + QStringLiteral("a.jpg")) && QFileInfo::exists(In + QStringLiteral("b.jpg")));
    EXPECT_TRUE(QDir(VolumeFolder).entryList(QDir::Files | QDir::Hidden).isEmpty());
    Other.RollbackTransaction();

    ZOrvenaImport engine(*Store->Db);
    engine.FilmKey = Film;
    engine.AddFolder(In, files, icmMove);
    EXPECT_EQ(engine.Execute().Imported, 2);
    EXPECT_TRUE(QDir(In).entryList(QDir::Files | QDir::Hidden).isEmpty());
    EXPECT_EQ(QDir(VolumeFolder).entryList(QDir::Files, QDir::Name), files);
    EXPECT_EQ(ReadColumn(*Store->Db->Backend(), QStringLiteral("select bilder from filme")), QStringList{QStringLiteral("2")});
}

} // namespace
