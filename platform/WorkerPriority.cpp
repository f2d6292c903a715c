#include "WorkerPriority.h"

#if defined(__linux__)
#include <cerrno>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

void LowerWorkerPriority()
{
#if defined(__linux__)
    // On Linux the nice value belongs to the thread, named by its thread id.
    constexpr int kLower = 5;
    const auto thread = static_cast<id_t>(::syscall(SYS_gettid));
    errno = 0;
    const int current = ::getpriority(PRIO_PROCESS, thread);
    if (errno == 0)
        ::setpriority(PRIO_PROCESS, thread, current + kLower);
#endif
}
