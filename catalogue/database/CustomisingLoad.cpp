// Loading the per-database settings with the move of the old settings record, the entity
// editor the editing layer installs, and the internal volumes of the picture store and the maps.
#include "database/CustomisingLoad.h"

#include "GloVar.h"
#include "MessageBoxes.h"
#include "Tools.h"
#include "database/Customising.h"
#include "database/DataBase.h"
#include "entities/Entry.h"
#include "records/ColumnTable.h"
#include "records/TableNumbers.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

using namespace columndata;

namespace {


// Columns of volumes.
constexpr uint32_t kVolumePath = 101;
constexpr uint32_t kVolumeBase = 102;
constexpr uint32_t kVolumePathType = 108;
constexpr uint32_t kVolumeNoFilms = 110;
constexpr uint32_t kVolumeHidden = 111;

constexpr int kPathProgramFolder = 1;
constexpr int kPathDatabaseFolder = 3;

ZEntityEditor *&InstalledEditor()
{
    static ZEntityEditor *editor = nullptr;
    return editor;
}

ZTable &TableOf(ZDataBase &database, int index)
{
    ZTable *table = database.GetTable(index);
    if (!table)
        ShowInternalError("5B8E1D4A7C0F43E6B9A2D5C8E1F4A703");
    return *table;
}

// ---- the old settings record ----

struct ZOldInteger
{
    uint32_t Field;
    int Key;
};
constexpr ZOldInteger kOldIntegers[] = {
    {101, 10002}, {102, 10003}, {103, 10004}, {105, 10005}, {106, 10006}, {110, 10007},
    {111, 10008}, {122, 10009}, {123, 10010}, {128, 10011}, {132, 10012},
};

struct ZOldFlag
{
    uint32_t Field;
    int Position;
};
constexpr ZOldFlag kOldFlags[] = {
    {104, 1},  {107, 2},  {112, 3},  {113, 4},  {114, 5},  {115, 6},  {116, 7},  {117, 8},
    {120, 10}, {121, 11}, {124, 12}, {125, 13}, {126, 14}, {129, 15}, {130, 16},
};

constexpr uint32_t kOldBool1 = 131;
constexpr uint32_t kOldMandatory1 = 133;
constexpr uint32_t kOldVersion = 134;
// Positions of the old "bool1" string and the flags they become.
constexpr ZOldFlag kOldBool1Flags[] = {
    {2, 17}, {3, 18}, {20, 19}, {21, 20}, {22, 21}, {23, 22}, {24, 23}, {25, 24},
};

ZField &OldField(const ZDataRecord &record, uint32_t id)
{
    ZField *field = record.FieldByID(id);
    if (!field)
        ShowInternalError("E2A5C8B1D4F7406A93C6E9B2D5A8F1C4");
    return *field;
}

// Character n of an old flag string; a shorter string has no flag there.
bool OldFlag(const QString &flags, int position)
{
    return position <= flags.size() && flags.at(position - 1) == QLatin1Char('1');
}

void CopyOldSettings(const ZDataRecord &old, ZCustomising &settings)
{
    for (const ZOldInteger &entry : kOldIntegers)
        settings.SetInteger(entry.Key, OldField(old, entry.Field).AsInteger());
    for (const ZOldFlag &entry : kOldFlags)
        settings.SetBool1Flag(entry.Position, OldField(old, entry.Field).AsBoolean());
    const QString bool1 = OldField(old, kOldBool1).AsString();
    for (const ZOldFlag &entry : kOldBool1Flags)
        settings.SetBool1Flag(entry.Position, OldFlag(bool1, static_cast<int>(entry.Field)));
    settings.SetBool1Flag(25, OldFlag(OldField(old, kOldMandatory1).AsString(), 1));
    settings.SetString(30000, OldField(old, kOldVersion).AsString());
}

void MigrateOldSettings(ZDataBase &database, ZCustomising &settings)
{
    ZTable &config = TableOf(database, tConfig);
    if (config.CountAll() == 0)
        return;
    // The table update writes the version row into a catalogue that had no customising table
    // yet; that row alone must not keep the old settings from being moved, or they would be
    // deleted unread below.
    if (TableOf(database, tCustomising).CountWhere(QStringLiteral("custkey <> ?"), {30000}) > 0) {
        config.DeleteAll();
        return;
    }
    const std::unique_ptr<ZDataRecord> old = config.FindByUkey(OldSettingsRecordKey);
    if (!old)
        return;
    // The copy takes the old values; the settings everyone holds change only once the rows
    // are committed.
    ZCustomising migrated(settings);
    bool begun = false;
    try {
        CopyOldSettings(*old, migrated);
        database.BeginTransaction();
        begun = true;
        config.DeleteAll();
        migrated.WriteRows();
        begun = false;
        database.CommitTransaction();
    } catch (const std::exception &) {
        // The old record stays, and the next opening tries again.
        if (begun)
            database.RollbackTransaction();
        return;
    }
    settings = std::move(migrated);
}

// ---- volumes ----



// The folder part of the file name with its separator; empty when it has none.
QString FolderOf(const QString &fileName)
{
    return fileName.left(fileName.lastIndexOf(QLatin1Char('/')) + 1);
}

QString PrefixedPath(ZDataBase &database, const ZDataRecord &volume)
{
    switch (IntegerOf(volume, kVolumePathType)) {
    case kPathProgramFolder: return ProgramDir + TextOf(volume, kVolumePath);
    case kPathDatabaseFolder: return FolderOf(database.DatabaseFileName()) + TextOf(volume, kVolumePath);
    default: return TextOf(volume, kVolumePath);
    }
}

// The volume's path through its path type and the chain of its base volumes.
QString ResolvedVolumePath(ZDataBase &database, const ZDataRecord &volume)
{
    const int pathType = IntegerOf(volume, kVolumePathType);
    if (pathType == kPathProgramFolder || pathType == kPathDatabaseFolder)
        return PrefixedPath(database, volume);
    QString path = TextOf(volume, kVolumePath);
    ZTable &volumes = TableOf(database, tVolumes);
    // A chain that runs back into itself would never end; the volume dialog keeps it from
    // being made, a changed row need not.
    QSet<QString> seen{volume.Ukey()};
    QString baseKey = TextOf(volume, kVolumeBase);
    while (!baseKey.isEmpty() && baseKey != QLatin1String("-") && !seen.contains(baseKey)) {
        seen.insert(baseKey);
        const std::unique_ptr<ZDataRecord> base = volumes.FindByUkey(baseKey);
        if (!base)
            break;
        path = PrefixedPath(database, *base) + path;
        baseKey = TextOf(*base, kVolumeBase);
    }
    return path;
}

// The row as it is now: volumes are kept in the database's film cache, which the dialog's
// save does not see.
std::unique_ptr<ZDataRecord> ReadVolume(ZDataBase &database, const QString &key)
{
    database.ClearFilmCache();
    return TableOf(database, tVolumes).FindByUkey(key);
}

QString StoreVolumeName(const QString &key)
{
    if (key == InternalPictureVolumeKey)
        return QStringLiteral("Internal Picture Volume");
    if (key == InternalPreviewVolumeKey)
        return QStringLiteral("Internal Preview Volume");
    if (key == InternalThumbVolumeKey)
        return QStringLiteral("Internal Thumb Volume");
    return QString();
}

void InsertVolume(ZDataBase &database, const QString &key, const QString &caption, const QString &path, int pathType)
{
    std::unique_ptr<ZDataRecord> volume = TableOf(database, tVolumes).CreateRecord();
    volume->FieldByID(FieldIdUkey)->SetAsString(key);
    volume->FieldByID(FieldIdCaption)->SetAsString(caption);
    volume->FieldByID(kVolumePath)->SetAsString(path);
    volume->FieldByID(kVolumePathType)->SetAsInteger(pathType);
    volume->FieldByID(kVolumeNoFilms)->SetAsBoolean(true);
    volume->FieldByID(kVolumeHidden)->SetAsBoolean(true);
    volume->InsertRecord();
}

ZDataBase &OpenDataBase(const char *id)
{
    if (!DataBase)
        ShowInternalError(id);
    return *DataBase;
}

QString EditVolume(ZDataBase &database, const QString &key)
{
    QString result;
    if (std::unique_ptr<ZDataRecord> volume = ReadVolume(database, key)) {
        std::unique_ptr<ZEntry> entry = AsEntry(std::move(volume));
        if (!entry)
            ShowInternalError("A7D0C3F6B9E2458193C6F9B2E5D8A1C7");
        EditEntity(std::move(entry), result);
    }
    return result;
}

QString ResolvedPathOf(ZDataBase &database, const QString &key)
{
    if (key.isEmpty())
        return QString();
    const std::unique_ptr<ZDataRecord> volume = ReadVolume(database, key);
    return volume ? ResolvedVolumePath(database, *volume) : QString();
}

} // namespace

void SetEntityEditor(ZEntityEditor *editor)
{
    InstalledEditor() = editor;
}

ZEntityEditor *EntityEditor()
{
    return InstalledEditor();
}

void EditEntity(std::unique_ptr<ZEntry> record, QString &ukey)
{
    ukey.clear();
    if (InstalledEditor() && record)
        ukey = InstalledEditor()->EditEntity(std::move(record));
}

void LoadCustomising()
{
    ZDataBase *database = DataBase;
    if (!database || !database->Backend()) {
        delete Customising;
        Customising = nullptr;
        return;
    }
    std::unique_ptr<ZCustomising> loaded;
    try {
        loaded = std::make_unique<ZCustomising>(database);
    } catch (...) {
        delete Customising;
        Customising = nullptr;
        throw;
    }
    if (Customising)
        *Customising = std::move(*loaded);
    else
        Customising = loaded.release();
    MigrateOldSettings(*database, *Customising);
}

void CreateInternalVolume(ZDataBase &database, const QString &volumeKey, const QString &folder, QString &newKey)
{
    const QString path = folder.isEmpty() || folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
    InsertVolume(database, volumeKey, StoreVolumeName(volumeKey), path, kPathDatabaseFolder);
    newKey = volumeKey;
}

void GetInternalVolumePath(const QString &volumeKey, QString &path)
{
    path.clear();
    ZDataBase &database = OpenDataBase("0E3B6D9A2C5F48E1B7A0D3C6F9E2B584");
    QString key;
    if (ReadVolume(database, volumeKey)) {
        key = EditVolume(database, volumeKey);
    } else {
        const QString fileName = database.DatabaseFileName();
        const QString folder = FolderOf(fileName);
        const QString name = QFileInfo(ReplaceFileExt(fileName, QString())).fileName();
        bool created = false;
        if (!name.isEmpty() && (QFileInfo(folder + name).isDir() || QDir(folder).mkdir(name))) {
            try {
                CreateInternalVolume(database, volumeKey, name, key);
                created = true;
            } catch (const std::exception &) {
            }
        }
        if (!created) {
            // The user chooses the folder in the volume's dialog.
            QString emptyKey;
            CreateInternalVolume(database, volumeKey, QString(), emptyKey);
            key = EditVolume(database, volumeKey);
        }
    }
    // The store keeps its volume rows: without this it would go on with the path read before.
    database.ReloadStoreVolumes();
    path = ResolvedPathOf(database, key);
}

void GetInternalMapVolumePath(QString &path)
{
    path.clear();
    ZDataBase &database = OpenDataBase("B4E7A0D3C6F94B2E85A8D1C4E7B0F3A6");
    if (!ReadVolume(database, InternalMapVolumeKey))
        InsertVolume(database, InternalMapVolumeKey, QStringLiteral("Internal Map Volume"), QString(), 0);
    const QString key = EditVolume(database, InternalMapVolumeKey);
    database.ReloadMapsVolume();
    path = ResolvedPathOf(database, key);
}
