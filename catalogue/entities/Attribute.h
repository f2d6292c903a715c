#pragma once
// Attributes: typed properties that pictures and master records can carry. An attribute defines
// a data type and its input rules; groups gather attributes in an order and are offered for
// object types; an object that uses a group has an object group row, and each value it holds is
// a data row of that object group. List attributes draw their choices from their value rows.
#include "entities/Entry.h"

#include <QString>
#include <QStringList>
#include <cstdint>

// The data type of an attribute, as stored in its datatype column.
enum ZAttrDataType : uint8_t {
    atString = 1,
    atMask = 2,
    atBoolean = 3,
    atSelection = 4,
    atDigit = 5,
    atExif = 6,
    atDate = 7,
};

class ZAttribute : public ZEntry
{
public:
    static constexpr uint32_t FieldDataType = 101;
    static constexpr uint32_t FieldMandatory = 102;
    static constexpr uint32_t FieldForSearch = 103;
    static constexpr uint32_t FieldDataSize = 104;
    static constexpr uint32_t FieldDezimals = 105;
    static constexpr uint32_t FieldEinheit = 106;
    static constexpr uint32_t FieldDataMask = 107;
    static constexpr uint32_t FieldExifCode = 108;
    static constexpr uint32_t FieldMinValue = 109;
    static constexpr uint32_t FieldMaxValue = 110;
    static constexpr uint32_t FieldAllChars = 111;
    static constexpr uint32_t FieldCharsAtoZ = 112;
    static constexpr uint32_t FieldChars0to9 = 113;
    static constexpr uint32_t FieldSpecialChars = 114;
    static constexpr uint32_t FieldCharCase = 115;

    explicit ZAttribute(ZRecordContext *database) : ZEntry(database, QStringLiteral("0049")) {}
    // The language text naming the data type; for a type outside 1 to 7 a fixed 32-digit code.
    QString GetDataTypeName() const;
    void DeleteValues();
    // Its choices, its places in groups and every value of it go with it.
    void DeleteRecord() override;

    // The pictures of every object holding a matching value of the attribute, sorted, each
    // once. Number attributes compare as numbers, the other types as the database compares
    // text; both values are bound. A data type outside 1 to 7 is an internal error.
    static QStringList FindPicturesByAttribute(const ZDataRecord &attribute, const QString &firstValue,
                                               const QString &secondValue);
};

class ZAttrValue : public ZEntry
{
public:
    static constexpr uint32_t FieldAttribute = 101;

    explicit ZAttrValue(ZRecordContext *database) : ZEntry(database, QStringLiteral("0050")) {}
};

class ZAttrGroup : public ZEntry
{
public:
    static constexpr uint32_t FieldEnabled = 101;
    static constexpr uint32_t FieldVarCaption = 102;
    static constexpr uint32_t FieldByExifOnly = 103;

    explicit ZAttrGroup(ZRecordContext *database) : ZEntry(database, QStringLiteral("0051")) {}
    void DeleteObjectTypes();
    // Its object types and attribute list go, and every object group of it with its values;
    // the attributes stay.
    void DeleteRecord() override;
};

class ZAttrGroupObject : public ZEntry
{
public:
    static constexpr uint32_t FieldAttrGroup = 101;
    static constexpr uint32_t FieldObjekt = 102;

    explicit ZAttrGroupObject(ZRecordContext *database) : ZEntry(database, QStringLiteral("0052")) {}
};

class ZAttrGroupAttr : public ZEntry
{
public:
    static constexpr uint32_t FieldAttrGroup = 101;
    static constexpr uint32_t FieldSortPos = 102;
    static constexpr uint32_t FieldAttribute = 103;

    explicit ZAttrGroupAttr(ZRecordContext *database) : ZEntry(database, QStringLiteral("0054")) {}
};

class ZAttrObjGroup : public ZEntry
{
public:
    static constexpr uint32_t FieldObjekt = 101;
    static constexpr uint32_t FieldObjType = 102;
    static constexpr uint32_t FieldSortPos = 103;
    static constexpr uint32_t FieldAttrGroup = 104;

    explicit ZAttrObjGroup(ZRecordContext *database) : ZEntry(database, QStringLiteral("0055")) {}
    // The values stored in it go with it.
    void DeleteRecord() override;
};

class ZAttrObjData : public ZEntry
{
public:
    static constexpr uint32_t FieldObjGroup = 101;
    static constexpr uint32_t FieldAttribute = 102;
    static constexpr uint32_t FieldAttrData = 103;

    explicit ZAttrObjData(ZRecordContext *database) : ZEntry(database, QStringLiteral("0056")) {}
};

void RegisterAttributeEntities();
