#include "ProgramFile.h"

#include <QDir>
#include <QFileInfo>

QString ProgramFilePath()
{
    // /proc/self/exe works before a QCoreApplication exists, which the global state needs.
    const QFileInfo exe(QStringLiteral("/proc/self/exe"));
    const QString target = exe.symLinkTarget();
    return target.isEmpty() ? exe.absoluteFilePath() : target;
}

QString ProgramFolder()
{
    QString dir = QFileInfo(ProgramFilePath()).absolutePath();
    if (!dir.endsWith(QLatin1Char('/')))
        dir += QLatin1Char('/');
    return dir;
}

QString ProgramFileVersion()
{
    return QStringLiteral(ORVENA_VERSION_TEXT);
}
