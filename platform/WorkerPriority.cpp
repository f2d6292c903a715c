/*
 * Raises the calling thread's nice value and counts the processors open to it, both through Linux
 * calls, with a portable count as the fallback.
 */
#include "WorkerPriority.h"

#if defined(__linux__)
#include <cerrno>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <thread>

void LowerWorkerPriority()
{
#if defined(__linux__)
    // On Linux the nice value belongs to the thread, named by its thread id.
    constexpr int kLower = 5;
    const auto thread = static_cast<id_t>(::syscall(SYS_gettid));
    // -1 is a valid nice value, so only errno, cleared beforehand, tells a failed getpriority from
    // a real result.
    errno = 0;
    const int current = ::getpriority(PRIO_PROCESS, thread);
    if (errno == 0)
        ::setpriority(PRIO_PROCESS, thread, current + kLower);
#endif
}

int UsableCpuCount()
{
#if defined(__linux__)
    cpu_set_t set;
    CPU_ZERO(&set);
    if (::sched_getaffinity(0, sizeof(set), &set) == 0)
        return std::max(1, CPU_COUNT(&set));
#endif
    return std::max(1, int(std::thread::hardware_concurrency()));
}
