// Another thread of the program holds what a block needs (the chords model while an edit, a
// put-in-place or the editor's copy runs; the scale; a keyboard state while the editor's keyboard
// presses a key) while the host's audio thread plays: no block waits for it. A block that finds
// the model held sends nothing and keeps its input; the next block that gets the model plays the
// kept blocks one by one, as they would have played, their output at its start, then its own.
// Input is held back for about 10 ms of samples at most: the block after that waits for the model.
#include "ProcessorOutputRig.h"
#include "engine/tables/IdentifierStrings.h"
#include "engine/tables/KrMessageThreadPump.h"
#include "support/TestSupport.h"
#include <algorithm>
#include <atomic>
#include <functional>
#include <thread>

namespace
{
constexpr int blockSize = 64;
constexpr int numBlocks = 140;
constexpr int firstHeldBlock = 10, endOfHeldBlocks = 70;

// An instance at 44.1 kHz in 64-sample blocks whose current pad strums its voices over several
// blocks (a block and a half apart), doubles them an octave up and repeats every other voice at
// 20 Hz (a repeat every 34 blocks).
struct Session
{
    Session()
    {
        processor.prepareToPlay (44100.0, blockSize);
        auto& pad = model.pads[0];
        pad.gospelActive = true;
        pad.repeaterActive = true;

        for (size_t v = 0; v < pad.voices.size(); ++v)
        {
            pad.voices[v].delayNormalized = 0.0007 * (double) v; // 2 ms a voice
            pad.voices[v].repeaterActive = v % 2 == 0;
            pad.voices[v].repeaterGridActive = false;
            pad.voices[v].repeaterFreeSpeedHz = 20.0;
        }
    }

    // The notes of one block, as a receiver hears them in order (positions left out: a block
    // that waited is heard later, at the start of a block).
    void play (int block)
    {
        auto midi = inputOf (block);
        juce::AudioBuffer<float> audio (2, blockSize);
        processor.processBlock (audio, midi);
        receiver.hear (midi);

        for (const auto event : midi)
            heard.push_back (describeEvent (event.getMessage(), 0).substr (2));
    }

    // Keys pressed and released across the blocks, some of them while the model is held.
    static juce::MidiBuffer inputOf (int block)
    {
        juce::MidiBuffer midi;
        const auto add = [&midi] (const juce::MidiMessage& m, int position) { midi.addEvent (m, position); };

        switch (block)
        {
            case 2:
                add (on (62, 100), 10);
                break;
            case 14:
                add (on (64, 90), 30);
                break;
            case 55:
                add (off (64), 5);
                break;
            case 56:
                add (on (65, 80), 0);
                break;
            case 69:
                add (off (65), 63);
                add (off (62), 63);
                break;
            case 75:
                add (on (67, 70), 20);
                break;
            case 120:
                add (off (67), 0);
                break;
            default:
                break;
        }

        return midi;
    }

    KrProcessor processor;
    KrChordsModel& model = processor.getManager().getChordsModel();
    OutputReceiver receiver;
    std::vector<std::string> heard;
};

// Another chord set, as a preset or a host state brings one: another chord type, scale and
// strum on every pad.
std::unique_ptr<juce::XmlElement> anotherChordSet()
{
    Session source;
    auto& model = source.model;

    for (auto& pad : model.pads)
    {
        pad.setChordSelectedIndex (7);

        for (size_t v = 0; v < pad.voices.size(); ++v)
            pad.voices[v].delayNormalized = 0.0005 * (double) (pad.voices.size() - v);
    }

    model.setScaleIndex (12);
    auto state = std::make_unique<juce::XmlElement> (KrIds::stateIdentifier);
    source.processor.getManager().saveState (state.get(), false);
    return state;
}

void putInPlace (KrChordsModel& model, const juce::XmlElement& chordSet)
{
    auto read = model.readStoredState (&chordSet, false);
    model.applyStoredState (read, true);
}
} // namespace

TEST (ProcessorWhileTheModelIsHeld, BlocksHoldBackAboutTenMillisecondsThenWaitAndEveryNoteComesInOrderWithTheChordSetPutInPlace)
{
    const auto chordSet = anotherChordSet();
    Session reference, held;

    for (int block = 0; block < firstHeldBlock; ++block)
    {
        reference.play (block);
        held.play (block);
    }

    // The reference gets the chord set before the blocks that the other instance plays while
    // another thread holds its model and puts the same chord set in place.
    putInPlace (reference.model, *chordSet);

    for (int block = firstHeldBlock; block < endOfHeldBlocks; ++block)
        reference.play (block);

    juce::WaitableEvent modelHeld, letGo;
    std::thread holder ([&] {
        const juce::ScopedLock sl (held.model.getLock());
        modelHeld.signal();
        letGo.wait (60000);
        putInPlace (held.model, *chordSet);
    });

    ASSERT_TRUE (modelHeld.wait (60000));
    const auto heardBefore = held.heard.size();
    std::atomic<int> blocksPlayed { 0 };
    std::atomic<long> audioThread { 0 };

    std::thread audio ([&] {
        audioThread = testing_support::currentThreadId();

        for (int block = firstHeldBlock; block < endOfHeldBlocks; ++block)
        {
            held.play (block);
            ++blocksPlayed;
        }
    });

    // 441 samples at 44.1 kHz: seven blocks of 64 are held back, the eighth waits.
    const auto waited = testing_support::pumpUntil ([&] { return audioThread != 0 && blocksPlayed == 7 && testing_support::threadIsAsleep (audioThread); });
    const auto playedBeforeTheWait = blocksPlayed.load();
    const auto heardWhileHeld = held.heard.size() - heardBefore;
    letGo.signal();
    holder.join();
    audio.join();

    EXPECT_TRUE (waited) << "no block waited once the held input reached its bound";
    EXPECT_EQ (playedBeforeTheWait, 7);
    EXPECT_EQ (heardWhileHeld, 0u) << "a block played while the chord set was being replaced";

    for (int block = endOfHeldBlocks; block < numBlocks; ++block)
    {
        reference.play (block);
        held.play (block);
    }

    EXPECT_EQ (held.heard, reference.heard) << "not every note of the reference, in its order";
    EXPECT_GT (reference.heard.size(), 60u) << "the session plays strums, doubles and repeats";
    EXPECT_EQ (reference.receiver.numOpen(), 0);
    EXPECT_EQ (held.receiver.numOpen(), 0) << "a note was left on";
}

//==============================================================================================
// What another thread of the program may hold while a block runs, each on a thread of its own
// until released: a block that needs it still returns, and what it owes comes later.
namespace
{
using testing_support::HeldElsewhere;
using testing_support::holdingTheLock;

// A key pressed on a keyboard state's display by another thread, whose press stops inside the
// state's own lock (in a listener of the state) until released.
struct KeyPressInsideTheLock : juce::MidiKeyboardState::Listener
{
    explicit KeyPressInsideTheLock (juce::MidiKeyboardState& s) : state (s) { state.addListener (this); }
    ~KeyPressInsideTheLock() override { state.removeListener (this); }

    HeldElsewhere::Hold hold()
    {
        return [this] (juce::WaitableEvent& held, juce::WaitableEvent& release) {
            heldEvent = &held;
            releaseEvent = &release;
            state.noteOn (1, 100, 1.0f);
            heldEvent = nullptr;
            state.noteOff (1, 100, 0.0f);
        };
    }

    void handleNoteOn (juce::MidiKeyboardState*, int, int note, float) override
    {
        if (note != 100 || heldEvent == nullptr)
            return;

        heldEvent->signal();
        releaseEvent->wait (60000);
    }

    void handleNoteOff (juce::MidiKeyboardState*, int, int, float) override {}

    juce::MidiKeyboardState& state;
    juce::WaitableEvent* heldEvent = nullptr;
    juce::WaitableEvent* releaseEvent = nullptr;
};

struct HeldWhileABlockRuns : ::testing::Test, ProcessorOutputRig
{
    // Runs the call on an "audio" thread that has played a block before (as a host's has);
    // whether it returned within the limit, however long the other thread holds on.
    bool returnsOnAnAudioThread (const std::function<void()>& call)
    {
        returned.reset();
        std::thread audioThread ([this, call] {
            juce::AudioBuffer<float> silence (2, 64);
            juce::MidiBuffer nothing;
            processor.processBlock (silence, nothing);
            call();
            returned.signal();
        });

        const auto inTime = returned.wait (30000);
        pending = std::move (audioThread);
        return inTime;
    }

    // The audio thread of the last call, joined once what it waited for is released.
    std::thread pending;
    juce::WaitableEvent returned;
};
} // namespace

TEST_F (HeldWhileABlockRuns, NoBlockWaitsAndWhatItOwesComesOnceTheHoldEnds)
{
    auto& manager = processor.getManager();
    KeyPressInsideTheLock chordKeys (*model.getKeyboardState());
    KeyPressInsideTheLock playKeys (manager.getMidiManager().getKeyboardState());
    auto& singleChordMode = *processor.getParameters()[2];

    struct Case
    {
        const char* name;
        HeldElsewhere::Hold hold;
        std::function<void()> onTheAudioThread;
        std::function<bool()> owedAfterwards;
    };

    std::vector<std::string> output;
    const auto playChord = [&] { output = describeBlock (block ({ { on (62), 0 } })); };
    const auto playedTheChord = [&] {
        if (output.empty())
            output = describeBlock (block());

        return std::any_of (output.begin(), output.end(), [] (const std::string& e) { return e.find (" on ") != std::string::npos; });
    };

    const Case cases[] = {
        { "the chords model", holdingTheLock (model.getLock()), playChord, playedTheChord },
        { "the scale", holdingTheLock (model.scale.getLock()), playChord, playedTheChord },
        { "the chord's keys, pressed on the editor's display", chordKeys.hold(), playChord, playedTheChord },
        { "the play keys, pressed on the editor's keyboard", playKeys.hold(), playChord, playedTheChord },
        { "the chords model, while the host sets a switch", holdingTheLock (model.getLock()),
          [&] { singleChordMode.setValue (0.0f); },
          [&] {
              block();
              return ! model.singleChordModeActive.load();
          } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        model.setSingleChordModeActive (true, true);
        block ({ { off (62), 0 } });
        output.clear();

        HeldElsewhere held (c.hold);
        EXPECT_TRUE (returnsOnAnAudioThread (c.onTheAudioThread)) << "the audio thread waited";
        held.release();
        pending.join();
        EXPECT_TRUE (c.owedAfterwards()) << "what the block owed never came";
        KrMessageThreadPump::getShared()->drainAll();
    }
}

// A host rendering offline runs blocks faster than real time and nothing plays them live: there a
// block waits for the model, so the rendered notes keep their places.
TEST (ProcessorRenderingOffline, ABlockWaitsForTheModelAndPlaysInPlace)
{
    KrProcessor processor;
    processor.prepareToPlay (44100.0, 64);
    processor.setNonRealtime (true);
    auto& model = processor.getManager().getChordsModel();

    testing_support::LockHeldElsewhere held (model.getLock());
    std::atomic<long> audioThread { 0 };
    std::vector<std::string> played;
    std::thread audio ([&] {
        audioThread = testing_support::currentThreadId();
        juce::AudioBuffer<float> buffer (2, 64);
        auto midi = Session::inputOf (2);
        processor.processBlock (buffer, midi);
        played = describeBlock (midi);
    });

    const auto waited = testing_support::pumpUntil ([&] { return audioThread != 0 && testing_support::threadIsAsleep (audioThread); });
    held.release();
    audio.join();

    EXPECT_TRUE (waited) << "the block did not wait for the model";
    ASSERT_FALSE (played.empty());
    EXPECT_EQ (played.front().substr (0, 3), "10 ") << "the chord is not at its key's place";
}
