/*
 * Turns a stored monitor setting into screen bounds and fits a window to them. The choice itself
 * works on plain rectangles, and only the outer functions ask Qt for the screens.
 */
#include "OrvenaGraphics.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace {

QList<QRect> MonitorBounds()
{
    QList<QRect> bounds;
    for (const QScreen *screen : QGuiApplication::screens())
        bounds.append(screen->geometry());
    return bounds;
}

} // namespace

int LargestMonitorSetting(const QList<QRect> &monitors)
{
    // Starting the largest area at -1 lets even a zero-area monitor win, and >= passes ties on:
    // two monitors of 1920 x 1080 give setting 3.
    int result = 2;
    qint64 largest = -1;
    for (qsizetype i = 0; i < monitors.size(); ++i) {
        const qint64 area = qint64(monitors[i].width()) * monitors[i].height();
        if (area >= largest) {
            largest = area;
            result = int(i) + 2;
        }
    }
    return result;
}

int LargestMonitorSetting()
{
    return LargestMonitorSetting(MonitorBounds());
}

QRect MonitorBoundsForSetting(int setting, const QList<QRect> &monitors, int mainWindowMonitor)
{
    if (monitors.isEmpty())
        return QRect();
    if (setting == 0)
        setting = LargestMonitorSetting(monitors);
    else if (setting == 1)
        setting = mainWindowMonitor + 2;
    // Settings 2 to size + 1 are valid here: with three monitors 4 gives index 2, while 5 falls
    // back to index 0.
    if (monitors.size() == 1 || setting < 2 || setting > monitors.size() + 1)
        setting = 2;
    return monitors[setting - 2];
}

void PlaceFormOnMonitor(int setting, QWidget *form)
{
    if (!form)
        return;
    const QList<QScreen *> screens = QGuiApplication::screens();
    const QWidget *owner = form->parentWidget() ? form->parentWidget()->window() : nullptr;
    const QScreen *mainScreen = owner && owner->screen() ? owner->screen() : QGuiApplication::primaryScreen();
    // This index fits the bounds because both lists follow the order of screens(); a screen not
    // found (-1) becomes 0.
    const int mainIndex = int(std::max<qsizetype>(0, screens.indexOf(const_cast<QScreen *>(mainScreen))));
    const QRect bounds = MonitorBoundsForSetting(setting, MonitorBounds(), mainIndex);
    if (!bounds.isEmpty())
        form->setGeometry(bounds);
}
