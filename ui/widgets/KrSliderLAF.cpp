/*
 * Draws bar sliders. The horizontal and vertical LinearBar styles are filled from one end to the
 * slider position inside a rounded outline, and the outline goes from 0.25 to full alpha while the
 * slider's "active" property is true. A horizontal bar whose "gridActive" property is true also
 * gets 19 tick lines and a centred box that names the value as a note division. Owners set these
 * flags in the slider's properties and repaint.
 */
#include "ui/widgets/KrSliderLAF.h"
#include "engine/tables/MusicTables.h"
#include "ui/widgets/KrFonts.h"

using tables::noteDivisions;

using namespace KrDrawing;

namespace
{
bool flag (juce::Slider& slider, const char* name)
{
    // A property that was never set reads as false.
    return (bool) slider.getProperties().getWithDefault (name, false);
}

float fillAlpha (juce::Slider& slider) { return slider.isEnabled() ? 0.6f : 0.25f; }
} // namespace

juce::String KrSliderLAF::getGridLabel (double value)
{
    if (value == 0.0)
        return "0";

    // The value times 19 is cut to a whole number: a value of 0.5 picks entry 9.
    return noteDivisions[(int) (value * 19.0)];
}

void KrSliderLAF::drawLinearSlider (juce::Graphics& g, int, int, int width, int height, float sliderPos, float, float,
                                    juce::Slider::SliderStyle style, juce::Slider& slider)
{
    // Styles other than the two bar styles draw nothing here.
    if (style == juce::Slider::LinearBar)
        drawHorizontalBar (g, width, height, sliderPos, slider);
    else if (style == juce::Slider::LinearBarVertical)
        drawVerticalBar (g, width, height, sliderPos, slider);
}

void KrSliderLAF::drawHorizontalBar (juce::Graphics& g, int width, int height, float sliderPos, juce::Slider& slider)
{
    const auto h = (float) height;
    const auto inset = 0.025f * h;
    // Example: a 40-pixel-high bar has an inset of 1, a height of 38 and a corner radius of 9.5.
    const juce::Rectangle<float> bar (0.0f, inset, (float) juce::jmax (width, 0), juce::jmax (h - 2.0f * inset, 0.0f));
    const auto radius = 0.25f * bar.getHeight();

    g.fillAll (backgroundColour);
    reduceToRoundedClip (g, bar, radius);

    g.setColour (mainColour.withAlpha (fillAlpha (slider)));
    // The fill runs from the left edge to sliderPos, and the jmin and jmax calls turn a negative
    // position into a zero-width fill. Example: width 200 and position 80 fill 0 to 80.
    g.fillRoundedRectangle (juce::jmin (sliderPos, 0.0f), inset, juce::jmax (sliderPos, 0.0f), bar.getHeight(), radius);

    g.setColour (mainColour.withAlpha (flag (slider, "active") ? 1.0f : 0.25f));
    g.drawRoundedRectangle (bar, radius, 2.0f);

    if (flag (slider, "gridActive"))
        drawGrid (g, bar, slider);
}

void KrSliderLAF::drawGrid (juce::Graphics& g, juce::Rectangle<float> bar, juce::Slider& slider)
{
    const auto b = bar.getHeight(), w = bar.getWidth();
    g.setColour (mainColour.withAlpha (enabledAlpha (slider, 0.5f)));

    // The loop draws 19 lines at each twentieth of the width, leaving out both ends; each spans
    // the middle third of the bar's height.
    for (int i = 1; i < 20; ++i)
    {
        const auto x = (float) i * w / 20.0f;
        g.drawLine (x, bar.getY() + 0.33f * b, x, bar.getBottom() - 0.33f * b, 1.0f);
    }

    // The label box is 15 % of the bar's width and half its height, centred, and filled with the
    // background so the ticks behind it are hidden.
    const auto box = bar.withSizeKeepingCentre (0.15f * w, 0.5f * b);
    g.setColour (backgroundColour);
    g.fillRoundedRectangle (box, 0.25f * box.getHeight());

    g.setColour (mainColour.withAlpha (enabledAlpha (slider)));
    g.setFont (KrFonts::getBoldFont (0.5f * box.getHeight(), 0.1f));
    // A minimum horizontal scale of 1.0 keeps the label from being squeezed, so a label too long
    // for the box is cut short instead.
    g.drawFittedText (getGridLabel (slider.getValue()), box.toNearestInt(), juce::Justification::centred, 1, 1.0f);
}

void KrSliderLAF::drawVerticalBar (juce::Graphics& g, int width, int height, float sliderPos, juce::Slider& slider)
{
    const auto w = (float) width;
    const auto inset = 0.015f * w;
    // Example: a 40-pixel-wide bar is inset 0.6 pixels on each side and has a corner radius of
    // 0.115 x 38.8 = 4.46.
    const juce::Rectangle<float> bar (inset, 0.0f, juce::jmax (w - 2.0f * inset, 0.0f), (float) juce::jmax (height, 0));
    const auto radius = 0.115f * bar.getWidth();

    g.fillAll (backgroundColour);
    reduceToRoundedClip (g, bar, radius);

    g.setColour (mainColour.withAlpha (fillAlpha (slider)));
    // The fill runs from sliderPos down to the bottom, and jmax stops the height going negative.
    // Example: height 100 and position 30 fill 30 to 100.
    g.fillRoundedRectangle (inset, sliderPos, bar.getWidth(), juce::jmax (bar.getHeight() - sliderPos, 0.0f), radius);

    g.setColour (mainColour.withAlpha (flag (slider, "active") ? 1.0f : 0.25f));
    g.drawRoundedRectangle (bar, radius, 2.0f);
}
