#pragma once
// One catalogue picture as the desktop wallpaper (TDlgMakeWallpaper, "Desktopbild erzeugen"):
// the picture with its clipping, rotation and exposure as chosen, fitted to the screen, shown
// as a small desktop and written as a BMP file the desktop is told to show.
#include "OrvenaBaseDialog.h"

#include "imaging/Bitmap.h"
#include "imaging/Resample.h"

#include <QColor>
#include <QRect>
#include <QSize>
#include <QStringList>

#include <memory>

class QAction;
class QCheckBox;
class QComboBox;
class ZBild;
class ZPictureView;

// The desktop the wallpaper goes to. The program installs the one of this platform; tests
// install a fake, so they never touch the user's desktop.
class ZWallpaperDesktop
{
public:
    virtual ~ZWallpaperDesktop() = default;
    virtual QSize ScreenSize() const = 0;
    // The colour around a wallpaper that does not cover the screen.
    virtual QColor BackgroundColor() const = 0;
    // The user's profile folder, where the wallpaper file is written.
    virtual QString ProfileFolder() const = 0;
    // Shows the file as the wallpaper; false with the reason when the desktop did not take it.
    virtual bool SetWallpaper(const QString &fileName, QString &error) = 0;
};

// Not owned; nullptr restores the desktop of this platform.
void SetWallpaperDesktop(ZWallpaperDesktop *desktop);
ZWallpaperDesktop &WallpaperDesktop();
// The desktop of this platform: the primary screen, the colour stored as "Background" of
// "Control Panel\Colors", and the setting command of the running desktop environment.
std::unique_ptr<ZWallpaperDesktop> CreateSystemDesktop();

// "r g b" in decimal, blank-separated, as the desktop colour is stored; black for an empty or
// unreadable text.
QColor ParseDesktopColour(const QString &text);

// The command that makes the file the wallpaper of the desktop environment named as in
// XDG_CURRENT_DESKTOP (entries separated by ":"), as program and arguments; empty for a
// desktop without a known command.
struct ZDesktopCommand
{
    QString Program;
    QStringList Arguments;
};
QList<ZDesktopCommand> WallpaperCommands(const QString &currentDesktop, const QString &fileName);

// The wallpaper file: the profile folder and "orvena_wallpaper.bmp" with one separator between;
// empty without a profile folder.
QString WallpaperFileName(const QString &profileFolder);

// How the working picture becomes the wallpaper on a screen (see ComposeWallpaper).
struct ZWallpaperGeometry
{
    QRect AspectCut;   // the part of the working picture kept for the screen's proportion
    QSize Fitted;      // its size after fitting; the cut's size without fitting
    QRect ScreenCut;   // the part of the fitted picture that fits the screen
};
ZWallpaperGeometry WallpaperGeometry(const QSize &picture, const QSize &screen, bool correctAspect, bool fitIn);

struct ZWallpaperOptions
{
    bool CorrectAspectRatio = false;
    bool FitIn = false;
    bool GrayScale = false;
    ZResampleFilter Filter = ZResampleFilter::None;
};
ZBitmap ComposeWallpaper(const ZBitmap &working, const QSize &screen, const ZWallpaperOptions &options);

class TDlgMakeWallpaper : public TDlgOrvena
{
    Q_OBJECT
public:
    TDlgMakeWallpaper(ZBild &picture, QWidget *parent = nullptr);

    QCheckBox *Chk_CorrectAspectRatio;
    QCheckBox *Chk_FitIn;
    QCheckBox *Chk_DoExposure;
    QCheckBox *Chk_DoClipping;
    QCheckBox *Chk_DoRotation;
    QCheckBox *Chk_GrayScale;
    QComboBox *Cb_AntiAliasing;
    ZPictureView *Image_Original;
    QWidget *ImagePanel_Desktop;
    ZPictureView *Image_Desktop;
    QAction *Action_Preview;
    QAction *Action_Okay;
    QAction *Action_Apply;
    QAction *Action_Cancel;
    QAction *Action_Exposure;
    QAction *Action_DisplayDetail;

    // Loads the stored preview with its corrections into Image_Original.
    void LoadOriginalPreview();
    void MarkReload();
    void MarkCompose();
    void Action_PreviewExecute();
    // Writes the file and sets it; true when the desktop took it.
    bool SetAsWallpaper();
    void Action_ExposureExecute();
    void Action_DisplayDetailExecute();

    const ZBitmap &Working() const { return FWorking; }
    const ZBitmap &Result() const { return FResult; }
    bool ReloadPending() const { return FReload; }

private:
    void MarkPending(bool &flag);
    void LoadWorking();

    ZBild &FPicture;
    ZBitmap FWorking;
    ZBitmap FResult;
    bool FReload = false;
    bool FCompose = false;
};

void ExecuteMakeWallpaper(ZBild &picture);
