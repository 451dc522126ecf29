#pragma once

#include "ui/widgets/KrOctButtonLAF.h"
#include "ui/widgets/KrTextButton.h"
#include <array>

class KrManager;

// The three global-octave buttons "- 12", "0" and "+ 12" in one radio group. They handle no
// clicks themselves: the control panel listens to them and sets the model's global octave.
class KrOctButtons : public juce::Component
{
public:
    explicit KrOctButtons (KrManager& manager);
    ~KrOctButtons() override;

    // The look's colours, pushed by the control panel.
    void setColours (juce::Colour background, juce::Colour main);

    // Button 0, 1, 2: the octave option it stands for.
    juce::Button& getButton (int octave) { return *buttons[(size_t) juce::jlimit (0, 2, octave)]; }

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    KrOctButtonLAF lookAndFeel;
    std::array<std::unique_ptr<KrTextButton>, 3> buttons;
    juce::Colour backgroundColour = KrDrawing::factoryBackgroundColour;
    juce::Colour mainColour = KrDrawing::factoryMainColour;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KrOctButtons)
};
