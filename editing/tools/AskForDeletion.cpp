/*
 * Builds and runs the question shown before pictures are deleted. AskPictureDeletion creates the
 * dialog, runs it modally and turns its result into a bool. The buttons, Escape and reject all end
 * in done with mrYes or mrNo, so the caller compares the result with mrYes alone. Keys reach
 * FormKeyPress by two routes: the event filter on the three focusable controls and the dialog's
 * own keyPressEvent.
 */
#include "tools/AskForDeletion.h"

#include "Prompter.h"

#include <QCheckBox>
#include <QFont>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPalette>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include <memory>

TDlgAskForDeletion::TDlgAskForDeletion(QWidget *parent) : TDlgOrvena(QStringLiteral("DlgAskForDeletion"), parent)
{
    setWindowTitle(QStringLiteral("Löschen bestätigen"));

    Panel_Header = new QWidget(this);
    Panel_Header->setObjectName(QStringLiteral("Panel_Header"));
    Panel_Header->setAutoFillBackground(true);
    QPalette white = Panel_Header->palette();
    white.setColor(QPalette::Window, Qt::white);
    white.setColor(QPalette::WindowText, Qt::black);
    Panel_Header->setPalette(white);
    // No name: the picture is no text to translate.
    Image1 = new QLabel(Panel_Header);
    const int iconSize = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
    Image1->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning, nullptr, this).pixmap(iconSize));
    Image1->setAlignment(Qt::AlignTop);
    Label_Title = new QLabel(QStringLiteral("Bilder aus der Datenbank löschen"), Panel_Header);
    Label_Title->setObjectName(QStringLiteral("Label_Title"));
    QFont bold = Label_Title->font();
    bold.setBold(true);
    Label_Title->setFont(bold);
    Label_Question = new QLabel(QStringLiteral("Sind Sie sicher?"), Panel_Header);
    Label_Question->setObjectName(QStringLiteral("Label_Question"));
    auto *texts = new QVBoxLayout;
    texts->addWidget(Label_Title);
    texts->addWidget(Label_Question);
    texts->addStretch();
    auto *header = new QHBoxLayout(Panel_Header);
    header->addWidget(Image1);
    header->addLayout(texts, 1);

    Chk_DeleteFiles = new QCheckBox(QStringLiteral("Externe Bilddateien löschen!"), this);
    Chk_DeleteFiles->setObjectName(QStringLiteral("Chk_DeleteFiles"));
    // Files stay on disk unless the user ticks this in the same dialog: each call builds a new
    // dialog, so an earlier tick is not carried over.
    Chk_DeleteFiles->setChecked(false);

    // Neither button takes Enter: deleting needs a deliberate click or Space on "Löschen".
    Btn_Ok = new QPushButton(QStringLiteral("Löschen"), this);
    Btn_Ok->setObjectName(QStringLiteral("Btn_Ok"));
    Btn_Cancel = new QPushButton(QStringLiteral("Abbrechen"), this);
    Btn_Cancel->setObjectName(QStringLiteral("Btn_Cancel"));
    for (QPushButton *button : {Btn_Ok, Btn_Cancel}) {
        button->setFlat(true);
        button->setAutoDefault(false);
        button->setMinimumWidth(90);
    }
    connect(Btn_Ok, &QPushButton::clicked, this, &TDlgAskForDeletion::Btn_OkClick);
    connect(Btn_Cancel, &QPushButton::clicked, this, &TDlgAskForDeletion::Btn_CancelClick);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Btn_Ok);
    buttons->addWidget(Btn_Cancel);

    auto *body = new QVBoxLayout;
    body->addWidget(Chk_DeleteFiles);
    body->addStretch();
    body->addLayout(buttons);
    auto *main = new QVBoxLayout(this);
    // The outer layout has no margins so that the white header reaches the edges of the dialog;
    // the body gets its own margins of 11 below.
    main->setContentsMargins(0, 0, 0, 0);
    main->addWidget(Panel_Header);
    main->addLayout(body, 1);
    body->setContentsMargins(11, 11, 11, 11);

    // A key press goes to the focused control first, so the dialog has to look at it there.
    for (QWidget *control : {static_cast<QWidget *>(Chk_DeleteFiles), static_cast<QWidget *>(Btn_Ok),
                             static_cast<QWidget *>(Btn_Cancel)})
        control->installEventFilter(this);
    resize(380, 190);
}

void TDlgAskForDeletion::Btn_OkClick()
{
    done(mrYes);
}

void TDlgAskForDeletion::Btn_CancelClick()
{
    done(mrNo);
}

bool TDlgAskForDeletion::FormKeyPress(QKeyEvent *event)
{
    // Escape together with a modifier such as Shift is not taken and goes on to the normal
    // handling.
    if (event->key() != Qt::Key_Escape || event->modifiers() != Qt::NoModifier)
        return false;
    done(mrNo);
    return true;
}

bool TDlgAskForDeletion::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && FormKeyPress(static_cast<QKeyEvent *>(event)))
        return true;
    // Keys that FormKeyPress did not take, and events of other types, pass on to the control as
    // usual.
    return TDlgOrvena::eventFilter(watched, event);
}

void TDlgAskForDeletion::keyPressEvent(QKeyEvent *event)
{
    if (!FormKeyPress(event))
        TDlgOrvena::keyPressEvent(event);
}

void TDlgAskForDeletion::reject()
{
    // QDialog would end with Rejected here; mrNo keeps the result the same as that of the cancel
    // button.
    done(mrNo);
}

bool AskPictureDeletion(bool &deleteFiles, QWidget *owner)
{
    // The owner may be destroyed while exec runs its event loop and would take the dialog with it.
    // The QPointer then turns null, which counts as No.
    QPointer<TDlgAskForDeletion> dialog = TDlgOrvena::create<TDlgAskForDeletion>(owner);
    const int result = dialog->exec();
    if (!dialog)
        return false;
    // From here the dialog is deleted on whichever return is taken, not first when its owner goes.
    const std::unique_ptr<TDlgAskForDeletion> owned(dialog.data());
    if (result != mrYes)
        return false;
    // Read while the dialog still exists, and only after a Yes, so a No leaves the caller's value
    // untouched.
    deleteFiles = owned->Chk_DeleteFiles->isChecked();
    return true;
}
