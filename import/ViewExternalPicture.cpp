/*
 * Shows picture files one at a time in a dialog of its own, with paging, zooming, scrolling,
 * lossless turning of JPEG files and deletion to the trash. A list of shell entries is first
 * reduced to file paths and a start index; the dialog keeps that list and its position, and a
 * child widget keeps the decoded image, the zoom mode and the scroll offset. Paging clamps the
 * index, marks the picture as not loaded and shows the file again, which takes the image from the
 * preview panel or decodes it. The dialog's own zoom step feeds the captions and the next step in
 * or out, while the widget's zoom decides what is painted, so commands that change the zoom update
 * both. Loading waits for the show event, because the decode size depends on the laid-out view.
 */
#include "ViewExternalPicture.h"

#include "DlgSindSieSicher.h"
#include "Language.h"
#include "MessageBoxes.h"
#include "OrvenaGraphics.h"
#include "PrgConfig.h"
#include "RotateJPGLossless.h"
#include "ShellOps.h"
#include "WaitCursor.h"
#include "imaging/FormatRegistry.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QPainter>
#include <QStatusBar>
#include <QToolBar>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

// Set in showEvent; being a QPointer it turns null by itself when the dialog is destroyed.
QPointer<TDlgViewExternalPicture> DlgViewExternalPicture;

namespace {

// A plain pointer that PreviewPanelPicture calls through, so it has to be reset with
// SetPreviewPanelSource(nullptr) before the installed object goes away.
ZPreviewPanelSource *InstalledPreviewSource = nullptr;

constexpr int kTextZoomCaption = 178;
constexpr int kTextTrashFailed = 9702;
// Screen pixels that one press of an arrow key scrolls.
constexpr int kScrollStep = 50;
// The cursor returns with the first move beyond this count, so a slight knock of the mouse leaves
// it hidden.
constexpr int kMouseMovesToShowCursor = 20;
constexpr int kFrameMinimum = 50;

QColor ColourOfCode(int32_t code, const QPalette &palette)
{
    return ViewerColourOfCode(code, palette);
}

// Goes by the extension alone, the content is not looked at; an extension without a registered
// format counts as not JPEG.
bool IsJpegFile(const QString &fileName)
{
    const ZImageFormat *format = FindFormatByExtension(fileName);
    return format && format->FileType == kFileTypeJpeg;
}

QImage NotFoundPicture()
{
    QImage image(300, 200, QImage::Format_RGB888);
    image.fill(Qt::red);
    QPainter painter(&image);
    painter.setPen(Qt::yellow);
    const QFontMetrics metrics(painter.font());
    // drawText takes the baseline as y, so the ascent is added to put the top of the text about 10
    // pixels below the edge.
    painter.drawText(10, 10 + metrics.ascent(), QStringLiteral("Not found!"));
    return image;
}

// The panel's picture of the file, when it is the one the viewer would decode: never for a JPEG
// file (the panel decodes those at its own, smaller scale), for a RAW file only while the panel
// and the viewer decode RAW files alike; null otherwise.
QImage PreviewPanelPicture(const QString &file)
{
    if (!InstalledPreviewSource || IsJpegFile(file) || InstalledPreviewSource->ShownFile() != file)
        return QImage();
    // A file counts as RAW here when FindCompanionFile accepts it; the companion's name itself is
    // not used. Without a Config there are no settings to differ, and the panel's picture is
    // taken.
    QString companion;
    if (FindCompanionFile(file, companion) && Config && Config->GetLoadRawFullscreen() != Config->GetLoadRawPreview())
        return QImage();
    return InstalledPreviewSource->ShownBitmap();
}

} // namespace

void SetPreviewPanelSource(ZPreviewPanelSource *source)
{
    InstalledPreviewSource = source;
}

ZPreviewPanelSource *PreviewPanelSource()
{
    return InstalledPreviewSource;
}

// A high byte of FF marks a system colour, of which only number 15 gets the button colour and
// every other the window colour. Otherwise red is in the lowest byte: 0x000000FF gives pure red,
// 0x00FF0000 pure blue.
QColor ViewerColourOfCode(int32_t code, const QPalette &palette)
{
    if ((uint32_t(code) & 0xFF000000u) == 0xFF000000u)
        return (code & 0xFF) == 15 ? palette.color(QPalette::Button) : palette.color(QPalette::Window);
    return QColor(code & 0xFF, (code >> 8) & 0xFF, (code >> 16) & 0xFF);
}

// Options left untouched keep their defaults, which is the case for files that are neither JPEG
// nor RAW. Without a Config a JPEG is decoded for the view's size and a RAW file is not halved.
ZImageLoadOptions FullscreenDecodeOptions(const QString &file, int viewWidth, int viewHeight)
{
    ZImageLoadOptions options;
    QString companion;
    if (IsJpegFile(file)) {
        const int scale = Config ? Config->GetLoadJpgFullscreen() : 0;
        if (scale == 0) {
            // The shorter side of the view serves as minimum for both directions, since the
            // picture's orientation is not known yet: a view of 1920 x 1080 asks for at least 1080
            // x 1080. The lower bound of 1 covers a view without a size.
            options.MinWidth = options.MinHeight = std::max(1, std::min(viewWidth, viewHeight));
        } else {
            // The setting is the index: 1 to 4 give the divisors 1, 2, 4 and 8. Entry 0 only fills
            // the place, as 0 is handled above, and a value outside the table falls back to 1.
            static constexpr int kScales[] = {1, 1, 2, 4, 8};
            options.JpegScale = scale >= 0 && scale <= 4 ? kScales[scale] : 1;
        }
    } else if (FindCompanionFile(file, companion)) {
        options.RawHalfSize = Config && Config->GetLoadRawFullscreen() == 1;
    }
    return options;
}

// The margin is worked out first and taken off both sides, which keeps the rectangle centred: 1000
// x 800 at 90 percent gives margins of 50 and 40 and a picture area of 900 x 720.
QRect ViewerPictureRect(const QSize &area, int viewSize)
{
    const int w = area.width();
    const int h = area.height();
    const int marginX = int((w - w / 100.0 * viewSize) / 2);
    const int marginY = int((h - h / 100.0 * viewSize) / 2);
    return QRect(marginX, marginY, std::max(0, w - 2 * marginX), std::max(0, h - 2 * marginY));
}

void DrawViewerFrame(QImage &image, int frameSize, double zoom, const QColor &colour)
{
    if (frameSize <= 0 || image.width() < kFrameMinimum || image.height() < kFrameMinimum)
        return;
    // The bands are painted into the image and scaled along with it, so their width is divided by
    // the zoom: a size of 10 at 50 percent becomes 20 image pixels. A zoom below 1 percent counts
    // as 1, which avoids a division by zero. At a high zoom f can become 0, as with 5 at 1600
    // percent; the top and left bands then still have one pixel.
    const int f = int(frameSize / (std::max(1.0, zoom) / 100.0));
    QPainter painter(&image);
    painter.fillRect(0, 0, image.width(), f + 1, colour);
    painter.fillRect(0, 0, f + 1, image.height(), colour);
    painter.fillRect(0, image.height() - f, image.width(), f, colour);
    painter.fillRect(image.width() - f, 0, f, image.height(), colour);
}

// A zoom between two steps is rounded up to the next one: 37 gives index 4, the step 50. This
// relies on ViewerZoomSteps being in ascending order.
int ViewerZoomStepIndex(int zoom)
{
    for (size_t k = 0; k < ViewerZoomSteps.size(); ++k)
        if (ViewerZoomSteps[k] >= zoom)
            return int(k);
    return int(ViewerZoomSteps.size()) - 1;
}

// Counts from the rounded-up step, so 100 goes to 110 but 37 goes to 100, the step after 50. At
// the last step it stays there.
int ViewerZoomInTarget(int zoom)
{
    const int k = ViewerZoomStepIndex(zoom);
    return ViewerZoomSteps[size_t(std::min(k + 1, int(ViewerZoomSteps.size()) - 1))];
}

// From 100 it goes to 50, and from 37 to 25, the step before the rounded-up 50. At the first step
// it stays there.
int ViewerZoomOutTarget(int zoom)
{
    const int k = ViewerZoomStepIndex(zoom);
    return ViewerZoomSteps[size_t(std::max(k - 1, 0))];
}

bool BuildExternalFileList(const QList<ZShellListItem> &items, QStringList &files, int &start)
{
    files.clear();
    start = 0;
    // The number of selected entries picks the mode. With none selected the second branch finds
    // nothing, so the result is false.
    const qsizetype selected = std::count_if(items.begin(), items.end(), [](const ZShellListItem &i) { return i.Selected; });
    if (selected == 1) {
        for (const ZShellListItem &item : items) {
            if (item.Path.isEmpty())
                continue;
            // The index is taken before the append and counts only entries that have a path: for
            // A, an entry without a path, and a focused B, start becomes 1. If the focused entry
            // itself has no path, start stays 0.
            if (item.Focused)
                start = int(files.size());
            files.append(item.Path);
        }
    } else {
        for (const ZShellListItem &item : items)
            if (item.Selected && !item.Path.isEmpty())
                files.append(item.Path);
    }
    return !files.isEmpty();
}

// The index stays the same, so the following file moves up into view; only after the last one it
// steps back: deleting index 2 of three leaves count 2 and gives 1. An empty list gives -1 and
// must be caught first, since std::clamp needs a valid range.
int IndexAfterDelete(int deleted, int count)
{
    return count <= 0 ? -1 : std::clamp(deleted, 0, count - 1);
}

// ---- the picture area ----

ZExternalPictureView::ZExternalPictureView(QWidget *parent) : QWidget(parent)
{
    // Without tracking, moves would arrive only while a button is held, and the hidden cursor
    // could not come back by moving the mouse.
    setMouseTracking(true);
    // The part of the widget not covered by the picture is filled from the palette, which is what
    // SetBackground changes.
    setAutoFillBackground(true);
}

void ZExternalPictureView::SetScaledCopy(const QImage &scaled)
{
    FScaled = scaled;
    update();
}

// The zoom mode is kept, so a fitted or shrunk view works out a new zoom for the new picture. The
// scaled copy belongs to the old picture and has to go with it.
void ZExternalPictureView::SetPicture(const QImage &image)
{
    FImage = image;
    FScaled = QImage();
    FScroll = QPoint();
    update();
}

// Both modes are switched off before clampScroll, because that reads Zoom(), which would otherwise
// still return the fitted value.
void ZExternalPictureView::SetZoom(double percent)
{
    FZoom = percent;
    FAutoFit = false;
    FAutoShrink = false;
    clampScroll();
    update();
}

// The tighter direction decides: 4000 x 3000 in an area of 1000 x 600 gives the smaller of 25 and
// 20, so 20 percent. Without a picture or an area it returns 100, which also avoids dividing by
// zero.
double ZExternalPictureView::fitZoom() const
{
    if (FImage.isNull() || width() <= 0 || height() <= 0)
        return 100;
    return std::min(double(width()) / FImage.width(), double(height()) / FImage.height()) * 100.0;
}

// The fitted values are computed on each call, so they follow a resize without being stored.
// Shrinking is fitting capped at 100: a picture of 200 x 100 in 1000 x 600 would fit at 500
// percent but stays at 100.
double ZExternalPictureView::Zoom() const
{
    if (FAutoFit)
        return fitZoom();
    if (FAutoShrink)
        return std::min(fitZoom(), 100.0);
    return FZoom;
}

// Fitting and shrinking exclude each other. With both off, the percentage of the last SetZoom is
// in force again.
void ZExternalPictureView::SetAutoFit(bool on)
{
    FAutoFit = on;
    if (on)
        FAutoShrink = false;
    FScroll = QPoint();
    update();
}

void ZExternalPictureView::SetAutoShrink(bool on)
{
    FAutoShrink = on;
    if (on)
        FAutoFit = false;
    FScroll = QPoint();
    update();
}

void ZExternalPictureView::SetSmooth(bool smooth)
{
    FSmooth = smooth;
    update();
}

void ZExternalPictureView::SetBackground(const QColor &colour)
{
    QPalette p = palette();
    p.setColor(QPalette::Window, colour);
    setPalette(p);
}

void ZExternalPictureView::ScrollBy(int dx, int dy)
{
    FScroll += QPoint(dx, dy);
    clampScroll();
    update();
}

// The offset runs from 0 to the part of the scaled picture that exceeds the area: 1500 pixels in a
// width of 1000 allow 0 to 500. A picture that fits leaves only 0.
void ZExternalPictureView::clampScroll()
{
    const double z = Zoom() / 100.0;
    const int overX = std::max(0, int(FImage.width() * z) - width());
    const int overY = std::max(0, int(FImage.height() * z) - height());
    FScroll.setX(std::clamp(FScroll.x(), 0, overX));
    FScroll.setY(std::clamp(FScroll.y(), 0, overY));
}

void ZExternalPictureView::paintEvent(QPaintEvent *)
{
    if (FImage.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, FSmooth);
    const double z = Zoom() / 100.0;
    const QSizeF size(FImage.width() * z, FImage.height() * z);
    // Centred while it is smaller than the area, else scrolled.
    const double x = size.width() < width() ? (width() - size.width()) / 2 : -FScroll.x();
    const double y = size.height() < height() ? (height() - size.height()) / 2 : -FScroll.y();
    // The prepared copy is drawn only when its size is exactly the one the zoom gives now; after a
    // zoom or resize that changes it, the original is scaled while painting.
    if (!FScaled.isNull() && FScaled.size() == size.toSize())
        painter.drawImage(QPointF(x, y), FScaled);
    else
        painter.drawImage(QRectF(QPointF(x, y), size), FImage);
}

void ZExternalPictureView::mouseDoubleClickEvent(QMouseEvent *)
{
    emit DoubleClicked();
}

void ZExternalPictureView::mouseMoveEvent(QMouseEvent *event)
{
    emit MouseMoved();
    QWidget::mouseMoveEvent(event);
}

// A larger area leaves less to scroll, so an offset that was valid before can now lie beyond the
// picture's edge.
void ZExternalPictureView::resizeEvent(QResizeEvent *event)
{
    clampScroll();
    QWidget::resizeEvent(event);
}

// ---- the viewer ----

TDlgViewExternalPicture::TDlgViewExternalPicture(const QStringList &files, int start, QWidget *owner)
    : TDlgOrvena(QStringLiteral("DlgViewExternalPicture"), owner), FFiles(files),
      FIndex(std::clamp(start, 0, std::max(0, int(files.size()) - 1)))
{
    // Closing destroys the dialog, so it has to be created on the heap and pointers to it must not
    // be used afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    setMouseTracking(true);

    // Adding the action to the dialog itself keeps its shortcuts working while the toolbar is
    // hidden. A null slot leaves the connecting to the caller.
    auto make = [this](const char *name, const QString &text, QList<QKeySequence> keys,
                       void (TDlgViewExternalPicture::*slot)()) {
        auto *action = new QAction(text, this);
        action->setObjectName(QString::fromLatin1(name));
        action->setShortcuts(keys);
        action->setShortcutContext(Qt::WindowShortcut);
        addAction(action);
        if (slot)
            connect(action, &QAction::triggered, this, slot);
        return action;
    };
    Action_FirstPicture = make("Action_FirstPicture", QStringLiteral("Erstes Bild"),
                               {QKeySequence(Qt::CTRL | Qt::Key_E), QKeySequence(Qt::Key_Home)},
                               &TDlgViewExternalPicture::FirstPicture);
    Action_PrevPicture = make("Action_PrevPicture", QStringLiteral("Vorheriges Bild"),
                              {QKeySequence(Qt::CTRL | Qt::Key_V), QKeySequence(Qt::Key_PageUp)},
                              &TDlgViewExternalPicture::PrevPicture);
    Action_NextPicture = make("Action_NextPicture", QStringLiteral("Nächstes Bild"),
                              {QKeySequence(Qt::CTRL | Qt::Key_N), QKeySequence(Qt::Key_PageDown),
                               QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter), QKeySequence(Qt::Key_Space)},
                              &TDlgViewExternalPicture::NextPicture);
    Action_LastPicture = make("Action_LastPicture", QStringLiteral("Letztes Bild"),
                              {QKeySequence(Qt::CTRL | Qt::Key_L), QKeySequence(Qt::Key_End)},
                              &TDlgViewExternalPicture::LastPicture);
    Action_AutoFit = make("Action_AutoFit", QStringLiteral("Einpassen"), {}, &TDlgViewExternalPicture::AutoFit);
    Action_AutoShrink = make("Action_AutoShrink", QStringLiteral("Verkleinern"), {}, &TDlgViewExternalPicture::AutoShrink);
    Action_Zoom100 = make("Action_Zoom100", QStringLiteral("Zoom 100%"), {QKeySequence(Qt::CTRL | Qt::Key_1)},
                          &TDlgViewExternalPicture::Zoom100);
    // The plus and minus of the main keys and of the keypad.
    Action_ZoomIn = make("Action_ZoomIn", QStringLiteral("Zomm +"),
                         {QKeySequence(Qt::Key_Plus), QKeySequence(Qt::KeypadModifier | Qt::Key_Plus)},
                         &TDlgViewExternalPicture::ZoomIn);
    Action_ZoomOut = make("Action_ZoomOut", QStringLiteral("Zoom -"),
                          {QKeySequence(Qt::Key_Minus), QKeySequence(Qt::KeypadModifier | Qt::Key_Minus)},
                          &TDlgViewExternalPicture::ZoomOut);
    // The arrow keys act on the view directly; these actions appear neither in the toolbar nor in
    // the context menu.
    auto scroller = [this](const char *name, Qt::Key key, int dx, int dy) {
        auto *action = new QAction(this);
        action->setObjectName(QString::fromLatin1(name));
        action->setShortcut(QKeySequence(key));
        addAction(action);
        connect(action, &QAction::triggered, this, [this, dx, dy] { View->ScrollBy(dx, dy); });
        return action;
    };
    Action_MoveLeft_ = scroller("Action_MoveLeft_", Qt::Key_Left, -kScrollStep, 0);
    Action_MoveUp_ = scroller("Action_MoveUp_", Qt::Key_Up, 0, -kScrollStep);
    Action_MoveRight_ = scroller("Action_MoveRight_", Qt::Key_Right, kScrollStep, 0);
    Action_MoveDown_ = scroller("Action_MoveDown_", Qt::Key_Down, 0, kScrollStep);
    Action_Rotate = make("Action_Rotate", QStringLiteral("Verlustfreie Drehung (JPG)"),
                         {QKeySequence(Qt::CTRL | Qt::Key_R)}, &TDlgViewExternalPicture::RotateCurrent);
    Action_Delete = make("Action_Delete", QStringLiteral("Bild löschen"), {QKeySequence(Qt::Key_Delete)},
                         &TDlgViewExternalPicture::DeleteCurrent);
    Action_Close = make("Action_Close", QStringLiteral("Schließen"), {QKeySequence(Qt::Key_Escape)},
                        nullptr);
    // Connected separately because close() returns a bool and does not match the slot type that
    // make takes.
    connect(Action_Close, &QAction::triggered, this, &QDialog::close);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    ToolBar = new QToolBar(this);
    ToolBar->setObjectName(QStringLiteral("ToolBar_"));
    for (QAction *action : {Action_FirstPicture, Action_PrevPicture, Action_NextPicture, Action_LastPicture})
        ToolBar->addAction(action);
    ToolBar->addSeparator();
    for (QAction *action : {Action_AutoFit, Action_AutoShrink, Action_Zoom100, Action_ZoomIn, Action_ZoomOut})
        ToolBar->addAction(action);
    ToolBar->addSeparator();
    for (QAction *action : {Action_Rotate, Action_Delete, Action_Close})
        ToolBar->addAction(action);
    ToolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    layout->addWidget(ToolBar);
    Bevel = new QFrame(this);
    Bevel->setFrameShape(QFrame::HLine);
    layout->addWidget(Bevel);

    // The area gets all the height the bars leave. The view inside it has no layout and is placed
    // by layoutView, which leaves the margin around the picture.
    auto *area = new QWidget(this);
    area->setObjectName(QStringLiteral("PictureArea_"));
    View = new ZExternalPictureView(area);
    layout->addWidget(area, 1);
    StatusBar = new QStatusBar(this);
    StatusBar->setSizeGripEnabled(false);
    // From left to right: zoom, position in the list, path and file date. Only the path stretches.
    for (size_t i = 0; i < StatusPanels.size(); ++i) {
        StatusPanels[i] = new QLabel(StatusBar);
        StatusBar->addWidget(StatusPanels[i], i == 2 ? 1 : 0);
    }
    layout->addWidget(StatusBar);
    // The file is reported before the window closes, while the dialog and its list still exist.
    connect(View, &ZExternalPictureView::DoubleClicked, this, [this] {
        if (OnSelectFile && !CurrentFile().isEmpty())
            OnSelectFile(CurrentFile());
        close();
    });
    connect(View, &ZExternalPictureView::MouseMoved, this, &TDlgViewExternalPicture::noteMouseMove);

    // The settings of the section "Viewer".
    int antiAliasing = 0;
    int monitor = 0;
    bool shadow = false;
    bool showToolBar = true;
    QColor back(0x80, 0x80, 0x80);
    QColor statusColour = palette().color(QPalette::Button);
    QColor fontColour = palette().color(QPalette::WindowText);
    if (Config && Config->Viewer) {
        const TPrgConfigViewer &v = *Config->Viewer;
        antiAliasing = v.GetAntiAliasing();
        monitor = v.GetMonitor();
        shadow = v.GetShadowDesign();
        showToolBar = v.GetShowMenuBar();
        back = ColourOfCode(v.GetBackColor(), palette());
        statusColour = ColourOfCode(v.GetStatusColor(), palette());
        fontColour = ColourOfCode(v.GetFontColor(), palette());
        FFrameColour = ColourOfCode(v.GetFrameColor(), palette());
        FFrameSize = v.GetFrameSize();
        FShowFrame = v.GetShowFrame();
        FViewSize = v.GetViewSize();
    }
    if (FFiles.size() == 1)
        for (QAction *action : {Action_FirstPicture, Action_PrevPicture, Action_NextPicture, Action_LastPicture})
            action->setEnabled(false);
    QPalette statusPalette = StatusBar->palette();
    statusPalette.setColor(QPalette::Window, statusColour);
    statusPalette.setColor(QPalette::WindowText, fontColour);
    StatusBar->setAutoFillBackground(true);
    StatusBar->setPalette(statusPalette);
    ToolBar->setVisible(showToolBar);
    Bevel->setVisible(showToolBar);

    FZoomStep = 100;
    setWindowFlag(Qt::FramelessWindowHint, shadow);
    PlaceFormOnMonitor(monitor, this);
    // The shadow design ignores the configured background and uses the button colour. Dialog, area
    // and view all get the same surface, so the margin around the picture does not stand out.
    const QColor surface = shadow ? palette().color(QPalette::Button) : back;
    QPalette own = palette();
    own.setColor(QPalette::Window, surface);
    setPalette(own);
    View->SetBackground(surface);
    area->setAutoFillBackground(true);
    area->setPalette(own);
    // 0 none, 1 fast linear, 2 Lanczos3: the view draws smoothly for both filters.
    if (antiAliasing == 0 || antiAliasing == 1 || antiAliasing == 2)
        View->SetSmooth(antiAliasing != 0);
    updatePaging();
    SetZoomPercent(100);
    // The file is loaded when the window is shown: a JPEG is decoded at the view's size, which
    // the layout knows only then.
}

TDlgViewExternalPicture::~TDlgViewExternalPicture() = default;

TDlgViewExternalPicture *TDlgViewExternalPicture::CreateFromShellList(QWidget *owner, const QList<ZShellListItem> &items)
{
    QStringList files;
    int start = 0;
    if (!BuildExternalFileList(items, files, start))
        return nullptr;
    return TDlgOrvena::create<TDlgViewExternalPicture>(files, start, owner);
}

QString TDlgViewExternalPicture::CurrentFile() const
{
    return FIndex >= 0 && FIndex < FFiles.size() ? FFiles[FIndex] : QString();
}

void TDlgViewExternalPicture::layoutView()
{
    View->setGeometry(ViewerPictureRect(View->parentWidget()->size(), FViewSize));
}

void TDlgViewExternalPicture::resizeEvent(QResizeEvent *event)
{
    TDlgOrvena::resizeEvent(event);
    layoutView();
}

// The order matters: activating the layout gives the area its size, layoutView derives the view's
// size from it, and only then can the file be decoded for that size. AutoShrink comes last because
// its zoom depends on the loaded picture.
void TDlgViewExternalPicture::showEvent(QShowEvent *event)
{
    TDlgOrvena::showEvent(event);
    DlgViewExternalPicture = this;
    if (layout())
        layout()->activate();
    layoutView();
    ShowCurrentFile();
    AutoShrink();
}

void TDlgViewExternalPicture::LoadCurrentPicture()
{
    if (FLoaded)
        return;
    // Set before decoding, so a file that fails is not tried again until something clears the
    // flag; go and RotateCurrent do so.
    FLoaded = true;
    const QString file = CurrentFile();
    ZWaitCursor wait;
    View->setUpdatesEnabled(false);
    QImage image = PreviewPanelPicture(file);
    if (image.isNull()) {
        try {
            ZBitmap bitmap;
            LoadImageFile(file, bitmap, FullscreenDecodeOptions(file, View->width(), View->height()));
            image = bitmap.ToQImage();
        } catch (const EImageError &) {
            // A file that cannot be decoded is shown as a placeholder, so paging past it goes on
            // as usual.
            image = NotFoundPicture();
        }
    }
    // The frame: bands about frame-size screen pixels wide at the zoom of this moment.
    if (FShowFrame)
        DrawViewerFrame(image, FFrameSize, View->Zoom(), FFrameColour);
    View->SetPicture(image);
    showZoom();
    View->setUpdatesEnabled(true);
}

void TDlgViewExternalPicture::ShowCurrentFile()
{
    FMouseMoves = 0;
    setCursor(Qt::BlankCursor);
    // The view gets the cursor as well as the dialog, since both are set again together in
    // noteMouseMove.
    View->setCursor(Qt::BlankCursor);
    const QString file = CurrentFile();
    Action_Rotate->setEnabled(IsJpegFile(file));
    LoadCurrentPicture();
    StatusPanels[1]->setText(QStringLiteral("%1 / %2").arg(FIndex + 1).arg(FFiles.size()));
    StatusPanels[2]->setText(QDir::toNativeSeparators(file));
    const QFileInfo info(file);
    StatusPanels[3]->setText(info.exists() ? QLocale::system().toString(info.lastModified().date(), QLocale::ShortFormat)
                                           : QString());
    // The next step in or out starts from the zoom really shown: a fitted 37.5 percent is stored
    // as 37.
    FZoomStep = std::clamp(int(View->Zoom()), 2, 1600);
}

void TDlgViewExternalPicture::noteMouseMove()
{
    if (++FMouseMoves > kMouseMovesToShowCursor) {
        setCursor(Qt::ArrowCursor);
        View->setCursor(Qt::ArrowCursor);
    }
}

void TDlgViewExternalPicture::showZoom()
{
    StatusPanels[0]->setText(QStringLiteral("%1%").arg(int(View->Zoom())));
}

// With one file or none all four are off; otherwise the pair that would lead past an end of the
// list is.
void TDlgViewExternalPicture::updatePaging()
{
    if (FFiles.size() <= 1) {
        for (QAction *action : {Action_FirstPicture, Action_PrevPicture, Action_NextPicture, Action_LastPicture})
            action->setEnabled(false);
        return;
    }
    Action_FirstPicture->setEnabled(FIndex > 0);
    Action_PrevPicture->setEnabled(FIndex > 0);
    Action_NextPicture->setEnabled(FIndex < FFiles.size() - 1);
    Action_LastPicture->setEnabled(FIndex < FFiles.size() - 1);
}

// The flag FNavigating turns away a call that arrives while a file is still being shown. FLoaded
// has to be cleared before ShowCurrentFile, or the old picture would stay; that holds even for an
// unchanged index, which after a deletion stands for another file.
void TDlgViewExternalPicture::go(int index)
{
    if (FNavigating || FFiles.isEmpty())
        return;
    FNavigating = true;
    FIndex = std::clamp(index, 0, int(FFiles.size()) - 1);
    updatePaging();
    FLoaded = false;
    ShowCurrentFile();
    FNavigating = false;
}

void TDlgViewExternalPicture::FirstPicture()
{
    go(0);
}

// The check stops at the first file; go would clamp the index and load the same file again.
void TDlgViewExternalPicture::PrevPicture()
{
    if (FIndex > 0)
        go(FIndex - 1);
}

void TDlgViewExternalPicture::NextPicture()
{
    if (FIndex < FFiles.size() - 1)
        go(FIndex + 1);
}

void TDlgViewExternalPicture::LastPicture()
{
    go(int(FFiles.size()) - 1);
}

// Changes only the step, the enabled state and the captions, not the view; callers set the view's
// zoom themselves. At 100 the captions name 110 and 50.
void TDlgViewExternalPicture::SetZoomPercent(int zoom)
{
    const int z = std::clamp(zoom, 2, 1600);
    FZoomStep = z;
    Action_ZoomIn->setEnabled(z < 1600);
    Action_ZoomOut->setEnabled(z > 2);
    Action_ZoomIn->setText(FormatLangText(kTextZoomCaption, {ViewerZoomInTarget(z)}));
    Action_ZoomOut->setText(FormatLangText(kTextZoomCaption, {ViewerZoomOutTarget(z)}));
}

void TDlgViewExternalPicture::ZoomIn()
{
    SetZoomPercent(ViewerZoomInTarget(FZoomStep));
    View->SetZoom(FZoomStep);
    showZoom();
}

void TDlgViewExternalPicture::ZoomOut()
{
    SetZoomPercent(ViewerZoomOutTarget(FZoomStep));
    View->SetZoom(FZoomStep);
    showZoom();
}

void TDlgViewExternalPicture::Zoom100()
{
    SetZoomPercent(100);
    View->SetZoom(FZoomStep);
    showZoom();
}

// The mode is set first, because only then does Zoom() return the fitted value. The step is cut to
// whole percent and kept within 2 to 1600, while the view goes on using the exact value.
void TDlgViewExternalPicture::AutoFit()
{
    View->SetAutoFit(true);
    SetZoomPercent(int(View->Zoom()));
    showZoom();
}

void TDlgViewExternalPicture::AutoShrink()
{
    View->SetAutoShrink(true);
    SetZoomPercent(int(View->Zoom()));
    showZoom();
}

void TDlgViewExternalPicture::RotateCurrent()
{
    const QString file = CurrentFile();
    if (file.isEmpty() || !IsJpegFile(file))
        return;
    // The index stays the same, so the flag is cleared to force a new load. PreviewPanelPicture
    // never serves JPEG files, so the turned picture is read from the file.
    if (ExecuteRotateJPGLossless({file})) {
        FLoaded = false;
        ShowCurrentFile();
    }
}

void TDlgViewExternalPicture::DeleteCurrent()
{
    const QString file = CurrentFile();
    if (file.isEmpty() || !ConfirmAction(QStringLiteral("VIEWER_DELETE_EXTERNAL")))
        return;
    // Only to the trash: when that fails the file stays, in the list and on the disk.
    const ZShellResult result = Trash ? Trash({file}) : ShellTrash({file});
    if (!result.Ok()) {
        ShowErrorMessage(FormatLangText(kTextTrashFailed, {QDir::toNativeSeparators(file), result.Reason}));
        return;
    }
    // The list is shortened only after the file has gone. Deleting the only file closes the
    // viewer, as there is nothing left to show.
    const int deleted = FIndex;
    FFiles.removeAt(deleted);
    if (FFiles.isEmpty()) {
        close();
        return;
    }
    go(IndexAfterDelete(deleted, int(FFiles.size())));
}

void TDlgViewExternalPicture::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    TDlgOrvena::keyPressEvent(event);
}

// One wheel event moves one picture, however far it turned: upwards to the previous, downwards to
// the next. A purely horizontal turn has a y of 0 and does nothing.
void TDlgViewExternalPicture::wheelEvent(QWheelEvent *event)
{
    if (FNavigating)
        return;
    if (event->angleDelta().y() > 0)
        PrevPicture();
    else if (event->angleDelta().y() < 0)
        NextPicture();
}

// Uses the same action objects as the toolbar, so captions and enabled states agree, and the
// commands stay within reach of the mouse when the toolbar is hidden.
void TDlgViewExternalPicture::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu menu(this);
    for (QAction *action : {Action_FirstPicture, Action_PrevPicture, Action_NextPicture, Action_LastPicture})
        menu.addAction(action);
    menu.addSeparator();
    for (QAction *action : {Action_AutoFit, Action_AutoShrink, Action_Zoom100, Action_ZoomIn, Action_ZoomOut})
        menu.addAction(action);
    menu.addSeparator();
    for (QAction *action : {Action_Rotate, Action_Delete, Action_Close})
        menu.addAction(action);
    menu.exec(event->globalPos());
}
