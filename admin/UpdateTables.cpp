// The table-update engine: one table step per backend family, the lists of what exists, the
// version row.
#include "UpdateTables.h"

#include "GloVar.h"
#include "MessageBoxes.h"
#include "ObjectTypes.h"
#include "database/DataBase.h"
#include "database/IndexStatistics.h"
#include "database/backends/Backend.h"

#include <QMap>
#include <QSet>
#include <memory>

namespace {

const QString kMySqlSeparator = QLatin1Char('#') + QString(69, QLatin1Char('-'));
const QString kSeparator = QLatin1Char('#') + QString(81, QLatin1Char('-'));
const QString kTableExists = QStringLiteral("Table already exist.");
const QString kIndexExists = QStringLiteral("Index already exist.");

// MySQL refuses these on purpose: its step tries every table, column and index and takes the
// refusal as "there already".
constexpr int kMySqlTableExists = 1050;
constexpr int kMySqlDuplicateColumn = 1060;
constexpr int kMySqlDuplicateKeyName = 1061;

struct ZOutcome
{
    bool Ok = true;
    QString Message;
    int Code = 0;
};

// A statement of a table step: its failure is logged by the caller, not raised.
ZOutcome TryExecute(ZBackend &backend, const QString &text)
{
    try {
        backend.Execute(text, {});
        return {};
    } catch (const EDatabaseError &error) {
        return {false, QString::fromStdString(error.what()), error.Code()};
    }
}

// Walks the rows of a select; the data set is closed again whatever happens.
void ForEachRow(ZBackend &backend, const QString &select, const QVariantList &values,
                const std::function<void(const ZDataSet &)> &row)
{
    ZDataSet &data = backend.DataSet();
    if (data.Active())
        data.Close();
    data.SetStatement(select, values);
    try {
        data.Open();
        for (; !data.Eof(); data.Next())
            row(data);
    } catch (...) {
        if (data.Active())
            data.Close();
        throw;
    }
    data.Close();
}

// A name as the catalogue compares it: trimmed (Firebird pads its system names) and lower-cased.
QString CatalogueName(const ZDataSet &data)
{
    return data.FieldValue(0).toString().trimmed().toLower();
}

// The first column of every row.
QSet<QString> ReadNames(ZBackend &backend, const QString &select)
{
    QSet<QString> names;
    ForEachRow(backend, select, {}, [&names](const ZDataSet &data) { names.insert(CatalogueName(data)); });
    return names;
}

// A table's existing columns, each with its length in characters where it is a text column (0
// otherwise): the select gives the name first, the length second.
QMap<QString, int> ReadColumns(ZBackend &backend, const QString &select, const QString &table)
{
    QMap<QString, int> columns;
    ForEachRow(backend, select, {table},
               [&columns](const ZDataSet &data) { columns.insert(CatalogueName(data), data.FieldValue(1).toInt()); });
    return columns;
}

// Where each backend lists a table's columns with their text lengths.
QString ColumnsSql(uint8_t dialect)
{
    switch (dialect) {
    case sqlFirebird:
        return QStringLiteral("select rf.rdb$field_name, f.rdb$character_length from rdb$relation_fields rf "
                              "join rdb$fields f on f.rdb$field_name = rf.rdb$field_source where rf.rdb$relation_name = ?");
    case sqlMySql:
        return QStringLiteral("select column_name, character_maximum_length from information_schema.columns "
                              "where table_schema = database() and table_name = ?");
    case sqlMsSql:
        return QStringLiteral("select column_name, character_maximum_length from information_schema.columns where table_name = ?");
    case sqlOracle:
        return QStringLiteral("select column_name, char_length from user_tab_columns where table_name = ?");
    default: ShowInternalError("8C1F2E6A0B3D47A59E4C7B1D2F6A0E38");
    }
}

// What differs between the backends that can list their tables: the prefix of the log lines
// and where the lists of existing tables and indexes come from. Names of tables and columns are
// stored upper-case on Firebird and Oracle.
struct ZCatalogueDialect
{
    QString Prefix;
    QString TablesSql;
    QString IndexesSql;
    bool UpperCaseNames = false;
    bool IndexesBeforeColumns = false;
};

ZCatalogueDialect CatalogueDialect(uint8_t dialect)
{
    switch (dialect) {
    case sqlFirebird:
        return {QStringLiteral("Firebird> "),
                QStringLiteral("select rdb$relation_name from rdb$relations where rdb$system_flag = 0"),
                QStringLiteral("select rdb$index_name from rdb$indices"), true, false};
    case sqlMsSql:
        return {QStringLiteral("ADO> "),
                QStringLiteral("select table_name from information_schema.tables where table_type = 'BASE TABLE'"),
                QStringLiteral("select name from sys.indexes where name is not null"), false, true};
    case sqlOracle:
        return {QStringLiteral("Oracle> "), QStringLiteral("select table_name from user_tables"),
                QStringLiteral("select index_name from user_indexes"), true, true};
    default: ShowInternalError("5E0B7C2A93D14F6A8B1E4D7C0A3F9E25");
    }
}

class ZTableUpdateRun
{
public:
    ZTableUpdateRun(ZBackend &backend, const ZTableUpdateOptions &options, QStringList &log)
        : FBackend(backend), FOptions(options), FLog(log), FDialect(backend.Dialect())
    {
        if (FDialect > sqlOracle)
            ShowInternalError("B4D81E6F2C7A4093A5E0F1C8D3B62A74");
        // The statement builders of a fresh, unconnected database speak the target's dialect.
        FSchema.SetSqlDialect(FDialect);
    }

    bool Run(const std::function<void()> &step)
    {
        if (FDialect != sqlMySql) {
            FCatalogue = CatalogueDialect(FDialect);
            FTables = ReadNames(FBackend, FCatalogue.TablesSql);
            if (!(FDialect == sqlFirebird && FOptions.SkipIndexes))
                FIndexes = ReadNames(FBackend, FCatalogue.IndexesSql);
        }
        for (int i = 1; i <= ZDataBase::TableCount(); ++i) {
            if (step)
                step();
            ZTable &table = *FSchema.GetTable(i);
            if (FDialect == sqlMySql)
                MySqlTableStep(table);
            else
                CatalogueTableStep(table);
        }
        // Indexes made on empty tables, or long before the rows came, tell the optimiser the
        // tables are empty.
        if (!(FDialect == sqlFirebird && FOptions.SkipIndexes))
            RecomputeIndexStatisticsLogged(FBackend);
        if (FFailures > 0)
            return false;
        WriteVersionRow(FBackend);
        return true;
    }

private:
    void Failed() { ++FFailures; }

    QString AlterTableAdd(const ZTable &table, const ZField &field) const
    {
        return QStringLiteral("alter table ") + ZField::QuoteIdentifier(FDialect, table.Name()) + QStringLiteral(" add ")
               + field.GetColumnDdl(FDialect);
    }

    // ---- MySQL: no lists; every object is tried and "exists" is an expected refusal ----

    void MySqlTableStep(ZTable &table)
    {
        const QString name = table.Name();
        FLog.append(kMySqlSeparator);
        QStringList lines;
        table.CreateTableSql(FDialect, lines, QString(), false);
        FLog.append(lines);
        const ZOutcome created = TryExecute(FBackend, lines.join(QLatin1Char('\n')));
        FLog << QString()
             << (created.Ok ? QStringLiteral("MySQL> Tabelle ´") + name + QStringLiteral("´ erzeugt...") : created.Message)
             << QString();
        if (!created.Ok) {
            if (created.Code != kMySqlTableExists)
                Failed();
            const std::unique_ptr<ZDataRecord> record = table.CreateRecord();
            for (const auto &field : record->GetFields()) {
                const QString statement = AlterTableAdd(table, *field);
                FLog.append(statement);
                const ZOutcome added = TryExecute(FBackend, statement);
                FLog << (added.Ok ? QStringLiteral("MySQL> Feld ´") + field->ColumnName() + QStringLiteral("´ an Tabelle ´")
                                        + name + QStringLiteral("´ angehängt...")
                                  : added.Message)
                     << QString();
                if (!added.Ok && added.Code != kMySqlDuplicateColumn)
                    Failed();
            }
            WidenColumns(table, ReadColumns(FBackend, ColumnsSql(FDialect), name));
        }
        for (const auto &index : table.IndexDefs()) {
            const ZOutcome made = TryExecute(FBackend, index->CreateSql(FDialect, QString()));
            FLog.append(made.Ok ? QStringLiteral("MySQL> Index ´") + index->IndexName() + QStringLiteral("´ erzeugt...")
                                : made.Message);
            if (!made.Ok && made.Code != kMySqlDuplicateKeyName)
                Failed();
        }
        FLog << QString() << QString();
    }

    // ---- Firebird, MS SQL Server, Oracle: only what is missing ----

    void CatalogueTableStep(ZTable &table)
    {
        const bool firebird = FDialect == sqlFirebird;
        const bool withTables = !(firebird && FOptions.SkipTables);
        const bool withIndexes = !(firebird && FOptions.SkipIndexes);
        bool created = false;
        if (withTables) {
            FLog << kSeparator << QStringLiteral("#-- ") + table.Name() << kSeparator;
            created = CreateTableWhenMissing(table);
        }
        if (withIndexes && FCatalogue.IndexesBeforeColumns)
            CreateIndexes(table);
        if (withTables && !created)
            AddMissingColumns(table);
        if (withIndexes && !FCatalogue.IndexesBeforeColumns)
            CreateIndexes(table);
        FLog << QString() << QString();
    }

    // True when the table was created in this run.
    bool CreateTableWhenMissing(ZTable &table)
    {
        if (FTables.contains(table.Name())) {
            FLog << QString() << kTableExists << QString();
            return false;
        }
        QStringList lines;
        table.CreateTableSql(FDialect, lines, QString(), false);
        FLog.append(lines);
        const ZOutcome created = TryExecute(FBackend, lines.join(QLatin1Char('\n')));
        FLog << QString()
             << (created.Ok ? FCatalogue.Prefix + QStringLiteral("Table ´") + table.Name() + QStringLiteral("´ created...")
                            : created.Message)
             << QString();
        if (!created.Ok)
            Failed();
        return created.Ok;
    }

    void AddMissingColumns(ZTable &table)
    {
        const QString name = FCatalogue.UpperCaseNames ? table.Name().toUpper() : table.Name();
        const QMap<QString, int> existing = ReadColumns(FBackend, ColumnsSql(FDialect), name);
        const std::unique_ptr<ZDataRecord> record = table.CreateRecord();
        for (const auto &field : record->GetFields()) {
            if (existing.contains(field->ColumnName().toLower()))
                continue;
            const QString statement = AlterTableAdd(table, *field);
            FLog.append(statement);
            const ZOutcome added = TryExecute(FBackend, statement);
            FLog << (added.Ok ? FCatalogue.Prefix + QStringLiteral("Field ´") + field->ColumnName()
                                    + QStringLiteral("´ added to table ´") + table.Name() + QStringLiteral("´...")
                              : added.Message)
                 << QString();
            if (!added.Ok)
                Failed();
        }
        WidenColumns(table, existing);
    }

    // A text column the program declares wider than the database holds it gets the program's
    // width (never narrower: a stored value is not cut); its rows stay as they are.
    void WidenColumns(ZTable &table, const QMap<QString, int> &existing)
    {
        const std::unique_ptr<ZDataRecord> record = table.CreateRecord();
        for (const auto &field : record->GetFields()) {
            const auto *text = dynamic_cast<const ZStringField *>(field.get());
            const int stored = existing.value(field->ColumnName().toLower());
            if (!text || stored <= 0 || stored >= text->MaxLength())
                continue;
            const QString statement = AlterColumnWidth(table, *text);
            FLog.append(statement);
            const ZOutcome widened = TryExecute(FBackend, statement);
            const QString done =
                FDialect == sqlMySql
                    ? QStringLiteral("MySQL> Feld ´%1´ der Tabelle ´%2´ auf %3 Zeichen verbreitert...")
                    : FCatalogue.Prefix + QStringLiteral("Field ´%1´ of table ´%2´ widened to %3 characters...");
            FLog << (widened.Ok ? done.arg(field->ColumnName(), table.Name()).arg(text->MaxLength()) : widened.Message)
                 << QString();
            if (!widened.Ok)
                Failed();
        }
    }

    QString AlterColumnWidth(const ZTable &table, const ZStringField &field) const
    {
        const QString head = QStringLiteral("alter table ") + ZField::QuoteIdentifier(FDialect, table.Name());
        const QString column = field.QuotedColumnName(FDialect);
        switch (FDialect) {
        case sqlFirebird:
            return head + QStringLiteral(" alter column ") + column + QStringLiteral(" type ")
                   + ZField::VarcharType(FDialect, field.MaxLength());
        case sqlMySql: return head + QStringLiteral(" modify ") + field.GetColumnDdl(FDialect);
        case sqlMsSql: return head + QStringLiteral(" alter column ") + field.GetColumnDdl(FDialect);
        // Oracle refuses a "not null" the column has already.
        default: return head + QStringLiteral(" modify ") + column + QLatin1Char(' ') + ZField::VarcharType(FDialect, field.MaxLength());
        }
    }

    // An index the database has already is reported, not tried: its refusal could not be told
    // apart from a real fault.
    void CreateIndexes(ZTable &table)
    {
        for (const auto &index : table.IndexDefs()) {
            if (FIndexes.contains(index->IndexName().toLower())) {
                FLog.append(kIndexExists);
                continue;
            }
            const ZOutcome made = TryExecute(FBackend, index->CreateSql(FDialect, QString()));
            FLog.append(made.Ok ? FCatalogue.Prefix + QStringLiteral("Index ´") + index->IndexName()
                                      + QStringLiteral("´ created...")
                                : made.Message);
            if (!made.Ok)
                Failed();
        }
        if (!table.IndexDefs().empty())
            FLog.append(QString());
    }

    static void WriteVersionRow(ZBackend &backend)
    {
        if (backend.Execute(VersionUpdateSql(), {ProgVersion.Text}) == 0)
            backend.Execute(VersionInsertSql(), {NewRecordKey(), ProgVersion.Text});
    }

    ZBackend &FBackend;
    const ZTableUpdateOptions &FOptions;
    QStringList &FLog;
    const uint8_t FDialect;
    ZDataBase FSchema;
    ZCatalogueDialect FCatalogue;
    QSet<QString> FTables;
    QSet<QString> FIndexes;
    int FFailures = 0;
};

} // namespace

QString VersionUpdateSql()
{
    return QStringLiteral("update customising set custdata = ? where custkey = 30000");
}

QString VersionInsertSql()
{
    return QStringLiteral("insert into customising(ukey,custkey,custtype,custdata) values(?,30000,'S',?)");
}

bool RunTableUpdate(ZBackend &backend, const ZTableUpdateOptions &options, QStringList &log,
                    const std::function<void()> &step)
{
    ZTableUpdateRun run(backend, options, log);
    return run.Run(step);
}
