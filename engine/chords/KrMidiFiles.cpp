/*
 * Writes one-track MIDI files through a temporary file, names exported files in a per-user
 * temporary folder, and builds the tempo event.
 */
#include "engine/chords/KrMidiFiles.h"

namespace KrMidiFiles
{
bool writeTrack (const juce::MidiMessageSequence& track, const juce::File& target)
{
    // A directory at the target, or a parent folder that cannot be created, refuses the write.
    if (target.isDirectory() || ! target.getParentDirectory().createDirectory())
        return false;

    juce::MidiFile file;
    file.setTicksPerQuarterNote (ticksPerQuarterNote);
    file.addTrack (track);

    juce::TemporaryFile temporary (target, juce::TemporaryFile::useHiddenFile);

    {
        juce::FileOutputStream out (temporary.getFile(), 32768);

        if (! out.openedOk() || ! file.writeTo (out, 1))
            return false;

        out.flush();

        if (out.getStatus().failed())
            return false;
    }

    return temporary.overwriteTargetFileWithTemporary();
}

juce::File getExportFolder()
{
    // Shared temporary folders hold every user's files: keep ours apart.
    auto user = juce::File::createLegalFileName (juce::SystemStats::getLogonName()).removeCharacters (".");

    // A logon name made only of illegal characters or dots falls back to a fixed name.
    if (user.isEmpty())
        user = "user";

    return juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("Velamor-" + user);
}

juce::File makeExportFile (const juce::String& prefix, juce::Time when)
{
    return getExportFolder().getChildFile (prefix + when.formatted ("_%Y-%m-%d_%H-%M") + ".mid");
}

juce::MidiMessage makeTempoEvent (double bpm)
{
    // Example: 120 bpm gives 60000000 / 120 = 500000 microseconds; zero, negative or non-finite
    // tempos also give 500000, and very slow tempos are clamped to 0xffffff.
    const auto microseconds = bpm > 0.0 && std::isfinite (bpm) ? juce::roundToInt (juce::jmin (60000000.0 / bpm, (double) 0xffffff))
                                                               : 500000;
    return juce::MidiMessage::tempoMetaEvent (juce::jlimit (1, 0xffffff, microseconds));
}
} // namespace KrMidiFiles
