// User data into attributes, one object type per transaction.
#include "UserDataConvert.h"

#include "Language.h"
#include "MessageBoxes.h"
#include "ObjectTypes.h"
#include "database/DataBase.h"
#include "entities/Attribute.h"
#include "entities/UserData.h"
#include "records/ColumnTable.h"
#include "records/Tables.h"

#include <QList>
#include <algorithm>
#include <vector>

namespace {

// Table numbers as ZDataBase::GetTable takes them. The object tables holding the user columns are
// not among them; ConvertObjectType finds those by type code.
constexpr int tUserdata = 1;
constexpr int tAttributes = 64;
constexpr int tAttrgroups = 66;
constexpr int tAttrgrpobj = 67;
constexpr int tAttrgrpattr = 68;
constexpr int tAttrobjgroups = 69;
constexpr int tAttrobjdata = 70;

// Numbers of language texts, resolved through GetLangText or, where a text takes values,
// FormatLangText.
constexpr int kTypesText = 792;
constexpr int kTypeText = 793;
constexpr int kGroupCaptionText = 794;
constexpr int kReadValuesText = 795;
constexpr int kWriteValuesText = 796;
constexpr int kAttributesText = 769;
constexpr int kUnknownTypeText = 9861;

// User-data types.
constexpr int kUserText = 0;
// These are the values of a definition's data-type field. FillAttribute handles all four and
// treats anything else as an internal error; AttributeValue singles out only numbers and yes/no,
// the two types where a stored zero means no value.
constexpr int kUserNumber = 1;
constexpr int kUserYesNo = 2;
constexpr int kUserExif = 3;

// One user-data definition of the type being converted. Its index in the vector ties everything
// together: entry i is result column i + 1 of the value select and Values[i] of each object.
struct ZUserColumn
{
    // The number as stored, which also names the column: 5 stands for user5. Only the attribute's
    // caption subtracts ZUserData::NumberBase from it.
    int Number = 0;
    int DataType = 0;
    int Decimals = 0;
    // An owned copy, since the definition is needed again after the result set has been read: to
    // fill the attribute and, at the very end, to delete the row.
    std::unique_ptr<ZDataRecord> Definition;
};

// One object's row, read before anything is written for it.
struct ZObjectValues
{
    QString Key;
    // Key of the group row made for this object; empty until that row is inserted, which is how
    // later columns know whether to create it or reuse it.
    QString ObjectGroup;
    QStringList Values; // one per user column; empty: no value
};

// The record has its key but is not in the database yet: the caller fills it and calls
// InsertRecord. Rows that refer to it take the key from Ukey().
std::unique_ptr<ZDataRecord> NewRow(ZDataBase &database, int table)
{
    std::unique_ptr<ZDataRecord> row = database.GetTable(table)->CreateRecord();
    row->FieldByID(FieldIdUkey)->SetAsString(NewRecordKey());
    return row;
}

// The value as the attribute stores it; empty when it counts as no value.
QString AttributeValue(const ZUserColumn &column, const QString &stored)
{
    // The trimmed text serves numbers and yes/no values only. Plain text and Exif values are
    // returned exactly as stored, so a text of nothing but blanks still counts as a value.
    const QString text = stored.trimmed();
    switch (column.DataType) {
    case kUserNumber: {
        if (text.isEmpty())
            return QString();
        // Read back from the server a zero may come as "0.000" as well as "0".
        ZDataRecord scratch(nullptr);
        // Decimals outside 0 to 4 fall back to 3: a definition with 2 keeps 2, one with 7 or -1 is
        // read with 3.
        ZFloatField number(&scratch, (column.Decimals >= 0 && column.Decimals <= 4) ? column.Decimals : 3,
                           QStringLiteral("value"), 1);
        // Comparing as a number rather than as text catches every spelling of zero: "0.000" loads
        // as 0.0 and yields an empty string, hence no attribute value.
        number.LoadStorageText(text);
        return number.AsFloat() == 0.0 ? QString() : number.AsCopyText();
    }
    case kUserYesNo: return (text.isEmpty() || text == QLatin1String("0")) ? QString() : text;
    default: return stored;
    }
}

// Carries a definition's settings over to a new attribute, without inserting it. The key must
// already be set by NewRow.
void FillAttribute(ZDataRecord &attribute, const ZDataRecord &definition, const TGlobalObjectData &type)
{
    const auto field = [&definition](uint32_t id) { return definition.FieldByID(id); };
    attribute.FieldByID(ZAttribute::FieldForSearch)->SetAsBoolean(true);
    // Zero is the size for all types but text, which overwrites it below with the definition's own
    // size.
    attribute.FieldByID(ZAttribute::FieldDataSize)->SetAsInteger(0);
    switch (field(ZUserData::FieldDataTyp)->AsInteger()) {
    case kUserText:
        attribute.FieldByID(ZAttribute::FieldDataType)->SetAsInteger(atString);
        attribute.FieldByID(ZAttribute::FieldDataSize)->SetAsInteger(field(ZUserData::FieldGroesse)->AsInteger());
        attribute.FieldByID(ZAttribute::FieldAllChars)->SetAsBoolean(true);
        break;
    case kUserNumber:
        attribute.FieldByID(ZAttribute::FieldDataType)->SetAsInteger(atDigit);
        attribute.FieldByID(ZAttribute::FieldDezimals)->SetAsInteger(field(ZUserData::FieldDezimal)->AsInteger());
        attribute.FieldByID(ZAttribute::FieldEinheit)->SetAsString(field(ZUserData::FieldEinheit)->AsString());
        attribute.FieldByID(ZAttribute::FieldMinValue)->SetAsFloat(field(ZUserData::FieldMinValue)->AsFloat());
        attribute.FieldByID(ZAttribute::FieldMaxValue)->SetAsFloat(field(ZUserData::FieldMaxValue)->AsFloat());
        break;
    case kUserYesNo: attribute.FieldByID(ZAttribute::FieldDataType)->SetAsInteger(atBoolean); break;
    case kUserExif:
        attribute.FieldByID(ZAttribute::FieldDataType)->SetAsInteger(atExif);
        attribute.FieldByID(ZAttribute::FieldExifCode)->SetAsString(field(ZUserData::FieldExifCode)->AsString());
        break;
    default: ShowInternalError("E2B5D8A1C4F74E3B9A6D0C3F6B9E2A57");
    }
    // The number is padded to two digits: with a type text "Film", a stored number of NumberBase +
    // 3 and the caption "Place", the attribute is called "Film: 03 - Place".
    attribute.FieldByID(FieldIdCaption)
        ->SetAsString(QStringLiteral("%1: %2 - %3")
                          .arg(GetLangText(type.TypeText))
                          .arg(field(ZUserData::FieldNummer)->AsInteger() - ZUserData::NumberBase, 2, 10, QLatin1Char('0'))
                          .arg(field(FieldIdCaption)->AsString()));
}

// One object type: its group, its attributes, its values, and its definitions gone.
void ConvertObjectType(ZDataBase &database, const QString &code, ZUserDataConvertFeedback &feedback)
{
    TGlobalObjectData type;
    GetObjectTypeData(code, type);
    ZTable *objects = database.TableByTypeCode(code);
    // This check stands before BeginTransaction, so returning here leaves no transaction open. The
    // definitions of a skipped code stay, and a later run meets them again.
    if (type.Code != code || !objects) {
        feedback.Log(FormatLangText(kUnknownTypeText, {code}));
        return;
    }
    feedback.Log(QString(90, QLatin1Char('-')));
    feedback.Log(FormatLangText(kTypeText, {GetLangText(type.ListText)}));
    feedback.Log(GetLangText(kAttributesText));

    // From here to the commit everything belongs to one transaction, the deletion of the
    // definitions included; any exception in between undoes the type as a whole.
    database.BeginTransaction();
    try {
        // The group comes first because its key goes into the offer for the object type, the
        // attribute memberships and the group row of each object.
        std::unique_ptr<ZDataRecord> group = NewRow(database, tAttrgroups);
        group->FieldByID(FieldIdCaption)->SetAsString(FormatLangText(kGroupCaptionText, {GetLangText(type.TypeText)}));
        group->FieldByID(ZAttrGroup::FieldEnabled)->SetAsBoolean(true);
        group->InsertRecord();
        std::unique_ptr<ZDataRecord> offered = NewRow(database, tAttrgrpobj);
        offered->FieldByID(ZAttrGroupObject::FieldAttrGroup)->SetAsString(group->Ukey());
        offered->FieldByID(ZAttrGroupObject::FieldObjekt)->SetAsString(code);
        offered->InsertRecord();

        std::vector<ZUserColumn> columns;
        // The order by number fixes the index of each column and, through it, the sort position of
        // its attribute in the group.
        const std::unique_ptr<ZResultSet> definitions =
            database.GetTable(tUserdata)->SelectWhere(QStringLiteral("objekt = ? order by nummer"), true, {code});
        while (definitions->Next()) {
            ZUserColumn column;
            column.Number = definitions->Current()->FieldByID(ZUserData::FieldNummer)->AsInteger();
            column.DataType = definitions->Current()->FieldByID(ZUserData::FieldDataTyp)->AsInteger();
            column.Decimals = definitions->Current()->FieldByID(ZUserData::FieldDezimal)->AsInteger();
            column.Definition = ZEntry::CreateCopy<ZUserData>(&database, *definitions->Current());
            columns.push_back(std::move(column));
        }

        // Names of the program's own making: "user" and a number read as one, the registry's table.
        QStringList names{QStringLiteral("ukey")};
        // The key is result column 0, which shifts user column i to i + 1 when the rows are read
        // below.
        for (const ZUserColumn &column : columns)
            names.append(ZField::QuoteIdentifier(database.SqlDialect(), QStringLiteral("user") + QString::number(column.Number)));
        const QString select = QStringLiteral("select ") + names.join(QLatin1Char(',')) + QStringLiteral(" from ")
                               + ZField::QuoteIdentifier(database.SqlDialect(), objects->Name());
        feedback.Log(GetLangText(kReadValuesText));
        std::vector<ZObjectValues> entries;
        // All rows are gathered in memory before the first attribute is written, as the loops
        // below go through them once per column.
        database.RunSelect(objects->Name(), {select, {}}, [&](const ZDataRow &row) {
            ZObjectValues entry;
            entry.Key = row.ColumnText(0).value_or(QString()).trimmed();
            for (size_t i = 0; i < columns.size(); ++i)
                entry.Values.append(AttributeValue(columns[i], row.ColumnText(static_cast<int>(i) + 1).value_or(QString())));
            entries.push_back(std::move(entry));
            return true;
        });
        // Announces objects times columns: 200 objects with 3 columns make 600, matched by one
        // ValueStep per pair below, called before any value is skipped.
        feedback.ValuesFound(static_cast<int>(entries.size() * columns.size()));
        feedback.Log(GetLangText(kWriteValuesText));

        int position = 0;
        for (size_t c = 0; c < columns.size(); ++c) {
            std::unique_ptr<ZDataRecord> attribute = NewRow(database, tAttributes);
            FillAttribute(*attribute, *columns[c].Definition, type);
            attribute->InsertRecord();
            std::unique_ptr<ZDataRecord> member = NewRow(database, tAttrgrpattr);
            member->FieldByID(ZAttrGroupAttr::FieldAttrGroup)->LoadStorageText(group->Ukey());
            member->FieldByID(ZAttrGroupAttr::FieldSortPos)->SetAsInteger(++position);
            member->FieldByID(ZAttrGroupAttr::FieldAttribute)->LoadStorageText(attribute->Ukey());
            member->InsertRecord();

            for (ZObjectValues &entry : entries) {
                feedback.ValueStep();
                // Looks at all the object's columns, not just the current one. With the values "",
                // "" and "x" the object gets its group on the first pass and its single value row
                // on the third; an object without values gets neither.
                const bool anyValue = std::any_of(entry.Values.cbegin(), entry.Values.cend(),
                                                  [](const QString &value) { return !value.isEmpty(); });
                if (!anyValue)
                    continue;
                if (entry.ObjectGroup.isEmpty()) {
                    std::unique_ptr<ZDataRecord> objectGroup = NewRow(database, tAttrobjgroups);
                    objectGroup->FieldByID(ZAttrObjGroup::FieldObjekt)->SetAsString(entry.Key);
                    objectGroup->FieldByID(ZAttrObjGroup::FieldObjType)->SetAsString(code);
                    objectGroup->FieldByID(ZAttrObjGroup::FieldSortPos)->SetAsInteger(database.NextAttrGroupSortPos(entry.Key));
                    objectGroup->FieldByID(ZAttrObjGroup::FieldAttrGroup)->LoadStorageText(group->Ukey());
                    objectGroup->InsertRecord();
                    // Remembered so that the remaining columns hang their values on the same group
                    // row instead of making another.
                    entry.ObjectGroup = objectGroup->Ukey();
                }
                const QString &value = entry.Values[static_cast<qsizetype>(c)];
                if (value.isEmpty())
                    continue;
                std::unique_ptr<ZDataRecord> data = NewRow(database, tAttrobjdata);
                data->FieldByID(ZAttrObjData::FieldObjGroup)->LoadStorageText(entry.ObjectGroup);
                data->FieldByID(ZAttrObjData::FieldAttribute)->LoadStorageText(attribute->Ukey());
                data->FieldByID(ZAttrObjData::FieldAttrData)->SetAsString(value);
                data->InsertRecord();
            }
        }

        // The rows go as plain rows: the columns and the values in them stay where they are.
        for (const ZUserColumn &column : columns) {
            // The qualified name calls the base class's deletion directly, bypassing any override
            // in ZUserData. It comes after the loop above, which still reads the definitions.
            column.Definition->ZDataRecord::DeleteRecord();
            database.RemoveUserDataDef(*column.Definition);
        }
        database.CommitTransaction();
    } catch (...) {
        // The rollback has its own try because an exception from it would otherwise replace the
        // first one. Once the inner handler is left, the bare throw below rethrows the original
        // error.
        try {
            database.RollbackTransaction();
        } catch (...) {
            // The error that ended the conversion is the one the caller hears about.
        }
        throw;
    }
}

} // namespace

// Reads the list of type codes to its end before converting any, since each conversion deletes
// rows from the very table the list comes from. Without definitions it logs and reports a count of
// 0 and converts nothing.
void ConvertUserData(ZDataBase &database, ZUserDataConvertFeedback &feedback)
{
    QStringList codes;
    database.RunSelect(QStringLiteral("userdata"), {QStringLiteral("select distinct objekt from userdata"), {}},
                       [&codes](const ZDataRow &row) {
                           codes.append(row.ColumnText(0).value_or(QString()).trimmed());
                           return true;
                       });
    feedback.Log(FormatLangText(kTypesText, {int(codes.size())}));
    feedback.ObjectTypesFound(static_cast<int>(codes.size()));
    for (const QString &code : codes) {
        // Called before the conversion, so a type that is skipped for want of a table still counts
        // as a step and the steps add up to the number announced.
        feedback.ObjectTypeStep();
        ConvertObjectType(database, code, feedback);
    }
}
