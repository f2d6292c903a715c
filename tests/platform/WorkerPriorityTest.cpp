// A helper thread gives way to the thread it helps, and only itself; helpers are counted by the
// processors the process may use.
#include <gtest/gtest.h>

#include "OneProcessor.h"
#include "WorkerPriority.h"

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
    EXPECT_EQ(UsableCpuCount(), AffinityProcessors());
    EXPECT_EQ(OnOneProcessor([] { return UsableCpuCount(); }), 1);
}

} // namespace
