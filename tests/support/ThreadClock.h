#pragma once

// The time of the thread that made it, as the scheduler splits it: running, waiting ready for a
// processor, and asleep (waiting for a lock, an event or the disk). A busy machine adds only
// waits for a processor: what a piece of work did itself, and what it waited for, show without
// them, however loaded the machine is. Read from the scheduler's statistics of the thread
// (Linux); where the kernel keeps none, waits for a processor count as asleep.
class ThreadClock
{
public:
    // Milliseconds since an arbitrary start.
    struct Reading
    {
        double wall = 0.0, ran = 0.0, waitedReady = 0.0;
    };

    // On the thread to measure, which alone reads it.
    ThreadClock();
    ~ThreadClock();

    Reading read() const;

    // Between two readings: the time asleep, and the time the thread ran or slept (its length
    // less what the machine's load added).
    static double asleep (const Reading& from, const Reading& to);
    static double ranOrAsleep (const Reading& from, const Reading& to);

    // Whether the kernel tells waits for a processor apart.
    bool tellsWaitsForAProcessorApart() const noexcept { return schedulerStatistics >= 0; }

    ThreadClock (const ThreadClock&) = delete;
    ThreadClock& operator= (const ThreadClock&) = delete;

private:
    int schedulerStatistics = -1;
};
