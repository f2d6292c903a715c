#pragma once
// The full-screen viewer for pictures outside the catalogue (TDlgViewExternalPicture): the files
// of the main window's file-system list, paged, zoomed and scrolled; JPEG files turned
// losslessly, files deleted to the trash.
#include "OrvenaBaseDialog.h"

#include "ShellOps.h"
#include "imaging/Bitmap.h"
#include "imaging/Codecs.h"

#include <QImage>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <array>
#include <functional>

class QLabel;
class QStatusBar;
class QToolBar;
class QFrame;

// The zoom steps of both full-screen viewers, in percent.
inline constexpr std::array<int, 17> ViewerZoomSteps = {2,   5,   10,  25,  50,  100, 110, 120, 140,
                                                        160, 180, 200, 250, 300, 400, 800, 1600};
// The index of the first step not below the zoom (the last for a zoom above all of them).
int ViewerZoomStepIndex(int zoom);
// The zoom a step in or out goes to: the step after, or before, ViewerZoomStepIndex.
int ViewerZoomInTarget(int zoom);
int ViewerZoomOutTarget(int zoom);

// The framework's colour code: 0x00BBGGRR, or 0xFF0000nn for system colour nn.
QColor ViewerColourOfCode(int32_t code, const QPalette &palette);
// How a full-screen viewer decodes the file for a view of that size: JPEG by
// Pictures\Load_JPG_Fullscreen (0 at the view's size), RAW at half size by Load_RAW_Fullscreen.
ZImageLoadOptions FullscreenDecodeOptions(const QString &file, int viewWidth, int viewHeight);
// The picture area inside an area of that size: viewSize percent of it both ways, centred.
QRect ViewerPictureRect(const QSize &area, int viewSize);
// Bands of about frameSize screen pixels at the zoom along the four edges, inside the picture;
// nothing for a picture below 50 pixels either way.
void DrawViewerFrame(QImage &image, int frameSize, double zoom, const QColor &colour);

// One top-level entry of the file-system list, as the viewer reads it.
struct ZShellListItem
{
    QString Path; // empty for an entry without a file-system path
    bool Selected = false;
    bool Focused = false;
};

// The files to show and the one to start at: with exactly one entry selected every entry with a
// path, starting at the focused one; with several, only the selected, starting at the first.
// False when nothing is to be shown.
bool BuildExternalFileList(const QList<ZShellListItem> &items, QStringList &files, int &start);
// The file shown after the one at index deleted was taken out of a list now of count files.
int IndexAfterDelete(int deleted, int count);

// The main window's docked preview panel as the viewer reads it: a file the panel decoded
// already is copied from it instead of being read again. Installed by the main window; without
// it every file is read.
class ZPreviewPanelSource
{
public:
    virtual ~ZPreviewPanelSource() = default;
    // The path of the file the panel shows; empty while it shows a catalogued picture or nothing.
    virtual QString ShownFile() const = 0;
    // The picture it shows; null when it shows none.
    virtual QImage ShownBitmap() const = 0;
};
// Not owned; nullptr removes it.
void SetPreviewPanelSource(ZPreviewPanelSource *source);
ZPreviewPanelSource *PreviewPanelSource();

// The picture area: the bitmap at a zoom, fitted or shrunk to the area, scrolled.
class ZExternalPictureView : public QWidget
{
    Q_OBJECT
public:
    explicit ZExternalPictureView(QWidget *parent = nullptr);

    void SetPicture(const QImage &image);
    const QImage &Picture() const { return FImage; }
    // The picture already scaled to the size the current zoom gives it, made where there was
    // time (a worker decoding ahead): painted as it is while the sizes match. SetPicture drops it.
    void SetScaledCopy(const QImage &scaled);
    // Percent; switches fitting and shrinking off.
    void SetZoom(double percent);
    // The zoom in force: with fitting or shrinking the one the area gives.
    double Zoom() const;
    void SetAutoFit(bool on);
    void SetAutoShrink(bool on);
    bool AutoFit() const { return FAutoFit; }
    bool AutoShrink() const { return FAutoShrink; }
    void SetSmooth(bool smooth);
    void SetBackground(const QColor &colour);
    void ScrollBy(int dx, int dy);

signals:
    void DoubleClicked();
    void MouseMoved();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    double fitZoom() const;
    void clampScroll();

    QImage FImage;
    QImage FScaled;
    double FZoom = 100;
    bool FAutoFit = false;
    bool FAutoShrink = false;
    bool FSmooth = false;
    QPoint FScroll;
};

class TDlgViewExternalPicture : public TDlgOrvena
{
    Q_OBJECT
public:
    TDlgViewExternalPicture(const QStringList &files, int start, QWidget *owner = nullptr);
    ~TDlgViewExternalPicture() override;

    // The viewer for the list's entries (see BuildExternalFileList); nullptr when the list has
    // nothing to show. The owner shows it modally; it frees itself when closed.
    static TDlgViewExternalPicture *CreateFromShellList(QWidget *owner, const QList<ZShellListItem> &items);

    QAction *Action_FirstPicture;
    QAction *Action_PrevPicture;
    QAction *Action_NextPicture;
    QAction *Action_LastPicture;
    QAction *Action_AutoFit;
    QAction *Action_AutoShrink;
    QAction *Action_Zoom100;
    QAction *Action_ZoomIn;
    QAction *Action_ZoomOut;
    QAction *Action_MoveLeft_;
    QAction *Action_MoveUp_;
    QAction *Action_MoveRight_;
    QAction *Action_MoveDown_;
    QAction *Action_Rotate;
    QAction *Action_Delete;
    QAction *Action_Close;
    QToolBar *ToolBar;
    QFrame *Bevel;
    ZExternalPictureView *View;
    QStatusBar *StatusBar;
    std::array<QLabel *, 4> StatusPanels;

    QStringList Files() const { return FFiles; }
    int CurrentIndex() const { return FIndex; }
    QString CurrentFile() const;
    int ZoomStepValue() const { return FZoomStep; }

    void FirstPicture();
    void PrevPicture();
    void NextPicture();
    void LastPicture();
    void SetZoomPercent(int zoom);
    void ZoomIn();
    void ZoomOut();
    void Zoom100();
    void AutoFit();
    void AutoShrink();
    void RotateCurrent();
    void DeleteCurrent();
    // Loads the current file unless it was loaded since the last navigation.
    void LoadCurrentPicture();
    void ShowCurrentFile();

    // Told of the current file when a double click closes the viewer, to select it in the list.
    std::function<void(const QString &fileName)> OnSelectFile;
    // Moves the file to the trash; tests put a failing one in.
    std::function<ZShellResult(const QStringList &paths)> Trash;

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    void go(int index);
    void updatePaging();
    void layoutView();
    void showZoom();
    void noteMouseMove();

    QStringList FFiles;
    int FIndex = 0;
    int FZoomStep = 100;
    bool FLoaded = false;     // the current file is loaded for this navigation
    bool FNavigating = false; // paging and wheel wait until the file is shown
    int FMouseMoves = 0;
    int FViewSize = 90;
    int FFrameSize = 0;
    bool FShowFrame = false;
    QColor FFrameColour;
};

// The viewer while it is shown, else nullptr.
extern QPointer<TDlgViewExternalPicture> DlgViewExternalPicture;
