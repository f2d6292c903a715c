#include "TerminationSignals.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <iterator>
#include <mutex>
#include <unistd.h>

namespace {

// A logout closes the terminal a program was started from with SIGHUP.
constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

int PipeEnds[2] = {-1, -1};
struct sigaction PreviousActions[std::size(kSignals)];

std::mutex HandlerMutex;
std::function<void()> Handler;

void WriteSignal(const int signal)
{
    // Only what is safe in a signal handler: a write that cannot block, errno kept.
    const int savedErrno = errno;
    const unsigned char byte = static_cast<unsigned char>(signal);
    [[maybe_unused]] const ssize_t written = ::write(PipeEnds[1], &byte, 1);
    errno = savedErrno;
}

void PassOn(const int signal)
{
    // Nobody wants the signal any more: it goes where it went before us, and is raised again.
    for (size_t i = 0; i < std::size(kSignals); ++i)
        if (kSignals[i] == signal)
            ::sigaction(signal, &PreviousActions[i], nullptr);
    ::raise(signal);
}

void TakeSignals()
{
    unsigned char byte = 0;
    while (::read(PipeEnds[0], &byte, 1) == 1) {
        std::function<void()> handler;
        {
            const std::lock_guard<std::mutex> lock(HandlerMutex);
            handler = Handler;
        }
        if (handler)
            handler();
        else
            PassOn(byte);
    }
}

bool OpenPipe()
{
    if (::pipe2(PipeEnds, O_CLOEXEC | O_NONBLOCK) != 0)
        return false;
    // Made once and kept for the run: the signal may come at any time until the end.
    auto *notifier = new QSocketNotifier(PipeEnds[0], QSocketNotifier::Read);
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [] { TakeSignals(); });
    return true;
}

// Again whenever a handler is set: a library that set its own action after ours (the database
// client does at its first call) would otherwise take the signal first.
bool CatchSignals()
{
    for (size_t i = 0; i < std::size(kSignals); ++i) {
        struct sigaction current = {};
        if (::sigaction(kSignals[i], nullptr, &current) != 0)
            return false;
        if (!(current.sa_flags & SA_SIGINFO) && current.sa_handler == WriteSignal)
            continue;
        struct sigaction action = {};
        action.sa_handler = WriteSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        if (::sigaction(kSignals[i], &action, &PreviousActions[i]) != 0)
            return false;
    }
    return true;
}

} // namespace

void RetakeTerminationSignals()
{
    const std::lock_guard<std::mutex> lock(HandlerMutex);
    if (Handler)
        CatchSignals();
}

bool SetTerminationSignalHandler(std::function<void()> handler)
{
    static const bool opened = OpenPipe();
    const bool catching = opened && (!handler || CatchSignals());
    const std::lock_guard<std::mutex> lock(HandlerMutex);
    Handler = std::move(handler);
    return catching;
}
