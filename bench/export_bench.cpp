// Dump script export of a generated catalogue of 100,000 pictures:
//   export_bench --gencat PATH [--pictures N]
// gencat makes one film of 500 pictures on the embedded Firebird; the engine copies their rows
// with new keys until the catalogue holds N pictures (gencat writes each picture in a
// transaction of its own, too slow for 100,000). Then, in the same run:
// F   every row of every table fetched through the client library with no column read: what
//     the embedded engine alone takes, which E1 cannot go below;
// E0  the rows of every table read into records alone, to show where the time goes;
// E1  the MySQL dump script of every table (structure and data) from the Firebird catalogue;
// E2  the floor: mariadb-dump of the same rows, loaded from that script by the mariadb client
//     into a database of the private MariaDB (ORVENA_TEST_MYSQL_HOST, _PORT, _USER, _PASSWORD,
//     as scripts/test-db writes them).
// Both print seconds and MB/s of the script they write; E1 also the CPU time of the process (the
// embedded engine's included), which a loaded machine changes less than the wall time. A
// catalogue kept with --keep is used again, for runs of the same --pictures.
// A single E1 against a single E2 moves with whatever else the machine does in those seconds (a
// virtual core may run at half speed for a second or two), so F, E0, E1 and E2 run five times in
// turn, each run printed with its own ratio, then the medians and the fastest runs with theirs.
// Every table's row count in the catalogue must be the count of its inserts in each round's two
// scripts and its row count in the server after the load; the run fails otherwise.
// The last line is "ratio=<median E1 / median E2>".
#include "BenchMain.h"
#include "BenchTiming.h"
#include "GloVar.h"
#include "ObjectTypes.h"
#include "SqlExport.h"
#include "entities/Bild.h"
#include "records/ColumnTableData.h"
#include "database/backends/QtSqlBackend.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

#include <algorithm>
#include <cstdio>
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

double ProcessCpuSeconds()
{
    timespec time{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &time);
    return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_nsec) / 1e9;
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
    QString name;
    std::vector<double> fetchSeconds, readSeconds, ourSeconds, floorSeconds;
    for (int round = 1; round <= kRounds; ++round) {
        // The engine's own share: every row fetched through the client library, no column read.
        timer.start();
        int64_t fetched = 0;
        for (const ZSqlExportEntry &entry : entries) {
            ZTable &table = *database.GetTable(entry.TableIndex);
            fetched += database.Backend()->SelectRows(table.SelectAllText(sqlFirebird), {},
                                                      [](const ZResultColumns &) { return true; });
        }
        fetchSeconds.push_back(timer.nsecsElapsed() / 1e9);
        if (fetched != allRows) {
            std::fprintf(stderr, "the fetch read %lld rows, the catalogue holds %lld\n", static_cast<long long>(fetched),
                         static_cast<long long>(allRows));
            return 1;
        }
        std::printf("F run %d: %lld rows fetched, no column read: %.2f s\n", round, static_cast<long long>(fetched),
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
        std::printf("E0 run %d: %lld rows read into records: %.2f s\n", round, static_cast<long long>(rows),
                    readSeconds.back());

        // The script of a kept folder's or the last round's run is not cut down inside the time.
        QFile::remove(ours);
        const double cpuStart = ProcessCpuSeconds();
        timer.start();
        WriteSqlDumpScript(database, sqlMySql, entries, options, ours, QStringLiteral("bench"));
        ourSeconds.push_back(timer.nsecsElapsed() / 1e9);
        const double ourCpuSeconds = ProcessCpuSeconds() - cpuStart;
        const qint64 ourBytes = QFileInfo(ours).size();
        std::printf("E1 run %d: dump script: %.2f s (%.2f s CPU), %.1f MB, %.1f MB/s\n", round, ourSeconds.back(),
                    ourCpuSeconds, ourBytes / 1048576.0, MegabytesPerSecond(ourBytes, ourSeconds.back()));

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
        // Each round's scripts are checked outside the time: one insert per row of every table.
        if (!SameRowCounts(catalogueRows, InsertsInScript(ours), "our script"))
            return 1;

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
        floorSeconds.push_back(timer.nsecsElapsed() / 1e9);
        if (!SameRowCounts(catalogueRows, InsertsInScript(floor), "mariadb-dump"))
            return 1;
        const qint64 floorBytes = QFileInfo(floor).size();
        std::printf("E2 run %d: mariadb-dump: %.2f s, %.1f MB, %.1f MB/s\n", round, floorSeconds.back(),
                    floorBytes / 1048576.0, MegabytesPerSecond(floorBytes, floorSeconds.back()));
        std::printf("run %d: E1 / E2 = %.2f (load %s)\n", round,
                    floorSeconds.back() > 0 ? ourSeconds.back() / floorSeconds.back() : 0.0, qPrintable(MachineLoad()));
    }
    DropDatabase(server, name);
    const double ourMedian = Median(ourSeconds);
    const double floorMedian = Median(floorSeconds);
    std::printf("medians: F %.2f s, E0 %.2f s, E1 %.2f s, E2 %.2f s (load %s)\n", Median(fetchSeconds),
                Median(readSeconds), ourMedian, floorMedian, qPrintable(MachineLoad()));
    // A slowed core only adds time: the fastest runs show each side with the least of it.
    const double ourBest = *std::min_element(ourSeconds.begin(), ourSeconds.end());
    const double floorBest = *std::min_element(floorSeconds.begin(), floorSeconds.end());
    std::printf("fastest: E0 %.2f s, E1 %.2f s, E2 %.2f s, E1 / E2 = %.2f\n",
                *std::min_element(readSeconds.begin(), readSeconds.end()), ourBest, floorBest,
                floorBest > 0 ? ourBest / floorBest : 0.0);
    std::printf("ratio=%.2f\n", floorMedian > 0 ? ourMedian / floorMedian : 0.0);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    return RunGencatBench(argc, argv, "export_bench", QStringLiteral("pictures"),
                          QStringLiteral("pictures in the catalogue"), QStringLiteral("100000"), Run);
}
