#pragma once

#include <cstdint>
#include <sys/resource.h>
#include <time.h>

// The clocks the host benchmark reads: a clock's time in nanoseconds (monotonic, or the calling
// thread's CPU time) and the page faults the calling thread has taken so far.
inline std::int64_t benchNanoseconds (clockid_t clock)
{
    timespec now {};
    clock_gettime (clock, &now);
    return (std::int64_t) now.tv_sec * 1000000000 + now.tv_nsec;
}

inline long benchPageFaultsOfThisThread()
{
    rusage usage {};
    getrusage (RUSAGE_THREAD, &usage);
    return usage.ru_minflt + usage.ru_majflt;
}
