#pragma once
// The timing helpers the benchmarks share.
#include <QElapsedTimer>
#include <QFile>
#include <QString>

#include <algorithm>
#include <utility>
#include <vector>

#include <time.h>

#include "WorkerPriority.h"

inline double Milliseconds(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

inline double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The median of the rounds' own ratios numerators[i] / denominators[i]: each round's two sides ran
// side by side, so a change of the machine's speed between rounds moves both alike and drops out,
// where a ratio of the two medians may set one phase's median against another's.
inline double MedianOfRatios(const std::vector<double> &numerators, const std::vector<double> &denominators)
{
    std::vector<double> ratios;
    ratios.reserve(numerators.size());
    for (size_t i = 0; i < numerators.size() && i < denominators.size(); ++i)
        ratios.push_back(numerators[i] / denominators[i]);
    return Median(std::move(ratios));
}

// The CPU time of the whole process, all its threads, in seconds.
inline double ProcessCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// The machine's load (the first three figures of /proc/loadavg), printed beside the medians.
inline QString MachineLoad()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("?");
    return QString::fromLatin1(file.readAll()).section(QLatin1Char(' '), 0, 2);
}

// The two sides of a round in turn: the first one first in even rounds, the second in odd ones,
// so that neither always meets the files or pages the other has just read.
template <class First, class Second> void InTurn(int round, First &&first, Second &&second)
{
    if (round % 2 == 0) {
        first();
        second();
    } else {
        second();
        first();
    }
}
