/*
 * Counts the CPUs in the calling thread's affinity mask, or 1 on failure.
 */
#include "UsableCpus.h"

#include <sched.h>

#include <algorithm>

int UsableCpuCount()
{
    cpu_set_t mask;
    CPU_ZERO(&mask);
    if (sched_getaffinity(0, sizeof mask, &mask) != 0)
        return 1;
    return std::max(1, CPU_COUNT(&mask));
}
