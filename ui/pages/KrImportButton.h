#pragma once

#include "ui/widgets/KrDrawing.h"
#include "ui/widgets/KrIconWithCustomColour.h"

// The preset browser's import button: an icon, a thin separator and the text on a faint
// rounded face, brighter while the pointer is over it and when pressed. The text never gets
// an ellipsis.
class KrImportButton : public juce::Button
{
public:
    KrImportButton (const juce::String& buttonText, const juce::String& iconName);

    // Recolours the icon and repaints when the colour changed.
    void setColour (juce::Colour colour);

    void paintButton (juce::Graphics&, bool highlighted, bool down) override;

private:
    KrIconWithCustomColour icon;
    juce::Colour colour = KrDrawing::factoryMainColour;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KrImportButton)
};
