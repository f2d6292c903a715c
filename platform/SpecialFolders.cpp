#include "SpecialFolders.h"

#include <QDir>
#include <QStandardPaths>

namespace {

QString CleanFolder(const QString &path)
{
    return path.isEmpty() ? QString() : QDir::cleanPath(path);
}

// Read here rather than through QDir::homePath(), which falls back to the root folder and
// would put the user's files there when HOME is missing.
QString HomeFolder()
{
    return CleanFolder(qEnvironmentVariable("HOME"));
}

} // namespace

QString SpecialFolderPath(int folderId)
{
    switch (folderId) {
    case CSIDL_PROFILE:
        return HomeFolder();
    case CSIDL_APPDATA: {
        const QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
        if (!config.isEmpty())
            return CleanFolder(config);
        const QString home = HomeFolder();
        return home.isEmpty() ? QString() : home + QStringLiteral("/.config");
    }
    case CSIDL_PERSONAL:
        return CleanFolder(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    case CSIDL_DESKTOP:
    case CSIDL_DESKTOPDIRECTORY:
        return CleanFolder(QStandardPaths::writableLocation(QStandardPaths::DesktopLocation));
    default:
        return QString();
    }
}
