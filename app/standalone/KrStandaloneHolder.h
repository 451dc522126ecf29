#pragma once

#include "app/KrStandaloneDevices.h"
#include <JuceHeader.h>

class KrManager;
class KrEditor;

// Owns the standalone program's processor, its editor, the audio device manager and the player
// that runs the processor in the device callback; keeps the settings file "state.krx". It gives
// the settings page the devices.
class KrStandaloneHolder : public juce::AudioIODeviceCallback,
                           public KrStandaloneDevices
{
public:
    KrStandaloneHolder();
    ~KrStandaloneHolder() override;

    void audioDeviceIOCallbackWithContext (const float* const* inputs, int numInputs, float* const* outputs,
                                           int numOutputs, int numSamples,
                                           const juce::AudioIODeviceCallbackContext& context) override;
    void audioDeviceAboutToStart (juce::AudioIODevice* device) override;
    void audioDeviceStopped() override;

    void loadSettings();
    bool saveSettings();

    void setMidiInputEnabled (const juce::String& identifier, bool enabled) override;
    bool isMidiInputEnabled (const juce::String& identifier) const override;

    juce::AudioProcessor& getProcessor() { return *processor; }
    KrEditor* getEditor() { return editor.get(); }
    KrManager& getManager() { return *manager; }
    juce::AudioDeviceManager& getDeviceManager() override { return deviceManager; }
    const juce::File& getSettingsFile() const { return settingsFile; }

private:
    void openAudioDevice (const juce::String& preferredDeviceName);

    std::unique_ptr<juce::AudioProcessor> processor;
    std::unique_ptr<KrEditor> editor;
    KrManager* manager = nullptr;
    juce::AudioDeviceManager deviceManager;
    juce::AudioProcessorPlayer player;
    juce::File settingsFile;

    JUCE_DECLARE_NON_COPYABLE (KrStandaloneHolder)
};
