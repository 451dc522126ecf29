#pragma once

#include <JuceHeader.h>

// The sampler's synthesiser. Its lock, held around every rendered block and every change of
// the sound list, is shared with the sampler so that it can swap sounds and read the sound list
// from the audio thread in step with the render. Voice stealing works on a list reserved up
// front, so a stolen note allocates nothing on the audio thread.
class KrSamplerSynth : public juce::Synthesiser
{
public:
    // Voices beyond this many would make stealing allocate.
    static constexpr int maximumVoices = 64;

    KrSamplerSynth();

    const juce::CriticalSection& getLock() const noexcept { return lock; }

protected:
    juce::SynthesiserVoice* findVoiceToSteal (juce::SynthesiserSound* soundToPlay, int midiChannel, int midiNoteNumber) const override;

private:
    mutable juce::Array<juce::SynthesiserVoice*> stealCandidates;
};
