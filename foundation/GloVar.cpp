#include "GloVar.h"

#include "ProgramFile.h"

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
