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
      manager (*this, &playhead)
{
    releaseBlock.ensureSize (releaseBlockBytes);
    waitingScratch.ensureSize ((size_t) KrWaitingBlocks::scratchBytes);
    lateOutput.ensureSize (releaseBlockBytes);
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
    endOfRenderPending = true;

    if (! (sampleRate > 0.0) || ! std::isfinite (sampleRate))
        return;

    maxHeldSamples = juce::jmax (1, (int) (sampleRate / 100.0));
    playhead.sampleRate = sampleRate;
    playhead.updateNoteLengths();
    manager.getChordsModel().setSampleRate (sampleRate);
    manager.getSampler().synth.setCurrentPlaybackSampleRate (sampleRate);

    // The block buffers trade places with the host's every block; give them room before the
    // audio thread needs it.
    manager.getChordsModel().reserveBlockBuffers();
    manager.getMidiRepeater().reserveBlockBuffers();
    releaseBlock.ensureSize (releaseBlockBytes);
    waitingScratch.ensureSize ((size_t) KrWaitingBlocks::scratchBytes);
    lateOutput.ensureSize (releaseBlockBytes);
    hostStorage.ensureSize (releaseBlockBytes);
    hostStorageReserved = true;
}

void KrProcessor::releaseResources()
{
    endOfRenderPending = true;
}

bool KrProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto& output = layouts.getMainOutputChannelSet();

    if (output != juce::AudioChannelSet::mono() && output != juce::AudioChannelSet::stereo())
        return false;

    return layouts.getMainInputChannelSet() == output;
}

// A block holds the chords model's lock throughout: what another thread puts in place (an edit,
// a preset, a host state, an undo step) reaches a block whole or not at all. The lock is only
// tried: a block that finds it held keeps its input for a later block and sends nothing. A host
// rendering offline (faster than real time, nothing heard live) is waited for: its notes keep
// their places. So is a live block once the input held back reaches its bound: a holder that lost
// its core (or a host that runs blocks faster than they play) would otherwise make the notes
// later and later. The holders only copy, and run above every thread of normal priority while
// they hold it (KrRaisedHold), so a busy machine does not take their core in the middle of a
// copy; the lock (a priority-inheriting mutex on Linux) lends them the audio thread's priority
// while it waits (bench/README.md has what each cost).
template <typename Play, typename HoldBack>
void KrProcessor::withTheModel (const juce::MidiBuffer& midi, Play&& play, HoldBack&& holdBack)
{
    manager.getChordsModel().markBlockThread();
    auto& engineLock = manager.getChordsModel().getLock();
    const juce::ScopedTryLock engine (engineLock);

    if (engine.isLocked())
    {
        play();
    }
    else if (isNonRealtime() || ! mayHoldBack (midi))
    {
        const juce::ScopedLock waitForTheModel (engineLock);
        play();
    }
    else
    {
        holdBack();
    }
}

bool KrProcessor::mayHoldBack (const juce::MidiBuffer& midi) const noexcept
{
    return waitingBlocks.getNumSamples() < maxHeldSamples && waitingBlocks.getNumBlocks() < maxHeldBlocks
           && waitingBlocks.getEvents().getNumEvents() + midi.getNumEvents() <= maxHeldEvents
           && ! waitingBlocks.wouldOverflow (midi);
}

void KrProcessor::handTheHostReservedStorage (juce::MidiBuffer& midi)
{
    // A plain read in every block; the exchange only in the first after a prepare.
    if (! hostStorageReserved.load (std::memory_order_relaxed) || ! hostStorageReserved.exchange (false))
        return;

    hostStorage.clear();
    hostStorage.addEvents (midi, 0, -1, 0);
    midi.swapWith (hostStorage);
}

void KrProcessor::endWaitingAtEndOfRender()
{
    const auto offline = isNonRealtime();

    if (offline == renderingOffline && ! endOfRenderPending.load (std::memory_order_relaxed))
        return;

    endOfRenderPending = false;
    renderingOffline = offline;

    // The note-offs and controls go through the engine as they came (ending the chords their
    // keys sounded); nothing starts.
    waitingBlocks.dropNoteOns (waitingScratch);
    carriedOutput.dropNoteOns();
}

void KrProcessor::sendWithinHostLimit (juce::MidiBuffer& midi)
{
    // The standalone program's sampler and output device take any number of events.
    if (! KrManager::isStandalone())
        carriedOutput.limit (midi);
}

void KrProcessor::processBlock (juce::AudioBuffer<float>& audio, juce::MidiBuffer& midi)
{
    const KrCallbackLockHold::InsideBlock insideBlock;
    handTheHostReservedStorage (midi);
    juce::ScopedNoDenormals noDenormals;
    audio.clear();
    endWaitingAtEndOfRender();
    withTheModel (
        midi, [&] { playBlock (audio, midi); }, [&] { holdBack (audio, midi); });
    sendWithinHostLimit (midi);
}

void KrProcessor::playBlock (juce::AudioBuffer<float>& audio, juce::MidiBuffer& midi)
{
    auto& model = manager.getChordsModel();
    updateTransport (waitingBlocks.getNumSamples() + audio.getNumSamples());

    // The blocks that waited play first, each as it would have played, then the host values that
    // came with this block.
    playWaitingBlocks();
    model.applyWaitingHostValues();

    // MIDI learn sees every block, also while bypassed: a mapped bypass acts in this block.
    manager.getMidiMappingsManager().processMidi (midi);

    // Bypass: the incoming MIDI leaves unchanged and the audio stays silent.
    if (manager.bypassActive)
    {
        sendLateOutputOfBypassedBlock();
        passThroughBypassed (midi);
        putLateOutputAheadOf (midi);
        return;
    }

    endBypass();
    manager.getMidiManager().processKeyboardState (audio, midi);

    // Read once; a pending silence request ends the running repeat cycles before they add
    // repeats, and those this block starts after it, since their notes are released below.
    const auto silenceRequested = allNotesOffRequested.load();
    buildChords (audio.getNumSamples(), midi, silenceRequested);

    // A stop chord building served forgot its sounding notes: they are released here as well.
    const auto servedStops = model.getServedStopRequests();
    trackOrReleaseNotes (midi, silenceRequested || servedStops != stopRequestsSeen);
    stopRequestsSeen = servedStops;
    putLateOutputAheadOf (midi);

    if (silenceRequested)
        allNotesOffRequested.exchange (false);

    manager.getMidiRecorder().processBlock (midi);

    if (KrManager::isStandalone())
    {
        manager.getSampler().renderNextBlock (audio, midi);
        manager.getMidiManager().sendToOutputConnection (midi);
    }
}

void KrProcessor::holdBack (juce::AudioBuffer<float>& audio, juce::MidiBuffer& midi)
{
    // Played at the start of the next block that gets the model, block by block, so every note
    // comes out, in order, a little later: delayed notes and repeats fall due on the engine's
    // own clock, which runs on over the waiting blocks.
    keepForLater (audio, midi);

    // The standalone program's sampler keeps sounding what it plays (with nothing new).
    if (KrManager::isStandalone() && ! bypassed)
        manager.getSampler().renderNextBlock (audio, midi);
}

void KrProcessor::keepForLater (juce::AudioBuffer<float>& audio, juce::MidiBuffer& midi)
{
    // The host values set before this block wait with it, so they act where they came.
    waitingBlocks.keep (midi, audio.getNumSamples(), manager.getChordsModel().holdHostValuesForReplay());
    midi.clear();
}

void KrProcessor::buildChords (int numSamples, juce::MidiBuffer& midi, bool silenceRequested)
{
    manager.getChordsModel().processBlock (numSamples, midi);
    auto& repeater = manager.getMidiRepeater();

    if (silenceRequested)
        repeater.endAllCycles();

    repeater.processBlock (numSamples, midi);

    if (silenceRequested)
        repeater.endAllCycles();
}

void KrProcessor::playWaitingBlocks()
{
    if (waitingBlocks.isEmpty())
        return;

    // Each as it would have played, its output at the start of this block, in order: the host
    // values and the learned controls that came with it act just before its own notes, a bypass
    // among them passes its notes as they came.
    lateOutput.clear();
    lateWriter.begin (lateOutput);
    auto& model = manager.getChordsModel();
    auto& mappings = manager.getMidiMappingsManager();

    waitingBlocks.playEach (waitingScratch, [&] (juce::MidiBuffer& events, int numSamples, juce::uint32 hostValueMark) {
        model.applyHostValuesUpTo (hostValueMark);
        mappings.processMidi (events);

        if (manager.bypassActive)
        {
            startBypass();
            addLateOutput (events, false);
            return;
        }

        endBypass();
        manager.getMidiManager().showOnKeyboard (events);
        const auto silenceRequested = allNotesOffRequested.load();
        buildChords (numSamples, events, silenceRequested);
        const auto servedStops = model.getServedStopRequests();
        addLateOutput (events, silenceRequested || servedStops != stopRequestsSeen);
        stopRequestsSeen = servedStops;

        if (silenceRequested)
            allNotesOffRequested.exchange (false);
    });
}

void KrProcessor::addLateOutput (const juce::MidiBuffer& events, bool stopped)
{
    // As a block of its own: what must be released goes ahead of its events, what a stop ends
    // after them.
    const auto room = [this] { return juce::jmax (0, maxEventsPerBlock - lateOutput.getNumEvents()); };

    if (releasePending && ! stopped)
        releasePending = ! soundingNotes.release (lateWriter, 0, room());

    for (const auto event : events)
        lateWriter.add (event.data, event.numBytes, 0);

    soundingNotes.track (events);

    if (stopped)
        releasePending = ! soundingNotes.release (lateWriter, 0, room());
}

// A bypassed block's own MIDI is neither captured nor sent to the standalone program's output;
// what the blocks that waited played before it is this instance's output.
void KrProcessor::sendLateOutputOfBypassedBlock()
{
    if (lateOutput.isEmpty())
        return;

    manager.getMidiRecorder().processBlock (lateOutput);

    if (KrManager::isStandalone())
        manager.getMidiManager().sendToOutputConnection (lateOutput);
}

void KrProcessor::putLateOutputAheadOf (juce::MidiBuffer& midi)
{
    if (lateOutput.isEmpty())
        return;

    for (const auto event : midi)
        lateWriter.add (event.data, event.numBytes, event.samplePosition);

    // Copied back, not swapped: the reserved buffer stays ours, and the host's (which may be
    // smaller) never becomes one the next late output would have to grow here.
    midi.clear();
    lateWriter.begin (midi);

    for (const auto event : lateOutput)
        lateWriter.add (event.data, event.numBytes, event.samplePosition);

    lateOutput.clear();
}

void KrProcessor::processBlockBypassed (juce::AudioBuffer<float>& audio, juce::MidiBuffer& midi)
{
    const KrCallbackLockHold::InsideBlock insideBlock;
    handTheHostReservedStorage (midi);
    endWaitingAtEndOfRender();
    withTheModel (
        midi, [&] { passBypassedBlock (audio, midi); },
        [&] {
            keepForLater (audio, midi);
            juce::AudioProcessor::processBlockBypassed (audio, midi);
        });
    sendWithinHostLimit (midi);
}

void KrProcessor::passBypassedBlock (juce::AudioBuffer<float>& audio, juce::MidiBuffer& midi)
{
    manager.getChordsModel().applyWaitingHostValues();

    // The note-offs that open the first bypassed block are captured at the host's position.
    updateTransport (waitingBlocks.getNumSamples() + audio.getNumSamples());
    passThroughBypassed (midi);
    juce::AudioProcessor::processBlockBypassed (audio, midi);
}

void KrProcessor::startBypass()
{
    // While bypassed the keys' releases pass by chord building, so nothing would end what the
    // output holds on: the first bypassed block releases it ahead of its own events, and the
    // engine forgets the chords, their delayed notes and their repeats, so none of them starts
    // once bypass is off. The notes that pass through sound and are counted.
    if (std::exchange (bypassed, true))
        return;

    manager.getChordsModel().dropSoundingChords();
    manager.getMidiRepeater().endAllCycles();
    releasePending = releasePending || soundingNotes.holdsAny();

    // The standalone program's sampler renders nothing while bypassed: its voices end now
    // rather than sound on when bypass is off.
    if (KrManager::isStandalone())
        manager.getSampler().endAllVoices();
}

void KrProcessor::endBypass()
{
    // Where bypass ends, what passed through is released: its keys' releases will go to chord
    // building, which ends only chords it made.
    if (std::exchange (bypassed, false))
        releasePending = releasePending || soundingNotes.holdsAny();
}

void KrProcessor::passThroughBypassed (juce::MidiBuffer& midi)
{
    startBypass();

    // What waited passes through too (the host's bypass), ahead of the block's own input.
    if (! waitingBlocks.isEmpty())
        waitingBlocks.putAheadOf (midi, waitingScratch);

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
    const auto room = roomAfter (midi);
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

int KrProcessor::roomAfter (const juce::MidiBuffer& midi) const
{
    // The output of the blocks that waited goes ahead of this block's in the same host block.
    return juce::jmax (0, maxEventsPerBlock - midi.getNumEvents() - lateOutput.getNumEvents());
}

void KrProcessor::releaseBeforeBlock (juce::MidiBuffer& midi)
{
    const auto room = roomAfter (midi);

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
