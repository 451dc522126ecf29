#include "app/KrProcessor.h"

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
}

void KrProcessor::prepareToPlay (double sampleRate, int)
{
    if (! (sampleRate > 0.0) || ! std::isfinite (sampleRate))
        return;

    playhead.sampleRate = sampleRate;
    playhead.updateNoteLengths();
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
