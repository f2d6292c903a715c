// The record: its fields, statements, stamps, copies, row locks and XML.
#include "Language.h"
#include "MessageBoxes.h"
#include "ObjectTypes.h"
#include "entities/Entry.h"
#include "records/ColumnTable.h"
#include "records/Query.h"
#include "records/Records.h"
#include "records/TableRegistry.h"

#include <algorithm>

namespace {

// Table attrobjgroups, whose rows attach attribute groups to an object by its key.
constexpr int kAttrObjGroupsTable = 69;
// The copy prefix of a copied caption.
constexpr int kCopyPrefixText = 449;

// The cast also yields null when the list has no field of that id, so each typed getter below
// answers null both for an absent field and for a field of another kind. A field of a class
// derived from Kind passes.
template <class Kind> Kind *Typed(const ZFieldList &fields, uint32_t id)
{
    return dynamic_cast<Kind *>(fields.FieldByID(id));
}

// The statement builders test this before they write a column name or value, because quoting and
// literals depend on the dialect. Anything above sqlOracle counts as unknown.
bool KnownDialect(uint8_t dialect)
{
    return dialect <= sqlOracle;
}

} // namespace

// The message is kept as UTF-8, which is what toStdString produces, so what() has to be read back
// as UTF-8. Kind and code travel beside it for callers that choose their reaction by them.
EDatabaseError::EDatabaseError(const QString &message, ZDbErrorKind kind, int code)
    : std::runtime_error(message.toStdString()), FKind(kind), FCode(code)
{
}

// A null record, a record without a field of id 0 and a record whose key is null all count as not
// valid. A new record therefore becomes valid only once its key is filled.
bool IsValidRecord(const ZDataRecord *record)
{
    const ZField *key = record ? record->FieldByID(0) : nullptr;
    return key && !key->IsNull();
}

bool IsValidRef(const ZDataRecord *record)
{
    return IsValidRecord(record);
}

// ---- construction ----

ZDataRecord::ZDataRecord(ZRecordContext *database) : ZDataRecord(database, QStringLiteral("0012")) {}

// A type code with a table takes that table's layout, whose fields are built later through
// MakeLayoutField. An empty code, or one no table answers to, gets just the six standard fields,
// built at once. FTable stays unset without a database, even when the declaration is found.
ZDataRecord::ZDataRecord(ZRecordContext *database, const QString &typeCode)
    : FDataBase(database), FTypeCode(typeCode)
{
    if (!FTypeCode.isEmpty()) {
        FTableDecl = TableDeclByTypeCode(FTypeCode);
        if (FTableDecl && FDataBase)
            FTable = FDataBase->GetTable(FTableDecl->index);
    }
    if (FTableDecl) {
        // The table's columns, the six below among them, are built when first asked for.
        // Reserved columns are named as the open backend spells them; without a database the
        // plain word stands.
        const uint8_t dialect = FDataBase ? FDataBase->SqlDialect() : uint8_t(sqlXmlFile);
        FFields.UseLayout(RecordLayout(FTableDecl->index, dialect), this);
    } else {
        // Every record has these six: their names are the process's own, not each record's.
        static const QString ukey = QStringLiteral("ukey");
        static const QString caption = QStringLiteral("caption");
        static const QString updated = QStringLiteral("updated");
        static const QString created = QStringLiteral("created");
        static const QString creator = QStringLiteral("creator");
        static const QString editor = QStringLiteral("editor");
        AddNotNullStringField(FieldIdUkey, ZColumnName::Lasting(ukey), 32);
        AddStringField(FieldIdCaption, ZColumnName::Lasting(caption), 50);
        AddDateTimeField(FieldIdUpdated, ZColumnName::Lasting(updated));
        AddDateTimeField(FieldIdCreated, ZColumnName::Lasting(created));
        AddStringField(FieldIdCreator, ZColumnName::Lasting(creator), 12);
        AddStringField(FieldIdEditor, ZColumnName::Lasting(editor), 12);
    }
    // A new record starts modified and stamped. A record of a layout takes its stamp when the
    // field is built: the records of a listing load the row's stamp over it and never build it.
    if (FFields.HasLayout()) {
        // The time is taken here and not when the field is built, so a created field that is first
        // asked for minutes later still shows when the record was constructed. MakeLayoutField
        // puts it into the field.
        FCreatedStamp = Now();
        FModified = true;
    } else {
        FFields.FieldByID(FieldIdCreated)->SetAsDateTime(Now());
    }
}

ZDataRecord::~ZDataRecord() = default;

QString ZDataRecord::TableName() const
{
    return FTableDecl ? QString::fromLatin1(FTableDecl->name) : QString();
}

QString ZDataRecord::Ukey() const
{
    const ZField *key = FFields.FieldByID(FieldIdUkey);
    return key ? key->AsString() : QString();
}

void ZDataRecord::SetModified(bool flag)
{
    FModified = flag;
}

// Only the database knows the current dialect from which a reserved name is translated, so without
// one the name comes back as given.
QString ZDataRecord::TranslateColumnName(uint8_t dialect, const QString &name) const
{
    return FDataBase ? FDataBase->SpezialFields().TranslateColumnName(dialect, name) : name;
}

void ZDataRecord::WriteXml(ZXmlNode element, bool expandReferences)
{
    for (const auto &field : FFields)
        field->WriteXml(element, expandReferences);
}

// Stamps follow the database's own Now when there is one, and this machine's clock otherwise, so
// code that stamps a record should call this and not the system clock.
QDateTime ZDataRecord::Now() const
{
    return FDataBase ? FDataBase->Now() : QDateTime::currentDateTime();
}

// ---- add-field family and typed getters ----

ZField *ZDataRecord::AddField(std::unique_ptr<ZField> field)
{
    return FFields.AddSorted(std::move(field));
}

namespace {
// The record goes in front of the forwarded arguments as the field's owner. The Add methods must
// therefore pass the rest in constructor order: first what is special to the kind, such as the
// maximum length or the decimals, then column and id.
template <class Kind, class... Args> Kind *AddKind(ZDataRecord &record, Args &&...args)
{
    return record.Fields().Emplace<Kind>(&record, std::forward<Args>(args)...);
}
} // namespace

ZBooleanField *ZDataRecord::AddBooleanField(uint32_t id, ZColumnName column)
{
    return AddKind<ZBooleanField>(*this, column, id);
}

ZDataRecordField *ZDataRecord::AddDataRecordField(uint32_t id, ZColumnName column, ZRecordSource *table)
{
    return AddKind<ZDataRecordField>(*this, table, column, id);
}

ZDateField *ZDataRecord::AddDateField(uint32_t id, ZColumnName column)
{
    return AddKind<ZDateField>(*this, column, id);
}

ZDateTimeField *ZDataRecord::AddDateTimeField(uint32_t id, ZColumnName column)
{
    return AddKind<ZDateTimeField>(*this, column, id);
}

ZTimeField *ZDataRecord::AddTimeField(uint32_t id, ZColumnName column)
{
    return AddKind<ZTimeField>(*this, column, id);
}

ZFileDataField *ZDataRecord::AddFileDataField(uint32_t id, ZColumnName column)
{
    return AddKind<ZFileDataField>(*this, column, id);
}

ZFloatField *ZDataRecord::AddFloatField(uint32_t id, ZColumnName column, int decimals)
{
    return AddKind<ZFloatField>(*this, decimals, column, id);
}

ZIntegerField *ZDataRecord::AddIntegerField(uint32_t id, ZColumnName column)
{
    return AddKind<ZIntegerField>(*this, column, id);
}

ZInt64Field *ZDataRecord::AddInt64Field(uint32_t id, ZColumnName column)
{
    return AddKind<ZInt64Field>(*this, column, id);
}

ZMemoField *ZDataRecord::AddMemoField(uint32_t id, ZColumnName column)
{
    return AddKind<ZMemoField>(*this, column, id);
}

ZRectField *ZDataRecord::AddRectField(uint32_t id, ZColumnName column, const ZFieldOwner *picture)
{
    return AddKind<ZRectField>(*this, picture, column, id);
}

ZStringField *ZDataRecord::AddStringField(uint32_t id, ZColumnName column, int32_t maxLength)
{
    return AddKind<ZStringField>(*this, maxLength, column, id);
}

ZNotNullStringField *ZDataRecord::AddNotNullStringField(uint32_t id, ZColumnName column, int32_t maxLength)
{
    return AddKind<ZNotNullStringField>(*this, maxLength, column, id);
}

ZCoordField *ZDataRecord::AddCoordField(uint32_t id, ZColumnName column)
{
    return AddKind<ZCoordField>(*this, column, id);
}

ZBooleanField *ZDataRecord::GetBooleanField(uint32_t id) const { return Typed<ZBooleanField>(FFields, id); }
ZDataRecordField *ZDataRecord::GetDataRecordField(uint32_t id) const { return Typed<ZDataRecordField>(FFields, id); }
ZDateField *ZDataRecord::GetDateField(uint32_t id) const { return Typed<ZDateField>(FFields, id); }
ZDateTimeField *ZDataRecord::GetDateTimeField(uint32_t id) const { return Typed<ZDateTimeField>(FFields, id); }
ZFileDataField *ZDataRecord::GetFileDataField(uint32_t id) const { return Typed<ZFileDataField>(FFields, id); }
ZFloatField *ZDataRecord::GetFloatField(uint32_t id) const { return Typed<ZFloatField>(FFields, id); }
ZInt64Field *ZDataRecord::GetInt64Field(uint32_t id) const { return Typed<ZInt64Field>(FFields, id); }
ZIntegerField *ZDataRecord::GetIntegerField(uint32_t id) const { return Typed<ZIntegerField>(FFields, id); }
ZMemoField *ZDataRecord::GetMemoField(uint32_t id) const { return Typed<ZMemoField>(FFields, id); }
ZRectField *ZDataRecord::GetRectField(uint32_t id) const { return Typed<ZRectField>(FFields, id); }
ZStringField *ZDataRecord::GetStringField(uint32_t id) const { return Typed<ZStringField>(FFields, id); }
ZTimeField *ZDataRecord::GetTimeField(uint32_t id) const { return Typed<ZTimeField>(FFields, id); }
ZCoordField *ZDataRecord::GetCoordField(uint32_t id) const { return Typed<ZCoordField>(FFields, id); }

// Only the key texts are compared, not the tables or other values. Two records without a key are
// never the same, and a keyless record is not even the same as itself.
bool ZDataRecord::IsSame(const ZDataRecord *record, const ZDataRecord *other)
{
    if (!record || !other)
        return false;
    const ZField *a = record->FFields.FieldByID(FieldIdUkey);
    const ZField *b = other->FFields.FieldByID(FieldIdUkey);
    if (!a || !b || a->IsNull() || b->IsNull())
        return false;
    return a->AsString() == b->AsString();
}

// ---- loading and copying ----

bool ZDataRow::LoadColumn(int index, ZLoadTarget &target) const
{
    // A missing optional means there is no such column and becomes false, which LoadFromDataSet
    // reports as an exception. An empty text is a value like any other and is loaded.
    const std::optional<QString> text = ColumnText(index);
    if (!text)
        return false;
    target.LoadStorageText(*text);
    return true;
}

// Fields are matched to columns in one of three ways: by a ready list of positions, by looking up
// each column name, or by plain order when the row does not go by names. A field that finds no
// column ends the load with an exception. The fields before it have then been handed their new
// values, while the modified flag and the remembered row are not yet touched.
void ZDataRecord::LoadFromDataSet(const ZDataRow &row)
{
    const bool byName = row.ByColumnName();
    const std::vector<int> *positions = byName ? row.ColumnPositions(FFields) : nullptr;
    // The list is read by field index, so one of another length cannot belong to this layout and
    // is dropped in favour of the lookup by name.
    if (positions && positions->size() != static_cast<size_t>(FFields.Count()))
        positions = nullptr;
    {
        // The inner block ends the load object's life before the modified flag is cleared and the
        // row memory is reset, so those two steps come after everything the load does, its end
        // included.
        ZFieldList::ZRowLoad load(FFields);
        for (int i = 0; i < FFields.Count(); ++i) {
            ZLoadTarget &target = load.Target(i);
            bool loaded = false;
            if (positions) {
                // A negative position stands for a column the row lacks. With positions 2, 0, -1
                // the first field loads column 2, the second loads column 0, and the third raises
                // the not found error with its name.
                const int position = (*positions)[static_cast<size_t>(i)];
                loaded = position >= 0 && row.LoadColumn(position, target);
            } else if (byName) {
                const std::optional<QString> text = row.ColumnText(FFields.ColumnNameAt(i));
                if (text)
                    target.LoadStorageText(*text);
                loaded = text.has_value();
            } else {
                loaded = row.LoadColumn(i, target);
            }
            if (!loaded)
                throw EDatabaseError(byName ? QStringLiteral("Field '%1' not found").arg(FFields.ColumnNameAt(i))
                                            : QStringLiteral("Field index %1 not found").arg(i));
        }
    }
    SetModified(false);
    if (FRemembersRows)
        RememberStoredTexts();
    else
        ForgetStoredRow();
}

// The order matters: the declared initial value goes in first, the creation stamp then replaces it
// in the created field, and FieldMade is called last, when the field already holds its starting
// value. A declaration whose refTable is 0 gets no reference source.
ZField *ZDataRecord::MakeLayoutField(ZFieldList &list, const ZFieldLayoutEntry &entry)
{
    const ZColumnDecl &decl = *entry.Column;
    ZRecordSource *referenced = (decl.refTable && FDataBase) ? FDataBase->ReferenceSource(decl.refTable) : nullptr;
    ZField *field = ConstructColumnField(list, decl, entry.Name, this, referenced);
    LoadInitialValue(*field, decl);
    // Without an owner yet: the stamp belongs to the construction, which marked the record.
    if (entry.Id == FieldIdCreated && FCreatedStamp)
        field->SetAsDateTime(*FCreatedStamp);
    FieldMade(*field);
    return field;
}

// No texts are copied here. An empty list means that no field has changed since the row was read,
// and FieldChanging fills in a field's old text when it is first needed, so reading a long listing
// costs no second copy of its values.
void ZDataRecord::RememberStoredTexts()
{
    FStoredTexts.clear();
    FWrittenSinceRead.clear();
    FWrittenTexts.clear();
    FLastSave.reset();
    FRowFieldCount = FFields.Count();
}

void ZDataRecord::ForgetStoredRow()
{
    FStoredTexts.clear();
    FWrittenSinceRead.clear();
    FWrittenTexts.clear();
    FLastSave.reset();
    // No field list can have -1 entries, so this count marks a record that stands for no row read
    // from the database.
    FRowFieldCount = -1;
}

// Makes the values of the last save the new base for comparison, but only once that save has
// committed. While it is pending, or after it was undone, the row may still hold the old values,
// so the old texts and the written marks stay. Example: the row held A, B was saved and committed;
// the stored text becomes B, and an untouched field is not written again.
void ZDataRecord::SettleWrites()
{
    if (!FLastSave || *FLastSave != ZWriteOutcome::Committed)
        return;
    if (FStoredTexts.size() < FWrittenTexts.size())
        FStoredTexts.resize(FWrittenTexts.size());
    for (size_t i = 0; i < FWrittenTexts.size(); ++i)
        if (FWrittenTexts[i])
            FStoredTexts[i] = std::move(FWrittenTexts[i]);
    FWrittenSinceRead.clear();
    FWrittenTexts.clear();
    FLastSave.reset();
}

// Has to be called before the field takes its new value, because the text read here is kept as
// what the row held.
void ZDataRecord::FieldChanging(ZField &field)
{
    if (!KnowsStoredRow())
        return;
    int index = 0;
    // A field that is not the one this list holds under its id, for instance one not yet added,
    // has no index to store a text under and is ignored.
    if (FFields.FindInsertPos(field.Id(), index) != &field)
        return;
    if (FStoredTexts.empty())
        FStoredTexts.resize(static_cast<size_t>(FFields.Count()));
    std::optional<QString> &stored = FStoredTexts[static_cast<size_t>(index)];
    // Only the first change is kept. A field that goes from A to B to C keeps A, so setting it
    // back to A makes it count as unchanged.
    if (!stored)
        stored = field.AsCopyText();
}

// A field without a remembered text has not changed since the row was read, so its present text is
// still the row's.
QString ZDataRecord::StoredText(int index) const
{
    const auto i = static_cast<size_t>(index);
    return i < FStoredTexts.size() && FStoredTexts[i] ? *FStoredTexts[i] : FFields.GetField(index)->AsCopyText();
}

// Returns the indexes of the fields whose value in the freshly read record differs from what this
// record last knew of the row. The list is also empty when this record knows no row or the field
// counts differ, so an empty list alone does not prove that the row is unchanged.
QList<int> ZDataRecord::RowChangesSince(const ZDataRecord &current) const
{
    QList<int> changed;
    if (!KnowsStoredRow() || current.FFields.Count() != FFields.Count())
        return changed;
    for (int i = 0; i < FFields.Count(); ++i) {
        // What a save of this session wrote and committed is the row's now, not another's change.
        const auto at = static_cast<size_t>(i);
        const QString read = at < FWrittenTexts.size() && FWrittenTexts[at] && FLastSave
                                     && *FLastSave == ZWriteOutcome::Committed
                                 ? *FWrittenTexts[at]
                                 : StoredText(i);
        if (current.FFields.GetField(i)->AsCopyText() != read)
            changed.append(i);
    }
    return changed;
}

// Decides which fields an update writes and which ones TakeNewerRow may replace.
bool ZDataRecord::ChangedSinceRead(int index) const
{
    // A record that never came from a row (built in memory, or copied as a new row) writes every field.
    if (!KnowsStoredRow())
        return true;
    // A field already saved stays marked even when its text matches the row as first read.
    // Example: the row held A, B was saved but not yet committed, then the user sets A again. By
    // text alone nothing changed, yet the row now holds B, so A must be written.
    const auto i = static_cast<size_t>(index);
    if (i < FWrittenSinceRead.size() && FWrittenSinceRead[i])
        return true;
    // A field never changed since holds what the row held.
    if (i >= FStoredTexts.size() || !FStoredTexts[i])
        return false;
    return FFields.GetField(index)->AsCopyText() != *FStoredTexts[i];
}

// Merges field by field. Say the row was read with caption A and note x, this session changed the
// caption to B, and another session committed note y: the caption stays B, the note becomes y, and
// the next update writes the caption but leaves the note alone.
void ZDataRecord::TakeNewerRow(const ZDataRecord &current)
{
    // The fields this session changed since it read the row are its edit and stay; every
    // other field takes what another session may have committed since.
    if (current.FFields.Count() != FFields.Count())
        return;
    // A save that committed since made its values the row's: another session may have changed
    // them after it, and the row's newer values win over them as over every field left alone.
    SettleWrites();
    // The newer texts are gathered apart, because ChangedSinceRead still compares with the old
    // FStoredTexts during the loop. Replacing those as it goes would make the row's newer value
    // look like an edit of this session.
    std::vector<std::optional<QString>> newerRow(static_cast<size_t>(FFields.Count()));
    for (int i = 0; i < FFields.Count(); ++i) {
        const QString newer = current.FFields.GetField(i)->AsCopyText();
        if (!ChangedSinceRead(i))
            FFields.GetField(i)->LoadStorageText(newer);
        newerRow[static_cast<size_t>(i)] = newer;
    }
    // Every field's row text is the newer one, also where the field kept the caller's edit.
    FStoredTexts = std::move(newerRow);
}

// Values pass as texts, from AsCopyText into LoadStorageText, so both must agree on the form for
// every kind of field. Besides the values, the copy takes over what the other record knows of its
// row.
void ZDataRecord::CopyFieldTexts(const ZDataRecord &other)
{
    // Records of one class and database have one layout; the bound keeps a stray record of
    // another layout from reaching past the shorter list.
    const int count = std::min(FFields.Count(), other.FFields.Count());
    // A copy of a row read from the database knows what that row held, as the original does.
    const bool otherRow = other.KnowsStoredRow() && other.FFields.Count() == FFields.Count();
    std::vector<std::optional<QString>> row(otherRow ? static_cast<size_t>(count) : 0);
    for (int i = 0; i < count; ++i) {
        const QString text = other.FFields.GetField(i)->AsCopyText();
        FFields.GetField(i)->LoadStorageText(text);
        // The other's base text is taken, not its present one, so a field already edited there
        // counts as changed in the copy as well.
        if (otherRow)
            row[static_cast<size_t>(i)] = other.StoredText(i);
    }
    if (otherRow) {
        FStoredTexts = std::move(row);
        FRowFieldCount = FFields.Count();
        FWrittenSinceRead = other.FWrittenSinceRead;
        FWrittenTexts = other.FWrittenTexts;
        // Both records now hold the same outcome object. When the pending save commits, the copy
        // learns of it just as the original does.
        FLastSave = other.FLastSave;
    } else {
        ForgetStoredRow();
    }
}

// Turns this record into a new, unsaved duplicate. A null record or one of another type leaves it
// untouched. The key is cleared, so a new one must be set before InsertRecord, whose key check
// would otherwise report an internal error.
void ZDataRecord::CopyFrom(const ZDataRecord *other)
{
    if (!other || other->GetTypeCode() != GetTypeCode())
        return;
    CopyFieldTexts(*other);
    // CopyFieldTexts has just taken over the other's row, but a duplicate is to become a row of
    // its own. Forgetting comes before the fields below are changed, so none of their old texts is
    // remembered as row content.
    ForgetStoredRow();
    FFields.FieldByID(FieldIdUkey)->Clear();
    ZField *caption = FFields.FieldByID(FieldIdCaption);
    caption->SetAsString(GetLangText(kCopyPrefixText) + QLatin1Char(' ') + caption->AsString());
    FFields.FieldByID(FieldIdCreated)->SetAsDateTime(Now());
    FFields.FieldByID(FieldIdCreator)->Clear();
    FFields.FieldByID(FieldIdUpdated)->Clear();
    FFields.FieldByID(FieldIdEditor)->Clear();
    FIsCopy = true;
}

// ---- statements ----

QString ZDataRecord::QuotedTableName(uint8_t dialect, const QString &prefix) const
{
    // The prefix stands outside the quotes and enters the statement exactly as given, so the
    // caller must supply it complete with any separator.
    return prefix + ZField::QuoteIdentifier(dialect, TableName());
}

// In bound mode the key is appended to values, and its place there must match its place in the
// text. The condition therefore has to be built last, after the values of all earlier question
// marks.
QString ZDataRecord::KeyCondition(uint8_t dialect, ZSqlTextMode mode, QVariantList &values) const
{
    const ZField *key = FFields.FieldByID(FieldIdUkey);
    QString condition = QStringLiteral(" where ") + key->QuotedColumnName(dialect) + QStringLiteral(" = ");
    if (mode == ZSqlTextMode::Bound) {
        condition += QLatin1Char('?');
        values.append(key->AsBindValue());
    } else {
        // Keys stand between single quotes in every dialect.
        condition += ZField::QuoteSqlText(key->AsString());
    }
    return condition;
}

// Every field is written, the key and null ones included, in the order in which InsertHead names
// the columns. Bound mode gives one question mark and one value per field, so three fields end in
// ?,?,? with three values. Literal mode leaves the value list empty.
ZStatement ZDataRecord::BuildInsertStatement(uint8_t dialect, ZSqlTextMode mode, bool withSemicolon,
                                             const QString &prefix) const
{
    ZStatement statement;
    statement.Text = InsertHead(dialect, prefix);
    if (mode == ZSqlTextMode::Bound) {
        for (int i = 0; i < FFields.Count(); ++i) {
            statement.Text += i > 0 ? QLatin1String(",?") : QLatin1String("?");
            statement.Values.append(FFields.GetField(i)->AsBindValue());
        }
    } else {
        AppendInsertLiterals(dialect, statement.Text);
    }
    statement.Text += withSemicolon ? QLatin1String(");") : QLatin1String(")");
    return statement;
}

// The text ends with an open parenthesis. The caller adds exactly one value per field in the same
// order and then closes it.
QString ZDataRecord::InsertHead(uint8_t dialect, const QString &prefix) const
{
    if (!KnownDialect(dialect))
        ShowInternalError("6427600E1AA24414837D952BC3C78DFD");
    QString head = QStringLiteral("insert into ") + QuotedTableName(dialect, prefix) + QStringLiteral(" (");
    for (int i = 0; i < FFields.Count(); ++i) {
        if (i > 0)
            head += QLatin1Char(',');
        head += FFields.GetField(i)->QuotedColumnName(dialect);
    }
    head += QStringLiteral(") values (");
    return head;
}

void ZDataRecord::AppendInsertLiterals(uint8_t dialect, QString &text) const
{
    if (!KnownDialect(dialect))
        ShowInternalError("2F7B4C1E9A0D4E63B8C5A1D7E3F09B64");
    for (int i = 0; i < FFields.Count(); ++i) {
        if (i > 0)
            text += QLatin1Char(',');
        FFields.GetField(i)->AppendLiteral(dialect, text);
    }
}

// Writes the fields this session changed, plus the two stamps, or every field but the key under
// ForceUpdate. With only the caption changed, caption, updated and editor are assigned and the key
// follows in the condition, which makes four bound values.
ZStatement ZDataRecord::BuildUpdateStatement(ZSqlTextMode mode) const
{
    const uint8_t dialect = FDataBase ? FDataBase->SqlDialect() : uint8_t(sqlXmlFile);
    if (!KnownDialect(dialect))
        ShowInternalError("14BC7BF3CBC3437E88A5C5741BF24B73");
    ZStatement statement;
    QStringList assignments;
    const bool everyField = FDataBase && FDataBase->ForceUpdate();
    // Index 0 is the key. It identifies the row in the condition and is never assigned.
    for (int i = 1; i < FFields.Count(); ++i) {
        const ZField *field = FFields.GetField(i);
        // A field this session left alone is not written: another session may have changed it
        // since the row was read. The stamps are written with every save.
        if (!everyField && !ChangedSinceRead(i) && field->Id() != FieldIdUpdated && field->Id() != FieldIdEditor)
            continue;
        QString assignment = field->QuotedColumnName(dialect) + QStringLiteral(" = ");
        if (mode == ZSqlTextMode::Bound) {
            assignment += QLatin1Char('?');
            statement.Values.append(field->AsBindValue());
        } else {
            field->AppendLiteral(dialect, assignment);
        }
        assignments.append(assignment);
    }
    statement.Text = QStringLiteral("update ") + QuotedTableName(dialect, QString()) + QStringLiteral(" set ")
                     + assignments.join(QStringLiteral(", \n")) + KeyCondition(dialect, mode, statement.Values);
    return statement;
}

ZStatement ZDataRecord::BuildDeleteStatement(ZSqlTextMode mode) const
{
    const uint8_t dialect = FDataBase ? FDataBase->SqlDialect() : uint8_t(sqlXmlFile);
    if (!KnownDialect(dialect))
        ShowInternalError("D6540313497342FD9EDF0A0E2C0B6C4D");
    ZStatement statement;
    statement.Text = QStringLiteral("delete from ") + QuotedTableName(dialect, QString())
                     + KeyCondition(dialect, mode, statement.Values);
    return statement;
}

void ZDataRecord::BuildInsertSql(uint8_t dialect, bool withSemicolon, QString &statement, const QString &prefix) const
{
    // Literal text carries its values inside it, so the empty value list can be dropped and the
    // statement stands alone.
    statement = BuildInsertStatement(dialect, ZSqlTextMode::Literal, withSemicolon, prefix).Text;
}

void ZDataRecord::BuildUpdateSql(QString &statement) const
{
    statement = BuildUpdateStatement(ZSqlTextMode::Literal).Text;
}

// ---- execution ----

void ZDataRecord::CheckTable(const char *id) const
{
    if (!FTableDecl || !FDataBase)
        ShowInternalError(id);
}

void ZDataRecord::CheckKey(const char *id) const
{
    if (Ukey().isEmpty())
        ShowInternalError(id);
}

// A failed result becomes an exception, so the callers reset their flags only after a statement
// that went through. The number of affected rows is not judged here.
int64_t ZDataRecord::Execute(const ZStatement &statement)
{
    const ZExecResult result = FDataBase->Executor().Execute(TableName(), statement);
    if (!result.Ok)
        throw EDatabaseError(result.Error, result.Kind, result.Code);
    return result.RowsAffected;
}

void ZDataRecord::InsertRecord()
{
    CheckTable("ADCA6F7DE0E6430087EAC31C52DB59C9");
    CheckKey("C362E471AEF54644BB5BC6DFD343CB72");
    // While a catalogue is being loaded, the creator and update stamp are data that came with the
    // record and must survive. Otherwise the current user becomes the creator and the update stamp
    // is emptied.
    if (!FDataBase->Loading()) {
        FFields.FieldByID(FieldIdCreator)->SetAsString(FDataBase->UserShortSign());
        FFields.FieldByID(FieldIdUpdated)->Clear();
    }
    Execute(BuildInsertStatement(FDataBase->SqlDialect(), ZSqlTextMode::Bound));
    FModified = false;
}

// An unmodified record is skipped without a statement unless FSaveAnyway or ForceUpdate asks for
// the write. Both flags are cleared only after success, so a failed save can be tried again.
void ZDataRecord::UpdateRecord()
{
    CheckTable("B77D7DE1B0CF4BBBA4249F4307D86430");
    const bool force = FDataBase->ForceUpdate();
    if (!force && !FSaveAnyway && !FModified)
        return;
    // A forced update writes the record as it stands, its old stamps included. In a normal save
    // the stamps must be set before the statement is built, since their values are bound there.
    if (!force) {
        FFields.FieldByID(FieldIdEditor)->SetAsString(FDataBase->UserShortSign());
        FFields.FieldByID(FieldIdUpdated)->SetAsDateTime(Now());
    }
    Execute(BuildUpdateStatement(ZSqlTextMode::Bound));
    // Notes what this save wrote without touching FStoredTexts, because the write may still be
    // undone. Until SettleWrites sees the commit, marked fields stay marked and later saves write
    // them again. Marks from earlier saves survive the resize, while the texts are taken afresh.
    if (KnowsStoredRow()) {
        const auto count = static_cast<size_t>(FFields.Count());
        FWrittenSinceRead.resize(count, false);
        FWrittenTexts.assign(count, std::nullopt);
        for (int i = 1; i < FFields.Count(); ++i) {
            const auto at = static_cast<size_t>(i);
            if (!FWrittenSinceRead[at] && ChangedSinceRead(i))
                FWrittenSinceRead[at] = true;
            // Every marked field went into this statement, so its outcome settles them all.
            if (FWrittenSinceRead[at])
                FWrittenTexts[at] = FFields.GetField(i)->AsCopyText();
        }
        // The ticket lets the record learn later how the write ended. When the database hands out
        // none, the write counts as committed at once.
        FLastSave = FDataBase->CurrentWriteTicket();
        if (!FLastSave)
            FLastSave = std::make_shared<ZWriteOutcome>(ZWriteOutcome::Committed);
    }
    FDataBase->RecordWritten(Ukey());
    FModified = false;
    FSaveAnyway = false;
}

// The row goes first, then its attribute groups when the type has attributes, then its nodes in
// the explorer tree. An exception from a delete ends the method before the tree is touched.
void ZDataRecord::DeleteRecord()
{
    CheckTable("565074C85B2348DDA49E1CE449BC53C3");
    CheckKey("1400C1799AD345F6949F3B70C7F1C872");
    Execute(BuildDeleteStatement(ZSqlTextMode::Bound));
    FDataBase->RecordWritten(Ukey());

    TGlobalObjectData type;
    GetObjectTypeData(GetTypeCode(), type);
    if (type.Attributes) {
        // Each group removes its attribute values in its own delete.
        for (const auto &group : FDataBase->SelectByKey(kAttrObjGroupsTable, QStringLiteral("objekt"), Ukey()))
            group->DeleteRecord();
    }

    if (ZExplorerTree *tree = ExplorerTree()) {
        const QString key = Ukey();
        // One object can stand at several places in the tree, so the search is repeated until no
        // node with the key is left. The loop ends only because each DeleteNode takes the found
        // node out of the search.
        while (ZExplorerNode *node = tree->FindNodeByKey(key))
            tree->DeleteNode(node);
    }
    FModified = false;
}

// ---- row locks ----

bool ZDataRecord::LockRecord(bool withReferences)
{
    // Without a server there is no row lock to take, and a record without a key has no row yet.
    // Both count as locked, so the caller may go on.
    if (!FDataBase || !FDataBase->IsServer() || FFields.FieldByID(FieldIdUkey)->IsNull())
        return true;
    CheckTable("01AD073BB23F42FDA8A1C2252ED5CAF0");
    if (!FDataBase->LockRows(FTableDecl->index, QStringLiteral("ukey"), Ukey()))
        return false;
    // The row may have changed since this session read it; locked, it holds still until commit.
    if (KnowsStoredRow()) {
        const std::vector<std::unique_ptr<ZDataRecord>> current =
            FDataBase->SelectByKey(FTableDecl->index, QStringLiteral("ukey"), Ukey());
        // The merge needs exactly one row. When the row is gone, or the key brings more than one,
        // the record keeps its values and the lock still counts as taken.
        if (current.size() == 1)
            TakeNewerRow(*current.front());
    }
    // The record's own row is locked before the referring ones. When one of those is refused the
    // answer is false, but nothing here gives back the locks already taken.
    return withReferences ? LockReferencingRows() : true;
}

// Goes through the dependency table and locks, in each table that refers to this type, the rows
// whose reference column holds this key. A table that refers through two columns has two entries
// and is locked once for each. The first refusal ends the search.
bool ZDataRecord::LockReferencingRows()
{
    if (!FDataBase || !FDataBase->IsServer())
        return true;
    for (const TObjectDependency &dependency : ObjectDependencyTable) {
        if (dependency.ReferencedType != GetTypeCode())
            continue;
        // A dependency that names a type without a table is an error in the program's own tables.
        // It is reported and not skipped, since skipping would leave referring rows unlocked.
        const ZTableDecl *referencing = TableDeclByTypeCode(dependency.ReferencingType);
        if (!referencing)
            ShowInternalError("69A0944FAD6D4B74B636B07AE42ED4C9");
        if (!FDataBase->LockRows(referencing->index, dependency.Column, Ukey()))
            return false;
    }
    return true;
}

bool ZDataRecord::LockWithReferences()
{
    return LockRecord(true);
}

bool ZDataRecord::LockForEdit()
{
    return LockRecord(false);
}

// ---- the context's defaults ----

int64_t ZRecordContext::RunSelect(const QString &, const ZStatement &, const std::function<bool(const ZDataRow &)> &)
{
    // A context that does not override this runs no selects; the call ends in an internal error
    // and the row callback is never called.
    ShowInternalError("F2C94A1B7E0D4365A8B3C5D7E9F1A2B4");
}

QString TextOf(const ZDataRecord &record, uint32_t id)
{
    const ZField *field = record.FieldByID(id);
    return field ? field->AsString() : QString();
}

// A missing field gives 0, just as a stored 0 does, so callers that must tell the two apart have
// to look up the field themselves.
int IntegerOf(const ZDataRecord &record, uint32_t id)
{
    const ZField *field = record.FieldByID(id);
    return field ? field->AsInteger() : 0;
}
