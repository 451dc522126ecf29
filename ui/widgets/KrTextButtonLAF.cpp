/*
 * Text buttons are drawn as text alone, with an optional rounded face and a list arrow under list
 * buttons that are on. The face and arrow come from drawButtonBackground. drawButtonText picks
 * mainColour or a dimmed textColourOff. The font is fontHeightPercent of the button's height,
 * capped by getFontForText when the text is too wide.
 */
#include "ui/widgets/KrTextButtonLAF.h"
#include "ui/widgets/KrFonts.h"

KrTextButtonLAF::KrTextButtonLAF()
{
    // Text editors drawn with this look get no outline, focused or not.
    setColour (juce::TextEditor::outlineColourId, juce::Colours::transparentBlack);
    setColour (juce::TextEditor::focusedOutlineColourId, juce::Colours::transparentBlack);
}

void KrTextButtonLAF::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&, bool, bool down)
{
    if (drawBackground)
    {
        // The saved state is restored before the arrow is drawn, so whatever the face drawing
        // changes on the Graphics does not carry over.
        juce::Graphics::ScopedSaveState state (g);
        KrDrawing::drawRoundedButtonFace (g, button, mainColour, down);
    }

    if (showListArrow && button.getToggleState())
        drawListArrow (g, button);
}

void KrTextButtonLAF::drawListArrow (juce::Graphics& g, juce::Button& button)
{
    const auto inverted = (bool) button.getProperties().getWithDefault ("invertList", true);
    auto& arrow = inverted ? arrowDown : arrowUp;
    arrow.setColour (mainColour);

    const auto w = (float) button.getWidth(), h = (float) button.getHeight();
    // jmin (h, 0.15 h) equals 0.15 h for any non-negative height. For example, h 40 gives side 6,
    // and the area's top sits at 34 - 0.228317 x 34, about 26.2, with its left edge at -0.032 w.
    const auto side = juce::jmin (h, 0.15f * h);
    const juce::Rectangle<float> area (-0.0320582f * w, (h - side) - 0.228317f * (h - side), w, side);
    arrow.drawWithin (g, area, juce::RectanglePlacement::xRight | juce::RectanglePlacement::yBottom, 0.5f);
}

juce::Font KrTextButtonLAF::getTextButtonFont (juce::TextButton& button, int)
{
    return KrFonts::getSemiBoldFont (fontHeightPercent * 0.01f * (float) button.getHeight(), 0.1f);
}

juce::Font KrTextButtonLAF::getFontForText (juce::TextButton& button)
{
    auto font = getTextButtonFont (button, button.getHeight());

    // For example, a 40-pixel button at 35 % gets 14 px. A 15-pixel-wide button with too-wide text
    // drops to 10.5 px, while a 50-pixel one keeps 14, since the cap is 35.
    if (font.getStringWidthFloat (button.getButtonText()) > (float) button.getWidth())
        font.setHeight (juce::jmin (font.getHeight(), 0.7f * (float) button.getWidth()));

    return font;
}

void KrTextButtonLAF::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool highlighted, bool down)
{
    const auto text = button.getButtonText();
    g.setFont (getFontForText (button));
    // withAlpha replaces textColourOff's alpha: 0.7 while hovered, 0.5 otherwise.
    g.setColour (button.getToggleState() || down ? mainColour : textColourOff.withAlpha (highlighted ? 0.7f : 0.5f));
    // Allows up to two lines and never squeezes the text horizontally.
    g.drawFittedText (text, button.getLocalBounds(), juce::Justification::centred, 2, 1.0f);
}
