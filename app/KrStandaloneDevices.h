#pragma once

#include <JuceHeader.h>

// The standalone program's devices as the settings page shows them: the audio device manager and
// the MIDI inputs the program listens to. The standalone holder implements this, so the editor
// includes nothing of the standalone program.
class KrStandaloneDevices
{
public:
    virtual ~KrStandaloneDevices() = default;

    virtual juce::AudioDeviceManager& getDeviceManager() = 0;

    virtual void setMidiInputEnabled (const juce::String& identifier, bool enabled) = 0;
    virtual bool isMidiInputEnabled (const juce::String& identifier) const = 0;
};
