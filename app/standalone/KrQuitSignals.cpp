#include "app/standalone/KrQuitSignals.h"
#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <iterator>
#include <unistd.h>

namespace
{
constexpr int quitSignals[] { SIGTERM, SIGINT };

// The pipe's write end, for the handler (one program, one set of handlers).
std::atomic<int> noticeEnd { -1 };
// Whether the message loop runs, and so reads the pipe.
std::atomic<bool> loopRuns { false };
static_assert (std::atomic<bool>::is_always_lock_free, "read in a signal handler");
struct sigaction previousActions[std::size (quitSignals)];

// The actions the program was started with (the default, or ignored as a script's background
// commands start), read as it loads: JUCE replaces SIGINT's with a handler of its own, which only
// sets a flag for the message loop, before any code of the program's runs.
struct StartActions
{
    StartActions()
    {
        for (size_t i = 0; i < std::size (quitSignals); ++i)
            sigaction (quitSignals[i], nullptr, &actions[i]);
    }

    struct sigaction actions[std::size (quitSignals)];
};

const StartActions startActions;
} // namespace

KrQuitSignals::KrQuitSignals (std::function<void()> callback) : onQuitRequested (std::move (callback))
{
    if (pipe (pipeEnds) != 0)
        return;

    for (auto end : pipeEnds)
        fcntl (end, F_SETFL, fcntl (end, F_GETFL) | O_NONBLOCK);

    noticeEnd = pipeEnds[1];
    juce::LinuxEventLoop::registerFdCallback (pipeEnds[0], [this] (int) { readNotices(); });

    // The first message the loop delivers.
    loopRuns = false;
    juce::MessageManager::callAsync ([] { loopRuns = true; });

    struct sigaction action
    {};
    action.sa_handler = notify;
    sigemptyset (&action.sa_mask);
    action.sa_flags = SA_RESTART;

    for (size_t i = 0; i < std::size (quitSignals); ++i)
        sigaction (quitSignals[i], &action, &previousActions[i]);
}

KrQuitSignals::~KrQuitSignals()
{
    if (pipeEnds[0] < 0)
        return;

    for (size_t i = 0; i < std::size (quitSignals); ++i)
        sigaction (quitSignals[i], &previousActions[i], nullptr);

    noticeEnd = -1;
    juce::LinuxEventLoop::unregisterFdCallback (pipeEnds[0]);

    for (auto end : pipeEnds)
        close (end);
}

void KrQuitSignals::notify (int signalNumber)
{
    // Before the message loop runs nothing reads the pipe, and the start may be stalled (a
    // display that does not answer): the signal then does what it did when the program started,
    // so it ends the program, or is ignored by one started with it ignored. sigaction() and
    // raise() are safe here; the raised signal is delivered as the handler returns.
    if (! loopRuns.load())
    {
        for (size_t i = 0; i < std::size (quitSignals); ++i)
            if (quitSignals[i] == signalNumber)
                sigaction (signalNumber, &startActions.actions[i], nullptr);

        ::raise (signalNumber);
        return;
    }

    // write() is safe in a signal handler; a full pipe already holds a notice.
    const auto savedErrno = errno;
    const char notice = 1;

    if (const auto end = noticeEnd.load(); end >= 0)
    {
        [[maybe_unused]] const auto written = write (end, &notice, 1);
    }

    errno = savedErrno;
}

void KrQuitSignals::readNotices()
{
    char notices[64];
    bool any = false;

    while (read (pipeEnds[0], notices, sizeof (notices)) > 0)
        any = true;

    if (any && onQuitRequested != nullptr)
        onQuitRequested();
}
