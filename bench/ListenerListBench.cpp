/*
 * Measures what it costs a second thread to post 1,000 calls through a KrListenerList, then
 * delivers them outside the timed region so only the posting is counted.
 */
#include "engine/tables/KrListenerList.h"
#include <benchmark/benchmark.h>
#include <thread>

namespace
{
struct Probe
{
    virtual ~Probe() = default;
    virtual void changed (int) {}
};

// The cost the audio thread pays per notification: queueing one call for the message thread.
void postFromAnotherThread (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    KrListenerList<Probe> list;
    Probe probe;
    list.add (&probe);

    for (auto _ : state)
    {
        std::thread worker ([&] {
            for (int i = 0; i < 1000; ++i)
                list.call ([i] (Probe& p) { p.changed (i); });
        });
        worker.join();

        state.PauseTiming();
        list.deliverPostedCalls();
        state.ResumeTiming();
    }

    // Each iteration posts 1,000 calls, so the reported rate is per posted call.
    state.SetItemsProcessed (state.iterations() * 1000);
}
}

BENCHMARK (postFromAnotherThread)->Unit (benchmark::kMicrosecond);
