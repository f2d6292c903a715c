/*
 * Lets the user draw, change or remove the visible part of a picture and saves the result.
 * ExecuteClipping loads the original into the view, selects the stored clipping and runs the
 * dialog; OK and remove change only the clipping field of the same picture object, and the record
 * is written after the dialog has ended. The view counts corners from 0 and the record from 1, so
 * two helpers convert between them. The frame controls limit what can be drawn, and the picture
 * must be in the view before the dialog is shown, because their ranges depend on its size.
 */
#include "AusschnittWaehlen.h"

#include "ActionButtons.h"
#include "DlgSindSieSicher.h"
#include "Format.h"
#include "GloVar.h"
#include "MessageBoxes.h"
#include "OrvenaEdit.h"
#include "PictureView.h"
#include "PrgConfig.h"
#include "WaitCursor.h"
#include "database/DataBase.h"
#include "entities/Bild.h"
#include "imaging/Bitmap.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QRadioButton>
#include <QStatusBar>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int kClippingRangeErrorText = 288;
constexpr int kEditMaximum = 9999;

// Width divided by height: 3000 x 2000 gives 1.5. A height of 0 gives 0 instead of a division by
// zero.
QString AspectText(int width, int height)
{
    return FormatText(QStringLiteral("1 : %.2f"), {height > 0 ? double(width) / height : 0.0});
}

} // namespace

// Limits the rectangle first, while still 1-based, then moves it to 0-based corners. In a picture
// of 4000 x 3000 a clipping of 0, 1, 5000, 2000 becomes 1, 1, 4000, 2000 and so the corners (0,0)
// and (3999,1999). One that starts at column 4500 has its right side cut to 4000, which lies left
// of its start, and ends as the empty QRect.
QRect ClippingToSelection(const ZRect &clipping, int width, int height)
{
    const int left = std::max(clipping.Left, 1);
    const int top = std::max(clipping.Top, 1);
    const int right = std::min(clipping.Right, width);
    const int bottom = std::min(clipping.Bottom, height);
    if (right < left || bottom < top)
        return QRect();
    return QRect(QPoint(left - 1, top - 1), QPoint(right - 1, bottom - 1));
}

// QRect::right() and bottom() are already the last pixel inside, so adding 1 is the whole
// conversion: 100 x 50 at (0,0) becomes 1, 1, 100, 50.
ZRect SelectionToClipping(const QRect &selection)
{
    return {selection.left() + 1, selection.top() + 1, selection.right() + 1, selection.bottom() + 1};
}

// The picture is kept by reference, so it must outlive the dialog.
TDlgAusschnittWaehlen::TDlgAusschnittWaehlen(ZBild &picture, QWidget *parent)
    : TDlgOrvena(QStringLiteral("DlgAusschnittWaehlen"), parent), FPicture(picture)
{
    setWindowTitle(QString::fromUtf8("Ausschnitt wählen"));
    resize(900, 640);
    auto *layout = new QVBoxLayout(this);
    auto *body = new QHBoxLayout;
    layout->addLayout(body, 1);

    ImageViewer = new ZPictureView(this);
    ImageViewer->setObjectName(QStringLiteral("ImageViewer"));
    ImageViewer->SetSelectionMode(ZPictureView::smFree);
    body->addWidget(ImageViewer, 1);

    // The right panel takes the focus before OK asks, so an edit gives up its value first.
    Panel_Right_ = new QWidget(this);
    Panel_Right_->setObjectName(QStringLiteral("Panel_Right_"));
    Panel_Right_->setFocusPolicy(Qt::StrongFocus);
    Panel_Right_->setFixedWidth(230);
    auto *right = new QVBoxLayout(Panel_Right_);
    right->setContentsMargins(0, 0, 0, 0);
    body->addWidget(Panel_Right_);

    auto *frame = new QGroupBox(QStringLiteral("Rahmen"), Panel_Right_);
    frame->setObjectName(QStringLiteral("Grp_Rahmen"));
    auto *frameLayout = new QGridLayout(frame);
    Chk_UseFrame = new QCheckBox(QStringLiteral("Anwenden"), frame);
    Chk_UseFrame->setObjectName(QStringLiteral("Chk_UseFrame"));
    Rb_Original = new QRadioButton(QStringLiteral("Original"), frame);
    Rb_Original->setObjectName(QStringLiteral("Rb_Original"));
    Rb_Aspect = new QRadioButton(QString::fromUtf8("Seitenverhältnis"), frame);
    Rb_Aspect->setObjectName(QStringLiteral("Rb_Aspect"));
    Rb_Size = new QRadioButton(QString::fromUtf8("Absolute Größe"), frame);
    Rb_Size->setObjectName(QStringLiteral("Rb_Size"));
    Rb_Original->setChecked(true);
    auto *widthCaption = new QLabel(QStringLiteral("Breite"), frame);
    widthCaption->setObjectName(QStringLiteral("Lbl_Width"));
    auto *heightCaption = new QLabel(QString::fromUtf8("Höhe"), frame);
    heightCaption->setObjectName(QStringLiteral("Lbl_Height"));
    Edit_Width = new TBDBFloatEdit(frame);
    Edit_Width->setObjectName(QStringLiteral("Edit_Width"));
    Edit_Height = new TBDBFloatEdit(frame);
    Edit_Height->setObjectName(QStringLiteral("Edit_Height"));
    for (TBDBFloatEdit *edit : {Edit_Width, Edit_Height}) {
        edit->SetDecimals(0);
        edit->SetRange(1, kEditMaximum);
        edit->SetValue(100);
        connect(edit, &TBDBRangeEdit::OnMinMaxError, this, [](TBDBEdit *, const QString &min, const QString &max) {
            ShowLangErrorFmt(kClippingRangeErrorText, {min, max});
        });
        // textEdited comes from typing only, not from values set by code. Clearing the box runs
        // ApplyFrameRule, which returns the view to free selection, so a half-typed number never
        // shapes the frame; the user ticks the box again to use the new size.
        connect(edit, &QLineEdit::textEdited, this, [this] { Chk_UseFrame->setChecked(false); });
    }
    frameLayout->addWidget(Chk_UseFrame, 0, 0, 1, 2);
    frameLayout->addWidget(Rb_Original, 1, 0, 1, 2);
    frameLayout->addWidget(Rb_Aspect, 2, 0, 1, 2);
    frameLayout->addWidget(Rb_Size, 3, 0, 1, 2);
    frameLayout->addWidget(widthCaption, 4, 0);
    frameLayout->addWidget(Edit_Width, 4, 1);
    frameLayout->addWidget(heightCaption, 5, 0);
    frameLayout->addWidget(Edit_Height, 5, 1);
    right->addWidget(frame);

    auto *texts = new QGridLayout;
    auto caption = [this](const char *name, const char *text) {
        auto *label = new QLabel(QString::fromUtf8(text), Panel_Right_);
        label->setObjectName(QString::fromLatin1(name));
        return label;
    };
    auto value = [this](const char *name) {
        auto *label = new QLabel(Panel_Right_);
        label->setObjectName(QString::fromLatin1(name));
        return label;
    };
    Lbl_Rahmengroesse = value("Lbl_Rahmengroesse");
    Lbl_RahmenPosition = value("Lbl_RahmenPosition");
    Lbl_RahmenSeitenverhaeltnis = value("Lbl_RahmenSeitenverhaeltnis");
    texts->addWidget(caption("Cap_Rahmengroesse", "Größe"), 0, 0);
    texts->addWidget(Lbl_Rahmengroesse, 0, 1);
    texts->addWidget(caption("Cap_RahmenPosition", "Position"), 1, 0);
    texts->addWidget(Lbl_RahmenPosition, 1, 1);
    texts->addWidget(caption("Cap_RahmenSeitenverhaeltnis", "Seitenverhältnis"), 2, 0);
    texts->addWidget(Lbl_RahmenSeitenverhaeltnis, 2, 1);
    right->addLayout(texts);
    right->addStretch();

    Action_Okay = NewDialogAction(this, "Action_Okay", QStringLiteral("OK"), ConfirmKeys());
    Action_Cancel = NewDialogAction(this, "Action_Cancel", QStringLiteral("Abbrechen"), CancelKeys());
    Action_Remove = NewDialogAction(this, "Action_Remove", QStringLiteral("Auschnitt entfernen"),
                                    {QKeySequence(Qt::CTRL | Qt::Key_R)});
    layout->addLayout(NewActionButtonRow(this, {Action_Remove, Action_Okay, Action_Cancel}));

    StatusBar = new QStatusBar(this);
    StatusBar->setObjectName(QStringLiteral("StatusBar"));
    StatusBar->setSizeGripEnabled(false);
    StatusSize_ = new QLabel(StatusBar);
    StatusSize_->setObjectName(QStringLiteral("StatusSize_"));
    StatusAspect_ = new QLabel(StatusBar);
    StatusAspect_->setObjectName(QStringLiteral("StatusAspect_"));
    StatusBar->addWidget(StatusSize_);
    StatusBar->addWidget(StatusAspect_, 1);
    layout->addWidget(StatusBar);

    connect(Action_Okay, &QAction::triggered, this, &TDlgAusschnittWaehlen::Action_OkayExecute);
    connect(Action_Cancel, &QAction::triggered, this, &QDialog::reject);
    connect(Action_Remove, &QAction::triggered, this, &TDlgAusschnittWaehlen::Action_RemoveExecute);
    connect(ImageViewer, &ZPictureView::SelectionChanged, this, &TDlgAusschnittWaehlen::UpdateSelectionTexts);
    connect(Chk_UseFrame, &QCheckBox::toggled, this, &TDlgAusschnittWaehlen::ApplyFrameRule);
    // clicked answers the user alone. toggled would also fire while the stored choice is loaded,
    // and twice per change, once for the button going off and once for the one going on.
    for (QRadioButton *radio : {Rb_Original, Rb_Aspect, Rb_Size})
        connect(radio, &QRadioButton::clicked, this, &TDlgAusschnittWaehlen::ApplyFrameRule);
}

// Keeps OK enabled only while something is selected. The position shows the view's 0-based
// corners, both inside the selection, so its numbers are one lower than the stored ones.
void TDlgAusschnittWaehlen::UpdateSelectionTexts()
{
    const bool selected = ImageViewer->HasSelection();
    Action_Okay->setEnabled(selected);
    if (!selected) {
        Lbl_Rahmengroesse->setText(QStringLiteral("0 x 0"));
        Lbl_RahmenPosition->setText(QStringLiteral("(0,0) / (0,0)"));
        Lbl_RahmenSeitenverhaeltnis->setText(QStringLiteral("1 : 1"));
        return;
    }
    const QRect s = ImageViewer->Selection();
    Lbl_Rahmengroesse->setText(QStringLiteral("%1 x %2").arg(s.width()).arg(s.height()));
    Lbl_RahmenPosition->setText(
        QStringLiteral("(%1,%2) / (%3,%4)").arg(s.left()).arg(s.top()).arg(s.right()).arg(s.bottom()));
    Lbl_RahmenSeitenverhaeltnis->setText(AspectText(s.width(), s.height()));
}

// Sets the edits' ranges in any case, but touches the selection only while the frame is in use.
// Without the frame an existing selection stays and can be changed freely.
void TDlgAusschnittWaehlen::ApplyFrameRule()
{
    const bool fixed = Rb_Size->isChecked();
    Edit_Width->setEnabled(!Rb_Original->isChecked());
    Edit_Height->setEnabled(!Rb_Original->isChecked());
    // An absolute size may not exceed the picture, while the numbers of an aspect ratio may be
    // anything up to 9999. The lower bound of 1 keeps the range valid when the view has no
    // picture.
    Edit_Width->SetRange(1, fixed ? std::max(1, ImageViewer->PictureWidth()) : kEditMaximum);
    Edit_Height->SetRange(1, fixed ? std::max(1, ImageViewer->PictureHeight()) : kEditMaximum);
    if (!Chk_UseFrame->isChecked()) {
        ImageViewer->SetSelectionMode(ZPictureView::smFree);
        return;
    }
    // The old selection need not fit the new ratio or size, so it goes before the mode changes.
    ImageViewer->ClearSelection();
    const int width = Edit_Width->GetAsInteger();
    const int height = Edit_Height->GetAsInteger();
    if (Rb_Original->isChecked()) {
        const int w = std::max(1, ImageViewer->PictureWidth());
        // The view takes height divided by width, the reverse of AspectText: a picture of 3000 x
        // 2000 gives about 0.67.
        ImageViewer->SetSelectionMode(ZPictureView::smAspect, double(ImageViewer->PictureHeight()) / w);
    } else if (Rb_Aspect->isChecked()) {
        ImageViewer->SetSelectionMode(ZPictureView::smAspect, double(std::max(1, height)) / std::max(1, width));
    } else {
        ImageViewer->SetSelectionMode(ZPictureView::smFixed);
        // The frame of fixed size starts in the top left corner.
        ImageViewer->SetSelection(QRect(0, 0, std::max(1, width), std::max(1, height)));
    }
    UpdateSelectionTexts();
}

// Needed because neither a shortcut nor a click on a tool button moves the focus, so an edit would
// not be asked to check its text. If the former focus widget still has the focus afterwards, it
// refused to give it up. Disabled edits are not checked, since their numbers are not in use.
bool TDlgAusschnittWaehlen::TakeFocusToPanel()
{
    QWidget *before = focusWidget();
    Panel_Right_->setFocus(Qt::OtherFocusReason);
    if (before && before != Panel_Right_ && before->hasFocus())
        return false;
    // An edit that is not the focus widget of an active window is checked here instead.
    for (TBDBFloatEdit *edit : {Edit_Width, Edit_Height})
        if (edit->isEnabled() && !edit->IsValid(true))
            return false;
    return true;
}

// The cheap checks come before the question, so the user is not asked to confirm something that
// cannot be carried out. The field is set before accept, because ExecuteClipping compares it once
// exec returns.
void TDlgAusschnittWaehlen::Action_OkayExecute()
{
    if (!ImageViewer->HasSelection() || !TakeFocusToPanel())
        return;
    if (!ConfirmAction(QStringLiteral("PICTURE_DISPLAY_DETAIL_CREATE")))
        return;
    FPicture.FieldByID(ZBild::FieldClipping)->SetAsRect(SelectionToClipping(ImageViewer->Selection()));
    accept();
}

// Needs no selection, unlike OK. The emptied field is what tells ExecuteClipping that the clipping
// is gone.
void TDlgAusschnittWaehlen::Action_RemoveExecute()
{
    if (!TakeFocusToPanel())
        return;
    if (!ConfirmAction(QStringLiteral("PICTURE_DISPLAY_DETAIL_REMOVE")))
        return;
    FPicture.FieldByID(ZBild::FieldClipping)->Clear();
    accept();
}

// Both showEvent and done go through this list, so a control added here is loaded and saved alike.
QList<QObject *> TDlgAusschnittWaehlen::StoredControls() const
{
    return {Rb_Original, Rb_Aspect, Rb_Size, Edit_Width, Edit_Height};
}

void TDlgAusschnittWaehlen::showEvent(QShowEvent *event)
{
    TDlgOrvena::showEvent(event);
    if (FShown)
        return;
    // A dialog can get further show events, for instance after being hidden; loading again would
    // overwrite what the user has set since.
    FShown = true;
    if (Config) {
        Config->RestoreFormPosition(this);
        for (QObject *control : StoredControls())
            Config->LoadControlState(this, control);
        // The stored choice sets the edits; "Anwenden" starts cleared, so the selection stays.
        ApplyFrameRule();
    }
}

// accept and reject both end here, so position and frame settings are kept after a cancel too.
void TDlgAusschnittWaehlen::done(int result)
{
    if (Config) {
        Config->SaveFormPosition(this);
        for (QObject *control : StoredControls())
            Config->SaveControlState(this, control);
    }
    TDlgOrvena::done(result);
}

// Returns false without a database, after an aborted load, on cancel and when the confirmed
// clipping equals the old one; in each case nothing is written.
bool ExecuteClipping(ZBild &picture)
{
    if (!DataBase)
        return false;
    ZField *field = picture.FieldByID(ZBild::FieldClipping);
    // Taken before the dialog runs, because the dialog changes this very field.
    const bool hadClipping = field->IsNotNull();
    const ZRect before = field->AsRect();

    QPointer<TDlgAusschnittWaehlen> dialog = TDlgOrvena::create<TDlgAusschnittWaehlen>(picture, QApplication::activeWindow());
    {
        // The block ends the wait cursor before exec hands the dialog to the user.
        ZWaitCursor hourglass;
        dialog->StatusSize_->setText(picture.GetSizeText());
        dialog->StatusAspect_->setText(AspectText(picture.FieldByID(ZBild::FieldWidth)->AsInteger(),
                                                  picture.FieldByID(ZBild::FieldHeight)->AsInteger()));
        ZBitmap original;
        bool aborted = false;
        DataBase->LoadOriginalIO(picture, original, aborted);
        if (aborted) {
            delete dialog;
            return false;
        }
        // The bitmap goes in before the selection, which refers to it, and before exec, whose show
        // event reads the picture size for the edit ranges.
        dialog->ImageViewer->SetBitmap(original);
        // A stored clipping may not fit a file that was replaced: it is limited to the picture.
        dialog->ImageViewer->SetSelection(hadClipping ? ClippingToSelection(before, original.Width(), original.Height())
                                                      : QRect(QPoint(0, 0), QPoint(1000000, 1000000)));
        dialog->UpdateSelectionTexts();
    }
    const bool ok = dialog->exec() == QDialog::Accepted;
    // Fetched before the dialog is deleted, as preview and thumbnail are made from it later. If
    // the dialog is already gone it stays empty and neither is written.
    ZBitmap shown;
    if (dialog) {
        shown = dialog->ImageViewer->Bitmap();
        delete dialog;
    }
    if (!ok)
        return false;
    // Accepting is not enough to save: confirming an untouched clipping, or removing one where
    // none was stored, ends here.
    if (field->AsRect() == before) {
        // Nothing to store: the record keeps what it had, a missing clipping included.
        if (hadClipping)
            field->SetAsRect(before);
        else
            field->Clear();
        return false;
    }
    picture.UpdateRecord();
    if (!shown.IsEmpty()) {
        DataBase->WritePreview(picture, shown);
        DataBase->WriteThumbnail(picture, shown);
    }
    if (ZPictureBrowserLink *browser = PictureBrowserLink())
        browser->RefreshPicture(picture);
    return true;
}
