#include "ui/widgets/KrNoteText.h"
#include "engine/tables/MusicTables.h"

using tables::noteNames;

juce::String noteTextFromValue (double value)
{
    const auto note = juce::roundToInt (value);

    if (note < 0 || note > 127)
        return {};

    return juce::MidiMessage::getMidiNoteName (note, true, true, 3);
}

namespace
{
// Pitch class of a typed name: the first entry of the note-name list equal to it in any letter
// case (flats included), -1 when none. An empty name matches the list's first blank: C.
int pitchClassOfTypedName (const juce::String& name)
{
    for (int i = 0; i < noteNames.size(); ++i)
        if (noteNames[i].equalsIgnoreCase (name))
            return i % 12;

    return -1;
}
} // namespace

int parseNoteText (const juce::String& text)
{
    const auto numberStart = text.indexOfAnyOf ("01234567890-");

    if (numberStart == 0)
        return text.getIntValue();

    const auto hasOctave = numberStart > 0;
    const auto octaveTerm = hasOctave ? text.substring (numberStart).getIntValue() + 2 : 3;
    const auto name = (hasOctave ? text.substring (0, numberStart) : text).trim();
    return octaveTerm * 12 + pitchClassOfTypedName (name);
}
