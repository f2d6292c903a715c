/*
 * Resolves the per-user folders and turns the program's arguments into the shared
 * ProgramParameters record. The record is reset and given its default paths first, then the
 * arguments are applied from left to right, so a later option replaces the value of an earlier one
 * of its kind. Bare file names are appended directly to ProgramDir or to the user data folder, so
 * ProgramDir has to be set, with its trailing separator, before parsing starts.
 */
#include "Tools.h"

#include "GloVar.h"
#include "Language.h"
#include "MessageBoxes.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace {

constexpr int kInvalidParameterText = 9550;

QString WithSeparator(const QString &folder)
{
    return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

bool HoldsFolder(const QString &path)
{
    return path.contains(QLatin1Char('/'));
}

// A file beside the program wins. Without one the call goes through GetUserDataFolder(), which may
// create that folder, and the name returned need not exist yet.
QString DefaultIniFileName()
{
    const QString besideProgram = ProgramDir + QStringLiteral("orvena.ini");
    return QFileInfo::exists(besideProgram) ? besideProgram : GetUserDataFolder() + QStringLiteral("orvena.ini");
}

} // namespace

QString GetSpecialFolder(int folderId)
{
    return SpecialFolderPath(folderId);
}

QString GetUserProfileFolder()
{
    const QString profile = GetSpecialFolder(CSIDL_PROFILE);
    return profile.isEmpty() ? QString() : WithSeparator(profile);
}

QString GetUserDataFolder()
{
    const QString appData = GetSpecialFolder(CSIDL_APPDATA);
    if (appData.isEmpty())
        return QString();
    const QString ours = WithSeparator(appData) + QStringLiteral("Vorhenmark/");
    // With parents: unlike the Windows folder, ~/.config need not exist on a fresh account.
    if (QFileInfo(ours).isDir() || QDir().mkpath(ours))
        return ours;
    return WithSeparator(appData);
}

void ParseCommandLine()
{
    ParseCommandLine(QCoreApplication::arguments().mid(1));
}

void ParseCommandLine(const QStringList &arguments)
{
    // A second call starts from a fresh record, so nothing of an earlier parse survives.
    ProgramParameters = ZProgramParameters();
    const QString defaultIniFile = DefaultIniFileName();
    ProgramParameters.IniFileName = defaultIniFile;
    ProgramParameters.SqlTraceFile = ProgramDir + QStringLiteral("sqltrace.log");

    for (const QString &argument : arguments) {
        if (!argument.startsWith(QLatin1Char('-'))) {
            // Absolute, so the catalogue remembered from it opens from any working folder later.
            const QFileInfo file(argument);
            if (file.isFile()) {
                ProgramParameters.StartFile = QDir::cleanPath(file.absoluteFilePath());
                ProgramParameters.RejectedStartFile.clear();
            } else {
                // A rejected name leaves an earlier StartFile standing, whereas a later good file
                // clears the rejection.
                ProgramParameters.RejectedStartFile = argument;
            }
            continue;
        }
        // The value follows the two-character option without a blank: "-uAnna" gives "Anna".
        const QString value = argument.mid(2, 1000);
        // Tested before "-i", whose prefix it shares; otherwise it would be read as an ini file
        // named "rs".
        if (argument == QLatin1String("-irs")) {
            ProgramParameters.NoRawPlugin = true;
        } else if (argument.startsWith(QLatin1String("-i"))) {
            ProgramParameters.UseIniFile = true;
            // "-i" alone means ini mode with the usual file, not the data folder as a file name.
            if (value.isEmpty())
                ProgramParameters.IniFileName = defaultIniFile;
            else
                ProgramParameters.IniFileName = HoldsFolder(value) ? value : GetUserDataFolder() + value;
        } else if (argument.startsWith(QLatin1String("-p"))) {
            ProgramParameters.Password = value;
        } else if (argument.startsWith(QLatin1String("-q"))) {
            ProgramParameters.SqlTrace = true;
            if (!value.isEmpty())
                ProgramParameters.SqlTraceFile = HoldsFolder(value) ? value : ProgramDir + value;
        } else if (argument == QLatin1String("-s")) {
            ProgramParameters.SqlMonitor = true;
        } else if (argument.startsWith(QLatin1String("-u"))) {
            ProgramParameters.UserName = value;
        } else {
            // "-s" has to match as a whole, so "-sx" ends up here too.
            ShowErrorMessage(FormatLangText(kInvalidParameterText, {argument}));
        }
    }
}
