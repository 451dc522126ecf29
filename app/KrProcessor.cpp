#include "app/KrProcessor.h"
#include "app/KrMidiMappingsManager.h"
#include "engine/chords/KrChordsModel.h"
#include "engine/chords/KrExposedParameter.h"
#include "engine/chords/KrMidiRecorder.h"
#include "engine/chords/KrMidiRepeater.h"
#include "engine/tables/IdentifierStrings.h"
#include "engine/tables/KrIconCache.h"
#include "sampler/KrSampler.h"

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
    // Pool jobs of this instance must not outlive the playhead or the models.
    manager.stopBackgroundJobs();
    KrIconCache::deleteInstance();
}

void KrProcessor::prepareToPlay (double sampleRate, int)
{
    if (! (sampleRate > 0.0) || ! std::isfinite (sampleRate))
        return;

    playhead.sampleRate = sampleRate;
    playhead.updateNoteLengths();
    manager.getChordsModel().setSampleRate (sampleRate);
    manager.getSampler().synth.setCurrentPlaybackSampleRate (sampleRate);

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

    updateTransport (audio.getNumSamples());

    // MIDI learn sees every block, also while bypassed: a mapped bypass acts in this block.
    manager.getMidiMappingsManager().processMidi (midi);

    // Bypass: the incoming MIDI leaves unchanged and the audio stays silent.
    if (manager.bypassActive)
        return;

    manager.getMidiManager().processKeyboardState (audio, midi);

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

    manager.getMidiRecorder().processBlock (midi);

    if (KrManager::isStandalone())
    {
        manager.getSampler().renderNextBlock (audio, midi);
        manager.getMidiManager().sendToOutputConnection (midi);
    }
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

juce::int64 KrProcessor::positionForQuarterNotes (double ppqPosition, double samplesPerQuarter)
{
    const auto samples = std::floor (ppqPosition * samplesPerQuarter);
    return std::isfinite (samples) ? (juce::int64) samples : 0;
}

void KrProcessor::updateTransport (int numSamples)
{
    // The standalone program's own clock runs only while MIDI capture is on.
    if (KrManager::isStandalone())
    {
        if (manager.getMidiRecorder().isCaptureActive())
            playhead.position += numSamples;

        return;
    }

    auto* hostPlayHead = getPlayHead();
    if (hostPlayHead == nullptr)
        return;

    const auto position = hostPlayHead->getPosition();
    if (! position.hasValue())
        return;

    playhead.setPlaying (position->getIsPlaying());

    // setTempo ignores a tempo that is missing, not finite or not above zero.
    if (const auto bpm = position->getBpm())
        playhead.setTempo (*bpm);

    const auto timeInSamples = position->getTimeInSamples().orFallback (0);

    if (timeInSamples != 0)
        playhead.position = timeInSamples;
    else if (const auto ppq = position->getPpqPosition(); ppq.hasValue() && *ppq != 0.0)
        playhead.position = positionForQuarterNotes (*ppq, playhead.samplesPerQuarter);
    else
        playhead.position = 0;
}

juce::AudioProcessorEditor* KrProcessor::createEditor()
{
    return createEditorFor (*this);
}

void KrProcessor::getStateInformation (juce::MemoryBlock& destination)
{
    juce::XmlElement root (KrIds::stateIdentifier);
    manager.saveState (&root, false);
    destination.reset();
    copyXmlToBinary (root, destination);
}

void KrProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    // A chunk that is too short, has another magic number, does not parse or has another root
    // leaves the state as it is.
    if (data == nullptr || sizeInBytes < 9)
        return;

    const auto root = getXmlFromBinary (data, sizeInBytes);

    if (root == nullptr || ! root->hasTagName (KrIds::stateIdentifier))
        return;

    // A sound file named in the state is decoded before the audio thread has to wait for it.
    manager.getSampler().prepareStateFromXml (root.get());
    manager.loadState (root.get(), false);
}
