/*
 * Drives the processor's full chain with seeded random MIDI, random chord-model edits and random
 * all-notes-off requests, one block at a time. After every block it checks that each output
 * event's sample position lies inside that block. SoundingNotes counts the note-ons left open in
 * the output. RandomSession owns a KrProcessor and holds references to its chords model and
 * repeater. Its calls must come in this order: run, then releaseEverythingAndDrain, then
 * expectSilence.
 */
#include "app/KrProcessor.h"
#include "engine/chords/KrChordsModel.h"
#include "engine/chords/KrMidiRepeater.h"
#include <array>
#include <gtest/gtest.h>
#include <set>
#include <utility>

namespace
{
// Follows what a receiver of the output would hear: how many note-ons of each channel and note
// are still open. A note-off closes one (never below none). All Notes Off closes nothing: many
// receivers (a host's recording track, a synthesiser that ignores it) need each note's note-off.
class SoundingNotes
{
public:
    void play (const juce::MidiMessage& m)
    {
        // MIDI channels 1..16 map to row indices 0..15.
        const auto channel = (size_t) (m.getChannel() - 1);

        // A note-on with velocity 0 reaches the note-off branch, because isNoteOn() excludes
        // velocity 0 by default while isNoteOff (true) includes it.
        if (m.isNoteOn())
            ++open[channel][(size_t) m.getNoteNumber()];
        else if (m.isNoteOff (true))
            open[channel][(size_t) m.getNoteNumber()] = juce::jmax (0, open[channel][(size_t) m.getNoteNumber()] - 1);
    }

    std::string describeOpen() const
    {
        std::string text;
        // Returns an empty string when nothing is open. Two open note-ons of channel 2, note 60
        // give " ch2/60x2".
        for (size_t c = 0; c < 16; ++c)
            for (size_t n = 0; n < 128; ++n)
                if (open[c][n] > 0)
                    text += " ch" + std::to_string (c + 1) + "/" + std::to_string (n) + "x" + std::to_string (open[c][n]);
        return text;
    }

private:
    // Indexed as [channel 0..15][note 0..127] and zero-initialised, so every count starts closed.
    std::array<std::array<int, 128>, 16> open {};
};

// Random note traffic and random edits through the processor's real chain, checked block by
// block: every output event lies inside its block, and once every input note is released
// nothing generated keeps sounding or repeating.
class RandomSession
{
public:
    // The seed fixes the whole random sequence, so a failing seed replays exactly.
    explicit RandomSession (juce::int64 seed) : random (seed)
    {
        processor.prepareToPlay (44100.0, 512);
        // New pads start with delays locked and the repeater locked and off. Clearing the locks
        // and enabling the repeater lets edits and repeats actually reach the engine.
        for (auto& pad : model.pads)
        {
            pad.lockDelayActive = false;
            pad.lockRepeaterActive = false;
            pad.repeaterActive = true;
        }
    }

    void run (int numBlocks)
    {
        // Stops at the first recorded failure, so one fault does not repeat for thousands of
        // blocks.
        for (int i = 0; i < numBlocks && ! ::testing::Test::HasFailure(); ++i)
        {
            // On average this edits the model in 1 block of 40, requests the model's all-notes-off
            // in 1 of 60, and sets the processor flag in 1 of 120.
            if (random.nextInt (40) == 0)
                editSomething();

            if (random.nextInt (60) == 0)
                model.requestAllNotesOff();

            if (random.nextInt (120) == 0)
                processor.allNotesOffRequested = true;

            runBlock (randomBlockLength(), true);
        }
    }

    // Releases every held input note at random positions within one 512-sample block. It then runs
    // 20 empty blocks (10240 samples) so that delayed and repeated notes can finish.
    void releaseEverythingAndDrain()
    {
        juce::MidiBuffer releases;
        for (auto [channel, note] : held)
            releases.addEvent (juce::MidiMessage::noteOff (channel, note), random.nextInt (512));
        held.clear();
        process (releases, 512);

        for (int i = 0; i < 20; ++i)
            runBlock (512, false);
    }

    void expectSilence()
    {
        EXPECT_EQ (sounding.describeOpen(), "") << "generated notes still on";

        // Every one of the 128 notes must have its repeat cycle stopped, not just the ones that
        // were played.
        for (int note = 0; note < 128; ++note)
            EXPECT_FALSE (repeater.isCycleRunning (note)) << "repeat cycle still running for " << note;

        // And nothing starts again by itself.
        int noteOnsLater = 0;
        // Runs 200 further empty blocks (102400 samples, about 2.3 s at 44100 Hz) and counts any
        // note-on that appears without input.
        for (int i = 0; i < 200; ++i)
        {
            juce::MidiBuffer midi;
            process (midi, 512);
            for (const auto event : midi)
                noteOnsLater += event.getMessage().isNoteOn() ? 1 : 0;
        }
        EXPECT_EQ (noteOnsLater, 0);
    }

private:
    // One block in four gets a random length of 1..1024 samples; the rest use 512.
    int randomBlockLength() { return random.nextInt (4) == 0 ? 1 + random.nextInt (1024) : 512; }

    void runBlock (int numSamples, bool withInput)
    {
        juce::MidiBuffer midi;
        // Between 0 and 4 input events, placed at positions 0..numSamples-1.
        const auto numEvents = withInput ? random.nextInt (5) : 0;

        for (int e = 0; e < numEvents; ++e)
            midi.addEvent (randomEvent(), random.nextInt (numSamples));

        process (midi, numSamples);
    }

    juce::MidiMessage randomEvent()
    {
        const auto pick = random.nextInt (10);

        // Picks 0-3, or any pick while nothing is held, give a new note-on. Picks 4-7 release a
        // held note, with 7 releasing by a velocity-0 note-on. Pick 8 gives a controller and pick
        // 9 a pitch wheel.
        if (pick < 4 || held.empty())
        {
            const auto channel = 1 + random.nextInt (16);
            const auto note = 56 + random.nextInt (20); // around the pads' trigger notes 60..71
            // The set keeps one entry per channel and note, so a repeated note-on of a held key
            // adds no entry, and only one release is later sent for it.
            held.insert ({ channel, note });
            // Velocity is 1..127, so a new note is never a disguised note-off.
            return juce::MidiMessage::noteOn (channel, note, (juce::uint8) (1 + random.nextInt (127)));
        }

        if (pick < 8)
        {
            auto it = held.begin();
            // Chooses a uniformly random held entry; set iterators only step forward, hence
            // std::advance.
            std::advance (it, random.nextInt ((int) held.size()));
            const auto [channel, note] = *it;
            held.erase (it);
            return pick == 7 ? juce::MidiMessage::noteOn (channel, note, (juce::uint8) 0)
                             : juce::MidiMessage::noteOff (channel, note);
        }

        if (pick == 8)
            return juce::MidiMessage::controllerEvent (1 + random.nextInt (16), 1 + random.nextInt (100), random.nextInt (128));

        // Covers the full 14-bit wheel range 0..16383.
        return juce::MidiMessage::pitchWheel (1 + random.nextInt (16), random.nextInt (16384));
    }

    void process (juce::MidiBuffer& midi, int numSamples)
    {
        // Resizes without keeping content and avoids reallocating, because block lengths change
        // from call to call.
        audio.setSize (2, numSamples, false, false, true);
        // processBlock replaces the buffer's contents with the output, so the loop below sees only
        // generated events.
        processor.processBlock (audio, midi);

        for (const auto event : midi)
        {
            // ASSERT_TRUE returns from process only; run's loop then stops through HasFailure.
            ASSERT_TRUE (juce::isPositiveAndBelow (event.samplePosition, numSamples))
                << "event at " << event.samplePosition << " in a block of " << numSamples;
            sounding.play (event.getMessage());
        }
    }

    void editSomething()
    {
        const auto padIndex = random.nextInt (KrChordsModel::numPads);
        auto& pad = model.pads[(size_t) padIndex];
        const auto voice = random.nextInt (KrChordsModel::numVoices);

        // Each of the 14 cases is equally likely. The default branch is unreachable.
        switch (random.nextInt (14))
        {
            case 0:
                model.setSingleChordModeActive (! model.singleChordModeActive, false);
                break;
            case 1:
                model.setSelectedPads (padIndex, true, true);
                break;
            case 2:
                model.setChordTypeForSelectedPad (random.nextInt (KrTableSizes::numChordTypes));
                break;
            case 3:
                model.setGospelActiveForPads (random.nextBool());
                break;
            case 4:
                model.setStrumForPads (random.nextDouble());
                break;
            case 5:
                model.setDelayGridActiveForPads (random.nextBool());
                break;
            case 6:
                // Delays stay small (0..0.05 normalised), so delayed notes fall within a few
                // blocks.
                model.setVoiceDelayNormalizedForPads (voice, random.nextDouble() * 0.05);
                break;
            case 7:
                pad.repeaterActive = random.nextBool();
                break;
            case 8:
                pad.voices[(size_t) voice].repeaterActive = random.nextBool();
                break;
            case 9:
                pad.voices[(size_t) voice].repeaterGridActive = random.nextBool();
                break;
            case 10:
                // One draw in eight sets 0 Hz; the others set 1..41 Hz.
                pad.voices[(size_t) voice].repeaterFreeSpeedHz = random.nextInt (8) == 0 ? 0.0 : 1.0 + random.nextDouble() * 40.0;
                break;
            case 11:
                // Assigned directly, so loop lengths 0..24 reach the engine without passing
                // through setVoiceLoopLength.
                pad.voices[(size_t) voice].repeaterLoopLength = (KrLoopLength) random.nextInt (25);
                break;
            case 12:
                model.setGlobalOctave (octaveOptionFromIndex (random.nextInt (3)));
                break;
            case 13:
                pad.retriggerOctActive = random.nextBool();
                pad.retriggerChordTypeActive = random.nextBool();
                pad.retriggerRepeaterActive = random.nextBool();
                model.setScaleIndex (random.nextInt (KrTableSizes::numScales));
                break;
            default:
                break;
        }
    }

    juce::Random random;
    KrProcessor processor;
    // Member order matters: processor is declared above these references, so it is constructed
    // before they bind into its manager.
    KrChordsModel& model = processor.getManager().getChordsModel();
    KrMidiRepeater& repeater = processor.getManager().getMidiRepeater();
    juce::AudioBuffer<float> audio { 2, 512 };
    std::set<std::pair<int, int>> held; // (channel, note) of input notes not yet released
    SoundingNotes sounding;
};
} // namespace

TEST (ChordEngineProperties, RandomSessionsLeaveNothingSoundingAndStayInsideTheirBlocks)
{
    // Each seed gets a fresh session, so the seeds do not share state.
    for (const juce::int64 seed : { 1, 2, 3, 4, 5, 6, 7, 8 })
    {
        // Adds the seed to every failure message raised in this scope.
        SCOPED_TRACE ("seed " + std::to_string (seed));
        RandomSession session (seed);
        session.run (10000);
        session.releaseEverythingAndDrain();
        session.expectSilence();
    }
}
