#include "SqlTrace.h"

#include "GloVar.h"
#include "MessageBoxes.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QLocale>
#include <QRegularExpression>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {

// ---- timing ----

class TraceMonotonicClock final : public ZTimingClock
{
public:
    TraceMonotonicClock() { FTimer.start(); }
    int64_t Counter() const override { return FTimer.nsecsElapsed(); }
    int64_t Frequency() const override { return 1000000000; }

private:
    QElapsedTimer FTimer;
};

TraceMonotonicClock &DefaultClock()
{
    static TraceMonotonicClock clock;
    return clock;
}

struct TimingSlot
{
    int64_t Start = 0;
    int64_t Stop = 0;
};

constexpr int TimingSlotCount = 10;
TimingSlot g_slots[TimingSlotCount];
ZTimingClock *g_traceClock = nullptr;
int64_t g_frequency = 0;

ZTimingClock &TraceClock()
{
    return g_traceClock ? *g_traceClock : static_cast<ZTimingClock &>(DefaultClock());
}

int64_t Frequency()
{
    if (g_frequency <= 0)
        g_frequency = TraceClock().Frequency();
    return g_frequency;
}

TimingSlot *Slot(int slot)
{
    Q_ASSERT(slot >= 1 && slot <= TimingSlotCount);
    return slot >= 1 && slot <= TimingSlotCount ? &g_slots[slot - 1] : nullptr;
}

// ---- log files ----

// Appends the bytes to the file, creating it readable by the owner only: statements carry
// the catalogue's data and, on a server, the names of its users. Returns the system's reason
// when the file cannot be written, else an empty text.
QString AppendOwnerOnly(const QString &fileName, const QByteArray &bytes)
{
    const QByteArray path = QFile::encodeName(fileName);
    const int fd = ::open(path.constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return qt_error_string(errno);
    const char *data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, size_t(left));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            const QString reason = qt_error_string(errno);
            ::close(fd);
            return reason;
        }
        data += written;
        left -= written;
    }
    if (::close(fd) != 0)
        return qt_error_string(errno);
    return QString();
}

void ReportLogFailure(const QString &fileName, const QString &reason)
{
    ShowErrorMessage(fileName + QLatin1Char('\n') + reason);
}

std::function<QString()> g_timestampSource;
QString g_reportedTraceFile; // the trace file whose failure the user has been told of

} // namespace

void SetTimingClock(ZTimingClock *clock)
{
    g_traceClock = clock;
    g_frequency = TraceClock().Frequency();
}

void StartTiming(int slot)
{
    if (TimingSlot *s = Slot(slot))
        s->Start = TraceClock().Counter();
}

void StopTiming(int slot)
{
    if (TimingSlot *s = Slot(slot))
        s->Stop = TraceClock().Counter();
}

int64_t ElapsedMs(int slot)
{
    const TimingSlot *s = Slot(slot);
    const int64_t frequency = Frequency();
    if (!s || frequency <= 0)
        return 0;
    // Split so that a long run of a fast counter cannot overflow the multiplication.
    const int64_t counts = s->Stop - s->Start;
    return counts / frequency * 1000 + counts % frequency * 1000 / frequency;
}

QString FormatSqlTraceLine(const QString &timestamp, int64_t elapsedMs, int64_t rows,
                           const QString &tableName, const QString &statement)
{
    QString oneLine = statement;
    oneLine.replace(QLatin1String("\r\n"), QLatin1String(" "));
    // Pieced together rather than through arg() chains, which would read a "%1" in a
    // statement's text as a place to fill.
    const auto width4 = [](int64_t value) { return QStringLiteral("%1").arg(value, 4); };
    return timestamp + QLatin1String(" | ") + width4(elapsedMs) + QLatin1String(" ms | ") + width4(rows)
           + QLatin1String(" | ") + tableName + QLatin1String(" | ") + oneLine;
}

QString SqlTraceTimestamp()
{
    // The user's short date and long time, as the date-time text of the desktop; Qt's long
    // time format carries the time zone, which a log line does not need.
    static const QRegularExpression zone(QStringLiteral("\\s*\\bt\\b\\s*"));
    const QLocale locale = QLocale::system();
    const QDateTime now = QDateTime::currentDateTime();
    const QString timeFormat = locale.timeFormat(QLocale::LongFormat).remove(zone).trimmed();
    return locale.toString(now.date(), QLocale::ShortFormat) + QLatin1Char(' ')
           + locale.toString(now.time(), timeFormat);
}

void SetSqlTraceTimestampSource(std::function<QString()> source)
{
    g_timestampSource = std::move(source);
}

void WriteSqlTrace(const QString &tableName, const QString &statement, int64_t rows, int64_t elapsedMs)
{
    if (!ProgramParameters.SqlTrace)
        return;
    const QString timestamp = g_timestampSource ? g_timestampSource() : SqlTraceTimestamp();
    const QString line = FormatSqlTraceLine(timestamp, elapsedMs, rows, tableName, statement) + QLatin1Char('\n');
    const QString fileName = ProgramParameters.SqlTraceFile;
    const QString reason = AppendOwnerOnly(fileName, line.toUtf8());
    // Told once: a box for every statement would make the program unusable, and the
    // statement itself has run and its caller must go on.
    if (!reason.isEmpty() && g_reportedTraceFile != fileName) {
        g_reportedTraceFile = fileName;
        ReportLogFailure(fileName, reason);
    }
}

ZSqlMonitor::ZSqlMonitor(const QString &fileName) : FFileName(fileName)
{
}

void ZSqlMonitor::Log(const QString &category, const QString &text)
{
    if (!FActive)
        return;
    static const QRegularExpression lineBreaks(QStringLiteral("\\r\\n|\\r|\\n"));
    QString oneLine = text;
    oneLine.replace(lineBreaks, QStringLiteral(" "));
    const QString line = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"))
                         + QLatin1String(" | ") + category + QLatin1String(" | ") + oneLine + QLatin1Char('\n');
    const QString reason = AppendOwnerOnly(FFileName, line.toUtf8());
    if (!reason.isEmpty() && !FFailureReported) {
        FFailureReported = true;
        ReportLogFailure(FFileName, reason);
    }
}
