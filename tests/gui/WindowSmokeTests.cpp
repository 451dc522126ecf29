/*
 * Checks that the harness can open a real desktop window, wait until a button inside it is on
 * screen, deliver a click through the message loop, and capture a screenshot at the button's size.
 */
#include "support/TestSupport.h"
#include <gtest/gtest.h>

TEST (GuiHarness, ShowsARealWindowAndDeliversClicks)
{
    juce::TextButton button ("Press");
    int clicks = 0;
    button.onClick = [&] { ++clicks; };
    button.setSize (120, 40);

    juce::DocumentWindow window ("Harness", juce::Colours::black, 0);
    window.setContentNonOwned (&button, true);
    window.setVisible (true);
    ASSERT_TRUE (testing_support::pumpUntil ([&] { return button.isShowing(); }));

    button.triggerClick();
    EXPECT_TRUE (testing_support::pumpUntil ([&] { return clicks == 1; }));

    auto shot = testing_support::saveScreenshot (button, "harness");
    EXPECT_EQ (shot.getWidth(), 120);
    window.clearContentComponent();
}
