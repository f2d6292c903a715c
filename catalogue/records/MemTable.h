#pragma once
// The in-memory tables an old catalogue file is read into before its rows go into a new local
// database: typed columns made from the field definitions of a fresh record of the table's
// entity (ZField::AddFieldDef), rows of values, columns found by name in any letter case.
#include "fields/Fields.h"
#include "records/Records.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>
#include <cstdint>
#include <optional>
#include <stdexcept>

// A fault in an old catalogue file: cut off, a length or count past its end, a value of the wrong
// kind. The message names the fault as the framework that wrote such files did ("Stream read
// error", "Invalid stream format", ...); the open puts it into the corrupt-file text.
class EOldCatalogueError : public std::runtime_error
{
public:
    explicit EOldCatalogueError(const QString &message);
};

class ZMemTable
{
public:
    // The columns are spelled as in the dialect given (reserved column names differ per dialect).
    ZMemTable(const QString &name, const ZFieldDefs &columns, uint8_t dialect);

    const QString &Name() const { return FName; }
    uint8_t Dialect() const { return FDialect; }
    int ColumnCount() const { return static_cast<int>(FColumns.size()); }
    const ZFieldDef &Column(int index) const { return FColumns[index]; }
    // -1 when there is none; any letter case.
    int ColumnIndex(const QString &name) const;
    // The column of a name spelled in another dialect: reserved columns are found under every
    // dialect's spelling. -1 when there is none.
    int ColumnIndexFromAnyDialect(const QString &name) const;

    int RowCount() const { return static_cast<int>(FRows.size()); }
    // A new row with every column null; its index.
    int AppendRow();
    void Clear() { FRows.clear(); }

    bool IsNull(int row, int column) const { return Value(row, column).isNull(); }
    QVariant Value(int row, int column) const { return FRows[row][column]; }
    // Converts to the column's type: numbers, booleans, dates and times from a table stream, texts
    // from an XML file. A null variant or an empty text makes the column null; a value the column
    // cannot take raises EOldCatalogueError.
    void SetValue(int row, int column, const QVariant &value);
    // The value as the records load it: numbers in the C locale without exponent, empty for null.
    QString Text(int row, int column) const;

private:
    QString FName;
    uint8_t FDialect;
    ZFieldDefs FColumns;
    QHash<QString, int> FIndex; // lower-cased name -> column
    QList<QVariantList> FRows;
};

// One row of an in-memory table as a record loads it (ZDataRecord::LoadFromDataSet): by column
// name, the record's spelling of reserved columns translated into the table's. A column the table
// lacks (a user column defined after the table was made) reads as the fallback text given for it.
class ZMemTableRow : public ZDataRow
{
public:
    ZMemTableRow(const ZMemTable &table, int row, uint8_t recordDialect,
                 const QHash<QString, QString> *fallback = nullptr);

    bool ByColumnName() const override { return true; }
    std::optional<QString> ColumnText(const QString &name) const override;
    std::optional<QString> ColumnText(int index) const override;

private:
    const ZMemTable &FTable;
    int FRow;
    uint8_t FRecordDialect;
    const QHash<QString, QString> *FFallback;
};
