#include "app/KrProcessor.h"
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
}

juce::AudioProcessorEditor* KrProcessor::createEditor()
{
    return new KrEditor (*this);
}
