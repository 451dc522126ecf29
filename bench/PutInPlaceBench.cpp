// What a preset change costs the holder of the chords model's lock, which a block only tries, in
// process: a factory preset read before (as the library's load job reads it) put in place under
// that lock as the job puts it, and the holding thread's CPU time in that hold alone. The host benchmarks (host/LockWaitBench.cpp) see
// the same hold through the built VST3 on a host's threads, with whatever the machine adds.
#include "BenchMessageThread.h"
#include "app/KrProcessor.h"
#include "engine/chords/KrChordsModel.h"
#include "engine/tables/EmbeddedResources.h"
#include "engine/tables/FactoryPresets.h"
#include "engine/tables/KrCallbackLockHold.h"
#include "engine/tables/KrXmlReader.h"
#include <benchmark/benchmark.h>
#include <time.h>
#include <vector>

namespace
{
double threadCpuSeconds()
{
    timespec now {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &now);
    return (double) now.tv_sec + (double) now.tv_nsec * 1.0e-9;
}

std::unique_ptr<juce::XmlElement> factoryPreset (int index)
{
    const auto& row = tables::factoryPresetFiles[(size_t) index];
    int size = 0;
    const auto* data = tables::lookupEmbeddedResource (row.resourceName, size);
    return tables::KrXmlReader::read (data, (size_t) size);
}

// Writes a buffer larger than the caches, as the work a host's thread did before the hold
// leaves them.
void emptyCaches()
{
    static std::vector<char> buffer (32 * 1024 * 1024);

    for (size_t i = 0; i < buffer.size(); i += 64)
        buffer[i] = (char) (buffer[i] + 1);

    benchmark::DoNotOptimize (buffer.data());
}

// putPresetInPlace/0: caches warm; /1: emptied before each hold. Eight factory presets in turn,
// each read before the hold; the time is the holding thread's CPU time inside the hold.
void putPresetInPlace (benchmark::State& state)
{
    const BenchMessageThread messageThread;
    const BenchAsPlugin asPlugin;
    KrProcessor processor;
    auto& manager = processor.getManager();
    std::vector<std::unique_ptr<juce::XmlElement>> presets;

    for (int i = 0; i < 8; ++i)
        presets.push_back (factoryPreset (i * 7));

    size_t next = 0;

    for (auto _ : state)
    {
        const auto putInPlace = manager.readPresetState (*presets[next++ % presets.size()]);

        if (state.range (0) != 0)
            emptyCaches();

        double cpu = 0;

        {
            const KrCallbackLockHold::OfAnotherLock hold (manager.getPutInPlaceLock());
            const auto start = threadCpuSeconds();
            putInPlace();
            cpu = threadCpuSeconds() - start;
        }

        state.SetIterationTime (cpu);
    }
}
} // namespace

BENCHMARK (putPresetInPlace)->Arg (0)->Arg (1)->UseManualTime()->Unit (benchmark::kMicrosecond)->Iterations (2000);
