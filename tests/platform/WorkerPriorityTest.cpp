// A helper thread gives way to the thread it helps, and only itself.
#include <gtest/gtest.h>

#include "WorkerPriority.h"

#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <thread>

namespace {

int OwnNiceValue()
{
    return ::getpriority(PRIO_PROCESS, static_cast<id_t>(::syscall(SYS_gettid)));
}

TEST(WorkerPriority, TheCallingThreadGivesWayAndTheOthersKeepTheirs)
{
    const int before = OwnNiceValue();
    int worker = before;
    std::thread helper([&worker] {
        LowerWorkerPriority();
        worker = OwnNiceValue();
    });
    helper.join();
    EXPECT_EQ(worker, std::min(before + 5, 19));
    EXPECT_EQ(OwnNiceValue(), before);
    // A new thread starts with its creator's value, not the helper's.
    int fresh = 0;
    std::thread([&fresh] { fresh = OwnNiceValue(); }).join();
    EXPECT_EQ(fresh, before);
}

// The count follows the affinity mask, not the machine: pinned to one processor, one.
TEST(WorkerPriority, UsableCpusFollowTheAffinityMask)
{
    cpu_set_t before;
    CPU_ZERO(&before);
    ASSERT_EQ(::sched_getaffinity(0, sizeof(before), &before), 0);
    EXPECT_EQ(UsableCpuCount(), CPU_COUNT(&before));
    int first = 0;
    while (!CPU_ISSET(first, &before))
        ++first;
    // On a thread of its own, so the test's other threads keep their processors.
    int pinned = 0;
    std::thread([&pinned, first] {
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(first, &one);
        if (::sched_setaffinity(0, sizeof(one), &one) == 0)
            pinned = UsableCpuCount();
    }).join();
    EXPECT_EQ(pinned, 1);
}

} // namespace
