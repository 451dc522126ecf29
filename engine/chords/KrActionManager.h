#pragma once

#include "engine/chords/KrPadSettings.h"
#include <array>
#include <vector>

class KrEngineOwner;
class KrChordsModel;

// The undo and redo history of the chords model: a ring of 40 whole snapshots (pads, voices,
// scale and model-wide switches), of which at most 39 steps can be undone in a row.
//
// An edit is bracketed by beginAction (which snapshots the model) and commitAction; undo and
// redo move the model between snapshots. The history changes only under the model lock, and a
// snapshot never sees half of a preset load, which is put in place under that lock too.
//
// Undo and redo run on the message thread only: the editor's buttons call them there, and the
// MIDI-learned commands are posted there from the blocks. Each takes its step under the model
// lock, releases it, then puts the step in place under the model lock again, which a block holds
// throughout and only tries (so no block sees the chord set half restored, and none waits for
// the history). Two of them on different threads could put their steps in place in the other
// order than they took them, so never call them from another thread. None of them takes the
// processor's callback lock. Never call undo or redo while holding the model lock, and so never
// from inside a KrChordsModel::Listener callback (those made at once run under a setter's model
// lock): the step would be put in place inside another change, and what it tells would be
// queued under the lock. Keep beginAction and commitAction out of those callbacks as well.
//
// Snapshots are fixed-size records allocated once, so taking, undoing and redoing allocate
// nothing.
class KrActionManager
{
public:
    static constexpr int numSlots = 40;
    static constexpr int maxUndoSteps = numSlots - 1;

    // A pad as it was; undo puts back the fields its table marks as undone.
    using PadSnapshot = KrPadSettings;

    struct Snapshot
    {
        bool valid = false;
        bool showScaleKeyboard = false;
        bool singleChordMode = true;
        bool selectPadFromMidi = true;
        bool playPadWhenSelected = true;
        int scaleIndex = 0;
        int scaleRootNote = 0;
        KrFixedList<int, 12> customScaleIntervals;
        KrOctaveOptions globalOctave = KrOctaveOptions::none;
        KrFixedList<bool, KrTableSizes::numScales> scalesForRandomRetrigger;
        KrFixedList<bool, KrTableSizes::numRoots> rootsForRandomRetrigger;
        bool retriggerScale = false;
        bool retriggerScaleRoot = false;
        std::array<PadSnapshot, KrTableSizes::numPads> pads;
    };

    explicit KrActionManager (KrEngineOwner& owner);

    // No action pending, nothing to undo or redo, every snapshot empty.
    void reset();

    // Before an edit: drops the redo steps and snapshots the model. A second call before the
    // commit does nothing, so a drag is one step. Called from a control's handler around the
    // setter, never from a chords-model listener callback (see the class comment).
    void beginAction();

    // After the edit: the snapshot becomes an undo step. Nothing without a begun action.
    void commitAction();

    // Both commit a pending action first. Undo does nothing with 39 steps undone or no step
    // behind; redo does nothing with nothing undone.
    void undo();
    void redo();

    // Copies the live model into the slot at the current position.
    void captureState();

    // Applies slot 0..39 to the model (the pads' undone fields; model-wide values through their
    // setters, which compare first), then tells the listeners.
    void restoreState (int slot);

    int getPosition() const noexcept { return position; }
    int getUndoneCount() const noexcept { return undoneCount; }
    bool isActionPending() const noexcept { return actionPending; }
    const Snapshot& getSnapshot (int slot) const noexcept { return snapshots[(size_t) wrap (slot)]; }

private:
    static int wrap (int slot) noexcept { return ((slot % numSlots) + numSlots) % numSlots; }

    KrChordsModel& getModel() const;
    void commitPending() noexcept;
    void restorePad (const PadSnapshot& from, int padIndex);

    KrEngineOwner& owner;
    std::vector<Snapshot> snapshots; // numSlots records, allocated once
    juce::int8 position = 0;
    juce::int8 undoneCount = 0;
    bool actionPending = false;

    JUCE_DECLARE_NON_COPYABLE (KrActionManager)
};
