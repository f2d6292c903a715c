// The import engine against its floor, and whether its cost per file grows with the catalogue.
//   (a) N generated camera-sized JPEG files with EXIF imported through ZOrvenaImport as copies
//       into a film's volume folder (CRC, preview, thumbnail, EXIF import), one file on each
//       usable CPU, against the same pixel and file work by bare library calls on as many worker
//       threads (the head's CRC, the copy with fsync, the full decode, preview and thumbnail
//       fitted, encoded and written with fsync, the EXIF read): engine_ratio, the median of the
//       rounds' own ratios, and the CPU time per picture of both.
//   (b) M small JPEG files, one film per 999: the time per file of the last 1,000 into a catalogue
//       of the others against the same files into a new catalogue, in turns: growth.
//   import_engine_bench [--pictures N] [--width W] [--height H] [--small M]
// The last line is "ratio=<engine_ratio>".
#include "BenchCatalogue.h"
#include "BenchImportWork.h"
#include "BenchPictures.h"
#include "BenchTiming.h"
#include "GloVar.h"
#include "Import.h"
#include "MemoryReuse.h"
#include "ObjectTypes.h"
#include "Prompter.h"
#include "database/backends/FirebirdBackend.h"
#include "entities/Film.h"
#include "entities/Volume.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <exiv2/exiv2.hpp>

#include <cstdio>

namespace {

// A run that asks anything is no measurement.
class ZNoQuestions : public ZPrompter
{
public:
    ZModalResult message(ZMessageKind, const QString &text, int) override
    {
        throw std::runtime_error("unexpected box: " + text.toStdString());
    }
};

void AddExif(const QString &file, int index)
{
    std::unique_ptr<Exiv2::Image> image = Exiv2::ImageFactory::open(QFile::encodeName(file).toStdString());
    image->readMetadata();
    Exiv2::ExifData &exif = image->exifData();
    exif["Exif.Image.Make"] = "Benchmark";
    exif["Exif.Image.Model"] = "Camera " + std::to_string(index % 4);
    exif["Exif.Photo.DateTimeOriginal"] = "2024:05:17 10:11:12";
    exif["Exif.Photo.ExposureTime"] = Exiv2::URational(1, 250);
    exif["Exif.Photo.FNumber"] = Exiv2::URational(56, 10);
    exif["Exif.Photo.FocalLength"] = Exiv2::URational(35, 1);
    image->writeMetadata();
}

struct ZCatalogue
{
    std::unique_ptr<ZDataBase> Database;
    std::unique_ptr<ZCustomising> Settings;
};

// The attached database with its settings, made the program's catalogue.
ZCatalogue Installed(std::unique_ptr<ZDataBase> database)
{
    ZCatalogue catalogue;
    catalogue.Database = std::move(database);
    DataBase = catalogue.Database.get();
    catalogue.Settings = std::make_unique<ZCustomising>(catalogue.Database.get());
    Customising = catalogue.Settings.get();
    return catalogue;
}

ZCatalogue NewCatalogue(const QString &folder)
{
    QDir().mkpath(folder);
    const QString file = folder + QStringLiteral("/catalogue.fdb");
    auto database = std::make_unique<ZDataBase>();
    CreateAndAttachCatalogue(*database, file);
    ZCatalogue catalogue = Installed(std::move(database));
    WriteNewCatalogueSettings(*catalogue.Settings);
    CreateStoreVolumes(*catalogue.Database, file);
    return catalogue;
}

void Close(ZCatalogue &catalogue)
{
    Customising = nullptr;
    DataBase = nullptr;
    catalogue.Settings.reset();
    catalogue.Database.reset();
}

int CountPictures(ZDataBase &database)
{
    ZDataSet &data = database.Backend()->DataSet();
    data.SetStatement(QStringLiteral("select count(*) from bilder"), {});
    data.Open();
    const int rows = data.Eof() ? 0 : data.FieldValue(0).toInt();
    data.Close();
    return rows;
}

// Every file was copied into the volume unchanged, has its preview and thumbnail in the store and
// its EXIF date in its row.
void CheckImported(ZDataBase &database, const QString &in, const QStringList &names, const QString &volumeFolder,
                   const QString &filmKey)
{
    for (const QString &name : names) {
        QFile source(in + name), copy(volumeFolder + name);
        if (!source.open(QIODevice::ReadOnly) || !copy.open(QIODevice::ReadOnly) || source.readAll() != copy.readAll())
            throw std::runtime_error("the volume's copy of " + name.toStdString() + " is not the file");
    }
    const QDir store(QFileInfo(database.DatabaseFileName()).absolutePath() + QStringLiteral("/catalogue/")
                     + filmKey.toLower());
    if (store.entryList({QStringLiteral("*.prv.jpg")}, QDir::Files).size() != names.size()
        || store.entryList({QStringLiteral("*.thb.jpg")}, QDir::Files).size() != names.size())
        throw std::runtime_error("not every picture has its preview and thumbnail");
    ZDataSet &data = database.Backend()->DataSet();
    // Dates are kept as their text.
    data.SetStatement(QStringLiteral("select count(*) from bilder where makedate = ?"), {QStringLiteral("20240517")});
    data.Open();
    const int dated = data.Eof() ? 0 : data.FieldValue(0).toInt();
    data.Close();
    if (dated != names.size())
        throw std::runtime_error("not every picture has its EXIF date");
}

// The picture key of each file, by its name.
QStringList PictureKeys(ZDataBase &database, const QStringList &names)
{
    QStringList keys;
    ZDataSet &data = database.Backend()->DataSet();
    for (const QString &name : names) {
        data.SetStatement(QStringLiteral("select ukey from bilder where orgnam = ?"), {name});
        data.Open();
        keys.append(data.Eof() ? QString() : data.FieldValue(0).toString());
        data.Close();
    }
    return keys;
}

// The switches of the engine's runs.
void EngineSettings(ZCustomising &settings)
{
    settings.SetBool1Flag(17, true); // CRC
    settings.SetBool1Flag(3, true);  // EXIF import
    settings.SetInteger(10015, 1);   // full decode
}

// The floor's work as the settings of a new catalogue of the run give it.
ZFloorWork EngineFloorWork(const ZCustomising &settings, const QString &out)
{
    ZFloorWork work = ImportFloorWork(settings, out);
    work.CopyFile = true;
    // The values the EXIF import keeps: the file's data read whole, the date taken among them.
    work.ReadMetadata = [](const QString &file) {
        std::unique_ptr<Exiv2::Image> image = Exiv2::ImageFactory::open(QFile::encodeName(file).toStdString());
        image->readMetadata();
        const Exiv2::ExifData &exif = image->exifData();
        const auto date = exif.findKey(Exiv2::ExifKey("Exif.Photo.DateTimeOriginal"));
        return date != exif.end() && date->toString() == "2024:05:17 10:11:12";
    };
    return work;
}

// Every file copied unchanged, its preview and thumbnail written, its EXIF date read, and the
// preview and thumbnail of the sample showing their files' pictures.
void CheckEngineFloor(const ZFloorRun &run, const QString &in, const QStringList &names, const ZFloorWork &work)
{
    if (run.Files != names.size() || run.WithMetadata != names.size())
        throw std::runtime_error("the floor did not read every file");
    const QDir out(work.Out);
    if (out.entryList({QStringLiteral("*.prv.jpg")}, QDir::Files).size() != names.size()
        || out.entryList({QStringLiteral("*.thb.jpg")}, QDir::Files).size() != names.size())
        throw std::runtime_error("the floor did not write every preview and thumbnail");
    for (const QString &name : names) {
        QFile source(in + name), copy(work.Out + QLatin1Char('/') + name);
        if (!source.open(QIODevice::ReadOnly) || !copy.open(QIODevice::ReadOnly) || source.readAll() != copy.readAll())
            throw std::runtime_error("the floor's copy of " + name.toStdString() + " is not the file");
    }
    for (const qsizetype i : SampleIndexes(names.size())) {
        CheckShowsPicture(FloorOutput(work, names[i], ".prv.jpg"), in + names[i], 1, work.Preview, "the floor's preview");
        CheckShowsPicture(FloorOutput(work, names[i], ".thb.jpg"), in + names[i], 1, work.Thumbnail,
                          "the floor's thumbnail");
    }
}

struct ZEngineRun
{
    double Seconds = 0;
    double CpuSeconds = 0;
};

// (a): the run, into a catalogue of its own in folder; the preview and thumbnail of the sample
// checked against work's boxes.
ZEngineRun EngineRun(const QString &folder, const QString &in, const QStringList &names, const ZFloorWork &work)
{
    ZCatalogue catalogue = NewCatalogue(folder);
    ZDataBase &database = *catalogue.Database;
    ZCustomising &settings = *catalogue.Settings;
    EngineSettings(settings);
    if (!settings.SaveCustomising())
        throw std::runtime_error("the settings could not be saved");
    const QString volumeFolder = folder + QStringLiteral("/volume/");
    QDir().mkpath(volumeFolder);
    std::unique_ptr<ZDataRecord> volume = database.TableByTypeCode(ZVolume(nullptr).GetTypeCode())->CreateRecord();
    volume->FieldByID(FieldIdUkey)->SetAsString(NewRecordKey());
    volume->FieldByID(FieldIdCaption)->SetAsString(QStringLiteral("Ziel"));
    volume->FieldByID(ZVolume::FieldPath)->SetAsString(volumeFolder);
    volume->InsertRecord();
    std::unique_ptr<ZDataRecord> film = database.TableByTypeCode(ZFilm(nullptr).GetTypeCode())->CreateRecord();
    film->FieldByID(FieldIdUkey)->SetAsString(NewRecordKey());
    film->FieldByID(FieldIdCaption)->SetAsString(QStringLiteral("Import"));
    film->FieldByID(ZFilm::FieldNummer)->SetAsInteger(1);
    film->FieldByID(ZFilm::FieldVolume)->LoadStorageText(volume->Ukey());
    film->InsertRecord();

    ZOrvenaImport engine(database);
    engine.FilmKey = film->Ukey();
    engine.AddFolder(in, names, icmCopy);
    QElapsedTimer clock;
    ZEngineRun run;
    const double cpu = ProcessCpuSeconds();
    clock.start();
    const ZImportResult result = engine.Execute();
    run.Seconds = double(clock.nsecsElapsed()) / 1e9;
    run.CpuSeconds = ProcessCpuSeconds() - cpu;
    if (result.Imported != names.size() || CountPictures(database) != names.size()
        || QDir(volumeFolder).entryList(QDir::Files).size() != names.size())
        throw std::runtime_error("not every picture was imported");
    CheckImported(database, in, names, volumeFolder, film->Ukey());
    const QString store = QFileInfo(database.DatabaseFileName()).absolutePath() + QStringLiteral("/catalogue/")
                          + film->Ukey().toLower() + QLatin1Char('/');
    const QStringList keys = PictureKeys(database, names);
    for (const qsizetype i : SampleIndexes(names.size())) {
        const QString stem = store + keys[i].toLower();
        CheckShowsPicture(stem + QStringLiteral(".prv.jpg"), in + names[i], 1, work.Preview, "the engine's preview");
        CheckShowsPicture(stem + QStringLiteral(".thb.jpg"), in + names[i], 1, work.Thumbnail,
                          "the engine's thumbnail");
    }
    Close(catalogue);
    return run;
}

// The switches of the small files' runs: CRC, each file where it is, a new film for each pass.
void SmallFileSettings(ZCustomising &settings)
{
    settings.SetBool1Flag(17, true);
    settings.SetBool1Flag(2, true);
    settings.SetBool1Flag(27, false);
    settings.SetBool1Flag(30, true);
    if (!settings.SaveCustomising())
        throw std::runtime_error("the settings could not be saved");
}

// The catalogue file of folder, attached with its settings.
ZCatalogue OpenCatalogue(const QString &folder)
{
    auto database = std::make_unique<ZDataBase>();
    if (!AttachLocalCatalogue(*database, folder + QStringLiteral("/catalogue.fdb")))
        throw std::runtime_error("the catalogue could not be attached");
    ZCatalogue catalogue = Installed(std::move(database));
    catalogue.Database->ReloadStoreVolumes();
    return catalogue;
}

// Imports the files of in into the catalogue, which then holds total pictures; the time per file
// in nanoseconds, the median of five parts: a pause of the machine in one part does not move it.
double ImportSmallFiles(ZCatalogue &catalogue, const QString &in, const QStringList &names, int total)
{
    std::vector<qint64> stamps;
    stamps.reserve(size_t(names.size()) + 1);
    QElapsedTimer clock;
    ZOrvenaImport engine(*catalogue.Database);
    engine.AddFolder(in, names, icmUndecided);
    engine.OnFileImported = [&](const QString &) { stamps.push_back(clock.nsecsElapsed()); };
    clock.start();
    stamps.push_back(0);
    const ZImportResult result = engine.Execute();
    if (result.Imported != names.size() || CountPictures(*catalogue.Database) != total)
        throw std::runtime_error("not every small picture was imported");
    const qsizetype part = std::max<qsizetype>(1, names.size() / 5);
    std::vector<double> parts;
    for (qsizetype k = 0; k < 5; ++k)
        parts.push_back(double(stamps[size_t((k + 1) * part)] - stamps[size_t(k * part)]) / double(part));
    return Median(parts);
}

// (b): the time per file of the last 1,000 of count small files, imported into a copy of the
// catalogue of the others, against the same 1,000 into a new catalogue. The two take turns: the
// speed of the machine changes over a run, and a first and a last 1,000 timed in one import
// measured that as much as the catalogue.
double GrowthRun(const QString &folder, int count, int rounds)
{
    const QString in = folder + QStringLiteral("/b/in/");
    QDir().mkpath(in);
    QStringList names;
    for (int i = 0; i < count; ++i) {
        const QString name = QStringLiteral("s%1.jpg").arg(i, 5, 10, QLatin1Char('0'));
        SaveJpegFile(TexturedPhoto(64, 48, uint32_t(i + 1)), in + name, 90);
        names.append(name);
    }
    const int batch = std::min(1000, count / 2);
    const QStringList earlier = names.mid(0, count - batch);
    const QStringList last = names.mid(count - batch);
    const QString grownFolder = folder + QStringLiteral("/b/grown");
    QElapsedTimer clock;
    clock.start();
    {
        ZCatalogue grown = NewCatalogue(grownFolder);
        SmallFileSettings(*grown.Settings);
        ImportSmallFiles(grown, in, earlier, int(earlier.size()));
        Close(grown);
    }
    std::printf("small files: the first %d imported in %.1f s\n", int(earlier.size()), Milliseconds(clock) / 1e3);
    std::vector<double> intoNew, intoGrown;
    const QString side = folder + QStringLiteral("/b/side");
    for (int round = 0; round < rounds; ++round) {
        auto newSide = [&] {
            ZCatalogue catalogue = NewCatalogue(side);
            SmallFileSettings(*catalogue.Settings);
            intoNew.push_back(ImportSmallFiles(catalogue, in, last, batch));
            Close(catalogue);
            QDir(side).removeRecursively();
        };
        auto grownSide = [&] {
            QDir().mkpath(side + QStringLiteral("/catalogue"));
            if (!QFile::copy(grownFolder + QStringLiteral("/catalogue.fdb"), side + QStringLiteral("/catalogue.fdb")))
                throw std::runtime_error("the grown catalogue could not be copied");
            ::sync(); // the copy's write-back is not the import's
            ZCatalogue catalogue = OpenCatalogue(side);
            intoGrown.push_back(ImportSmallFiles(catalogue, in, last, count));
            Close(catalogue);
            QDir(side).removeRecursively();
        };
        InTurn(round, newSide, grownSide);
        std::printf("round %d: the last %d: %.3f ms per file into a new catalogue, %.3f ms into one of %d (%.3f)\n",
                    round + 1, batch, intoNew.back() / 1e6, intoGrown.back() / 1e6, int(earlier.size()),
                    intoGrown.back() / intoNew.back());
        std::fflush(stdout);
    }
    std::printf("small files, medians of %d rounds: %.3f ms per file into a new catalogue, %.3f ms into one of %d\n",
                rounds, Median(intoNew) / 1e6, Median(intoGrown) / 1e6, int(earlier.size()));
    return MedianOfRatios(intoGrown, intoNew);
}

} // namespace

int main(int argc, char **argv)
{
    ReuseFreedMemory();
    DefaultToOffscreenPlatform();
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("The import engine against its bare pixel and file work."));
    parser.addHelpOption();
    parser.addOption({QStringLiteral("pictures"), QStringLiteral("camera-sized pictures"), QStringLiteral("N"), QStringLiteral("60")});
    parser.addOption({QStringLiteral("rounds"), QStringLiteral("rounds of each side"), QStringLiteral("R"), QStringLiteral("5")});
    parser.addOption({QStringLiteral("width"), QStringLiteral("their width"), QStringLiteral("W"), QStringLiteral("4000")});
    parser.addOption({QStringLiteral("height"), QStringLiteral("their height"), QStringLiteral("H"), QStringLiteral("3000")});
    parser.addOption({QStringLiteral("small"), QStringLiteral("small pictures of the growth run"), QStringLiteral("M"), QStringLiteral("10000")});
    parser.process(app);
    const int pictures = parser.value(QStringLiteral("pictures")).toInt();
    const int width = parser.value(QStringLiteral("width")).toInt();
    const int height = parser.value(QStringLiteral("height")).toInt();
    const int small = parser.value(QStringLiteral("small")).toInt();
    const int rounds = parser.value(QStringLiteral("rounds")).toInt();
    if (rounds < 1 || pictures < 1 || width < 16 || height < 16 || small < 10) {
        std::fprintf(stderr, "import_engine_bench: bad arguments\n");
        return 2;
    }
    ZNoQuestions noQuestions;
    SetPrompter(&noQuestions);
    try {
        QTemporaryDir dir;
        const QString in = dir.path() + QStringLiteral("/in/");
        QDir().mkpath(in);
        QStringList names, files;
        for (int i = 0; i < pictures; ++i) {
            names.append(QStringLiteral("IMG_%1.jpg").arg(i, 4, 10, QLatin1Char('0')));
            files.append(in + names.back());
        }
        GeneratePictures(files, width, height);
        for (int i = 0; i < pictures; ++i)
            AddExif(files[i], i);
        ::sync();
        ZFloorWork work;
        {
            ZCatalogue settings = NewCatalogue(dir.path() + QStringLiteral("/settings"));
            EngineSettings(*settings.Settings);
            work = EngineFloorWork(*settings.Settings, dir.path() + QStringLiteral("/floor"));
            Close(settings);
        }
        // Untimed: the library's first tables and the files in the page cache on both sides.
        ImportFloor(files.mid(0, 5), work);
        QDir(work.Out).removeRecursively();
        std::printf("threads: %d usable CPUs, the engine reads %d files ahead, the floor runs %d workers\n",
                    UsableCpuCount(), ZOrvenaImport::DefaultFilesReadAhead(), work.Threads);
        // The sides take turns, the one that starts changing from round to round; each engine run
        // imports all files into a new catalogue, and both sides' work is checked.
        std::vector<double> engines, floors, engineCpu, floorCpu;
        for (int round = 0; round < rounds; ++round) {
            const QString folder = dir.path() + QStringLiteral("/a%1").arg(round + 1);
            ZEngineRun engineRun;
            ZFloorRun floorRun;
            auto engineSide = [&] { engineRun = EngineRun(folder, in, names, work); };
            auto floorSide = [&] { floorRun = ImportFloor(files, work); };
            InTurn(round, engineSide, floorSide);
            CheckEngineFloor(floorRun, in, names, work);
            engines.push_back(engineRun.Seconds);
            floors.push_back(floorRun.Seconds);
            engineCpu.push_back(engineRun.CpuSeconds);
            floorCpu.push_back(floorRun.CpuSeconds);
            std::printf("round %d: engine %.1f ms per picture (CPU %.1f), floor %.1f ms per picture (CPU %.1f)\n",
                        round + 1, 1e3 * engineRun.Seconds / pictures, 1e3 * engineRun.CpuSeconds / pictures,
                        1e3 * floorRun.Seconds / pictures, 1e3 * floorRun.CpuSeconds / pictures);
            std::fflush(stdout);
            QDir(folder).removeRecursively();
            QDir(work.Out).removeRecursively();
        }
        const double engine = Median(engines);
        const double floor = Median(floors);
        const double engineRatio = MedianOfRatios(engines, floors);
        std::printf("camera pictures: %d of %dx%d, median of %d rounds: engine %.1f ms per picture, floor %.1f ms "
                    "per picture\n",
                    pictures, width, height, rounds, 1e3 * engine / pictures, 1e3 * floor / pictures);
        std::printf("CPU time per picture, medians: engine %.1f ms, floor %.1f ms (engine / floor %.3f)\n",
                    1e3 * Median(engineCpu) / pictures, 1e3 * Median(floorCpu) / pictures,
                    Median(engineCpu) / Median(floorCpu));
        std::printf("engine / floor, ratio of the medians %.3f\n", engine / floor);
        std::printf("engine_ratio=%.3f\n", engineRatio);
        const double growth = GrowthRun(dir.path(), small, rounds);
        std::printf("load: %s\n", qPrintable(MachineLoad()));
        std::printf("growth=%.3f\n", growth);
        std::printf("ratio=%.3f\n", engineRatio);
    } catch (const std::exception &error) {
        SetPrompter(nullptr);
        std::fprintf(stderr, "import_engine_bench: %s\n", error.what());
        return 1;
    }
    SetPrompter(nullptr);
    return 0;
}
