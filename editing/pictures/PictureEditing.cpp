#include "pictures/PictureEditing.h"

#include "GloVar.h"
#include "Language.h"
#include "MessageBoxes.h"
#include "WaitCursor.h"
#include "database/DataBase.h"
#include "records/Records.h"
#include "records/TableNumbers.h"

#include <QDialog>
#include <QPointer>

namespace {

constexpr int kPicturesLockedText = 369;
constexpr int kPicturesText = 62;
constexpr int kPictureText = 8519;

} // namespace

bool LockPicturesForEditing(const QStringList &keys, QStringList &locked)
{
    locked.clear();
    if (!DataBase)
        return false;
    return LockRecordsForEditing(*DataBase->GetTable(columndata::tBilder), keys, locked);
}

bool LockRecordsForEditing(ZTable &table, const QStringList &keys, QStringList &locked)
{
    locked.clear();
    if (!DataBase)
        return false;
    DataBase->BeginTransaction();
    try {
        auto hourglass = std::make_unique<ZWaitCursor>();
        bool asked = false;
        for (const QString &key : keys) {
            std::unique_ptr<ZDataRecord> record = table.FindByUkey(key);
            if (!record)
                continue;
            if (record->LockForEdit()) {
                locked.append(key);
                continue;
            }
            if (asked)
                continue;
            asked = true;
            hourglass->Restore();
            if (AskYesNoLang(kPicturesLockedText) != mrYes) {
                locked.clear();
                DataBase->RollbackTransaction();
                return false;
            }
            hourglass = std::make_unique<ZWaitCursor>();
        }
    } catch (...) {
        locked.clear();
        DataBase->RollbackTransaction();
        throw;
    }
    if (locked.isEmpty()) {
        DataBase->RollbackTransaction();
        return false;
    }
    return true;
}

QString PictureCountCaption(const QString &caption, int count)
{
    return ObjectCountCaption(caption, count, CountLangText(count, kPictureText, kPicturesText));
}

QString ObjectCountCaption(const QString &caption, int count, int countText)
{
    return QStringLiteral("%1 (%2 %3)").arg(caption).arg(count).arg(GetLangText(countText));
}

bool RunPictureEditDialog(const QStringList &keys,
                          const std::function<std::unique_ptr<QDialog>(const QStringList &locked)> &makeDialog)
{
    QStringList locked;
    if (!LockPicturesForEditing(keys, locked))
        return false;
    bool accepted = false;
    try {
        std::unique_ptr<QDialog> dialog = makeDialog(locked);
        if (dialog) {
            dialog->setWindowTitle(PictureCountCaption(dialog->windowTitle(), int(locked.size())));
            // The owner may go away during the nested event loop; the guard tells.
            QPointer<QDialog> guard(dialog.get());
            accepted = dialog->exec() == QDialog::Accepted;
            if (!guard)
                (void)dialog.release();
        }
        DataBase->CommitTransaction();
    } catch (...) {
        if (DataBase->InTransaction())
            DataBase->RollbackTransaction();
        throw;
    }
    return accepted;
}
