/*
 * Shows the id of an internal error in a field the user can copy from, with a mail link for
 * sending it in. The caller's id is filled in before the modal loop starts, while the link is
 * written only when the box is shown. A click on the link goes to the desktop's handler, and the
 * box stays open.
 */
#include "DlgInternalErrorBox.h"

#include "Fortschrittanzeige.h"

#include <QApplication>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QUrl>
#include <QVBoxLayout>

TDlgInternalErrorBox::TDlgInternalErrorBox(QWidget *parent)
    : TDlgOrvena(QStringLiteral("DlgInternalErrorBox"), parent)
{
    setWindowTitle(QStringLiteral("Interner Fehler"));
    // No name: the picture is no text to translate.
    Image1 = new QLabel(this);
    const int iconSize = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
    Image1->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxCritical, nullptr, this).pixmap(iconSize));
    Image1->setAlignment(Qt::AlignTop);

    Label1 = new QLabel(QStringLiteral("Im Programm ist ein interner Fehler aufgetreten. Bitte kopieren Sie die folgende Fehlernummer"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setWordWrap(true);
    Edit_Error = new QLineEdit(this);
    Edit_Error->setObjectName(QStringLiteral("Edit_Error"));
    // Read-only still allows selecting and copying, so the id can be taken over but not altered.
    Edit_Error->setReadOnly(true);
    Label2 = new QLabel(QStringLiteral("und senden Sie sie uns mit einer kurzen Beschreibung, was Sie zuletzt getan haben."), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setWordWrap(true);
    Lbl_SendTo = new QLabel(QStringLiteral("Senden an:"), this);
    Lbl_SendTo->setObjectName(QStringLiteral("Lbl_SendTo"));
    Lable_ErrorMail = new QLabel(this);
    Lable_ErrorMail->setObjectName(QStringLiteral("Lable_ErrorMail"));
    Lable_ErrorMail->setTextFormat(Qt::RichText);
    // With true, QLabel would open the link itself and not emit linkActivated, so the handler
    // below would never run.
    Lable_ErrorMail->setOpenExternalLinks(false);
    connect(Lable_ErrorMail, &QLabel::linkActivated, this,
            [](const QString &link) { QDesktopServices::openUrl(QUrl(link)); });
    Btn_Danke = new QPushButton(QStringLiteral("Danke"), this);
    Btn_Danke->setObjectName(QStringLiteral("Btn_Danke"));
    // Return closes the box as a click does.
    Btn_Danke->setDefault(true);
    connect(Btn_Danke, &QPushButton::clicked, this, &QDialog::accept);

    // The mail link follows the end of Lbl_SendTo at 10 pixels, whatever its translated length.
    auto *sendTo = new QHBoxLayout;
    sendTo->setSpacing(10);
    sendTo->addWidget(Lbl_SendTo);
    sendTo->addWidget(Lable_ErrorMail);
    // The stretch takes the spare width; without it the two labels would share it and the link
    // would drift away from its caption.
    sendTo->addStretch();

    auto *text = new QVBoxLayout;
    text->addWidget(Label1);
    text->addWidget(Edit_Error);
    text->addWidget(Label2);
    text->addLayout(sendTo);

    auto *top = new QHBoxLayout;
    top->addWidget(Image1);
    top->addLayout(text, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Btn_Danke);

    auto *main = new QVBoxLayout(this);
    main->addLayout(top);
    main->addLayout(buttons);
}

void TDlgInternalErrorBox::showEvent(QShowEvent *event)
{
    // Set on showing: translation gives the label its language text, the address is ours.
    const QString address = ErrorReportMailAddress().toHtmlEscaped();
    // arg() replaces every %1, so the one address fills both the link target and the visible text.
    // It is escaped first because the label reads it as HTML: an "&" has to arrive as "&amp;".
    Lable_ErrorMail->setText(QStringLiteral("<a href=\"mailto:%1\">%1</a>").arg(address));
    TDlgOrvena::showEvent(event);
}

QString ErrorReportMailAddress()
{
    return QStringLiteral("support@orvena.example");
}

void RunDlgInternalErrorBox(const QString &id)
{
    // The box may be destroyed while exec() runs its event loop; the QPointer turns null then, and
    // deleting null is harmless.
    QPointer<TDlgInternalErrorBox> box = TDlgOrvena::create<TDlgInternalErrorBox>(ActiveOwnerForm());
    box->Edit_Error->setText(id);
    // Marks the whole id, so it can be copied without selecting it by hand.
    box->Edit_Error->selectAll();
    box->exec();
    delete box;
}
