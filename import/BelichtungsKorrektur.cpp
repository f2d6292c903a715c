/*
 * Lets the user adjust brightness, contrast and gamma of a picture while comparing it with the
 * uncorrected one. ExecuteExposureCorrection puts the uncorrected preview into both views and the
 * stored values into the sliders; from then on each slider change computes the right view anew
 * from the left one. The picture's fields are filled from the sliders only after OK, then the
 * record is written and the browser refreshed. Sliders and fields belong together by their index
 * alone.
 */
#include "BelichtungsKorrektur.h"

#include "ActionButtons.h"
#include "DlgSindSieSicher.h"
#include "Format.h"
#include "GloVar.h"
#include "OrvenaGraphics.h"
#include "PictureView.h"
#include "WaitCursor.h"
#include "database/DataBase.h"
#include "entities/Bild.h"
#include "imaging/Bitmap.h"
#include "store/PictureStore.h"

#include <QAction>
#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QSlider>
#include <QVBoxLayout>

// Must keep the order of TrackBars(), since LoadValues and StoreValues pair the two by index: a
// swap would, for example, store the contrast as gamma without any error.
const std::array<uint32_t, 6> TDlgBelichtungsKorrektur::ExposureFields = {
    ZBild::FieldBrightness,     ZBild::FieldBrightnessRed, ZBild::FieldBrightnessGreen,
    ZBild::FieldBrightnessBlue, ZBild::FieldContrast,      ZBild::FieldGamma};

namespace {

// Gamma has to stay last: the loops that stop at this index treat the five sliders before it as
// percentages with 0 as their neutral value.
constexpr int kGammaIndex = 5;
// The gamma slider counts in hundredths, so 100 means 1.00, no change.
constexpr int kNeutralGamma = 100;

} // namespace

TDlgBelichtungsKorrektur::TDlgBelichtungsKorrektur(QWidget *parent)
    : TDlgOrvena(QStringLiteral("DlgBelichtungsKorrektur"), parent)
{
    setWindowTitle(QStringLiteral("Belichtungskorrektur"));
    resize(820, 600);
    auto *layout = new QVBoxLayout(this);
    auto *pictures = new QHBoxLayout;
    layout->addLayout(pictures, 1);
    auto panel = [this, pictures](const char *name, ZPictureView *&view, const char *viewName) {
        auto *frame = new QWidget(this);
        frame->setObjectName(QString::fromLatin1(name));
        // Lets the frame take the focus, which Action_OkayExecute relies on.
        frame->setFocusPolicy(Qt::StrongFocus);
        auto *inner = new QVBoxLayout(frame);
        inner->setContentsMargins(0, 0, 0, 0);
        view = new ZPictureView(frame);
        view->setObjectName(QString::fromLatin1(viewName));
        view->setMinimumSize(300, 240);
        view->SetBackgroundColor(palette().color(QPalette::Window));
        inner->addWidget(view);
        pictures->addWidget(frame, 1);
        return frame;
    };
    ImagePanel_Original = panel("ImagePanel_Original", Image_Original, "Image_Original");
    panel("ImagePanel_Gamma", Image_Gamma, "Image_Gamma");

    struct Row
    {
        // Address of the member the loop below fills; TrackBars() may be called only after that
        // loop.
        QSlider **Bar;
        QLineEdit **Edit;
        const char *Name;
        const char *Caption;
    };
    const Row rows[] = {
        {&Tb_Helligkeit, &Edit_Helligkeit, "Helligkeit", "Helligkeit"},
        {&Tb_Helligkeit_Rot, &Edit_Helligkeit_Rot, "Helligkeit_Rot", "Helligkeit (Roter Kanal)"},
        {&Tb_Helligkeit_Gruen, &Edit_Helligkeit_Gruen, "Helligkeit_Gruen", "Helligkeit (Grüner Kanal)"},
        {&Tb_Helligkeit_Blau, &Edit_Helligkeit_Blau, "Helligkeit_Blau", "Helligkeit (Blauer Kanal)"},
        {&Tb_Kontrast, &Edit_Kontrast, "Kontrast", "Kontrast"},
        {&Tb_Gamma, &Edit_Gamma, "Gamma", "Gamma"},
    };
    auto *grid = new QGridLayout;
    int line = 0;
    for (const Row &row : rows) {
        const QString name = QString::fromLatin1(row.Name);
        auto *caption = new QLabel(QString::fromUtf8(row.Caption), this);
        caption->setObjectName(QStringLiteral("Lbl_") + name);
        auto *bar = new QSlider(Qt::Horizontal, this);
        bar->setObjectName(QStringLiteral("Tb_") + name);
        auto *edit = new QLineEdit(this);
        edit->setObjectName(QStringLiteral("Edit_") + name);
        edit->setReadOnly(true);
        edit->setFocusPolicy(Qt::NoFocus);
        edit->setFixedWidth(70);
        edit->setAlignment(Qt::AlignRight);
        grid->addWidget(caption, line, 0);
        grid->addWidget(bar, line, 1);
        grid->addWidget(edit, line, 2);
        *row.Bar = bar;
        *row.Edit = edit;
        ++line;
    }
    // Gamma gets this range as well and has it replaced just below by 1 to 300, that is 0.01 to
    // 3.00, so it can never be 0.
    for (QSlider *bar : TrackBars()) {
        bar->setRange(-100, 100);
        bar->setPageStep(10);
    }
    Tb_Gamma->setRange(1, 300);
    Tb_Gamma->setValue(kNeutralGamma);
    layout->addLayout(grid);

    Action_Reset = NewDialogAction(this, "Action_Reset", QString::fromUtf8("Zurücksetzen"),
                                   {QKeySequence(Qt::CTRL | Qt::Key_R)});
    Action_Okay = NewDialogAction(this, "Action_Okay", QStringLiteral("OK"), ConfirmKeys());
    Action_Cancel = NewDialogAction(this, "Action_Cancel", QStringLiteral("Abbrechen"), CancelKeys());
    layout->addLayout(NewActionButtonRow(this, {Action_Reset, Action_Okay, Action_Cancel}));

    // Connected only after ranges and start values are set, so setting up the sliders computes
    // nothing.
    for (QSlider *bar : TrackBars())
        connect(bar, &QSlider::valueChanged, this, &TDlgBelichtungsKorrektur::TrackBarChange);
    connect(Action_Reset, &QAction::triggered, this, &TDlgBelichtungsKorrektur::Action_ResetExecute);
    connect(Action_Okay, &QAction::triggered, this, &TDlgBelichtungsKorrektur::Action_OkayExecute);
    connect(Action_Cancel, &QAction::triggered, this, &QDialog::reject);
}

std::array<QSlider *, 6> TDlgBelichtungsKorrektur::TrackBars() const
{
    return {Tb_Helligkeit, Tb_Helligkeit_Rot, Tb_Helligkeit_Gruen, Tb_Helligkeit_Blau, Tb_Kontrast, Tb_Gamma};
}

// The flag holds back the slider signals, so the picture is computed once at the end and not for
// each value. That call is also needed when no slider moves, as the texts are still empty then. A
// slider limits what it is given: a stored gamma of 400 becomes 300, and OK would store 300.
void TDlgBelichtungsKorrektur::LoadValues(const ZBild &picture)
{
    FLoading = true;
    const auto bars = TrackBars();
    for (size_t i = 0; i < bars.size(); ++i)
        bars[i]->setValue(picture.FieldByID(ExposureFields[i])->AsInteger());
    FLoading = false;
    TrackBarChange();
}

void TDlgBelichtungsKorrektur::StoreValues(ZBild &picture) const
{
    const auto bars = TrackBars();
    for (size_t i = 0; i < bars.size(); ++i)
        picture.FieldByID(ExposureFields[i])->SetAsInteger(bars[i]->value());
}

// Starts from the left picture every time and not from the last result, so repeated slider moves
// do not add up. A gamma slider at 150 is shown and meant as 1.5.
void TDlgBelichtungsKorrektur::TrackBarChange()
{
    if (FLoading)
        return;
    QLineEdit *const edits[] = {Edit_Helligkeit, Edit_Helligkeit_Rot, Edit_Helligkeit_Gruen, Edit_Helligkeit_Blau,
                                Edit_Kontrast};
    const auto bars = TrackBars();
    for (int i = 0; i < kGammaIndex; ++i)
        edits[i]->setText(FormatText(QStringLiteral("%d%%"), {bars[i]->value()}));
    Edit_Gamma->setText(FormatText(QStringLiteral("%.2f"), {Tb_Gamma->value() / 100.0}));
    // Without a picture only the texts change, and the empty bitmap is passed on.
    ZBitmap corrected = Image_Original->Bitmap();
    if (!corrected.IsEmpty())
        ApplyExposureCorrection(corrected, Tb_Helligkeit->value(), Tb_Helligkeit_Rot->value(),
                                Tb_Helligkeit_Gruen->value(), Tb_Helligkeit_Blau->value(), Tb_Kontrast->value(),
                                Tb_Gamma->value());
    Image_Gamma->SetBitmap(corrected);
}

// Texts and picture follow through the sliders' own signals; a slider that is already neutral
// sends none. The record keeps its values until OK.
void TDlgBelichtungsKorrektur::Action_ResetExecute()
{
    const auto bars = TrackBars();
    for (int i = 0; i < kGammaIndex; ++i)
        bars[i]->setValue(0);
    Tb_Gamma->setValue(kNeutralGamma);
}

// Goes on only if the control with the focus gives it up. The values are not stored here but by
// ExecuteExposureCorrection after exec.
void TDlgBelichtungsKorrektur::Action_OkayExecute()
{
    QWidget *before = focusWidget();
    ImagePanel_Original->setFocus(Qt::OtherFocusReason);
    if (before && before != ImagePanel_Original && before->hasFocus())
        return;
    if (ConfirmAction(QStringLiteral("PICTURE_EXPOSURE_SAVE")))
        accept();
}

bool ExecuteExposureCorrection(ZBild &picture)
{
    if (!DataBase)
        return false;
    QPointer<TDlgBelichtungsKorrektur> dialog =
        TDlgOrvena::create<TDlgBelichtungsKorrektur>(QApplication::activeWindow());
    {
        ZWaitCursor hourglass;
        ZBitmap preview;
        // Asked for without corrections, because the sliders lay the stored values on it again; a
        // corrected preview would get them twice.
        DataBase->LoadPreview(picture, preview, loNoCorrections);
        dialog->Image_Original->SetBitmap(preview);
        dialog->Image_Gamma->SetBitmap(preview);
        // Comes after the bitmaps, since it computes the right view from the left one.
        dialog->LoadValues(picture);
    }
    const bool ok = dialog->exec() == QDialog::Accepted;
    // The sliders must be read before the dialog is deleted; after a cancel the picture's fields
    // stay untouched.
    if (dialog) {
        if (ok)
            dialog->StoreValues(picture);
        delete dialog;
    }
    if (!ok)
        return false;
    picture.UpdateRecord();
    if (ZPictureBrowserLink *browser = PictureBrowserLink())
        browser->RefreshPicture(picture);
    return true;
}
