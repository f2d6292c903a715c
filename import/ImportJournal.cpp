/*
 * Records the file copies of an import pass so that a later call can finish or undo what an ended
 * process left behind. A pass appends one JSON array per line to a journal of its own, holds a
 * lock on it, and removes it when done. RecoverImportJournals takes the catalogue's journals that
 * nobody has locked and asks the caller whether each picture was committed. For a committed
 * picture it completes the move by removing the source; otherwise it deletes the leftover copy. A
 * copy must be recorded before it begins, or recovery cannot know of it.
 */
#include "ImportJournal.h"

#include "Tools.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <atomic>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#include <zlib.h>

namespace {

// The journals of one catalogue share the start of their names.
QString CatalogueStem(const QString &catalogue)
{
    const QString named = QFileInfo(catalogue).absoluteFilePath();
    // The absolute path is hashed, so the same catalogue must be reached by the same path for its
    // journals to be found again.
    return QString::fromLatin1(QCryptographicHash::hash(named.toUtf8(), QCryptographicHash::Sha1).toHex().left(16));
}

// Reads in pieces of 1 MiB, so large files need little memory and the cast to uInt always fits.
// The size is the number of bytes really read.
bool Crc32Of(const QString &path, uLong &crc, qint64 &size)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    crc = crc32(0, nullptr, 0);
    size = 0;
    QByteArray chunk(1 << 20, Qt::Uninitialized);
    for (;;) {
        const qint64 got = file.read(chunk.data(), chunk.size());
        if (got < 0)
            return false;
        if (got == 0)
            return true;
        crc = crc32(crc, reinterpret_cast<const Bytef *>(chunk.constData()), static_cast<uInt>(got));
        size += got;
    }
}

// Byte for byte the same file, as far as size and CRC-32 of the whole tell.
bool SameContent(const QString &a, const QString &b)
{
    uLong crcA = 0, crcB = 0;
    qint64 sizeA = 0, sizeB = 0;
    // The chain stops at the first difference, so files of unequal size are not read. A missing or
    // unreadable file gives false, and recovery then deletes neither source nor target on this
    // ground.
    return QFileInfo(a).isFile() && QFileInfo(b).isFile() && QFileInfo(a).size() == QFileInfo(b).size()
           && Crc32Of(a, crcA, sizeA) && Crc32Of(b, crcB, sizeB) && sizeA == sizeB && crcA == crcB;
}

} // namespace

void RemoveImportedSource(const QString &file)
{
    // Where the trash does not take the file, it is deleted outright.
    if (!QFile::moveToTrash(file))
        QFile::remove(file);
}

QString ImportJournalFolder()
{
    const QString data = GetUserDataFolder();
    if (data.isEmpty())
        return QString();
    const QString folder = data + QStringLiteral("import-journal/");
    return QDir().mkpath(folder) ? folder : QString();
}

ZImportJournalFile::ZImportJournalFile(const QString &catalogue)
{
    const QString folder = ImportJournalFolder();
    if (folder.isEmpty() || catalogue.isEmpty())
        return;
    // Process id and pass number keep names apart: a process with id 4711 uses
    // stem-4711-1.journal, then stem-4711-2.journal.
    static std::atomic<int> passes{0};
    FPath = folder + QStringLiteral("%1-%2-%3.journal")
                         .arg(CatalogueStem(catalogue))
                         .arg(QCoreApplication::applicationPid())
                         .arg(++passes);
    // O_EXCL refuses an existing name, so a journal left by an earlier process with the same id is
    // not overwritten. O_CLOEXEC keeps started programs from inheriting the handle and with it the
    // lock.
    FHandle = ::open(QFile::encodeName(FPath).constData(), O_WRONLY | O_CREAT | O_EXCL | O_APPEND | O_CLOEXEC, 0600);
    if (FHandle < 0)
        return;
    // The lock ends with the process, however it ends: an unlocked journal is one to complete.
    if (::flock(FHandle, LOCK_EX | LOCK_NB) != 0) {
        ::close(FHandle);
        FHandle = -1;
        QFile::remove(FPath);
    }
}

ZImportJournalFile::~ZImportJournalFile()
{
    // Closing releases the lock but leaves the file, so a pass that ends without Remove is picked
    // up by recovery.
    if (FHandle >= 0)
        ::close(FHandle);
}

// Compact JSON escapes line breaks within names, so the newline added here safely separates
// entries. The data is synced to the disk before returning, so the record is there before the
// caller goes on. Without a handle nothing is written.
void ZImportJournalFile::Write(const QByteArray &line)
{
    if (FHandle < 0)
        return;
    const QByteArray text = line + '\n';
    qsizetype done = 0;
    while (done < text.size()) {
        const ssize_t wrote = ::write(FHandle, text.constData() + done, size_t(text.size() - done));
        if (wrote <= 0)
            return;
        done += wrote;
    }
    ::fdatasync(FHandle);
}

void ZImportJournalFile::Copy(const QString &picture, const QString &source, const QString &target,
                              const QString &temporary, bool move)
{
    // Recovery reads these fields by position and accepts exactly six for "copy" and four for
    // "stored"; both sides must change together.
    Write(QJsonDocument(QJsonArray{QStringLiteral("copy"), picture, source, target, temporary, move})
              .toJson(QJsonDocument::Compact));
}

void ZImportJournalFile::StoredCopy(const QString &picture, const QString &source, const QString &copy)
{
    Write(QJsonDocument(QJsonArray{QStringLiteral("stored"), picture, source, copy}).toJson(QJsonDocument::Compact));
}

void ZImportJournalFile::Remove()
{
    if (FHandle < 0)
        return;
    // Removed while still locked, so that no recovery can take the finished journal for an
    // abandoned one.
    QFile::remove(FPath);
    ::close(FHandle);
    FHandle = -1;
}

QStringList RecoverImportJournals(const QString &catalogue, const std::function<bool(const QString &picture)> &committed)
{
    QStringList removed;
    const QString folder = ImportJournalFolder();
    if (folder.isEmpty() || catalogue.isEmpty())
        return removed;
    const QStringList journals =
        QDir(folder).entryList({CatalogueStem(catalogue) + QStringLiteral("-*.journal")}, QDir::Files, QDir::Name);
    for (const QString &name : journals) {
        const QString path = folder + name;
        const int handle = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
        if (handle < 0)
            continue;
        // Locked: its pass is still under way in a process that lives.
        if (::flock(handle, LOCK_EX | LOCK_NB) != 0) {
            ::close(handle);
            continue;
        }
        QFile file;
        QByteArray text;
        // A QFile opened on a handle does not close it, so the lock holds until the close at the
        // end of the loop.
        if (file.open(handle, QIODevice::ReadOnly))
            text = file.readAll();
        file.close();
        QMap<QString, bool> rows;
        // Asks the caller once per picture and journal, however many lines name it.
        auto isCommitted = [&](const QString &picture) {
            auto at = rows.find(picture);
            if (at == rows.end())
                at = rows.insert(picture, committed(picture));
            return *at;
        };
        for (const QByteArray &line : text.split('\n')) {
            // A line cut by the end of the process was written before anything it names began.
            const QJsonArray entry = QJsonDocument::fromJson(line).array();
            const QString kind = entry.at(0).toString();
            const QString picture = entry.at(1).toString();
            const QString source = entry.at(2).toString();
            if (kind == QLatin1String("copy") && entry.size() == 6) {
                const QString target = entry.at(3).toString();
                const QString temporary = entry.at(4).toString();
                if (!temporary.isEmpty())
                    QFile::remove(temporary);
                if (isCommitted(picture)) {
                    // The source goes only if a move was asked for and the target still matches
                    // it.
                    if (entry.at(5).toBool() && QFileInfo::exists(source) && SameContent(source, target)) {
                        RemoveImportedSource(source);
                        removed.append(source);
                    }
                } else if (SameContent(source, target)) {
                    // A copy without its row; what is not the source's copy stays.
                    QFile::remove(target);
                }
            } else if (kind == QLatin1String("stored") && entry.size() == 4) {
                const QString copy = entry.at(3).toString();
                // Here the copy only has to exist and not be empty; it is not compared with the
                // source.
                if (isCommitted(picture) && QFileInfo::exists(source) && QFileInfo(copy).isFile()
                    && QFileInfo(copy).size() > 0) {
                    RemoveImportedSource(source);
                    removed.append(source);
                }
            }
        }
        // Goes last: if recovery is itself cut short, the journal is worked through again, and
        // files already removed fail the tests above.
        QFile::remove(path);
        ::close(handle);
    }
    return removed;
}
