/*
 * Tests the manager's editor settings: their starting values, which setters notify listeners and
 * when, and how a change made on another thread is delivered. A listener records each notification
 * as one line of text, so a test can compare the order and values in one array. The fixture adds
 * the listener in SetUp and removes it in TearDown, around a processor that owns the manager.
 */
#include "app/KrProcessor.h"
#include "support/TestSupport.h"
#include <gtest/gtest.h>
#include <thread>

namespace
{
// Each notification is logged as a name and value, such as "bypass 1" or "size 900x810".
struct SettingsLog : KrManager::Listener
{
    void editorSizeChanged (std::pair<int, int> size) override { log.add ("size " + juce::String (size.first) + "x" + juce::String (size.second)); }
    void extraPanelChanged (KrExtraPanel p) override { log.add ("panel " + juce::String ((int) p)); }
    void showToolTipsChanged (bool b) override { log.add ("tips " + juce::String ((int) b)); }
    void showLibraryPanelChanged (bool b) override { log.add ("library " + juce::String ((int) b)); }
    void showSavePresetPanelChanged (bool b) override { log.add ("save " + juce::String ((int) b)); }
    void showColoursBarChanged (bool b) override { log.add ("colours " + juce::String ((int) b)); }
    void bypassActiveChanged (bool b) override { log.add ("bypass " + juce::String ((int) b)); }
    juce::StringArray log;
};

struct ManagerSettings : ::testing::Test
{
    KrProcessor processor;
    KrManager& manager = processor.getManager();
    SettingsLog listener;
    void SetUp() override { manager.addListener (&listener); }
    void TearDown() override { manager.removeListener (&listener); }
};
}

TEST_F (ManagerSettings, StartsWithTheDefaultEditorSettings)
{
    EXPECT_EQ (manager.editorWidth, 900);
    EXPECT_EQ (manager.editorHeight, 810);
    EXPECT_EQ (manager.extraPanel, KrExtraPanel::none);
    EXPECT_TRUE (manager.showToolTips);
    EXPECT_FALSE (manager.showLibraryPanel || manager.showSavePresetPanel || manager.showColoursBar || manager.bypassActive);
    EXPECT_TRUE (manager.updateAlertActive);
    EXPECT_FALSE (manager.latestVersionConfirmed);
}

// Setting an unchanged value does not notify: the second bypass and settings calls are silent.
// With its flag true, setEditorSize notifies even for the current size. With the flag false, it
// stores the new size without notifying.
TEST_F (ManagerSettings, SettersNotifyOnlyOnChangeButTheEditorSizeAlwaysWhenAsked)
{
    manager.setBypassActive (true);
    manager.setBypassActive (true);
    manager.setShowToolTips (false);
    manager.setShowLibraryPanel (true);
    manager.setShowSavePresetPanel (true);
    manager.setShowColoursBar (true);
    manager.setExtraPanel (KrExtraPanel::settings);
    manager.setExtraPanel (KrExtraPanel::settings);
    manager.setEditorSize (900, 810, true);
    manager.setEditorSize (1000, 900, false);
    EXPECT_EQ (listener.log, (juce::StringArray { "bypass 1", "tips 0", "library 1", "save 1", "colours 1", "panel 2", "size 900x810" }));
    EXPECT_EQ (manager.editorWidth, 1000);
}

TEST_F (ManagerSettings, AChangeFromAWorkerArrivesLaterWithTheValueCurrentAtDelivery)
{
    // The set is made and finished on a worker thread, yet nothing reaches the listener until the
    // message thread runs.
    std::thread worker ([this] { manager.setBypassActive (true); });
    worker.join();
    EXPECT_TRUE (listener.log.isEmpty());

    manager.bypassActive = false; // changed again before the message thread runs
    // pumpUntil runs the message thread until the log fills. The delivered value is the one
    // current then (false), not the value the worker set.
    ASSERT_TRUE (testing_support::pumpUntil ([this] { return ! listener.log.isEmpty(); }));
    EXPECT_EQ (listener.log, (juce::StringArray { "bypass 0" }));
}
