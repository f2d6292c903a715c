#pragma once
// Loading the per-database settings of the open catalogue (with the one-time move of an older
// catalogue's "config" record into table customising), and the internal volumes: the volume rows
// with fixed keys that hold the picture store's copies, previews and thumbnails and the map
// pictures.
#include <QString>
#include <memory>

class ZDataBase;
class ZEntry;

// The fixed keys of the internal volumes.
inline const QString InternalPictureVolumeKey = QStringLiteral("7A978426F09D44B2ADDAB097855AB8B3");
inline const QString InternalPreviewVolumeKey = QStringLiteral("CE8DFB05CE724E72849B78819D9BB495");
inline const QString InternalThumbVolumeKey = QStringLiteral("88195DFC13384A789AFF3BE3D74402D8");
inline const QString InternalMapVolumeKey = QStringLiteral("F25FCEC136814D1F92A74E4222D6516D");
// The key of the old settings record in table config.
inline const QString OldSettingsRecordKey = QStringLiteral("1B33CDAAED424C16B26E64B9E5F542FF");

// The property dialogs and their entry routine belong to the editing layer above the catalogue,
// which installs its editor at start; tests install a fake.
class ZEntityEditor
{
public:
    virtual ~ZEntityEditor() = default;
    // Opens the record's property dialog, which takes the record over. The record's key when
    // the user confirmed; empty when cancelled, when the role may not see the record or when the
    // kind has no dialog.
    virtual QString EditEntity(std::unique_ptr<ZEntry> record) = 0;
};

// Not owned; nullptr removes it.
void SetEntityEditor(ZEntityEditor *editor);
ZEntityEditor *EntityEditor();
// Empties the key, then asks the installed editor; without one the record is freed and the key
// stays empty.
void EditEntity(std::unique_ptr<ZEntry> record, QString &ukey);

// (Re)loads the global Customising for the global DataBase; without an open database it frees
// it and leaves nil. A settings object that exists already is filled anew in place, so pointers
// to it stay valid. When table config holds the old record and customising holds nothing but the
// version stamp the table update writes, the old values are moved over in one transaction; a
// failure rolls it back silently and the settings stay as loaded. A failing load raises and
// leaves Customising nil.
void LoadCustomising();

// Makes sure the internal volume of the key exists and returns its full path with a trailing
// separator: a missing one is created in a folder named after the database file beside it, an
// existing one is shown in its property dialog. Empty when the user cancelled the dialog.
void GetInternalVolumePath(const QString &volumeKey, QString &path);
// The same for the map volume, which is always shown in its property dialog.
void GetInternalMapVolumePath(QString &path);
// Inserts the volume row: the key, the store volume's name for the three store keys, the folder
// with a trailing separator as its path relative to the database's folder, "nofilms" and
// "hidden" set. An empty folder leaves the path empty. Raises what the insert raises.
void CreateInternalVolume(ZDataBase &database, const QString &volumeKey, const QString &folder, QString &newKey);
