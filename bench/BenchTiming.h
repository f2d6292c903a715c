#pragma once
// The timing helpers the benchmarks share.
#include <QElapsedTimer>
#include <QFile>
#include <QString>

#include <algorithm>
#include <vector>

inline double Milliseconds(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

inline double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The machine's load (the first three figures of /proc/loadavg), printed beside the medians.
inline QString MachineLoad()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("?");
    return QString::fromLatin1(file.readAll()).section(QLatin1Char(' '), 0, 2);
}
