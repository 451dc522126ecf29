#include "ThreadClock.h"
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <unistd.h>

namespace
{
double milliseconds (const timespec& t)
{
    return (double) t.tv_sec * 1.0e3 + (double) t.tv_nsec * 1.0e-6;
}
} // namespace

ThreadClock::ThreadClock() : schedulerStatistics (::open ("/proc/thread-self/schedstat", O_RDONLY | O_CLOEXEC))
{
}

ThreadClock::~ThreadClock()
{
    if (schedulerStatistics >= 0)
        ::close (schedulerStatistics);
}

ThreadClock::Reading ThreadClock::read() const
{
    // The time run is exact to the moment; the kernel adds each wait for a processor when the
    // thread gets one, as it has one now.
    timespec wall {}, ran {};
    ::clock_gettime (CLOCK_MONOTONIC, &wall);
    ::clock_gettime (CLOCK_THREAD_CPUTIME_ID, &ran);
    Reading reading { milliseconds (wall), milliseconds (ran), 0.0 };

    if (schedulerStatistics >= 0)
    {
        // "<time run> <time waited ready> <slices>", in nanoseconds.
        char text[96] {};
        unsigned long long run = 0, waited = 0;

        if (::pread (schedulerStatistics, text, sizeof (text) - 1, 0) > 0 && std::sscanf (text, "%llu %llu", &run, &waited) == 2)
            reading.waitedReady = (double) waited * 1.0e-6;
    }

    return reading;
}

double ThreadClock::asleep (const Reading& from, const Reading& to)
{
    return ranOrAsleep (from, to) - (to.ran - from.ran);
}

double ThreadClock::ranOrAsleep (const Reading& from, const Reading& to)
{
    return (to.wall - from.wall) - (to.waitedReady - from.waitedReady);
}
