/*
 * Runs ShellCopy, ShellMove, ShellRename, ShellTrash and ShellMatchPattern on real files in a
 * temporary folder and checks the returned ZShellResult together with what is then on disk. The
 * fixture owns that folder and offers helpers to write, read and stat below it; tables of cases
 * mostly work in subfolders named after the case. Questions to the user are played by callbacks in
 * ZShellOptions, and failures come from ZShellFaults, from file rights or from a process-wide file
 * size limit. Content shows what arrived, inode numbers show whether a file was renamed, copied or
 * left alone, and a search for temporary names shows whether a half-done copy stayed behind.
 */
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "ShellOps.h"
#include "ScopedEnv.h"

#include <csignal>
#include <iostream>
#include <memory>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A full disk for this process: writes past the limit fail with EFBIG (the signal that would
// end the process instead is ignored meanwhile).
class FileSizeLimit
{
public:
    // The signal is ignored before the limit drops; the other way round, a write in between could
    // still end the process.
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &FOld);
        FOldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = FOld;
        // Only the soft limit is lowered. The hard limit stays as it was, so the destructor may
        // raise the soft one again without special rights.
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    // Undoes the steps in reverse: the old limit returns while the signal is still ignored, then
    // the old handler.
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &FOld);
        std::signal(SIGXFSZ, FOldHandler);
    }

private:
    rlimit FOld{};
    void (*FOldHandler)(int) = nullptr;
};

// Uses lstat, so a symbolic link is described itself and not its target; the S_ISLNK check on a
// copied link depends on that. A missing path is reported as a test failure and yields a zeroed
// struct, so the caller goes on running.
struct stat StatOf(const QString &path)
{
    struct stat st {};
    EXPECT_EQ(::lstat(QFile::encodeName(path).constData(), &st), 0) << path.toStdString();
    return st;
}

// Follows links, unlike StatOf, and reports a missing path as 0 without failing the test.
dev_t DeviceOf(const QString &path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_dev : 0;
}

// Makes content in which lost, swapped or shifted blocks show up. The step of 7 alone would repeat
// after 256 bytes; i / 251 breaks that. With seed 'a' (97), byte 0 is 97, but byte 256 is 97 +
// 1792 + 1, which is 98 after the cast.
QByteArray Pattern(int size, char seed)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        bytes[i] = static_cast<char>(seed + i * 7 + i / 251);
    return bytes;
}

class ShellOps : public ::testing::Test
{
protected:
    // A fatal failure in SetUp keeps the test body from running, so no test works with relative
    // paths by accident.
    void SetUp() override { ASSERT_TRUE(FDir.isValid()); }

    QString path(const QString &relative) const { return FDir.filePath(relative); }

    // Creates the parent folders as well and truncates a file that is already there. The
    // assertions return from this helper only; the calling test carries on with the failure
    // recorded.
    void write(const QString &file, const QByteArray &bytes)
    {
        QDir().mkpath(QFileInfo(file).path());
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << file.toStdString();
        ASSERT_EQ(f.write(bytes), bytes.size());
    }

    // The marker text keeps a missing file apart from an empty one. Two missing files do compare
    // equal, so a comparison of two reads needs a separate check that one of them exists.
    static QByteArray read(const QString &file)
    {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }

    // With lstat a dangling link still counts as existing, so a leftover link can't pass for an
    // absent file.
    static bool exists(const QString &file)
    {
        struct stat st;
        return ::lstat(QFile::encodeName(file).constData(), &st) == 0;
    }

    // Copies under their temporary names that were left behind.
    static QStringList leftovers(const QString &folder)
    {
        // The temporary names start with a dot, so without QDir::Hidden the list would be empty
        // whatever was left behind.
        return QDir(folder).entryList({QStringLiteral(".orvena-*")}, QDir::AllEntries | QDir::Hidden | QDir::System);
    }

    // A second device for real moves across devices; empty when this machine has none.
    QString otherDevice()
    {
        // Created on the first call and kept by the fixture, so the returned path stays valid
        // until the test ends.
        if (!FOther)
            FOther = std::make_unique<QTemporaryDir>(QStringLiteral("/dev/shm/orvena-shellops-XXXXXX"));
        // When the temporary folder itself lies on the same file system as /dev/shm, a move
        // between the two would be a plain rename and prove nothing, so that counts as no second
        // device.
        if (!FOther->isValid() || DeviceOf(FOther->path()) == DeviceOf(FDir.path()))
            return {};
        return FOther->path();
    }

    // Removes itself with its content when the fixture is destroyed, which is why the tests don't
    // clean up.
    QTemporaryDir FDir;
    std::unique_ptr<QTemporaryDir> FOther;
};

// Covers how the target is read: as a new name, as an existing folder, or as a folder still to be
// made because of a trailing separator or several sources.
TEST_F(ShellOps, CopyPutsTheFileWhereTheTargetSays)
{
    struct Case
    {
        const char *Name;
        QStringList Sources; // relative to the case's folder
        QString Target;
        QStringList Expected; // files that must then exist, with the source's content
        QStringList Absent;   // files that must not
    };
    const Case cases[] = {
        {"NewName", {"a.jpg"}, "out/b.jpg", {"out/b.jpg"}, {"out/a.jpg"}},
        {"IntoExistingFolder", {"a.jpg"}, "out", {"out/a.jpg"}, {}},
        {"TrailingSeparatorMeansFolder", {"a.jpg"}, "new/", {"new/a.jpg"}, {}},
        {"MissingFoldersCreated", {"a.jpg"}, "deep/er/b.jpg", {"deep/er/b.jpg"}, {}},
        {"SeveralIntoNewFolder", {"a.jpg", "ab.jpg"}, "many", {"many/a.jpg", "many/ab.jpg"}, {}},
        // A catalogue path with a star is a name: the list form must not take ab.jpg along.
        {"WildcardInListIsAName", {"a*.jpg"}, "out", {"out/a*.jpg"}, {"out/a.jpg", "out/ab.jpg"}},
    };
    // A folder for each case keeps the files made by one from turning up as a target in the next.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        const QString root = path(QString::fromLatin1(c.Name)) + u'/';
        const QStringList names = {"a.jpg", "ab.jpg", "a*.jpg"};
        // Size and seed differ for each name (3000 bytes from 'a', 4000 from 'b', 5000 from 'c'),
        // so a copy taken from the wrong source can't compare equal.
        for (int i = 0; i < names.size(); ++i)
            write(root + names[i], Pattern(3000 + i * 1000, static_cast<char>('a' + i)));
        // "out" is there in each case, while "new", "deep" and "many" are not; that decides
        // whether a bare target name means a folder to copy into.
        QDir().mkpath(root + "out");
        // A mode other than the 0644 that a common umask gives, so equal modes show that the
        // rights were carried over.
        ASSERT_EQ(::chmod(QFile::encodeName(root + "a.jpg").constData(), 0640), 0);
        // The second entry is the modification time. It lies far in the past, so a copy stamped
        // with the current time would be noticed; the check below compares whole seconds.
        const timespec old[2] = {{1000000000, 0}, {1100000000, 123}};
        ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(root + "a.jpg").constData(), old, 0), 0);

        QStringList sources;
        for (const QString &s : c.Sources)
            sources.append(root + s);
        const ZShellResult result = ShellCopy(sources, root + c.Target);
        ASSERT_TRUE(result.Ok()) << int(result.Error) << " " << result.Path.toStdString();

        for (int i = 0; i < c.Expected.size(); ++i) {
            // Expected files pair with sources by position. A case with more expected files than
            // sources would get an empty name from value() and compare against the folder.
            const QString source = root + c.Sources.value(i);
            const QString copy = root + c.Expected[i];
            EXPECT_EQ(read(copy), read(source)) << copy.toStdString();
            EXPECT_TRUE(exists(source)) << "a copy keeps its source";
            EXPECT_EQ(StatOf(copy).st_mode, StatOf(source).st_mode);
            EXPECT_EQ(StatOf(copy).st_mtim.tv_sec, StatOf(source).st_mtim.tv_sec);
            // A different inode rules out a hard link passed off as a copy.
            EXPECT_NE(StatOf(copy).st_ino, StatOf(source).st_ino);
            EXPECT_EQ(leftovers(QFileInfo(copy).path()), QStringList());
        }
        for (const QString &absent : c.Absent)
            EXPECT_FALSE(exists(root + absent)) << absent.toStdString();
    }
}

// Two sources make the missing target a folder. The question comes once with the whole path, not
// once for each file or each missing level.
TEST_F(ShellOps, MissingTargetFolderIsAskedFor)
{
    write(path("a.jpg"), "a");
    write(path("b.jpg"), "b");
    QStringList asked;
    ZShellOptions options;
    options.ConfirmCreateFolder = [&](const QString &folder) {
        asked.append(folder);
        return false;
    };
    const QString target = path("new/sub");
    ZShellResult result = ShellCopy({path("a.jpg"), path("b.jpg")}, target, options);
    EXPECT_EQ(result.Error, ZShellError::Cancelled);
    EXPECT_EQ(asked, QStringList{target});
    // Checks the upper level, so a refusal that had already created "new" would be found too.
    EXPECT_FALSE(exists(path("new")));

    options.ConfirmCreateFolder = [&](const QString &folder) {
        asked.append(folder);
        return true;
    };
    // The refused copy left both sources in place, so the same files serve for the move. The
    // second entry in the list comes from this call.
    result = ShellMove({path("a.jpg"), path("b.jpg")}, target, options);
    EXPECT_TRUE(result.Ok());
    EXPECT_EQ(asked.size(), 2);
    EXPECT_EQ(read(target + "/a.jpg"), "a");
    EXPECT_EQ(read(target + "/b.jpg"), "b");
}

TEST_F(ShellOps, NothingIsReplacedWithoutYes)
{
    // NoQuestion leaves the callback unset, which has to count as a refusal; No and Yes are what
    // the callback answers.
    enum Answer { NoQuestion, No, Yes };
    struct Case
    {
        const char *Name;
        bool Move;
        bool AcrossDevices;
        Answer Reply;
    };
    const Case cases[] = {
        {"CopyWithoutQuestionKeepsTarget", false, false, NoQuestion},
        {"CopyRefused", false, false, No},
        {"CopyAgreed", false, false, Yes},
        {"MoveWithoutQuestionKeepsBoth", true, false, NoQuestion},
        {"MoveRefused", true, false, No},
        {"MoveAgreed", true, false, Yes},
        {"MoveAcrossDevicesRefused", true, true, No},
        {"MoveAcrossDevicesAgreed", true, true, Yes},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        const QString source = path(QString::fromLatin1(c.Name) + "/in/p.jpg");
        const QString target = path(QString::fromLatin1(c.Name) + "/out/p.jpg");
        write(source, "new content");
        write(target, "old content");
        // Taken before the operation: a target replaced by a file with the same text would pass
        // the content check but not the inode check.
        const ino_t targetInode = StatOf(target).st_ino;
        QStringList asked;
        ZShellFaults faults;
        faults.RenameAcrossDevices = c.AcrossDevices;
        ZShellOptions options;
        // Options hold a pointer to the faults, so the faults object has to outlive the call.
        options.Faults = &faults;
        if (c.Reply != NoQuestion) {
            options.ConfirmOverwrite = [&](const QString &t) {
                asked.append(t);
                return c.Reply == Yes;
            };
        }
        const ZShellResult result = c.Move ? ShellMove({source}, target, options) : ShellCopy({source}, target, options);
        if (c.Reply != NoQuestion) {
            EXPECT_EQ(asked, QStringList{target});
        }
        if (c.Reply == Yes) {
            EXPECT_TRUE(result.Ok());
            EXPECT_EQ(read(target), "new content");
            // After an agreed replacement a copy still has its source and a move does not.
            EXPECT_EQ(exists(source), !c.Move);
        } else {
            EXPECT_EQ(result.Error, ZShellError::Cancelled);
            // On a refusal the result names the target in the way, not the source.
            EXPECT_EQ(result.Path, target);
            EXPECT_EQ(read(target), "old content");
            EXPECT_EQ(StatOf(target).st_ino, targetInode);
            EXPECT_EQ(read(source), "new content");
        }
        EXPECT_EQ(leftovers(QFileInfo(target).path()), QStringList());
    }
}

// The refused file comes first in the list, so the second one arriving shows that the work went
// on. The result still reports Cancelled although part of the move was done.
TEST_F(ShellOps, RefusedFileDoesNotStopTheOthers)
{
    write(path("in/a.jpg"), "new a");
    write(path("in/b.jpg"), "new b");
    write(path("out/a.jpg"), "old a");
    ZShellOptions options;
    options.ConfirmOverwrite = [](const QString &) { return false; };
    const ZShellResult result = ShellMove({path("in/a.jpg"), path("in/b.jpg")}, path("out"), options);
    EXPECT_EQ(result.Error, ZShellError::Cancelled);
    EXPECT_EQ(read(path("out/a.jpg")), "old a");
    EXPECT_EQ(read(path("in/a.jpg")), "new a");
    EXPECT_EQ(read(path("out/b.jpg")), "new b");
    EXPECT_FALSE(exists(path("in/b.jpg")));
}

// Takes one folder through three readings of the target: a missing name, a name with a trailing
// separator, and an existing folder that already holds a copy.
TEST_F(ShellOps, FolderCopyTakesEverythingAndMergesAsking)
{
    write(path("tree/top.jpg"), "top");
    write(path("tree/sub/deep.jpg"), Pattern(5000, 'd'));
    write(path("tree/.hidden"), "hidden");
    ASSERT_TRUE(QFile::link(QStringLiteral("sub/deep.jpg"), path("tree/link.jpg")));

    // One folder onto a missing name becomes that folder.
    ASSERT_TRUE(ShellCopy({path("tree")}, path("out")).Ok());
    EXPECT_EQ(read(path("out/top.jpg")), "top");
    EXPECT_FALSE(exists(path("out/tree")));
    ASSERT_TRUE(ShellCopy({path("tree")}, path("copy/")).Ok());
    EXPECT_EQ(read(path("copy/tree/top.jpg")), "top");
    EXPECT_EQ(read(path("copy/tree/sub/deep.jpg")), read(path("tree/sub/deep.jpg")));
    EXPECT_EQ(read(path("copy/tree/.hidden")), "hidden");
    // A link inside a folder stays a link, pointing where it pointed.
    EXPECT_TRUE(S_ISLNK(StatOf(path("copy/tree/link.jpg")).st_mode));
    // symLinkTarget resolves the relative link text against the link's own folder. The result
    // inside the copy therefore shows that the text was kept and not rewritten to point back at
    // the source tree.
    EXPECT_EQ(QFile::symLinkTarget(path("copy/tree/link.jpg")), path("copy/tree/sub/deep.jpg"));

    // Copying again merges: every file already there is asked about, each on its own.
    write(path("tree/sub/deep.jpg"), "changed");
    write(path("tree/sub/added.jpg"), "added");
    QStringList asked;
    ZShellOptions options;
    // Agrees to deep.jpg alone. The other three are refused, which makes the overall result
    // Cancelled, and added.jpg is new in the target and so must not show up in the questions.
    options.ConfirmOverwrite = [&](const QString &target) {
        asked.append(QDir(path("copy")).relativeFilePath(target));
        return target.endsWith(u"deep.jpg");
    };
    const ZShellResult result = ShellCopy({path("tree")}, path("copy"), options);
    EXPECT_EQ(result.Error, ZShellError::Cancelled);
    // The order in which folder entries are visited is not fixed, so the list is sorted before it
    // is compared.
    asked.sort();
    EXPECT_EQ(asked, QStringList({"tree/.hidden", "tree/link.jpg", "tree/sub/deep.jpg", "tree/top.jpg"}));
    EXPECT_EQ(read(path("copy/tree/sub/deep.jpg")), "changed");
    EXPECT_EQ(read(path("copy/tree/sub/added.jpg")), "added");
}

TEST_F(ShellOps, NeverOntoItself)
{
    write(path("a.jpg"), "only copy");
    ASSERT_EQ(::link(QFile::encodeName(path("a.jpg")).constData(), QFile::encodeName(path("hard.jpg")).constData()), 0);
    ASSERT_TRUE(QFile::link(path("a.jpg"), path("soft.jpg")));
    write(path("tree/sub/x.jpg"), "x");
    // Agreeing to each question makes sure that the refusals below come from the identity checks
    // and not from a missing yes.
    const auto yes = [](const QString &) { return true; };
    ZShellOptions agree;
    agree.ConfirmOverwrite = yes;
    struct Case
    {
        const char *Name;
        bool Move;
        QString Source;
        QString Target;
        ZShellError Expected;
    };
    // The cases share one set of files, so each has to leave them untouched for the next. In the
    // last one the trailing separator asks for a folder where a file stands, hence CreateFolder.
    const Case cases[] = {
        {"CopyOntoItself", false, path("a.jpg"), path("a.jpg"), ZShellError::SameFile},
        {"CopyOntoHardLink", false, path("a.jpg"), path("hard.jpg"), ZShellError::SameFile},
        {"MoveOntoItselfSpelledOtherwise", true, path("a.jpg"), path("tree/../a.jpg"), ZShellError::SameFile},
        // rename(2) would put the link in the file's place: the file would be gone.
        {"MoveLinkOntoItsFile", true, path("soft.jpg"), path("a.jpg"), ZShellError::SameFile},
        {"CopyFolderIntoItself", false, path("tree"), path("tree/sub"), ZShellError::TargetInsideSource},
        {"MoveFolderIntoItself", true, path("tree"), path("tree/sub/new"), ZShellError::TargetInsideSource},
        {"FileOntoFolder", false, path("a.jpg"), path("tree/sub/x.jpg/"), ZShellError::CreateFolder},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        const ZShellResult result = c.Move ? ShellMove({c.Source}, c.Target, agree) : ShellCopy({c.Source}, c.Target, agree);
        EXPECT_EQ(result.Error, c.Expected);
        EXPECT_EQ(read(path("a.jpg")), "only copy");
        EXPECT_EQ(read(path("tree/sub/x.jpg")), "x");
        // These are the places a folder copied into itself would land: below the existing
        // tree/sub, or under the new name.
        EXPECT_FALSE(exists(path("tree/sub/tree")));
        EXPECT_FALSE(exists(path("tree/sub/new")));
    }
}

// A file and a whole folder go in one call, and the missing "out" is created for them.
TEST_F(ShellOps, MoveOnOneDeviceRenames)
{
    write(path("in/p.jpg"), "p");
    write(path("in/folder/q.jpg"), "q");
    const ino_t inode = StatOf(path("in/p.jpg")).st_ino;
    ASSERT_TRUE(ShellMove({path("in/p.jpg"), path("in/folder")}, path("out")).Ok());
    EXPECT_EQ(StatOf(path("out/p.jpg")).st_ino, inode) << "a rename, not a copy";
    EXPECT_EQ(read(path("out/folder/q.jpg")), "q");
    EXPECT_FALSE(exists(path("in/p.jpg")));
    EXPECT_FALSE(exists(path("in/folder")));
}

TEST_F(ShellOps, MoveAcrossDevicesCopiesChecksAndRemoves)
{
    const QString other = otherDevice();
    struct Case
    {
        const char *Name;
        bool Injected; // else the real second device
    };
    // The injected case runs on any machine; the real one lets the kernel refuse the rename and
    // needs a second file system.
    for (const Case &c : {Case{"InjectedRenameFailure", true}, Case{"RealSecondDevice", false}}) {
        SCOPED_TRACE(c.Name);
        if (!c.Injected && other.isEmpty()) {
            std::cout << "[  NOTE    ] no second device: the real case is left out\n";
            continue;
        }
        const QString in = path(QString::fromLatin1(c.Name));
        const QString out = c.Injected ? path(QString::fromLatin1(c.Name) + "-out") : other + "/out";
        // 3 MiB plus 17 bytes is 3145745, an odd number, so a copy loop working in blocks of a
        // power of two has to deal with a partial last block.
        write(in + "/p.jpg", Pattern(3 * 1024 * 1024 + 17, 'p'));
        write(in + "/tree/sub/q.jpg", Pattern(4000, 'q'));
        write(in + "/tree/r.jpg", "r");
        ASSERT_TRUE(QFile::link(QStringLiteral("r.jpg"), in + "/tree/link"));
        const QByteArray p = read(in + "/p.jpg");
        const QByteArray q = read(in + "/tree/sub/q.jpg");
        const ino_t inode = StatOf(in + "/p.jpg").st_ino;
        const timespec mtime = StatOf(in + "/p.jpg").st_mtim;

        ZShellFaults faults;
        // Stays false for the real device, so there the copy road is taken only because the rename
        // really fails.
        faults.RenameAcrossDevices = c.Injected;
        ZShellOptions options;
        options.Faults = &faults;
        const ZShellResult result = ShellMove({in + "/p.jpg", in + "/tree"}, out, options);
        ASSERT_TRUE(result.Ok()) << int(result.Error) << " " << result.Path.toStdString();

        EXPECT_EQ(read(out + "/p.jpg"), p);
        EXPECT_EQ(read(out + "/tree/sub/q.jpg"), q);
        EXPECT_EQ(read(out + "/tree/r.jpg"), "r");
        // The link was written as plain "r.jpg", so the moved link has to resolve to the moved
        // file beside it.
        EXPECT_EQ(QFile::symLinkTarget(out + "/tree/link"), out + "/tree/r.jpg");
        EXPECT_NE(StatOf(out + "/p.jpg").st_ino, inode) << "copied, not renamed";
        EXPECT_EQ(StatOf(out + "/p.jpg").st_mtim.tv_sec, mtime.tv_sec);
        EXPECT_FALSE(exists(in + "/p.jpg"));
        EXPECT_FALSE(exists(in + "/tree"));
        EXPECT_EQ(leftovers(out), QStringList());
        EXPECT_EQ(leftovers(out + "/tree/sub"), QStringList());
    }
}

TEST_F(ShellOps, FailedCopyKeepsTheSourceAndLeavesNoHalfFile)
{
    // Root reads and writes regardless of file rights, so the two failures made with chmod would
    // not happen.
    const bool root = ::geteuid() == 0;
    enum Failure { Unreadable, UnreadableByRights, FullDisk, ReadOnlyFolder, FolderUnderAFile };
    struct Case
    {
        const char *Name;
        Failure Kind;
        ZShellError Expected;
    };
    const Case cases[] = {
        {"UnreadableSource", Unreadable, ZShellError::Read},
        {"UnreadableByRights", UnreadableByRights, ZShellError::Read},
        {"FullTarget", FullDisk, ZShellError::Write},
        {"ReadOnlyTargetFolder", ReadOnlyFolder, ZShellError::Write},
        {"TargetFolderUnderAFile", FolderUnderAFile, ZShellError::CreateFolder},
    };
    // 256 KiB against a limit of 64 KiB: the copy fails after part of the file is written, which
    // is when a half file could stay behind.
    const QByteArray content = Pattern(256 * 1024, 's');
    for (const Case &c : cases) {
        for (const bool move : {false, true}) {
            SCOPED_TRACE(std::string(c.Name) + (move ? " move" : " copy"));
            if (root && (c.Kind == UnreadableByRights || c.Kind == ReadOnlyFolder)) {
                std::cout << "[  NOTE    ] " << c.Name << ": root ignores file rights, left out\n";
                continue;
            }
            const QString base = path(QString::fromLatin1(c.Name) + (move ? "-move" : "-copy"));
            const QString source = base + "/in/p.jpg";
            write(source, content);
            QDir().mkpath(base + "/out");
            QString target = base + "/out/p.jpg";
            ZShellFaults faults;
            // The move must take the copy road: a rename would not fail in these ways.
            faults.RenameAcrossDevices = move;
            ZShellOptions options;
            options.Faults = &faults;
            std::unique_ptr<FileSizeLimit> limit;
            switch (c.Kind) {
            // This failure is injected and so works for root too, unlike the next one, which takes
            // the rights away.
            case Unreadable: faults.UnreadableFile = source; break;
            case UnreadableByRights: ::chmod(QFile::encodeName(source).constData(), 0); break;
            case FullDisk: limit = std::make_unique<FileSizeLimit>(64 * 1024); break;
            case ReadOnlyFolder: ::chmod(QFile::encodeName(base + "/out").constData(), 0555); break;
            // A plain file takes the place of a parent folder, so "sub" can't be created below it.
            case FolderUnderAFile:
                write(base + "/out/file", "f");
                target = base + "/out/file/sub/p.jpg";
                break;
            }
            const ZShellResult result = move ? ShellMove({source}, target, options) : ShellCopy({source}, target, options);
            // The limit holds for the whole process, including test output sent to a file, so it
            // ends as soon as the operation returns. The rights come back next, because read()
            // would give its marker for a source with mode 0.
            limit.reset();
            ::chmod(QFile::encodeName(source).constData(), 0644);
            ::chmod(QFile::encodeName(base + "/out").constData(), 0755);

            EXPECT_EQ(result.Error, c.Expected);
            EXPECT_FALSE(result.Path.isEmpty());
            EXPECT_EQ(read(source), content) << "the source is kept whole";
            EXPECT_FALSE(exists(target));
            EXPECT_EQ(leftovers(base + "/out"), QStringList());
        }
    }
}

// The small file fits under the limit and the big one, 512 KiB against 64 KiB, does not. Whichever
// is copied first, the move fails as a whole and the source tree has to stay complete.
TEST_F(ShellOps, FailedFolderMoveAcrossDevicesTakesBackItsCopies)
{
    write(path("in/tree/a.jpg"), "small");
    write(path("in/tree/b/big.jpg"), Pattern(512 * 1024, 'b'));
    write(path("out/keep.jpg"), "keep");
    ZShellFaults faults;
    faults.RenameAcrossDevices = true;
    ZShellOptions options;
    options.Faults = &faults;
    ZShellResult result;
    {
        // The inner block ends the limit before the checks run.
        FileSizeLimit limit(64 * 1024);
        result = ShellMove({path("in/tree")}, path("out"), options);
    }
    EXPECT_EQ(result.Error, ZShellError::Write);
    EXPECT_EQ(read(path("in/tree/a.jpg")), "small");
    EXPECT_EQ(read(path("in/tree/b/big.jpg")), Pattern(512 * 1024, 'b'));
    EXPECT_FALSE(exists(path("out/tree"))) << "the half copied folder is taken back";
    // Taking back the copies must stop at what this move created; files already in the target
    // folder stay.
    EXPECT_EQ(read(path("out/keep.jpg")), "keep");
}

// Opening a pipe for reading blocks until someone writes to it, so the type has to be found out
// before the open. A mistake here shows as a test that hangs, not one that fails.
TEST_F(ShellOps, PipesAreRefusedWithoutHanging)
{
    write(path("tree/a.jpg"), "a");
    ASSERT_EQ(::mkfifo(QFile::encodeName(path("tree/pipe")).constData(), 0600), 0);
    ZShellResult result = ShellCopy({path("tree/pipe")}, path("out/pipe"));
    EXPECT_EQ(result.Error, ZShellError::NotSupported);

    ZShellFaults faults;
    // A plain rename would carry the pipe along without opening it; the injected failure forces
    // the tree through the copy.
    faults.RenameAcrossDevices = true;
    ZShellOptions options;
    options.Faults = &faults;
    result = ShellMove({path("tree")}, path("out/tree"), options);
    EXPECT_EQ(result.Error, ZShellError::NotSupported);
    EXPECT_EQ(read(path("tree/a.jpg")), "a");
    EXPECT_FALSE(exists(path("out/tree")));
}

// A rename takes the target as the exact new name and has no question to ask, so an existing entry
// is an error.
TEST_F(ShellOps, RenameNeverReplaces)
{
    write(path("a.jpg"), "a");
    write(path("b.jpg"), "b");
    QDir().mkpath(path("folder"));
    struct Case
    {
        const char *Name;
        QString Target;
        ZShellError Expected;
    };
    const Case cases[] = {
        {"ExistingFile", path("b.jpg"), ZShellError::TargetExists},
        // Not "into the folder", as a move would read it.
        {"ExistingFolder", path("folder"), ZShellError::TargetExists},
        {"MissingFolder", path("nowhere/a.jpg"), ZShellError::NotFound},
        {"NoName", QString(), ZShellError::BadArgument},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(ShellRename(path("a.jpg"), c.Target).Error, c.Expected);
        EXPECT_EQ(read(path("a.jpg")), "a");
        EXPECT_EQ(read(path("b.jpg")), "b");
        EXPECT_FALSE(exists(path("folder/a.jpg")));
    }

    // Renaming a file to its own name succeeds and changes nothing, while a copy or move onto
    // itself reports SameFile.
    ASSERT_TRUE(ShellRename(path("a.jpg"), path("a.jpg")).Ok());
    EXPECT_EQ(read(path("a.jpg")), "a");
    ASSERT_TRUE(ShellRename(path("a.jpg"), path("c (Rotated).jpg")).Ok());
    EXPECT_EQ(read(path("c (Rotated).jpg")), "a");
    EXPECT_FALSE(exists(path("a.jpg")));
    // Here the trailing separator does not mean "into": the folder itself becomes "renamed".
    ASSERT_TRUE(ShellRename(path("folder"), path("renamed/")).Ok());
    EXPECT_TRUE(QFileInfo(path("renamed")).isDir());

    ZShellFaults faults;
    // Even when the plain rename is refused as crossing devices, the file has to arrive under its
    // new name and leave the old one.
    faults.RenameAcrossDevices = true;
    ZShellOptions options;
    options.Faults = &faults;
    ASSERT_TRUE(ShellRename(path("b.jpg"), path("renamed/b2.jpg"), options).Ok());
    EXPECT_EQ(read(path("renamed/b2.jpg")), "b");
    EXPECT_FALSE(exists(path("b.jpg")));
}

TEST_F(ShellOps, TrashKeepsWhatItTakes)
{
    // The trash follows $XDG_DATA_HOME; $HOME on the same disk as the files keeps Qt from
    // choosing a trash folder at the top of another disk.
    ScopedEnv home("HOME", path("home"));
    // Both variables hold until the end of the test, so the later ShellTrash calls use the same
    // trash.
    ScopedEnv data("XDG_DATA_HOME", path("home/data"));
    QDir().mkpath(path("home/data"));
    write(path("pics/p.jpg"), "p");
    write(path("pics/film/q.jpg"), "q");

    // The trailing separator on the folder must not empty its name; it has to arrive in the trash
    // as "film".
    const ZShellResult result = ShellTrash({path("pics/p.jpg"), path("pics/film/")});
    ASSERT_TRUE(result.Ok()) << int(result.Error) << " " << result.Path.toStdString();
    EXPECT_FALSE(exists(path("pics/p.jpg")));
    EXPECT_FALSE(exists(path("pics/film")));
    EXPECT_EQ(read(path("home/data/Trash/files/p.jpg")), "p");
    EXPECT_EQ(read(path("home/data/Trash/files/film/q.jpg")), "q");
    EXPECT_TRUE(exists(path("home/data/Trash/info/p.jpg.trashinfo")));

    // A missing one is found out before anything moves.
    write(path("pics/r.jpg"), "r");
    // The existing file stands first in the list, so its staying in place shows that the whole
    // list was checked beforehand.
    const ZShellResult missing = ShellTrash({path("pics/r.jpg"), path("pics/gone.jpg")});
    EXPECT_EQ(missing.Error, ZShellError::NotFound);
    EXPECT_EQ(missing.Path, path("pics/gone.jpg"));
    EXPECT_EQ(read(path("pics/r.jpg")), "r");
    EXPECT_EQ(ShellTrash({}).Error, ZShellError::BadArgument);
}

TEST_F(ShellOps, PatternsMatchTheLastSegmentOnly)
{
    // Each file holds its own name. The set mixes upper case, a leading dot, brackets and a name
    // without a dot, one for each rule below.
    for (const char *name : {"a.jpg", "B.JPG", "ab.jpeg", "noext", ".hidden.jpg", "[x].jpg", "x.jpg"})
        write(path(QStringLiteral("f/") + QString::fromLatin1(name)), name);
    // Read as a wildcard, "st*r" would also take in the folder stXr and so return out.jpg.
    write(path("st*r/in.jpg"), "in");
    write(path("stXr/out.jpg"), "out");
    const QString f = path("f/");
    struct Case
    {
        const char *Name;
        QString Pattern;
        QStringList Expected;
    };
    // Lists are compared in order, so the result has to be sorted by character code: "." before
    // "B", "B" before "[", "[" before "a". "*.*" also takes noext, which has no dot, and "?.jpg"
    // leaves out [x].jpg because three characters stand before its dot.
    const Case cases[] = {
        {"StarDotExtIgnoresCase", f + "*.jpg", {f + ".hidden.jpg", f + "B.JPG", f + "[x].jpg", f + "a.jpg", f + "x.jpg"}},
        {"QuestionMarkIsOneCharacter", f + "?.jpg", {f + "B.JPG", f + "a.jpg", f + "x.jpg"}},
        {"BracketsAreLiteral", f + "[x].*", {f + "[x].jpg"}},
        {"StarDotStarIsEverything", f + "*.*", {f + ".hidden.jpg", f + "B.JPG", f + "[x].jpg", f + "a.jpg", f + "ab.jpeg", f + "noext", f + "x.jpg"}},
        {"NoWildcardNamesOneEntry", f + "noext", {f + "noext"}},
        {"NoWildcardMissing", f + "gone", {}},
        {"NothingMatches", f + "*.tif", {}},
        {"FolderPartIsLiteral", path("st*r/*.jpg"), {path("st*r/in.jpg")}},
        {"MissingFolder", path("none/*"), {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(ShellMatchPattern(c.Pattern), c.Expected);
    }
}

} // namespace
