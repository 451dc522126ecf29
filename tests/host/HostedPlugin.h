#pragma once

#include <JuceHeader.h>
#include <functional>
#include <string>
#include <utility>
#include <vector>

// Loads the built Velamor VST3 bundle the way a host does and runs MIDI blocks through it.
class HostedPlugin
{
public:
    // Live, the host plays to its outputs: a block that finds the plug-in's model busy with
    // another thread keeps its input and answers in a later block. Offline, the host renders a
    // bounce: each block waits for the model and answers for itself, so a test that reads one
    // block's output as the answer to that block's input renders offline.
    enum class Rendering
    {
        live,
        offline
    };

    // The bundle of this build unless another is named (a benchmark compares builds).
    explicit HostedPlugin (double sampleRate = 44100.0, int blockSize = 512, const juce::String& bundle = bundlePath(),
                           Rendering rendering = Rendering::live);
    explicit HostedPlugin (Rendering rendering) : HostedPlugin (44100.0, 512, bundlePath(), rendering) {}
    ~HostedPlugin();

    juce::AudioPluginInstance& get() { return *instance; }
    // Taken from the next block on.
    void setRendering (Rendering rendering) { instance->setNonRealtime (rendering == Rendering::offline); }
    const juce::PluginDescription& description() const { return desc; }

    // Runs one block; returns the MIDI the plug-in produced.
    juce::MidiBuffer process (const juce::MidiBuffer& input);
    juce::MidiBuffer process (std::initializer_list<std::pair<juce::MidiMessage, int>> events);

    juce::AudioBuffer<float>& lastAudio() { return audio; }

    // The plug-in's own state document inside the host's VST3 state, read and written the way a
    // host saves and restores a project.
    std::unique_ptr<juce::XmlElement> getPluginState();
    void setPluginState (const juce::XmlElement& state);
    // The same with the document's bytes as given, whatever they are.
    void setPluginStateText (const std::string& document);
    // Restores the state as setPluginState does, then runs the host's message loop until the
    // restart of the component that the plug-in asks for after a restore has reached the host;
    // false when it did not within 30 s. JUCE's hosting takes that restart from its message loop
    // through a context that keeps a plain pointer to the instance and may outlive it: a test
    // whose instance goes before the host's loop runs again takes it this way, while the
    // instance lives.
    bool setPluginStateAndTakeTheRestart (const juce::XmlElement& state);

    // The names of the programs in the plug-in's first program list, read through its VST3
    // unit interface as a validator reads them.
    juce::StringArray programListNames();

    static juce::String bundlePath();

private:
    juce::PluginDescription desc;
    std::unique_ptr<juce::AudioPluginInstance> instance;
    juce::AudioBuffer<float> audio;
    int blockSize;
};

// Every event of a MIDI buffer as (sample position, message), in buffer order.
std::vector<std::pair<int, juce::MidiMessage>> eventsOf (const juce::MidiBuffer& buffer);

// The state's MIDI mappings replaced by these (learnable names and controller numbers), as the
// plug-in stores them.
void setMidiMappings (juce::XmlElement& state, const std::vector<std::pair<juce::String, int>>& mappings);

// Writes a few presets into the plug-in's presets folder (below this run's home), where a new
// instance finds them when it scans its library; false when they could not be written.
bool writePresetsForTheLibrary();

// The name of the preset the plug-in says it loaded last, from its state.
juce::String loadedPresetOf (HostedPlugin& plugin);

// Presses a MIDI-learned controller (127, then 0) in blocks run on a thread of their own, as a
// host's audio thread runs them.
void pressController (HostedPlugin& plugin, int controller);

// The plug-in's host parameter of that name; throws when there is none.
juce::AudioProcessorParameter& hostParameter (HostedPlugin& plugin, const juce::String& name);

// Whether the condition holds within 30 seconds, looked at every few milliseconds (for what
// the plug-in's own message thread delivers while no host loop runs).
bool eventually (const std::function<bool()>& condition);
