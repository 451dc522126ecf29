#include "host/HostedPlugin.h"
#include "host/LoadedModuleLockFigures.h"
#include <gtest/gtest.h>

// A host's benchmark reads the plug-in's count of the callback lock's holds from the loaded
// module: the built bundle exports it, and a state the host loads is counted there.
TEST (HostedVst3, TheLoadedModuleCountsTheCallbackLockHoldOfAHostStateLoad)
{
    HostedPlugin plugin;
    const LoadedModuleLockFigures figures (juce::File (HostedPlugin::bundlePath()));
    ASSERT_TRUE (figures.found()) << "the module does not export " << KrCallbackLockHold::exportedFunctionName;

    const auto state = plugin.getPluginState();
    ASSERT_NE (state, nullptr);
    plugin.process (juce::MidiBuffer());
    figures.reset();

    plugin.setPluginState (*state);

    const auto afterLoad = figures.read();
    EXPECT_GE (afterLoad.holds, 1u);
    EXPECT_GT (afterLoad.longestNanoseconds, 0u);
    EXPECT_GE (afterLoad.totalNanoseconds, afterLoad.longestNanoseconds);
    EXPECT_GT (afterLoad.totalCpuNanoseconds, 0u);
}
