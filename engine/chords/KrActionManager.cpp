#include "engine/chords/KrActionManager.h"
#include "engine/chords/KrChordsModel.h"
#include "engine/chords/KrEngineOwner.h"

namespace
{
// Stores only a differing value, so an undo touches nothing that the step did not change.
template <typename T>
void assignIfDifferent (T& field, const T& value)
{
    if (! (field == value))
        field = value;
}
} // namespace

KrActionManager::KrActionManager (KrEngineOwner& ownerToUse)
    : owner (ownerToUse), snapshots ((size_t) numSlots)
{
}

KrChordsModel& KrActionManager::getModel() const
{
    return owner.getChordsModel();
}

void KrActionManager::reset()
{
    const KrRaisedHold history (getModel().getLock());

    for (auto& snapshot : snapshots)
        snapshot.valid = false;

    position = 0;
    undoneCount = 0;
    actionPending = false;
}

//==============================================================================================
void KrActionManager::beginAction()
{
    owner.editBegan();

    // The snapshot is a copy under the model lock, which keeps every change of the model out
    // meanwhile; a block that finds it held plays later, never waits.
    const KrRaisedHold history (getModel().getLock());

    if (actionPending)
        return;

    actionPending = true;

    // A new step makes the undone steps unreachable.
    while (undoneCount > 0)
    {
        snapshots[(size_t) position].valid = false;
        position = (juce::int8) wrap (position - 1);
        --undoneCount;
    }

    captureState();
}

void KrActionManager::commitAction()
{
    const KrRaisedHold history (getModel().getLock());
    commitPending();
}

void KrActionManager::commitPending() noexcept
{
    if (! actionPending)
        return;

    actionPending = false;
    position = (juce::int8) wrap (position + 1);
}

void KrActionManager::undo()
{
    owner.editBegan();
    int slot = 0;

    {
        // The history and the snapshot of the live model need only the model lock, as an edit's.
        const KrRaisedHold history (getModel().getLock());
        commitPending();
        slot = wrap (position - undoneCount - 1);

        if (! snapshots[(size_t) slot].valid || undoneCount >= maxUndoSteps)
            return;

        // The first undo keeps the live model, for the redo that comes back to it.
        if (undoneCount++ == 0)
            captureState();
    }

    restoreState (slot);
}

void KrActionManager::redo()
{
    owner.editBegan();
    int slot = 0;

    {
        const KrRaisedHold history (getModel().getLock());
        commitPending();

        if (undoneCount <= 0)
            return;

        --undoneCount;
        slot = wrap (position - undoneCount);
    }

    restoreState (slot);
}

//==============================================================================================
void KrActionManager::captureState()
{
    auto& model = getModel();
    const KrRaisedHold modelLock (model.getLock());
    auto& s = snapshots[(size_t) position];

    s.valid = true;
    s.showScaleKeyboard = model.showScaleKeyaboard;
    s.singleChordMode = model.singleChordModeActive;
    s.selectPadFromMidi = model.selectPadFromMidi;
    s.playPadWhenSelected = model.playPadWhenSelected;
    s.scaleIndex = model.scale.getScaleIndex();
    s.scaleRootNote = model.scale.getRootNote();

    {
        const juce::ScopedLock scaleLock (model.scale.getLock());
        s.customScaleIntervals = model.scale.getCustomSteps();
    }

    s.globalOctave = model.globalOctave;
    s.scalesForRandomRetrigger = model.scaleRetriggerOptions;
    s.rootsForRandomRetrigger = model.rootRetriggerOptions;
    s.retriggerScale = model.retriggerScaleActive;
    s.retriggerScaleRoot = model.retriggerRootScaleActive;

    for (size_t p = 0; p < s.pads.size(); ++p)
        s.pads[p] = model.pads[p];
}

void KrActionManager::restorePad (const PadSnapshot& from, int padIndex)
{
    auto& pad = getModel().pads[(size_t) padIndex];
    copyFields<KrPadSettings> (from, pad, KrFieldUse::undone);

    for (size_t v = 0; v < from.voices.size(); ++v)
        copyFields (from.voices[v], pad.voices[v], KrFieldUse::undone);

    pad.updateIntervals();
}

void KrActionManager::restoreState (int slot)
{
    // The snapshot is put in place under the model lock, which a block holds throughout (and
    // only tries), so no block sees the chord set half restored; what the listeners and the host
    // hear of it reaches them after the lock.
    auto& model = getModel();
    const auto& s = snapshots[(size_t) wrap (slot)];

    model.putInPlace ([&] {
        for (int p = 0; p < KrTableSizes::numPads; ++p)
            restorePad (s.pads[(size_t) p], p);

        // The model's setters compare, notify and push host parameters themselves.
        model.setShowScaleKeyaboard (s.showScaleKeyboard, false);
        model.setSingleChordModeActive (s.singleChordMode, false);

        {
            const juce::ScopedLock scaleLock (model.scale.getLock());
            model.scale.steps = s.customScaleIntervals;
        }

        model.setScaleIndex (s.scaleIndex);
        model.setScaleRootNote (s.scaleRootNote);
        model.setRetriggerScaleTypeActive (s.retriggerScale, false);
        model.setRetriggeRootScaleActive (s.retriggerScaleRoot, false);
        assignIfDifferent (model.scaleRetriggerOptions, s.scalesForRandomRetrigger);
        assignIfDifferent (model.rootRetriggerOptions, s.rootsForRandomRetrigger);
        model.setSelectPadFromMidiActive (s.selectPadFromMidi, false);
        model.setPlayPadWhenSelectedActive (s.playPadWhenSelected, false);
        model.setGlobalOctave (s.globalOctave);

        model.notifyUI();
    });
}
