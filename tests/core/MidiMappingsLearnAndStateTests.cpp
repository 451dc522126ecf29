/*
 * Tests MIDI learn and the stored form of controller mappings by driving a processor's mappings
 * manager. Inside the fixture, send hands a one-event controller block to processMidi and then
 * runs what it posted, so the model and the listener log can be checked right after. The first
 * group covers learning, relearning, retargeting and clearing. The second covers saving to and
 * loading from the "midiMappings" > "Map" XML, including malformed entries. The last group goes
 * through the processor's full state, the host chunk and a real audio block.
 */
#include "MidiMappingsTestSupport.h"
#include "engine/chords/KrActionManager.h"
#include "engine/tables/IdentifierStrings.h"
#include <gtest/gtest.h>

using namespace midi_learn_testing;

namespace
{
using Mappings = std::map<juce::String, int>;

// Lists the direct children in document order, so a test can see which elements a save wrote and
// in what sequence.
juce::StringArray childTags (const juce::XmlElement& element)
{
    juce::StringArray tags;
    for (auto* child : element.getChildIterator())
        tags.add (child->getTagName());
    return tags;
}

// "name=cc" of every "M" below parent > "midiMappings" > "Map", in document order.
juce::StringArray storedEntries (const juce::XmlElement& parent)
{
    juce::StringArray entries;
    auto* outer = parent.getChildByName ("midiMappings");
    auto* map = outer != nullptr ? outer->getChildByName ("Map") : nullptr;

    // A missing "midiMappings" or "Map" gives a one-item marker list rather than an empty one, so
    // an absent form never passes for an empty "Map".
    if (map == nullptr)
        return { "<no Map>" };

    for (auto* m : map->getChildIterator())
        entries.add (m->getTagName() + ":" + m->getStringAttribute ("name") + "=" + m->getStringAttribute ("cc"));

    return entries;
}

// Serialises the processor's whole host state into a block, which is the form setStateInformation
// reads back.
juce::MemoryBlock stateOf (KrProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return block;
}
} // namespace

//==============================================================================================
TEST_F (MidiLearnFixture, LearningUndoWithAButtonMapsItAndUndoesAtOnce)
{
    auto& actions = manager.getActionManager();
    // The root edit is wrapped as one action, so the undo learnt below has exactly one step to
    // revert: padRoot goes to 70 and back to 60.
    actions.beginAction();
    model.setRootNoteForPads (70);
    actions.commitAction();

    mappings.learnMidiAssignment ("undo");
    EXPECT_TRUE (mappings.isLearningFor ("undo"));
    EXPECT_FALSE (mappings.isLearningFor ("redo"));

    // The learning press itself also fires undo, so the log shows the learn start, the learn stop
    // and then the mapped message, in that order.
    send (21, 127, 10); // channel 10 counts like any other
    EXPECT_EQ (log.events, (juce::StringArray { "learn 1 undo", "learn 0 undo", "undo mapped to 21 CC" }));
    EXPECT_EQ (mappings.getMidiAssignment ("undo"), 21);
    EXPECT_FALSE (mappings.isLearning());
    EXPECT_EQ (mappings.getLearnTarget(), "undo") << "kept after learning stops";
    EXPECT_EQ (model.getCurrentPad().padRoot, 60) << "the learnt press undid the edit";

    // Only the first controller is learnt.
    send (22, 127);
    EXPECT_EQ (mappings.getMidiAssignment ("undo"), 21);
}

TEST_F (MidiLearnFixture, RelearningMovesTheIdentifierAndSharingAControllerKeepsBoth)
{
    map ("gospel", 5);
    map ("Root", 6);

    // Relearning moves gospel from CC 5 to CC 6 while Root keeps CC 6, so one controller ends up
    // driving two identifiers.
    mappings.learnMidiAssignment ("gospel");
    send (6, 40);
    EXPECT_EQ (mappings.getMappings(), (Mappings { { "Root", 6 }, { "gospel", 6 } }));
    // The learning value 40 still reaches Root, because Root was already mapped to CC 6.
    EXPECT_EQ (model.getCurrentPad().padRoot, 40);
    EXPECT_FALSE (model.getCurrentPad().gospelActive) << "a toggle learnt on a value below 127 does not act";

    send (5, 127);
    EXPECT_FALSE (model.getCurrentPad().gospelActive) << "the old controller no longer drives it";
    // At value 127 both identifiers on CC 6 act: gospel switches on and padRoot takes 127.
    send (6, 127);
    EXPECT_TRUE (model.getCurrentPad().gospelActive);
    EXPECT_EQ (model.getCurrentPad().padRoot, 127);
}

TEST_F (MidiLearnFixture, ARedirectedLearnTakesTheLastTargetAndAnEmptyTargetNeverLearns)
{
    mappings.learnMidiAssignment ("gospel");
    // A second learn call before any controller arrives retargets the pending learn, so gospel is
    // never mapped.
    mappings.learnMidiAssignment ("redo");
    send (8, 127);
    EXPECT_EQ (mappings.getMappings(), (Mappings { { "redo", 8 } }));

    log.events.clear();
    // An empty identifier still enters learning, logged as "learn 1 " with a trailing space.
    // Controllers 9 and 10 then assign nothing and do not end learning.
    mappings.learnMidiAssignment ({});
    send (9, 127);
    send (10, 3);
    EXPECT_TRUE (mappings.isLearning());
    EXPECT_EQ (mappings.getMappings(), (Mappings { { "redo", 8 } }));

    mappings.stopLearn();
    mappings.stopLearn(); // not learning: nothing to tell
    // The log holds one stop although stopLearn ran twice.
    EXPECT_EQ (log.events, (juce::StringArray { "learn 1 ", "learn 0 " }));
}

TEST_F (MidiLearnFixture, ClearingRemovesTheMappingAndAlwaysReportsAndStopsLearning)
{
    map ("gospel", 5);
    mappings.clearMidiAssignment ("gospel");
    EXPECT_FALSE (mappings.hasMidiAssignment ("gospel"));
    send (5, 127);
    EXPECT_FALSE (model.getCurrentPad().gospelActive);

    mappings.learnMidiAssignment ("redo");
    // Clearing an identifier that has no mapping still logs its message. It also cancels the
    // pending learn of redo, so the later CC 5 press maps nothing.
    mappings.clearMidiAssignment ("Root"); // never mapped
    EXPECT_FALSE (mappings.isLearning());
    EXPECT_EQ (log.events, (juce::StringArray { "Clear map for gospel", "learn 1 redo", "learn 0 redo",
                                                "Clear map for Root" }));
    send (5, 127);
    EXPECT_FALSE (mappings.hasMidiAssignment ("redo"));
}

//==============================================================================================
TEST_F (MidiLearnFixture, TheStoredFormListsEveryMappingInIdentifierOrderAndReadsBack)
{
    // Two identifiers share CC 21 and the numbers include both ends, 0 and 127, to check that the
    // stored form keeps shared and boundary values.
    const std::initializer_list<std::pair<const char*, int>> learnt { { "undo", 21 }, { "Attack", 3 }, { "gospel", 21 }, { "Root", 0 }, { "Bass_Voice_active", 127 } };

    for (auto [id, cc] : learnt)
    {
        mappings.learnMidiAssignment (id);
        // Each learn takes the next controller, here pressed at value 0.
        send (cc, 0);
    }

    juce::XmlElement parent ("state");
    mappings.saveToXml (&parent, false);
    EXPECT_EQ (childTags (parent), juce::StringArray { "midiMappings" });
    EXPECT_EQ (childTags (*parent.getChildByName ("midiMappings")), juce::StringArray { "Map" });
    // Entries come out by identifier in case-sensitive order ("Root" before "gospel"), not in the
    // order they were learnt.
    EXPECT_EQ (storedEntries (parent), (juce::StringArray { "M:Attack=3", "M:Bass_Voice_active=127", "M:Root=0",
                                                            "M:gospel=21", "M:undo=21" }));

    KrProcessor other;
    auto& restored = other.getManager().getMidiMappingsManager();
    restored.loadFromXml (&parent, false);
    EXPECT_EQ (restored.getMappings(), mappings.getMappings());

    // Presets carry no mappings and bring none.
    juce::XmlElement preset ("preset");
    // With the preset flag set, the save writes no child element at all.
    mappings.saveToXml (&preset, true);
    EXPECT_EQ (preset.getNumChildElements(), 0);
    KrProcessor third;
    // With the preset flag set, the load ignores a full state document, so the new instance stays
    // unmapped.
    third.getManager().getMidiMappingsManager().loadFromXml (&parent, true);
    EXPECT_TRUE (third.getManager().getMidiMappingsManager().getMappings().empty());

    // With no mapping the form is still there, with an empty "Map".
    juce::XmlElement empty ("state");
    third.getManager().getMidiMappingsManager().saveToXml (&empty, false);
    EXPECT_EQ (storedEntries (empty), juce::StringArray());
}

TEST_F (MidiLearnFixture, LoadingKeepsMappingsTheDocumentDoesNotName)
{
    map ("gospel", 5);
    map ("Root", 6);
    // Loading merges rather than replaces: Root changes from 6 to 7, undo is added and gospel
    // keeps 5.
    const auto document = mappingDocument ({ { "Root", "7" }, { "undo", "8" } });
    mappings.loadFromXml (document.get(), false);
    EXPECT_EQ (mappings.getMappings(), (Mappings { { "Root", 7 }, { "gospel", 5 }, { "undo", 8 } }));

    // A document without the elements changes nothing.
    juce::XmlElement bare ("state");
    bare.createNewChildElement ("midiMappings");
    // A "midiMappings" without a "Map", and then a null parent, both leave the three mappings as
    // they were.
    mappings.loadFromXml (&bare, false);
    mappings.loadFromXml (nullptr, false);
    EXPECT_EQ (mappings.getMappings().size(), 3u);
}

// Stored documents are outside input: only known identifiers on plain controller numbers.
TEST_F (MidiLearnFixture, HostileStoredEntriesAreSkipped)
{
    // Only "5", " 17 " and "007" are accepted; "0127", out-of-range, signed, hex, exponent and
    // mixed values are skipped, and names must match a known identifier exactly, including case
    // and spaces.
    const auto document = mappingDocument ({
        { "gospel", "5" },       // kept
        { "Root", " 17 " },      // kept, white space around the number
        { "Velocity_1", "007" }, // kept
        { "undo", "128" },
        { "redo", "-1" },
        { "info", "" },
        { "settings", "abc" },
        { "Scale", "12abc" },
        { "Map", "0x10" },
        { "strum", "1e2" },
        { "Delay_1", "99999999999" },
        { "Delay_2", "0127" },
        { "", "3" },
        { "NotAnId", "4" },
        { "UNDO", "4" },
        { "undo ", "4" },
        { "../../etc/passwd", "4" },
    });

    // Any tag counts; a missing "cc" or "name" does not.
    auto* map = document->getChildByName ("midiMappings")->getChildByName ("Map");
    // The tag is not checked, so this "Entry" maps bypass to 64. The next two elements lack "cc"
    // and "name" respectively and are dropped.
    auto* other = map->createNewChildElement ("Entry");
    other->setAttribute ("name", "bypass");
    other->setAttribute ("cc", "64");
    map->createNewChildElement ("M")->setAttribute ("name", "redo");
    map->createNewChildElement ("M")->setAttribute ("cc", "9");

    mappings.loadFromXml (document.get(), false);
    EXPECT_EQ (mappings.getMappings(), (Mappings { { "Root", 17 }, { "Velocity_1", 7 }, { "bypass", 64 }, { "gospel", 5 } }));

    // A kept entry drives the model at once.
    send (5, 127);
    EXPECT_TRUE (model.getCurrentPad().gospelActive);
}

//==============================================================================================
TEST (MidiLearnState, MappingsSitAfterTheChordsModelInTheHostStateAndNeverInPresets)
{
    KrProcessor processor;
    const auto document = mappingDocument ({ { "gospel", "5" }, { "undo", "21" } });
    processor.getManager().getMidiMappingsManager().loadFromXml (document.get(), false);

    juce::XmlElement state (KrIds::stateIdentifier);
    processor.getManager().saveState (&state, false);
    const auto tags = childTags (state);
    const auto position = tags.indexOf ("midiMappings");
    // Asserting position 1 or more also stops the test before tags[position - 1] is read when
    // "midiMappings" is absent (-1).
    ASSERT_GE (position, 1);
    EXPECT_EQ (tags[position - 1], "RANDOMLIST");
    EXPECT_EQ (tags[position + 1], "lookManager");
    EXPECT_EQ (storedEntries (state), (juce::StringArray { "M:gospel=5", "M:undo=21" }));

    juce::XmlElement preset (KrIds::presetTag);
    processor.getManager().saveState (&preset, true);
    EXPECT_EQ (preset.getChildByName ("midiMappings"), nullptr);

    // Through the host chunk into a second instance.
    KrProcessor second;
    const auto chunk = stateOf (processor);
    second.setStateInformation (chunk.getData(), (int) chunk.getSize());
    auto& restored = second.getManager().getMidiMappingsManager();
    EXPECT_EQ (restored.getMappings(), (Mappings { { "gospel", 5 }, { "undo", 21 } }));

    // Loading as a preset leaves the instance's mappings alone.
    const auto presetLike = mappingDocument ({ { "Root", "9" } });
    // With the preset flag set, the load ignores the document's "Map", so Root stays unmapped.
    second.getManager().loadState (presetLike.get(), true);
    EXPECT_EQ (restored.getMappings(), (Mappings { { "gospel", 5 }, { "undo", 21 } }));

    // And a restored mapping drives the restored instance.
    juce::AudioBuffer<float> audio (2, 64);
    auto midi = controller (5, 127);
    // The controller reaches the mappings through processBlock, and the toggle is already visible
    // when the call returns, with no drain of posted calls.
    second.prepareToPlay (44100.0, 64);
    second.processBlock (audio, midi);
    EXPECT_TRUE (second.getManager().getChordsModel().getCurrentPad().gospelActive);
}

TEST (MidiLearnState, AMappedBypassTakesEffectInTheSameBlock)
{
    KrProcessor processor;
    processor.prepareToPlay (44100.0, 512);
    const auto document = mappingDocument ({ { "bypass", "20" } });
    processor.getManager().getMidiMappingsManager().loadFromXml (document.get(), false);

    juce::AudioBuffer<float> audio (2, 512);
    juce::MidiBuffer midi;
    // The bypass controller at sample 0 comes before the note at sample 10, so bypass is already
    // set when the note is reached in the same block.
    midi.addEvent (juce::MidiMessage::controllerEvent (1, 20, 127), 0);
    midi.addEvent (juce::MidiMessage::noteOn (1, 62, (juce::uint8) 100), 10);
    processor.processBlock (audio, midi);

    EXPECT_TRUE (processor.getManager().bypassActive);
    ASSERT_EQ (midi.getNumEvents(), 2) << "the block passes unchanged";
    EXPECT_TRUE ((*std::next (midi.begin())).getMessage().isNoteOn());
    // Runs anything the block posted while the processor still exists.
    drainPostedCalls();
}
