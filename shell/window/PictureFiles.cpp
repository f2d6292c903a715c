#include "window/PictureFiles.h"

#include "browser/Browser.h"
#include "DirectoryBrowser.h"
#include "GloVar.h"
#include "MessageBoxes.h"
#include "database/DataBase.h"
#include "entities/Bild.h"
#include "fields/Fields.h"
#include "records/RecordLock.h"
#include "records/Tables.h"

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

} // namespace

bool HasOwnFile(const ZBild &picture)
{
    return !picture.FieldByID(ZBild::FieldFileName)->AsString().isEmpty();
}

QString PictureOriginalFile(const ZBild &picture)
{
    return HasOwnFile(picture) ? picture.GetFullFileName() : picture.GetPixFileName();
}

ZPictureDeletion DeletePicture(ZBild &picture, bool deleteFiles, TDlgBrowser *browser)
{
    QString file;
    DataBase->BeginTransaction();
    try {
        if (!TryLockForDelete(picture)) {
            DataBase->RollbackTransaction();
            return ZPictureDeletion::Locked;
        }
        if (deleteFiles && HasOwnFile(picture))
            file = picture.GetFullFileName();
        picture.DeleteRecord();
        DataBase->CommitTransaction();
    } catch (...) {
        DataBase->RollbackTransaction();
        throw;
    }
    // The row is gone: whatever stops the run now, the list must not show it any more.
    if (browser)
        browser->RemovePictures(picture);
    if (!file.isEmpty() && !FileStillReferenced(picture, file) && !DeleteToRecycleBin({file}, true)) {
        ShowLangWarningCancel(711);
        return ZPictureDeletion::TrashFailed;
    }
    return ZPictureDeletion::Deleted;
}
