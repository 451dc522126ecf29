#include "engine/chords/KrActionManager.h"
#include "app/KrManager.h"
#include "app/KrProcessor.h"
#include "engine/chords/KrChordsModel.h"

namespace
{
// The voice fields a snapshot keeps; the same names on a voice and on its snapshot.
template <typename From, typename To>
void copyVoiceFields (const From& from, To& to)
{
    to.index = from.index;
    to.active = from.active;
    to.octSelected = from.octSelected;
    to.velocity = from.velocity;
    to.delayNormalized = from.delayNormalized;
    to.repeaterActive = from.repeaterActive;
    to.repeaterLoopLength = from.repeaterLoopLength;
    to.repeaterFreeSpeedHz = from.repeaterFreeSpeedHz;
    to.repeaterGridActive = from.repeaterGridActive;
    to.availableRepeaterIndexForRetrigger = from.availableRepeaterIndexForRetrigger;
}

// Stores only a differing value, so an undo touches nothing that the step did not change.
template <typename T>
void assignIfDifferent (T& field, const T& value)
{
    if (! (field == value))
        field = value;
}

template <typename T>
void assignPairIfDifferent (T& start, T& end, const T& newStart, const T& newEnd)
{
    if (! (start == newStart && end == newEnd))
    {
        start = newStart;
        end = newEnd;
    }
}
} // namespace

KrActionManager::KrActionManager (KrProcessor& owner, KrManager& ownerManager)
    : processor (owner), manager (ownerManager), snapshots ((size_t) numSlots)
{
}

KrChordsModel& KrActionManager::getModel() const
{
    return manager.getChordsModel();
}

void KrActionManager::reset()
{
    const juce::ScopedLock callback (processor.getCallbackLock());

    for (auto& snapshot : snapshots)
        snapshot.valid = false;

    position = 0;
    undoneCount = 0;
    actionPending = false;
}

//==============================================================================================
void KrActionManager::beginAction()
{
    const juce::ScopedLock callback (processor.getCallbackLock());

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
    const juce::ScopedLock callback (processor.getCallbackLock());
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
    const juce::ScopedLock callback (processor.getCallbackLock());
    commitPending();

    const auto slot = wrap (position - undoneCount - 1);

    if (! snapshots[(size_t) slot].valid || undoneCount >= maxUndoSteps)
        return;

    // The first undo keeps the live model, for the redo that comes back to it.
    if (undoneCount++ == 0)
        captureState();

    restoreState (slot);
}

void KrActionManager::redo()
{
    const juce::ScopedLock callback (processor.getCallbackLock());
    commitPending();

    if (undoneCount <= 0)
        return;

    --undoneCount;
    restoreState (wrap (position - undoneCount));
}

//==============================================================================================
void KrActionManager::captureState()
{
    const juce::ScopedLock callback (processor.getCallbackLock());
    auto& model = getModel();
    const juce::ScopedLock modelLock (model.getLock());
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
    {
        const auto& pad = model.pads[p];
        auto& to = s.pads[p];

        to.setted = pad.setted;
        to.padRoot = pad.padRoot;
        to.mappedNote = pad.mappedNote;
        to.chordSelectedIndex = pad.chordSelectedIndex;
        to.octRandomRangeStart = pad.octRandomRangeStart;
        to.octRandomRangeEnd = pad.octRandomRangeEnd;
        to.velocityRandomRangeStart = pad.velocityRandomRangeStart;
        to.velocityRandomRangeEnd = pad.velocityRandomRangeEnd;
        to.delayRandomRangeStart = pad.delayRandomRangeStart;
        to.delayRandomRangeEnd = pad.delayRandomRangeEnd;
        to.availableChordIndexForRetrigger = pad.availableChordIndexForRetrigger;
        to.strum = pad.strum;
        to.lock = pad.lock;
        to.lockOctActive = pad.lockOctActive;
        to.lockDelayActive = pad.lockDelayActive;
        to.lockVelocityActive = pad.lockVelocityActive;
        to.linkOctActive = pad.linkOctActive;
        to.linkDelayActive = pad.linkDelayActive;
        to.linkVelocityActive = pad.linkVelocityActive;
        to.retriggerOctActive = pad.retriggerOctActive;
        to.retriggerVelocityActive = pad.retriggerVelocityActive;
        to.retriggerDelayActive = pad.retriggerDelayActive;
        to.retriggerChordTypeActive = pad.retriggerChordTypeActive;
        to.retriggerRepeaterActive = pad.retriggerRepeaterActive;
        to.linkRepeaterActive = pad.linkRepeaterActive;
        to.lockRepeaterActive = pad.lockRepeaterActive;
        to.repeaterActive = pad.repeaterActive;
        to.delayGridActive = pad.delayGridActive;
        to.gospelActive = pad.gospelActive;
        to.randomStrumActive = pad.randomStrumActive;

        for (size_t v = 0; v < to.voices.size(); ++v)
            copyVoiceFields (pad.voices[v], to.voices[v]);
    }
}

void KrActionManager::restorePad (const PadSnapshot& from, int padIndex)
{
    auto& pad = getModel().pads[(size_t) padIndex];

    assignIfDifferent (pad.padRoot, from.padRoot);

    if (pad.mappedNote != from.mappedNote)
        pad.setMappedNote (from.mappedNote);

    pad.setChordSelectedIndex (from.chordSelectedIndex);
    assignPairIfDifferent (pad.octRandomRangeStart, pad.octRandomRangeEnd, from.octRandomRangeStart, from.octRandomRangeEnd);
    assignPairIfDifferent (pad.velocityRandomRangeStart, pad.velocityRandomRangeEnd,
                           from.velocityRandomRangeStart, from.velocityRandomRangeEnd);
    assignPairIfDifferent (pad.delayRandomRangeStart, pad.delayRandomRangeEnd,
                           from.delayRandomRangeStart, from.delayRandomRangeEnd);
    assignIfDifferent (pad.retriggerOctActive, from.retriggerOctActive);
    assignIfDifferent (pad.retriggerVelocityActive, from.retriggerVelocityActive);
    assignIfDifferent (pad.retriggerDelayActive, from.retriggerDelayActive);
    assignIfDifferent (pad.retriggerChordTypeActive, from.retriggerChordTypeActive);
    assignIfDifferent (pad.linkOctActive, from.linkOctActive);
    assignIfDifferent (pad.linkVelocityActive, from.linkVelocityActive);
    assignIfDifferent (pad.linkDelayActive, from.linkDelayActive);
    assignIfDifferent (pad.setted, from.setted);
    assignIfDifferent (pad.lock, from.lock);
    assignIfDifferent (pad.delayGridActive, from.delayGridActive);
    assignIfDifferent (pad.lockOctActive, from.lockOctActive);
    assignIfDifferent (pad.lockDelayActive, from.lockDelayActive);
    assignIfDifferent (pad.lockVelocityActive, from.lockVelocityActive);
    assignIfDifferent (pad.retriggerRepeaterActive, from.retriggerRepeaterActive);
    assignIfDifferent (pad.linkRepeaterActive, from.linkRepeaterActive);
    assignIfDifferent (pad.lockRepeaterActive, from.lockRepeaterActive);
    assignIfDifferent (pad.gospelActive, from.gospelActive);

    if (pad.strum != from.strum)
        pad.setStrum (from.strum);

    assignIfDifferent (pad.randomStrumActive, from.randomStrumActive);
    assignIfDifferent (pad.repeaterActive, from.repeaterActive);
    assignIfDifferent (pad.availableChordIndexForRetrigger, from.availableChordIndexForRetrigger);

    // The voices as stored, whatever the strum above recomputed.
    for (size_t v = 0; v < from.voices.size(); ++v)
        copyVoiceFields (from.voices[v], pad.voices[v]);
}

void KrActionManager::restoreState (int slot)
{
    const juce::ScopedLock callback (processor.getCallbackLock());
    auto& model = getModel();
    const juce::ScopedLock modelLock (model.getLock());
    const auto& s = snapshots[(size_t) wrap (slot)];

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
}
