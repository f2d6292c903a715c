#include "SqlExport.h"

#include "GloVar.h"
#include "Language.h"
#include "MessageBoxes.h"
#include "database/DataBase.h"
#include "database/backends/Backend.h"

#include <QFile>
#include <QFileInfo>
#include <QStringEncoder>

#include <memory>

namespace {

constexpr int kFileNotWrittenText = 9920;
// A split is due once a file holds more than this; it happens only after a block or a row.
constexpr qint64 kSplitBytes = 1048576;
// The writes to disk go in pieces of this size; a split still cuts at its own point.
constexpr qsizetype kWriteChunk = 256 * 1024;

[[noreturn]] void FailFile(const QString &fileName, const QString &reason)
{
    throw std::runtime_error(FormatLangText(kFileNotWrittenText, {fileName, reason}).toStdString());
}

// The script's files: lines go out with CRLF as UTF-8; the counter holds what the split rule
// counts, in encoded bytes, so a file of umlauts is cut at the same size as one without.
class ZScriptFiles
{
public:
    ZScriptFiles(const QString &fileName, bool split) : FBaseName(fileName), FSplit(split)
    {
        FBuffer.reserve(2 * kWriteChunk);
        TakeNextName();
    }

    const QStringList &Written() const { return FWritten; }

    void Add(const QString &line)
    {
        FCounter += AppendLine(line) + 2;
        FlushIfFull();
    }
    // The create statements count their lines' lengths without the line breaks.
    void AddStatementLines(const QStringList &lines)
    {
        for (const QString &line : lines)
            FCounter += AppendLine(line);
        FlushIfFull();
    }
    void TestSplit()
    {
        if (!FSplit || FCounter <= kSplitBytes)
            return;
        CloseCurrent();
        FCounter = 0;
        TakeNextName();
    }
    void Finish() { CloseCurrent(); }

private:
    // The line's UTF-8 goes straight into the buffer, without a byte array of its own per row;
    // its encoded length.
    qsizetype AppendLine(const QString &line)
    {
        const qsizetype start = FBuffer.size();
        FBuffer.resize(start + FEncoder.requiredSpace(line.size()) + 2);
        char *end = FEncoder.appendToBuffer(FBuffer.data() + start, line);
        const qsizetype bytes = end - (FBuffer.data() + start);
        *end++ = '\r';
        *end++ = '\n';
        FBuffer.resize(start + bytes + 2);
        return bytes;
    }

    void TakeNextName()
    {
        FCurrentName = FSplit ? SplitScriptFileName(FBaseName, ++FNumber) : FBaseName;
    }
    void FlushIfFull()
    {
        if (FBuffer.size() >= kWriteChunk)
            Flush();
    }
    void Flush()
    {
        if (!FFile) {
            FFile = std::make_unique<QFile>(FCurrentName);
            if (!FFile->open(QIODevice::WriteOnly | QIODevice::Truncate)) {
                const QString reason = FFile->errorString();
                FFile.reset();
                FailFile(FCurrentName, reason);
            }
            FWritten.append(FCurrentName);
        }
        if (FFile->write(FBuffer) != FBuffer.size())
            FailFile(FCurrentName, FFile->errorString());
        // Kept allocated: a buffer this size given back each time costs more than its writing.
        FBuffer.resize(0);
    }
    void CloseCurrent()
    {
        Flush();
        if (!FFile->flush())
            FailFile(FCurrentName, FFile->errorString());
        FFile->close();
        FFile.reset();
    }

    QString FBaseName;
    bool FSplit;
    int FNumber = 0;
    QString FCurrentName;
    QStringList FWritten;
    std::unique_ptr<QFile> FFile;
    QByteArray FBuffer;
    // Stateless: a line never carries half a character over into the next, as toUtf8 does not.
    QStringEncoder FEncoder{QStringEncoder::Utf8, QStringEncoder::Flag::Stateless};
    qint64 FCounter = 0;
};

void Step(const ZSqlExportProgress &progress)
{
    if (progress.Step)
        progress.Step();
}

// Every row of the table, read one at a time into one record of the table's class.
void ForEachRecord(ZDataBase &source, ZTable &table, const std::function<void(const ZDataRecord &)> &onRecord)
{
    std::unique_ptr<ZDataRecord> record = table.CreateRecord();
    record->SetRemembersRows(false);
    source.RunSelect(table.Name(), {table.SelectAllText(source.SqlDialect()), {}}, [&](const ZDataRow &row) {
        record->LoadFromDataSet(row);
        onRecord(*record);
        return true;
    });
}

ZTable &TableOf(ZDataBase &source, int index)
{
    ZTable *table = source.GetTable(index);
    if (!table)
        ShowInternalError("3B0E9D5A7C1F4E28A6D4B2C8E0F17A93");
    return *table;
}

} // namespace

QString SqlExportComment(uint8_t dialect)
{
    return dialect == sqlMySql ? QStringLiteral("#") : QStringLiteral("--");
}

QString SqlExportDropStatement(uint8_t dialect, const QString &table)
{
    const QString name = ZField::QuoteIdentifier(dialect, table);
    if (dialect == sqlMySql)
        return QStringLiteral("drop table if exists ") + name;
    return QStringLiteral("drop table ") + name;
}

QString SqlExportEmptyStatement(uint8_t dialect, const QString &table, bool direct)
{
    const QString name = ZField::QuoteIdentifier(dialect, table);
    if (dialect == sqlMySql && !direct)
        return QStringLiteral("truncate table ") + name;
    return QStringLiteral("delete from ") + name;
}

QString SplitScriptFileName(const QString &fileName, int number)
{
    const QFileInfo info(fileName);
    const QString suffix = info.suffix();
    const QString tail = QString::number(number);
    if (suffix.isEmpty() || info.fileName() == QLatin1Char('.') + suffix)
        return fileName + tail;
    return fileName.left(fileName.size() - suffix.size() - 1) + tail + QLatin1Char('.') + suffix;
}

QStringList WriteSqlDumpScript(ZDataBase &source, uint8_t dialect, const std::vector<ZSqlExportEntry> &entries,
                               const ZSqlExportOptions &options, const QString &fileName, const QString &stampText,
                               const ZSqlExportProgress &progress)
{
    const QString comment = SqlExportComment(dialect);
    const QString spaced = comment + QLatin1Char(' ');
    ZScriptFiles files(fileName, options.SplitFiles);
    files.Add(spaced + QStringLiteral("Orvena SQL Dump"));
    files.Add(spaced
              + QStringLiteral("Version %1.%2.%3.%4")
                    .arg(ProgVersion.Major)
                    .arg(ProgVersion.Minor)
                    .arg(ProgVersion.Release)
                    .arg(ProgVersion.Build));
    files.Add(spaced + QStringLiteral("Tables of an Orvena catalogue"));
    files.Add(comment);
    files.Add(spaced + stampText);
    // The client's own character set may be a smaller one, in which an emoji ends the load.
    if (dialect == sqlMySql)
        files.Add(QStringLiteral("SET NAMES utf8mb4;"));

    for (const ZSqlExportEntry &entry : entries) {
        Step(progress);
        if (!entry.Selected)
            continue;
        ZTable &table = TableOf(source, entry.TableIndex);
        if (progress.Table)
            progress.Table(table.Name());
        files.Add(QString());
        files.Add(spaced + QString(56, QLatin1Char('-')));
        files.Add(QString());
        if (options.Struktur) {
            files.Add(comment);
            files.Add(spaced + QStringLiteral("Structure for table `") + table.Name() + QLatin1Char('`'));
            files.Add(comment);
            files.Add(QString());
            if (options.DropTable)
                files.Add(SqlExportDropStatement(dialect, table.Name()) + QLatin1Char(';'));
            QStringList lines;
            table.CreateTableSql(dialect, lines, QString(), true);
            files.AddStatementLines(lines);
            files.Add(QString());
            lines.clear();
            table.CreateIndexSql(dialect, lines, QString(), true);
            files.AddStatementLines(lines);
            files.Add(QString());
            files.TestSplit();
        }
        if (options.ExportData) {
            files.Add(comment);
            files.Add(spaced + QStringLiteral("Data for table `") + table.Name() + QLatin1Char('`'));
            files.Add(comment);
            files.Add(QString());
            if (options.EmptyTable)
                files.Add(SqlExportEmptyStatement(dialect, table.Name(), false) + QLatin1Char(';'));
            // The head of the inserts is made once: every row of the table comes through one
            // record. Each row's values replace the last row's behind it, in the same buffer.
            QString statement;
            qsizetype headLength = 0;
            ForEachRecord(source, table, [&](const ZDataRecord &record) {
                Step(progress);
                if (headLength == 0) {
                    statement = record.InsertHead(dialect, QString());
                    headLength = statement.size();
                }
                statement.truncate(headLength);
                record.AppendInsertLiterals(dialect, statement);
                statement += QLatin1String(");");
                files.Add(statement);
                files.TestSplit();
            });
            files.Add(QString());
        }
    }
    files.Finish();
    return files.Written();
}

void ExportSqlToServer(ZDataBase &source, ZBackend &target, const std::vector<ZSqlExportEntry> &entries,
                       const ZSqlExportOptions &options, const ZSqlExportProgress &progress)
{
    const uint8_t dialect = target.Dialect();
    // Oracle and Firebird have no "if exists": a table that is not there yet is no error.
    const bool dropErrorsIgnored = dialect == sqlOracle || dialect == sqlFirebird;
    for (const ZSqlExportEntry &entry : entries) {
        Step(progress);
        if (!entry.Selected)
            continue;
        ZTable &table = TableOf(source, entry.TableIndex);
        if (progress.Table)
            progress.Table(table.Name());
        if (options.Struktur) {
            if (options.DropTable) {
                target.Ping();
                try {
                    target.Execute(SqlExportDropStatement(dialect, table.Name()), {});
                } catch (const std::exception &) {
                    if (!dropErrorsIgnored)
                        throw;
                }
            }
            QStringList lines;
            table.CreateTableSql(dialect, lines, QString(), false);
            target.Ping();
            target.Execute(lines.join(QLatin1Char('\n')), {});
            for (const auto &index : table.IndexDefs()) {
                target.Ping();
                target.Execute(index->CreateSql(dialect, QString()), {});
            }
        }
        if (options.ExportData) {
            try {
                target.StartTransaction();
                if (options.EmptyTable) {
                    target.Ping();
                    target.Execute(SqlExportEmptyStatement(dialect, table.Name(), true), {});
                }
                ForEachRecord(source, table, [&](const ZDataRecord &record) {
                    Step(progress);
                    const ZStatement insert = record.BuildInsertStatement(dialect, ZSqlTextMode::Bound);
                    target.Ping();
                    target.Execute(insert.Text, insert.Values);
                });
                target.Ping();
                target.Commit();
            } catch (const std::exception &error) {
                if (target.InTransaction()) {
                    try {
                        target.Rollback();
                    } catch (const std::exception &) {
                        // The connection may be gone with the transaction; the first error is the one to show.
                    }
                }
                throw ESqlExportDataError(error.what());
            }
        }
    }
}
