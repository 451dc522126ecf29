#pragma once

#include <JuceHeader.h>

// Sizes of the tables that pads, the scale and the model index into. The tables themselves live
// in engine/tables/MusicTables.h; the tests check that these counts match them.
namespace KrTableSizes
{
inline constexpr int numChordTypes = 53;
inline constexpr int numScales = 58;
inline constexpr int numRoots = 12;
inline constexpr int numDivisions = 20;
inline constexpr int numVoices = 6;
inline constexpr int numPads = 12;
} // namespace KrTableSizes

// An octave choice: one octave down, no shift, one octave up. Stored in a signed byte.
enum class KrOctaveOptions : juce::int8
{
    down = 0,
    none = 1,
    up = 2
};

// The octave choice for 0..2; other values are clamped into that range.
inline KrOctaveOptions octaveOptionFromIndex (int index) noexcept
{
    return static_cast<KrOctaveOptions> (juce::jlimit (0, 2, index));
}

inline int octaveIndex (KrOctaveOptions option) noexcept
{
    return static_cast<int> (option);
}

// -12, 0 or +12 semitones. A stored value outside 0..2 is treated as the nearest choice.
inline int octaveOffsetSemitones (KrOctaveOptions option) noexcept
{
    return (juce::jlimit (0, 2, octaveIndex (option)) - 1) * 12;
}

// A note-division index 0..19 (0 is "1/64", 19 is "16"), stored in an unsigned byte.
using KrLoopLength = juce::uint8;

inline constexpr KrLoopLength defaultLoopLength = 9; // "1/4"
