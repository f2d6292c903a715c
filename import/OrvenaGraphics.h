#pragma once
// The picture operations that many parts of the program share: exposure correction by lookup
// tables, quarter and half turns, grey and the text watermark (in place on 24-bit bitmaps, B,G,R
// bytes per pixel); the monitor a full-screen window opens on (OrvenaGraphics_monitor.cpp); the
// companion-file rule and the Photoshop format (OrvenaGraphics_formats.cpp). Plain routines
// without state of their own.
#include "imaging/Bitmap.h"
#include "imaging/Codecs.h"

#include <QColor>
#include <QFont>
#include <QList>
#include <QRect>
#include <QString>

#include <array>
#include <cstdint>

class QWidget;

// One 256-entry table of the exposure correction; index and entries 0..255.
using ZExposureTable = std::array<uint8_t, 256>;

// The tables of ApplyExposureCorrection, each for a value that is not neutral: brightness of all
// channels or one channel (percent, 0 = none), contrast (percent, 0 = none), gamma (percent,
// 100 = none, above 100 brightens).
ZExposureTable BrightnessTable(int value);
ZExposureTable ContrastTable(int contrast);
ZExposureTable GammaTable(int gamma);

// Corrects the bitmap in place: each byte runs through its channel's table (red, green or
// blue), then brightness, contrast and gamma. All five percentages 0 and gamma 100: untouched.
void ApplyExposureCorrection(ZBitmap &bitmap, int brightness, int red, int green, int blue, int contrast,
                             int gamma);
// False when ApplyExposureCorrection leaves a bitmap untouched with these values (a gamma of 0
// or below counts as 100).
bool ExposureChangesPixels(int brightness, int red, int green, int blue, int contrast, int gamma);

// Turns in place without smoothing: Right a quarter turn clockwise (-90 degrees, rotation value
// 1), 180 half a turn (2), Left a quarter turn anticlockwise (+90, 3).
void RotateBitmapRight(ZBitmap &bitmap);
void RotateBitmapLeft(ZBitmap &bitmap);
void RotateBitmap180(ZBitmap &bitmap);

// The grey of a pixel: (21 x red + 71 x green + 8 x blue) div 100.
uint8_t GrayscaleValue(uint8_t red, uint8_t green, uint8_t blue);
// Every pixel's three channels become its GrayscaleValue.
void ConvertToGrayscale(ZBitmap &bitmap);

// Blends a line of text into the bitmap. Position 1..9 on a 3 x 3 grid counted row by row from
// the top left (any other value: top left without centring); font and fontColor as the text is
// to look; fitIn grows the font (1 to 200 points) until the text just fits the bitmap;
// strength in percent, 100 = the text fully in its colour, 0 = no change.
void DrawWatermark(ZBitmap &bitmap, const QString &text, int position, const QFont &font,
                   const QColor &fontColor, bool fitIn, int strength);

// ---- monitor choice ----
// The monitor setting ("Monitor" of the sections "Viewer" and "SlideShow"): 0 the monitor of the
// largest area, 1 the monitor that shows the main window, 2 and above monitor number setting - 2.

// The setting (2 or more) of the monitor with the largest area among the given bounds; of equal
// areas the later one; 2 when there are none.
int LargestMonitorSetting(const QList<QRect> &monitors);
int LargestMonitorSetting();
// The bounds of the monitor the setting names; mainWindowMonitor is the index of the monitor
// showing the main window. A number that does not exist, and any with one monitor, names the
// first. An empty rectangle when there is no monitor at all.
QRect MonitorBoundsForSetting(int setting, const QList<QRect> &monitors, int mainWindowMonitor);
// Gives the form the whole bounds of that monitor, taskbar included. The main window is the
// form's owner window (its parent's window), else the primary screen stands for it.
void PlaceFormOnMonitor(int setting, QWidget *form);

// ---- picture formats ----
constexpr int kPsdFileType = kFileTypePsd; // "Photoshop Images", psd;pdd

// Registers the Photoshop reader with the format registry; calling it again changes nothing.
void RegisterPsdFormat();

// True when the file's extension belongs to a registered picture format; then companion is
// the file's ".thm" beside it, else its ".jpg", else empty. False leaves companion alone.
bool FindCompanionFile(const QString &fileName, QString &companion);
