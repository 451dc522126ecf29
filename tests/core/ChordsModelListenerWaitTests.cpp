#include "ChordsModelRecorder.h"
#include "MidiMappingsTestSupport.h"
#include "support/TestSupport.h"
#include <condition_variable>
#include <functional>
#include <thread>

using namespace midi_learn_testing;

// A change the blocks make reaches the model's listeners later, on the message thread. However
// long a listener takes there (widget work at its worst), the blocks run meanwhile do not wait
// for it: the call runs without the model lock that every block takes.
namespace
{
// Tells when its first callback starts, then stays in it until the audio thread has run a block
// meanwhile, or for 20 s at most: a block that waits for the call ends only after it.
class SlowListener
{
public:
    explicit SlowListener (KrChordsModel& m) : model (m)
    {
        recorder.onCall = [this] (const std::string& name) {
            std::unique_lock<std::mutex> lock (mutex);

            if (! firstCall.empty())
                return;

            firstCall = name;
            changed.notify_all();
            changed.wait_for (lock, std::chrono::seconds (20), [this] { return blockEnded; });
            left = true;
        };
        model.addListener (&recorder);
    }

    ~SlowListener() { model.removeListener (&recorder); }

    // Audio thread: waits (with a generous limit) until the listener is inside its callback.
    bool waitUntilInside()
    {
        std::unique_lock<std::mutex> lock (mutex);
        return changed.wait_for (lock, std::chrono::seconds (20), [this] { return ! firstCall.empty(); });
    }

    // Audio thread, after its block: whether the listener was still inside its call, and lets
    // it go.
    bool blockEndedWhileInside()
    {
        const std::lock_guard<std::mutex> lock (mutex);
        blockEnded = true;
        changed.notify_all();
        return ! left;
    }

    std::string getFirstCall()
    {
        const std::lock_guard<std::mutex> lock (mutex);
        return firstCall;
    }

private:
    KrChordsModel& model;
    ChordsModelRecorder recorder;
    std::mutex mutex;
    std::condition_variable changed;
    std::string firstCall;
    bool blockEnded = false, left = false;
};

struct Change
{
    const char* what;
    std::function<void (KrProcessor&)> prepare; // on the message thread, before listening
    std::function<juce::MidiBuffer()> block;    // what the changing block receives
};

juce::MidiBuffer events (std::initializer_list<juce::MidiMessage> messages)
{
    juce::MidiBuffer midi;
    for (const auto& m : messages)
        midi.addEvent (m, 0);
    return midi;
}

void map (KrProcessor& processor, const char* identifier, int cc)
{
    const auto document = mappingDocument ({ { identifier, juce::String (cc) } });
    processor.getManager().getMidiMappingsManager().loadFromXml (document.get(), false);
}

// Whether a block run while a listener is inside its call for the change a block before made
// ends before that call does.
bool blockEndsWhileTheListenerTakesItsTime (const Change& change, std::string& firstCall)
{
    KrProcessor processor;
    processor.prepareToPlay (44100.0, 512);
    change.prepare (processor);
    drainPostedCalls();

    SlowListener listener (processor.getManager().getChordsModel());
    std::atomic<int> outcome { -1 }; // -1: running, 0: the block waited or no call came, 1: it did not wait

    std::thread audio ([&] {
        juce::AudioBuffer<float> buffer (2, 512);
        auto midi = change.block();
        processor.processBlock (buffer, midi);

        if (! listener.waitUntilInside())
        {
            outcome = 0; // the change never reached the listener
            return;
        }

        juce::MidiBuffer empty;
        processor.processBlock (buffer, empty);
        outcome = listener.blockEndedWhileInside() ? 1 : 0;
    });

    testing_support::pumpUntil ([&] { return outcome.load() >= 0; }, 60000);
    audio.join();
    firstCall = listener.getFirstCall();
    return outcome.load() == 1;
}
} // namespace

TEST (ChordsModelListenerWait, ABlockRunsOnWhileAListenerTakesItsTimeOverWhatTheBlocksChanged)
{
    const Change changes[] = {
        { "a note-on that selects its pad",
          [] (KrProcessor& p) {
              auto& model = p.getManager().getChordsModel();
              model.setSingleChordModeActive (false, false);
              model.setSelectedPads (0, true, true);
          },
          [] { return events ({ juce::MidiMessage::noteOn (1, 61, (juce::uint8) 100) }); } }, // pad 2's trigger note
        { "a stop served in a block",
          [] (KrProcessor& p) { p.getManager().getChordsModel().requestAllNotesOff(); },
          [] { return juce::MidiBuffer(); } },
        { "a MIDI-learned chord-type command",
          [] (KrProcessor& p) { map (p, "chord_type", 20); },
          [] { return events ({ juce::MidiMessage::controllerEvent (1, 20, 90) }); } },
        { "a MIDI-learned show_Keyboard_Chord",
          [] (KrProcessor& p) { map (p, "show_Keyboard_Chord", 21); },
          [] { return events ({ juce::MidiMessage::controllerEvent (1, 21, 127) }); } },
    };

    for (const auto& change : changes)
    {
        std::string firstCall;
        const auto blockEndedFirst = blockEndsWhileTheListenerTakesItsTime (change, firstCall);
        EXPECT_FALSE (firstCall.empty()) << change.what << ": no listener call";
        EXPECT_TRUE (blockEndedFirst) << change.what << ": the block waited for the listener's first call, " << firstCall;
    }
}
