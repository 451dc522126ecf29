#include "app/KrProcessor.h"
#include "engine/chords/KrChordsModel.h"
#include "engine/chords/KrMidiFiles.h"
#include "engine/chords/KrMidiRecorder.h"
#include "support/TestSupport.h"
#include <gtest/gtest.h>
#include <thread>

namespace
{
struct Note
{
    int sample;
    juce::MidiMessage message;
};

// A MIDI file read back the way another program would read it.
struct ReadBack
{
    explicit ReadBack (const juce::File& file)
    {
        file.loadFileAsData (bytes);
        juce::MemoryInputStream in (bytes, false);
        ok = midi.readFrom (in, false, &format);

        if (ok && midi.getNumTracks() == 1)
            track = *midi.getTrack (0);
    }

    juce::uint8 byte (size_t i) const { return static_cast<const juce::uint8*> (bytes.getData())[i]; }

    std::vector<std::pair<int, std::vector<juce::uint8>>> events() const
    {
        std::vector<std::pair<int, std::vector<juce::uint8>>> result;
        for (const auto* e : track)
        {
            const auto* data = e->message.getRawData();
            result.push_back ({ juce::roundToInt (e->message.getTimeStamp()),
                                { data, data + e->message.getRawDataSize() } });
        }
        return result;
    }

    // Every note-on (velocity above 0) has a later note-off of its own.
    bool everyNoteOnPaired()
    {
        track.updateMatchedPairs();
        for (int i = 0; i < track.getNumEvents(); ++i)
            if (track.getEventPointer (i)->message.isNoteOn() && track.getIndexOfMatchingKeyUp (i) < 0)
                return false;
        return true;
    }

    juce::MemoryBlock bytes;
    juce::MidiFile midi;
    juce::MidiMessageSequence track;
    int format = -1;
    bool ok = false;
};

using Event = std::pair<int, std::vector<juce::uint8>>;

Event noteOn (int tick, int channel, int note, int velocity)
{
    return { tick, { (juce::uint8) (0x90 + channel - 1), (juce::uint8) note, (juce::uint8) velocity } };
}

Event noteOff (int tick, int channel, int note)
{
    return { tick, { (juce::uint8) (0x80 + channel - 1), (juce::uint8) note, 0 } };
}

const Event tempo120 { 0, { 0xff, 0x51, 0x03, 0x07, 0xa1, 0x20 } };
const Event endOfTrack { -1, { 0xff, 0x2f, 0x00 } };

struct StateLog : KrMidiRecorder::Listener
{
    void recordStateChanged (int state) override
    {
        EXPECT_TRUE (juce::MessageManager::getInstance()->isThisTheMessageThread());
        states.push_back (state);
    }

    std::vector<int> states;
};

struct Capture : ::testing::Test
{
    Capture()
    {
        recorder.addListener (&log);
        playhead.sampleRate = 48000.0;
        playhead.updateNoteLengths();
    }

    ~Capture() override { recorder.removeListener (&log); }

    // One processor block at the playhead's position, under the chords model's lock as the
    // processor runs it; the position then moves on.
    void block (std::initializer_list<Note> notes, int length = 512)
    {
        juce::MidiBuffer midi;
        for (const auto& n : notes)
            midi.addEvent (n.message, n.sample);
        block (midi, length);
    }

    void block (const juce::MidiBuffer& midi, int length = 512)
    {
        const juce::ScopedLock engine (processor.getManager().getChordsModel().getLock());
        recorder.processBlock (midi);
        playhead.position += length;
    }

    std::vector<Event> exported()
    {
        const auto file = scratch / "take.mid";
        EXPECT_TRUE (recorder.writeMidiFile (file));
        ReadBack back (file);
        EXPECT_TRUE (back.ok);
        auto events = back.events();
        if (! events.empty() && events.back().second == endOfTrack.second)
            events.pop_back();
        return events;
    }

    KrProcessor processor;
    KrManager& manager = processor.getManager();
    KrMidiRecorder& recorder = manager.getMidiRecorder();
    KrPlayhead& playhead = processor.getPlayhead();
    testing_support::ScratchFolder scratch;
    StateLog log;
};

using testing_support::StandaloneForThisScope;
} // namespace

TEST_F (Capture, TakeInTicksWithTempoEventAndClosingNoteOffs)
{
    recorder.setCaptureMidiRecordActive (true, false);
    playhead.isPlaying = true;
    playhead.position = 1000;

    block ({ { 0, juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100) }, { 100, juce::MidiMessage::noteOn (3, 64, (juce::uint8) 90) } });
    playhead.position = 1000 + 24000;
    block ({ { 0, juce::MidiMessage::noteOff (1, 60) } });
    playhead.isPlaying = false;
    playhead.position = 1000 + 29000;
    block ({});

    EXPECT_EQ (recorder.getNumEvents(), 4);

    const auto file = scratch / "take.mid";
    ASSERT_TRUE (recorder.writeMidiFile (file));
    ReadBack back (file);
    ASSERT_TRUE (back.ok);

    // Header: "MThd", length 6, format 1, one track, 960 ticks per quarter note.
    EXPECT_EQ (back.bytes.toString().substring (0, 4), "MThd");
    EXPECT_EQ (back.byte (7), 6);
    EXPECT_EQ (back.format, 1);
    EXPECT_EQ (back.byte (9), 1);
    EXPECT_EQ (back.byte (11), 1);
    EXPECT_EQ (back.midi.getTimeFormat(), 960);

    // At 48000 Hz and 120 bpm, 24000 samples are 960 ticks; the note still sounding gets a
    // note-off at the stop, on the channel of its note-on.
    const std::vector<Event> expected { noteOn (0, 1, 60, 100), tempo120, noteOn (4, 3, 64, 90), noteOff (960, 1, 60), noteOff (1160, 3, 64), { 1160, endOfTrack.second } };
    EXPECT_EQ (back.events(), expected);
    EXPECT_TRUE (back.everyNoteOnPaired());
}

TEST_F (Capture, RecordStatesAndTakes)
{
    // On with the transport stopped: waiting, nothing captured.
    recorder.setCaptureMidiRecordActive (true, false);
    EXPECT_EQ (recorder.getRecordState(), KrMidiRecorder::waiting);
    block ({ { 0, juce::MidiMessage::noteOn (1, 50, (juce::uint8) 100) } });
    EXPECT_EQ (recorder.getNumEvents(), 0);

    // The first playing block starts the take; its events keep their offsets.
    playhead.isPlaying = true;
    block ({ { 240, juce::MidiMessage::noteOn (1, 50, (juce::uint8) 100) } });
    EXPECT_EQ (recorder.getRecordState(), KrMidiRecorder::recording);
    EXPECT_EQ (exported(), (std::vector<Event> { tempo120, noteOn (10, 1, 50, 100) }));

    // Note 60 on channel 1, then on channel 2: stopping closes it once, on channel 2.
    block ({ { 0, juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100) }, { 0, juce::MidiMessage::noteOn (2, 60, (juce::uint8) 100) } });
    playhead.isPlaying = false;
    block ({});
    EXPECT_EQ (recorder.getRecordState(), KrMidiRecorder::waiting);
    const auto take = exported();
    EXPECT_EQ (std::count_if (take.begin(), take.end(), [] (const Event& e) { return (e.second[0] & 0xf0) == 0x80 && e.second[1] == 60; }), 1);
    EXPECT_EQ (take.back(), noteOff (41, 2, 60)); // 1024 samples: 40.96 ticks

    // Playing again starts a new take in place of the old one.
    playhead.isPlaying = true;
    block ({ { 0, juce::MidiMessage::noteOn (1, 70, (juce::uint8) 1) } });
    EXPECT_EQ (exported(), (std::vector<Event> { noteOn (0, 1, 70, 1), tempo120 }));

    // Off while playing: off at once; the take takes nothing more and closes when playback stops.
    recorder.setCaptureMidiRecordActive (false, false);
    EXPECT_EQ (recorder.getRecordState(), KrMidiRecorder::off);
    block ({ { 0, juce::MidiMessage::noteOn (1, 71, (juce::uint8) 1) } });
    playhead.isPlaying = false;
    block ({});
    EXPECT_EQ (exported(), (std::vector<Event> { noteOn (0, 1, 70, 1), tempo120, noteOff (41, 1, 70) }));

    EXPECT_EQ (log.states, (std::vector<int> { 0, 1, 0, 1, 2, 2 }));
}

TEST_F (Capture, OffAndOnWhilePlayingStartsANewTakeAtTheNextBlock)
{
    recorder.setCaptureMidiRecordActive (true, false);
    playhead.isPlaying = true;
    block ({ { 0, juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100) } });
    recorder.setCaptureMidiRecordActive (false, false);
    recorder.setCaptureMidiRecordActive (true, false);
    EXPECT_EQ (recorder.getRecordState(), KrMidiRecorder::recording);
    EXPECT_EQ (recorder.getNumEvents(), 0);
    block ({ { 5, juce::MidiMessage::noteOn (1, 62, (juce::uint8) 100) } });
    EXPECT_EQ (exported(), (std::vector<Event> { tempo120, noteOn (0, 1, 62, 100) }));
}

TEST_F (Capture, TicksStayRightInTakesOfManyHours)
{
    playhead.sampleRate = 192000.0;
    recorder.setCaptureMidiRecordActive (true, false);
    playhead.isPlaying = true;
    playhead.position = 0;
    block ({ { 0, juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100) } });

    // Four hours at 192 kHz is past a 32-bit sample count.
    playhead.position = (juce::int64) 4 * 3600 * 192000;
    block ({ { 200, juce::MidiMessage::noteOff (1, 60) } });

    EXPECT_EQ (exported(), (std::vector<Event> { noteOn (0, 1, 60, 100), tempo120, noteOff (4 * 3600 * 1920 + 2, 1, 60) }));
}

TEST_F (Capture, ExportingTwiceGivesTheSameFile)
{
    recorder.setCaptureMidiRecordActive (true, false);
    playhead.isPlaying = true;
    block ({ { 0, juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100) }, { 300, juce::MidiMessage::controllerEvent (1, 7, 64) } });

    const auto first = scratch / "first.mid";
    const auto second = scratch / "second.mid";
    ASSERT_TRUE (recorder.writeMidiFile (first));
    ASSERT_TRUE (recorder.writeMidiFile (second));
    EXPECT_EQ (recorder.getNumEvents(), 2);

    juce::MemoryBlock a, b;
    first.loadFileAsData (a);
    second.loadFileAsData (b);
    EXPECT_EQ (a, b);

    // Writing over an existing file replaces it.
    block ({ { 0, juce::MidiMessage::noteOff (1, 60) } });
    ASSERT_TRUE (recorder.writeMidiFile (second));
    EXPECT_EQ (ReadBack (second).events().size(), 5u);

    EXPECT_FALSE (recorder.writeMidiFile (scratch.get()));
}

// A host rendering offline from its message thread never lets that thread run between blocks:
// the take's store still grows ahead of it, and every event is kept.
TEST_F (Capture, TheTakeGrowsAheadOfItWithoutTheMessageThread)
{
    recorder.setCaptureMidiRecordActive (true, false);
    playhead.isPlaying = true;

    // Eight notes a block, each on and off more than a tick apart.
    constexpr int perBlock = 16;
    juce::MidiBuffer midi;
    for (int i = 0; i < perBlock / 2; ++i)
    {
        midi.addEvent (juce::MidiMessage::noteOn (1, 60 + i, (juce::uint8) 100), 64 * i);
        midi.addEvent (juce::MidiMessage::noteOff (1, 60 + i), 64 * i + 32);
    }

    // Twice the first store. Between blocks the host does work of its own (longer while the
    // take nears the end of its store, so a busy machine cannot make this test fail).
    const auto blocks = 2 * KrMidiRecorder::initialEventCapacity / perBlock;
    for (int b = 0; b < blocks; ++b)
    {
        block (midi);

        if (b % 32 == 31 || recorder.getNumEvents() > recorder.getEventCapacity() / 2)
            juce::Thread::sleep (1);
    }

    EXPECT_EQ (recorder.getNumEvents(), blocks * perBlock);
    EXPECT_GT (recorder.getEventCapacity(), recorder.getNumEvents());
    EXPECT_EQ (recorder.getRecordState(), KrMidiRecorder::recording);

    const auto file = scratch / "long.mid";
    ASSERT_TRUE (recorder.writeMidiFile (file));
    ReadBack back (file);
    EXPECT_EQ (back.events().size(), (size_t) (blocks * perBlock + 2));
    EXPECT_TRUE (back.everyNoteOnPaired());
}

// Stands in for a host rendering offline so fast, or a machine so busy, that the store's thread
// gets no time at all while blocks go by.
struct KrMidiRecorderProbe
{
    static void starveStoreThread (KrMidiRecorder& recorder) { recorder.stopThread (-1); }
    static void runStoreThread (KrMidiRecorder& recorder) { recorder.startThread(); }
};

namespace
{
// Blocks of `perBlock` note-ons, spread over 512 samples.
juce::MidiBuffer denseBlock (int perBlock)
{
    juce::MidiBuffer midi;
    for (int i = 0; i < perBlock; ++i)
        midi.addEvent (juce::MidiMessage::noteOn (1 + i % 16, 36 + i % 64, (juce::uint8) 100), i * 512 / perBlock);
    return midi;
}
} // namespace

// An offline render: 400 blocks of 64 note-ons back to back, with no time for the store's thread.
// Every event is kept and capture stays on; once the thread has run, the next store has room for
// as long a burst again, also at a denser rate than the first store was made for.
TEST (CaptureBurst, BackToBackBlocksAreKeptWithoutTheStoreThread)
{
    struct Case
    {
        int perBlock;
        int blocksBeforeTheBurst;
    };

    const Case cases[] = {
        { 64, 0 },   // the first store alone
        { 512, 1 },  // the store that one block at that rate asks for
        { 2048, 1 }, // as many as a VST3 host passes in a block
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.perBlock);
        KrProcessor processor;
        auto& recorder = processor.getManager().getMidiRecorder();
        auto& playhead = processor.getPlayhead();
        playhead.isPlaying = true;
        recorder.setCaptureMidiRecordActive (true, false);

        const auto block = [&] (const juce::MidiBuffer& midi) {
            const juce::ScopedLock engine (processor.getManager().getChordsModel().getLock());
            recorder.processBlock (midi);
            playhead.position += 512;
        };

        const auto midi = denseBlock (c.perBlock);
        for (int b = 0; b < c.blocksBeforeTheBurst; ++b)
            block (midi);

        // The store asked for arrives once its thread runs (the blocks meanwhile carry nothing).
        if (const auto capacity = recorder.getEventCapacity(); c.blocksBeforeTheBurst > 0)
        {
            ASSERT_TRUE (testing_support::pumpUntil ([&] {
                block (juce::MidiBuffer());
                return recorder.getEventCapacity() > capacity;
            }));
        }

        KrMidiRecorderProbe::starveStoreThread (recorder);
        for (int b = 0; b < 400; ++b)
            block (midi);
        KrMidiRecorderProbe::runStoreThread (recorder);

        EXPECT_EQ (recorder.getNumEvents(), (c.blocksBeforeTheBurst + 400) * c.perBlock);
        EXPECT_TRUE (recorder.isCaptureActive());
        EXPECT_EQ (recorder.getRecordState(), KrMidiRecorder::recording);

        testing_support::pumpMessages (20);
        EXPECT_TRUE (processor.getManager().getAlertPresenter().getPendingKinds().isEmpty());
    }
}

// A block that finds no room ends the capture where it starts, for everyone to see; nothing of
// the take before it is lost.
TEST_F (Capture, ATakeThatFillsItsStoreEndsVisiblyInsteadOfDroppingEvents)
{
    recorder.setCaptureMidiRecordActive (true, false);
    playhead.isPlaying = true;
    block ({ { 0, juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100) } });

    juce::MidiBuffer flood;
    for (int i = 0; i < recorder.getEventCapacity(); ++i)
        flood.addEvent (juce::MidiMessage::controllerEvent (1, 7, i % 128), i % 512);
    block (flood);

    EXPECT_FALSE (recorder.isCaptureActive());
    EXPECT_EQ (recorder.getRecordState(), KrMidiRecorder::off);
    // 512 samples at 48 kHz and 120 bpm: tick 20.48.
    EXPECT_EQ (exported(), (std::vector<Event> { noteOn (0, 1, 60, 100), tempo120, noteOff (20, 1, 60) }))
        << "closed at the start of the block that did not fit";

    testing_support::pumpMessages (20);
    EXPECT_EQ (manager.getAlertPresenter().getPendingKinds(), juce::Array<int> { KrAlertPresenter::captureStoppedFull });
    EXPECT_EQ (log.states.back(), KrMidiRecorder::off);
}

TEST_F (Capture, AnEmptyTakeHoldsTheTempoAndTheEnd)
{
    playhead.setTempo (90.0);
    const auto file = scratch / "empty.mid";
    ASSERT_TRUE (recorder.writeMidiFile (file));
    ReadBack back (file);
    // 60000000 / 90 = 666667 microseconds.
    EXPECT_EQ (back.events(), (std::vector<Event> { { 0, { 0xff, 0x51, 0x03, 0x0a, 0x2c, 0x2b } }, { 0, endOfTrack.second } }));
}

TEST_F (Capture, ExportFilesGoToAPerUserTemporaryFolder)
{
    const juce::Time when (2024, 2, 9, 7, 5);
    const auto take = KrMidiFiles::makeExportFile (KrMidiFiles::capturePrefix, when);
    const auto pad = KrMidiFiles::makeExportFile (KrMidiFiles::padPrefix, when);
    EXPECT_EQ (take.getFileName(), "Velamor_2024-03-09_07-05.mid");
    EXPECT_EQ (pad.getFileName(), "VL_2024-03-09_07-05.mid");
    EXPECT_TRUE (take.getParentDirectory().getParentDirectory() == juce::File::getSpecialLocation (juce::File::tempDirectory));
    EXPECT_TRUE (KrMidiRecorder::makeExportFile().getFileName().startsWith ("Velamor_"));
    EXPECT_TRUE (KrChordsModel::makePadExportFile().getFileName().startsWith ("VL_"));
}

//==============================================================================================
TEST_F (Capture, TheProcessorCapturesUnlessBypassed)
{
    juce::AudioBuffer<float> audio (2, 256);
    juce::MidiBuffer midi;
    recorder.setCaptureMidiRecordActive (true, false);
    playhead.isPlaying = true;

    manager.setBypassActive (true);
    processor.processBlock (audio, midi);
    EXPECT_EQ (recorder.getRecordState(), KrMidiRecorder::waiting);

    manager.setBypassActive (false);
    processor.processBlock (audio, midi);
    EXPECT_EQ (recorder.getRecordState(), KrMidiRecorder::recording);
    EXPECT_EQ (playhead.position, 0); // in a host the position is the host's
}

TEST_F (Capture, StandaloneTransportRunsExactlyWhileCaptureIsOn)
{
    StandaloneForThisScope standalone;
    juce::AudioBuffer<float> audio (2, 256);
    juce::MidiBuffer midi;

    playhead.position = 5000;
    recorder.setCaptureMidiRecordActive (true, false);
    EXPECT_TRUE (playhead.isPlaying);
    EXPECT_EQ (playhead.position, 0);

    processor.processBlock (audio, midi);
    processor.processBlock (audio, midi);
    EXPECT_EQ (playhead.position, 512);
    EXPECT_EQ (recorder.getRecordState(), KrMidiRecorder::recording);

    recorder.setCaptureMidiRecordActive (false, false);
    EXPECT_FALSE (playhead.isPlaying);
    processor.processBlock (audio, midi);
    EXPECT_EQ (playhead.position, 512);
    EXPECT_EQ (recorder.getRecordState(), KrMidiRecorder::off);
}

// The record button (message thread) and a controller command (audio thread, inside a block,
// which holds the chords model's lock) switch capture at the same time while blocks are
// captured: neither waits on the other for ever, and the take is never emptied under a running
// block.
TEST_F (Capture, RecordButtonAndControllerCommandTogether)
{
    StandaloneForThisScope standalone;
    std::atomic<bool> stop { false };
    std::atomic<int> rounds { 0 };

    std::thread audio ([&] {
        juce::MidiBuffer midi;
        for (int i = 0; i < 64; ++i)
            midi.addEvent (juce::MidiMessage::noteOn (1, i, (juce::uint8) 100), i);
        bool on = false;

        for (int round = 0; ! stop; ++round)
        {
            const juce::ScopedLock block (processor.getManager().getChordsModel().getLock());
            if (round % 7 == 0)
                recorder.setCaptureMidiRecordActive (on = ! on, false);
            recorder.processBlock (midi);
            playhead.position += 64;
            ++rounds;
        }
    });

    for (int i = 0; i < 2000 || rounds < 2000; ++i)
        recorder.setCaptureMidiRecordActive (i % 2 == 0, false);

    stop = true;
    audio.join();

    EXPECT_GE (rounds, 2000);
    EXPECT_TRUE (testing_support::pumpUntil ([&] { return ! log.states.empty(); }));
}

//==============================================================================================
namespace
{
struct PadExport : ::testing::Test
{
    PadExport()
    {
        model.singleChordModeActive = false;
        model.setSampleRate (44100.0);
        processor.prepareToPlay (44100.0, 512);
    }

    ReadBack exportPad (int padIndex = 0)
    {
        const auto file = scratch / "pad.mid";
        EXPECT_TRUE (model.exportPadToMidiFile (padIndex, file));
        ReadBack back (file);
        EXPECT_TRUE (back.ok);
        EXPECT_EQ (back.format, 1);
        EXPECT_EQ (back.midi.getTimeFormat(), 960);
        return back;
    }

    KrProcessor processor;
    KrChordsModel& model = processor.getManager().getChordsModel();
    KrChord& pad = model.pads[0];
    testing_support::ScratchFolder scratch;
};
} // namespace

TEST_F (PadExport, VoicesStartAtTheirDelaysAndEndTogether)
{
    // Major9 on 60: the bass an octave down, then 60, 64, 67, 71, 74.
    pad.voices[1].delayNormalized = 0.5; // 1500 ms at 120 bpm: three quarter notes
    auto back = exportPad();

    const std::vector<Event> expected {
        noteOn (0, 1, 48, 100),
        noteOn (0, 1, 64, 100),
        noteOn (0, 1, 67, 100),
        noteOn (0, 1, 71, 100),
        noteOn (0, 1, 74, 100),
        noteOn (2880, 1, 60, 100),
        noteOff (4800, 1, 48),
        noteOff (4800, 1, 60),
        noteOff (4800, 1, 64),
        noteOff (4800, 1, 67),
        noteOff (4800, 1, 71),
        noteOff (4800, 1, 74),
        { 4800, endOfTrack.second },
    };
    EXPECT_EQ (back.events(), expected);
    EXPECT_TRUE (back.everyNoteOnPaired());
}

TEST_F (PadExport, GospelVelocityInactiveVoicesAndGrid)
{
    pad.padRoot = 120;
    pad.gospelActive = true;
    pad.setChordSelectedIndex (0);
    pad.voices[0].active = false;
    pad.voices[0].delayNormalized = 1.0; // inactive, yet its delay sets the common end
    pad.voices[1].velocity = 0;
    pad.delayGridActive = true;

    auto back = exportPad();
    const auto events = back.events();
    ASSERT_GE (events.size(), 4u);

    // Voice 1 on 120 (no octave shift) with velocity 0 kept; every gospel copy limited to 127.
    // (A reader puts velocity-0 note-ons first among equal times, so compare them sorted.)
    std::vector<Event> atStart;
    std::copy_if (events.begin(), events.end(), std::back_inserter (atStart), [] (const Event& e) { return e.first == 0; });
    std::sort (atStart.begin(), atStart.end());
    std::vector<Event> expected { noteOn (0, 1, 120, 0), noteOn (0, 1, 127, 0), noteOn (0, 1, 124, 100),
                                  noteOn (0, 1, 127, 100), noteOn (0, 1, 127, 100), noteOn (0, 1, 127, 100) };
    std::sort (expected.begin(), expected.end());
    EXPECT_EQ (atStart, expected);

    // Grid delay 1.0 is the longest division, 16 bars at 120 bpm: 61440 ticks, plus two beats.
    const auto firstOff = std::find_if (events.begin(), events.end(), [] (const Event& e) { return e.second[0] == 0x80; });
    ASSERT_NE (firstOff, events.end());
    EXPECT_EQ (*firstOff, noteOff (16 * 4 * 960 + 1920, 1, 120));
    EXPECT_EQ (std::count_if (events.begin(), events.end(), [] (const Event& e) { return e.second[0] == 0x80; }), 6);
}

TEST_F (PadExport, ExportingTwiceGivesTheSameFileAndBadPadsFail)
{
    const auto first = scratch / "a.mid";
    const auto second = scratch / "b.mid";
    ASSERT_TRUE (model.exportPadToMidiFile (4, first));
    ASSERT_TRUE (model.exportPadToMidiFile (4, second));
    juce::MemoryBlock a, b;
    first.loadFileAsData (a);
    second.loadFileAsData (b);
    EXPECT_EQ (a, b);

    EXPECT_FALSE (model.exportPadToMidiFile (12, first));
    EXPECT_FALSE (model.exportPadToMidiFile (0, scratch.get()));
}
