/*
 * Tests that the identifier texts and music tables keep the exact values stored documents depend
 * on: identifier spellings, the naming schemes of voice-numbered families, the members of each
 * identifier group, and the sizes and entries of the chord, scale, note-division and name tables.
 * Each test reads the shared constants in KrIds and tables directly, with no fixture and no state
 * changed, so the tests can run in any order.
 */
#include "engine/tables/IdentifierStrings.h"
#include "engine/tables/MusicTables.h"
#include <algorithm>
#include <gtest/gtest.h>
#include <set>
#include <stdexcept>
#include <vector>

using tables::ChordTypeMap;
using tables::chordTypeTable;
using tables::customScaleIndex;
using tables::getFactorySounds;
using tables::getScaleForIndex;
using tables::noteDivisionRandomDefaults;
using tables::noteDivisions;
using tables::noteNames;
using tables::octaveLabels;
using tables::pitchClassFromNoteName;
using tables::rootNoteNames;
using tables::scaleTable;
using tables::voiceNames;

namespace
{
// Builds a std::vector<int> from a braced list, so each Case can hold its expected intervals as a
// vector and compare them whole against a table entry's intervals.
std::vector<int> ints (std::initializer_list<int> values) { return values; }

// Every pitch class from 0 to 11, the intervals expected of both the chromatic scale and the
// custom scale.
std::vector<int> allTwelve() { return { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11 }; }
} // namespace

// ---- Identifiers ------------------------------------------------------------------------------

TEST (Identifiers, AreOneHundredSixtyTwoDistinctTexts)
{
    // The set keeps one copy of each text, so its size equalling the list's size of 162 shows that
    // no text appears twice in KrIds::all.
    const std::set<juce::String> distinct (KrIds::all.begin(), KrIds::all.end());
    EXPECT_EQ (KrIds::all.size(), 162);
    EXPECT_EQ (distinct.size(), 162u);
}

TEST (Identifiers, KeepTheirStoredSpellingsLetterForLetter)
{
    // These texts are written into presets, host state and MIDI mappings; "correcting" one
    // would orphan every stored document that uses it.
    const std::vector<std::pair<juce::String, const char*>> cases {
        { KrIds::tranposeBass, "tranposeBass" },
        { KrIds::lock_Velcotiy, "lock_Velcotiy" },
        { KrIds::main_ResetColor, "main_ResetColor" },
        { KrIds::main_Colour_Selector, "main_Colour_Selector" },
        { KrIds::background_Color_Selector, "background_Color_Selector" },
        { KrIds::load_Next_Scale_root, "load_Next_Scale_root" },
        { KrIds::load_Previous_Scale_Root, "load_Previous_Scale_Root" },
        { KrIds::first_Voice_active, "1st_Voice_active" },
        { KrIds::fifth_Voice_active, "5th_Voice_active" },
        { KrIds::Random_velocity, "Random_velocity" },
        { KrIds::Random_Inversion, "Random_Inversion" },
        { KrIds::randomStrumActive, "randomStrumActive" },
        { KrIds::dragAndDrop_Captured_MidiFile, "dragAndDrop_Captured_MidiFile" },
        { KrIds::Include_option_when_Random, "Include_option_when_Random" },
    };

    // Each constant must match its literal and must also be a member of KrIds::all, the list whose
    // size the first test counts.
    for (const auto& [constant, text] : cases)
    {
        EXPECT_EQ (constant, juce::String (text));
        EXPECT_TRUE (KrIds::all.contains (text)) << text;
    }
}

TEST (Identifiers, DigitFamiliesAreFormedFromTheirVoiceZeroMember)
{
    const std::vector<std::pair<const KrIds::VoiceIds*, const char*>> families {
        { &KrIds::lockVoice, "Lock_Voice_" },
        { &KrIds::repeaterVoiceActive, "repeater_Voice_Active_" },
        { &KrIds::repeaterVoiceRandom, "repeater_Voice_Random_" },
        { &KrIds::repeaterVoiceReset, "repeater_Voice_Reset_" },
        { &KrIds::repeaterVoiceGrid, "repeater_Voice_Grid_" },
        { &KrIds::repeaterVoiceFreeSpeed, "repeater_Voice_Free_Speed_" },
        { &KrIds::repeaterVoiceGridSpeed, "repeater_Voice_Grid_Speed_" },
    };

    // Voice n's member is the prefix followed by the digit, so "Lock_Voice_" with voice 3 gives
    // "Lock_Voice_3". forVoice must return that same member whether it starts from the family's
    // voice 0 text or its voice 1 text.
    for (const auto& [family, prefix] : families)
        for (int voice = 0; voice < 6; ++voice)
        {
            const auto& member = (*family)[(size_t) voice];
            EXPECT_EQ (member, prefix + juce::String (voice));
            EXPECT_EQ (KrIds::forVoice ((*family)[0], voice), member);
            EXPECT_EQ (KrIds::forVoice ((*family)[1], voice), member);
            EXPECT_TRUE (KrIds::all.contains (member)) << member;
        }
}

TEST (Identifiers, BassFamiliesNameVoiceZeroBassAndTheOthersByNumberOrOrdinal)
{
    const std::vector<std::pair<const KrIds::VoiceIds*, const char*>> families {
        { &KrIds::inversion, "Inversion_" },
        { &KrIds::velocity, "Velocity_" },
        { &KrIds::delay, "Delay_" },
    };

    for (const auto& [family, prefix] : families)
    {
        // Voice 0 takes the suffix "Bass" rather than a digit, so the velocity family runs
        // "Velocity_Bass", "Velocity_1", and so on up to "Velocity_5".
        EXPECT_EQ ((*family)[0], prefix + juce::String ("Bass"));
        for (int voice = 1; voice < 6; ++voice)
            EXPECT_EQ ((*family)[(size_t) voice], prefix + juce::String (voice));
        for (const auto& member : *family)
            EXPECT_TRUE (KrIds::all.contains (member)) << member;
    }

    // The on switches follow neither scheme: voices 1 to 5 use ordinals such as "3rd", so no
    // prefix-plus-number rule produces them.
    const KrIds::VoiceIds onSwitches { "Bass_Voice_active", "1st_Voice_active", "2nd_Voice_active",
                                       "3rd_Voice_active", "4th_Voice_active", "5th_Voice_active" };
    EXPECT_EQ (KrIds::voiceActive, onSwitches);
}

TEST (Identifiers, BassVelocityAndBassLockUseDifferentSchemes)
{
    EXPECT_EQ (KrIds::velocity[0], "Velocity_Bass");
    EXPECT_EQ (KrIds::lockVoice[0], "Lock_Voice_0");

    // These are the texts each family's scheme would produce under the other family's scheme. None
    // of them exists, so a name built with the wrong scheme never matches a stored identifier.
    for (const char* nonExistent : { "Velocity_0", "Inversion_0", "Delay_0", "Lock_Voice_Bass" })
        EXPECT_FALSE (KrIds::all.contains (nonExistent)) << nonExistent;
}

// ---- Identifier groups ------------------------------------------------------------------------

TEST (IdentifierGroups, HoldTheirMembersInOrder)
{
    // Each group is compared as a whole array, so both the order of its members and their count
    // must match.
    const std::vector<std::pair<const juce::StringArray*, juce::StringArray>> cases {
        { &KrIds::noPopupIds,
          { "dragAndDrop_Captured_MidiFile", "info", "settings", "delay_Range", "velocity_Range",
            "export_Captured_MidiFile", "show_Current_Preset", "show_Favorite_Presets", "reset_Presets_Location" } },
        { &KrIds::noMidiLearnIds,
          { "background_Color_Selector", "main_Colour_Selector", "delay_Range", "export_Captured_MidiFile",
            "show_Current_Preset", "select_New_Presets_Location", "reset_Presets_Location" } },
        { &KrIds::globalRandomIds, { "Scale", "Scale_Root" } },
        { &KrIds::resetIds, { "Scale", "Scale_Root" } },
        { &KrIds::copyPasteIds, { "background_Color_Selector", "main_Colour_Selector" } },
        { &KrIds::keepOnPresetSwitchIds, { "Scale", "Scale_Root" } },
    };

    for (const auto& [group, expected] : cases)
    {
        EXPECT_EQ (*group, expected);
        for (const auto& member : *group)
            EXPECT_TRUE (KrIds::all.contains (member)) << member;
    }

    // The editor-side names are the same lists, not copies.
    EXPECT_EQ (&KrIds::contextMenuExcludedIds, &KrIds::noPopupIds);
    EXPECT_EQ (&KrIds::midiLearnExcludedIds, &KrIds::noMidiLearnIds);
    EXPECT_EQ (&KrIds::globalRandomisationIds, &KrIds::globalRandomIds);
    EXPECT_EQ (&KrIds::resettableIds, &KrIds::resetIds);
}

TEST (IdentifierGroups, MembershipIsExactAndCaseSensitive)
{
    const std::vector<const juce::StringArray*> groups { &KrIds::noPopupIds, &KrIds::noMidiLearnIds,
                                                         &KrIds::globalRandomIds, &KrIds::resetIds,
                                                         &KrIds::copyPasteIds, &KrIds::keepOnPresetSwitchIds };
    // The result lists the groups in the order of the groups vector, which is why each expected
    // list below follows that order.
    const auto groupsHolding = [&] (const juce::String& id) {
        std::vector<const juce::StringArray*> holding;
        for (auto* group : groups)
            if (group->contains (id))
                holding.push_back (group);
        return holding;
    };

    using Groups = std::vector<const juce::StringArray*>;
    EXPECT_EQ (groupsHolding ("Scale"), (Groups { &KrIds::globalRandomIds, &KrIds::resetIds, &KrIds::keepOnPresetSwitchIds }));
    EXPECT_EQ (groupsHolding ("delay_Range"), (Groups { &KrIds::noPopupIds, &KrIds::noMidiLearnIds }));
    // StringArray::contains compares case-sensitively by default, so "scale", "Info" and the empty
    // text belong to no group, even though "Scale" and "info" do.
    EXPECT_TRUE (groupsHolding ("scale").empty());
    EXPECT_TRUE (groupsHolding ("Info").empty());
    EXPECT_TRUE (groupsHolding ("").empty());
}

// ---- State identifier, tags and extensions ----------------------------------------------------

TEST (Identifiers, StateIdentifierTagsAndExtensions)
{
    const std::vector<std::pair<juce::String, const char*>> cases {
        { KrIds::stateIdentifier, "quillonhaus.velamor_State" },
        { KrIds::presetTag, "KrPresetTag" },
        { KrIds::lookTag, "KrLookTag" },
        { KrIds::tzLookTag, "KrTzLookTag" },
        { KrIds::presetExtension, "krvl" },
        { KrIds::settingsExtension, "krx" },
        { KrIds::lookExtension, "krLook" },
        { KrIds::tzLookExtension, "tzLook" },
    };

    // The state identifier is also the root tag of the host state's XML, so it has to be a valid
    // XML name as well as the expected text.
    for (const auto& [constant, text] : cases)
        EXPECT_EQ (constant, juce::String (text));

    // The state identifier must be usable as an XML tag name.
    EXPECT_TRUE (juce::XmlElement::isValidXmlName (KrIds::stateIdentifier));
}

// ---- Chord types and scales -------------------------------------------------------------------

TEST (MusicTables, MapsRunWithoutGapsFromZero)
{
    // A table's keys are distinct and sorted, so 53 keys whose first is 0 and whose last is 52 can
    // only be 0 through 52 with no gaps.
    const std::vector<std::pair<const ChordTypeMap*, int>> cases { { &chordTypeTable, 53 }, { &scaleTable, 58 } };

    for (const auto& [table, size] : cases)
    {
        ASSERT_EQ ((int) table->size(), size);
        EXPECT_EQ (table->begin()->first, 0);
        EXPECT_EQ (table->rbegin()->first, size - 1);
    }
}

TEST (MusicTables, IntervalsStartAtZeroAndAscend)
{
    int widestChord = 0;

    for (const auto* table : { &chordTypeTable, &scaleTable })
        for (const auto& [index, entry] : *table)
        {
            ASSERT_FALSE (entry.intervals.empty()) << index;
            EXPECT_EQ (entry.intervals.front(), 0) << entry.name;
            EXPECT_TRUE (std::is_sorted (entry.intervals.begin(), entry.intervals.end())) << entry.name;
            // In an ascending sequence, equal neighbours are the only possible repeats, so finding
            // none means every interval is strictly greater than the one before it.
            EXPECT_EQ (std::adjacent_find (entry.intervals.begin(), entry.intervals.end()), entry.intervals.end()) << entry.name;
            EXPECT_FALSE (entry.name.isEmpty());

            // A scale must fit within one octave, so its last interval is below 12. A chord may
            // reach past the octave, and the widest one reaches 18 semitones, as Major7#11's last
            // interval shows.
            if (table == &scaleTable)
                EXPECT_LT (entry.intervals.back(), 12) << entry.name;
            else
                widestChord = std::max (widestChord, entry.intervals.back());
        }

    EXPECT_EQ (widestChord, 18);
}

TEST (MusicTables, KnownEntries)
{
    struct Case
    {
        const ChordTypeMap* table;
        int index;
        const char* name;
        std::vector<int> intervals;
    };

    const std::vector<Case> cases {
        { &chordTypeTable, 0, "Major", ints ({ 0, 4, 7 }) },
        { &chordTypeTable, 1, "Minor", ints ({ 0, 3, 7 }) },
        { &chordTypeTable, 21, "HalfDiminished7(m7b5)", ints ({ 0, 3, 6, 10 }) },
        { &chordTypeTable, 52, "Major7#11", ints ({ 0, 4, 7, 11, 18 }) },
        { &scaleTable, 0, "Chromatic", allTwelve() },
        { &scaleTable, 1, "Major", ints ({ 0, 2, 4, 5, 7, 9, 11 }) },
        { &scaleTable, 5, "Major 6th", ints ({ 0, 4, 7, 8 }) },
        { &scaleTable, 13, "Minor 6th", ints ({ 0, 3, 7, 8 }) },
        { &scaleTable, 52, "Six-Tone Symetrical", ints ({ 0, 1, 4, 5, 8, 9 }) },
        { &scaleTable, customScaleIndex, "Custom", allTwelve() },
    };

    for (const auto& c : cases)
    {
        // at() is used so that an index missing from the table throws, rather than quietly
        // yielding an entry the test never meant to read.
        const auto& entry = c.table->at (c.index);
        EXPECT_EQ (entry.name, juce::String (c.name)) << c.index;
        EXPECT_EQ (entry.intervals, c.intervals) << c.name;
    }

    // The custom scale is the last entry of the 58-entry scale table.
    EXPECT_EQ (customScaleIndex, 57);
    // The addresses match, so getScaleForIndex returns a reference to the table's own entry rather
    // than a copy.
    EXPECT_EQ (&getScaleForIndex (13), &scaleTable.at (13));
}

TEST (MusicTables, IndicesOutsideATableThrow)
{
    EXPECT_THROW (chordTypeTable.at (53), std::out_of_range);
    EXPECT_THROW (chordTypeTable.at (-1), std::out_of_range);

    // -1 lies below the first key, 58 is one past the last key, and 1000 is far outside the table,
    // so all three must throw.
    for (int index : { -1, 58, 1000 })
    {
        try
        {
            getScaleForIndex (index);
            ADD_FAILURE() << "no exception for " << index;
        }
        catch (const std::out_of_range& e)
        {
            EXPECT_STREQ (e.what(), "invalid map<K, T> key");
        }
    }
}

// ---- Divisions, names, labels -----------------------------------------------------------------

TEST (MusicTables, NoteDivisionsAndTheirRandomDefaults)
{
    ASSERT_EQ (noteDivisions.size(), 20);
    EXPECT_EQ (noteDivisions[0], "1/64");
    EXPECT_EQ (noteDivisions[9], "1/4");
    EXPECT_EQ (noteDivisions[19], "16");

    ASSERT_EQ (noteDivisionRandomDefaults.size(), 20u);
    juce::StringArray onByDefault;

    // The labels are walked in the order of noteDivisions, so onByDefault comes out in that order.
    for (int index = 0; index < noteDivisions.size(); ++index)
        if (noteDivisionRandomDefaults.at (noteDivisions[index])) // throws if a label has no flag
            onByDefault.add (noteDivisions[index]);

    EXPECT_EQ (onByDefault, juce::StringArray ({ "1/8", "1/4T", "1/8D", "1/4", "1/2T", "1/4D", "1/2" }));
    // The divisions on by default form one run from index 6 to index 12, seven of the 20
    // divisions.
    EXPECT_EQ (noteDivisions.indexOf (onByDefault[0]), 6);
    EXPECT_EQ (noteDivisions.indexOf (onByDefault[6]), 12);
}

TEST (MusicTables, TypedNoteNamesGiveTheirPitchClass)
{
    const std::vector<std::pair<const char*, int>> cases {
        { "C", 0 },
        { "C#", 1 },
        { "Db", 1 },
        { "Eb", 3 },
        { "E", 4 },
        { "Gb", 6 },
        { "F#", 6 },
        { "Ab", 8 },
        { "Bb", 10 },
        { "A#", 10 },
        { "B", 11 },
        // An empty text must not match the blank flat slots and come out as C.
        { "", -1 },
        { "Cb", -1 },
        { "H", -1 },
        { "db", -1 },
        { "c", -1 },
        { "C ", -1 },
        { "C#4", -1 },
    };

    // Only exact spellings match. Lower case, a trailing space, an octave digit, or a name that is
    // not in the list all give -1.
    for (const auto& [name, pitchClass] : cases)
        EXPECT_EQ (pitchClassFromNoteName (name), pitchClass) << '"' << name << '"';

    // The list holds 23 names: the first twelve equal rootNoteNames, as checked below, and the
    // flat spellings sit later in the list, with "Db" at 13 and "Bb" at 22.
    ASSERT_EQ (noteNames.size(), 23);
    EXPECT_EQ (noteNames.indexOf ("C#"), 1);
    EXPECT_EQ (noteNames.indexOf ("Db"), 13);
    EXPECT_EQ (noteNames.indexOf ("Bb"), 22);
}

TEST (MusicTables, NameAndLabelLists)
{
    EXPECT_EQ (rootNoteNames, juce::StringArray ({ "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" }));
    EXPECT_EQ (voiceNames, juce::StringArray ({ "Bass", "1st", "2nd", "3rd", "4th", "5th" }));
    EXPECT_EQ (octaveLabels, juce::StringArray ({ "- 12", "0", "+ 12" }));
    // An index outside a juce::StringArray yields an empty string instead of failing, on either
    // side of the six voice names.
    EXPECT_TRUE (voiceNames[6].isEmpty());
    EXPECT_TRUE (voiceNames[-1].isEmpty());

    for (int pitchClass = 0; pitchClass < 12; ++pitchClass)
        EXPECT_EQ (noteNames[pitchClass], rootNoteNames[pitchClass]);
}

TEST (MusicTables, OneFactorySound)
{
    EXPECT_EQ (getFactorySounds().size(), 1u);
    // Two calls return the same address, so getFactorySounds hands back one shared list rather
    // than building a new one each time.
    EXPECT_EQ (&getFactorySounds(), &getFactorySounds());
}
