#pragma once

#include "host/HostedPlugin.h"
#include <JuceHeader.h>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <memory>
#include <stdexcept>

// The bundle of this build, or another one named by VELAMOR_BENCH_BUNDLE (a copy of an earlier
// build, to compare the two in one run of the machine).
inline juce::String benchBundlePath()
{
    const auto* other = std::getenv ("VELAMOR_BENCH_BUNDLE");
    return other != nullptr && *other != 0 ? juce::String (other) : juce::String (VELAMOR_VST3_BUNDLE);
}

// An instance of that bundle, prepared as a host prepares it; none, with the benchmark skipped
// and the reason given, when it cannot be loaded.
inline std::unique_ptr<HostedPlugin> hostBenchBundle (benchmark::State& state, double sampleRate, int blockSize)
{
    try
    {
        return std::make_unique<HostedPlugin> (sampleRate, blockSize, benchBundlePath());
    }
    catch (const std::runtime_error& e)
    {
        state.SkipWithError (e.what());
        return {};
    }
}
