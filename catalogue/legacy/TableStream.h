#pragma once
// The table streams inside old ".bdb" catalogue files: the binary stream format of the in-memory
// table component the older program generation kept its tables in (stream versions 100 to 251),
// written as the tagged values of its framework's component streaming. Read only.
//
// The files come from outside: every length and count is checked against what is left of the
// file before anything is read or allocated, so a cut or damaged file raises EOldCatalogueError,
// never reads past its end.
#include "records/MemTable.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariant>
#include <cstdint>
#include <functional>

class QIODevice;

// A device read from its current position, never past its end.
class ZStreamInput
{
public:
    explicit ZStreamInput(QIODevice &device);

    qint64 Size() const { return FSize; }
    qint64 Position() const;
    qint64 Remaining() const { return FSize - Position(); }
    // Exactly count bytes; "Stream read error" when fewer are left.
    QByteArray Read(qint64 count);
    // Up to count bytes, fewer at the end.
    QByteArray ReadUpTo(qint64 count);
    // The next byte, left unread; "Stream read error" at the end.
    uint8_t PeekByte();

private:
    QIODevice &FDevice;
    qint64 FSize;
};

// The data types of the format, numbered as it stores them.
enum class ZStreamFieldType : int {
    Unknown, String, SmallInt, Integer, Word, Boolean, Float, Currency, BCD, Date, Time, DateTime,
    Bytes, VarBytes, AutoInc, Blob, Memo, Graphic, FmtMemo, ParadoxOle, DBaseOle, TypedBinary,
    Cursor, FixedChar, WideString, LargeInt, ADT, Array, Reference, DataSet, HugeBlob, HugeClob,
    Variant, Interface, Dispatch, Guid, SQLTimeStamp, FMTBcdField,
};
constexpr int StreamFieldTypeCount = 38;
// The stored name ("String", "FMTBcdField").
QString StreamFieldTypeName(ZStreamFieldType type);

struct ZStreamFieldDef
{
    QString Name;
    ZStreamFieldType Type = ZStreamFieldType::String;
    int32_t Size = 0;
    QString DisplayLabel;
    QString EditMask;
    int32_t DisplayWidth = 0;
    bool Required = false;
    bool ReadOnly = false;
    QString Kind = QStringLiteral("Data"); // "Data", "Calculated", "Lookup", "InternalCalc", "Aggregate"
    QString DefaultExpression;
};

// One row in its current version; older versions of it are read and dropped.
struct ZStreamRow
{
    int32_t UpdateStatus = 0; // 0 unchanged, 1 modified, 2 inserted, 3 deleted
    // One per field definition: a null variant, or by the field's type an int (the integer
    // types), a bool, a double or qlonglong (the number types), a QDate, QTime or QDateTime, or a
    // QString (every other type).
    QVariantList Values;
};

struct ZStreamTable
{
    int32_t Version = 0;
    QList<ZStreamFieldDef> Fields;
    QList<ZStreamRow> Rows; // deleted rows too, by their status
};

// Reads one table stream from the input's position and leaves the input directly behind it.
// progress gets the percentage of the whole input read, every 100th row.
void ReadTableStream(ZStreamInput &input, ZStreamTable &table, const std::function<void(int percent)> &progress = {});
