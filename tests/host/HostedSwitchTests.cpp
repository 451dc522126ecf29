#include "host/HostedEditor.h"
#include "host/HostedPlugin.h"
#include "x11/XdoTool.h"
#include <array>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

// The six switches the host sees as parameters. Whatever turns one inside the plug-in (the
// editor's button, a preset, a MIDI-learned controller) tells the host, with a gesture, so that
// the host's switch shows the plug-in's state and touch or write automation can record it; a
// state that the host restores itself reaches the plug-in without being sent back.
namespace
{
using P = juce::Point<int>;

struct Switch
{
    const char* parameterName; // as the host lists it
    const char* identifier;    // its MIDI-learn name
    const char* attribute;     // in the chords model's stored state
    bool inScaleElement;       // stored in the model's "scale" element
    bool defaultOn;
    P button; // in the editor at its default size
};

const Switch switches[] = {
    { "RETRIGGER SCALE", "retrigger_Scale", "retriggerScaleActive", true, false, { 432, 700 } },
    { "RETRIGGER SCALE ROOT", "retrigger_Scale_Root", "retriggerRootScaleActive", true, false, { 305, 700 } },
    { "SINGLE CHORD MODE", "single_Chord_Mode", "singleChordModeActive", false, true, { 137, 597 } },
    { "SELECT PAD FROM MIDI", "select_Pad_From_Midi", "selectPadFromMidi", false, true, { 784, 597 } },
    { "SHOW SCALE KEYBOARD", "show_Scale_Keyboard", "showScaleKeyaboard", true, false, { 656, 700 } },
    { "PLAY PAD WHEN SELECTED", "play_Pad_When_Selected", "playPadWhenSelected", false, true, { 740, 597 } },
};

constexpr size_t numSwitches = std::size (switches);

// The host's side of the six switches: their values and the gestures the plug-in sent for each
// (from the plug-in's message thread, which is the host's only while an editor is open).
class HostSwitches : private juce::AudioProcessorParameter::Listener
{
public:
    explicit HostSwitches (HostedPlugin& plugin)
    {
        for (size_t row = 0; row < numSwitches; ++row)
        {
            for (auto* parameter : plugin.get().getParameters())
                if (parameter->getName (64) == switches[row].parameterName)
                    parameters[row] = parameter;

            if (parameters[row] == nullptr)
                throw std::runtime_error (std::string ("no host parameter ") + switches[row].parameterName);

            parameters[row]->addListener (this);
        }
    }

    ~HostSwitches() override
    {
        for (auto* parameter : parameters)
            parameter->removeListener (this);
    }

    bool isOn (size_t row) const { return parameters[row]->getValue() > 0.5f; }
    int gestures (size_t row) const { return gestureCounts[row]; }

private:
    void parameterValueChanged (int, float) override {}

    void parameterGestureChanged (int index, bool starting) override
    {
        for (size_t row = 0; row < numSwitches; ++row)
            if (starting && parameters[row]->getParameterIndex() == index)
                ++gestureCounts[row];
    }

    std::array<juce::AudioProcessorParameter*, numSwitches> parameters {};
    std::array<std::atomic<int>, numSwitches> gestureCounts {};
};

juce::XmlElement& elementOf (juce::XmlElement& chordsModel, const Switch& s)
{
    auto* scale = chordsModel.getChildByName ("scale");
    return s.inScaleElement && scale != nullptr ? *scale : chordsModel;
}

// The plug-in's own chords model with every switch turned from its default.
std::unique_ptr<juce::XmlElement> switchedChordsModel (HostedPlugin& plugin)
{
    const auto state = plugin.getPluginState();
    const auto* model = state != nullptr ? state->getChildByName ("chordsModel") : nullptr;

    if (model == nullptr)
        throw std::runtime_error ("the plug-in's state holds no chords model");

    auto switched = std::make_unique<juce::XmlElement> (*model);

    for (const auto& s : switches)
        elementOf (*switched, s).setAttribute (s.attribute, s.defaultOn ? 0 : 1);

    return switched;
}

using Mappings = std::vector<std::pair<juce::String, int>>;

void restoreWithMappings (HostedPlugin& plugin, const Mappings& mappings)
{
    auto state = plugin.getPluginState();
    setMidiMappings (*state, mappings);
    plugin.setPluginState (*state);
}

// Every switch away from its default, each heard with a gesture.
void expectEverySwitchTurnedWithAGesture (const HostSwitches& host)
{
    for (size_t row = 0; row < numSwitches; ++row)
    {
        const auto turned = ! switches[row].defaultOn;
        EXPECT_TRUE (pumpHostUntil ([&] { return host.isOn (row) == turned && host.gestures (row) > 0; }))
            << switches[row].parameterName << ": the host's switch shows " << host.isOn (row) << " after "
            << host.gestures (row) << " gestures";
    }
}
} // namespace

TEST (HostedSwitches, EachSwitchTheEditorTurnsReachesTheHost)
{
    if (! xdotool::available())
        GTEST_SKIP() << "xdotool is not installed (scripts/setup.sh installs it)";

    HostedPlugin plugin;
    const HostSwitches host (plugin);
    HostedEditorWindow shown (plugin.get());

    // Each switch on and off again (or off and on), so the editor's layout is back before the
    // next row's click.
    for (size_t row = 0; row < numSwitches; ++row)
    {
        for (const auto turned : { ! switches[row].defaultOn, switches[row].defaultOn })
        {
            const auto gesturesBefore = host.gestures (row);
            shown.click (switches[row].button);
            EXPECT_TRUE (pumpHostUntil ([&] { return host.isOn (row) == turned && host.gestures (row) > gesturesBefore; }))
                << switches[row].parameterName << " turned " << (turned ? "on" : "off") << " in the editor";
        }
    }
}

TEST (HostedSwitches, EachSwitchALoadedPresetTurnsReachesTheHost)
{
    // A preset of the library (without an author it comes first, so the next-preset command
    // loads it) with every switch turned; the library is scanned when the instance starts.
    {
        HostedPlugin source;
        juce::XmlElement preset ("KrPresetTag");
        preset.setAttribute ("name", "Switched");
        preset.setAttribute ("author", "");
        preset.addChildElement (switchedChordsModel (source).release());
        const auto folder = juce::File::getSpecialLocation (juce::File::userMusicDirectory).getChildFile ("Quillon/Velamor/Presets/Switches");
        ASSERT_TRUE (folder.createDirectory());
        ASSERT_TRUE (preset.writeTo (folder.getChildFile ("Switched.krvl")));
    }

    HostedPlugin plugin;
    restoreWithMappings (plugin, { { "increment_Preset", 21 } });
    const HostSwitches host (plugin);

    pressController (plugin, 21);
    ASSERT_TRUE (pumpHostUntil ([&] {
        const auto state = plugin.getPluginState();
        const auto* library = state != nullptr ? state->getChildByName ("libraryManager") : nullptr;
        return library != nullptr && library->getStringAttribute ("loadedPreset") == "Switched";
    })) << "the preset was not loaded";

    expectEverySwitchTurnedWithAGesture (host);
}

TEST (HostedSwitches, EachSwitchAMidiLearnedControllerTurnsReachesTheHost)
{
    HostedPlugin plugin;
    Mappings mappings;

    for (int row = 0; row < (int) numSwitches; ++row)
        mappings.emplace_back (switches[row].identifier, 30 + row);

    restoreWithMappings (plugin, mappings);
    const HostSwitches host (plugin);

    for (int row = 0; row < (int) numSwitches; ++row)
        pressController (plugin, 30 + row);

    expectEverySwitchTurnedWithAGesture (host);
}

// The host restores a project: its switches take the restored values, and the plug-in sends
// nothing back (a gesture would be recorded as a change of the user's). Then a MIDI-learned
// controller turns SINGLE CHORD MODE back: the plug-in hands its calls to the host in order, so
// once that gesture is there, any gesture the restore caused would be there too.
TEST (HostedSwitches, AStateTheHostRestoresTurnsEachSwitchWithoutAGesture)
{
    HostedPlugin plugin;
    const HostSwitches host (plugin);
    auto state = plugin.getPluginState();
    ASSERT_NE (state, nullptr);
    auto* model = state->getChildByName ("chordsModel");
    ASSERT_NE (model, nullptr);
    state->replaceChildElement (model, switchedChordsModel (plugin).release());
    setMidiMappings (*state, { { "single_Chord_Mode", 40 } });

    plugin.setPluginState (*state);

    for (size_t row = 0; row < numSwitches; ++row)
        EXPECT_EQ (host.isOn (row), ! switches[row].defaultOn) << switches[row].parameterName;

    constexpr size_t singleChordMode = 2;
    pressController (plugin, 40);
    ASSERT_TRUE (pumpHostUntil ([&] { return host.gestures (singleChordMode) > 0; }));
    EXPECT_TRUE (host.isOn (singleChordMode));

    for (size_t row = 0; row < numSwitches; ++row)
        EXPECT_EQ (host.gestures (row), row == singleChordMode ? 1 : 0) << switches[row].parameterName;
}
