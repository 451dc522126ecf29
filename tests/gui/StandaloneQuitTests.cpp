/*
 * Checks that the standalone program's quit step closes every open modal component as a cancel.
 * Two desktop components are made modal, one above the other. dismissModalComponents reports both,
 * each callback then gets 0, and a second call finds none left.
 */
#include "app/standalone/KrStandaloneApp.h"
#include "support/TestSupport.h"
#include <algorithm>
#include <gtest/gtest.h>

TEST (StandaloneQuit, OpenDialogsAreDismissedAsCancelled)
{
    std::vector<std::pair<juce::String, int>> closed;
    juce::Component lower, upper;
    for (auto* c : { &lower, &upper })
    {
        c->setSize (100, 100);
        c->addToDesktop (0);
        c->setVisible (true);
    }

    lower.enterModalState (false, juce::ModalCallbackFunction::create ([&] (int r) { closed.emplace_back ("lower", r); }));
    upper.enterModalState (false, juce::ModalCallbackFunction::create ([&] (int r) { closed.emplace_back ("upper", r); }));

    EXPECT_EQ (KrStandaloneApp::dismissModalComponents(), 2);
    // The callbacks arrive through the message loop, so the test waits for them; sorting makes the
    // check ignore the order they close in.
    ASSERT_TRUE (testing_support::pumpUntil ([&] { return closed.size() == 2; }));
    std::sort (closed.begin(), closed.end());
    EXPECT_EQ (closed, (std::vector<std::pair<juce::String, int>> { { "lower", 0 }, { "upper", 0 } }));
    EXPECT_EQ (KrStandaloneApp::dismissModalComponents(), 0) << "nothing left: the quit goes ahead";
}
