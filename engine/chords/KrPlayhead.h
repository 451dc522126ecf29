#pragma once

#include "engine/tables/KrListenerList.h"
#include <array>

// The transport clock: tempo, play state, a position in samples and the lengths of the note
// divisions in samples at the current tempo and sample rate. Kept in step with the host (or
// the standalone clock) at the start of every block; read by chord building, the repeater and
// MIDI capture during the block. It is written and read under the chords model's lock, which a
// block holds throughout (switching capture on rewinds the standalone clock under it too).
class KrPlayhead
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void syncToHostChanged (bool) {}
        virtual void playingChanged (bool) {}
        virtual void tempoChanged (double) {}
    };

    static constexpr int numNoteLengths = 20;
    static constexpr int numDivisionLengths = 15;

    KrPlayhead();

    void updateNoteLengths();

    // Rescales the position so it keeps its place in bars. A tempo that is not a finite
    // number above zero is ignored.
    void setTempo (double bpm);
    void setPlaying (bool playing);
    void setSyncToHost (bool sync);

    void addListener (Listener* l) { listeners.add (l); }
    void removeListener (Listener* l) { listeners.remove (l); }

    // The length of a note division (0..19) in samples; an index outside the table is clamped.
    double getNoteLength (int divisionIndex) const noexcept;

    static bool isUsableTempo (double bpm) noexcept { return std::isfinite (bpm) && bpm > 0.0; }

    double sampleRate = 44100.0;
    juce::int64 position = 0;
    double samplesPerBar = 0.0;
    std::array<double, numDivisionLengths> divisionLengths {};
    double samplesPerQuarter = 0.0;
    std::array<double, numNoteLengths> noteLengths {};
    bool syncToHost = true;
    double tempo = 120.0;
    bool isPlaying = false;

private:
    KrListenerList<Listener> listeners;

    JUCE_DECLARE_NON_COPYABLE (KrPlayhead)
};
