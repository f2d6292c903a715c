#pragma once
// The timing helpers the benchmarks share.
#include <QElapsedTimer>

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
