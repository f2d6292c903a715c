#include "GloVar.h"

#include "ProgramFile.h"
#include "SqlTrace.h"

QString ProgramDir = ProgramFolder();
ZProgVersion ProgVersion;
ZProgramParameters ProgramParameters;
QString LayoutKeyPath;
QString MenuKeyPath;
ZSqlMonitor *SQLMonitor = nullptr;
QList<ZBrowserColumnConfig *> BrowserColumns;
uint8_t BrowserSortOrder[6] = {3, 0, 0, 0, 0, 0};
ZLastQueryResult LastQueryResult;
ZDataBase *DataBase = nullptr;
ZCustomising *Customising = nullptr;
bool Starting = true;
QString MapFileFilter;

namespace {

// "%.4d": at least four digits behind the sign.
QString FourDigits(int32_t value)
{
    const QString digits = QString::number(qAbs(int64_t(value))).rightJustified(4, QLatin1Char('0'));
    return value < 0 ? QLatin1Char('-') + digits : digits;
}

int32_t VersionPart(const QString &part)
{
    bool ok = false;
    const int32_t value = part.left(100).toInt(&ok);
    return ok ? value : 0;
}

QString VersionKeyPath(const ZProgVersion &version, const char *subKey)
{
    return QStringLiteral("Software\\Vorhenmark\\Orvena\\%1.%2\\%3\\")
        .arg(version.Major)
        .arg(version.Minor)
        .arg(QLatin1String(subKey));
}

// Runs after the globals above are constructed (same file, declared later) and before the
// program body; its destructor is the unit's end.
struct GloVarUnit
{
    GloVarUnit()
    {
        // Never freed: connections closed by other units' ends may still report to it.
        SQLMonitor = new ZSqlMonitor(ProgramDir + QStringLiteral("sqlmonitor.log"));
        ReadProgramVersion();
    }
    ~GloVarUnit()
    {
        qDeleteAll(BrowserColumns);
        BrowserColumns.clear();
    }
};

GloVarUnit g_unit;

} // namespace

ZProgVersion ParseProgramVersion(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char('.'));
    const auto part = [&parts](qsizetype index) {
        if (index >= parts.size())
            return QString();
        // The build number is everything after the third point.
        return index == 3 ? parts.mid(3).join(QLatin1Char('.')) : parts.at(index);
    };
    ZProgVersion version;
    version.Major = VersionPart(part(0));
    version.Minor = VersionPart(part(1));
    version.Release = VersionPart(part(2));
    version.Build = VersionPart(part(3));
    version.Text = FourDigits(version.Major) + FourDigits(version.Minor) + FourDigits(version.Release)
                   + FourDigits(version.Build);
    version.Number = version.Text.toLongLong();
    return version;
}

void ReadProgramVersion()
{
    QString text = ProgramFileVersion();
    if (text.isEmpty())
        text = QStringLiteral("?????");
    ProgVersion = ParseProgramVersion(text);
    LayoutKeyPath = LayoutKeyPathOf(ProgVersion);
    MenuKeyPath = MenuKeyPathOf(ProgVersion);
}

QString LayoutKeyPathOf(const ZProgVersion &version)
{
    return VersionKeyPath(version, "Layout");
}

QString MenuKeyPathOf(const ZProgVersion &version)
{
    return VersionKeyPath(version, "Menu");
}
