/*
 * Tests the chords model's XML state: saving it into a parent element, loading it back into a
 * second processor's model, and how loading handles missing, out-of-range, malformed or unknown
 * values. The helpers save a model under a new "state" element, render it as text or parse text
 * back, and list an element's attribute names or child tags in order, so layout checks compare
 * exact sequences. StateFixture adds an untouched processor whose model is the load target, so a
 * round trip never reads back into the model that wrote it. The last test applies one mutation per
 * case to a saved document and checks each loaded model against a shared set of bounds.
 */
#include "ChordsModelRecorder.h"
#include "ModelFieldChanges.h"
#include "engine/tables/IdentifierStrings.h"

namespace
{
// saveStateToXml writes its elements as children of the element it is given, so the model's output
// is wrapped in a new "state" parent. The asPreset flag is passed through unchanged.
std::unique_ptr<juce::XmlElement> saveState (KrChordsModel& model, bool asPreset = false)
{
    auto parent = std::make_unique<juce::XmlElement> ("state");
    model.saveStateToXml (parent.get(), asPreset);
    return parent;
}

// Renders the whole saved document as one string, so two states compare with a single equality
// that catches any difference in attribute order, value or element layout.
juce::String stateText (KrChordsModel& model, bool asPreset = false)
{
    return saveState (model, asPreset)->toString();
}

// Records a non-fatal failure that shows the offending text when parsing fails. The result is
// returned either way, so the caller receives null after a parse failure.
std::unique_ptr<juce::XmlElement> parse (const juce::String& text)
{
    auto element = juce::parseXML (text);
    EXPECT_NE (element, nullptr) << text;
    return element;
}

// Copies the scale's custom steps into a juce::Array<int> so they compare with EXPECT_EQ against a
// literal list.
juce::Array<int> customSteps (KrChordsModel& model)
{
    return model.scale.getCustomSteps().toArray();
}

// Returns attribute names in stored order. The layout test compares these lists exactly, so it
// checks order as well as presence.
juce::StringArray attributeNames (const juce::XmlElement& e)
{
    juce::StringArray names;
    for (int i = 0; i < e.getNumAttributes(); ++i)
        names.add (e.getAttributeName (i));
    return names;
}

// Lists the tag names of direct children only, in document order; nested elements are not visited.
juce::StringArray childTags (const juce::XmlElement& e)
{
    juce::StringArray tags;
    for (const auto* child : e.getChildIterator())
        tags.add (child->getTagName());
    return tags;
}

// fresh is a reference into freshProcessor's manager, so it has to be declared after
// freshProcessor. Members are initialised in declaration order, so the processor already exists
// when the reference is bound.
struct StateFixture : ChordsModelFixture
{
    // A second, untouched instance to load into.
    KrProcessor freshProcessor;
    KrChordsModel& fresh = freshProcessor.getManager().getChordsModel();
};
} // namespace

//==============================================================================================
TEST_F (StateFixture, RoundTripOfAModelWithEveryFieldChangedGivesTheSameDocument)
{
    // The default document is captured first so the assertion below proves that changeEverything
    // alters something that gets written. Without it the round trip could pass by comparing two
    // default documents.
    const auto defaults = stateText (model);
    changeEverything (model);
    const auto written = stateText (model);
    ASSERT_NE (written, defaults);

    // The false argument makes this a plain load rather than a preset switch, so the keep list
    // holds back no scale values (see the preset-switch test below).
    fresh.loadStateFromXml (parse (written).get(), false);
    // Writing the loaded model again must reproduce the text character for character, which shows
    // that every written field is also read back.
    EXPECT_EQ (stateText (fresh), written);

    // A few fields checked directly, so the comparison is not between two blind copies.
    EXPECT_EQ (fresh.scale.getScaleIndex(), 12);
    EXPECT_EQ (fresh.scale.getRootNote(), 7);
    EXPECT_EQ (customSteps (fresh), juce::Array<int> ({ 9, 2, 5 }));
    EXPECT_EQ (fresh.getCurrentPadIndex(), 5);
    EXPECT_EQ (fresh.pads[7].voices[4].repeaterFreeSpeedHz, 6.5);
    // The expected strum, 0.3 + 11 * 0.001, is specific to pad 11, so if pads' elements were read
    // into the wrong pads the mismatch would show here.
    EXPECT_EQ (fresh.pads[11].strum, 0.3 + 11 * 0.001);
    EXPECT_FALSE (fresh.pads[3].isChordTypeIncluded (3));
    // The keep list comes back in the order it was written: root first, then scale.
    EXPECT_EQ (fresh.keepOnPresetSwitchList, (juce::StringArray { KrIds::Scale_Root, KrIds::Scale }));

    // The pad's three locks follow its link flags.
    EXPECT_TRUE (fresh.pads[2].lockOctActive);
    // Pad 2 has the octave lock without the delay lock, while pad 3 has the delay lock. The locks
    // are therefore checked as separate values, not as one shared flag.
    EXPECT_FALSE (fresh.pads[2].lockDelayActive);
    EXPECT_TRUE (fresh.pads[3].lockDelayActive);
}

TEST_F (StateFixture, WrittenLayout)
{
    // Saved as a preset from the default model, only chordsModel and RANDOMLIST are written. The
    // random list is written even when empty, with listSize "0".
    const auto preset = saveState (model, true);
    EXPECT_EQ (childTags (*preset), (juce::StringArray { "chordsModel", "RANDOMLIST" }));
    EXPECT_EQ (preset->getChildByName ("RANDOMLIST")->getStringAttribute ("listSize"), "0");

    // Adding one keep entry before a normal save makes keepOnPresetSwitchList appear between
    // chordsModel and RANDOMLIST.
    model.setKeepOnPresetSwitch (KrIds::Scale, true);
    const auto state = saveState (model);
    EXPECT_EQ (childTags (*state), (juce::StringArray { "chordsModel", "keepOnPresetSwitchList", "RANDOMLIST" }));
    const auto* keep = state->getChildByName ("keepOnPresetSwitchList");
    // List entries are stored as numbered attributes after listSize (componentID0, componentID1
    // and so on), not as child elements.
    EXPECT_EQ (attributeNames (*keep), (juce::StringArray { "listSize", "componentID0" }));
    EXPECT_EQ (keep->getStringAttribute ("listSize"), "1");
    EXPECT_EQ (keep->getStringAttribute ("componentID0"), "Scale");

    const auto* chordsModel = state->getChildByName ("chordsModel");
    // Model-level switches are attributes of chordsModel in this fixed order. Adding or reordering
    // a written field changes this expected list.
    EXPECT_EQ (attributeNames (*chordsModel),
               (juce::StringArray { "lastSelectedPadIndex", "singleChordModeActive", "showKeyboardChordNotes", "globalOctave",
                                    "retriggerPadActive", "selectPadFromMidi", "playPadWhenSelected" }));
    // Booleans are written as "1"; single-chord mode is on by default.
    EXPECT_EQ (chordsModel->getStringAttribute ("singleChordModeActive"), "1");
    EXPECT_EQ (childTags (*chordsModel), (juce::StringArray { "scale", "retriggerOptions", "chords" }));
    EXPECT_EQ (attributeNames (*chordsModel->getChildByName ("scale")),
               (juce::StringArray { "scaleIndex", "rootScaleNote", "showScaleKeyaboard", "retriggerScaleActive",
                                    "retriggerRootScaleActive" }));

    const auto* options = chordsModel->getChildByName ("retriggerOptions");
    // The options hold one scaleItem per scale-table entry (58) followed by one rootScaleItem per
    // root (12). Index 57 is the last scaleItem and 58 the first rootScaleItem, so the two kinds
    // are written as two consecutive runs.
    EXPECT_EQ (options->getNumChildElements(), 58 + 12);
    EXPECT_EQ (options->getChildElement (57)->getTagName(), "scaleItem");
    EXPECT_EQ (options->getChildElement (58)->getTagName(), "rootScaleItem");
    // Each item carries only its index and its active flag.
    EXPECT_EQ (attributeNames (*options->getChildElement (0)), (juce::StringArray { "index", "active" }));

    // Pads are written as chord0 to chord11 inside chords, and pad 4 is found by that name.
    const auto* chord = chordsModel->getChildByName ("chords")->getChildByName ("chord4");
    ASSERT_NE (chord, nullptr);
    const auto names = attributeNames (*chord);
    // Each pad has 31 attributes, with the three link flags at positions 5 to 7 and
    // randomStrumActive last. A new pad field shifts these positions.
    EXPECT_EQ (names.size(), 31);
    EXPECT_EQ (names[5], "linkOctActive");
    EXPECT_EQ (names[6], "linkDelayActive");
    EXPECT_EQ (names[7], "linkVelocityActive");
    EXPECT_EQ (names[30], "randomStrumActive");

    // In the expected order, each voice element is followed by its repeater-division list, which
    // gives twelve children for six voices. The pad's chord list comes thirteenth.
    juce::StringArray expectedChildren;
    for (int v = 0; v < 6; ++v)
        expectedChildren.addArray ({ "voice" + juce::String (v), "availableRepeaterIndexForRetrigger" });
    expectedChildren.add ("availableChordIndexForRetrigger");
    EXPECT_EQ (childTags (*chord), expectedChildren);
    // The chord list holds 53 items, one per chord type. Child 1, voice0's division list, holds
    // 20.
    EXPECT_EQ (chord->getChildByName ("availableChordIndexForRetrigger")->getNumChildElements(), 53);
    EXPECT_EQ (chord->getChildElement (1)->getNumChildElements(), 20);
    // Voice attributes in written order, starting with the voice's own index.
    EXPECT_EQ (attributeNames (*chord->getChildByName ("voice2")),
               (juce::StringArray { "index", "active", "lock", "octSelected", "velocity", "delayNormalized", "repeaterActive",
                                    "repeaterLoopLength", "repeaterFreeSpeedHz", "repeaterGridActive",
                                    "repeaterFreeSpeedHzRangeMin", "repeaterFreeSpeedHzRangeMax" }));

    // The framework's default text format: declaration, CR LF.
    const auto text = state->toString();
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"));
}

TEST_F (StateFixture, MissingAttributesTakeTheirDefaults)
{
    // Every field is changed first, so a value this sparse document leaves alone can be told apart
    // from one it resets to a default.
    changeEverything (model);
    // Pad 5's element has no attributes, pad 7's holds only an empty voice2, and scale is empty.
    // The other pads and both identifier lists have no element at all.
    const auto document = parse ("<state><chordsModel><chords><chord5/><chord7><voice2/></chord7></chords>"
                                 "<scale/></chordsModel></state>");
    model.loadStateFromXml (document.get(), false);

    const auto& pad = model.pads[5];
    // A chord element with no attributes resets its pad: chord type 4, six notes, root and trigger
    // note 65, full random ranges, strum 0.5 and no bass transpose.
    EXPECT_EQ (pad.chordSelectedIndex, 4);
    EXPECT_EQ (pad.getNumNotes(), 6);
    EXPECT_EQ (pad.padRoot, 65);
    EXPECT_EQ (pad.mappedNote, 65);
    EXPECT_EQ (pad.octRandomRangeStart, 0);
    EXPECT_EQ (pad.octRandomRangeEnd, 3);
    EXPECT_EQ (pad.velocityRandomRangeEnd, 127);
    EXPECT_EQ (pad.delayRandomRangeEnd, 1.0);
    EXPECT_EQ (pad.strum, 0.5);
    EXPECT_EQ (pad.tranposeBassNote, 0);
    // Absent flags take per-flag defaults: setted, lockRepeaterActive and randomStrumActive come
    // back on, while selection, gospel, repeater, lock and the octave link come back off.
    EXPECT_TRUE (pad.setted && pad.lockRepeaterActive && pad.randomStrumActive);
    EXPECT_FALSE (pad.selected || pad.gospelActive || pad.repeaterActive || pad.lock || pad.linkOctActive);

    // No voice element: the voice and its divisions stay as they were.
    EXPECT_EQ (pad.voices[1].velocity, 20 + 10 + 5);
    EXPECT_TRUE (pad.voices[1].availableRepeaterIndexForRetrigger[4]);

    // An empty voice element: only the speed range and the index have defaults.
    const auto& voice = model.pads[7].voices[2];
    // The empty voice2 takes its position 2 as index, but its velocity keeps the changed value.
    // Unlike an empty pad element, an empty voice element does not reset its other fields.
    EXPECT_EQ (voice.index, 2);
    EXPECT_EQ (voice.velocity, 20 + 20 + 7);
    EXPECT_EQ (voice.repeaterFreeSpeedHzRangeMin, 0.1);
    EXPECT_EQ (voice.repeaterFreeSpeedHzRangeMax, 10.0);

    // Pads without an element are unchanged.
    EXPECT_EQ (model.pads[6].padRoot, 46);

    // chordsModel has no attributes, so the current pad, the model switches and the global octave
    // return to their defaults. The empty scale element sets index and root to 0.
    EXPECT_EQ (model.getCurrentPadIndex(), 0);
    EXPECT_TRUE (model.singleChordModeActive && model.selectPadFromMidi && model.playPadWhenSelected);
    EXPECT_FALSE (model.showKeyboardChordNotes || model.retriggerPadActive);
    EXPECT_EQ (model.globalOctave, KrOctaveOptions::none);
    EXPECT_EQ (model.scale.getScaleIndex(), 0);
    EXPECT_EQ (model.scale.getRootNote(), 0);
    EXPECT_FALSE (model.showScaleKeyaboard || model.retriggerScaleActive || model.retriggerRootScaleActive);
    EXPECT_EQ (customSteps (model), juce::Array<int> ({ 9, 2, 5 })); // no "customScale": unchanged
}

TEST_F (StateFixture, ReadingRulesForSingleValues)
{
    // Each case loads a single pad element into a new processor and checks only the field that the
    // case concerns.
    struct Case
    {
        const char* chord;
        std::function<void (const KrChord&)> check;
    };

    // The rules shown by the cases: a trigger note above 127 is clamped to 127. A reversed octave
    // range raises its end to the start (2..1 becomes 2..2), and a reversed velocity range has its
    // end raised to 90 the same way. Chord type 60 is clamped to 52, the last of 53. The note
    // count follows the chord type read. "yes" reads as true. A written strum leaves voice 5's
    // delay at 0.
    const Case cases[] = {
        { "<chord5 mappedNote='300'/>", [] (const KrChord& p) { EXPECT_EQ (p.mappedNote, 127); } },
        { "<chord5 octRandomRangeStart='2' octRandomRangeEnd='1'/>",
          [] (const KrChord& p) { EXPECT_EQ (p.octRandomRangeStart, 2); EXPECT_EQ (p.octRandomRangeEnd, 2); } },
        { "<chord5 velocityRandomRangeStart='90' velocityRandomRangeEnd='20'/>",
          [] (const KrChord& p) { EXPECT_EQ (p.velocityRandomRangeEnd, 90); } },
        { "<chord5 chordSelectedIndex='60'/>", [] (const KrChord& p) { EXPECT_EQ (p.chordSelectedIndex, 52); } },
        { "<chord5 chordSelectedIndex='1'/>", [] (const KrChord& p) { EXPECT_EQ (p.getNumNotes(), 1 + (int) p.getChordType().intervals.size()); } },
        { "<chord5 selected='yes' setted='0' lockRepeaterActive='false'/>",
          [] (const KrChord& p) { EXPECT_TRUE (p.selected); EXPECT_FALSE (p.setted || p.lockRepeaterActive); } },
        { "<chord5 strum='0.25'/>", [] (const KrChord& p) { EXPECT_EQ (p.strum, 0.25); EXPECT_EQ (p.voices[5].delayNormalized, 0.0); } },
    };

    for (const auto& c : cases)
    {
        // A new processor for each case keeps values from one case out of the next.
        KrProcessor processor2;
        auto& m = processor2.getManager().getChordsModel();
        // The root tag here is "s", not "state", yet the values are read, so the loader does not
        // depend on the root's name.
        const auto document = parse (juce::String ("<s><chordsModel><chords>") + c.chord + "</chords></chordsModel></s>");
        m.loadStateFromXml (document.get(), false);
        // SCOPED_TRACE adds the case's XML to any failure reported by the check below.
        SCOPED_TRACE (c.chord);
        c.check (m.pads[5]);
    }

    // Included divisions come back on their own voice only.
    model.pads[2].setDivisionIncluded (3, 12, false);
    const auto saved = saveState (model);
    fresh.loadStateFromXml (saved.get(), false);
    for (int v = 0; v < 6; ++v)
        EXPECT_EQ (fresh.pads[2].isDivisionIncluded (v, 12), v != 3) << v;

    // The bass transpose is not read into a pad whose bass voice is locked.
    model.pads[4].tranposeBassNote = 7;
    // The lock is set on the loading model only. With it set, the saved transpose of 7 is not
    // taken, and the pad keeps 0.
    fresh.pads[4].voices[0].lock = true;
    fresh.loadStateFromXml (saveState (model).get(), false);
    EXPECT_EQ (fresh.pads[4].tranposeBassNote, 0);
}

TEST_F (StateFixture, ADocumentWithoutTheModelChangesAndNotifiesNothing)
{
    // The state is changed and the recorder log is cleared, so any rewrite or notification from
    // the three calls below would show.
    changeEverything (model);
    const auto before = stateText (model);
    recorder.take();

    // The state text and the log must stay the same after three calls: loading a document that has
    // a RANDOMLIST but no chordsModel element, loading a null document, and saving into a null
    // parent.
    model.loadStateFromXml (parse ("<state><RANDOMLIST listSize='1' componentID0='Scale_Root'/></state>").get(), false);
    model.loadStateFromXml (nullptr, false);
    model.saveStateToXml (nullptr, false);

    EXPECT_EQ (stateText (model), before);
    EXPECT_EQ (recorder.take(), ChordsModelRecorder::Log {});
}

TEST_F (StateFixture, IdentifierListsKeepTheirRules)
{
    // A read keep list replaces the old one; the random list is only added to.
    model.setKeepOnPresetSwitch (KrIds::Scale_Root, true);
    model.setIncludedInGlobalRandom (KrIds::Scale, true);
    // A plain load replaces the keep list with the document's list. The random list keeps its
    // existing Scale entry even though the document's list is empty.
    model.loadStateFromXml (parse ("<state><chordsModel/><keepOnPresetSwitchList listSize='1' componentID0='Scale'/>"
                                   "<RANDOMLIST listSize='0'/></state>")
                                .get(),
                            false);
    EXPECT_EQ (model.keepOnPresetSwitchList, juce::StringArray { KrIds::Scale });
    EXPECT_EQ (model.globalRandomList, juce::StringArray { KrIds::Scale });

    // Loaded as a preset switch, the random list still gains Scale_Root after Scale and does not
    // repeat Scale.
    model.loadStateFromXml (parse ("<state><chordsModel/><RANDOMLIST listSize='2' componentID0='Scale_Root' "
                                   "componentID1='Scale'/></state>")
                                .get(),
                            true);
    EXPECT_EQ (model.globalRandomList, (juce::StringArray { KrIds::Scale, KrIds::Scale_Root }));

    // Every identifier of the program comes back; names that are none are dropped.
    model.loadStateFromXml (parse ("<state><chordsModel/>"
                                   "<keepOnPresetSwitchList listSize='3' componentID0='Global_Octave' "
                                   "componentID1='no_such_control' componentID2='Scale_Root'/>"
                                   "<RANDOMLIST listSize='2' componentID0='Random_Inversion' componentID1='../x'/>"
                                   "</state>")
                                .get(),
                            false);
    // no_such_control and ../x are not identifiers, so they are dropped, and the known names keep
    // their document order.
    EXPECT_EQ (model.keepOnPresetSwitchList, (juce::StringArray { KrIds::Global_Octave, KrIds::Scale_Root }));
    EXPECT_EQ (model.globalRandomList, (juce::StringArray { KrIds::Scale, KrIds::Scale_Root, KrIds::Random_Inversion }));
    // A save and load of the filtered list gives the same list back.
    model.loadStateFromXml (saveState (model).get(), false);
    EXPECT_EQ (model.keepOnPresetSwitchList, (juce::StringArray { KrIds::Global_Octave, KrIds::Scale_Root }));
}

// What a document leaves to the model is the model's as it is when the document is put in place:
// a list's count, and the order of items onto a list shorter than its table.
TEST_F (StateFixture, ACountOrAnItemLeftToTheModelFollowsItsLists)
{
    // Before the load, the keep list holds two entries, the random list one, and the root options
    // two items.
    model.setKeepOnPresetSwitch (KrIds::Scale_Root, true);
    model.setKeepOnPresetSwitch (KrIds::Scale, true);
    model.setIncludedInGlobalRandom (KrIds::Scale, true);
    model.setRootRetriggerOptions ({ true, false });

    // None of these lists has a listSize, so each reads as many entries as it held before: two
    // keep entries and one random entry. The root items are appended after the existing two in
    // document order (index 7, then 3) instead of being placed at their indexes.
    model.loadStateFromXml (parse ("<state><chordsModel><scale/><retriggerOptions>"
                                   "<rootScaleItem index='7' active='0'/><rootScaleItem index='3' active='1'/>"
                                   "</retriggerOptions></chordsModel>"
                                   "<keepOnPresetSwitchList componentID0='Scale' componentID1='Global_Octave' "
                                   "componentID2='Scale_Root'/>"
                                   "<RANDOMLIST componentID0='Scale_Root' componentID1='Random_Inversion'/></state>")
                                .get(),
                            false);

    EXPECT_EQ (model.keepOnPresetSwitchList, (juce::StringArray { KrIds::Scale, KrIds::Global_Octave }))
        << "as many as the list held";
    EXPECT_EQ (model.globalRandomList, (juce::StringArray { KrIds::Scale, KrIds::Scale_Root })) << "as many as the list held";
    EXPECT_EQ (model.rootRetriggerOptions.toArray(), (juce::Array<bool> { true, false, false, true })) << "in document order";
}

TEST_F (StateFixture, PresetSwitchKeepsScaleAndRootWhenTheKeepListSaysSo)
{
    // The preset: every scale value different from the instance's.
    KrProcessor presetProcessor;
    auto& presetModel = presetProcessor.getManager().getChordsModel();
    presetModel.scale.setScaleIndex (20);
    presetModel.scale.setRootNote (9);
    presetModel.scale.setCustomSteps ({ 1, 6 });
    presetModel.showScaleKeyaboard = true;
    presetModel.retriggerScaleActive = true;
    presetModel.retriggerRootScaleActive = true;
    // Every scale value differs from the instance's, including scale retrigger option 0, so each
    // value can be traced to the instance or to the preset.
    presetModel.scaleRetriggerOptions.set (0, false);
    const auto preset = saveState (presetModel, true);

    struct Case
    {
        const char* name;
        juce::StringArray keep;
        bool presetSwitch;
        bool keepsScale, keepsRoot;
    };

    // Only a load flagged as a preset switch consults the keep list. Scale holds back the index,
    // the custom steps and showScaleKeyaboard, Scale_Root holds back the root, and a load with
    // false takes everything from the preset.
    const Case cases[] = {
        { "nothing kept", {}, true, false, false },
        { "scale kept", { KrIds::Scale }, true, true, false },
        { "root kept", { KrIds::Scale_Root }, true, false, true },
        { "both kept", { KrIds::Scale, KrIds::Scale_Root }, true, true, true },
        { "a host restore keeps nothing", { KrIds::Scale, KrIds::Scale_Root }, false, false, false },
    };

    for (const auto& c : cases)
    {
        KrProcessor instance;
        auto& m = instance.getManager().getChordsModel();
        m.scale.setScaleIndex (3);
        m.scale.setRootNote (2);
        m.scale.setCustomSteps ({ 0, 4, 7 });
        // The list is assigned directly rather than through setKeepOnPresetSwitch, so each case
        // sets its exact contents.
        m.keepOnPresetSwitchList = c.keep;

        m.loadStateFromXml (preset.get(), c.presetSwitch);

        SCOPED_TRACE (c.name);
        EXPECT_EQ (m.scale.getScaleIndex(), c.keepsScale ? 3 : 20);
        EXPECT_EQ (m.showScaleKeyaboard.load(), ! c.keepsScale);
        EXPECT_EQ (customSteps (m), c.keepsScale ? juce::Array<int> ({ 0, 4, 7 }) : juce::Array<int> ({ 1, 6 }));
        EXPECT_EQ (m.scale.getRootNote(), c.keepsRoot ? 2 : 9);

        // Always taken from the preset, and the keep list itself stays (presets carry none).
        EXPECT_TRUE (m.retriggerScaleActive && m.retriggerRootScaleActive);
        EXPECT_FALSE (m.isScaleIncludedInRetrigger (0));
        EXPECT_EQ (m.keepOnPresetSwitchList, c.keep);
    }
}

//==============================================================================================
namespace
{
// Everything a later block, snap or draw relies on.
void expectValidModel (KrChordsModel& m, const std::string& name)
{
    SCOPED_TRACE (name);
    // Model-level bounds: current pad below 12, one of 3 octave options, scale index below 58,
    // root and every custom step below 12, and each retrigger list no longer than its table.
    EXPECT_TRUE (juce::isPositiveAndBelow (m.lastSelectedPadIndex.load(), 12));
    EXPECT_TRUE (juce::isPositiveAndBelow (octaveIndex (m.globalOctave), 3));
    EXPECT_TRUE (juce::isPositiveAndBelow (m.scale.getScaleIndex(), 58));
    EXPECT_TRUE (juce::isPositiveAndBelow (m.scale.getRootNote(), 12));
    for (auto step : m.scale.getCustomSteps())
        EXPECT_TRUE (juce::isPositiveAndBelow (step, 12));
    EXPECT_LE (m.scaleRetriggerOptions.size(), 58);
    EXPECT_LE (m.rootRetriggerOptions.size(), 12);
    // At most two entries: the documents here name only Scale or Scale_Root as known identifiers,
    // and duplicates are not kept.
    EXPECT_LE (m.keepOnPresetSwitchList.size(), 2);
    EXPECT_LE (m.globalRandomList.size(), 2);
    // At least one pad must be selected, because the "no pad selected" case writes every pad as
    // unselected.
    EXPECT_GE (m.getNumSelectedPads(), 1);

    for (const auto& pad : m.pads)
    {
        // Per pad: chord type below 53 with a matching note count, root and trigger note within
        // 0..127, each random range ordered and inside its bounds, strum within 0..1, bass
        // transpose within ±24, and a 53-item chord list.
        EXPECT_TRUE (juce::isPositiveAndBelow (pad.chordSelectedIndex, 53));
        EXPECT_EQ (pad.getNumNotes(), 1 + (int) pad.getChordType().intervals.size());
        EXPECT_TRUE (juce::isPositiveAndNotGreaterThan (pad.padRoot, 127));
        EXPECT_TRUE (juce::isPositiveAndNotGreaterThan (pad.mappedNote, 127));
        EXPECT_TRUE (0 <= pad.octRandomRangeStart && pad.octRandomRangeStart <= pad.octRandomRangeEnd && pad.octRandomRangeEnd <= 3);
        EXPECT_TRUE (0 <= pad.velocityRandomRangeStart && pad.velocityRandomRangeStart <= pad.velocityRandomRangeEnd
                     && pad.velocityRandomRangeEnd <= 127);
        EXPECT_TRUE (0.0 <= pad.delayRandomRangeStart && pad.delayRandomRangeStart <= pad.delayRandomRangeEnd
                     && pad.delayRandomRangeEnd <= 1.0);
        EXPECT_TRUE (0.0 <= pad.strum && pad.strum <= 1.0);
        EXPECT_TRUE (-24 <= pad.tranposeBassNote && pad.tranposeBassNote <= 24);
        EXPECT_EQ (pad.availableChordIndexForRetrigger.size(), 53);

        for (int v = 0; v < 6; ++v)
        {
            const auto& voice = pad.voices[(size_t) v];
            // Per voice: index below 6, loop length below 20, free speed and its range within
            // 0.01..20 Hz with min not above max, and a 20-item division list.
            EXPECT_TRUE (juce::isPositiveAndBelow (voice.index, 6));
            EXPECT_TRUE (juce::isPositiveAndBelow (octaveIndex (voice.octSelected), 3));
            EXPECT_TRUE (juce::isPositiveAndNotGreaterThan (voice.velocity, 127));
            EXPECT_TRUE (0.0 <= voice.delayNormalized && voice.delayNormalized <= 1.0);
            EXPECT_LT ((int) voice.repeaterLoopLength, 20);
            EXPECT_TRUE (0.01 <= voice.repeaterFreeSpeedHz && voice.repeaterFreeSpeedHz <= 20.0);
            EXPECT_TRUE (0.01 <= voice.repeaterFreeSpeedHzRangeMin
                         && voice.repeaterFreeSpeedHzRangeMin <= voice.repeaterFreeSpeedHzRangeMax
                         && voice.repeaterFreeSpeedHzRangeMax <= 20.0);
            EXPECT_EQ (voice.availableRepeaterIndexForRetrigger.size(), 20);

            // Each voice's note, snapped to the loaded scale, must stay within 0..127, even when
            // the custom steps are empty.
            const auto note = m.scale.snapToScale (pad.getVoiceNote (v, true));
            EXPECT_TRUE (juce::isPositiveAndNotGreaterThan (note, 127));
        }
    }
}

using Path = std::vector<const char*>;

// Walks down from root, taking the first child with each tag. Every tag on the path must exist in
// the document; an empty path returns root itself.
juce::XmlElement& childPath (juce::XmlElement& root, const Path& tags)
{
    auto* e = &root;
    for (auto* tag : tags)
        e = e->getChildByName (tag);
    return *e;
}
} // namespace

TEST (ChordsModelState, HostileValuesLoadIntoAValidModel)
{
    using Mutation = std::function<void (juce::XmlElement&)>;
    // Builds a mutation that sets one attribute on the element at path. Path, attribute and value
    // are captured by value, so the returned function does not depend on this call's arguments.
    auto set = [] (Path path, const char* attribute, const juce::String& value) -> Mutation {
        return [=] (juce::XmlElement& root) { childPath (root, path).setAttribute (attribute, value); };
    };

    const Path chord { "chordsModel", "chords", "chord3" };
    const Path voice { "chordsModel", "chords", "chord3", "voice2" };
    const Path scalePath { "chordsModel", "scale" };

    struct Case
    {
        std::string name;
        Mutation mutate;
        std::function<void (KrChordsModel&)> check;
    };

    // Each case writes one out-of-range, non-numeric or overflowing value into the saved document.
    // An empty check means only the shared bounds apply. Examples from the checks: pad index 4000
    // gives 11 and -3 gives 0; root 14 gives 2 but -40 gives 0; the chord type text "minor" reads
    // as the default 4; loop lengths 20 and 265 both read as 9.
    const std::vector<Case> cases = {
        { "pad index", set ({ "chordsModel" }, "lastSelectedPadIndex", "4000"), [] (KrChordsModel& m) { EXPECT_EQ (m.lastSelectedPadIndex.load(), 11); } },
        { "negative pad index", set ({ "chordsModel" }, "lastSelectedPadIndex", "-3"), [] (KrChordsModel& m) { EXPECT_EQ (m.lastSelectedPadIndex.load(), 0); } },
        { "global octave", set ({ "chordsModel" }, "globalOctave", "257"), [] (KrChordsModel& m) { EXPECT_EQ (m.globalOctave, KrOctaveOptions::none); } },
        { "global octave text", set ({ "chordsModel" }, "globalOctave", "up"), {} },
        { "scale index", set (scalePath, "scaleIndex", "58"), [] (KrChordsModel& m) { EXPECT_EQ (m.scale.getScaleIndex(), 0); } },
        { "scale index overflow", set (scalePath, "scaleIndex", "99999999999999999999"), {} },
        { "scale index text", set (scalePath, "scaleIndex", "3x"), [] (KrChordsModel& m) { EXPECT_EQ (m.scale.getScaleIndex(), 0); } },
        { "root", set (scalePath, "rootScaleNote", "-40"), [] (KrChordsModel& m) { EXPECT_EQ (m.scale.getRootNote(), 0); } },
        { "root past the octave", set (scalePath, "rootScaleNote", "14"), [] (KrChordsModel& m) { EXPECT_EQ (m.scale.getRootNote(), 2); } },
        { "root far out", set (scalePath, "rootScaleNote", "99999999999999999999"), {} },
        { "chord type", set (chord, "chordSelectedIndex", "-2147483648"), [] (KrChordsModel& m) { EXPECT_EQ (m.pads[3].chordSelectedIndex, 0); } },
        { "chord type text", set (chord, "chordSelectedIndex", "minor"), [] (KrChordsModel& m) { EXPECT_EQ (m.pads[3].chordSelectedIndex, 4); } },
        { "octave range", [] (juce::XmlElement& r) { childPath (r, { "chordsModel", "chords", "chord3" }).setAttribute ("octRandomRangeStart", "-2147483648");
                                                      // Both ends of the octave range are set to the int
                                                      // extremes at once.
                                                      childPath (r, { "chordsModel", "chords", "chord3" }).setAttribute ("octRandomRangeEnd", "2147483647"); }, {} },
        { "velocity range", set (chord, "velocityRandomRangeStart", "500"), {} },
        { "delay range", set (chord, "delayRandomRangeEnd", "inf"), [] (KrChordsModel& m) { EXPECT_EQ (m.pads[3].delayRandomRangeEnd, 1.0); } },
        { "delay range nan", set (chord, "delayRandomRangeStart", "nan"), {} },
        { "strum", set (chord, "strum", "1e308"), [] (KrChordsModel& m) { EXPECT_EQ (m.pads[3].strum, 1.0); } },
        { "strum text", set (chord, "strum", "half"), [] (KrChordsModel& m) { EXPECT_EQ (m.pads[3].strum, 0.5); } },
        { "pad root", set (chord, "padRoot", "2147483647"), [] (KrChordsModel& m) { EXPECT_EQ (m.pads[3].padRoot, 127); } },
        { "trigger note", set (chord, "mappedNote", "-1"), [] (KrChordsModel& m) { EXPECT_EQ (m.pads[3].mappedNote, 0); } },
        { "bass transpose", set (chord, "tranposeBassNote", "-1000"), [] (KrChordsModel& m) { EXPECT_EQ (m.pads[3].tranposeBassNote, -24); } },
        { "voice index", set (voice, "index", "77"), [] (KrChordsModel& m) { EXPECT_EQ (m.pads[3].voices[2].index, 2); } },
        { "octave choice", set (voice, "octSelected", "3"), [] (KrChordsModel& m) { EXPECT_EQ (m.pads[3].voices[2].octSelected, KrOctaveOptions::none); } },
        { "velocity", set (voice, "velocity", "128"), [] (KrChordsModel& m) { EXPECT_EQ (m.pads[3].voices[2].velocity, 127); } },
        { "delay", set (voice, "delayNormalized", "-0.5"), [] (KrChordsModel& m) { EXPECT_EQ (m.pads[3].voices[2].delayNormalized, 0.0); } },
        { "loop length", set (voice, "repeaterLoopLength", "20"), [] (KrChordsModel& m) { EXPECT_EQ (m.pads[3].voices[2].repeaterLoopLength, 9); } },
        { "loop length byte", set (voice, "repeaterLoopLength", "265"), [] (KrChordsModel& m) { EXPECT_EQ (m.pads[3].voices[2].repeaterLoopLength, 9); } },
        { "free speed zero", set (voice, "repeaterFreeSpeedHz", "0"), [] (KrChordsModel& m) { EXPECT_EQ (m.pads[3].voices[2].repeaterFreeSpeedHz, 0.01); } },
        { "free speed text", set (voice, "repeaterFreeSpeedHz", "fast"), [] (KrChordsModel& m) { EXPECT_EQ (m.pads[3].voices[2].repeaterFreeSpeedHz, 10.0); } },
        { "speed range reversed", [] (juce::XmlElement& r) { auto& v = childPath (r, { "chordsModel", "chords", "chord3", "voice2" });
                                                              // A reversed range with a negative maximum; the
                                                              // check expects the minimum to end at the 0.01
                                                              // floor.
                                                              v.setAttribute ("repeaterFreeSpeedHzRangeMin", "15");
                                                              v.setAttribute ("repeaterFreeSpeedHzRangeMax", "-3"); },
          [] (KrChordsModel& m) { EXPECT_EQ (m.pads[3].voices[2].repeaterFreeSpeedHzRangeMin, 0.01); } },
        { "empty custom scale", [] (juce::XmlElement& r) { childPath (r, { "chordsModel", "scale", "customScale" }).deleteAllChildElements();
                                                            // Scale index 57 selects the custom scale. With all
                                                            // of its steps removed, snapping 61 returns 61.
                                                            childPath (r, { "chordsModel", "scale" }).setAttribute ("scaleIndex", 57); },
          [] (KrChordsModel& m) { EXPECT_TRUE (m.scale.isCustomScale()); EXPECT_EQ (m.scale.snapToScale (61), 61); } },
        { "custom scale values", [] (juce::XmlElement& r) { auto& custom = childPath (r, { "chordsModel", "scale", "customScale" });
                                                             custom.deleteAllChildElements();
                                                             // Prepended from the back: appending walks the whole list.
                                                             for (int k = 2000; --k >= 0;)
                                                             {
                                                                 auto* interval = new juce::XmlElement ("interval");
                                                                 // The values (k * 7) % 15 - 1 run from -1 to 13, so
                                                                 // some fall outside 0..11. After reading 2000 of
                                                                 // them, twelve steps must remain.
                                                                 interval->setAttribute ("i" + juce::String (k), (k * 7) % 15 - 1);
                                                                 custom.prependChildElement (interval);
                                                             } },
          [] (KrChordsModel& m) { EXPECT_EQ (m.scale.getCustomSteps().size(), 12); } },
        { "huge keep list", [] (juce::XmlElement& r) { r.getChildByName ("keepOnPresetSwitchList")->setAttribute ("listSize", "2147483647"); }, {} },
        { "huge random list", [] (juce::XmlElement& r) { auto* list = r.getChildByName ("RANDOMLIST");
                                                         // The listSize is far beyond the written entries,
                                                         // the list holds a path-like name, and Scale is
                                                         // named twice. Only one Scale is kept.
                                                         list->setAttribute ("listSize", "100000000000");
                                                         list->setAttribute ("componentID0", "../../etc");
                                                         list->setAttribute ("componentID1", "Scale");
                                                         list->setAttribute ("componentID2", "Scale"); },
          [] (KrChordsModel& m) { EXPECT_EQ (m.globalRandomList, juce::StringArray { KrIds::Scale }); } },
        { "negative list size", set ({ "RANDOMLIST" }, "listSize", "-5"), {} },
        { "list items far out", [] (juce::XmlElement& r) { auto& options = childPath (r, { "chordsModel", "retriggerOptions" });
                                                           // Scale items at -1, 58, the int maximum and "x" are
                                                           // added after the 58 written items.
                                                           for (auto index : { "-1", "58", "2147483647", "x" })
                                                           {
                                                               auto* item = options.createNewChildElement ("scaleItem");
                                                               item->setAttribute ("index", index);
                                                               item->setAttribute ("active", "0");
                                                           }
                                                           // 2000 root items with indexes from 12 upward are
                                                           // put before the existing items, and the root list
                                                           // must still end at 12 entries.
                                                           for (int i = 0; i < 2000; ++i)
                                                           {
                                                               auto* item = new juce::XmlElement ("rootScaleItem");
                                                               item->setAttribute ("index", 12 + i);
                                                               options.prependChildElement (item);
                                                           } },
          // "x" reads as the default index 0; the others are past the lists' tables.
          [] (KrChordsModel& m) { EXPECT_FALSE (m.isScaleIncludedInRetrigger (0)); EXPECT_EQ (m.rootRetriggerOptions.size(), 12); } },
        { "division items far out", [] (juce::XmlElement& r) { auto* divisions = childPath (r, { "chordsModel", "chords", "chord3" }).getChildElement (1);
                                                               // Child 1 of chord3 is voice0's division list; an
                                                               // item at index 1000 there is far past its 20
                                                               // divisions.
                                                               divisions->createNewChildElement ("repeaterSepeedIndex")->setAttribute ("index", "1000"); }, {} },
        { "no pad selected", [] (juce::XmlElement& r) { for (auto* c : childPath (r, { "chordsModel", "chords" }).getChildIterator())
                                                             c->setAttribute ("selected", "0"); },
          [] (KrChordsModel& m) { EXPECT_TRUE (m.getCurrentPad().selected); } },
        { "elements without content", [] (juce::XmlElement& r) { auto& chords = childPath (r, { "chordsModel", "chords" });
                                                                  // The pads are reduced to one chord0 with an empty
                                                                  // voice0 and an empty division list, so reading
                                                                  // meets elements that lack every attribute and
                                                                  // child.
                                                                  chords.deleteAllChildElements();
                                                                  chords.createNewChildElement ("chord0")->createNewChildElement ("voice0");
                                                                  chords.getChildElement (0)->createNewChildElement ("availableRepeaterIndexForRetrigger"); }, {} },
    };

    // Every case starts from the same document, loaded into one model before the case's own
    // (a processor for each case is costly under the sanitizers).
    KrProcessor source, target;
    auto& sourceModel = source.getManager().getChordsModel();
    // The keep entry makes the written document contain keepOnPresetSwitchList, which the "huge
    // keep list" case looks up by name.
    sourceModel.setKeepOnPresetSwitch (KrIds::Scale, true);
    const auto written = saveState (sourceModel);
    auto& m = target.getManager().getChordsModel();

    for (const auto& c : cases)
    {
        // Each case mutates its own deep copy, so the written document stays the common base for
        // every case.
        auto document = std::make_unique<juce::XmlElement> (*written);
        c.mutate (*document);

        // Loading the unmutated document first puts the shared model back in the same state, so no
        // case is judged on what the previous case left.
        m.loadStateFromXml (written.get(), false);
        m.loadStateFromXml (document.get(), false);
        expectValidModel (m, c.name);

        if (c.check)
        {
            SCOPED_TRACE (c.name);
            c.check (m);
        }
    }
}
