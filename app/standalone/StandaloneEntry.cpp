#include "app/standalone/KrStandaloneApp.h"

// The standalone build's application object (the plug-in build has none).
juce::JUCEApplicationBase* juce_CreateApplication();
juce::JUCEApplicationBase* juce_CreateApplication()
{
    return new KrStandaloneApp();
}
