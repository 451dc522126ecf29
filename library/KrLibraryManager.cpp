#include "library/KrLibraryManager.h"

KrLibraryManager::KrLibraryManager (KrManager& owner) : manager (owner)
{
    juce::ignoreUnused (manager);
}

void KrLibraryManager::reset()
{
    currentPresetName.clear();
    selectedPresetName.clear();
    listeners.call ([] (Listener& l) { l.selectedPresetChanged(); });
    listeners.call ([this] (Listener& l) { l.currentPresetChanged (currentPresetName); });
}
