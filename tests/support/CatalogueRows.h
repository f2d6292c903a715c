/*
 * Add looks up a table by name, has it create a record, sets key and caption, lets an optional
 * callback set further columns, and then inserts the row. The static setters can serve in that
 * callback; they all find their column by name through one shared lookup. A row that Add returned
 * can be the Ref target of a later one.
 */
#pragma once
// Rows of any table written through the program's own records, for tests that build a small
// catalogue of their own.
#include "database/DataBase.h"
#include "fields/Fields.h"
#include "ObjectTypes.h"
#include "records/Records.h"
#include "records/Tables.h"

#include <QDate>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

// Rows written through the program's own records, kept for their keys.
class ZCatalogueRows
{
public:
    explicit ZCatalogueRows(ZDataBase &database) : FDataBase(database) {}

    ZDataRecord &Add(const char *table, const QString &caption, const std::function<void(ZDataRecord &)> &fill = {})
    {
        ZTable *target = FDataBase.TableByName(QString::fromLatin1(table));
        EXPECT_NE(target, nullptr) << table;
        std::unique_ptr<ZDataRecord> record = target->CreateRecord();
        record->FieldByID(FieldIdUkey)->SetAsString(NewRecordKey());
        record->FieldByID(FieldIdCaption)->SetAsString(caption);
        // Runs after key and caption are set, so it may replace them, and before the insert. If it
        // throws, the record is freed and no row is inserted.
        if (fill)
            fill(*record);
        record->InsertRecord();
        FRows.push_back(std::move(record));
        return *FRows.back();
    }

    static void Text(ZDataRecord &record, const char *column, const QString &value)
    {
        Field(record, column)->SetAsString(value);
    }
    static void Int(ZDataRecord &record, const char *column, int value) { Field(record, column)->SetAsInteger(value); }
    static void Bool(ZDataRecord &record, const char *column, bool value) { Field(record, column)->SetAsBoolean(value); }
    static void Ref(ZDataRecord &record, const char *column, const ZDataRecord &target)
    {
        Field(record, column)->SetAsDataRecord(&target);
    }
    static void Date(ZDataRecord &record, const char *column, const QDate &value) { Field(record, column)->SetAsDate(value); }

private:
    static ZField *Field(ZDataRecord &record, const char *column)
    {
        ZField *field = record.Fields().FieldByName(QString::fromLatin1(column));
        // An unknown column name throws here, so the setters never dereference null.
        if (!field)
            throw std::runtime_error(std::string("no column ") + column);
        return field;
    }

    ZDataBase &FDataBase;
    // Growing the vector moves only the pointers, so references from Add stay valid while this
    // object lives.
    std::vector<std::unique_ptr<ZDataRecord>> FRows;
};
