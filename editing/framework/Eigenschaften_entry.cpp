// The entry routines of the property dialogs and their installation: the factory the entities
// ask for their dialog and the editor the catalogue hands records to.
#include "framework/Eigenschaften.h"

#include "attributes/AttributeEigenschaften.h"
#include "masterdata/BenutzerDialogs.h"
#include "framework/DialogRegistry.h"
#include "masterdata/FilmEigenschaften.h"
#include "masterdata/GeoDialogs.h"
#include "masterdata/GruppenDialogs.h"
#include "masterdata/HardwareEigenschaften.h"
#include "masterdata/LaborDialogs.h"
#include "masterdata/StammdatenDialogs.h"
#include "masterdata/UserDataDialogs.h"
#include "masterdata/VolumeEigenschaften.h"
#include "GloVar.h"
#include "Language.h"
#include "ObjectTypes.h"
#include "records/RecordLock.h"
#include "database/CustomisingLoad.h"
#include "database/DataBase.h"
#include "records/ColumnTable.h"

#include <QApplication>
#include <QPointer>

namespace {

// Runs property dialogs over single records and reports the outcome as a key, where an empty key
// means nothing was saved. The creating, copying and editing routines each prepare a ZEntry and
// pass its ownership to RunPropertyDialog, which checks the rights, runs the dialog modally and
// frees it. EditRecordProperties wraps that run in a database transaction. InstallPropertyDialogs
// registers the dialogs and publishes the factory and the editor through which these routines are
// reached.
constexpr int kExistingCaptionText = 91;

class ZRegisteredDialogFactory : public ZPropertyDialogFactory
{
public:
    // The active window becomes the parent and can destroy the dialog with itself, which is why
    // RunPropertyDialog holds the result in a QPointer.
    QDialog *CreatePropertyDialog(ZEntry &entry) override
    {
        return CreateRegisteredDialog(entry.GetTypeCode(), QApplication::activeWindow());
    }
};

class ZDialogEntityEditor : public ZEntityEditor
{
public:
    QString EditEntity(std::unique_ptr<ZEntry> record) override { return RunPropertyDialog(std::move(record)); }
};

} // namespace

std::unique_ptr<ZEntry> NewEntityRecord(const QString &typeCode)
{
    ZTable *table = DataBase ? DataBase->TableByTypeCode(typeCode) : nullptr;
    if (!table)
        return nullptr;
    std::unique_ptr<ZDataRecord> record = table->CreateRecord();
    // Ownership moves on only after the cast has succeeded; a record of another kind is still held
    // by the unique_ptr and is destroyed on return.
    if (!dynamic_cast<ZEntry *>(record.get()))
        return nullptr;
    return std::unique_ptr<ZEntry>(static_cast<ZEntry *>(record.release()));
}

std::unique_ptr<ZDataRecord> NewSavedEntity(const QString &typeCode)
{
    std::unique_ptr<ZEntry> record = NewEntityRecord(typeCode);
    if (!record)
        return nullptr;
    QString key;
    ::EditEntity(std::move(record), key);
    if (key.isEmpty())
        return nullptr;
    // NewEntityRecord succeeded above, so the database and the table exist here. The row is read
    // again by key because the edited record was given away.
    return DataBase->TableByTypeCode(typeCode)->FindByUkey(key);
}

QString RunPropertyDialog(std::unique_ptr<ZEntry> record)
{
    if (!record)
        return QString();
    QPointer<QDialog> created = record->CreatePropertyDialog();
    auto *dialog = qobject_cast<TDlgEigenschaften *>(created.data());
    if (!dialog) {
        // A dialog of a foreign class is freed here; if none was created, deleting null does
        // nothing.
        delete created.data();
        return QString();
    }
    // The parent may go away during the nested event loop; the guard tells.
    QPointer<TDlgEigenschaften> guard(dialog);
    // Deleting through the guard is harmless when the parent has already destroyed the dialog.
    auto freeDialog = [&guard] { delete guard.data(); };

    // Code, newness and caption are taken before the move below, which leaves record null. A null
    // key field marks a new record.
    const QString code = record->GetTypeCode();
    const bool isNew = record->FieldByID(FieldIdUkey)->IsNull();
    const QString caption = isNew ? record->GetTypeName() : GetLangText(kExistingCaptionText);
    dialog->SetEditedRecord(std::move(record));
    if (isNew) {
        // A new record needs the create right. An existing one without the edit right opens
        // view-only if the view right is there, otherwise the dialog is freed unshown.
        if (!HasRight(code, kRightCreate)) {
            freeDialog();
            return QString();
        }
    } else if (!HasRight(code, kRightEdit)) {
        if (!HasRight(code, kRightView)) {
            freeDialog();
            return QString();
        }
        dialog->SetViewOnly();
    }
    dialog->setWindowTitle(caption);
    dialog->PrepareForRecord();
    if (dialog->LoadAborted()) {
        freeDialog();
        return QString();
    }
    const int result = dialog->exec();
    QString key;
    // The guard is tested first, since the raw pointer dangles if the dialog died during exec. An
    // accepted dialog whose record is still new yields no key.
    if (guard && result == QDialog::Accepted && !dialog->IsNewRecord())
        key = dialog->EditedRecord()->Ukey();
    freeDialog();
    return key;
}

void NewEntity(ZEntryClass entityClass, QString &ukey)
{
    // Cleared first, so that a null class leaves no stale key with the caller.
    ukey.clear();
    if (entityClass)
        ukey = RunPropertyDialog(entityClass(DataBase));
}

void NewEntityOfType(const QString &typeCode, QString &ukey, const QList<QPair<uint32_t, QString>> &presets)
{
    ukey.clear();
    std::unique_ptr<ZEntry> record = NewEntityRecord(typeCode);
    if (!record)
        return;
    // Presets go in before the dialog gets the record; field ids the record lacks are skipped.
    for (const auto &[fieldId, key] : presets)
        if (ZField *field = record->FieldByID(fieldId))
            field->SetAsString(key);
    ukey = RunPropertyDialog(std::move(record));
}

void CopyEntity(ZEntryClass entityClass, const ZDataRecord &source, QString &ukey)
{
    ukey.clear();
    if (!entityClass)
        return;
    std::unique_ptr<ZEntry> record = entityClass(DataBase);
    record->CopyFrom(&source);
    ukey = RunPropertyDialog(std::move(record));
}

QString EditRecordProperties(const QString &typeCode, const QString &key)
{
    ZTable *table = DataBase ? DataBase->TableByTypeCode(typeCode) : nullptr;
    if (!table)
        return QString();
    // For this type the film cache is emptied before the row is looked up below.
    if (typeCode == QLatin1String("0100"))
        DataBase->ClearFilmCache();
    std::unique_ptr<ZDataRecord> row = table->FindByUkey(key);
    auto *entry = dynamic_cast<ZEntry *>(row.get());
    if (!entry)
        return QString();
    // row and entry are the same object, so row must let go before record takes over, or it would
    // be deleted twice.
    row.release();
    std::unique_ptr<ZEntry> record(entry);
    // The transaction stays open while the user edits. A refused lock and a cancelled dialog both
    // leave saved empty and end in the rollback.
    DataBase->BeginTransaction();
    QString saved;
    try {
        if (TryLockForEdit(*record))
            saved = RunPropertyDialog(std::move(record));
        if (saved.isEmpty())
            DataBase->RollbackTransaction();
        else
            DataBase->CommitTransaction();
    } catch (...) {
        // The exception may come from the commit or rollback itself, so the transaction is rolled
        // back only if it is still open.
        if (DataBase->InTransaction())
            DataBase->RollbackTransaction();
        throw;
    }
    return saved;
}

void InstallPropertyDialogs()
{
    // Static, because the setters below receive plain addresses that must stay valid after this
    // function returns.
    static ZRegisteredDialogFactory factory;
    static ZDialogEntityEditor editor;
    // The interim forms first: a kind's own dialog replaces its entry.
    RegisterInterimDialogs();
    RegisterStammdatenDialogs();
    RegisterGruppenDialogs();
    RegisterGeoDialogs();
    RegisterAttributeDialogs();
    RegisterBenutzerDialogs();
    RegisterUserDataDialogs();
    RegisterLaborDialogs();
    RegisterFilmDialogs();
    RegisterHardwareDialogs();
    RegisterVolumeDialogs();
    SetPropertyDialogFactory(&factory);
    SetEntityEditor(&editor);
}
