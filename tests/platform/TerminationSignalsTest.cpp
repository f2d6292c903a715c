// SIGTERM, SIGINT and SIGHUP reach the handler on the thread that set it, from its event loop, also
// when another action was set for the signal after ours.
#include <gtest/gtest.h>

#include "TerminationSignals.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

#include <atomic>
#include <csignal>
#include <thread>

namespace {

std::atomic<int> ForeignCalls{0};

void ForeignAction(int)
{
    ++ForeignCalls;
}

// Lets the event loop run until the handler was called or ten seconds are over.
void WaitForCall(const int &calls)
{
    QDeadlineTimer deadline(10000);
    while (calls == 0 && !deadline.hasExpired()) {
        QCoreApplication::processEvents();
        QThread::msleep(2);
    }
}

TEST(TerminationSignals, EachSignalCallsTheHandlerOnceOnTheUserInterfaceThread)
{
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(signal);
        int calls = 0;
        bool onOwnThread = false;
        const std::thread::id own = std::this_thread::get_id();
        ASSERT_TRUE(SetTerminationSignalHandler([&] {
            ++calls;
            onOwnThread = std::this_thread::get_id() == own;
        }));
        // From another thread, as a signal of the kernel may land on any thread.
        std::thread sender([signal] { ::kill(::getpid(), signal); });
        sender.join();
        EXPECT_EQ(calls, 0) << "the handler waits for the event loop";
        WaitForCall(calls);
        SetTerminationSignalHandler({});
        EXPECT_EQ(calls, 1);
        EXPECT_TRUE(onOwnThread);
    }
}

TEST(TerminationSignals, AnActionSetAfterOursIsTakenBackWhenAHandlerIsSet)
{
    int calls = 0;
    ASSERT_TRUE(SetTerminationSignalHandler([&calls] { ++calls; }));
    // What a library does at its first call.
    struct sigaction foreign = {};
    foreign.sa_handler = ForeignAction;
    sigemptyset(&foreign.sa_mask);
    struct sigaction ours = {};
    ASSERT_EQ(::sigaction(SIGTERM, &foreign, &ours), 0);
    ASSERT_TRUE(SetTerminationSignalHandler([&calls] { ++calls; }));
    ForeignCalls = 0;
    ASSERT_EQ(::raise(SIGTERM), 0);
    WaitForCall(calls);
    SetTerminationSignalHandler({});
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(ForeignCalls, 0);
}

} // namespace
