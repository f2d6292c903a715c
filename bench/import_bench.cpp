// Import speed against its floor. Generates N textured camera-sized JPEG files and, in rounds in
// which the sides take turns, imports them as copies into a new film of a local catalogue through
// the store's own import (CRC, decode, stored copy, preview, thumbnail, row, commit, files), one
// file on each usable CPU, against the same pixel and file work done by bare library calls on as
// many worker threads (the head's CRC, the decode at the import's scale, the copy, preview and
// thumbnail encoded and written with fsync). Every round is checked on both sides: the rows, the
// files, and the pixels of the copy, preview and thumbnail of a sample of the files.
//   import_bench [--pictures N] [--rounds R] [--width W] [--height H] [--filter 0|1|2] [--scale 0..4]
//                [--keep DIR] [--steps]
// The last line is "ratio=<import time / floor time>", the median of the rounds' own ratios (a
// round's two sides ran side by side).
#include "BenchCatalogue.h"
#include "BenchImportWork.h"
#include "BenchPictures.h"
#include "BenchTiming.h"
#include "GloVar.h"
#include "MemoryReuse.h"
#include "ObjectTypes.h"
#include "Tools.h"
#include "database/backends/FirebirdBackend.h"
#include "entities/Bild.h"
#include "entities/Entry.h"
#include "imaging/Codecs.h"
#include "imaging/FormatRegistry.h"
#include "imaging/Resample.h"
#include "store/PictureStore.h"

#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <thread>
#include <vector>

#include <jpeglib.h>
#include <unistd.h>

namespace {

constexpr int tFilme = 2;
constexpr int tBilder = 3;

std::unique_ptr<ZDataRecord> InsertFilm(ZDataBase &database, int number)
{
    std::unique_ptr<ZDataRecord> film = database.GetTable(tFilme)->CreateRecord();
    film->FieldByID(FieldIdUkey)->SetAsString(NewRecordKey());
    film->FieldByID(FieldIdCaption)->SetAsString(QStringLiteral("Import"));
    film->Fields().FieldByName(QStringLiteral("nummer"))->SetAsInteger(number);
    film->InsertRecord();
    return film;
}

void PrintSteps(ZDataBase &database, const ZDataRecord &film, const QStringList &files, int filter);

struct ZImportResult
{
    double Seconds = 0;
    double CpuSeconds = 0;
    double SystemSeconds = 0;
    int Rows = 0, Copies = 0, Previews = 0, Thumbnails = 0;
    QString PreviewSize, ThumbnailSize;
    // The stored copy's size, which is the size the import decoded at.
    int CopyWidth = 0, CopyHeight = 0;
    QString Folder; // of the film's store files
    QStringList Keys; // of the pictures, in the order of the files
};

// The pictures of the film as another attachment sees them: the rows the import committed.
int CommittedPictures(const QString &catalogue, const QString &film)
{
    ZConnectParams params;
    params.Database = catalogue;
    params.User = QStringLiteral("sysdba");
    const std::unique_ptr<ZBackend> reader = OpenFirebirdDatabase(params);
    ZDataSet &data = reader->DataSet();
    data.SetStatement(QStringLiteral("select count(*) from bilder where film = ?"), {film});
    data.Open();
    const int rows = data.Eof() ? 0 : data.FieldValue(0).toInt();
    data.Close();
    return rows;
}

// A new local catalogue with the import switches of this run: duplicate detection by CRC, the
// anti-aliasing and the JPEG load scale asked for.
struct ZBenchCatalogue
{
    QString File;
    ZDataBase Database;
    std::unique_ptr<ZCustomising> Settings;

    ZBenchCatalogue(const QString &folder, int filter, int scale) : File(folder + QStringLiteral("/catalogue.fdb"))
    {
        CreateAndAttachCatalogue(Database, File);
        DataBase = &Database;
        Settings = std::make_unique<ZCustomising>(&Database);
        Customising = Settings.get();
        WriteNewCatalogueSettings(*Settings);
        Settings->SetBool1Flag(17, true);
        Settings->SetInteger(10009, filter);
        Settings->SetInteger(10010, filter);
        Settings->SetInteger(10015, scale);
        CreateStoreVolumes(Database, File);
    }
    ~ZBenchCatalogue()
    {
        Customising = nullptr;
        DataBase = nullptr;
    }
};

// One round: the files imported into a new film of their own.
ZImportResult ImportRound(ZBenchCatalogue &catalogue, const QStringList &files, int filmNumber, int filter, bool steps)
{
    ZDataBase &database = catalogue.Database;
    const std::unique_ptr<ZDataRecord> film = InsertFilm(database, filmNumber);
    if (steps)
        PrintSteps(database, *film, files, filter);

    ZImportResult result;
    QElapsedTimer clock;
    const double cpu = ProcessCpuSeconds();
    const double system = ProcessSystemSeconds();
    clock.start();
    // With --steps: where the loop's time goes, read per picture.
    QElapsedTimer part;
    double loading = 0, inserting = 0, committing = 0;
    int position = 0;
    // As a run of imports does: a commit's store files are written and the pictures after it, one
    // for each CPU beyond the first (one on a single CPU), are read while this one is saved, and
    // the run ends when the last are written.
    const int ahead = std::max(1, UsableCpuCount() - 1);
    {
        const ZStoreWriteBehind writeBehind(database);
        const ZPictureReadAhead readAhead(database);
        for (qsizetype index = 0; index < files.size(); ++index) {
            const QString &file = files[index];
            std::unique_ptr<ZDataRecord> record = database.GetTable(tBilder)->CreateRecord();
            auto *picture = dynamic_cast<ZBild *>(record.get());
            if (!picture)
                throw std::runtime_error("no picture entity");
            picture->FieldByID(FieldIdUkey)->SetAsString(NewRecordKey());
            result.Keys.append(picture->Ukey());
            picture->FieldByID(ZBild::FieldFilm)->SetAsDataRecord(film.get());
            picture->FieldByID(ZBild::FieldFilmPos)->SetAsInteger(++position);
            database.BeginTransaction();
            part.start();
            database.ReadPicturesAhead(files.mid(index + 1, ahead), 0);
            picture->LoadPictureFile(file, 0);
            loading += double(part.nsecsElapsed());
            part.start();
            picture->InsertRecord();
            inserting += double(part.nsecsElapsed());
            part.start();
            database.CommitTransaction();
            committing += double(part.nsecsElapsed());
        }
    }
    result.Seconds = double(clock.nsecsElapsed()) / 1e9;
    result.CpuSeconds = ProcessCpuSeconds() - cpu;
    result.SystemSeconds = ProcessSystemSeconds() - system;
    result.Rows = CommittedPictures(catalogue.File, film->Ukey());
    if (steps) {
        const double scale = 1e6 * double(files.size());
        std::printf("import loop (ms per picture): load picture file %.1f, insert %.1f, commit with the store files %.1f\n",
                    loading / scale, inserting / scale, committing / scale);
    }

    // What the run left in the store, so a fast run that wrote nothing cannot pass.
    const QString storeFolder = QFileInfo(catalogue.File).absolutePath() + QStringLiteral("/catalogue/");
    const QString filmFolder = storeFolder + film->Ukey().toLower() + QLatin1Char('/');
    const QDir store(filmFolder);
    const QStringList copies = store.entryList({QStringLiteral("*.pix.jpg")}, QDir::Files);
    result.Copies = int(copies.size());
    result.Folder = filmFolder;
    if (!copies.isEmpty()) {
        const ZImageInfo info = ReadImageInfo(filmFolder + copies.first());
        result.CopyWidth = info.Width;
        result.CopyHeight = info.Height;
    }
    const QStringList previews = store.entryList({QStringLiteral("*.prv.jpg")}, QDir::Files);
    const QStringList thumbnails = store.entryList({QStringLiteral("*.thb.jpg")}, QDir::Files);
    result.Previews = int(previews.size());
    result.Thumbnails = int(thumbnails.size());
    if (!previews.isEmpty()) {
        const ZImageInfo info = ReadImageInfo(filmFolder + previews.first());
        result.PreviewSize = QStringLiteral("%1x%2").arg(info.Width).arg(info.Height);
    }
    if (!thumbnails.isEmpty()) {
        const ZImageInfo info = ReadImageInfo(filmFolder + thumbnails.first());
        result.ThumbnailSize = QStringLiteral("%1x%2").arg(info.Width).arg(info.Height);
    }
    return result;
}

// The import's copies, previews and thumbnails of the sample show their files' pictures.
void CheckImportPixels(const ZImportResult &import, const QStringList &files, const ZFloorWork &work)
{
    for (const qsizetype i : SampleIndexes(files.size())) {
        const QString stem = import.Folder + import.Keys[i].toLower();
        CheckShowsPicture(stem + QStringLiteral(".pix.jpg"), files[i], work.Denominator, {}, "the import's copy");
        CheckShowsPicture(stem + QStringLiteral(".prv.jpg"), files[i], work.Denominator, work.Preview,
                          "the import's preview");
        CheckShowsPicture(stem + QStringLiteral(".thb.jpg"), files[i], work.Denominator, work.Thumbnail,
                          "the import's thumbnail");
    }
}

// The floor wrote three files for each file, and those of the sample show its pictures.
void CheckFloor(const ZFloorRun &run, const QStringList &files, const ZFloorWork &work)
{
    const QDir out(work.Out);
    if (run.Files != files.size() || out.entryList({QStringLiteral("*.pix.jpg")}, QDir::Files).size() != files.size()
        || out.entryList({QStringLiteral("*.prv.jpg")}, QDir::Files).size() != files.size()
        || out.entryList({QStringLiteral("*.thb.jpg")}, QDir::Files).size() != files.size())
        throw std::runtime_error("the floor did not write every file");
    for (const qsizetype i : SampleIndexes(files.size())) {
        CheckShowsPicture(FloorOutput(work, files[i], ".pix.jpg"), files[i], work.Denominator, {}, "the floor's copy");
        CheckShowsPicture(FloorOutput(work, files[i], ".prv.jpg"), files[i], work.Denominator, work.Preview,
                          "the floor's preview");
        CheckShowsPicture(FloorOutput(work, files[i], ".thb.jpg"), files[i], work.Denominator, work.Thumbnail,
                          "the floor's thumbnail");
    }
}

// The import's steps one by one on the first files, with the routines the import is made of,
// for seeing where the time goes; the store's fitting against the filter run straight over the
// full picture, with the largest difference of a channel between the two. Milliseconds per
// picture.
void PrintSteps(ZDataBase &database, const ZDataRecord &film, const QStringList &files, int filter)
{
    const int count = int(std::min<qsizetype>(files.size(), 20));
    double crc = 0, decode = 0, copy = 0, fitted = 0, direct = 0, encode = 0;
    int largestDifference = 0;
    std::unique_ptr<ZDataRecord> record = database.GetTable(tBilder)->CreateRecord();
    auto &picture = dynamic_cast<ZBild &>(*record);
    picture.FieldByID(FieldIdUkey)->SetAsString(NewRecordKey());
    picture.FieldByID(ZBild::FieldFilm)->SetAsDataRecord(&film);
    QElapsedTimer clock;
    for (int i = 0; i < count; ++i) {
        QString text, error;
        clock.start();
        GetFileCrc32(8, files[i], text, error);
        crc += double(clock.nsecsElapsed());
        ZBitmap work;
        clock.start();
        LoadImageFile(files[i], work);
        decode += double(clock.nsecsElapsed());
        clock.start();
        const QByteArray stored = EncodeJpeg(work, 81);
        copy += double(clock.nsecsElapsed());
        for (const QSize box : {QSize(300, 200), QSize(100, 100)}) {
            ZBitmap store;
            clock.start();
            database.FitBitmap(picture, work, true, store, filter, box.height(), box.width());
            fitted += double(clock.nsecsElapsed());
            clock.start();
            const ZBitmap plain = ResampleBitmap(work, store.Width(), store.Height(), ZResampleFilter(filter));
            direct += double(clock.nsecsElapsed());
            clock.start();
            if (EncodeJpeg(store, 81).isEmpty() || stored.isEmpty())
                throw std::runtime_error("a step wrote nothing");
            encode += double(clock.nsecsElapsed());
            for (int y = 0; y < store.Height(); ++y)
                for (qsizetype b = 0; b < store.RowBytes(); ++b)
                    largestDifference = std::max(largestDifference, std::abs(int(store.ScanLine(y)[b]) - int(plain.ScanLine(y)[b])));
        }
    }
    const double scale = 1e6 * count;
    std::printf("steps (ms per picture, %d pictures): crc %.2f, decode %.1f, copy encode %.1f, preview and thumbnail: "
                "fitting %.1f (filter over the full picture %.1f, largest difference %d), encoding %.1f\n",
                count, crc / scale, decode / scale, copy / scale, fitted / scale, direct / scale, largestDifference,
                encode / scale);
}

} // namespace

int main(int argc, char **argv)
{
    // As the program does at its start.
    ReuseFreedMemory();
    DefaultToOffscreenPlatform();
    QGuiApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Import speed against its bare pixel and file work."));
    parser.addHelpOption();
    parser.addOption({QStringLiteral("pictures"), QStringLiteral("number of pictures"), QStringLiteral("N"), QStringLiteral("60")});
    parser.addOption({QStringLiteral("rounds"), QStringLiteral("rounds of each side"), QStringLiteral("R"), QStringLiteral("7")});
    parser.addOption({QStringLiteral("width"), QStringLiteral("picture width"), QStringLiteral("W"), QStringLiteral("4000")});
    parser.addOption({QStringLiteral("height"), QStringLiteral("picture height"), QStringLiteral("H"), QStringLiteral("3000")});
    parser.addOption({QStringLiteral("filter"), QStringLiteral("anti-aliasing of previews and thumbnails"), QStringLiteral("L"), QStringLiteral("2")});
    parser.addOption({QStringLiteral("scale"), QStringLiteral("JPEG load scale setting (0 auto, 1 full .. 4 eighth)"), QStringLiteral("S"), QStringLiteral("1")});
    parser.addOption({QStringLiteral("keep"), QStringLiteral("work in this folder and keep it"), QStringLiteral("DIR")});
    parser.addOption({QStringLiteral("steps"), QStringLiteral("also time the import's steps one by one")});
    parser.process(app);
    const int pictures = parser.value(QStringLiteral("pictures")).toInt();
    const int width = parser.value(QStringLiteral("width")).toInt();
    const int height = parser.value(QStringLiteral("height")).toInt();
    const int filter = parser.value(QStringLiteral("filter")).toInt();
    const int scale = parser.value(QStringLiteral("scale")).toInt();
    const int rounds = parser.value(QStringLiteral("rounds")).toInt();
    const bool steps = parser.isSet(QStringLiteral("steps"));
    if (rounds < 1 || pictures < 1 || width < 16 || height < 16 || filter < 0 || filter > 2 || scale < 0 || scale > 4) {
        std::fprintf(stderr, "import_bench: bad arguments\n");
        return 2;
    }
    try {
        QTemporaryDir temporary;
        QString folder = parser.value(QStringLiteral("keep"));
        if (folder.isEmpty()) {
            if (!temporary.isValid())
                throw std::runtime_error("no temporary folder");
            folder = temporary.path();
        } else {
            QDir(folder).removeRecursively();
            if (!QDir().mkpath(folder))
                throw std::runtime_error("cannot make " + folder.toStdString());
        }
        QDir().mkpath(folder + QStringLiteral("/in"));
        QStringList files;
        for (int i = 1; i <= pictures; ++i)
            files << folder + QStringLiteral("/in/IMG_%1.JPG").arg(i, 4, 10, QLatin1Char('0'));
        QElapsedTimer clock;
        clock.start();
        GeneratePictures(files, width, height);
        // The generated files on the disk before anything is timed: their write-back would
        // otherwise compete with the import's own flushing, as no camera card's files do.
        ::sync();
        qint64 bytes = 0;
        for (const QString &file : files)
            bytes += QFileInfo(file).size();
        std::printf("generated %d pictures of %dx%d, %.1f MB on average, in %.1f s\n", pictures, width, height,
                    double(bytes) / pictures / 1e6, double(clock.elapsed()) / 1000.0);

        ZBenchCatalogue catalogue(folder, filter, scale);
        // A first import of a few files, not timed: it makes the tables' statements and the
        // store's folders a later import finds made, and its copies show the scale the import
        // decodes at (the automatic load scale depends on the screen).
        const QStringList firstFiles = files.mid(0, std::min<qsizetype>(files.size(), 5));
        const ZImportResult first = ImportRound(catalogue, firstFiles, 1, filter, false);
        unsigned decoded = 0;
        for (const unsigned denominator : {1u, 2u, 4u, 8u})
            if (first.CopyWidth == int((unsigned(width) + denominator - 1) / denominator)
                && first.CopyHeight == int((unsigned(height) + denominator - 1) / denominator))
                decoded = denominator;
        const unsigned asked = scale == 0 ? 0u : 1u << (scale - 1);
        if (decoded == 0 || (asked && decoded != asked))
            throw std::runtime_error("the stored copies are not of the size the load scale gives");
        ZFloorWork work = ImportFloorWork(*catalogue.Settings, folder + QStringLiteral("/floor"));
        work.Denominator = decoded;
        work.StoredCopyQuality = catalogue.Settings->GetInteger(storesettings::kCopyQuality);
        QDir(work.Out).removeRecursively();
        ImportFloor(firstFiles, work);
        QDir(work.Out).removeRecursively();
        std::printf("threads: %d usable CPUs, the import reads %d files ahead, the floor runs %d workers\n",
                    UsableCpuCount(), std::max(1, UsableCpuCount() - 1), work.Threads);

        // The sides take turns, the one that starts changing from round to round; each round
        // imports all files into a film of its own, and both sides' work is checked.
        std::vector<double> imports, floors, importCpu, floorCpu;
        for (int round = 0; round < rounds; ++round) {
            ZImportResult import;
            ZFloorRun floorRun;
            auto importSide = [&] {
                import = ImportRound(catalogue, files, round + 2, filter, steps && round == 0);
            };
            auto floorSide = [&] { floorRun = ImportFloor(files, work); };
            InTurn(round, importSide, floorSide);
            imports.push_back(import.Seconds);
            floors.push_back(floorRun.Seconds);
            importCpu.push_back(import.CpuSeconds);
            floorCpu.push_back(floorRun.CpuSeconds);
            std::printf("round %d: import %.1f ms per picture (CPU %.1f, system %.1f), floor %.1f ms per picture (CPU "
                        "%.1f, system %.1f); store: %d rows, %d copies (%dx%d), %d previews (%s), %d thumbnails (%s)\n",
                        round + 1, 1000.0 * import.Seconds / pictures, 1000.0 * import.CpuSeconds / pictures,
                        1000.0 * import.SystemSeconds / pictures, 1000.0 * floorRun.Seconds / pictures,
                        1000.0 * floorRun.CpuSeconds / pictures, 1000.0 * floorRun.SystemSeconds / pictures, import.Rows,
                        import.Copies, import.CopyWidth, import.CopyHeight, import.Previews,
                        qPrintable(import.PreviewSize), import.Thumbnails, qPrintable(import.ThumbnailSize));
            std::fflush(stdout);
            if (import.Rows != pictures)
                throw std::runtime_error("the import did not commit a row for every picture");
            if (import.Copies != pictures || import.Previews != pictures || import.Thumbnails != pictures)
                throw std::runtime_error("the import did not write every store file");
            if (import.CopyWidth != first.CopyWidth || import.CopyHeight != first.CopyHeight)
                throw std::runtime_error("the stored copies are not of the size the load scale gives");
            CheckImportPixels(import, files, work);
            CheckFloor(floorRun, files, work);
            QDir(work.Out).removeRecursively();
        }
        const double import = Median(imports);
        const double floor = Median(floors);
        std::printf("median of %d rounds: import %.1f ms per picture (%.2f pictures/s), floor at the import's scale 1/%u "
                    "%.1f ms per picture\n",
                    rounds, 1000.0 * import / pictures, pictures / import, decoded, 1000.0 * floor / pictures);
        std::printf("CPU time per picture, medians: import %.1f ms, floor %.1f ms (import / floor %.3f)\n",
                    1000.0 * Median(importCpu) / pictures, 1000.0 * Median(floorCpu) / pictures,
                    Median(importCpu) / Median(floorCpu));
        std::printf("load: %s\n", qPrintable(MachineLoad()));
        std::printf("ratio of the medians %.3f\n", import / floor);
        std::printf("ratio=%.3f\n", MedianOfRatios(imports, floors));
        return 0;
    } catch (const std::exception &error) {
        std::fprintf(stderr, "import_bench: %s\n", error.what());
        return 1;
    }
}
