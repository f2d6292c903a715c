#include "window/PictureFiles.h"

#include "browser/Browser.h"
#include "browser/ThumbCache.h"
#include "DirectoryBrowser.h"
#include "GloVar.h"
#include "MessageBoxes.h"
#include "database/DataBase.h"
#include "Language.h"
#include "entities/Bild.h"
#include "entities/Volume.h"
#include "fields/Fields.h"
#include "records/RecordLock.h"
#include "records/TableNumbers.h"
#include "records/Tables.h"
#include "store/PictureStore.h"
#include "entities/EntrySupport.h"

#include <QDir>
#include <QFileInfo>

#include <memory>

namespace {

ZTable &PictureTable()
{
    ZTable *table = DataBase ? DataBase->TableByName(QStringLiteral("bilder")) : nullptr;
    if (!table)
        ShowInternalError("5A0C7E2B7F3D4B5C9E16A2D0C4B8E731");
    return *table;
}

// Another row whose file is the same one keeps that file alive: the trash would take it from
// under a picture that is still catalogued.
bool FileStillReferenced(const ZBild &deleted, const QString &fullPath)
{
    const QString column = deleted.FieldByID(ZBild::FieldFileName)->AsString();
    std::unique_ptr<ZResultSet> rows =
        PictureTable().SelectWhere(QStringLiteral("filename = ? and ukey <> ?"), true, {column, deleted.Ukey()});
    while (rows->Next())
        if (auto *other = dynamic_cast<ZBild *>(rows->Current()); other && other->GetFullFileName() == fullPath)
            return true;
    return false;
}

constexpr int kOutsideVolumeText = 8102;
constexpr int kLinkedFileQuestionText = 8103;

// With links and ".." followed: a stored name can lead anywhere, and the volume's folder may
// itself be reached through a link.
bool InsideFolder(const QString &file, const QString &folder)
{
    const QString base = QFileInfo(folder).canonicalFilePath();
    const QString resolved = QFileInfo(file).canonicalFilePath();
    return !base.isEmpty() && !resolved.isEmpty() && resolved.startsWith(base + QLatin1Char('/'));
}

// The file the deletion may send to the trash: one inside the picture's volume folder; a linked
// picture's file (no volume) once the user said so; empty for anything else.
QString FileToDelete(const ZBild &picture)
{
    if (!HasOwnFile(picture))
        return QString();
    const QString file = picture.GetFullFileName();
    if (FileStillReferenced(picture, file))
        return QString();
    const QFileInfo info(file);
    // Gone already: the trash says so.
    if (!info.exists() && !info.isSymLink())
        return file;
    if (const std::unique_ptr<ZVolume> volume = picture.GetVolume()) {
        if (info.isFile() && InsideFolder(file, volume->ResolveVolumePath()))
            return file;
        ShowWarningMessage(FormatLangText(kOutsideVolumeText, {file, volume->ResolveVolumePath()}));
        return QString();
    }
    if (!info.isFile())
        return QString();
    return AskYesNoLangFmt(kLinkedFileQuestionText, {file}) == mrYes ? file : QString();
}

} // namespace

bool HasOwnFile(const ZBild &picture)
{
    return !picture.FieldByID(ZBild::FieldFileName)->AsString().isEmpty();
}

QString PictureOriginalFile(const ZBild &picture)
{
    return HasOwnFile(picture) ? picture.GetFullFileName() : picture.GetPixFileName();
}

std::vector<std::shared_ptr<ZBild>> PicturesOfFile(const QString &file)
{
    std::vector<std::shared_ptr<ZBild>> pictures;
    if (!DataBase || file.isEmpty())
        return pictures;
    const QString full = QFileInfo(file).absoluteFilePath();
    const QString canonical = QFileInfo(full).canonicalFilePath();
    // The names a picture may keep for the file: the whole path, or the rest after a volume's
    // folder, as the import cuts it.
    QStringList names{full};
    const std::unique_ptr<ZResultSet> volumes = DataBase->GetTable(columndata::tVolumes)->SelectAll(true);
    while (volumes->Next())
        if (const auto *volume = dynamic_cast<const ZVolume *>(volumes->Current())) {
            const QString folder = volume->ResolveVolumePath();
            if (!folder.isEmpty() && full.startsWith(folder) && !names.contains(full.mid(folder.size())))
                names.append(full.mid(folder.size()));
        }
    for (const QString &name : std::as_const(names)) {
        std::unique_ptr<ZResultSet> rows = PictureTable().SelectWhere(QStringLiteral("filename = ?"), false, {name});
        while (rows->Next()) {
            auto *picture = dynamic_cast<ZBild *>(rows->Current());
            if (!picture)
                continue;
            const QString named = picture->GetFullFileName();
            if (named == full || (!canonical.isEmpty() && QFileInfo(named).canonicalFilePath() == canonical))
                pictures.push_back(std::shared_ptr<ZBild>(picture));
            else
                delete picture;
        }
    }
    return pictures;
}

void ReloadPicturesOfFile(const QString &file, TDlgBrowser *browser)
{
    for (const std::shared_ptr<ZBild> &picture : PicturesOfFile(file)) {
        try {
            entrysupport::ZWriteLevel level(*DataBase);
            if (!TryLockForEdit(*picture))
                continue;
            const QDate imported = picture->FieldByID(ZBild::FieldImported)->AsDate();
            picture->LoadPictureFile(picture->GetFullFileName(), 1);
            picture->FieldByID(ZBild::FieldImported)->SetAsDate(imported);
            picture->UpdateRecord();
            level.Commit();
        } catch (const EPictureSkipped &) {
            // Told of already; the picture keeps what it had.
            continue;
        }
        // The new store files exist from the commit on.
        if (ThumbnailCache)
            ThumbnailCache->RemoveEntry(picture->Ukey());
        if (browser)
            browser->RefreshPicture(*picture);
    }
}

ZPictureDeletion DeletePicture(ZBild &picture, bool deleteFiles, TDlgBrowser *browser)
{
    // Asked and decided before anything changes.
    const QString file = deleteFiles ? FileToDelete(picture) : QString();
    {
        // Left without Commit (the lock refused, an error), the level rolls back.
        entrysupport::ZWriteLevel level(*DataBase);
        if (!TryLockForDelete(picture))
            return ZPictureDeletion::Locked;
        picture.DeleteRecord();
        level.Commit();
    }
    // The row is gone: whatever stops the run now, the list must not show it any more.
    if (browser)
        browser->RemovePictures(picture);
    if (!file.isEmpty() && !DeleteToRecycleBin({file}, true)) {
        ShowLangWarningCancel(711);
        return ZPictureDeletion::TrashFailed;
    }
    return ZPictureDeletion::Deleted;
}
