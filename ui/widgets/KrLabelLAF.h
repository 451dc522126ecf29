#pragma once

#include "ui/widgets/KrDrawing.h"

// Labels in Medium (or Bold) at a share of the label's height. Owners set the text colour
// through juce::Label::textColourId of this look.
class KrLabelLAF : public juce::LookAndFeel_V4
{
public:
    KrLabelLAF();

    float fontHeightPercent = 50.0f;
    bool useBoldFont = false;

    juce::Font getLabelFont (juce::Label&) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KrLabelLAF)
};
