#include "host/HostedPlugin.h"
#include <gtest/gtest.h>

juce::String HostedPlugin::bundlePath()
{
    return VELAMOR_VST3_BUNDLE;
}

HostedPlugin::HostedPlugin (double sampleRate, int size) : audio (2, size), blockSize (size)
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile (types, bundlePath());

    if (types.isEmpty())
        throw std::runtime_error ("no plug-in type found in " + bundlePath().toStdString());

    desc = *types[0];
    juce::String error;
    instance = format.createInstanceFromDescription (desc, sampleRate, blockSize, error);

    if (instance == nullptr)
        throw std::runtime_error ("could not load the plug-in: " + error.toStdString());

    instance->enableAllBuses();
    instance->setPlayConfigDetails (2, 2, sampleRate, blockSize);
    instance->prepareToPlay (sampleRate, blockSize);
}

HostedPlugin::~HostedPlugin()
{
    if (instance != nullptr)
        instance->releaseResources();
}

juce::MidiBuffer HostedPlugin::process (const juce::MidiBuffer& input)
{
    juce::MidiBuffer midi (input);
    audio.clear();
    instance->processBlock (audio, midi);
    return midi;
}

juce::MidiBuffer HostedPlugin::process (std::initializer_list<std::pair<juce::MidiMessage, int>> events)
{
    juce::MidiBuffer input;
    for (auto& [message, position] : events)
        input.addEvent (message, position);
    return process (input);
}

std::vector<std::pair<int, juce::MidiMessage>> eventsOf (const juce::MidiBuffer& buffer)
{
    std::vector<std::pair<int, juce::MidiMessage>> events;
    for (const auto metadata : buffer)
        events.emplace_back (metadata.samplePosition, metadata.getMessage());
    return events;
}
