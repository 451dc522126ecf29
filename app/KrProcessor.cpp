#include "app/KrProcessor.h"
#include "engine/tables/IdentifierStrings.h"
#include "engine/tables/KrIconCache.h"
#include "sampler/KrSampler.h"
#include "ui/shell/KrEditor.h"

KrProcessor::KrProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      manager (*this, &playhead),
      playhead (getCallbackLock())
{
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
    manager.getSampler().synth.setCurrentPlaybackSampleRate (sampleRate);
}

bool KrProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto& output = layouts.getMainOutputChannelSet();

    if (output != juce::AudioChannelSet::mono() && output != juce::AudioChannelSet::stereo())
        return false;

    return layouts.getMainInputChannelSet() == output;
}

void KrProcessor::processBlock (juce::AudioBuffer<float>& audio, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;
    audio.clear();
    updateTransport (audio.getNumSamples());
}

juce::int64 KrProcessor::positionForQuarterNotes (double ppqPosition, double samplesPerQuarter)
{
    const auto samples = std::floor (ppqPosition * samplesPerQuarter);
    return std::isfinite (samples) ? (juce::int64) samples : 0;
}

void KrProcessor::updateTransport (int numSamples)
{
    if (KrManager::isStandalone())
    {
        juce::ignoreUnused (numSamples);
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
    return new KrEditor (*this);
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
