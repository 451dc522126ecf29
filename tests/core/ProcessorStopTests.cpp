/*
 * Runs blocks through a whole processor and checks what a stop sends. Each test plays notes,
 * requests a stop and reads the next block's output, comparing it with what an OutputReceiver
 * still holds open. Two helpers count note-offs and build the expected All Notes Off lines. The
 * receiver makes sure each note-on is ended by a note-off of its own.
 */
#include "ProcessorOutputRig.h"

// A stop (a switch of single-chord mode, or any other request to silence the instance) ends
// every note the instance's output holds on with its own note-off, after the sixteen All Notes
// Off controllers, and sends nothing else: a host's MIDI buffer holds only so many events, and a
// hardware MIDI cable carries about a thousand a second.
namespace
{
using Events = ChordBlockRig::Events;

using StopRig = ProcessorOutputRig;

// Gives each TEST_F a fresh processor, model, pad and receiver.
struct ProcessorStop : ::testing::Test, StopRig
{
};

// Counts note-ons with velocity zero as note-offs too, as isNoteOff (true) does.
int countNoteOffs (const juce::MidiBuffer& block)
{
    int n = 0;
    for (const auto event : block)
        n += event.getMessage().isNoteOff (true) ? 1 : 0;
    return n;
}

// The channel suffix appears only from channel 2 on, so position 0 gives "0 cc 123 0", then "0 cc
// 123 0 ch2" through "0 cc 123 0 ch16".
Events allNotesOffControllersAt (int position)
{
    Events events;
    for (int channel = 1; channel <= 16; ++channel)
        events.push_back (std::to_string (position) + " cc 123 0" + (channel > 1 ? " ch" + std::to_string (channel) : std::string()));
    return events;
}
} // namespace

TEST_F (ProcessorStop, ASwitchOfSingleChordModeSendsTheControllersAndTheSoundingChordsNoteOffs)
{
    block ({ { on (62), 0 } }); // the default pad: a major ninth, six notes
    ASSERT_EQ (receiver.numOpen(), 6);

    model.setSingleChordModeActive (false, false);
    auto expected = allNotesOffControllersAt (0);
    // The controllers come first, then one note-off for each note of the chord, from the lowest
    // pitch up.
    for (auto note : { 50, 62, 66, 69, 73, 76 })
        expected.push_back ("0 off " + std::to_string (note));

    EXPECT_EQ (describeBlock (block()), expected);
    EXPECT_EQ (receiver.numOpen(), 0);
}

TEST_F (ProcessorStop, AFreshInstanceSendsOnlyTheControllers)
{
    model.setSingleChordModeActive (false, false);
    EXPECT_EQ (describeBlock (block()), allNotesOffControllersAt (0));
    // A second block after the same switch must not send the controllers again.
    EXPECT_TRUE (block().isEmpty()) << "served once";
}

TEST_F (ProcessorStop, WhatSoundsIsReleasedAndNothingSoundsAfterwards)
{
    struct Case
    {
        const char* name;
        std::function<void (StopRig&)> playUntilTheSwitch;
        // When true, the stop block itself carries a note-on at position 300, so a chord begins in
        // the same block as the stop.
        bool chordInTheStopBlock = false;
    };

    const Case cases[] = {
        { "a voice delayed past the switch",
          [] (StopRig& t) {
              t.pad.voices[3].delayNormalized = 0.5; // 1.5 s
              t.block ({ { on (62), 0 } });
              t.block();
          } },
        { "a strummed chord with gospel doubles, part of it sounding",
          [] (StopRig& t) {
              t.pad.gospelActive = true;
              t.pad.setStrum (0.52); // up to 120 ms between the first and the last voice
              t.block ({ { on (62), 0 } });
              t.block();
              t.block();
          } },
        { "a voice repeating",
          [] (StopRig& t) {
              t.pad.repeaterActive = true;
              t.pad.voices[1].repeaterActive = true;
              t.pad.voices[1].repeaterGridActive = false;
              t.pad.voices[1].repeaterFreeSpeedHz = 20.0; // every 2205 samples
              t.block ({ { on (62), 0 } });
              for (int i = 0; i < 12; ++i)
                  t.block();
          } },
        { "a chord that starts in the block of the switch, a voice delayed",
          [] (StopRig& t) { t.pad.voices[4].delayNormalized = 0.01; },
          true },
        { "notes passed through while bypassed, one of them twice",
          [] (StopRig& t) {
              t.processor.getManager().setBypassActive (true);
              t.block ({ { on (62, 100, 2), 0 }, { on (62, 100, 2), 10 }, { on (40, 100, 5), 20 } });
              t.processor.getManager().setBypassActive (false);
          } },
    };

    // Each case gets its own rig, so nothing one case leaves sounding carries into the next.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        StopRig rig;
        c.playUntilTheSwitch (rig);
        // Copies the receiver at the moment of the switch. The stop block's own events are added
        // to this copy below, so notes begun in that block also count as needing a note-off.
        auto atTheStop = rig.receiver;

        rig.model.setSingleChordModeActive (false, false);
        const auto stop = c.chordInTheStopBlock ? rig.block ({ { on (62), 300 } }) : rig.block();

        // The block's own events, then the sixteen controllers, then the release.
        int controllers = 0, released = 0, others = 0;
        // Sorts the events by where they fall: anything before the first controller belongs to the
        // block, and after the controllers only note-offs may follow.
        for (const auto event : stop)
        {
            const auto m = event.getMessage();
            if (m.isAllNotesOff())
                ++controllers;
            else if (controllers == 0)
                atTheStop.hear (m);
            else
                ++(m.isNoteOff (true) ? released : others);
        }

        EXPECT_EQ (controllers, 16);
        EXPECT_GT (released, 0);
        EXPECT_EQ (released, atTheStop.numOpen()) << "a note-off for each note sounding";
        EXPECT_EQ (others, 0);
        EXPECT_EQ (rig.receiver.numOpen(), 0);

        int eventsAfter = 0;
        for (int i = 0; i < 200; ++i) // past the longest delay and many repeats
            eventsAfter += rig.block().getNumEvents();
        EXPECT_EQ (eventsAfter, 0);
    }
}

TEST_F (ProcessorStop, NoteOffsBeyondTheHostsLimitOf2048EventsOpenTheNextBlock)
{
    // Every note of every channel passed through while bypassed.
    processor.getManager().setBypassActive (true);
    // 16 channels times 128 notes gives 2048 note-ons, all passed straight through while bypassed.
    juce::MidiBuffer everyNote;
    for (int channel = 1; channel <= 16; ++channel)
        for (int note = 0; note < 128; ++note)
            everyNote.addEvent (on (note, 100, channel), 0);
    auto midi = everyNote;
    processor.processBlock (audio, midi);
    receiver.hear (midi);
    processor.getManager().setBypassActive (false);

    model.requestAllNotesOff();
    const auto stop = block ({ { juce::MidiMessage::controllerEvent (1, 1, 9), 100 } });
    // The block is cut at 2048 events: its own controller, 16 All Notes Off and 2031 note-offs.
    // 2031 = 15 × 128 + 111, so every note of channels 1 to 15 is covered, plus notes 0 to 110 of
    // channel 16.
    ASSERT_EQ (stop.getNumEvents(), 2048);
    EXPECT_EQ (countNoteOffs (stop), 2048 - 1 - 16);
    // The block's own event comes first, at its own position.
    EXPECT_EQ (describeEvent ((*stop.begin()).getMessage(), 100), "100 cc 1 9");
    EXPECT_EQ (stop.getLastEventTime(), 100) << "after the block's own events";

    // The 17 notes left over, 111 to 127 on channel 16, come at position 0 in the next block,
    // before that block's own controller at 5.
    const auto next = describeBlock (block ({ { juce::MidiMessage::controllerEvent (1, 1, 10), 5 } }));
    const Events rest { "0 off 111 ch16", "0 off 112 ch16", "0 off 113 ch16", "0 off 114 ch16", "0 off 115 ch16",
                        "0 off 116 ch16", "0 off 117 ch16", "0 off 118 ch16", "0 off 119 ch16", "0 off 120 ch16",
                        "0 off 121 ch16", "0 off 122 ch16", "0 off 123 ch16", "0 off 124 ch16", "0 off 125 ch16",
                        "0 off 126 ch16", "0 off 127 ch16", "5 cc 1 10" };
    EXPECT_EQ (next, rest) << "the rest first, channel by channel, note by note";
    EXPECT_EQ (receiver.numOpen(), 0);
    EXPECT_TRUE (block().isEmpty());
}
