#pragma once
// The record-locked box and the wrappers that lock a record for editing or deleting and tell
// the user which object another session holds.
#include "OrvenaBaseDialog.h"
#include "Prompter.h"

class QLabel;
class QPushButton;

// Who holds a lock, as far as the database tells; row locks of a server often tell nothing.
// The box names only the object; the lock lists show the holders.
struct ZLockHolder
{
    QString SessionKey;
    QString UserShortSign;
    QString Computer;
};

struct ZLockResult
{
    bool Granted = false;
    ZLockHolder Holder; // when refused
};

// What the wrappers lock. The catalogue's records implement it over their row locks; a
// database that takes no locks (a local file) grants every lock.
class ZLockable
{
public:
    virtual ~ZLockable() = default;
    virtual ZLockResult LockRowForEdit() = 0;
    virtual ZLockResult LockRowForDelete() = 0;
    // The record's object type code and its designation (field 1) as text.
    virtual QString LockTypeCode() const = 0;
    virtual QString LockCaption() const = 0;
};

class TDlgDatensatzGesperrt : public TDlgOrvena
{
    Q_OBJECT
public:
    explicit TDlgDatensatzGesperrt(QWidget *parent = nullptr);

    QLabel *Image1;
    QLabel *Label1;
    QLabel *Lbl_Objekttyp;
    QLabel *Lbl_Caption;
    QLabel *Lbl_Objekttyp_;
    QLabel *Lbl_Caption_;
    QPushButton *Btn_Abbrechen;
};

// True when the lock was taken; otherwise the box names the record and the result is false.
// The caller then abandons its edit or deletion.
bool TryLockForEdit(ZLockable &record);
bool TryLockForDelete(ZLockable &record);
// The box without object, for callers that found the lock themselves.
void ShowRecordLocked();

// The box's contents for a record: its type's name (TypeText of the type code) and its caption.
ZRecordLockedInfo RecordLockedInfo(const ZLockable &record);
// The box's texts as one message, for prompters that do not know the box.
QString RecordLockedText(const ZRecordLockedInfo &info);
// Shows the real box modally; the Qt prompter's answer to ZPrompter::recordLocked.
void RunDlgDatensatzGesperrt(const ZRecordLockedInfo &info);
