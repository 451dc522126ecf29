#pragma once

#include <JuceHeader.h>

#define JUCE_VST3HEADERS_INCLUDE_HEADERS_ONLY 1
#include <juce_audio_processors/format_types/juce_VST3Headers.h>

// An edit controller of the test's own, made by the plug-in's factory and connected to the
// instance's component, as a host other than JUCE's makes and connects one: the test talks to
// the plug-in through the VST3 interfaces themselves. Given a component handler, the controller
// reports to it (edits, restarts) as it would to that host. Destroying it disconnects and
// terminates the controller.
class HostEditController
{
public:
    explicit HostEditController (juce::AudioPluginInstance& instance, Steinberg::Vst::IComponentHandler* handler = nullptr);
    ~HostEditController();

    Steinberg::Vst::IEditController& controller() { return *editController; }
    Steinberg::Vst::IComponent& component() { return *instanceComponent; }

    // The ID of the controller's parameter with this title; throws when there is none.
    Steinberg::Vst::ParamID parameterId (const juce::String& title);

private:
    void* module = nullptr;
    Steinberg::Vst::IComponent* instanceComponent = nullptr;
    Steinberg::Vst::IEditController* editController = nullptr;
    Steinberg::Vst::IConnectionPoint* componentConnection = nullptr;
    Steinberg::Vst::IConnectionPoint* controllerConnection = nullptr;

    JUCE_DECLARE_NON_COPYABLE (HostEditController)
};
