// The picture store: its roots from the system volume rows, the volume of a path, the import of
// one picture file, the preview and thumbnail writers, and the file actions that wait for the
// commit of the change they belong to.
#include "database/DataBase.h"

#include "GloVar.h"
#include "Language.h"
#include "MessageBoxes.h"
#include "ObjectTypes.h"
#include "Tools.h"
#include "WorkerPriority.h"
#include "database/Customising.h"
#include "database/CustomisingLoad.h"
#include "entities/Bild.h"
#include "entities/Film.h"
#include "entities/Volume.h"
#include "imaging/Codecs.h"
#include "imaging/FormatRegistry.h"
#include "imaging/RowFeed.h"
#include "store/PictureStore.h"
#include "store/StoreFitting.h"
#include "records/TableNumbers.h"
#include "store/StoreSettings.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QSaveFile>
#include <QScreen>

#include <algorithm>
#include <atomic>
#include <exception>
#include <functional>
#include <optional>
#include <system_error>
#include <thread>

using namespace storesettings;

using namespace columndata;

namespace {


constexpr int kUnreadablePictureText = 69;
constexpr int kNameTooLongText = 8106;
constexpr int kFolderNotCreatedText = 9309;
constexpr int kFileNotWrittenText = 9311;
// The store files of a commit that the writer behind a run writes at a time. A commit of one
// picture has three (copy, preview, thumbnail); a pass of the import engine commits a film's
// previews and thumbnails together, and each file mostly waits for the disk.
constexpr size_t kStoreWritesSideBySide = 16;


ZPictureCorrections *&InstalledCorrections()
{
    static ZPictureCorrections *corrections = nullptr;
    return corrections;
}

// A folder path in the form the comparisons use: trimmed, with a trailing separator. The letter
// case stays: this platform's file names tell "Fotos" from "fotos".
QString ComparableFolder(const QString &path)
{
    QString folder = path.trimmed();
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

// The network form of a path. Here no drive letters stand for shares: a path is its own
// network form.
QString NetworkForm(const QString &path)
{
    return path;
}

// Writes the bytes after the commit. The film's folder is made (one level) when it is missing;
// where that fails a copy reports it, a preview or thumbnail is left unwritten. Touches nothing
// but the file system, so the writer thread may run it; the message is made after it.
bool TryWriteStoreFile(const QString &folder, const QString &fileName, const QByteArray &bytes, bool required,
                       ZStoreWriteFailure &failure)
{
    // Another writer may make the folder at the same moment.
    if (!QFileInfo(folder).isDir() && !QDir().mkdir(folder) && !QFileInfo(folder).isDir()) {
        if (!required)
            return true;
        failure = {kFolderNotCreatedText, folder, QString()};
        return false;
    }
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        failure = {kFileNotWrittenText, fileName, file.errorString()};
        return false;
    }
    return true;
}

QString FailureMessage(const ZStoreWriteFailure &failure)
{
    return FormatLangText(failure.Text, {failure.Name, failure.Reason});
}

// The preview's or thumbnail's bytes wait for the commit; its locator into the old container
// no longer applies.
void QueueFitted(ZDataBase &database, ZBild &picture, const QString &folder, const QByteArray &jpeg, bool isPreview)
{
    const QString fileName =
        folder + picture.Ukey().toLower() + (isPreview ? QStringLiteral(".prv.jpg") : QStringLiteral(".thb.jpg"));
    picture.FieldByID(isPreview ? ZBild::FieldPreviewFile : ZBild::FieldThumbFile)->Clear();
    picture.SetModified(true);
    database.WriteStoreFileAfterCommit(folder, fileName, jpeg, false);
}

} // namespace

// The parts of one import's pixel work; not in the unnamed namespace, as the database keeps the
// work it reads ahead.
namespace storeimport {

// One JPEG of the store made on a thread of its own. The thread only reads the bitmap and
// the values it was given; the caller takes the bytes, or the error the serial code would
// have raised, when it needs them.
class ZStoreWorker
{
public:
    ZStoreWorker() = default;
    ZStoreWorker(const ZStoreWorker &) = delete;
    ZStoreWorker &operator=(const ZStoreWorker &) = delete;
    ~ZStoreWorker() { Join(); }

    void Start(std::function<QByteArray()> work)
    {
        FThread = std::thread([this, work = std::move(work)] {
            LowerWorkerPriority();
            try {
                FResult = work();
            } catch (...) {
                FError = std::current_exception();
            }
        });
    }
    void Join()
    {
        if (FThread.joinable())
            FThread.join();
    }
    QByteArray Take()
    {
        Join();
        if (FError)
            std::rethrow_exception(FError);
        return std::move(FResult);
    }

private:
    std::thread FThread;
    QByteArray FResult;
    std::exception_ptr FError;
};

// A preview or thumbnail as its writer would make it, with everything read from the picture
// and the settings beforehand.
struct ZFittedJpeg
{
    bool Ready = false; // false: the writer makes it itself, as without threads
    ZFitPlan Plan;
    int Filter = 0;
    int MaxHeight = 0;
    int MaxWidth = 0;
    int Quality = 0;

    QByteArray Make(const ZBitmap &source, const ZRowFeed *feed) const
    {
        ZBitmap target;
        FitInto(Plan, source, feed, target, Filter, MaxHeight, MaxWidth);
        return EncodeJpeg(target, Quality);
    }
    bool operator==(const ZFittedJpeg &) const = default;
};

ZFittedJpeg FittedJpeg(const ZFitPlan &plan, bool hasFolder, int filterKey, int heightKey, int widthKey,
                       int qualityKey)
{
    const ZCustomising &settings = StoreSettings();
    ZFittedJpeg job;
    const int level = settings.GetInteger(filterKey);
    // A level without a filter is left to the writer, which reports it.
    if (!hasFolder || level < 0 || level > 2)
        return job;
    job.Ready = true;
    job.Plan = plan;
    job.Filter = static_cast<int>(AntiAliasingToFilter(level));
    job.MaxHeight = settings.GetInteger(heightKey);
    job.MaxWidth = settings.GetInteger(widthKey);
    job.Quality = settings.GetInteger(qualityKey);
    return job;
}

// What the pixel work of an import reads from the settings, the picture and its film, taken on
// the thread that owns them, so that the work itself touches nothing else.
struct ZImportParams
{
    QString File; // the file read
    bool Crc = false;
    int CrcKib = 0;
    int JpegScale = 1;
    int MinSide = 0; // the screen's shorter side for the automatic load scale, else 0
    bool RawHalfSize = false;
    bool AsCopy = false;
    bool ShrinkCopies = false;
    int CopyWidth = 0;
    int CopyHeight = 0;
    int CopyQuality = 0;
    ZFittedJpeg Preview;
    ZFittedJpeg Thumbnail;
    bool operator==(const ZImportParams &) const = default;

    bool NeedsShrinking(const ZBitmap &bitmap) const
    {
        return ShrinkCopies && (bitmap.Width() > CopyWidth || bitmap.Height() > CopyHeight);
    }
};

// hasPreviewFolder, hasThumbnailFolder: the film has that store folder.
ZImportParams ImportParamsOf(const QString &file, bool asCopy, const ZFitPlan &plan, bool hasPreviewFolder,
                             bool hasThumbnailFolder)
{
    const ZCustomising &settings = StoreSettings();
    ZImportParams params;
    params.File = file;
    params.Crc = settings.GetBool1Flag(kCrcFlag);
    params.CrcKib = settings.GetInteger(kCrcKib);
    switch (settings.GetInteger(kJpegLoadScale)) {
    case 0: {
        // The library picks the scale that still covers the screen.
        const QScreen *screen = QGuiApplication::primaryScreen();
        params.MinSide = screen ? qMin(screen->size().width(), screen->size().height()) : 1024;
        break;
    }
    case 2: params.JpegScale = 2; break;
    case 3: params.JpegScale = 4; break;
    case 4: params.JpegScale = 8; break;
    default: params.JpegScale = 1; break;
    }
    params.RawHalfSize = settings.GetInteger(kRawLoadScale) == 1;
    params.AsCopy = asCopy;
    params.ShrinkCopies = asCopy && settings.GetBool1Flag(kShrinkCopiesFlag);
    params.CopyWidth = settings.GetInteger(kCopyWidth);
    params.CopyHeight = settings.GetInteger(kCopyHeight);
    params.CopyQuality = settings.GetInteger(kCopyQuality);
    params.Preview = FittedJpeg(plan, hasPreviewFolder, kPreviewFilter, kPreviewHeight, kPreviewWidth, kPreviewQuality);
    params.Thumbnail =
        FittedJpeg(plan, hasThumbnailFolder, kThumbnailFilter, kThumbnailHeight, kThumbnailWidth, kThumbnailQuality);
    return params;
}

} // namespace storeimport

using namespace storeimport;

// The import's pixel work of one file: while the file decodes into Work, the stored copy is
// encoded and preview and thumbnail are reduced from the rows already done, each on its own
// thread. The decode runs on the importing thread, or ahead of the import on a reader thread of
// its own. Going away waits for the reader, abandons the feed, so no thread waits for rows that
// will not come, and joins them all before the bitmap goes.
struct ZImportRead
{
    ZImportParams Params;
    ZBitmap Work;
    ZRowFeed Feed;
    ZStoreWorker Copy;
    ZStoreWorker Preview;
    ZStoreWorker Thumbnail;
    bool Launched = false;
    // What Read found; read after the reader was joined.
    int64_t FileSize = 0;
    QDateTime Modified;
    QString Crc;
    ZImageInfo Info;
    bool Unreadable = false;     // the file cannot be read as a picture
    std::exception_ptr Failure;  // anything else, raised by the import
    std::thread Reader;
    bool Begun = false; // ReadOnThread was called
    bool Named = false; // by the last ReadPicturesAhead
    // Runs on the decoding thread once the decode knows the bitmap's size.
    std::function<void(int width, int height)> OnSized;

    explicit ZImportRead(ZImportParams params) : Params(std::move(params)) {}
    ZImportRead(const ZImportRead &) = delete;
    ZImportRead &operator=(const ZImportRead &) = delete;
    ~ZImportRead()
    {
        FinishRead();
        Feed.Abandon();
        Copy.Join();
        Preview.Join();
        Thumbnail.Join();
    }

    // Once the bitmap that copy, preview and thumbnail are made of has its size.
    void Launch()
    {
        Launched = true;
        const ZRowFeed *feed = &Feed;
        if (Params.AsCopy)
            Copy.Start([feed, quality = Params.CopyQuality] { return EncodeJpeg(*feed, quality); });
        if (Params.Preview.Ready)
            Preview.Start([this, feed] { return Params.Preview.Make(Work, feed); });
        if (Params.Thumbnail.Ready)
            Thumbnail.Start([this, feed] { return Params.Thumbnail.Make(Work, feed); });
    }

    // CRC and decode; raises nothing.
    void Read()
    {
        // A copy that is to be shrunk is made, with preview and thumbnail, of the shrunk bitmap.
        Feed.OnStarted = [this](const ZBitmap &bitmap) {
            if (OnSized)
                OnSized(bitmap.Width(), bitmap.Height());
            if (!Params.NeedsShrinking(bitmap))
                Launch();
        };
        try {
            const QFileInfo file(Params.File);
            FileSize = file.size();
            Modified = file.lastModified();
            if (Params.Crc) {
                QString reason;
                if (!GetFileCrc32(Params.CrcKib, Params.File, Crc, reason))
                    throw EImageError(ZImageErrorKind::Open, Params.File, reason);
            }
            ZImageLoadOptions options;
            options.JpegScale = Params.JpegScale;
            options.MinWidth = Params.MinSide;
            options.MinHeight = Params.MinSide;
            options.RawHalfSize = Params.RawHalfSize;
            options.Feed = &Feed;
            Info = LoadImageFile(Params.File, Work, options);
        } catch (const std::exception &) {
            Feed.Abandon();
            Unreadable = true;
        } catch (...) {
            Feed.Abandon();
            Failure = std::current_exception();
        }
    }

    // The decode's pixels taken from the importing thread's heap, where freed memory stays
    // mapped for the next picture: a reader thread's own heap would hand each picture fresh pages
    // that the system must clear first. Of the size of the picture decoded last; the decoder
    // keeps it when the picture fits.
    void Reserve(int width, int height)
    {
        if (width > 0 && height > 0)
            Work.AllocateForOverwrite(width, height);
    }

    void ReadOnThread(int width, int height)
    {
        if (Begun)
            return;
        Begun = true;
        Reserve(width, height);
        try {
            // Not lowered: the import waits for this decode, not for the thread that waits.
            Reader = std::thread([this] { Read(); });
        } catch (const std::system_error &) {
            Read(); // no thread to be had: read here and now
        }
    }

    void FinishRead()
    {
        if (Reader.joinable())
            Reader.join();
    }

    // The file is as it was when the reading began.
    bool Unchanged() const
    {
        const QFileInfo file(Params.File);
        return file.exists() && file.size() == FileSize && file.lastModified() == Modified;
    }
};

const ZCustomising &storesettings::StoreSettings()
{
    if (!Customising)
        ShowInternalError("A3C6E9B2D5F8410B97E0A3D6C9F2B584");
    return *Customising;
}

void SetPictureCorrections(ZPictureCorrections *corrections)
{
    InstalledCorrections() = corrections;
}

ZPictureCorrections *PictureCorrections()
{
    return InstalledCorrections();
}

EPictureSkipped::EPictureSkipped() : std::runtime_error(std::string()) {}

namespace {
ZUnreadablePictures *CurrentUnreadable = nullptr;
}

ZUnreadablePictures::ZUnreadablePictures() : FOuter(CurrentUnreadable)
{
    CurrentUnreadable = this;
}

ZUnreadablePictures::~ZUnreadablePictures()
{
    CurrentUnreadable = FOuter;
}

ZUnreadablePictures *ZUnreadablePictures::Current()
{
    return CurrentUnreadable;
}

ZResampleFilter AntiAliasingToFilter(int level)
{
    switch (level) {
    case 0: return ZResampleFilter::None;
    case 1: return ZResampleFilter::Linear;
    case 2: return ZResampleFilter::Lanczos3;
    default: ShowInternalError("5F2B8E1D4A7C40E39B6D2F5A8C1E4B07");
    }
}

// ---- roots ----

QString ZDataBase::StoreRoot(ZStoreRole role)
{
    static const QString keys[] = {InternalPictureVolumeKey, InternalPreviewVolumeKey, InternalThumbVolumeKey,
                                   InternalMapVolumeKey};
    std::unique_ptr<ZDataRecord> &volume = FStoreVolumes[static_cast<size_t>(role)];
    if (!volume)
        volume = GetTable(tVolumes)->FindByUkey(keys[role]);
    const auto *found = dynamic_cast<const ZVolume *>(volume.get());
    return found ? found->ResolveVolumePath() : QString();
}

QString ZDataBase::GetPicturesDir()
{
    return StoreRoot(srPictures);
}

QString ZDataBase::GetPreviewsDir()
{
    return StoreRoot(srPreviews);
}

QString ZDataBase::GetThumbnailsDir()
{
    return StoreRoot(srThumbnails);
}

QString ZDataBase::GetMapsDir()
{
    return StoreRoot(srMaps);
}

void ZDataBase::ReloadStoreVolumes()
{
    for (const ZStoreRole role : {srPictures, srPreviews, srThumbnails})
        FStoreVolumes[static_cast<size_t>(role)].reset();
    for (const ZStoreRole role : {srPictures, srPreviews, srThumbnails})
        StoreRoot(role);
}

void ZDataBase::ReloadMapsVolume()
{
    FStoreVolumes[srMaps].reset();
    StoreRoot(srMaps);
}

QString ZDataBase::GetPixFileName() const
{
    return FLocalFile ? ReplaceFileExt(FDatabaseFileName, QStringLiteral(".pix")) : FContainerFileName;
}

QString ZDataBase::FindVolumeByPath(const QString &path)
{
    const QString wanted = ComparableFolder(path);
    const QString wantedNetwork = NetworkForm(wanted);
    const std::unique_ptr<ZResultSet> rows = GetTable(tVolumes)->SelectWhere(QStringLiteral("hidden = '0'"), true);
    while (rows->Next()) {
        const auto *volume = dynamic_cast<const ZVolume *>(rows->Current());
        if (!volume)
            continue;
        const QString resolved = ComparableFolder(volume->ResolveVolumePath());
        const QString resolvedNetwork = NetworkForm(resolved);
        if (wanted == resolved || wanted == resolvedNetwork || wantedNetwork == resolved || wantedNetwork == resolvedNetwork)
            return volume->Ukey();
    }
    return QString();
}

// ---- import ----

void ZDataBase::ImportPictureFile(ZBild &picture, const QString &fileName, int byReference,
                                  const ZImportContent *content)
{
    // What is read; the names come from fileName.
    const QString readFile = content ? content->File : fileName;
    auto awaitCopy = [content] {
        if (content && content->Await)
            content->Await();
    };
    ZFilm *film = picture.GetFilm();
    if (!film || picture.Ukey().isEmpty())
        ShowInternalError("0C7E3A9D6B2F41E8A5D1C4B7E0F3A926");
    RequireStoreKey(film->Ukey());
    RequireStoreKey(picture.Ukey());

    const bool asCopy = byReference == 0;
    // The name the picture keeps: none for a stored copy, else relative to the film's volume
    // folder, or the whole path.
    QString storedName;
    if (!asCopy) {
        QString full = fileName.trimmed();
        if (QFileInfo(full).isRelative())
            full = QFileInfo(full).absoluteFilePath();
        storedName = full;
        if (const std::unique_ptr<ZVolume> volume = film->GetVolume()) {
            const QString volumePath = volume->ResolveVolumePath();
            const QString path = volumePath.startsWith(QLatin1String("//")) ? NetworkForm(full) : full;
            // Cut only what really is the volume's folder; a file elsewhere keeps its whole path.
            storedName = !volumePath.isEmpty() && path.startsWith(volumePath) ? path.mid(volumePath.size()) : path;
        }
    }
    // A name cut to the column would lead to another file or to none.
    const auto *nameField = dynamic_cast<const ZStringField *>(picture.FieldByID(ZBild::FieldFileName));
    if (nameField && nameField->MaxLength() > 0 && storedName.size() > nameField->MaxLength()) {
        awaitCopy();
        ShowErrorMessage(FormatLangText(kNameTooLongText, {storedName, nameField->MaxLength()}));
        throw EPictureSkipped();
    }
    const QString previewFolder = film->GetPreviewFolder();
    const QString thumbnailFolder = film->GetThumbnailFolder();
    const ZFitPlan plan = FitPlanOf(picture, true);
    ZImportParams params =
        ImportParamsOf(readFile, asCopy, plan, !previewFolder.isEmpty(), !thumbnailFolder.isEmpty());
    // The files that come next begin their reads before this one's own is waited for, so that
    // they decode beside it: as many as the budget holds if they are of the size decoded last.
    auto beginReadsAhead = [this](int width, int height) {
        const int64_t each = int64_t(width) * height * 3;
        int64_t held = 0;
        for (const std::shared_ptr<ZImportRead> &next : FReadsAhead) {
            if (held > 0 && held + each > FReadAheadBudget)
                break;
            if (!next->Begun && OnImportRead)
                OnImportRead(ZImportReadEvent::Begun, next->Params.File);
            next->ReadOnThread(width, height);
            held += each;
        }
    };
    // What was read ahead serves when it is this work on this file as it is now; the reads
    // begun before it were of files that were not imported.
    std::shared_ptr<ZImportRead> read;
    const auto ahead = std::find_if(FReadsAhead.begin(), FReadsAhead.end(), [&](const auto &pending) {
        return pending->Begun && pending->Params.File == params.File;
    });
    if (ahead != FReadsAhead.end()) {
        read = *ahead;
        FReadsAhead.erase(FReadsAhead.begin(), ahead + 1);
    }
    // Nor will those be imported that the run no longer names.
    std::erase_if(FReadsAhead, [](const auto &pending) { return !pending->Named; });
    if (FLastDecodedWidth > 0)
        beginReadsAhead(FLastDecodedWidth, FLastDecodedHeight);
    if (read) {
        read->FinishRead();
        if (!(read->Params == params) || !read->Unchanged())
            read.reset();
    }
    if (!read) {
        read = std::make_shared<ZImportRead>(std::move(params));
        read->Reserve(FLastDecodedWidth, FLastDecodedHeight);
        // The first picture of a run: nothing decoded before it tells the size of the next ones
        // until its own decode knows its size.
        if (FLastDecodedWidth <= 0)
            read->OnSized = [&beginReadsAhead](int width, int height) {
                // Inside the decoder: what fails here is raised again by the same begin below.
                try {
                    beginReadsAhead(width, height);
                } catch (...) {
                }
            };
        if (OnImportRead)
            OnImportRead(ZImportReadEvent::Begun, read->Params.File);
        read->Read();
        read->OnSized = nullptr;
    }
    if (OnImportRead)
        OnImportRead(ZImportReadEvent::Decoded, read->Params.File);
    // Decoded: the reads not yet begun (this is the first picture, its reader says nothing while
    // it decodes, or the budget held fewer) begin now, at this one's size.
    if (!read->Unreadable && !read->Failure) {
        FLastDecodedWidth = read->Work.Width();
        FLastDecodedHeight = read->Work.Height();
    }
    beginReadsAhead(FLastDecodedWidth, FLastDecodedHeight);
    ZImportRead &pixels = *read;
    ZBitmap &work = pixels.Work;
    if (pixels.Failure)
        std::rethrow_exception(pixels.Failure);
    if (pixels.Unreadable) {
        awaitCopy();
        if (ZUnreadablePictures *collector = ZUnreadablePictures::Current())
            collector->Add(fileName);
        else
            ShowErrorMessage(FormatLangText(kUnreadablePictureText, {fileName}));
        throw EPictureSkipped();
    }
    const ZImageInfo &info = pixels.Info;
    const bool statedSize = info.FileType == kFileTypeJpeg || (info.FileType == kFileTypeRaw && pixels.Params.RawHalfSize);
    const int width = statedSize ? info.Width : work.Width();
    const int height = statedSize ? info.Height : work.Height();
    // The copy's failure comes before anything of the picture is kept.
    awaitCopy();
    picture.FieldByID(ZBild::FieldSize)->SetAsInt64(pixels.FileSize);
    picture.FieldByID(ZBild::FieldWidth)->SetAsInteger(width);
    picture.FieldByID(ZBild::FieldHeight)->SetAsInteger(height);

    // Readers other than JPEG's say nothing while they decode: their bitmap is complete now.
    if (!pixels.Launched) {
        if (pixels.Params.NeedsShrinking(work)) {
            // Shrunk only: the loaders clip and turn the stored copy when they read it, so a copy
            // written clipped or turned would be clipped or turned twice.
            ShrinkBitmap(work, pixels.Params.CopyWidth, pixels.Params.CopyHeight,
                         static_cast<int>(ZResampleFilter::Lanczos3));
        }
        pixels.Feed.Publish(work);
        if (!pixels.Launched)
            pixels.Launch();
    }

    picture.FieldByID(ZBild::FieldFileName)->SetAsString(storedName);
    picture.FieldByID(ZBild::FieldCrc32)->SetAsString(pixels.Crc);
    picture.FieldByID(ZBild::FieldOrgNam)->SetAsString(QFileInfo(fileName).fileName());
    picture.FieldByID(ZBild::FieldImported)->SetAsDate(QDate::currentDate());

    // The results are taken in the order of the serial steps, so the first error raised is the
    // one the serial steps would have raised.
    if (asCopy) {
        const QString folder = film->GetPictureFolder();
        if (folder.isEmpty())
            throw std::runtime_error(FormatLangText(kFolderNotCreatedText, {folder, QString()}).toStdString());
        const QString target = folder + picture.Ukey().toLower() + QStringLiteral(".pix.jpg");
        WriteStoreFileAfterCommit(folder, target, pixels.Copy.Take(), true);
    }
    if (pixels.Params.Preview.Ready)
        QueueFitted(*this, picture, previewFolder, pixels.Preview.Take(), true);
    else
        WritePreview(picture, work);
    if (pixels.Params.Thumbnail.Ready)
        QueueFitted(*this, picture, thumbnailFolder, pixels.Thumbnail.Take(), false);
    else
        WriteThumbnail(picture, work);
}

QString ZDataBase::PictureReadAheadFile() const
{
    for (const std::shared_ptr<ZImportRead> &read : FReadsAhead)
        if (read->Begun)
            return read->Params.File;
    return QString();
}

QStringList ZDataBase::PicturesBeingReadAhead() const
{
    QStringList files;
    for (const std::shared_ptr<ZImportRead> &read : FReadsAhead)
        if (read->Begun)
            files.append(read->Params.File);
    return files;
}

void ZDataBase::ReadPicturesAhead(const QStringList &files, int byReference)
{
    // A read begun serves the next import, which is not named here; one not begun costs nothing.
    std::erase_if(FReadsAhead, [](const auto &read) { return !read->Begun; });
    for (const std::shared_ptr<ZImportRead> &read : FReadsAhead)
        read->Named = false;
    if (FReadAheadScopes == 0)
        return;
    for (const QString &file : files) {
        if (file.isEmpty())
            continue;
        // As a new picture of a film with its store folders is read.
        ZImportParams params = ImportParamsOf(file, byReference == 0, ZFitPlan(), true, true);
        const auto begun = std::find_if(FReadsAhead.begin(), FReadsAhead.end(),
                                        [&](const auto &read) { return read->Params == params; });
        if (begun != FReadsAhead.end()) {
            (*begun)->Named = true;
            continue;
        }
        FReadsAhead.push_back(std::make_shared<ZImportRead>(std::move(params)));
        FReadsAhead.back()->Named = true;
    }
}

// ---- preview and thumbnail ----

void ZDataBase::WritePreview(ZBild &picture, const ZBitmap &bitmap)
{
    const ZCustomising &settings = StoreSettings();
    const ZFilm *film = picture.GetFilm();
    const QString folder = film ? film->GetPreviewFolder() : QString();
    if (folder.isEmpty() || !IsRecordKey(picture.Ukey()))
        return;
    ZBitmap target;
    FitBitmap(picture, bitmap, true, target, static_cast<int>(settings.GetPreviewFilter()),
              settings.GetInteger(kPreviewHeight), settings.GetInteger(kPreviewWidth));
    QueueFitted(*this, picture, folder, EncodeJpeg(target, settings.GetInteger(kPreviewQuality)), true);
}

void ZDataBase::WriteThumbnail(ZBild &picture, const ZBitmap &bitmap)
{
    const ZCustomising &settings = StoreSettings();
    const ZFilm *film = picture.GetFilm();
    const QString folder = film ? film->GetThumbnailFolder() : QString();
    if (folder.isEmpty() || !IsRecordKey(picture.Ukey()))
        return;
    ZBitmap target;
    FitBitmap(picture, bitmap, true, target, static_cast<int>(settings.GetThumbnailFilter()),
              settings.GetInteger(kThumbnailHeight), settings.GetInteger(kThumbnailWidth));
    QueueFitted(*this, picture, folder, EncodeJpeg(target, settings.GetInteger(kThumbnailQuality)), false);
}

// ---- file actions after the commit ----

void ZDataBase::RunAfterCommit(std::function<void()> action)
{
    QueueCommitAction({std::move(action), nullptr});
}

void ZDataBase::WriteStoreFileAfterCommit(const QString &folder, const QString &fileName, const QByteArray &bytes,
                                          bool required)
{
    auto write = std::make_shared<const ZStoreWrite>(ZStoreWrite{folder, fileName, bytes, required});
    QueueCommitAction({[write] {
                           ZStoreWriteFailure failure;
                           if (!TryWriteStoreFile(write->Folder, write->FileName, write->Bytes, write->Required, failure))
                               throw std::runtime_error(FailureMessage(failure).toStdString());
                       },
                       write});
}

void ZDataBase::QueueCommitAction(ZCommitAction action)
{
    FCommitActions.push_back(std::move(action));
    if (!InTransaction())
        RunCommitActions();
}

void ZDataBase::RunCommitActions()
{
    // Taken first: an action may start a change of its own.
    std::vector<ZCommitAction> actions;
    actions.swap(FCommitActions);
    // What an earlier commit still writes comes first, as it would without the writer.
    FinishStoreWrites();
    const bool onlyStoreFiles = std::all_of(actions.begin(), actions.end(), [](const ZCommitAction &action) {
        return action.Write != nullptr;
    });
    if (FWriteBehind > 0 && onlyStoreFiles && !actions.empty()) {
        std::vector<std::shared_ptr<const ZStoreWrite>> writes;
        for (const ZCommitAction &action : actions)
            writes.push_back(action.Write);
        try {
            FStoreWriter = std::thread([this, writes = std::move(writes)] {
                LowerWorkerPriority();
                // Each file waits for the disk when it is flushed; flushed side by side, the
                // files of a commit wait for it together, not one after the other. The
                // failures are told in the order of the writes.
                std::vector<std::optional<ZStoreWriteFailure>> failures(writes.size());
                auto writeOne = [&](size_t index) {
                    const ZStoreWrite &write = *writes[index];
                    ZStoreWriteFailure failure;
                    try {
                        if (TryWriteStoreFile(write.Folder, write.FileName, write.Bytes, write.Required, failure))
                            return;
                    } catch (...) {
                        failure = {kFileNotWrittenText, write.FileName, QString()};
                    }
                    failures[index] = failure;
                };
                // Each helper takes the next file not yet taken, so one slow flush holds up
                // no other.
                std::atomic<size_t> next{0};
                auto writeOn = [&] {
                    for (size_t index = next++; index < writes.size(); index = next++)
                        writeOne(index);
                };
                std::vector<std::thread> helpers;
                const size_t helperCount = std::min(writes.size(), kStoreWritesSideBySide) - 1;
                for (size_t i = 0; i < helperCount; ++i) {
                    try {
                        helpers.emplace_back(writeOn);
                    } catch (const std::system_error &) {
                        break; // fewer helpers: the rest is written by those there are
                    }
                }
                writeOn();
                for (std::thread &helper : helpers)
                    helper.join();
                for (const std::optional<ZStoreWriteFailure> &failure : failures)
                    if (failure)
                        FStoreWriteFailures.push_back(*failure);
            });
            return;
        } catch (const std::system_error &) {
            // No thread to be had: the files are written here and now.
        }
    }
    for (const ZCommitAction &action : actions) {
        try {
            action.Run();
        } catch (const std::exception &error) {
            ShowErrorMessage(QString::fromUtf8(error.what()));
        }
    }
}

void ZDataBase::FinishStoreWrites()
{
    if (!FStoreWriter.joinable())
        return;
    FStoreWriter.join();
    std::vector<ZStoreWriteFailure> failures;
    failures.swap(FStoreWriteFailures);
    for (const ZStoreWriteFailure &failure : failures)
        ShowErrorMessage(FailureMessage(failure));
}

void ZDataBase::DropCommitActions()
{
    FCommitActions.clear();
}
