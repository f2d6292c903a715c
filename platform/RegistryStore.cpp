/*
 * Keeps a tree of keys and typed values in memory as a flat list of full paths and mirrors it in
 * one JSON file. Public calls that touch keys or values first go through refresh(), which reloads
 * the list when the file's stamp differs from the one remembered. Reads then search the list,
 * while changes alter it and have save() write the whole list out. That order matters: a save
 * without a refresh before it would overwrite what another store had written meanwhile. When a
 * save fails, the list is reloaded, so memory never runs ahead of the disk.
 */
#include "RegistryStore.h"

#include "SpecialFolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

#include <sys/stat.h>

namespace {

// save() writes this text under "format", and load() refuses a file that has anything else there,
// so changing it makes existing files unreadable.
const QLatin1String kFormat("Orvena registry");

// These names are part of the file format and must match typeFromName(), or stored values are
// dropped at the next load.
QString typeName(ZRegistryValueType type)
{
    switch (type) {
    case ZRegistryValueType::String: return QStringLiteral("string");
    case ZRegistryValueType::Integer: return QStringLiteral("integer");
    case ZRegistryValueType::Binary: return QStringLiteral("binary");
    case ZRegistryValueType::None: break;
    }
    return QString();
}

// An unknown name gives None, which load() takes as the sign to skip the value.
ZRegistryValueType typeFromName(const QString &name)
{
    if (name == QLatin1String("string"))
        return ZRegistryValueType::String;
    if (name == QLatin1String("integer"))
        return ZRegistryValueType::Integer;
    if (name == QLatin1String("binary"))
        return ZRegistryValueType::Binary;
    return ZRegistryValueType::None;
}

} // namespace

// A file that cannot be examined gives the default stamp with Exists false. Two such stamps are
// equal, so a file that stays missing causes no reload.
ZRegistryStore::Stamp ZRegistryStore::stampOf(const QString &path)
{
    struct stat st {};
    Stamp s;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return s;
    s.Exists = true;
    s.Inode = st.st_ino;
    s.Seconds = st.st_mtim.tv_sec;
    s.Nanoseconds = st.st_mtim.tv_nsec;
    s.Size = st.st_size;
    return s;
}

ZRegistryStore::ZRegistryStore(const QString &filePath)
    : FFilePath(filePath.isEmpty() ? DefaultFilePath() : filePath)
{
    load();
}

QString ZRegistryStore::DefaultFilePath()
{
    const QString appData = SpecialFolderPath(CSIDL_APPDATA);
    // Without a home there is no place for the user's registry: every write then fails.
    if (appData.isEmpty())
        return QString();
    return appData + QStringLiteral("/Vorhenmark/registry.json");
}

// Only the ends are trimmed: "\A\" has from = 1 and to = 2, which leaves "A". A key of nothing but
// backslashes becomes empty, and the empty path stands for the root.
QString ZRegistryStore::normalise(const QString &key)
{
    qsizetype from = 0;
    qsizetype to = key.size();
    while (from < to && key.at(from) == QLatin1Char('\\'))
        ++from;
    while (to > from && key.at(to - 1) == QLatin1Char('\\'))
        --to;
    return key.mid(from, to - from);
}

// A reload empties FKeys, so pointers and references to keys or values obtained earlier must not
// be used after this call.
void ZRegistryStore::refresh() const
{
    if (!(stampOf(FFilePath) == FStamp))
        load();
}

// Replaces the list in memory by the file's content. A missing file is an empty registry and no
// error; an unreadable one also leaves the list empty but sets FError.
void ZRegistryStore::load() const
{
    FKeys.clear();
    FError.clear();
    // Taken before the file is read: if another store replaces the file in between, the stamp is
    // already out of date and the next refresh() loads again. Taken afterwards, it could hide that
    // change.
    FStamp = stampOf(FFilePath);
    if (!FStamp.Exists)
        return;
    QFile file(FFilePath);
    if (!file.open(QIODevice::ReadOnly)) {
        FError = file.errorString();
        return;
    }
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &parseError);
    const QJsonObject root = doc.object();
    // A document whose top level is not an object yields an empty root here, so it fails the
    // format check as well.
    if (parseError.error != QJsonParseError::NoError || root.value(QLatin1String("format")).toString() != kFormat) {
        FError = QStringLiteral("%1: not a registry file").arg(FFilePath);
        return;
    }
    for (const QJsonValue &k : root.value(QLatin1String("keys")).toArray()) {
        const QJsonObject ko = k.toObject();
        const QString path = normalise(ko.value(QLatin1String("key")).toString());
        if (path.isEmpty())
            continue;
        // Entries that differ only in case or outer backslashes are merged into one key, which
        // keeps the spelling of the first.
        Key *key = const_cast<ZRegistryStore *>(this)->findKey(path);
        if (!key) {
            FKeys.append(Key{path, {}});
            key = &FKeys.last();
        }
        for (const QJsonValue &v : ko.value(QLatin1String("values")).toArray()) {
            const QJsonObject vo = v.toObject();
            Value value;
            value.Name = vo.value(QLatin1String("name")).toString();
            value.Type = typeFromName(vo.value(QLatin1String("type")).toString());
            const QJsonValue data = vo.value(QLatin1String("data"));
            switch (value.Type) {
            case ZRegistryValueType::String:
                value.Text = data.toString();
                break;
            case ZRegistryValueType::Integer: {
                const double d = data.toDouble();
                // The range is checked before the cast, since converting a double that does not
                // fit an int32_t is undefined. 2147483648 is skipped; a fraction such as 1.9 would
                // be cut to 1. The continue goes on with the next value of the loop, not of the
                // switch.
                if (d < INT32_MIN || d > INT32_MAX)
                    continue;
                value.Integer = static_cast<int32_t>(d);
                break;
            }
            case ZRegistryValueType::Binary:
                value.Bytes = QByteArray::fromHex(data.toString().toLatin1());
                break;
            case ZRegistryValueType::None:
                continue;
            }
            bool replaced = false;
            // When a name occurs twice in one key, the later entry wins, with its type, data and
            // spelling.
            for (Value &old : key->Values)
                if (fold(old.Name) == fold(value.Name)) {
                    old = value;
                    replaced = true;
                }
            if (!replaced)
                key->Values.append(value);
        }
    }
}

// Writes the complete list, not just the change, so callers must have called refresh() before
// altering FKeys.
bool ZRegistryStore::save()
{
    QJsonArray keys;
    for (const Key &k : FKeys) {
        QJsonArray values;
        for (const Value &v : k.Values) {
            QJsonObject vo;
            vo.insert(QLatin1String("name"), v.Name);
            vo.insert(QLatin1String("type"), typeName(v.Type));
            switch (v.Type) {
            case ZRegistryValueType::String: vo.insert(QLatin1String("data"), v.Text); break;
            case ZRegistryValueType::Integer: vo.insert(QLatin1String("data"), v.Integer); break;
            case ZRegistryValueType::Binary:
                // Bytes travel as hex digits because JSON has no binary type: the bytes 0A FF
                // become "0aff", which load() turns back with fromHex().
                vo.insert(QLatin1String("data"), QString::fromLatin1(v.Bytes.toHex()));
                break;
            case ZRegistryValueType::None: break;
            }
            values.append(vo);
        }
        QJsonObject ko;
        ko.insert(QLatin1String("key"), k.Path);
        ko.insert(QLatin1String("values"), values);
        keys.append(ko);
    }
    QJsonObject root;
    root.insert(QLatin1String("format"), kFormat);
    root.insert(QLatin1String("version"), 1);
    root.insert(QLatin1String("keys"), keys);

    bool ok = QDir().mkpath(QFileInfo(FFilePath).absolutePath());
    QSaveFile file(FFilePath);
    if (ok && file.open(QIODevice::WriteOnly)) {
        file.write(QJsonDocument(root).toJson(QJsonDocument::Indented));
        // The old file stays in place until commit() succeeds. A failed write() makes commit()
        // return false, so its result covers both steps.
        ok = file.commit();
    } else
        ok = false;
    if (!ok) {
        const QString error = file.errorString().isEmpty()
                                  ? QStringLiteral("%1: cannot create the folder").arg(FFilePath)
                                  : file.errorString();
        // What failed to reach the disk must not look stored: back to the file's content.
        load();
        // Set after load(), which clears FError or puts its own message there; the reason of the
        // failed write would otherwise be lost.
        FError = error;
        return false;
    }
    // Remembers the store's own write, so that the next refresh() does not read back what is
    // already in memory.
    FStamp = stampOf(FFilePath);
    FError.clear();
    return true;
}

// Finds only keys with an entry of their own. A parent known merely through its subkeys gives
// null, as does the root, because no empty path is ever stored.
const ZRegistryStore::Key *ZRegistryStore::findKey(const QString &key) const
{
    // Compared in place rather than folded copies of every path: each setting read runs this,
    // and the start reads hundreds. The comparison folds each character as fold() does.
    const QString path = normalise(key);
    for (const Key &k : FKeys)
        if (k.Path.compare(path, Qt::CaseInsensitive) == 0)
            return &k;
    return nullptr;
}

ZRegistryStore::Key *ZRegistryStore::findKey(const QString &key)
{
    return const_cast<Key *>(static_cast<const ZRegistryStore *>(this)->findKey(key));
}

// A new key exists only in memory until the caller runs save(). The reference holds until FKeys is
// changed or reloaded, and callers must rule out the empty path first.
ZRegistryStore::Key &ZRegistryStore::obtainKey(const QString &key)
{
    if (Key *k = findKey(key))
        return *k;
    FKeys.append(Key{normalise(key), {}});
    return FKeys.last();
}

// The pointer leads into FKeys and is good only until the next refresh or change; the public
// readers copy what they need at once.
const ZRegistryStore::Value *ZRegistryStore::findValue(const QString &key, const QString &name) const
{
    refresh();
    const Key *k = findKey(key);
    if (!k)
        return nullptr;
    for (const Value &v : k->Values)
        if (v.Name.compare(name, Qt::CaseInsensitive) == 0)
            return &v;
    return nullptr;
}

bool ZRegistryStore::KeyExists(const QString &key) const
{
    refresh();
    const QString path = normalise(key);
    if (path.isEmpty())
        return true; // the root itself
    if (findKey(path))
        return true;
    // The separator at the end keeps "Soft" from being found through "Software\Orvena", while
    // "Software" is found as its parent.
    const QString prefix = fold(path) + QLatin1Char('\\');
    for (const Key &k : FKeys)
        if (fold(k.Path).startsWith(prefix))
            return true;
    return false;
}

bool ZRegistryStore::CreateKey(const QString &key)
{
    refresh();
    if (normalise(key).isEmpty())
        return true;
    // A key that so far exists only through its subkeys is not found here and gets an entry of its
    // own, so it outlives them.
    if (findKey(key))
        return true;
    obtainKey(key);
    return save();
}

// The root cannot be deleted. Deleting a key that is not there counts as success and leaves the
// file alone.
bool ZRegistryStore::DeleteKey(const QString &key)
{
    refresh();
    const QString path = fold(normalise(key));
    if (path.isEmpty())
        return false;
    const QString prefix = path + QLatin1Char('\\');
    const qsizetype before = FKeys.size();
    FKeys.removeIf([&](const Key &k) {
        const QString p = fold(k.Path);
        return p == path || p.startsWith(prefix);
    });
    if (FKeys.size() == before)
        return true;
    return save();
}

// Derives the children from the stored paths, in list order. With "A\B\C" and "a\b" stored, asking
// for "A" gives the prefix "a\" and the rests "B\C" and "b"; their first parts are "B" and "b",
// and the second is dropped as a repeat. For the root the prefix is empty, so the first part of
// each path counts.
QStringList ZRegistryStore::GetKeyNames(const QString &key) const
{
    refresh();
    const QString path = normalise(key);
    const QString prefix = path.isEmpty() ? QString() : fold(path) + QLatin1Char('\\');
    QStringList names;
    QStringList folded;
    for (const Key &k : FKeys) {
        if (!fold(k.Path).startsWith(prefix))
            continue;
        const QString rest = k.Path.mid(prefix.size());
        const QString child = rest.section(QLatin1Char('\\'), 0, 0);
        if (child.isEmpty() || folded.contains(fold(child)))
            continue;
        names.append(child);
        folded.append(fold(child));
    }
    return names;
}

QStringList ZRegistryStore::GetValueNames(const QString &key) const
{
    refresh();
    QStringList names;
    if (const Key *k = findKey(key))
        for (const Value &v : k->Values)
            names.append(v.Name);
    return names;
}

bool ZRegistryStore::ValueExists(const QString &key, const QString &name) const
{
    return findValue(key, name) != nullptr;
}

// None means that the value does not exist, as no stored value has that type.
ZRegistryValueType ZRegistryStore::GetDataType(const QString &key, const QString &name) const
{
    const Value *v = findValue(key, name);
    return v ? v->Type : ZRegistryValueType::None;
}

std::optional<QString> ZRegistryStore::ReadString(const QString &key, const QString &name) const
{
    const Value *v = findValue(key, name);
    if (!v || v->Type != ZRegistryValueType::String)
        return std::nullopt;
    return v->Text;
}

std::optional<int32_t> ZRegistryStore::ReadInteger(const QString &key, const QString &name) const
{
    const Value *v = findValue(key, name);
    if (!v || v->Type != ZRegistryValueType::Integer)
        return std::nullopt;
    return v->Integer;
}

std::optional<QByteArray> ZRegistryStore::ReadBinary(const QString &key, const QString &name) const
{
    const Value *v = findValue(key, name);
    if (!v || v->Type != ZRegistryValueType::Binary)
        return std::nullopt;
    return v->Bytes;
}

std::optional<bool> ZRegistryStore::ReadBool(const QString &key, const QString &name) const
{
    const std::optional<int32_t> v = ReadInteger(key, name);
    if (!v)
        return std::nullopt;
    return *v != 0;
}

// The one way in for all typed writes. A value that is already stored under this name is replaced
// even if its type differs.
bool ZRegistryStore::writeValue(const QString &key, Value value)
{
    refresh();
    if (normalise(key).isEmpty()) {
        FError = QStringLiteral("values need a key");
        return false;
    }
    // The file already holds it (refresh read what others wrote): writing it again would only
    // rewrite the file. Many settings are written back unchanged, the browser's columns at each
    // open of a catalogue.
    if (const Value *stored = findValue(key, value.Name); stored && stored->Type == value.Type
        && stored->Text == value.Text && stored->Integer == value.Integer && stored->Bytes == value.Bytes) {
        FError.clear();
        return true;
    }
    // Fetched only now, because findValue() above refreshes too and a reload would have left an
    // earlier reference dangling.
    Key &k = obtainKey(key);
    const QString folded = fold(value.Name);
    bool replaced = false;
    for (Value &old : k.Values)
        if (fold(old.Name) == folded) {
            value.Name = old.Name; // keeps the spelling it was created with
            old = value;
            replaced = true;
            break;
        }
    if (!replaced)
        k.Values.append(value);
    return save();
}

// Sets only the field that belongs to the type, as the other writers do. The rest keep their
// defaults, which lets writeValue() compare all fields to recognise an unchanged value.
bool ZRegistryStore::WriteString(const QString &key, const QString &name, const QString &value)
{
    Value v;
    v.Name = name;
    v.Type = ZRegistryValueType::String;
    v.Text = value;
    return writeValue(key, v);
}

bool ZRegistryStore::WriteInteger(const QString &key, const QString &name, int32_t value)
{
    Value v;
    v.Name = name;
    v.Type = ZRegistryValueType::Integer;
    v.Integer = value;
    return writeValue(key, v);
}

bool ZRegistryStore::WriteBinary(const QString &key, const QString &name, const QByteArray &value)
{
    Value v;
    v.Name = name;
    v.Type = ZRegistryValueType::Binary;
    v.Bytes = value;
    return writeValue(key, v);
}

bool ZRegistryStore::WriteBool(const QString &key, const QString &name, bool value)
{
    return WriteInteger(key, name, value ? 1 : 0);
}

// The key stays even when its last value goes. A missing key or value counts as deleted, without a
// write.
bool ZRegistryStore::DeleteValue(const QString &key, const QString &name)
{
    refresh();
    Key *k = findKey(key);
    if (!k)
        return true;
    const QString folded = fold(name);
    const qsizetype before = k->Values.size();
    k->Values.removeIf([&](const Value &v) { return fold(v.Name) == folded; });
    if (k->Values.size() == before)
        return true;
    return save();
}
