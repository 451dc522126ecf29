#pragma once

#include <JuceHeader.h>

// Steps the pages and their rows share.
namespace KrPageParts
{
// A label as the pages use it: pointing hand, no clicks (its parent takes them), not
// editable by clicks, never squeezed.
std::unique_ptr<juce::Label> makeLabel (const juce::String& text, juce::Justification justification,
                                        juce::LookAndFeel& look);

// A list row's hair line along its bottom edge and, when marked, its veil.
void paintRowBase (juce::Graphics& g, juce::Rectangle<int> row, juce::Colour main, bool marked);
} // namespace KrPageParts
