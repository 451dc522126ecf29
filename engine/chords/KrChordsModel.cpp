#include "engine/chords/KrChordsModel.h"
#include "app/KrManager.h"
#include "app/KrProcessor.h"
#include "engine/chords/KrExposedParameter.h"
#include "engine/chords/KrPlayhead.h"
#include "engine/tables/IdentifierStrings.h"
#include "library/KrLibraryManager.h"

namespace
{
template <size_t... Index>
std::array<KrChord, sizeof... (Index)> makePads (std::index_sequence<Index...>)
{
    return { { KrChord ((int) Index)... } };
}

int wrapIndex (int value, int count) noexcept
{
    return ((value % count) + count) % count;
}

// The lowest free speed a step may store: a speed of 0 Hz would give an endless repeat period.
constexpr double minimumSteppedFreeSpeedHz = 0.01;
} // namespace

KrChordsModel::KrChordsModel (KrPlayhead* playheadToUse, KrManager& owner)
    : playhead (playheadToUse),
      manager (owner),
      pads (makePads (std::make_index_sequence<(size_t) numPads>()))
{
    scaleRetriggerOptions.fill (KrTableSizes::numScales, true);
    rootRetriggerOptions.fill (KrTableSizes::numRoots, true);

    // Room for a block's screen presses and the keyboard's chord, so neither grows on the
    // audio thread.
    uiPadNotes.ensureSize (512);
    keyboardScratch.ensureSize (512);
    blockOutput.ensureSize (blockBufferBytes);

    keyboardState.addListener (this);
}

KrChordsModel::~KrChordsModel()
{
    keyboardState.removeListener (this);
}

//==============================================================================================
// Notifications.
void KrChordsModel::notify (Callback callback)
{
    listeners.call ([callback] (Listener& l) { (l.*callback)(); });
}

void KrChordsModel::notifyPadChanged (int padIndex)
{
    listeners.call ([padIndex] (Listener& l) { l.padChanged (padIndex); });
}

void KrChordsModel::notifyCurrentPadChanged()
{
    listeners.call ([this] (Listener& l) { l.padChanged (getCurrentPadIndex()); });
}

void KrChordsModel::notifyScaleIndexChanged()
{
    listeners.call ([this] (Listener& l) { l.scaleIndexChanged (scale.getScaleIndex()); });
}

void KrChordsModel::notifyScaleRootNoteChanged()
{
    listeners.call ([this] (Listener& l) { l.scaleRootNoteChanged (scale.getRootNote()); });
}

void KrChordsModel::pushToHost (KrExposedParameter* parameter, bool value)
{
    manager.setExposedParameterValue (parameter, value ? 1.0f : 0.0f);
}

//==============================================================================================
// Model-wide switches.
void KrChordsModel::setSwitch (std::atomic<bool>& field, bool value, Callback callback,
                               KrExposedParameter* parameter, bool fromHost)
{
    if (field.load() == value)
        return;

    const juce::ScopedLock sl (modelLock);
    field = value;
    notify (callback);

    if (! fromHost && parameter != nullptr)
        pushToHost (parameter, value);
}

void KrChordsModel::setSingleChordModeActive (bool active, bool fromHost)
{
    if (singleChordModeActive.load() == active)
        return;

    const juce::ScopedLock sl (modelLock);
    singleChordModeActive = active;
    setSelectedPads (getCurrentPadIndex(), true, true);
    requestAllNotesOff();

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

void KrChordsModel::setShowScaleKeyaboard (bool active, bool)
{
    // The host learns of this switch only when it reads it again: never pushed.
    setSwitch (showScaleKeyaboard, active, &Listener::showScaleKeyboardChanged, nullptr, true);
}

void KrChordsModel::setShowKeyboardChordNotes (bool active)
{
    setSwitch (showKeyboardChordNotes, active, &Listener::showKeyboardChordNotesChanged, nullptr, true);
}

void KrChordsModel::setRetriggerPadActive (bool active)
{
    setSwitch (retriggerPadActive, active, &Listener::retriggerPadActiveChanged, nullptr, true);
}

void KrChordsModel::setGlobalOctave (KrOctaveOptions octave)
{
    // Compared under the lock: MIDI learn calls the same setters on the audio thread.
    const juce::ScopedLock sl (modelLock);

    if (octave == globalOctave)
        return;

    globalOctave = octaveOptionFromIndex (octaveIndex (octave));
    notify (&Listener::globalOctaveChanged);
}

void KrChordsModel::setScaleIndex (int index)
{
    const juce::ScopedLock sl (modelLock);

    if (index == scale.getScaleIndex() || ! juce::isPositiveAndBelow (index, KrTableSizes::numScales))
        return;

    scale.setScaleIndex (index);
    notifyScaleIndexChanged();
}

void KrChordsModel::setScaleRootNote (int note)
{
    const juce::ScopedLock sl (modelLock);

    // Compared as given: 12 while the root is 0 stores 0 and still notifies.
    if (note == scale.getRootNote())
        return;

    scale.setRootNote (note);
    notifyScaleRootNoteChanged();
}

void KrChordsModel::setRootNoteForPads (int note)
{
    const juce::ScopedLock sl (modelLock);

    if (note == getCurrentPad().padRoot)
        return;

    getCurrentPad().setPadRoot (note);
    notifyCurrentPadChanged();
    notify (&Listener::rootNoteChanged);
}

void KrChordsModel::setMappedNoteForPads (int note)
{
    const juce::ScopedLock sl (modelLock);

    if (note == getCurrentPad().mappedNote)
        return;

    getCurrentPad().setMappedNote (note);
    notifyCurrentPadChanged();
    notify (&Listener::mappedNoteChanged);
}

void KrChordsModel::setSelectedPads (int padIndex, bool select, bool exclusive)
{
    if (! juce::isPositiveAndBelow (padIndex, numPads))
        return;

    const juce::ScopedLock sl (modelLock);
    const auto selectIt = getNumSelectedPads() == 1 || select;

    if (selectIt)
        lastSelectedPadIndex = padIndex;

    if (exclusive || singleChordModeActive)
        for (auto& pad : pads)
            pad.selected = false;

    pads[(size_t) padIndex].selected = selectIt;
    updateKeyboardNotes();
    notify (&Listener::selectedPadsChanged);
}

//==============================================================================================
// Selected pads.
void KrChordsModel::setFlagForSelectedPads (bool KrChord::*flag, bool value, Callback callback)
{
    const juce::ScopedLock sl (modelLock);
    forSelectedPads ([flag, value] (KrChord& pad) { pad.*flag = value; });
    notify (callback);
}

void KrChordsModel::setChordTypeForSelectedPad (int chordType)
{
    const juce::ScopedLock sl (modelLock);
    forSelectedPads ([chordType] (KrChord& pad) { pad.setChordSelectedIndex (chordType); });
    updateKeyboardNotes();
    notify (&Listener::chordTypeChanged);
}

void KrChordsModel::setTransposeBassNoteForPads (int semitones)
{
    const juce::ScopedLock sl (modelLock);
    forSelectedPads ([semitones] (KrChord& pad) { pad.setTransposeBassNote (semitones); });
    notify (&Listener::transposeBassNoteChanged);
}

void KrChordsModel::setStrumForPads (double strum)
{
    const juce::ScopedLock sl (modelLock);
    forSelectedPads ([strum] (KrChord& pad)
    {
        if (! pad.lockDelayActive)
            pad.setStrum (strum);
    });
    notify (&Listener::strumChanged);
    notify (&Listener::voiceDelayChanged);
}

void KrChordsModel::setVelocityRandomRangeForPads (const juce::Range<int>& range)
{
    const juce::ScopedLock sl (modelLock);
    forSelectedPads ([range] (KrChord& pad)
    {
        pad.velocityRandomRangeStart = range.getStart();
        pad.velocityRandomRangeEnd = range.getEnd();
    });
    notify (&Listener::velocityRandomRangeChanged);
}

void KrChordsModel::setDelayRandomRangeForPads (const juce::Range<double>& range)
{
    const juce::ScopedLock sl (modelLock);
    forSelectedPads ([range] (KrChord& pad)
    {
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
    const juce::ScopedLock sl (modelLock);
    forSelectedPads ([active] (KrChord& pad)
    {
        if (! pad.lockRepeaterActive)
            pad.repeaterActive = active;
    });
    notify (&Listener::repeaterActiveChanged);
}

void KrChordsModel::setVoiceActiveForPads (int voice, bool active)
{
    const juce::ScopedLock sl (modelLock);
    forSelectedPads ([voice, active] (KrChord& pad) { pad.setVoiceActive (voice, active); });
    updateKeyboardNotes();
    notify (&Listener::voiceActiveChanged);
}

void KrChordsModel::setVoiceLockActiveForPads (int voice, bool locked)
{
    const juce::ScopedLock sl (modelLock);
    forSelectedPads ([voice, locked] (KrChord& pad) { pad.setVoiceLock (voice, locked); });
    notify (&Listener::voiceLockActiveChanged);
}

void KrChordsModel::setVoiceOctForPads (int voice, KrOctaveOptions octave)
{
    const juce::ScopedLock sl (modelLock);
    forSelectedPads ([voice, octave] (KrChord& pad) { pad.setVoiceOct (voice, octave); });
    updateKeyboardNotes();
    notify (&Listener::voiceOctChanged);
}

void KrChordsModel::setVoiceVelocityForPads (int voice, int velocity)
{
    const juce::ScopedLock sl (modelLock);
    forSelectedPads ([voice, velocity] (KrChord& pad) { pad.setVoiceVelocity (voice, velocity); });
    notify (&Listener::voiceVelocityChanged);
}

void KrChordsModel::setVoiceDelayNormalizedForPads (int voice, double delay)
{
    const juce::ScopedLock sl (modelLock);
    forSelectedPads ([voice, delay] (KrChord& pad) { pad.setVoiceDelay (voice, delay); });
    notify (&Listener::voiceDelayChanged);
}

void KrChordsModel::setRepeaterVoiceActiveForPads (int voice, bool active)
{
    const juce::ScopedLock sl (modelLock);
    forSelectedPads ([voice, active] (KrChord& pad)
    {
        if (! pad.lockRepeaterActive)
            pad.setVoiceRepeaterActive (voice, active);
    });
    notify (&Listener::repeaterVoiceActiveChanged);
}

void KrChordsModel::setRepeaterVoiceGridActiveForPads (int voice, bool active)
{
    const juce::ScopedLock sl (modelLock);
    forSelectedPads ([voice, active] (KrChord& pad)
    {
        if (! pad.lockRepeaterActive)
            pad.setVoiceRepeaterGridActive (voice, active);
    });
    notify (&Listener::repeaterVoiceGridActiveChanged);
}

void KrChordsModel::setRepeaterVoiceGridSpeedForPad (int voice, KrLoopLength length)
{
    const juce::ScopedLock sl (modelLock);
    forSelectedPads ([voice, length] (KrChord& pad)
    {
        if (! pad.lockRepeaterActive)
            pad.setVoiceLoopLength (voice, length);
    });
    notify (&Listener::repeaterVoiceGridSpeedChanged);
}

void KrChordsModel::setVoiceRepeaterFreeSpeedHzForPads (int voice, double hz)
{
    const juce::ScopedLock sl (modelLock);
    forSelectedPads ([voice, hz] (KrChord& pad)
    {
        if (! pad.lockRepeaterActive)
            pad.setVoiceFreeSpeedHz (voice, hz);
    });
    notify (&Listener::repeaterVoiceFreeSpeedChanged);
}

void KrChordsModel::setRepeaterFreeSepeedRangeForVoiceAndSelectedPad (int voice, juce::Range<double> hz)
{
    const juce::ScopedLock sl (modelLock);
    forSelectedPads ([voice, hz] (KrChord& pad) { pad.setVoiceFreeSpeedRange (voice, hz.getStart(), hz.getEnd()); });
    notify (&Listener::repeaterFreeSpeedRangeChanged);
}

void KrChordsModel::setRepeaterGridSpeedIncludedForPads (int voice, int division, bool included)
{
    const juce::ScopedLock sl (modelLock);
    forSelectedPads ([voice, division, included] (KrChord& pad)
    {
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
    const juce::ScopedLock sl (modelLock);
    scaleRetriggerOptions.set (scaleIndex, included);
}

void KrChordsModel::setRootIncludedInRetrigger (int root, bool included)
{
    const juce::ScopedLock sl (modelLock);
    rootRetriggerOptions.set (root, included);
}

void KrChordsModel::setChordIncludedInRetriggerForSelectedPad (int chordType, bool included)
{
    const juce::ScopedLock sl (modelLock);
    getCurrentPad().setChordTypeIncluded (chordType, included);
}

void KrChordsModel::setScaleRetriggerOptions (const juce::Array<bool>& options)
{
    const juce::ScopedLock sl (modelLock);
    scaleRetriggerOptions.assign (options);
}

void KrChordsModel::setRootRetriggerOptions (const juce::Array<bool>& options)
{
    const juce::ScopedLock sl (modelLock);
    rootRetriggerOptions.assign (options);
}

void KrChordsModel::setIncludedInGlobalRandom (const juce::String& id, bool include)
{
    const juce::ScopedLock sl (modelLock);

    if (include)
        globalRandomList.addIfNotAlreadyThere (id);
    else
        globalRandomList.removeString (id);
}

void KrChordsModel::setKeepOnPresetSwitch (const juce::String& id, bool keep)
{
    const juce::ScopedLock sl (modelLock);

    if (keep)
        keepOnPresetSwitchList.addIfNotAlreadyThere (id);
    else
        keepOnPresetSwitchList.removeString (id);
}

void KrChordsModel::setLassoPadIndices (const std::vector<int>& padIndices)
{
    const juce::ScopedLock sl (modelLock);
    lassoPadIndices = padIndices;
}

//==============================================================================================
// Playing and pressing.
void KrChordsModel::requestAllNotesOff()
{
    const juce::ScopedLock sl (modelLock);
    stopAllRequested = true;
    manager.getProcessor().allNotesOffRequested.store (true);
}

void KrChordsModel::updateKeyboardNotes()
{
    const juce::ScopedLock sl (modelLock);

    // One pass under the keyboard state's own lock: all notes of channel 1 off, then the current
    // pad's active voices on. Fed as events so nothing is queued inside the state.
    keyboardScratch.clear();
    keyboardScratch.addEvent (juce::MidiMessage::allNotesOff (1), 0);

    const auto& pad = getCurrentPad();
    const bool useChordRoot = singleChordModeActive;

    for (int v = 0; v < pad.getNumNotes(); ++v)
        if (pad.voices[(size_t) v].active)
            keyboardScratch.addEvent (juce::MidiMessage::noteOn (1, pad.getVoiceNote (v, useChordRoot), 1.0f), 0);

    keyboardState.processNextMidiBuffer (keyboardScratch, 0, 1, false);
    notify (&Listener::keyboardNotesChanged);
}

int KrChordsModel::getPadIndexForNote (int note) const noexcept
{
    if (singleChordModeActive)
        return getCurrentPadIndex();

    for (const auto& pad : pads)
        if (pad.mappedNote == note)
            return pad.index;

    return -1;
}

void KrChordsModel::setPadIsPressed (int note, bool pressed)
{
    const juce::ScopedLock sl (modelLock);
    const auto padIndex = getPadIndexForNote (note);

    if (padIndex < 0)
        return;

    // In single-chord mode the pad stays pressed until the last held note is released.
    if (singleChordModeActive && heldNotes.any())
        pressed = true;

    padPressedFlags[(size_t) padIndex] = pressed;
    notifyPadChanged (padIndex);
}

bool KrChordsModel::isPadPressed (int padIndex) const noexcept
{
    if (! juce::isPositiveAndBelow (padIndex, numPads))
        return false;

    if (singleChordModeActive && padIndex != getCurrentPadIndex())
        return false;

    return padPressedFlags[(size_t) padIndex];
}

void KrChordsModel::setPadPlayPressed (int padIndex, bool down)
{
    if (! juce::isPositiveAndBelow (padIndex, numPads))
        return;

    const juce::ScopedLock sl (modelLock);

    if (! playPadWhenSelected)
        return;

    const auto previous = uiPlayPressed;
    uiPlayPressed = down;

    if (down == previous)
        return;

    const auto& pad = pads[(size_t) padIndex];
    const auto note = (juce::uint8) ((singleChordModeActive ? 60 : pad.mappedNote) & 0x7f);

    if (down)
    {
        const auto velocity = (juce::uint8) juce::jmin (127, (int) (juce::uint8) pad.playVelocity);
        uiPadNotes.addEvent (juce::MidiMessage (0x90, note, velocity), 0);
    }
    else
    {
        uiPadNotes.addEvent (juce::MidiMessage (0x80, note, 0), 0);
    }
}

//==============================================================================================
// Chord building.
void KrChordsModel::reserveBlockBuffers()
{
    const juce::ScopedLock sl (modelLock);
    blockOutput.ensureSize (blockBufferBytes);
    uiPadNotes.ensureSize (512);
}

void KrChordsModel::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    const juce::ScopedLock sl (modelLock);

    if (! uiPadNotes.isEmpty())
    {
        midi.addEvents (uiPadNotes, 0, -1, 0);
        uiPadNotes.clear();
    }

    // After a swap this buffer may be the caller's; it only grows while warming up.
    blockOutput.clear();
    blockOutput.ensureSize (blockBufferBytes);
    blockWriter.begin (blockOutput);

    const auto numSamples = juce::jmax (0, buffer.getNumSamples());
    const auto blockStart = sampleCounter;
    const auto lastPosition = juce::jmax (0, numSamples - 1);

    for (const auto event : midi)
        handleBlockEvent (event, juce::jlimit (0, lastPosition, event.samplePosition), blockStart);

    flushDelayedNotes (numSamples);
    midi.swapWith (blockOutput);

    if (stopAllRequested)
        serveStopRequest (midi);
}

void KrChordsModel::handleBlockEvent (const juce::MidiMessageMetadata& event, int position, juce::int64 blockStart)
{
    const auto* data = event.data;
    const auto kind = data[0] & 0xf0;

    if (kind == 0xa0)
        return; // polyphonic aftertouch never passes

    if (kind != 0x80 && kind != 0x90)
    {
        blockWriter.add (data, event.numBytes, position);
        return;
    }

    if (event.numBytes < 3)
        return; // a truncated note message carries no note to act on

    const auto note = data[1] & 0x7f;
    const auto velocity = data[2] & 0x7f;
    const auto isNoteOn = kind == 0x90 && velocity > 0;
    heldNotes.set ((size_t) note, isNoteOn);

    if (isNoteOn)
        handleNoteOn (note, velocity, position, blockStart);
    else
        handleNoteOff (note, position);
}

bool KrChordsModel::endSoundingChord (int position)
{
    bool ended = false;

    for (auto& notes : generatedNotes)
    {
        if (notes.isEmpty())
            continue;

        for (auto note : notes)
            blockWriter.add (juce::MidiMessage (0x80, note, 0), position);

        notes.clear();
        ended = true;
    }

    if (ended)
    {
        delayedNotes.clear(); // its note-ons belong to the chord that ended
        clearAllSounding();
    }

    return ended;
}

void KrChordsModel::handleNoteOn (int note, int velocity, int position, juce::int64 blockStart)
{
    endSoundingChord (position);
    lastTriggerNote = note;

    const auto padIndex = getPadIndexForNote (note);
    setPadIsPressed (note, true);

    if (padIndex < 0)
        return;

    auto& pad = pads[(size_t) padIndex];

    if (selectPadFromMidi)
        setSelectedPads (padIndex, true, true);

    if (! pad.setted)
        return;

    pad.setChordRoot (note);

    if (pad.retriggerOctActive)
        randomOctForPads (true, &pad);
    if (pad.retriggerVelocityActive)
        randomVelocityForPad (true, &pad);
    if (pad.retriggerDelayActive)
        randomDelayForPad (true, &pad);
    if (pad.retriggerTransposeBassNoteActive)
        randomBassTransposeNoteForPad (true, &pad);
    if (pad.retriggerChordTypeActive)
        randomChordSelectedForPad (true, &pad);
    if (pad.retriggerRepeaterActive && pad.repeaterActive)
        randomRepeaterForPads (true, &pad);
    if (retriggerScaleActive)
        randomScale();
    if (retriggerRootScaleActive)
        randomScaleRoot();

    NoteList notes;
    generateVoices (pad, velocity, position, blockStart, notes);
    updateKeyboardNotes();

    generatedNotes[(size_t) note] = notes;
    triggerPads[(size_t) note] = &pad;
}

void KrChordsModel::generateVoices (KrChord& pad, int velocity, int position, juce::int64 blockStart, NoteList& notes)
{
    const auto numVoicesInChord = juce::jmin (pad.getNumNotes(), numVoices);
    const auto octaveShift = octaveOffsetSemitones (globalOctave);

    for (int v = 0; v < numVoicesInChord; ++v)
    {
        auto& voice = pad.voices[(size_t) v];

        if (! voice.active)
            continue;

        auto note = juce::jlimit (0, 127, pad.getVoiceNote (v, singleChordModeActive) + octaveShift);
        note = juce::jlimit (0, 127, scale.snapToScale (note));

        // A voice velocity outside 0..127 (from a loaded preset) still gives a valid message.
        const auto scaled = juce::jlimit (0, 127, voice.velocity * velocity / 127);
        voice.lastVelocity = (juce::uint8) scaled;

        const auto delay = getVoiceDelayInSamples (pad, voice);
        sendOrQueue (juce::MidiMessage (0x90, note, scaled), pad, v, note, delay, position, blockStart);
        notes.add (note);

        if (pad.gospelActive)
        {
            const auto doubled = juce::jmin (127, note + 12);
            sendOrQueue (juce::MidiMessage (0x90, doubled, scaled), pad, v, doubled, delay, position, blockStart);
            notes.add (doubled);
        }
    }
}

void KrChordsModel::sendOrQueue (const juce::MidiMessage& message, KrChord& pad, int voice, int note,
                                 juce::int64 delay, int position, juce::int64 blockStart)
{
    noteOwners[(size_t) note] = { pad.index, voice };

    if (delay <= 0)
    {
        blockWriter.add (message, position);
        pad.markVoiceSounding (voice);
        return;
    }

    delayedNotes.add ({ message, blockStart + position + delay, &pad, voice, note });
}

juce::int64 KrChordsModel::getVoiceDelayInSamples (const KrChord& pad, const KrChordVoice& voice) const noexcept
{
    // The delay is a 0..1 control value; anything else (a loaded preset) is held to that range
    // so no delay is negative or overflows.
    const auto d = std::isfinite (voice.delayNormalized) ? juce::jlimit (0.0, 1.0, voice.delayNormalized) : 0.0;

    if (pad.delayGridActive)
    {
        if (d == 0.0 || playhead == nullptr)
            return 0;

        const auto division = juce::jlimit (0, KrPlayhead::numNoteLengths - 1, (int) (d * 19.0));
        return (juce::int64) playhead->getNoteLength (division);
    }

    const auto milliseconds = (int) (d * 3000.0);
    const auto samples = (double) milliseconds / 1000.0 * sampleRate;
    return std::isfinite (samples) && samples > 0.0 ? (juce::int64) samples : 0;
}

void KrChordsModel::handleNoteOff (int note, int position)
{
    setPadIsPressed (note, false);

    auto& notes = generatedNotes[(size_t) note];

    if (! notes.isEmpty())
    {
        for (auto generated : notes)
            blockWriter.add (juce::MidiMessage (0x80, generated, 0), position);

        notes.clear();
        delayedNotes.clear(); // never sent: their chord is released
        clearAllSounding();
    }

    if (auto* pad = triggerPads[(size_t) note])
    {
        triggerPads[(size_t) note] = nullptr;
        pad->clearSounding();
    }
}

void KrChordsModel::flushDelayedNotes (int numSamples)
{
    const auto blockStart = sampleCounter;
    const auto blockEnd = blockStart + numSamples;

    // Each pass sends, at the earliest due sample, every entry due by then, in queue order:
    // the same result as walking the queue at every sample of the block.
    while (! delayedNotes.isEmpty())
    {
        auto nextDue = delayedNotes.getReference (0).due;

        for (const auto& entry : delayedNotes)
            nextDue = juce::jmin (nextDue, entry.due);

        if (nextDue >= blockEnd)
            break;

        const auto now = juce::jmax (nextDue, blockStart);
        const auto position = (int) (now - blockStart);

        for (int i = 0; i < delayedNotes.size();)
        {
            const auto& entry = delayedNotes.getReference (i);

            if (entry.due > now)
            {
                ++i;
                continue;
            }

            blockWriter.add (entry.message, position);

            if (entry.pad != nullptr)
                entry.pad->markVoiceSounding (entry.voice);

            delayedNotes.remove (i);
        }
    }

    sampleCounter = blockEnd;
}

void KrChordsModel::serveStopRequest (juce::MidiBuffer& midi)
{
    clearAllSounding();

    for (int i = 0; i < numPads; ++i)
    {
        padPressedFlags[(size_t) i] = false;
        notifyPadChanged (i);
    }

    delayedNotes.clear();

    for (auto& notes : generatedNotes)
        notes.clear();

    triggerPads.fill (nullptr);

    // After every note this block sent, so a note-on later in the block cannot outlive the stop.
    const auto position = midi.getLastEventTime();
    blockWriter.begin (midi);

    for (int channel = 1; channel <= 16; ++channel)
        blockWriter.add (juce::MidiMessage::controllerEvent (channel, 123, 0), position);

    stopAllRequested = false;
    ++servedStopRequests;
}

void KrChordsModel::clearAllSounding() noexcept
{
    for (auto& pad : pads)
        pad.clearSounding();
}

//==============================================================================================
// Pads.
void KrChordsModel::addPad (int padIndex)
{
    if (! juce::isPositiveAndBelow (padIndex, numPads))
        return;

    const juce::ScopedLock sl (modelLock);
    auto& pad = pads[(size_t) padIndex];
    pad = getCurrentPad();
    pad.setted = true;
    setSelectedPads (padIndex, true, true);
    notifyPadChanged (padIndex);
}

void KrChordsModel::copyPadFromPadToPad (int fromPad, int toPad)
{
    if (! juce::isPositiveAndBelow (fromPad, numPads) || ! juce::isPositiveAndBelow (toPad, numPads))
        return;

    const juce::ScopedLock sl (modelLock);
    pads[(size_t) toPad] = pads[(size_t) fromPad];
    pads[(size_t) toPad].setted = true;

    // The dropping pad repaints itself; the listeners are told about the source.
    notifyPadChanged (fromPad);
}

void KrChordsModel::removePad()
{
    const juce::ScopedLock sl (modelLock);
    forSelectedPads ([this] (KrChord& pad)
    {
        pad.setted = false;
        notifyPadChanged (pad.index);
    });
}

void KrChordsModel::setAutoGeneratePads()
{
    const juce::ScopedLock sl (modelLock);

    for (auto& pad : pads)
    {
        if (pad.lock)
            continue;

        pad.setted = true;
        pad.randomOct();
        pad.randomVelocity();
        pad.randomDelay();
        pad.randomChordType();
    }

    notify (&Listener::allPadsChanged);
    notify (&Listener::selectedPadsChanged);
}

//==============================================================================================
// Randomisation.
void KrChordsModel::randomOctForPads (bool onlyGivenPad, KrChord* pad)
{
    const juce::ScopedLock sl (modelLock);
    forGivenOrSelectedPads (onlyGivenPad, pad, [] (KrChord& p) { p.randomOct(); });
    notify (&Listener::voiceOctChanged);
}

void KrChordsModel::randomVelocityForPad (bool onlyGivenPad, KrChord* pad)
{
    const juce::ScopedLock sl (modelLock);
    forGivenOrSelectedPads (onlyGivenPad, pad, [] (KrChord& p) { p.randomVelocity(); });
    notify (&Listener::voiceVelocityChanged);
}

void KrChordsModel::randomDelayForPad (bool onlyGivenPad, KrChord* pad)
{
    const juce::ScopedLock sl (modelLock);
    forGivenOrSelectedPads (onlyGivenPad, pad, [] (KrChord& p) { p.randomDelay(); });
    notify (&Listener::voiceDelayChanged);
    notify (&Listener::strumChanged);
}

void KrChordsModel::randomChordSelectedForPad (bool onlyGivenPad, KrChord* pad)
{
    const juce::ScopedLock sl (modelLock);
    forGivenOrSelectedPads (onlyGivenPad, pad, [] (KrChord& p) { p.randomChordType(); });
    notify (&Listener::chordTypeChanged);
}

void KrChordsModel::randomRepeaterForPads (bool onlyGivenPad, KrChord* pad)
{
    const juce::ScopedLock sl (modelLock);
    forGivenOrSelectedPads (onlyGivenPad, pad, [] (KrChord& p) { p.randomRepeater(); });
    notify (&Listener::repeaterRandomised);
}

void KrChordsModel::randomBassTransposeNoteForPad (bool, KrChord* pad)
{
    // A given pad is used whatever the flag.
    const juce::ScopedLock sl (modelLock);
    forGivenOrSelectedPads (true, pad, [] (KrChord& p) { p.randomBassTranspose(); });
    notify (&Listener::transposeBassNoteChanged);
}

void KrChordsModel::randomRepeaterForVoice (int voice)
{
    const juce::ScopedLock sl (modelLock);

    if (getCurrentPad().linkRepeaterActive)
    {
        randomRepeaterForPads (false, nullptr);
        return;
    }

    const auto& current = currentVoice (voice);

    if (current.repeaterGridActive)
    {
        setRepeaterVoiceGridSpeedForPad (voice, (KrLoopLength) KrChord::pickRandomIncluded (current.availableRepeaterIndexForRetrigger));
        return;
    }

    const auto maximum = current.repeaterFreeSpeedHzRangeMax;
    const auto minimum = current.repeaterFreeSpeedHzRangeMin;
    setVoiceRepeaterFreeSpeedHzForPads (voice, minimum + random.nextDouble() * (maximum - minimum));
}

void KrChordsModel::randomScale()
{
    int index;
    {
        const juce::ScopedLock sl (modelLock); // the model's generator is shared with the audio thread
        index = retriggerScaleActive ? KrChord::pickRandomIncluded (scaleRetriggerOptions)
                                     : random.nextInt (KrTableSizes::numScales);
    }
    setScaleIndex (index);
}

void KrChordsModel::randomScaleRoot()
{
    int root;
    {
        const juce::ScopedLock sl (modelLock);
        root = retriggerRootScaleActive ? KrChord::pickRandomIncluded (rootRetriggerOptions)
                                        : random.nextInt (KrTableSizes::numRoots);
    }
    setScaleRootNote (root);
}

void KrChordsModel::randomGlobal()
{
    randomOctForPads (false, nullptr);
    randomVelocityForPad (false, nullptr);
    randomDelayForPad (false, nullptr);
    randomChordSelectedForPad (false, nullptr);
    randomRepeaterForPads (false, nullptr);

    if (isIncludedInGlobalRandom (KrIds::Scale))
        randomScale();

    if (isIncludedInGlobalRandom (KrIds::Scale_Root))
        randomScaleRoot();

    notify (&Listener::globalRandomised);
}

//==============================================================================================
// Resets.
void KrChordsModel::resetAll()
{
    const juce::ScopedLock sl (modelLock);
    setScaleIndex (0);
    setScaleRootNote (0);
    setRetriggerScaleTypeActive (false, false);
    setRetriggeRootScaleActive (false, false);
    setGlobalOctave (KrOctaveOptions::none);

    for (auto& pad : pads)
        pad.reset();

    setSelectedPads (0, true, true);

    // The library's reset takes no lock of its own, so calling it under modelLock keeps the
    // lock order.
    manager.getLibraryManager().reset();

    notify (&Listener::mappedNoteChanged);
    notify (&Listener::selectedPadsChanged);
    notify (&Listener::allPadsChanged);
}

void KrChordsModel::resetOctsForPads()
{
    const juce::ScopedLock sl (modelLock);
    forSelectedPads ([] (KrChord& pad) { pad.resetOcts(); });
    setTransposeBassNoteForPads (0);
    setRetriggerOctActiveForPads (false);
    setLinkOctActiveForPads (false);
    setRetriggerTransposeBassNoteForPads (false);
    notify (&Listener::voiceOctChanged);
}

void KrChordsModel::resetDelaysForPads()
{
    const juce::ScopedLock sl (modelLock);
    setRetriggerDelayActiveForPads (false);
    setLinkDelayActiveForPads (false);
    setStrumForPads (0.5);

    for (int v = 0; v < numVoices; ++v)
        setVoiceDelayNormalizedForPads (v, 0.0);

    notify (&Listener::voiceDelayChanged);
}

void KrChordsModel::resetVelocitiesForPads()
{
    const juce::ScopedLock sl (modelLock);
    setRetriggerVelocityActiveForPads (false);
    setLinkVelocityActiveForPads (false);

    for (int v = 0; v < numVoices; ++v)
        setVoiceVelocityForPads (v, 100);
}

void KrChordsModel::resetRepeatsForPads (bool switchOff)
{
    const juce::ScopedLock sl (modelLock);
    forSelectedPads ([switchOff] (KrChord& pad) { pad.resetRepeater (switchOff); });
    notify (&Listener::repeatsReset);
}

void KrChordsModel::resetParameter (const juce::String& id)
{
    if (id.isEmpty() || ! KrIds::resetIds.contains (id))
        return;

    if (id == KrIds::Scale)
    {
        setScaleIndex (0);
        setRetriggerScaleTypeActive (false, false);
    }
    else if (id == KrIds::Scale_Root)
    {
        setScaleRootNote (0);
        setRetriggeRootScaleActive (false, false);
    }
}

//==============================================================================================
// Stepping.
void KrChordsModel::stepChordTypeForSelectedPad (bool next)
{
    const juce::ScopedLock sl (modelLock);
    const auto type = wrapIndex (getCurrentPad().chordSelectedIndex + (next ? 1 : -1), KrTableSizes::numChordTypes);
    setChordTypeForSelectedPad (type);
}

void KrChordsModel::stepScale (bool next)
{
    const juce::ScopedLock sl (modelLock);
    setScaleIndex (wrapIndex (scale.getScaleIndex() + (next ? 1 : -1), KrTableSizes::numScales));
}

void KrChordsModel::stepScaleRootNote (bool next)
{
    const juce::ScopedLock sl (modelLock);
    setScaleRootNote (wrapIndex (scale.getRootNote() + (next ? 1 : -1), KrTableSizes::numRoots));
}

void KrChordsModel::stepRepeaterSpeedForVoice (int voice, bool faster)
{
    const juce::ScopedLock sl (modelLock);
    const auto& current = currentVoice (voice);

    if (current.repeaterGridActive)
    {
        // A smaller index is a shorter division, so faster.
        const auto length = wrapIndex ((int) current.repeaterLoopLength + (faster ? -1 : 1), KrTableSizes::numDivisions);
        setRepeaterVoiceGridSpeedForPad (voice, (KrLoopLength) length);
        return;
    }

    auto hz = std::fmod (current.repeaterFreeSpeedHz + (faster ? 0.1 : -0.1), 20.0);

    if (hz < 0.0)
        hz += 20.0;

    setVoiceRepeaterFreeSpeedHzForPads (voice, juce::jmax (minimumSteppedFreeSpeedHz, hz));
}

//==============================================================================================
void KrChordsModel::setCustomScaleIntervals (int interval, bool active)
{
    const juce::ScopedLock sl (modelLock);
    scale.convertToCustomScale();

    // The last remaining pitch class cannot be removed.
    if (! (scale.getCustomSteps().size() == 1 && ! active))
        scale.setCustomStep (interval, active);

    notifyScaleIndexChanged();
}

void KrChordsModel::notifyUI()
{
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
juce::Range<double> KrChordsModel::getVoiceRepeaterFreeSpeedRangeForSelectedPad (int voice) const
{
    const juce::ScopedLock sl (modelLock);
    return getCurrentPad().getVoiceFreeSpeedRange (juce::jlimit (0, numVoices - 1, voice));
}

int KrChordsModel::getNumSelectedPads() const noexcept
{
    int count = 0;

    for (const auto& pad : pads)
        if (pad.selected)
            ++count;

    return count;
}

KrChordsModel::NoteOwner KrChordsModel::getGeneratedNoteOwner (int note) const noexcept
{
    return juce::isPositiveAndBelow (note, 128) ? noteOwners[(size_t) note] : NoteOwner {};
}

bool KrChordsModel::isIncludedInGlobalRandom (const juce::String& id) const
{
    const juce::ScopedLock sl (modelLock);
    return globalRandomList.contains (id);
}

//==============================================================================================
// Host parameters.
KrExposedParameter* KrChordsModel::makeSwitchParameter (KrExposedParameter*& slot, const juce::String& identifier,
                                                        bool defaultOn, std::atomic<bool>& field,
                                                        std::function<void (bool)> setFromHost)
{
    auto settings = KrExposedParameter::makeSwitchSettings (identifier, defaultOn,
                                                            [&field] { return field.load(); },
                                                            std::move (setFromHost));
    slot = new KrExposedParameter (settings);
    return slot;
}

KrExposedParameter* KrChordsModel::getRetriggerScaleActiveParameter()
{
    return makeSwitchParameter (retriggerScaleParameter, KrIds::retrigger_Scale, false, retriggerScaleActive,
                                [this] (bool on) { setRetriggerScaleTypeActive (on, true); });
}

KrExposedParameter* KrChordsModel::getRetriggerRootScaleActiveParameter()
{
    return makeSwitchParameter (retriggerRootScaleParameter, KrIds::retrigger_Scale_Root, false, retriggerRootScaleActive,
                                [this] (bool on) { setRetriggeRootScaleActive (on, true); });
}

KrExposedParameter* KrChordsModel::getSingleChordModeActiveParameter()
{
    return makeSwitchParameter (singleChordModeParameter, KrIds::single_Chord_Mode, true, singleChordModeActive,
                                [this] (bool on) { setSingleChordModeActive (on, true); });
}

KrExposedParameter* KrChordsModel::getSelectPadFromMidiParamter()
{
    return makeSwitchParameter (selectPadFromMidiParameter, KrIds::select_Pad_From_Midi, true, selectPadFromMidi,
                                [this] (bool on) { setSelectPadFromMidiActive (on, true); });
}

KrExposedParameter* KrChordsModel::getShowScaleKeyaboardParameter()
{
    return makeSwitchParameter (showScaleKeyboardParameter, KrIds::show_Scale_Keyboard, false, showScaleKeyaboard,
                                [this] (bool on) { setShowScaleKeyaboard (on, true); });
}

KrExposedParameter* KrChordsModel::getPlayPadWhenSelectedParameter()
{
    return makeSwitchParameter (playPadWhenSelectedParameter, KrIds::play_Pad_When_Selected, true, playPadWhenSelected,
                                [this] (bool on) { setPlayPadWhenSelectedActive (on, true); });
}
