/*
 * Drives a hosted plug-in from its own thread, which the constructor starts and waits on until the
 * thread has tried for SCHED_FIFO. run paces playBlock to an absolute monotonic deadline for each
 * block. playBlock builds the block's MIDI from presses queued by pressController, adding a note
 * every eighth block, then times processBlock and writes the block's faults, time and phase into
 * preallocated tables. The controlling thread reads blockCounts and longestHeldRun through atomics
 * while blocks play. The kept tables are plain vectors and are read after stop has joined the
 * thread.
 */
#include "bench/host/BenchAudioThread.h"
#include "bench/BenchMessageLoop.h"
#include "bench/host/BenchLockProbe.h"
#include "bench/host/BenchThreadClock.h"
#include <cerrno>
#include <chrono>
#include <cstring>
#include <pthread.h>
#include <sys/resource.h>
#include <time.h>

namespace
{
// 1e9 * 64 / 44100 is about 1451247 ns once truncated to an integer, so each block lasts about
// 1.45 ms.
constexpr std::int64_t blockNanoseconds = (std::int64_t) (1.0e9 * BenchAudioThread::blockSize / BenchAudioThread::sampleRate);

// Sleeping to an absolute time keeps the loop's own work from drifting the pace, and a sleep cut
// short by a signal restarts toward the same deadline.
void sleepUntil (std::int64_t nanoseconds)
{
    // Splits the count into seconds and remainder, so 3500000000 becomes {3, 500000000}.
    const timespec until { (time_t) (nanoseconds / 1000000000), (long) (nanoseconds % 1000000000) };

    while (clock_nanosleep (CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR)
    {}
}
} // namespace

BenchAudioThread::BenchAudioThread (juce::AudioPluginInstance& pluginToPlay, int controllerToPress)
    : plugin (pluginToPlay), controller (controllerToPress)
{
    // Reserves room up front, so adding a block's few events on the audio thread need not grow the
    // buffer.
    midi.ensureSize (4096);
    // The lambda captures this, so every field run reads is initialised before the thread exists.
    thread = std::thread ([this] { run(); });

    // started is stored after realTime, priority and refusal, so once it reads true, isRealTime
    // and scheduling give settled answers.
    while (! started.load())
        std::this_thread::yield();
}

BenchAudioThread::~BenchAudioThread()
{
    // Joins before the members the thread uses are destroyed. A second call to stop finds the
    // thread no longer joinable.
    stop();
}

void BenchAudioThread::stop()
{
    // run tests this once per block, so stop can wait for one processBlock call plus one block's
    // sleep.
    stopping = true;

    if (thread.joinable())
        thread.join();
}

juce::String BenchAudioThread::scheduling() const
{
    // refusal is the strerror text of the error number pthread_setschedparam returned.
    return realTime ? "SCHED_FIFO priority " + juce::String (priority) : "normal priority (SCHED_FIFO refused: " + refusal + ")";
}

void BenchAudioThread::waitForBlocks (Phase phase, int count) const
{
    // While the audio thread plays, this keeps dispatching the calling thread's messages, and
    // sleeps 1 ms when none was dispatched instead of spinning.
    while (blocksIn (phase) < count)
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
}

std::vector<int> BenchAudioThread::pageFaultsOf (Phase phase) const
{
    std::vector<int> kept;

    // Play order is kept. Blocks past capacity were never stored, so they are absent here.
    for (int i = 0; i < numKept; ++i)
        if (phases[(size_t) i] == phase)
            kept.push_back (faults[(size_t) i]);

    return kept;
}

std::vector<double> BenchAudioThread::microsecondsOf (Phase phase) const
{
    std::vector<double> kept;

    for (int i = 0; i < numKept; ++i)
        if (phases[(size_t) i] == phase)
            kept.push_back (times[(size_t) i]);

    return kept;
}

void BenchAudioThread::run()
{
    // What a host's audio thread asks for (JACK's default is 70 or so; below the kernel's own).
    BenchLockProbe::markAudioThread();
    priority = 70;
    const sched_param parameters { priority };
    // pthread_setschedparam returns an error number rather than setting errno, and returns 0 on
    // success.
    const auto result = pthread_setschedparam (pthread_self(), SCHED_FIFO, &parameters);
    realTime = result == 0;
    refusal = realTime ? juce::String() : juce::String (std::strerror (result));
    started = true;

    // Holds the planned start of the next block.
    auto deadline = benchNanoseconds (CLOCK_MONOTONIC);

    while (! stopping.load())
    {
        playBlock();
        // With the block starting at T and playing for 0.3 ms, the deadline becomes T + 1.45 ms
        // and the thread sleeps about 1.15 ms.
        deadline += blockNanoseconds;
        const auto now = benchNanoseconds (CLOCK_MONOTONIC);

        // A block that ended past the next one's time is followed at once, and the clock starts
        // again from there, as a device does after a dropout.
        if (now >= deadline)
            deadline = now;
        else
            sleepUntil (deadline);
    }
}

void BenchAudioThread::playBlock()
{
    midi.clear();

    // A press spans two blocks, 127 and then 0, so a second queued press waits for the release:
    // two presses give 127, 0, 127, 0 over four blocks.
    if (pressed)
    {
        midi.addEvent (juce::MidiMessage::controllerEvent (1, controller, 0), 0);
        pressed = false;
    }
    else if (pendingPresses.load() > 0)
    {
        --pendingPresses;
        midi.addEvent (juce::MidiMessage::controllerEvent (1, controller, 127), 0);
        pressed = true;
    }

    // Note events 0, 1, 2 and 3 give on 60, off 71, on 61 and off 60, with keys wrapping within 60
    // to 71. Each off releases the key below the one just pressed, so at most two keys are down at
    // once.
    if (numPlayed++ % 8 == 0)
    {
        const auto event = numNoteEvents++;

        if (event % 2 == 0)
            midi.addEvent (juce::MidiMessage::noteOn (1, 60 + (event / 2) % 12, (juce::uint8) 100), 5);
        else
            midi.addEvent (juce::MidiMessage::noteOff (1, 60 + (event / 2 + 11) % 12), 5);
    }

    // The phase is read once, so a switch made mid-block cannot split one block's figures between
    // two phases.
    const auto phase = current.load();
    const auto faultsBefore = benchPageFaultsOfThisThread();
    const auto triesBefore = BenchLockProbe::audioTriesHeld();
    const auto sleepsBefore = BenchLockProbe::audioSleeps();
    const auto start = std::chrono::steady_clock::now();
    plugin.processBlock (audio, midi);
    const auto micros = std::chrono::duration<double, std::micro> (std::chrono::steady_clock::now() - start).count();
    // A held-back block had its tries find a lock held and never slept waiting. Three such blocks
    // in a row followed by a normal one give heldRun 1, 2, 3 and then 0.
    const auto heldBack = BenchLockProbe::audioTriesHeld() > triesBefore && BenchLockProbe::audioSleeps() == sleepsBefore;
    heldRun = heldBack ? heldRun + 1 : 0;

    // Only this thread writes longestHeldRun, so a plain load, compare and store is enough.
    if (heldRun > longestHeldRun[phase].load())
        longestHeldRun[phase] = heldRun;

    // 180000 blocks at about 1.45 ms each is about 261 s of play.
    if (numKept < capacity)
    {
        faults[(size_t) numKept] = (int) (benchPageFaultsOfThisThread() - faultsBefore);
        times[(size_t) numKept] = (float) micros;
        phases[(size_t) numKept] = phase;
        ++numKept;
    }

    // Counted even when the block was not kept.
    ++blockCounts[phase];
}
