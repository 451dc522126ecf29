#pragma once

#include <JuceHeader.h>

class KrExposedParameter;

// What the sampler needs of the instance that owns it. The sampler sees nothing outside
// sampler/, engine/ and JUCE; the manager implements this, tests may bring a small owner of
// their own.
class KrSamplerOwner
{
public:
    virtual ~KrSamplerOwner() = default;

    // Sends a model value to the host as one gesture; nothing in the standalone program or for
    // a null parameter. Safe from any thread.
    virtual void setExposedParameterValue (KrExposedParameter* parameter, float value) = 0;
};
