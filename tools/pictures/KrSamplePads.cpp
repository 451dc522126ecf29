/*
 * Sets up the pads the work-area pictures show: pad mode, a chord type per pad index from a
 * twelve-entry table, and roots two semitones apart from 48 (pad 11 gets 70).
 */
#include "KrSamplePads.h"
#include "engine/chords/KrChordsModel.h"

void fillSamplePads (KrChordsModel& model)
{
    model.setSingleChordModeActive (false, false);

    const int chordTypes[] = { 4, 18, 0, 24, 17, 9, 30, 2, 12, 40, 7, 21 };

    for (auto& pad : model.pads)
    {
        pad.setChordSelectedIndex (chordTypes[pad.index]);
        pad.setPadRoot (48 + 2 * pad.index);
        pad.setted = pad.index != 3 && pad.index != 10;
    }

    model.setSelectedPads (8, true, true);
    model.setSelectedPads (2, true, false);
}
