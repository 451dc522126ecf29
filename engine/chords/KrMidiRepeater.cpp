#include "engine/chords/KrMidiRepeater.h"
#include "engine/chords/KrChordsModel.h"
#include "engine/chords/KrEngineOwner.h"
#include "engine/chords/KrPlayhead.h"

KrMidiRepeater::KrMidiRepeater (KrPlayhead* playheadToUse, KrEngineOwner& owner)
    : playhead (playheadToUse),
      manager (owner)
{
    stopRequestsSeen = getModel().getServedStopRequests();
    output.ensureSize (blockBufferBytes);
}

KrChordsModel& KrMidiRepeater::getModel() const noexcept
{
    return manager.getChordsModel();
}

void KrMidiRepeater::reserveBlockBuffers()
{
    const KrRaisedHold modelLock (getModel().getLock());
    output.ensureSize (blockBufferBytes);
}

bool KrMidiRepeater::isCycleRunning (int note) const noexcept
{
    return juce::isPositiveAndBelow (note, 128) && repeats[(size_t) note].running;
}

//==============================================================================================
void KrMidiRepeater::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    processBlock (buffer.getNumSamples(), midi);
}

void KrMidiRepeater::processBlock (int blockSamples, juce::MidiBuffer& midi)
{
    // The pads' and voices' repeat settings are read under the model lock, so a block never
    // starts or ends a cycle from settings that an edit is halfway through. The processor holds
    // it already, taken with a try.
    const KrRaisedHold modelLock (getModel().getLock());
    const auto numSamples = juce::jmax (0, blockSamples);
    const auto blockStart = position;

    for (const auto event : midi)
        startOrEndCycles (event, blockStart);

    // A stop that chord building served in this block forgot every sounding note, including
    // those this block started, so no note-off will come to end their cycles.
    const auto servedStops = getModel().getServedStopRequests();

    if (servedStops != stopRequestsSeen)
    {
        stopRequestsSeen = servedStops;
        endAllCycles();
    }

    numRepeatingNotes = 0;

    for (size_t note = 0; note < repeats.size(); ++note)
        if (repeats[note].running && prepareCycle (repeats[note], blockStart))
            repeatingNotes[(size_t) numRepeatingNotes++] = (int) note;

    int firstSample = 0;

    if (findNextRepeat (blockStart, numSamples, firstSample) >= 0)
        mergeRepeats (midi, blockStart, numSamples);

    for (int i = 0; i < numRepeatingNotes; ++i)
    {
        const auto& entry = repeats[(size_t) repeatingNotes[(size_t) i]];
        const auto progress = 1.0 - (entry.nextTime - blockStart) / entry.period;
        showProgress (*findVoice (entry.padIndex, entry.voiceIndex), (float) juce::jlimit (0.0, 1.0, progress));
    }

    position = blockStart + numSamples;
}

void KrMidiRepeater::startOrEndCycles (const juce::MidiMessageMetadata& event, double blockStart)
{
    if (event.numBytes < 3)
        return;

    const auto kind = event.data[0] & 0xf0;

    // Chord building sends its notes on channel 1; a note event on another channel is a key's
    // release passed on, which ends no cycle of a chord note.
    if ((kind != 0x80 && kind != 0x90) || (event.data[0] & 0x0f) != 0)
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

bool KrMidiRepeater::prepareCycle (RepeatEntry& entry, double blockStart)
{
    auto* voice = findVoice (entry.padIndex, entry.voiceIndex);

    if (voice == nullptr)
        return false;

    const auto period = voiceRepeats (entry.padIndex, entry.voiceIndex) ? getVoicePeriod (*voice) : 0.0;

    // Switched off, or at a speed that gives no usable period: the cycle waits, showing nothing.
    if (! isUsablePeriod (period))
    {
        showProgress (*voice, 0.0f);
        return false;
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

    return true;
}

int KrMidiRepeater::findNextRepeat (double blockStart, int numSamples, int& sample) const noexcept
{
    const auto blockEnd = blockStart + numSamples;
    int found = -1;

    for (int i = 0; i < numRepeatingNotes; ++i)
    {
        const auto note = repeatingNotes[(size_t) i];
        const auto& entry = repeats[(size_t) note];

        if (entry.nextTime >= blockEnd)
            continue;

        // Rounded to the nearest sample, but a repeat due in the block's last half sample
        // stays inside the block.
        const auto s = juce::jmin (numSamples - 1, (int) std::floor (entry.nextTime - blockStart + 0.5));

        if (found < 0 || s < sample) // notes ascend, so a tie keeps the lower note
        {
            found = note;
            sample = s;
        }
    }

    return found;
}

void KrMidiRepeater::mergeRepeats (juce::MidiBuffer& midi, double blockStart, int numSamples)
{
    // The block's events and the repeats in time order; at one sample the block's own events
    // come first, then the repeats in ascending note order.
    output.clear();
    output.ensureSize (blockBufferBytes); // after a swap this may be the caller's buffer
    writer.begin (output);

    auto event = midi.cbegin();
    const auto end = midi.cend();
    int sample = 0;

    for (auto note = findNextRepeat (blockStart, numSamples, sample); note >= 0;
         note = findNextRepeat (blockStart, numSamples, sample))
    {
        for (; event != end && (*event).samplePosition <= sample; ++event)
            writer.add ((*event).data, (*event).numBytes, (*event).samplePosition);

        auto& entry = repeats[(size_t) note];
        const auto velocity = (juce::uint8) juce::jmin (127, (int) findVoice (entry.padIndex, entry.voiceIndex)->lastVelocity);
        const juce::uint8 noteOff[] = { 0x80, (juce::uint8) note, 0 };
        const juce::uint8 noteOn[] = { 0x90, (juce::uint8) note, velocity };
        writer.add (noteOff, 3, sample);
        writer.add (noteOn, 3, sample);
        entry.nextTime += entry.period;
    }

    for (; event != end; ++event)
        writer.add ((*event).data, (*event).numBytes, (*event).samplePosition);

    midi.swapWith (output);
}

void KrMidiRepeater::endAllCycles()
{
    const KrRaisedHold modelLock (getModel().getLock());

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
