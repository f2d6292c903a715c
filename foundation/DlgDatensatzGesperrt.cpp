/*
 * Locks a record for editing or deleting and, when the lock is refused, has the user told which
 * object is held. Both lock wrappers run through one helper, which turns a refusal into a
 * ZRecordLockedInfo and hands it to the prompter. The same contents can be shown in two ways, as
 * the modal box or as one plain message built from the form's texts.
 */
#include "DlgDatensatzGesperrt.h"

#include "Fortschrittanzeige.h"
#include "Language.h"
#include "ObjectTypes.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace {

// Names the dialog and is also the key for GetFormText, so the plain message looks up its texts
// under the box's own form name.
const QString kForm = QStringLiteral("DlgDatensatzGesperrt");

// The member pointer chooses the lock to take; the call through it is still virtual, so the
// record's own override runs.
bool TryLock(ZLockable &record, ZLockResult (ZLockable::*lock)())
{
    const ZLockResult result = (record.*lock)();
    if (result.Granted)
        return true;
    // The info is gathered only after a refusal, so a granted lock costs no look-up of type or
    // caption.
    Prompter().recordLocked(RecordLockedInfo(record));
    return false;
}

} // namespace

TDlgDatensatzGesperrt::TDlgDatensatzGesperrt(QWidget *parent)
    : TDlgOrvena(kForm, parent)
{
    setWindowTitle(QStringLiteral("Datensatz gesperrt"));
    // No name: the picture is no text to translate.
    Image1 = new QLabel(this);
    const int iconSize = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
    Image1->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning, nullptr, this).pixmap(iconSize));
    Image1->setAlignment(Qt::AlignTop);

    Label1 = new QLabel(QStringLiteral("Der Datensatz wird gerade von einem anderen Benutzer bearbeitet."), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setWordWrap(true);
    Lbl_Objekttyp = new QLabel(QStringLiteral("Objekttyp:"), this);
    Lbl_Objekttyp->setObjectName(QStringLiteral("Lbl_Objekttyp"));
    Lbl_Caption = new QLabel(QStringLiteral("Bezeichnung:"), this);
    Lbl_Caption->setObjectName(QStringLiteral("Lbl_Caption"));
    Lbl_Objekttyp_ = new QLabel(this);
    Lbl_Objekttyp_->setObjectName(QStringLiteral("Lbl_Objekttyp_"));
    Lbl_Caption_ = new QLabel(this);
    Lbl_Caption_->setObjectName(QStringLiteral("Lbl_Caption_"));
    Btn_Abbrechen = new QPushButton(QStringLiteral("Abbrechen"), this);
    Btn_Abbrechen->setObjectName(QStringLiteral("Btn_Abbrechen"));
    connect(Btn_Abbrechen, &QPushButton::clicked, this, [this] { done(mrCancel); });

    auto *data = new QGridLayout;
    data->addWidget(Lbl_Objekttyp, 0, 0);
    data->addWidget(Lbl_Objekttyp_, 0, 1);
    data->addWidget(Lbl_Caption, 1, 0);
    data->addWidget(Lbl_Caption_, 1, 1);
    data->setColumnStretch(1, 1);
    auto *text = new QVBoxLayout;
    text->addWidget(Label1);
    text->addLayout(data);
    auto *top = new QHBoxLayout;
    top->addWidget(Image1);
    top->addLayout(text, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Btn_Abbrechen);
    auto *main = new QVBoxLayout(this);
    main->addLayout(top);
    // Takes up spare height, so the button stays at the bottom edge when the box grows.
    main->addStretch();
    main->addLayout(buttons);
    setMinimumWidth(360);
}

ZRecordLockedInfo RecordLockedInfo(const ZLockable &record)
{
    TGlobalObjectData data;
    GetObjectTypeData(record.LockTypeCode(), data);
    ZRecordLockedInfo info;
    // An unknown code has no type text, and text 0 is none.
    info.TypeName = data.TypeText ? GetLangText(data.TypeText) : QString();
    info.Caption = record.LockCaption();
    return info;
}

QString RecordLockedText(const ZRecordLockedInfo &info)
{
    QString text = GetFormText(kForm, QStringLiteral("Label1"));
    // One filled field is enough for both lines: with type "Film" and no caption, the second label
    // follows with nothing after it. With both empty, as from ShowRecordLocked, the first sentence
    // stands alone.
    if (!info.TypeName.isEmpty() || !info.Caption.isEmpty()) {
        text += QLatin1Char('\n') + GetFormText(kForm, QStringLiteral("Lbl_Objekttyp")) + QLatin1Char(' ') + info.TypeName;
        text += QLatin1Char('\n') + GetFormText(kForm, QStringLiteral("Lbl_Caption")) + QLatin1Char(' ') + info.Caption;
    }
    return text;
}

void RunDlgDatensatzGesperrt(const ZRecordLockedInfo &info)
{
    // exec() runs its own event loop, in which the dialog may be destroyed; the QPointer is null
    // then, and the delete below does nothing.
    QPointer<TDlgDatensatzGesperrt> dlg = TDlgOrvena::create<TDlgDatensatzGesperrt>(ActiveOwnerForm());
    dlg->Lbl_Objekttyp_->setText(info.TypeName);
    dlg->Lbl_Caption_->setText(info.Caption);
    dlg->exec();
    delete dlg;
}

bool TryLockForEdit(ZLockable &record)
{
    return TryLock(record, &ZLockable::LockRowForEdit);
}

bool TryLockForDelete(ZLockable &record)
{
    return TryLock(record, &ZLockable::LockRowForDelete);
}

void ShowRecordLocked()
{
    Prompter().recordLocked(ZRecordLockedInfo());
}
