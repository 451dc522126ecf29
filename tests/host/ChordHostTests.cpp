#include "host/HostedPlugin.h"
#include <algorithm>
#include <gtest/gtest.h>

namespace
{
std::vector<std::string> describe (const juce::MidiBuffer& buffer)
{
    std::vector<std::string> events;
    for (const auto& [position, m] : eventsOf (buffer))
    {
        auto text = std::to_string (position) + " ";
        if (m.isNoteOn())
            text += "on " + std::to_string (m.getNoteNumber()) + " " + std::to_string (m.getVelocity());
        else if (m.isNoteOff())
            text += "off " + std::to_string (m.getNoteNumber());
        else if (m.isController())
            text += "cc " + std::to_string (m.getControllerNumber()) + " " + std::to_string (m.getControllerValue());
        else if (m.isPitchWheel())
            text += "bend " + std::to_string (m.getPitchWheelValue());
        else
            text += m.getDescription().toStdString();
        text += " ch" + std::to_string (m.getChannel());
        events.push_back (text);
    }
    return events;
}

int count (const juce::MidiBuffer& buffer, const std::function<bool (const juce::MidiMessage&)>& match)
{
    int n = 0;
    for (const auto& [position, m] : eventsOf (buffer))
        n += match (m) ? 1 : 0;
    return n;
}
} // namespace

TEST (HostedVst3, ExposesTheSixSwitchesInTheirFixedOrder)
{
    HostedPlugin plugin;
    const auto& parameters = plugin.get().getParameters();
    ASSERT_GE (parameters.size(), 6);

    const std::pair<const char*, float> expected[] = {
        { "RETRIGGER SCALE", 0.0f },
        { "RETRIGGER SCALE ROOT", 0.0f },
        { "SINGLE CHORD MODE", 1.0f },
        { "SELECT PAD FROM MIDI", 1.0f },
        { "SHOW SCALE KEYBOARD", 0.0f },
        { "PLAY PAD WHEN SELECTED", 1.0f },
    };

    for (int i = 0; i < 6; ++i)
    {
        EXPECT_EQ (parameters[i]->getName (100), expected[i].first);
        EXPECT_EQ (parameters[i]->getDefaultValue(), expected[i].second) << expected[i].first;
        EXPECT_EQ (parameters[i]->getValue(), expected[i].second) << expected[i].first;
        EXPECT_EQ (parameters[i]->getText (parameters[i]->getValue(), 10), expected[i].second > 0.5f ? "ON" : "OFF");
    }

    // Anything after them is the framework's own: its bypass switch and the parameters that
    // carry MIDI controllers across the VST3 boundary.
    for (int i = 6; i < parameters.size(); ++i)
    {
        const auto name = parameters[i]->getName (100);
        EXPECT_TRUE (name == "Bypass" || name.startsWith ("MIDI CC ")) << name;
    }
}

TEST (HostedVst3, ANoteBecomesTheDefaultChordOnChannel1AndItsReleaseEndsIt)
{
    HostedPlugin plugin;

    // The default pad: a major ninth on the incoming note, the bass an octave below.
    EXPECT_EQ (describe (plugin.process ({ { juce::MidiMessage::noteOn (4, 62, (juce::uint8) 127), 30 } })),
               (std::vector<std::string> { "30 on 50 100 ch1", "30 on 62 100 ch1", "30 on 66 100 ch1",
                                           "30 on 69 100 ch1", "30 on 73 100 ch1", "30 on 76 100 ch1" }));

    EXPECT_EQ (describe (plugin.process ({ { juce::MidiMessage::noteOff (4, 62), 200 } })),
               (std::vector<std::string> { "200 off 50 ch1", "200 off 62 ch1", "200 off 66 ch1",
                                           "200 off 69 ch1", "200 off 73 ch1", "200 off 76 ch1" }));
}

// VST3 carries controllers as parameter changes, which the framework turns back into MIDI at the
// start of the block: values and channels pass, their positions do not cross the boundary.
TEST (HostedVst3, ControllersAndPitchBendPassThrough)
{
    HostedPlugin plugin;
    auto out = describe (plugin.process ({ { juce::MidiMessage::controllerEvent (3, 1, 77), 7 },
                                           { juce::MidiMessage::pitchWheel (2, 12000), 9 },
                                           { juce::MidiMessage::noteOn (1, 62, (juce::uint8) 127), 9 } }));
    std::sort (out.begin(), out.end());
    EXPECT_EQ (out, (std::vector<std::string> { "0 bend 12000 ch2", "0 cc 1 77 ch3", "9 on 50 100 ch1", "9 on 62 100 ch1",
                                                "9 on 66 100 ch1", "9 on 69 100 ch1", "9 on 73 100 ch1", "9 on 76 100 ch1" }));
}

TEST (HostedVst3, AHostChangeOfAParameterReachesTheModel)
{
    HostedPlugin plugin;
    auto* singleChordMode = plugin.get().getParameters()[2];
    singleChordMode->setValue (0.0f);

    // In pad mode a note that is no pad's trigger note makes no chord; leaving single-chord
    // mode silences everything, and no event is lost to the host's 2048-event limit.
    juce::MidiBuffer all;
    for (auto& block : { plugin.process ({ { juce::MidiMessage::noteOn (1, 20, (juce::uint8) 100), 0 } }),
                         plugin.process (juce::MidiBuffer()) })
        all.addEvents (block, 0, -1, 0);

    EXPECT_EQ (count (all, [] (auto& m) { return m.isNoteOn(); }), 0);
    EXPECT_EQ (count (all, [] (auto& m) { return m.isAllNotesOff(); }), 16);
    EXPECT_EQ (count (all, [] (auto& m) { return m.isNoteOff(); }), 2048);
    EXPECT_EQ (singleChordMode->getValue(), 0.0f);

    // The pad of trigger note 62 still plays.
    EXPECT_EQ (count (plugin.process ({ { juce::MidiMessage::noteOn (1, 62, (juce::uint8) 100), 0 } }),
                      [] (auto& m) { return m.isNoteOn(); }),
               6);
}
