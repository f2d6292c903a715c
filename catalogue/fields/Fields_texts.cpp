// The string, not-null string, memo and reference kinds.
#include "MessageBoxes.h"
#include "StringList.h"
#include "fields/FieldSupport.h"
#include "fields/Fields.h"

using namespace FieldSupport;

namespace {


// Lines as a string list takes them from a text: a break is CR, LF or CR LF, and a break at
// the very end starts no further line.
QStringList SplitLines(const QString &text)
{
    QStringList lines;
    QString line;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar ch = text.at(i);
        if (ch == QLatin1Char('\r') || ch == QLatin1Char('\n')) {
            lines.append(line);
            line.clear();
            if (ch == QLatin1Char('\r') && i + 1 < n && text.at(i + 1) == QLatin1Char('\n'))
                ++i;
        } else {
            line += ch;
        }
    }
    if (!line.isEmpty())
        lines.append(line);
    return lines;
}

QString JoinLines(const QStringList &lines)
{
    QString text;
    for (const QString &line : lines)
        text += line + QLatin1Char('\n');
    return text;
}

} // namespace

// ---- ZStringField ----

ZStringField::ZStringField(ZFieldOwner *owner, int32_t maxLength, ZColumnName columnName, uint32_t id)
    : ZField(owner, columnName, id), FMaxLength(maxLength)
{
}

QString ZStringField::Cut(const QString &text) const
{
    return FMaxLength > 0 ? text.left(FMaxLength) : text;
}

bool ZStringField::AsBoolean() const { return FValue == QLatin1String("1"); }
double ZStringField::AsFloat() const { return FIsNull ? 0.0 : TextToFloat(FValue); }
int32_t ZStringField::AsInteger() const { return FIsNull ? 0 : TextToInt(FValue); }
int64_t ZStringField::AsInt64() const { return FIsNull ? 0 : TextToInt64(FValue); }

void ZStringField::AppendLiteral(uint8_t dialect, QString &out) const
{
    if (FIsNull)
        out += QLatin1String("NULL");
    else
        AppendQuoted(dialect, FValue, out);
}

QString ZStringField::AsString() const { return FValue; }

QVariant ZStringField::AsVariant() const
{
    return FIsNull ? QVariant() : QVariant(FValue);
}

void ZStringField::SetAsString(const QString &value)
{
    const QString text = Cut(value);
    if (text == FValue)
        return;
    BeginChange();
    FValue = text;
    FIsNull = text.isEmpty();
    EndChange();
}

void ZStringField::SetAsBoolean(bool value) { SetAsString(value ? QStringLiteral("1") : QStringLiteral("0")); }
void ZStringField::SetAsFloat(double value) { SetAsString(FloatToShortText(value)); }
void ZStringField::SetAsInteger(int32_t value) { SetAsString(QString::number(value)); }
void ZStringField::SetAsInt64(int64_t value) { SetAsString(QString::number(value)); }

void ZStringField::SetAsVariant(const QVariant &value)
{
    if (IsNullVariant(value)) {
        SetAsString(QString());
        FIsNull = true;
    } else {
        SetFromVariant(value);
    }
}

void ZStringField::AddFieldDef(ZFieldDefs &defs) const
{
    defs.append({ColumnName(), ZFieldDefType::String, FMaxLength});
}

void ZStringField::LoadStorageText(const QString &text)
{
    Changing();
    const QString cut = Cut(text);
    if (cut == FValue)
        return;
    FValue = cut;
    FIsNull = cut.isEmpty();
    Loaded();
}

void ZStringField::LoadStorageUtf8(const char *data, qsizetype size)
{
    // Most rows of a listing repeat a column's text: compared as it came, it needs no text of its
    // own. A text of no more bytes than the length has no more characters either, so it is not cut.
    if (FMaxLength > 0 && size > FMaxLength) {
        ZField::LoadStorageUtf8(data, size);
        return;
    }
    const QUtf8StringView text(data, size);
    if (QAnyStringView::equal(text, FValue))
        return;
    Changing();
    FValue = text.toString();
    FIsNull = FValue.isEmpty();
    Loaded();
}

QString ZStringField::GetColumnDdl(uint8_t dialect) const
{
    return ColumnDdl(dialect, VarcharType(dialect, FMaxLength), QString());
}

QVariant ZStringField::AsBindValue() const
{
    return FIsNull ? QVariant(QMetaType(QMetaType::QString)) : QVariant(FValue);
}

QString ZNotNullStringField::GetColumnDdl(uint8_t dialect) const
{
    return ColumnDdl(dialect, VarcharType(dialect, MaxLength()), QStringLiteral("not null"));
}

// ---- ZMemoField ----

QString ZMemoField::AsString() const
{
    return JoinLines(FLines);
}

QStringList &ZMemoField::AsStrings()
{
    // The caller may edit the lines through the list.
    Changing();
    FLoadedText.reset();
    return FLines;
}

QVariant ZMemoField::AsVariant() const
{
    return FIsNull ? QVariant() : QVariant(AsString());
}

void ZMemoField::StoreLines(const QStringList &lines)
{
    if (lines == FLines)
        return;
    BeginChange();
    FLines = lines;
    FLoadedText.reset();
    FIsNull = false;
    EndChange();
}

void ZMemoField::SetAsString(const QString &value)
{
    StoreLines(SplitLines(value));
}

void ZMemoField::SetAsStrings(const QStringList &value)
{
    // As the list's text: a line holding a break becomes two lines.
    StoreLines(SplitLines(JoinLines(value)));
}

void ZMemoField::SetAsVariant(const QVariant &value)
{
    if (IsNullVariant(value)) {
        StoreLines(QStringList());
        FLoadedText.reset();
        FIsNull = true;
    } else {
        SetFromVariant(value);
    }
}

QString ZMemoField::AsStorageText() const
{
    return FLoadedText ? *FLoadedText : CommaTextFromList(FLines);
}

void ZMemoField::AppendLiteral(uint8_t dialect, QString &out) const
{
    // A column without a text stays one: a dump must not turn it into an empty text.
    if (FIsNull)
        out += QLatin1String("NULL");
    else
        AppendQuoted(dialect, AsStorageText(), out);
}

void ZMemoField::AddFieldDef(ZFieldDefs &defs) const
{
    defs.append({ColumnName(), ZFieldDefType::String, 2000});
}

void ZMemoField::LoadStorageText(const QString &text)
{
    Changing();
    // A null text is a null column; an empty one an empty text. Either way a record that takes
    // row after row keeps nothing of the row before.
    FLines = text.isEmpty() ? QStringList() : ListFromCommaText(text);
    // Kept as it came until the lines change: the comma text of the lines is not always the
    // same text, and what was read is written back (and dumped) as the row held it.
    FLoadedText = text;
    FIsNull = text.isNull();
    Loaded();
}

QString ZMemoField::GetColumnDdl(uint8_t dialect) const
{
    switch (dialect) {
    case sqlFirebird:
    case sqlMsSql:
    case sqlOracle: return ColumnDdl(dialect, VarcharType(dialect, 2000), QString());
    case sqlMySql: return ColumnDdl(dialect, QStringLiteral("text character set utf8mb4"), QString());
    default: ShowInternalError("0D390A304D32496E80D7D8BD9075921E");
    }
}

void ZMemoField::WriteXml(ZXmlNode parent, bool /*expandReferences*/)
{
    const ZXmlNode element = AddChildElement(parent, ColumnName().toUtf8());
    for (const QString &line : FLines)
        AddTextElement(element, QByteArrayLiteral("line"), XmlEscapeText(line));
}

// ---- ZDataRecordField ----

ZDataRecordField::ZDataRecordField(ZFieldOwner *owner, ZRecordSource *table, ZColumnName columnName,
                                   uint32_t id)
    : ZField(owner, columnName, id), FTable(table)
{
}

ZDataRecordField::~ZDataRecordField() = default;

QString ZDataRecordField::KeyOf(const ZFieldOwner *record)
{
    const ZField *key = record ? record->GetFields().FieldByID(0) : nullptr;
    return key ? key->AsString() : QString();
}

ZFieldOwner *ZDataRecordField::Placeholder()
{
    // Made on first use: most references of a listed record are never followed.
    if (!FPlaceholder && FTable)
        FPlaceholder = FTable->NewPlaceholderRecord();
    return FPlaceholder.get();
}

ZFieldOwner *ZDataRecordField::AsDataRecord()
{
    if (FKey == kNoKey)
        return Placeholder();
    if (!FLookedUp && FTable)
        FLookedUp = FTable->FindReferencedRecord(FKey);
    return FLookedUp ? FLookedUp.get() : Placeholder();
}

QString ZDataRecordField::AsString() const
{
    return FKey;
}

QVariant ZDataRecordField::AsVariant() const
{
    return FIsNull ? QVariant() : QVariant(FKey);
}

void ZDataRecordField::StoreKey(const QString &key, bool isNull)
{
    BeginChange();
    FKey = key;
    FIsNull = isNull;
    EndChange();
}

void ZDataRecordField::SetAsDataRecord(const ZFieldOwner *record)
{
    // The key is read first: the record passed may be the one looked up before.
    const QString key = KeyOf(record);
    FLookedUp.reset();
    if (record) {
        if (key != FKey || FKey == kNoKey)
            StoreKey(key, false);
    } else if (FKey != kNoKey) {
        StoreKey(kNoKey, true);
    }
}

void ZDataRecordField::SetAsString(const QString &value)
{
    const std::unique_ptr<ZFieldOwner> found = FTable ? FTable->FindReferencedRecord(value) : nullptr;
    SetAsDataRecord(found.get());
}

void ZDataRecordField::SetAsVariant(const QVariant &value)
{
    if (IsNullVariant(value)) {
        SetAsDataRecord(nullptr);
        FIsNull = true;
    } else {
        SetAsString(value.toString());
    }
}

void ZDataRecordField::AddFieldDef(ZFieldDefs &defs) const
{
    defs.append({ColumnName(), ZFieldDefType::String, 32});
}

void ZDataRecordField::LoadStorageText(const QString &text)
{
    Changing();
    if (text == FKey)
        return;
    FKey = text;
    FIsNull = text == kNoKey;
    FLookedUp.reset();
    Loaded();
}

void ZDataRecordField::LoadStorageUtf8(const char *data, qsizetype size)
{
    // A listing's rows mostly refer to the record the row before referred to.
    const QUtf8StringView text(data, size);
    if (QAnyStringView::equal(text, FKey))
        return;
    LoadStorageText(text.toString());
}

QString ZDataRecordField::GetColumnDdl(uint8_t dialect) const
{
    return ColumnDdl(dialect, VarcharType(dialect, 32), QStringLiteral("default '-' not null"));
}

void ZDataRecordField::WriteXml(ZXmlNode parent, bool expandReferences)
{
    if (FKey == kNoKey || !expandReferences) {
        ZField::WriteXml(parent, expandReferences);
        return;
    }
    const ZXmlNode element = AddChildElement(parent, ColumnName().toUtf8());
    if (ZFieldOwner *record = AsDataRecord())
        record->WriteXml(element, expandReferences);
}
