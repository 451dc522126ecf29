// The chords model's pad operations: adding, copying and removing pads, randomisation, resets
// and stepping through the tables.

#include "engine/chords/KrChordsModel.h"
#include "engine/chords/KrEngineOwner.h"
#include "engine/tables/IdentifierStrings.h"

namespace
{
// Wraps a step past either end of a table back onto it. For example, value -1 with count 12 gives
// (-1 % 12) = -1, then (-1 + 12) % 12 = 11, the last entry. The count must be positive.
int wrapIndex (int value, int count) noexcept
{
    return ((value % count) + count) % count;
}

// The lowest free speed a step may store: a speed of 0 Hz would give an endless repeat period.
constexpr double minimumSteppedFreeSpeedHz = 0.01;
} // namespace

//==============================================================================================
// Pads.
void KrChordsModel::addPad (int padIndex)
{
    // An index outside the pads is ignored before the lock is taken, so nothing is changed or
    // notified.
    if (! juce::isPositiveAndBelow (padIndex, numPads))
        return;

    const KrRaisedHold sl (modelLock);
    auto& pad = pads[(size_t) padIndex];
    // The slot takes the settings of the current pad and is marked as set. It then becomes the
    // selection before the listeners hear of it.
    pad = getCurrentPad();
    pad.setted = true;
    setSelectedPads (padIndex, true, true);
    notifyPadChanged (padIndex);
}

void KrChordsModel::copyPadFromPadToPad (int fromPad, int toPad)
{
    if (! juce::isPositiveAndBelow (fromPad, numPads) || ! juce::isPositiveAndBelow (toPad, numPads))
        return;

    const KrRaisedHold sl (modelLock);
    // The whole pad is copied. Then the target is marked as set even when the source was not, so
    // dropping an empty pad still fills the slot.
    pads[(size_t) toPad] = pads[(size_t) fromPad];
    pads[(size_t) toPad].setted = true;

    // The dropping pad repaints itself; the listeners are told about the source.
    notifyPadChanged (fromPad);
}

// Only the set flag of each selected pad is cleared; its other values stay in the pad.
void KrChordsModel::removePad()
{
    const KrRaisedHold sl (modelLock);
    forSelectedPads ([this] (KrChord& pad) {
        pad.setted = false;
        notifyPadChanged (pad.index);
    });
}

void KrChordsModel::setAutoGeneratePads()
{
    const KrRaisedHold sl (modelLock);

    for (auto& pad : pads)
    {
        // Locked pads are left as they are. Every other pad becomes set and gets a random octave,
        // velocity, delay and chord type.
        if (pad.lock)
            continue;

        pad.setted = true;
        pad.randomOct();
        pad.randomVelocity();
        pad.randomDelay();
        pad.randomChordType();
    }

    // Listeners are told once after the loop rather than once per pad.
    notify (&Listener::allPadsChanged);
    notify (&Listener::selectedPadsChanged);
}

//==============================================================================================
// Randomisation.
void KrChordsModel::randomOctForPads (bool onlyGivenPad, KrChord* pad)
{
    const KrRaisedHold sl (modelLock);
    forGivenOrSelectedPads (onlyGivenPad, pad, [] (KrChord& p) { p.randomOct(); });
    notify (&Listener::voiceOctChanged);
}

void KrChordsModel::randomVelocityForPad (bool onlyGivenPad, KrChord* pad)
{
    const KrRaisedHold sl (modelLock);
    forGivenOrSelectedPads (onlyGivenPad, pad, [] (KrChord& p) { p.randomVelocity(); });
    notify (&Listener::voiceVelocityChanged);
}

void KrChordsModel::randomDelayForPad (bool onlyGivenPad, KrChord* pad)
{
    const KrRaisedHold sl (modelLock);
    forGivenOrSelectedPads (onlyGivenPad, pad, [] (KrChord& p) { p.randomDelay(); });
    notify (&Listener::voiceDelayChanged);
    notify (&Listener::strumChanged);
}

void KrChordsModel::randomChordSelectedForPad (bool onlyGivenPad, KrChord* pad)
{
    const KrRaisedHold sl (modelLock);
    forGivenOrSelectedPads (onlyGivenPad, pad, [] (KrChord& p) { p.randomChordType(); });
    notify (&Listener::chordTypeChanged);
}

void KrChordsModel::randomRepeaterForPads (bool onlyGivenPad, KrChord* pad)
{
    const KrRaisedHold sl (modelLock);
    forGivenOrSelectedPads (onlyGivenPad, pad, [] (KrChord& p) { p.randomRepeater(); });
    notify (&Listener::repeaterRandomised);
}

void KrChordsModel::randomBassTransposeNoteForPad (bool, KrChord* pad)
{
    // A given pad is used whatever the flag.
    const KrRaisedHold sl (modelLock);
    forGivenOrSelectedPads (true, pad, [] (KrChord& p) { p.randomBassTranspose(); });
    notify (&Listener::transposeBassNoteChanged);
}

void KrChordsModel::randomRepeaterForVoice (int voice)
{
    const KrRaisedHold sl (modelLock);

    // With the repeater linked, a single voice cannot differ from the rest, so the repeaters of
    // all selected pads are randomised instead.
    if (getCurrentPad().linkRepeaterActive)
    {
        randomRepeaterForPads (false, nullptr);
        return;
    }

    const auto& current = currentVoice (voice);

    if (current.repeaterGridActive)
    {
        // On the grid, the pick is limited to the divisions the voice includes for retriggering.
        setRepeaterVoiceGridSpeedForPad (voice, (KrLoopLength) KrChord::pickRandomIncluded (current.availableRepeaterIndexForRetrigger));
        return;
    }

    const auto maximum = current.repeaterFreeSpeedHzRangeMax;
    const auto minimum = current.repeaterFreeSpeedHzRangeMin;
    // nextDouble is in [0, 1), so the speed lies in [minimum, maximum). For example, a minimum of
    // 1 Hz, a maximum of 5 Hz and a draw of 0.25 give 2 Hz.
    setVoiceRepeaterFreeSpeedHzForPads (voice, minimum + random.nextDouble() * (maximum - minimum));
}

void KrChordsModel::randomScale()
{
    int index;
    {
        const KrRaisedHold sl (modelLock); // the model's generator is shared with the audio thread
        // With retriggering on, only the included scales can come up; otherwise any scale in the
        // table can.
        index = retriggerScaleActive ? KrChord::pickRandomIncluded (scaleRetriggerOptions)
                                     : random.nextInt (KrTableSizes::numScales);
    }
    // Only the pick needs the lock; the new scale is set after the lock is released.
    setScaleIndex (index);
}

void KrChordsModel::randomScaleRoot()
{
    int root;
    {
        const KrRaisedHold sl (modelLock);
        // Same rule as for the scale: included roots only while the root retrigger is on.
        root = retriggerRootScaleActive ? KrChord::pickRandomIncluded (rootRetriggerOptions)
                                        : random.nextInt (KrTableSizes::numRoots);
    }
    setScaleRootNote (root);
}

void KrChordsModel::randomGlobal()
{
    // Each of these calls takes and releases the model lock itself, and each notifies its own
    // listeners before the next one runs.
    randomOctForPads (false, nullptr);
    randomVelocityForPad (false, nullptr);
    randomDelayForPad (false, nullptr);
    randomChordSelectedForPad (false, nullptr);
    randomRepeaterForPads (false, nullptr);

    // The scale and its root are randomised only when they are entries of the global-random list.
    if (isIncludedInGlobalRandom (KrIds::Scale))
        randomScale();

    if (isIncludedInGlobalRandom (KrIds::Scale_Root))
        randomScaleRoot();

    // Sent after every step above, whether or not the scale and root were included.
    notify (&Listener::globalRandomised);
}

//==============================================================================================
// Resets.
void KrChordsModel::resetAll()
{
    const KrRaisedHold sl (modelLock);
    // Both retriggers are turned off, and the second argument of each call is passed as false,
    // unlike the host setters, which pass true.
    setScaleIndex (0);
    setScaleRootNote (0);
    setRetriggerScaleTypeActive (false, false);
    setRetriggeRootScaleActive (false, false);
    setGlobalOctave (KrOctaveOptions::none);

    for (auto& pad : pads)
        pad.reset();

    // After every pad is reset, pad 0 becomes the selection, so some pad is always selected for
    // per-pad edits.
    setSelectedPads (0, true, true);

    // The owner takes no lock of its own here, so calling it under modelLock keeps the lock
    // order. Its code is not a copy of ours and may take a spin lock: it runs at the thread's
    // own priority.
    {
        const KrRaisedHold::Lower lowered;
        manager.chordsModelWasReset();
    }

    notify (&Listener::mappedNoteChanged);
    notify (&Listener::selectedPadsChanged);
    notify (&Listener::allPadsChanged);
}

void KrChordsModel::resetOctsForPads()
{
    const KrRaisedHold sl (modelLock);
    forSelectedPads ([] (KrChord& pad) { pad.resetOcts(); });
    // Besides the octaves, the bass transpose returns to 0, and the octave retrigger, octave link
    // and bass-transpose retrigger are turned off on the selected pads.
    setTransposeBassNoteForPads (0);
    setRetriggerOctActiveForPads (false);
    setLinkOctActiveForPads (false);
    setRetriggerTransposeBassNoteForPads (false);
    notify (&Listener::voiceOctChanged);
}

void KrChordsModel::resetDelaysForPads()
{
    const KrRaisedHold sl (modelLock);
    setRetriggerDelayActiveForPads (false);
    setLinkDelayActiveForPads (false);
    // Strum returns to its middle value, 0.5, and every voice delay returns to 0.
    setStrumForPads (0.5);

    for (int v = 0; v < numVoices; ++v)
        setVoiceDelayNormalizedForPads (v, 0.0);

    notify (&Listener::voiceDelayChanged);
}

void KrChordsModel::resetVelocitiesForPads()
{
    const KrRaisedHold sl (modelLock);
    setRetriggerVelocityActiveForPads (false);
    setLinkVelocityActiveForPads (false);

    // Every voice of the selected pads returns to velocity 100.
    for (int v = 0; v < numVoices; ++v)
        setVoiceVelocityForPads (v, 100);
}

void KrChordsModel::resetRepeatsForPads (bool switchOff)
{
    const KrRaisedHold sl (modelLock);
    // switchOff is passed on to each selected pad's own reset.
    forSelectedPads ([switchOff] (KrChord& pad) { pad.resetRepeater (switchOff); });
    notify (&Listener::repeatsReset);
}

void KrChordsModel::resetParameter (const juce::String& id)
{
    // An empty id, or one not listed in KrIds::resetIds, changes nothing.
    if (id.isEmpty() || ! KrIds::resetIds.contains (id))
        return;

    if (id == KrIds::Scale)
    {
        // Each reset also turns off the matching retrigger, so the next retrigger does not move
        // the value away from its default.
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
    const KrRaisedHold sl (modelLock);
    // Stepping back from the first chord type wraps to the last: index 0 plus -1 gives -1, which
    // becomes numChordTypes - 1.
    const auto type = wrapIndex (getCurrentPad().chordSelectedIndex + (next ? 1 : -1), KrTableSizes::numChordTypes);
    setChordTypeForSelectedPad (type);
}

void KrChordsModel::stepScale (bool next)
{
    const KrRaisedHold sl (modelLock);
    // The step starts from the scale as it stands and wraps in both directions.
    setScaleIndex (wrapIndex (scale.getScaleIndex() + (next ? 1 : -1), KrTableSizes::numScales));
}

void KrChordsModel::stepScaleRootNote (bool next)
{
    const KrRaisedHold sl (modelLock);
    setScaleRootNote (wrapIndex (scale.getRootNote() + (next ? 1 : -1), KrTableSizes::numRoots));
}

void KrChordsModel::stepRepeaterSpeedForVoice (int voice, bool faster)
{
    const KrRaisedHold sl (modelLock);
    const auto& current = currentVoice (voice);

    if (current.repeaterGridActive)
    {
        // A smaller index is a shorter division, so faster.
        const auto length = wrapIndex ((int) current.repeaterLoopLength + (faster ? -1 : 1), KrTableSizes::numDivisions);
        // Because of the wrap, stepping faster from the shortest division lands on the longest.
        setRepeaterVoiceGridSpeedForPad (voice, (KrLoopLength) length);
        return;
    }

    // Free speeds step by 0.1 Hz inside 0 to 20 Hz. For example, 19.95 + 0.1 gives fmod(20.05, 20)
    // = 0.05, and 0.05 - 0.1 gives -0.05, which the next line lifts to 19.95.
    auto hz = std::fmod (current.repeaterFreeSpeedHz + (faster ? 0.1 : -0.1), 20.0);

    if (hz < 0.0)
        hz += 20.0;

    // A step that lands exactly on 0 is raised to 0.01 Hz. For example, 19.9 + 0.1 gives
    // fmod(20.0, 20) = 0, which becomes 0.01.
    setVoiceRepeaterFreeSpeedHzForPads (voice, juce::jmax (minimumSteppedFreeSpeedHz, hz));
}
