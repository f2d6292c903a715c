/*
 * Builds the form for one tag name and its description and keeps the name in lower case while the
 * user edits it. The dialog stores nothing itself: both edits are public members to be filled and
 * read from outside, and the two actions merely end it with accept or reject.
 */
#include "ExifImportTag.h"

#include "ActionButtons.h"

#include <QAction>
#include <QFormLayout>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QShowEvent>
#include <QVBoxLayout>

namespace {

// The width of the columns tag and caption of exifimport.
constexpr int kTextLength = 50;

} // namespace

TDlgExifImportTag::TDlgExifImportTag(QWidget *parent) : TDlgOrvena(QStringLiteral("DlgExifImportTag"), parent)
{
    setWindowTitle(QStringLiteral("EXIF - Tag"));
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    Edit_Tag = new QLineEdit(this);
    Edit_Tag->setObjectName(QStringLiteral("Edit_Tag"));
    Edit_Tag->setMaxLength(kTextLength);
    Edit_Caption = new QLineEdit(this);
    Edit_Caption->setObjectName(QStringLiteral("Edit_Caption"));
    Edit_Caption->setMaxLength(kTextLength);
    // Room for a name of maker-note length such as canon.autoexposurebracketting.
    for (QLineEdit *edit : {Edit_Tag, Edit_Caption})
        edit->setMinimumWidth(300);
    auto *tagLabel = new QLabel(QStringLiteral("Tag"), this);
    tagLabel->setObjectName(QStringLiteral("Lbl_Tag"));
    tagLabel->setBuddy(Edit_Tag);
    auto *captionLabel = new QLabel(QStringLiteral("Beschreibung"), this);
    captionLabel->setObjectName(QStringLiteral("Lbl_Caption"));
    captionLabel->setBuddy(Edit_Caption);
    form->addRow(tagLabel, Edit_Tag);
    form->addRow(captionLabel, Edit_Caption);
    layout->addLayout(form);

    // Typed or pasted, the tag is lower case, as the import compares it.
    connect(Edit_Tag, &QLineEdit::textEdited, this, [this](const QString &text) {
        const QString lower = text.toLower();
        // Text that is lower case already is left alone, so ordinary typing does not rewrite the
        // edit.
        if (lower == text)
            return;
        // setText moves the cursor to the end, so its place is kept and restored; otherwise a
        // capital typed in the middle of a name would send the next letter to the end. setText
        // does not emit textEdited, so this handler does not call itself.
        const int cursor = Edit_Tag->cursorPosition();
        Edit_Tag->setText(lower);
        Edit_Tag->setCursorPosition(cursor);
    });

    Action_OK = new QAction(QStringLiteral("OK"), this);
    Action_OK->setObjectName(QStringLiteral("Action_OK"));
    Action_OK->setToolTip(QStringLiteral("Änderungen übernehmen"));
    // Key_Return is the main key and Key_Enter the one on the number pad; both accept.
    Action_OK->setShortcuts({QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
    Action_Cancel = new QAction(QStringLiteral("Abbrechen"), this);
    Action_Cancel->setObjectName(QStringLiteral("Action_Cancel"));
    Action_Cancel->setToolTip(QStringLiteral("Bearbeitung abbrechen"));
    Action_Cancel->setShortcut(QKeySequence(Qt::Key_Escape));
    connect(Action_OK, &QAction::triggered, this, &QDialog::accept);
    connect(Action_Cancel, &QAction::triggered, this, &QDialog::reject);
    layout->addLayout(NewActionButtonRow(this, {Action_OK, Action_Cancel}));
}

void TDlgExifImportTag::showEvent(QShowEvent *event)
{
    TDlgOrvena::showEvent(event);
    // The texts must be set before the dialog is shown, as they are looked at here. With "fnumber"
    // and no description the focus goes to Edit_Caption; with both edits empty or both filled it
    // is not moved.
    if (!Edit_Tag->text().isEmpty() && Edit_Caption->text().isEmpty())
        Edit_Caption->setFocus();
}
