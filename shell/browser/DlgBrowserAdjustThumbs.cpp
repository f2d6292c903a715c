/*
 * Scales the browser's thumbnail cells by a percentage and shows each change at once, because the
 * slider and the check box write straight into the browser's fields and then call ApplyThumbSize.
 * The size found at opening is kept for cancelling, and the configured size becomes the base of
 * the percentages. OK therefore has nothing left to store and only closes the dialog.
 */
#include "browser/DlgBrowserAdjustThumbs.h"

#include "browser/Browser.h"
#include "Fortschrittanzeige.h"

#include <QAction>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

TDlgBrowserAdjustThumbs::TDlgBrowserAdjustThumbs(TDlgBrowser &browser, QWidget *parent)
    : TDlgOrvena(QStringLiteral("DlgBrowserAdjustThumbs"), parent), FBrowser(&browser)
{
    setWindowTitle(QStringLiteral("ThubmNails einstellen"));
    TrackBar = new QSlider(Qt::Horizontal, this);
    TrackBar->setObjectName(QStringLiteral("TrackBar"));
    TrackBar->setRange(20, 400);
    TrackBar->setTickInterval(20);
    TrackBar->setSingleStep(20);
    TrackBar->setPageStep(20);
    TrackBar->setTickPosition(QSlider::TicksBelow);
    TrackBar->setValue(100);
    CheckBox1 = new QCheckBox(QStringLiteral("ThumbNail Bilder vergrößern"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    CheckBox1->setChecked(browser.EnlargeThumbs);

    ActionOkay = new QAction(QStringLiteral("OK"), this);
    ActionOkay->setObjectName(QStringLiteral("ActionOkay"));
    ActionCancel = new QAction(QStringLiteral("Abbrechen"), this);
    ActionCancel->setObjectName(QStringLiteral("ActionCancel"));
    ActionReset = new QAction(QStringLiteral("Reset"), this);
    ActionReset->setObjectName(QStringLiteral("ActionReset"));
    connect(ActionOkay, &QAction::triggered, this, &QDialog::accept);
    connect(ActionCancel, &QAction::triggered, this, &TDlgBrowserAdjustThumbs::reject);
    connect(ActionReset, &QAction::triggered, this, &TDlgBrowserAdjustThumbs::ActionResetExecute);

    auto *buttons = new QHBoxLayout();
    buttons->addWidget(CheckBox1);
    buttons->addStretch();
    for (QAction *action : {ActionReset, ActionOkay, ActionCancel}) {
        auto *button = new QToolButton(this);
        button->setDefaultAction(action);
        buttons->addWidget(button);
    }
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(TrackBar);
    layout->addLayout(buttons);
    resize(420, 110);

    // Both values must be read before ResetThumbSize replaces them, or cancelling would restore
    // the base size instead.
    FOldWidth = browser.ThumbWidth;
    FOldHeight = browser.ThumbHeight;
    browser.ResetThumbSize();
    FBaseWidth = browser.ThumbWidth;
    FBaseHeight = browser.ThumbHeight;
    // Connected last, so that setting the initial values above does not run the handlers while the
    // base size is still 0.
    connect(TrackBar, &QSlider::valueChanged, this, &TDlgBrowserAdjustThumbs::TrackBarChange);
    connect(CheckBox1, &QCheckBox::toggled, this, &TDlgBrowserAdjustThumbs::CheckBox1Click);
}

// Each size is computed from the base, not from the current size, so rounding errors do not add up
// while the slider moves. A base of 150 at position 85 gives 127.5, rounded to 128.
void TDlgBrowserAdjustThumbs::TrackBarChange(int position)
{
    if (!FBrowser)
        return;
    FBrowser->ThumbWidth = static_cast<int>(std::lround(FBaseWidth * position / 100.0));
    FBrowser->ThumbHeight = static_cast<int>(std::lround(FBaseHeight * position / 100.0));
    FBrowser->ApplyThumbSize();
}

void TDlgBrowserAdjustThumbs::CheckBox1Click(bool checked)
{
    if (!FBrowser)
        return;
    FBrowser->EnlargeThumbs = checked;
    FBrowser->ApplyThumbSize();
}

void TDlgBrowserAdjustThumbs::ActionResetExecute()
{
    // A changed position reaches TrackBarChange through the signal. At 100 already there is no
    // signal, but then the size is the base size anyway.
    TrackBar->setValue(100);
    CheckBox1->setChecked(false);
    // Also when the box was clear already: reset means enlarging off.
    CheckBox1Click(false);
}

void TDlgBrowserAdjustThumbs::reject()
{
    if (FBrowser) {
        FBrowser->ThumbWidth = FOldWidth;
        FBrowser->ThumbHeight = FOldHeight;
        FBrowser->ApplyThumbSize();
    }
    TDlgOrvena::reject();
}

void ExecuteBrowserAdjustThumbs(TDlgBrowser &browser)
{
    // The guarded pointer becomes null if the dialog is destroyed while exec runs, for example
    // with its parent; the delete below then does nothing.
    QPointer<TDlgBrowserAdjustThumbs> dialog = TDlgOrvena::create<TDlgBrowserAdjustThumbs>(browser, ActiveOwnerForm());
    dialog->exec();
    delete dialog.data();
}
