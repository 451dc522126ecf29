/*
 * Holds the pads, the scale and the model-wide switches behind one lock, modelLock, and tells
 * listeners and the host what each edit changed. Setters take the lock, compare, change state,
 * then call notify or one of its pad and scale variants. Those either call the listeners at once
 * or record an integer code in changesToTell, told later by tellChanges outside the lock, after
 * the hold releases or through a posted call. The keyboard display follows the current pad's
 * chord: directly on the message thread, deferred while chords are built, and posted from a block
 * with a version number so older keys never replace newer ones.
 */
#include "engine/chords/KrChordsModel.h"
#include "engine/chords/KrEngineOwner.h"
#include "engine/chords/KrExposedParameter.h"
#include "engine/chords/KrPlayhead.h"

namespace
{
using L = KrChordsModel::Listener;
using PlainCallback = void (L::*)();

// The codes of what a change put in place records to tell (KrModelChanges): the listener
// callbacks without arguments in the order of this table, then padChanged for each pad, the
// current pad's padChanged, scaleIndexChanged and scaleRootNoteChanged (read when told), then the
// pushes of the six host parameters.
const std::array<PlainCallback, 50> plainCallbacks {
    &L::selectedPadsChanged,
    &L::chordTypeChanged,
    &L::voiceActiveChanged,
    &L::voiceLockActiveChanged,
    &L::voiceOctChanged,
    &L::voiceDelayChanged,
    &L::voiceVelocityChanged,
    &L::retriggerOctActiveChanged,
    &L::retriggerDelayActiveChanged,
    &L::retriggerVelocityActiveChanged,
    &L::retriggerChordTypeActiveChanged,
    &L::retriggerScaleTypeActiveChanged,
    &L::retriggerRootScaleActiveChanged,
    &L::linkOctActiveChanged,
    &L::linkDelayActiveChanged,
    &L::linkVelocityActiveChanged,
    &L::singleChordModeActiveChanged,
    &L::rootNoteChanged,
    &L::mappedNoteChanged,
    &L::showScaleKeyboardChanged,
    &L::velocityRandomRangeChanged,
    &L::delayRandomRangeChanged,
    &L::keyboardNotesChanged,
    &L::showKeyboardChordNotesChanged,
    &L::delayGridActiveChanged,
    &L::retriggerPadActiveChanged,
    &L::globalOctaveChanged,
    &L::transposeBassNoteChanged,
    &L::retriggerTransposeBassNoteChanged,
    &L::allPadsChanged,
    &L::lockOctActiveChanged,
    &L::lockDelayActiveChanged,
    &L::lockVelocityActiveChanged,
    &L::globalRandomised,
    &L::selectPadFromMidiActiveChanged,
    &L::playPadWhenSelectedActiveChanged,
    &L::gospelActiveChanged,
    &L::repeaterVoiceGridSpeedChanged,
    &L::repeaterVoiceFreeSpeedChanged,
    &L::repeaterVoiceGridActiveChanged,
    &L::repeaterActiveChanged,
    &L::repeaterVoiceActiveChanged,
    &L::repeaterRetriggerActiveChanged,
    &L::repeaterLinkActiveChanged,
    &L::repeatsReset,
    &L::repeaterRandomised,
    &L::repeaterLockActiveChanged,
    &L::strumChanged,
    &L::repeaterFreeSpeedRangeChanged,
    &L::randomStrumActiveChanged
};

// With 50 plain callbacks and 12 pads the codes run: 0..49 plain, 50..61 one per pad, 62 current
// pad, 63 scale index, 64 scale root, 65 keyboard update, 66..71 the six host pushes.
constexpr int firstPadCode = (int) std::tuple_size_v<decltype (plainCallbacks)>;
constexpr int currentPadCode = firstPadCode + KrTableSizes::numPads;
constexpr int scaleIndexCode = currentPadCode + 1;
constexpr int scaleRootNoteCode = scaleIndexCode + 1;
constexpr int keyboardUpdateCode = scaleRootNoteCode + 1; // updateKeyboardNotes, run when told
constexpr int firstPushCode = keyboardUpdateCode + 1;
static_assert (firstPushCode + KrChordsModel::numHostSwitches <= KrModelChanges::maxCodes);

// Linear search over the 50 rows; a callback missing from the table gives -1, which record
// refuses, so notify falls back to calling the listeners at once.
int codeOf (PlainCallback callback) noexcept
{
    for (size_t i = 0; i < plainCallbacks.size(); ++i)
        if (plainCallbacks[i] == callback)
            return (int) i;

    return -1;
}

// KrChord's copy constructor is deleted, so the pads are built in place from prvalues, each with
// its index 0..11.
template <size_t... Index>
std::array<KrChord, sizeof...(Index)> makePads (std::index_sequence<Index...>)
{
    return { { KrChord ((int) Index)... } };
}
} // namespace

KrChordsModel::KrChordsModel (KrPlayhead* playheadToUse, KrEngineOwner& owner)
    : playhead (playheadToUse),
      manager (owner),
      pads (makePads (std::make_index_sequence<(size_t) numPads>()))
{
    // Every scale and root starts allowed in retrigger draws.
    scaleRetriggerOptions.fill (KrTableSizes::numScales, true);
    rootRetriggerOptions.fill (KrTableSizes::numRoots, true);

    // Room for a block's screen presses and a change of every key of the keyboard, so neither
    // grows on the audio thread.
    uiPadNotes.ensureSize (512);
    keyboardScratch.ensureSize (2048);
    blockOutput.ensureSize (blockBufferBytes);

    // The model hears the keyboard state's key changes; the destructor removes it again.
    keyboardState.addListener (this);
}

KrChordsModel::~KrChordsModel()
{
    keyboardState.removeListener (this);
}

//==============================================================================================
// Notifications.
bool KrChordsModel::record (int code) noexcept
{
    // A negative code, from a callback missing in the table, means the caller tells directly.
    if (code < 0)
        return false;

    if (! recordingChanges)
    {
        // Outside a recording a code is kept only for an edit that tellsAfterItsHold; false makes
        // the caller tell now.
        if (! tellsAfterItsHold())
            return false;

        // Each such record asks the hold for a call after release; the first tellChanges to run
        // takes every recorded code, so later calls find the list empty.
        KrRaisedHold::callAfterRelease (&KrChordsModel::tellChangesAfterHold, this);
    }

    changesToTell.add (code);
    return true;
}

// An edit on the message thread tells its listeners and the host once its hold of the model has
// let go: their code (views that lay out and repaint, the host's) runs while blocks play on, not
// inside the lock a block tries, and at the thread's own priority.
bool KrChordsModel::tellsAfterItsHold() const noexcept
{
    // All three must hold: inside a raised hold, not inside a block's lock hold, and on the
    // message thread.
    return KrRaisedHold::isInsideAHold() && ! KrCallbackLockHold::isInsideBlock() && KrPostTarget::isMessageThread();
}

// The plain function handed to the hold; the model arrives as the untyped context.
void KrChordsModel::tellChangesAfterHold (void* model)
{
    static_cast<KrChordsModel*> (model)->tellChanges();
}

void KrChordsModel::notify (Callback callback)
{
    // The table is searched only while changes are recorded, never for an edit from a block.
    if (recordingChanges || tellsAfterItsHold())
    {
        const auto code = codeOf (callback);
        jassert (code >= 0); // every callback has its row in the table

        if (record (code))
            return;
    }

    // Reached when nothing records: listeners hear it now, on this thread.
    listeners.call ([callback] (Listener& l) { (l.*callback)(); });
}

void KrChordsModel::notifyPadChanged (int padIndex)
{
    // The code clamps the index into 0..11, while a direct call passes the index as given.
    if (! record (firstPadCode + juce::jlimit (0, numPads - 1, padIndex)))
        listeners.call ([padIndex] (Listener& l) { l.padChanged (padIndex); });
}

void KrChordsModel::notifyCurrentPadChanged()
{
    // Recorded as one code, the current pad's index is read when told, so listeners hear whichever
    // pad is current then.
    if (! record (currentPadCode))
        listeners.call ([this] (Listener& l) { l.padChanged (getCurrentPadIndex()); });
}

void KrChordsModel::notifyScaleIndexChanged()
{
    // The scale index, and the root below, are likewise read at telling time rather than at the
    // edit.
    if (! record (scaleIndexCode))
        listeners.call ([this] (Listener& l) { l.scaleIndexChanged (scale.getScaleIndex()); });
}

void KrChordsModel::notifyScaleRootNoteChanged()
{
    if (! record (scaleRootNoteCode))
        listeners.call ([this] (Listener& l) { l.scaleRootNoteChanged (scale.getRootNote()); });
}

void KrChordsModel::pushToHost (KrExposedParameter* parameter, bool value)
{
    // The standalone program exposes no parameters.
    if (parameter == nullptr)
        return;

    // slot equals numHostSwitches when the parameter is none of the six, and such a push is never
    // recorded.
    const auto slots = getHostSwitchSlots();
    const auto slot = (int) (std::find (slots.begin(), slots.end(), parameter) - slots.begin());

    // A recorded push is sent later with the value the parameter holds then, not with this value.
    if (slot < numHostSwitches && record (firstPushCode + slot))
        return;

    // The host's own code, at its own priority.
    const KrRaisedHold::Lower lowered;
    manager.setExposedParameterValue (parameter, value ? 1.0f : 0.0f);
}

std::array<KrExposedParameter*, KrChordsModel::numHostSwitches> KrChordsModel::getHostSwitchSlots() const noexcept
{
    return { singleChordModeParameter, retriggerScaleParameter, retriggerRootScaleParameter,
             selectPadFromMidiParameter, playPadWhenSelectedParameter, showScaleKeyboardParameter };
}

void KrChordsModel::tell (int code)
{
    // Called from tellChanges, outside the model lock, with one recorded code at a time, split by
    // the ranges laid out above.
    if (code < firstPadCode)
    {
        const auto callback = plainCallbacks[(size_t) code];
        listeners.call ([callback] (Listener& l) { (l.*callback)(); });
    }
    else if (code < currentPadCode)
    {
        // The pad index is recovered from the code: 55 tells pad 5.
        listeners.call ([padIndex = code - firstPadCode] (Listener& l) { l.padChanged (padIndex); });
    }
    else if (code == currentPadCode)
    {
        listeners.call ([this] (Listener& l) { l.padChanged (getCurrentPadIndex()); });
    }
    else if (code == scaleIndexCode)
    {
        listeners.call ([this] (Listener& l) { l.scaleIndexChanged (scale.getScaleIndex()); });
    }
    else if (code == scaleRootNoteCode)
    {
        listeners.call ([this] (Listener& l) { l.scaleRootNoteChanged (scale.getRootNote()); });
    }
    else if (code == keyboardUpdateCode)
    {
        updateKeyboardNotes();
    }
    else
    {
        // The host hears the value the model holds now, as a push queued from a block does.
        const auto slots = getHostSwitchSlots();

        // The clamp keeps any code past the keyboard code inside the six slots; an unset slot
        // pushes nothing.
        if (auto* parameter = slots[(size_t) juce::jlimit (0, numHostSwitches - 1, code - firstPushCode)])
            manager.setExposedParameterValue (parameter, parameter->getValueInPlace());
    }
}

// Takes the model as an untyped context, so it can be passed on as a plain function.
void KrChordsModel::queueTellingChanges (void* context)
{
    auto& model = *static_cast<KrChordsModel*> (context);
    bool queue = false;

    {
        // One queued call tells everything recorded until it runs, a later put-in-place's too.
        const KrRaisedHold sl (model.modelLock);
        // tellingQueued keeps at most one post outstanding: exchange sets it and yields true only
        // for the first caller since the last tellChanges, and only when there is something to
        // tell.
        queue = ! model.changesToTell.isEmpty() && ! std::exchange (model.tellingQueued, true);
    }

    // Posted after the lock is let go, so the post never runs while the model is held.
    if (queue)
        model.messageThreadCalls.post ([] (KrChordsModel& m) { m.tellChanges(); });
}

void KrChordsModel::tellChanges()
{
    KrModelChanges changes;

    {
        const KrRaisedHold sl (modelLock);
        // The codes are taken and cleared under the lock, and tellingQueued drops so the next
        // recorded batch posts again.
        changes = changesToTell;
        changesToTell.clear();
        tellingQueued = false;
    }

    // Told outside the lock: a listener may read or edit the model, and codes it records start a
    // new batch.
    changes.forEach ([this] (int code) { tell (code); });
}

//==============================================================================================
// Model-wide switches.
void KrChordsModel::setSwitch (std::atomic<bool>& field, bool value, Callback callback,
                               KrExposedParameter* parameter, bool fromHost)
{
    // The atomic is compared before the lock is taken: a repeated value neither notifies nor
    // pushes.
    if (field.load() == value)
        return;

    const KrRaisedHold sl (modelLock);
    field = value;
    notify (callback);

    // A change that came from the host is not pushed back to it; display-only switches pass no
    // parameter.
    if (! fromHost && parameter != nullptr)
        pushToHost (parameter, value);
}

void KrChordsModel::setSingleChordModeActive (bool active, bool fromHost)
{
    if (singleChordModeActive.load() == active)
        return;

    const KrRaisedHold sl (modelLock);
    singleChordModeActive = active;
    // Selection becomes the current pad alone, and sounding notes are asked to stop.
    setSelectedPads (getCurrentPadIndex(), true, true);
    requestAllNotesOff();

    // Every pad's pressed flag is cleared and each pad is told.
    for (int i = 0; i < numPads; ++i)
    {
        padPressedFlags[(size_t) i] = false;
        notifyPadChanged (i);
    }

    notify (&Listener::singleChordModeActiveChanged);

    if (! fromHost)
        pushToHost (singleChordModeParameter, active);
}

void KrChordsModel::setSelectPadFromMidiActive (bool active, bool fromHost)
{
    setSwitch (selectPadFromMidi, active, &Listener::selectPadFromMidiActiveChanged, selectPadFromMidiParameter, fromHost);
}

void KrChordsModel::setPlayPadWhenSelectedActive (bool active, bool fromHost)
{
    setSwitch (playPadWhenSelected, active, &Listener::playPadWhenSelectedActiveChanged, playPadWhenSelectedParameter, fromHost);
}

void KrChordsModel::setRetriggerScaleTypeActive (bool active, bool fromHost)
{
    setSwitch (retriggerScaleActive, active, &Listener::retriggerScaleTypeActiveChanged, retriggerScaleParameter, fromHost);
}

void KrChordsModel::setRetriggeRootScaleActive (bool active, bool fromHost)
{
    setSwitch (retriggerRootScaleActive, active, &Listener::retriggerRootScaleActiveChanged, retriggerRootScaleParameter, fromHost);
}

void KrChordsModel::setShowScaleKeyaboard (bool active, bool fromHost)
{
    setSwitch (showScaleKeyaboard, active, &Listener::showScaleKeyboardChanged, showScaleKeyboardParameter, fromHost);
}

void KrChordsModel::setShowKeyboardChordNotes (bool active)
{
    // Display-only: passes fromHost with no parameter, so nothing goes to the host.
    setSwitch (showKeyboardChordNotes, active, &Listener::showKeyboardChordNotesChanged, nullptr, true);
}

void KrChordsModel::setRetriggerPadActive (bool active)
{
    setSwitch (retriggerPadActive, active, &Listener::retriggerPadActiveChanged, nullptr, true);
}

void KrChordsModel::setGlobalOctave (KrOctaveOptions octave)
{
    // Compared under the lock: MIDI learn calls the same setters on the audio thread.
    const KrRaisedHold sl (modelLock);

    if (octave == globalOctave)
        return;

    // Stored through the index clamp, so a value outside down..up lands on the nearest choice.
    globalOctave = octaveOptionFromIndex (octaveIndex (octave));
    notify (&Listener::globalOctaveChanged);
}

void KrChordsModel::setScaleIndex (int index)
{
    const KrRaisedHold sl (modelLock);

    // An index outside 0..57 is ignored, like an unchanged one.
    if (index == scale.getScaleIndex() || ! juce::isPositiveAndBelow (index, KrTableSizes::numScales))
        return;

    scale.setScaleIndex (index);
    notifyScaleIndexChanged();
}

void KrChordsModel::setScaleRootNote (int note)
{
    const KrRaisedHold sl (modelLock);

    // Compared as given: 12 while the root is 0 stores 0 and still notifies.
    if (note == scale.getRootNote())
        return;

    scale.setRootNote (note);
    notifyScaleRootNoteChanged();
}

void KrChordsModel::setRootNoteForPads (int note)
{
    const KrRaisedHold sl (modelLock);

    // Only the current pad's root is compared and changed.
    if (note == getCurrentPad().padRoot)
        return;

    getCurrentPad().setPadRoot (note);
    notifyCurrentPadChanged();
    notify (&Listener::rootNoteChanged);
}

void KrChordsModel::setMappedNoteForPads (int note)
{
    const KrRaisedHold sl (modelLock);

    // Only the current pad's trigger note changes, clamped to 0..127 by the pad.
    if (note == getCurrentPad().mappedNote)
        return;

    getCurrentPad().setMappedNote (note);
    notifyCurrentPadChanged();
    notify (&Listener::mappedNoteChanged);
}

void KrChordsModel::setSelectedPads (int padIndex, bool select, bool exclusive)
{
    // Checked before the lock: an index outside 0..11 does nothing.
    if (! juce::isPositiveAndBelow (padIndex, numPads))
        return;

    const KrRaisedHold sl (modelLock);
    // While exactly one pad is selected any call selects: setSelectedPads (3, false, false) with
    // only pad 3 selected leaves pad 3 selected.
    const auto selectIt = getNumSelectedPads() == 1 || select;

    // lastSelectedPadIndex follows selections only, not deselections.
    if (selectIt)
        lastSelectedPadIndex = padIndex;

    // Exclusive calls and single-chord mode clear every other selection first.
    if (exclusive || singleChordModeActive)
        for (auto& pad : pads)
            pad.selected = false;

    pads[(size_t) padIndex].selected = selectIt;
    // The keyboard display follows the new current pad.
    updateKeyboardNotes();
    notify (&Listener::selectedPadsChanged);
}

//==============================================================================================
// Selected pads.
void KrChordsModel::setFlagForSelectedPads (bool KrChord::*flag, bool value, Callback callback)
{
    const KrRaisedHold sl (modelLock);
    // A pointer to a bool member lets one setter serve every per-pad flag below.
    forSelectedPads ([flag, value] (KrChord& pad) { pad.*flag = value; });
    notify (callback);
}

void KrChordsModel::setChordTypeForSelectedPad (int chordType)
{
    const KrRaisedHold sl (modelLock);
    forSelectedPads ([chordType] (KrChord& pad) { pad.setChordSelectedIndex (chordType); });
    updateKeyboardNotes();
    notify (&Listener::chordTypeChanged);
}

void KrChordsModel::setTransposeBassNoteForPads (int semitones)
{
    const KrRaisedHold sl (modelLock);
    forSelectedPads ([semitones] (KrChord& pad) { pad.setTransposeBassNote (semitones); });
    notify (&Listener::transposeBassNoteChanged);
}

void KrChordsModel::setStrumForPads (double strum)
{
    const KrRaisedHold sl (modelLock);
    // Pads with the delay lock keep their strum; both strumChanged and voiceDelayChanged go out
    // since setStrum rewrites voice delays.
    forSelectedPads ([strum] (KrChord& pad) {
        if (! pad.lockDelayActive)
            pad.setStrum (strum);
    });
    notify (&Listener::strumChanged);
    notify (&Listener::voiceDelayChanged);
}

void KrChordsModel::setVelocityRandomRangeForPads (const juce::Range<int>& range)
{
    const KrRaisedHold sl (modelLock);
    forSelectedPads ([range] (KrChord& pad) {
        pad.velocityRandomRangeStart = range.getStart();
        pad.velocityRandomRangeEnd = range.getEnd();
    });
    notify (&Listener::velocityRandomRangeChanged);
}

void KrChordsModel::setDelayRandomRangeForPads (const juce::Range<double>& range)
{
    const KrRaisedHold sl (modelLock);
    forSelectedPads ([range] (KrChord& pad) {
        pad.delayRandomRangeStart = range.getStart();
        pad.delayRandomRangeEnd = range.getEnd();
    });
    notify (&Listener::delayRandomRangeChanged);
}

void KrChordsModel::setRetriggerOctActiveForPads (bool active)
{
    setFlagForSelectedPads (&KrChord::retriggerOctActive, active, &Listener::retriggerOctActiveChanged);
}

void KrChordsModel::setRetriggerVelocityActiveForPads (bool active)
{
    setFlagForSelectedPads (&KrChord::retriggerVelocityActive, active, &Listener::retriggerVelocityActiveChanged);
}

void KrChordsModel::setRetriggerDelayActiveForPads (bool active)
{
    setFlagForSelectedPads (&KrChord::retriggerDelayActive, active, &Listener::retriggerDelayActiveChanged);
}

void KrChordsModel::setRetriggerChorTypeActiveForPads (bool active)
{
    setFlagForSelectedPads (&KrChord::retriggerChordTypeActive, active, &Listener::retriggerChordTypeActiveChanged);
}

void KrChordsModel::setRetriggerTransposeBassNoteForPads (bool active)
{
    setFlagForSelectedPads (&KrChord::retriggerTransposeBassNoteActive, active, &Listener::retriggerTransposeBassNoteChanged);
}

void KrChordsModel::setRepeaterRetriggerActiveForPads (bool active)
{
    setFlagForSelectedPads (&KrChord::retriggerRepeaterActive, active, &Listener::repeaterRetriggerActiveChanged);
}

void KrChordsModel::setLinkOctActiveForPads (bool active)
{
    setFlagForSelectedPads (&KrChord::linkOctActive, active, &Listener::linkOctActiveChanged);
}

void KrChordsModel::setLinkDelayActiveForPads (bool active)
{
    setFlagForSelectedPads (&KrChord::linkDelayActive, active, &Listener::linkDelayActiveChanged);
}

void KrChordsModel::setLinkVelocityActiveForPads (bool active)
{
    setFlagForSelectedPads (&KrChord::linkVelocityActive, active, &Listener::linkVelocityActiveChanged);
}

void KrChordsModel::setRepeaterLinkActiveForPads (bool active)
{
    setFlagForSelectedPads (&KrChord::linkRepeaterActive, active, &Listener::repeaterLinkActiveChanged);
}

void KrChordsModel::setLokOctActiveForPads (bool active)
{
    setFlagForSelectedPads (&KrChord::lockOctActive, active, &Listener::lockOctActiveChanged);
}

void KrChordsModel::setLokDelayActiveForPads (bool active)
{
    setFlagForSelectedPads (&KrChord::lockDelayActive, active, &Listener::lockDelayActiveChanged);
}

void KrChordsModel::setLokVelocityActiveForPads (bool active)
{
    setFlagForSelectedPads (&KrChord::lockVelocityActive, active, &Listener::lockVelocityActiveChanged);
}

void KrChordsModel::setRepeaterLockActiveForPads (bool active)
{
    setFlagForSelectedPads (&KrChord::lockRepeaterActive, active, &Listener::repeaterLockActiveChanged);
}

void KrChordsModel::setDelayGridActiveForPads (bool active)
{
    setFlagForSelectedPads (&KrChord::delayGridActive, active, &Listener::delayGridActiveChanged);
}

void KrChordsModel::setGospelActiveForPads (bool active)
{
    setFlagForSelectedPads (&KrChord::gospelActive, active, &Listener::gospelActiveChanged);
}

void KrChordsModel::setRandomStrumActiveForPad (bool active)
{
    setFlagForSelectedPads (&KrChord::randomStrumActive, active, &Listener::randomStrumActiveChanged);
}

void KrChordsModel::setRepeaterActiveForPad (bool active)
{
    const KrRaisedHold sl (modelLock);
    // Pads with the repeater lock keep their state.
    forSelectedPads ([active] (KrChord& pad) {
        if (! pad.lockRepeaterActive)
            pad.repeaterActive = active;
    });
    notify (&Listener::repeaterActiveChanged);
}

void KrChordsModel::setVoiceActiveForPads (int voice, bool active)
{
    const KrRaisedHold sl (modelLock);
    forSelectedPads ([voice, active] (KrChord& pad) { pad.setVoiceActive (voice, active); });
    updateKeyboardNotes();
    notify (&Listener::voiceActiveChanged);
}

void KrChordsModel::setVoiceLockActiveForPads (int voice, bool locked)
{
    const KrRaisedHold sl (modelLock);
    forSelectedPads ([voice, locked] (KrChord& pad) { pad.setVoiceLock (voice, locked); });
    notify (&Listener::voiceLockActiveChanged);
}

void KrChordsModel::setVoiceOctForPads (int voice, KrOctaveOptions octave)
{
    const KrRaisedHold sl (modelLock);
    forSelectedPads ([voice, octave] (KrChord& pad) { pad.setVoiceOct (voice, octave); });
    updateKeyboardNotes();
    notify (&Listener::voiceOctChanged);
}

void KrChordsModel::setVoiceVelocityForPads (int voice, int velocity)
{
    const KrRaisedHold sl (modelLock);
    forSelectedPads ([voice, velocity] (KrChord& pad) { pad.setVoiceVelocity (voice, velocity); });
    notify (&Listener::voiceVelocityChanged);
}

void KrChordsModel::setVoiceDelayNormalizedForPads (int voice, double delay)
{
    const KrRaisedHold sl (modelLock);
    forSelectedPads ([voice, delay] (KrChord& pad) { pad.setVoiceDelay (voice, delay); });
    notify (&Listener::voiceDelayChanged);
}

void KrChordsModel::setRepeaterVoiceActiveForPads (int voice, bool active)
{
    const KrRaisedHold sl (modelLock);
    forSelectedPads ([voice, active] (KrChord& pad) {
        if (! pad.lockRepeaterActive)
            pad.setVoiceRepeaterActive (voice, active);
    });
    notify (&Listener::repeaterVoiceActiveChanged);
}

void KrChordsModel::setRepeaterVoiceGridActiveForPads (int voice, bool active)
{
    const KrRaisedHold sl (modelLock);
    forSelectedPads ([voice, active] (KrChord& pad) {
        if (! pad.lockRepeaterActive)
            pad.setVoiceRepeaterGridActive (voice, active);
    });
    notify (&Listener::repeaterVoiceGridActiveChanged);
}

void KrChordsModel::setRepeaterVoiceGridSpeedForPad (int voice, KrLoopLength length)
{
    const KrRaisedHold sl (modelLock);
    forSelectedPads ([voice, length] (KrChord& pad) {
        if (! pad.lockRepeaterActive)
            pad.setVoiceLoopLength (voice, length);
    });
    notify (&Listener::repeaterVoiceGridSpeedChanged);
}

void KrChordsModel::setVoiceRepeaterFreeSpeedHzForPads (int voice, double hz)
{
    const KrRaisedHold sl (modelLock);
    forSelectedPads ([voice, hz] (KrChord& pad) {
        if (! pad.lockRepeaterActive)
            pad.setVoiceFreeSpeedHz (voice, hz);
    });
    notify (&Listener::repeaterVoiceFreeSpeedChanged);
}

void KrChordsModel::setRepeaterFreeSepeedRangeForVoiceAndSelectedPad (int voice, juce::Range<double> hz)
{
    const KrRaisedHold sl (modelLock);
    forSelectedPads ([voice, hz] (KrChord& pad) { pad.setVoiceFreeSpeedRange (voice, hz.getStart(), hz.getEnd()); });
    notify (&Listener::repeaterFreeSpeedRangeChanged);
}

void KrChordsModel::setRepeaterGridSpeedIncludedForPads (int voice, int division, bool included)
{
    const KrRaisedHold sl (modelLock);
    forSelectedPads ([voice, division, included] (KrChord& pad) {
        // A linked pad sets the flag on all six voices; no listener is told of this change.
        if (pad.linkRepeaterActive)
            for (int v = 0; v < numVoices; ++v)
                pad.setDivisionIncluded (v, division, included);
        else
            pad.setDivisionIncluded (voice, division, included);
    });
}

//==============================================================================================
// Lists.
void KrChordsModel::setScaleIncludedInRetrigger (int scaleIndex, bool included)
{
    const KrRaisedHold sl (modelLock);
    // The list setters from here to setLassoPadIndices change their lists without telling any
    // listener.
    scaleRetriggerOptions.set (scaleIndex, included);
}

void KrChordsModel::setRootIncludedInRetrigger (int root, bool included)
{
    const KrRaisedHold sl (modelLock);
    rootRetriggerOptions.set (root, included);
}

void KrChordsModel::setChordIncludedInRetriggerForSelectedPad (int chordType, bool included)
{
    const KrRaisedHold sl (modelLock);
    // Only the current pad's list changes.
    getCurrentPad().setChordTypeIncluded (chordType, included);
}

void KrChordsModel::setScaleRetriggerOptions (const juce::Array<bool>& options)
{
    const KrRaisedHold sl (modelLock);
    scaleRetriggerOptions.assign (options);
}

void KrChordsModel::setRootRetriggerOptions (const juce::Array<bool>& options)
{
    const KrRaisedHold sl (modelLock);
    rootRetriggerOptions.assign (options);
}

void KrChordsModel::setIncludedInGlobalRandom (const juce::String& id, bool include)
{
    const KrRaisedHold sl (modelLock);

    // addIfNotAlreadyThere keeps each id at most once; removeString drops it.
    if (include)
        globalRandomList.addIfNotAlreadyThere (id);
    else
        globalRandomList.removeString (id);
}

void KrChordsModel::setKeepOnPresetSwitch (const juce::String& id, bool keep)
{
    const KrRaisedHold sl (modelLock);

    if (keep)
        keepOnPresetSwitchList.addIfNotAlreadyThere (id);
    else
        keepOnPresetSwitchList.removeString (id);
}

void KrChordsModel::setLassoPadIndices (const std::vector<int>& padIndices)
{
    const KrRaisedHold sl (modelLock);
    lassoPadIndices = padIndices;
}

//==============================================================================================
// Playing and pressing.
void KrChordsModel::requestAllNotesOff()
{
    const KrRaisedHold sl (modelLock);
    // The flag waits for the next block; the manager is asked for its own all-notes-off burst as
    // well.
    stopAllRequested = true;
    manager.requestAllNotesOffBurst();
}

void KrChordsModel::updateKeyboardNotes()
{
    const KrRaisedHold sl (modelLock);

    // Chord building may ask several times in a block (a pad selected, then its chord built):
    // the keys follow once, at the end of the block, from the state the block leaves, and the
    // listeners hear of it once.
    if (buildingChords)
    {
        keyboardUpdateDue = true;
        return;
    }

    // The display-only keys are no part of what a block plays: values put in place have them
    // follow from the message thread, after the locks (telling this code comes back here).
    if (recordingChanges && record (keyboardUpdateCode))
        return;

    // Nor does a block touch them: the keyboard state has a lock of its own, which the editor's
    // keyboard takes. A block hands the keys it determined to the message thread, which shows
    // them without the model lock unless keys determined later are shown already.
    if (KrCallbackLockHold::isInsideBlock())
    {
        // The chord from the state the block leaves; comparing with the keys last determined lets
        // a block that changed nothing post nothing.
        const auto chord = currentChordKeys();

        // Taken as determined only once posted: keys a post found no room for are posted again
        // by the next block that asks, the same keys too.
        if (chord != chordKeysDetermined
            && messageThreadCalls.post ([chord, version = chordKeysVersion + 1] (KrChordsModel& m) { m.showBlockChord (chord, version); }))
        {
            // Example: at version 4 the post carries 5 and the counter moves to 5; an edit on the
            // message thread then shows version 6, and the late call carrying 5 is dropped by
            // showBlockChord.
            chordKeysDetermined = chord;
            ++chordKeysVersion;
        }

        return;
    }

    showCurrentChordOnKeyboard();
    notify (&Listener::keyboardNotesChanged);
}

std::bitset<128> KrChordsModel::currentChordKeys() const noexcept
{
    std::bitset<128> chord;
    const auto& pad = getCurrentPad();
    // Single-chord mode builds on the chord root, other modes on the pad's root.
    const bool useChordRoot = singleChordModeActive;

    // Only voices inside the interval count that are switched on take a key; getVoiceNote keeps
    // each note within 0..127, so set stays in range.
    for (int v = 0; v < pad.getNumNotes(); ++v)
        if (pad.voices[(size_t) v].active)
            chord.set ((size_t) pad.getVoiceNote (v, useChordRoot));

    return chord;
}

void KrChordsModel::showCurrentChordOnKeyboard()
{
    chordKeysDetermined = currentChordKeys();
    // Taking a new version as shown makes any block keys posted before it stale.
    chordKeysShown = ++chordKeysVersion;
    showChordOnKeyboard (chordKeysDetermined, keyboardScratch);
}

void KrChordsModel::showBlockChord (const std::bitset<128>& chord, juce::uint32 version)
{
    // Keys an edit determined after the block's are shown already.
    if (version <= chordKeysShown.load())
        return;

    chordKeysShown = version;
    // Uses its own scratch buffer, apart from keyboardScratch, and calls the listeners directly
    // rather than through notify.
    showChordOnKeyboard (chord, blockChordScratch);
    listeners.call ([] (Listener& l) { l.keyboardNotesChanged(); });
}

void KrChordsModel::showChordOnKeyboard (const std::bitset<128>& chord, juce::MidiBuffer& scratch)
{
    // Channel 1 shows the chord and nothing else: only the keys that are down and no longer in
    // the chord go up, only the chord's keys not yet down go down. Fed as events, in one pass
    // under the keyboard state's own lock, so nothing is queued inside it.
    scratch.clear();

    for (int note = 0; note < 128; ++note)
        if (keyboardState.isNoteOn (1, note) && ! chord[(size_t) note])
            scratch.addEvent (juce::MidiMessage::noteOff (1, note), 0);

    for (int note = 0; note < 128; ++note)
        if (chord[(size_t) note] && ! keyboardState.isNoteOn (1, note))
            scratch.addEvent (juce::MidiMessage::noteOn (1, note, 1.0f), 0);

    // One pass over sample 0 with a one-sample span; note-offs sit before note-ons in the buffer.
    if (! scratch.isEmpty())
        keyboardState.processNextMidiBuffer (scratch, 0, 1, false);
}

int KrChordsModel::getPadIndexForNote (int note) const noexcept
{
    // In single-chord mode every note plays the current pad.
    if (singleChordModeActive)
        return getCurrentPadIndex();

    // Otherwise the first pad mapped to the note wins; -1 when none is.
    for (const auto& pad : pads)
        if (pad.mappedNote == note)
            return pad.index;

    return -1;
}

void KrChordsModel::setPadIsPressed (int note, bool pressed)
{
    const KrRaisedHold sl (modelLock);
    const auto padIndex = getPadIndexForNote (note);

    if (padIndex < 0)
        return;

    // In single-chord mode the pad stays pressed until the last held note is released.
    if (singleChordModeActive && std::any_of (heldKeys.begin(), heldKeys.end(), [] (const auto& keys) { return keys.any(); }))
        pressed = true;

    padPressedFlags[(size_t) padIndex] = pressed;
    notifyPadChanged (padIndex);
}

bool KrChordsModel::isPadPressed (int padIndex) const noexcept
{
    if (! juce::isPositiveAndBelow (padIndex, numPads))
        return false;

    // In single-chord mode only the current pad can show as pressed.
    if (singleChordModeActive && padIndex != getCurrentPadIndex())
        return false;

    return padPressedFlags[(size_t) padIndex];
}

void KrChordsModel::setPadPlayPressed (int padIndex, bool down)
{
    if (! juce::isPositiveAndBelow (padIndex, numPads))
        return;

    const KrRaisedHold sl (modelLock);

    // Screen presses play only while playPadWhenSelected is on.
    if (! playPadWhenSelected)
        return;

    // One flag for all pads: a second down, or an up with nothing down, sends nothing.
    const auto previous = uiPlayPressed;
    uiPlayPressed = down;

    if (down == previous)
        return;

    const auto& pad = pads[(size_t) padIndex];
    // Single-chord mode plays note 60 whatever the pad; & 0x7f keeps the note a valid data byte.
    const auto note = (juce::uint8) ((singleChordModeActive ? 60 : pad.mappedNote) & 0x7f);

    if (down)
    {
        // The velocity is read as a byte and capped at 127.
        const auto velocity = (juce::uint8) juce::jmin (127, (int) (juce::uint8) pad.playVelocity);
        // Raw status bytes 0x90 and 0x80 are note-on and note-off on channel 1, queued at sample
        // 0.
        uiPadNotes.addEvent (juce::MidiMessage (0x90, note, velocity), 0);
    }
    else
    {
        uiPadNotes.addEvent (juce::MidiMessage (0x80, note, 0), 0);
    }
}

//==============================================================================================
void KrChordsModel::setCustomScaleIntervals (int interval, bool active)
{
    const KrRaisedHold sl (modelLock);
    // A preset scale becomes custom first, so the step edit applies to the custom step set.
    scale.convertToCustomScale();

    // The last remaining pitch class cannot be removed.
    if (! (scale.getCustomSteps().size() == 1 && ! active))
        scale.setCustomStep (interval, active);

    notifyScaleIndexChanged();
}

void KrChordsModel::notifyUI()
{
    // Re-tells the main views of the whole current state, keyboard first.
    updateKeyboardNotes();
    notify (&Listener::selectedPadsChanged);
    notify (&Listener::mappedNoteChanged);
    notify (&Listener::rootNoteChanged);
    notifyScaleIndexChanged();
    notifyScaleRootNoteChanged();
    notify (&Listener::retriggerChordTypeActiveChanged);
}

//==============================================================================================
// Getters.
KrChordsModel::PadCopy KrChordsModel::copyCurrentPad() const
{
    const KrRaisedHold sl (modelLock);
    return copyPad (getCurrentPadIndex());
}

KrChordsModel::PadCopy KrChordsModel::copyPad (int padIndex) const
{
    const KrRaisedHold sl (modelLock);
    // An out-of-range index takes the nearest pad.
    const auto& pad = pads[(size_t) juce::jlimit (0, numPads - 1, padIndex)];
    return { pad.index, pad, pad.getNumNotes() };
}

juce::Range<double> KrChordsModel::getVoiceRepeaterFreeSpeedRangeForSelectedPad (int voice) const
{
    const KrRaisedHold sl (modelLock);
    // The voice is clamped into 0..5.
    return getCurrentPad().getVoiceFreeSpeedRange (juce::jlimit (0, numVoices - 1, voice));
}

int KrChordsModel::getNumSelectedPads() const noexcept
{
    // Reads without the lock; setSelectedPads calls it while holding the lock.
    int count = 0;

    for (const auto& pad : pads)
        if (pad.selected)
            ++count;

    return count;
}

KrChordsModel::NoteOwner KrChordsModel::getGeneratedNoteOwner (int note) const noexcept
{
    // A note outside 0..127 gets a default-built owner.
    return juce::isPositiveAndBelow (note, 128) ? noteOwners[(size_t) note] : NoteOwner {};
}

bool KrChordsModel::isIncludedInGlobalRandom (const juce::String& id) const
{
    const KrRaisedHold sl (modelLock);
    return globalRandomList.contains (id);
}
