/*
 * Makes one picture the desktop wallpaper through a modal dialog with two cached stages.
 * LoadWorking reads the picture with the chosen clipping, rotation and exposure into FWorking;
 * ComposeWallpaper then cuts, scales and greys it for the screen into FResult. FReload and
 * FCompose tell which stage is out of date: changing an option sets one of them and locks OK and
 * Apply until Action_PreviewExecute has cleared both. SetAsWallpaper writes FResult as it stands,
 * so the wallpaper is what the last preview composed. Screen, colours, folder and setting command
 * come from WallpaperDesktop().
 */
#include "MakeWallpaper.h"

#include "ActionButtons.h"
#include "AusschnittWaehlen.h"
#include "BelichtungsKorrektur.h"
#include "GloVar.h"
#include "Language.h"
#include "MessageBoxes.h"
#include "ObjectTypes.h"
#include "OrvenaGraphics.h"
#include "PictureView.h"
#include "WaitCursor.h"
#include "database/DataBase.h"
#include "entities/Bild.h"
#include "store/PictureStore.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImageWriter>
#include <QLabel>
#include <QPointer>
#include <QSaveFile>
#include <QVBoxLayout>

#include <cmath>

namespace {

constexpr int kNotSetText = 9530;
// Both preview panes have this width. The desktop pane takes its height from the screen's ratio: a
// 1280x1024 screen gives 320 / 1.25 = 256.
constexpr int kDesktopPanelWidth = 320;

// Only the pointer is held, so an installed desktop has to live until another one or nullptr
// replaces it.
ZWallpaperDesktop *InstalledDesktop = nullptr;

// Cuts off the fraction but never goes below 1, so that an extremely narrow or flat picture keeps
// a side to work with: 1687.5 becomes 1687, 0.4 becomes 1.
int Trunc(double value)
{
    return std::max(1, int(std::trunc(value)));
}

// The centred part of a length that fits into the limit: offset and length.
std::pair<int, int> CentredCut(int length, int limit)
{
    // A length of 3000 with a limit of 1920 gives offset 540 and length 1920; a length within the
    // limit is kept whole from offset 0.
    return length > limit ? std::pair{(length - limit) / 2, limit} : std::pair{0, length};
}

// Decides in MarkPending whether the exposure and clipping buttons are offered. Making the
// wallpaper itself does not ask for this right.
bool MayEditPictures()
{
    return HasRight(QStringLiteral("1000"), 2);
}

} // namespace

void SetWallpaperDesktop(ZWallpaperDesktop *desktop)
{
    InstalledDesktop = desktop;
}

ZWallpaperDesktop &WallpaperDesktop()
{
    if (InstalledDesktop)
        return *InstalledDesktop;
    // Built at the first call that finds nothing installed and kept until the program ends; with a
    // desktop installed beforehand it is not created.
    static const std::unique_ptr<ZWallpaperDesktop> system = CreateSystemDesktop();
    return *system;
}

// Pure arithmetic, no pixels are touched. Both sizes must be non-empty because the ratios divide
// by their heights; ComposeWallpaper checks this before calling.
ZWallpaperGeometry WallpaperGeometry(const QSize &picture, const QSize &screen, bool correctAspect, bool fitIn)
{
    ZWallpaperGeometry g;
    const int w = picture.width();
    const int h = picture.height();
    const double ratio = double(screen.width()) / screen.height();
    g.AspectCut = QRect(0, 0, w, h);
    if (correctAspect) {
        // A picture narrower than the screen's proportion keeps its width and loses height, a
        // wider one the reverse. 3000x2000 (1.5) for 1920x1080 (1.78) becomes 3000x1687, and the
        // next line centres that cut at y = 156.
        const QSize cut = double(w) / h < ratio ? QSize(w, Trunc(w / ratio)) : QSize(Trunc(h * ratio), h);
        g.AspectCut = QRect(QPoint((w - cut.width()) / 2, (h - cut.height()) / 2), cut);
    }
    g.Fitted = g.AspectCut.size();
    if (fitIn) {
        const double p = double(g.Fitted.width()) / g.Fitted.height();
        // The side that reaches the screen's edge first sets the scale, so the whole cut stays
        // visible. 3000x2000 without aspect cut has p = 1.5 and becomes 1620x1080 on a 1920x1080
        // screen. Smaller pictures are enlarged in the same way.
        g.Fitted = p <= ratio ? QSize(Trunc(screen.height() * p), screen.height())
                              : QSize(screen.width(), Trunc(screen.width() / p));
        // A fitted picture does not exceed the screen, so its screen cut is the whole picture.
        g.ScreenCut = QRect(QPoint(0, 0), g.Fitted);
        return g;
    }
    // Without fitting the pixels stay at their own size and each direction is treated for itself:
    // 3000x2000 on 1920x1080 keeps 1920x1080 from point (540, 460), while a picture smaller than
    // the screen is kept whole.
    const auto [x, width] = CentredCut(g.Fitted.width(), screen.width());
    const auto [y, height] = CentredCut(g.Fitted.height(), screen.height());
    g.ScreenCut = QRect(x, y, width, height);
    return g;
}

ZBitmap ComposeWallpaper(const ZBitmap &working, const QSize &screen, const ZWallpaperOptions &options)
{
    // Without pixels or a screen there is no proportion to compute, so the picture comes back as
    // it is and no option is applied, not even the grey one.
    if (working.IsEmpty() || screen.isEmpty())
        return working;
    const ZWallpaperGeometry g = WallpaperGeometry(QSize(working.Width(), working.Height()), screen,
                                                   options.CorrectAspectRatio, options.FitIn);
    ZBitmap result = g.AspectCut == QRect(0, 0, working.Width(), working.Height())
                         ? working
                         : working.Copy(g.AspectCut.x(), g.AspectCut.y(), g.AspectCut.width(), g.AspectCut.height());
    // The filter is used here alone, so the choice in Cb_AntiAliasing changes the result only
    // together with FitIn.
    if (options.FitIn)
        ResampleBitmapInPlace(result, g.Fitted.width(), g.Fitted.height(), options.Filter);
    // ScreenCut is measured in the fitted picture, which is why this cut has to follow the
    // scaling.
    if (g.ScreenCut != QRect(0, 0, result.Width(), result.Height()))
        result = result.Copy(g.ScreenCut.x(), g.ScreenCut.y(), g.ScreenCut.width(), g.ScreenCut.height());
    // Done last, on the pixels that remain after both cuts.
    if (options.GrayScale)
        ConvertToGrayscale(result);
    return result;
}

// Keeps a reference to the picture, which must outlive the dialog. The constructor leaves FReload
// and FCompose false; MarkReload has to be called before the first preview, as otherwise
// Action_PreviewExecute would find nothing to load.
TDlgMakeWallpaper::TDlgMakeWallpaper(ZBild &picture, QWidget *parent)
    : TDlgOrvena(QStringLiteral("DlgMakeWallpaper"), parent), FPicture(picture)
{
    setWindowTitle(QStringLiteral("Desktopbild erzeugen"));
    auto *layout = new QVBoxLayout(this);
    auto *body = new QHBoxLayout;
    layout->addLayout(body, 1);

    auto *settings = new QGroupBox(QStringLiteral("Einstellungen"), this);
    settings->setObjectName(QStringLiteral("Grp_Einstellungen"));
    auto *settingsLayout = new QVBoxLayout(settings);
    auto check = [settings, settingsLayout](const char *name, const char *caption, bool on) {
        auto *box = new QCheckBox(QString::fromUtf8(caption), settings);
        box->setObjectName(QString::fromLatin1(name));
        box->setChecked(on);
        settingsLayout->addWidget(box);
        return box;
    };
    Chk_CorrectAspectRatio = check("Chk_CorrectAspectRatio", "Seitenverhältnis korrigieren", false);
    Chk_FitIn = check("Chk_FitIn", "Einpassen", false);
    Chk_DoExposure = check("Chk_DoExposure", "Belichtungskorrektur durchführen", true);
    Chk_DoClipping = check("Chk_DoClipping", "Ausschnitte berücksichtigen", true);
    Chk_DoRotation = check("Chk_DoRotation", "Drehungen durchführen", true);
    Chk_GrayScale = check("Chk_GrayScale", "In Graustufen", false);
    auto *filterCaption = new QLabel(QString::fromUtf8("Kantenglättung"), settings);
    filterCaption->setObjectName(QStringLiteral("Lbl_AntiAliasing"));
    settingsLayout->addWidget(filterCaption);
    Cb_AntiAliasing = new QComboBox(settings);
    Cb_AntiAliasing->setObjectName(QStringLiteral("Cb_AntiAliasing"));
    // AntiAliasingToFilter gets the index of the entry, so the order here must match it. The
    // entries go in before the change signal is connected below; MarkCompose would otherwise run
    // before the actions it switches exist.
    Cb_AntiAliasing->addItems({QStringLiteral("Ohne"), QStringLiteral("Schnelle Anzeige"), QString::fromUtf8("Hohe Qualität")});
    settingsLayout->addWidget(Cb_AntiAliasing);
    settingsLayout->addStretch();
    body->addWidget(settings);

    auto *views = new QVBoxLayout;
    Image_Original = new ZPictureView(this);
    Image_Original->setObjectName(QStringLiteral("Image_Original"));
    Image_Original->setFixedSize(kDesktopPanelWidth, 200);
    views->addWidget(Image_Original);
    ImagePanel_Desktop = new QWidget(this);
    ImagePanel_Desktop->setObjectName(QStringLiteral("ImagePanel_Desktop"));
    auto *desktopLayout = new QVBoxLayout(ImagePanel_Desktop);
    desktopLayout->setContentsMargins(0, 0, 0, 0);
    Image_Desktop = new ZPictureView(ImagePanel_Desktop);
    Image_Desktop->setObjectName(QStringLiteral("Image_Desktop"));
    // Lets the view shrink with its panel, whose fixed size follows the screen's proportion.
    Image_Desktop->setMinimumSize(1, 1);
    desktopLayout->addWidget(Image_Desktop);
    views->addWidget(ImagePanel_Desktop);
    views->addStretch();
    body->addLayout(views);

    Action_Preview = NewDialogAction(this, "Action_Preview", QStringLiteral("Vorschau"));
    Action_Exposure = NewDialogAction(this, "Action_Exposure", QStringLiteral("Belichtung"));
    Action_DisplayDetail = NewDialogAction(this, "Action_DisplayDetail", QStringLiteral("Ausschnitt"));
    Action_Okay = NewDialogAction(this, "Action_Okay", QStringLiteral("OK"), ConfirmKeys());
    Action_Apply = NewDialogAction(this, "Action_Apply", QString::fromUtf8("Übernehmen"),
                                   {QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)});
    Action_Cancel = NewDialogAction(this, "Action_Cancel", QStringLiteral("Abbrechen"), CancelKeys());
    layout->addLayout(NewActionButtonRow(
        this, {Action_Preview, Action_Exposure, Action_DisplayDetail, Action_Okay, Action_Apply, Action_Cancel}));

    // These three change what LoadWorking produces and need a reload; the three below only change
    // the composing, which starts from the picture already loaded. The clicked signal comes from
    // the user's clicks, not from setChecked.
    for (QCheckBox *box : {Chk_DoExposure, Chk_DoClipping, Chk_DoRotation})
        connect(box, &QCheckBox::clicked, this, &TDlgMakeWallpaper::MarkReload);
    for (QCheckBox *box : {Chk_CorrectAspectRatio, Chk_FitIn, Chk_GrayScale})
        connect(box, &QCheckBox::clicked, this, &TDlgMakeWallpaper::MarkCompose);
    connect(Cb_AntiAliasing, &QComboBox::currentIndexChanged, this, &TDlgMakeWallpaper::MarkCompose);
    connect(Action_Preview, &QAction::triggered, this, &TDlgMakeWallpaper::Action_PreviewExecute);
    // The dialog closes only when the wallpaper was set; after a failure it stays open for another
    // try.
    connect(Action_Okay, &QAction::triggered, this, [this] {
        if (SetAsWallpaper())
            accept();
    });
    // Apply keeps the dialog open and, whether or not it succeeded, asks for a new preview before
    // the next OK or Apply.
    connect(Action_Apply, &QAction::triggered, this, [this] {
        SetAsWallpaper();
        MarkReload();
    });
    connect(Action_Cancel, &QAction::triggered, this, &QDialog::reject);
    connect(Action_Exposure, &QAction::triggered, this, &TDlgMakeWallpaper::Action_ExposureExecute);
    connect(Action_DisplayDetail, &QAction::triggered, this, &TDlgMakeWallpaper::Action_DisplayDetailExecute);
}

void TDlgMakeWallpaper::LoadOriginalPreview()
{
    ZBitmap preview;
    if (DataBase)
        DataBase->LoadPreview(FPicture, preview, 0);
    // Without a catalogue the bitmap is still empty here and replaces whatever the view showed
    // before.
    Image_Original->SetBitmap(preview);
}

// The flag is FReload or FCompose of this dialog. It is only set here; clearing it is left to
// LoadWorking and Action_PreviewExecute once the stage has really run.
void TDlgMakeWallpaper::MarkPending(bool &flag)
{
    flag = true;
    Action_Preview->setEnabled(true);
    Action_Okay->setEnabled(false);
    Action_Apply->setEnabled(false);
    const bool mayEdit = MayEditPictures();
    // An edit button is offered only while its correction is switched on, so each click on those
    // boxes has to pass through here to keep the buttons in step.
    Action_Exposure->setEnabled(Chk_DoExposure->isChecked() && mayEdit);
    Action_DisplayDetail->setEnabled(Chk_DoClipping->isChecked() && mayEdit);
}

// FCompose need not be set as well, because LoadWorking sets it after each successful load.
void TDlgMakeWallpaper::MarkReload()
{
    MarkPending(FReload);
}

void TDlgMakeWallpaper::MarkCompose()
{
    MarkPending(FCompose);
}

// Fills FWorking in a fixed order: clipping while loading, then rotation, then exposure. An
// aborted load changes nothing.
void TDlgMakeWallpaper::LoadWorking()
{
    bool aborted = false;
    ZBitmap loaded;
    const ZField *clipping = FPicture.FieldByID(ZBild::FieldClipping);
    // The cast relies on the clipping field being a ZRectField. With the box off or no clipping
    // stored, the whole original is loaded instead.
    if (Chk_DoClipping->isChecked() && clipping->IsNotNull() && FPicture.DataBase())
        static_cast<const ZRectField *>(clipping)->LoadClippedPicture(loaded, aborted);
    else if (DataBase)
        DataBase->LoadOriginal(FPicture, loaded, aborted);
    // FReload stays set, which tells Action_PreviewExecute to skip composing and to keep OK and
    // Apply locked. The earlier FWorking is kept.
    if (aborted)
        return;
    FWorking = std::move(loaded);
    if (Chk_DoRotation->isChecked()) {
        // The stored value counts quarter turns to the right; 3 is done as a single turn to the
        // left, and other values leave the picture as it is.
        switch (FPicture.FieldByID(ZBild::FieldRotation)->AsInteger()) {
        case 1: RotateBitmapRight(FWorking); break;
        case 2: RotateBitmap180(FWorking); break;
        case 3: RotateBitmapLeft(FWorking); break;
        default: break;
        }
    }
    if (Chk_DoExposure->isChecked()) {
        // This is the picture's own stored grey setting, applied with the exposure values and
        // before them. Chk_GrayScale is separate and greys the finished wallpaper in
        // ComposeWallpaper.
        if (FPicture.FieldByID(ZBild::FieldGrayscale)->AsBoolean())
            ConvertToGrayscale(FWorking);
        auto value = [this](uint32_t id) { return FPicture.FieldByID(id)->AsInteger(); };
        ApplyExposureCorrection(FWorking, value(ZBild::FieldBrightness), value(ZBild::FieldBrightnessRed),
                                value(ZBild::FieldBrightnessGreen), value(ZBild::FieldBrightnessBlue),
                                value(ZBild::FieldContrast), value(ZBild::FieldGamma));
    }
    // FResult still belongs to the previous working picture, so a finished load makes composing
    // due.
    FReload = false;
    FCompose = true;
}

// Runs only the stages that are out of date: after a change of FitIn, say, FWorking is reused and
// the picture is not loaded again.
void TDlgMakeWallpaper::Action_PreviewExecute()
{
    {
        ZWaitCursor hourglass;
        // While the dialog is disabled, the user cannot change an option that is being read.
        setEnabled(false);
        if (FReload)
            LoadWorking();
        // FReload still being set at this point means that the load was aborted.
        if (FCompose && !FReload) {
            ZWallpaperDesktop &desktop = WallpaperDesktop();
            const QSize screen = desktop.ScreenSize();
            ZWallpaperOptions options;
            options.CorrectAspectRatio = Chk_CorrectAspectRatio->isChecked();
            options.FitIn = Chk_FitIn->isChecked();
            options.GrayScale = Chk_GrayScale->isChecked();
            options.Filter = AntiAliasingToFilter(Cb_AntiAliasing->currentIndex());
            FResult = ComposeWallpaper(FWorking, screen, options);
            // Screen pixels per pixel of the pane: a 1920 wide screen in 320 gives 6, so a
            // 1620x1080 result is shown as 270x180, in the proportion it will have on the real
            // desktop.
            const double k = double(screen.width()) / std::max(1, ImagePanel_Desktop->width());
            Image_Desktop->SetBitmap(ResampleBitmap(FResult, int(std::trunc(FResult.Width() / k)),
                                                    int(std::trunc(FResult.Height() / k)), ZResampleFilter::Linear));
            FCompose = false;
        }
        setEnabled(true);
    }
    // A medium the user did not insert leaves the preview to do.
    if (FReload || FCompose)
        return;
    Action_Preview->setEnabled(false);
    Action_Okay->setEnabled(true);
    Action_Apply->setEnabled(true);
}

// Fails with one message for each cause: no profile folder, a file that could not be written, or a
// desktop that refused it. It uses FResult unchecked, so a preview must have been made first.
bool TDlgMakeWallpaper::SetAsWallpaper()
{
    ZWallpaperDesktop &desktop = WallpaperDesktop();
    const QString fileName = WallpaperFileName(desktop.ProfileFolder());
    QString error;
    bool saved = false;
    if (!fileName.isEmpty()) {
        // QSaveFile writes beside the target and replaces it only on commit, so a failed write
        // leaves the previous wallpaper file intact. The block also closes the file before the
        // desktop is told to read it.
        QSaveFile file(fileName);
        saved = file.open(QIODevice::WriteOnly) && QImageWriter(&file, "bmp").write(FResult.ToQImage()) && file.commit();
        if (!saved)
            error = file.errorString();
    }
    if (saved && desktop.SetWallpaper(fileName, error))
        return true;
    ShowErrorMessage(FormatLangText(kNotSetText, {fileName, error}));
    return false;
}

void TDlgMakeWallpaper::Action_ExposureExecute()
{
    // On false nothing is marked, so a valid preview and its enabled buttons are kept.
    if (!ExecuteExposureCorrection(FPicture))
        return;
    LoadOriginalPreview();
    MarkReload();
}

void TDlgMakeWallpaper::Action_DisplayDetailExecute()
{
    if (!ExecuteClipping(FPicture))
        return;
    // The clipping affects both pictures: the stored preview is fetched again at once, the large
    // one at the next preview.
    LoadOriginalPreview();
    MarkReload();
}

void ExecuteMakeWallpaper(ZBild &picture)
{
    // The pointer turns null if the parent window destroys the dialog while it runs; the delete at
    // the end then does nothing.
    QPointer<TDlgMakeWallpaper> dialog = TDlgOrvena::create<TDlgMakeWallpaper>(picture, QApplication::activeWindow());
    {
        // The block ends the wait cursor before the modal loop starts.
        ZWaitCursor hourglass;
        dialog->LoadOriginalPreview();
        ZWallpaperDesktop &desktop = WallpaperDesktop();
        const QSize screen = desktop.ScreenSize();
        // A screen without height would divide by zero; 4:3 then gives a pane of 320x240.
        const double ratio = screen.height() > 0 ? double(screen.width()) / screen.height() : 4.0 / 3.0;
        dialog->ImagePanel_Desktop->setFixedSize(kDesktopPanelWidth, int(std::trunc(kDesktopPanelWidth / ratio)));
        dialog->Image_Desktop->SetBackgroundColor(desktop.BackgroundColor());
        dialog->Cb_AntiAliasing->setCurrentIndex(0);
        // Puts the dialog in its starting state: both stages due, OK and Apply locked until the
        // first preview.
        dialog->MarkReload();
        dialog->MarkCompose();
    }
    dialog->exec();
    delete dialog;
}
