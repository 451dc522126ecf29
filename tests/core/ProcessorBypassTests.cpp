#include "MidiMappingsTestSupport.h"
#include "ProcessorOutputRig.h"
#include "engine/chords/KrMidiRecorder.h"
#include "sampler/KrSampler.h"
#include "support/TestSupport.h"

// Bypass, the instance's own (the button, a learned controller) or the host's: its first block
// ends every note the output holds on, ahead of the block's own events, and the engine forgets
// its chords, delayed notes and repeats, so nothing of them starts later. The incoming MIDI
// passes through unchanged, before and after those note-offs.
namespace
{
using Events = ChordBlockRig::Events;

enum class BypassRoute
{
    button,
    learnedController,
    host
};

constexpr int bypassController = 20;

struct BypassRig : ProcessorOutputRig
{
    explicit BypassRig (BypassRoute routeToUse) : route (routeToUse)
    {
        const auto document = midi_learn_testing::mappingDocument ({ { "bypass", juce::String (bypassController) } });
        processor.getManager().getMidiMappingsManager().loadFromXml (document.get(), false);

        // The default pad's six notes (50 62 66 69 73 76), the fourth delayed by 1.5 s, the
        // second repeating every 2205 samples.
        pad.voices[3].delayNormalized = 0.5;
        pad.repeaterActive = true;
        pad.voices[1].repeaterActive = true;
        pad.voices[1].repeaterGridActive = false;
        pad.voices[1].repeaterFreeSpeedHz = 20.0;
    }

    ~BypassRig() { midi_learn_testing::drainPostedCalls(); }

    // The block in which bypass comes on, with the block's own input.
    juce::MidiBuffer switchOn (MidiInput input)
    {
        switch (route)
        {
            case BypassRoute::button:
                processor.getManager().setBypassActive (true);
                return block (input);
            case BypassRoute::learnedController:
            {
                auto midi = makeInput (input);
                midi.addEvent (juce::MidiMessage::controllerEvent (1, bypassController, 127), 0);
                return run (midi, false);
            }
            case BypassRoute::host:
                return run (makeInput (input), true);
        }
        return {};
    }

    juce::MidiBuffer bypassed (MidiInput input = {})
    {
        return run (makeInput (input), route == BypassRoute::host);
    }

    void switchOff()
    {
        if (route == BypassRoute::button)
            processor.getManager().setBypassActive (false);
        else if (route == BypassRoute::learnedController)
            run (makeInput ({ { juce::MidiMessage::controllerEvent (1, bypassController, 127), 0 } }), false);
    }

    juce::MidiBuffer run (juce::MidiBuffer midi, bool byTheHost)
    {
        juce::AudioProcessor& base = processor;

        if (byTheHost)
            base.processBlockBypassed (audio, midi);
        else
            base.processBlock (audio, midi);

        receiver.hear (midi);
        ++blocksRun;
        return midi;
    }

    BypassRoute route;
};

// A chord on note 64, held for six blocks, then released: what every block sends.
std::vector<Events> playAChord (ProcessorOutputRig& rig)
{
    std::vector<Events> blocks { describeBlock (rig.block ({ { on (64, 100), 7 } })) };
    for (int i = 0; i < 6; ++i)
        blocks.push_back (describeBlock (rig.block()));
    blocks.push_back (describeBlock (rig.block ({ { off (64), 9 } })));
    return blocks;
}

// The three ways a bypass is switched on (a learned one in the block of the key's release).
const std::pair<const char*, BypassRoute> everyBypassRoute[] = {
    { "the bypass button", BypassRoute::button },
    { "a learned bypass", BypassRoute::learnedController },
    { "the host's bypass", BypassRoute::host },
};
} // namespace

TEST (ProcessorBypass, TheFirstBypassedBlockEndsWhatSoundsAndNothingOfTheChordComesBack)
{
    for (const auto& [name, route] : everyBypassRoute)
    {
        SCOPED_TRACE (name);
        BypassRig rig (route);
        rig.block ({ { on (62), 0 } });
        for (int i = 0; i < 5; ++i) // past the first repeat, the delayed voice still waiting
            rig.block();
        ASSERT_EQ (rig.receiver.numOpen(), 5);

        // The note-offs at the block's start, then the block as it came in.
        Events expected { "0 off 50", "0 off 62", "0 off 66", "0 off 73", "0 off 76" };
        if (route == BypassRoute::learnedController)
            expected.push_back ("0 cc 20 127");
        expected.push_back ("100 off 62");

        EXPECT_EQ (describeBlock (rig.switchOn ({ { off (62), 100 } })), expected);
        EXPECT_EQ (rig.receiver.numOpen(), 0);

        // Later bypassed blocks pass their notes and release nothing of their own.
        EXPECT_EQ (describeBlock (rig.bypassed ({ { on (40, 90, 2), 5 } })), (Events { "5 on 40 90 ch2" }));
        EXPECT_EQ (describeBlock (rig.bypassed ({ { off (40, 2), 6 } })), (Events { "6 off 40 ch2" }));

        int eventsAfter = 0;
        for (int i = 0; i < 200; ++i) // past the delayed voice's time and many repeat periods
            eventsAfter += rig.bypassed().getNumEvents();

        rig.switchOff();
        for (int i = 0; i < 200; ++i)
            eventsAfter += rig.block().getNumEvents();

        EXPECT_EQ (eventsAfter, 0);
        EXPECT_EQ (rig.receiver.numOpen(), 0);
        EXPECT_FALSE (rig.model.isPadPressed (0));

        // The next chord plays as on an instance that was never bypassed.
        BypassRig fresh (route);
        EXPECT_EQ (playAChord (rig), playAChord (fresh));
        EXPECT_EQ (rig.receiver.numOpen(), 0);
        EXPECT_FALSE (rig.model.isPadPressed (0)) << "no key is held";
    }
}

// MIDI capture across a bypass: the note-offs that open the first bypassed block are output like
// any other and end the chord in the take where they end it for a receiver, instead of the take's
// end. What passes through while bypassed is the input, not the instrument's output: it stays out.
TEST (ProcessorBypass, ATakeEndsTheChordWhereTheFirstBypassedBlockEndsIt)
{
    for (const auto& [name, route] : everyBypassRoute)
    {
        SCOPED_TRACE (name);
        BypassRig rig (route);
        auto& recorder = rig.processor.getManager().getMidiRecorder();
        recorder.setCaptureMidiRecordActive (true, false);
        rig.playhead.isPlaying = true; // the host's transport, which moves on 512 samples a block
        const auto nextBlock = [&rig] { rig.playhead.position += 512; };

        rig.block ({ { on (62), 0 } });
        for (int i = 0; i < 5; ++i)
        {
            nextBlock();
            rig.block();
        }

        nextBlock();
        const auto bypassStart = rig.playhead.position;
        rig.switchOn ({ { off (62), 100 } });
        nextBlock();
        rig.bypassed ({ { on (40, 90, 2), 5 } });
        nextBlock();
        rig.bypassed ({ { off (40, 2), 6 } });

        // Playback stops after bypass: the take closes, ending what it still holds.
        rig.switchOff();
        nextBlock();
        rig.playhead.isPlaying = false;
        rig.block();
        ASSERT_EQ (recorder.getRecordState(), KrMidiRecorder::waiting);

        const auto tickOfBypass = juce::roundToInt ((double) bypassStart / 44100.0 * 2.0 * 960.0); // 120 BPM
        std::vector<std::string> fromTheBypassOn;                                                  // its notes
        const auto take = recorder.createExportSequence();

        for (const auto* event : take)
            if (const auto tick = juce::roundToInt (event->message.getTimeStamp()); tick >= tickOfBypass && event->message.isNoteOnOrOff())
                fromTheBypassOn.push_back (describeEvent (event->message, tick - tickOfBypass));

        EXPECT_EQ (fromTheBypassOn, (Events { "0 off 50", "0 off 62", "0 off 66", "0 off 73", "0 off 76" }));
    }
}

// A key pressed while bypassed passes its note through; released once bypass is off, its release
// goes to chord building, which ends only chords it made. What passed through is therefore
// released where bypass ends, as what sounded is where it starts.
TEST (ProcessorBypass, ANoteThatPassedThroughEndsWhenBypassEnds)
{
    for (const auto& [name, route] : everyBypassRoute)
    {
        SCOPED_TRACE (name);
        BypassRig rig (route);
        rig.switchOn ({});
        rig.bypassed ({ { on (40, 90, 2), 5 } });
        ASSERT_EQ (rig.receiver.numOpen(), 1);

        rig.switchOff();
        rig.block ({ { off (40, 2), 3 } });
        EXPECT_EQ (rig.receiver.numOpen(), 0);
    }
}

// The standalone program plays its output on the sampler, which renders nothing while bypassed:
// the chord's voices end with the first bypassed block instead of sounding on (a looped sound
// never ends by itself) once bypass is off.
TEST (ProcessorBypass, TheStandaloneProgramsSamplerStopsTheChordItPlayed)
{
    const testing_support::StandaloneForThisScope standalone;
    ProcessorOutputRig rig;
    auto& sampler = rig.processor.getManager().getSampler();
    ASSERT_TRUE (sampler.loadFactorySound()); // looped
    sampler.setActive (true, false);

    const auto activeVoices = [&sampler] {
        int n = 0;
        for (int i = 0; i < sampler.synth.getNumVoices(); ++i)
            n += sampler.synth.getVoice (i)->isVoiceActive() ? 1 : 0;
        return n;
    };

    rig.block ({ { on (62), 0 } });
    ASSERT_EQ (activeVoices(), 6);
    ASSERT_GT (rig.audio.getMagnitude (0, 512), 0.0f);

    rig.processor.getManager().setBypassActive (true);
    rig.block ({ { off (62), 100 } });
    EXPECT_EQ (activeVoices(), 0);
    EXPECT_EQ (rig.audio.getMagnitude (0, 512), 0.0f);

    rig.processor.getManager().setBypassActive (false);
    rig.block();
    EXPECT_EQ (rig.audio.getMagnitude (0, 512), 0.0f) << "nothing sounds on";
    EXPECT_EQ (activeVoices(), 0);

    rig.block ({ { on (64), 0 } });
    EXPECT_EQ (activeVoices(), 6) << "the next chord plays";
    midi_learn_testing::drainPostedCalls();
}
