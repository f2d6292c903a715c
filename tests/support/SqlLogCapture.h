#pragma once
// Switches the SQL trace ("-q") and the SQL monitor ("-s") on for one scope, into a temporary
// folder of their own, and reads back what the statements of that scope wrote. Both are put back
// as they were at the end.
#include "GloVar.h"
#include "SqlTrace.h"

#include <QFile>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

class ZSqlLogCapture
{
public:
    ZSqlLogCapture()
        : FFormerTrace(ProgramParameters.SqlTrace), FFormerTraceFile(ProgramParameters.SqlTraceFile),
          FFormerMonitor(SQLMonitor), FMonitor(std::make_unique<ZSqlMonitor>(FDir.filePath(QStringLiteral("sqlmonitor.log"))))
    {
        ProgramParameters.SqlTrace = true;
        ProgramParameters.SqlTraceFile = FDir.filePath(QStringLiteral("sqltrace.log"));
        FMonitor->SetActive(true);
        SQLMonitor = FMonitor.get();
    }
    ~ZSqlLogCapture()
    {
        ProgramParameters.SqlTrace = FFormerTrace;
        ProgramParameters.SqlTraceFile = FFormerTraceFile;
        SQLMonitor = FFormerMonitor;
    }
    ZSqlLogCapture(const ZSqlLogCapture &) = delete;
    ZSqlLogCapture &operator=(const ZSqlLogCapture &) = delete;

    QStringList TraceLines() const { return Lines(FDir.filePath(QStringLiteral("sqltrace.log"))); }
    QStringList MonitorLines() const { return Lines(FMonitor->FileName()); }

    // The statements traced: the lines that begin an entry. A statement's own single line feeds
    // stay in the trace, so a statement over several lines takes several lines of the file.
    int TraceEntries() const
    {
        static const QRegularExpression entryStart(QStringLiteral(R"(^[^|]* \|\s*-?\d+ ms \|\s*-?\d+ \| )"));
        int count = 0;
        for (const QString &line : TraceLines())
            count += entryStart.match(line).hasMatch() ? 1 : 0;
        return count;
    }

    // The trace lines that hold every one of the fragments.
    int Traced(const QStringList &fragments) const { return Matching(TraceLines(), QString(), fragments); }
    // The monitor's statement entries ("| execute |") that hold every one of the fragments.
    int Monitored(const QStringList &fragments) const
    {
        return Matching(MonitorLines(), QStringLiteral(" | execute | "), fragments);
    }

    // The monitor's entries of the category ("commit", "error", ...) that hold the fragment.
    int MonitorEntries(const QString &category, const QString &fragment = {}) const
    {
        int count = 0;
        for (const QString &line : MonitorLines())
            count += line.contains(QStringLiteral(" | ") + category + QStringLiteral(" | ")) && line.contains(fragment) ? 1 : 0;
        return count;
    }

    // Both logs, for a failure message.
    QString Both() const
    {
        return QStringLiteral("trace:\n") + TraceLines().join(QLatin1Char('\n')) + QStringLiteral("\nmonitor:\n")
               + MonitorLines().join(QLatin1Char('\n'));
    }

private:
    static QStringList Lines(const QString &fileName)
    {
        QFile file(fileName);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    static int Matching(const QStringList &lines, const QString &category, const QStringList &fragments)
    {
        int count = 0;
        for (const QString &line : lines) {
            bool all = category.isEmpty() || line.contains(category);
            for (const QString &fragment : fragments)
                all = all && line.contains(fragment, Qt::CaseInsensitive);
            count += all ? 1 : 0;
        }
        return count;
    }

    QTemporaryDir FDir;
    bool FFormerTrace;
    QString FFormerTraceFile;
    ZSqlMonitor *FFormerMonitor;
    std::unique_ptr<ZSqlMonitor> FMonitor;
};
