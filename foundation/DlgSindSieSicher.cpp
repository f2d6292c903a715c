/*
 * Asks the user to confirm an action and keeps an "always yes" per key, so that the question can
 * be skipped later. ConfirmAction and ConfirmActionWithUpdate both go through Confirm, which looks
 * up the stored answer first, then asks Prompter(), and stores a new answer only after a Yes.
 * RunDlgSindSieSicher shows the real window modally and turns its result and its two boxes into a
 * ZConfirmAnswer. The stored answers live in Config under the dialog's form name, so while Config
 * is null nothing is remembered.
 */
#include "DlgSindSieSicher.h"

#include "Fortschrittanzeige.h"

#include "PrgConfig.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

TDlgSindSieSicher::TDlgSindSieSicher(QWidget *parent)
    : TDlgOrvena(QStringLiteral("DlgSindSieSicher"), parent)
{
    setWindowTitle(QStringLiteral("Sind Sie sicher?"));
    // No name: the picture is no text to translate.
    Image1 = new QLabel(this);
    const int iconSize = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
    Image1->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxQuestion, nullptr, this).pixmap(iconSize));
    Image1->setAlignment(Qt::AlignTop);

    Label1 = new QLabel(QStringLiteral("Wollen Sie diese Aktion wirklich ausführen?"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setWordWrap(true);
    Chk_DoNotShowAgain = new QCheckBox(QStringLiteral("Immer ja, diese Frage nicht mehr anzeigen"), this);
    Chk_DoNotShowAgain->setObjectName(QStringLiteral("Chk_DoNotShowAgain"));
    Chk_NoPixUpdate = new QCheckBox(QStringLiteral("Bilder nicht sofort aktualisieren"), this);
    Chk_NoPixUpdate->setObjectName(QStringLiteral("Chk_NoPixUpdate"));

    // The panel takes the first focus, so a key pressed out of habit answers nothing.
    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFocusPolicy(Qt::StrongFocus);
    Btn_Ja = new QPushButton(QStringLiteral("&Ja"), Panel1);
    Btn_Ja->setObjectName(QStringLiteral("Btn_Ja"));
    // Buttons in a dialog are auto-default unless told otherwise, and Enter would then press one
    // of them even while the panel has the focus.
    Btn_Ja->setAutoDefault(false);
    Btn_Nein = new QPushButton(QStringLiteral("&Nein"), Panel1);
    Btn_Nein->setObjectName(QStringLiteral("Btn_Nein"));
    Btn_Nein->setAutoDefault(false);
    connect(Btn_Ja, &QPushButton::clicked, this, [this] { done(mrYes); });
    connect(Btn_Nein, &QPushButton::clicked, this, [this] { done(mrNo); });

    auto *buttons = new QHBoxLayout(Panel1);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->addStretch();
    buttons->addWidget(Btn_Ja);
    buttons->addWidget(Btn_Nein);

    auto *text = new QVBoxLayout;
    text->addWidget(Label1);
    text->addWidget(Chk_DoNotShowAgain);
    text->addWidget(Chk_NoPixUpdate);

    auto *top = new QHBoxLayout;
    top->addWidget(Image1);
    top->addLayout(text, 1);

    auto *main = new QVBoxLayout(this);
    main->addLayout(top);
    main->addStretch();
    main->addWidget(Panel1);
}

void TDlgSindSieSicher::showEvent(QShowEvent *event)
{
    TDlgOrvena::showEvent(event);
    Panel1->setFocus();
}

ZConfirmAnswer RunDlgSindSieSicher(const QString & /*key*/, bool withUpdate)
{
    QPointer<TDlgSindSieSicher> dlg = TDlgOrvena::create<TDlgSindSieSicher>(ActiveOwnerForm());
    if (!withUpdate) {
        // The layout closes the gap the hidden box leaves.
        dlg->Chk_NoPixUpdate->hide();
        dlg->adjustSize();
    }
    ZConfirmAnswer answer;
    const int result = dlg->exec();
    // exec() runs an event loop in which the dialog can be deleted; the QPointer is null then, and
    // the answer goes back as it was constructed, without touching the boxes.
    if (!dlg)
        return answer;
    // A result other than mrYes or mrNo, as when the window is left without pressing a button,
    // becomes mrCancel, so callers have three values to deal with.
    answer.result = result == mrYes ? mrYes : result == mrNo ? mrNo : mrCancel;
    answer.doNotShowAgain = dlg->Chk_DoNotShowAgain->isChecked();
    answer.noPixUpdate = dlg->Chk_NoPixUpdate->isChecked();
    delete dlg;
    return answer;
}

namespace {

// The settings key on the form's name; the dialog itself need not exist to read them.
const QObject &ConfirmationForm()
{
    static QObject form;
    if (form.objectName().isEmpty())
        form.setObjectName(QStringLiteral("DlgSindSieSicher"));
    return form;
}

} // namespace

// Without settings (before the main window made them) every key asks.
int ReadConfirmation(const QString &key)
{
    return Config ? Config->ReadDialogInteger(&ConfirmationForm(), key, 0) : 0;
}

void RememberConfirmation(const QString &key)
{
    if (Config)
        Config->WriteDialogInteger(&ConfirmationForm(), key, 1);
}

namespace {

// Asks unless the key was answered always yes; remembers always yes when ticked on Yes.
bool Confirm(const QString &key, bool withUpdate, bool *updateNow)
{
    if (ReadConfirmation(key) == 1) {
        // No window shows in this case, so nobody could tick the refresh box; the pictures count
        // as to be refreshed.
        if (updateNow)
            *updateNow = true;
        return true;
    }
    const ZConfirmAnswer answer = Prompter().confirm(key, withUpdate);
    // No and cancel end here: updateNow keeps the caller's value, and a ticked "always yes" box is
    // not stored.
    if (answer.result != mrYes)
        return false;
    if (answer.doNotShowAgain)
        RememberConfirmation(key);
    // The box is worded in the negative: ticked gives noPixUpdate true and so updateNow false.
    if (updateNow)
        *updateNow = !answer.noPixUpdate;
    return true;
}

} // namespace

bool ConfirmAction(const QString &key)
{
    return Confirm(key, false, nullptr);
}

bool ConfirmActionWithUpdate(const QString &key, bool &updateNow)
{
    return Confirm(key, true, &updateNow);
}
