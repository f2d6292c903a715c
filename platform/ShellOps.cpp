#include "ShellOps.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Pictures are read in pieces of this size; a copy of a large file never sits in memory whole.
constexpr ssize_t ChunkSize = 1024 * 1024;

QByteArray Native(const QString &path)
{
    return QFile::encodeName(path);
}

QString SystemReason(int error)
{
    // strerror follows the user's locale (QCoreApplication set it), so the reason is German
    // wherever the German messages are installed.
    return error ? QString::fromLocal8Bit(std::strerror(error)) : QString();
}

ZShellResult Fail(ZShellError error, const QString &path, int systemError = 0)
{
    return {error, path, SystemReason(systemError)};
}

// "a/" and "a" must be one name, or a folder given with a separator would go into itself.
QString CleanPath(const QString &path)
{
    return path.isEmpty() ? QString() : QDir::cleanPath(path);
}

QString Join(const QString &folder, const QString &name)
{
    return folder.endsWith(u'/') ? folder + name : folder + u'/' + name;
}

QString ParentOf(const QString &path)
{
    return QFileInfo(path).path();
}

// 0 or the system's error.
int LStat(const QString &path, struct stat &st)
{
    const QByteArray name = Native(path);
    return ::lstat(name.constData(), &st) == 0 ? 0 : errno;
}

int Stat(const QString &path, struct stat &st)
{
    const QByteArray name = Native(path);
    return ::stat(name.constData(), &st) == 0 ? 0 : errno;
}

bool Exists(const QString &path)
{
    struct stat st;
    return LStat(path, st) == 0;
}

bool IsFolder(const QString &path)
{
    struct stat st;
    return Stat(path, st) == 0 && S_ISDIR(st.st_mode);
}

// Both names lead to one file: the same path spelled twice, hard links, a link to the other.
// Replacing one by the other would destroy the only copy.
bool SameFile(const QString &a, const QString &b)
{
    struct stat sa, sb;
    return Stat(a, sa) == 0 && Stat(b, sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

// The canonical form of a path that need not exist yet: its parent's, followed by its name.
QString CanonicalOf(const QString &path)
{
    const QFileInfo info(path);
    if (info.exists())
        return info.canonicalFilePath();
    const QString parent = QFileInfo(info.path()).canonicalFilePath();
    return parent.isEmpty() ? info.absoluteFilePath() : Join(parent, info.fileName());
}

bool IsInside(const QString &path, const QString &folder)
{
    const QString inner = CanonicalOf(path);
    const QString outer = CanonicalOf(folder);
    return inner == outer || inner.startsWith(Join(outer, QString()));
}

int MakePath(const QString &folder)
{
    if (IsFolder(folder))
        return 0;
    const QString parent = ParentOf(folder);
    if (parent != folder) {
        if (const int error = MakePath(parent))
            return error;
    }
    const QByteArray name = Native(folder);
    if (::mkdir(name.constData(), 0777) == 0)
        return 0;
    const int error = errno;
    return error == EEXIST && IsFolder(folder) ? 0 : error;
}

// The names in a folder, sorted; false with the system's error when it cannot be read, so an
// unreadable folder is not taken for an empty one.
bool ListFolder(const QString &folder, QStringList &names, int &error)
{
    const QByteArray name = Native(folder);
    DIR *dir = ::opendir(name.constData());
    if (!dir) {
        error = errno;
        return false;
    }
    for (;;) {
        errno = 0;
        const dirent *entry = ::readdir(dir);
        if (!entry)
            break;
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
            names.append(QFile::decodeName(entry->d_name));
    }
    error = errno;
    ::closedir(dir);
    names.sort();
    return error == 0;
}

// A rename that never replaces: renameat2 where the file system knows RENAME_NOREPLACE, else a
// hard link (which fails on an existing name as well), else a check just before the rename.
int RenameNoReplace(const QByteArray &from, const QByteArray &to)
{
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
    if (::link(from.constData(), to.constData()) == 0) {
        ::unlink(from.constData());
        return 0;
    }
    if (errno == EEXIST || errno == EXDEV)
        return errno;
    struct stat st;
    if (::lstat(to.constData(), &st) == 0)
        return EEXIST;
    return ::rename(from.constData(), to.constData()) == 0 ? 0 : errno;
}

int RenameReplacing(const QByteArray &from, const QByteArray &to)
{
    return ::rename(from.constData(), to.constData()) == 0 ? 0 : errno;
}

int SyncFolder(const QString &folder)
{
    const QByteArray name = Native(folder);
    const int fd = ::open(name.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    const int error = ::fsync(fd) == 0 ? 0 : errno;
    ::close(fd);
    return error;
}

class ZFd
{
public:
    explicit ZFd(int fd) : FFd(fd) {}
    ~ZFd()
    {
        if (FFd >= 0)
            ::close(FFd);
    }
    ZFd(const ZFd &) = delete;
    ZFd &operator=(const ZFd &) = delete;

    bool valid() const { return FFd >= 0; }
    int get() const { return FFd; }
    // 0 or the error close reported (a network file system reports failed writes only here).
    int close()
    {
        const int fd = FFd;
        FFd = -1;
        return ::close(fd) == 0 ? 0 : errno;
    }

private:
    int FFd;
};

// A file under a temporary name: removed again unless it got its real name.
class ZTempName
{
public:
    explicit ZTempName(QByteArray path) : FPath(std::move(path)) {}
    ~ZTempName()
    {
        if (!FKept)
            ::unlink(FPath.constData());
    }
    ZTempName(const ZTempName &) = delete;
    ZTempName &operator=(const ZTempName &) = delete;

    void keep() { FKept = true; }

private:
    QByteArray FPath;
    bool FKept = false;
};

// Up to size bytes, fewer only at the end of the file; -1 with errno on an error.
ssize_t ReadFull(int fd, char *buffer, ssize_t size)
{
    ssize_t done = 0;
    while (done < size) {
        const ssize_t n = ::read(fd, buffer + done, static_cast<size_t>(size - done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return -1;
        }
        if (n == 0)
            break;
        done += n;
    }
    return done;
}

bool WriteFull(int fd, const char *data, ssize_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, static_cast<size_t>(size));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (n == 0) {
            errno = ENOSPC;
            return false;
        }
        data += n;
        size -= n;
    }
    return true;
}

// The copy must hold the source's bytes, all of them: a write that went short without an
// error, a source that changed while it was read or a file system that lost data end here,
// before the copy gets its name and long before a move removes the source.
ZShellResult VerifyCopy(int source, qint64 sourceSize, qint64 copied, const QByteArray &copyPath,
                        const QString &sourceName, const QString &targetName)
{
    struct stat now;
    if (copied != sourceSize || ::stat(copyPath.constData(), &now) != 0 || now.st_size != copied)
        return Fail(ZShellError::Verify, sourceName);
    ZFd copy(::open(copyPath.constData(), O_RDONLY | O_CLOEXEC));
    if (!copy.valid())
        return Fail(ZShellError::Read, targetName, errno);
    if (::lseek(source, 0, SEEK_SET) != 0)
        return Fail(ZShellError::Read, sourceName, errno);
    std::vector<char> original(ChunkSize);
    std::vector<char> written(ChunkSize);
    for (;;) {
        const ssize_t a = ReadFull(source, original.data(), ChunkSize);
        if (a < 0)
            return Fail(ZShellError::Read, sourceName, errno);
        const ssize_t b = ReadFull(copy.get(), written.data(), ChunkSize);
        if (b < 0)
            return Fail(ZShellError::Read, targetName, errno);
        if (a != b || std::memcmp(original.data(), written.data(), static_cast<size_t>(a)) != 0)
            return Fail(ZShellError::Verify, sourceName);
        if (a == 0)
            return {};
    }
}

int ReadLink(const QString &path, QByteArray &pointsTo)
{
    const QByteArray name = Native(path);
    for (qsizetype size = 256;; size *= 2) {
        pointsTo.resize(size);
        const ssize_t n = ::readlink(name.constData(), pointsTo.data(), static_cast<size_t>(size));
        if (n < 0)
            return errno;
        if (n < size) {
            pointsTo.resize(n);
            return 0;
        }
    }
}

// One copy or move call: the questions asked, and what it made, so that a failing source
// takes back what it had created.
class ZShellRun
{
public:
    explicit ZShellRun(const ZShellOptions &options) : FOptions(options) {}

    ZShellResult copyEntry(const QString &source, const QString &target, bool followLink, bool durable);
    ZShellResult moveEntry(const QString &source, const QString &target);
    // A move the file system cannot do by rename: copy, check, and only then remove the source.
    ZShellResult moveAcross(const QString &source, const struct stat &st, const QString &target, bool replace);

    qsizetype mark() const { return FCopied.size(); }
    void rollback(qsizetype first);
    bool renameAcrossDevices() const { return FOptions.Faults && FOptions.Faults->RenameAcrossDevices; }
    ZShellResult outcome() const
    {
        return FRefused.isEmpty() ? ZShellResult() : ZShellResult{ZShellError::Cancelled, FRefused, {}};
    }

private:
    struct Copied
    {
        QString Source;
        QString Target;
        bool New; // false: it replaced a file the user agreed to replace
    };

    bool mayReplace(const QString &target);
    ZShellResult put(const QString &source, const struct stat &st, const QString &target, bool replace, bool durable);
    ZShellResult copyFile(const QString &source, const QString &target, bool replace, bool durable);
    ZShellResult copyLink(const QString &source, const QString &target, bool replace);
    ZShellResult copyFolder(const QString &source, const struct stat &st, const QString &target, bool durable);
    ZShellResult mergeCopy(const QString &source, const QString &target, bool durable);
    ZShellResult mergeMove(const QString &source, const QString &target);
    ZShellResult removeSources(qsizetype first);

    const ZShellOptions &FOptions;
    // Copies this run made whose sources still exist: they may be removed on a failure without
    // losing anything, and their sources are what a move across devices removes at the end.
    QList<Copied> FCopied;
    QString FRefused; // the first target the user would not let be replaced
};

bool ZShellRun::mayReplace(const QString &target)
{
    if (FOptions.ConfirmOverwrite && FOptions.ConfirmOverwrite(target))
        return true;
    if (FRefused.isEmpty())
        FRefused = target;
    return false;
}

ZShellResult ZShellRun::copyEntry(const QString &source, const QString &target, bool followLink, bool durable)
{
    struct stat st;
    if (const int error = followLink ? Stat(source, st) : LStat(source, st))
        return Fail(ZShellError::NotFound, source, error);
    const bool sourceIsFolder = S_ISDIR(st.st_mode);
    if (Exists(target)) {
        if (SameFile(source, target))
            return Fail(ZShellError::SameFile, source);
        const bool targetIsFolder = IsFolder(target);
        if (sourceIsFolder && targetIsFolder) {
            if (IsInside(target, source))
                return Fail(ZShellError::TargetInsideSource, source);
            return mergeCopy(source, target, durable);
        }
        if (sourceIsFolder || targetIsFolder)
            return Fail(ZShellError::TargetExists, target);
        if (!mayReplace(target))
            return {};
        return put(source, st, target, true, durable);
    }
    if (sourceIsFolder && IsInside(target, source))
        return Fail(ZShellError::TargetInsideSource, source);
    return put(source, st, target, false, durable);
}

ZShellResult ZShellRun::put(const QString &source, const struct stat &st, const QString &target, bool replace,
                            bool durable)
{
    if (S_ISDIR(st.st_mode))
        return copyFolder(source, st, target, durable);
    ZShellResult result;
    if (S_ISREG(st.st_mode))
        result = copyFile(source, target, replace, durable);
    else if (S_ISLNK(st.st_mode))
        result = copyLink(source, target, replace);
    else
        return Fail(ZShellError::NotSupported, source);
    if (result.Ok())
        FCopied.append({source, target, !replace});
    return result;
}

ZShellResult ZShellRun::copyFile(const QString &source, const QString &target, bool replace, bool durable)
{
    if (FOptions.Faults && !FOptions.Faults->UnreadableFile.isEmpty()
        && CleanPath(FOptions.Faults->UnreadableFile) == source)
        return Fail(ZShellError::Read, source, EACCES);
    // O_NONBLOCK: a pipe put where the file was must not hang the program in open.
    const QByteArray sourceName = Native(source);
    ZFd in(::open(sourceName.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (!in.valid())
        return Fail(ZShellError::Read, source, errno);
    struct stat st;
    if (::fstat(in.get(), &st) != 0)
        return Fail(ZShellError::Read, source, errno);
    if (!S_ISREG(st.st_mode))
        return Fail(ZShellError::NotSupported, source);

    const QString folder = ParentOf(target);
    QByteArray tempPath = Native(Join(folder, QStringLiteral(".orvena-copy-XXXXXX")));
    ZFd out(::mkostemp(tempPath.data(), O_CLOEXEC));
    if (!out.valid())
        return Fail(ZShellError::Write, target, errno);
    ZTempName temp(tempPath);

    std::vector<char> buffer(ChunkSize);
    qint64 copied = 0;
    for (;;) {
        const ssize_t n = ReadFull(in.get(), buffer.data(), ChunkSize);
        if (n < 0)
            return Fail(ZShellError::Read, source, errno);
        if (n == 0)
            break;
        if (!WriteFull(out.get(), buffer.data(), n))
            return Fail(ZShellError::Write, target, errno);
        copied += n;
    }
    // The copy keeps the source's rights and modification time, as the shell's copy did; a
    // file system that cannot hold them (FAT) does not make the copy fail.
    ::fchmod(out.get(), st.st_mode & 07777);
    const struct timespec times[2] = {st.st_atim, st.st_mtim};
    ::futimens(out.get(), times);
    if (durable && ::fsync(out.get()) != 0)
        return Fail(ZShellError::Write, target, errno);
    if (const int error = out.close())
        return Fail(ZShellError::Write, target, error);

    const ZShellResult check = VerifyCopy(in.get(), st.st_size, copied, tempPath, source, target);
    if (!check.Ok())
        return check;

    const QByteArray targetName = Native(target);
    const int renamed = replace ? RenameReplacing(tempPath, targetName) : RenameNoReplace(tempPath, targetName);
    if (renamed == EEXIST)
        return Fail(ZShellError::TargetExists, target);
    if (renamed)
        return Fail(ZShellError::Rename, target, renamed);
    temp.keep();
    // A move removes the source next: the copy's name must be on the disk before that.
    if (durable) {
        if (const int error = SyncFolder(folder))
            return Fail(ZShellError::Write, target, error);
    }
    return {};
}

ZShellResult ZShellRun::copyLink(const QString &source, const QString &target, bool replace)
{
    QByteArray pointsTo;
    if (const int error = ReadLink(source, pointsTo))
        return Fail(ZShellError::Read, source, error);
    const QString folder = ParentOf(target);
    for (int attempt = 0;; ++attempt) {
        const QByteArray tempPath = Native(
            Join(folder, QStringLiteral(".orvena-link-%1").arg(QRandomGenerator::global()->generate(), 8, 16, QChar(u'0'))));
        if (::symlink(pointsTo.constData(), tempPath.constData()) != 0) {
            if (errno == EEXIST && attempt < 100)
                continue;
            return Fail(ZShellError::Write, target, errno);
        }
        ZTempName temp(tempPath);
        const QByteArray targetName = Native(target);
        const int renamed = replace ? RenameReplacing(tempPath, targetName) : RenameNoReplace(tempPath, targetName);
        if (renamed == EEXIST)
            return Fail(ZShellError::TargetExists, target);
        if (renamed)
            return Fail(ZShellError::Rename, target, renamed);
        temp.keep();
        return {};
    }
}

ZShellResult ZShellRun::copyFolder(const QString &source, const struct stat &st, const QString &target, bool durable)
{
    QStringList names;
    int error = 0;
    if (!ListFolder(source, names, error))
        return Fail(ZShellError::Read, source, error);
    // The owner may write until the folder is filled, so a read-only folder can be copied too;
    // it gets the source's rights at the end.
    const QByteArray targetName = Native(target);
    if (::mkdir(targetName.constData(), (st.st_mode & 07777) | S_IRWXU) != 0)
        return Fail(ZShellError::CreateFolder, target, errno);
    FCopied.append({source, target, true});
    if (durable) {
        if (const int syncError = SyncFolder(ParentOf(target)))
            return Fail(ZShellError::Write, target, syncError);
    }
    for (const QString &name : std::as_const(names)) {
        const ZShellResult result = copyEntry(Join(source, name), Join(target, name), false, durable);
        if (!result.Ok())
            return result;
    }
    ::chmod(targetName.constData(), st.st_mode & 07777);
    return {};
}

ZShellResult ZShellRun::mergeCopy(const QString &source, const QString &target, bool durable)
{
    QStringList names;
    int error = 0;
    if (!ListFolder(source, names, error))
        return Fail(ZShellError::Read, source, error);
    for (const QString &name : std::as_const(names)) {
        const ZShellResult result = copyEntry(Join(source, name), Join(target, name), false, durable);
        if (!result.Ok())
            return result;
    }
    return {};
}

ZShellResult ZShellRun::moveEntry(const QString &source, const QString &target)
{
    struct stat st;
    if (const int error = LStat(source, st))
        return Fail(ZShellError::NotFound, source, error);
    const bool sourceIsFolder = S_ISDIR(st.st_mode);
    bool replace = false;
    if (Exists(target)) {
        if (SameFile(source, target))
            return Fail(ZShellError::SameFile, source);
        const bool targetIsFolder = IsFolder(target);
        if (sourceIsFolder && targetIsFolder) {
            if (IsInside(target, source))
                return Fail(ZShellError::TargetInsideSource, source);
            return mergeMove(source, target);
        }
        if (sourceIsFolder || targetIsFolder)
            return Fail(ZShellError::TargetExists, target);
        if (!mayReplace(target))
            return {};
        replace = true;
    } else if (sourceIsFolder && IsInside(target, source)) {
        return Fail(ZShellError::TargetInsideSource, source);
    }
    const QByteArray from = Native(source);
    const QByteArray to = Native(target);
    const int renamed = renameAcrossDevices() ? EXDEV : replace ? RenameReplacing(from, to) : RenameNoReplace(from, to);
    if (renamed == 0)
        return {};
    if (renamed == EEXIST)
        return Fail(ZShellError::TargetExists, target);
    if (renamed != EXDEV)
        return Fail(ZShellError::Rename, source, renamed);
    return moveAcross(source, st, target, replace);
}

ZShellResult ZShellRun::moveAcross(const QString &source, const struct stat &st, const QString &target, bool replace)
{
    const qsizetype first = mark();
    const ZShellResult result = put(source, st, target, replace, true);
    if (!result.Ok()) {
        rollback(first);
        return result;
    }
    return removeSources(first);
}

ZShellResult ZShellRun::mergeMove(const QString &source, const QString &target)
{
    QStringList names;
    int error = 0;
    if (!ListFolder(source, names, error))
        return Fail(ZShellError::Read, source, error);
    for (const QString &name : std::as_const(names)) {
        const ZShellResult result = moveEntry(Join(source, name), Join(target, name));
        if (!result.Ok())
            return result;
    }
    // What the user kept back (or what came in meanwhile) stays in its folder.
    const QByteArray name = Native(source);
    if (::rmdir(name.constData()) != 0 && errno != ENOTEMPTY && errno != EEXIST)
        return Fail(ZShellError::RemoveSource, source, errno);
    return {};
}

ZShellResult ZShellRun::removeSources(qsizetype first)
{
    // From here on the copies may be the only ones: they leave the list that a failure
    // rolls back before the first source goes.
    const QList<Copied> done = FCopied.mid(first);
    FCopied.resize(first);
    for (auto it = done.crbegin(); it != done.crend(); ++it) {
        const QByteArray path = Native(it->Source);
        struct stat st;
        const bool folder = ::lstat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode);
        if ((folder ? ::rmdir(path.constData()) : ::unlink(path.constData())) != 0) {
            const int error = errno;
            return Fail(ZShellError::RemoveSource, it->Source, error);
        }
    }
    return {};
}

void ZShellRun::rollback(qsizetype first)
{
    // Only copies made in this run, of sources that still exist: removing them loses nothing.
    // Replaced files stay, they hold their complete new content.
    for (qsizetype i = first; i < FCopied.size(); ++i) {
        const Copied &copied = FCopied.at(i);
        struct stat st;
        const QByteArray path = Native(copied.Target);
        // A folder copied from a read-only one got its rights at the end: open it again.
        if (copied.New && ::lstat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode))
            ::chmod(path.constData(), 0700);
    }
    for (qsizetype i = FCopied.size() - 1; i >= first; --i) {
        const Copied &copied = FCopied.at(i);
        if (!copied.New)
            continue;
        const QByteArray path = Native(copied.Target);
        struct stat st;
        if (::lstat(path.constData(), &st) != 0)
            continue;
        if (S_ISDIR(st.st_mode))
            ::rmdir(path.constData());
        else
            ::unlink(path.constData());
    }
    FCopied.resize(first);
}

bool HasName(const QString &path)
{
    const QString name = QFileInfo(path).fileName();
    return !name.isEmpty() && name != u"." && name != u"..";
}

ZShellResult CopyOrMove(bool move, const QStringList &sources, const QString &target, const ZShellOptions &options)
{
    if (sources.isEmpty() || target.isEmpty())
        return Fail(ZShellError::BadArgument, target);
    QStringList cleanSources;
    for (const QString &given : sources) {
        const QString source = CleanPath(given);
        if (!HasName(source))
            return Fail(ZShellError::BadArgument, given);
        struct stat st;
        if (const int error = move ? LStat(source, st) : Stat(source, st))
            return Fail(ZShellError::NotFound, source, error);
        cleanSources.append(source);
    }
    const QString targetPath = CleanPath(target);
    const bool intoFolder = sources.size() > 1 || target.endsWith(u'/') || IsFolder(targetPath);
    if (!intoFolder && !HasName(targetPath))
        return Fail(ZShellError::BadArgument, target);
    const QString folder = intoFolder ? targetPath : ParentOf(targetPath);
    if (!IsFolder(folder)) {
        if (Exists(folder))
            return Fail(ZShellError::CreateFolder, folder, ENOTDIR);
        if (options.ConfirmCreateFolder && !options.ConfirmCreateFolder(folder))
            return {ZShellError::Cancelled, folder, {}};
        if (const int error = MakePath(folder))
            return Fail(ZShellError::CreateFolder, folder, error);
    }
    ZShellRun run(options);
    for (const QString &source : std::as_const(cleanSources)) {
        const QString to = intoFolder ? Join(folder, QFileInfo(source).fileName()) : targetPath;
        const qsizetype first = run.mark();
        const ZShellResult result = move ? run.moveEntry(source, to) : run.copyEntry(source, to, true, false);
        if (!result.Ok()) {
            run.rollback(first);
            return result;
        }
    }
    return run.outcome();
}

} // namespace

ZShellResult ShellCopy(const QStringList &sources, const QString &target, const ZShellOptions &options)
{
    return CopyOrMove(false, sources, target, options);
}

ZShellResult ShellMove(const QStringList &sources, const QString &target, const ZShellOptions &options)
{
    return CopyOrMove(true, sources, target, options);
}

ZShellResult ShellRename(const QString &source, const QString &target, const ZShellOptions &options)
{
    const QString from = CleanPath(source);
    const QString to = CleanPath(target);
    if (!HasName(from))
        return Fail(ZShellError::BadArgument, source);
    if (!HasName(to))
        return Fail(ZShellError::BadArgument, target);
    struct stat st;
    if (const int error = LStat(from, st))
        return Fail(ZShellError::NotFound, from, error);
    if (from == to)
        return {};
    if (Exists(to))
        return Fail(ZShellError::TargetExists, to);
    const QString folder = ParentOf(to);
    if (!IsFolder(folder))
        return Fail(ZShellError::NotFound, folder, ENOENT);
    if (S_ISDIR(st.st_mode) && IsInside(to, from))
        return Fail(ZShellError::TargetInsideSource, from);
    ZShellRun run(options);
    const int renamed = run.renameAcrossDevices() ? EXDEV : RenameNoReplace(Native(from), Native(to));
    if (renamed == 0)
        return {};
    if (renamed == EEXIST)
        return Fail(ZShellError::TargetExists, to);
    if (renamed != EXDEV)
        return Fail(ZShellError::Rename, from, renamed);
    return run.moveAcross(from, st, to, false);
}

ZShellResult ShellTrash(const QStringList &paths)
{
    if (paths.isEmpty())
        return Fail(ZShellError::BadArgument, QString());
    QStringList cleanPaths;
    for (const QString &given : paths) {
        const QString path = CleanPath(given);
        if (!HasName(path))
            return Fail(ZShellError::BadArgument, given);
        struct stat st;
        if (const int error = LStat(path, st))
            return Fail(ZShellError::NotFound, path, error);
        cleanPaths.append(QFileInfo(path).absoluteFilePath());
    }
    for (const QString &path : std::as_const(cleanPaths)) {
        // Qt's reason is English only; the message names the file and says what failed.
        if (!QFile::moveToTrash(path))
            return Fail(ZShellError::Trash, path);
    }
    return {};
}

QStringList ShellMatchPattern(const QString &pattern)
{
    const QString clean = CleanPath(pattern);
    if (clean.isEmpty())
        return {};
    const qsizetype slash = clean.lastIndexOf(u'/');
    const QString folder = slash < 0 ? QStringLiteral(".") : clean.left(slash == 0 ? 1 : slash);
    const QString name = clean.mid(slash + 1);
    if (!name.contains(u'*') && !name.contains(u'?'))
        return Exists(clean) ? QStringList{clean} : QStringList{};
    QString expression;
    if (name == u"*.*") {
        expression = QStringLiteral(".*");
    } else {
        for (const QChar c : name) {
            if (c == u'*')
                expression += QStringLiteral(".*");
            else if (c == u'?')
                expression += u'.';
            else
                expression += QRegularExpression::escape(QString(c));
        }
    }
    const QRegularExpression matcher(QRegularExpression::anchoredPattern(expression),
                                     QRegularExpression::CaseInsensitiveOption
                                         | QRegularExpression::DotMatchesEverythingOption);
    QStringList names;
    int error = 0;
    if (!ListFolder(folder, names, error))
        return {};
    QStringList found;
    for (const QString &entry : std::as_const(names)) {
        if (matcher.match(entry).hasMatch())
            found.append(slash < 0 ? entry : Join(folder, entry));
    }
    return found;
}
