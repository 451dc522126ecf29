#pragma once

#include "app/standalone/KrQuitSignals.h"
#include "app/standalone/KrStandaloneWindow.h"

// The standalone program: one window, one holder, one processor for the whole run.
class KrStandaloneApp : public juce::JUCEApplication, private juce::Timer
{
public:
    const juce::String getApplicationName() override { return "Velamor"; }
    const juce::String getApplicationVersion() override { return "1.0.0"; }
    bool moreThanOneInstanceAllowed() override { return true; }

    void initialise (const juce::String& commandLine) override;
    void shutdown() override;

    // Closes open dialogs (as if cancelled) and quits once none is left.
    void systemRequestedQuit() override;

    // Dismisses every modal component with result 0, the lowest on the stack first; returns how
    // many there were.
    static int dismissModalComponents();

private:
    void timerCallback() override;

    std::unique_ptr<KrStandaloneWindow> mainWindow;
    std::unique_ptr<KrQuitSignals> quitSignals;
};
