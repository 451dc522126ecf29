#pragma once

#include "ui/widgets/KrSlider.h"

// A KrSlider that moves in whole steps while dragged (snapToIntegers) but keeps fractional
// values set in code.
class KrFineSlider : public KrSlider
{
public:
    KrFineSlider() = default;

    bool snapToIntegers = true;

    double snapValue (double attemptedValue, juce::Slider::DragMode dragMode) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KrFineSlider)
};
