#pragma once

#include <JuceHeader.h>
#include <array>
#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

// A host's audio thread: 64-sample blocks at 44.1 kHz into the hosted plug-in, paced to real
// time as a sound card's callbacks come (a late block is not made up for with a burst), each
// timed through the VST3 process call. Every eighth block carries a note (the next key down, or
// the one before released), so chord building, its strum and the keys run as they do in use. It runs under SCHED_FIFO where the system permits, else
// at normal priority. Blocks are counted and their times kept by phase, which the controlling
// thread switches while they run.
class BenchAudioThread
{
public:
    static constexpr int blockSize = 64;
    static constexpr double sampleRate = 44100.0;

    enum Phase : std::uint8_t
    {
        warmUp,
        scenario,
        idle,
        numPhases
    };

    // Starts at once; `controller` is the MIDI controller pressController sends.
    BenchAudioThread (juce::AudioPluginInstance& plugin, int controller);
    ~BenchAudioThread();

    BenchAudioThread (const BenchAudioThread&) = delete;
    BenchAudioThread& operator= (const BenchAudioThread&) = delete;

    // Once the first block has been played: whether the thread got SCHED_FIFO, and a line saying so.
    bool isRealTime() const { return realTime; }
    juce::String scheduling() const;

    void setPhase (Phase phase) { current = phase; }
    int blocksIn (Phase phase) const { return blockCounts[phase].load(); }
    // Until that many blocks of the phase have been played, running the host's message loop.
    void waitForBlocks (Phase phase, int count) const;

    // The controller at 127 in the next block and at 0 in the block after it, as a MIDI
    // controller's button sends them.
    void pressController() { ++pendingPresses; }

    // The longest run of the phase's blocks that held their input back (the lock probe saw their
    // tries find a lock held, and no sleep): the first of them played that many blocks late.
    int longestHeldRunIn (Phase phase) const { return longestHeldRun[phase].load(); }

    void stop();
    // The times of the phase's blocks in microseconds, in the order played (after stop).
    std::vector<double> microsecondsOf (Phase phase) const;
    // The page faults the audio thread took in each of the phase's blocks, in the same order.
    std::vector<int> pageFaultsOf (Phase phase) const;

private:
    void run();
    void playBlock();

    juce::AudioPluginInstance& plugin;
    const int controller;
    juce::AudioBuffer<float> audio { 2, blockSize };
    juce::MidiBuffer midi;
    bool pressed = false;
    int numPlayed = 0, numNoteEvents = 0;

    // About two minutes of blocks; beyond that blocks still play but are not kept.
    static constexpr int capacity = 180000;
    std::vector<float> times = std::vector<float> (capacity);
    std::vector<int> faults = std::vector<int> (capacity);
    std::vector<Phase> phases = std::vector<Phase> (capacity);
    int numKept = 0;

    std::atomic<Phase> current { warmUp };
    std::array<std::atomic<int>, numPhases> blockCounts {}, longestHeldRun {};
    int heldRun = 0;
    std::atomic<int> pendingPresses { 0 };
    std::atomic<bool> started { false }, stopping { false };
    bool realTime = false;
    int priority = 0;
    juce::String refusal;
    std::thread thread;
};
