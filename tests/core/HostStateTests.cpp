#include "ModelFieldChanges.h"
#include "app/KrProcessor.h"
#include "engine/chords/KrChordsModel.h"
#include "engine/tables/IdentifierStrings.h"
#include "library/KrLibraryManager.h"
#include "library/KrLookManager.h"
#include "support/AllocationCounter.h"
#include "support/TestSupport.h"
#include <gtest/gtest.h>
#include <thread>

namespace
{
juce::MemoryBlock stateOf (KrProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return block;
}

juce::MemoryBlock chunkWithXml (const juce::String& xml)
{
    juce::MemoryBlock block;
    juce::MemoryOutputStream out (block, false);
    out.writeInt (0x21324356);
    out.writeInt ((int) xml.getNumBytesAsUTF8());
    out << xml;
    out.writeByte (0);
    return block;
}
}

TEST (HostState, TheChunkIsTheFrameworksXmlBlockWithTheStateRoot)
{
    KrProcessor processor;
    const auto block = stateOf (processor);
    ASSERT_GT (block.getSize(), 9u);

    juce::MemoryInputStream in (block, false);
    EXPECT_EQ ((juce::uint32) in.readInt(), 0x21324356u);
    const auto length = (size_t) in.readInt();
    EXPECT_EQ (length, block.getSize() - 9);
    EXPECT_EQ (static_cast<const char*> (block.getData())[block.getSize() - 1], 0);

    const juce::String text (juce::CharPointer_UTF8 (static_cast<const char*> (block.getData()) + 8), length);
    EXPECT_TRUE (text.startsWith ("<?xml"));
    EXPECT_FALSE (text.containsChar ('\n'));
    const auto root = juce::parseXML (text);
    ASSERT_NE (root, nullptr);
    EXPECT_EQ (root->getTagName(), KrIds::stateIdentifier);
    EXPECT_EQ (root->getStringAttribute ("pv"), "1.0.0");
}

TEST (HostState, SettingsTravelToASecondInstance)
{
    KrProcessor first;
    auto& m = first.getManager();
    m.setEditorSize (1000, 900, false);
    m.setBypassActive (true);
    m.setShowToolTips (false);

    KrProcessor second;
    const auto block = stateOf (first);
    second.setStateInformation (block.getData(), (int) block.getSize());
    auto& restored = second.getManager();
    EXPECT_EQ (restored.editorWidth, 1000);
    EXPECT_EQ (restored.editorHeight, 900);
    EXPECT_TRUE (restored.bypassActive);
    EXPECT_FALSE (restored.showToolTips);
}

TEST (HostState, MissingSizeGivesTheDefaultSize)
{
    KrProcessor processor;
    processor.getManager().setEditorSize (1200, 1080, false);
    const auto block = chunkWithXml ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <quillonhaus.velamor_State pv=\"1.0.0\"/>");
    processor.setStateInformation (block.getData(), (int) block.getSize());
    EXPECT_EQ (processor.getManager().editorWidth, 900);
    EXPECT_EQ (processor.getManager().editorHeight, 810);
}

TEST (HostState, BadChunksLeaveTheStateUnchanged)
{
    KrProcessor processor;
    auto& m = processor.getManager();
    m.setEditorSize (1000, 900, false);

    const auto good = chunkWithXml ("<quillonhaus.velamor_State editor-width=\"400\" editor-height=\"360\"/>");
    auto badMagic = good;
    static_cast<char*> (badMagic.getData())[0] = 'X';

    struct Case
    {
        const char* name;
        juce::MemoryBlock block;
    };
    const Case cases[] = {
        { "wrong root", chunkWithXml ("<SomethingElse editor-width=\"400\" editor-height=\"360\"/>") },
        { "bad magic", badMagic },
        { "too short", juce::MemoryBlock (good.getData(), 8) },
        { "not xml", chunkWithXml ("this is not xml <<<") },
        { "empty", juce::MemoryBlock() },
    };

    for (const auto& c : cases)
    {
        processor.setStateInformation (c.block.getData(), (int) c.block.getSize());
        EXPECT_EQ (m.editorWidth, 1000) << c.name;
        EXPECT_EQ (m.editorHeight, 900) << c.name;
    }
}

TEST (HostState, PresetsCarryOnlyTheChordContent)
{
    KrProcessor processor;
    juce::XmlElement full ("full"), preset ("KrPresetTag");
    processor.getManager().saveState (&full, false);
    processor.getManager().saveState (&preset, true);

    for (auto child : { "sampler", "libraryManager", "lookManager" })
    {
        EXPECT_NE (full.getChildByName (child), nullptr) << child;
        EXPECT_EQ (preset.getChildByName (child), nullptr) << child;
    }

    for (auto attribute : { "editor-width", "editor-height", "bypassActive", "showToolTips" })
    {
        EXPECT_TRUE (full.hasAttribute (attribute)) << attribute;
        EXPECT_FALSE (preset.hasAttribute (attribute)) << attribute;
    }

    EXPECT_EQ (preset.getStringAttribute ("pv"), "1.0.0");
    EXPECT_TRUE (preset.hasAttribute ("input-channel"));
}

TEST (HostState, TheChordsModelTravelsWithTheHostState)
{
    KrProcessor first;
    auto& model = first.getManager().getChordsModel();
    model.setSingleChordModeActive (false, false);
    model.setScaleIndex (9);
    model.setSelectedPads (4, true, true);
    model.setChordTypeForSelectedPad (12);

    juce::MemoryBlock block;
    first.getStateInformation (block);
    KrProcessor second;
    second.setStateInformation (block.getData(), (int) block.getSize());

    auto& restored = second.getManager().getChordsModel();
    EXPECT_FALSE (restored.singleChordModeActive);
    EXPECT_EQ (restored.scale.scaleIndex, 9);
    EXPECT_EQ (restored.pads[4].chordSelectedIndex, 12);
}

TEST (HostState, APresetLoadAppliesTheChordContentOnly)
{
    KrProcessor source;
    source.getManager().getChordsModel().setScaleIndex (21);
    juce::XmlElement preset ("KrPresetTag");
    source.getManager().saveState (&preset, true);

    KrProcessor target;
    target.getManager().setEditorSize (1000, 900, false);
    target.getManager().loadPresetState (preset);
    EXPECT_EQ (target.getManager().getChordsModel().scale.scaleIndex, 21);
    EXPECT_EQ (target.getManager().editorWidth, 1000);
}

// A host loads a state while its audio thread runs a block, which holds the callback lock (the
// wrapper's) and the chords model's lock. Only the chord set waits for the block (no block may
// see it half replaced), and with it the name of its preset (the name that stands is always the
// one of the chord set in place); the settings, the look and the sampler's state are put in place
// without it. The block lasts until they are all seen here, however slowly the host's thread
// reads the state: a load that waited for the block would never show them.
TEST (HostState, WhileABlockRunsOnlyTheChordSetWaitsForIt)
{
    KrProcessor source;
    auto& from = source.getManager();
    from.setShowToolTips (false);
    from.getLookManager().setColouForDestination (KrDestinationsColours::background, juce::Colour (0xff123456));
    from.getChordsModel().setScaleIndex (9);
    juce::XmlElement current ("state");
    current.createNewChildElement ("libraryManager")->setAttribute ("loadedPreset", "Somewhere");
    from.getLibraryManager().loadStateFromXml (&current, false);
    const auto block = stateOf (source);

    KrProcessor target;
    auto& to = target.getManager();
    testing_support::LockHeldElsewhere wrapper (target.getCallbackLock());
    testing_support::LockHeldElsewhere audio (to.getChordsModel().getLock());
    std::thread host ([&] { target.setStateInformation (block.getData(), (int) block.getSize()); });
    const auto restored = [&] {
        return ! to.showToolTips
               && to.getLookManager().getColourForDestination (KrDestinationsColours::background) == juce::Colour (0xff123456);
    };
    const auto restoredWithoutTheLock = testing_support::pumpUntil (restored, 60000);
    const auto chordSetBeforeTheBlockEnded = to.getChordsModel().scale.getScaleIndex();
    const auto nameBeforeTheBlockEnded = to.getLibraryManager().getCurrentPresetName();

    audio.release();
    host.join();

    EXPECT_TRUE (restoredWithoutTheLock) << "the settings and the look waited for the block";
    EXPECT_EQ (chordSetBeforeTheBlockEnded, 0) << "the chord set changed while a block ran";
    EXPECT_EQ (nameBeforeTheBlockEnded, "") << "the preset was named before its chord set came in place";
    EXPECT_EQ (to.getChordsModel().scale.getScaleIndex(), 9);
    EXPECT_EQ (to.getLibraryManager().getCurrentPresetName(), "Somewhere");
}

// The editor's listeners hear of a host state's chord set after the callback lock is released:
// none of their work makes a block wait.
TEST (HostState, TheChordsModelsListenersRunAfterTheCallbackLockIsReleased)
{
    KrProcessor source;
    source.getManager().getChordsModel().setScaleIndex (9);
    source.getManager().getChordsModel().setSingleChordModeActive (false, false);
    const auto block = stateOf (source);

    struct LockWatcher : KrChordsModel::Listener
    {
        explicit LockWatcher (const juce::CriticalSection& lockToWatch) : lock (lockToWatch) {}

        void check()
        {
            bool free = false;
            std::thread other ([&] {
                free = lock.tryEnter();

                if (free)
                    lock.exit();
            });
            other.join();
            ++calls;
            heldDuringACall = heldDuringACall || ! free;
        }

        void scaleIndexChanged (int) override { check(); }
        void singleChordModeActiveChanged() override { check(); }
        void allPadsChanged() override { check(); }
        void selectedPadsChanged() override { check(); }

        const juce::CriticalSection& lock;
        int calls = 0;
        bool heldDuringACall = false;
    };

    KrProcessor target;
    LockWatcher watcher (target.getCallbackLock());
    auto& model = target.getManager().getChordsModel();
    model.addListener (&watcher);
    target.setStateInformation (block.getData(), (int) block.getSize());
    EXPECT_TRUE (testing_support::pumpUntil ([&] { return watcher.calls >= 3; }));
    model.removeListener (&watcher);
    EXPECT_FALSE (watcher.heldDuringACall);
    EXPECT_EQ (model.scale.getScaleIndex(), 9);
}

// The host asks for its state on a thread of its own while blocks play, each of which holds the
// chords model's lock: the writer holds that lock only to copy the model (no allocation, no XML),
// so a block never waits for the document to be built.
TEST (HostState, IsWrittenFromACopyOfTheChordsModelTakenUnderItsLock)
{
    KrProcessor processor;
    auto& model = processor.getManager().getChordsModel();
    model.setScaleIndex (9);
    model.setIncludedInGlobalRandom (KrIds::Scale, true);
    model.setKeepOnPresetSwitch (KrIds::Scale_Root, true);
    const auto expected = stateOf (processor);

    testing_support::LockHeldElsewhere block (model.getLock());
    int allocationsUnderTheLock = -1;
    juce::MemoryBlock written;
    std::thread host ([&] {
        allocation_counter::startWhileHolding (model.getLock());
        processor.getStateInformation (written);
        allocationsUnderTheLock = allocation_counter::stop();
    });

    block.release();
    host.join();
    EXPECT_EQ (allocationsUnderTheLock, 0);
    EXPECT_TRUE (written == expected) << "the state written while another thread held the lock differs";
}

// The whole chunk of an instance with every stored chord field changed, against the bytes this
// program has always written (machine-dependent folders replaced by "$HOME"). A change to the
// stored form shows here first; update the file only for a deliberate change of the format.
TEST (HostState, AFullStateKeepsItsBytes)
{
    KrProcessor processor;
    auto& manager = processor.getManager();
    manager.setEditorSize (1000, 900, false);
    manager.setShowToolTips (false);

    {
        const juce::ScopedLock sl (processor.getCallbackLock());
        changeEverything (manager.getChordsModel());
    }

    const auto block = stateOf (processor);
    ASSERT_GT (block.getSize(), 9u);
    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getFullPathName();
    const auto written = juce::String::fromUTF8 (static_cast<const char*> (block.getData()) + 8, (int) block.getSize() - 9)
                             .replace (home, "$HOME");

    const auto golden = juce::File (VELAMOR_TEST_DATA_DIR).getChildFile ("FullHostState.xml");
    EXPECT_EQ (written, golden.loadFileAsString().trimEnd());
}
