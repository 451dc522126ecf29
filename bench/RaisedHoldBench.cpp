#include "engine/tables/KrRaisedHold.h"
#include <benchmark/benchmark.h>

// What a hold of the chords model costs its holder, free of contention, on a thread of normal
// priority (the benchmark's): /0 a plain hold of the lock, /1 a raised one (KrRaisedHold: the
// thread's policy read, raised to the lowest real-time priority before the lock is taken and
// lowered after it is released). Where the system refuses the raise, /1 is a plain hold after
// the first refusal (counter refused).
namespace
{
void modelHold (benchmark::State& state)
{
    juce::CriticalSection lock;
    int copied = 0;

    for (auto _ : state)
    {
        if (state.range (0) == 0)
        {
            const juce::ScopedLock hold (lock);
            benchmark::DoNotOptimize (++copied);
        }
        else
        {
            const KrRaisedHold hold (lock);
            benchmark::DoNotOptimize (++copied);
        }
    }

    state.counters["refused"] = KrRaisedHold::wasRefused() ? 1 : 0;
}
} // namespace

BENCHMARK (modelHold)->Arg (0)->Arg (1)->Unit (benchmark::kMicrosecond);
