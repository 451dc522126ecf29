#pragma once

#include <JuceHeader.h>

// Note names as the note steppers show and read them: MIDI note 60 is "C3".

// The name of the note (sharps, octave number, middle C as C3), or an empty text outside 0..127.
// The value is rounded to the nearest note first.
juce::String noteTextFromValue (double value);

// The MIDI note a typed text names. A text that starts with a digit or "-" is a plain number
// ("5", "-3"); otherwise a note name, any letter case, sharp or flat ("C#3", "db3", "E"),
// optionally followed by an octave (3 when absent). A name that matches no note counts as one
// semitone below the octave's C. The caller limits the result to its range.
int parseNoteText (const juce::String& text);
