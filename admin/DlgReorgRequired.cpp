/*
 * Shows a modal notice with two buttons and turns the answer into a bool. The constructor builds
 * the widgets and ties both buttons to the dialog's accept and reject; AskReorgRequired runs the
 * dialog and then deletes it.
 */
#include "DlgReorgRequired.h"

#include "Fortschrittanzeige.h"

#include <QDialogButtonBox>
#include <QFont>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

TDlgReorgRequired::TDlgReorgRequired(QWidget *parent) : TDlgOrvena(QStringLiteral("TDlgReorgRequired"), parent)
{
    setWindowTitle(QStringLiteral("Hinweis"));
    auto *layout = new QVBoxLayout(this);
    Label_Heading = new QLabel(QStringLiteral("Datenbank Reorganisation erforderlich !"), this);
    Label_Heading->setObjectName(QStringLiteral("Label_Heading"));
    QFont heading = Label_Heading->font();
    heading.setBold(true);
    // Uses the fractional setter because the product is rarely whole: a 10 point font becomes
    // 12.5.
    heading.setPointSizeF(heading.pointSizeF() * 1.25);
    Label_Heading->setFont(heading);
    Label_Text = new QLabel(QStringLiteral("Die Bilddaten dieser Datenbank müssen auf den aktuellen Stand gebracht werden, "
                                           "bevor sie benutzt werden kann. Die Reorganisation bearbeitet alle Filme und "
                                           "kann bei großen Datenbanken längere Zeit dauern."),
                            this);
    Label_Text->setObjectName(QStringLiteral("Label_Text"));
    Label_Text->setWordWrap(true);
    auto *buttons = new QDialogButtonBox(this);
    Btn_Reorganisieren = buttons->addButton(QStringLiteral("Reorganisieren"), QDialogButtonBox::AcceptRole);
    Btn_Reorganisieren->setObjectName(QStringLiteral("Btn_Reorganisieren"));
    Btn_Reorganisieren->setDefault(true);
    Btn_Abbrechen = buttons->addButton(QStringLiteral("Abbrechen"), QDialogButtonBox::RejectRole);
    Btn_Abbrechen->setObjectName(QStringLiteral("Btn_Abbrechen"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(Label_Heading);
    layout->addWidget(Label_Text);
    layout->addWidget(buttons);
    setMinimumWidth(420);
}

bool AskReorgRequired()
{
    // QPointer turns null if the owner window destroys the dialog while exec runs its own event
    // loop. The delete below then gets a null pointer, which does nothing, instead of freeing the
    // dialog twice.
    QPointer<TDlgReorgRequired> dialog = TDlgOrvena::create<TDlgReorgRequired>(ActiveOwnerForm());
    // Escape or the title bar's close button ends in reject, so it counts as "Abbrechen" and gives
    // false.
    const bool reorganise = dialog->exec() == QDialog::Accepted;
    delete dialog.data();
    return reorganise;
}
