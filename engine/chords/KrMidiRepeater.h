#pragma once

#include "engine/chords/KrMidiBlockWriter.h"
#include <array>

class KrEngineOwner;
class KrPlayhead;
class KrChordsModel;
struct KrChordVoice;

// Re-sends the notes of repeating voices while they are held: each repeat is a note-off and a
// note-on of the same note at the same sample, at a free rate in hertz or at a grid note
// length, on the repeater's own sample clock. Runs on the audio thread right after chord
// building, on the block chord building produced. A note-on of a repeating voice starts a cycle
// for its note number, a note-off of that number ends it.
//
// Storage is fixed (one slot per note number) and the output buffer is reserved up front, so
// a block allocates nothing once warm. Everything here is guarded by the chords model's lock
// (the pads' settings are read under it), which the processor holds for the whole block.
class KrMidiRepeater
{
public:
    KrMidiRepeater (KrPlayhead* playhead, KrEngineOwner& manager);

    // Audio thread: passes every event of the block on and adds the block's repeats.
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi);
    void processBlock (int numSamples, juce::MidiBuffer& midi);

    // Ends every running cycle and shows no progress; for a request to silence everything,
    // whose note-offs never pass through here. Audio thread (or with no block running).
    void endAllCycles();

    // Gives the output buffer room for a full block (prepare step).
    void reserveBlockBuffers();

    // Whether a cycle runs for the note number (for tests and the display).
    bool isCycleRunning (int note) const noexcept;

    // A repeat period in samples shorter than this, or not finite, runs no cycle: the block's
    // repeat loop could otherwise never end.
    static constexpr double minimumPeriod = 1.0;

    static constexpr size_t blockBufferBytes = 64 * 1024;

private:
    struct RepeatEntry
    {
        bool running = false;
        double nextTime = 0.0;
        double period = 0.0;
        int padIndex = -1;
        int voiceIndex = -1;
    };

    KrChordsModel& getModel() const noexcept;
    KrChordVoice* findVoice (int padIndex, int voiceIndex) const noexcept;
    bool voiceRepeats (int padIndex, int voiceIndex) const noexcept;
    double getVoicePeriod (const KrChordVoice& voice) const noexcept;
    static bool isUsablePeriod (double period) noexcept;

    void startOrEndCycles (const juce::MidiMessageMetadata& event, double blockStart);
    bool prepareCycle (RepeatEntry& entry, double blockStart);
    int findNextRepeat (double blockStart, int numSamples, int& sample) const noexcept;
    void mergeRepeats (juce::MidiBuffer& midi, double blockStart, int numSamples);
    void endCycle (RepeatEntry& entry) noexcept;
    static void showProgress (KrChordVoice& voice, float progress) noexcept;

    KrPlayhead* playhead;
    KrEngineOwner& manager;
    std::array<RepeatEntry, 128> repeats;
    double position = 0.0;
    juce::uint32 stopRequestsSeen = 0;

    // The notes whose cycles repeat in the current block, in ascending order.
    std::array<int, 128> repeatingNotes {};
    int numRepeatingNotes = 0;

    juce::MidiBuffer output;
    KrMidiBlockWriter writer;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KrMidiRepeater)
};
