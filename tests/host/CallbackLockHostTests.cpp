#include "host/HostedPlugin.h"
#include "host/LoadedModuleLockFigures.h"
#include <gtest/gtest.h>

// A host's benchmark reads the plug-in's count of the callback lock's holds outside a block from
// the loaded module. The built bundle exports it, and it stays at nothing while the host loads
// states and steps presets between blocks (as a MIDI-learned controller steps them): those are
// put in place under the chords model's lock, which the blocks only try.
TEST (HostedVst3, TheLoadedModuleTakesTheCallbackLockForNoStateOrPreset)
{
    ASSERT_TRUE (writePresetsForTheLibrary());
    HostedPlugin plugin;
    const LoadedModuleLockFigures figures (juce::File (HostedPlugin::bundlePath()));
    ASSERT_TRUE (figures.found()) << "the module does not export " << KrCallbackLockHold::exportedFunctionName;

    constexpr int nextPreset = 21;
    auto state = plugin.getPluginState();
    ASSERT_NE (state, nullptr);
    setMidiMappings (*state, { { "increment_Preset", nextPreset } });
    plugin.setPluginState (*state);
    plugin.process (juce::MidiBuffer());
    figures.reset();

    for (int i = 0; i < 3; ++i)
    {
        plugin.setPluginState (*state);

        const auto before = loadedPresetOf (plugin);
        pressController (plugin, nextPreset);
        ASSERT_TRUE (eventually ([&] { return loadedPresetOf (plugin) != before; })) << "step " << i;
    }

    EXPECT_EQ (figures.read().holds, 0u);
}
