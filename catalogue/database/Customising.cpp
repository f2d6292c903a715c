// The per-database settings: loading with defaults, typed access, the flag strings and the save
// that replaces the table's rows.
#include "database/Customising.h"

#include "GloVar.h"
#include "Language.h"
#include "MessageBoxes.h"
#include "ObjectTypes.h"
#include "Tools.h"
#include "database/DataBase.h"
#include "records/ColumnTable.h"
#include "store/PictureStore.h"
#include "records/TableNumbers.h"

#include <QFileInfo>

using namespace columndata;

namespace {

constexpr uint32_t kCustKey = 101;
constexpr uint32_t kCustType = 102;
constexpr uint32_t kCustData = 103;

// The two flag strings are ordinary text rows in the table, but in memory they live in FBool1 and
// FBool2 and not in the list.
constexpr int kBool1Key = 20000;
constexpr int kBool2Key = 20002;
constexpr int kVolumeLoadModeKey = 10020;
constexpr int kPreviewFilterKey = 10009;
constexpr int kThumbnailFilterKey = 10010;
constexpr int kFlagCount = 32;

constexpr int kDuplicateKeyText = 9330;

// The type marks as the table stores them. They decide which member of ZCustomData is read from a
// row and written back.
const QString kInteger = QStringLiteral("I");
const QString kText = QStringLiteral("S");

QString KeyText(int key)
{
    return QString::number(key);
}

// Only the character "1" counts as set. Positions beyond the end read as false, so strings shorter
// than 32 characters need no special care.
bool FlagOf(const QString &flags, int position)
{
    if (position < 1)
        ShowInternalError("6A0C4E1B8D3F42A79B5E2C8D1F4A7B03");
    return position <= flags.size() && flags.at(position - 1) == QLatin1Char('1');
}

void SetFlagOf(QString &flags, int position, bool flag)
{
    if (position < 1)
        ShowInternalError("C4E7A1D0B3F6482E95A8D1C4E7B0A326");
    // Fills the gap with "0" before writing, since the index must lie within the string: setting
    // position 4 of "1" makes "1000" and then "1001".
    if (flags.size() < position)
        flags = flags.leftJustified(position, QLatin1Char('0'));
    flags[position - 1] = BoolToDigit(flag).at(0);
}

// Both a missing database and a missing table end as an internal error, so the callers use the
// reference without a check.
ZTable &SettingsTable(ZDataBase *database)
{
    ZTable *table = database ? database->GetTable(tCustomising) : nullptr;
    if (!table)
        ShowInternalError("1F8B3D6A0C9E47B2A5D8E1B4C7F0A395");
    return *table;
}

// A column the record does not have reads like an empty text.
QString FieldText(const ZDataRecord &record, uint32_t id)
{
    const ZField *field = record.FieldByID(id);
    return field ? field->AsString() : QString();
}

void InsertRow(ZTable &table, const QString &caption, int key, const QString &type, const QString &data)
{
    std::unique_ptr<ZDataRecord> row = table.CreateRecord();
    // Every row written gets a fresh record key. As WriteRows replaces all rows, a setting's
    // record key changes with each save; only custkey identifies a setting lastingly.
    row->FieldByID(FieldIdUkey)->SetAsString(NewRecordKey());
    row->FieldByID(FieldIdCaption)->SetAsString(caption);
    row->FieldByID(kCustKey)->SetAsInteger(key);
    row->FieldByID(kCustType)->SetAsString(type);
    row->FieldByID(kCustData)->SetAsString(data);
    row->InsertRecord();
}

} // namespace

ECustomisingError::ECustomisingError(const QString &message) : std::runtime_error(message.toStdString()) {}

ZCustomising::ZCustomising(ZDataBase *database) : FDataBase(database)
{
    const std::unique_ptr<ZResultSet> rows = SettingsTable(database).SelectAll(true);
    while (rows->Next()) {
        const ZDataRecord &row = *rows->Current();
        const ZField *keyField = row.FieldByID(kCustKey);
        const int key = keyField ? keyField->AsInteger() : 0;
        ZCustomData data;
        data.Type = FieldText(row, kCustType);
        const QString text = FieldText(row, kCustData);
        if (data.Type == kInteger) {
            bool ok = false;
            // Blanks around the number are accepted, so " 42 " gives 42. An empty text is no
            // integer and stops the whole load.
            data.IntValue = text.trimmed().toInt(&ok, 10);
            if (!ok)
                throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(text));
        } else if (data.Type == kText) {
            data.StrValue = text;
        }
        // emplace leaves an existing entry alone and reports false, which is how a key stored
        // twice shows.
        if (!FItems.emplace(KeyText(key), data).second)
            throw ECustomisingError(FormatLangText(kDuplicateKeyText, {key}));
    }

    // The defaults go in after the rows are read and only where the key is missing, so a stored 0
    // or empty text is kept. They reach the table with the next write.
    auto defaultInteger = [this](int key, int32_t value) {
        if (!Contains(key))
            SetInteger(key, value);
    };
    auto defaultText = [this](int key, const QString &value) {
        if (!Contains(key))
            SetString(key, value);
    };
    defaultInteger(10013, 300);
    defaultInteger(10014, 200);
    defaultInteger(10015, 1);
    defaultInteger(10016, 0);
    defaultInteger(10018, 65280);
    // The argument is a copy mode, not the stored value: mode 2 is stored as 0 and read back as 2.
    if (!Contains(kVolumeLoadModeKey))
        SetVolumeLoadMode(2);
    defaultText(30002, QStringLiteral("(Auto)"));
    defaultText(30005, database ? QFileInfo(database->DatabaseFileName()).completeBaseName() : QString());

    // Moves a flag string out of the list. If the entry stayed there, WriteRows would write its
    // key twice, once as the flag row and once from the list, and the next load would fail on the
    // duplicate. A missing row gives 32 times "0".
    auto takeFlags = [this](int key, QString &flags) {
        const auto it = FItems.find(KeyText(key));
        if (it == FItems.end()) {
            flags = QString(kFlagCount, QLatin1Char('0'));
            return;
        }
        flags = it->second.StrValue;
        FItems.erase(it);
    };
    takeFlags(kBool1Key, FBool1);
    takeFlags(kBool2Key, FBool2);

    // Without one of the three import strategies the import would not know where to put the
    // pictures: it asks for the film.
    if (!GetBool1Flag(27) && !GetBool1Flag(28) && !GetBool1Flag(30))
        SetBool1Flag(27, true);
}

int32_t ZCustomising::GetInteger(int key) const
{
    const auto it = FItems.find(KeyText(key));
    return it == FItems.end() ? 0 : it->second.IntValue;
}

QString ZCustomising::GetString(int key) const
{
    const auto it = FItems.find(KeyText(key));
    return it == FItems.end() ? QString() : it->second.StrValue;
}

void ZCustomising::SetInteger(int key, int32_t value)
{
    auto it = FItems.find(KeyText(key));
    if (it == FItems.end())
        it = FItems.emplace(KeyText(key), ZCustomData{kInteger, 0, QString()}).first;
    it->second.IntValue = value;
}

void ZCustomising::SetString(int key, const QString &text)
{
    auto it = FItems.find(KeyText(key));
    if (it == FItems.end())
        it = FItems.emplace(KeyText(key), ZCustomData{kText, 0, QString()}).first;
    it->second.StrValue = text;
}

bool ZCustomising::Contains(int key) const
{
    return FItems.find(KeyText(key)) != FItems.end();
}

void ZCustomising::Remove(int key)
{
    FItems.erase(KeyText(key));
}

bool ZCustomising::GetBool1Flag(int position) const
{
    return FlagOf(FBool1, position);
}

bool ZCustomising::GetBool2Flag(int position) const
{
    return FlagOf(FBool2, position);
}

void ZCustomising::SetBool1Flag(int position, bool flag)
{
    SetFlagOf(FBool1, position, flag);
}

void ZCustomising::SetBool2Flag(int position, bool flag)
{
    SetFlagOf(FBool2, position, flag);
}

int64_t ZCustomising::GetDatabaseVersion() const
{
    bool ok = false;
    const qlonglong version = GetString(ZCustomising::VersionKey).toLongLong(&ok, 10);
    return ok ? version : 0;
}

int32_t ZCustomising::GetVolumeLoadMode() const
{
    switch (GetInteger(kVolumeLoadModeKey)) {
    case 1: return 3;
    case 2: return 4;
    default: return 2;
    }
}

void ZCustomising::SetVolumeLoadMode(int32_t copyMode)
{
    SetInteger(kVolumeLoadModeKey, copyMode == 3 ? 1 : copyMode == 4 ? 2 : 0);
}

ZResampleFilter ZCustomising::GetPreviewFilter() const
{
    return AntiAliasingToFilter(GetInteger(kPreviewFilterKey));
}

ZResampleFilter ZCustomising::GetThumbnailFilter() const
{
    return AntiAliasingToFilter(GetInteger(kThumbnailFilterKey));
}

// The old rows go first, because the unique index on custkey would refuse a second row with the
// same key. Between DeleteAll and the last insert the table is incomplete, so a caller has to have
// a transaction open and roll it back on an error.
void ZCustomising::WriteRows()
{
    ZTable &table = SettingsTable(FDataBase);
    table.DeleteAll();
    InsertRow(table, QStringLiteral("BOOL1"), kBool1Key, kText, FBool1);
    InsertRow(table, QStringLiteral("BOOL2"), kBool2Key, kText, FBool2);
    for (const auto &[keyText, data] : FItems)
        InsertRow(table, QString(), keyText.toInt(), data.Type,
                  data.Type == kInteger ? QString::number(data.IntValue) : data.StrValue);
}

void ZCustomising::ClearIfHolds(int key, const QString &value)
{
    // A setting that meanwhile holds another value is left alone, and then nothing is written
    // either.
    if (!Contains(key) || GetString(key) != value)
        return;
    // Emptied, not removed: the key still exists afterwards, so the constructor does not put its
    // default back on the next load.
    SetString(key, QString());
    try {
        WriteRows();
    } catch (...) {
        // Puts the cache back in line with the rows that return when the caller rolls back. Any
        // exception type is caught, since it is passed on unchanged.
        SetString(key, value);
        throw;
    }
}

// For callers that need only the outcome; the reason of a failure is dropped.
bool ZCustomising::SaveCustomising()
{
    QString error;
    return SaveCustomising(error);
}

bool ZCustomising::SaveCustomising(QString &error)
{
    if (!FDataBase)
        ShowInternalError("8D2F5B0A3E6C41D7B9A4E7C0D3F6B219");
    // Stands before the try block: if the transaction can't be started there is nothing to roll
    // back, and the error goes to the caller.
    FDataBase->BeginTransaction();
    try {
        // Has to precede WriteRows, which writes the cache as it stands. After a failure the new
        // version remains in memory, although the table still holds the old one.
        SetString(ZCustomising::VersionKey, ProgVersion.Text);
        WriteRows();
        FDataBase->CommitTransaction();
        return true;
    } catch (const std::exception &failure) {
        // The old rows stay; the caller shows why and puts back what it changed in memory.
        error = QString::fromUtf8(failure.what());
        FDataBase->RollbackTransaction();
        return false;
    }
}
