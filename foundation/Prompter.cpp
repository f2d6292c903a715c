/*
 * Answers the program's modal questions through one replaceable object. Prompter() picks the
 * installed ZPrompter or else the stateless QtPrompter, which either builds a Qt dialog, runs it,
 * copies the answer out and deletes it, or hands over to one of the program's own dialogs. The
 * ZPrompter defaults need no dialog: they turn a request into a plain message() or answer it as
 * cancelled, so a scripted prompter has to supply message() alone.
 */
#include "Prompter.h"

#include "DirectoryBrowser.h"
#include "DlgDatensatzGesperrt.h"
#include "DlgInternalErrorBox.h"
#include "FileDialogs.h"
#include "DlgSindSieSicher.h"
#include "Fortschrittanzeige.h"
#include "OrvenaApplication.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

namespace {

class QtPrompter final : public ZPrompter
{
public:
    ZModalResult message(ZMessageKind kind, const QString &text, int buttons) override
    {
        return show(kind, text, QString(), buttons);
    }
    ZModalResult messageWithDetail(ZMessageKind kind, const QString &text, const QString &detail, int buttons) override
    {
        return show(kind, text, detail, buttons);
    }
    ZConfirmAnswer confirm(const QString &key, bool withUpdate) override;
    void internalError(const QString &id) override;
    QString browse(const ZBrowseRequest &request) override;
    QString saveFile(const ZSaveRequest &request) override;
    QStringList openFiles(const ZOpenFilesRequest &request) override;
    ZOpenFileAnswer openFile(const ZOpenFileRequest &request) override;
    void recordLocked(const ZRecordLockedInfo &info) override;
    bool askText(const ZTextRequest &request, QString &answer) override;

private:
    // The detail goes in the box's smaller second text, not Qt's details button, whose
    // caption would be English.
    static ZModalResult show(ZMessageKind kind, const QString &text, const QString &detail, int buttons)
    {
        QMessageBox::Icon icon = QMessageBox::Information;
        switch (kind) {
        case ZMessageKind::Confirmation: icon = QMessageBox::Question; break;
        case ZMessageKind::Error:
        case ZMessageKind::SevereError: icon = QMessageBox::Critical; break;
        case ZMessageKind::Information: icon = QMessageBox::Information; break;
        case ZMessageKind::Warning: icon = QMessageBox::Warning; break;
        }
        // exec() runs a nested event loop in which the owner form can be destroyed and take its
        // child box along. The QPointer then turns null, where a plain pointer would dangle.
        QPointer<QMessageBox> box = new QMessageBox(icon, ApplicationTitle(), text,
                                                    QMessageBox::NoButton, ActiveOwnerForm());
        if (!detail.isEmpty())
            box->setInformativeText(detail);
        // German captions whatever the system locale says.
        struct Def { int flag; QMessageBox::ButtonRole role; const char *caption; ZModalResult result; };
        static const Def defs[] = {
            {mbYes, QMessageBox::YesRole, "&Ja", mrYes},
            {mbNo, QMessageBox::NoRole, "&Nein", mrNo},
            {mbOK, QMessageBox::AcceptRole, "OK", mrOk},
            {mbCancel, QMessageBox::RejectRole, "Abbrechen", mrCancel},
        };
        // Buttons added by caption have no standard code that exec() could return, so each is kept
        // with its result and found again through clickedButton().
        QList<QPair<QAbstractButton *, ZModalResult>> map;
        for (const Def &d : defs)
            if (buttons & d.flag)
                map.append({box->addButton(QString::fromUtf8(d.caption), d.role), d.result});
        box->exec();
        if (!box)
            return mrCancel;
        // Stands when no listed button was clicked: Cancel if offered, else No, else OK. With
        // mbYes | mbNo (3) the mbCancel bit (8) is unset and mbNo (2) is set, which gives mrNo.
        ZModalResult result = (buttons & mbCancel) ? mrCancel : (buttons & mbNo) ? mrNo : mrOk;
        for (const auto &entry : map)
            if (box->clickedButton() == entry.first)
                result = entry.second;
        // The buttons in map are children of the box and die here, so the result must be settled
        // first.
        delete box;
        return result;
    }
};

ZConfirmAnswer QtPrompter::confirm(const QString &key, bool withUpdate)
{
    return RunDlgSindSieSicher(key, withUpdate);
}

void QtPrompter::internalError(const QString &id)
{
    RunDlgInternalErrorBox(id);
}

QString QtPrompter::browse(const ZBrowseRequest &request)
{
    return RunDirectoryBrowser(request);
}

QString QtPrompter::saveFile(const ZSaveRequest &request)
{
    QPointer<QFileDialog> dialog = new QFileDialog(ActiveOwnerForm(), request.Caption);
    PrepareFileDialog(*dialog, request.StartFolder);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setNameFilter(request.Filter);
    dialog->setDefaultSuffix(request.DefaultSuffix);
    QString chosen;
    // The order matters: dialog is tested after exec() has returned and before selectedFiles() is
    // called on it.
    if (dialog->exec() == QDialog::Accepted && dialog && !dialog->selectedFiles().isEmpty())
        chosen = dialog->selectedFiles().constFirst();
    delete dialog.data();
    return chosen;
}

QStringList QtPrompter::openFiles(const ZOpenFilesRequest &request)
{
    QPointer<QFileDialog> dialog = new QFileDialog(ActiveOwnerForm(), request.Caption);
    PrepareFileDialog(*dialog, request.StartFolder);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(QFileDialog::ExistingFiles);
    // The request holds pairs such as "Name|*.a;*.b", while setNameFilter() expects "Name (*.a
    // *.b)".
    dialog->setNameFilter(FileDialogFilter(request.Filter));
    QStringList chosen;
    if (dialog->exec() == QDialog::Accepted && dialog)
        chosen = dialog->selectedFiles();
    delete dialog.data();
    return chosen;
}

ZOpenFileAnswer QtPrompter::openFile(const ZOpenFileRequest &request)
{
    QPointer<QFileDialog> dialog = new QFileDialog(ActiveOwnerForm(), request.Caption);
    dialog->setObjectName(request.FormName);
    PrepareFileDialog(*dialog, request.StartFolder);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setNameFilter(FileDialogFilter(request.Filter));
    // Stays null without ShowReadOnly, which makes ReadOnly come out false below.
    QCheckBox *readOnlyBox = nullptr;
    if (request.ShowReadOnly) {
        // The box the system's own open dialog offers; Qt's has none, so it goes below the
        // dialog's grid, across its whole width.
        readOnlyBox = new QCheckBox(QStringLiteral("Schreibgeschützt öffnen"), dialog);
        readOnlyBox->setObjectName(QStringLiteral("Chk_ReadOnly"));
        // Rows count from 0, so rowCount() names the first free one: a grid of four rows gets the
        // box in row 4. The span of -1 reaches to the last column.
        if (auto *grid = qobject_cast<QGridLayout *>(dialog->layout()))
            grid->addWidget(readOnlyBox, grid->rowCount(), 0, 1, -1);
    }
    ZOpenFileAnswer answer;
    if (dialog->exec() == QDialog::Accepted && dialog && !dialog->selectedFiles().isEmpty()) {
        answer.FileName = dialog->selectedFiles().constFirst();
        // The check box belongs to the dialog, so it may be read only while the dialog lives,
        // inside this branch and before the delete.
        answer.ReadOnly = readOnlyBox && readOnlyBox->isChecked();
    }
    delete dialog.data();
    return answer;
}

void QtPrompter::recordLocked(const ZRecordLockedInfo &info)
{
    RunDlgDatensatzGesperrt(info);
}

bool QtPrompter::askText(const ZTextRequest &request, QString &answer)
{
    QPointer<QInputDialog> box = new QInputDialog(ActiveOwnerForm());
    box->setWindowTitle(request.Caption);
    box->setLabelText(request.Prompt);
    box->setTextValue(request.Text);
    box->setInputMode(QInputDialog::TextInput);
    // Looked up after setInputMode(), by which time text mode has created the edit. setMaxLength()
    // also shortens text already there: with MaxLength 5 a starting text "ABCDEFG" is cut to
    // "ABCDE".
    if (auto *edit = box->findChild<QLineEdit *>(); edit && request.MaxLength > 0)
        edit->setMaxLength(request.MaxLength);
    // German captions whatever the system locale says.
    box->setOkButtonText(QStringLiteral("OK"));
    box->setCancelButtonText(QStringLiteral("Abbrechen"));
    const bool accepted = box->exec() == QDialog::Accepted && box;
    // On cancel, answer keeps whatever the caller had in it.
    if (accepted)
        answer = box->textValue();
    delete box.data();
    return accepted;
}

// Creates no widget until one of its methods is called, so it can be built during static
// initialisation, before the QApplication.
QtPrompter g_qtPrompter;
ZPrompter *g_prompter = nullptr;

} // namespace

ZModalResult ZPrompter::messageWithDetail(ZMessageKind kind, const QString &text, const QString &detail, int buttons)
{
    // Text "A" with detail "B" becomes "A\n\nB"; without a detail the text goes out as it is, with
    // no trailing blank lines.
    return message(kind, detail.isEmpty() ? text : text + QStringLiteral("\n\n") + detail, buttons);
}

ZConfirmAnswer ZPrompter::confirm(const QString &key, bool /*withUpdate*/)
{
    ZConfirmAnswer answer;
    answer.result = message(ZMessageKind::Confirmation, key, mbYes | mbNo);
    return answer;
}

void ZPrompter::internalError(const QString &id)
{
    message(ZMessageKind::Error, id, mbOK);
}

QString ZPrompter::browse(const ZBrowseRequest & /*request*/)
{
    return QString();
}

QString ZPrompter::saveFile(const ZSaveRequest & /*request*/)
{
    return QString();
}

QStringList ZPrompter::openFiles(const ZOpenFilesRequest & /*request*/)
{
    return QStringList();
}

ZOpenFileAnswer ZPrompter::openFile(const ZOpenFileRequest & /*request*/)
{
    return ZOpenFileAnswer();
}

void ZPrompter::recordLocked(const ZRecordLockedInfo &info)
{
    message(ZMessageKind::Warning, RecordLockedText(info), mbOK);
}

bool ZPrompter::askText(const ZTextRequest & /*request*/, QString & /*answer*/)
{
    return false;
}

ZPrompter &Prompter()
{
    // Looked up on every call, so a reference kept across SetPrompter() still points at the former
    // prompter.
    return g_prompter ? *g_prompter : g_qtPrompter;
}

void SetPrompter(ZPrompter *prompter)
{
    // Stores the pointer alone: the prompter must outlive its installation, and the previous one
    // is neither deleted nor remembered for restoring.
    g_prompter = prompter;
}
