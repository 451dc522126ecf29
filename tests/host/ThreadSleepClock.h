#pragma once

// How long the thread that made it has spent asleep: waiting for a lock, an event or the disk,
// neither running nor ready to run. A busy machine keeps a thread from running, but the thread
// then waits ready for a processor, which the scheduler counts apart: so the time asleep over a
// piece of work is what that work waited for, however loaded the machine is. Read from the
// scheduler's statistics of the thread (Linux); where the kernel keeps none, the time waited
// ready counts as asleep.
class ThreadSleepClock
{
public:
    // On the thread to measure, which alone reads it.
    ThreadSleepClock();
    ~ThreadSleepClock();

    // A running total in milliseconds: the difference of two readings is the time asleep
    // between them.
    double read() const;

    // Whether the kernel tells the time waited ready apart.
    bool tellsWaitsForAProcessorApart() const noexcept { return schedulerStatistics >= 0; }

    ThreadSleepClock (const ThreadSleepClock&) = delete;
    ThreadSleepClock& operator= (const ThreadSleepClock&) = delete;

private:
    int schedulerStatistics = -1;
};
