// The query facade over the dialect's dataset and the reserved column spellings.
#include "MessageBoxes.h"
#include "fields/Fields.h"
#include "records/Query.h"

#include <array>
#include <cmath>

// Wraps a dialect's dataset so that callers set a statement, open it, step through the rows and
// read cells, and translates reserved column names between dialects. SetSQL comes before Open,
// since Open passes the remembered text to the open callback if there is one. The FieldAs readers
// answer an index out of range or a null with an empty or zero value. FieldText writes doubles
// with 17 significant digits, enough to read the same number back, and LoadField passes that text
// to its target.
QString ZResultColumns::FieldText(int index) const
{
    const QVariant value = FieldValue(index);
    if (value.isNull())
        return QString();
    if (value.typeId() == QMetaType::Double)
        return QString::number(value.toDouble(), 'g', 17);
    return value.toString();
}

void ZResultColumns::LoadField(int index, ZLoadTarget &target) const
{
    target.LoadStorageText(FieldText(index));
}

// ---- ZQuery ----

ZQuery::ZQuery(uint8_t dialect, ZDataSet *dataSet, ZPing pingMySql, ZOpen open)
    : FDialect(dialect), FDataSet(dataSet), FPingMySql(std::move(pingMySql)), FOpen(std::move(open))
{
    if (dialect > sqlOracle)
        ShowInternalError("A725E022061A4CB780000B17DF889FAF");
}

ZDataSet &ZQuery::DataSet() const
{
    // The database makes its facade before any backend is open; a select then has no dataset
    // to run on, which would otherwise be a null access.
    if (!FDataSet)
        ShowInternalError("09855AB063B34AC9AC0FC2AE43C975DA");
    return *FDataSet;
}

void ZQuery::SetSQL(const QString &text)
{
    SetSQL(text, QVariantList());
}

void ZQuery::SetSQL(const QString &text, const QVariantList &values)
{
    ZDataSet &dataSet = DataSet();
    // An open result is closed first, so a new statement never replaces one whose rows are still
    // being read; the caller has to call Open again.
    if (dataSet.Active())
        dataSet.Close();
    dataSet.SetStatement(text, values);
    // Remembered only after the dataset has taken the statement, so an exception there leaves the
    // former text.
    FText = text;
}

void ZQuery::Open()
{
    ZDataSet &dataSet = DataSet();
    // Opening twice does nothing: neither the ping nor the callback runs again, and the current
    // row stays where it is.
    if (dataSet.Active())
        return;
    // The ping comes before the statement, so that the connection is tried first; it is skipped
    // for other dialects or when no ping was given.
    if (FDialect == sqlMySql && FPingMySql)
        FPingMySql();
    if (FOpen)
        FOpen(dataSet, FText);
    else
        dataSet.Open();
}

void ZQuery::SetActive(bool active)
{
    if (active)
        Open();
    else
        Close();
}

bool ZQuery::Active() const
{
    // Tests the pointer itself and doesn't go through DataSet(), so asking before a backend is
    // open gives false and no internal error. Close does the same.
    return FDataSet && FDataSet->Active();
}

void ZQuery::Close()
{
    if (FDataSet && FDataSet->Active())
        FDataSet->Close();
}

bool ZQuery::Eof() const
{
    return DataSet().Eof();
}

void ZQuery::Next()
{
    DataSet().Next();
}

int ZQuery::RecordCount() const
{
    return DataSet().RecordCount();
}

bool ZQuery::InRange(int index) const
{
    // Goes through DataSet(), which reports a missing dataset before the FieldAs readers use the
    // pointer directly.
    return index >= 0 && index < DataSet().FieldCount();
}

QString ZQuery::FieldAsString(int index) const
{
    if (!InRange(index))
        return QString();
    const QVariant value = FDataSet->FieldValue(index);
    return value.isNull() ? QString() : value.toString();
}

int32_t ZQuery::FieldAsInteger(int index) const
{
    if (!InRange(index))
        return 0;
    const QVariant value = FDataSet->FieldValue(index);
    if (value.isNull())
        return 0;
    switch (value.typeId()) {
    case QMetaType::QString:
    case QMetaType::QByteArray: {
        bool ok = false;
        // Blanks around the number are allowed, so " 42 " gives 42. A text that is empty but not
        // null throws, unlike a null, which gives 0.
        const int32_t number = value.toString().trimmed().toInt(&ok);
        if (!ok)
            throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(value.toString()));
        return number;
    }
    case QMetaType::Float:
    case QMetaType::Double: return static_cast<int32_t>(std::nearbyint(value.toDouble())); // halves to even, as the runtime rounds
    default: return static_cast<int32_t>(value.toLongLong());
    }
}

QDateTime ZQuery::FieldAsDateTime(int index) const
{
    if (!InRange(index))
        return QDateTime();
    const QVariant value = FDataSet->FieldValue(index);
    if (value.isNull())
        return QDateTime();
    // Only the day is kept: 17 May 2024 13:45 comes back as 17 May 2024 00:00.
    const QDate day = value.typeId() == QMetaType::QDate ? value.toDate() : value.toDateTime().date();
    return day.isValid() ? QDateTime(day, QTime(0, 0)) : QDateTime();
}

// ---- ZSpezialFields ----

namespace {

// TranslateColumnName looks at these columns only, so a reserved column left out would keep its
// source spelling in every dialect.
constexpr std::array<ZReservedColumn, 4> kReservedColumns = {ZReservedColumn::Admin, ZReservedColumn::Position,
                                                             ZReservedColumn::Session, ZReservedColumn::Size};

} // namespace

ZSpezialFields::ZSpezialFields(std::function<uint8_t()> currentDialect) : FCurrentDialect(std::move(currentDialect)) {}

QString ZSpezialFields::ColumnName(ZReservedColumn column, uint8_t dialect)
{
    // One table of spellings for the whole catalogue: the column table names its fields by it.
    return ReservedColumnName(column, dialect);
}

QString ZSpezialFields::TranslateColumnName(uint8_t fromDialect, uint8_t targetDialect, const QString &name)
{
    if (fromDialect == targetDialect)
        return name;
    // The comparison is exact, letter case included. A name that is no reserved spelling of the
    // source dialect falls through and is returned unchanged.
    for (const ZReservedColumn column : kReservedColumns)
        if (ColumnName(column, fromDialect) == name)
            return ColumnName(column, targetDialect);
    return name;
}

QString ZSpezialFields::AdminColumnName() const
{
    // The dialect is asked for on every call and not stored, so the name follows a change of the
    // current dialect.
    return ColumnName(ZReservedColumn::Admin, FCurrentDialect());
}

QString ZSpezialFields::PositionColumnName() const
{
    return ColumnName(ZReservedColumn::Position, FCurrentDialect());
}

QString ZSpezialFields::SessionColumnName() const
{
    return ColumnName(ZReservedColumn::Session, FCurrentDialect());
}

QString ZSpezialFields::SizeColumnName() const
{
    return ColumnName(ZReservedColumn::Size, FCurrentDialect());
}

QString ZSpezialFields::TranslateColumnName(uint8_t targetDialect, const QString &name) const
{
    return TranslateColumnName(FCurrentDialect(), targetDialect, name);
}
