#pragma once
// The export of chosen tables of the open catalogue into another backend's dialect, without a
// window: as a dump script (optionally cut into files of about 1 MiB) or straight into a target
// server. Rows are read one at a time from the source and written at once, so no table is ever
// held in memory whole.
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <vector>

class ZBackend;
class ZDataBase;

struct ZSqlExportOptions
{
    bool Struktur = false;   // drop (optional), create table, create index
    bool DropTable = false;
    bool ExportData = false; // one insert per row
    bool EmptyTable = false;
    bool SplitFiles = false; // scripts only
};

// One entry of the dialog's table list, in list order: the table's registry index and whether
// it is selected. Unselected entries still advance the progress bar.
struct ZSqlExportEntry
{
    int TableIndex = 0;
    bool Selected = false;
};

// What the run reports: one step per list entry and one per row; the table being exported.
struct ZSqlExportProgress
{
    std::function<void()> Step;
    std::function<void(const QString &tableName)> Table;
};

// The data part of a direct export failed: the table's transaction was rolled back. Errors of
// the structure part and of script files come as the backend's or a plain runtime_error.
class ESqlExportDataError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// "#" is MySQL's comment sign alone; the other three dialects' scripts would not run with it.
QString SqlExportComment(uint8_t dialect);
QString SqlExportDropStatement(uint8_t dialect, const QString &table);
// The script's emptying statement. A direct export to MySQL deletes instead of truncating:
// "truncate" commits at once and a failed table could not be rolled back.
QString SqlExportEmptyStatement(uint8_t dialect, const QString &table, bool direct);
// The running number before the extension: export.sql -> export1.sql; a name without extension
// gets it at its end.
QString SplitScriptFileName(const QString &fileName, int number);

// Writes the dump script. stampText is the date and time line's text; the version line comes
// from ProgVersion. A file that cannot be written raises runtime_error; files already written
// stay. The names of the files written, in order.
QStringList WriteSqlDumpScript(ZDataBase &source, uint8_t dialect, const std::vector<ZSqlExportEntry> &entries,
                               const ZSqlExportOptions &options, const QString &fileName, const QString &stampText,
                               const ZSqlExportProgress &progress = {});

// Copies into the connected target of the dialect. Each table's rows go in one transaction of
// the target; a failure there rolls it back and raises ESqlExportDataError, tables already done
// stay committed. Values go to the target bound, never pasted into the statement.
void ExportSqlToServer(ZDataBase &source, ZBackend &target, const std::vector<ZSqlExportEntry> &entries,
                       const ZSqlExportOptions &options, const ZSqlExportProgress &progress = {});
