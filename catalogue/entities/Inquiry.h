#pragma once
// The small tables of the import and the search: EXIF values stored per picture and the tags to
// import, user file formats, and saved searches with their criteria rows.
#include "entities/Entry.h"

#include <QString>
#include <cstdint>

class ZExifData : public ZEntry
{
public:
    static constexpr uint32_t FieldBild = 101;
    static constexpr uint32_t FieldTag = 102;
    static constexpr uint32_t FieldData = 103;

    explicit ZExifData(ZRecordContext *database) : ZEntry(database, QStringLiteral("0034")) {}
};

class ZExifImport : public ZEntry
{
public:
    static constexpr uint32_t FieldTag = 101;

    explicit ZExifImport(ZRecordContext *database) : ZEntry(database, QStringLiteral("0035")) {}
};

class ZDateiformat : public ZEntry
{
public:
    static constexpr uint32_t FieldExtensions = 101;

    explicit ZDateiformat(ZRecordContext *database) : ZEntry(database, QStringLiteral("0043")) {}
};

class ZInquiry : public ZEntry
{
public:
    explicit ZInquiry(ZRecordContext *database) : ZEntry(database, QStringLiteral("0057")) {}
    // Its criteria rows go with it.
    void DeleteRecord() override;
};

class ZInquiryData : public ZEntry
{
public:
    static constexpr uint32_t FieldInquiry = 101;
    static constexpr uint32_t FieldSortPos = 102;
    static constexpr uint32_t FieldIsSummery = 103;
    static constexpr uint32_t FieldSearchType = 104;
    static constexpr uint32_t FieldObjekt = 105;
    static constexpr uint32_t FieldLogicOperator = 106;
    static constexpr uint32_t FieldValue1 = 107;
    static constexpr uint32_t FieldValue2 = 108;

    explicit ZInquiryData(ZRecordContext *database) : ZEntry(database, QStringLiteral("0058")) {}
};

void RegisterInquiryEntities();
