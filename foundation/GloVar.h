#pragma once
// Process-wide state of the program, set up before anything else runs.
#include <QList>
#include <QString>
#include <cstdint>

class ZDataBase;
class ZCustomising;
class ZSqlMonitor;

struct ZProgVersion
{
    int32_t Major = 0;
    int32_t Minor = 0;
    int32_t Release = 0;
    int32_t Build = 0;
    QString Text;       // the four numbers as "%.4d%.4d%.4d%.4d"
    int64_t Number = 0; // Text read as a decimal number; versions compare by it
};

struct ZProgramParameters
{
    bool UseIniFile = false;
    QString IniFileName;
    QString StartFile;
    // A bare argument that named no file (missing, or a folder): reported once the window shows.
    QString RejectedStartFile;
    bool SqlTrace = false;
    QString SqlTraceFile;
    bool SqlMonitor = false;
    QString UserName;
    QString Password;
    bool NoRawPlugin = false;
};

struct ZBrowserColumnConfig
{
    int ColumnType = 0; // 1..46, the column types of the picture list
    int Width = 0;
};

struct ZLastQueryResult
{
    QString TableName;
    QString Condition;
    int64_t ElapsedMs = 0;
    int64_t RowCount = 0;
};

extern QString ProgramDir;                 // program folder with a trailing separator
extern ZProgVersion ProgVersion;
extern ZProgramParameters ProgramParameters;
extern QString LayoutKeyPath;              // "Software\Vorhenmark\Orvena\%d.%d\Layout\"
extern QString MenuKeyPath;                // "Software\Vorhenmark\Orvena\%d.%d\Menu\"
extern ZSqlMonitor *SQLMonitor;
extern QList<ZBrowserColumnConfig *> BrowserColumns;
extern uint8_t BrowserSortOrder[6];
extern ZLastQueryResult LastQueryResult;
extern ZDataBase *DataBase;
extern ZCustomising *Customising;
extern bool Starting;
extern QString MapFileFilter;

// Fills ProgVersion from the version compiled into the program file; "?????" when there is
// none, which reads as version 0.0.0.0.
void ReadProgramVersion();

// Splits "Major.Minor.Release.Build" at the points (the last part takes the rest); a part that
// is missing or not a decimal number counts as 0.
ZProgVersion ParseProgramVersion(const QString &text);

// The registry keys of the saved dock layout and of the bar layouts for the version's major
// and minor number.
QString LayoutKeyPathOf(const ZProgVersion &version);
QString MenuKeyPathOf(const ZProgVersion &version);
