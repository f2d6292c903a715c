#pragma once
// The user's part of the registry (HKEY_CURRENT_USER) as a file of our own: keys named by
// their full path ("Software\Vorhenmark\Orvena\6.1\Layout"), each with typed values. Key
// paths and value names are compared without regard to case and keep the spelling they were
// created with; leading and trailing backslashes do not count. A key exists once it was
// created, a value was written under it or under one of its subkeys.
//
// Every write goes to disk at once (temporary file renamed over the old one), and reads pick
// up what another store object or another program instance wrote to the same file meanwhile,
// so the layouts of the main window and the settings object may each keep their own store.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

enum class ZRegistryValueType { None, String, Integer, Binary };

class ZRegistryStore
{
public:
    // An empty path means DefaultFilePath(), read when the store is constructed.
    explicit ZRegistryStore(const QString &filePath = QString());

    // "Vorhenmark/registry.json" in the application data folder ($XDG_CONFIG_HOME, else
    // ~/.config), read at every call; empty without a home folder.
    static QString DefaultFilePath();

    QString FilePath() const { return FFilePath; }
    // The reason of the last failed write or of an unreadable file.
    QString ErrorString() const { return FError; }

    bool KeyExists(const QString &key) const;
    // True when the key exists afterwards and is on disk.
    bool CreateKey(const QString &key);
    // Removes the key with all its subkeys and values.
    bool DeleteKey(const QString &key);
    // The names of the direct subkeys, in the spelling they were created with.
    QStringList GetKeyNames(const QString &key) const;
    QStringList GetValueNames(const QString &key) const;

    bool ValueExists(const QString &key, const QString &name) const;
    ZRegistryValueType GetDataType(const QString &key, const QString &name) const;

    // A missing value, or one of another type, gives no result.
    std::optional<QString> ReadString(const QString &key, const QString &name) const;
    std::optional<int32_t> ReadInteger(const QString &key, const QString &name) const;
    std::optional<QByteArray> ReadBinary(const QString &key, const QString &name) const;
    // An integer value; any integer other than 0 is true.
    std::optional<bool> ReadBool(const QString &key, const QString &name) const;

    // Each creates the key when needed; false when the file could not be written.
    bool WriteString(const QString &key, const QString &name, const QString &value);
    bool WriteInteger(const QString &key, const QString &name, int32_t value);
    bool WriteBinary(const QString &key, const QString &name, const QByteArray &value);
    bool WriteBool(const QString &key, const QString &name, bool value);
    bool DeleteValue(const QString &key, const QString &name);

private:
    struct Value
    {
        QString Name;
        ZRegistryValueType Type = ZRegistryValueType::None;
        QString Text;
        int32_t Integer = 0;
        QByteArray Bytes;
    };
    struct Key
    {
        QString Path;
        QList<Value> Values;
    };

    static QString normalise(const QString &key);
    static QString fold(const QString &text) { return text.toCaseFolded(); }

    // Reloads the file when it changed on disk since it was last read or written.
    void refresh() const;
    void load() const;
    bool save();
    const Key *findKey(const QString &key) const;
    Key *findKey(const QString &key);
    Key &obtainKey(const QString &key);
    const Value *findValue(const QString &key, const QString &name) const;
    bool writeValue(const QString &key, Value value);

    QString FFilePath;
    mutable QString FError;
    mutable QList<Key> FKeys;
    // The file as last read or written: inode, modification time and size. Every save renames
    // a new file into place, so the inode tells a write of another store even within one tick.
    struct Stamp
    {
        bool Exists = false;
        quint64 Inode = 0;
        qint64 Seconds = 0;
        qint64 Nanoseconds = 0;
        qint64 Size = 0;
        bool operator==(const Stamp &) const = default;
    };
    static Stamp stampOf(const QString &path);
    mutable Stamp FStamp;
};
