/*
 * Makes label outlines transparent, uses the factory text colour, and sizes the font from the
 * label's height.
 */
#include "ui/widgets/KrLabelLAF.h"
#include "ui/widgets/KrFonts.h"

KrLabelLAF::KrLabelLAF()
{
    setColour (juce::Label::textColourId, KrDrawing::factoryMainColour);
    setColour (juce::Label::outlineWhenEditingColourId, juce::Colours::transparentBlack);
    setColour (juce::Label::outlineColourId, juce::Colours::transparentBlack);
}

juce::Font KrLabelLAF::getLabelFont (juce::Label& label)
{
    // Example: a 40-pixel-high label at 50 % gets a 20-pixel font.
    const auto height = fontHeightPercent * 0.01f * (float) label.getHeight();
    return useBoldFont ? KrFonts::getBoldFont (height, 0.1f) : KrFonts::getMediumFont (height, 0.1f);
}
