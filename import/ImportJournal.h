#pragma once
// The file journal of an import pass on disk. A pass writes what it is about to do to files
// (each copy before it is begun, each source that goes after the commit) into a journal of its
// own, locked while its process lives. When the process dies before the pass was finished or
// undone, the next run finds the journal unlocked and completes it against the catalogue: the
// files of pictures whose rows were committed are finished (moved sources and sources of stored
// copies removed), the copies of pictures that never committed are removed again.
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class ZImportJournalFile
{
public:
    // catalogue: what names the open catalogue (its file or connection file). A journal that
    // cannot be written leaves the pass without one: Ok() is false and every entry is dropped.
    explicit ZImportJournalFile(const QString &catalogue);
    ~ZImportJournalFile();
    ZImportJournalFile(const ZImportJournalFile &) = delete;
    ZImportJournalFile &operator=(const ZImportJournalFile &) = delete;

    bool Ok() const { return FHandle >= 0; }
    // Before the copy of source to target (through the temporary name) begins; picture: the key
    // of the picture row the copy belongs to.
    void Copy(const QString &picture, const QString &source, const QString &target, const QString &temporary, bool move);
    // A source that goes once the picture's stored copy is on disk.
    void StoredCopy(const QString &picture, const QString &source, const QString &copy);
    // The pass was finished or undone: the journal goes.
    void Remove();

private:
    void Write(const QByteArray &line);

    QString FPath;
    int FHandle = -1;
};

// A source whose import is complete goes to the trash, or is deleted where there is none.
void RemoveImportedSource(const QString &file);

// The folder of the journals; empty when the user has no data folder.
QString ImportJournalFolder();

// Completes the journals of the catalogue whose process is gone; committed tells whether the
// picture row of a key is in the catalogue. Returns the sources that were removed.
QStringList RecoverImportJournals(const QString &catalogue, const std::function<bool(const QString &picture)> &committed);
