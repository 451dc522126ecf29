/*
 * Holds one decoded sound in a juce synthesiser with a fixed set of voices, and exposes the
 * settings (envelope, volume, pan, play and loop points, loop flag, transpose, active, solo)
 * through setters that take the sampler lock, copy the value into every sound, tell the listeners
 * and push it to the host unless the host sent it. Sounds are decoded before any lock is taken,
 * then swapped in under the synthesiser's lock; the replaced ones wait in retiredSounds until
 * nothing else holds them. The audio thread only try-locks that lock: while a swap holds it, the
 * block's MIDI is kept in unrendered and played ahead of the next block's events. State is saved
 * and restored as one child element of a root; prepareStateFromXml can decode the named file ahead
 * of loadStateFromXml, which then takes it through takePreparedSound.
 */
#include "sampler/KrSampler.h"
#include "engine/tables/KrXmlFiles.h"
#include "engine/tables/MusicTables.h"
#include "sampler/KrSamplerOwner.h"
#include <thread>

using tables::getFactorySounds;

namespace
{
// Name of the one child element that saveStateToXml writes and both XML readers look for.
const juce::String samplerTag { "sampler" };

// False for NaN and both infinities. NaN also fails every equality test, so the setters reach this
// check rather than returning early on it.
bool isNumber (float value) noexcept { return std::isfinite (value); }

// An absolute path read from outside input, or no file.
juce::File absoluteFileOrNone (const juce::String& path)
{
    // A relative or empty path gives a File with an empty path, which decodeFile refuses as a file
    // that does not exist.
    return juce::File::isAbsolutePath (path) ? juce::File (path) : juce::File();
}
}

// The dialog's first folder is the user's home until a choice or a loaded state replaces it.
KrSampler::KrSampler (KrSamplerOwner& ownerToUse)
    : lastPath (juce::File::getSpecialLocation (juce::File::userHomeDirectory)),
      owner (ownerToUse)
{
    // These are the formats that createReaderFor recognises in both decoders.
    formatManager.registerBasicFormats();

    // When every voice is busy, a new note takes one over instead of being dropped.
    synth.setNoteStealingEnabled (true);

    // The synthesiser owns each voice; the raw pointers stay in voices for the voice-only render,
    // getShownVoice and envelope updates.
    for (auto& voice : voices)
        synth.addVoice (voice = new KrSamplerVoice());

    // A rate until the processor's prepare step gives the device's.
    synth.setCurrentPlaybackSampleRate (44100.0);
    // Room is reserved up front so the audio thread's clear-and-add on these buffers normally fits
    // without growing them.
    pieceEvents.ensureSize (16384);
    lateEvents.ensureSize ((size_t) KrWaitingBlocks::scratchBytes);
    lateScratch.ensureSize ((size_t) KrWaitingBlocks::scratchBytes);
    retiredSounds.ensureStorageAllocated (4);

    // Every sampler starts on the factory sound; if it cannot be decoded, index 0 is still
    // recorded and the listeners are still told.
    loadFactorySound();
}

KrSampler::~KrSampler() = default;

//==============================================================================
template <typename Callback>
void KrSampler::notify (Callback&& callback)
{
    listeners.call (std::forward<Callback> (callback));
}

// A value that came from the host is not echoed back to it.
void KrSampler::pushToHost (float value, bool fromHost)
{
    if (! fromHost)
        owner.setExposedParameterValue (hostParameter, value);
}

// Sounds of any other type are skipped by the dynamic_cast.
template <typename Function>
void KrSampler::forEachSound (Function&& function)
{
    // Only the sampler changes the sound list, always under its lock, which the caller holds.
    for (int i = 0; i < synth.getNumSounds(); ++i)
        if (auto* sound = dynamic_cast<KrSamplerSound*> (synth.getSound (i).get()))
            function (*sound);
}

// Under the sampler lock, the voices' one writer of envelopes; the audio thread takes the set at
// its next block.
void KrSampler::updateVoicesEnvelope()
{
    for (auto* voice : voices)
        voice->setEnvelopeParameters (envelope);
}

// An index outside 0..numVoices-1 gives a default ShownVoice. The three relaxed loads need not
// come from the same moment of the voice.
KrSampler::ShownVoice KrSampler::getShownVoice (int index) const noexcept
{
    if (! juce::isPositiveAndBelow (index, numVoices))
        return {};

    const auto& voice = *voices[(size_t) index];
    return { voice.sounding.load (std::memory_order_relaxed), voice.playPosition.load (std::memory_order_relaxed),
             voice.envelopeLevel.load (std::memory_order_relaxed) };
}

//==============================================================================
void KrSampler::setEnvelopeValue (float juce::ADSR::Parameters::*field, float value, bool fromHost)
{
    // The member pointer lets the four envelope setters share this body; the comparison happens
    // under the lock.
    const juce::ScopedLock sl (lock);

    if (envelope.*field == value || ! isNumber (value))
        return;

    envelope.*field = value;
    updateVoicesEnvelope();
    notify ([this] (Listener& l) { l.envelopeChanged (this); });
    pushToHost (value, fromHost);
}

void KrSampler::setAttack (float seconds, bool fromHost) { setEnvelopeValue (&juce::ADSR::Parameters::attack, seconds, fromHost); }
void KrSampler::setDecay (float seconds, bool fromHost) { setEnvelopeValue (&juce::ADSR::Parameters::decay, seconds, fromHost); }
void KrSampler::setSustain (float level, bool fromHost) { setEnvelopeValue (&juce::ADSR::Parameters::sustain, level, fromHost); }
void KrSampler::setRelease (float seconds, bool fromHost) { setEnvelopeValue (&juce::ADSR::Parameters::release, seconds, fromHost); }

juce::ADSR::Parameters KrSampler::getEnvelope() const
{
    const juce::ScopedLock sl (lock);
    return envelope;
}

// The early equality test reads the atomic before the lock is taken; an equal value changes
// nothing and notifies no one.
void KrSampler::setVolume (float decibels, bool fromHost)
{
    if (volume == decibels || ! isNumber (decibels))
        return;

    const juce::ScopedLock sl (lock);
    volume = decibels;
    notify ([this] (Listener& l) { l.volumeChanged (this, volume); });
    pushToHost (decibels, fromHost);
}

void KrSampler::setPan (float newPan, bool fromHost)
{
    if (pan == newPan || ! isNumber (newPan))
        return;

    const juce::ScopedLock sl (lock);
    pan = newPan;
    notify ([this] (Listener& l) { l.panChanged (this, pan); });
    pushToHost (newPan, fromHost);
}

void KrSampler::setStartPosition (float x, bool fromHost)
{
    if (startPosition == x || ! isNumber (x))
        return;

    const juce::ScopedLock sl (lock);
    // A negative x becomes 0; otherwise it is capped at endPosition - minimumGap, so start < end
    // always keeps at least the gap.
    const float start = x < 0.0f ? 0.0f : juce::jmin (x, endPosition - minimumGap);
    startPosition = start;

    // The start only ever pulls the loop inward.
    if (start > startLoop)
    {
        startLoop = start;

        if (start > endLoop - minimumGap)
        {
            endLoop = start + minimumGap;
            forEachSound ([this] (KrSamplerSound& s) { s.endLoop = endLoop.load(); });
            notify ([this] (Listener& l) { l.endLoopChanged (this, endLoop); });
        }

        forEachSound ([this] (KrSamplerSound& s) { s.startLoop = startLoop.load(); });
        notify ([this] (Listener& l) { l.startLoopChanged (this, startLoop); });
    }

    forEachSound ([start] (KrSamplerSound& s) { s.startPosition = start; });
    notify ([this] (Listener& l) { l.startPositionChanged (this, startPosition); });
    pushToHost (start, fromHost);
}

void KrSampler::setEndPosition (float x, bool fromHost)
{
    if (endPosition == x || ! isNumber (x))
        return;

    const juce::ScopedLock sl (lock);
    // Mirror of the start: below startPosition + minimumGap it is raised to that, and above 1 it
    // is capped at 1.
    const float end = x < startPosition + minimumGap ? startPosition + minimumGap : juce::jmin (x, 1.0f);
    endPosition = end;

    // The end only ever pulls the loop inward.
    if (end < endLoop)
    {
        endLoop = end;

        if (startLoop + minimumGap > end)
        {
            startLoop = end - minimumGap;
            forEachSound ([this] (KrSamplerSound& s) { s.startLoop = startLoop.load(); });
            notify ([this] (Listener& l) { l.startLoopChanged (this, startLoop); });
        }

        forEachSound ([this] (KrSamplerSound& s) { s.endLoop = endLoop.load(); });
        notify ([this] (Listener& l) { l.endLoopChanged (this, endLoop); });
    }

    forEachSound ([end] (KrSamplerSound& s) { s.endPosition = end; });
    notify ([this] (Listener& l) { l.endPositionChanged (this, endPosition); });
    pushToHost (end, fromHost);
}

void KrSampler::setStartLoop (float x, bool fromHost)
{
    if (startLoop == x || ! isNumber (x))
        return;

    const juce::ScopedLock sl (lock);
    const float start = startPosition;
    // Kept within startPosition..endLoop - minimumGap; the jmax keeps that range from being empty
    // when the loop end sits closer than the gap to the start, in which case the loop start equals
    // the start.
    const float loopStart = x < start ? start : juce::jmin (x, juce::jmax (start, endLoop - minimumGap));
    startLoop = loopStart;
    forEachSound ([loopStart] (KrSamplerSound& s) { s.startLoop = loopStart; });
    notify ([this] (Listener& l) { l.startLoopChanged (this, startLoop); });
    pushToHost (loopStart, fromHost);
}

void KrSampler::setEndLoop (float x, bool fromHost)
{
    if (endLoop == x || ! isNumber (x))
        return;

    const juce::ScopedLock sl (lock);
    const float lowest = startLoop + minimumGap;
    // Kept within startLoop + minimumGap..endPosition; when endPosition is below that lowest
    // value, the lowest value wins.
    const float loopEnd = x < lowest ? lowest : juce::jmin (x, juce::jmax (lowest, endPosition.load()));
    endLoop = loopEnd;
    forEachSound ([loopEnd] (KrSamplerSound& s) { s.endLoop = loopEnd; });
    notify ([this] (Listener& l) { l.endLoopChanged (this, endLoop); });
    pushToHost (loopEnd, fromHost);
}

void KrSampler::setLoopActive (bool on, bool fromHost)
{
    if (loopActive == on)
        return;

    const juce::ScopedLock sl (lock);
    loopActive = on;
    forEachSound ([on] (KrSamplerSound& s) { s.loopActive = on; });
    notify ([this] (Listener& l) { l.loopActiveChanged (this, loopActive); });
    pushToHost (on ? 1.0f : 0.0f, fromHost);
}

void KrSampler::setTranspose (int semitones, bool fromHost)
{
    if (transpose == semitones)
        return;

    const juce::ScopedLock sl (lock);
    transpose = semitones;
    forEachSound ([semitones] (KrSamplerSound& s) { s.transpose = semitones; });
    notify ([this] (Listener& l) { l.transposeChanged (this, transpose); });
    pushToHost ((float) semitones, fromHost);
}

void KrSampler::setSolo (bool newSolo, bool fromHost)
{
    if (solo == newSolo)
        return;

    const juce::ScopedLock sl (lock);
    solo = newSolo;
    notify ([this] (Listener& l) { l.soloChanged (this, solo); });
    pushToHost (newSolo ? 1.0f : 0.0f, fromHost);
}

void KrSampler::setActive (bool newActive, bool fromHost)
{
    if (active == newActive)
        return;

    const juce::ScopedLock sl (lock);
    active = newActive;

    // While inactive no MIDI reaches the voices, so their note-offs would be lost: end the
    // notes now rather than let them hang on when the sampler comes back.
    if (! newActive)
        endVoicesHere();

    notify ([this] (Listener& l) { l.samplerActiveChanged (this, active); });
    pushToHost (newActive ? 1.0f : 0.0f, fromHost);
}

juce::File KrSampler::getSoundFile() const
{
    const juce::ScopedLock sl (lock);
    return soundFile;
}

juce::File KrSampler::getLastPath() const
{
    const juce::ScopedLock sl (lock);
    return lastPath;
}

// Reads under the synthesiser's lock, the lock that guards the sound list, not the sampler's own;
// with no sound installed it returns nullptr.
KrSamplerSound::Ptr KrSampler::getCurrentSound() const
{
    const juce::ScopedLock sl (synth.getLock());
    return synth.getNumSounds() > 0 ? dynamic_cast<KrSamplerSound*> (synth.getSound (0).get()) : nullptr;
}

//==============================================================================
KrSamplerSound::Ptr KrSampler::decodeFile (const juce::File& file, juce::String* whyNot)
{
    // The reason is written only when the caller passed somewhere to put it.
    const auto refuse = [whyNot] (const juce::String& reason) -> KrSamplerSound::Ptr {
        if (whyNot != nullptr)
            *whyNot = reason;

        return nullptr;
    };

    // Tested before exists(), since the empty File from absoluteFileOrNone must give this reason.
    if (file.getFullPathName().isEmpty() || ! file.exists())
        return refuse ("the file does not exist");

    if (file.isDirectory())
        return refuse ("it is a folder, not a file");

    // A pipe or a device (a link to /dev/zero) would block the open or never end the read.
    if (! tables::isRegularFile (file))
        return refuse ("it is not a regular file");

    std::unique_ptr<juce::AudioFormatReader> reader (formatManager.createReaderFor (file));

    if (reader == nullptr)
        return refuse ("it is not an audio file of a format Velamor reads (" + readableFormatNames + ")");

    // The length is checked from the header before any samples are read, so an oversized file is
    // refused without decoding it.
    if (reader->lengthInSamples > KrSamplerSound::maximumLength)
        return refuse ("it is too long: more than " + juce::String (KrSamplerSound::maximumLength) + " sample frames");

    KrSamplerSound::Ptr sound (new KrSamplerSound (*reader));
    return sound->hasData() ? sound : refuse ("it holds no audio");
}

KrSamplerSound::Ptr KrSampler::decodeFactorySound()
{
    const auto& sounds = getFactorySounds();

    // Only the first factory entry is used; a null pointer or a size of zero or less gives no
    // sound.
    if (sounds.empty() || sounds.front().first == nullptr || sounds.front().second <= 0)
        return nullptr;

    // The final true makes the stream keep its own copy of the bytes, and the reader takes
    // ownership of the stream.
    auto stream = std::make_unique<juce::MemoryInputStream> (sounds.front().first, (size_t) sounds.front().second, true);
    std::unique_ptr<juce::AudioFormatReader> reader (formatManager.createReaderFor (std::move (stream)));

    if (reader == nullptr)
        return nullptr;

    KrSamplerSound::Ptr sound (new KrSamplerSound (*reader));
    return sound->hasData() ? sound : nullptr;
}

void KrSampler::installSound (KrSamplerSound::Ptr sound)
{
    // Drop retired sounds nobody plays any more, here on this thread.
    for (int i = retiredSounds.size(); --i >= 0;)
        if (retiredSounds.getObjectPointerUnchecked (i)->getReferenceCount() == 1)
            retiredSounds.remove (i);

    // The new sound starts with the settings the sampler shows.
    sound->startPosition = startPosition.load();
    sound->endPosition = endPosition.load();
    sound->startLoop = startLoop.load();
    sound->endLoop = endLoop.load();
    sound->loopActive = loopActive.load();
    sound->transpose = transpose.load();

    // The audio thread holds this lock for one block at most; nothing slow happens inside.
    const juce::ScopedLock sl (synth.getLock());

    // The old sounds move to the retired list before clearSounds, so a voice still playing one
    // never drops its last reference on the audio thread.
    for (int i = 0; i < synth.getNumSounds(); ++i)
        retiredSounds.add (synth.getSound (i));

    synth.clearSounds();
    synth.addSound (sound.get());
}

// A null sound leaves the file, index and sound untouched and returns false.
bool KrSampler::installFile (const juce::File& file, KrSamplerSound::Ptr sound)
{
    if (sound == nullptr)
        return false;

    const juce::ScopedLock sl (lock);
    soundFile = file;
    // -1 marks a sound from a file: the state keeps this index, and the XML readers use any
    // negative value to choose the file path over the factory sound.
    loadedFactorySampleIndex = -1;
    installSound (sound);

    // Order matters: each setter limits against the points already set. Start and loop start go to
    // 0 first; the end goes to 1 before the loop end, because the loop end is capped at the end.
    setStartPosition (0.0f, false);
    setStartLoop (0.0f, false);
    setEndPosition (1.0f, false);
    setEndLoop (1.0f, false);

    // getSoundFile takes the sampler lock again while it is held here, which works because the
    // juce CriticalSection can be taken again by the thread that holds it.
    notify ([this] (Listener& l) { l.sampleFileLoaded (this, getSoundFile()); });
    return true;
}

bool KrSampler::installFactorySound (KrSamplerSound::Ptr sound)
{
    const juce::ScopedLock sl (lock);
    // Index 0 is recorded and all three notifications are sent even when decoding failed, so
    // listeners see the factory choice either way.
    loadedFactorySampleIndex = 0;

    if (sound != nullptr)
    {
        installSound (sound);

        setStartPosition (0.0f, false);
        setEndPosition (1.0f, false);
        setStartLoop (0.0f, false);
        setEndLoop (1.0f, false);

        envelope = factoryEnvelope;
        updateVoicesEnvelope();

        // Set directly rather than through setLoopActive, so nothing is pushed to the host, and
        // the notification below goes out whatever the previous value.
        loopActive = true;
        forEachSound ([] (KrSamplerSound& s) { s.loopActive = true; });
    }

    notify ([this] (Listener& l) { l.factorySoundLoaded (this, loadedFactorySampleIndex); });
    notify ([this] (Listener& l) { l.envelopeChanged (this); });
    notify ([this] (Listener& l) { l.loopActiveChanged (this, loopActive); });
    return sound != nullptr;
}

bool KrSampler::loadFile (const juce::File& file)
{
    // Decoded before any lock: setters and the audio thread never wait for the file.
    return installFile (file, decodeFile (file));
}

bool KrSampler::loadFileChosenByUser (const juce::File& file)
{
    juce::String whyNot;

    if (installFile (file, decodeFile (file, &whyNot)))
        return true;

    // The reason comes from decodeFile; a null callback means the refusal is silent.
    if (onSoundFileRefused != nullptr)
        onSoundFileRefused (file, whyNot);

    return false;
}

bool KrSampler::loadFactorySound()
{
    return installFactorySound (decodeFactorySound());
}

bool KrSampler::isReadableFileType (const juce::File& file)
{
    // getFileExtension includes the dot and the match ignores case, so each entry must carry its
    // dot.
    return readableExtensions.contains (file.getFileExtension(), true);
}

juce::String KrSampler::dialogFilePatterns()
{
    juce::StringArray patterns;

    // An entry ".wav" would give "*.wav;*.WAV", so case-sensitive dialogs list both spellings.
    for (const auto& extension : readableExtensions)
        patterns.addArray ({ "*" + extension, "*" + extension.toUpperCase() });

    return patterns.joinIntoString (";");
}

void KrSampler::loadFileFromDialog()
{
    // Held as a member so the chooser outlives this call while the async dialog is open.
    fileChooser = std::make_unique<juce::FileChooser> ("Choose a Sound...", getLastPath(), dialogFilePatterns(), true, false, nullptr);

    // Files are what it chooses (the framework's own dialog, where the system has none, lists
    // only folders without the flag).
    const auto flags = juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles;

    fileChooser->launchAsync (flags, [this] (const juce::FileChooser& chooser) {
        const auto result = chooser.getResult();

        // A cancelled dialog gives an empty File, whose name is empty.
        if (result.getFileNameWithoutExtension().isEmpty())
            return;

        {
            const juce::ScopedLock sl (lock);
            // Kept in its own scope so the lock is released before the file is decoded.
            lastPath = result.getParentDirectory();
        }

        loadFileChosenByUser (result);
    });
}

//==============================================================================
void KrSampler::setSampleRate (double sampleRate)
{
    // Zero, negative and non-finite rates leave the current rate in place.
    if (sampleRate > 0.0 && std::isfinite (sampleRate))
        synth.setCurrentPlaybackSampleRate (sampleRate);
}

// Adds onto the buffer rather than replacing it. While inactive, the block's MIDI is dropped and
// nothing is added.
void KrSampler::renderNextBlock (juce::AudioBuffer<float>& buffer, const juce::MidiBuffer& midi)
{
    if (! active)
        return;

    const auto numSamples = buffer.getNumSamples();

    if (numSamples <= 0 || buffer.getNumChannels() <= 0)
        return;

    // Held (inside the synthesiser's own taking of it, too) for the whole block.
    const juce::ScopedTryLock synthLock (synth.getLock());

    if (! synthLock.isLocked())
    {
        // A sound swap holds it, touching the sound list only: the voices sound on as they are
        // (unless they were told to end), and the block's events wait for the next block.
        unrendered.keep (midi, numSamples);
        // Announces that this block renders voices without the lock; endVoicesHere waits while it
        // is set.
        voicesInBlock = true;

        if (! voicesToEnd && ! voicesTakenElsewhere)
            renderEvents (buffer, {}, Render::voicesOnly);

        voicesInBlock = false;
        return;
    }

    // Carries out an endAllVoices request that found the lock busy.
    if (std::exchange (voicesToEnd, false))
        synth.allNotesOff (0, false);

    if (! unrendered.isEmpty())
    {
        lateEvents.clear();
        lateEvents.ensureSize ((size_t) KrWaitingBlocks::scratchBytes); // after a swap it may be the scratch's
        // The current block's events go in first, and the kept late events are then put ahead of
        // them, so they play first.
        lateEvents.addEvents (midi, 0, -1, 0);
        unrendered.putAheadOf (lateEvents, lateScratch);
        renderEvents (buffer, lateEvents, Render::synthesiser);
        return;
    }

    renderEvents (buffer, midi, Render::synthesiser);
}

// Never blocks. When the lock is busy it only leaves voicesToEnd set for the next block that gets
// the lock; when the lock is free it clears the flag and ends the notes now.
void KrSampler::endAllVoices()
{
    const juce::ScopedTryLock synthLock (synth.getLock());
    voicesToEnd = ! synthLock.isLocked();

    if (synthLock.isLocked())
        synth.allNotesOff (0, false);
}

// The one change of the voices off the audio thread while blocks may run. Under the
// synthesiser's lock, so no block plays events meanwhile; a block that found the lock held may
// be rendering the voices without it: the two flags let either the block leave them alone or
// this wait the moment until it has (each sets its own before it reads the other's).
void KrSampler::endVoicesHere()
{
    const juce::ScopedLock synthLock (synth.getLock());
    voicesTakenElsewhere = true;

    // Waits out a block already inside the voice-only render. New blocks skip that render, because
    // voicesTakenElsewhere is already set.
    while (voicesInBlock)
        std::this_thread::yield();

    synth.allNotesOff (0, false);
    voicesTakenElsewhere = false;
}

void KrSampler::renderEvents (juce::AudioBuffer<float>& buffer, const juce::MidiBuffer& midi, Render how)
{
    const auto numSamples = buffer.getNumSamples();

    if (how == Render::synthesiser)
    {
        // The last pitch-wheel value of the block applies from its first sample. The sound
        // list is read under the synthesiser's lock (held by the caller), as a load swaps it
        // under that lock.
        int wheel = -1;

        for (const auto metadata : midi)
            if (metadata.numBytes >= 3 && (metadata.data[0] & 0xF0) == 0xE0)
                wheel = (metadata.data[2] & 0x7F) * 128 + (metadata.data[1] & 0x7F);

        if (wheel >= 0)
            forEachSound ([wheel] (KrSamplerSound& s) { s.pitchWheelValue = wheel; });
    }

    const float currentPan = pan;
    // Linear pan: -0.5 gives left 1 and right 0.5; +0.5 gives left 0.5 and right 1; 0 leaves both
    // at 1.
    const float leftPan = currentPan <= 0.0f ? 1.0f : 1.0f - currentPan;
    const float rightPan = currentPan >= 0.0f ? 1.0f : 1.0f + currentPan;
    // Anything at or below -100 dB gives a gain of 0.
    const float gain = juce::Decibels::decibelsToGain (volume.load(), -100.0f);
    // The very first block starts at its own gain rather than ramping up from nothing.
    const float startGain = previousGain < 0.0f ? gain : previousGain;

    if (numSamples <= scratchLength)
    {
        renderChunk (buffer, midi, how, 0, numSamples, numSamples, startGain, gain, leftPan, rightPan);
    }
    else
    {
        // Long blocks are split into scratchLength pieces, each event rebased to its piece. With
        // 1000 samples and pieces of 512, an event at 600 plays in the second piece at 88. The
        // first piece also takes events before sample 0, and the last piece takes those at or past
        // the end.
        for (int offset = 0; offset < numSamples; offset += scratchLength)
        {
            const auto length = juce::jmin (scratchLength, numSamples - offset);
            const bool lastPiece = offset + length >= numSamples;
            pieceEvents.clear();

            for (const auto metadata : midi)
            {
                const auto position = metadata.samplePosition;

                if ((offset == 0 || position >= offset) && (lastPiece || position < offset + length))
                    pieceEvents.addEvent (metadata.data, metadata.numBytes, juce::jmax (0, position - offset));
            }

            renderChunk (buffer, pieceEvents, how, offset, length, numSamples, startGain, gain, leftPan, rightPan);
        }
    }

    // The next block ramps from this gain, so volume changes glide instead of stepping.
    previousGain = gain;
}

void KrSampler::renderChunk (juce::AudioBuffer<float>& buffer, const juce::MidiBuffer& events, Render how, int offset, int numSamples,
                             int blockLength, float startGain, float endGain, float leftPan, float rightPan)
{
    // Voices write only the first two channels, so further channels would stay silent.
    const auto channels = juce::jmin (2, buffer.getNumChannels());
    // keepExisting false, clearExtraSpace false, avoidReallocating true: a piece no larger than
    // before reuses the scratch storage.
    scratch.setSize (channels, numSamples, false, false, true);
    scratch.clear();

    if (how == Render::synthesiser)
        synth.renderNextBlock (scratch, events, 0, numSamples);
    else
        for (auto* voice : voices)
            voice->renderNextBlock (scratch, 0, numSamples);

    // When no voice wrote anything, the buffer is left as it was and no gain is applied.
    if (scratch.hasBeenCleared())
        return;

    scratch.applyGain (0, 0, numSamples, leftPan);

    if (channels > 1)
        scratch.applyGain (1, 0, numSamples, rightPan);

    // The ramp spans the whole block, so pieces join: from 0.5 to 1 over 1000 samples, the piece
    // starting at 512 ramps from 0.756 to 1.
    const auto gainAt = [&] (int position) { return startGain + (endGain - startGain) * (float) position / (float) blockLength; };

    for (int channel = 0; channel < channels; ++channel)
    {
        scratch.applyGainRamp (channel, 0, numSamples, gainAt (offset), gainAt (offset + numSamples));
        buffer.addFrom (channel, offset, scratch, channel, 0, numSamples);
    }
}

//==============================================================================
void KrSampler::saveStateToXml (juce::XmlElement* root) const
{
    if (root == nullptr)
        return;

    const juce::ScopedLock sl (lock);
    auto* e = root->createNewChildElement (samplerTag);
    e->setAttribute ("lastPath", lastPath.getFullPathName());
    // A sound file that no longer exists as a file is saved as an empty path, which reads back as
    // no file.
    e->setAttribute ("soundFile", soundFile.existsAsFile() ? soundFile.getFullPathName() : juce::String());
    e->setAttribute ("attack", juce::String (envelope.attack));
    e->setAttribute ("decay", juce::String (envelope.decay));
    e->setAttribute ("sustain", juce::String (envelope.sustain));
    e->setAttribute ("release", juce::String (envelope.release));
    e->setAttribute ("volume", juce::String (volume.load()));
    e->setAttribute ("pan", juce::String (pan.load()));
    e->setAttribute ("startPosition", juce::String (startPosition.load()));
    e->setAttribute ("endPosition", juce::String (endPosition.load()));
    e->setAttribute ("loopActive", loopActive ? 1 : 0);
    e->setAttribute ("startLoop", juce::String (startLoop.load()));
    e->setAttribute ("endLoop", juce::String (endLoop.load()));
    e->setAttribute ("transpose", transpose.load());
    e->setAttribute ("active", active ? 1 : 0);
    e->setAttribute ("solo", solo ? 1 : 0);
    e->setAttribute ("loadedFactorySampleIndex", loadedFactorySampleIndex.load());
}

void KrSampler::prepareStateFromXml (const juce::XmlElement* root)
{
    auto* e = root != nullptr ? root->getChildByName (samplerTag) : nullptr;

    // Only a saved file sound (negative index) is worth decoding ahead of time; a missing index
    // counts as the factory sound.
    if (e == nullptr || e->getIntAttribute ("loadedFactorySampleIndex", 0) >= 0)
        return;

    const auto file = absoluteFileOrNone (e->getStringAttribute ("soundFile"));
    // Decoding happens before the lock; only storing the result takes it.
    auto sound = decodeFile (file);

    const juce::ScopedLock sl (lock);
    preparedSound = sound;
    preparedFile = file;
}

KrSamplerSound::Ptr KrSampler::takePreparedSound (const juce::File& file)
{
    KrSamplerSound::Ptr sound;

    {
        const juce::ScopedLock sl (lock);
        // The prepared sound is taken out whether or not it matches, and the file is cleared, so
        // each preparation serves at most one load.
        std::swap (sound, preparedSound);

        if (preparedFile != file)
            sound = nullptr;

        preparedFile = juce::File();
    }

    // A prepared sound for another file, or a failed one, is decoded again here.
    return sound != nullptr ? sound : decodeFile (file);
}

void KrSampler::loadStateFromXml (const juce::XmlElement* root)
{
    auto* e = root != nullptr ? root->getChildByName (samplerTag) : nullptr;

    if (e == nullptr)
        return;

    const auto index = e->getIntAttribute ("loadedFactorySampleIndex", 0);
    const auto namedFile = absoluteFileOrNone (e->getStringAttribute ("soundFile"));

    // Decoded before the lock; the state's values below apply to whatever sound plays.
    const auto sound = index < 0 ? takePreparedSound (namedFile) : decodeFactorySound();

    const juce::ScopedLock sl (lock);
    loadedFactorySampleIndex = index;

    if (index < 0)
    {
        // An empty path is kept as saved; a relative one is not a folder of this machine.
        const auto path = e->getStringAttribute ("lastPath", lastPath.getFullPathName());

        if (path.isEmpty() || juce::File::isAbsolutePath (path))
            lastPath = absoluteFileOrNone (path);

        // If the sound cannot be decoded, the previous sound and file stay, while the settings
        // below still apply.
        installFile (namedFile, sound);
    }
    else
    {
        installFactorySound (sound);
    }

    // A missing attribute or a non-finite value keeps the current setting; anything else is
    // clamped into lowest..highest.
    const auto readFloat = [e] (const char* name, float current, float lowest, float highest) {
        const auto value = (float) e->getDoubleAttribute (name, current);
        return std::isfinite (value) ? juce::jlimit (lowest, highest, value) : current;
    };

    setVolume (readFloat ("volume", volume, -100.0f, 6.0f), false);

    const auto newPan = readFloat ("pan", pan, -1.0f, 1.0f);

    // Set directly rather than through setPan, so listeners are told but nothing is pushed to the
    // host.
    if (newPan != pan)
    {
        pan = newPan;
        notify ([this] (Listener& l) { l.panChanged (this, pan); });
    }

    // Each point setter limits its value against the points already set.
    setStartPosition (readFloat ("startPosition", startPosition, 0.0f, 1.0f), false);
    // After a successful install the end is 1, so a saved start is limited only by that. If the
    // install failed, a saved start past the current end is first capped against it.
    setEndPosition (readFloat ("endPosition", endPosition, 0.0f, 1.0f), false);
    setStartLoop (readFloat ("startLoop", startLoop, 0.0f, 1.0f), false);
    setEndLoop (readFloat ("endLoop", endLoop, 0.0f, 1.0f), false);

    setLoopActive (e->getBoolAttribute ("loopActive", loopActive), false);
    setTranspose (juce::jlimit (-48, 48, e->getIntAttribute ("transpose", transpose)), false);
    setActive (e->getBoolAttribute ("active", active), false);
    setSolo (e->getBoolAttribute ("solo", solo), false);

    // Each stage, times included, is clamped to 0..1 and set directly: the voices get one update
    // and the listeners one notification, with nothing pushed to the host.
    envelope.attack = readFloat ("attack", envelope.attack, 0.0f, 1.0f);
    envelope.decay = readFloat ("decay", envelope.decay, 0.0f, 1.0f);
    envelope.sustain = readFloat ("sustain", envelope.sustain, 0.0f, 1.0f);
    envelope.release = readFloat ("release", envelope.release, 0.0f, 1.0f);
    updateVoicesEnvelope();
    notify ([this] (Listener& l) { l.envelopeChanged (this); });
}
