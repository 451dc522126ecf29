#pragma once

#include <JuceHeader.h>

// The sampler's synthesiser. Its lock, held around every rendered block and every change of
// the sound list, is shared with the sampler so that it can swap sounds and read the sound list
// from the audio thread in step with the render.
class KrSamplerSynth : public juce::Synthesiser
{
public:
    const juce::CriticalSection& getLock() const noexcept { return lock; }
};
