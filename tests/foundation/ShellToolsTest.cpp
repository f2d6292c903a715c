/*
 * Runs the copy, move, rename and delete helpers on real files in a temporary folder, with a
 * scripted prompter answering the questions. The fixture loads the shipped texts and points the
 * home and data folders into the temporary one, so that deleted files land in a trash the tests
 * can read. A typical test writes small files, scripts the answers, calls the operation and then
 * compares its result, the messages shown and the bytes on disk. Short, differing contents such as
 * "old" and "new" tell which file ended up under a name.
 */
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "Language.h"
#include "ScopedEnv.h"
#include "LanguageSource.h"
#include "ScriptedPrompter.h"
#include "ShellOps.h"
#include "Tools.h"

#include <iostream>

#include <sys/stat.h>

namespace {

// A path that cannot be examined gives 0. Two different non-zero values mean two file systems,
// between which a plain rename does not work.
dev_t DeviceOf(const QString &path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_dev : 0;
}

// The shipped German texts, so the questions and errors are checked as the user reads them.
class ShellTools : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(FDir.isValid());
        QFile source(QStringLiteral(ORVENA_SOURCE_DIR "/resources/orvena.de.txt"));
        ASSERT_TRUE(source.open(QIODevice::ReadOnly));
        QByteArray lng;
        QString error;
        ASSERT_TRUE(BuildLanguageFile(source.readAll(), lng, error)) << error.toStdString();
        QFile file(path("orvena.lng"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(lng);
        file.close();
        ASSERT_TRUE(LoadLanguageFileFrom(file.fileName()));
        // The trash of this test: $HOME on the same disk keeps Qt from using one at the top
        // of another disk.
        FHome = std::make_unique<ScopedEnv>("HOME", path("home"));
        // The trash lies below XDG_DATA_HOME when that is set, so a value from the user's session
        // would otherwise win over HOME.
        FData = std::make_unique<ScopedEnv>("XDG_DATA_HOME", path("home/data"));
        QDir().mkpath(path("home/data"));
    }
    void TearDown() override { FreeLanguageFile(); }

    QString path(const QString &relative) const { return FDir.filePath(relative); }
    // Holds as long as the trash has no entry of that name yet, so a test should delete each name
    // once.
    QString trashed(const QString &name) const { return path("home/data/Trash/files/") + name; }

    // Creates the parent folders and replaces any earlier content. A failed ASSERT leaves this
    // helper but not the calling test.
    void write(const QString &file, const QByteArray &bytes)
    {
        QDir().mkpath(QFileInfo(file).path());
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << file.toStdString();
        f.write(bytes);
    }
    // The marker makes a missing file differ from an empty one and shows up in the failure text.
    static QByteArray read(const QString &file)
    {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    // QFileInfo::exists() follows links and says no to a dangling one, so a link is asked for
    // separately.
    static bool exists(const QString &file) { return QFileInfo::exists(file) || QFileInfo(file).isSymLink(); }

    // Declared first and so destroyed last: both environment guards are gone before the folder is
    // removed.
    QTemporaryDir FDir;
    std::unique_ptr<ScopedEnv> FHome;
    std::unique_ptr<ScopedEnv> FData;
};

TEST_F(ShellTools, TextsComeFromTheLanguageFile)
{
    for (int number = 9300; number <= 9316; ++number)
        EXPECT_FALSE(GetLangText(number).isEmpty()) << number;
    EXPECT_EQ(FormatLangText(9300, {QStringLiteral("/a/b.jpg")}),
              QStringLiteral("Die Datei „/a/b.jpg“ ist bereits vorhanden.\nSoll sie ersetzt werden?"));
}

// Where the shell answered "yes to all" itself (no Confirm), a file is still replaced only
// after the user's yes: that is the difference to the shell worth guarding.
TEST_F(ShellTools, ReplacingIsAskedWithAndWithoutConfirm)
{
    struct Case
    {
        const char *Name;
        bool Move;
        bool Silent;
        bool Confirm;
        ZModalResult Answer;
    };
    // A No appears with and without Confirm, and with Silent, since none of these flags may let a
    // file be replaced unasked.
    const Case cases[] = {
        {"CopyConfirmNo", false, false, true, mrNo},
        {"CopySilentUnconfirmedNo", false, true, false, mrNo},
        {"CopyUnconfirmedYes", false, false, false, mrYes},
        {"MoveConfirmNo", true, false, true, mrNo},
        {"MoveSilentUnconfirmedNo", true, true, false, mrNo},
        {"MoveConfirmYes", true, false, true, mrYes},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        const QString source = path(QString::fromLatin1(c.Name) + "/in/p.jpg");
        const QString target = path(QString::fromLatin1(c.Name) + "/out/p.jpg");
        write(source, "new");
        write(target, "old");
        ZScriptedPrompter prompter({c.Answer});
        const bool ok = c.Move ? MoveFiles({source}, target, c.Silent, c.Confirm)
                               : CopyFiles({source}, target, c.Silent, c.Confirm);
        ASSERT_EQ(prompter.Messages().size(), 1) << "one question, and no error box for a No";
        EXPECT_EQ(prompter.Messages()[0].Kind, ZMessageKind::Confirmation);
        EXPECT_EQ(prompter.Messages()[0].Buttons, mbYes | mbNo);
        // The question names the file that would be lost, not the one being copied.
        EXPECT_EQ(prompter.Messages()[0].Text, FormatLangText(9300, {target}));
        if (c.Answer == mrYes) {
            EXPECT_TRUE(ok);
            EXPECT_EQ(read(target), "new");
            // After a Yes a copy leaves its source in place, while a move must have removed it.
            EXPECT_EQ(exists(source), !c.Move);
        } else {
            EXPECT_FALSE(ok) << "the file at the target is not the source's copy";
            EXPECT_EQ(read(target), "old");
            EXPECT_EQ(read(source), "new");
        }
    }
}

// The three blocks build on each other: the No must leave no folder, so that the second block is
// asked again, and the move comes last because it takes p.jpg away.
TEST_F(ShellTools, MissingFolderIsAskedForOnlyWithConfirm)
{
    write(path("p.jpg"), "p");
    {
        ZScriptedPrompter prompter({mrNo});
        EXPECT_FALSE(CopyFiles({path("p.jpg")}, path("new/p.jpg"), false, true));
        EXPECT_EQ(prompter.Texts(), QStringList{FormatLangText(9301, {path("new")})});
        EXPECT_FALSE(exists(path("new")));
    }
    {
        ZScriptedPrompter prompter({mrYes});
        EXPECT_TRUE(CopyFiles({path("p.jpg")}, path("new/p.jpg"), false, true));
        EXPECT_EQ(read(path("new/p.jpg")), "p");
    }
    {
        ZScriptedPrompter prompter;
        // The trailing slash makes the target a folder. Both missing levels are created without a
        // question, and the file keeps its name.
        EXPECT_TRUE(MoveFiles({path("p.jpg")}, path("other/deeper/"), false, false));
        EXPECT_TRUE(prompter.Messages().isEmpty());
        EXPECT_EQ(read(path("other/deeper/p.jpg")), "p");
    }
}

TEST_F(ShellTools, ErrorBoxUnlessSilentWithoutConfirm)
{
    struct Case
    {
        const char *Name;
        bool Silent;
        bool Confirm;
        bool Shown;
    };
    // The box is left out only for Silent without Confirm; Silent together with Confirm still
    // shows it.
    const Case cases[] = {
        {"Plain", false, false, true},
        {"ConfirmOnly", false, true, true},
        {"SilentConfirm", true, true, true},
        {"SilentUnconfirmed", true, false, false},
    };
    const QString missing = path("missing.jpg");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        ZScriptedPrompter prompter;
        EXPECT_FALSE(CopyFiles({missing}, path("out/x.jpg"), c.Silent, c.Confirm));
        EXPECT_FALSE(MoveFiles({missing}, path("out/x.jpg"), c.Silent, c.Confirm));
        if (c.Shown) {
            // One message from the copy and one from the move.
            ASSERT_EQ(prompter.Messages().size(), 2);
            EXPECT_EQ(prompter.Messages()[0].Kind, ZMessageKind::Error);
            // Only the part before the first line break is compared, so further detail may follow
            // it.
            EXPECT_EQ(prompter.Messages()[0].Text.section(u'\n', 0, 0), FormatLangText(9304, {missing}));
        } else {
            EXPECT_TRUE(prompter.Messages().isEmpty());
        }
        EXPECT_FALSE(exists(path("out"))) << "nothing is prepared for a source that is not there";
    }
}

TEST_F(ShellTools, MoveToAnotherDevice)
{
    // On Linux /dev/shm is usually a file system in memory and so another device than the
    // temporary folder. Where it is missing or the same device, the test is skipped.
    QTemporaryDir other(QStringLiteral("/dev/shm/orvena-shelltools-XXXXXX"));
    if (!other.isValid() || DeviceOf(other.path()) == DeviceOf(FDir.path()))
        GTEST_SKIP() << "no second device on this machine";
    // The 5 bytes beyond 2 MiB give 2097157, so a copy in blocks of a power of two has to handle a
    // short last one.
    QByteArray content(2 * 1024 * 1024 + 5, Qt::Uninitialized);
    // i * 31 alone repeats every 256 bytes. Adding i / 4093 shifts the pattern, so that lost or
    // swapped blocks show: byte 0 is 0, while byte 4096 is 126976 + 1, which is cut to 1.
    for (qsizetype i = 0; i < content.size(); ++i)
        content[i] = static_cast<char>(i * 31 + i / 4093);
    write(path("in/p.jpg"), content);
    write(path("in/p.thm"), "companion");
    ZScriptedPrompter prompter;
    // With two sources the target counts as a folder, though it does not exist yet and has no
    // trailing slash.
    ASSERT_TRUE(MoveFiles({path("in/p.jpg"), path("in/p.thm")}, other.path() + "/vol", true, false));
    EXPECT_EQ(read(other.path() + "/vol/p.jpg"), content);
    EXPECT_EQ(read(other.path() + "/vol/p.thm"), "companion");
    EXPECT_FALSE(exists(path("in/p.jpg")));
    EXPECT_FALSE(exists(path("in/p.thm")));
}

// A list names files literally, so an asterisk in it is part of a name; the Matching calls read it
// as a wildcard.
TEST_F(ShellTools, ListIsNeverGlobbedPatternIs)
{
    write(path("in/a*.jpg"), "star");
    write(path("in/ab.jpg"), "ab");
    write(path("in/a.xmp"), "xmp");
    ZScriptedPrompter prompter;
    // ab.jpg would fit the name too, so its absence from the target shows that nothing was
    // expanded.
    ASSERT_TRUE(CopyFiles({path("in/a*.jpg")}, path("list/"), false, false));
    EXPECT_EQ(QDir(path("list")).entryList(QDir::Files), QStringList{"a*.jpg"});

    // The file whose name holds the asterisk matches its own pattern as well. entryList() sorts by
    // name, so the order on disk does not matter.
    ASSERT_TRUE(CopyFilesMatching(path("in/a*.jpg"), path("pattern"), false, false));
    EXPECT_EQ(QDir(path("pattern")).entryList(QDir::Files), QStringList({"a*.jpg", "ab.jpg"}));

    // The upper-case pattern finds a.xmp, so matching ignores case.
    ASSERT_TRUE(MoveFilesMatching(path("in/*.XMP"), path("moved"), false, false));
    EXPECT_EQ(read(path("moved/a.xmp")), "xmp");
    EXPECT_FALSE(exists(path("in/a.xmp")));
    EXPECT_TRUE(prompter.Messages().isEmpty());

    // The target of a pattern is a folder even when one entry matches.
    ASSERT_TRUE(CopyFilesMatching(path("in/ab.*"), path("single"), false, false));
    EXPECT_EQ(read(path("single/ab.jpg")), "ab");

    // Nothing matching is no success.
    EXPECT_FALSE(MoveFilesMatching(path("in/*.tif"), path("moved"), false, false));
    // The prompter has had no message until now, so this error is the whole list. It names the
    // pattern itself, there being no file to name.
    EXPECT_EQ(prompter.Texts(), QStringList{FormatLangText(9304, {path("in/*.tif")})});
    // With FOF_NOERRORUI the failure is told by the return code.
    EXPECT_EQ(ShellFileOperationMatching(FO_COPY, path("in/*.tif"), path("moved"), FOF_NOERRORUI),
              static_cast<int>(ZShellError::NotFound));
}

TEST_F(ShellTools, DeleteGoesToTheTrashAfterTheQuestion)
{
    write(path("pics/p.jpg"), "p");
    write(path("pics/q.jpg"), "q");
    write(path("pics/film/r.jpg"), "r");
    {
        ZScriptedPrompter prompter({mrNo});
        // The second argument leaves out the question when true; false asks first, and a No leaves
        // the file where it was.
        EXPECT_FALSE(DeleteToRecycleBin({path("pics/p.jpg")}, false));
        EXPECT_EQ(prompter.Texts(), QStringList{FormatLangText(9302, {path("pics/p.jpg")})});
        EXPECT_EQ(read(path("pics/p.jpg")), "p");
    }
    {
        ZScriptedPrompter prompter({mrYes});
        EXPECT_TRUE(DeleteToRecycleBin({path("pics/p.jpg"), path("pics/q.jpg")}, false));
        // A single file is asked about by its path, several by their number, here 2.
        EXPECT_EQ(prompter.Texts(), QStringList{FormatLangText(9303, {2})});
        EXPECT_EQ(read(trashed("p.jpg")), "p");
        EXPECT_EQ(read(trashed("q.jpg")), "q");
    }
    {
        // A film's folder, given with its trailing separator, without a question.
        ZScriptedPrompter prompter;
        // The folder goes as a whole and under its own name, as if the separator had not been
        // given.
        EXPECT_TRUE(DeleteToRecycleBin({path("pics/film/")}, true));
        EXPECT_TRUE(prompter.Messages().isEmpty());
        EXPECT_EQ(read(trashed("film/r.jpg")), "r");
        EXPECT_FALSE(exists(path("pics/film")));
    }
    {
        ZScriptedPrompter prompter;
        // A missing file makes the call fail, but without a box when no question was wanted.
        EXPECT_FALSE(DeleteToRecycleBin({path("pics/gone.jpg")}, true));
        EXPECT_TRUE(prompter.Messages().isEmpty());
    }
    // Without the undo flag the shell would have deleted for good; here it is the trash too.
    write(path("pics/s.jpg"), "s");
    EXPECT_EQ(ShellFileOperation(FO_DELETE, {path("pics/s.jpg")}, QString(), FOF_NOCONFIRMATION), 0);
    EXPECT_EQ(read(trashed("s.jpg")), "s");
}

// A rename does not replace an existing file. The last argument decides only whether the refusal
// is shown, not whether it happens.
TEST_F(ShellTools, RenameKeepsWhatIsThere)
{
    write(path("a.jpg"), "a");
    write(path("a (Rotated).jpg"), "rotated");
    {
        ZScriptedPrompter prompter;
        EXPECT_FALSE(RenameFiles(path("a (Rotated).jpg"), path("a.jpg"), true));
        EXPECT_TRUE(prompter.Messages().isEmpty());
        EXPECT_FALSE(RenameFiles(path("a (Rotated).jpg"), path("a.jpg"), false));
        EXPECT_EQ(prompter.Texts(), QStringList{FormatLangText(9307, {path("a.jpg")})});
        EXPECT_EQ(read(path("a.jpg")), "a");
        EXPECT_EQ(read(path("a (Rotated).jpg")), "rotated");
    }
    // The lossless rotation's order: the original to the trash, the new file into its name.
    ZScriptedPrompter prompter;
    // The order matters: while a.jpg is still there, the rename below is refused, as the block
    // above shows.
    ASSERT_TRUE(DeleteToRecycleBin({path("a.jpg")}, true));
    ASSERT_TRUE(RenameFiles(path("a (Rotated).jpg"), path("a.jpg"), true));
    EXPECT_EQ(read(path("a.jpg")), "rotated");
    EXPECT_FALSE(exists(path("a (Rotated).jpg")));
    EXPECT_TRUE(prompter.Messages().isEmpty());
}

TEST_F(ShellTools, OperationCodes)
{
    write(path("a.jpg"), "a");
    write(path("b.jpg"), "b");
    // Besides testing the success code 0, this creates c.jpg with the content "a", which the last
    // copy below runs into.
    EXPECT_EQ(ShellFileOperation(FO_COPY, {path("a.jpg")}, path("c.jpg"), FOF_NOCONFIRMATION), 0);
    EXPECT_EQ(read(path("c.jpg")), "a");
    // Two sources cannot share one new name, so nothing is renamed and the arguments are refused.
    EXPECT_EQ(ShellFileOperation(FO_RENAME, {path("a.jpg"), path("b.jpg")}, path("d.jpg"), FOF_NOERRORUI),
              static_cast<int>(ZShellError::BadArgument));
    EXPECT_EQ(ShellFileOperation(99, {path("a.jpg")}, path("d.jpg"), FOF_NOERRORUI),
              static_cast<int>(ZShellError::BadArgument));
    // Copying a file onto itself has its own code, so a caller can tell it from a bad argument.
    EXPECT_EQ(ShellFileOperation(FO_COPY, {path("a.jpg")}, path("a.jpg"), FOF_NOERRORUI),
              static_cast<int>(ZShellError::SameFile));
    // Flags of 0 allow the question about c.jpg. The No comes back as Cancelled, and c.jpg still
    // holds "a" from the first copy.
    ZScriptedPrompter prompter({mrNo});
    EXPECT_EQ(ShellFileOperation(FO_COPY, {path("b.jpg")}, path("c.jpg"), 0), static_cast<int>(ZShellError::Cancelled));
    EXPECT_EQ(read(path("c.jpg")), "a");
}

} // namespace
