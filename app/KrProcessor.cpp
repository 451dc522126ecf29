#include "app/KrProcessor.h"
#include "engine/chords/KrMidiRecorder.h"
#include "engine/tables/KrIconCache.h"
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

    // Transport, standalone program: its own clock runs only while MIDI capture is on.
    if (KrManager::isStandalone() && manager.getMidiRecorder().isCaptureActive())
        playhead.position += audio.getNumSamples();

    //------------------------------------------------------------------------------------------
    // MIDI capture, after the all-notes-off step: the block's final MIDI, unless bypassed.
    if (! manager.bypassActive)
        manager.getMidiRecorder().processBlock (midi);
}

juce::AudioProcessorEditor* KrProcessor::createEditor()
{
    return new KrEditor (*this);
}
