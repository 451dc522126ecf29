// A pad's chord as a short Standard MIDI File, for dragging a pad out of the editor.

#include "engine/chords/KrChordsModel.h"
#include "engine/chords/KrMidiFiles.h"
#include "engine/chords/KrPlayhead.h"

namespace
{
// Every note of the file ends this long after the latest voice delay: two quarter notes.
constexpr double noteLengthTicks = 2.0 * KrMidiFiles::ticksPerQuarterNote;

// The voice's delay in samples, by the rule chord building uses.
juce::int64 voiceDelaySamples (const KrChord& pad, const KrChordVoice& voice, const KrPlayhead& playhead, double sampleRate)
{
    const auto d = voice.delayNormalized;

    if (pad.delayGridActive)
        return d == 0.0 ? 0 : (juce::int64) playhead.getNoteLength ((int) (d * 19.0));

    const auto milliseconds = (int) (d * 3000.0);
    return (juce::int64) (milliseconds / 1000.0 * sampleRate);
}
} // namespace

bool KrChordsModel::exportPadToMidiFile (int padIndex, const juce::File& file)
{
    if (! juce::isPositiveAndBelow (padIndex, numPads) || playhead == nullptr)
        return false;

    juce::MidiMessageSequence track;

    {
        const KrRaisedHold sl (modelLock);
        const auto& pad = pads[(size_t) padIndex];
        const auto tempo = KrPlayhead::isUsableTempo (playhead->tempo) ? playhead->tempo : 120.0;
        const auto rate = sampleRate > 0.0 ? sampleRate : 44100.0;
        const auto ticksPerSecond = KrMidiFiles::ticksPerQuarterNote / (60.0 / tempo);
        const auto numNotes = pad.getNumNotes();

        std::array<double, numVoices> ticks {};
        double endTick = 0.0;

        for (int v = 0; v < numNotes; ++v)
        {
            const auto samples = voiceDelaySamples (pad, pad.voices[(size_t) v], *playhead, rate);
            ticks[(size_t) v] = (double) samples / rate * ticksPerSecond;

            // Inactive voices too: the common end follows the latest delay.
            endTick = juce::jmax (endTick, ticks[(size_t) v] + noteLengthTicks);
        }

        auto addNote = [&track, endTick] (int note, int velocity, double tick) {
            track.addEvent (juce::MidiMessage (0x90, note, velocity, tick));
            track.addEvent (juce::MidiMessage (0x80, note, 0, endTick));
        };

        for (int v = 0; v < numNotes; ++v)
        {
            const auto& voice = pad.voices[(size_t) v];

            if (! voice.active)
                continue;

            // No global octave here: the file carries the pad's own chord.
            const auto note = scale.snapToScale (pad.getVoiceNote (v, singleChordModeActive));
            const auto velocity = juce::jlimit (0, 127, voice.velocity);
            addNote (note, velocity, ticks[(size_t) v]);

            if (pad.gospelActive)
                addNote (juce::jmin (127, note + 12), velocity, ticks[(size_t) v]);
        }
    }

    return KrMidiFiles::writeTrack (track, file);
}

juce::File KrChordsModel::makePadExportFile()
{
    return KrMidiFiles::makeExportFile (KrMidiFiles::padPrefix);
}
