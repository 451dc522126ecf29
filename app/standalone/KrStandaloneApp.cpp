#include "app/standalone/KrStandaloneApp.h"

void KrStandaloneApp::initialise (const juce::String&)
{
    mainWindow = std::make_unique<KrStandaloneWindow> (getApplicationName());
    mainWindow->setVisible (true);
}

void KrStandaloneApp::shutdown()
{
    if (mainWindow != nullptr)
        mainWindow->getHolder().saveSettings();

    mainWindow.reset();
}

void KrStandaloneApp::systemRequestedQuit()
{
    const auto modalCount = juce::ModalComponentManager::getInstance()->getNumModalComponents();

    if (modalCount > 0)
    {
        // Lowest on the modal stack first, topmost last.
        for (int i = modalCount; --i >= 0;)
            if (auto* modal = juce::ModalComponentManager::getInstance()->getModalComponent (i))
                modal->exitModalState (0);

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
