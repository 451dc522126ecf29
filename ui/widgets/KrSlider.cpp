/*
 * On mouse-down, records whether the gesture is a context click; for such a gesture, the drag and
 * release are kept from juce::Slider.
 */
#include "ui/widgets/KrSlider.h"
#include "ui/widgets/KrContextClick.h"

KrSlider::KrSlider()
{
    setWantsKeyboardFocus (false);
}

void KrSlider::mouseDown (const juce::MouseEvent& e)
{
    contextGesture = isContextClick (e);

    if (! contextGesture)
        juce::Slider::mouseDown (e);
}

void KrSlider::mouseDrag (const juce::MouseEvent& e)
{
    if (! contextGesture)
        juce::Slider::mouseDrag (e);
}

void KrSlider::mouseUp (const juce::MouseEvent& e)
{
    if (! contextGesture)
        juce::Slider::mouseUp (e);

    // Cleared after every release, so the next gesture is judged on its own mouse-down.
    contextGesture = false;
}
