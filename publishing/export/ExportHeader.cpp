/*
 * A modal dialog that asks for an HTML template file and a caption. EditExportHeader is the way
 * in: it fills the dialog with the caller's texts, runs it and copies the texts back only after it
 * was accepted. The browse button merely fills the file name field; both fields are checked when
 * OK is triggered, and a failed check keeps the dialog open.
 */
#include "export/ExportHeader.h"

#include "ActionButtons.h"
#include "Fortschrittanzeige.h"
#include "MessageBoxes.h"
#include "Prompter.h"
#include "ShippedTemplates.h"

#include <QAction>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int kTemplateMissingText = 100;
constexpr int kCaptionEmptyText = 101;

} // namespace

TDlgExportHeader::TDlgExportHeader(const QString &fileName, const QString &caption, QWidget *parent)
    : TDlgOrvena(QStringLiteral("DlgExportHeader"), parent)
{
    setWindowTitle(QString::fromUtf8("Überschrift"));
    auto *layout = new QVBoxLayout(this);
    auto *grid = new QGridLayout;
    layout->addLayout(grid);
    Lbl_CaptionText = new QLabel(QStringLiteral("Text für das Makro <!--$CAPTION-->"), this);
    Lbl_CaptionText->setObjectName(QStringLiteral("Lbl_CaptionText"));
    // The label shows a macro written as an HTML comment; read as rich text, that part could
    // vanish.
    Lbl_CaptionText->setTextFormat(Qt::PlainText);
    Edit_CaptionText = new QLineEdit(caption, this);
    Edit_CaptionText->setObjectName(QStringLiteral("Edit_CaptionText"));
    // Also cuts the caption passed in: one of 120 characters comes back with 100 after OK.
    Edit_CaptionText->setMaxLength(100);
    Lbl_FileName = new QLabel(QStringLiteral("HTML-Datei als Vorlage"), this);
    Lbl_FileName->setObjectName(QStringLiteral("Lbl_FileName"));
    Edit_FileName = new QLineEdit(fileName, this);
    Edit_FileName->setObjectName(QStringLiteral("Edit_FileName"));
    Edit_FileName->setMaxLength(255);
    Edit_FileName->setMinimumWidth(320);
    Btn_OpenHTMLFile = new QToolButton(this);
    Btn_OpenHTMLFile->setObjectName(QStringLiteral("Btn_OpenHTMLFile"));
    Btn_OpenHTMLFile->setText(QStringLiteral("..."));
    grid->addWidget(Lbl_CaptionText, 0, 0, 1, 2);
    grid->addWidget(Edit_CaptionText, 1, 0, 1, 2);
    grid->addWidget(Lbl_FileName, 2, 0, 1, 2);
    grid->addWidget(Edit_FileName, 3, 0);
    grid->addWidget(Btn_OpenHTMLFile, 3, 1);
    connect(Btn_OpenHTMLFile, &QToolButton::clicked, this, [this] { Btn_OpenHTMLFileClick(); });
    Action_Okay = NewDialogAction(this, "Action_Okay", QStringLiteral("OK"), ConfirmKeys());
    Action_Cancel = NewDialogAction(this, "Action_Cancel", QStringLiteral("Abbrechen"), CancelKeys());
    // OK goes through the checks instead of straight to accept.
    connect(Action_Okay, &QAction::triggered, this, [this] { Action_OkayExecute(); });
    connect(Action_Cancel, &QAction::triggered, this, &QDialog::reject);
    layout->addLayout(NewActionButtonRow(this, {Action_Okay, Action_Cancel}));
}

void TDlgExportHeader::showEvent(QShowEvent *event)
{
    TDlgOrvena::showEvent(event);
    // With a template already named, the caption is what is left to enter; otherwise the focus
    // stays where it is.
    if (!Edit_FileName->text().isEmpty())
        Edit_CaptionText->setFocus();
}

void TDlgExportHeader::Btn_OpenHTMLFileClick()
{
    ZOpenFileRequest request;
    request.FormName = QStringLiteral("DlgExportHeaderOpen");
    request.Filter = QStringLiteral("HTML-Datein|*.html;*.htm");
    request.StartFolder = ExportTemplateChoiceStart(Edit_FileName->text());
    const ZOpenFileAnswer answer = Prompter().openFile(request);
    // An empty answer keeps the name typed so far.
    if (!answer.FileName.isEmpty())
        Edit_FileName->setText(answer.FileName);
}

// Checks the template first and stops at the first failure, so one message appears at a time and
// the focus lands in the field concerned. An empty name or a folder fails as well, since isFile
// wants an existing file.
void TDlgExportHeader::Action_OkayExecute()
{
    if (!QFileInfo(Edit_FileName->text()).isFile()) {
        ShowLangError(kTemplateMissingText);
        Edit_FileName->setFocus();
        return;
    }
    // Trimmed only for the test; the caption is handed back with its spaces.
    if (Edit_CaptionText->text().trimmed().isEmpty()) {
        ShowLangError(kCaptionEmptyText);
        Edit_CaptionText->setFocus();
        return;
    }
    accept();
}

bool EditExportHeader(QString &fileName, QString &caption)
{
    // While exec runs its own event loop, the owner window may be destroyed and take the dialog
    // with it. The QPointer is then null.
    QPointer<TDlgExportHeader> dialog = TDlgOrvena::create<TDlgExportHeader>(fileName, caption, ActiveOwnerForm());
    // The pointer is tested after exec has returned, so a dialog destroyed meanwhile counts as
    // cancelled and its fields are not touched.
    const bool ok = dialog->exec() == QDialog::Accepted && dialog;
    if (ok) {
        fileName = dialog->Edit_FileName->text();
        caption = dialog->Edit_CaptionText->text();
    }
    // Does nothing if the dialog is already gone.
    delete dialog;
    return ok;
}
