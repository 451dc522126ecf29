#include "host/FramedEditor.h"
#include "host/HostEditController.h"
#include "host/HostedPlugin.h"
#include "host/PluginModelLock.h"
#include <algorithm>
#include <array>
#include <gtest/gtest.h>
#include <mutex>
#include <stdexcept>
#include <vector>

#include <public.sdk/source/common/memorystream.h>

// A host loads a preset of its own into the plug-in: it gives the component the stored stream
// (IComponent::setState) and then the edit controller (setComponentState). Some hosts hold a
// lock through that load which their restartComponent takes as well (Ardour 7.3 hangs for
// ever): the plug-in must not restart the component before the load has returned. The restart
// that has the host read the loaded parameters again still comes, once the message loop runs.
namespace
{
using namespace Steinberg;

// A host's component handler that holds a lock through its load of a state, which its
// restartComponent takes as well, as Ardour does. A restart from inside the load (on the loading
// thread) would wait for ever: it is recorded as a fault instead. A restart from another thread
// waits for the load to end, and is recorded with the value the host then reads of one
// parameter, as every restart afterwards. Restarts come from the plug-in's message thread, which
// is not the test's while no view is open: one the plug-in queues during the load may run there
// before the load has ended, however fast the machine.
class LoadingHost : public Vst::IComponentHandler
{
public:
    void watch (Vst::IEditController& c, Vst::ParamID id)
    {
        controller = &c;
        watched = id;
    }

    void load (Vst::IComponent& component, IBStream& stream)
    {
        const std::scoped_lock load (loadLock);
        const juce::ScopedValueSetter<bool> insideTheLoad (loadingOnThisThread, true);
        stream.seek (0, IBStream::kIBSeekSet, nullptr);
        component.setState (&stream);
        stream.seek (0, IBStream::kIBSeekSet, nullptr);
        controller->setComponentState (&stream);
    }

    struct Restart
    {
        int32 flags;
        Vst::ParamValue watchedValue;
    };

    std::vector<int32> restartsDuringLoad() const
    {
        const std::scoped_lock lock (mutex);
        return duringLoad;
    }

    std::vector<Restart> restartsAfterLoad() const
    {
        const std::scoped_lock lock (mutex);
        return afterLoad;
    }

    tresult PLUGIN_API restartComponent (int32 flags) override
    {
        if (loadingOnThisThread)
        {
            const std::scoped_lock lock (mutex);
            duringLoad.push_back (flags);
            return kResultOk;
        }

        const std::scoped_lock load (loadLock);
        const auto watchedValue = controller->getParamNormalized (watched);
        const std::scoped_lock lock (mutex);
        afterLoad.push_back ({ flags, watchedValue });
        return kResultOk;
    }

    tresult PLUGIN_API beginEdit (Vst::ParamID) override { return kResultOk; }
    tresult PLUGIN_API performEdit (Vst::ParamID, Vst::ParamValue) override { return kResultOk; }
    tresult PLUGIN_API endEdit (Vst::ParamID) override { return kResultOk; }

    // The test owns the handler; it outlives the controller that uses it.
    uint32 PLUGIN_API addRef() override { return 1000; }
    uint32 PLUGIN_API release() override { return 1000; }

    tresult PLUGIN_API queryInterface (const TUID wanted, void** obj) override
    {
        if (FUnknownPrivate::iidEqual (wanted, Vst::IComponentHandler_iid) || FUnknownPrivate::iidEqual (wanted, FUnknown_iid))
        {
            *obj = static_cast<Vst::IComponentHandler*> (this);
            return kResultOk;
        }

        *obj = nullptr;
        return kNoInterface;
    }

private:
    static inline thread_local bool loadingOnThisThread = false;
    std::mutex loadLock;
    mutable std::mutex mutex;
    std::vector<int32> duringLoad;
    std::vector<Restart> afterLoad;
    Vst::IEditController* controller = nullptr;
    Vst::ParamID watched = 0;
};

// The component's stream with SINGLE CHORD MODE off (it is on by default), as a preset of the
// host's holds it.
juce::MemoryBlock presetWithSingleChordModeOff()
{
    HostedPlugin source;
    hostParameter (source, "SINGLE CHORD MODE").setValueNotifyingHost (0.0f);
    source.process (juce::MidiBuffer());

    HostEditController reader (source.get());
    MemoryStream stream;

    if (reader.component().getState (&stream) != kResultOk)
        throw std::runtime_error ("the component wrote no state");

    return { stream.getData(), (size_t) stream.getSize() };
}

// editorOpen: the plug-in's messages then run on the host's loop, on the test's thread.
void loadPresetAndExpectTheRestartAfterwards (bool editorOpen)
{
    auto stored = presetWithSingleChordModeOff();
    MemoryStream preset (stored.getData(), (TSize) stored.getSize());
    HostedPlugin plugin;
    HostRunLoop loop;
    std::unique_ptr<FramedEditor> editor;

    if (editorOpen)
        editor = std::make_unique<FramedEditor> (plugin.get(), loop, juce::Point<int> {});

    LoadingHost host;
    HostEditController controller (plugin.get(), &host);
    const auto singleChordMode = controller.parameterId ("SINGLE CHORD MODE");
    host.watch (controller.controller(), singleChordMode);
    ASSERT_EQ (controller.controller().getParamNormalized (singleChordMode), 1.0);

    host.load (controller.component(), preset);

    EXPECT_EQ (host.restartsDuringLoad(), std::vector<int32> {}) << "the plug-in restarted the component while the host loaded a state";

    const auto paramValuesRestart = [&host] {
        const auto restarts = host.restartsAfterLoad();
        return std::find_if (restarts.begin(), restarts.end(), [] (const auto& r) { return (r.flags & Vst::kParamValuesChanged) != 0; })
               != restarts.end();
    };

    ASSERT_TRUE (runHostLoopsUntil (paramValuesRestart)) << "no restart for the loaded parameter values came afterwards";

    for (const auto& restart : host.restartsAfterLoad())
        EXPECT_EQ (restart.watchedValue, 0.0) << "the host read a parameter value the preset does not hold";
}
} // namespace

TEST (HostPresetLoads, WithTheEditorClosedTheRestartComesOnceTheLoadHasReturnedWithTheLoadedValues)
{
    loadPresetAndExpectTheRestartAfterwards (false);
}

TEST (HostPresetLoads, WithTheEditorOpenTheRestartComesOnceTheLoadHasReturnedWithTheLoadedValues)
{
    loadPresetAndExpectTheRestartAfterwards (true);
}

namespace
{
// Ardour 7.3 loads a preset of its own into a VST3 plug-in while it holds the plug-in's process
// lock: the component's setState, the edit controller's setComponentState, then the parameter
// values it reads back from the controller, which go to the processor with the next process
// call. Its process cycles only try that lock: a cycle that comes during a load does not run
// the plug-in, and the cycle's MIDI goes on to what follows as it came. This host does the same,
// on one thread: the cycles it says came during a load pass on without the plug-in. What follows
// is a synthesiser that counts the notes it holds (a note sent twice needs two note-offs).
// The plug-in's blocks wait for its other threads (which put a loaded state in place and tell
// its listeners): a block held back a moment would make a release sound a block or two late,
// which is not what this host judges.
class PresetLoadingHost
{
public:
    static constexpr int blockSize = 64;

    PresetLoadingHost() { modelLock.letOtherHoldersBeWaitedFor(); }
    // The keys come on a channel of their own, so no chord note (sent on channel 1) ends a key
    // that passed by the plug-in by chance.
    static constexpr int keyChannel = 2;

    void cycle (const juce::MidiBuffer& input, bool duringALoad)
    {
        for (const auto event : input)
            if (const auto message = event.getMessage(); message.isNoteOnOrOff())
                keysDown[(size_t) message.getNoteNumber()] = message.isNoteOn();

        if (duringALoad)
        {
            for (const auto event : input)
                if (event.getMessage().isNoteOn())
                    ++keysPassedByTheHost;

            hear (input);
        }
        else
        {
            const auto output = plugin.process (input);

            for (const auto event : output)
                if (const auto message = event.getMessage(); message.isNoteOn() && message.getChannel() == keyChannel)
                    ++keysPassedByThePlugin;

            hear (output);
        }

        // A key sounds after us only while it is down.
        for (size_t note = 0; note < 128; ++note)
            if (sounding[keyChannel - 1][note] > 0 && ! keysDown[note])
                ++cyclesOfKeysLeftOn;
    }

    // The host sends the processor the values that differ from those it knew (the controller's
    // others, such as the framework's MIDI controller parameters, are not sent).
    void load (const juce::MemoryBlock& hostState)
    {
        const auto& parameters = plugin.get().getParameters();

        if (known.empty())
            for (auto* parameter : parameters)
                known.push_back (parameter->getValue());

        plugin.get().setStateInformation (hostState.getData(), (int) hostState.getSize());

        for (int i = 0; i < parameters.size(); ++i)
        {
            const auto value = parameters[i]->getValue();

            if (std::exchange (known[(size_t) i], value) != value)
                parameters[i]->setValue (value);
        }
    }

    int notesLeftOn() const
    {
        int total = 0;

        for (const auto& channel : sounding)
            for (auto count : channel)
                total += count;

        return total;
    }

    int keysPassedByTheHost = 0;
    int keysPassedByThePlugin = 0;
    int cyclesOfKeysLeftOn = 0; // summed over the keys

private:
    void hear (const juce::MidiBuffer& midi)
    {
        for (const auto event : midi)
        {
            const auto message = event.getMessage();
            auto& channel = sounding[(size_t) message.getChannel() - 1];

            if (message.isNoteOn())
                ++channel[(size_t) message.getNoteNumber()];
            else if (message.isNoteOff() && channel[(size_t) message.getNoteNumber()] > 0)
                --channel[(size_t) message.getNoteNumber()];
            else if (message.isAllNotesOff() || message.isAllSoundOff())
                channel.fill (0);
        }
    }

    HostedPlugin plugin { 44100.0, blockSize };
    PluginModelLock modelLock { plugin };
    std::array<std::array<int, 128>, 16> sounding {};
    std::array<bool, 128> keysDown {};
    std::vector<float> known;
};

// The host's states of two presets that give every key a chord, in single-chord mode (so a load
// switches nothing that stops the sounding notes): the plug-in's defaults, and the same with
// other chords and switches.
std::array<juce::MemoryBlock, 2> twoPresetStates()
{
    HostedPlugin source;
    std::array<juce::MemoryBlock, 2> states;
    source.get().getStateInformation (states[0]);

    auto state = source.getPluginState();
    auto* model = state != nullptr ? state->getChildByName ("chordsModel") : nullptr;

    if (model == nullptr)
        throw std::runtime_error ("the plug-in's state has no chords model");

    model->setAttribute ("selectPadFromMidi", 0);
    model->setAttribute ("playPadWhenSelected", 0);

    if (auto* chords = model->getChildByName ("chords"))
        for (auto* pad : chords->getChildIterator())
            pad->setAttribute ("chordSelectedIndex", 0);

    source.setPluginState (*state);
    source.get().getStateInformation (states[1]);
    return states;
}
} // namespace

// A note generator plays keys 60 to 67 (one every 10 cycles of 64 samples, each held for 6) while
// the host loads the two presets in turn, a load every 7 cycles, each taking one or two cycles:
// presses and releases fall into loads, and a key's release and its next press into two loads.
TEST (HostPresetLoads, KeysThatPassedByThePlugInDuringALoadAreReleasedByTheirOwnRelease)
{
    const auto states = twoPresetStates();
    PresetLoadingHost host;
    constexpr int numLoads = 1000;
    constexpr int loadEvery = 7;
    constexpr int keyEvery = 10;

    const auto key = [] (int cycle) { return 60 + (cycle / keyEvery) % 8; };
    const auto input = [&key] (int cycle) {
        juce::MidiBuffer midi;

        if (cycle % keyEvery == 3)
            midi.addEvent (juce::MidiMessage::noteOn (PresetLoadingHost::keyChannel, key (cycle), (juce::uint8) 100), 11);
        else if (cycle % keyEvery == 9)
            midi.addEvent (juce::MidiMessage::noteOff (PresetLoadingHost::keyChannel, key (cycle)), 40);

        return midi;
    };

    int cycle = 0;

    for (int load = 0; load < numLoads; ++load)
    {
        for (; cycle < load * loadEvery; ++cycle)
            host.cycle (input (cycle), false);

        const auto cyclesOfTheLoad = load % 3 == 0 ? 2 : 1;

        for (int i = 0; i < cyclesOfTheLoad; ++i, ++cycle)
            host.cycle (input (cycle), true);

        host.load (states[(size_t) load % 2]);
    }

    // The generator plays on with no load until its last key is up, then once more.
    const auto end = (cycle / keyEvery + 2) * keyEvery;

    for (; cycle < end; ++cycle)
        host.cycle (input (cycle), false);

    ASSERT_GT (host.keysPassedByTheHost, 50) << "the loads let no key pass by the plug-in";
    EXPECT_EQ (host.keysPassedByThePlugin, 0) << "a block of the plug-in let a key through unchanged";
    EXPECT_EQ (host.cyclesOfKeysLeftOn, 0) << "a key went on sounding after its release";
    EXPECT_EQ (host.notesLeftOn(), 0) << "notes were left on after every key was released";
}
