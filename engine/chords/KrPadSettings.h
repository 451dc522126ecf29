#pragma once

#include "engine/chords/KrChordVoice.h"

// The values of one pad, as a copyable record: the chord type, the roots, the trigger note, six
// voices, the strum, the ranges used when its values are randomised, and the link, lock and
// retrigger flags that steer editing and randomisation. A record made for a pad index holds
// that pad's defaults. KrChord builds on it; undo snapshots keep it whole. What chord building
// changes on the audio thread and the editor draws is a relaxed atomic.
struct KrPadSettings
{
    static constexpr int numVoices = KrTableSizes::numVoices;
    static constexpr int defaultChordType = 4; // "Major9"

    explicit KrPadSettings (int padIndex = 0);

    bool setted = true;
    int chordRoot = 60;
    int padRoot;
    int mappedNote;
    int playVelocity = 100;
    int tranposeBassNote = 0;
    bool retriggerTransposeBassNoteActive = false;
    KrRelaxedAtomic<int> chordSelectedIndex = defaultChordType; // a retriggered pad draws it anew
    std::array<KrChordVoice, numVoices> voices;

    // Random ranges: integers drawn in [start, end), the delay in [start, end].
    int octRandomRangeStart = 0, octRandomRangeEnd = 3;
    int velocityRandomRangeStart = 0, velocityRandomRangeEnd = 127;
    double delayRandomRangeStart = 0.0, delayRandomRangeEnd = 1.0;

    // Chord types randomChordType may pick while retriggerChordTypeActive is on.
    KrFixedList<bool, KrTableSizes::numChordTypes> availableChordIndexForRetrigger;

    double strum = 0.5; // 0.5 is no strum
    bool lockOctActive = false;
    bool lockDelayActive = true;
    bool lockVelocityActive = false;
    bool link = false;
    bool lock = false; // automatic pad generation leaves a locked pad alone
    // Chord building selects a pad played from MIDI.
    KrRelaxedAtomic<bool> selected;
    bool retriggerOctActive = false;
    bool retriggerVelocityActive = false;
    bool retriggerDelayActive = false;
    bool retriggerChordTypeActive = false;
    bool retriggerRepeaterActive = false;
    bool linkRepeaterActive = false;
    bool lockRepeaterActive = true;
    bool repeaterActive = false;
    bool linkOctActive = false;
    bool linkDelayActive = false;
    bool linkVelocityActive = false;
    bool delayGridActive = false;
    bool gospelActive = false;
    bool randomStrumActive = true;

    // The pad's own fields (see KrField.h; the voices have a table of their own); attributes in
    // the order they are written, after the pad's "index". The stored form adds its own rules
    // for the bass transpose, the random ranges and the three locks, which follow the links.
    template <typename Visit>
    static void forEachField (Visit&& visit)
    {
        using namespace KrFieldUse;
        using P = KrPadSettings;
        constexpr auto all = copied | undone | reset | stored;

        visit (krField ("chordSelectedIndex", &P::chordSelectedIndex, all, 0, KrTableSizes::numChordTypes - 1));
        visit (krField ("retriggerOctActive", &P::retriggerOctActive, all));
        visit (krField ("retriggerVelocityActive", &P::retriggerVelocityActive, all));
        visit (krField ("retriggerDelayActive", &P::retriggerDelayActive, all));
        visit (krField ("linkOctActive", &P::linkOctActive, all));
        visit (krField ("linkDelayActive", &P::linkDelayActive, all));
        visit (krField ("linkVelocityActive", &P::linkVelocityActive, all));
        visit (krField ("octRandomRangeStart", &P::octRandomRangeStart, copied | undone | stored, 0, 3));
        visit (krField ("octRandomRangeEnd", &P::octRandomRangeEnd, copied | undone | stored, 0, 3));
        visit (krField ("velocityRandomRangeStart", &P::velocityRandomRangeStart, all, 0, 127));
        visit (krField ("velocityRandomRangeEnd", &P::velocityRandomRangeEnd, all, 0, 127));
        visit (krField ("delayRandomRangeStart", &P::delayRandomRangeStart, all, 0.0, 1.0));
        visit (krField ("delayRandomRangeEnd", &P::delayRandomRangeEnd, all, 0.0, 1.0));
        visit (krField ("retriggerChordTypeActive", &P::retriggerChordTypeActive, copied | undone | stored));
        visit (krField ("setted", &P::setted, all));
        visit (krField ("delayGridActive", &P::delayGridActive, all));
        visit (krField ("lock", &P::lock, all));
        visit (krField ("tranposeBassNote", &P::tranposeBassNote, copied | reset | stored, -24, 24));
        visit (krField ("retriggerTransposeBassNoteActive", &P::retriggerTransposeBassNoteActive, copied | reset | stored));
        visit (krField ("link", &P::link, copied | reset | stored));
        visit (krField ("selected", &P::selected, reset | stored));
        visit (krField ("gospelActive", &P::gospelActive, all));
        visit (krField ("retriggerRepeaterActive", &P::retriggerRepeaterActive, all));
        visit (krField ("linkRepeaterActive", &P::linkRepeaterActive, all));
        visit (krField ("lockRepeaterActive", &P::lockRepeaterActive, all));
        visit (krField ("strum", &P::strum, copied | undone | stored, 0.0, 1.0)); // a reset goes through setStrum
        visit (krField ("padRoot", &P::padRoot, all, 0, 127));
        visit (krField ("mappedNote", &P::mappedNote, undone | reset | stored, 0, 127));
        visit (krField ("repeaterActive", &P::repeaterActive, all));
        visit (krField ("randomStrumActive", &P::randomStrumActive, all));
        visit (krField (nullptr, &P::chordRoot, copied));
        visit (krField (nullptr, &P::playVelocity, copied));
        visit (krField (nullptr, &P::lockOctActive, copied | undone | reset));
        visit (krField (nullptr, &P::lockDelayActive, copied | undone | reset));
        visit (krField (nullptr, &P::lockVelocityActive, copied | undone | reset));
        visit (krField (nullptr, &P::availableChordIndexForRetrigger, copied | undone));
    }
};
