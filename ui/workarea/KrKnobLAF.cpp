/*
 * Draws the strum knob sized from the slider itself, not from the bounds passed in: a centred dot
 * near the top, a ring clipped to its circle, and a pointer bar rotated by getPointerAngleDegrees
 * about the ring's centre.
 */
#include "ui/workarea/KrKnobLAF.h"

void KrKnobLAF::drawRotarySlider (juce::Graphics& g, int, int, int, int, float sliderPos, float, float, juce::Slider& slider)
{
    const auto w = (float) slider.getWidth(), h = (float) slider.getHeight();
    const auto enabled = slider.isEnabled();
    // The margin shrinks while an enabled knob is hovered or dragged, which enlarges the ring.
    const auto margin = (enabled && slider.isMouseOverOrDragging() ? 0.139907f : 0.15514f) * w;
    const auto f = juce::jmax (w - 2.0f * margin, 0.0f);
    const auto diameter = 0.52f * f;
    const juce::Rectangle<float> knob (margin + 0.24f * f, margin + 0.24f * f, diameter, diameter);
    const auto dot = 0.0501867f * w;

    g.setColour (mainColour.withAlpha (enabled ? 1.0f : 0.5f));
    g.fillEllipse ((w - dot) / 2.0f, 0.173551f * h, dot, dot);

    juce::Path circle;
    circle.addEllipse (knob);
    g.reduceClipRegion (circle);
    // Clipping to the circle first cuts off the stroke's outer half, so the ring lies inside the
    // knob.
    g.drawEllipse (knob, ringThicknessPercent * 0.01f * diameter);

    const auto centre = knob.getCentre();
    const auto pointerWidth = ringThicknessPercent * 0.5f * 0.01f * diameter;
    juce::Path pointer;
    // The bar starts just below the centre, so at angle 0 it would point straight down.
    pointer.addRectangle (centre.x - pointerWidth / 2.0f, centre.y + 0.09f * diameter, pointerWidth, 0.6f * diameter);
    g.fillPath (pointer, juce::AffineTransform::rotation (juce::degreesToRadians (getPointerAngleDegrees (sliderPos)), centre.x, centre.y));
}
