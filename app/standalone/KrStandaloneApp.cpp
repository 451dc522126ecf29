#include "app/standalone/KrStandaloneApp.h"

void KrStandaloneApp::initialise (const juce::String&)
{
    // A termination signal quits as the close button does, so the settings are written; one
    // that comes before the message loop runs (while the window is made) ends the program at
    // once, unsaved, since a stalled start would otherwise never end.
    quitSignals = std::make_unique<KrQuitSignals> ([this] {
        if (mainWindow != nullptr)
            mainWindow->closeButtonPressed();
        else
            quit();
    });

    mainWindow = std::make_unique<KrStandaloneWindow> (getApplicationName());
    mainWindow->setVisible (true);
}

void KrStandaloneApp::shutdown()
{
    if (mainWindow != nullptr)
        mainWindow->getHolder().saveSettings();

    mainWindow.reset();
    quitSignals.reset();
}

int KrStandaloneApp::dismissModalComponents()
{
    auto* modalManager = juce::ModalComponentManager::getInstance();
    const auto modalCount = modalManager->getNumModalComponents();

    // Index 0 is the topmost: the lowest goes first, the topmost last.
    for (int i = modalCount; --i >= 0;)
        if (auto* modal = modalManager->getModalComponent (i))
            modal->exitModalState (0);

    return modalCount;
}

void KrStandaloneApp::systemRequestedQuit()
{
    // Dialogs close asynchronously: quit on a retry once none is left.
    if (dismissModalComponents() > 0)
    {
        startTimer (100);
        return;
    }

    quit();
}

void KrStandaloneApp::timerCallback()
{
    stopTimer();
    systemRequestedQuit();
}
