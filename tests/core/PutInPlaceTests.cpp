// A chord set read before (a preset, a host state) or an undo step is put in place under the
// callback lock, which the host's audio thread takes for every block: inside that hold nothing is
// queued for the message thread, and what is to be told reaches it after the release, once each.
#include "ChordsModelRecorder.h"
#include "engine/tables/IdentifierStrings.h"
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

    // The keys of the display-only keyboard show the current pad's chord.
    struct KeysShown : juce::MidiKeyboardState::Listener
    {
        void handleNoteOn (juce::MidiKeyboardState*, int, int, float) override { onCall(); }
        void handleNoteOff (juce::MidiKeyboardState*, int, int, float) override { onCall(); }

        std::function<void()> onCall;
    } keys;

    int keyChanges = 0;
    keys.onCall = [&] {
        ++keyChanges;
        countIfHeld();
    };
    model.getKeyboardState()->addListener (&keys);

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

    EXPECT_GT (keyChanges, 0) << "the keyboard never showed another chord";
    model.getKeyboardState()->removeListener (&keys);
    EXPECT_EQ (midi.getMidiInputChannel(), 7) << "the standalone program's preset";
    recorder.onCall = nullptr;
    midi.removeListener (&midiSettings);
    singleChordMode->removeListener (&recorder);
    scaleKeyboard->removeListener (&recorder);
}

//==============================================================================================
// A preset is read before the callback lock is taken and put in place under it: a host state, an
// undo, an edit or a second preset may land in between. What the preset leaves to the model and
// the rules that depend on the model are judged when it is put in place, so the result is the
// one the landing change followed by the preset gives, never a mix of the two.
namespace
{
juce::String chordsStateOf (KrProcessor& processor)
{
    juce::XmlElement parent ("state");
    processor.getManager().getChordsModel().saveStateToXml (&parent, false);
    return parent.toString();
}

juce::XmlElement* chordOf (juce::XmlElement& root, int pad)
{
    return root.getChildByName ("chordsModel")->getChildByName ("chords")->getChildByName ("chord" + juce::String (pad));
}

// A preset with scale 12 and pad 0's bass transposed by 3, whose pad 0 leaves to the model its
// voice 1's velocity and whether chord type 5 is among those a retrigger may pick.
std::unique_ptr<juce::XmlElement> presetLeavingSomeToTheModel()
{
    KrProcessor source;
    source.getManager().getChordsModel().setScaleIndex (12);
    auto preset = std::make_unique<juce::XmlElement> ("preset");
    source.getManager().saveState (preset.get(), true);

    auto* pad = chordOf (*preset, 0);
    pad->setAttribute ("tranposeBassNote", 3);
    pad->getChildByName ("voice1")->removeAttribute ("velocity");
    auto* chordTypes = pad->getChildByName ("availableChordIndexForRetrigger");
    chordTypes->removeChildElement (chordTypes->getChildElement (5), true);
    return preset;
}

// A host state whose pad 0 has its bass voice locked with a transpose of 7, and voice 1 at
// velocity 11.
juce::MemoryBlock hostStateWithALockedBass()
{
    KrProcessor source;
    auto& model = source.getManager().getChordsModel();
    model.setSelectedPads (0, true, true);
    model.setTransposeBassNoteForPads (7);
    model.setVoiceLockActiveForPads (0, true);
    model.setVoiceVelocityForPads (1, 11);
    juce::MemoryBlock block;
    source.getStateInformation (block);
    return block;
}

// Another preset whose pad 0 has voice 1 at velocity 42.
std::unique_ptr<juce::XmlElement> presetWithVelocity42()
{
    KrProcessor source;
    auto& model = source.getManager().getChordsModel();
    model.setSelectedPads (0, true, true);
    model.setVoiceVelocityForPads (1, 42);
    auto preset = std::make_unique<juce::XmlElement> ("preset");
    source.getManager().saveState (preset.get(), true);
    return preset;
}

void putPresetInPlace (KrProcessor& processor, const std::function<void()>& putInPlace)
{
    const KrCallbackLockHold hold (processor.getCallbackLock());
    putInPlace();
}
} // namespace

TEST (PresetReadBeforeAChange, IsPutInPlaceAsIfReadAfterIt)
{
    const auto preset = presetLeavingSomeToTheModel();
    const auto hostState = hostStateWithALockedBass();
    const auto secondPreset = presetWithVelocity42();

    auto voice1Edit = [] (KrProcessor& p) {
        auto& history = p.getManager().getActionManager();
        history.beginAction();
        p.getManager().getChordsModel().setVoiceVelocityForPads (1, 20);
        history.commitAction();
    };

    struct Case
    {
        const char* name;
        std::function<void (KrProcessor&)> before; // on both instances, before the preset is read
        std::function<void (KrProcessor&)> landing;
    };

    const Case cases[] = {
        { "host state", [] (KrProcessor&) {}, [&] (KrProcessor& p) { p.setStateInformation (hostState.getData(), (int) hostState.getSize()); } },
        { "undo", voice1Edit, [] (KrProcessor& p) { p.getManager().getActionManager().undo(); } },
        { "edit", [] (KrProcessor&) {}, [] (KrProcessor& p) {
             auto& model = p.getManager().getChordsModel();
             model.setKeepOnPresetSwitch (KrIds::Scale, true);
             model.setIncludedInGlobalRandom (KrIds::Scale_Root, true);
             model.setChordIncludedInRetriggerForSelectedPad (5, false);
             model.setVoiceVelocityForPads (1, 30); } },
        { "second preset", [] (KrProcessor&) {}, [&] (KrProcessor& p) { putPresetInPlace (p, p.getManager().readPresetState (*secondPreset)); } },
    };

    for (const auto& c : cases)
    {
        KrProcessor interleaved, landingFirst, presetFirst;

        for (auto* p : { &interleaved, &landingFirst, &presetFirst })
            c.before (*p);

        const auto putInPlace = interleaved.getManager().readPresetState (*preset);
        c.landing (interleaved);
        putPresetInPlace (interleaved, putInPlace);

        c.landing (landingFirst);
        putPresetInPlace (landingFirst, landingFirst.getManager().readPresetState (*preset));

        putPresetInPlace (presetFirst, presetFirst.getManager().readPresetState (*preset));
        c.landing (presetFirst);

        const auto result = chordsStateOf (interleaved);
        EXPECT_EQ (result, chordsStateOf (landingFirst)) << c.name << ": not the result of the change, then the preset";
        EXPECT_NE (chordsStateOf (landingFirst), chordsStateOf (presetFirst)) << c.name << ": the order does not matter here";
    }
}
