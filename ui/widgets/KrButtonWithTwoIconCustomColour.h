#pragma once

#include "ui/widgets/KrButtonWithOneIconCustomColour.h"

// A toggle button that shows its first icon (named by the button text) while on and a second
// icon while off, both in iconColour. Draws nothing unless both icons exist.
class KrButtonWithTwoIconCustomColour : public KrButtonWithOneIconCustomColour
{
public:
    KrButtonWithTwoIconCustomColour (const juce::String& firstIconName, const juce::String& secondIconName);

    juce::Colour iconColour = KrDrawing::factoryMainColour;
    juce::String secondIconName;
    KrIconWithCustomColour secondIcon { secondIconName };
    float toggledOnAlpha = 1.0f;
    float toggledOffAlpha = 1.0f;

    void updateIcon() override;
    void setIconColour (juce::Colour colour);

    void paintButton (juce::Graphics&, bool highlighted, bool down) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KrButtonWithTwoIconCustomColour)
};
