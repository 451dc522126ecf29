#pragma once

#include <JuceHeader.h>
#include <ctime>
#include <sys/stat.h>
#include <utility>

// Clocks the tests and the benchmarks read alike.
namespace testing_support
{
// The calling thread's processor time, in milliseconds: what it did, whatever else the machine does.
inline double threadProcessorMs()
{
    timespec now {};
    ::clock_gettime (CLOCK_THREAD_CPUTIME_ID, &now);
    return (double) now.tv_sec * 1000.0 + (double) now.tv_nsec / 1.0e6;
}

// Writes the probe file and tells whether it got a later time of change than the folder had
// (folderInfo): file systems keep these times with a clock that ticks in steps of milliseconds,
// so a change made once it has is told apart from what a listing of the folder saw.
inline bool fileClockHasPassed (const struct stat& folderInfo, const juce::File& probe)
{
    struct stat probeInfo;
    probe.replaceWithText ("tick");
    return ::stat (probe.getFullPathName().toRawUTF8(), &probeInfo) == 0
           && std::make_pair (probeInfo.st_mtim.tv_sec, probeInfo.st_mtim.tv_nsec)
                  > std::make_pair (folderInfo.st_mtim.tv_sec, folderInfo.st_mtim.tv_nsec);
}
} // namespace testing_support
