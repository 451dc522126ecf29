/*
 * Moves every stored field of a chords model off its default: the model's own flags and lists, its
 * scale, and each pad and each voice of each pad. Most pad and voice values are derived from the
 * pad index p and the voice index v, so they differ between pads and voices as well as from the
 * defaults.
 */
#pragma once

#include "engine/chords/KrChordsModel.h"
#include "engine/tables/IdentifierStrings.h"

// Changes every stored field of the model away from its default, within the values the model
// itself can hold.
inline void changeEverything (KrChordsModel& model)
{
    model.lastSelectedPadIndex = 5;
    model.singleChordModeActive = false;
    model.showKeyboardChordNotes = true;
    model.globalOctave = KrOctaveOptions::up;
    model.retriggerPadActive = true;
    model.selectPadFromMidi = false;
    model.playPadWhenSelected = false;
    model.showScaleKeyaboard = true;
    model.retriggerScaleActive = true;
    model.retriggerRootScaleActive = true;
    model.scale.setScaleIndex (12);
    model.scale.setRootNote (7);
    model.scale.setCustomSteps ({ 9, 2, 5 });
    // Each options set is cleared at one or two indices, and its other indices are not touched.
    model.scaleRetriggerOptions.set (3, false);
    model.scaleRetriggerOptions.set (57, false);
    model.rootRetriggerOptions.set (11, false);
    model.keepOnPresetSwitchList = { KrIds::Scale_Root, KrIds::Scale };
    model.globalRandomList = { KrIds::Scale };

    for (auto& pad : model.pads)
    {
        const auto p = pad.index;
        // The modulo keeps the chord index between 0 and 52: pad 0 gets 1, pad 5 gets 36, and pad
        // 8 gets 57 % 53 = 4.
        pad.setChordSelectedIndex ((p * 7 + 1) % 53);
        pad.retriggerOctActive = p % 2 == 0;
        pad.retriggerVelocityActive = p % 3 == 0;
        pad.retriggerDelayActive = true;
        pad.linkOctActive = true;
        pad.linkDelayActive = p % 2 == 1;
        pad.linkVelocityActive = true;
        pad.octRandomRangeStart = 1;
        pad.octRandomRangeEnd = 2;
        pad.velocityRandomRangeStart = 10 + p;
        pad.velocityRandomRangeEnd = 90;
        pad.delayRandomRangeStart = 0.125;
        pad.delayRandomRangeEnd = 0.7 + p * 0.01;
        pad.retriggerChordTypeActive = true;
        // Pads whose index is a multiple of 4 are left unset and the rest are set, so both states
        // appear.
        pad.setted = p % 4 != 0;
        pad.delayGridActive = true;
        pad.lock = true;
        pad.tranposeBassNote = -5 - p;
        pad.retriggerTransposeBassNoteActive = true;
        pad.link = true;
        pad.selected = p == 5;
        pad.gospelActive = true;
        pad.retriggerRepeaterActive = true;
        pad.linkRepeaterActive = true;
        pad.lockRepeaterActive = false;
        pad.strum = 0.3 + p * 0.001;
        pad.padRoot = 40 + p;
        pad.mappedNote = 100 - p;
        pad.repeaterActive = true;
        pad.randomStrumActive = false;
        // Each pad excludes the chord type at its own index and also type 52, so the excluded sets
        // differ from pad to pad.
        pad.setChordTypeIncluded (p, false);
        pad.setChordTypeIncluded (52, false);

        for (auto& voice : pad.voices)
        {
            const auto v = voice.index;
            voice.active = v % 2 == 0;
            voice.lock = v == 3;
            voice.octSelected = octaveOptionFromIndex (v % 3);
            voice.velocity = 20 + v * 10 + p;
            voice.delayNormalized = 0.05 * v + 0.001 * p;
            voice.repeaterActive = v != 1;
            // The loop length's enum value is the sum of the voice and pad indices, so voice 3 of
            // pad 5 gets 8.
            voice.repeaterLoopLength = (KrLoopLength) (v + p);
            voice.repeaterFreeSpeedHz = 2.5 + v;
            voice.repeaterGridActive = v % 2 == 1;
            voice.repeaterFreeSpeedHzRangeMin = 0.5 + v;
            voice.repeaterFreeSpeedHzRangeMax = 12.25;
            voice.availableRepeaterIndexForRetrigger.set (v + 3, true);
            // Index 12 is set true only for voice 3 and false for every other voice.
            voice.availableRepeaterIndexForRetrigger.set (12, v == 3);
        }
    }
}
