/*
 * Turns the tempo and sample rate into note and division lengths in samples, and keeps the
 * position in place when the tempo changes. The listeners hear play-state and sync changes. The
 * two tables are fractions or multiples of one bar.
 */
#include "engine/chords/KrPlayhead.h"

namespace
{
// Length of each note division in bars, in the order of the division table.
constexpr std::array<double, KrPlayhead::numNoteLengths> noteLengthsInBars {
    1.0 / 64.0, 1.0 / 48.0, 1.0 / 32.0, 1.0 / 24.0, 1.0 / 16.0, 1.0 / 12.0, 1.0 / 8.0,
    1.0 / 6.0, 3.0 / 16.0, 1.0 / 4.0, 1.0 / 3.0, 3.0 / 8.0, 1.0 / 2.0, 2.0 / 3.0,
    3.0 / 4.0, 1.0, 2.0, 4.0, 8.0, 16.0
};

constexpr std::array<double, KrPlayhead::numDivisionLengths> divisionMultipliers {
    1.0, 1.5, 0.5, 0.75, 1.0 / 3.0, 1.0 / 4.0, 3.0 / 8.0, 1.0 / 6.0,
    1.0 / 8.0, 1.0 / 12.0, 1.0 / 16.0, 1.0 / 24.0, 1.0 / 32.0, 1.0 / 48.0, 1.0 / 64.0
};
}

KrPlayhead::KrPlayhead()
{
    // Computed here too, so a block that runs before the first prepare reads valid lengths.
    updateNoteLengths();
}

void KrPlayhead::updateNoteLengths()
{
    // A bar is four quarter notes of 60 / tempo seconds each: at 120 bpm and 44100 Hz that is 2 s,
    // or 88200 samples.
    samplesPerBar = 240.0 / tempo * sampleRate;
    samplesPerQuarter = samplesPerBar * 0.25;

    for (size_t i = 0; i < noteLengths.size(); ++i)
        noteLengths[i] = noteLengthsInBars[i] * samplesPerBar;

    for (size_t j = 0; j < divisionLengths.size(); ++j)
        divisionLengths[j] = samplesPerBar * divisionMultipliers[j];
}

void KrPlayhead::setTempo (double bpm)
{
    if (! isUsableTempo (bpm) || bpm == tempo)
        return;

    const auto ratio = tempo / bpm;
    // The position keeps its place in bars: going from 120 to 60 bpm doubles it, e.g. 1000 becomes
    // 2000, rounded down.
    position = (juce::int64) std::floor ((double) position * ratio);
    tempo = bpm;
    updateNoteLengths();
}

void KrPlayhead::setPlaying (bool playing)
{
    // Without host sync every call that starts play rewinds to zero, even while already playing.
    if (playing && ! syncToHost)
        position = 0;

    if (playing != isPlaying)
    {
        isPlaying = playing;
        listeners.call ([playing] (Listener& l) { l.playingChanged (playing); });
        updateNoteLengths();
    }
}

void KrPlayhead::setSyncToHost (bool sync)
{
    syncToHost = sync;
    // Listeners are called even when the value did not change.
    listeners.call ([this] (Listener& l) { l.syncToHostChanged (syncToHost); });
}

double KrPlayhead::getNoteLength (int divisionIndex) const noexcept
{
    return noteLengths[(size_t) juce::jlimit (0, numNoteLengths - 1, divisionIndex)];
}
