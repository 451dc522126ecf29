#include "app/KrManager.h"
#include "app/KrProcessor.h"
#include "engine/chords/KrExposedParameter.h"
#include "engine/tables/ApplicationFolders.h"

KrManager::KrManager (KrProcessor& owner, KrPlayhead* playheadToUse)
    : appDataFolder (getApplicationFolders().appDataFolder),
      defaultPresetsFolder (getApplicationFolders().presetsFolder),
      processor (owner),
      playhead (playheadToUse)
{
}

KrManager::~KrManager() = default;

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
