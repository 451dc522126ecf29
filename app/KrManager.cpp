#include "app/KrManager.h"
#include "app/KrProcessor.h"
#include "engine/chords/KrExposedParameter.h"
#include "engine/tables/ApplicationFolders.h"
#include "library/KrLibraryManager.h"
#include "library/KrLookManager.h"

KrManager::KrManager (KrProcessor& owner, KrPlayhead* playheadToUse)
    : pool (KrThreadPool::getShared()),
      appDataFolder (getApplicationFolders().appDataFolder),
      defaultPresetsFolder (getApplicationFolders().presetsFolder),
      processor (owner),
      playhead (playheadToUse)
{
    lookManager = std::make_unique<KrLookManager> (*this);
    libraryManager = std::make_unique<KrLibraryManager> (*this);
}

KrManager::~KrManager()
{
    stopBackgroundJobs();

    // Models go in reverse order of creation.
    libraryManager.reset();
    lookManager.reset();
}

void KrManager::stopBackgroundJobs()
{
    if (libraryManager != nullptr)
        libraryManager->stopLoadJobs();
}

void KrManager::loadPresetState (const juce::XmlElement& root)
{
    juce::ignoreUnused (root);
}

bool KrManager::isStandalone()
{
    return juce::JUCEApplicationBase::isStandaloneApp();
}

void KrManager::setExposedParameterValue (KrExposedParameter* parameter, float value)
{
    if (parameter == nullptr || isStandalone())
        return;

    if (juce::MessageManager::getInstance()->isThisTheMessageThread())
    {
        parameter->setValueAndNotifyHost (value);
        return;
    }

    messageThreadCalls.post ([parameter] (KrManager&) { parameter->setValueAndNotifyHost (parameter->getValue()); });
}
