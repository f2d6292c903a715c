// Import speed against its floor. Generates N textured camera-sized JPEG files, imports them as
// copies into a new local catalogue through the store's own import (CRC, decode, stored copy,
// preview, thumbnail, row, commit, files), and decodes the same files with plain libjpeg-turbo.
//   import_bench [--pictures N] [--width W] [--height H] [--filter 0|1|2] [--scale 0..4] [--keep DIR] [--steps]
// The last line is "ratio=<import time per picture / decode time per picture at the import's scale>".
#include "BenchCatalogue.h"
#include "BenchPictures.h"
#include "GloVar.h"
#include "MemoryReuse.h"
#include "ObjectTypes.h"
#include "Tools.h"
#include "UpdateTables.h"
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

std::unique_ptr<ZDataRecord> InsertFilm(ZDataBase &database)
{
    std::unique_ptr<ZDataRecord> film = database.GetTable(tFilme)->CreateRecord();
    film->FieldByID(FieldIdUkey)->SetAsString(NewRecordKey());
    film->FieldByID(FieldIdCaption)->SetAsString(QStringLiteral("Import"));
    film->Fields().FieldByName(QStringLiteral("nummer"))->SetAsInteger(1);
    film->InsertRecord();
    return film;
}

void PrintSteps(ZDataBase &database, const ZDataRecord &film, const QStringList &files, int filter);

struct ZImportResult
{
    double Seconds = 0;
    int Rows = 0, Copies = 0, Previews = 0, Thumbnails = 0;
    QString PreviewSize, ThumbnailSize;
    // The stored copy's size, which is the size the import decoded at.
    int CopyWidth = 0, CopyHeight = 0;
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

ZImportResult ImportAll(const QString &folder, const QStringList &files, int filter, int scale, bool steps)
{
    const QString catalogue = folder + QStringLiteral("/catalogue.fdb");
    QString reason;
    if (!PrepareEmbeddedFirebird(EmbeddedFirebirdFolder(), &reason))
        throw std::runtime_error(reason.toStdString());
    ZConnectParams params;
    params.Database = catalogue;
    params.User = QStringLiteral("sysdba");
    std::unique_ptr<ZBackend> backend = CreateFirebirdDatabase(params);
    QStringList log;
    if (!RunTableUpdate(*backend, {}, log))
        throw std::runtime_error("the schema could not be created");
    ZDataBase database;
    database.SetDatabaseFileName(catalogue);
    database.AttachBackend(std::move(backend), true);
    DataBase = &database;
    ZCustomising settings(&database);
    Customising = &settings;
    WriteNewCatalogueSettings(settings);
    // The import switches of this run: duplicate detection by CRC, the anti-aliasing and the
    // JPEG load scale asked for.
    settings.SetBool1Flag(17, true);
    settings.SetInteger(10009, filter);
    settings.SetInteger(10010, filter);
    settings.SetInteger(10015, scale);
    CreateStoreVolumes(database, catalogue);
    const std::unique_ptr<ZDataRecord> film = InsertFilm(database);
    if (steps)
        PrintSteps(database, *film, files, filter);

    ZImportResult result;
    QElapsedTimer clock;
    clock.start();
    // With --steps: where the loop's time goes, read per picture.
    QElapsedTimer part;
    double loading = 0, inserting = 0, committing = 0;
    int position = 0;
    // As a run of imports does: a commit's store files are written while the next picture is
    // read, and the run ends when the last are written.
    auto importFiles = [&] {
        const ZStoreWriteBehind writeBehind(database);
        for (const QString &file : files) {
            std::unique_ptr<ZDataRecord> record = database.GetTable(tBilder)->CreateRecord();
            auto *picture = dynamic_cast<ZBild *>(record.get());
            if (!picture)
                throw std::runtime_error("no picture entity");
            picture->FieldByID(FieldIdUkey)->SetAsString(NewRecordKey());
            picture->FieldByID(ZBild::FieldFilm)->SetAsDataRecord(film.get());
            picture->FieldByID(ZBild::FieldFilmPos)->SetAsInteger(++position);
            database.BeginTransaction();
            part.start();
            picture->LoadPictureFile(file, 0);
            loading += double(part.nsecsElapsed());
            part.start();
            picture->InsertRecord();
            inserting += double(part.nsecsElapsed());
            part.start();
            database.CommitTransaction();
            committing += double(part.nsecsElapsed());
        }
    };
    importFiles();
    result.Seconds = double(clock.nsecsElapsed()) / 1e9;
    result.Rows = CommittedPictures(catalogue, film->Ukey());
    if (steps) {
        const double scale = 1e6 * double(files.size());
        std::printf("import loop (ms per picture): load picture file %.1f, insert %.1f, commit with the store files %.1f\n",
                    loading / scale, inserting / scale, committing / scale);
    }

    // What the run left in the store, so a fast run that wrote nothing cannot pass.
    const QString filmFolder = folder + QStringLiteral("/catalogue/") + film->Ukey().toLower() + QLatin1Char('/');
    const QDir store(filmFolder);
    const QStringList copies = store.entryList({QStringLiteral("*.pix.jpg")}, QDir::Files);
    result.Copies = int(copies.size());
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
    Customising = nullptr;
    DataBase = nullptr;
    return result;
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
    parser.setApplicationDescription(QStringLiteral("Import speed against the decoding floor."));
    parser.addHelpOption();
    parser.addOption({QStringLiteral("pictures"), QStringLiteral("number of pictures"), QStringLiteral("N"), QStringLiteral("200")});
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
    if (pictures < 1 || width < 16 || height < 16 || filter < 0 || filter > 2 || scale < 0 || scale > 4) {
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

        // The floor is a decode at the scale the import decodes at, before and after the import,
        // the faster of the two: the files are in the page cache for both, and a busy machine
        // slows one of them rather than both. A load scale setting of 1 to 4 names that scale;
        // the automatic one is read off the stored copies afterwards.
        const unsigned asked = scale == 0 ? 0u : 1u << (scale - 1);
        const double floorBefore = asked ? DecodeFloor(files, asked) : 0;
        const ZImportResult import = ImportAll(folder, files, filter, scale, parser.isSet(QStringLiteral("steps")));
        std::printf("store: %d rows committed, %d copies (%dx%d), %d previews (%s), %d thumbnails (%s)\n", import.Rows,
                    import.Copies, import.CopyWidth, import.CopyHeight, import.Previews, qPrintable(import.PreviewSize),
                    import.Thumbnails, qPrintable(import.ThumbnailSize));
        if (import.Rows != pictures)
            throw std::runtime_error("the import did not commit a row for every picture");
        if (import.Copies != pictures || import.Previews != pictures || import.Thumbnails != pictures)
            throw std::runtime_error("the import did not write every store file");
        unsigned decoded = 0;
        for (const unsigned denominator : {1u, 2u, 4u, 8u})
            if (import.CopyWidth == int((unsigned(width) + denominator - 1) / denominator)
                && import.CopyHeight == int((unsigned(height) + denominator - 1) / denominator))
                decoded = denominator;
        if (decoded == 0 || (asked && decoded != asked))
            throw std::runtime_error("the stored copies are not of the size the load scale gives");
        const double floorAfter = DecodeFloor(files, decoded);
        const double floor = asked ? std::min(floorBefore, floorAfter) : std::min(floorAfter, DecodeFloor(files, decoded));
        std::printf("import: %.2f s, %.2f pictures/s, %.1f ms per picture\n", import.Seconds, pictures / import.Seconds,
                    1000.0 * import.Seconds / pictures);
        std::printf("decode at the import's scale 1/%u (libjpeg-turbo): %.1f ms per picture\n", decoded,
                    1000.0 * floor / pictures);
        for (const unsigned denominator : {1u, 2u, 4u, 8u}) {
            if (denominator == decoded)
                continue;
            const double seconds = DecodeFloor(files, denominator);
            std::printf("decode at 1/%u: %.1f ms per picture\n", denominator, 1000.0 * seconds / pictures);
        }
        std::printf("ratio=%.3f\n", import.Seconds / floor);
        return 0;
    } catch (const std::exception &error) {
        std::fprintf(stderr, "import_bench: %s\n", error.what());
        return 1;
    }
}
