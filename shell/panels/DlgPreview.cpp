/*
 * Draws one picture at a time, shrunk to fit and centred, and fills it from the catalogue or from
 * a file. The base class decides when: it calls ShowPicture, ShowFile or ClearDisplay, which load
 * a bitmap and hand it to the view, or blank it. ShowOriginal chooses between stored preview and
 * original; both menu items change it through SetShowOriginal, which also draws the current
 * picture again.
 */
#include "panels/DlgPreview.h"

#include "GloVar.h"
#include "Language.h"
#include "window/Main.h"
#include "PrgConfig.h"
#include "WaitCursor.h"
#include "database/DataBase.h"
#include "entities/Bild.h"
#include "imaging/FormatRegistry.h"
#include "store/PictureStore.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QDockWidget>
#include <QImageReader>
#include <QMenu>
#include <QPainter>
#include <QShowEvent>
#include <QVBoxLayout>

TDlgPreview *DlgPreview = nullptr;

namespace {

constexpr int kCaptionPreview = 719;
constexpr int kCaptionOriginal = 720;
constexpr int kShadowOffset = 4;
// Below this size in either direction a picture gets no shadow: it would outweigh it.
constexpr int kShadowMinSize = 50;

// The decoder settings of Load_JPG_* and Load_RAW_*: 0 automatic (at least the view's smaller
// side), 1 full size, 2 half, 3 quarter, 4 eighth.
ZImageLoadOptions DecodeOptions(int jpegSetting, int rawSetting, const QSize &view)
{
    ZImageLoadOptions options;
    switch (jpegSetting) {
    // The smaller side serves as the minimum for both directions: a view of 640 x 400 gives 400
    // and 400. A view with no extent yet still asks for 1.
    case 0: options.MinWidth = options.MinHeight = qMax(1, qMin(view.width(), view.height())); break;
    case 2: options.JpegScale = 2; break;
    case 3: options.JpegScale = 4; break;
    case 4: options.JpegScale = 8; break;
    default: options.JpegScale = 1; break;
    }
    // The values differ from the JPEG ones: here 1 means half size, and any other value leaves
    // half size off.
    options.RawHalfSize = rawSetting == 1;
    return options;
}

bool FileHasAlpha(const QString &path)
{
    // imageFormat() tells the format without decoding the pixels. Where the format's reader cannot
    // tell, it is invalid and the file counts as opaque.
    QImageReader reader(path);
    const QImage::Format format = reader.imageFormat();
    return format != QImage::Format_Invalid && QImage::toPixelFormat(format).alphaUsage() == QPixelFormat::UsesAlpha;
}

} // namespace

// ---- the view ----

ZPreviewView::ZPreviewView(QWidget *parent)
    : QWidget(parent)
{
    FBackgroundColor = palette().color(QPalette::Window);
}

void ZPreviewView::SetBitmap(const ZBitmap &bitmap)
{
    FImage = bitmap.IsEmpty() ? QImage() : bitmap.ToQImage();
    update();
}

void ZPreviewView::Blank()
{
    FImage = QImage();
    update();
}

void ZPreviewView::SetBackgroundStyle(ZBackgroundStyle style)
{
    FBackgroundStyle = style;
    update();
}

void ZPreviewView::SetBackgroundColor(const QColor &color)
{
    FBackgroundColor = color;
    update();
}

QRect ZPreviewView::PictureRect() const
{
    if (FImage.isNull())
        return QRect();
    // The shadow falls 4 pixels right and down, but the picture is centred, so 8 are kept free in
    // each direction. In a view of 208 x 158 the room is 200 x 150; a picture of 400 x 200 shrinks
    // to 200 x 100 at (4, 29), and its shadow ends exactly at the right edge.
    const int margin = FBackgroundStyle == bsDropShadow ? kShadowOffset * 2 : 0;
    const QSize room(qMax(1, width() - margin), qMax(1, height() - margin));
    QSize size = FImage.size();
    if (size.width() > room.width() || size.height() > room.height())
        size.scale(room, Qt::KeepAspectRatio);
    // A very flat picture can scale to nothing: 4000 x 1 in a room 200 wide gets height 0, raised
    // here to 1.
    size = size.expandedTo(QSize(1, 1));
    return QRect(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size);
}

void ZPreviewView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), FBackgroundColor);
    if (FImage.isNull())
        return;
    const QRect target = PictureRect();
    if (FBackgroundStyle == bsDropShadow)
        painter.fillRect(target.translated(kShadowOffset, kShadowOffset), QColor(0, 0, 0, 90));
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.drawImage(target, FImage);
}

void ZPreviewView::mouseDoubleClickEvent(QMouseEvent *event)
{
    QWidget::mouseDoubleClickEvent(event);
    emit DoubleClicked();
}

void ZPreviewView::contextMenuEvent(QContextMenuEvent *event)
{
    if (FPopupMenu)
        FPopupMenu->popup(event->globalPos());
}

// ---- the panel ----

TDlgPreview::TDlgPreview(QWidget *parent)
    : TDlgImageDockWindow(QStringLiteral("DlgPreview"), parent)
{
    Panel = new QWidget(this);
    Panel->setObjectName(QStringLiteral("Panel"));
    ImageViewer = new ZPreviewView(Panel);
    ImageViewer->setObjectName(QStringLiteral("ImageViewer"));
    auto *panelLayout = new QVBoxLayout(Panel);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    panelLayout->addWidget(ImageViewer);
    auto *formLayout = new QVBoxLayout(this);
    formLayout->setContentsMargins(0, 0, 0, 0);
    formLayout->addWidget(Panel);

    PopupMenu = new QMenu(this);
    PopupMenu->setObjectName(QStringLiteral("PopupMenu"));
    Pop_OriginalAnzeigen = PopupMenu->addAction(QStringLiteral("Original anzeigen"));
    Pop_OriginalAnzeigen->setObjectName(QStringLiteral("Pop_OriginalAnzeigen"));
    Pop_VorschaubildAnzeigen = PopupMenu->addAction(QStringLiteral("Vorschaubild anzeigen"));
    Pop_VorschaubildAnzeigen->setObjectName(QStringLiteral("Pop_VorschaubildAnzeigen"));
    Pop_VorschaubildAnzeigen->setVisible(false);
    connect(Pop_OriginalAnzeigen, &QAction::triggered, this, &TDlgPreview::Pop_OriginalAnzeigenClick);
    connect(Pop_VorschaubildAnzeigen, &QAction::triggered, this, &TDlgPreview::Pop_VorschaubildAnzeigenClick);
    connect(ImageViewer, &ZPreviewView::DoubleClicked, this, &TDlgPreview::ImageDblClick);
    FormCreate();
}

TDlgPreview::~TDlgPreview()
{
    // The registration is withdrawn only while it still names this panel, so another source
    // registered since stays in place.
    if (PreviewPanelSource() == this)
        SetPreviewPanelSource(nullptr);
    if (DlgPreview == this)
        DlgPreview = nullptr;
}

// The null image also stands for a catalogued picture, since CurrentFile is empty then.
// isVisibleTo asks whether the view itself was hidden, so a panel in a tab behind still hands out
// its picture.
QImage TDlgPreview::ShownBitmap() const
{
    // A file that could not be read hides the view over the blank it left.
    return CurrentFile.isEmpty() || !ImageViewer->isVisibleTo(this) ? QImage() : ImageViewer->Image();
}

void TDlgPreview::FormCreate()
{
    ImageViewer->SetBackgroundColor(palette().color(QPalette::Window));
    ImageViewer->SetBackgroundStyle(ZPreviewView::bsDropShadow);
}

void TDlgPreview::showEvent(QShowEvent *event)
{
    TDlgImageDockWindow::showEvent(event);
    // A spontaneous event comes from the window system, for example when a minimized window is
    // restored; the mode is then left as it is.
    if (!event->spontaneous())
        FormShow();
}

void TDlgPreview::FormShow()
{
    if (Config && Config->GetShowOriginal())
        Pop_OriginalAnzeigenClick();
    else
        Pop_VorschaubildAnzeigenClick();
}

void TDlgPreview::Pop_OriginalAnzeigenClick()
{
    SetShowOriginal(true);
}

void TDlgPreview::Pop_VorschaubildAnzeigenClick()
{
    SetShowOriginal(false);
}

void TDlgPreview::SetShowOriginal(bool original)
{
    // Set before ShowPicture below, which reads it to choose what to load.
    ShowOriginal = original;
    Pop_OriginalAnzeigen->setVisible(!original);
    Pop_VorschaubildAnzeigen->setVisible(original);
    if (CurrentPicture) {
        // A second reference, so the record stays valid should CurrentPicture be reset while
        // ShowPicture runs.
        const std::shared_ptr<ZBild> picture = CurrentPicture;
        ShowPicture(*picture);
    }
    if (QDockWidget *dock = DockPanel())
        dock->setWindowTitle(GetLangText(original ? kCaptionOriginal : kCaptionPreview));
    if (Config)
        Config->SetShowOriginal(original);
}

void TDlgPreview::ImageDblClick()
{
    if (MainForm)
        if (QAction *action = MainForm->Action(actViewFullscreen))
            action->trigger();
}

void TDlgPreview::ClearDisplay()
{
    ImageViewer->Blank();
}

void TDlgPreview::ShowPicture(ZBild &picture)
{
    // Undoes what ShowFile may have left behind: a detached menu and a hidden view.
    ImageViewer->SetPopupMenu(PopupMenu);
    ImageViewer->setVisible(true);
    if (!DataBase) {
        ImageViewer->Blank();
        return;
    }
    int options = 0;
    if (Config && Config->GetNoGrayScale())
        options |= loNoGrayscale;
    if (Config && Config->GetNoExposure())
        options |= loNeutralExposure;
    ZBitmap bitmap;
    // The original is decoded with the full-screen settings, not those for files. Without Config
    // that means automatic JPEG scale and half-size RAW.
    if (!ShowOriginal) {
        DataBase->LoadPreview(picture, bitmap, options);
    } else if (!DataBase->LoadPicture(picture, bitmap, options,
                                      DecodeOptions(Config ? Config->GetLoadJpgFullscreen() : 0,
                                                    Config ? Config->GetLoadRawFullscreen() : 1, ImageViewer->size()))) {
        // The user declined to insert the medium: the view stays as it was.
        return;
    }
    ImageViewer->SetBitmap(bitmap);
}

void TDlgPreview::ShowFile(const QString &path)
{
    // The two choices of the menu apply to catalogued pictures only.
    ImageViewer->SetPopupMenu(nullptr);
    const ZWaitCursor busy;
    // Blanked before loading, so a failure leaves no earlier picture behind in the view.
    ImageViewer->Blank();
    const ZImageLoadOptions options =
        DecodeOptions(Config ? Config->GetLoadJpgPreview() : 0, Config ? Config->GetLoadRawPreview() : 1,
                      ImageViewer->size());
    try {
        ZBitmap bitmap;
        LoadImageFile(path, bitmap, options);
        // Both sides must be below 2 to count as unreadable: 1 x 1 hides the view, 1 x 200 is
        // still shown.
        if (bitmap.Width() < 2 && bitmap.Height() < 2) {
            ImageViewer->setVisible(false);
            return;
        }
        // Transparency is tested first because the shadow is painted under the whole picture and
        // would show through. An opaque picture of 300 x 40 is plain as well, its height being
        // below 50.
        if (FileHasAlpha(path))
            ImageViewer->SetBackgroundStyle(ZPreviewView::bsPlain);
        else if (bitmap.Width() >= kShadowMinSize && bitmap.Height() >= kShadowMinSize)
            ImageViewer->SetBackgroundStyle(ZPreviewView::bsDropShadow);
        else
            ImageViewer->SetBackgroundStyle(ZPreviewView::bsPlain);
        ImageViewer->SetBitmap(bitmap);
        ImageViewer->setVisible(true);
    } catch (const std::exception &) {
        // The exception ends here: the base class sees a normal return and CurrentFile keeps the
        // path, while ShownBitmap gives a null image.
        ImageViewer->setVisible(false);
    }
}
