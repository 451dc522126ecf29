#include "library/KrLookManager.h"

KrLookManager::KrLookManager (KrManager& owner) : manager (owner)
{
    juce::ignoreUnused (manager);
}
