#pragma once

#include <JuceHeader.h>

// Standard MIDI Files as the instrument hands them out: format 1, one track, 960 ticks per
// quarter note.
namespace KrMidiFiles
{
inline constexpr int ticksPerQuarterNote = 960;

// The file name prefixes of a dragged-out take and of a dragged-out pad chord.
inline const juce::String capturePrefix { "Velamor" };
inline const juce::String padPrefix { "VL" };

// Writes the sequence as the file's one track. The bytes go to a temporary file beside the
// target, which then replaces it, so a failed write never leaves a half-written file in place
// of a good one. False when the folder or the file cannot be written.
bool writeTrack (const juce::MidiMessageSequence& track, const juce::File& target);

// The per-user folder inside the system's temporary folder that exported files go to.
juce::File getExportFolder();

// exportFolder / prefix + "_%Y-%m-%d_%H-%M.mid", in local time.
juce::File makeExportFile (const juce::String& prefix, juce::Time when = juce::Time::getCurrentTime());

// A tempo meta event for the tempo in beats per minute (microseconds per quarter note, rounded,
// kept within the event's three bytes).
juce::MidiMessage makeTempoEvent (double bpm);
} // namespace KrMidiFiles
