#include "app/KrProcessor.h"
#include "app/KrMidiMappingsManager.h"
#include "engine/chords/KrChordsModel.h"
#include "engine/chords/KrExposedParameter.h"
#include "engine/chords/KrMidiRecorder.h"
#include "engine/chords/KrMidiRepeater.h"
#include "engine/tables/IdentifierStrings.h"
#include "engine/tables/KrCallbackLockHold.h"
#include "engine/tables/KrIconCache.h"
#include "engine/tables/KrXmlFiles.h"
#include "sampler/KrSampler.h"

KrProcessor::KrProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      manager (*this, &playhead),
      playhead (getCallbackLock())
{
    releaseBlock.ensureSize (releaseBlockBytes);
    stopRequestsSeen = manager.getChordsModel().getServedStopRequests();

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
    releaseBlock.ensureSize (releaseBlockBytes);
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
    const KrCallbackLockHold::InsideBlock insideBlock;
    juce::ScopedNoDenormals noDenormals;
    audio.clear();

    updateTransport (audio.getNumSamples());

    // MIDI learn sees every block, also while bypassed: a mapped bypass acts in this block.
    manager.getMidiMappingsManager().processMidi (midi);

    // Bypass: the incoming MIDI leaves unchanged and the audio stays silent.
    if (manager.bypassActive)
    {
        passThroughBypassed (midi);
        return;
    }

    // Where bypass ends, what passed through is released: its keys' releases will go to chord
    // building, which ends only chords it made.
    if (std::exchange (bypassed, false))
        releasePending = releasePending || soundingNotes.holdsAny();

    manager.getMidiManager().processKeyboardState (audio, midi);

    auto& model = manager.getChordsModel();
    model.processBlock (audio, midi);

    // Read once; a pending silence request ends the running repeat cycles before they add
    // repeats, and those this block starts after it, since their notes are released below.
    const auto silenceRequested = allNotesOffRequested.load();
    auto& repeater = manager.getMidiRepeater();

    if (silenceRequested)
        repeater.endAllCycles();

    repeater.processBlock (audio, midi);

    if (silenceRequested)
        repeater.endAllCycles();

    // A stop chord building served forgot its sounding notes: they are released here as well.
    const auto servedStops = model.getServedStopRequests();
    trackOrReleaseNotes (midi, silenceRequested || servedStops != stopRequestsSeen);
    stopRequestsSeen = servedStops;

    if (silenceRequested)
        allNotesOffRequested.exchange (false);

    manager.getMidiRecorder().processBlock (midi);

    if (KrManager::isStandalone())
    {
        manager.getSampler().renderNextBlock (audio, midi);
        manager.getMidiManager().sendToOutputConnection (midi);
    }
}

void KrProcessor::processBlockBypassed (juce::AudioBuffer<float>& audio, juce::MidiBuffer& midi)
{
    const KrCallbackLockHold::InsideBlock insideBlock;
    // The note-offs that open the first bypassed block are captured at the host's position.
    updateTransport (audio.getNumSamples());
    passThroughBypassed (midi);
    juce::AudioProcessor::processBlockBypassed (audio, midi);
}

void KrProcessor::passThroughBypassed (juce::MidiBuffer& midi)
{
    // While bypassed the keys' releases pass by chord building, so nothing would end what the
    // output holds on: the first bypassed block releases it ahead of its own events, and the
    // engine forgets the chords, their delayed notes and their repeats, so none of them starts
    // once bypass is off. The notes that pass through sound and are counted.
    if (! std::exchange (bypassed, true))
    {
        manager.getChordsModel().dropSoundingChords();
        manager.getMidiRepeater().endAllCycles();
        releasePending = releasePending || soundingNotes.holdsAny();

        // The standalone program's sampler renders nothing while bypassed: its voices end now
        // rather than sound on when bypass is off.
        if (KrManager::isStandalone())
            manager.getSampler().synth.allNotesOff (0, false);
    }

    if (releasePending)
        releaseBeforeBlock (midi);
    else
        soundingNotes.track (midi);
}

void KrProcessor::trackOrReleaseNotes (juce::MidiBuffer& midi, bool stopped)
{
    if (stopped)
    {
        soundingNotes.track (midi);
        releaseAfterBlock (midi);
    }
    else if (releasePending)
    {
        releaseBeforeBlock (midi);
    }
    else
    {
        soundingNotes.track (midi);
    }
}

void KrProcessor::releaseAfterBlock (juce::MidiBuffer& midi)
{
    // After every note the block sends, so none of them outlives the stop. The buffer is one of
    // the reserved block buffers chord building and the repeater trade with the host's.
    const auto room = juce::jmax (0, maxEventsPerBlock - midi.getNumEvents());
    const auto position = midi.isEmpty() ? 0 : midi.getLastEventTime();
    releaseWriter.begin (midi);
    releasePending = ! soundingNotes.release (releaseWriter, position, room);
}

// A bypassed block's own MIDI is the input passing through, which is neither captured nor sent
// to the standalone program's output device; the note-offs it opens with are this instance's
// output, and are. Without them a take would hold what sounded before the bypass to its end.
void KrProcessor::sendReleaseOfBypassedBlock()
{
    manager.getMidiRecorder().processBlock (releaseBlock);

    if (KrManager::isStandalone())
        manager.getMidiManager().sendToOutputConnection (releaseBlock);
}

void KrProcessor::releaseBeforeBlock (juce::MidiBuffer& midi)
{
    const auto room = juce::jmax (0, maxEventsPerBlock - midi.getNumEvents());

    releaseBlock.clear();
    releaseBlock.ensureSize (releaseBlockBytes); // after a swap this may be the host's buffer
    releaseWriter.begin (releaseBlock);
    releasePending = ! soundingNotes.release (releaseWriter, 0, room);

    if (bypassed)
        sendReleaseOfBypassedBlock();

    for (const auto event : midi)
        releaseWriter.add (event.data, event.numBytes, event.samplePosition);

    soundingNotes.track (midi);
    midi.swapWith (releaseBlock);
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
    tables::copyXmlToStateBlock (root, destination);
}

void KrProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    // A chunk that is too short, has another magic number, does not parse, is nested too deep
    // or has another root leaves the state as it is. The chunk is outside input (a shared
    // project carries it): its document goes through the reader every outside document does.
    if (data == nullptr || sizeInBytes < 9)
        return;

    const auto root = tables::parseXmlStateBlock (data, sizeInBytes);

    if (root == nullptr || ! root->hasTagName (KrIds::stateIdentifier))
        return;

    // A sound file named in the state is decoded before the audio thread has to wait for it.
    manager.getSampler().prepareStateFromXml (root.get());
    manager.loadState (root.get(), false);
}
