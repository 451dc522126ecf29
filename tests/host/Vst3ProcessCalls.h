#pragma once

#include "host/HostEditController.h"
#include <array>
#include <vector>

// Calls the hosted plug-in's IAudioProcessor::process itself, as a host's audio thread does,
// with event lists and parameter queues of its own, all made before the first call: between a
// block's start and its return only the plug-in runs (what it calls back of these lists takes no
// lock and allocates nothing), so a test can count what the plug-in does inside `process`. The
// plug-in must have been activated by its host (HostedPlugin prepares it) with this block size
// and rate; its parameters and learned controllers are found through an edit controller of the
// test's own.
class Vst3ProcessCalls
{
public:
    Vst3ProcessCalls (juce::AudioPluginInstance& instance, double sampleRate, int blockSize);
    ~Vst3ProcessCalls();

    // What the next block carries (the sample offsets within it).
    void addNoteOn (int note, float velocity, int offset);
    void addNoteOff (int note, int offset);
    void addParameterValue (Steinberg::Vst::ParamID id, double value);
    void addController (int controller, int value); // channel 1, as the host maps it

    Steinberg::Vst::ParamID parameterId (const juce::String& title) { return controller.parameterId (title); }

    // Runs the block on the calling thread with what was added since the last; `around` is
    // called with the call itself, so a test can run code right before and after it. Returns the
    // number of events the plug-in sent.
    template <typename Around>
    int process (Around&& around)
    {
        prepareBlock();
        around ([this] { processor->process (data); });
        return finishBlock();
    }

    int process()
    {
        return process ([] (auto&& call) { call(); });
    }

private:
    class EventList;
    class ParameterChanges;

    void prepareBlock();
    int finishBlock();

    HostEditController controller;
    Steinberg::Vst::IAudioProcessor* processor = nullptr;
    Steinberg::Vst::IMidiMapping* midiMapping = nullptr;
    std::unique_ptr<EventList> inputEvents, outputEvents;
    std::unique_ptr<ParameterChanges> inputChanges, outputChanges;
    juce::AudioBuffer<float> input, output;
    std::array<float*, 2> inputChannels {}, outputChannels {};
    Steinberg::Vst::AudioBusBuffers inputBus {}, outputBus {};
    Steinberg::Vst::ProcessContext context {};
    Steinberg::Vst::ProcessData data;
    int blockSize;

    JUCE_DECLARE_NON_COPYABLE (Vst3ProcessCalls)
};
