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
constexpr int listenerMilliseconds = 60;

// Tells when its first callback starts, then spends 60 ms in it.
class SlowListener
{
public:
    explicit SlowListener (KrChordsModel& m) : model (m)
    {
        recorder.onCall = [this] (const std::string& name) {
            if (firstCall.empty())
            {
                {
                    const std::lock_guard<std::mutex> lock (mutex);
                    firstCall = name;
                }

                started.notify_all();
                juce::Thread::sleep (listenerMilliseconds);
            }
        };
        model.addListener (&recorder);
    }

    ~SlowListener() { model.removeListener (&recorder); }

    // Audio thread: waits (with a generous limit) until the listener is inside its callback.
    bool waitUntilInside()
    {
        std::unique_lock<std::mutex> lock (mutex);
        return started.wait_for (lock, std::chrono::seconds (20), [this] { return ! firstCall.empty(); });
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
    std::condition_variable started;
    std::string firstCall;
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

// How long a block takes while a listener is inside its call for the change a block before made.
double blockMillisecondsDuringTheListener (const Change& change, std::string& firstCall)
{
    KrProcessor processor;
    processor.prepareToPlay (44100.0, 512);
    change.prepare (processor);
    drainPostedCalls();

    SlowListener listener (processor.getManager().getChordsModel());
    std::atomic<double> milliseconds { -1.0 };

    std::thread audio ([&] {
        juce::AudioBuffer<float> buffer (2, 512);
        auto midi = change.block();
        processor.processBlock (buffer, midi);

        if (! listener.waitUntilInside())
        {
            milliseconds = 1.0e9; // the change never reached the listener
            return;
        }

        juce::MidiBuffer empty;
        const auto start = juce::Time::getMillisecondCounterHiRes();
        processor.processBlock (buffer, empty);
        milliseconds = juce::Time::getMillisecondCounterHiRes() - start;
    });

    const auto ended = testing_support::pumpUntil ([&] { return milliseconds.load() >= 0.0; }, 60000);
    audio.join();
    firstCall = listener.getFirstCall();
    return ended ? milliseconds.load() : 1.0e9;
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
        const auto milliseconds = blockMillisecondsDuringTheListener (change, firstCall);
        EXPECT_FALSE (firstCall.empty()) << change.what << ": no listener call";

        // A block takes microseconds; one that waited for the listener takes its 60 ms.
        EXPECT_LT (milliseconds, listenerMilliseconds / 2) << change.what << " (the listener's first call: " << firstCall << ")";
    }
}
