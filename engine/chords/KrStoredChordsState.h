#pragma once

#include "engine/chords/KrPadSettings.h"
#include <bitset>
#include <optional>

// The chords model's stored values as a document gives them: read without any lock into a copy
// of the model's own values (what the document leaves out keeps the model's value), then put in
// place by the model at once (KrChordsModel::readStoredState, applyStoredState). Reading the pads
// of a preset takes most of a millisecond; putting them in place takes microseconds, so an audio
// block never waits for a document to be read. Unset parts are those the document does not
// change.
struct KrStoredChordsState
{
    static constexpr int numPads = KrTableSizes::numPads;

    // Whether the document held a chords model; nothing below is read without one.
    bool present = false;

    std::optional<juce::StringArray> keepOnPresetSwitchList;

    // Every pad as the model held it, with the pads the document holds read into them.
    std::array<KrPadSettings, numPads> pads;
    std::bitset<numPads> padsRead;

    int lastSelectedPadIndex = 0;
    bool singleChordModeActive = true;
    bool showKeyboardChordNotes = false;
    bool retriggerPadActive = false;
    KrOctaveOptions globalOctave = KrOctaveOptions::none;
    bool selectPadFromMidi = true;
    bool playPadWhenSelected = true;

    // The scale element's values; a preset switch leaves the parts the keep list keeps unset.
    bool scalePresent = false;
    std::optional<int> scaleIndex;
    bool showScaleKeyboard = false;
    std::optional<KrFixedList<int, 12>> customScaleSteps;
    std::optional<int> scaleRootNote;
    bool retriggerScaleActive = false;
    bool retriggerRootScaleActive = false;
    std::optional<KrFixedList<bool, KrTableSizes::numScales>> scaleRetriggerOptions;
    std::optional<KrFixedList<bool, KrTableSizes::numRoots>> rootRetriggerOptions;

    std::optional<juce::StringArray> globalRandomList;
};
