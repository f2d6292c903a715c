// The desktop of this platform behind the wallpaper dialog: screen, desktop colour, the stored
// wallpaper value and the desktop environment's own setting command.
#include "MakeWallpaper.h"

#include "Language.h"
#include "RegistryStore.h"
#include "Tools.h"

#include <QDir>
#include <QGuiApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QScreen>
#include <QUrl>

namespace {

constexpr int kNoCommandText = 9531;
constexpr int kCommandFailedText = 9532;
// Milliseconds for each command, spent waiting in the calling thread; a desktop with two commands
// can therefore hold the dialog for about twice as long.
constexpr int kCommandTimeout = 15000;

const QString kDesktopKey = QStringLiteral("Control Panel\\Desktop");
const QString kColorsKey = QStringLiteral("Control Panel\\Colors");

class ZSystemDesktop : public ZWallpaperDesktop
{
public:
    QSize ScreenSize() const override
    {
        const QScreen *screen = QGuiApplication::primaryScreen();
        // Without a screen a plausible size is returned, so callers still get a proportion to work
        // with.
        if (!screen)
            return {1024, 768};
        // Qt gives the size in device-independent pixels; the wallpaper needs real ones. 1280x720
        // at a ratio of 1.5 is 1920x1080.
        return screen->size() * screen->devicePixelRatio();
    }

    QColor BackgroundColor() const override
    {
        // A missing entry becomes an empty text, which ParseDesktopColour turns into black.
        return ParseDesktopColour(ZRegistryStore().ReadString(kColorsKey, QStringLiteral("Background")).value_or(QString()));
    }

    QString ProfileFolder() const override { return GetUserProfileFolder(); }

    bool SetWallpaper(const QString &fileName, QString &error) override
    {
        // Stored before any command is tried, so the value names the new file even when this call
        // returns false.
        ZRegistryStore().WriteString(kDesktopKey, QStringLiteral("Wallpaper"), fileName);
        const QList<ZDesktopCommand> commands = WallpaperCommands(
            QProcessEnvironment::systemEnvironment().value(QStringLiteral("XDG_CURRENT_DESKTOP")), fileName);
        if (commands.isEmpty()) {
            error = GetLangText(kNoCommandText);
            return false;
        }
        // The first command sets the wallpaper; the ones after it are settings that older
        // versions of the desktop do not have, so they may fail.
        for (qsizetype i = 0; i < commands.size(); ++i) {
            QProcess process;
            process.start(commands[i].Program, commands[i].Arguments);
            // Success takes all three: finished in time, not crashed, exit code 0. A program that
            // could not be started fails the first test.
            const bool ran = process.waitForFinished(kCommandTimeout) && process.exitStatus() == QProcess::NormalExit &&
                             process.exitCode() == 0;
            if (!ran && i == 0) {
                // Still running here means that the time ran out; the process is ended before its
                // output is read.
                if (process.state() != QProcess::NotRunning)
                    process.kill();
                // The program's own error text is preferred. It is empty when, for example, the
                // program is not installed, and then Qt's description of the failure is used.
                QString reason = QString::fromLocal8Bit(process.readAllStandardError()).trimmed();
                if (reason.isEmpty())
                    reason = process.errorString();
                error = FormatLangText(kCommandFailedText, {commands[i].Program, reason});
                return false;
            }
        }
        return true;
    }
};

} // namespace

std::unique_ptr<ZWallpaperDesktop> CreateSystemDesktop()
{
    return std::make_unique<ZSystemDesktop>();
}

// Surplus blanks are ignored. "58 110 165" gives that colour, while "58 110" with its missing part
// and "58 110 300" with a value above 255 give black.
QColor ParseDesktopColour(const QString &text)
{
    const QStringList parts = text.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (parts.size() != 3)
        return Qt::black;
    int channels[3];
    for (int i = 0; i < 3; ++i) {
        bool ok = false;
        channels[i] = parts[i].toInt(&ok);
        if (!ok || channels[i] < 0 || channels[i] > 255)
            return Qt::black;
    }
    return QColor(channels[0], channels[1], channels[2]);
}

// The first known entry decides and case does not matter: in "ubuntu:GNOME" the first entry
// matches nothing and the second selects the GNOME commands.
QList<ZDesktopCommand> WallpaperCommands(const QString &currentDesktop, const QString &fileName)
{
    // The keys named picture-uri take a file URI, in which a blank is written as %20; the other
    // desktops below get the plain path.
    const QString uri = QUrl::fromLocalFile(fileName).toString(QUrl::FullyEncoded);
    const QString gsettings = QStringLiteral("gsettings");
    for (const QString &entry : currentDesktop.split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        const QString desktop = entry.trimmed().toUpper();
        // picture-uri has to stay in front of the dark variant, because SetWallpaper reports a
        // failure of the first command only.
        if (desktop == QLatin1String("GNOME") || desktop == QLatin1String("UNITY") || desktop == QLatin1String("BUDGIE") ||
            desktop == QLatin1String("PANTHEON"))
            return {{gsettings, {QStringLiteral("set"), QStringLiteral("org.gnome.desktop.background"),
                                 QStringLiteral("picture-uri"), uri}},
                    {gsettings, {QStringLiteral("set"), QStringLiteral("org.gnome.desktop.background"),
                                 QStringLiteral("picture-uri-dark"), uri}}};
        if (desktop == QLatin1String("X-CINNAMON") || desktop == QLatin1String("CINNAMON"))
            return {{gsettings, {QStringLiteral("set"), QStringLiteral("org.cinnamon.desktop.background"),
                                 QStringLiteral("picture-uri"), uri}}};
        if (desktop == QLatin1String("MATE"))
            return {{gsettings, {QStringLiteral("set"), QStringLiteral("org.mate.background"),
                                 QStringLiteral("picture-filename"), fileName}}};
        if (desktop == QLatin1String("KDE"))
            return {{QStringLiteral("plasma-apply-wallpaperimage"), {fileName}}};
        if (desktop == QLatin1String("LXQT"))
            return {{QStringLiteral("pcmanfm-qt"), {QStringLiteral("--set-wallpaper"), fileName}}};
    }
    return {};
}

QString WallpaperFileName(const QString &profileFolder)
{
    if (profileFolder.isEmpty())
        return QString();
    // Trailing separators are dropped first, so "/home/u" and "/home/u/" both lead to
    // "/home/u/orvena_wallpaper.bmp". The root "/" shrinks to an empty text and still gives a
    // valid path.
    QString folder = QDir::fromNativeSeparators(profileFolder);
    while (folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    return QDir::toNativeSeparators(folder + QStringLiteral("/orvena_wallpaper.bmp"));
}
