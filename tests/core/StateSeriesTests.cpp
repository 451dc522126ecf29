#include "ModelFieldChanges.h"
#include "engine/chords/KrChordsModel.h"
#include "support/LibraryTestSupport.h"
#include <gtest/gtest.h>

// What an instance stores after a series of preset steps, host state loads, edits, undos and
// redos, against the bytes the program has always stored after the same series. Every way the
// chord set is replaced (a preset read into the model, a host state, an undo) meets every
// other here, with the scale and its root kept on preset switches and locked bass voices, whose
// transposes a preset switch must leave alone.
namespace
{
using testing_support::LibraryProcessorFixture;

// 64-bit FNV-1a of the UTF-8 bytes, in hex.
juce::String digestOf (const juce::String& text)
{
    juce::uint64 hash = 14695981039346656037ull;

    for (auto* p = text.toRawUTF8(); *p != 0; ++p)
        hash = (hash ^ (juce::uint8) *p) * 1099511628211ull;

    return juce::String::toHexString ((juce::int64) hash).paddedLeft ('0', 16);
}

class StateSeries : public LibraryProcessorFixture
{
protected:
    StateSeries()
    {
        library.installFactoryPresets (folder);
        library.rescanPresets();
    }

    juce::String storedState()
    {
        juce::MemoryBlock block;
        processor.getStateInformation (block);
        const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getFullPathName();
        return juce::String::fromUTF8 (static_cast<const char*> (block.getData()) + 8, (int) block.getSize() - 9)
            .replace (home, "$HOME");
    }

    // Each step's state is kept whole (written out when the series differs) and compared by its
    // digest: the whole series is two megabytes.
    void record (const juce::String& step)
    {
        const auto state = storedState();
        states << step << "\n"
               << state << "\n";
        digests << step << ": " << digestOf (state) << "\n";
    }

    // As the header's arrows do it: one undo step around the request; the load lands later.
    void step (void (KrLibraryManager::*load)(), const juce::String& label)
    {
        auto& actions = owner.getActionManager();
        actions.beginAction();
        (library.*load)();
        actions.commitAction();
        ASSERT_TRUE (waitForLoads());
        record (label);
    }

    void loadHostState (const juce::MemoryBlock& block, const juce::String& label)
    {
        processor.setStateInformation (block.getData(), (int) block.getSize());
        ASSERT_TRUE (waitForLoads());
        record (label);
    }

    void edit (const std::function<void (KrChordsModel&)>& change, const juce::String& label)
    {
        auto& actions = owner.getActionManager();
        actions.beginAction();
        change (owner.getChordsModel());
        actions.commitAction();
        record (label);
    }

    void undo (const juce::String& label)
    {
        owner.getActionManager().undo();
        record (label);
    }

    void redo (const juce::String& label)
    {
        owner.getActionManager().redo();
        record (label);
    }

    juce::String states, digests;
};

// A state of another instance with every stored chord field changed: it keeps the scale and its
// root on preset switches, and every pad's bass voice is locked with a transpose of its own.
juce::MemoryBlock everythingChangedState()
{
    KrProcessor other;

    {
        const juce::ScopedLock sl (other.getCallbackLock());
        changeEverything (other.getManager().getChordsModel());
    }

    juce::MemoryBlock block;
    other.getStateInformation (block);
    return block;
}
} // namespace

TEST_F (StateSeries, KeepsTheBytesTheProgramHasAlwaysStored)
{
    const auto changed = everythingChangedState();
    ASSERT_GT (library.getDisplayedPresets().size(), 3u);

    library.loadPresetWithName (library.getDisplayedPresets()[1].name);
    ASSERT_TRUE (waitForLoads());
    record ("first load");

    step (&KrLibraryManager::loadNextPreset, "next");
    step (&KrLibraryManager::loadNextPreset, "next again");
    edit (
        [] (KrChordsModel& model) {
            model.setSelectedPads (3, true, true);
            model.setTransposeBassNoteForPads (7);
            model.setVoiceLockActiveForPads (0, true);
            model.setScaleIndex (17);
        },
        "bass voice of pad 3 locked and transposed, another scale");
    step (&KrLibraryManager::loadPreviousPreset, "previous over a locked bass voice");
    undo ("undo of the previous");
    loadHostState (changed, "host state with every field changed");
    step (&KrLibraryManager::loadNextPreset, "next keeping the scale and its root");
    step (&KrLibraryManager::loadNextPreset, "next again keeping them");
    undo ("undo");
    undo ("second undo");
    redo ("redo");
    edit ([] (KrChordsModel& model) { model.setChordTypeForSelectedPad (30); }, "chord type of the current pad");
    step (&KrLibraryManager::loadPreviousPreset, "previous");
    loadHostState (changed, "the host state again");
    undo ("undo after the host state");
    step (&KrLibraryManager::loadPreviousPreset, "previous after the undo");

    const auto golden = juce::File (VELAMOR_TEST_DATA_DIR).getChildFile ("StateSeries.txt").loadFileAsString();
    const auto written = testing_support::screenshotFolder().getChildFile ("StateSeries.txt");

    if (digests != golden)
        written.replaceWithText (states);

    EXPECT_EQ (digests, golden) << "the states of the series are in " << written.getFullPathName();
}
