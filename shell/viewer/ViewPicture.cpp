// The full-screen viewer and the slide show.
#include "viewer/ViewPicture.h"

#include "browser/Browser.h"
#include "window/PictureFiles.h"
#include "GloVar.h"
#include "Language.h"
#include "MessageBoxes.h"
#include "ObjectTypes.h"
#include "OrvenaGraphics.h"
#include "PrgConfig.h"
#include "WaitCursor.h"
#include "database/DataBase.h"
#include "entities/Bild.h"
#include "fields/Fields.h"
#include "imaging/DisplayImage.h"
#include "imaging/FormatRegistry.h"
#include "WorkerPriority.h"
#include "records/RecordLock.h"
#include "records/Session.h"
#include "records/Tables.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QFrame>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QRandomGenerator>
#include <QStatusBar>
#include <QThread>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>

// Takes a browser's pictures as a list and pages through them, by hand in mode 0 or on a timer in
// mode 1. A move goes through Navigate, which lets MoveTo drop pictures gone from the table, makes
// the result FCurrent and calls ShowPictureAndStatus; ShowCurrentPicture then takes a page made
// ahead by a worker thread or builds it through BuildViewerPicture. FShown says that the view
// holds FCurrent, so whoever changes the picture or a switch clears it before showing again.
// Worker threads touch their own ZReadAhead entry alone, and an entry is joined before it is
// destroyed. The form is made in two steps, constructor and then FormCreate, and the slide timer
// first starts when the form is shown.
QPointer<TDlgViewPicture> DlgViewPicture;

namespace {

// Text numbers for the language table; the zoom text takes the target percentage as its argument.
constexpr int kTextZoomCaption = 178;
constexpr int kTextGrayCaption = 84;
constexpr int kTextColourCaption = 85;
constexpr int kScrollStep = 50;
// The comparison is "more than", so the cursor comes back with the 21st move since the last
// picture was shown.
constexpr int kMouseMovesToShowCursor = 20;
// Lower bound for the configured delay in FormCreate as well as for the one chosen in SetDelay.
constexpr int kMinimumDelayMs = 1000;

// The default timer of the slide show. OnTimeout is looked up at each tick, so the form can set it
// after construction, and a tick without a handler does nothing.
class ZQtSlideTimer : public ZSlideTimer
{
public:
    ZQtSlideTimer()
    {
        // It repeats by itself; the form stops it at each tick and starts it again once the next
        // picture stands.
        FTimer.setSingleShot(false);
        // The connection has no context object, but the timer is a member, so the lambda cannot be
        // called after this object is gone.
        QObject::connect(&FTimer, &QTimer::timeout, [this] {
            if (OnTimeout)
                OnTimeout();
        });
    }
    void Start(int milliseconds) override { FTimer.start(milliseconds); }
    void Stop() override { FTimer.stop(); }
    bool IsActive() const override { return FTimer.isActive(); }
    int Interval() const override { return FTimer.interval(); }

private:
    QTimer FTimer;
};

// A static inside the function is built on first use, so the order in which translation units are
// initialised does not matter. Empty means that the Qt timer is used.
ZSlideTimerFactory &TimerFactory()
{
    static ZSlideTimerFactory factory;
    return factory;
}

// As the main window's actions: without a session, or with all rights, nothing is refused.
bool HasRightOn(const char *code, int level)
{
    return !Session || Session->AllRights || HasRight(QString::fromLatin1(code), level, false);
}

} // namespace

// Reaches viewers constructed afterwards, because the constructor asks the factory once. Passing
// an empty factory brings the Qt timer back.
void SetSlideTimerFactory(ZSlideTimerFactory factory)
{
    TimerFactory() = std::move(factory);
}

// Maps the stored effect number to a transition: zero or less is none, 1000 takes the caller's
// random draw, and larger numbers wrap round. With a TransitionCount of 4, for instance, setting 6
// gives (6 - 1) % 4 + 1 = 2. The lower bound of 1 keeps a draw of zero from making the remainder
// negative.
ZTransition TransitionOfSetting(int rollOverEffect, int randomDraw)
{
    if (rollOverEffect <= 0)
        return ZTransition::None;
    const int effect = rollOverEffect == 1000 ? randomDraw : rollOverEffect;
    return static_cast<ZTransition>((std::max(1, effect) - 1) % TransitionCount + 1);
}

// Turns the stored duration code into milliseconds. Code 2 has no case of its own: it shares the
// default of 2000 with codes that are not known.
int TransitionDuration(int rollOverDuration)
{
    switch (rollOverDuration) {
    case 0: return 500;
    case 1: return 1000;
    case 3: return 3000;
    case 4: return 5000;
    default: return 2000;
    }
}

// Collects what has to be done to the pixels as plain values, so that a worker can apply them
// without touching the record, and UseAhead can compare them later to see whether a page made
// ahead still fits.
ZViewerRecipe ViewerRecipe(const ZBild &picture, const ZViewerSwitches &switches)
{
    ZViewerRecipe recipe;
    recipe.Rotation = picture.FieldByID(ZBild::FieldRotation)->AsInteger();
    recipe.Gray = picture.FieldByID(ZBild::FieldGrayscale)->AsBoolean() && !switches.NoGrayScale;
    // The stored correction values are read only when the correction is wanted; otherwise they
    // stay as the recipe was constructed. Rotation has no switch and is taken over in either case.
    recipe.Exposure = !switches.NoExposure;
    if (recipe.Exposure) {
        auto value = [&picture](uint32_t field) { return picture.FieldByID(field)->AsInteger(); };
        recipe.Brightness = value(ZBild::FieldBrightness);
        recipe.Red = value(ZBild::FieldBrightnessRed);
        recipe.Green = value(ZBild::FieldBrightnessGreen);
        recipe.Blue = value(ZBild::FieldBrightnessBlue);
        recipe.Contrast = value(ZBild::FieldContrast);
        // A picture's own gamma wins over the viewer's. Own 120 gives 120; own 100 with the
        // viewer's gamma on at 140 gives 140; own 0 with it off gives 100.
        const int own = value(ZBild::FieldGamma);
        // A stored 0 is no gamma of the picture's own, as 100 is.
        recipe.Gamma = own != 100 && own != 0 ? own : switches.GammaUse ? switches.GammaValue : 100;
    }
    return recipe;
}

// Lets MakeAhead choose the short way of decoding. It has to stay in step with ApplyViewerRecipe:
// a step added there but not counted here would be missing from pages made ahead.
bool ZViewerRecipe::ChangesPixels() const
{
    return (Rotation >= 1 && Rotation <= 3) || Gray
           || (Exposure && ExposureChangesPixels(Brightness, Red, Green, Blue, Contrast, Gamma));
}

// Runs on worker threads too, so it may use nothing but its arguments. Gray comes before the
// exposure, so the red, green and blue corrections act on the gray pixels instead of being mixed
// away by the conversion. Rotations other than 1 to 3 leave the bitmap as it is.
void ApplyViewerRecipe(ZBitmap &bitmap, const ZViewerRecipe &recipe)
{
    switch (recipe.Rotation) {
    case 1: RotateBitmapRight(bitmap); break;
    case 2: RotateBitmap180(bitmap); break;
    case 3: RotateBitmapLeft(bitmap); break;
    default: break;
    }
    if (recipe.Gray)
        ConvertToGrayscale(bitmap);
    if (recipe.Exposure)
        ApplyExposureCorrection(bitmap, recipe.Brightness, recipe.Red, recipe.Green, recipe.Blue, recipe.Contrast,
                                recipe.Gamma);
}

bool BuildViewerPicture(ZDataBase &database, ZBild &picture, const ZViewerSwitches &switches,
                        const ZImageLoadOptions &decode, ZBitmap &bitmap)
{
    // False is returned when loading was aborted, and the recipe is then not applied. The clipping
    // is cut before the recipe runs, because its rectangle counts in the unrotated original.
    bool aborted = false;
    const ZField *clipping = picture.FieldByID(ZBild::FieldClipping);
    if (clipping->IsNull() || switches.NoClipping) {
        database.LoadOriginalIO(picture, bitmap, aborted, decode);
    } else {
        ZBitmap work;
        // Loaded without the decode options: the clipping is stored in pixels of the full size and
        // would cut the wrong part out of a reduced picture.
        database.LoadOriginal(picture, work, aborted);
        if (!aborted) {
            // A stored clipping may be larger than the file the original is now: only the part
            // inside the bitmap is copied.
            const ZRect r = clipping->AsRect();
            // The stored rectangle counts from 1 and includes its right and bottom edge, so Left 1
            // and Right 100 become 0 and 100, a width of 100. In a bitmap 800 wide, Left 701 and
            // Right 1000 give 700 to 800.
            const int left = std::clamp(r.Left - 1, 0, std::max(0, work.Width() - 1));
            const int top = std::clamp(r.Top - 1, 0, std::max(0, work.Height() - 1));
            // The right edge stays at least one pixel beyond the left. A rectangle wholly outside
            // a width of 800, from 901 to 1000, becomes 799 to 800. The inner max keeps the upper
            // bound from falling below the lower, which std::clamp requires.
            const int right = std::clamp(r.Right, left + 1, std::max(left + 1, work.Width()));
            const int bottom = std::clamp(r.Bottom, top + 1, std::max(top + 1, work.Height()));
            // For an empty bitmap the bounds above still come out as one pixel, which it does not
            // have, so it is passed on without cutting.
            bitmap = work.IsEmpty() ? work : work.Copy(left, top, right - left, bottom - top);
        }
    }
    if (aborted)
        return false;
    ApplyViewerRecipe(bitmap, ViewerRecipe(picture, switches));
    return true;
}

// ---- the view ----

void ZViewPictureView::PrepareTransition()
{
    // Has to run while the old picture is still set, since it photographs the view as it looks
    // now. StartTransition later paints this over the new picture.
    FFrom = grab();
}

// Starts the blend from the grabbed image to the picture now set. Without a grabbed image there is
// nothing to blend from, and the new picture simply stands.
void ZViewPictureView::StartTransition(ZTransition transition, int milliseconds)
{
    if (transition == ZTransition::None || FFrom.isNull()) {
        FTransition = ZTransition::None;
        return;
    }
    FTransition = transition;
    // The duration is a divisor in paintEvent, so zero is kept out.
    FDuration = std::max(1, milliseconds);
    if (!FClock)
        FClock = std::make_unique<QElapsedTimer>();
    FClock->start();
    // The tick timer is made with the first transition and used again for later ones; as a child
    // of the view it is deleted with it.
    if (!FTick) {
        FTick = new QTimer(this);
        // At 15 ms a transition of 500 ms gets about 33 repaints. Progress is read from the clock,
        // so late ticks make it coarser but not longer.
        FTick->setInterval(15);
        connect(FTick, &QTimer::timeout, this, [this] {
            // The tick that finds the time run out frees the old image and still asks for one more
            // repaint, which clears the last remnant of it from the view.
            if (!TransitionRunning()) {
                FTick->stop();
                FTransition = ZTransition::None;
                FFrom = QPixmap();
            }
            update();
        });
    }
    FTick->start();
    update();
}

// Decided by the clock and not by the tick timer, so paintEvent stops drawing the old picture on
// time even when ticks are late.
bool ZViewPictureView::TransitionRunning() const
{
    return FTransition != ZTransition::None && FClock && FClock->elapsed() < FDuration;
}

void ZViewPictureView::paintEvent(QPaintEvent *event)
{
    ZExternalPictureView::paintEvent(event);
    if (!TransitionRunning())
        return;
    // What is left of the picture before, over the new one.
    const double done = std::clamp(double(FClock->elapsed()) / FDuration, 0.0, 1.0);
    // The new picture is already painted in full by the base class; the cases below decide how
    // much of the old one still covers it, from all at 0.0 to nothing at 1.0.
    QPainter painter(this);
    const QRect all = rect();
    switch (FTransition) {
    case ZTransition::Fade:
        painter.setOpacity(1.0 - done);
        painter.drawPixmap(0, 0, FFrom);
        break;
    case ZTransition::WipeRight: {
        // In a view 1000 wide, a quarter of the way through, x is 250 and the old picture is still
        // drawn from 250 to the right edge. Source and target rectangle are the same, so it stands
        // still while being uncovered.
        const int x = int(all.width() * done);
        painter.drawPixmap(QRect(x, 0, all.width() - x, all.height()), FFrom, QRect(x, 0, all.width() - x, all.height()));
        break;
    }
    case ZTransition::WipeDown: {
        const int y = int(all.height() * done);
        painter.drawPixmap(QRect(0, y, all.width(), all.height() - y), FFrom, QRect(0, y, all.width(), all.height() - y));
        break;
    }
    case ZTransition::Iris: {
        // The opening grows from the centre. In a view of 1000 by 800, half way through, it is 500
        // by 400 at (250, 200), and the clip region lets the old picture through only outside it.
        const QSize open(int(all.width() * done), int(all.height() * done));
        QRegion outside(all);
        outside -= QRegion(QRect(QPoint((all.width() - open.width()) / 2, (all.height() - open.height()) / 2), open));
        painter.setClipRegion(outside);
        painter.drawPixmap(0, 0, FFrom);
        break;
    }
    case ZTransition::None: break;
    }
}

// ---- the form ----

TDlgViewPicture::TDlgViewPicture(QWidget *owner, int mode, TDlgBrowser &browser, const ZPictureDialogs &dialogs)
    : TDlgOrvena(QStringLiteral("DlgViewPicture"), owner), FMode(mode == 1 ? 1 : 0), FBrowser(&browser),
      FDialogs(dialogs)
{
    // The mode is already reduced to 1 for the slide show and 0 for everything else. Without a
    // window frame there is no close button, so closing is left to Escape, a double click and the
    // Close action.
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    // Without tracking Qt reports mouse moves only while a button is held down.
    setMouseTracking(true);
    FTimer = TimerFactory() ? TimerFactory()() : std::make_unique<ZQtSlideTimer>();
    // The timer is a member of the form, so the captured pointer lives as long as the handler can
    // be called.
    FTimer->OnTimeout = [this] { SlideShowTimerTimer(); };
    // Qt counts the CPUs of the process's affinity mask, not the machine's.
    FReadAheadDepth = ReadAheadDepth(UsableCpuCount());

    // The list: with one picture selected every listed one, from the focused; with several only
    // the selected. A slide show without a selection shows the whole list.
    const ZPictureList selected = browser.GetSelectedRecords();
    if (selected.size() == 1 || selected.empty()) {
        for (int row = 0; row < browser.PictureCount(); ++row)
            FPictures.push_back(browser.Picture(row));
        // The focused row is -1 when the browser has no selection model or no current item, hence
        // the range check that follows.
        const int focused = browser.Selection() ? browser.Selection()->currentIndex().row() : -1;
        if (focused >= 0 && focused < PictureCount() && !selected.empty())
            FPosition = focused;
        else if (!selected.empty())
            FPosition = std::max(0, int(std::find(FPictures.begin(), FPictures.end(), selected.front()) - FPictures.begin()));
    } else {
        // FPosition keeps its starting value here, so several selected pictures are not searched
        // for the focused one.
        FPictures = selected;
    }
    // Also catches a selected picture that is not in the list: the search then yields the list's
    // size, which is one past the last position.
    if (FPosition >= PictureCount())
        FPosition = 0;
    // The layout puts the actions into the tool bar, so they have to exist first.
    BuildActions();
    BuildLayout();
}

TDlgViewPicture::~TDlgViewPicture()
{
    // The workers write into the entries of FAhead, and destroying a std::thread that is still
    // joinable ends the program, so they are waited for before the list is cleared.
    JoinReadAhead();
    // The memory kept for the pages to come is not wanted until a viewer opens again.
    FAhead.clear();
    // The view lets go of its image before the kept blocks are released, as the pages made ahead
    // did just above.
    ImageViewer->SetPicture(QImage());
    ReleaseKeptDisplayBlocks();
    // A viewer shown later may have entered itself here, so only this viewer's own entry is taken
    // out. Done now, it keeps others from finding a form that is half destroyed.
    if (DlgViewPicture == this)
        DlgViewPicture = nullptr;
}

// The viewer is returned even when FormCreate could not load a first picture; FLoadAborted records
// that.
TDlgViewPicture *TDlgViewPicture::Create(QWidget *owner, int mode, TDlgBrowser &browser, const ZPictureDialogs &dialogs)
{
    auto *viewer = TDlgOrvena::create<TDlgViewPicture>(owner, mode, browser, dialogs);
    viewer->FormCreate();
    return viewer;
}

// Builds the actions once for both modes. Tool bar, popups and keys share the same QAction
// objects, so enabling or hiding an action takes effect in all of them together.
void TDlgViewPicture::BuildActions()
{
    auto make = [this](const char *name, const QString &text, const QKeySequence &key, void (TDlgViewPicture::*slot)()) {
        auto *action = new QAction(text, this);
        action->setObjectName(QString::fromLatin1(name));
        // An action with a key is also added to the form itself. Its shortcut then works while the
        // tool bar is hidden, as Qt needs a widget that the action belongs to.
        if (!key.isEmpty()) {
            action->setShortcut(key);
            action->setShortcutContext(Qt::WindowShortcut);
            addAction(action);
        }
        // Actions made with a null slot are connected by the caller or, like Action_Edit_Dummy,
        // merely carry a menu.
        if (slot)
            connect(action, &QAction::triggered, this, slot);
        return action;
    };
    using K = QKeySequence;
    Action_FirstPicture = make("Action_FirstPicture", QStringLiteral("Erstes Bild"), K(Qt::CTRL | Qt::Key_E),
                               &TDlgViewPicture::Action_FirstPictureExecute);
    Action_PrevPicture = make("Action_PrevPicture", QStringLiteral("Vorheriges Bild"), K(Qt::CTRL | Qt::Key_V),
                              &TDlgViewPicture::Action_PrevPictureExecute);
    Action_NextPicture = make("Action_NextPicture", QStringLiteral("Nächstes Bild"), K(Qt::CTRL | Qt::Key_N),
                              &TDlgViewPicture::Action_NextPictureExecute);
    Action_LastPicture = make("Action_LastPicture", QStringLiteral("Letztes Bild"), K(Qt::CTRL | Qt::Key_L),
                              &TDlgViewPicture::Action_LastPictureExecute);
    Action_AutoFit = make("Action_AutoFit", QStringLiteral("Einpassen"), {}, &TDlgViewPicture::Action_AutoFitExecute);
    Action_AutoShrink = make("Action_AutoShrink", QStringLiteral("Verkleinern"), {}, &TDlgViewPicture::Action_AutoShrinkExecute);
    Action_Zoom100 = make("Action_Zoom100", QStringLiteral("Zoom 100%"), K(Qt::CTRL | Qt::Key_1),
                          &TDlgViewPicture::Action_Zoom100Execute);
    Action_ZoomIn = make("Action_ZoomIn", QStringLiteral("Zomm +"), {}, &TDlgViewPicture::Action_ZoomInExecute);
    Action_ZoomOut = make("Action_ZoomOut", QStringLiteral("Zoom -"), {}, &TDlgViewPicture::Action_ZoomOutExecute);
    Action_Close = make("Action_Close", QStringLiteral("Schließen"), {}, nullptr);
    connect(Action_Close, &QAction::triggered, this, [this] {
        FTimer->Stop();
        close();
    });
    Action_Properties = make("Action_Properties", QStringLiteral("Eigenschaften"), K(Qt::Key_F2),
                             &TDlgViewPicture::Action_PropertiesExecute);
    // Wraps a dialog that takes a list of keys. The dialog is copied when the actions are built,
    // so a later change of FDialogs would not reach it, while the current picture is looked up
    // when the action is triggered.
    auto keysDialog = [this](const std::function<void(const QStringList &)> &dialog) {
        return [this, dialog] {
            if (FCurrent && dialog)
                dialog({FCurrent->Ukey()});
        };
    };
    Action_Topics = make("Action_Topics", QStringLiteral("Themen"), K(Qt::CTRL | Qt::ALT | Qt::Key_M), nullptr);
    connect(Action_Topics, &QAction::triggered, this, keysDialog(FDialogs.ExecutePictureTopics));
    Action_Keywords = make("Action_Keywords", QStringLiteral("Stichworte"), K(Qt::CTRL | Qt::ALT | Qt::Key_I), nullptr);
    connect(Action_Keywords, &QAction::triggered, this, keysDialog(FDialogs.ExecutePictureKeywords));
    Action_Location = make("Action_Location", QStringLiteral("Standort"), K(Qt::CTRL | Qt::ALT | Qt::Key_S), nullptr);
    connect(Action_Location, &QAction::triggered, this, keysDialog(FDialogs.ExecutePictureLocation));
    Action_Persons = make("Action_Persons", QStringLiteral("Personen"), K(Qt::CTRL | Qt::ALT | Qt::Key_P), nullptr);
    Action_Animals = make("Action_Animals", QStringLiteral("Tiere"), K(Qt::CTRL | Qt::ALT | Qt::Key_T), nullptr);
    Action_Objects = make("Action_Objects", QStringLiteral("Objekte"), K(Qt::CTRL | Qt::ALT | Qt::Key_O), nullptr);
    // The number is the kind handed to EditAssignments; all three actions share that one dialog.
    const std::pair<QAction *, int> assignments[] = {{Action_Persons, 0}, {Action_Animals, 1}, {Action_Objects, 2}};
    for (const auto &[action, kind] : assignments)
        connect(action, &QAction::triggered, this, [this, k = kind] {
            if (FCurrent && FDialogs.EditAssignments)
                FDialogs.EditAssignments(k, {FCurrent->Ukey()});
        });
    Action_Exposure = make("Action_Exposure", QStringLiteral("Belichtungskorrektur..."), K(Qt::CTRL | Qt::ALT | Qt::Key_B),
                           &TDlgViewPicture::Action_ExposureExecute);
    Action_GrayScale = make("Action_GrayScale", QStringLiteral("In Graustufen konvertieren"),
                            K(Qt::CTRL | Qt::ALT | Qt::Key_K), &TDlgViewPicture::Action_GrayScaleExecute);
    Action_Ausschnittdefinieren = make("Action_Ausschnittdefinieren", QStringLiteral("Ausschnitt definieren..."),
                                       K(Qt::CTRL | Qt::ALT | Qt::Key_A), &TDlgViewPicture::Action_AusschnittdefinierenExecute);
    Action_DeleteFromDatabase = make("Action_DeleteFromDatabase", QStringLiteral("Aus Datenbank löschen"),
                                     K(Qt::CTRL | Qt::Key_Delete), &TDlgViewPicture::Action_DeleteFromDatabaseExecute);
    Action_AddToFavorites = make("Action_AddToFavorites", QStringLiteral("Zu den Favoriten hinzufügen..."),
                                 K(Qt::CTRL | Qt::ALT | Qt::Key_F), nullptr);
    connect(Action_AddToFavorites, &QAction::triggered, this,
            [this] { AddToCollection("favoriten", FDialogs.ExecuteChooseFavourite); });
    Action_AddToExport = make("Action_AddToExport", QStringLiteral("Zu einem Export hinzufügen..."),
                              K(Qt::CTRL | Qt::ALT | Qt::Key_E), nullptr);
    connect(Action_AddToExport, &QAction::triggered, this,
            [this] { AddToCollection("exportdefs", FDialogs.ExecuteChooseExport); });
    Action_DesktopbildErzeugen = make("Action_DesktopbildErzeugen", QStringLiteral("Desktopbild erzeugen..."),
                                      K(Qt::CTRL | Qt::ALT | Qt::Key_D), &TDlgViewPicture::Action_DesktopbildErzeugenExecute);
    Action_NoExposure = make("Action_NoExposure", QStringLiteral("Belichtungskorrektur deaktivieren"), {},
                             &TDlgViewPicture::Action_NoExposureExecute);
    Action_NoFrame = make("Action_NoFrame", QStringLiteral("Keine Ausschnitte verwenden"), {}, &TDlgViewPicture::Action_NoFrameExecute);
    Action_NoGrayScale = make("Action_NoGrayScale", QStringLiteral("Keine Graustufenkonvertierung"), {},
                              &TDlgViewPicture::Action_NoGrayScaleExecute);
    // Qt flips the check mark itself on a trigger; the handlers then set it again from FSwitches,
    // which is the state that counts.
    for (QAction *action : {Action_NoExposure, Action_NoFrame, Action_NoGrayScale})
        action->setCheckable(true);
    // These have neither text nor shortcut: keyPressEvent triggers them for the arrow keys in
    // viewer mode.
    auto scroller = [this](const char *name, int dx, int dy) {
        auto *action = new QAction(this);
        action->setObjectName(QString::fromLatin1(name));
        connect(action, &QAction::triggered, this, [this, dx, dy] { ImageViewer->ScrollBy(dx, dy); });
        return action;
    };
    Action_MoveLeft_ = scroller("Action_MoveLeft_", -kScrollStep, 0);
    Action_MoveUp_ = scroller("Action_MoveUp_", 0, -kScrollStep);
    Action_MoveRight_ = scroller("Action_MoveRight_", kScrollStep, 0);
    Action_MoveDown_ = scroller("Action_MoveDown_", 0, kScrollStep);
    Action_Edit_Dummy = make("Action_Edit_Dummy", QStringLiteral("Bearbeiten"), {}, nullptr);
    auto *editMenu = new QMenu(this);
    for (QAction *action : {Action_Properties, Action_Topics, Action_Keywords, Action_Location, Action_Persons,
                            Action_Animals, Action_Objects, Action_Exposure, Action_GrayScale,
                            Action_Ausschnittdefinieren, Action_DeleteFromDatabase, Action_AddToFavorites,
                            Action_AddToExport, Action_DesktopbildErzeugen})
        editMenu->addAction(action);
    Action_Edit_Dummy->setMenu(editMenu);

    Action_SlideNextPicture = make("Action_SlideNextPicture", QStringLiteral("Nächstes Bild"), {},
                                   &TDlgViewPicture::Action_SlideNextPictureExecute);
    Action_SlidePrevPicture = make("Action_SlidePrevPicture", QStringLiteral("Vorheriges Bild"), {},
                                   &TDlgViewPicture::Action_SlidePrevPictureExecute);
    Action_Stopp = make("Action_Stopp", QStringLiteral("Stopp"), {}, &TDlgViewPicture::Action_StoppExecute);
    Action_Start = make("Action_Start", QStringLiteral("Start"), {}, &TDlgViewPicture::Action_StartExecute);
    // Delays in seconds, in the order of the menu. The loop below keeps each action in
    // DelayActions for the slide show's submenu.
    const std::pair<const char *, std::pair<const char *, int>> delays[] = {
        {"Action_1Sek", {"1 Sekunde", 1}},       {"Action_2Sek", {"2 Sekunden", 2}},
        {"Action_3Sek", {"3 Sekunden", 3}},      {"Action_4Sek", {"4 Sekunden", 4}},
        {"Action_5Sek", {"5 Sekunden", 5}},      {"Action_10Sek", {"10 Sekunden", 10}},
        {"Action_30Sek", {"30 Sekunden", 30}},   {"Action_1Min", {"1 Minute", 60}},
        {"Action_10Min", {"10 Minuten", 600}},   {"Action_30Min", {"30 Minuten", 1800}},
        {"Action_1Std", {"1 Stunde", 3600}},     {"Action_12Std", {"12 Stunden", 43200}},
        {"Action_24Std", {"24 Stunden", 86400}},
    };
    for (const auto &[name, entry] : delays) {
        QAction *action = make(name, QString::fromUtf8(entry.first), {}, nullptr);
        const int seconds = entry.second;
        connect(action, &QAction::triggered, this, [this, seconds] { SetDelay(seconds); });
        DelayActions.emplace_back(action, seconds);
    }

    ViewerPopup = new QMenu(this);
    ViewerPopup->setObjectName(QStringLiteral("ViewerPopup_"));
    for (QAction *action : {Action_FirstPicture, Action_PrevPicture, Action_NextPicture, Action_LastPicture})
        ViewerPopup->addAction(action);
    ViewerPopup->addSeparator();
    for (QAction *action : {Action_AutoFit, Action_AutoShrink, Action_Zoom100, Action_ZoomIn, Action_ZoomOut})
        ViewerPopup->addAction(action);
    ViewerPopup->addSeparator();
    ViewerPopup->addAction(Action_Edit_Dummy);
    for (QAction *action : {Action_NoExposure, Action_NoFrame, Action_NoGrayScale})
        ViewerPopup->addAction(action);
    ViewerPopup->addSeparator();
    ViewerPopup->addAction(Action_Close);

    SlideShowPopup = new QMenu(this);
    SlideShowPopup->setObjectName(QStringLiteral("SlideShowPopup_"));
    for (QAction *action : {Action_SlideNextPicture, Action_SlidePrevPicture, Action_Stopp, Action_Start})
        SlideShowPopup->addAction(action);
    QMenu *delayMenu = SlideShowPopup->addMenu(QStringLiteral("Verzögerung"));
    for (const auto &[action, seconds] : DelayActions)
        delayMenu->addAction(action);
    SlideShowPopup->addSeparator();
    SlideShowPopup->addAction(Action_Close);
}

// Stacks tool bar, line, picture area and status bar. The picture area takes all the height that
// is left, and ImageViewer lies in it without a layout of its own.
void TDlgViewPicture::BuildLayout()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    ToolBar = new QToolBar(this);
    ToolBar->setObjectName(QStringLiteral("ToolBar_"));
    ToolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    for (QAction *action : {Action_FirstPicture, Action_PrevPicture, Action_NextPicture, Action_LastPicture})
        ToolBar->addAction(action);
    ToolBar->addSeparator();
    for (QAction *action : {Action_AutoFit, Action_AutoShrink, Action_Zoom100, Action_ZoomIn, Action_ZoomOut})
        ToolBar->addAction(action);
    ToolBar->addSeparator();
    ToolBar->addAction(Action_Edit_Dummy);
    // The edit action has no command of its own, so a click on its button has to open the menu at
    // once.
    if (auto *button = qobject_cast<QToolButton *>(ToolBar->widgetForAction(Action_Edit_Dummy)))
        button->setPopupMode(QToolButton::InstantPopup);
    ToolBar->addSeparator();
    ToolBar->addAction(Action_Close);
    layout->addWidget(ToolBar);
    Bevel = new QFrame(this);
    Bevel->setObjectName(QStringLiteral("Bevel"));
    Bevel->setFrameShape(QFrame::HLine);
    layout->addWidget(Bevel);
    auto *area = new QWidget(this);
    area->setObjectName(QStringLiteral("PictureArea_"));
    area->setMouseTracking(true);
    // Placed by LayoutView rather than by a layout, because it may be smaller than the area around
    // it.
    ImageViewer = new ZViewPictureView(area);
    ImageViewer->setObjectName(QStringLiteral("ImageViewer"));
    layout->addWidget(area, 1);
    dxStatusBar = new QStatusBar(this);
    dxStatusBar->setObjectName(QStringLiteral("dxStatusBar"));
    dxStatusBar->setSizeGripEnabled(false);
    // Panels 0 to 2 hold the marks for corrections, clipping and gray, 3 the zoom, 4 the position,
    // 5 the caption and 6 the date. The caption takes the spare width.
    for (size_t i = 0; i < StatusPanels.size(); ++i) {
        StatusPanels[i] = new QLabel(dxStatusBar);
        StatusPanels[i]->setObjectName(QStringLiteral("StatusPanel%1_").arg(i));
        dxStatusBar->addWidget(StatusPanels[i], i == 5 ? 1 : 0);
    }
    QFont bold = StatusPanels[5]->font();
    bold.setBold(true);
    StatusPanels[5]->setFont(bold);
    layout->addWidget(dxStatusBar);
    connect(ImageViewer, &ZExternalPictureView::DoubleClicked, this, &TDlgViewPicture::DoubleClicked);
    connect(ImageViewer, &ZExternalPictureView::MouseMoved, this, &TDlgViewPicture::NoteMouseMove);
}

// Reads the settings of the mode, sets up the form with them and loads the first picture. The
// order matters: colours, frame width and view size have to be settled before loading, since they
// go into the picture that is built. Without a configuration the defaults written here apply.
void TDlgViewPicture::FormCreate()
{
    const TPrgConfigViewer *viewer = Config ? Config->Viewer.get() : nullptr;
    const TPrgConfigSlideShow *slides = Config ? Config->SlideShow.get() : nullptr;
    const bool slideShow = FMode == 1;
    if (slideShow) {
        // A configured 0 becomes 1000 ms; without settings the delay is 5000 ms.
        FDelayMs = std::max(kMinimumDelayMs, (slides ? slides->GetDelay() : 5) * 1000);
        // A slide show starts at the front of its list, even when the constructor found a focused
        // picture further on.
        FPosition = 0;
    }
    FBackColour = viewer ? ViewerColourOfCode(viewer->GetBackColor(), palette()) : QColor(Qt::black);
    FStatusColour = viewer ? ViewerColourOfCode(viewer->GetStatusColor(), palette()) : palette().color(QPalette::Button);
    FFontColour = viewer ? ViewerColourOfCode(viewer->GetFontColor(), palette()) : palette().color(QPalette::WindowText);
    FFrameColour = viewer ? ViewerColourOfCode(viewer->GetFrameColor(), palette()) : QColor(Qt::white);
    bool showStatus = true;
    bool shadow = false;
    int antiAliasing = 1;
    int monitor = 0;
    if (!slideShow) {
        FFrameWidth = viewer && viewer->GetShowFrame() ? viewer->GetFrameSize() : 0;
        FViewSize = viewer ? viewer->GetViewSize() : 100;
        const bool mayEdit = HasRightOn("1000", 2);
        // Runs parallel to the array of edit actions below, so both must be kept in the same
        // order. The plain true belongs to the grayscale command, which needs no dialog, and
        // EditAssignments appears three times for its three actions.
        const bool withDialog[] = {bool(FDialogs.ExecutePictureProperties), bool(FDialogs.ExecutePictureTopics),
                                   bool(FDialogs.ExecutePictureKeywords),  bool(FDialogs.ExecutePictureLocation),
                                   bool(FDialogs.EditAssignments),         bool(FDialogs.EditAssignments),
                                   bool(FDialogs.EditAssignments),         bool(FDialogs.ExecuteExposureCorrection),
                                   true,                                   bool(FDialogs.ExecuteClipping)};
        QAction *edits[] = {Action_Properties, Action_Topics,  Action_Keywords, Action_Location, Action_Persons,
                            Action_Animals,    Action_Objects, Action_Exposure, Action_GrayScale, Action_Ausschnittdefinieren};
        for (size_t i = 0; i < std::size(edits); ++i)
            edits[i]->setEnabled(mayEdit && withDialog[i]);
        // Deleting asks for right level 3, where the edits above ask for 2.
        Action_DeleteFromDatabase->setEnabled(HasRightOn("1000", 3) && bool(FDialogs.AskPictureDeletion));
        Action_AddToFavorites->setEnabled(HasRightOn("1004", 2) && bool(FDialogs.ExecuteChooseFavourite));
        Action_AddToExport->setEnabled(HasRightOn("1005", 2) && bool(FDialogs.ExecuteChooseExport));
        Action_DesktopbildErzeugen->setEnabled(bool(FDialogs.ExecuteMakeWallpaper));
        FSwitches.NoExposure = viewer && viewer->GetNoExposure();
        FSwitches.NoClipping = viewer && viewer->GetNoFrame();
        FSwitches.NoGrayScale = viewer && viewer->GetNoGrayScale();
        FSwitches.GammaUse = viewer && viewer->GetGammaUse();
        FSwitches.GammaValue = viewer ? viewer->GetGammaValue() : 100;
        Action_NoExposure->setChecked(FSwitches.NoExposure);
        Action_NoExposure->setEnabled(!FSwitches.NoExposure);
        Action_NoFrame->setChecked(FSwitches.NoClipping);
        Action_NoGrayScale->setChecked(FSwitches.NoGrayScale);
        showStatus = !viewer || viewer->GetShowStatusPanel();
        ToolBar->setVisible(!viewer || viewer->GetShowMenuBar());
        shadow = viewer && viewer->GetShadowDesign();
        antiAliasing = viewer ? viewer->GetAntiAliasing() : 1;
        monitor = viewer ? viewer->GetMonitor() : 0;
    } else {
        FFrameWidth = slides && slides->GetShowFrame() ? slides->GetFrameSize() : 0;
        FViewSize = slides ? slides->GetViewSize() : 100;
        FEffect = slides ? slides->GetRollOverEffect() : 0;
        FDuration = slides ? slides->GetRollOverDuration() : 2;
        FInfinite = slides && slides->GetInfinite();
        FAutoClose = slides && slides->GetAutoClose();
        // More than a button state: ShowPictureAndStatus starts the timer only while Action_Stopp
        // is enabled, so this is what makes the show run from its first picture.
        Action_Stopp->setEnabled(true);
        Action_Start->setEnabled(false);
        // An invisible action cannot be chosen by the user, so the edit commands are out of reach
        // during a slide show.
        for (QAction *action : {Action_Properties, Action_Topics, Action_Keywords, Action_Location, Action_Persons,
                                Action_Animals, Action_Objects, Action_Exposure, Action_GrayScale,
                                Action_Ausschnittdefinieren, Action_DeleteFromDatabase, Action_AddToFavorites,
                                Action_AddToExport, Action_DesktopbildErzeugen})
            action->setVisible(false);
        showStatus = !slides || slides->GetShowStatusPanel();
        ToolBar->setVisible(false);
        shadow = slides && slides->GetShadowDesign();
        antiAliasing = slides ? slides->GetAntiAliasing() : 1;
        monitor = slides ? slides->GetMonitor() : 0;
    }
    // The form is not on screen yet, so isVisible would answer false; isVisibleTo asks whether the
    // bar will show once the form does.
    Bevel->setVisible(ToolBar->isVisibleTo(this));
    QPalette statusPalette = dxStatusBar->palette();
    statusPalette.setColor(QPalette::Window, shadow ? palette().color(QPalette::Button) : FStatusColour);
    statusPalette.setColor(QPalette::WindowText, FFontColour);
    dxStatusBar->setAutoFillBackground(true);
    dxStatusBar->setPalette(statusPalette);
    dxStatusBar->setVisible(showStatus);
    SetZoomPercent(100);
    PlaceFormOnMonitor(monitor, this);
    // The shadow design has no frame and takes the system's button colour instead of the
    // configured background, whatever the settings say.
    if (shadow)
        FFrameWidth = 0;
    const QColor surface = shadow ? palette().color(QPalette::Button) : FBackColour;
    QPalette own = palette();
    own.setColor(QPalette::Window, surface);
    setPalette(own);
    setAutoFillBackground(true);
    // The bar keeps the system's colours: its captions stay readable on any background.
    ToolBar->setPalette(QApplication::palette(ToolBar));
    ToolBar->setAutoFillBackground(true);
    ImageViewer->SetBackground(surface);
    ImageViewer->parentWidget()->setAutoFillBackground(true);
    ImageViewer->parentWidget()->setPalette(own);
    FSmooth = antiAliasing != 0;
    ImageViewer->SetSmooth(FSmooth);
    // Set before the first picture is loaded, because the drawn frame depends on the zoom and the
    // workers note the zoom mode when they are started.
    ImageViewer->SetAutoShrink(true);
    // Has to come after the slide show's buttons are set above: with a single picture it switches
    // both of them off again.
    UpdateNavigationActions();
    // The form has not been shown, so the layout is made to work out the area's size now.
    // LayoutView and the decode options below both depend on it.
    if (layout())
        layout()->activate();
    LayoutView();
    if (FPictures.empty()) {
        FLoadAborted = true;
        return;
    }
    // MoveTo may land on a later picture when the focused one is no longer in the table.
    FCurrent = slideShow ? FirstPicture() : MoveTo(FPosition, 1);
    if (!FCurrent) {
        FLoadAborted = true;
        return;
    }
    bool aborted = false;
    ShowCurrentPicture(aborted);
    FLoadAborted = aborted;
    // showEvent compares this with the size on screen to see whether the picture has to be built
    // again.
    FLoadedViewSize = ImageViewer->size();
}

void TDlgViewPicture::LayoutView()
{
    // Recomputed from the area's present size, so it has to be called again whenever the area has
    // changed.
    ImageViewer->setGeometry(ViewerPictureRect(ImageViewer->parentWidget()->size(), FViewSize));
}

void TDlgViewPicture::resizeEvent(QResizeEvent *event)
{
    TDlgOrvena::resizeEvent(event);
    LayoutView();
}

void TDlgViewPicture::showEvent(QShowEvent *event)
{
    TDlgOrvena::showEvent(event);
    DlgViewPicture = this;
    if (layout())
        layout()->activate();
    LayoutView();
    // Loaded at creation for the view as it was then; the frame and the decoding scale follow
    // the size the view has on screen.
    if (ImageViewer->size() != FLoadedViewSize)
        FShown = false;
    // When the picture from FormCreate still fits, FShown is set and nothing is loaded twice; the
    // status panels are filled, and in a slide show the timer starts now rather than at creation.
    ShowPictureAndStatus();
    Action_AutoShrinkExecute();
}

void TDlgViewPicture::closeEvent(QCloseEvent *event)
{
    // Set first, so that a picture shown while the form is closing starts no more workers. The
    // join below then has a fixed number to wait for.
    FClosed = true;
    FTimer->Stop();
    JoinReadAhead();
    TDlgOrvena::closeEvent(event);
}

// ---- navigation ----

bool TDlgViewPicture::StillCatalogued(const ZBild &picture) const
{
    // Without a database, or without the table, the picture counts as gone.
    ZTable *pictures = DataBase ? DataBase->TableByName(QStringLiteral("bilder")) : nullptr;
    return pictures && pictures->CountWhere(QStringLiteral("ukey = ?"), {picture.Ukey()}) == 1;
}

// Takes the picture out together with its page made ahead, which may mean waiting for its worker.
// FPosition is left to the caller to put right.
void TDlgViewPicture::RemoveFromList(int position)
{
    if (position < 0 || position >= PictureCount())
        return;
    DropAhead(FPictures[size_t(position)]->Ukey());
    FPictures.erase(FPictures.begin() + position);
}

std::shared_ptr<ZBild> TDlgViewPicture::MoveTo(int position, int direction)
{
    // Going forward in A B C D, position 1, with B gone: B is removed, C slides to 1 and is tried
    // next without a step. Going back from position 2 with C gone, the position drops to 1.
    // FPosition follows when something before it is removed, and takes the new place only on
    // success.
    while (position >= 0 && position < PictureCount()) {
        const std::shared_ptr<ZBild> picture = FPictures[size_t(position)];
        if (StillCatalogued(*picture)) {
            FPosition = position;
            UpdateNavigationActions();
            return picture;
        }
        RemoveFromList(position);
        if (FPosition > position)
            --FPosition;
        if (direction < 0)
            --position;
    }
    if (FPictures.empty()) {
        FCurrent.reset();
        // Closing is put off until control is back in the event loop, because the callers still
        // work with the form after this returns.
        QTimer::singleShot(0, this, &QWidget::close);
    }
    // Null with pictures left means that none was found in this direction; FPosition still points
    // to the picture on show.
    return nullptr;
}

std::shared_ptr<ZBild> TDlgViewPicture::FirstPicture()
{
    return MoveTo(0, 1);
}

// With an empty list this starts at -1, so the loop in MoveTo does not run and the result is null.
std::shared_ptr<ZBild> TDlgViewPicture::LastPicture()
{
    return MoveTo(PictureCount() - 1, -1);
}

// At the end of the list the viewer stays where it is. A slide show begins again when endless,
// closes when set to, or otherwise stands still on its last picture.
std::shared_ptr<ZBild> TDlgViewPicture::NextPicture()
{
    if (FPosition + 1 < PictureCount()) {
        if (std::shared_ptr<ZBild> next = MoveTo(FPosition + 1, 1))
            return next;
        // MoveTo has already arranged for the form to close, so the end of the show is not handled
        // a second time.
        if (FPictures.empty())
            return nullptr;
    }
    if (FMode != 1)
        return nullptr;
    if (FInfinite)
        return FirstPicture();
    FTimer->Stop();
    if (FAutoClose) {
        QTimer::singleShot(0, this, &QWidget::close);
        return nullptr;
    }
    // With Action_Stopp disabled, paging back from here shows pictures without starting the timer
    // again.
    Action_Stopp->setEnabled(false);
    Action_Start->setEnabled(false);
    return nullptr;
}

std::shared_ptr<ZBild> TDlgViewPicture::PreviousPicture()
{
    if (FPosition <= 0)
        return nullptr;
    return MoveTo(FPosition - 1, -1);
}

void TDlgViewPicture::UpdateNavigationActions()
{
    // Of three pictures, the last has the way back open and the way on closed. One picture alone
    // has neither.
    const bool several = PictureCount() > 1;
    const bool back = several && FPosition > 0;
    const bool on = several && FPosition < PictureCount() - 1;
    for (QAction *action : {Action_FirstPicture, Action_PrevPicture, Action_SlidePrevPicture})
        action->setEnabled(back);
    for (QAction *action : {Action_LastPicture, Action_NextPicture})
        action->setEnabled(on);
    // The slide show goes on from its last picture when it starts again at the first.
    Action_SlideNextPicture->setEnabled(on || (several && FMode == 1 && FInfinite));
    // A show of one picture has nothing to change to; disabling Action_Stopp also keeps
    // ShowPictureAndStatus from starting the timer.
    if (!several && FMode == 1) {
        Action_Stopp->setEnabled(false);
        Action_Start->setEnabled(false);
    }
}

// Shared path of the paging commands. FChanging turns away a second move that comes in while a
// picture is being shown, and FCurrent is replaced only after the move has found a picture.
void TDlgViewPicture::Navigate(std::shared_ptr<ZBild> (TDlgViewPicture::*move)())
{
    if (FChanging)
        return;
    FShown = false;
    const std::shared_ptr<ZBild> picture = (this->*move)();
    if (!picture)
        return;
    FChanging = true;
    FCurrent = picture;
    ShowPictureAndStatus();
    FChanging = false;
}

void TDlgViewPicture::Action_FirstPictureExecute() { Navigate(&TDlgViewPicture::FirstPicture); }
void TDlgViewPicture::Action_PrevPictureExecute() { Navigate(&TDlgViewPicture::PreviousPicture); }
void TDlgViewPicture::Action_NextPictureExecute() { Navigate(&TDlgViewPicture::NextPicture); }
void TDlgViewPicture::Action_LastPictureExecute() { Navigate(&TDlgViewPicture::LastPicture); }

// ---- showing ----

ZImageLoadOptions TDlgViewPicture::DecodeOptions(const QString &file) const
{
    // The view's size decides how far the decoder may reduce the picture, which is why a page made
    // for another size is not used.
    return FullscreenDecodeOptions(file, ImageViewer->width(), ImageViewer->height());
}

int TDlgViewPicture::NextPosition() const
{
    return PositionAfter(FPosition);
}

// Says which page follows, without checking the table. In a list of five, position 4 is followed
// by 0 in an endless show and by -1, meaning none, otherwise. A single picture has no successor.
int TDlgViewPicture::PositionAfter(int position) const
{
    if (position + 1 < PictureCount())
        return position + 1;
    return FMode == 1 && FInfinite && PictureCount() > 1 ? 0 : -1;
}

// Includes pages whose worker is still busy. The keys are copies, so StartReadAhead can drop
// entries while it walks through them.
QStringList TDlgViewPicture::DecodedAheadKeys() const
{
    QStringList keys;
    for (const std::unique_ptr<ZReadAhead> &ahead : FAhead)
        keys.append(ahead->Key);
    return keys;
}

// One processor gives 2, four give 4 and sixteen give 8: at least two pages ahead, and at most
// eight to limit the memory held.
int TDlgViewPicture::ReadAheadDepth(int usableCpus)
{
    return std::clamp(usableCpus, 2, 8);
}

// Waits for the workers but keeps their entries, so pages that are finished remain usable.
void TDlgViewPicture::JoinReadAhead()
{
    for (const std::unique_ptr<ZReadAhead> &ahead : FAhead)
        if (ahead->Worker.joinable())
            ahead->Worker.join();
}

TDlgViewPicture::ZAheadList::iterator TDlgViewPicture::FindAhead(const QString &key)
{
    return std::find_if(FAhead.begin(), FAhead.end(), [&key](const std::unique_ptr<ZReadAhead> &ahead) { return ahead->Key == key; });
}

// Decoding cannot be broken off, so this may wait for the worker. The join has to come before the
// erase, since the worker still writes into the entry.
void TDlgViewPicture::DropAhead(const QString &key)
{
    const auto found = FindAhead(key);
    if (found == FAhead.end())
        return;
    if ((*found)->Worker.joinable())
        (*found)->Worker.join();
    FAhead.erase(found);
}

// Runs on a worker thread and reads nothing but the entry, which holds copies of all it needs.
// Records, widgets and the database must stay out of it.
void TDlgViewPicture::MakeAhead(ZReadAhead &ahead)
{
    QImage image;
    if (ahead.Recipe.ChangesPixels()) {
        ZBitmap bitmap;
        LoadImageFile(ahead.File, bitmap, ahead.Options);
        ApplyViewerRecipe(bitmap, ahead.Recipe);
        image = ToDisplayImage(bitmap);
    } else {
        // Most pictures: decoded straight into the pixels shown.
        image = LoadDisplayImage(ahead.File, ahead.Options);
    }
    // The zoom the view will give it, as ZExternalPictureView computes it.
    const double fit = image.isNull() || ahead.View.isEmpty()
                           ? 100
                           : std::min(double(ahead.View.width()) / image.width(), double(ahead.View.height()) / image.height()) * 100.0;
    // Fit goes before shrink. An original of 4000 by 3000 in a view of 1920 by 1080 gets min(48,
    // 36) = 36 percent in both modes; one of 800 by 600 gets 180 with fit but stays at 100 with
    // shrink.
    ahead.Zoom = ahead.Fit ? fit : ahead.Shrink ? std::min(fit, 100.0) : ahead.FixedZoom;
    // The frame is drawn before the scaling, so that the scaled copy contains it too.
    if (ahead.FrameWidth > 0)
        DrawViewerFrame(image, ahead.FrameWidth, ahead.Zoom, ahead.FrameColour);
    // At 36 percent the 4000 by 3000 original becomes a copy of 1440 by 1080, which spares the
    // view the scaling when the page is turned. At 100 percent the sizes agree and no copy is
    // made.
    const QSize shown = QSizeF(image.width() * ahead.Zoom / 100.0, image.height() * ahead.Zoom / 100.0).toSize();
    if (shown != image.size() && !shown.isEmpty())
        ahead.Scaled = image.scaled(shown, Qt::IgnoreAspectRatio, ahead.Smooth ? Qt::SmoothTransformation : Qt::FastTransformation);
    ahead.Image = std::move(image);
}

void TDlgViewPicture::StartReadAhead()
{
    // The pages that follow this one; a worker already at one of them goes on, and so does the
    // one still making this page: the workers for the pages after it start before this page
    // waits for it, so that keys pressed faster than a picture decodes leave no core idle.
    QStringList wanted;
    // The page being turned to is wanted as well, otherwise its own worker would be dropped just
    // before UseAhead asks for it.
    if (FCurrent)
        wanted.append(FCurrent->Ukey());
    std::vector<int> positions;
    // Ends at the end of the list, at the read-ahead depth, or when an endless show comes round to
    // the present page: with three pictures at position 1 it collects 2 and 0 and then stops.
    for (int position = NextPosition(); position >= 0 && position != FPosition && !FClosed
                                        && int(positions.size()) < FReadAheadDepth;
         position = PositionAfter(position)) {
        positions.push_back(position);
        wanted.append(FPictures[size_t(position)]->Ukey());
    }
    for (const QString &key : DecodedAheadKeys())
        if (!wanted.contains(key))
            DropAhead(key);
    // The entries are put together anew in page order. Moving the unique_ptr leaves the entry at
    // its address, so a worker that is still running is not disturbed.
    ZAheadList ordered;
    const auto keepRunning = [this, &ordered](const QString &key) {
        const auto running = FindAhead(key);
        if (running == FAhead.end())
            return false;
        ordered.push_back(std::move(*running));
        FAhead.erase(running);
        return true;
    };
    if (FCurrent)
        keepRunning(FCurrent->Ukey());
    for (int position : positions) {
        ZBild &picture = *FPictures[size_t(position)];
        if (keepRunning(picture.Ukey()))
            continue;
        // Only a whole original on this disk is read ahead: a clipping is cut from the full size,
        // and a missing file may need the user to bring the medium.
        if (picture.FieldByID(ZBild::FieldClipping)->IsNotNull() && !FSwitches.NoClipping)
            continue;
        const QString file = PictureOriginalFile(picture);
        if (file.isEmpty() || !QFileInfo::exists(file))
            continue;
        auto ahead = std::make_unique<ZReadAhead>();
        ahead->Key = picture.Ukey();
        ahead->File = file;
        // From here on everything the worker needs is copied from widgets and record on this
        // thread, before the worker starts.
        ahead->Options = DecodeOptions(file);
        ahead->Recipe = ViewerRecipe(picture, FSwitches);
        ahead->View = ImageViewer->size();
        ahead->Fit = ImageViewer->AutoFit();
        ahead->Shrink = ImageViewer->AutoShrink();
        ahead->FixedZoom = ImageViewer->Zoom();
        ahead->Smooth = FSmooth;
        ahead->FrameWidth = FFrameWidth;
        ahead->FrameColour = FFrameColour;
        // The worker gets a plain pointer; the entry stays alive for it because each way of
        // destroying one joins the thread first.
        ZReadAhead *made = ahead.get();
        ahead->Worker = std::thread([made] {
            // An exception leaving a thread's function would end the program. A page that failed
            // is marked instead, and ShowCurrentPicture then loads it the ordinary way. Ok is read
            // only after the join.
            try {
                MakeAhead(*made);
                made->Ok = true;
            } catch (const std::exception &) {
                made->Ok = false;
            }
        });
        ordered.push_back(std::move(ahead));
    }
    // The entries to keep have been moved out and the others dropped by now, so the assignment
    // destroys no running thread.
    FAhead = std::move(ordered);
}

// Takes the page out of the list whether or not it proves usable, waiting for its worker if need
// be. False leaves the view untouched and sends the caller to load the picture itself.
bool TDlgViewPicture::UseAhead(const ZBild &picture)
{
    const auto found = FindAhead(picture.Ukey());
    if (found == FAhead.end())
        return false;
    const std::unique_ptr<ZReadAhead> ahead = std::move(*found);
    FAhead.erase(found);
    if (ahead->Worker.joinable())
        ahead->Worker.join();
    // Made for this file, these values, this view and its zoom mode, or not at all.
    const bool valid = ahead->Ok && ahead->File == PictureOriginalFile(picture)
                       && ahead->Recipe == ViewerRecipe(picture, FSwitches) && ahead->View == ImageViewer->size()
                       && ahead->Fit == ImageViewer->AutoFit() && ahead->Shrink == ImageViewer->AutoShrink()
                       && ahead->FrameWidth == FFrameWidth && ahead->Smooth == FSmooth
                       && (picture.FieldByID(ZBild::FieldClipping)->IsNull() || FSwitches.NoClipping);
    if (!valid)
        return false;
    // The picture has to be set first: the view's zoom is then that of the new picture and can be
    // compared with the one the worker reckoned with. If they differ, the scaled copy is left out
    // and the view scales for itself.
    ImageViewer->SetPicture(ahead->Image);
    if (!ahead->Scaled.isNull() && std::abs(ImageViewer->Zoom() - ahead->Zoom) < 1e-9)
        ImageViewer->SetScaledCopy(ahead->Scaled);
    return true;
}

void TDlgViewPicture::ShowCurrentPicture(bool &aborted)
{
    aborted = false;
    // Callers that want the picture built again clear FShown beforehand; without that the call
    // does nothing and reports no abort.
    if (FShown || !FCurrent || !DataBase)
        return;
    // Set before the loading, so a call that arrives meanwhile does not start it again.
    FShown = true;
    // Keeps the steps in between, such as the picture without its frame, off the screen. Each
    // return below has to switch the updates on again.
    ImageViewer->setUpdatesEnabled(false);
    // Settled before the old picture is replaced, because the grab needs it. The first slide has
    // no predecessor to blend from.
    const bool transition = FMode == 1 && FEffect > 0 && !FFirstSlide;
    if (transition)
        ImageViewer->PrepareTransition();
    ZBild &picture = *FCurrent;
    StartReadAhead();
    if (!UseAhead(picture)) {
        ZBitmap bitmap;
        if (!BuildViewerPicture(*DataBase, picture, FSwitches, DecodeOptions(PictureOriginalFile(picture)), bitmap)) {
            aborted = true;
            ShowZoom();
            ImageViewer->setUpdatesEnabled(true);
            return;
        }
        QImage image = ToDisplayImage(bitmap);
        // Set twice when there is a frame: the view finds the zoom from the bare picture, the
        // frame is drawn for that zoom, and the framed picture then takes its place.
        ImageViewer->SetPicture(image);
        if (FFrameWidth > 0) {
            DrawViewerFrame(image, FFrameWidth, ImageViewer->Zoom(), FFrameColour);
            ImageViewer->SetPicture(image);
        }
    }
    const auto icon = [this](int panel, bool on, const QString &mark) { StatusPanels[size_t(panel)]->setText(on ? mark : QString()); };
    // The marks tell what is stored with the picture, even while a switch keeps it from being
    // applied.
    icon(0, picture.HasCorrections(), QStringLiteral("\u2600"));
    icon(1, picture.FieldByID(ZBild::FieldClipping)->IsNotNull(), QStringLiteral("\u2702"));
    const bool gray = picture.FieldByID(ZBild::FieldGrayscale)->AsBoolean();
    icon(2, gray, QStringLiteral("\u25D0"));
    Action_GrayScale->setText(GetLangText(gray ? kTextGrayCaption : kTextColourCaption));
    ShowZoom();
    ImageViewer->setUpdatesEnabled(true);
    // The upper bound of the draw is exclusive, so it yields 1 to TransitionCount.
    // TransitionOfSetting uses it only for the random setting.
    if (FMode == 1 && FEffect > 0) {
        if (FFirstSlide)
            FFirstSlide = false;
        else if (transition)
            ImageViewer->StartTransition(
                TransitionOfSetting(FEffect, int(QRandomGenerator::global()->bounded(1, TransitionCount + 1))),
                TransitionDuration(FDuration));
    }
}

// Shows the picture, then the status texts, and sets the slide timer going. The cursor is hidden
// and the count of moves begins anew with each call. False means that loading was aborted or that
// there is no current picture.
bool TDlgViewPicture::ShowPictureAndStatus()
{
    setCursor(Qt::BlankCursor);
    ImageViewer->setCursor(Qt::BlankCursor);
    FMouseMoves = 0;
    bool aborted = false;
    ShowCurrentPicture(aborted);
    if (aborted || !FCurrent)
        return false;
    StatusPanels[4]->setText(QStringLiteral("%1 / %2").arg(PicturePosition()).arg(PictureCount()));
    const QString caption = FCurrent->GetDisplayCaption();
    StatusPanels[5]->setText(caption.isEmpty() ? QStringLiteral("<...>") : caption);
    StatusPanels[6]->setText(FCurrent->FieldByID(ZBild::FieldMakeDate)->AsDisplayText());
    // Started after the loading, so the delay counts from the moment the picture is ready. It is
    // not started once the show has been stopped.
    if (FMode == 1 && Action_Stopp->isEnabled())
        FTimer->Start(FDelayMs);
    SetZoomPercent(int(ImageViewer->Zoom()));
    emit PictureShown();
    return true;
}

// ---- zoom ----

void TDlgViewPicture::SetZoomPercent(int percent)
{
    // Sets FZoom and the zoom commands but leaves the view alone; ApplyViewZoom does that part. A
    // view zoom outside the steps counts as the nearest end, so the next step starts from there.
    const int z = std::clamp(percent, ViewerZoomSteps.front(), ViewerZoomSteps.back());
    FZoom = z;
    Action_ZoomIn->setEnabled(z < ViewerZoomSteps.back());
    Action_ZoomOut->setEnabled(z > ViewerZoomSteps.front());
    Action_ZoomIn->setText(FormatLangText(kTextZoomCaption, {ViewerZoomInTarget(z)}));
    Action_ZoomOut->setText(FormatLangText(kTextZoomCaption, {ViewerZoomOutTarget(z)}));
}

void TDlgViewPicture::ShowZoom()
{
    StatusPanels[3]->setText(QStringLiteral("%1%").arg(int(ImageViewer->Zoom())));
}

void TDlgViewPicture::ApplyViewZoom(double zoom)
{
    // Both automatic modes are switched off first, as in either of them the zoom follows from the
    // picture's size.
    ImageViewer->SetAutoFit(false);
    ImageViewer->SetAutoShrink(false);
    ImageViewer->SetZoom(zoom);
    ShowZoom();
}

void TDlgViewPicture::Action_ZoomInExecute()
{
    // Steps from FZoom, the whole percentage set last, and not from the view's exact zoom.
    const int zoom = ViewerZoomInTarget(int(FZoom));
    SetZoomPercent(zoom);
    ApplyViewZoom(zoom);
}

void TDlgViewPicture::Action_ZoomOutExecute()
{
    const int zoom = ViewerZoomOutTarget(int(FZoom));
    SetZoomPercent(zoom);
    ApplyViewZoom(zoom);
}

void TDlgViewPicture::Action_Zoom100Execute()
{
    ApplyViewZoom(100);
    SetZoomPercent(int(ImageViewer->Zoom()));
}

// Fit also enlarges small pictures. The two modes exclude each other, and pages already made ahead
// under the other mode are turned down by UseAhead.
void TDlgViewPicture::Action_AutoFitExecute()
{
    ImageViewer->SetAutoShrink(false);
    ImageViewer->SetAutoFit(true);
    ImageViewer->update();
    ShowZoom();
    SetZoomPercent(int(ImageViewer->Zoom()));
}

// Shrink reduces what is larger than the view and leaves smaller pictures at 100 percent.
// showEvent calls this, so it is the mode a viewer opens with.
void TDlgViewPicture::Action_AutoShrinkExecute()
{
    ImageViewer->SetAutoFit(false);
    ImageViewer->SetAutoShrink(true);
    ImageViewer->update();
    ShowZoom();
    SetZoomPercent(int(ImageViewer->Zoom()));
}

// ---- slide show ----

void TDlgViewPicture::SlideShowTimerTimer()
{
    // Stopped while the next picture loads, so that slow loading does not pile up ticks.
    // ShowPictureAndStatus starts it again with the full delay.
    FTimer->Stop();
    Navigate(&TDlgViewPicture::NextPicture);
}

void TDlgViewPicture::Action_SlideNextPictureExecute()
{
    SlideShowTimerTimer();
}

void TDlgViewPicture::Action_SlidePrevPictureExecute()
{
    // Paging by hand restarts the delay in the same way, so the picture gone back to stands for
    // its full time.
    FTimer->Stop();
    Navigate(&TDlgViewPicture::PreviousPicture);
}

void TDlgViewPicture::Action_StoppExecute()
{
    FTimer->Stop();
    // This disabled state is what marks the show as stopped: paging by hand then no longer starts
    // the timer.
    Action_Stopp->setEnabled(false);
    Action_Start->setEnabled(true);
}

void TDlgViewPicture::Action_StartExecute()
{
    // The picture on show stays for one full delay before the show goes on.
    FTimer->Start(FDelayMs);
    Action_Stopp->setEnabled(true);
    Action_Start->setEnabled(false);
}

void TDlgViewPicture::SetDelay(int seconds)
{
    // Below a second the show would page faster than a picture can be looked at.
    FDelayMs = std::max(kMinimumDelayMs, seconds * 1000);
    // A running timer begins again with the new delay; a stopped one stays stopped and uses it at
    // the next start. The longest choice, 86400 seconds, is 86,400,000 ms and fits an int.
    if (FTimer->IsActive())
        FTimer->Start(FDelayMs);
}

// ---- switches ----

void TDlgViewPicture::Action_NoExposureExecute()
{
    // The switch holds for this viewer and is not written to the settings. Pages made ahead with
    // the old switch stay in the list until their turn, when UseAhead finds their recipe changed
    // and refuses them.
    FSwitches.NoExposure = !FSwitches.NoExposure;
    Action_NoExposure->setChecked(FSwitches.NoExposure);
    FShown = false;
    bool aborted = false;
    ShowCurrentPicture(aborted);
}

void TDlgViewPicture::Action_NoGrayScaleExecute()
{
    FSwitches.NoGrayScale = !FSwitches.NoGrayScale;
    Action_NoGrayScale->setChecked(FSwitches.NoGrayScale);
    FShown = false;
    bool aborted = false;
    ShowCurrentPicture(aborted);
}

void TDlgViewPicture::Action_NoFrameExecute()
{
    // Despite the action's name this concerns the clipping, not the drawn frame. With or without
    // it the picture has another size, so zoom and status are refreshed along with it.
    FSwitches.NoClipping = !FSwitches.NoClipping;
    Action_NoFrame->setChecked(FSwitches.NoClipping);
    FShown = false;
    ShowPictureAndStatus();
}

// ---- edit commands ----

void TDlgViewPicture::RunLocked(const std::function<bool(ZBild &)> &edit, bool hourglass)
{
    // Runs an edit of the current picture inside a transaction and under the record's lock. The
    // edit returns true to commit and false to roll back; an exception rolls back and is passed
    // on. If the lock is refused the edit is not called.
    if (!FCurrent || !DataBase)
        return;
    DataBase->BeginTransaction();
    try {
        if (!TryLockForEdit(*FCurrent)) {
            DataBase->RollbackTransaction();
            return;
        }
        // Lives until the end of the try block, so the hourglass covers the edit and the commit.
        std::unique_ptr<ZWaitCursor> wait = hourglass ? std::make_unique<ZWaitCursor>() : nullptr;
        if (!edit(*FCurrent)) {
            DataBase->RollbackTransaction();
            return;
        }
        DataBase->CommitTransaction();
    } catch (...) {
        // The exception may come when the transaction has already ended, hence the question before
        // rolling back.
        if (DataBase->InTransaction())
            DataBase->RollbackTransaction();
        throw;
    }
}

void TDlgViewPicture::Action_PropertiesExecute()
{
    if (!FCurrent || !FDialogs.ExecutePictureProperties || !DataBase)
        return;
    if (!FDialogs.ExecutePictureProperties({FCurrent->Ukey()}))
        return;
    // The dialog is given only the key, so the row is read again and its texts copied into the
    // existing record. FCurrent stays the same object, which FPictures holds as well.
    std::unique_ptr<ZDataRecord> fresh = DataBase->TableByName(QStringLiteral("bilder"))->FindByUkey(FCurrent->Ukey());
    if (fresh)
        FCurrent->CopyFieldTexts(*fresh);
    FShown = false;
    ShowPictureAndStatus();
}

// The picture edits check the right again: the viewer set its actions' states when it opened.
void TDlgViewPicture::Action_ExposureExecute()
{
    if (!FDialogs.ExecuteExposureCorrection || !HasRightOn("1000", 2))
        return;
    RunLocked([this](ZBild &picture) {
        // A cancelled dialog also returns true: the transaction ends with a commit and the view is
        // left alone.
        if (!FDialogs.ExecuteExposureCorrection(picture))
            return true;
        FShown = false;
        bool aborted = false;
        ShowCurrentPicture(aborted);
        return !aborted;
    });
}

void TDlgViewPicture::Action_GrayScaleExecute()
{
    if (!HasRightOn("1000", 2))
        return;
    RunLocked([this](ZBild &picture) {
        ZField *gray = picture.FieldByID(ZBild::FieldGrayscale);
        gray->SetAsBoolean(!gray->AsBoolean());
        // The record is written before the picture is shown, but still inside the transaction, so
        // an aborted load takes the change back in the database.
        picture.UpdateRecord();
        FShown = false;
        bool aborted = false;
        ShowCurrentPicture(aborted);
        return !aborted;
    });
    // The browser may have been closed in the meantime, in which case FBrowser is null.
    if (FBrowser && FCurrent)
        FBrowser->RefreshPicture(*FCurrent);
}

void TDlgViewPicture::Action_AusschnittdefinierenExecute()
{
    if (!FDialogs.ExecuteClipping || !HasRightOn("1000", 2))
        return;
    RunLocked(
        [this](ZBild &picture) {
            FDialogs.ExecuteClipping(picture);
            // The picture is built anew whether or not the dialog changed the clipping, and the
            // transaction is committed in both cases.
            FShown = false;
            ShowPictureAndStatus();
            return true;
        },
        true);
}

void TDlgViewPicture::Action_DesktopbildErzeugenExecute()
{
    if (!FDialogs.ExecuteMakeWallpaper)
        return;
    // The picture is locked while the wallpaper is made, but nothing is shown again, and no edit
    // right is asked for.
    RunLocked([this](ZBild &picture) {
        FDialogs.ExecuteMakeWallpaper(picture);
        return true;
    });
}

void TDlgViewPicture::AddToCollection(const char *table, const std::function<QString()> &choose)
{
    // The table decides the right to be checked, with the same codes that FormCreate uses for the
    // two actions.
    const char *code = qstrcmp(table, "favoriten") == 0 ? "1004" : "1005";
    if (!FCurrent || !choose || !DataBase || !HasRightOn(code, 2))
        return;
    const QString key = choose();
    // An empty key means that nothing was chosen.
    if (key.isEmpty())
        return;
    std::unique_ptr<ZDataRecord> record = DataBase->TableByName(QString::fromLatin1(table))->FindByUkey(key);
    if (!record)
        return;
    auto *collector = dynamic_cast<ZPictureCollector *>(record.get());
    if (!collector)
        ShowInternalError("3E7C0A9B25D14F68A0B1C2D3E4F50617");
    // Begun after the choice, so no transaction stays open while the user is still deciding. The
    // lock taken here is on the collection and not on the picture.
    DataBase->BeginTransaction();
    try {
        if (!collector->TryLockForPictures()) {
            DataBase->RollbackTransaction();
            return;
        }
        collector->AddPicture(FCurrent->Ukey());
        DataBase->CommitTransaction();
    } catch (...) {
        if (DataBase->InTransaction())
            DataBase->RollbackTransaction();
        throw;
    }
}

void TDlgViewPicture::Action_DeleteFromDatabaseExecute()
{
    if (!FCurrent || !FDialogs.AskPictureDeletion || !DataBase || !HasRightOn("1000", 3))
        return;
    bool deleteFiles = false;
    if (!FDialogs.AskPictureDeletion(deleteFiles))
        return;
    // Keeps the record alive after it has left the list and FCurrent has moved on.
    const std::shared_ptr<ZBild> picture = FCurrent;
    const int position = FPosition;
    {
        // Takes the deleting flag back on every way out of the block, including the return for a
        // locked picture and an exception. The block ends before the next picture is shown.
        struct ZDeleting
        {
            ~ZDeleting() { DataBase->SetDeleting(false); }
        } deleting;
        DataBase->SetDeleting(true);
        ZWaitCursor wait;
        if (DeletePicture(*picture, deleteFiles, FBrowser.data()) == ZPictureDeletion::Locked)
            return;
    }
    RemoveFromList(position);
    if (FPictures.empty()) {
        FCurrent.reset();
        close();
        return;
    }
    // The picture that moved into the place, or the new last one.
    FPosition = std::min(position, PictureCount() - 1) - 1;
    // FPosition now stands one before the wanted place. Of five pictures with position 2 deleted
    // it is 1, and NextPicture tries 2, where the follower has moved in. With position 4 deleted,
    // four are left and LastPicture tries 3. With position 0 it is -1, and FirstPicture starts
    // from the front.
    if (position == 0)
        Navigate(&TDlgViewPicture::FirstPicture);
    else if (position >= PictureCount())
        Navigate(&TDlgViewPicture::LastPicture);
    else
        Navigate(&TDlgViewPicture::NextPicture);
}

// ---- keys and mouse ----

void TDlgViewPicture::keyPressEvent(QKeyEvent *event)
{
    // Keys obey the same enabled states as the buttons and menus.
    auto run = [](QAction *action) {
        if (action->isEnabled())
            action->trigger();
    };
    const int key = event->key();
    // Handled before the modes part, so Escape closes the viewer as well as the slide show.
    if (key == Qt::Key_Escape) {
        FTimer->Stop();
        close();
        return;
    }
    // Combinations with Ctrl and Alt belong to the shortcuts and are passed on. Shift and the
    // keypad are not filtered out, so plus and minus on the keypad zoom as well.
    if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) {
        TDlgOrvena::keyPressEvent(event);
        return;
    }
    // The slide show knows only paging keys; arrows, plus and minus, Home and End go on to the
    // base class.
    if (FMode == 1) {
        switch (key) {
        case Qt::Key_PageUp: run(Action_SlidePrevPicture); return;
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Space:
        case Qt::Key_PageDown: run(Action_SlideNextPicture); return;
        default: break;
        }
    } else {
        switch (key) {
        case Qt::Key_Left: run(Action_MoveLeft_); return;
        case Qt::Key_Up: run(Action_MoveUp_); return;
        case Qt::Key_Right: run(Action_MoveRight_); return;
        case Qt::Key_Down: run(Action_MoveDown_); return;
        case Qt::Key_Plus: run(Action_ZoomIn); return;
        case Qt::Key_Minus: run(Action_ZoomOut); return;
        case Qt::Key_Home: run(Action_FirstPicture); return;
        case Qt::Key_End: run(Action_LastPicture); return;
        case Qt::Key_PageUp: run(Action_PrevPicture); return;
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Space:
        case Qt::Key_PageDown: run(Action_NextPicture); return;
        default: break;
        }
    }
    TDlgOrvena::keyPressEvent(event);
}

void TDlgViewPicture::wheelEvent(QWheelEvent *event)
{
    // Accepted even when nothing is done, so that the event does not travel on to a parent widget.
    event->accept();
    if (FMode != 0 || FChanging)
        return;
    const int delta = event->angleDelta().y();
    // A negative delta, the wheel turned towards the user, pages forward.
    if (delta < 0 && Action_NextPicture->isEnabled() && Action_SlideNextPicture->isEnabled())
        Action_NextPictureExecute();
    else if (delta > 0 && Action_PrevPicture->isEnabled() && Action_SlidePrevPicture->isEnabled())
        Action_PrevPictureExecute();
}

// popup returns at once, and the choice arrives later through the actions' own signals.
void TDlgViewPicture::contextMenuEvent(QContextMenuEvent *event)
{
    (FMode == 1 ? SlideShowPopup : ViewerPopup)->popup(event->globalPos());
}

void TDlgViewPicture::NoteMouseMove()
{
    // A few moves from a nudged table do not bring the cursor back. The form and the view each
    // have a cursor of their own, so both are set.
    if (++FMouseMoves > kMouseMovesToShowCursor && cursor().shape() == Qt::BlankCursor) {
        setCursor(Qt::ArrowCursor);
        ImageViewer->setCursor(Qt::ArrowCursor);
    }
}

void TDlgViewPicture::DoubleClicked()
{
    FTimer->Stop();
    // The browser is taken to the picture last seen before the viewer closes, provided that it
    // still exists.
    if (FBrowser && FCurrent)
        FBrowser->FocusPicture(*FCurrent);
    close();
}
