// A chord set read before (a preset, a host state) or an undo step is put in place under the
// callback lock, which the host's audio thread takes for every block: inside that hold nothing is
// queued for the message thread, and what is to be told reaches it after the release, once each.
#include "ChordsModelRecorder.h"
#include "engine/tables/KrCallbackLockHold.h"
#include "engine/tables/KrMessageThreadPump.h"
#include "support/TestSupport.h"
#include <functional>
#include <map>
#include <optional>
#include <thread>

namespace
{
struct PutInPlace : ChordsModelFixture
{
    static juce::uint64 posts() { return KrMessageThreadPump::countPostsFromThisThread(); }
    static void deliverQueuedCalls() { KrMessageThreadPump::getShared()->drainAll(); }

    // The chord set of another instance with another scale, single-chord mode off and the scale
    // keyboard shown.
    static std::unique_ptr<juce::XmlElement> otherChordSet (bool asPreset, int scaleIndex)
    {
        KrProcessor other;
        other.getManager().getMidiManager().storeInputChannel (scaleIndex % 16);
        auto& otherModel = other.getManager().getChordsModel();
        otherModel.setScaleIndex (scaleIndex);
        otherModel.setSingleChordModeActive (false, false);
        otherModel.setShowScaleKeyaboard (true, false);
        auto root = std::make_unique<juce::XmlElement> (KrIds::stateIdentifier);
        other.getManager().saveState (root.get(), asPreset);
        return root;
    }

    KrActionManager& history = processor.getManager().getActionManager();
};
} // namespace

TEST_F (PutInPlace, QueuesNothingWhileItHoldsTheCallbackLockAndTellsEachCallOnceAfterTheRelease)
{
    std::unique_ptr<KrExposedParameter> singleChordMode (model.getSingleChordModeActiveParameter());
    std::unique_ptr<KrExposedParameter> scaleKeyboard (model.getShowScaleKeyaboardParameter());
    singleChordMode->addListener (&recorder);
    scaleKeyboard->addListener (&recorder);

    const auto preset = otherChordSet (true, 9);
    const auto hostState = otherChordSet (false, 21);
    const auto standalonePreset = otherChordSet (true, 7);

    auto edit = [this] {
        model.setScaleIndex (5);
        history.beginAction();
        model.setScaleIndex (33);
        model.setSingleChordModeActive (false, false);
        history.commitAction();
    };

    // No listener runs while a block would wait for the lock.
    int callsUnderTheLock = 0;
    auto countIfHeld = [&] {
        std::thread other ([&] {
            if (! processor.getCallbackLock().tryEnter())
                ++callsUnderTheLock;
            else
                processor.getCallbackLock().exit();
        });
        other.join();
    };
    recorder.onCall = [&] (const std::string&) { countIfHeld(); };

    struct MidiSettingsHeard : KrMidiManager::Listener
    {
        void midiSettingsLoaded() override
        {
            ++calls;
            onCall();
        }

        std::function<void()> onCall;
        int calls = 0;
    } midiSettings;

    midiSettings.onCall = countIfHeld;

    auto& midi = processor.getManager().getMidiManager();
    midi.addListener (&midiSettings);

    // Each case prepares what is read before the lock and gives what runs under it.
    struct Case
    {
        const char* name;
        std::function<std::function<void()>()> prepare;
        std::string scaleTold;
        int hostPushes;
        bool standalone = false; // read and put in place as the standalone program does
    };

    const Case cases[] = {
        { "preset", [&] { return processor.getManager().readPresetState (*preset); }, "scaleIndexChanged 9", 2 },
        { "preset in the standalone program", [&] { return processor.getManager().readPresetState (*standalonePreset); },
          "scaleIndexChanged 7", 2, true },
        { "host state", [&] {
             auto state = std::make_shared<KrStoredChordsState> (model.readStoredState (hostState.get(), false));
             return std::function<void()> ([this, state] { model.applyStoredState (*state, true); });
         },
          "scaleIndexChanged 21", 0 },
        { "undo", [&] {
             edit();
             return std::function<void()> ([this] { history.undo(); });
         },
          "scaleIndexChanged 5", 1 },
        { "redo", [&] { return std::function<void()> ([this] { history.redo(); }); }, "scaleIndexChanged 33", 1 },
    };

    for (const auto& c : cases)
    {
        model.setShowScaleKeyaboard (false, false);
        model.setSingleChordModeActive (true, false);
        deliverQueuedCalls();
        std::optional<testing_support::StandaloneForThisScope> standalone;

        if (c.standalone)
            standalone.emplace();

        const auto putInPlace = c.prepare();
        deliverQueuedCalls();
        recorder.take();

        const auto before = posts();
        juce::uint64 postedInside = 0;

        {
            const KrCallbackLockHold hold (processor.getCallbackLock());
            putInPlace();
            postedInside = posts() - before;
        }

        standalone.reset();
        EXPECT_EQ (postedInside, 0u) << c.name << ": queued while a block would wait";
        EXPECT_EQ (std::exchange (callsUnderTheLock, 0), 0) << c.name << ": a listener ran while a block would wait";
        EXPECT_GT (posts(), before) << c.name << ": nothing queued after the release";

        deliverQueuedCalls();
        const auto log = recorder.take();
        std::map<std::string, int> told;
        int hostPushes = 0;

        for (const auto& entry : log)
        {
            if (entry == "host begin")
                ++hostPushes;
            else if (entry.rfind ("host", 0) != 0)
                ++told[entry];
        }

        EXPECT_EQ (told[c.scaleTold], 1) << c.name;
        EXPECT_EQ (std::exchange (midiSettings.calls, 0), c.standalone ? 1 : 0) << c.name;
        EXPECT_EQ (hostPushes, c.hostPushes) << c.name;

        for (const auto& [entry, times] : told)
        {
            EXPECT_EQ (times, 1) << c.name << ": " << entry << " told more than once";
        }
    }

    EXPECT_EQ (midi.getMidiInputChannel(), 7) << "the standalone program's preset";
    recorder.onCall = nullptr;
    midi.removeListener (&midiSettings);
    singleChordMode->removeListener (&recorder);
    scaleKeyboard->removeListener (&recorder);
}
