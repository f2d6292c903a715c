#pragma once
// For tests of what follows the processors a process may use: the count of its affinity mask, and
// work run on a thread of its own pinned to one of them, so the test's other threads keep theirs.
#include <sched.h>

#include <functional>
#include <thread>

inline int AffinityProcessors()
{
    cpu_set_t mask;
    CPU_ZERO(&mask);
    return ::sched_getaffinity(0, sizeof(mask), &mask) == 0 ? CPU_COUNT(&mask) : -1;
}

// The work's result on a thread pinned to the first processor of the mask; -1 when it cannot be pinned.
inline int OnOneProcessor(const std::function<int()> &work)
{
    cpu_set_t mask;
    CPU_ZERO(&mask);
    if (::sched_getaffinity(0, sizeof(mask), &mask) != 0)
        return -1;
    int first = 0;
    while (first < CPU_SETSIZE && !CPU_ISSET(first, &mask))
        ++first;
    int result = -1;
    std::thread([&] {
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(first, &one);
        if (::sched_setaffinity(0, sizeof(one), &one) == 0)
            result = work();
    }).join();
    return result;
}
