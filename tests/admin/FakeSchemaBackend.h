/*
 * Works by plain matching on the statement text, without an SQL parser. Execute logs a statement,
 * applies the requested faults and then passes it by its first words to the handler that changes
 * the shared maps. A select goes through the one data set: SetStatement keeps the text, Open logs
 * it and takes its rows from the same maps, and the caller walks them with Eof, FieldValue and
 * Next. What a statement has created therefore shows up in the next catalogue select. Tests fill
 * the public members beforehand and read the logs afterwards.
 */
#pragma once
// A backend that keeps a database schema in memory: it understands the statements the table
// update sends (create table, alter table add, create index, the version row) and answers the
// catalogue selects of each dialect (Firebird's system tables with their padded upper-case
// names, MS SQL Server's information schema, Oracle's user views), the column lists with the
// text lengths it was given, and the widening of a text column. It refuses what a server
// refuses (an object that exists, a table that is missing) with the server's error number, and
// fails any statement or select on request.
#include "database/backends/Backend.h"

#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <optional>

// Names are looked up in small letters, so a test that fills Tables, Indexes or Lengths itself
// must use small letters too. There is a single data set, so a second select replaces the rows of
// the first.
class ZFakeSchemaBackend : public ZBackend
{
public:
    struct Statement
    {
        QString Text;
        QVariantList Values;
    };
    // A fault stays in force for every later statement that contains its text, with case
    // respected. If several match, the first in the list is thrown. Its code goes out as given,
    // without the mapping done by Code().
    struct Fault
    {
        QString Contains; // a statement whose text holds this fails
        QString Message;
        int Code = 0;
    };

    explicit ZFakeSchemaBackend(uint8_t dialect) : FDialect(dialect), FDataSet(*this) {}

    // The schema: table -> columns in their order, and the indexes, all lower-case.
    QMap<QString, QStringList> Tables;
    // Holds names without their table, so an index name counts as taken in the whole schema.
    QSet<QString> Indexes;
    // Lengths in characters of text columns: table -> column -> length. A column without one is
    // listed with none (null), as a column that holds no text.
    QMap<QString, QMap<QString, int>> Lengths;
    // The version row (customising key 30000): key and version text.
    std::optional<std::pair<QString, QString>> VersionRow;

    // Includes statements that were refused, because the logging comes before the faults and the
    // checks.
    QList<Statement> Executed;
    QList<Statement> Selects;
    QList<Fault> Faults;
    // Empty means that no select fails. It applies to selects only, while Faults applies to
    // executed statements only.
    QString FailSelectContaining;

    // Executed statements whose text starts with the prefix.
    QList<Statement> ExecutedStartingWith(const QString &prefix) const
    {
        QList<Statement> found;
        for (const Statement &statement : Executed)
            if (statement.Text.startsWith(prefix))
                found.append(statement);
        return found;
    }

    uint8_t Dialect() const override { return FDialect; }
    const ZConnectParams &Params() const override { return FParams; }
    ZDataSet &DataSet() override { return FDataSet; }

    // Logs first, then fails on request, then acts, so a requested fault leaves the schema as it
    // was. Only the two version row statements report a changed row; the schema statements and any
    // unknown text return 0.
    int64_t Execute(const QString &text, const QVariantList &values) override
    {
        Executed.append({text, values});
        for (const Fault &fault : Faults)
            if (text.contains(fault.Contains))
                throw EDatabaseError(fault.Message, ZDbErrorKind::Other, fault.Code);
        const QString lower = text.toLower();
        if (lower.startsWith(QLatin1String("create table ")))
            return CreateTable(text);
        if (lower.startsWith(QLatin1String("alter table ")))
            return AlterTable(text);
        // The two blanks in the second form are where "unique" would stand. With a single blank
        // the statement is not recognised and ends at the final return without adding an index.
        if (lower.startsWith(QLatin1String("create unique index ")) || lower.startsWith(QLatin1String("create  index ")))
            return CreateIndex(text);
        if (lower.startsWith(QLatin1String("update customising set custdata = ? where custkey = 30000"))) {
            RequireTable(QStringLiteral("customising"));
            // Zero rows is what a server reports when the row does not exist, so a caller can see
            // that it has to insert it.
            if (!VersionRow)
                return 0;
            VersionRow->second = values.value(0).toString();
            return 1;
        }
        if (lower.startsWith(QLatin1String("insert into customising("))) {
            RequireTable(QStringLiteral("customising"));
            VersionRow = std::make_pair(values.value(0).toString(), values.value(1).toString());
            return 1;
        }
        return 0;
    }

    // Transactions are only a flag. The maps change at once, and Rollback does not restore them.
    void StartTransaction() override { FInTransaction = true; }
    void StartReadOnlyTransaction() override { FInTransaction = true; }
    void Commit() override { FInTransaction = false; }
    void Rollback() override { FInTransaction = false; }
    bool InTransaction() const override { return FInTransaction; }

private:
    // MySQL's numbers for the refusals; the other dialects report them with other numbers.
    static constexpr int kTableExists = 1050;
    static constexpr int kNoSuchTable = 1146;
    static constexpr int kDuplicateColumn = 1060;
    static constexpr int kDuplicateKeyName = 1061;

    // Outside MySQL every refusal carries the same number, so a caller there cannot tell an
    // existing table from a missing one by the code.
    int Code(int mySqlCode) const { return FDialect == sqlMySql ? mySqlCode : 335544351; }

    // Removes the quoting characters of all dialects and lowers the case, so `Film`, [Film] and
    // "Film" all become film, the form used as key in the maps.
    static QString Unquote(QString name)
    {
        for (const QChar quote : {QLatin1Char('`'), QLatin1Char('['), QLatin1Char(']'), QLatin1Char('"')})
            name.remove(quote);
        return name.toLower();
    }

    // The word after the prefix, up to a blank or an opening parenthesis.
    static QString WordAfter(const QString &text, const QString &prefix)
    {
        const qsizetype start = text.toLower().indexOf(prefix);
        // An empty result means that the prefix is not there. AlterTable uses this to tell
        // widening from adding.
        if (start < 0)
            return QString();
        QString rest = text.mid(start + prefix.size());
        qsizetype end = 0;
        while (end < rest.size() && rest[end] != QLatin1Char(' ') && rest[end] != QLatin1Char('(')
               && rest[end] != QLatin1Char('\n'))
            ++end;
        return Unquote(rest.left(end));
    }

    void RequireTable(const QString &table) const
    {
        if (!Tables.contains(table))
            throw EDatabaseError(QStringLiteral("Table '%1' doesn't exist").arg(table), ZDbErrorKind::Other,
                                 Code(kNoSuchTable));
    }

    // Relies on the layout of the statement: the table name on the first line, then one column per
    // line.
    int64_t CreateTable(const QString &text)
    {
        const QString table = WordAfter(text, QStringLiteral("create table "));
        if (Tables.contains(table))
            throw EDatabaseError(QStringLiteral("Table '%1' already exists").arg(table), ZDbErrorKind::Other,
                                 Code(kTableExists));
        QStringList columns;
        const QStringList lines = text.split(QLatin1Char('\n'));
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QString line = lines[i].trimmed();
            if (line.startsWith(QLatin1Char(')')) || line.startsWith(QLatin1String("primary key")))
                continue;
            // The first word is the column's name; "`Caption` varchar(80)," gives caption. The
            // type is dropped, so a new column has no entry in Lengths until a test or a widening
            // sets one.
            columns.append(Unquote(line.section(QLatin1Char(' '), 0, 0)));
        }
        Tables.insert(table, columns);
        return 0;
    }

    int64_t AlterTable(const QString &text)
    {
        const QString table = WordAfter(text, QStringLiteral("alter table "));
        RequireTable(table);
        // Widening is tried first, in both spellings. A statement with neither word falls through
        // and is read as adding one column.
        for (const QString &widen : {QStringLiteral(" modify "), QStringLiteral(" alter column ")}) {
            const QString column = WordAfter(text, widen);
            if (column.isEmpty())
                continue;
            // Finds the new length in varchar(200) as well as varchar2(200); both give 200.
            // Without a length, or for an unknown column, the statement is refused.
            const QRegularExpressionMatch length = QRegularExpression(QStringLiteral("varchar2?\\((\\d+)\\)")).match(text);
            if (!Tables[table].contains(column) || !length.hasMatch())
                throw EDatabaseError(QStringLiteral("cannot widen '%1'").arg(column), ZDbErrorKind::Other, Code(kNoSuchTable));
            Lengths[table][column] = length.captured(1).toInt();
            return 0;
        }
        const QString column = WordAfter(text, QStringLiteral(" add "));
        if (Tables[table].contains(column))
            throw EDatabaseError(QStringLiteral("Duplicate column name '%1'").arg(column), ZDbErrorKind::Other,
                                 Code(kDuplicateColumn));
        Tables[table].append(column);
        return 0;
    }

    int64_t CreateIndex(const QString &text)
    {
        // The blank before "index" lets one prefix serve the unique and the plain form. The table
        // is checked before the name, so a missing table is reported first.
        const QString index = WordAfter(text, QStringLiteral(" index "));
        const QString table = WordAfter(text, QStringLiteral(" on "));
        RequireTable(table);
        if (Indexes.contains(index))
            throw EDatabaseError(QStringLiteral("Duplicate key name '%1'").arg(index), ZDbErrorKind::Other,
                                 Code(kDuplicateKeyName));
        Indexes.insert(index);
        return 0;
    }

    // The second column of a column list: the text length, null for other columns.
    QVariant LengthOf(const QString &text, const QVariantList &values, const QVariant &row) const
    {
        if (!text.contains(QLatin1String("rdb$relation_fields")) && !text.contains(QLatin1String("information_schema.columns"))
            && !text.contains(QLatin1String("user_tab_columns")))
            return QVariant();
        const QMap<QString, int> lengths = Lengths.value(values.value(0).toString().toLower());
        // The row may be a padded name in capitals, so it is trimmed and lowered before the lookup
        // in Lengths.
        const QString column = row.toString().trimmed().toLower();
        return lengths.contains(column) ? QVariant(lengths.value(column)) : QVariant();
    }

    // Firebird keeps its system names as char(63) (the padding reaches the program).
    static QString Padded(const QString &name) { return name.toUpper().leftJustified(63, QLatin1Char(' ')); }

    // Chooses the dialect by the catalogue name in the text, which must be in small letters. An
    // unknown select gives no rows. For column lists the first bound value is the table name.
    QList<QVariant> Answer(const QString &text, const QVariantList &values) const
    {
        QList<QVariant> rows;
        const QString key = values.value(0).toString();
        if (text.contains(QLatin1String("rdb$relations"))) {
            for (auto it = Tables.begin(); it != Tables.end(); ++it)
                rows.append(Padded(it.key()));
        } else if (text.contains(QLatin1String("rdb$relation_fields"))) {
            for (const QString &column : Tables.value(key.toLower()))
                if (key == key.toUpper()) // the names are stored upper-case
                    rows.append(Padded(column));
        } else if (text.contains(QLatin1String("rdb$indices"))) {
            // A system index that no statement has created is listed as well, so the program has
            // to cope with names it does not know.
            rows.append(Padded(QStringLiteral("RDB$PRIMARY1")));
            for (const QString &index : Indexes)
                rows.append(Padded(index));
        } else if (text.contains(QLatin1String("information_schema.tables"))) {
            for (auto it = Tables.begin(); it != Tables.end(); ++it)
                rows.append(it.key());
        } else if (text.contains(QLatin1String("information_schema.columns"))) {
            for (const QString &column : Tables.value(key.toLower()))
                rows.append(column);
        } else if (text.contains(QLatin1String("sys.indexes"))) {
            for (const QString &index : Indexes)
                rows.append(index);
        } else if (text.contains(QLatin1String("user_tables"))) {
            for (auto it = Tables.begin(); it != Tables.end(); ++it)
                rows.append(it.key().toUpper());
        } else if (text.contains(QLatin1String("user_tab_columns"))) {
            for (const QString &column : Tables.value(key.toLower()))
                if (key == key.toUpper())
                    rows.append(column.toUpper());
        } else if (text.contains(QLatin1String("user_indexes"))) {
            for (const QString &index : Indexes)
                rows.append(index.toUpper());
        }
        return rows;
    }

    // Serves every select of the backend. As a nested class it may call the owner's private Answer
    // and LengthOf.
    class ZFakeDataSet : public ZDataSet
    {
    public:
        explicit ZFakeDataSet(ZFakeSchemaBackend &owner) : FOwner(owner) {}
        void SetStatement(const QString &text, const QVariantList &values) override
        {
            FText = text;
            FValues = values;
        }
        void Open() override
        {
            // Logged before the refusal, so a test can see the failed select too.
            FOwner.Selects.append({FText, FValues});
            if (!FOwner.FailSelectContaining.isEmpty() && FText.contains(FOwner.FailSelectContaining))
                throw EDatabaseError(QStringLiteral("select refused"));
            // The names are fixed here, and later schema changes do not reach an open result.
            // Lengths are looked up only when FieldValue is called.
            FRows = FOwner.Answer(FText, FValues);
            FRow = 0;
            FActive = true;
        }
        void Close() override { FActive = false; }
        bool Active() const override { return FActive; }
        // With no rows this is true right after Open, so a loop over an empty result does not
        // start.
        bool Eof() const override { return FRow >= FRows.size(); }
        void Next() override { ++FRow; }
        int RecordCount() const override { return static_cast<int>(FRows.size()); }
        // Every result has two columns, even a list of tables or indexes; the second is then null.
        int FieldCount() const override { return 2; }
        QString FieldName(int index) const override { return index == 0 ? QStringLiteral("NAME") : QStringLiteral("LENGTH"); }
        QVariant FieldValue(int index) const override
        {
            if (index == 0)
                return FRows.value(FRow);
            return index == 1 ? FOwner.LengthOf(FText, FValues, FRows.value(FRow)) : QVariant();
        }

    private:
        ZFakeSchemaBackend &FOwner;
        QString FText;
        QVariantList FValues;
        QList<QVariant> FRows;
        qsizetype FRow = 0;
        bool FActive = false;
    };

    uint8_t FDialect;
    ZConnectParams FParams;
    ZFakeDataSet FDataSet;
    bool FInTransaction = false;
};
