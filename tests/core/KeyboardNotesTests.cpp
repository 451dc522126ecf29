#include "ChordBlockRig.h"
#include <functional>
#include <set>

// The model's display keyboard shows the current pad's chord. It follows the chord by
// difference (only keys that change move) and once per block of chord building, and after every
// block it holds exactly the keys, and has told its listeners exactly the keys, that releasing
// every key of channel 1 and pressing the chord's keys at each rebuild would give.
namespace
{
// The keys a listener of a keyboard state has been told are down, per channel.
struct KeyView : juce::MidiKeyboardState::Listener
{
    void handleNoteOn (juce::MidiKeyboardState*, int channel, int note, float velocity) override
    {
        down.insert ({ channel, note });
        ++noteOns;
        lastOnVelocity = velocity;
    }

    void handleNoteOff (juce::MidiKeyboardState*, int channel, int note, float velocity) override
    {
        down.erase ({ channel, note });
        ++noteOffs;
        lastOffVelocity = velocity;
    }

    std::set<std::pair<int, int>> down;
    int noteOns = 0, noteOffs = 0;
    float lastOnVelocity = -1.0f, lastOffVelocity = -1.0f;
};

std::set<std::pair<int, int>> keysDown (const juce::MidiKeyboardState& state)
{
    std::set<std::pair<int, int>> keys;
    for (int channel = 1; channel <= 16; ++channel)
        for (int note = 0; note < 128; ++note)
            if (state.isNoteOn (channel, note))
                keys.insert ({ channel, note });
    return keys;
}

// The rule the keyboard has always followed, applied to a keyboard of the test's own at every
// rebuild the model announces: every key of channel 1 up, then each active voice's key down.
struct ReferenceKeyboard : KrChordsModel::Listener
{
    explicit ReferenceKeyboard (KrChordsModel& m) : model (m)
    {
        state.addListener (&view);
        model.addListener (this);
    }

    ~ReferenceKeyboard() override
    {
        model.removeListener (this);
        state.removeListener (&view);
    }

    // Delivered on the test thread, the message thread, once a block's queued calls are (see
    // playBlock).
    void keyboardNotesChanged() override
    {
        juce::MidiBuffer events;
        events.addEvent (juce::MidiMessage::allNotesOff (1), 0);

        const auto& pad = model.getCurrentPad();
        for (int v = 0; v < pad.getNumNotes(); ++v)
            if (pad.voices[(size_t) v].active)
                events.addEvent (juce::MidiMessage::noteOn (1, pad.getVoiceNote (v, model.singleChordModeActive), 1.0f), 0);

        state.processNextMidiBuffer (events, 0, 1, false);
    }

    KrChordsModel& model;
    juce::MidiKeyboardState state;
    KeyView view;
};

struct KeyboardRig : ChordBlockRig
{
    KeyboardRig() { model.getKeyboardState()->addListener (&view); }
    ~KeyboardRig() { model.getKeyboardState()->removeListener (&view); }

    void block (MidiInput input)
    {
        auto midi = makeInput (input);
        playBlock (processor, audio, midi);
    }

    // A block's notifications are queued for the message thread, as from the audio thread, even
    // when the block runs on it: they are delivered right after it.
    static void playBlock (KrProcessor& processor, juce::AudioBuffer<float>& audio, juce::MidiBuffer& midi)
    {
        processor.processBlock (audio, midi);
        KrMessageThreadPump::getShared()->drainAll();
    }

    KeyView view;
    juce::MidiKeyboardState* referenceKeys = nullptr; // a press on the display lands here too
};

struct KeyboardNotes : ::testing::Test, KeyboardRig
{
};

using Step = std::function<void (KeyboardRig&)>;

Step blockOf (std::vector<std::pair<juce::MidiMessage, int>> events)
{
    return [events] (KeyboardRig& t) {
        auto midi = juce::MidiBuffer();
        for (const auto& [message, position] : events)
            midi.addEvent (message, position);
        KeyboardRig::playBlock (t.processor, t.audio, midi);
    };
}
} // namespace

TEST_F (KeyboardNotes, AfterEveryBlockTheKeysAndTheListenersViewAreThoseOfTheRebuildRule)
{
    struct Case
    {
        const char* name;
        Step setUp;
        std::vector<Step> blocks;
    };

    const auto padMode = [] (KeyboardRig& t) { t.model.setSingleChordModeActive (false, true); };
    const auto selectPadFromMidiOff = [] (KeyboardRig& t) { t.model.setSelectPadFromMidiActive (false, true); };
    const auto pressOnTheDisplay = [] (int channel, int note) {
        return [channel, note] (KeyboardRig& t) {
            t.model.getKeyboardState()->noteOn (channel, note, 0.7f);
            t.referenceKeys->noteOn (channel, note, 0.7f);
        };
    };

    const Case cases[] = {
        { "single-chord mode: chord changes, repeats and releases",
          [] (KeyboardRig&) {},
          { blockOf ({ { on (62), 0 } }), blockOf ({ { on (62), 10 } }), blockOf ({ { on (66), 0 }, { off (62), 5 } }),
            blockOf ({ { off (66), 0 } }), blockOf ({ { on (40), 0 }, { on (41), 100 }, { on (90), 300 }, { off (41), 400 } }),
            blockOf ({}) } },
        { "single-chord mode with select-pad-from-MIDI off",
          selectPadFromMidiOff,
          { blockOf ({ { on (62), 0 } }), blockOf ({ { on (70), 0 }, { on (62), 200 } }), blockOf ({ { off (62), 0 } }) } },
        { "pad mode: each trigger note selects its pad",
          padMode,
          { blockOf ({ { on (60), 0 } }), blockOf ({ { on (63), 0 }, { off (60), 1 } }), blockOf ({ { on (63), 0 } }),
            blockOf ({ { on (61), 0 }, { on (64), 256 }, { on (20), 400 } }), blockOf ({ { off (61), 0 }, { off (64), 0 } }) } },
        { "pad mode with select-pad-from-MIDI off",
          [=] (KeyboardRig& t) {
              padMode (t);
              selectPadFromMidiOff (t);
          },
          { blockOf ({ { on (60), 0 } }), blockOf ({ { on (65), 0 }, { on (67), 100 } }), blockOf ({ { off (65), 0 } }) } },
        { "a pad not in use, a voice switched off, two voices on one key",
          [=] (KeyboardRig& t) {
              padMode (t);
              t.model.pads[4].setted = false;
              t.model.pads[5].voices[2].active = false;
              t.model.pads[6].voices[3].octSelected = KrOctaveOptions::down; // may meet another voice
          },
          { blockOf ({ { on (64), 0 } }), blockOf ({ { on (65), 0 } }), blockOf ({ { on (66), 0 } }), blockOf ({ { on (64), 0 } }) } },
        { "retriggers redraw the chord between the selection and the notes",
          [] (KeyboardRig& t) {
              t.pad.retriggerChordTypeActive = true;
              t.pad.retriggerOctActive = true;
          },
          { blockOf ({ { on (62), 0 } }), blockOf ({ { on (62), 0 } }), blockOf ({ { on (64), 0 }, { on (65), 9 } }) } },
        { "keys pressed on the display between blocks",
          [] (KeyboardRig&) {},
          { blockOf ({ { on (62), 0 } }), pressOnTheDisplay (1, 30), pressOnTheDisplay (2, 62), blockOf ({ { on (62), 0 } }),
            pressOnTheDisplay (1, 66), blockOf ({ { on (63), 0 } }) } },
        { "edits and mode switches between blocks",
          [] (KeyboardRig&) {},
          { blockOf ({ { on (62), 0 } }), [] (KeyboardRig& t) { t.model.setChordTypeForSelectedPad (0); },
            [] (KeyboardRig& t) { t.model.setVoiceActiveForPads (1, false); }, blockOf ({ { on (64), 0 } }),
            [] (KeyboardRig& t) { t.model.setSingleChordModeActive (false, false); }, blockOf ({ { on (67), 0 } }),
            [] (KeyboardRig& t) { t.model.setSelectedPads (2, true, true); }, blockOf ({}) } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        KeyboardRig rig;
        c.setUp (rig);
        ReferenceKeyboard reference (rig.model);
        rig.referenceKeys = &reference.state;
        auto& keyboard = *rig.model.getKeyboardState();

        // Both start from the keys the model shows now.
        for (auto [channel, note] : keysDown (keyboard))
            reference.state.noteOn (channel, note, 1.0f);
        reference.view.down = rig.view.down = keysDown (keyboard);

        for (size_t step = 0; step < c.blocks.size(); ++step)
        {
            SCOPED_TRACE ("step " + std::to_string (step));
            c.blocks[step](rig);

            EXPECT_EQ (keysDown (keyboard), keysDown (reference.state));
            EXPECT_EQ (rig.view.down, reference.view.down);
            EXPECT_EQ (rig.view.down, keysDown (keyboard));
        }
    }
}

TEST_F (KeyboardNotes, ANoteOnMovesOnlyTheKeysThatChangeOnce)
{
    block ({ { on (62), 0 } }); // the default pad: 50, 62, 66, 69, 73, 76
    view.noteOns = view.noteOffs = 0;

    block ({ { on (62), 0 } });
    EXPECT_EQ (view.noteOns + view.noteOffs, 0) << "the same chord again moves no key";

    block ({ { on (66), 0 } }); // 54, 66, 70, 73, 77, 80: 66 and 73 stay down
    EXPECT_EQ (view.noteOffs, 4);
    EXPECT_EQ (view.noteOns, 4);
    EXPECT_EQ (view.lastOnVelocity, 1.0f);
    EXPECT_EQ (view.lastOffVelocity, 0.0f);

    view.noteOns = view.noteOffs = 0;
    block ({ { on (70), 0 }, { on (74), 200 }, { on (66), 300 } });
    EXPECT_EQ (view.noteOns + view.noteOffs, 0) << "followed once, at the end of the block: the chord of 66 again";
}
