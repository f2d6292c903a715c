/*
 * Keeps one database transaction with a lock on each picture row around a modal dialog, and
 * restores that state when the server drops the session. LockRecordsForEditing opens the
 * transaction and collects keys and rows; RunPictureEditDialog keeps the rows in a local record,
 * publishes it through the file-wide pointer RunningPictureEdit while the dialog runs, and commits
 * at the end. RegainLostPictureEdit works on that published record and compares freshly read rows
 * with the kept ones. PictureEditLost only reads it, so outside a running locked edit both return
 * false.
 */
#include "pictures/PictureEditing.h"

#include "GloVar.h"
#include "Language.h"
#include "MessageBoxes.h"
#include "WaitCursor.h"
#include "ObjectTypes.h"
#include "database/DataBase.h"
#include "records/RecordLock.h"
#include "records/Records.h"
#include "records/TableNumbers.h"

#include <QDialog>
#include <QPointer>

namespace {

constexpr int kPicturesLockedText = 369;
constexpr int kPicturesText = 62;
constexpr int kPictureText = 8519;
constexpr int kEditLostWithWritesText = 9105;
constexpr int kAnotherUserText = 9107;
constexpr int kPicturesChangedMeanwhileText = 9410;

// The picture edit whose dialog runs now, with its rows as this session last read them locked.
struct ZRunningPictureEdit
{
    ZTable *Table = nullptr;
    // Set when a regain starts and cleared once the remaining rows are locked again, so a regain
    // that stops halfway leaves it true and the next save tries again.
    bool Lost = false;
    std::vector<std::unique_ptr<ZDataRecord>> Rows;
};
// Points at a local of RunPictureEditDialog, which must put the former value back on every way
// out; null while no locked picture edit runs.
ZRunningPictureEdit *RunningPictureEdit = nullptr;

// The commit at the dialog's end. A session the server dropped meanwhile (a restart) with
// nothing written in it loses nothing: the edit ends on a new one. With writes, the loss is the
// error it is.
void CommitPictureEdit()
{
    // The ping brings a lost session to light before the commit. If RenewLostTransaction then
    // succeeds, the commit below closes the new, empty transaction; if it returns false, the
    // original error goes on to the caller.
    if (ZBackend *backend = DataBase->IsServer() ? DataBase->Backend() : nullptr) {
        try {
            backend->Ping();
        } catch (const EDatabaseError &error) {
            if (error.Kind() != ZDbErrorKind::ConnectionLost || !DataBase->RenewLostTransaction())
                throw;
        }
    }
    DataBase->CommitTransaction();
}

} // namespace

bool LockPicturesForEditing(const QStringList &keys, QStringList &locked)
{
    locked.clear();
    if (!DataBase)
        return false;
    return LockRecordsForEditing(*DataBase->GetTable(columndata::tBilder), keys, locked);
}

bool LockRecordsForEditing(ZTable &table, const QStringList &keys, QStringList &locked,
                           std::vector<std::unique_ptr<ZDataRecord>> *rows)
{
    if (rows)
        rows->clear();
    locked.clear();
    if (!DataBase)
        return false;
    // Stays open when the function returns true, since the row locks live in it; ending it is then
    // the caller's task. The false returns below and the exception path roll it back.
    DataBase->BeginTransaction();
    try {
        auto hourglass = std::make_unique<ZWaitCursor>();
        // One question covers the whole list. With keys A, B, C, D and B and D locked elsewhere,
        // it is asked at B; after a yes D is dropped silently and locked holds A and C, after a no
        // the rollback also gives up the lock on A.
        bool asked = false;
        for (const QString &key : keys) {
            std::unique_ptr<ZDataRecord> record = table.FindByUkey(key);
            if (!record)
                continue;
            if (record->LockForEdit()) {
                locked.append(key);
                if (rows)
                    rows->push_back(std::move(record));
                continue;
            }
            if (asked)
                continue;
            asked = true;
            hourglass->Restore();
            if (AskYesNoLang(kPicturesLockedText) != mrYes) {
                locked.clear();
                if (rows)
                    rows->clear();
                DataBase->RollbackTransaction();
                return false;
            }
            hourglass = std::make_unique<ZWaitCursor>();
        }
    } catch (...) {
        locked.clear();
        if (rows)
            rows->clear();
        DataBase->RollbackTransaction();
        throw;
    }
    // Also reached with an empty key list or when all the pictures are gone; no transaction is
    // left open for nothing.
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
    if (!DataBase)
        return false;
    // One who may only look holds no lock that would keep an editor out of these pictures.
    if (!HasRight(QStringLiteral("1000"), kRightEdit)) {
        std::unique_ptr<QDialog> dialog = makeDialog(keys);
        if (!dialog)
            return false;
        dialog->setWindowTitle(PictureCountCaption(dialog->windowTitle(), int(keys.size())));
        QPointer<QDialog> guard(dialog.get());
        const bool accepted = dialog->exec() == QDialog::Accepted;
        if (!guard)
            (void)dialog.release();
        return accepted;
    }
    ZRunningPictureEdit edit;
    edit.Table = DataBase->GetTable(columndata::tBilder);
    QStringList locked;
    if (!LockRecordsForEditing(*edit.Table, keys, locked, &edit.Rows))
        return false;
    // A dialog may open another picture edit; the outer one is the running one again after it.
    ZRunningPictureEdit *outer = RunningPictureEdit;
    RunningPictureEdit = &edit;
    bool accepted = false;
    try {
        std::unique_ptr<QDialog> dialog = makeDialog(locked);
        if (dialog) {
            dialog->setWindowTitle(PictureCountCaption(dialog->windowTitle(), int(locked.size())));
            // The owner may go away during the nested event loop; the guard tells.
            QPointer<QDialog> guard(dialog.get());
            accepted = dialog->exec() == QDialog::Accepted;
            // Whoever deleted the dialog has freed it already; releasing the pointer keeps the
            // unique_ptr from deleting it a second time.
            if (!guard)
                (void)dialog.release();
        }
        RunningPictureEdit = outer;
        // Reached with a null dialog too: the transaction opened for the locks has to end either
        // way.
        CommitPictureEdit();
    } catch (...) {
        RunningPictureEdit = outer;
        if (DataBase->InTransaction())
            DataBase->RollbackTransaction();
        throw;
    }
    return accepted;
}

bool RegainLostPictureEdit()
{
    if (!DataBase || !RunningPictureEdit)
        return false;
    ZRunningPictureEdit &edit = *RunningPictureEdit;
    edit.Lost = true;
    try {
        if (!DataBase->RenewLostTransaction()) {
            ShowErrorMessage(GetLangText(kEditLostWithWritesText));
            return false;
        }
        QStringList editors;
        QStringList changes;
        std::vector<std::unique_ptr<ZDataRecord>> current;
        // Fresh rows are gathered aside and replace edit.Rows only after the loop, so a lock
        // refused halfway leaves the old rows as the basis of comparison for the next try.
        for (const std::unique_ptr<ZDataRecord> &asRead : edit.Rows) {
            std::unique_ptr<ZDataRecord> row = edit.Table->FindByUkey(asRead->Ukey());
            // A picture deleted meanwhile is passed over by the save loop, as one gone before.
            if (!row)
                continue;
            if (!TryLockForEdit(*row))
                return false;
            QStringList columns;
            for (const int i : asRead->RowChangesSince(*row)) {
                const ZField *field = row->GetFields().GetField(i);
                // A stamp says only that someone saved, not what.
                if (field->Id() == FieldIdUpdated || field->Id() == FieldIdCreated || field->Id() == FieldIdCreator
                    || field->Id() == FieldIdEditor)
                    continue;
                columns.append(field->ColumnName() + QStringLiteral(": ") + field->AsDisplayText());
            }
            if (!columns.isEmpty()) {
                const QString editor = TextOf(*row, FieldIdEditor).trimmed();
                const QString who = editor.isEmpty() ? GetLangText(kAnotherUserText) : editor;
                if (!editors.contains(who))
                    editors.append(who);
                changes.append(TextOf(*row, FieldIdCaption) + QStringLiteral(" (") + columns.join(QStringLiteral(", "))
                               + QLatin1Char(')'));
            }
            current.push_back(std::move(row));
        }
        edit.Rows = std::move(current);
        // Cleared before the changes are reported: the false below only stops this save, and the
        // next OK writes without another regain, the user having seen the message.
        edit.Lost = false;
        if (changes.isEmpty())
            return true;
        ShowWarningMessage(
            FormatLangText(kPicturesChangedMeanwhileText, {editors.join(QStringLiteral(", ")), changes.join(QLatin1Char('\n'))}));
        return false;
    } catch (const std::exception &error) {
        ShowErrorMessage(QString::fromUtf8(error.what()));
        return false;
    }
}

bool PictureEditLost()
{
    return RunningPictureEdit && RunningPictureEdit->Lost;
}
