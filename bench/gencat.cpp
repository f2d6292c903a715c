// Generates a catalogue for benchmarks, tests and the sample catalogue of the run script:
//   gencat --films N --pictures M --out FILE [--no-thumbnails] [--verify]
// FILE is a new local ".fdb" file or a ".mysql" connection file of an existing, empty server
// database. The rows go through the program's own entity layer, so the catalogue is what the
// program itself would have written: the settings a new catalogue gets, the three store volumes
// in a folder named after FILE beside it, and for every picture a preview and a thumbnail
// written by the store's own writers (small generated pictures, each of its own colours). The
// sample fills every panel: a catalogue caption, cameras, lenses and film types, and per picture
// its shooting date and time, exposure, camera, a description and the EXIF rows an import of a
// camera's file writes, with the tag captions the EXIF panel shows.
// A local file is filled with the engine's forced writes off and gets them back at the end; the
// store files of a film are written behind while the next film is made.
// --verify reads every thumbnail and preview back through the store's loaders afterwards.
#include "BenchCatalogue.h"
#include "GloVar.h"
#include "IniFile.h"
#include "ObjectTypes.h"
#include "Tools.h"
#include "UpdateTables.h"
#include "database/Customising.h"
#include "database/CustomisingLoad.h"
#include "database/DataBase.h"
#include "database/backends/FirebirdBackend.h"
#include "database/backends/QtSqlBackend.h"
#include "entities/Bild.h"
#include "entities/Entry.h"
#include "store/PictureStore.h"

#include <ibase.h>

#include <QCommandLineParser>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QRandomGenerator>
#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

constexpr int tFilme = 2;
constexpr int tBilder = 3;
constexpr int tFilmtypen = 4;
constexpr int tHersteller = 14;
constexpr int tHardware = 17;
constexpr int tExifdata = 50;
constexpr int tExifimport = 51;
constexpr int tPersonen = 11;
constexpr int tThemen = 15;
constexpr int tLaender = 24;
constexpr int tRegionen = 25;
constexpr int tStaedte = 26;
constexpr int tBildpersonen = 35;
constexpr int tBildthemen = 39;
constexpr int tBildwoerter = 47;

const char *const kFirstNames[] = {"Anna", "Bernd", "Clara", "Dieter", "Eva", "Frank", "Greta", "Hans", "Ilse", "Jürgen"};
const char *const kLastNames[] = {"Müller", "Schmidt", "Weiß", "Köhler", "Groß", "Bäcker", "Fuchs", "Lang"};
const char *const kTopics[] = {"Landschaft", "Architektur", "Familie", "Reise", "Tiere", "Makro", "Porträt", "Nacht",
                               "Sport", "Feste", "Wasser", "Berge"};
const char *const kKeywords[] = {"Sonnenuntergang", "Brücke", "Kirche", "Hafen", "Wald", "Schnee", "Blüte",
                                 "Marktplatz", "Leuchtturm", "Burg", "Strand", "Fluss", "Straße", "Garten"};
const char *const kDescriptions[] = {
    "Am frühen Morgen, noch vor den ersten Besuchern.",
    "Aufgenommen vom gegenüberliegenden Ufer, mit Stativ.",
    "Gegenlicht; der Himmel ist eine Blende überbelichtet.",
    "Aus dem Zugfenster, auf der Rückfahrt.",
    "Der Blick von oben, nach dem Aufstieg über die Treppe.",
};

// Cameras and lenses of invented makers, with the EXIF make and model an import matches.
struct ZCamera
{
    const char *caption;
    const char *maker;
    const char *make;
    const char *model;
    bool digital;
};
const ZCamera kCameras[] = {
    {"Nordlicht K7", "Kamerawerk Nord", "KAMERAWERK NORD", "Nordlicht K7", true},
    {"Nordlicht Z2", "Kamerawerk Nord", "KAMERAWERK NORD", "Nordlicht Z2", true},
    {"Falke 35 (Kleinbild)", "Falke Optik", "FALKE OPTIK", "Falke 35", false},
};
const char *const kLenses[] = {"Zoom 24-105 mm 1:4", "Festbrennweite 50 mm 1:1,8"};
struct ZFilmKind
{
    const char *caption;
    int iso;
};
const ZFilmKind kFilmKinds[] = {{"Digital", 200}, {"Diafilm 100", 100}, {"Farbnegativ 400", 400}};
// The EXIF panel's captions of the tags the sample's rows carry.
const char *const kExifCaptions[][2] = {
    {"Make", "Hersteller"},           {"Model", "Modell"},           {"ExposureTime", "Belichtungszeit"},
    {"FNumber", "Blende"},            {"FocalLength", "Brennweite"}, {"ISOSpeedRatings", "ISO-Empfindlichkeit"},
    {"DateTimeOriginal", "Aufnahmezeitpunkt"},
};
// Exposure times as the field keeps them (negative: the reciprocal of a fraction of a second)
// and as EXIF writes them.
const struct
{
    double stored;
    const char *exif;
} kExposures[] = {{-1000, "1/1000"}, {-250, "1/250"}, {-125, "1/125"}, {-60, "1/60"}, {2, "2"}};
const double kApertures[] = {2.8, 4.0, 5.6, 8.0, 11.0};

struct ZPlace
{
    const char *country;
    const char *code;
    const char *region;
    const char *city;
    double latitude;
    double longitude;
};
const ZPlace kPlaces[] = {
    {"Deutschland", "D", "Bayern", "München", 48.137, 11.575},
    {"Deutschland", "D", "Sachsen", "Dresden", 51.050, 13.737},
    {"Deutschland", "D", "Hamburg", "Hamburg", 53.551, 9.993},
    {"Österreich", "A", "Tirol", "Innsbruck", 47.269, 11.404},
    {"Schweiz", "CH", "Bern", "Bern", 46.948, 7.447},
    {"Italien", "I", "Toskana", "Florenz", 43.769, 11.256},
};

void Set(ZDataRecord &record, const char *column, const QString &value)
{
    ZField *field = record.Fields().FieldByName(QString::fromLatin1(column));
    if (!field)
        throw std::runtime_error(std::string("no column ") + column);
    field->SetAsString(value);
}

void SetInt(ZDataRecord &record, const char *column, int value)
{
    record.Fields().FieldByName(QString::fromLatin1(column))->SetAsInteger(value);
}

void SetRef(ZDataRecord &record, const char *column, const ZDataRecord &target)
{
    record.Fields().FieldByName(QString::fromLatin1(column))->SetAsDataRecord(&target);
}

std::unique_ptr<ZDataRecord> Insert(ZDataBase &database, int table, const QString &caption,
                                    const std::function<void(ZDataRecord &)> &fill = {})
{
    std::unique_ptr<ZDataRecord> record = database.GetTable(table)->CreateRecord();
    record->FieldByID(FieldIdUkey)->SetAsString(NewRecordKey());
    record->FieldByID(FieldIdCaption)->SetAsString(caption.left(50));
    if (fill)
        fill(*record);
    record->InsertRecord();
    return record;
}

// A local catalogue is filled with the engine's forced writes off: with them on, every page the
// small page cache of the embedded engine gives up is written and synced on the spot, and the
// generator waits on the disk for most of its run. The catalogue gets them back once it is made,
// as the program's own catalogues have them. No other attachment may be open meanwhile: each
// reads the mode when it attaches.
void SetForcedWrites(const QString &file, bool on)
{
    QByteArray dpb;
    dpb.append(char(isc_dpb_version1));
    dpb.append(char(isc_dpb_utf8_filename));
    dpb.append('\0');
    const QByteArray user("sysdba");
    dpb.append(char(isc_dpb_user_name));
    dpb.append(char(user.size()));
    dpb.append(user);
    dpb.append(char(isc_dpb_force_write));
    dpb.append('\1');
    dpb.append(on ? '\1' : '\0');
    const QByteArray name = QFileInfo(file).absoluteFilePath().toUtf8();
    ISC_STATUS_ARRAY status;
    isc_db_handle db = 0;
    if (isc_attach_database(status, 0, name.constData(), &db, short(dpb.size()), dpb.constData())) {
        char message[512];
        const ISC_STATUS *vector = status;
        fb_interpret(message, sizeof message, &vector);
        throw std::runtime_error(std::string("cannot set the write mode of the catalogue: ") + message);
    }
    isc_detach_database(status, &db);
}

// create: a new local file; otherwise the file made before is attached again.
std::unique_ptr<ZBackend> OpenTarget(const QString &out, bool &local, bool create = true)
{
    local = QFileInfo(out).suffix().toLower() == QLatin1String("fdb");
    if (local) {
        QString reason;
        if (!PrepareEmbeddedFirebird(EmbeddedFirebirdFolder(), &reason))
            throw std::runtime_error(reason.toStdString());
        ZConnectParams params;
        params.Database = QFileInfo(out).absoluteFilePath();
        params.User = QStringLiteral("sysdba");
        return create ? CreateFirebirdDatabase(params) : OpenFirebirdDatabase(params);
    }
    const ZIniFile ini(out);
    ZConnectParams params;
    SetHostAndPort(params, ini.ReadString(QStringLiteral("database"), QStringLiteral("host"), QString()));
    params.Database = ini.ReadString(QStringLiteral("database"), QStringLiteral("database"), QString());
    params.User = ini.ReadString(QStringLiteral("database"), QStringLiteral("user"), QString());
    params.Password = UnscramblePassword(ini.ReadString(QStringLiteral("database"), QStringLiteral("password"), QString()));
    return OpenMySqlDatabase(params);
}

// A picture of its own per seed: two colours blended along a direction, stripes of a frequency
// and a bright disc at a place, all drawn from the seed, so thumbnails of a film tell apart.
ZBitmap TexturedPicture(int width, int height, quint32 seed)
{
    QRandomGenerator random(seed);
    const int from[3] = {int(random.bounded(256)), int(random.bounded(256)), int(random.bounded(256))};
    const int to[3] = {int(random.bounded(256)), int(random.bounded(256)), int(random.bounded(256))};
    const double angle = random.bounded(6.2832);
    const double frequency = 0.05 + random.bounded(0.3);
    const double dx = std::cos(angle), dy = std::sin(angle);
    const int discX = int(random.bounded(width)), discY = int(random.bounded(height));
    const int discR2 = int(std::pow(height / 6 + int(random.bounded(height / 4 + 1)), 2));
    ZBitmap bitmap(width, height);
    for (int y = 0; y < height; ++y) {
        uint8_t *row = bitmap.ScanLine(y);
        for (int x = 0; x < width; ++x) {
            const double along = (x * dx + y * dy) / (width + height) + 0.5;
            const int stripe = int(24.0 * std::sin((x * dy - y * dx) * frequency));
            const bool disc = (x - discX) * (x - discX) + (y - discY) * (y - discY) < discR2;
            for (int c = 0; c < 3; ++c) {
                const int value = int(from[c] + (to[c] - from[c]) * along) + stripe + (disc ? 70 : 0);
                row[x * 3 + c] = uint8_t(std::clamp(value, 0, 255));
            }
        }
    }
    return bitmap;
}

// The size the store gives the preview of a 4000 x 3000 picture in a 300 x 200 box: written as
// it is, and shrunk once more for the thumbnail.
constexpr int kPictureWidth = 266;
constexpr int kPictureHeight = 200;

int Generate(const QString &out, int films, int pictures, bool thumbnails)
{
    bool local = false;
    std::unique_ptr<ZBackend> backend = OpenTarget(out, local);
    if (local) {
        backend.reset();
        SetForcedWrites(out, false);
        backend = OpenTarget(out, local, false);
    }
    QStringList log;
    if (!RunTableUpdate(*backend, {}, log)) {
        for (const QString &line : log)
            std::fprintf(stderr, "%s\n", qPrintable(line));
        throw std::runtime_error("the schema could not be created");
    }
    ZDataBase database;
    database.SetDatabaseFileName(QFileInfo(out).absoluteFilePath());
    database.AttachBackend(std::move(backend), local);
    DataBase = &database;
    ZCustomising settings(&database);
    Customising = &settings;
    WriteNewCatalogueSettings(settings);
    settings.SetString(30005, QStringLiteral("Beispielkatalog – Reisen und Familie"));
    if (!settings.SaveCustomising())
        throw std::runtime_error("the settings could not be saved");
    CreateStoreVolumes(database, out);
    QRandomGenerator random(20261215);

    database.BeginTransaction();
    std::vector<std::unique_ptr<ZDataRecord>> persons, topics, cities, countries, regions;
    for (const char *last : kLastNames)
        for (int i = 0; i < 2; ++i) {
            const QString first = QString::fromUtf8(kFirstNames[random.bounded(10)]);
            persons.push_back(Insert(database, tPersonen, first + QLatin1Char(' ') + QString::fromUtf8(last), [&](ZDataRecord &r) {
                Set(r, "name1", QString::fromUtf8(last));
                Set(r, "name2", first);
            }));
        }
    for (const char *topic : kTopics)
        topics.push_back(Insert(database, tThemen, QString::fromUtf8(topic)));
    QMap<QString, ZDataRecord *> countryByName;
    for (const ZPlace &place : kPlaces) {
        const QString country = QString::fromUtf8(place.country);
        if (!countryByName.contains(country)) {
            countries.push_back(Insert(database, tLaender, country, [&](ZDataRecord &r) {
                Set(r, "laenderkennzeichen", QString::fromLatin1(place.code));
            }));
            countryByName.insert(country, countries.back().get());
        }
        ZDataRecord &land = *countryByName.value(country);
        regions.push_back(Insert(database, tRegionen, QString::fromUtf8(place.region), [&](ZDataRecord &r) { SetRef(r, "land", land); }));
        ZDataRecord &region = *regions.back();
        cities.push_back(Insert(database, tStaedte, QString::fromUtf8(place.city), [&](ZDataRecord &r) {
            SetRef(r, "land", land);
            SetRef(r, "region", region);
            static_cast<ZCoordField *>(r.Fields().FieldByName(QStringLiteral("latitude")))->SetShiftedLatitude(90.0 + place.latitude);
            static_cast<ZCoordField *>(r.Fields().FieldByName(QStringLiteral("longitude")))->SetShiftedLongitude(180.0 + place.longitude);
        }));
    }
    std::vector<std::unique_ptr<ZDataRecord>> makers, cameras, lenses, filmKinds;
    QMap<QString, ZDataRecord *> makerByName;
    for (const ZCamera &camera : kCameras) {
        const QString make = QString::fromLatin1(camera.make);
        if (!makerByName.contains(make)) {
            makers.push_back(Insert(database, tHersteller, QString::fromUtf8(camera.maker)));
            makerByName.insert(make, makers.back().get());
        }
        cameras.push_back(Insert(database, tHardware, QString::fromUtf8(camera.caption), [&](ZDataRecord &r) {
            SetRef(r, "hersteller", *makerByName.value(make));
            Set(r, "exifmake", make);
            Set(r, "exifmodel", QString::fromLatin1(camera.model));
            r.Fields().FieldByName(QStringLiteral("digital"))->SetAsBoolean(camera.digital);
        }));
    }
    for (const char *lens : kLenses)
        lenses.push_back(Insert(database, tHardware, QString::fromUtf8(lens), [&](ZDataRecord &r) {
            r.Fields().FieldByName(QStringLiteral("externallense"))->SetAsBoolean(true);
        }));
    for (const ZFilmKind &kind : kFilmKinds)
        filmKinds.push_back(Insert(database, tFilmtypen, QString::fromUtf8(kind.caption), [&](ZDataRecord &r) { SetInt(r, "iso", kind.iso); }));
    for (const auto &caption : kExifCaptions)
        Insert(database, tExifimport, QString::fromUtf8(caption[1]), [&](ZDataRecord &r) { Set(r, "tag", QString::fromLatin1(caption[0])); });
    database.CommitTransaction();

    QElapsedTimer clock;
    clock.start();
    // The store files of a film are written when its rows are committed, on a thread of their own
    // while the next film's rows are made, as a run of imports writes them.
    ZStoreWriteBehind writeBehind(database);
    for (int f = 1; f <= films; ++f) {
        database.BeginTransaction();
        // A film is of one kind and went through one camera; the first days of a trip each.
        const size_t kind = size_t(f - 1) % filmKinds.size();
        ZDataRecord &camera = *cameras[size_t(f - 1) % cameras.size()];
        const QDate firstDay = QDate(2026, 1, 10).addDays((f - 1) * 37);
        const std::unique_ptr<ZDataRecord> film = Insert(database, tFilme, QStringLiteral("Film %1").arg(f), [&](ZDataRecord &r) {
            SetInt(r, "nummer", f);
            SetInt(r, "bilder", pictures);
            SetRef(r, "filmtyp", *filmKinds[kind]);
            SetRef(r, "kamera", camera);
            r.Fields().FieldByName(QStringLiteral("eingelegt"))->SetAsDate(firstDay);
        });
        const QString make = camera.Fields().FieldByName(QStringLiteral("exifmake"))->AsString();
        const QString model = camera.Fields().FieldByName(QStringLiteral("exifmodel"))->AsString();
        for (int p = 1; p <= pictures; ++p) {
            const size_t cityIndex = random.bounded(static_cast<quint32>(cities.size()));
            const QDateTime taken(firstDay.addDays((p - 1) / 12), QTime(8, 0).addSecs(int(random.bounded(11 * 3600))));
            const auto &exposure = kExposures[random.bounded(5)];
            const double aperture = kApertures[random.bounded(5)];
            const int lens = int(random.bounded(2));
            const int focalLength = lens == 1 ? 50 : 24 + int(random.bounded(82));
            const std::unique_ptr<ZDataRecord> picture =
                Insert(database, tBilder, QStringLiteral("Bild %1-%2 %3").arg(f).arg(p).arg(QString::fromUtf8(kKeywords[p % 14])),
                       [&](ZDataRecord &r) {
                           SetRef(r, "film", *film);
                           SetInt(r, "filmpos", p);
                           SetInt(r, "width", 4000);
                           SetInt(r, "height", 3000);
                           Set(r, "orgnam", QStringLiteral("IMG_%1.JPG").arg(f * 10000 + p, 6, 10, QLatin1Char('0')));
                           Set(r, "crc32", QStringLiteral("%1").arg(random.generate(), 8, 16, QLatin1Char('0')).toUpper());
                           SetRef(r, "stadt", *cities[cityIndex]);
                           SetRef(r, "copyright", *persons[random.bounded(static_cast<quint32>(persons.size()))]);
                           r.Fields().FieldByName(QStringLiteral("makedate"))->SetAsDate(taken.date());
                           r.Fields().FieldByName(QStringLiteral("maketime"))->SetAsTime(taken.time());
                           r.Fields().FieldByName(QStringLiteral("belichtungszeit"))->SetAsFloat(exposure.stored);
                           r.Fields().FieldByName(QStringLiteral("blende"))->SetAsFloat(aperture);
                           r.Fields().FieldByName(QStringLiteral("brennweite"))->SetAsFloat(focalLength);
                           SetRef(r, "kamera", camera);
                           SetRef(r, "objektiv", *lenses[size_t(lens)]);
                           r.Fields().FieldByName(QStringLiteral("langtext"))->SetAsString(
                               QString::fromUtf8(kDescriptions[random.bounded(5)]));
                           if (thumbnails) {
                               auto &bild = dynamic_cast<ZBild &>(r);
                               const ZBitmap bitmap = TexturedPicture(kPictureWidth, kPictureHeight, quint32(f * 100003 + p));
                               database.WritePreview(bild, bitmap);
                               database.WriteThumbnail(bild, bitmap);
                           }
                       });
            const QList<QPair<QString, QString>> exif = {
                {QStringLiteral("Make"), make},
                {QStringLiteral("Model"), model},
                {QStringLiteral("ExposureTime"), QString::fromLatin1(exposure.exif)},
                {QStringLiteral("FNumber"), QString::number(aperture, 'f', 1)},
                {QStringLiteral("FocalLength"), QString::number(focalLength)},
                {QStringLiteral("ISOSpeedRatings"), QString::number(kFilmKinds[kind].iso)},
                {QStringLiteral("DateTimeOriginal"), taken.toString(QStringLiteral("yyyy:MM:dd HH:mm:ss"))},
            };
            for (const auto &entry : exif)
                Insert(database, tExifdata, QString(), [&](ZDataRecord &r) {
                    SetRef(r, "bild", *picture);
                    Set(r, "tag", entry.first);
                    Set(r, "data", entry.second);
                });
            Insert(database, tBildpersonen, QString(), [&](ZDataRecord &r) {
                SetRef(r, "bild", *picture);
                SetRef(r, "person", *persons[random.bounded(static_cast<quint32>(persons.size()))]);
            });
            Insert(database, tBildthemen, QString(), [&](ZDataRecord &r) {
                SetRef(r, "bild", *picture);
                SetRef(r, "thema", *topics[random.bounded(static_cast<quint32>(topics.size()))]);
            });
            Insert(database, tBildwoerter, QString(), [&](ZDataRecord &r) {
                SetRef(r, "bild", *picture);
                Set(r, "normiert", QString::fromUtf8(kKeywords[random.bounded(14)]).toUpper());
                r.Fields().FieldByName(QStringLiteral("stichwort"))->SetAsBoolean(true);
            });
        }
        database.CommitTransaction();
    }
    database.FinishStoreWrites();
    std::printf("%s: %d films, %d pictures in %.1f s\n", qPrintable(out), films, films * pictures,
                double(clock.elapsed()) / 1000.0);
    Customising = nullptr;
    DataBase = nullptr;
    return 0;
}

// Every picture's thumbnail and preview through the store's loaders of a database object of its
// own; the number that came back as placeholders.
int Verify(const QString &out)
{
    bool local = false;
    ZDataBase database;
    database.SetDatabaseFileName(QFileInfo(out).absoluteFilePath());
    database.AttachBackend(OpenTarget(out, local, false), local);
    DataBase = &database;
    ZCustomising settings(&database);
    Customising = &settings;
    int count = 0;
    int missing = 0;
    const std::unique_ptr<ZResultSet> rows = database.GetTable(tBilder)->SelectAll(true);
    while (rows->Next()) {
        auto *picture = dynamic_cast<ZBild *>(rows->Current());
        if (!picture)
            continue;
        ++count;
        bool found = true;
        try {
            database.LoadThumbnail(*picture);
        } catch (const std::exception &) {
            found = false;
        }
        const ZBitmap &thumbnail = database.LoadThumbnailOrPlaceholder(*picture);
        ZBitmap preview;
        database.LoadPreview(*picture, preview, loNoCorrections);
        found = found && thumbnail.Width() == 100 && thumbnail.Height() == 75 && preview.Width() == kPictureWidth
                && preview.Height() == kPictureHeight;
        if (!found) {
            if (missing < 5)
                std::fprintf(stderr, "placeholder for %s\n", qPrintable(picture->Ukey()));
            ++missing;
        }
    }
    std::printf("verified %d pictures: %d placeholders\n", count, missing);
    Customising = nullptr;
    DataBase = nullptr;
    return missing == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    // The store's placeholders draw text: a GUI application, with no window system needed.
    DefaultToOffscreenPlatform();
    QGuiApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Generates a catalogue of films and pictures."));
    parser.addHelpOption();
    parser.addOption({QStringLiteral("films"), QStringLiteral("number of films"), QStringLiteral("N"), QStringLiteral("20")});
    parser.addOption({QStringLiteral("pictures"), QStringLiteral("pictures per film"), QStringLiteral("M"), QStringLiteral("500")});
    parser.addOption({QStringLiteral("out"), QStringLiteral("new .fdb file or .mysql connection file"), QStringLiteral("FILE")});
    parser.addOption({QStringLiteral("no-thumbnails"), QStringLiteral("write no previews and thumbnails")});
    parser.addOption({QStringLiteral("verify"), QStringLiteral("read every thumbnail and preview back afterwards")});
    parser.process(app);
    const QString out = parser.value(QStringLiteral("out"));
    bool filmsOk = false, picturesOk = false;
    const int films = parser.value(QStringLiteral("films")).toInt(&filmsOk);
    const int pictures = parser.value(QStringLiteral("pictures")).toInt(&picturesOk);
    if (out.isEmpty() || !filmsOk || !picturesOk || films < 0 || pictures < 0) {
        std::fprintf(stderr, "usage: gencat --films N --pictures M --out FILE [--no-thumbnails] [--verify]\n");
        return 2;
    }
    try {
        const bool thumbnails = !parser.isSet(QStringLiteral("no-thumbnails"));
        const int result = Generate(out, films, pictures, thumbnails);
        if (QFileInfo(out).suffix().toLower() == QLatin1String("fdb"))
            SetForcedWrites(out, true);
        if (result != 0 || !parser.isSet(QStringLiteral("verify")) || !thumbnails)
            return result;
        return Verify(out);
    } catch (const std::exception &error) {
        std::fprintf(stderr, "gencat: %s\n", error.what());
        return 1;
    }
}
