#pragma once
// The SQL trace log ("-q"), the stopwatch slots that time the statements, and the SQL
// monitor ("-s") that logs what the database connections do.
#include <QString>
#include <cstdint>
#include <functional>

// ---- timing ----

// The high-resolution counter behind the stopwatch slots; tests install a fake one.
class ZTimingClock
{
public:
    virtual ~ZTimingClock() = default;
    virtual int64_t Counter() const = 0;
    virtual int64_t Frequency() const = 0; // counts per second
};

// Installs a clock (not owned); nullptr restores the monotonic one. The frequency is read here.
void SetTimingClock(ZTimingClock *clock);

// Slots 1 to 10; a slot outside that range is ignored and measures 0 ms.
void StartTiming(int slot);
void StopTiming(int slot);
// Whole milliseconds between the slot's start and stop, truncated.
int64_t ElapsedMs(int slot);

// ---- trace log ----

// Appends one line to ProgramParameters.SqlTraceFile when ProgramParameters.SqlTrace is set.
// A file that cannot be written is reported once per file name and never stops the caller:
// the statement has already run.
void WriteSqlTrace(const QString &tableName, const QString &statement, int64_t rows, int64_t elapsedMs);

// "%s | %4d ms | %4d | %s | %s", every CR LF pair of the statement replaced by one blank.
QString FormatSqlTraceLine(const QString &timestamp, int64_t elapsedMs, int64_t rows,
                           const QString &tableName, const QString &statement);

// The date and time in the user's format, as the trace line starts with it.
QString SqlTraceTimestamp();
// Installs the source of the trace lines' time stamps; an empty function restores SqlTraceTimestamp.
void SetSqlTraceTimestampSource(std::function<QString()> source);

// ---- SQL monitor ----

// Logs the connections' events to its file, one line per entry:
//   "yyyy-MM-dd HH:mm:ss.zzz | category | text"
// with line breaks of the text turned into blanks. The file is opened and closed for every
// entry, so it is complete when the program ends abnormally. Created inactive.
class ZSqlMonitor
{
public:
    explicit ZSqlMonitor(const QString &fileName);

    const QString &FileName() const { return FFileName; }
    bool Active() const { return FActive; }
    void SetActive(bool active) { FActive = active; }

    // category: what happened ("connect", "disconnect", "execute", "commit", "rollback",
    // "error"); text: the statement or the message. Does nothing while inactive.
    void Log(const QString &category, const QString &text);

private:
    QString FFileName;
    bool FActive = false;
    bool FFailureReported = false;
};
