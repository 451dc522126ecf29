#include "host/ThreadSleepClock.h"
#include <chrono>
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

ThreadSleepClock::ThreadSleepClock() : schedulerStatistics (::open ("/proc/thread-self/schedstat", O_RDONLY | O_CLOEXEC))
{
}

ThreadSleepClock::~ThreadSleepClock()
{
    if (schedulerStatistics >= 0)
        ::close (schedulerStatistics);
}

double ThreadSleepClock::read() const
{
    // Wall time less the time run (exact to the moment) and the time waited ready (counted by the
    // kernel each time the thread gets a processor, as it has one now).
    timespec wall {}, ran {};
    ::clock_gettime (CLOCK_MONOTONIC, &wall);
    ::clock_gettime (CLOCK_THREAD_CPUTIME_ID, &ran);
    double waitedReady = 0.0;

    if (schedulerStatistics >= 0)
    {
        // "<time run> <time waited ready> <slices>", in nanoseconds.
        char text[96] {};
        unsigned long long run = 0, waited = 0;

        if (::pread (schedulerStatistics, text, sizeof (text) - 1, 0) > 0 && std::sscanf (text, "%llu %llu", &run, &waited) == 2)
            waitedReady = (double) waited * 1.0e-6;
    }

    return milliseconds (wall) - milliseconds (ran) - waitedReady;
}
