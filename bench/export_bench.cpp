// Dump script export of a generated catalogue of 100,000 pictures:
//   export_bench --gencat PATH [--pictures N]
// gencat makes one film of 500 pictures on the embedded Firebird; the engine copies their rows
// with new keys until the catalogue holds N pictures (gencat writes each picture in a
// transaction of its own, too slow for 100,000). Then, in the same run:
// F   the floor: every row of every table fetched bare through the client library on an
//     attachment of its own, every column read typed (BenchBareFirebird.h) and every value into a
//     checksum per table (no record, no statement text, nothing written): what the engine hands
//     out of the rows the script must carry;
// F0  the same rows fetched through our backend with no column read, the engine's own share;
// E0  the rows of every table read into records alone, to show where the time goes;
// E1  the MySQL dump script of every table (structure and data) from the Firebird catalogue;
// E2  mariadb-dump of the same rows (another engine, shown beside), loaded from that script by the mariadb client
//     into a database of the private MariaDB (ORVENA_TEST_MYSQL_HOST, _PORT, _USER, _PASSWORD,
//     as scripts/test-db writes them).
// Both print seconds and MB/s of the script they write; E1 also the CPU time of the process (the
// embedded engine's included), which a loaded machine changes less than the wall time. A
// catalogue kept with --keep is used again, for runs of the same --pictures.
// A single E1 against a single E2 moves with whatever else the machine does in those seconds (a
// virtual core may run at half speed for a second or two), so the runs take five rounds, E1 and F
// in turn (the one that starts changing each round), then F0, E0 and E2; each round printed with
// its ratios and the machine's load, then the medians and the fastest runs with theirs. Every
// table's row count in the catalogue must be the count of its inserts in each round's two scripts
// and its row count in the server after the load, and the checksum of every table's values read
// back from our script (off the clock) must be the floor's; the run fails otherwise.
// The last line is "ratio=<E1 / F>", the median of the rounds' own ratios (E1 and F of a round
// ran side by side).
#include "BenchBareFirebird.h"
#include "BenchMain.h"
#include "BenchTiming.h"
#include "GloVar.h"
#include "ObjectTypes.h"
#include "SqlExport.h"
#include "entities/Bild.h"
#include "fields/Fields.h"
#include "records/ColumnTableData.h"
#include "database/backends/QtSqlBackend.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

#include <algorithm>
#include <cstdio>
#include <cmath>
#include <ctime>
#include <map>
#include <stdexcept>
#include <vector>

namespace {

constexpr int kGenerated = 500;
constexpr int kRounds = 5;

ZConnectParams ServerParams()
{
    ZConnectParams params;
    params.Host = qEnvironmentVariable("ORVENA_TEST_MYSQL_HOST");
    params.Port = qEnvironmentVariableIntValue("ORVENA_TEST_MYSQL_PORT");
    params.User = qEnvironmentVariable("ORVENA_TEST_MYSQL_USER");
    params.Password = qEnvironmentVariable("ORVENA_TEST_MYSQL_PASSWORD");
    if (params.Host.isEmpty())
        throw std::runtime_error("no MariaDB: start one with scripts/test-db and source its env file");
    return params;
}

// A fresh database on the server for the copy; its name.
QString CreateDatabase(const ZConnectParams &server)
{
    const QString name = QStringLiteral("orvena_export_bench_") + QUuid::createUuid().toString(QUuid::Id128).left(12);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), QStringLiteral("bench-admin"));
        db.setHostName(server.Host);
        db.setPort(server.Port > 0 ? server.Port : -1);
        db.setUserName(server.User);
        db.setPassword(server.Password);
        if (!db.open())
            throw std::runtime_error(db.lastError().text().toStdString());
        QSqlQuery query(db);
        if (!query.exec(QStringLiteral("CREATE DATABASE `%1` CHARACTER SET utf8mb4").arg(name)))
            throw std::runtime_error(query.lastError().text().toStdString());
    }
    QSqlDatabase::removeDatabase(QStringLiteral("bench-admin"));
    return name;
}

void DropDatabase(const ZConnectParams &server, const QString &name)
{
    std::unique_ptr<ZBackend> backend = OpenMySqlDatabase(server);
    backend->Execute(QStringLiteral("DROP DATABASE `%1`").arg(name), {});
}

std::vector<ZSqlExportEntry> AllTables(ZDataBase &database)
{
    std::vector<ZSqlExportEntry> entries;
    for (int i = 1; i <= ZDataBase::TableCount(); ++i)
        entries.push_back({i, true});
    std::sort(entries.begin(), entries.end(), [&](const ZSqlExportEntry &a, const ZSqlExportEntry &b) {
        return database.GetTable(a.TableIndex)->Name() < database.GetTable(b.TableIndex)->Name();
    });
    return entries;
}

// Table names compare without case: the dump tool writes them as the server keeps them.
struct ZNoCase
{
    bool operator()(const QString &a, const QString &b) const { return a.compare(b, Qt::CaseInsensitive) < 0; }
};
using ZRowCounts = std::map<QString, qint64, ZNoCase>;

// The rows of every exported table in the catalogue, by table name.
ZRowCounts CatalogueRowCounts(ZDataBase &database, const std::vector<ZSqlExportEntry> &entries)
{
    ZRowCounts counts;
    for (const ZSqlExportEntry &entry : entries) {
        ZTable &table = *database.GetTable(entry.TableIndex);
        counts[table.Name()] = table.CountAll();
    }
    return counts;
}

// The rows of the same tables in the server's database the script was loaded into.
ZRowCounts LoadedRowCounts(const ZConnectParams &server, const QString &name, const ZRowCounts &tables)
{
    ZRowCounts counts;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), QStringLiteral("bench-count"));
        db.setHostName(server.Host);
        db.setPort(server.Port > 0 ? server.Port : -1);
        db.setUserName(server.User);
        db.setPassword(server.Password);
        db.setDatabaseName(name);
        if (!db.open())
            throw std::runtime_error(db.lastError().text().toStdString());
        QSqlQuery query(db);
        for (const auto &[table, expected] : tables) {
            if (!query.exec(QStringLiteral("select count(*) from `%1`").arg(table)) || !query.next())
                throw std::runtime_error(query.lastError().text().toStdString());
            counts[table] = query.value(0).toLongLong();
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("bench-count"));
    return counts;
}

// The inserts of a script with one insert per row, counted by table: a line that starts with
// "insert into `name`", in either case (the dump tool writes upper case).
ZRowCounts InsertsInScript(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + path.toStdString());
    static const QByteArray head = "insert into `";
    ZRowCounts counts;
    while (!file.atEnd()) {
        const QByteArray line = file.readLine();
        if (line.size() <= head.size() || qstrnicmp(line.constData(), head.constData(), head.size()) != 0)
            continue;
        const qsizetype end = line.indexOf('`', head.size());
        if (end > 0)
            ++counts[QString::fromUtf8(line.mid(head.size(), end - head.size()))];
    }
    return counts;
}

// Every table of the catalogue with its row count in the other place; false after saying which
// differ.
bool SameRowCounts(const ZRowCounts &catalogue, const ZRowCounts &other, const char *what)
{
    bool same = true;
    for (const auto &[table, rows] : catalogue) {
        const auto found = other.find(table);
        const qint64 count = found == other.end() ? 0 : found->second;
        if (count != rows) {
            std::fprintf(stderr, "%s: table %s has %lld rows, the catalogue %lld\n", what, qPrintable(table),
                         static_cast<long long>(count), static_cast<long long>(rows));
            same = false;
        }
    }
    return same;
}

// ---- the checksum of every value ----
// A value counts as the records load it and the script writes it: a null and an empty text alike
// (the script writes an empty text as NULL), a float column's value to the three decimals the
// script keeps, anything else as its text. Each value is bound to its column's name and each row
// to its values; a table's checksum is the sum over its rows, so the order of the rows is free.
using ZFloatColumns = QSet<QString>; // lower-case column names as the script spells them, by table
// A column's name on the catalogue's engine against the script's, where a reserved word differs.
using ZColumnNames = std::map<QString, std::map<QString, QString>, ZNoCase>;

QString Unquoted(QString name)
{
    return name.remove(QLatin1Char('`')).remove(QLatin1Char('"')).toLower();
}

ZColumnNames ScriptColumnNames(ZDataBase &database, const std::vector<ZSqlExportEntry> &entries)
{
    ZColumnNames names;
    for (const ZSqlExportEntry &entry : entries) {
        ZTable &table = *database.GetTable(entry.TableIndex);
        const std::unique_ptr<ZDataRecord> record = table.CreateRecord();
        auto &ofTable = names[table.Name()];
        for (int i = 0; i < record->Fields().Count(); ++i) {
            const ZField *field = record->Fields().GetField(i);
            ofTable[Unquoted(field->QuotedColumnName(sqlFirebird))] = Unquoted(field->QuotedColumnName(sqlMySql));
        }
    }
    return names;
}
// Per table the sum over its rows, and per column the sum of its values alone, which names the
// column when the rows differ.
struct ZTableSums
{
    quint64 Rows = 0;
    std::map<QString, quint64> Columns;
};
using ZChecksums = std::map<QString, ZTableSums, ZNoCase>;

quint64 Mix(quint64 x)
{
    x ^= x >> 33;
    x *= 0xff51afd7ed558ccdULL;
    x ^= x >> 33;
    x *= 0xc4ceb93fe53a87ceULL;
    x ^= x >> 33;
    return x;
}

// What binds a value to its column, worked out once per column.
quint64 ColumnSeed(QStringView column)
{
    return qHash(column, 17) * 0x9e3779b97f4a7c15ULL;
}

quint64 ValueHash(quint64 columnSeed, QStringView text)
{
    return Mix(columnSeed + qHash(text, 29));
}

quint64 FloatHash(quint64 columnSeed, double value)
{
    return Mix(columnSeed + quint64(std::llround(value * 1000.0)) * 0x2545f4914f6cdd1dULL);
}

std::map<QString, ZFloatColumns, ZNoCase> FloatColumnsOf(ZDataBase &database, const std::vector<ZSqlExportEntry> &entries)
{
    std::map<QString, ZFloatColumns, ZNoCase> floats;
    for (const ZSqlExportEntry &entry : entries) {
        ZTable &table = *database.GetTable(entry.TableIndex);
        const std::unique_ptr<ZDataRecord> record = table.CreateRecord();
        ZFloatColumns &columns = floats[table.Name()];
        for (int i = 0; i < record->Fields().Count(); ++i)
            if (dynamic_cast<const ZFloatField *>(record->Fields().GetField(i)))
                columns.insert(Unquoted(record->Fields().GetField(i)->QuotedColumnName(sqlMySql)));
    }
    return floats;
}

// Our script's values, by table: the inserts' column lists and literals (NULL, a number, or a
// double-quoted text with the backslash escapes) read back.
ZChecksums ScriptChecksums(const QString &path, const std::map<QString, ZFloatColumns, ZNoCase> &floats)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + path.toStdString());
    static const QByteArray head = "insert into `";
    ZChecksums sums;
    QString lastHead;
    QStringList columns;
    std::vector<bool> isFloat;
    std::vector<quint64> seeds;
    QString value;
    while (!file.atEnd()) {
        const QByteArray bytes = file.readLine();
        if (bytes.size() <= head.size() || qstrnicmp(bytes.constData(), head.constData(), head.size()) != 0)
            continue;
        const QString line = QString::fromUtf8(bytes).chopped(bytes.endsWith('\n') ? 1 : 0);
        const qsizetype nameEnd = line.indexOf(QLatin1Char('`'), head.size());
        const qsizetype valuesAt = line.indexOf(QLatin1String(") values ("), nameEnd);
        if (nameEnd < 0 || valuesAt < 0)
            throw std::runtime_error("an insert without values in " + path.toStdString());
        const QString table = line.mid(head.size(), nameEnd - head.size());
        const QString insertHead = line.left(valuesAt);
        if (insertHead != lastHead) {
            lastHead = insertHead;
            const qsizetype open = insertHead.indexOf(QLatin1Char('('), nameEnd);
            columns = insertHead.mid(open + 1).split(QLatin1Char(','));
            isFloat.assign(size_t(columns.size()), false);
            seeds.assign(size_t(columns.size()), 0);
            const auto found = floats.find(table);
            for (qsizetype c = 0; c < columns.size(); ++c) {
                columns[c] = columns[c].trimmed().remove(QLatin1Char('`')).toLower();
                isFloat[size_t(c)] = found != floats.end() && found->second.contains(columns[c]);
                seeds[size_t(c)] = ColumnSeed(columns[c]);
            }
        }
        quint64 row = 0;
        ZTableSums &sumsOfTable = sums[table];
        qsizetype at = valuesAt + 10;
        for (qsizetype c = 0; c < columns.size(); ++c) {
            value.clear();
            if (line.at(at) == QLatin1Char('"')) {
                for (++at; line.at(at) != QLatin1Char('"'); ++at) {
                    QChar ch = line.at(at);
                    if (ch == QLatin1Char('\\')) {
                        switch (line.at(++at).unicode()) {
                        case '0': ch = QChar(0); break;
                        case 'b': ch = QLatin1Char('\b'); break;
                        case 'n': ch = QLatin1Char('\n'); break;
                        case 'r': ch = QLatin1Char('\r'); break;
                        case 't': ch = QLatin1Char('\t'); break;
                        case 'Z': ch = QChar(0x1A); break;
                        default: ch = line.at(at); break;
                        }
                    }
                    value += ch;
                }
                ++at;
            } else {
                const qsizetype end = line.indexOf(QLatin1Char(','), at);
                const qsizetype stop = end < 0 ? line.lastIndexOf(QLatin1Char(')')) : end;
                value = line.mid(at, stop - at);
                at = stop;
                if (value == QLatin1String("NULL"))
                    value.clear();
            }
            if (c + 1 < columns.size()) {
                if (line.at(at) != QLatin1Char(','))
                    throw std::runtime_error("an insert of " + table.toStdString() + " has too few values");
                ++at;
            }
            const quint64 hash = isFloat[size_t(c)] && !value.isEmpty() ? FloatHash(seeds[size_t(c)], value.toDouble())
                                                                        : ValueHash(seeds[size_t(c)], value);
            row += hash;
            sumsOfTable.Columns[columns[c]] += hash;
        }
        sumsOfTable.Rows += Mix(row);
    }
    return sums;
}

// Every table's checksums the same in both; false after saying which differ.
bool SameChecksums(const ZChecksums &floor, const ZChecksums &script)
{
    bool same = floor.size() == script.size();
    for (const auto &[table, sums] : floor) {
        const auto found = script.find(table);
        if (found != script.end() && found->second.Rows == sums.Rows)
            continue;
        same = false;
        std::fprintf(stderr, "table %s: the values of our script differ from the rows\n", qPrintable(table));
        if (found == script.end())
            continue;
        for (const auto &[column, sum] : sums.Columns) {
            const auto other = found->second.Columns.find(column);
            if (other == found->second.Columns.end() || other->second != sum)
                std::fprintf(stderr, "  in column %s\n", qPrintable(column));
        }
    }
    return same;
}

// One table's rows fetched bare into its checksums, as ScriptChecksums reads them back from our
// script: a float column's number to its three decimals, any other value as its text (a null as
// the empty text). The rows fetched.
int BareTableSums(ZBareFirebird &bare, const QString &select, const std::map<QString, QString> &scriptNames,
                  const ZFloatColumns &floatColumns, ZTableSums &sums)
{
    QStringList columns;
    std::vector<bool> isFloat;
    std::vector<double> scale;
    std::vector<quint64> seeds;
    std::vector<quint64> columnSums;
    QString text;
    const int rows = bare.Select(select, {}, [&](const ZBareFirebird::ZRow &row) {
        if (columns.isEmpty()) {
            for (size_t c = 0; c < row.Names.size(); ++c) {
                const QString name = QString::fromUtf8(row.Names[c]).toLower();
                const auto scriptName = scriptNames.find(name);
                columns.append(scriptName != scriptNames.end() ? scriptName->second : name);
                isFloat.push_back(floatColumns.contains(columns.back()));
                seeds.push_back(ColumnSeed(columns.back()));
                scale.push_back(std::pow(10.0, -row.Scales[c]));
            }
            columnSums.assign(size_t(columns.size()), 0);
        }
        quint64 hash = 0;
        for (size_t c = 0; c < row.Values.size(); ++c) {
            const QVariant &value = row.Values[c];
            quint64 one = 0;
            if (value.isNull()) {
                one = ValueHash(seeds[c], {});
            } else if (isFloat[c]) {
                one = FloatHash(seeds[c], value.typeId() == QMetaType::LongLong ? double(value.toLongLong()) / scale[c]
                                                                                : value.toDouble());
            } else if (value.typeId() == QMetaType::QString) {
                // Read in place: a copy of every text would only count references up and down.
                one = ValueHash(seeds[c], *static_cast<const QString *>(value.constData()));
            } else {
                switch (value.typeId()) {
                case QMetaType::LongLong: text = QString::number(value.toLongLong()); break;
                case QMetaType::Double: text = QString::number(value.toDouble(), 'g', 17); break;
                default: text = value.toString(); break;
                }
                one = ValueHash(seeds[c], text);
            }
            hash += one;
            columnSums[c] += one;
        }
        sums.Rows += Mix(hash);
    });
    for (qsizetype c = 0; c < columns.size(); ++c)
        sums.Columns[columns[c]] += columnSums[size_t(c)];
    return rows;
}

double MegabytesPerSecond(qint64 bytes, double seconds)
{
    return seconds > 0 ? bytes / 1048576.0 / seconds : 0.0;
}

int Run(const QString &gencat, int pictures, const QString &folder)
{
    const ZConnectParams server = ServerParams();
    const QString file = folder + QStringLiteral("/export.fdb");
    if (!QFileInfo::exists(file) && !GenerateOneFilmCatalogue(gencat, std::min(kGenerated, pictures), file))
        return 1;
    ZDataBase database;
    if (!AttachLocalCatalogue(database, file))
        return 1;
    QElapsedTimer timer;
    timer.start();
    {
        // New keys from the engine's UUIDs: the copies are made by the server in a few
        // statements instead of one round through the entity layer per picture.
        ZTable &table = *database.GetTable(columndata::tBilder);
        const std::unique_ptr<ZDataRecord> record = table.CreateRecord();
        QStringList columns;
        for (int i = 1; i < record->Fields().Count(); ++i)
            columns.append(record->Fields().GetField(i)->QuotedColumnName(sqlFirebird));
        const QString columnList = columns.join(QLatin1Char(','));
        database.BeginTransaction();
        for (int count = table.CountAll(); count < pictures; count = table.CountAll()) {
            database.ExecSql(QStringLiteral("insert into bilder (ukey,%1) select first %2 "
                                            "replace(uuid_to_char(gen_uuid()), '-', ''),%1 from bilder")
                                 .arg(columnList)
                                 .arg(std::min(count, pictures - count)));
        }
        database.CommitTransaction();
    }
    std::printf("%d pictures in the catalogue after %.1f s of copying\n",
                database.GetTable(columndata::tBilder)->CountAll(), timer.nsecsElapsed() / 1e9);
    const std::vector<ZSqlExportEntry> entries = AllTables(database);
    const ZRowCounts catalogueRows = CatalogueRowCounts(database, entries);
    qint64 allRows = 0;
    for (const auto &[table, rows] : catalogueRows)
        allRows += rows;
    std::printf("%zu tables, %lld rows in the catalogue (load %s)\n", catalogueRows.size(),
                static_cast<long long>(allRows), qPrintable(MachineLoad()));
    ZSqlExportOptions options;
    options.Struktur = true;
    options.DropTable = true;
    options.ExportData = true;

    const QString ours = folder + QStringLiteral("/ours.sql");
    const QString floor = folder + QStringLiteral("/floor.sql");
    QProcessEnvironment withPassword = QProcessEnvironment::systemEnvironment();
    withPassword.insert(QStringLiteral("MYSQL_PWD"), server.Password);
    const QStringList login{QStringLiteral("--host=") + server.Host, QStringLiteral("--port=") + QString::number(server.Port),
                            QStringLiteral("--user=") + server.User};
    const std::map<QString, ZFloatColumns, ZNoCase> floats = FloatColumnsOf(database, entries);
    const ZColumnNames scriptNames = ScriptColumnNames(database, entries);
    // The floor's attachment of its own, made once as a program attaches once.
    ZBareFirebird bare(file);
    QString name;
    std::vector<double> floorSeconds, fetchSeconds, readSeconds, ourSeconds, dumpSeconds;
    for (int round = 0; round < kRounds; ++round) {
        // The floor: every row of every table fetched bare through the client library, every
        // column read typed, each value into the checksums of its table as our script's values go.
        ZChecksums floorSums;
        int64_t fetched = 0;
        const auto floorSide = [&] {
            timer.start();
            for (const ZSqlExportEntry &entry : entries) {
                ZTable &table = *database.GetTable(entry.TableIndex);
                fetched += BareTableSums(bare, table.SelectAllText(sqlFirebird), scriptNames.at(table.Name()),
                                         floats.at(table.Name()), floorSums[table.Name()]);
            }
            floorSeconds.push_back(timer.nsecsElapsed() / 1e9);
        };
        // The script of a kept folder's or the last round's run is not cut down inside the time.
        double ourCpuSeconds = 0;
        const auto script = [&] {
            QFile::remove(ours);
            const double cpuStart = ProcessCpuSeconds();
            timer.start();
            WriteSqlDumpScript(database, sqlMySql, entries, options, ours, QStringLiteral("bench"));
            ourSeconds.push_back(timer.nsecsElapsed() / 1e9);
            ourCpuSeconds = ProcessCpuSeconds() - cpuStart;
        };
        InTurn(round, script, floorSide);
        if (fetched != allRows) {
            std::fprintf(stderr, "the floor read %lld rows, the catalogue holds %lld\n", static_cast<long long>(fetched),
                         static_cast<long long>(allRows));
            return 1;
        }
        for (auto it = floorSums.begin(); it != floorSums.end();)
            it = catalogueRows.at(it->first) == 0 ? floorSums.erase(it) : std::next(it);
        const qint64 ourBytes = QFileInfo(ours).size();
        std::printf("F  run %d: %lld rows, every value read: %.2f s\n", round + 1, static_cast<long long>(fetched),
                    floorSeconds.back());
        std::printf("E1 run %d: dump script: %.2f s (%.2f s CPU), %.1f MB, %.1f MB/s\n", round + 1, ourSeconds.back(),
                    ourCpuSeconds, ourBytes / 1048576.0, MegabytesPerSecond(ourBytes, ourSeconds.back()));
        // Each round's script is checked outside the time: one insert per row of every table, and
        // every value the rows hold.
        if (!SameRowCounts(catalogueRows, InsertsInScript(ours), "our script"))
            return 1;
        if (!SameChecksums(floorSums, ScriptChecksums(ours, floats)))
            return 1;

        // The engine's own share: every row fetched, no column read.
        timer.start();
        int64_t counted = 0;
        for (const ZSqlExportEntry &entry : entries) {
            ZTable &table = *database.GetTable(entry.TableIndex);
            counted += database.Backend()->SelectRows(table.SelectAllText(sqlFirebird), {},
                                                      [](const ZResultColumns &) { return true; });
        }
        fetchSeconds.push_back(timer.nsecsElapsed() / 1e9);
        if (counted != allRows) {
            std::fprintf(stderr, "the fetch read %lld rows, the catalogue holds %lld\n", static_cast<long long>(counted),
                         static_cast<long long>(allRows));
            return 1;
        }
        std::printf("F0 run %d: %lld rows fetched, no column read: %.2f s\n", round + 1, static_cast<long long>(counted),
                    fetchSeconds.back());

        // Where the time goes: the rows read into records alone, no statement built, nothing written.
        timer.start();
        int64_t rows = 0;
        for (const ZSqlExportEntry &entry : entries) {
            ZTable &table = *database.GetTable(entry.TableIndex);
            std::unique_ptr<ZDataRecord> record = table.CreateRecord();
            rows += database.RunSelect(table.Name(), {table.SelectAllText(sqlFirebird), {}}, [&](const ZDataRow &row) {
                record->LoadFromDataSet(row);
                return true;
            });
        }
        readSeconds.push_back(timer.nsecsElapsed() / 1e9);
        std::printf("E0 run %d: %lld rows read into records: %.2f s\n", round + 1, static_cast<long long>(rows),
                    readSeconds.back());

        // Every round writes the same script: it is loaded once.
        if (name.isEmpty()) {
            name = CreateDatabase(server);
            QProcess load;
            load.setProcessEnvironment(withPassword);
            load.setStandardInputFile(ours);
            load.start(QStringLiteral("mariadb"), login + QStringList{name});
            if (!load.waitForFinished(-1) || load.exitCode() != 0)
                throw std::runtime_error("the script does not load: " + load.readAllStandardError().toStdString());
            if (!SameRowCounts(catalogueRows, LoadedRowCounts(server, name, catalogueRows), "loaded into the server"))
                return 1;
        }

        QFile::remove(floor);
        QProcess dump;
        dump.setStandardOutputFile(floor);
        dump.setProcessEnvironment(withPassword);
        timer.start();
        // One insert per row, as the script has them.
        dump.start(QStringLiteral("mariadb-dump"),
                   login + QStringList{QStringLiteral("--skip-extended-insert"), QStringLiteral("--single-transaction"), name});
        if (!dump.waitForFinished(-1) || dump.exitCode() != 0)
            throw std::runtime_error("mariadb-dump failed: " + dump.readAllStandardError().toStdString());
        dumpSeconds.push_back(timer.nsecsElapsed() / 1e9);
        if (!SameRowCounts(catalogueRows, InsertsInScript(floor), "mariadb-dump"))
            return 1;
        const qint64 floorBytes = QFileInfo(floor).size();
        std::printf("E2 run %d: mariadb-dump: %.2f s, %.1f MB, %.1f MB/s\n", round + 1, dumpSeconds.back(),
                    floorBytes / 1048576.0, MegabytesPerSecond(floorBytes, dumpSeconds.back()));
        std::printf("run %d: E1 / F = %.2f, E1 / E2 = %.2f (load %s)\n", round + 1, ourSeconds.back() / floorSeconds.back(),
                    dumpSeconds.back() > 0 ? ourSeconds.back() / dumpSeconds.back() : 0.0, qPrintable(MachineLoad()));
    }
    DropDatabase(server, name);
    const double ourMedian = Median(ourSeconds);
    const double floorMedian = Median(floorSeconds);
    const double dumpMedian = Median(dumpSeconds);
    std::printf("medians: F %.2f s, F0 %.2f s, E0 %.2f s, E1 %.2f s, E2 %.2f s (load %s)\n", floorMedian,
                Median(fetchSeconds), Median(readSeconds), ourMedian, dumpMedian, qPrintable(MachineLoad()));
    std::printf("E1 / E2 (mariadb-dump): median %.2f\n", dumpMedian > 0 ? ourMedian / dumpMedian : 0.0);
    // Against the rows fetched with no value read: how much of the values' reading ours adds.
    std::printf("E1 / F0 (no column read): median %.2f\n", ourMedian / Median(fetchSeconds));
    // A slowed core only adds time: the fastest runs show each side with the least of it.
    const double ourBest = *std::min_element(ourSeconds.begin(), ourSeconds.end());
    const double floorBest = *std::min_element(floorSeconds.begin(), floorSeconds.end());
    const double dumpBest = *std::min_element(dumpSeconds.begin(), dumpSeconds.end());
    std::printf("fastest: F %.2f s, E0 %.2f s, E1 %.2f s, E2 %.2f s, E1 / F = %.2f, E1 / E2 = %.2f\n", floorBest,
                *std::min_element(readSeconds.begin(), readSeconds.end()), ourBest, dumpBest, ourBest / floorBest,
                dumpBest > 0 ? ourBest / dumpBest : 0.0);
    std::printf("E1 / F: median of the runs' own %.2f, of the medians %.2f\n", MedianOfRatios(ourSeconds, floorSeconds),
                ourMedian / floorMedian);
    std::printf("ratio=%.2f\n", MedianOfRatios(ourSeconds, floorSeconds));
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    return RunGencatBench(argc, argv, "export_bench", QStringLiteral("pictures"),
                          QStringLiteral("pictures in the catalogue"), QStringLiteral("100000"), Run);
}
