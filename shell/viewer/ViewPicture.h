#pragma once
// The full-screen viewer of the catalogue's pictures (mode 0) and the slide show (mode 1): the
// pictures of the browser one at a time, borderless on a whole monitor, each with its own
// clipping, rotation, grey and exposure correction, a coloured frame and status icons.
//
// Paging feels instant because the next pictures are decoded ahead on worker threads while the
// current one is looked at; the records stay on the user-interface thread.
#include "OrvenaBaseDialog.h"
#include "window/PictureDialogs.h"
#include "ViewExternalPicture.h"
#include "imaging/Bitmap.h"
#include "imaging/Codecs.h"

#include <QElapsedTimer>
#include <QPixmap>
#include <QPointer>

#include <array>
#include <deque>
#include <functional>
#include <memory>
#include <thread>

class QAction;
class QFrame;
class QLabel;
class QMenu;
class QStatusBar;
class QTimer;
class QToolBar;
class TDlgBrowser;
class ZBild;
class ZDataBase;

// What the viewer switches off for the pictures it shows.
struct ZViewerSwitches
{
    bool NoExposure = false;
    bool NoClipping = false; // "Keine Ausschnitte verwenden"
    bool NoGrayScale = false;
    // Viewer\GammaUse and Viewer\GammaValue, for pictures of neutral gamma.
    bool GammaUse = false;
    int GammaValue = 100;
};

// The pixel work a picture's own values ask for: turn, grey, exposure. Taken from the record on
// the user-interface thread; applied anywhere.
struct ZViewerRecipe
{
    int Rotation = 0;
    bool Gray = false;
    bool Exposure = false;
    int Brightness = 0, Red = 0, Green = 0, Blue = 0, Contrast = 0, Gamma = 100;
    bool operator==(const ZViewerRecipe &) const = default;
    // False when ApplyViewerRecipe leaves every bitmap as it is.
    bool ChangesPixels() const;
};
ZViewerRecipe ViewerRecipe(const ZBild &picture, const ZViewerSwitches &switches);
void ApplyViewerRecipe(ZBitmap &bitmap, const ZViewerRecipe &recipe);

// The picture as the viewer shows it: the whole original decoded with the options, or the
// clipping cut from the full-size original, then the recipe applied. False when the user
// cancelled the request for the medium.
bool BuildViewerPicture(ZDataBase &database, ZBild &picture, const ZViewerSwitches &switches,
                        const ZImageLoadOptions &decode, ZBitmap &bitmap);

// The slide show's timer; tests install a fake one and fire it themselves.
class ZSlideTimer
{
public:
    virtual ~ZSlideTimer() = default;
    virtual void Start(int milliseconds) = 0;
    virtual void Stop() = 0;
    virtual bool IsActive() const = 0;
    virtual int Interval() const = 0;
    std::function<void()> OnTimeout;
};
using ZSlideTimerFactory = std::function<std::unique_ptr<ZSlideTimer>()>;
// An empty factory restores the Qt timer.
void SetSlideTimerFactory(ZSlideTimerFactory factory);

// The transitions of the slide show: a small set of our own. Effect settings above 0 choose
// one of them; 1000 draws one at random.
enum class ZTransition { None = 0, Fade, WipeRight, WipeDown, Iris };
inline constexpr int TransitionCount = 4;
ZTransition TransitionOfSetting(int rollOverEffect, int randomDraw);
// SlideShow\RollOverDuration: 0 500 ms, 1 1000, 3 3000, 4 5000, else 2000.
int TransitionDuration(int rollOverDuration);

// The picture area: the external viewer's view with the slide show's transitions over it.
class ZViewPictureView : public ZExternalPictureView
{
    Q_OBJECT
public:
    using ZExternalPictureView::ZExternalPictureView;
    // Keeps what is on screen now as the start of the next transition.
    void PrepareTransition();
    void StartTransition(ZTransition transition, int milliseconds);
    bool TransitionRunning() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPixmap FFrom;
    ZTransition FTransition = ZTransition::None;
    int FDuration = 0;
    std::unique_ptr<QElapsedTimer> FClock;
    QTimer *FTick = nullptr;
};

class TDlgViewPicture : public TDlgOrvena
{
    Q_OBJECT
public:
    // mode 0 the viewer, 1 the slide show, on the browser's list; the dialogs serve the edit
    // commands, each disabled while its dialog is missing.
    TDlgViewPicture(QWidget *owner, int mode, TDlgBrowser &browser, const ZPictureDialogs &dialogs = {});
    ~TDlgViewPicture() override;

    // Builds the window and loads the start picture (the creation handler's work); the main
    // window shows it modally unless LoadAborted.
    static TDlgViewPicture *Create(QWidget *owner, int mode, TDlgBrowser &browser, const ZPictureDialogs &dialogs = {});

    int Mode() const { return FMode; }
    int PictureCount() const { return static_cast<int>(FPictures.size()); }
    // From 1.
    int PicturePosition() const { return FPosition + 1; }
    std::shared_ptr<ZBild> CurrentPicture() const { return FCurrent; }
    bool LoadAborted() const { return FLoadAborted; }
    double CurrentZoom() const { return FZoom; }
    const ZViewerSwitches &Switches() const { return FSwitches; }
    int FrameWidth() const { return FFrameWidth; }
    ZSlideTimer &SlideShowTimer() const { return *FTimer; }
    // The picture decoded ahead for the next page: its key, empty while none is.
    QString DecodedAheadKey() const { return FAhead.empty() ? QString() : FAhead.front()->Key; }
    // Every picture decoded ahead, the next page's first.
    QStringList DecodedAheadKeys() const;
    // How many pictures ahead a viewer decodes where the process may use usableCpus CPUs: one
    // per CPU, at least two (a key pressed twice quickly), at most eight (each picture about
    // 12 MB at 1920 x 1080 with its scaled copy).
    static int ReadAheadDepth(int usableCpus);
    int ReadAheadWorkers() const { return FReadAheadDepth; }

    void ShowCurrentPicture(bool &aborted);
    bool ShowPictureAndStatus();
    void SetZoomPercent(int percent);

    std::shared_ptr<ZBild> FirstPicture();
    std::shared_ptr<ZBild> LastPicture();
    std::shared_ptr<ZBild> NextPicture();
    std::shared_ptr<ZBild> PreviousPicture();

    ZViewPictureView *ImageViewer = nullptr;
    QFrame *Bevel = nullptr;
    QToolBar *ToolBar = nullptr;
    QStatusBar *dxStatusBar = nullptr;
    std::array<QLabel *, 7> StatusPanels{};
    QMenu *ViewerPopup = nullptr;
    QMenu *SlideShowPopup = nullptr;

    QAction *Action_FirstPicture, *Action_PrevPicture, *Action_NextPicture, *Action_LastPicture;
    QAction *Action_AutoFit, *Action_AutoShrink, *Action_Zoom100, *Action_ZoomIn, *Action_ZoomOut;
    QAction *Action_Close;
    QAction *Action_Properties, *Action_Topics, *Action_Keywords, *Action_Location;
    QAction *Action_Persons, *Action_Animals, *Action_Objects;
    QAction *Action_Exposure, *Action_GrayScale, *Action_Ausschnittdefinieren, *Action_DeleteFromDatabase;
    QAction *Action_AddToFavorites, *Action_AddToExport, *Action_DesktopbildErzeugen;
    QAction *Action_NoExposure, *Action_NoFrame, *Action_NoGrayScale;
    QAction *Action_MoveLeft_, *Action_MoveUp_, *Action_MoveRight_, *Action_MoveDown_;
    QAction *Action_Edit_Dummy;
    QAction *Action_SlideNextPicture, *Action_SlidePrevPicture, *Action_Stopp, *Action_Start;
    // Action_1Sek ... Action_24Std with their seconds.
    std::vector<std::pair<QAction *, int>> DelayActions;

    // The handlers of the actions, callable as the keys and the menus call them.
    void Action_FirstPictureExecute();
    void Action_PrevPictureExecute();
    void Action_NextPictureExecute();
    void Action_LastPictureExecute();
    void Action_ZoomInExecute();
    void Action_ZoomOutExecute();
    void Action_Zoom100Execute();
    void Action_AutoFitExecute();
    void Action_AutoShrinkExecute();
    void SlideShowTimerTimer();
    void Action_SlideNextPictureExecute();
    void Action_SlidePrevPictureExecute();
    void Action_StoppExecute();
    void Action_StartExecute();
    void SetDelay(int seconds);
    void Action_NoExposureExecute();
    void Action_NoGrayScaleExecute();
    void Action_NoFrameExecute();
    void Action_PropertiesExecute();
    void Action_GrayScaleExecute();
    void Action_ExposureExecute();
    void Action_AusschnittdefinierenExecute();
    void Action_DesktopbildErzeugenExecute();
    void Action_DeleteFromDatabaseExecute();
    void AddToCollection(const char *table, const std::function<QString()> &choose);
    // The double click: the current picture is focused in the browser, and the viewer closes.
    void DoubleClicked();
    void NoteMouseMove();

signals:
    // A picture is on screen (after its load and status).
    void PictureShown();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    void FormCreate();
    void BuildActions();
    void BuildLayout();
    void LayoutView();
    void UpdateNavigationActions();
    void Navigate(std::shared_ptr<ZBild> (TDlgViewPicture::*move)());
    // Moves onto the position or, past pictures gone from the catalogue, the next one in the
    // direction; none when the list ran out that way.
    std::shared_ptr<ZBild> MoveTo(int position, int direction);
    bool StillCatalogued(const ZBild &picture) const;
    void RemoveFromList(int position);
    void ShowZoom();
    void ApplyViewZoom(double zoom);
    // Runs the edit under a transaction and the picture's edit lock; edit returns false to roll
    // back.
    void RunLocked(const std::function<bool(ZBild &)> &edit, bool hourglass = false);
    ZImageLoadOptions DecodeOptions(const QString &file) const;
    void StartReadAhead();
    void JoinReadAhead();
    int NextPosition() const;
    int PositionAfter(int position) const;

    int FMode = 0;
    QPointer<TDlgBrowser> FBrowser;
    ZPictureDialogs FDialogs;
    ZPictureList FPictures;
    int FPosition = 0;
    std::shared_ptr<ZBild> FCurrent;
    bool FShown = false;
    bool FChanging = false;
    bool FFirstSlide = true;
    bool FLoadAborted = false;
    bool FClosed = false;
    ZViewerSwitches FSwitches;
    QColor FBackColour, FStatusColour, FFontColour, FFrameColour;
    int FFrameWidth = 0;
    int FViewSize = 100;
    double FZoom = 100;
    int FMouseMoves = 0;
    int FDelayMs = 5000;
    int FEffect = 0;
    int FDuration = 2;
    bool FInfinite = false;
    bool FAutoClose = false;
    std::unique_ptr<ZSlideTimer> FTimer;

    // The read-ahead: a worker makes a following picture as it will be shown, for the view as it
    // is now; it is used only while all of that still holds.
    struct ZReadAhead
    {
        QString Key;
        QString File;
        ZImageLoadOptions Options;
        ZViewerRecipe Recipe;
        QSize View;
        bool Fit = false, Shrink = true, Smooth = true;
        double FixedZoom = 100;
        int FrameWidth = 0;
        QColor FrameColour;
        QImage Image;  // with its frame
        QImage Scaled; // Image at Zoom
        double Zoom = 100;
        bool Ok = false;
        std::thread Worker;
    };
    // Pictures decoded ahead, each on a worker of its own: keys pressed faster than a picture
    // decodes still find the next one made, or half made. As many as the process may use CPUs,
    // taken when the viewer opens.
    int FReadAheadDepth = 2;
    using ZAheadList = std::deque<std::unique_ptr<ZReadAhead>>;
    static void MakeAhead(ZReadAhead &ahead);
    bool UseAhead(const ZBild &picture);
    ZAheadList::iterator FindAhead(const QString &key);
    void DropAhead(const QString &key);
    // In the order of the pages they are for.
    ZAheadList FAhead;
    bool FSmooth = true;
    QSize FLoadedViewSize;
};

// The viewer while the main window shows it, else nullptr.
extern QPointer<TDlgViewPicture> DlgViewPicture;
