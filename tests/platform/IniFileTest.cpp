/*
 * Runs small texts through ZIniFile and compares the values it reads, or the exact bytes it leaves
 * on disk. The fixture gives each test a temporary folder of its own. Input comes either from a
 * file written before the object is constructed or from SetText, which needs no file. Tests that
 * look at the disk call UpdateFile first and then read the raw bytes, so line ends, blank lines
 * and encoding are all part of what is checked.
 */
#include <gtest/gtest.h>

#include "IniFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

// A file that cannot be opened gives an empty array, the same as an empty file. The callers
// compare with non-empty bytes, so a missing file still fails their checks.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The return type must stay void because ASSERT_TRUE returns without a value. It leaves only this
// helper, not the test that called it. The bytes reach the disk when f is destroyed, so a ZIniFile
// constructed afterwards sees the whole text.
void writeAll(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

class IniFileTest : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    QString path(const QString &name = QStringLiteral("test.ini")) const { return dir.filePath(name); }
};

} // namespace

TEST_F(IniFileTest, MissingFileIsEmptyAndWritesSectionsInOrderWithCrlf)
{
    ZIniFile ini(path());
    // A missing file counts as loaded, not as an error, since a first start has no settings yet.
    EXPECT_TRUE(ini.Loaded());
    EXPECT_TRUE(ini.ReadSections().isEmpty());
    ini.WriteString(QStringLiteral("Root"), QStringLiteral("Name"), QStringLiteral("Wert"));
    ini.WriteInteger(QStringLiteral("Browser"), QStringLiteral("ViewStyle"), -3);
    ini.WriteBool(QStringLiteral("Root"), QStringLiteral("Flag"), true);
    ini.WriteBool(QStringLiteral("Browser"), QStringLiteral("GridLines"), false);
    ASSERT_TRUE(ini.UpdateFile()) << ini.ErrorString().toStdString();
    // The writes alternate between the sections, yet each section appears once, in the order of
    // its first write, with its keys in the order they came. A blank line closes each section, the
    // last one too. Booleans are stored as 1 and 0.
    EXPECT_EQ(readAll(path()), QByteArray("[Root]\r\nName=Wert\r\nFlag=1\r\n\r\n"
                                          "[Browser]\r\nViewStyle=-3\r\nGridLines=0\r\n\r\n"));
    EXPECT_FALSE(ini.Modified());
}

TEST_F(IniFileTest, ReadsLfAndCrlfAndComparesNamesWithoutCase)
{
    // Both line ends are mixed on purpose, and the first value has blanks around the equals sign
    // and before its CRLF. All of them are trimmed, leaving C:\x.fdb.
    writeAll(path(), "[Files]\nDataBase = C:\\x.fdb \r\n[Other]\r\nKey=1\n");
    ZIniFile ini(path());
    EXPECT_EQ(ini.ReadString(QStringLiteral("files"), QStringLiteral("DATABASE"), QString()),
              QStringLiteral("C:\\x.fdb"));
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("OTHER"), QStringLiteral("key"), 0), 1);
    // Lookups ignore case, but listings give the names back as the file spells them.
    EXPECT_EQ(ini.ReadSections(), (QStringList{QStringLiteral("Files"), QStringLiteral("Other")}));
    EXPECT_EQ(ini.ReadSection(QStringLiteral("files")), QStringList{QStringLiteral("DataBase")});
    EXPECT_TRUE(ini.SectionExists(QStringLiteral("fIlEs")));
    EXPECT_TRUE(ini.ValueExists(QStringLiteral("Files"), QStringLiteral("database")));
    EXPECT_FALSE(ini.ValueExists(QStringLiteral("Files"), QStringLiteral("Missing")));
}

// Texts outside ASCII are ANSI on disk: UTF-8 would make every umlaut two wrong characters
// for the other programs that read these files.
TEST_F(IniFileTest, TextIsWindows1252OnDisk)
{
    {
        ZIniFile ini(path());
        ini.WriteString(QStringLiteral("Größe"), QStringLiteral("Maß"), QStringLiteral("€ äöü"));
        ASSERT_TRUE(ini.UpdateFile());
    }
    // The literal is split after \xDF because a hex escape takes every hex digit that follows, and
    // the e would become part of it. The euro sign is byte 0x80 in Windows-1252, which plain
    // Latin-1 does not have.
    EXPECT_EQ(readAll(path()), QByteArray("[Gr\xF6\xDF" "e]\r\nMa\xDF=\x80 \xE4\xF6\xFC\r\n\r\n"));
    ZIniFile again(path());
    EXPECT_EQ(again.ReadString(QStringLiteral("GRÖßE"), QStringLiteral("MAß"), QString()),
              QStringLiteral("€ äöü"));
}

// The settings of other program versions and hand-written notes must survive a rewrite by us.
TEST_F(IniFileTest, RewriteKeepsUnknownKeysAndCommentsAndChangesInPlace)
{
    writeAll(path(), "; kept note\n[A]\nold=1\n; inside\nstray line\nother=2\n\n[B]\nx=y\n");
    ZIniFile ini(path());
    ini.WriteString(QStringLiteral("a"), QStringLiteral("OLD"), QStringLiteral("9"));
    ini.WriteString(QStringLiteral("A"), QStringLiteral("new"), QStringLiteral("3"));
    ASSERT_TRUE(ini.UpdateFile());
    // The old value changes on its own line under its old spelling, although it was written as
    // OLD. The new key goes behind the last line of its section, ahead of the blank line. The
    // input had bare LF, and the rewrite turns every line end into CRLF.
    EXPECT_EQ(readAll(path()), QByteArray("; kept note\r\n[A]\r\nold=9\r\n; inside\r\nstray line\r\nother=2\r\nnew=3\r\n\r\n"
                                          "[B]\r\nx=y\r\n\r\n"));
    EXPECT_EQ(ini.ReadSection(QStringLiteral("A")),
              (QStringList{QStringLiteral("old"), QStringLiteral("other"), QStringLiteral("new")}));
}

TEST_F(IniFileTest, DuplicateSectionsMergeAndTheFirstKeyWins)
{
    ZIniFile ini(path());
    // [S] and [s] are one section, so b is found under S. The later a=2 does not replace a=1.
    ini.SetText("[S]\na=1\na=2\n[T]\n[s]\nb=3\n");
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("S"), QStringLiteral("a"), 0), 1);
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("S"), QStringLiteral("b"), 0), 3);
    EXPECT_EQ(ini.ReadSections(), (QStringList{QStringLiteral("S"), QStringLiteral("T")}));
}

TEST_F(IniFileTest, ReadStringStripsOnePairOfEnclosingQuotes)
{
    struct Case
    {
        const char *name;
        const char *stored;
        const char *read;
    } cases[] = {
        {"enclosed", "\"abc\"", "abc"},
        {"double pair", "\"\"abc\"\"", "\"abc\""},
        {"leading only", "\"abc", "\"abc"},
        {"trailing only", "abc\"", "abc\""},
        {"single quote char", "\"", "\""},
        {"empty pair", "\"\"", ""},
        {"inner quotes", "a\"b\"c", "a\"b\"c"},
    };
    // Only the outermost pair goes: ""abc"" becomes "abc" with one pair left. A lone quote is both
    // first and last character but no pair, so it stays. An empty pair gives an empty text and not
    // the default, because the key exists.
    for (const Case &c : cases) {
        ZIniFile ini(path());
        ini.SetText(QByteArray("[S]\nk=") + c.stored + "\n");
        EXPECT_EQ(ini.ReadString(QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("def")),
                  QString::fromLatin1(c.read))
            << c.name;
    }
}

TEST_F(IniFileTest, IntegersAndBooleans)
{
    struct Case
    {
        const char *name;
        const char *stored;
        int32_t integer; // with default 77
        bool boolean;    // with default true
    } cases[] = {
        {"decimal", "42", 42, true},
        {"zero", "0", 0, false},
        {"negative", "-7", -7, true},
        {"plus sign", "+5", 5, true},
        {"dollar hex", "$1F", 31, true},
        {"0x hex", "0x10", 16, true},
        {"hex all bits", "$FFFFFFFF", -1, true},
        {"largest", "2147483647", 2147483647, true},
        {"too large", "2147483648", 77, true},
        {"text", "yes", 77, true},
        {"empty", "", 77, true},
        {"trailing text", "12a", 77, true},
        {"two signs", "+-1", 77, true},
    };
    // Text that is no whole number, or a decimal outside 32 bits, gives the default 77. Hex is
    // taken as a bit pattern, so $FFFFFFFF is -1 while decimal 2147483648 is refused. A boolean is
    // false for 0, true for other numbers, and the default where the integer cannot be read.
    for (const Case &c : cases) {
        ZIniFile ini(path());
        ini.SetText(QByteArray("[S]\nk=") + c.stored + "\n");
        EXPECT_EQ(ini.ReadInteger(QStringLiteral("S"), QStringLiteral("k"), 77), c.integer) << c.name;
        EXPECT_EQ(ini.ReadBool(QStringLiteral("S"), QStringLiteral("k"), true), c.boolean) << c.name;
    }
    ZIniFile ini(path());
    EXPECT_FALSE(ini.ReadBool(QStringLiteral("S"), QStringLiteral("missing"), false));
    EXPECT_EQ(ini.ReadString(QStringLiteral("S"), QStringLiteral("missing"), QStringLiteral("d")), QStringLiteral("d"));
}

TEST_F(IniFileTest, DeleteKeyAndEraseSection)
{
    ZIniFile ini(path());
    ini.SetText("[A]\nx=1\ny=2\n[B]\nz=3\n");
    ini.DeleteKey(QStringLiteral("a"), QStringLiteral("X"));
    ini.EraseSection(QStringLiteral("b"));
    // Text gives the same CRLF form that UpdateFile writes, here without touching the disk.
    EXPECT_EQ(ini.Text(), QByteArray("[A]\r\ny=2\r\n\r\n"));
    EXPECT_FALSE(ini.SectionExists(QStringLiteral("B")));
}

// A crash while writing must never leave half a settings file: the new content goes to a
// temporary file that replaces the old one in one step, and nothing else stays behind.
TEST_F(IniFileTest, UpdateFileReplacesTheFileAtomically)
{
    writeAll(path(), "[Old]\nk=1\n");
    ZIniFile ini(path());
    ini.WriteString(QStringLiteral("Old"), QStringLiteral("k"), QStringLiteral("2"));
    ASSERT_TRUE(ini.UpdateFile());
    // QDir::Hidden makes a leftover temporary file show up even if its name starts with a dot.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("test.ini")});
    EXPECT_EQ(readAll(path()), QByteArray("[Old]\r\nk=2\r\n\r\n"));
}

TEST_F(IniFileTest, UpdateFileFailsVisiblyWhereNoFileCanBeWritten)
{
    // A folder under the file's name blocks the write for every user, whereas permission bits
    // would not stop root.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("folder.ini")));
    ZIniFile ini(path(QStringLiteral("folder.ini")));
    ini.WriteString(QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("v"));
    EXPECT_FALSE(ini.UpdateFile());
    EXPECT_FALSE(ini.ErrorString().isEmpty());
    // The change stays pending after a failed save, so a later UpdateFile still has something to
    // write.
    EXPECT_TRUE(ini.Modified());
    // Missing parent folders are not created; the save fails instead.
    ZIniFile noFolder(path(QStringLiteral("missing/sub/x.ini")));
    noFolder.WriteString(QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("v"));
    EXPECT_FALSE(noFolder.UpdateFile());
}
