// The table statements that run on the database's backend: find by key, count, select into
// result sets, delete by condition, existence of a value.
#include "MessageBoxes.h"
#include "records/Records.h"
#include "records/Tables.h"

#include <QRegularExpression>

namespace {

// Reads column 0 of the single row of a count.
int CountOf(ZRecordContext &database, const QString &traceName, const ZStatement &statement)
{
    // Stays 0 when the select delivers no row; a null or non-numeric value also gives 0.
    int count = 0;
    database.RunSelect(traceName, statement, [&count](const ZDataRow &row) {
        count = row.ColumnText(0).value_or(QString()).toInt();
        // Returning false ends the reading, as in the other row callbacks here.
        return false;
    });
    return count;
}

ZRecordContext &RequireDatabase(ZRecordContext *database, const char *id)
{
    // Callers get a reference, so this relies on ShowInternalError not returning.
    if (!database)
        ShowInternalError(id);
    return *database;
}

} // namespace

QString ApplyRowLimit(uint8_t dialect, const QString &select, int limit)
{
    // Takes exactly one whitespace character after the word, so "selection" does not match and the
    // captured end is where the Firebird clause goes.
    static const QRegularExpression leadingSelect(QStringLiteral("^\\s*select\\s"),
                                                  QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = leadingSelect.match(select);
    if (!match.hasMatch())
        ShowInternalError("5E0F0B7C3D2A4C7B9E61A4F2B8D0C913");
    // Tested after the match, so a text that is no select is reported even when no limit is set.
    if (limit <= 0)
        return select;
    switch (dialect) {
    case sqlFirebird: {
        // "select " + " first N " keeps the two blanks the old statements had.
        const qsizetype end = match.capturedEnd(0);
        // With limit 5, "select * from x" becomes "select  first 5 * from x".
        return select.left(end) + QStringLiteral(" first %1 ").arg(limit) + select.mid(end);
    }
    // The limit must be the last clause, so conditions have to be in the text before this is
    // called.
    case sqlMySql: return select + QStringLiteral(" limit %1").arg(limit);
    case sqlMsSql:
    // The text carries no limit here, so the caller's row callback has to stop the reading, as
    // SelectWhere and ValueExists do.
    case sqlOracle: return select;
    default: ShowInternalError("0B8E2F4D6A1C4E38B5D7C9A0E3F61B24");
    }
}

QString ExactTextColumn(uint8_t dialect, const QString &column)
{
    // The column goes into the SQL as given, so a name that needs quoting must arrive quoted.
    switch (dialect) {
    case sqlMySql: return column + QStringLiteral(" collate utf8mb4_bin");
    case sqlMsSql: return column + QStringLiteral(" collate Latin1_General_BIN2");
    default: return column;
    }
}

QString LikeAnywhere(const QString &text)
{
    QString escaped;
    escaped.reserve(text.size() + 2);
    escaped += QLatin1Char('%');
    for (const QChar c : text) {
        // The escape character must be escaped as well, or a "!" in the text would swallow the
        // character after it. "5%_!" becomes "%5!%!_!!%"; an empty text becomes "%%", which
        // matches any non-null value.
        if (c == QLatin1Char('!') || c == QLatin1Char('%') || c == QLatin1Char('_'))
            escaped += QLatin1Char('!');
        escaped += c;
    }
    escaped += QLatin1Char('%');
    return escaped;
}

QString LikeAnywhereCondition(const QString &column)
{
    return column + QStringLiteral(" like ? escape '!'");
}

QString ZTable::SelectAllText(uint8_t dialect) const
{
    // The text starts with "select ", which ApplyRowLimit requires. Unlike the create statements,
    // it takes no table prefix.
    return QStringLiteral("select * from ") + ZField::QuoteIdentifier(dialect, FName);
}

std::unique_ptr<ZDataRecord> ZTable::FindByUkey(const QString &ukey)
{
    if (ukey.isEmpty())
        return nullptr;
    ZRecordContext &database = RequireDatabase(FDataBase, "3C71A0E59B2D4F8C8E6A1D7B0C4F2E95");
    const ZStatement select{SelectAllText(database.SqlDialect()) + QStringLiteral(" where ukey = ?"), {ukey}};
    std::unique_ptr<ZDataRecord> found;
    int rows = 0;
    database.RunSelect(FName, select, [&](const ZDataRow &row) {
        // The first row is loaded and reading goes on, because only a second row shows that the
        // key is not unique. That second row drops the record and stops the select.
        if (++rows == 1) {
            found = CreateRecord();
            found->LoadFromDataSet(row);
        } else {
            found.reset();
        }
        return rows < 2;
    });
    return rows == 1 ? std::move(found) : nullptr;
}

int ZTable::CountAll()
{
    return CountWhere(QString());
}

int ZTable::CountWhere(const QString &condition, const QVariantList &values)
{
    ZRecordContext &database = RequireDatabase(FDataBase, "8A2D5F03C61E4B7A9D0E3B6C1F4A7E28");
    QString text = QStringLiteral("select count(*) from ") + ZField::QuoteIdentifier(database.SqlDialect(), FName);
    // The condition comes without the word "where"; an empty one counts the whole table. The
    // values must be in the order of its "?" marks.
    if (!condition.isEmpty())
        text += QStringLiteral(" where ") + condition;
    return CountOf(database, FName, {text, values});
}

std::unique_ptr<ZResultSet> ZTable::SelectAll(bool ownsRecords)
{
    return SelectWhere(QString(), ownsRecords);
}

std::unique_ptr<ZResultSet> ZTable::SelectWhere(const QString &condition, bool ownsRecords, const QVariantList &values)
{
    ZRecordContext &database = RequireDatabase(FDataBase, "E4B19C7D20A34F6E8B5C3D1A9F0E2C67");
    QString text = SelectAllText(database.SqlDialect());
    if (!condition.isEmpty())
        text += QStringLiteral(" where ") + condition;
    // Taking the limit resets it, so it is taken once and kept: the statement text and the row
    // callback below both need the same number.
    const int limit = database.TakeRowLimit();
    text = ApplyRowLimit(database.SqlDialect(), text, limit);
    // Held here until the select is through: a set that does not own its records lets them go
    // when it ends, so one that a failing select left behind would leak what it had read.
    std::vector<std::unique_ptr<ZDataRecord>> records;
    database.RunSelect(FName, {text, values}, [&](const ZDataRow &row) {
        std::unique_ptr<ZDataRecord> record = CreateRecord();
        record->LoadFromDataSet(row);
        records.push_back(std::move(record));
        // With limit 3 the third record makes the size 3 and stops the reading, which is what caps
        // the ODBC dialects. Without a limit it reads to the end.
        return limit <= 0 || static_cast<int>(records.size()) < limit;
    });
    auto result = std::make_unique<ZResultSet>(ownsRecords);
    for (std::unique_ptr<ZDataRecord> &record : records)
        result->Add(std::move(record));
    return result;
}

int ZTable::DeleteWhere(const QString &condition, const QVariantList &values)
{
    ZRecordContext &database = RequireDatabase(FDataBase, "6F3A8C1E97D24B05A2E4C6B8D0F13A79");
    // The select is finished and its records are held before the first delete runs. As it goes
    // through SelectWhere, a row limit set on the database also caps the rows deleted.
    const std::unique_ptr<ZResultSet> doomed = SelectWhere(condition, true, values);
    const QString text = QStringLiteral("delete from ") + ZField::QuoteIdentifier(database.SqlDialect(), FName)
                         + QStringLiteral(" where ukey = ?");
    int deleted = 0;
    while (doomed->Next()) {
        const ZExecResult result = database.Executor().Execute(FName, {text, {doomed->Current()->Ukey()}});
        // The first failure ends the loop with an exception, so the count is lost, and rows
        // deleted before it are not restored here.
        if (!result.Ok)
            throw EDatabaseError(result.Error, result.Kind, result.Code);
        ++deleted;
    }
    return deleted;
}

void ZTable::DeleteAll()
{
    // The empty condition selects the whole table, so each row is loaded and then deleted by its
    // own statement; errors throw as in DeleteWhere.
    DeleteWhere(QString());
}

bool ZTable::ValueExists(const QString &column, const QString &value)
{
    if (column.isEmpty())
        return false;
    ZRecordContext &database = RequireDatabase(FDataBase, "B7D04E2A6C19458F9A3E1C5B7D2F0A48");
    const QString text = SelectAllText(database.SqlDialect()) + QStringLiteral(" where ")
                         + ZField::QuoteIdentifier(database.SqlDialect(), column) + QStringLiteral(" = ?");
    bool found = false;
    // The limit of 1 is passed directly, so the database's own row limit is not taken here. The
    // callback's false stops after one row where the dialect's text has no limit.
    database.RunSelect(FName, {ApplyRowLimit(database.SqlDialect(), text, 1), {value}}, [&found](const ZDataRow &) {
        found = true;
        return false;
    });
    return found;
}
