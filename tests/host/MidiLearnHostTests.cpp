#include "host/HostedPlugin.h"
#include <atomic>
#include <future>
#include <gtest/gtest.h>
#include <thread>

namespace
{
juce::StringArray mappingsIn (const juce::XmlElement& state)
{
    juce::StringArray entries;

    if (auto* outer = state.getChildByName ("midiMappings"))
        if (auto* map = outer->getChildByName ("Map"))
            for (auto* m : map->getChildIterator())
                entries.add (m->getStringAttribute ("name") + "=" + m->getStringAttribute ("cc"));

    return entries;
}

int noteOnsIn (const juce::MidiBuffer& buffer)
{
    int count = 0;
    for (const auto& [position, m] : eventsOf (buffer))
        count += m.isNoteOn() ? 1 : 0;
    return count;
}

juce::MidiMessage cc (int number, int value) { return juce::MidiMessage::controllerEvent (1, number, value); }

} // namespace

TEST (HostedVst3, AMappingRestoredFromTheHostStateDrivesTheModelAndTheHostParameterFollows)
{
    HostedPlugin plugin (HostedPlugin::Rendering::offline);
    auto state = plugin.getPluginState();
    ASSERT_NE (state, nullptr);
    ASSERT_EQ (state->getTagName(), "quillonhaus.velamor_State");

    setMidiMappings (*state, { { "single_Chord_Mode", 20 } });
    plugin.setPluginState (*state);
    EXPECT_EQ (mappingsIn (*plugin.getPluginState()), juce::StringArray { "single_Chord_Mode=20" });

    auto* singleChordMode = plugin.get().getParameters()[2];
    ASSERT_EQ (singleChordMode->getValue(), 1.0f);

    // A knob value below 127 leaves the switch alone: note 20 plays the selected pad's chord.
    EXPECT_EQ (noteOnsIn (plugin.process ({ { cc (20, 64), 0 }, { juce::MidiMessage::noteOn (1, 20, (juce::uint8) 100), 10 } })), 6);
    plugin.process ({ { juce::MidiMessage::noteOff (1, 20), 0 } });

    // A press leaves single-chord mode within its own block: note 20 is no pad's trigger note.
    EXPECT_EQ (noteOnsIn (plugin.process ({ { cc (20, 127), 0 }, { juce::MidiMessage::noteOn (1, 20, (juce::uint8) 100), 10 } })), 0);
    EXPECT_TRUE (eventually ([&] { return singleChordMode->getValue() == 0.0f; })) << "the host never heard of the change";

    // The release does nothing; the next press switches it back on.
    plugin.process ({ { cc (20, 0), 0 } });
    plugin.process ({ { cc (20, 127), 0 } });
    EXPECT_TRUE (eventually ([&] { return singleChordMode->getValue() == 1.0f; }));
}

// A preset load job holds the plug-in's processing lock while it runs, and a block holds it for
// the whole block. Preset commands arriving in blocks while loads run are handed to the
// plug-in's message thread: every block returns, and the loads they asked for happen.
TEST (HostedVst3, MidiLearnedPresetCommandsDuringPresetLoadsNeverHoldUpABlock)
{
    ASSERT_TRUE (writePresetsForTheLibrary());
    HostedPlugin plugin;
    auto state = plugin.getPluginState();
    ASSERT_NE (state, nullptr);
    setMidiMappings (*state, { { "increment_Preset", 21 }, { "random_Preset_Loaded", 21 }, { "decrement_Preset", 22 } });
    plugin.setPluginState (*state);

    std::promise<int> finished;

    std::thread audio ([&] {
        int blocks = 0;
        for (; blocks < 300; ++blocks)
            plugin.process ({ { cc (21, blocks % 2 == 0 ? 127 : 0), 0 }, { cc (22, blocks % 6 == 1 ? 127 : 0), 0 }, { juce::MidiMessage::noteOn (1, 60, (juce::uint8) 90), 3 }, { juce::MidiMessage::noteOff (1, 60), 400 } });
        finished.set_value (blocks);
    });

    auto done = finished.get_future();
    if (done.wait_for (std::chrono::seconds (60)) != std::future_status::ready)
    {
        ADD_FAILURE() << "a block waited for a preset load";
        std::abort();
    }

    audio.join();
    EXPECT_EQ (done.get(), 300);

    // The commands reached the library: the plug-in names a loaded preset.
    EXPECT_TRUE (eventually ([&] {
        const auto now = plugin.getPluginState();
        const auto* library = now != nullptr ? now->getChildByName ("libraryManager") : nullptr;
        return library != nullptr && library->getStringAttribute ("loadedPreset").isNotEmpty();
    }));
}
