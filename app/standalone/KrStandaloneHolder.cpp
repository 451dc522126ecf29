/*
 * Runs the processor as a standalone program: the holder builds it, opens an audio device, routes
 * the device callback through a player into it, and reads and writes an XML settings file. The
 * constructor's order matters: processor, device, player, settings, then editor, so the stored
 * editor size is in place before the editor is made. loadSettings may reopen the device and enable
 * MIDI inputs; saveSettings writes the same elements back in the shape loadSettings reads. The
 * destructor detaches the audio path before the processor goes.
 */
#include "app/standalone/KrStandaloneHolder.h"
#include "app/KrMidiMappingsManager.h"
#include "app/KrProcessor.h"
#include "engine/tables/IdentifierStrings.h"
#include "engine/tables/KrXmlFiles.h"
#include "ui/shell/KrEditor.h"

using tables::readXmlFile;
using tables::writeXmlToFile;

KrStandaloneHolder::KrStandaloneHolder()
{
    // The wrapper type is set only while the processor is constructed, so it sees itself as
    // standalone; it is then put back to undefined.
    juce::PluginHostType::jucePlugInClientCurrentWrapperType = juce::AudioProcessor::wrapperType_Standalone;
    auto krProcessor = std::make_unique<KrProcessor>();
    juce::PluginHostType::jucePlugInClientCurrentWrapperType = juce::AudioProcessor::wrapperType_Undefined;

    // The manager lives inside the processor, so this pointer is valid only while processor does.
    manager = &krProcessor->getManager();
    processor = std::move (krProcessor);
    processor->disableNonMainBuses();
    // Placeholder rate and block size until the player prepares the processor with the device's
    // own in audioDeviceAboutToStart.
    processor->setRateAndBufferSizeDetails (44100.0, 512);

    deviceManager.addAudioCallback (this);
    // An empty name opens the default device, so there is a device even with no settings file.
    openAudioDevice ({});
    player.setProcessor (processor.get());

    settingsFile = manager->getAppDataFolder().getChildFile ("state." + KrIds::settingsExtension);
    loadSettings();

    // A null result (not a KrEditor) leaves the settings page without the devices.
    editor.reset (dynamic_cast<KrEditor*> (processor->createEditorIfNeeded()));

    if (editor != nullptr)
        editor->getSettingsPanel().setStandaloneDevices (this);
}

KrStandaloneHolder::~KrStandaloneHolder()
{
    if (editor != nullptr)
        processor->editorBeingDeleted (editor.get());

    // Callback and player are detached before the device closes and the processor is destroyed, so
    // the audio thread never reaches a processor being torn down.
    deviceManager.removeAudioCallback (this);
    player.setProcessor (nullptr);
    deviceManager.closeAudioDevice();
    editor.reset();
    processor.reset();
}

void KrStandaloneHolder::openAudioDevice (const juce::String& preferredDeviceName)
{
    const auto outputs = processor->getMainBusNumOutputChannels();
    // No inputs, the main bus's outputs; true falls back to the default device when the preferred
    // one cannot be opened.
    deviceManager.initialise (0, outputs, nullptr, true, preferredDeviceName, nullptr);
}

void KrStandaloneHolder::audioDeviceIOCallbackWithContext (const float* const* inputs, int numInputs,
                                                           float* const* outputs, int numOutputs, int numSamples,
                                                           const juce::AudioIODeviceCallbackContext& context)
{
    player.audioDeviceIOCallbackWithContext (inputs, numInputs, outputs, numOutputs, numSamples, context);
}

void KrStandaloneHolder::audioDeviceAboutToStart (juce::AudioIODevice* device)
{
    player.audioDeviceAboutToStart (device);
    // The MIDI output is picked up again each time the device starts.
    player.setMidiOutput (deviceManager.getDefaultMidiOutput());
}

void KrStandaloneHolder::audioDeviceStopped()
{
    player.audioDeviceStopped();
}

void KrStandaloneHolder::setMidiInputEnabled (const juce::String& identifier, bool enabled)
{
    deviceManager.setMidiInputDeviceEnabled (identifier, enabled);

    // The player is registered as the input's callback so its messages reach the processor.
    if (enabled)
        deviceManager.addMidiInputDeviceCallback (identifier, &player);
    else
        deviceManager.removeMidiInputDeviceCallback (identifier, &player);
}

bool KrStandaloneHolder::isMidiInputEnabled (const juce::String& identifier) const
{
    return deviceManager.isMidiInputDeviceEnabled (identifier);
}

void KrStandaloneHolder::loadSettings()
{
    const auto root = readXmlFile (settingsFile);

    // A missing or unreadable file, or another root tag, loads nothing and the defaults stay.
    if (root == nullptr || ! root->hasTagName (KrIds::stateIdentifier))
        return;

    // 900 by 810 (10 : 9) when the attributes are absent.
    manager->setEditorSize (root->getIntAttribute ("e-width", 900), root->getIntAttribute ("e-height", 810), true);

    if (auto* settings = root->getChildByName ("Settings"))
    {
        openAudioDevice (settings->getStringAttribute ("audio-device"));

        if (auto* midi = settings->getChildByName ("Midi"))
            manager->getMidiManager().loadFromXml (midi, false);

        if (auto* inputs = settings->getChildByName ("MIDI-Inputs"))
            for (auto* input : inputs->getChildIterator())
                setMidiInputEnabled (input->getAllSubText(), true);
    }

    // The mappings sit one level deeper than the writer's own element: "state" > "midiMappings"
    // > "midiMappings" > "Map".
    if (auto* state = root->getChildByName ("state"))
        manager->getMidiMappingsManager().loadFromXml (state->getChildByName ("midiMappings"), false);
}

bool KrStandaloneHolder::saveSettings()
{
    juce::XmlElement root (KrIds::stateIdentifier);
    root.setAttribute ("pv", "1.0.0");
    root.setAttribute ("e-width", manager->editorWidth.load());
    root.setAttribute ("e-height", manager->editorHeight.load());

    auto* settings = root.createNewChildElement ("Settings");
    auto* device = deviceManager.getCurrentAudioDevice();
    const auto deviceName = device != nullptr ? device->getName() : juce::String();
    // An empty device name is stored as "DeviceDefault", never as an empty attribute.
    settings->setAttribute ("audio-device", deviceName.isEmpty() ? juce::String ("DeviceDefault") : deviceName);

    manager->getMidiManager().saveToXml (settings->createNewChildElement ("Midi"));

    auto* inputs = settings->createNewChildElement ("MIDI-Inputs");
    // Only inputs both available now and enabled are written; one unplugged at save time is
    // dropped.
    for (const auto& info : juce::MidiInput::getAvailableDevices())
        if (deviceManager.isMidiInputDeviceEnabled (info.identifier))
            inputs->createNewChildElement ("I")->addTextElement (info.identifier);

    auto* mappings = root.createNewChildElement ("state")->createNewChildElement ("midiMappings");
    manager->getMidiMappingsManager().saveToXml (mappings, false);

    // False when the file cannot be written.
    return writeXmlToFile (settingsFile, root);
}
