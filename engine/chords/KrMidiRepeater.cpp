#include "engine/chords/KrMidiRepeater.h"
#include "app/KrManager.h"
#include "engine/chords/KrChordsModel.h"
#include "engine/chords/KrPlayhead.h"

KrMidiRepeater::KrMidiRepeater (KrPlayhead* playheadToUse, KrManager& owner)
    : playhead (playheadToUse),
      manager (owner)
{
    stopRequestsSeen = getModel().servedStopRequests.load();
    output.ensureSize (blockBufferBytes);
}

KrChordsModel& KrMidiRepeater::getModel() const noexcept
{
    return manager.getChordsModel();
}

void KrMidiRepeater::reserveBlockBuffers()
{
    const juce::ScopedLock sl (lock);
    output.ensureSize (blockBufferBytes);
}

bool KrMidiRepeater::isCycleRunning (int note) const noexcept
{
    return juce::isPositiveAndBelow (note, 128) && repeats[(size_t) note].running;
}

//==============================================================================================
void KrMidiRepeater::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    const juce::ScopedLock sl (lock);

    // After a swap this buffer may be the caller's; it only grows while warming up.
    output.clear();
    output.ensureSize (blockBufferBytes);

    const auto numSamples = juce::jmax (0, buffer.getNumSamples());
    const auto blockStart = position;

    for (const auto event : midi)
    {
        startOrEndCycles (event, blockStart);
        output.addEvent (event.data, event.numBytes, event.samplePosition);
    }

    // A stop that chord building served in this block forgot every sounding note, including
    // those this block started, so no note-off will come to end their cycles.
    const auto servedStops = getModel().servedStopRequests.load();

    if (servedStops != stopRequestsSeen)
    {
        stopRequestsSeen = servedStops;
        endAllCycles();
    }

    for (size_t note = 0; note < repeats.size(); ++note)
        if (repeats[note].running)
            addRepeats ((int) note, repeats[note], blockStart, numSamples);

    midi.swapWith (output);
    position = blockStart + numSamples;
}

void KrMidiRepeater::startOrEndCycles (const juce::MidiMessageMetadata& event, double blockStart)
{
    if (event.numBytes < 3)
        return;

    const auto kind = event.data[0] & 0xf0;

    if (kind != 0x80 && kind != 0x90)
        return;

    const auto note = event.data[1] & 0x7f;
    auto& entry = repeats[(size_t) note];

    if (kind == 0x90 && event.data[2] > 0)
    {
        const auto owner = getModel().getGeneratedNoteOwner (note);

        if (! voiceRepeats (owner.pad, owner.voice))
            return;

        const auto period = getVoicePeriod (*findVoice (owner.pad, owner.voice));

        if (! isUsablePeriod (period))
            return;

        // The first repeat comes one period after the note-on.
        entry = { true, blockStart + event.samplePosition + period, period, owner.pad, owner.voice };
        return;
    }

    if (entry.running)
        endCycle (entry);
}

void KrMidiRepeater::addRepeats (int note, RepeatEntry& entry, double blockStart, int numSamples)
{
    auto* voice = findVoice (entry.padIndex, entry.voiceIndex);

    if (voice == nullptr)
        return;

    const auto period = voiceRepeats (entry.padIndex, entry.voiceIndex) ? getVoicePeriod (*voice) : 0.0;

    // Switched off, or at a speed that gives no usable period: the cycle waits, showing nothing.
    if (! isUsablePeriod (period))
    {
        showProgress (*voice, 0.0f);
        return;
    }

    // Back after a pause: resume at the next whole period of the cycle.
    if (entry.nextTime < blockStart)
    {
        entry.nextTime += std::ceil ((blockStart - entry.nextTime) / entry.period) * entry.period;

        if (entry.nextTime < blockStart)
            entry.nextTime += entry.period;
    }

    // A new tempo or speed keeps the fraction of the cycle already run.
    if (period != entry.period)
    {
        entry.nextTime = (entry.nextTime - blockStart) / entry.period * period + blockStart;
        entry.period = period;
    }

    const auto blockEnd = blockStart + numSamples;
    const auto lastSample = numSamples - 1;
    const auto velocity = juce::jmin (127, (int) voice->lastVelocity);

    while (entry.nextTime >= blockStart && entry.nextTime < blockEnd)
    {
        // Rounded to the nearest sample, but a repeat due in the block's last half sample stays
        // inside the block.
        const auto sample = juce::jmin (lastSample, (int) std::floor (entry.nextTime - blockStart + 0.5));
        output.addEvent (juce::MidiMessage (0x80, note, 0), sample);
        output.addEvent (juce::MidiMessage (0x90, note, velocity), sample);
        entry.nextTime += entry.period;
    }

    const auto progress = 1.0 - (entry.nextTime - blockStart) / entry.period;
    showProgress (*voice, (float) juce::jlimit (0.0, 1.0, progress));
}

void KrMidiRepeater::endAllCycles()
{
    const juce::ScopedLock sl (lock);

    for (auto& entry : repeats)
        if (entry.running)
            endCycle (entry);
}

void KrMidiRepeater::endCycle (RepeatEntry& entry) noexcept
{
    entry.running = false;

    if (auto* voice = findVoice (entry.padIndex, entry.voiceIndex))
        showProgress (*voice, 0.0f);
}

//==============================================================================================
KrChordVoice* KrMidiRepeater::findVoice (int padIndex, int voiceIndex) const noexcept
{
    if (! juce::isPositiveAndBelow (padIndex, KrChordsModel::numPads)
        || ! juce::isPositiveAndBelow (voiceIndex, KrChordsModel::numVoices))
        return nullptr;

    return &getModel().pads[(size_t) padIndex].voices[(size_t) voiceIndex];
}

bool KrMidiRepeater::voiceRepeats (int padIndex, int voiceIndex) const noexcept
{
    const auto* voice = findVoice (padIndex, voiceIndex);
    return voice != nullptr && getModel().pads[(size_t) padIndex].repeaterActive
           && voice->repeaterActive && voice->active;
}

double KrMidiRepeater::getVoicePeriod (const KrChordVoice& voice) const noexcept
{
    if (playhead == nullptr)
        return 0.0;

    if (voice.repeaterGridActive)
        return playhead->getNoteLength (juce::jlimit (0, KrPlayhead::numNoteLengths - 1, (int) voice.repeaterLoopLength));

    return playhead->sampleRate / voice.repeaterFreeSpeedHz;
}

bool KrMidiRepeater::isUsablePeriod (double period) noexcept
{
    return std::isfinite (period) && period >= minimumPeriod;
}

void KrMidiRepeater::showProgress (KrChordVoice& voice, float progress) noexcept
{
    if (voice.repeaterProgress != progress)
        voice.repeaterProgress = progress;
}
