#include "host/HostedPlugin.h"
#include <algorithm>
#include <gtest/gtest.h>
#include <map>
#include <set>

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
    HostedPlugin plugin (HostedPlugin::Rendering::offline);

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
    HostedPlugin plugin (HostedPlugin::Rendering::offline);
    auto out = describe (plugin.process ({ { juce::MidiMessage::controllerEvent (3, 1, 77), 7 },
                                           { juce::MidiMessage::pitchWheel (2, 12000), 9 },
                                           { juce::MidiMessage::noteOn (1, 62, (juce::uint8) 127), 9 } }));
    std::sort (out.begin(), out.end());
    EXPECT_EQ (out, (std::vector<std::string> { "0 bend 12000 ch2", "0 cc 1 77 ch3", "9 on 50 100 ch1", "9 on 62 100 ch1",
                                                "9 on 66 100 ch1", "9 on 69 100 ch1", "9 on 73 100 ch1", "9 on 76 100 ch1" }));
}

TEST (HostedVst3, AHostChangeOfAParameterReachesTheModel)
{
    HostedPlugin plugin (HostedPlugin::Rendering::offline);
    auto* singleChordMode = plugin.get().getParameters()[2];
    singleChordMode->setValue (0.0f);

    // In pad mode a note that is no pad's trigger note makes no chord; leaving single-chord
    // mode sends the All Notes Off controllers, and no note-off, since nothing sounded.
    juce::MidiBuffer all;
    for (auto& block : { plugin.process ({ { juce::MidiMessage::noteOn (1, 20, (juce::uint8) 100), 0 } }),
                         plugin.process (juce::MidiBuffer()) })
        all.addEvents (block, 0, -1, 0);

    EXPECT_EQ (count (all, [] (auto& m) { return m.isNoteOn(); }), 0);
    EXPECT_EQ (count (all, [] (auto& m) { return m.isAllNotesOff(); }), 16);
    EXPECT_EQ (count (all, [] (auto& m) { return m.isNoteOff(); }), 0);
    EXPECT_EQ (singleChordMode->getValue(), 0.0f);

    // The pad of trigger note 62 still plays.
    EXPECT_EQ (count (plugin.process ({ { juce::MidiMessage::noteOn (1, 62, (juce::uint8) 100), 0 } }),
                      [] (auto& m) { return m.isNoteOn(); }),
               6);
}

TEST (HostedVst3, ASwitchOfSingleChordModeFromTheHostReleasesTheSoundingChordAfterTheControllers)
{
    HostedPlugin plugin (HostedPlugin::Rendering::offline);
    plugin.process ({ { juce::MidiMessage::noteOn (1, 62, (juce::uint8) 127), 0 } });
    plugin.get().getParameters()[2]->setValue (0.0f);

    std::vector<std::string> expected;
    for (int channel = 1; channel <= 16; ++channel)
        expected.push_back ("0 cc 123 0 ch" + std::to_string (channel));
    for (auto note : { 50, 62, 66, 69, 73, 76 })
        expected.push_back ("0 off " + std::to_string (note) + " ch1");

    EXPECT_EQ (describe (plugin.process (juce::MidiBuffer())), expected);
}

namespace
{
// What a receiver of the plug-in's output hears: note-ons of each channel and note that no
// note-off has ended (All Notes Off ends none: a recording track needs each note-off).
struct Receiver
{
    void hear (const juce::MidiBuffer& block)
    {
        for (const auto& [position, m] : eventsOf (block))
        {
            const std::pair<int, int> key { m.getChannel(), m.getNoteNumber() };

            if (m.isNoteOn())
                ++open[key];
            else if (m.isNoteOff() && open.count (key) > 0 && --open[key] == 0)
                open.erase (key);
        }
    }

    int numOpen() const
    {
        int n = 0;
        for (const auto& entry : open)
            n += entry.second;
        return n;
    }

    std::string describeOpen() const
    {
        std::string text;
        for (const auto& [key, n] : open)
            text += " ch" + std::to_string (key.first) + "/" + std::to_string (key.second) + "x" + std::to_string (n);
        return text;
    }

    std::map<std::pair<int, int>, int> open;
};
} // namespace

// Random traffic as a host sends it: notes on four channels, every switch automated, the instance
// bypassed and back by a learned controller. Every switch of single-chord mode leaves nothing
// sounding after its block, with no more note-offs than notes sounded; at the end, with every
// input note released and the mode switched once more, nothing sounds.
TEST (HostedVst3, FuzzedSessionsLeaveNothingSoundingAfterEachModeSwitchAndAtTheEnd)
{
    constexpr int bypassController = 20;
    HostedPlugin plugin (HostedPlugin::Rendering::offline);
    auto state = plugin.getPluginState();
    ASSERT_NE (state, nullptr);
    setMidiMappings (*state, { { "bypass", bypassController } });
    plugin.setPluginState (*state);

    auto& parameters = plugin.get().getParameters();
    juce::Random random (22);
    std::set<std::pair<int, int>> held; // input notes not yet released
    Receiver receiver;
    bool bypassed = false;
    int stops = 0, passedThrough = 0;

    const auto run = [&] (const juce::MidiBuffer& input) {
        const auto out = plugin.process (input);
        const auto soundingBefore = receiver.numOpen();
        receiver.hear (out);
        passedThrough += count (out, [] (auto& m) { return m.isNoteOn() && m.getChannel() > 1; });

        if (count (out, [] (auto& m) { return m.isAllNotesOff(); }) > 0)
        {
            ++stops;
            EXPECT_EQ (receiver.describeOpen(), "") << "after stop " << stops;
            EXPECT_LE (count (out, [] (auto& m) { return m.isNoteOff(); }),
                       soundingBefore + count (out, [] (auto& m) { return m.isNoteOn(); }) + input.getNumEvents())
                << "a note-off for what sounded, no burst";
        }
    };

    for (int block = 0; block < 4000 && ! ::testing::Test::HasFailure(); ++block)
    {
        juce::MidiBuffer input;

        for (int e = random.nextInt (4); --e >= 0;)
        {
            const auto position = random.nextInt (512);

            if (held.empty() || random.nextInt (2) == 0)
            {
                const std::pair<int, int> note { 1 + random.nextInt (4), 56 + random.nextInt (20) };
                held.insert (note);
                input.addEvent (juce::MidiMessage::noteOn (note.first, note.second, (juce::uint8) (1 + random.nextInt (127))), position);
            }
            else
            {
                auto it = std::next (held.begin(), random.nextInt ((int) held.size()));
                input.addEvent (juce::MidiMessage::noteOff (it->first, it->second), position);
                held.erase (it);
            }
        }

        if (random.nextInt (150) == 0)
        {
            input.addEvent (juce::MidiMessage::controllerEvent (1, bypassController, 127), 0);
            bypassed = ! bypassed;
        }

        if (random.nextInt (30) == 0)
            parameters[random.nextInt (6)]->setValue (random.nextBool() ? 1.0f : 0.0f);

        run (input);
    }

    // Back from bypass, every input note released, then one more switch of the mode.
    juce::MidiBuffer releases;
    if (bypassed)
        releases.addEvent (juce::MidiMessage::controllerEvent (1, bypassController, 127), 0);
    for (auto [channel, note] : held)
        releases.addEvent (juce::MidiMessage::noteOff (channel, note), 100);
    run (releases);

    auto* singleChordMode = parameters[2];
    singleChordMode->setValue (singleChordMode->getValue() > 0.5f ? 0.0f : 1.0f);
    for (int i = 0; i < 20; ++i)
        run (juce::MidiBuffer());

    EXPECT_GT (stops, 10);
    EXPECT_GT (passedThrough, 0) << "bypassed at times";
    EXPECT_EQ (receiver.describeOpen(), "");
}

// The host's own bypass (the switch the framework adds for it): the block it starts in ends the
// sounding chord ahead of the key's release, which passes through; nothing of the chord comes
// back, and with bypass off again the next chord plays.
TEST (HostedVst3, TheHostsBypassEndsTheSoundingChordAndTheNextChordPlaysAfterIt)
{
    HostedPlugin plugin (HostedPlugin::Rendering::offline);
    auto* bypass = plugin.get().getBypassParameter();
    ASSERT_NE (bypass, nullptr);

    Receiver receiver;
    receiver.hear (plugin.process ({ { juce::MidiMessage::noteOn (1, 62, (juce::uint8) 127), 0 } }));
    ASSERT_EQ (receiver.numOpen(), 6);

    bypass->setValue (1.0f);
    const auto first = plugin.process ({ { juce::MidiMessage::noteOff (1, 62), 100 } });
    receiver.hear (first);
    EXPECT_EQ (describe (first), (std::vector<std::string> { "0 off 50 ch1", "0 off 62 ch1", "0 off 66 ch1", "0 off 69 ch1",
                                                             "0 off 73 ch1", "0 off 76 ch1", "100 off 62 ch1" }));
    EXPECT_EQ (receiver.describeOpen(), "");

    EXPECT_EQ (describe (plugin.process ({ { juce::MidiMessage::noteOn (2, 40, (juce::uint8) 90), 5 } })),
               (std::vector<std::string> { "5 on 40 90 ch2" }))
        << "later bypassed blocks pass their notes";
    EXPECT_EQ (describe (plugin.process ({ { juce::MidiMessage::noteOff (2, 40), 6 } })),
               (std::vector<std::string> { "6 off 40 ch2" }));

    bypass->setValue (0.0f);
    EXPECT_EQ (describe (plugin.process ({ { juce::MidiMessage::noteOn (1, 64, (juce::uint8) 127), 30 } })),
               (std::vector<std::string> { "30 on 52 100 ch1", "30 on 64 100 ch1", "30 on 68 100 ch1",
                                           "30 on 71 100 ch1", "30 on 75 100 ch1", "30 on 78 100 ch1" }));
}
