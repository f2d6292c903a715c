// Generates a catalogue for benchmarks, tests and the sample catalogue of the run script:
//   gencat --films N --pictures M --out FILE
// FILE is a new local ".fdb" file or a ".mysql" connection file of an existing, empty server
// database. The rows go through the program's own entity layer, so the catalogue is what the
// program itself would have written.
#include "DataBase.h"
#include "Entry.h"
#include "IniFile.h"
#include "ObjectTypes.h"
#include "UpdateTables.h"
#include "backends/FirebirdBackend.h"
#include "backends/QtSqlBackend.h"
#include "Tools.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>
#include <QRandomGenerator>
#include <cstdio>

namespace {

constexpr int tFilme = 2;
constexpr int tBilder = 3;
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

std::unique_ptr<ZBackend> OpenTarget(const QString &out, bool &local)
{
    local = QFileInfo(out).suffix().toLower() == QLatin1String("fdb");
    if (local) {
        QString reason;
        if (!PrepareEmbeddedFirebird(EmbeddedFirebirdFolder(), &reason))
            throw std::runtime_error(reason.toStdString());
        ZConnectParams params;
        params.Database = QFileInfo(out).absoluteFilePath();
        params.User = QStringLiteral("sysdba");
        return CreateFirebirdDatabase(params);
    }
    const ZIniFile ini(out);
    ZConnectParams params;
    SetHostAndPort(params, ini.ReadString(QStringLiteral("database"), QStringLiteral("host"), QString()));
    params.Database = ini.ReadString(QStringLiteral("database"), QStringLiteral("database"), QString());
    params.User = ini.ReadString(QStringLiteral("database"), QStringLiteral("user"), QString());
    params.Password = UnscramblePassword(ini.ReadString(QStringLiteral("database"), QStringLiteral("password"), QString()));
    return OpenMySqlDatabase(params);
}

int Generate(const QString &out, int films, int pictures)
{
    bool local = false;
    std::unique_ptr<ZBackend> backend = OpenTarget(out, local);
    QStringList log;
    if (!RunTableUpdate(*backend, {}, log)) {
        for (const QString &line : log)
            std::fprintf(stderr, "%s\n", qPrintable(line));
        throw std::runtime_error("the schema could not be created");
    }
    ZDataBase database;
    database.AttachBackend(std::move(backend), local);
    ZBackend &db = *database.Backend();
    QRandomGenerator random(20261215);

    db.StartTransaction();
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
    db.Commit();

    for (int f = 1; f <= films; ++f) {
        db.StartTransaction();
        const std::unique_ptr<ZDataRecord> film = Insert(database, tFilme, QStringLiteral("Film %1").arg(f), [&](ZDataRecord &r) {
            SetInt(r, "nummer", f);
            SetInt(r, "bilder", pictures);
        });
        for (int p = 1; p <= pictures; ++p) {
            const size_t cityIndex = random.bounded(static_cast<quint32>(cities.size()));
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
        db.Commit();
    }
    std::printf("%s: %d films, %d pictures\n", qPrintable(out), films, films * pictures);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Generates a catalogue of films and pictures."));
    parser.addHelpOption();
    parser.addOption({QStringLiteral("films"), QStringLiteral("number of films"), QStringLiteral("N"), QStringLiteral("20")});
    parser.addOption({QStringLiteral("pictures"), QStringLiteral("pictures per film"), QStringLiteral("M"), QStringLiteral("500")});
    parser.addOption({QStringLiteral("out"), QStringLiteral("new .fdb file or .mysql connection file"), QStringLiteral("FILE")});
    parser.process(app);
    const QString out = parser.value(QStringLiteral("out"));
    bool filmsOk = false, picturesOk = false;
    const int films = parser.value(QStringLiteral("films")).toInt(&filmsOk);
    const int pictures = parser.value(QStringLiteral("pictures")).toInt(&picturesOk);
    if (out.isEmpty() || !filmsOk || !picturesOk || films < 0 || pictures < 0) {
        std::fprintf(stderr, "usage: gencat --films N --pictures M --out FILE\n");
        return 2;
    }
    try {
        return Generate(out, films, pictures);
    } catch (const std::exception &error) {
        std::fprintf(stderr, "gencat: %s\n", error.what());
        return 1;
    }
}
