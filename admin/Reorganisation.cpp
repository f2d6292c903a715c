#include "Reorganisation.h"

#include "Language.h"
#include "MessageBoxes.h"
#include "PictureDataImport.h"
#include "Tools.h"
#include "database/DataBase.h"
#include "database/IndexStatistics.h"
#include "database/TracedBackend.h"
#include "database/backends/Backend.h"
#include "entities/Bild.h"
#include "entities/Film.h"
#include "entities/Volume.h"
#include "imaging/Bitmap.h"
#include "imaging/Codecs.h"
#include "records/ColumnTableData.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <memory>
#include <stdexcept>

namespace {

constexpr int kPicturesFolderText = 460;
constexpr int kPreviewsFolderText = 456;
constexpr int kThumbnailsFolderText = 457;
constexpr int kCancelledText = 458;
constexpr int kStopQuestionText = 459;
constexpr int kDamagedLocatorText = 9921;
constexpr int kMissingSourceText = 9922;
constexpr int kDamagedOriginalText = 8104;
constexpr int64_t kMebibyte = 1048576;

// A film folder that cannot be made: the message is shown as it is.
class EFolderError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

void MakeFilmFolder(const QString &root, const QString &filmKey, int textNumber, int filmNumber)
{
    const QString folder = root + filmKey.toLower();
    if (!QDir().mkpath(folder))
        throw EFolderError(FormatLangText(textNumber, {folder, filmNumber}).toStdString());
}

// The old container's bytes of the locator; empty when the locator lies outside the file.
QByteArray ReadContainer(const QString &containerFile, const ZFileData &locator)
{
    QFile file(containerFile);
    if (locator.Length <= 0 || !file.open(QIODevice::ReadOnly))
        return QByteArray();
    if (qint64(locator.Offset) + qint64(locator.Length) > file.size() || !file.seek(locator.Offset))
        return QByteArray();
    QByteArray bytes = file.read(locator.Length);
    return bytes.size() == locator.Length ? bytes : QByteArray();
}

int64_t SizeOrZero(const QString &fileName)
{
    if (fileName.isEmpty() || !QFileInfo::exists(fileName))
        return 0;
    const int64_t size = FileSizeOf(fileName);
    return size > 0 ? size : 0;
}

template <class T> std::unique_ptr<T> ReadAs(ZDataBase &database, int table, const QString &key)
{
    std::unique_ptr<ZDataRecord> record = database.GetTable(table)->FindByUkey(key);
    auto *typed = dynamic_cast<T *>(record.get());
    if (!typed)
        return nullptr;
    record.release();
    return std::unique_ptr<T>(typed);
}

class ZFilmRun
{
public:
    ZFilmRun(ZDataBase &database, const ZReorgActions &actions, const ZReorgFolders &folders, ZReorgResult &result)
        : FDb(database), FActions(actions), FFolders(folders), FResult(result)
    {
    }

    int Processed = 0;
    int64_t Bytes = 0;

    void Picture(ZBild &picture, const QString &filmKey)
    {
        const QString label = picture.GetFilmPosText() + QStringLiteral(" - ") + picture.GetDisplayCaption();
        QByteArray extracted;
        ZFileDataField *container = picture.GetFileDataField(ZBild::FieldPixFile);
        if (container && container->GetKind() == 0 && container->GetOffset() > 0) {
            extracted = ReadContainer(FDb.GetPixFileName(), container->AsFileData());
            if (extracted.isEmpty()) {
                // A damaged locator would read past the file or beside the picture.
                FResult.Unrepaired.append(FormatLangText(kDamagedLocatorText, {label}));
                ++Processed;
                return;
            }
            const QString folder = FFolders.Pictures + filmKey.toLower() + QLatin1Char('/');
            FDb.WriteStoreFileAfterCommit(folder, folder + picture.Ukey().toLower() + QStringLiteral(".pix.jpg"),
                                          extracted, true);
            container->Clear();
        }
        const QString ownFile = picture.GetFullFileName();
        const bool hasOwnFile = !ownFile.isEmpty();
        const QString storedCopy = hasOwnFile ? QString() : picture.GetPixFileName();
        const bool sourceThere = !extracted.isEmpty() || (hasOwnFile ? QFileInfo::exists(ownFile)
                                                                     : QFileInfo::exists(storedCopy));
        // After a crash between a commit and its files, rows can be without their store files.
        const bool previewMissing = !QFileInfo::exists(picture.GetPreviewFileName());
        const bool thumbMissing = !QFileInfo::exists(picture.GetThumbnailFileName());
        const bool doPreview = FActions.Preview || previewMissing;
        const bool doThumb = FActions.Thumbs || thumbMissing;
        // A size or checksum is refreshed only from a file that decodes: a file cut short would
        // otherwise replace the evidence of what it was.
        const bool refreshesFileData = hasOwnFile && (FActions.FileSize || FActions.Crc32);
        bool original = false;
        bool aborted = false;
        if ((doPreview || doThumb || refreshesFileData) && (sourceThere || (hasOwnFile && picture.GetVolume()))) {
            ZBitmap bitmap;
            if (!extracted.isEmpty())
                original = DecodeExtracted(picture, extracted, bitmap, aborted);
            else
                original = FDb.LoadOriginal(picture, bitmap, aborted);
            // The placeholder of a missing or damaged original never replaces a preview or
            // thumbnail: they may be the last view of the picture there is.
            if (original) {
                if (doPreview)
                    FDb.WritePreview(picture, bitmap);
                if (doThumb)
                    FDb.WriteThumbnail(picture, bitmap);
            }
        }
        if (!sourceThere && (previewMissing || thumbMissing || !hasOwnFile))
            FResult.Unrepaired.append(FormatLangText(kMissingSourceText, {label}));
        else if (!original && !aborted && (!sourceThere || doPreview || doThumb || refreshesFileData))
            FResult.Unrepaired.append(FormatLangText(kDamagedOriginalText, {label}));
        if (hasOwnFile)
            RefreshFileData(picture, ownFile, original);
        picture.UpdateRecord();
        ++Processed;
        if (!extracted.isEmpty())
            Bytes += extracted.size();
        else
            Bytes += SizeOrZero(hasOwnFile ? ownFile : storedCopy);
    }

private:
    bool DecodeExtracted(ZBild &picture, const QByteArray &bytes, ZBitmap &bitmap, bool &aborted)
    {
        try {
            DecodeJpeg(bytes, bitmap);
            return true;
        } catch (const std::exception &) {
            // Not a JPEG after all: the store's own loader draws what it draws for a missing file.
            return FDb.LoadOriginal(picture, bitmap, aborted);
        }
    }

    // Each step's errors are ignored: the file may be gone or unreadable by now. decodes: the
    // file was read as a picture, so its size and checksum are its own.
    void RefreshFileData(ZBild &picture, const QString &fileName, bool decodes)
    {
        if (FActions.Exif && FActions.Iptc) {
            // One read of the file for both.
            try {
                ReimportPictureData(picture, fileName);
            } catch (const std::exception &) {
            }
        } else {
            try {
                if (FActions.Exif)
                    ReimportExifData(picture, fileName);
            } catch (const std::exception &) {
            }
            try {
                if (FActions.Iptc)
                    ReimportIptcData(picture, fileName);
            } catch (const std::exception &) {
            }
        }
        if (!decodes)
            return;
        if (FActions.FileSize) {
            const int64_t size = SizeOrZero(fileName);
            if (size != 0)
                picture.FieldByID(ZBild::FieldSize)->SetAsInt64(size);
        }
        if (FActions.Crc32) {
            QString crc, reason;
            if (GetFileCrc32(FActions.CrcKilobytes, fileName, crc, reason))
                picture.FieldByID(ZBild::FieldCrc32)->SetAsString(crc);
        }
    }

    ZDataBase &FDb;
    const ZReorgActions &FActions;
    const ZReorgFolders &FFolders;
    ZReorgResult &FResult;
};

// A reorganisation rewrites the rows of every film it runs over: the optimiser's picture of the
// tables is redrawn after it, as far as the films committed.
void RecomputeAfterReorganisation(ZDataBase &database)
{
    if (database.Backend())
        RecomputeIndexStatisticsLogged(*TraceStatementsOn(*database.Backend(), QStringLiteral("IndexStatistics")));
}

} // namespace

ZReorgResult RunReorganisation(ZDataBase &database, const QStringList &filmKeys, const ZReorgActions &actions,
                               const ZReorgFolders &folders, ZReorgHost &host)
{
    ZReorgResult result;
    for (const QString &filmKey : filmKeys) {
        database.BeginTransaction();
        try {
            std::unique_ptr<ZFilm> film = ReadAs<ZFilm>(database, columndata::tFilme, filmKey);
            if (!film) {
                // Deleted by another user since the list was filled.
                database.CommitTransaction();
                continue;
            }
            const int number = film->FieldByID(ZFilm::FieldNummer)->AsInteger();
            MakeFilmFolder(folders.Pictures, filmKey, kPicturesFolderText, number);
            MakeFilmFolder(folders.Previews, filmKey, kPreviewsFolderText, number);
            MakeFilmFolder(folders.Thumbnails, filmKey, kThumbnailsFolderText, number);
            const QString filmText = film->GetDisplayText();
            std::unique_ptr<ZResultSet> pictures = database.GetTable(columndata::tBilder)
                                                       ->SelectWhere(QStringLiteral("film = ? order by filmpos"), true,
                                                                     {filmKey});
            ZFilmRun run(database, actions, folders, result);
            while (pictures->Next()) {
                auto *picture = dynamic_cast<ZBild *>(pictures->Current());
                if (!picture)
                    continue;
                host.Step(filmText, picture->GetFilmPosText() + QStringLiteral(" - ") + picture->GetDisplayCaption());
                run.Picture(*picture, filmKey);
                if (host.CancelRequested()) {
                    if (AskYesNoLang(kStopQuestionText) == mrYes) {
                        database.CommitTransaction();
                        RecomputeAfterReorganisation(database);
                        ShowLangFatal(kCancelledText);
                        result.Outcome = ZReorgOutcome::Cancelled;
                        return result;
                    }
                    host.ResetCancel();
                }
            }
            film->FieldByID(ZFilm::FieldBilder)->SetAsInteger(run.Processed);
            film->FieldByID(ZFilm::FieldSize)->SetAsInteger(static_cast<int>(run.Bytes / kMebibyte));
            film->UpdateRecord();
            database.CommitTransaction();
        } catch (const EFolderError &error) {
            // Our own sentence already names the folder and the film.
            database.RollbackTransaction();
            ShowFatalMessage(QString::fromUtf8(error.what()));
            result.Outcome = ZReorgOutcome::Failed;
            return result;
        } catch (const std::exception &error) {
            database.RollbackTransaction();
            constexpr int kReorgFailedText = 9254;
            ShowLangLibraryFatal(kReorgFailedText, ErrorDetail(error));
            result.Outcome = ZReorgOutcome::Failed;
            return result;
        }
    }
    RecomputeAfterReorganisation(database);
    return result;
}
