// The chords model's chord building, on the audio thread: the block's notes become chords, with
// strum and delays, and the generated block replaces the incoming MIDI.

#include "engine/chords/KrChordsModel.h"
#include "engine/chords/KrPlayhead.h"

//==============================================================================================
// Chord building.
void KrChordsModel::reserveBlockBuffers()
{
    const KrRaisedHold sl (modelLock);
    blockOutput.ensureSize (blockBufferBytes);
    uiPadNotes.ensureSize (512);
}

void KrChordsModel::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    processBlock (buffer.getNumSamples(), midi);
}

void KrChordsModel::processBlock (int blockSamples, juce::MidiBuffer& midi)
{
    // The processor holds the lock already, taken with a try (this only counts one more entry).
    const KrRaisedHold sl (modelLock);
    buildingChords = true;

    if (! uiPadNotes.isEmpty())
    {
        midi.addEvents (uiPadNotes, 0, -1, 0);
        uiPadNotes.clear();
    }

    // After a swap this buffer may be the caller's; it only grows while warming up.
    blockOutput.clear();
    blockOutput.ensureSize (blockBufferBytes);
    blockWriter.begin (blockOutput);

    // A release that waited for a chord another path forgot (a bypass, a stop) goes first.
    sendWaitingReleases (0);

    const auto numSamples = juce::jmax (0, blockSamples);
    const auto blockStart = sampleCounter;
    const auto lastPosition = juce::jmax (0, numSamples - 1);

    for (const auto event : midi)
        handleBlockEvent (event, juce::jlimit (0, lastPosition, event.samplePosition), blockStart);

    flushDelayedNotes (numSamples);
    midi.swapWith (blockOutput);

    if (stopAllRequested)
        serveStopRequest (midi);

    buildingChords = false;

    if (std::exchange (keyboardUpdateDue, false))
        updateKeyboardNotes();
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

    const auto channel = data[0] & 0x0f;
    const auto note = data[1] & 0x7f;
    const auto velocity = data[2] & 0x7f;
    const auto isNoteOn = kind == 0x90 && velocity > 0;

    if (isNoteOn)
    {
        heldKeys[(size_t) channel].set ((size_t) note);
        restoresAtKeyEvent[(size_t) channel][(size_t) note] = hostStateRestores.load (std::memory_order_relaxed);
        handleNoteOn (channel, note, velocity, position, blockStart);
    }
    else
    {
        handleNoteOff (event, channel, note, position);
    }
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
        sendWaitingReleases (position);
    }

    return ended;
}

bool KrChordsModel::chordHolds (int note) const noexcept
{
    for (const auto& notes : generatedNotes)
        if (notes.contains (note))
            return true;

    return false;
}

void KrChordsModel::sendWaitingReleases (int position)
{
    if (releasesWaiting.none())
        return;

    for (int note = 0; note < 128; ++note)
    {
        if (releasesWaiting[(size_t) note] && ! chordHolds (note))
        {
            blockWriter.add (juce::MidiMessage (0x80, note, 0), position);
            releasesWaiting.reset ((size_t) note);
        }
    }
}

void KrChordsModel::handleNoteOn (int channel, int note, int velocity, int position, juce::int64 blockStart)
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
    triggerChannels[(size_t) note] = (juce::uint8) channel;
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

void KrChordsModel::handleNoteOff (const juce::MidiMessageMetadata& event, int channel, int note, int position)
{
    // A host that restores its state into the plug-in may not run the blocks that come
    // meanwhile (Ardour skips the plug-in while it loads a preset into it) and passes their MIDI
    // on as it came: a key pressed then sounds unchanged after us, and only its own release ends
    // it. So the first release of a key after a restore goes on as well, unless nothing of the
    // key could have passed by us (this engine saw its last event after the restore).
    auto& lastSeen = restoresAtKeyEvent[(size_t) channel][(size_t) note];
    const auto restores = hostStateRestores.load (std::memory_order_relaxed);
    const auto restoredSinceSeen = lastSeen != restores;
    lastSeen = restores;

    auto& held = heldKeys[(size_t) channel];

    if (held[(size_t) note])
    {
        held.reset ((size_t) note);
        setPadIsPressed (note, false);
        releaseChordOf (channel, note, position);
    }

    if (restoredSinceSeen)
        passRelease (event, channel, note, position);
}

void KrChordsModel::releaseChordOf (int channel, int note, int position)
{
    // Only the key that started the chord ends it: the same note number on another channel is
    // another key.
    if (triggerChannels[(size_t) note] != channel)
        return;

    auto& notes = generatedNotes[(size_t) note];

    if (! notes.isEmpty())
    {
        for (auto generated : notes)
            blockWriter.add (juce::MidiMessage (0x80, generated, 0), position);

        notes.clear();
        delayedNotes.clear(); // never sent: their chord is released
        clearAllSounding();
        sendWaitingReleases (position);
    }

    if (auto* pad = triggerPads[(size_t) note])
    {
        triggerPads[(size_t) note] = nullptr;
        pad->clearSounding();
    }
}

void KrChordsModel::passRelease (const juce::MidiMessageMetadata& event, int channel, int note, int position)
{
    // At once, unless a chord of ours (always on channel 1) holds the note on the key's channel:
    // then after that chord's release, so it ends no chord note.
    if (channel != 0 || ! chordHolds (note))
    {
        blockWriter.add (event.data, event.numBytes, position);
        return;
    }

    releasesWaiting.set ((size_t) note);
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
    forgetSoundingChords();

    for (int i = 0; i < numPads; ++i)
    {
        padPressedFlags[(size_t) i] = false;
        notifyPadChanged (i);
    }

    // After every note this block sent, so a note-on later in the block cannot outlive the stop.
    const auto position = midi.getLastEventTime();
    blockWriter.begin (midi);
    sendWaitingReleases (position);

    for (int channel = 1; channel <= 16; ++channel)
        blockWriter.add (juce::MidiMessage::controllerEvent (channel, 123, 0), position);

    stopAllRequested = false;
    ++servedStopRequests;
}

void KrChordsModel::forgetSoundingChords() noexcept
{
    clearAllSounding();
    delayedNotes.clear();

    for (auto& notes : generatedNotes)
        notes.clear();

    triggerPads.fill (nullptr);
}

void KrChordsModel::dropSoundingChords()
{
    const KrRaisedHold sl (modelLock);
    forgetSoundingChords();

    // The keys' releases will not come here: no pad stays drawn pressed for them.
    for (auto& keys : heldKeys)
        keys.reset();

    for (int i = 0; i < numPads; ++i)
    {
        if (padPressedFlags[(size_t) i])
        {
            padPressedFlags[(size_t) i] = false;
            notifyPadChanged (i);
        }
    }
}

void KrChordsModel::clearAllSounding() noexcept
{
    for (auto& pad : pads)
        pad.clearSounding();
}
