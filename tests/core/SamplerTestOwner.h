#pragma once

#include "sampler/KrSampler.h"
#include "sampler/KrSamplerOwner.h"

// The sampler without a processor: the small owner it needs, which records what it asks of it.
class SamplerTestOwner : public KrSamplerOwner
{
public:
    void setExposedParameterValue (KrExposedParameter* parameter, float value) override
    {
        pushedParameters.add (parameter);
        pushedValues.add (value);
    }

    // As the processor prepares it.
    void prepare (double sampleRate) { sampler.synth.setCurrentPlaybackSampleRate (sampleRate); }

    juce::Array<KrExposedParameter*> pushedParameters;
    juce::Array<float> pushedValues;
    KrSampler sampler { *this };
};
