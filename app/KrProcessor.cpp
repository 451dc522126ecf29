#include "app/KrProcessor.h"
#include "engine/chords/KrChordsModel.h"
#include "engine/chords/KrExposedParameter.h"
#include "engine/chords/KrMidiRepeater.h"
#include "engine/tables/KrIconCache.h"
#include "ui/shell/KrEditor.h"

KrProcessor::KrProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      manager (*this, &playhead),
      playhead (getCallbackLock())
{
    allNotesOffBlock.ensureSize (allNotesOffBlockBytes);

    if (! KrManager::isStandalone())
        addHostParameters();
}

void KrProcessor::addHostParameters()
{
    // Hosts know these by index: the order is part of saved automation.
    auto& model = manager.getChordsModel();
    addParameter (model.getRetriggerScaleActiveParameter());
    addParameter (model.getRetriggerRootScaleActiveParameter());
    addParameter (model.getSingleChordModeActiveParameter());
    addParameter (model.getSelectPadFromMidiParamter());
    addParameter (model.getShowScaleKeyaboardParameter());
    addParameter (model.getPlayPadWhenSelectedParameter());
}

KrProcessor::~KrProcessor()
{
    KrIconCache::deleteInstance();
}

void KrProcessor::prepareToPlay (double sampleRate, int)
{
    if (! (sampleRate > 0.0) || ! std::isfinite (sampleRate))
        return;

    playhead.sampleRate = sampleRate;
    playhead.updateNoteLengths();
    manager.getChordsModel().setSampleRate (sampleRate);

    // The block buffers trade places with the host's every block; give them room before the
    // audio thread needs it.
    manager.getChordsModel().reserveBlockBuffers();
    manager.getMidiRepeater().reserveBlockBuffers();
    allNotesOffBlock.ensureSize (allNotesOffBlockBytes);
}

bool KrProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto& output = layouts.getMainOutputChannelSet();

    if (output != juce::AudioChannelSet::mono() && output != juce::AudioChannelSet::stereo())
        return false;

    return layouts.getMainInputChannelSet() == output;
}

void KrProcessor::processBlock (juce::AudioBuffer<float>& audio, juce::MidiBuffer& midi)
{
    juce::ScopedNoDenormals noDenormals;
    audio.clear();

    // Transport update (host play head, or the standalone clock) goes here.
    // MIDI-learn scan of the incoming controller messages goes here.
    // Bypass goes here: when on, the block ends with its MIDI unchanged.
    // The on-screen keyboard's events are merged into the block here.

    manager.getChordsModel().processBlock (audio, midi);

    // Read once; a pending silence request ends the running repeat cycles before they add
    // repeats that would follow the note-offs.
    const auto silenceRequested = allNotesOffRequested.load();
    auto& repeater = manager.getMidiRepeater();

    if (silenceRequested)
        repeater.endAllCycles();

    repeater.processBlock (audio, midi);

    if (silenceRequested || pendingNoteOffs > 0)
    {
        addAllNotesOff (midi, silenceRequested);

        if (silenceRequested)
            allNotesOffRequested.exchange (false);
    }

    // MIDI capture of the finished block goes here.
    // Standalone only: the sampler renders the block, then the block goes to the MIDI output.
}

void KrProcessor::addAllNotesOff (juce::MidiBuffer& midi, bool newRequest)
{
    if (newRequest)
        pendingNoteOffs = numAllNotesOffEvents;

    // A VST3 host takes at most 2048 events per block and drops the rest: what does not fit
    // goes out at the start of the next block, ahead of that block's own events.
    const auto room = juce::jmax (0, maxEventsPerBlock - midi.getNumEvents());
    const auto count = juce::jmin (pendingNoteOffs, room);

    if (count == 0)
        return;

    allNotesOffBlock.clear();
    allNotesOffBlock.ensureSize (allNotesOffBlockBytes); // after a swap this may be the host's buffer
    allNotesOffWriter.begin (allNotesOffBlock);

    auto event = midi.cbegin();

    // A new burst follows the block's own events at sample 0.
    for (; newRequest && event != midi.cend() && (*event).samplePosition <= 0; ++event)
        allNotesOffWriter.add ((*event).data, (*event).numBytes, (*event).samplePosition);

    // Channel by channel, note by note, from where the burst stands.
    const auto first = numAllNotesOffEvents - pendingNoteOffs;

    for (int index = first; index < first + count; ++index)
    {
        const juce::uint8 noteOff[] = { (juce::uint8) (0x80 + index / 128), (juce::uint8) (index % 128), 0 };
        allNotesOffWriter.add (noteOff, 3, 0);
    }

    pendingNoteOffs -= count;

    for (; event != midi.cend(); ++event)
        allNotesOffWriter.add ((*event).data, (*event).numBytes, (*event).samplePosition);

    midi.swapWith (allNotesOffBlock);
}

juce::AudioProcessorEditor* KrProcessor::createEditor()
{
    return new KrEditor (*this);
}
