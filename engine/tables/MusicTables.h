/*
 * Holds the fixed musical vocabulary as constant tables defined inline in this header, so every
 * file that includes it shares one object of each. There are two kinds: string arrays read by
 * position, and int-keyed maps from a key to a name and a list of semitone offsets, which chord
 * types and scales both use. The three functions declared at the end are defined in
 * MusicTables.cpp. getScaleForIndex looks an index up in scaleTable, pitchClassFromNoteName
 * searches noteNames, and getFactorySounds builds its list of embedded samples once, on its first
 * call.
 */
#pragma once

#include <JuceHeader.h>
#include <map>
#include <utility>
#include <vector>

namespace tables
{
// The fixed musical vocabulary. Indices are stored in presets and host state, so the order of
// every table is part of those formats. Map tables are read with at(): an index outside a table
// throws, so callers keep indices in range themselves.

struct ChordTypeEntry
{
    // The text shown for the entry. Chord types and scales share this type, so in scaleTable it
    // holds the scale's name.
    juce::String name;
    std::vector<int> intervals; // semitones above the root, ascending, first 0
};

using ChordTypeMap = std::map<int, ChordTypeEntry>;

// Three labels, one for each position of an octave choice; the middle one reads 0.
inline const juce::StringArray octaveLabels { "- 12", "0", "+ 12" };

// Twenty division texts. noteDivisionRandomDefaults below keys its entries by these same texts, so
// a text changed here must change there too, or a lookup by the new text finds no entry.
inline const juce::StringArray noteDivisions { "1/64", "1/32T", "1/32", "1/16T", "1/16", "1/8T", "1/8",
                                               "1/4T", "1/8D", "1/4", "1/2T", "1/4D", "1/2", "1T",
                                               "1D", "1", "2", "4", "8", "16" };

// Whether each division is, by default, one a voice's repeater may pick when randomised.
inline const std::map<juce::String, bool> noteDivisionRandomDefaults {
    { "1/64", false }, { "1/32T", false }, { "1/32", false }, { "1/16T", false }, { "1/16", false }, { "1/8T", false }, { "1/8", true }, { "1/4T", true }, { "1/8D", true }, { "1/4", true }, { "1/2T", true }, { "1/4D", true }, { "1/2", true }, { "1T", false }, { "1D", false }, { "1", false }, { "2", false }, { "4", false }, { "8", false }, { "16", false }
};

// Names a typed note may use: sharps at 0..11, flats at 12 + pitch class ("" where none).
inline const juce::StringArray noteNames { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B",
                                           "", "Db", "", "Eb", "", "", "Gb", "", "Ab", "", "Bb" };

// The first twelve entries of noteNames, sharps only, so a position here is a pitch class: 1 is
// "C#" and 10 is "A#".
inline const juce::StringArray rootNoteNames { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };

// Six voice names with the bass voice at position 0, the same numbering TooltipTable.cpp uses for
// its per-voice ids.
inline const juce::StringArray voiceNames { "Bass", "1st", "2nd", "3rd", "4th", "5th" };

// Keys run from 0 to 52 without a gap, giving 53 chord types. Offsets above 11 reach into the next
// octave: Major9 on MIDI note 60 gives 60, 64, 67, 71 and 74, where the 14 is 12 + 2.
inline const ChordTypeMap chordTypeTable {
    { 0, { "Major", { 0, 4, 7 } } },
    { 1, { "Minor", { 0, 3, 7 } } },
    { 2, { "Major6", { 0, 4, 7, 9 } } },
    { 3, { "Major7", { 0, 4, 7, 11 } } },
    { 4, { "Major9", { 0, 4, 7, 11, 14 } } },
    { 5, { "Minor/Major7", { 0, 3, 7, 11 } } },
    { 6, { "Minor6", { 0, 3, 7, 9 } } },
    { 7, { "Minor7", { 0, 3, 7, 10 } } },
    { 8, { "Minor9", { 0, 3, 7, 10, 14 } } },
    { 9, { "Minor7#5", { 0, 3, 8, 10 } } },
    { 10, { "Minor7b9", { 0, 3, 7, 10, 13 } } },
    { 11, { "Minor/Major9", { 0, 3, 7, 11, 14 } } },
    { 12, { "Augmented", { 0, 4, 8 } } },
    { 13, { "Augmented9", { 0, 4, 8, 10, 14 } } },
    { 14, { "AugmentedMajor7", { 0, 4, 8, 11 } } },
    { 15, { "Augmented7(7#5)", { 0, 4, 8, 10 } } },
    { 16, { "AugmentedMajor9", { 0, 4, 8, 11, 14 } } },
    { 17, { "Diminished", { 0, 3, 6 } } },
    { 18, { "Diminished7", { 0, 3, 6, 9 } } },
    { 19, { "Diminished9", { 0, 3, 6, 9, 14 } } },
    { 20, { "DiminishedMinor9", { 0, 3, 6, 9, 13 } } },
    { 21, { "HalfDiminished7(m7b5)", { 0, 3, 6, 10 } } },
    { 22, { "HalfDiminished9", { 0, 3, 6, 10, 14 } } },
    { 23, { "HalfDimMinor9", { 0, 3, 6, 10, 13 } } },
    { 24, { "Dominant7b5", { 0, 4, 6, 10 } } },
    { 25, { "Dominant7", { 0, 4, 7, 10 } } },
    { 26, { "Dominant9", { 0, 4, 7, 10, 14 } } },
    { 27, { "Dominant7b9", { 0, 4, 7, 10, 13 } } },
    { 28, { "Dominant7#9", { 0, 4, 7, 10, 15 } } },
    { 29, { "Dominant7#5b9", { 0, 4, 8, 10, 13 } } },
    { 30, { "add9", { 0, 4, 7, 14 } } },
    { 31, { "add11", { 0, 4, 7, 17 } } },
    { 32, { "6add9", { 0, 4, 7, 9, 14 } } },
    { 33, { "7add11", { 0, 4, 7, 10, 17 } } },
    { 34, { "7add13", { 0, 4, 7, 9, 10 } } },
    { 35, { "madd9", { 0, 3, 7, 14 } } },
    { 36, { "madd11", { 0, 3, 7, 17 } } },
    { 37, { "m6add9", { 0, 3, 7, 9, 14 } } },
    { 38, { "m7add11", { 0, 3, 7, 10, 17 } } },
    { 39, { "m7add13", { 0, 3, 7, 9, 10 } } },
    { 40, { "maj7add11", { 0, 4, 7, 11, 17 } } },
    { 41, { "mMaj7add11", { 0, 3, 7, 11, 17 } } },
    { 42, { "Maj7add13", { 0, 4, 7, 9, 11 } } },
    { 43, { "Maj7Sus4", { 0, 5, 7, 11 } } },
    { 44, { "mMaj7add13", { 0, 3, 7, 9, 11 } } },
    { 45, { "Sus2", { 0, 2, 7 } } },
    { 46, { "Sus4", { 0, 5, 7 } } },
    { 47, { "6Sus4", { 0, 5, 7, 9 } } },
    { 48, { "7Sus4", { 0, 5, 7, 10 } } },
    { 49, { "7Sus4b9", { 0, 5, 7, 10, 13 } } },
    { 50, { "9Sus4", { 0, 5, 7, 10, 14 } } },
    { 51, { "Maj9Sus4", { 0, 5, 7, 11, 14 } } },
    { 52, { "Major7#11", { 0, 4, 7, 11, 18 } } }
};

// Keys run from 0 to 57 without a gap, and every offset here lies in 0..11, so each scale names
// pitch classes above its root. Entry 57 starts as the full chromatic set, the same as entry 0,
// and customScaleIndex below must stay equal to its key.
inline const ChordTypeMap scaleTable {
    { 0, { "Chromatic", { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11 } } },
    { 1, { "Major", { 0, 2, 4, 5, 7, 9, 11 } } },
    { 2, { "Major triad", { 0, 4, 7 } } },
    { 3, { "Major 7th", { 0, 4, 7, 11 } } },
    { 4, { "Major Dominant", { 0, 4, 7, 10 } } },
    { 5, { "Major 6th", { 0, 4, 7, 8 } } },
    { 6, { "Major 9th", { 0, 2, 4, 7, 11 } } },
    { 7, { "Major Add 9", { 0, 2, 4, 7 } } },
    { 8, { "Major Augmented", { 0, 4, 8, 11 } } },
    { 9, { "Minor", { 0, 2, 3, 5, 7, 8, 10 } } },
    { 10, { "Minor triad", { 0, 3, 7 } } },
    { 11, { "Minor 7th", { 0, 3, 7, 10 } } },
    { 12, { "Minor Major 7th", { 0, 3, 7, 11 } } },
    { 13, { "Minor 6th", { 0, 3, 7, 8 } } },
    { 14, { "Minor 9th", { 0, 2, 3, 7, 10 } } },
    { 15, { "Minor Add 9", { 0, 2, 3, 7 } } },
    { 16, { "Minor Augmented", { 0, 3, 8, 10 } } },
    { 17, { "Blues", { 0, 3, 5, 6, 7, 10 } } },
    { 18, { "Dorian", { 0, 2, 3, 5, 7, 9, 10 } } },
    { 19, { "Mixolydian", { 0, 2, 4, 5, 7, 9, 10 } } },
    { 20, { "Phrygian", { 0, 1, 3, 5, 7, 8, 10 } } },
    { 21, { "Lydian", { 0, 2, 4, 6, 7, 9, 11 } } },
    { 22, { "Locrian", { 0, 1, 3, 5, 6, 8, 10 } } },
    { 23, { "Harmonic Minor", { 0, 2, 3, 5, 7, 8, 11 } } },
    { 24, { "Melodic Minor", { 0, 2, 3, 5, 7, 9, 11 } } },
    { 25, { "Pentatonic Neutral", { 0, 2, 5, 7, 10 } } },
    { 26, { "Pentatonic Minor", { 0, 3, 5, 7, 10 } } },
    { 27, { "Pentatonic Major", { 0, 2, 4, 7, 9 } } },
    { 28, { "Dim Half", { 0, 1, 3, 4, 6, 7, 10 } } },
    { 29, { "Dim Whole", { 0, 2, 3, 5, 6, 8, 9, 11 } } },
    { 30, { "Augmented", { 0, 3, 4, 6, 8, 11 } } },
    { 31, { "Roumanian Minor", { 0, 2, 3, 6, 7, 9, 10 } } },
    { 32, { "Spanish - Gypsy", { 0, 1, 4, 5, 7, 8, 10 } } },
    { 33, { "Diatonic", { 0, 2, 4, 5, 7, 9 } } },
    { 34, { "Double Harmonic", { 0, 1, 4, 5, 7, 8, 10 } } },
    { 35, { "Eight-Tone Spanish", { 0, 1, 3, 4, 5, 6, 8, 10 } } },
    { 36, { "Enigmatic", { 0, 1, 4, 6, 8, 10, 11 } } },
    { 37, { "Algerian", { 0, 2, 3, 5, 6, 7, 8, 11 } } },
    { 38, { "Arabian A", { 0, 2, 3, 5, 6, 8, 9, 11 } } },
    { 39, { "Arabian B", { 0, 2, 4, 5, 6, 8, 10 } } },
    { 40, { "Balinese", { 0, 1, 3, 7, 8 } } },
    { 41, { "Byzantine", { 0, 1, 4, 5, 7, 8, 11 } } },
    { 42, { "Chinese", { 0, 4, 6, 7, 11 } } },
    { 43, { "Egyptian", { 0, 2, 5, 7, 10 } } },
    { 44, { "Hindu", { 0, 2, 4, 5, 7, 8, 10 } } },
    { 45, { "Hirajoshi", { 0, 2, 3, 7, 8 } } },
    { 46, { "Hungarian Gypsy", { 0, 2, 3, 6, 7, 8, 11 } } },
    { 47, { "H.Gypsy - Persian", { 0, 1, 4, 5, 7, 8, 11 } } },
    { 48, { "Japanese A", { 0, 1, 5, 7, 8 } } },
    { 49, { "Japanese B", { 0, 2, 5, 7, 8 } } },
    { 50, { "Persian", { 0, 1, 4, 5, 6, 8, 11 } } },
    { 51, { "Prometheus", { 0, 2, 4, 6, 9, 10 } } },
    { 52, { "Six-Tone Symetrical", { 0, 1, 4, 5, 8, 9 } } },
    { 53, { "Super Locrian", { 0, 1, 3, 4, 6, 8, 10 } } },
    { 54, { "Wholetone", { 0, 2, 4, 6, 8, 10 } } },
    { 55, { "Diminished", { 0, 3, 6, 9 } } },
    { 56, { "Half Diminished", { 0, 3, 6, 10 } } },
    { 57, { "Custom", { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11 } } }
};

// The index of the user-editable custom scale in scaleTable.
inline constexpr int customScaleIndex = 57;

// The scale at index; throws std::out_of_range for an index outside scaleTable.
const ChordTypeEntry& getScaleForIndex (int index);

// Factory samples: (bytes, size) of each embedded sample; the position is the stored index.
using FactorySound = std::pair<const char*, int>;
// Built on its first call as a function-local static, which C++ initialises once even when several
// threads call it. The list holds a single entry, whose size lookupEmbeddedResource writes through
// its int argument. The returned reference lasts for the life of the program.
const std::vector<FactorySound>& getFactorySounds();

// The pitch class (0..11) of a typed note name such as "C#" or "Db", or -1 when the name is
// empty or not a note name.
int pitchClassFromNoteName (const juce::String& name);
} // namespace tables
