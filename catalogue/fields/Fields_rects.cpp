// The rectangle and file-locator kinds: four integers stored as "a,b,c,d".
#include "fields/FieldSupport.h"
#include "fields/Fields.h"

#include <charconv>

namespace {

// Both LoadStorageText methods take this exact text, like an empty one, as null. It is also the
// column default in both GetColumnDdl methods, so a row that got no value loads as null.
const QString kZeroText = QStringLiteral("0,0,0,0");

// Written for every row of an export: straight into one buffer, without a text per number.
QString FourNumbers(int32_t a, int32_t b, int32_t c, int32_t d)
{
    // The longest number, -2147483648, has 11 characters: four of them and three commas make 47,
    // so to_chars cannot run out of room and its error code needs no check.
    char buffer[4 * 12];
    char *end = buffer;
    for (const int32_t number : {a, b, c, d}) {
        if (end != buffer)
            *end++ = ',';
        end = std::to_chars(end, buffer + sizeof buffer, number).ptr;
    }
    return QString::fromLatin1(buffer, end - buffer);
}

// The four numbers of a stored text; EConvertError on other text, and nothing is taken then.
void ReadFourNumbers(const QString &text, int32_t &a, int32_t &b, int32_t &c, int32_t &d)
{
    // TakeListInteger shortens the text it is given, so this works on a copy, and the order of the
    // calls decides which number goes where.
    QString rest = text;
    a = ZField::TakeListInteger(rest);
    b = ZField::TakeListInteger(rest);
    c = ZField::TakeListInteger(rest);
    d = ZField::TakeListInteger(rest);
}

// 0 when there is no picture or the picture has no field of that id.
int32_t PictureSize(const ZFieldOwner *picture, uint32_t id)
{
    const ZField *field = picture ? picture->GetFields().FieldByID(id) : nullptr;
    return field ? field->AsInteger() : 0;
}

} // namespace

// ---- ZRectField ----

ZRectField::ZRectField(ZFieldOwner *owner, const ZFieldOwner *picture, ZColumnName columnName, uint32_t id)
    : ZField(owner, columnName, id), FPicture(picture)
{
}

// A null field stands for the whole picture, with edges counted from 1 and included: {1, 1, 800,
// 600} for a picture of 800 by 600. The size is asked for on each call. AsString, GetWidth and
// GetHeight use the stored FValue instead.
ZRect ZRectField::AsRect() const
{
    if (FIsNull)
        return {1, 1, PictureSize(FPicture, PictureWidthId), PictureSize(FPicture, PictureHeightId)};
    return FValue;
}

QString ZRectField::AsString() const
{
    return FourNumbers(FValue.Left, FValue.Top, FValue.Right, FValue.Bottom);
}

void ZRectField::SetAsRect(const ZRect &value)
{
    // An equal value starts no change and leaves FIsNull as it was.
    if (value == FValue)
        return;
    BeginChange();
    FValue = value;
    FIsNull = false;
    EndChange();
}

void ZRectField::AddFieldDef(ZFieldDefs &defs) const
{
    defs.append({ColumnName(), ZFieldDefType::String, 43});
}

void ZRectField::Clear()
{
    SetAsRect(ZRect());
    // Must follow SetAsRect, which sets FIsNull to false when the value differs.
    FIsNull = true;
}

void ZRectField::LoadStorageText(const QString &text)
{
    Changing();
    if (text.isEmpty() || text == kZeroText) {
        FValue = ZRect();
        FIsNull = true;
    } else {
        // Read into a local first: if a number fails to convert, FValue and FIsNull still hold
        // what they held before.
        ZRect rect;
        ReadFourNumbers(text, rect.Left, rect.Top, rect.Right, rect.Bottom);
        FValue = rect;
        FIsNull = false;
    }
    Loaded();
}

QString ZRectField::GetColumnDdl(uint8_t dialect) const
{
    return ColumnDdl(dialect, VarcharType(dialect, 43), QStringLiteral("default '0,0,0,0' not null"));
}

// Both edges belong to the rectangle: Left 10 and Right 109 give 100. Equal edges give 0, so that
// 0,0,0,0 has no width.
int32_t ZRectField::GetWidth() const
{
    return FValue.Right == FValue.Left ? 0 : FValue.Right - FValue.Left + 1;
}

int32_t ZRectField::GetHeight() const
{
    return FValue.Bottom == FValue.Top ? 0 : FValue.Bottom - FValue.Top + 1;
}

// ---- ZFileDataField ----

ZFileData MakeFileData(int32_t a, int32_t b, int32_t c, int32_t d)
{
    return ZFileData{a, b, c, d};
}

ZFileData ZFileDataField::AsFileData() const
{
    return FValue;
}

QString ZFileDataField::AsString() const
{
    // The order must match the one in which LoadStorageText reads the numbers back.
    return FourNumbers(FValue.Kind, FValue.Offset, FValue.Length, FValue.Fourth);
}

void ZFileDataField::SetAsFileData(const ZFileData &value)
{
    if (value == FValue)
        return;
    BeginChange();
    FValue = value;
    FIsNull = false;
    EndChange();
}

void ZFileDataField::AddFieldDef(ZFieldDefs &defs) const
{
    defs.append({ColumnName(), ZFieldDefType::String, 43});
}

void ZFileDataField::Clear()
{
    SetAsFileData(ZFileData());
    // Set last, because SetAsFileData marks a changed value as not null.
    FIsNull = true;
}

void ZFileDataField::LoadStorageText(const QString &text)
{
    Changing();
    if (text.isEmpty() || text == kZeroText) {
        FValue = ZFileData();
        FIsNull = true;
    } else {
        // A local again, so that a text that fails to convert leaves the field's value untouched.
        ZFileData data;
        ReadFourNumbers(text, data.Kind, data.Offset, data.Length, data.Fourth);
        FValue = data;
        FIsNull = false;
    }
    Loaded();
}

QString ZFileDataField::GetColumnDdl(uint8_t dialect) const
{
    return ColumnDdl(dialect, VarcharType(dialect, 43), QStringLiteral("default '0,0,0,0' not null"));
}
