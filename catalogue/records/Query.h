#pragma once
// The two small classes that hide the backends from the rest of the catalogue: ZQuery runs an
// ad-hoc select on whatever dataset the open database uses and reads it column by column;
// ZSpezialFields spells the four columns that are reserved words on some backend.
#include "records/ColumnTable.h"

#include <QDateTime>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <cstdint>
#include <functional>

class ZField;

// The columns of a result and the values of the row it stands on.
class ZResultColumns
{
public:
    virtual ~ZResultColumns() = default;
    virtual int FieldCount() const = 0;
    // The result column's name as the backend reports it (any letter case).
    virtual QString FieldName(int index) const = 0;
    // Column index (from 0) of the current row; a null column is a null variant.
    virtual QVariant FieldValue(int index) const = 0;
    // The value as the records load it: empty for a null column, a double with all 17 digits,
    // anything else as the variant spells it. A backend that holds its rows in another form
    // gives the text straight from that form, without the variant between.
    virtual QString FieldText(int index) const;
    // Loads the value into the field as the records load FieldText. A backend that holds the
    // value as a number or as UTF-8 hands it over so, to the field's typed load.
    virtual void LoadField(int index, ZLoadTarget &target) const;
};

// One backend's query component, on which the database runs its statements and ZQuery its
// selects. The Firebird and the Qt SQL datasets implement it; tests use an in-memory one.
// Values reach a statement only as bound values ("?" in the text), never pasted into it.
class ZDataSet : public ZResultColumns
{
public:
    // Called on a closed dataset only.
    virtual void SetStatement(const QString &text, const QVariantList &values) = 0;
    // Runs the statement; afterwards the cursor stands on the first row (Eof when none).
    virtual void Open() = 0;
    virtual void Close() = 0;
    virtual bool Active() const = 0;
    virtual bool Eof() const = 0;
    virtual void Next() = 0;
    virtual int RecordCount() const = 0;
};

class ZQuery
{
public:
    using ZPing = std::function<void()>;
    // Opens the dataset on the statement set last, whose text it is given.
    using ZOpen = std::function<void(ZDataSet &dataSet, const QString &text)>;

    // Binds the dataset of the dialect (not owned); a dialect outside 0 to 3 is an internal
    // error. pingMySql runs before a MySQL dataset is opened, so a dropped server connection is
    // noticed before the statement instead of failing it. open, when given, opens in place of the
    // dataset's own open: the database runs it on its statement path, so the select is traced.
    ZQuery(uint8_t dialect, ZDataSet *dataSet, ZPing pingMySql = {}, ZOpen open = {});
    ZQuery(const ZQuery &) = delete;
    ZQuery &operator=(const ZQuery &) = delete;

    uint8_t Dialect() const { return FDialect; }

    // Closes an open dataset, then sets the statement; values are bound to its "?" in order.
    void SetSQL(const QString &text);
    void SetSQL(const QString &text, const QVariantList &values);
    // Does nothing when the dataset is open already.
    void Open();
    void SetActive(bool active);
    bool Active() const;
    void Close();
    bool Eof() const;
    void Next();
    int RecordCount() const;

    // Result column index, from 0; outside the columns: empty text, 0, the zero date-time.
    QString FieldAsString(int index) const;
    // A text column that holds no integer raises EConvertError, as a field's conversion does.
    int32_t FieldAsInteger(int index) const;
    // Cut to the whole day: the time of day is dropped.
    QDateTime FieldAsDateTime(int index) const;

private:
    ZDataSet &DataSet() const;
    bool InRange(int index) const;

    uint8_t FDialect;
    ZDataSet *FDataSet;
    ZPing FPingMySql;
    ZOpen FOpen;
    QString FText;
};

// The spellings of the reserved columns per dialect:
//   admin:    Firebird "iadmin",    the others "admin"
//   position: Firebird "iposition", the others "position"
//   session:  Oracle   "isession",  the others "session"
//   size:     Firebird and Oracle "isize", the others "size"
// Any other dialect (4 while an old XML catalogue is read) uses the plain word.
class ZSpezialFields
{
public:
    // currentDialect reads the database's dialect, which changes when a backend is opened.
    explicit ZSpezialFields(std::function<uint8_t()> currentDialect);

    QString AdminColumnName() const;
    QString PositionColumnName() const;
    QString SessionColumnName() const;
    QString SizeColumnName() const;

    // The name in the target dialect's spelling when it is a reserved column as the current
    // dialect spells it; any other name, and any name for the current dialect, unchanged.
    QString TranslateColumnName(uint8_t targetDialect, const QString &name) const;

    // The same without a database.
    static QString ColumnName(ZReservedColumn column, uint8_t dialect);
    static QString TranslateColumnName(uint8_t fromDialect, uint8_t targetDialect, const QString &name);

private:
    std::function<uint8_t()> FCurrentDialect;
};
