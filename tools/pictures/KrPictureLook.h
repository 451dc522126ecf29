#pragma once

#include <JuceHeader.h>
#include <vector>

// A look the pictures are rendered in: the two look colours and the name that ends each file.
struct KrPictureLook
{
    juce::String name;
    juce::Colour background;
    juce::Colour main;
};

// The factory look and a second look with a light background and a dark main colour, so every
// picture shows the toolkit in both directions of contrast.
inline const std::vector<KrPictureLook>& pictureLooks()
{
    static const std::vector<KrPictureLook> looks {
        { "factory", juce::Colour (0xFF060909), juce::Colour (0xFF00F0FF) },
        { "light", juce::Colour (0xFFF1EEE6), juce::Colour (0xFF1C3557) },
    };
    return looks;
}
