/*
 * Tests a registry-like store of typed values that lives in one JSON file, addressed by
 * backslash-separated key paths and value names. Most tests write through one ZRegistryStore and
 * read through another on the same file, which proves that the value went through the disk and not
 * just through memory. Several stores may be open on one file at once, so the tests also pin down
 * that each sees the others' writes. Failed writes, unreadable files and writes that change
 * nothing are covered as well.
 */
#include <gtest/gtest.h>

#include "RegistryStore.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <sys/stat.h>

#include <functional>
#include <optional>

namespace {

const QString kVersionKey = QStringLiteral("Software\\Vorhenmark\\Orvena\\6.1");
// The trailing backslash is deliberate: this key must name the same entry as the path without it.
const QString kLayoutKey = QStringLiteral("Software\\Vorhenmark\\Orvena\\6.1\\Layout\\");

class RegistryStoreTest : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    QString file() const { return dir.filePath(QStringLiteral("registry.json")); }
};

// Restores an environment variable when the test ends.
class EnvGuard
{
public:
    // FHad is needed beside the value because qgetenv gives an empty array both for an unset
    // variable and for an empty one.
    explicit EnvGuard(const char *name) : FName(name), FHad(qEnvironmentVariableIsSet(name)), FValue(qgetenv(name)) {}
    ~EnvGuard()
    {
        // A variable that was not set before is removed again, since setting it to an empty text
        // would not be the same state.
        if (FHad)
            qputenv(FName, FValue);
        else
            qunsetenv(FName);
    }

private:
    // Only the pointer is kept, so the name must outlive the guard; string literals do.
    const char *FName;
    bool FHad;
    QByteArray FValue;
};

} // namespace

TEST_F(RegistryStoreTest, DefaultFileFollowsTheConfigFolderAtEachCall)
{
    // The environment belongs to the whole process, so both variables are guarded before the first
    // change, or later tests would see this temporary folder.
    EnvGuard xdg("XDG_CONFIG_HOME");
    EnvGuard home("HOME");
    qputenv("XDG_CONFIG_HOME", dir.filePath(QStringLiteral("cfg")).toUtf8());
    EXPECT_EQ(ZRegistryStore::DefaultFilePath(), dir.filePath(QStringLiteral("cfg/Vorhenmark/registry.json")));
    // Without XDG_CONFIG_HOME the path falls back to .config below HOME. It has to be worked out
    // anew at each call, since a path cached from the first call would still point to cfg.
    qunsetenv("XDG_CONFIG_HOME");
    qputenv("HOME", dir.path().toUtf8());
    EXPECT_EQ(ZRegistryStore::DefaultFilePath(), dir.filePath(QStringLiteral(".config/Vorhenmark/registry.json")));

    ZRegistryStore store;
    EXPECT_EQ(store.FilePath(), dir.filePath(QStringLiteral(".config/Vorhenmark/registry.json")));
    // Neither .config nor the folder below it exists yet, so the write has to create them.
    ASSERT_TRUE(store.WriteInteger(kVersionKey, QStringLiteral("X"), 1));
    EXPECT_TRUE(QFile::exists(store.FilePath()));
}

TEST_F(RegistryStoreTest, TypedValuesSurviveANewStore)
{
    {
        // The inner scope ends this store before the next one opens, so the values below can come
        // only from the file.
        ZRegistryStore store(file());
        // The backslash, the quotes and the line break need escaping in JSON, and the last two
        // letters are outside ASCII.
        ASSERT_TRUE(store.WriteString(kVersionKey, QStringLiteral("Text"), QStringLiteral("a\\b \"c\"\nä€")));
        ASSERT_TRUE(store.WriteInteger(kVersionKey, QStringLiteral("Int"), INT32_MIN));
        ASSERT_TRUE(store.WriteBool(kVersionKey, QStringLiteral("Flag"), true));
        // The length is given because the data starts with a zero byte, at which a plain C string
        // would end.
        ASSERT_TRUE(store.WriteBinary(kLayoutKey, QStringLiteral("Blob"), QByteArray("\x00\xFF\x10", 3)));
    }
    ZRegistryStore store(file());
    EXPECT_EQ(store.ReadString(kVersionKey, QStringLiteral("Text")), QStringLiteral("a\\b \"c\"\nä€"));
    EXPECT_EQ(store.ReadInteger(kVersionKey, QStringLiteral("Int")), INT32_MIN);
    EXPECT_EQ(store.ReadBool(kVersionKey, QStringLiteral("Flag")), true);
    EXPECT_EQ(store.ReadInteger(kVersionKey, QStringLiteral("Flag")), 1); // booleans are integers
    EXPECT_EQ(store.ReadBinary(kLayoutKey, QStringLiteral("Blob")), QByteArray("\x00\xFF\x10", 3));
    EXPECT_EQ(store.GetDataType(kVersionKey, QStringLiteral("Text")), ZRegistryValueType::String);
    EXPECT_EQ(store.GetDataType(kLayoutKey, QStringLiteral("Blob")), ZRegistryValueType::Binary);
    EXPECT_EQ(store.GetDataType(kLayoutKey, QStringLiteral("None")), ZRegistryValueType::None);
}

// A value of another type reads as missing, so the caller's default applies.
TEST_F(RegistryStoreTest, ReadingAsAnotherTypeGivesNothing)
{
    ZRegistryStore store(file());
    store.WriteString(kVersionKey, QStringLiteral("S"), QStringLiteral("12"));
    store.WriteInteger(kVersionKey, QStringLiteral("I"), 12);
    // The reads return optionals, so EXPECT_FALSE asks whether there is a value at all, not
    // whether it is zero or false. The text 12 is not converted to a number.
    EXPECT_FALSE(store.ReadInteger(kVersionKey, QStringLiteral("S")));
    EXPECT_FALSE(store.ReadBool(kVersionKey, QStringLiteral("S")));
    EXPECT_FALSE(store.ReadString(kVersionKey, QStringLiteral("I")));
    EXPECT_FALSE(store.ReadBinary(kVersionKey, QStringLiteral("I")));
    EXPECT_FALSE(store.ReadString(kVersionKey, QStringLiteral("Missing")));
    EXPECT_FALSE(store.ReadString(QStringLiteral("No\\Such\\Key"), QStringLiteral("S")));
}

TEST_F(RegistryStoreTest, NamesCompareWithoutCaseAndKeepTheirFirstSpelling)
{
    ZRegistryStore store(file());
    store.WriteInteger(QStringLiteral("\\Software\\Vorhenmark\\Orvena\\6.1\\"), QStringLiteral("ViewStyle"), 3);
    // Leading and trailing backslashes and the case of letters do not matter, so this overwrites
    // the 3 written above instead of adding a second value. The name keeps the spelling of the
    // first write. The 0 also shows that a stored zero differs from a missing value.
    store.WriteInteger(QStringLiteral("SOFTWARE\\vorhenmark\\ORVENA\\6.1"), QStringLiteral("VIEWSTYLE"), 0);
    EXPECT_EQ(store.ReadInteger(QStringLiteral("software\\VORHENMARK\\orvena\\6.1"), QStringLiteral("viewstyle")), 0);
    EXPECT_EQ(store.GetValueNames(kVersionKey), QStringList{QStringLiteral("ViewStyle")});
    EXPECT_EQ(store.GetKeyNames(QStringLiteral("software\\vorhenmark\\orvena")), QStringList{QStringLiteral("6.1")});
    // Beyond ASCII the letters fold alike, in key paths and in value names.
    store.WriteString(QStringLiteral("Software\\Größe\\Ämter"), QStringLiteral("Überschrift"), QStringLiteral("x"));
    EXPECT_EQ(store.ReadString(QStringLiteral("SOFTWARE\\GRÖSSE\\ämter"), QStringLiteral("überschrift")), std::nullopt)
        << "folding is letter by letter: ß is no SS";
    EXPECT_EQ(store.ReadString(QStringLiteral("software\\gröSSe\\ämter"), QStringLiteral("ÜBERSCHRIFT")), std::nullopt);
    EXPECT_EQ(store.ReadString(QStringLiteral("SOFTWARE\\GRÖßE\\ämter"), QStringLiteral("überSCHRIFT")), QStringLiteral("x"));
}

// The key path is one name with its backslashes, not a tree of groups, so the file shows the
// key exactly as the program wrote it.
TEST_F(RegistryStoreTest, FileHoldsFullKeyPaths)
{
    ZRegistryStore store(file());
    ASSERT_TRUE(store.WriteBinary(kLayoutKey, QStringLiteral("Dock"), QByteArray("ab")));
    QFile f(file());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QJsonArray keys = QJsonDocument::fromJson(f.readAll()).object().value(QStringLiteral("keys")).toArray();
    // One entry for the whole path: the parent keys get no entries of their own.
    ASSERT_EQ(keys.size(), 1);
    EXPECT_EQ(keys[0].toObject().value(QStringLiteral("key")).toString(),
              QStringLiteral("Software\\Vorhenmark\\Orvena\\6.1\\Layout"));
}

TEST_F(RegistryStoreTest, KeysExistThroughTheirSubkeysAndDeleteWithThem)
{
    ZRegistryStore store(file());
    EXPECT_FALSE(store.KeyExists(kVersionKey));
    // A key without values must be stored too, or it would be gone for the store that rereads the
    // file below.
    ASSERT_TRUE(store.CreateKey(kVersionKey + QStringLiteral("\\Empty")));
    store.WriteInteger(kLayoutKey, QStringLiteral("X"), 1);
    store.WriteInteger(kVersionKey + QStringLiteral("\\Menu\\Main"), QStringLiteral("Y"), 2);
    // This key was never created itself; it exists because longer paths run through it.
    EXPECT_TRUE(store.KeyExists(QStringLiteral("Software\\Vorhenmark")));
    EXPECT_TRUE(store.KeyExists(kVersionKey + QStringLiteral("\\Empty")));
    // Paths match by whole parts. A plain prefix comparison would find Emp in Empty.
    EXPECT_FALSE(store.KeyExists(kVersionKey + QStringLiteral("\\Emp")));
    // Only direct children are listed: Menu\Main appears as Menu, although nothing was written to
    // Menu itself.
    EXPECT_EQ(store.GetKeyNames(kVersionKey),
              (QStringList{QStringLiteral("Empty"), QStringLiteral("Layout"), QStringLiteral("Menu")}));

    ASSERT_TRUE(store.DeleteKey(kVersionKey + QStringLiteral("\\Menu")));
    EXPECT_FALSE(store.KeyExists(kVersionKey + QStringLiteral("\\Menu\\Main")));
    // Deleting one key with its subkeys leaves its siblings alone.
    EXPECT_EQ(store.ReadInteger(kLayoutKey, QStringLiteral("X")), 1);
    ASSERT_TRUE(store.DeleteValue(kLayoutKey, QStringLiteral("x")));
    EXPECT_FALSE(store.ValueExists(kLayoutKey, QStringLiteral("X")));
    EXPECT_TRUE(store.KeyExists(kLayoutKey)); // the key stays without values

    ZRegistryStore reread(file());
    EXPECT_TRUE(reread.KeyExists(kVersionKey + QStringLiteral("\\Empty")));
    EXPECT_FALSE(reread.KeyExists(kVersionKey + QStringLiteral("\\Menu")));
}

// The main window keeps its layouts through a store of its own while the settings object
// writes through another: neither may undo what the other wrote.
TEST_F(RegistryStoreTest, TwoStoresOnOneFileSeeEachOthersWrites)
{
    // Both stores are opened before the file exists, so neither can rely on what it read at its
    // start.
    ZRegistryStore first(file());
    ZRegistryStore second(file());
    ASSERT_TRUE(first.WriteInteger(kVersionKey, QStringLiteral("A"), 1));
    EXPECT_EQ(second.ReadInteger(kVersionKey, QStringLiteral("A")), 1);
    ASSERT_TRUE(second.WriteInteger(kVersionKey, QStringLiteral("B"), 2));
    // The first store has not seen B through any read of its own. It must take in the file's
    // present content before it saves, or it would write back A and C and lose B.
    ASSERT_TRUE(first.WriteInteger(kVersionKey, QStringLiteral("C"), 3));
    ZRegistryStore third(file());
    EXPECT_EQ(third.ReadInteger(kVersionKey, QStringLiteral("A")), 1);
    EXPECT_EQ(third.ReadInteger(kVersionKey, QStringLiteral("B")), 2);
    EXPECT_EQ(third.ReadInteger(kVersionKey, QStringLiteral("C")), 3);
}

TEST_F(RegistryStoreTest, WritesReplaceTheFileAtomically)
{
    ZRegistryStore store(file());
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(store.WriteInteger(kVersionKey, QStringLiteral("N%1").arg(i), i));
    // After three saves only the store's file may be left; the Hidden filter also catches
    // temporary files whose names start with a dot.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("registry.json")});
}

// A write that did not reach the disk must not be readable afterwards as if it had.
TEST_F(RegistryStoreTest, AFailedWriteIsReportedAndNotKept)
{
    // A folder with the file's name makes the save fail whatever rights the user has.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("registry.json")));
    ZRegistryStore store(file());
    EXPECT_FALSE(store.WriteInteger(kVersionKey, QStringLiteral("A"), 1));
    EXPECT_FALSE(store.ErrorString().isEmpty());
    // The value must be absent from the same store that tried to write it, so a failed save also
    // has to leave nothing behind in memory.
    EXPECT_FALSE(store.ReadInteger(kVersionKey, QStringLiteral("A")));
}

TEST_F(RegistryStoreTest, AnUnreadableFileReadsAsEmpty)
{
    {
        QFile f(file());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("{ not json");
    }
    ZRegistryStore store(file());
    // The error is there before a key or value is asked for, so a caller can tell a broken file
    // from an empty one.
    EXPECT_FALSE(store.ErrorString().isEmpty());
    EXPECT_FALSE(store.KeyExists(QStringLiteral("Software")));
    // A broken file does not block later writes: the save replaces it, and a new store can read
    // the result.
    EXPECT_TRUE(store.WriteInteger(kVersionKey, QStringLiteral("A"), 1));
    EXPECT_EQ(ZRegistryStore(file()).ReadInteger(kVersionKey, QStringLiteral("A")), 1);
}

// A value written again as the file holds it leaves the file as it is: every save renames a new
// file into place, so the inode tells a rewrite. What another store wrote in between counts as
// the file's content, and a value of another type is a change.
TEST_F(RegistryStoreTest, AValueWrittenAsTheFileHoldsItLeavesTheFileAlone)
{
    const QString name = QStringLiteral("Width");
    using ZWrite = std::function<bool(ZRegistryStore &)>;
    const auto integer = [&name](const QString &key, const QString &valueName, int value) -> ZWrite {
        // The inner lambda copies its captures because it is stored in the table and runs long
        // after the parameters are gone.
        return [key, valueName, value](ZRegistryStore &store) { return store.WriteInteger(key, valueName, value); };
    };
    struct Case
    {
        const char *name;
        ZWrite write;
        ZWrite between; // another store's write first, or none
        bool rewritten;
        std::optional<int32_t> width; // the file's integer afterwards
    };
    // Every case starts from the integer 7 under the layout key. In the case with a write in
    // between, the file goes from 7 to 9 and the store then writes 7 again. That equals its own
    // last write but not the file's content, so the file must be rewritten. The text 7 replaces
    // the integer, so reading an integer then gives nothing.
    const Case cases[] = {
        {"the same integer", integer(kLayoutKey, name, 7), {}, false, 7},
        {"the same integer, the name in other case", integer(kLayoutKey, QStringLiteral("WIDTH"), 7), {}, false, 7},
        {"another integer", integer(kLayoutKey, name, 8), {}, true, 8},
        {"the same digits as text",
         [&name](ZRegistryStore &store) { return store.WriteString(kLayoutKey, name, QStringLiteral("7")); }, {}, true,
         std::nullopt},
        {"the same integer after another store changed it", integer(kLayoutKey, name, 7), integer(kLayoutKey, name, 9),
         true, 7},
        {"the same integer under another key", integer(kVersionKey, name, 7), {}, true, 7},
    };
    // Gives 0 if the file cannot be examined. encodeName turns the path into the bytes the system
    // call expects.
    const auto inode = [this] {
        struct stat info {};
        return ::stat(QFile::encodeName(file()).constData(), &info) == 0 ? info.st_ino : 0;
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Removes the file of the previous case, so each case begins without stored values.
        QFile::remove(file());
        ZRegistryStore store(file());
        ASSERT_TRUE(store.WriteInteger(kLayoutKey, name, 7));
        if (c.between) {
            ZRegistryStore other(file());
            ASSERT_TRUE(c.between(other));
        }
        // Taken after the other store's write, so that only the write under test can change the
        // inode.
        const auto before = inode();
        ASSERT_TRUE(c.write(store));
        // The new file exists beside the old one until the rename, so the two cannot share an
        // inode number and a rewrite always shows.
        EXPECT_EQ(inode() != before, c.rewritten);
        // Reads through a new store, so the result is what the file holds and not what the tested
        // store remembers.
        EXPECT_EQ(ZRegistryStore(file()).ReadInteger(kLayoutKey, QStringLiteral("width")), c.width);
    }
}
