#pragma once
// The import engine: source folders with their picture files become picture records on films.
// For every folder it finds the volumes that may hold it, the film that takes the pictures
// (preset, chosen, the first with room, or made), copies or moves the files into the film's
// volume folder when asked, and imports them one film pass per transaction.
//
// What a pass does to files follows the catalogue: copies land under a temporary name, are
// checked and renamed into place; a pass that rolls back removes the copies it made; sources
// go (a move, or the delete-after-import setting) only once the pass has committed and its
// store files are on disk. Nothing in a volume folder is ever overwritten.
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class ZDataBase;
class ZFilm;
class ZImportJournalFile;
class ZVolume;

// The transfer mode of a folder's files.
enum ZImportCopyMode : uint8_t {
    icmUndecided = 0,
    icmCancel = 1,
    icmCopy = 2,
    icmMove = 3,
    icmRelative = 4,
    icmInPlace = 5,
    icmStoredCopy = 6,
};

// The questions whose answers pick the film and the copy mode. The engine asks the target
// dialogs through the installed chooser; tests install their own.
class ZImportTargetChooser
{
public:
    virtual ~ZImportTargetChooser() = default;
    // A film key, empty when cancelled.
    virtual QString ChooseFilm(int minimumFree, const QStringList &volumeCandidates) = 0;
    virtual QString ChooseFilmOnVolume(int minimumFree, const QString &volumeKey) = 0;
    // One of icmCancel, icmCopy, icmMove, icmRelative.
    virtual int AskCopyOrMove(const QString &folder, const QString &volumePath) = 0;
};
// Not owned; nullptr restores the target dialogs.
void SetImportTargetChooser(ZImportTargetChooser *chooser);
ZImportTargetChooser &ImportTargetChooser();

// Told of each source file once it is imported, and again once a move took it away; the main
// window installs the browser's file page.
void SetImportedFileHandler(std::function<void(const QString &sourcePath)> handler);

// What one run did; the counts are files of the folders handed in.
struct ZImportResult
{
    int Imported = 0;
    int Unreadable = 0;      // skipped; named together in one box at the end of the run
    int TransferFailed = 0;  // a copy or move that failed; the file stayed where it was
    int Declined = 0;        // its name was taken in the volume folder and another name declined
    int RolledBack = 0;      // imported in a pass that an error rolled back
    int AlreadyCatalogued = 0; // a picture of the same name, size and checksum is in the catalogue
    bool Cancelled = false;  // the user ended the run
    QStringList FilledFilms; // keys, in the order of the passes
};

// The steps of one file, in order, then the pass's commit; a test's fault hook may raise at each.
enum class ZImportStep { Transferred, Loaded, Inserted, MetadataImported, Updated, FilmWritten, Committed };

// Raised by a test's fault hook to stop the run as the end of its process would: nothing is
// rolled back, undone or finished, so the pass's journal is left for the next run.
struct EImportStopped
{
};

class ZOrvenaImport
{
public:
    explicit ZOrvenaImport(ZDataBase &database);
    ~ZOrvenaImport();
    ZOrvenaImport(const ZOrvenaImport &) = delete;
    ZOrvenaImport &operator=(const ZOrvenaImport &) = delete;

    // files: plain names without folder, in import order. A folder already added (any letter
    // case) is added again as a folder of its own.
    void AddFolder(const QString &folder, const QStringList &files, uint8_t copyMode);

    QString FilmKey;   // preset film; wins over the volume
    QString VolumeKey; // preset volume
    std::function<void(const QString &sourcePath)> OnFileImported;
    // A file that could not be read as a picture and was left where it was.
    std::function<void(const QString &sourcePath)> OnFileRefused;
    // Called at each step of each file; raising there is an error of that step.
    std::function<void(ZImportStep step, const QString &file)> FaultHook;
    // The files after the current one that are read while it is imported: one for each CPU the
    // process may use beyond the first, and one on a single CPU, where the next decode fills
    // the waits for the disk.
    int FilesReadAhead = DefaultFilesReadAhead();
    static int DefaultFilesReadAhead();

    // Runs the import under the batch-progress window. An error that ends it (a database
    // error, a store file that cannot be made) rolls the current pass back, undoes its file
    // copies and is raised after it was shown; the passes before it stay.
    ZImportResult Execute();

    int FolderCount() const { return static_cast<int>(FFolders.size()); }
    int TotalFileCount() const;
    QString CurrentFolder() const;
    QString CurrentFile() const;
    // Up to count files after the current one, in their order.
    QStringList NextFiles(int count) const;
    const QStringList &VolumeCandidates() const { return FVolumeCandidates; }

private:
    struct ZFolder
    {
        QString Path; // with a trailing separator
        QStringList Files;
        uint8_t CopyMode = icmUndecided;
    };
    // What the pass did to files: undone on rollback, finished after the commit.
    struct ZPassJournal
    {
        QStringList Created;                                  // copies made in volume folders
        std::vector<std::pair<QString, QString>> RemoveAfter; // source, file that must exist first
        std::vector<std::pair<QString, QString>> StoredCopies; // source, stored copy that must exist
        std::unique_ptr<ZImportJournalFile> Disk;              // the same on disk, for a run after a crash
    };

    void DropCurrentFile();
    void DropCurrentFolder();
    void FindVolumeCandidates();
    std::unique_ptr<ZFilm> ChooseFilm();
    bool SettleCopyMode(const ZVolume &volume);
    std::unique_ptr<ZFilm> ImportStrategy();
    std::unique_ptr<ZFilm> AskForFilm();
    std::unique_ptr<ZFilm> FindFillableFilm();
    std::unique_ptr<ZFilm> NewFilmForImport();
    bool CheckVolumeCandidates();
    void CreateAutoVolume();
    std::unique_ptr<ZFilm> CreateAutoFilm();
    std::unique_ptr<ZFilm> LoadFilm(const QString &key);
    void FillFilm(ZFilm &film, ZPassJournal &journal);
    void LoadFilmPositions(const ZFilm &film, int64_t &total);
    int NextFreePosition();
    void ReleasePosition(int position);
    // The copy or move of one file (and its companion) into the film's volume folder, made on
    // a thread of its own while the picture is read from its source.
    class ZTransfer;
    // file: what to import, empty when the file is to be skipped. The transfer started for it,
    // none when the file stays where it is.
    std::unique_ptr<ZTransfer> StartTransfer(ZFilm &film, const QString &source, const QString &picture,
                                             ZPassJournal &journal, QString &file);
    // Waits for the transfer and notes what it made; false after it has said why it failed.
    // Once more it gives the same answer.
    bool FinishTransfer(ZTransfer &transfer, ZPassJournal &journal);
    enum class ZFileOutcome { Imported, Refused, TransferFailed };
    // Refused: the file was skipped (unreadable); TransferFailed: its transfer failed.
    ZFileOutcome ImportFile(ZFilm &film, const QString &file, const QString &source, const QString &key,
                            int position, int64_t &total, ZPassJournal &journal, ZTransfer *transfer);
    // True when a picture of the file's name, size and checksum is catalogued already.
    bool AlreadyCatalogued(const QString &file);
    void RecoverJournals();
    // True when the user confirmed the batch window's cancel.
    bool CancelConfirmed();
    void Step(ZImportStep step, const QString &file);
    void UndoPass(ZPassJournal &journal);
    void FinishPass(ZPassJournal &journal);
    void CloseFilmsForImport();
    void RunPasses();
    static void ShowUnreadableFiles(const QStringList &files);

    ZDataBase &FDatabase;
    std::vector<ZFolder> FFolders;
    uint8_t FCopyMode = icmUndecided;
    QStringList FVolumeCandidates;
    // Positions 1..999 of the film being filled that are taken, by position; below FFirstFree
    // none is free.
    std::vector<bool> FTakenPositions;
    int FFirstFree = 1;
    ZImportResult FResult;
};
