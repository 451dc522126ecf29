/*
 * Rounds to the nearest whole number only during a drag, and only while snapToIntegers is set.
 */
#include "ui/widgets/KrFineSlider.h"

double KrFineSlider::snapValue (double attemptedValue, juce::Slider::DragMode dragMode)
{
    if (snapToIntegers && dragMode != juce::Slider::notDragging)
        return (double) juce::roundToInt (attemptedValue);

    return attemptedValue;
}
