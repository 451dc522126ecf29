/*
 * Loads a VST3 bundle through JUCE's VST3 format, prepares it for stereo blocks and runs MIDI
 * blocks through it against a cleared audio buffer. The plug-in's own state document is reached by
 * unwrapping the host's state: binary XML, then the base64 component stream under "IComponent",
 * then the plug-in's XML chunk. Writing rebuilds that chunk and keeps the framework data behind
 * it. Free helpers turn buffers into event lists, edit a state's MIDI mappings, write presets,
 * press controllers from a thread of their own, find parameters and poll conditions.
 */
#include "host/HostedPlugin.h"
#include "host/HostedEditor.h"
#include <stdexcept>
#include <thread>

// The VST3 SDK's interface types (IComponent, IUnitInfo) are needed by programListNames.
#define JUCE_VST3HEADERS_INCLUDE_HEADERS_ONLY 1
#include <juce_audio_processors/format_types/juce_VST3Headers.h>

juce::String HostedPlugin::bundlePath()
{
    return VELAMOR_VST3_BUNDLE;
}

HostedPlugin::HostedPlugin (double sampleRate, int size, const juce::String& bundle, Rendering rendering)
    : audio (2, size), blockSize (size)
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile (types, bundle);

    if (types.isEmpty())
        throw std::runtime_error ("no plug-in type found in " + bundle.toStdString());

    // Only the first type found is loaded.
    desc = *types[0];
    juce::String error;
    instance = format.createInstanceFromDescription (desc, sampleRate, blockSize, error);

    // Throwing here keeps every later method from dereferencing a null instance.
    if (instance == nullptr)
        throw std::runtime_error ("could not load the plug-in: " + error.toStdString());

    // Buses, channel layout and rendering mode are all set before prepareToPlay, so the first
    // block already runs as configured.
    instance->enableAllBuses();
    instance->setPlayConfigDetails (2, 2, sampleRate, blockSize);
    // Every block tells the plug-in how it is run.
    setRendering (rendering);
    instance->prepareToPlay (sampleRate, blockSize);
}

HostedPlugin::~HostedPlugin()
{
    if (instance != nullptr)
        instance->releaseResources();
}

juce::MidiBuffer HostedPlugin::process (const juce::MidiBuffer& input)
{
    // processBlock replaces the MIDI in place, so the input is copied and the copy returned as the
    // output.
    juce::MidiBuffer midi (input);
    // Clearing each block keeps the last block's output out of this block's input; lastAudio shows
    // what this block produced.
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

namespace
{
// The host's VST3 state: "VST3PluginState" with the component's stream in base64 under
// "IComponent". That stream is the plug-in's chunk followed by the framework's private data.
std::unique_ptr<juce::XmlElement> hostStateOf (juce::AudioPluginInstance& instance)
{
    juce::MemoryBlock block;
    instance.getStateInformation (block);
    return juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
}

juce::MemoryBlock componentStreamOf (const juce::XmlElement& hostState)
{
    juce::MemoryBlock stream;

    if (auto* component = hostState.getChildByName ("IComponent"))
        stream.fromBase64Encoding (component->getAllSubText());

    return stream;
}
} // namespace

std::unique_ptr<juce::XmlElement> HostedPlugin::getPluginState()
{
    const auto hostState = hostStateOf (*instance);

    // An unreadable host state gives a null document, which callers check, not an exception.
    if (hostState == nullptr)
        return {};

    const auto stream = componentStreamOf (*hostState);
    // With no "IComponent" child the stream is empty and the result is null.
    return juce::AudioProcessor::getXmlFromBinary (stream.getData(), (int) stream.getSize());
}

void HostedPlugin::setPluginState (const juce::XmlElement& state)
{
    setPluginStateText (state.toString (juce::XmlElement::TextFormat().singleLine()).toStdString());
}

void HostedPlugin::setPluginStateText (const std::string& document)
{
    auto hostState = hostStateOf (*instance);
    if (hostState == nullptr)
        throw std::runtime_error ("the host state could not be read");

    const auto stream = componentStreamOf (*hostState);
    // A chunk is at least 9 bytes: 4 of magic, 4 of length and the closing NUL.
    if (stream.getSize() < 9)
        throw std::runtime_error ("the plug-in wrote no state");

    // Keep what follows the plug-in's chunk (its length is in the chunk's header).
    const auto chunkSize = 9 + (size_t) juce::ByteOrder::littleEndianInt (static_cast<const char*> (stream.getData()) + 4);
    // The framework's layout of an XML chunk: magic number, length, text, NUL.
    juce::MemoryBlock rebuilt;
    {
        // The stream writes into an empty block and is closed by this scope before the tail is
        // appended behind it.
        juce::MemoryOutputStream out (rebuilt, false);
        out.writeInt (0x21324356);
        out.writeInt ((int) document.size());
        // The document's bytes go in raw, so broken UTF-8 or markup reaches the plug-in exactly as
        // given.
        out.write (document.data(), document.size());
        out.writeByte (0);
    }
    rebuilt.append (static_cast<const char*> (stream.getData()) + chunkSize, stream.getSize() - chunkSize);

    // The stream read above came from this child, so it exists here.
    auto* component = hostState->getChildByName ("IComponent");
    component->deleteAllTextElements();
    component->addTextElement (rebuilt.toBase64Encoding());

    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (*hostState, block);
    // The rebuilt state is restored through setStateInformation, the same call a host makes when
    // loading a project.
    instance->setStateInformation (block.getData(), (int) block.getSize());
}

bool HostedPlugin::setPluginStateAndTakeTheRestart (const juce::XmlElement& state)
{
    struct Restarts : juce::AudioProcessorListener
    {
        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
        // Once any change carries programChanged, taken stays true.
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
        {
            taken = taken || details.programChanged;
        }

        bool taken = false;
    } restarts;

    instance->addListener (&restarts);
    setPluginState (state);
    // The listener is removed before it goes out of scope whether or not the restart arrived.
    const auto taken = pumpHostUntil ([&restarts] { return restarts.taken; });
    instance->removeListener (&restarts);
    return taken;
}

juce::StringArray HostedPlugin::programListNames()
{
    struct ComponentOf : juce::ExtensionsVisitor
    {
        // Only a VST3 client sets the pointer; other formats leave it null and the method returns
        // an empty list.
        void visitVST3Client (const VST3Client& client) override { component = client.getIComponentPtr(); }
        Steinberg::Vst::IComponent* component = nullptr;
    } visitor;

    instance->getExtensions (visitor);
    auto* component = visitor.component;
    Steinberg::Vst::IUnitInfo* units = nullptr;

    // A successful queryInterface hands back a reference, released after the names are read.
    if (component == nullptr
        || component->queryInterface (Steinberg::Vst::IUnitInfo_iid, (void**) &units) != Steinberg::kResultOk
        || units == nullptr)
        return {};

    juce::StringArray names;
    Steinberg::Vst::ProgramListInfo list {};

    // Only the first program list is read; a plug-in with none gives an empty list.
    if (units->getProgramListCount() > 0 && units->getProgramListInfo (0, list) == Steinberg::kResultOk)
    {
        for (Steinberg::int32 i = 0; i < list.programCount; ++i)
        {
            // The zeroed buffer makes a failed getProgramName yield an empty name.
            Steinberg::Vst::String128 name {};
            units->getProgramName (list.id, i, name);
            names.add (juce::String (juce::CharPointer_UTF16 ((juce::CharPointer_UTF16::CharType*) name)));
        }
    }

    units->release();
    return names;
}

std::vector<std::pair<int, juce::MidiMessage>> eventsOf (const juce::MidiBuffer& buffer)
{
    std::vector<std::pair<int, juce::MidiMessage>> events;
    for (const auto metadata : buffer)
        events.emplace_back (metadata.samplePosition, metadata.getMessage());
    return events;
}

void setMidiMappings (juce::XmlElement& state, const std::vector<std::pair<juce::String, int>>& mappings)
{
    // Removing the old child keeps a single "midiMappings" element in the state.
    if (auto* old = state.getChildByName ("midiMappings"))
        state.removeChildElement (old, true);

    // The layout is midiMappings, then one Map, then an M entry per mapping with its name and
    // controller number.
    auto* map = state.createNewChildElement ("midiMappings")->createNewChildElement ("Map");

    for (const auto& [name, controller] : mappings)
    {
        auto* entry = map->createNewChildElement ("M");
        entry->setAttribute ("name", name);
        entry->setAttribute ("cc", controller);
    }
}

bool writePresetsForTheLibrary()
{
    const auto folder = juce::File::getSpecialLocation (juce::File::userMusicDirectory)
                            .getChildFile ("Quillon/Velamor/Presets/Host tests");

    if (! folder.createDirectory())
        return false;

    for (auto name : { "Amber", "Bloom", "Cedar" })
    {
        // Each preset carries only a name, an author and an empty chordsModel, written as
        // "<name>.krvl".
        juce::XmlElement preset ("KrPresetTag");
        preset.setAttribute ("name", name);
        preset.setAttribute ("author", "Host");
        preset.createNewChildElement ("chordsModel");

        if (! preset.writeTo (folder.getChildFile (juce::String (name) + ".krvl")))
            return false;
    }

    return true;
}

juce::String loadedPresetOf (HostedPlugin& plugin)
{
    const auto state = plugin.getPluginState();
    const auto* library = state != nullptr ? state->getChildByName ("libraryManager") : nullptr;
    return library != nullptr ? library->getStringAttribute ("loadedPreset") : juce::String();
}

void pressController (HostedPlugin& plugin, int controller)
{
    // The thread is joined before returning, so the captured references stay valid; both blocks
    // run on it in order, 127 first.
    std::thread audio ([&] {
        plugin.process ({ { juce::MidiMessage::controllerEvent (1, controller, 127), 0 } });
        plugin.process ({ { juce::MidiMessage::controllerEvent (1, controller, 0), 0 } });
    });
    audio.join();
}

juce::AudioProcessorParameter& hostParameter (HostedPlugin& plugin, const juce::String& name)
{
    // Names are compared as truncated to 64 characters.
    for (auto* parameter : plugin.get().getParameters())
        if (parameter->getName (64) == name)
            return *parameter;

    throw std::runtime_error ("no host parameter " + name.toStdString());
}

bool eventually (const std::function<bool()>& condition)
{
    // A condition true at once returns without sleeping; otherwise it is checked every 5 ms until
    // 30000 ms have passed.
    const auto end = juce::Time::getMillisecondCounterHiRes() + 30000.0;

    while (! condition())
    {
        if (juce::Time::getMillisecondCounterHiRes() > end)
            return false;

        juce::Thread::sleep (5);
    }

    return true;
}
