/*
 * Builds and runs the modal prompt for a missing picture medium. A click on a button stores its
 * answer in FAnswer and closes the dialog, and ExecuteAskForMedia reads that answer and the check
 * box back before it deletes the dialog. ZMediumDialogPrompter puts this behind the prompter
 * interface: askForMedium runs the prompt, while the other questions go unchanged to the wrapped
 * prompter.
 */
#include "masterdata/AskForMedia.h"

#include "Fortschrittanzeige.h"
#include "framework/NamedWidgets.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

TDlgAskForMedia::TDlgAskForMedia(QWidget *parent) : TDlgOrvena(QStringLiteral("DlgAskForMedia"), parent)
{
    setWindowTitle(QStringLiteral("Medium einlegen"));
    setWindowFlags(windowFlags() | Qt::WindowStaysOnTopHint);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(NewNamedLabel(this, "Lbl_Bild", "Das Bild"));
    Lbl_BildName = NewNamedLabel(this, "Lbl_BildName", "");
    // The bold font is a copy of this label's own font, so family and size stay; Lbl_DriveName
    // gets the same copy further down.
    QFont bold = Lbl_BildName->font();
    bold.setBold(true);
    Lbl_BildName->setFont(bold);
    layout->addWidget(Lbl_BildName);
    layout->addWidget(NewNamedLabel(this, "Lbl_NotFound", "konnte nicht gefunden werden..."));
    layout->addSpacing(8);
    layout->addWidget(NewNamedLabel(this, "Lbl_Demand", "Das Volume wurde so eingestellt, das nach dem Medium"));
    Lbl_DriveName = NewNamedLabel(this, "Lbl_DriveName", "");
    Lbl_DriveName->setFont(bold);
    layout->addWidget(Lbl_DriveName);
    layout->addWidget(NewNamedLabel(this, "Lbl_Asked", "gefragt werden soll !"));
    layout->addSpacing(8);
    layout->addWidget(NewNamedLabel(this, "Lbl_Insert", "Bitte legen sie das Medium in das entsprechende Laufwerk"));
    Chk_NoAskAnymore = new QCheckBox(QStringLiteral("Dieses Volume nicht mehr anfordern"), this);
    Chk_NoAskAnymore->setObjectName(QStringLiteral("Chk_NoAskAnymore"));
    layout->addWidget(Chk_NoAskAnymore);
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    // The click handler copies answer because this lambda's parameters are gone by the time the
    // user clicks; row is touched only while the constructor runs.
    auto button = [&](const char *name, const char *text, ZMediumAnswer answer) {
        auto *target = new QPushButton(QString::fromUtf8(text), this);
        target->setObjectName(QString::fromLatin1(name));
        row->addWidget(target);
        connect(target, &QPushButton::clicked, this, [this, answer] {
            // Stored before done(), which ends exec(): the result code is Accepted for both Retry
            // and Ignore, so only FAnswer tells them apart.
            FAnswer = answer;
            done(answer == ZMediumAnswer::Cancel ? QDialog::Rejected : QDialog::Accepted);
        });
        return target;
    };
    Btn_Retry = button("Btn_Retry", "Wiederholen", ZMediumAnswer::Retry);
    Btn_Ignore = button("Btn_Ignore", "Ignorieren", ZMediumAnswer::Ignore);
    Btn_Cancel = button("Btn_Cancel", "Abbrechen", ZMediumAnswer::Cancel);
    Btn_Retry->setDefault(true);
    layout->addLayout(row);
    // Escape and the close box reject without a button: the answer stays Cancel.
}

ZMediumAnswer ExecuteAskForMedia(const QString &fileName, const QString &driveName, bool &noAskAnymore)
{
    // exec() runs its own event loop, in which the owner form may be destroyed and take the dialog
    // with it. The QPointer turns null then, where a plain pointer would dangle.
    QPointer<TDlgAskForMedia> dialog = TDlgOrvena::create<TDlgAskForMedia>(ActiveOwnerForm());
    dialog->Lbl_BildName->setText(fileName);
    dialog->Lbl_DriveName->setText(driveName);
    dialog->Chk_NoAskAnymore->setChecked(noAskAnymore);
    dialog->exec();
    // With the dialog gone its check box can't be read, so noAskAnymore keeps the value the caller
    // passed in.
    if (!dialog)
        return ZMediumAnswer::Cancel;
    noAskAnymore = dialog->Chk_NoAskAnymore->isChecked();
    // Copied out first, since the answer lives in the dialog that the next line destroys.
    const ZMediumAnswer answer = dialog->Answer();
    delete dialog;
    return answer;
}

ZMediumAnswer ZMediumDialogPrompter::askForMedium(const QString &fileName, const QString &driveName, bool &noAskAnymore)
{
    return ExecuteAskForMedia(fileName, driveName, noAskAnymore);
}

ZModalResult ZMediumDialogPrompter::message(ZMessageKind kind, const QString &text, int buttons)
{
    return FInner.message(kind, text, buttons);
}

ZConfirmAnswer ZMediumDialogPrompter::confirm(const QString &key, bool withUpdate)
{
    return FInner.confirm(key, withUpdate);
}

void ZMediumDialogPrompter::internalError(const QString &id)
{
    FInner.internalError(id);
}

QString ZMediumDialogPrompter::browse(const ZBrowseRequest &request)
{
    return FInner.browse(request);
}

QString ZMediumDialogPrompter::saveFile(const ZSaveRequest &request)
{
    return FInner.saveFile(request);
}

QStringList ZMediumDialogPrompter::openFiles(const ZOpenFilesRequest &request)
{
    return FInner.openFiles(request);
}

ZOpenFileAnswer ZMediumDialogPrompter::openFile(const ZOpenFileRequest &request)
{
    return FInner.openFile(request);
}

void ZMediumDialogPrompter::recordLocked(const ZRecordLockedInfo &info)
{
    FInner.recordLocked(info);
}

bool ZMediumDialogPrompter::askText(const ZTextRequest &request, QString &answer)
{
    return FInner.askText(request, answer);
}
