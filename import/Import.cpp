#include "Import.h"

#include "AskCopyOrMovePix.h"
#include "ExifImport.h"
#include "FilmAuswaehlen.h"
#include "ImportJournal.h"
#include "Fortschrittanzeige.h"
#include "ProgramEnd.h"
#include "GloVar.h"
#include "Language.h"
#include "MessageBoxes.h"
#include "ObjectTypes.h"
#include "OrvenaGraphics.h"
#include "Prompter.h"
#include "Tools.h"
#include "WorkerPriority.h"
#include "database/Customising.h"
#include "database/IndexStatistics.h"
#include "database/TracedBackend.h"
#include "database/CustomisingLoad.h"
#include "database/DataBase.h"
#include "entities/Bild.h"
#include "entities/Film.h"
#include "entities/Volume.h"
#include "records/RecordLock.h"
#include "records/TableRegistry.h"
#include "store/PictureStore.h"
#include "records/Tables.h"
#include "store/PictureStore.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QThread>
#include <QWidget>

#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <system_error>
#include <thread>

#include <fcntl.h>
#include <zlib.h>
#include <unistd.h>

namespace {

constexpr int kCancelQuestionText = 459;
constexpr int kBatchCaptionText = 621;
constexpr int kNoVolumeText = 622;
constexpr int kAutoFilmCaptionText = 623;
constexpr int kFilmClosedText = 625;
constexpr int kCopyCancelledText = 626;
constexpr int kNoFillableFilmText = 628;
constexpr int kImportFailedText = 9262;
constexpr int kNameTakenText = 9980;
constexpr int kUnreadablePictureText = 69;
constexpr int kUnreadableSummaryText = 8517;
constexpr int kUnreadableMoreText = 8518;
constexpr int kUnreadableListed = 25;
constexpr int kTransferFailedText = 9981;
constexpr int kSourceKeptText = 9982;
constexpr int kAlreadyCataloguedText = 8100;
constexpr int kNothingPlacedText = 8101;
constexpr int kOutsideVolumeText = 8105;

constexpr int kReferenceFlag = 2;
constexpr int kMakeDateFlag = 13;
constexpr int kCaptionFlag = 14;
constexpr int kDeleteSourceFlag = 10;
constexpr int kStoredCrcFlag = 17;
constexpr int kStoredCrcKibKey = 10012;
constexpr int kOneRunPerFilmFlag = 16;
constexpr int kFilmNeedsVolumeFlag = 25;
constexpr int kAutoVolumeFlag = 26;
constexpr int kAskForFilmFlag = 27;
constexpr int kFillFilmsFlag = 28;
constexpr int kAutoFilmFlag = 29;
constexpr int kNewFilmFlag = 30;
constexpr int kAutoVolumeSizeKey = 10017;
constexpr int kAutoVolumePrefixKey = 30002;
constexpr int kDefaultFilmGroupKey = 30003;
constexpr int kDefaultFilmTypeKey = 30004;
constexpr int kLastPosition = 999;

ZImportTargetChooser *InstalledChooser = nullptr;

std::function<void(const QString &)> &ImportedFileHandler()
{
    static std::function<void(const QString &)> handler;
    return handler;
}

void TellImported(const QString &source)
{
    if (ImportedFileHandler())
        ImportedFileHandler()(source);
}

ZTable &EngineTable(ZDataBase &database, const char *name)
{
    const ZTableDecl *decl = TableDeclByName(QString::fromLatin1(name));
    ZTable *table = decl ? database.GetTable(decl->index) : nullptr;
    if (!table)
        ShowInternalError("6B0E2F4A9C1D47E3B8A5F2C7D0E9B416");
    return *table;
}

template <class T> std::unique_ptr<T> Owned(std::unique_ptr<ZDataRecord> record)
{
    T *entity = dynamic_cast<T *>(record.get());
    if (entity)
        record.release();
    return std::unique_ptr<T>(entity);
}

const ZCustomising &Settings()
{
    if (!Customising)
        ShowInternalError("1F7A3C9E5B2D4068A4E1C7B3D9F0A285");
    return *Customising;
}

QString WithSeparator(const QString &path)
{
    QString folder = path.trimmed();
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

// The folder as the file system names it (links and ".." resolved) when it exists, else only
// cleaned; with a trailing separator. Letter case counts, as it does on this platform.
QString CanonicalFolder(const QString &path)
{
    const QString trimmed = path.trimmed();
    const QString canonical = QFileInfo(trimmed).canonicalFilePath();
    return WithSeparator(canonical.isEmpty() ? QDir::cleanPath(QFileInfo(trimmed).absoluteFilePath()) : canonical);
}

bool SameFolder(const QString &a, const QString &b)
{
    std::error_code error;
    const bool same = std::filesystem::equivalent(std::filesystem::path(QFile::encodeName(a.trimmed()).toStdString()),
                                                  std::filesystem::path(QFile::encodeName(b.trimmed()).toStdString()), error);
    if (!error)
        return same;
    return CanonicalFolder(a) == CanonicalFolder(b);
}

bool FolderInside(const QString &folder, const QString &base)
{
    return CanonicalFolder(folder).startsWith(CanonicalFolder(base));
}

// A file of the volume's own folder reached by another spelling (a link, "..") is named as
// the volume names it, so the picture keeps its name relative to the volume.
QString VolumeSpelling(const ZFilm &film, const QString &file)
{
    const std::unique_ptr<ZVolume> volume = film.GetVolume();
    if (!volume)
        return file;
    const QString folder = WithSeparator(volume->ResolveVolumePath());
    return SameFolder(folder, QFileInfo(file).absolutePath()) ? folder + QFileInfo(file).fileName() : file;
}

void BringAppToFront()
{
    if (QWidget *window = QApplication::activeWindow() ? QApplication::activeWindow() : nullptr) {
        window->showNormal();
        window->raise();
        window->activateWindow();
    }
}

// A name in the folder that no file has yet: "name_1.ext", "name_2.ext", ...
QString UniqueName(const QString &folder, const QString &name)
{
    const QFileInfo info(name);
    const QString stem = info.completeBaseName();
    const QString suffix = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    for (int i = 1;; ++i) {
        const QString candidate = QStringLiteral("%1_%2%3").arg(stem).arg(i).arg(suffix);
        if (!QFileInfo::exists(folder + candidate) && !QFileInfo(folder + candidate).isSymLink())
            return candidate;
    }
}

bool Taken(const QString &path)
{
    return QFileInfo::exists(path) || QFileInfo(path).isSymLink();
}

// A free temporary name in the folder of the target. Short, so that a target whose name takes
// what the file system allows still has one.
QString TemporaryName(const QString &target)
{
    static int serial = 0;
    const QString folder = QFileInfo(target).absolutePath() + QLatin1Char('/');
    for (;;) {
        const QString name = folder + QStringLiteral(".%1-%2.part").arg(QCoreApplication::applicationPid()).arg(++serial);
        if (!Taken(name))
            return name;
    }
}

// Copies under the temporary name in the target's folder, flushes it to disk, compares size and
// CRC with the source and renames it to the target, which must not exist: a copy cut short or
// damaged never carries the target's name, and no file of that name is replaced.
bool CopyChecked(const QString &source, const QString &target, const QString &temporary, QString &error)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) {
        error = in.errorString();
        return false;
    }
    QFile out(temporary);
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        error = out.errorString();
        return false;
    }
    auto fail = [&](const QString &reason) {
        error = reason;
        out.close();
        QFile::remove(temporary);
        return false;
    };
    // The CRC of what is written is taken on the way out and the read-back is checked piece by
    // piece, so neither side holds the whole file; zlib's CRC-32 takes the pieces as they come.
    constexpr qint64 kChunk = qint64(1) << 20;
    QByteArray chunk(kChunk, Qt::Uninitialized);
    // Reads the file to its end, writing each piece to copy when given; false with the reason
    // of the file that failed.
    auto readThrough = [&](QFile &from, QFile *copy, uLong &crc, int64_t &bytes) {
        crc = 0;
        bytes = 0;
        for (;;) {
            const qint64 got = from.read(chunk.data(), kChunk);
            if (got < 0)
                return fail(from.errorString());
            if (got == 0)
                return true;
            if (copy && copy->write(chunk.constData(), got) != got)
                return fail(copy->errorString());
            crc = crc32(crc, reinterpret_cast<const Bytef *>(chunk.constData()), static_cast<uInt>(got));
            bytes += got;
        }
    };
    uLong crc = 0;
    int64_t copied = 0;
    if (!readThrough(in, &out, crc, copied))
        return false;
    if (!out.flush() || ::fsync(out.handle()) != 0)
        return fail(out.errorString());
    out.close();
    QFile check(temporary);
    if (!check.open(QIODevice::ReadOnly))
        return fail(check.errorString());
    uLong writtenCrc = 0;
    int64_t written = 0;
    const bool readBack = readThrough(check, nullptr, writtenCrc, written);
    check.close();
    if (!readBack)
        return false;
    if (copied != in.size() || written != copied || writtenCrc != crc)
        return fail(QStringLiteral("CRC"));
    // Qt renames without replacing: a file that appeared under the name meanwhile stays.
    if (!QFile::rename(temporary, target))
        return fail(QFile(temporary).errorString());
    return true;
}

class ZDialogTargetChooser : public ZImportTargetChooser
{
public:
    QString ChooseFilm(int minimumFree, const QStringList &volumeCandidates) override;
    QString ChooseFilmOnVolume(int minimumFree, const QString &volumeKey) override;
    int AskCopyOrMove(const QString &folder, const QString &volumePath) override;
};

} // namespace

void SetImportedFileHandler(std::function<void(const QString &sourcePath)> handler)
{
    ImportedFileHandler() = std::move(handler);
}

void SetImportTargetChooser(ZImportTargetChooser *chooser)
{
    InstalledChooser = chooser;
}

ZImportTargetChooser &ImportTargetChooser()
{
    static ZDialogTargetChooser dialogs;
    return InstalledChooser ? *InstalledChooser : dialogs;
}

// ---- folders ----

ZOrvenaImport::ZOrvenaImport(ZDataBase &database) : FDatabase(database) {}

ZOrvenaImport::~ZOrvenaImport() = default;

void ZOrvenaImport::AddFolder(const QString &folder, const QStringList &files, uint8_t copyMode)
{
    FFolders.push_back({WithSeparator(folder), files, copyMode});
}

int ZOrvenaImport::TotalFileCount() const
{
    int total = 0;
    for (const ZFolder &folder : FFolders)
        total += static_cast<int>(folder.Files.size());
    return total;
}

QString ZOrvenaImport::CurrentFolder() const
{
    return FFolders.empty() ? QString() : FFolders.front().Path;
}

QString ZOrvenaImport::CurrentFile() const
{
    if (FFolders.empty() || FFolders.front().Files.isEmpty())
        return QString();
    return FFolders.front().Path + FFolders.front().Files.front();
}

int ZOrvenaImport::DefaultFilesReadAhead()
{
    // Qt counts the CPUs of the process's affinity mask, not the machine's.
    return std::max(1, UsableCpuCount() - 1);
}

QStringList ZOrvenaImport::NextFiles(int count) const
{
    QStringList files;
    for (auto folder = FFolders.begin(); folder != FFolders.end() && files.size() < count; ++folder)
        for (qsizetype index = folder == FFolders.begin() ? 1 : 0; index < folder->Files.size() && files.size() < count;
             ++index)
            files.append(folder->Path + folder->Files[index]);
    return files;
}

void ZOrvenaImport::DropCurrentFile()
{
    if (!FFolders.empty() && !FFolders.front().Files.isEmpty())
        FFolders.front().Files.removeFirst();
}

void ZOrvenaImport::DropCurrentFolder()
{
    if (!FFolders.empty())
        FFolders.erase(FFolders.begin());
}

// ---- the run ----

ZImportResult ZOrvenaImport::Execute()
{
    FResult = {};
    if (FFolders.empty())
        return FResult;
    LoadCustomising();
    RecoverJournals();
    FCopyMode = icmUndecided;
    ShowBatchProgress(GetLangText(kBatchCaptionText), TotalFileCount());
    StartBatchEstimate();
    struct ZCloser
    {
        ~ZCloser() { CloseBatchProgress(); }
    } closer;
    // Store files of a commit are written while the next picture is read.
    ZStoreWriteBehind writeBehind(FDatabase);
    // The next files are decoded while this one's row and metadata are written.
    const ZPictureReadAhead readAhead(FDatabase);
    // A folder of damaged files gives one box at the end, not one per file.
    ZUnreadablePictures unreadable;
    try {
        RunPasses();
    } catch (...) {
        ShowUnreadableFiles(unreadable.Files());
        throw;
    }
    ShowUnreadableFiles(unreadable.Files());
    if (FDatabase.Backend())
        RefreshIndexStatisticsAfterAdding(*TraceStatementsOn(*FDatabase.Backend(), QStringLiteral("IndexStatistics")),
                                          FResult.Imported);
    if (Settings().GetBool1Flag(kOneRunPerFilmFlag))
        CloseFilmsForImport();
    if (FResult.AlreadyCatalogued > 0)
        ShowLangInfoFmt(kAlreadyCataloguedText, {FResult.AlreadyCatalogued});
    return FResult;
}

void ZOrvenaImport::RunPasses()
{
    bool firstPass = true;
    while (!FFolders.empty()) {
        if (FFolders.front().Files.isEmpty()) {
            DropCurrentFolder();
            continue;
        }
        // A pass that ends with a full film reads no cancel after its last file.
        if (!firstPass && CancelConfirmed())
            break;
        firstPass = false;
        FindVolumeCandidates();
        std::unique_ptr<ZFilm> film = ChooseFilm();
        if (!film)
            break;
        const int filesBefore = TotalFileCount();
        ZPassJournal journal;
        journal.Disk = std::make_unique<ZImportJournalFile>(FDatabase.DatabaseFileName());
        FDatabase.BeginTransaction();
        try {
            if (!TryLockForEdit(*film)) {
                FDatabase.RollbackTransaction();
                journal.Disk->Remove();
                break;
            }
            FillFilm(*film, journal);
            FResult.FilledFilms.append(film->Ukey());
            FDatabase.CommitTransaction();
        } catch (const EImportStopped &) {
            throw;
        } catch (...) {
            FDatabase.RollbackTransaction();
            UndoPass(journal);
            throw;
        }
        Step(ZImportStep::Committed, QString());
        FinishPass(journal);
        if (FResult.Cancelled)
            break;
        // The next pass would choose the same film or make another one like it (a full volume
        // takes none): the run would go on for ever.
        if (TotalFileCount() == filesBefore) {
            BringAppToFront();
            ShowWarningMessage(FormatLangText(kNothingPlacedText, {film->GetDisplayText()}));
            break;
        }
    }
}

void ZOrvenaImport::ShowUnreadableFiles(const QStringList &files)
{
    if (files.isEmpty())
        return;
    if (files.size() == 1) {
        ShowErrorMessage(FormatLangText(kUnreadablePictureText, {files.first()}));
        return;
    }
    QStringList lines = files.mid(0, kUnreadableListed);
    if (files.size() > kUnreadableListed)
        lines.append(FormatLangText(kUnreadableMoreText, {files.size() - kUnreadableListed}));
    ShowErrorMessage(FormatLangText(kUnreadableSummaryText, {files.size(), lines.join(QLatin1Char('\n'))}));
}

// What a pass of an earlier run left unfinished when its process ended is completed first, so
// that its files are neither imported again nor left behind; the sources it removed are no
// longer to be imported.
void ZOrvenaImport::RecoverJournals()
{
    ZTable &pictures = EngineTable(FDatabase, "bilder");
    const QStringList removed = RecoverImportJournals(FDatabase.DatabaseFileName(), [&](const QString &key) {
        return pictures.CountWhere(QStringLiteral("ukey = ?"), {key}) > 0;
    });
    if (removed.isEmpty())
        return;
    for (const QString &file : removed)
        TellImported(file);
    QSet<QString> gone;
    for (const QString &file : removed)
        gone.insert(QFileInfo(file).absoluteFilePath());
    for (ZFolder &folder : FFolders)
        folder.Files.erase(std::remove_if(folder.Files.begin(), folder.Files.end(),
                                          [&](const QString &name) {
                                              return gone.contains(QFileInfo(folder.Path + name).absoluteFilePath());
                                          }),
                           folder.Files.end());
}

// The batch window's cancel, confirmed with question 459; a No clears it.
bool ZOrvenaImport::CancelConfirmed()
{
    if (!BatchCancelled())
        return false;
    // The program is ending: nobody is there to answer.
    if (ProgramEndRequested() || AskYesNoLang(kCancelQuestionText) == mrYes) {
        FResult.Cancelled = true;
        return true;
    }
    ResetBatchCancel();
    return false;
}

bool ZOrvenaImport::AlreadyCatalogued(const QString &file)
{
    const ZCustomising &settings = Settings();
    // Without stored checksums no row can match.
    if (!settings.GetBool1Flag(kStoredCrcFlag))
        return false;
    QString crc, error;
    if (!GetFileCrc32(settings.GetInteger(kStoredCrcKibKey), file, crc, error))
        return false;
    const QFileInfo info(file);
    // The name as its column keeps it.
    const auto *column = dynamic_cast<const ZStringField *>(ZBild(&FDatabase).FieldByID(ZBild::FieldOrgNam));
    const QString name = column && column->MaxLength() > 0 ? info.fileName().left(column->MaxLength()) : info.fileName();
    return EngineTable(FDatabase, "bilder")
               .CountWhere(QStringLiteral("crc32 = ? and %1 = ? and orgnam = ?").arg(FDatabase.SpezialFields().SizeColumnName()),
                           {crc, info.size(), name})
           > 0;
}

void ZOrvenaImport::CloseFilmsForImport()
{
    FDatabase.ClearFilmCache();
    FDatabase.BeginTransaction();
    try {
        for (const QString &key : FResult.FilledFilms) {
            std::unique_ptr<ZFilm> film = LoadFilm(key);
            if (film && TryLockForEdit(*film)) {
                film->FieldByID(ZFilm::FieldNoImport)->SetAsBoolean(true);
                film->UpdateRecord();
            }
        }
        FDatabase.CommitTransaction();
    } catch (...) {
        FDatabase.RollbackTransaction();
        throw;
    }
}

// The pass rolled back: its copies go, the sources were never touched.
void ZOrvenaImport::UndoPass(ZPassJournal &journal)
{
    for (const QString &file : journal.Created)
        QFile::remove(file);
    if (journal.Disk)
        journal.Disk->Remove();
    journal = {};
}

// After the commit: once the store files are on disk, the sources of moves and of pictures
// that live as stored copies only are removed, each only while what replaces it exists.
void ZOrvenaImport::FinishPass(ZPassJournal &journal)
{
    FDatabase.FinishStoreWrites();
    auto removeWhenThere = [](const QString &source, const QString &replacement) {
        if (QFileInfo(replacement).isFile() && QFileInfo(replacement).size() > 0) {
            RemoveImportedSource(source);
            TellImported(source);
        } else
            ShowErrorMessage(FormatLangText(kSourceKeptText, {source}));
    };
    for (const auto &[source, target] : journal.RemoveAfter)
        if (QFileInfo(target).size() == QFileInfo(source).size())
            removeWhenThere(source, target);
        else
            ShowErrorMessage(FormatLangText(kSourceKeptText, {source}));
    for (const auto &[source, copy] : journal.StoredCopies)
        removeWhenThere(source, copy);
    if (journal.Disk)
        journal.Disk->Remove();
    journal = {};
}

std::unique_ptr<ZFilm> ZOrvenaImport::LoadFilm(const QString &key)
{
    if (key.isEmpty())
        return nullptr;
    return Owned<ZFilm>(EngineTable(FDatabase, "filme").FindByUkey(key));
}

// ---- volumes ----

void ZOrvenaImport::FindVolumeCandidates()
{
    FVolumeCandidates.clear();
    if (!VolumeKey.isEmpty()) {
        FVolumeCandidates.append(VolumeKey);
        return;
    }
    const QString folder = CurrentFolder();
    const std::unique_ptr<ZResultSet> rows =
        EngineTable(FDatabase, "volumes").SelectWhere(QStringLiteral("hidden = '0' and nofilms = '0'"), true);
    while (rows->Next()) {
        const auto *volume = dynamic_cast<const ZVolume *>(rows->Current());
        if (!volume)
            continue;
        const QString path = volume->ResolveVolumePath();
        if (!path.trimmed().isEmpty() && FolderInside(folder, path))
            FVolumeCandidates.append(volume->Ukey());
    }
}

bool ZOrvenaImport::CheckVolumeCandidates()
{
    if (!FVolumeCandidates.isEmpty())
        return true;
    if (Settings().GetBool1Flag(kAutoVolumeFlag)) {
        CreateAutoVolume();
        return true;
    }
    BringAppToFront();
    ShowLangWarning(kNoVolumeText);
    return false;
}

void ZOrvenaImport::CreateAutoVolume()
{
    const QString folder = CanonicalFolder(CurrentFolder());
    QString baseKey;
    QString rest;
    const std::unique_ptr<ZResultSet> rows =
        EngineTable(FDatabase, "volumes").SelectWhere(QStringLiteral("hidden = '0'"), true);
    while (rows->Next()) {
        const auto *volume = dynamic_cast<const ZVolume *>(rows->Current());
        if (!volume || volume->ResolveVolumePath().trimmed().isEmpty())
            continue;
        const QString base = CanonicalFolder(volume->ResolveVolumePath());
        if (!folder.startsWith(base))
            continue;
        const QString behind = folder.mid(base.size(), 255);
        if (behind.count(QLatin1Char('/')) == 1) {
            baseKey = volume->Ukey();
            rest = behind;
            break;
        }
    }
    std::unique_ptr<ZVolume> volume = Owned<ZVolume>(EngineTable(FDatabase, "volumes").CreateRecord());
    if (!volume)
        ShowInternalError("A93D1E7F2C5B40B6981E4D3A7C0F5E21");
    volume->FieldByID(FieldIdUkey)->SetAsString(NewRecordKey());
    const int maxSize = Settings().GetInteger(kAutoVolumeSizeKey);
    if (maxSize > 0)
        volume->FieldByID(ZVolume::FieldMaxSize)->SetAsInteger(maxSize);
    const QString prefix = Settings().GetString(kAutoVolumePrefixKey);
    if (!baseKey.isEmpty()) {
        volume->FieldByID(ZVolume::FieldPathType)->SetAsInteger(ZVolume::PathBaseVolume);
        volume->FieldByID(ZVolume::FieldBaseVolume)->LoadStorageText(baseKey);
        volume->FieldByID(ZVolume::FieldPath)->SetAsString(rest);
        volume->FieldByID(FieldIdCaption)->SetAsString((prefix + QLatin1Char(' ') + rest).trimmed());
    } else {
        volume->FieldByID(ZVolume::FieldPathType)->SetAsInteger(ZVolume::PathAbsolute);
        volume->FieldByID(ZVolume::FieldPath)->SetAsString(folder);
        volume->FieldByID(FieldIdCaption)->SetAsString((prefix + QLatin1Char(' ') + folder).trimmed());
    }
    volume->InsertRecord();
    volume->RefreshExplorerNodes();
    FVolumeCandidates = QStringList{volume->Ukey()};
}

// ---- the film ----

// False when the user cancelled the copy-or-move question.
bool ZOrvenaImport::SettleCopyMode(const ZVolume &volume)
{
    const QString volumePath = volume.ResolveVolumePath();
    if (SameFolder(WithSeparator(volumePath), CurrentFolder()))
        return true;
    FCopyMode = FFolders.front().CopyMode;
    if (FCopyMode == icmUndecided) {
        BringAppToFront();
        FCopyMode = static_cast<uint8_t>(ImportTargetChooser().AskCopyOrMove(CurrentFolder(), WithSeparator(volumePath)));
    }
    return FCopyMode != icmCancel;
}

std::unique_ptr<ZFilm> ZOrvenaImport::ChooseFilm()
{
    FDatabase.ClearFilmCache();
    if (!FilmKey.isEmpty()) {
        std::unique_ptr<ZFilm> film = LoadFilm(FilmKey);
        if (!film)
            return nullptr;
        if (!film->CanImport()) {
            BringAppToFront();
            ShowLangWarningCancel(kFilmClosedText);
            return nullptr;
        }
        if (const std::unique_ptr<ZVolume> volume = film->GetVolume())
            if (!SettleCopyMode(*volume)) {
                ShowLangWarning(kCopyCancelledText);
                return nullptr;
            }
        return film;
    }
    if (!VolumeKey.isEmpty()) {
        const std::unique_ptr<ZVolume> volume = Owned<ZVolume>(EngineTable(FDatabase, "volumes").FindByUkey(VolumeKey));
        if (volume && !SettleCopyMode(*volume))
            return nullptr;
    }
    return ImportStrategy();
}

std::unique_ptr<ZFilm> ZOrvenaImport::ImportStrategy()
{
    const ZCustomising &settings = Settings();
    int strategy = kAskForFilmFlag;
    for (int flag : {kAskForFilmFlag, kFillFilmsFlag, kNewFilmFlag})
        if (settings.GetBool1Flag(flag))
            strategy = flag;
    switch (strategy) {
    case kFillFilmsFlag: return FindFillableFilm();
    case kNewFilmFlag: return NewFilmForImport();
    default: return AskForFilm();
    }
}

std::unique_ptr<ZFilm> ZOrvenaImport::AskForFilm()
{
    BringAppToFront();
    const QString key = VolumeKey.isEmpty() ? ImportTargetChooser().ChooseFilm(1, FVolumeCandidates)
                                            : ImportTargetChooser().ChooseFilmOnVolume(1, VolumeKey);
    std::unique_ptr<ZFilm> film = LoadFilm(key);
    // A film whose volume folder does not hold the folder (made in the choice, or offered by a
    // chooser of its own) takes the files only as copies or moves; one that holds it takes them
    // where they are, whatever an earlier folder's answer was.
    if (const std::unique_ptr<ZVolume> volume = VolumeKey.isEmpty() && film ? film->GetVolume() : nullptr) {
        if (FolderInside(CurrentFolder(), volume->ResolveVolumePath()))
            FCopyMode = icmUndecided;
        else if (!SettleCopyMode(*volume))
            return nullptr;
    }
    return film;
}

std::unique_ptr<ZFilm> ZOrvenaImport::FindFillableFilm()
{
    ZTable &films = EngineTable(FDatabase, "filme");
    const std::unique_ptr<ZResultSet> rows =
        VolumeKey.isEmpty()
            ? films.SelectWhere(QStringLiteral("nummer >= 0 and noimport = '0' order by nummer"), true)
            : films.SelectWhere(QStringLiteral("nummer >= 0 and noimport = '0' and volume = ? order by nummer"), true,
                                {VolumeKey});
    while (rows->Next()) {
        auto *film = dynamic_cast<ZFilm *>(rows->Current());
        if (!film)
            continue;
        const QString volume = film->FieldByID(ZFilm::FieldVolume)->AsString();
        const bool onCandidate = !IsRecordKey(volume) || FVolumeCandidates.contains(volume);
        if (onCandidate && film->CanImport())
            return LoadFilm(film->Ukey());
    }
    if (Settings().GetBool1Flag(kAutoFilmFlag)) {
        if (Settings().GetBool1Flag(kFilmNeedsVolumeFlag) && !CheckVolumeCandidates())
            return nullptr;
        return CreateAutoFilm();
    }
    BringAppToFront();
    ShowLangWarning(kNoFillableFilmText);
    return nullptr;
}

std::unique_ptr<ZFilm> ZOrvenaImport::NewFilmForImport()
{
    if (Settings().GetBool1Flag(kFilmNeedsVolumeFlag) && !CheckVolumeCandidates())
        return nullptr;
    return CreateAutoFilm();
}

std::unique_ptr<ZFilm> ZOrvenaImport::CreateAutoFilm()
{
    FDatabase.BeginTransaction();
    std::unique_ptr<ZFilm> film;
    try {
        film = Owned<ZFilm>(EngineTable(FDatabase, "filme").CreateRecord());
        if (!film)
            ShowInternalError("4E2B8D0A6F1C43979B5E3A1D7C4F0B62");
        film->FieldByID(FieldIdUkey)->SetAsString(NewRecordKey());
        film->FieldByID(ZFilm::FieldNummer)->SetAsInteger(FDatabase.MaxFilmNumber() + 1);
        const QString date = QLocale(QLocale::German, QLocale::Germany).toString(FDatabase.GetServerDate(), QLocale::ShortFormat);
        film->FieldByID(FieldIdCaption)->SetAsString(FormatLangText(kAutoFilmCaptionText, {date}));
        if ((Settings().GetBool1Flag(kFilmNeedsVolumeFlag) || !VolumeKey.isEmpty()) && !FVolumeCandidates.isEmpty())
            film->FieldByID(ZFilm::FieldVolume)->LoadStorageText(FVolumeCandidates.front());
        const std::pair<int, const char *> defaults[] = {{kDefaultFilmGroupKey, "filmgroups"},
                                                         {kDefaultFilmTypeKey, "filmtypen"}};
        for (const auto &[key, table] : defaults) {
            const QString value = Settings().GetString(key).trimmed();
            if (IsRecordKey(value) && EngineTable(FDatabase, table).CountWhere(QStringLiteral("ukey = ?"), {value}) == 1)
                film->FieldByID(key == kDefaultFilmGroupKey ? ZFilm::FieldFilmGroup : ZFilm::FieldFilmTyp)
                    ->LoadStorageText(value);
        }
        film->InsertRecord();
        FDatabase.CommitTransaction();
    } catch (...) {
        FDatabase.RollbackTransaction();
        throw;
    }
    film->RefreshExplorerNodes();
    return LoadFilm(film->Ukey());
}

// ---- filling a film ----

void ZOrvenaImport::LoadFilmPositions(const ZFilm &film, int64_t &total)
{
    FTakenPositions.assign(kLastPosition + 1, false);
    FFirstFree = 1;
    total = 0;
    ZQuery &query = FDatabase.Query();
    query.SetSQL(QStringLiteral("select filmpos, %1 from bilder where film = ?").arg(FDatabase.SpezialFields().SizeColumnName()),
                 {film.Ukey()});
    query.Open();
    for (; !query.Eof(); query.Next()) {
        const int position = query.FieldAsInteger(0);
        if (position >= 1 && position <= kLastPosition)
            FTakenPositions[size_t(position)] = true;
        total += query.FieldAsString(1).toLongLong();
    }
    query.Close();
}

// Constant time a file: a search from the first position for each file made the import of a
// film's last files slower than its first.
int ZOrvenaImport::NextFreePosition()
{
    while (FFirstFree <= kLastPosition && FTakenPositions[size_t(FFirstFree)])
        ++FFirstFree;
    if (FFirstFree > kLastPosition)
        return kLastPosition + 1;
    FTakenPositions[size_t(FFirstFree)] = true;
    return FFirstFree++;
}

void ZOrvenaImport::ReleasePosition(int position)
{
    if (position < 1 || position > kLastPosition || !FTakenPositions[size_t(position)])
        return;
    FTakenPositions[size_t(position)] = false;
    FFirstFree = std::min(FFirstFree, position);
}

void ZOrvenaImport::Step(ZImportStep step, const QString &file)
{
    if (FaultHook)
        FaultHook(step, file);
}

void ZOrvenaImport::FillFilm(ZFilm &film, ZPassJournal &journal)
{
    int64_t total = 0;
    LoadFilmPositions(film, total);
    const int importedBefore = FResult.Imported;
    try {
        while (film.CanImport()) {
            const QString source = CurrentFile();
            if (source.isEmpty())
                break;
            // Asking per file whether to import it again under another name helps no one after a
            // run that ended half way; the count is told once at the end.
            if (AlreadyCatalogued(source)) {
                ++FResult.AlreadyCatalogued;
                DropCurrentFile();
                // A long row of skipped files must not keep the cancel unread.
                if (CancelConfirmed())
                    break;
                continue;
            }
            QString file = source;
            const QString key = NewRecordKey();
            const qsizetype createdMark = journal.Created.size();
            const size_t removeMark = journal.RemoveAfter.size();
            std::unique_ptr<ZTransfer> transfer;
            if ((FCopyMode == icmCopy || FCopyMode == icmMove || FCopyMode == icmRelative) && film.HasVolume()) {
                transfer = StartTransfer(film, source, key, journal, file);
                if (file.isEmpty()) {
                    DropCurrentFile();
                    if (CancelConfirmed())
                        break;
                    continue;
                }
            } else if (film.HasVolume()) {
                file = VolumeSpelling(film, source);
            }
            // The picture's name is kept relative to its volume folder: a file elsewhere would get
            // a name that leads nowhere.
            if (const std::unique_ptr<ZVolume> volume = film.GetVolume();
                volume && !FolderInside(QFileInfo(file).absolutePath(), volume->ResolveVolumePath())) {
                // The transfer's own failure is told first, as it came first.
                if (!transfer || FinishTransfer(*transfer, journal)) {
                    if (transfer)
                        Step(ZImportStep::Transferred, file);
                    ShowErrorMessage(FormatLangText(kOutsideVolumeText, {file, volume->ResolveVolumePath()}));
                    ++FResult.TransferFailed;
                }
                DropCurrentFile();
                if (CancelConfirmed())
                    break;
                continue;
            }
            const int position = NextFreePosition();
            switch (ImportFile(film, file, source, key, position, total, journal, transfer.get())) {
            case ZFileOutcome::Imported:
                ++FResult.Imported;
                TellImported(source);
                if (OnFileImported)
                    OnFileImported(source);
                break;
            case ZFileOutcome::Refused:
                if (OnFileRefused)
                    OnFileRefused(source);
                ReleasePosition(position);
                // What the transfer of the skipped file made goes again; its sources stay.
                while (journal.Created.size() > createdMark)
                    QFile::remove(journal.Created.takeLast());
                journal.RemoveAfter.resize(removeMark);
                break;
            case ZFileOutcome::TransferFailed:
                ReleasePosition(position);
                break;
            }
            DropCurrentFile();
            if (CancelConfirmed())
                break;
        }
        film.FieldByID(ZFilm::FieldSize)->SetAsInt64(total / 1048576 + 1);
        Step(ZImportStep::FilmWritten, QString());
        film.UpdateRecord();
    } catch (...) {
        FResult.RolledBack += FResult.Imported - importedBefore;
        FResult.Imported = importedBefore;
        throw;
    }
}

class ZOrvenaImport::ZTransfer
{
public:
    struct ZCopy
    {
        QString Source, Target, Temporary;
        bool Made = false;
    };
    // The file, then its companion; only the file's failure fails the transfer.
    std::vector<ZCopy> Copies;
    QString Error; // why the file's copy failed
    bool Finished = false;
    bool Succeeded = false;

    ~ZTransfer() { Join(); }
    // The thread touches only the copies, the error and the journal file, which the pass leaves
    // alone until Join.
    void Start(ZImportJournalFile &journal, const QString &picture, bool move)
    {
        auto run = [this, &journal, picture, move] {
            try {
                for (ZCopy &copy : Copies) {
                    // The journal names the copy before it exists, so a run after a crash finds it.
                    journal.Copy(picture, copy.Source, copy.Target, copy.Temporary, move);
                    copy.Made = CopyChecked(copy.Source, copy.Target, copy.Temporary, Error);
                    if (!copy.Made && &copy == &Copies.front())
                        return;
                }
            } catch (const std::exception &error) {
                Error = QString::fromLocal8Bit(error.what());
            }
        };
        try {
            FThread = std::thread(run);
        } catch (const std::system_error &) {
            run(); // no thread to be had: the copy is made here and now
        }
    }
    void Join()
    {
        if (FThread.joinable())
            FThread.join();
    }

private:
    std::thread FThread;
};

std::unique_ptr<ZOrvenaImport::ZTransfer> ZOrvenaImport::StartTransfer(ZFilm &film, const QString &source,
                                                                      const QString &picture, ZPassJournal &journal,
                                                                      QString &file)
{
    file = source;
    const std::unique_ptr<ZVolume> volume = film.GetVolume();
    const QString volumeFolder = WithSeparator(volume->ResolveVolumePath());
    const QString sourceFolder = QFileInfo(source).absolutePath();
    if (FCopyMode == icmRelative)
        return nullptr;
    QString name = QFileInfo(source).fileName();
    if (SameFolder(volumeFolder, sourceFolder)) {
        file = volumeFolder + name;
        return nullptr;
    }
    if (Taken(volumeFolder + name)) {
        const QString other = UniqueName(volumeFolder, name);
        if (AskYesNoLangFmt(kNameTakenText, {volumeFolder, name, other}) != mrYes) {
            ++FResult.Declined;
            file.clear();
            return nullptr;
        }
        name = other;
    }
    auto transfer = std::make_unique<ZTransfer>();
    file = volumeFolder + name;
    transfer->Copies.push_back({source, file, TemporaryName(file)});
    QString companion;
    // A JPEG without a ".thm" beside it is its own companion: it went along already.
    if (FindCompanionFile(source, companion) && !companion.isEmpty() && QFileInfo::exists(companion)
        && !SameFolder(companion, source)) {
        const QString companionTarget =
            volumeFolder + QFileInfo(name).completeBaseName() + QLatin1Char('.') + QFileInfo(companion).suffix();
        // A companion of that name stays as it is: nothing in the volume folder is replaced.
        if (!Taken(companionTarget))
            transfer->Copies.push_back({companion, companionTarget, TemporaryName(companionTarget)});
    }
    transfer->Start(*journal.Disk, picture, FCopyMode == icmMove);
    return transfer;
}

bool ZOrvenaImport::FinishTransfer(ZTransfer &transfer, ZPassJournal &journal)
{
    if (transfer.Finished)
        return transfer.Succeeded;
    transfer.Join();
    transfer.Finished = true;
    const ZTransfer::ZCopy &main = transfer.Copies.front();
    if (!main.Made) {
        ShowErrorMessage(FormatLangText(kTransferFailedText, {main.Source, main.Target, transfer.Error}));
        ++FResult.TransferFailed;
        return false;
    }
    for (const ZTransfer::ZCopy &copy : transfer.Copies) {
        if (!copy.Made)
            continue;
        journal.Created.append(copy.Target);
        if (FCopyMode == icmMove)
            journal.RemoveAfter.emplace_back(copy.Source, copy.Target);
    }
    transfer.Succeeded = true;
    return true;
}

ZOrvenaImport::ZFileOutcome ZOrvenaImport::ImportFile(ZFilm &film, const QString &file, const QString &source,
                                                      const QString &key, int position, int64_t &total,
                                                      ZPassJournal &journal, ZTransfer *transfer)
{
    const ZCustomising &settings = Settings();
    StepBatchProgressPath(film.GetDisplayText(), file);
    std::unique_ptr<ZBild> picture = Owned<ZBild>(EngineTable(FDatabase, "bilder").CreateRecord());
    if (!picture)
        ShowInternalError("8C1F5A3E0B7D4E29A6C2F9B1D4E7A053");
    picture->FieldByID(FieldIdUkey)->SetAsString(key);
    const QFileInfo info(file);
    if (settings.GetBool1Flag(kCaptionFlag)) {
        const QString name = info.fileName();
        const QString suffix = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
        const int cut = suffix.isEmpty() ? -1 : name.indexOf(suffix);
        picture->FieldByID(FieldIdCaption)->SetAsString(cut >= 0 ? name.left(cut) : name);
    }
    if (settings.GetBool1Flag(kMakeDateFlag))
        picture->FieldByID(ZBild::FieldMakeDate)->SetAsDate(info.lastModified().date());
    film.AttachPicture(*picture, position);
    const bool byReference = film.HasVolume() || settings.GetBool1Flag(kReferenceFlag);
    // While the copy is made the picture is read from its source, whose bytes the copy has once
    // it is checked; the copy's failure is told before anything of the picture.
    bool transferFailed = false;
    ZImportContent content;
    if (transfer) {
        content.File = source;
        content.Await = [&] {
            if (!FinishTransfer(*transfer, journal)) {
                transferFailed = true;
                throw EPictureSkipped();
            }
        };
    }
    // Read from its source as this one is, the next files of the pass can be read ahead, one
    // decode on each CPU; their encodes and the copy fill the pauses of the decodes.
    if (transfer || !film.HasVolume())
        FDatabase.ReadPicturesAhead(NextFiles(FilesReadAhead), byReference ? 1 : 0);
    try {
        FDatabase.ImportPictureFile(*picture, file, byReference ? 1 : 0, transfer ? &content : nullptr);
    } catch (const EPictureSkipped &) {
        // Shown already; the file stays where it was and the pass goes on.
        film.DetachPicture(*picture);
        if (transferFailed)
            return ZFileOutcome::TransferFailed;
        if (transfer)
            Step(ZImportStep::Transferred, file);
        ++FResult.Unreadable;
        return ZFileOutcome::Refused;
    } catch (const std::exception &error) {
        // Without its copy the file would not have been read at all.
        if (transfer && !FinishTransfer(*transfer, journal)) {
            film.DetachPicture(*picture);
            return ZFileOutcome::TransferFailed;
        }
        ShowLangLibraryErrorFmt(kImportFailedText, {QDir::toNativeSeparators(file)}, ErrorDetail(error));
        throw;
    }
    if (transfer)
        Step(ZImportStep::Transferred, file);
    try {
        Step(ZImportStep::Loaded, file);
        picture->InsertRecord();
        Step(ZImportStep::Inserted, file);
        ImportPictureMetadata(*picture, file);
        Step(ZImportStep::MetadataImported, file);
        picture->UpdateRecord();
        Step(ZImportStep::Updated, file);
    } catch (const std::exception &error) {
        ShowLangLibraryErrorFmt(kImportFailedText, {QDir::toNativeSeparators(file)}, ErrorDetail(error));
        throw;
    }
    if (settings.GetBool1Flag(kDeleteSourceFlag) && picture->GetFullFileName().isEmpty()) {
        journal.StoredCopies.emplace_back(source, picture->GetPixFileName());
        journal.Disk->StoredCopy(key, source, picture->GetPixFileName());
    }
    total += picture->FieldByID(ZBild::FieldSize)->AsInt64();
    return ZFileOutcome::Imported;
}

// ---- the target dialogs ----

QString ZDialogTargetChooser::ChooseFilm(int minimumFree, const QStringList &volumeCandidates)
{
    // The engine's list is always given: a folder under no volume has none.
    return ExecuteChooseFilm(minimumFree, volumeCandidates, true);
}

QString ZDialogTargetChooser::ChooseFilmOnVolume(int minimumFree, const QString &volumeKey)
{
    return ExecuteChooseFilmOnVolume(minimumFree, volumeKey);
}

int ZDialogTargetChooser::AskCopyOrMove(const QString &folder, const QString &volumePath)
{
    return ::AskCopyOrMove(folder, volumePath);
}
