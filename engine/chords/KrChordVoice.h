#pragma once

#include "engine/chords/KrChordTypes.h"
#include "engine/chords/KrFixedList.h"

// One voice of a pad; voice 0 is the bass voice, voices 1..5 the chord voices. A plain record:
// the pad's operations change it under the chords model's lock, the editor reads it directly.
struct KrChordVoice
{
    int index = 0;
    bool active = true;

    // Set when the voice's note-on goes out, cleared when the chord ends; read by the display.
    bool sounding = false;

    // A locked voice keeps its octave, velocity, delay and repeater settings (and, for voice 0,
    // the pad's bass transpose) through edits, strums, randomisation and pad resets.
    bool lock = false;

    KrOctaveOptions octSelected = KrOctaveOptions::none;
    int velocity = 100;      // 0..127, scaled by the incoming velocity
    double delayNormalized = 0.0; // 0..1: milliseconds or a note division

    // Fraction 0..1 of the current repeat period already elapsed; written by the repeater on the
    // audio thread for the display.
    float repeaterProgress = 0.0f;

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
};
