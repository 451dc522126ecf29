#pragma once

#include "engine/chords/KrChordTypes.h"
#include "engine/chords/KrField.h"
#include "engine/chords/KrFixedList.h"
#include "engine/chords/KrRelaxedAtomic.h"

// One voice of a pad; voice 0 is the bass voice, voices 1..5 the chord voices. A plain record:
// the pad's operations change it under the chords model's lock, the editor reads it directly
// (what chord building changes on the audio thread is a relaxed atomic).
struct KrChordVoice
{
    int index = 0;
    bool active = true;

    // Set when the voice's note-on goes out, cleared when the chord ends; read by the display.
    KrRelaxedAtomic<bool> sounding = false;

    // A locked voice keeps its octave, velocity, delay and repeater settings (and, for voice 0,
    // the pad's bass transpose) through edits, strums, randomisation and pad resets.
    bool lock = false;

    // A retriggered pad draws its voices' octaves anew on the audio thread.
    KrRelaxedAtomic<KrOctaveOptions> octSelected = KrOctaveOptions::none;
    int velocity = 100;           // 0..127, scaled by the incoming velocity
    double delayNormalized = 0.0; // 0..1: milliseconds or a note division

    // Fraction 0..1 of the current repeat period already elapsed; written by the repeater on the
    // audio thread for the display.
    KrRelaxedAtomic<float> repeaterProgress = 0.0f;

    bool repeaterActive = true;
    KrLoopLength repeaterLoopLength = defaultLoopLength;
    double repeaterFreeSpeedHz = 10.0;
    double repeaterFreeSpeedHzRangeMin = 0.1;
    double repeaterFreeSpeedHzRangeMax = 10.0;
    bool repeaterGridActive = true;

    // Which note divisions the grid speed may take when randomised (one flag per division).
    KrFixedList<bool, KrTableSizes::numDivisions> availableRepeaterIndexForRetrigger;

    // Velocity of the voice's last generated note-on; the repeater sends it again.
    juce::uint8 lastVelocity = 0;

    // The voice's fields (see KrField.h); attributes in the order they are written. The index
    // and the free-speed range are read by the stored form's own rules.
    template <typename Visit>
    static void forEachField (Visit&& visit)
    {
        using namespace KrFieldUse;
        using V = KrChordVoice;
        constexpr auto kept = copied | undone;

        visit (krField ("index", &V::index, kept | written));
        visit (krField ("active", &V::active, kept | stored));
        visit (krField ("lock", &V::lock, stored));
        visit (krField ("octSelected", &V::octSelected, kept | stored | indexed, 0, 2));
        visit (krField ("velocity", &V::velocity, kept | stored, 0, 127));
        visit (krField ("delayNormalized", &V::delayNormalized, kept | stored, 0.0, 1.0));
        visit (krField ("repeaterActive", &V::repeaterActive, kept | stored));
        visit (krField ("repeaterLoopLength", &V::repeaterLoopLength, kept | stored | indexed, 0, KrTableSizes::numDivisions - 1));
        // A speed of 0 Hz or below would give a repeat period without end.
        visit (krField ("repeaterFreeSpeedHz", &V::repeaterFreeSpeedHz, kept | stored, minFreeSpeedHz, maxFreeSpeedHz));
        visit (krField ("repeaterGridActive", &V::repeaterGridActive, kept | stored));
        visit (krField ("repeaterFreeSpeedHzRangeMin", &V::repeaterFreeSpeedHzRangeMin, written, minFreeSpeedHz, maxFreeSpeedHz));
        visit (krField ("repeaterFreeSpeedHzRangeMax", &V::repeaterFreeSpeedHzRangeMax, written, minFreeSpeedHz, maxFreeSpeedHz));
        visit (krField (nullptr, &V::repeaterProgress, copied));
        visit (krField (nullptr, &V::availableRepeaterIndexForRetrigger, undone));
    }

    static constexpr double minFreeSpeedHz = 0.01, maxFreeSpeedHz = 20.0;
};
