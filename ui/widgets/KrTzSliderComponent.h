#pragma once

#include "ui/widgets/KrButtonWithOneIconCustomColour.h"
#include "ui/widgets/KrFineSlider.h"
#include "ui/widgets/KrStepperSliderLAF.h"

// A stepper: a value box (drag up and down, or click and type) with up/down arrow buttons at the
// right and an optional dice button at the left, used for the root note, trigger note and
// octave values. Holds no model state: the owner sets the range (rangeMinimum/rangeMaximum,
// then slider->setRange (rangeMinimum, rangeMaximum, 1.0)), listens to the slider, gives the
// dice its action and calls setMainColour on look changes.
//
// The arrows step by the slider's interval on press, again after 1000 ms, then every 100 ms
// while held, and stop at the ends of the range.
class KrTzSliderComponent : public juce::Component,
                            public juce::SettableTooltipClient
{
public:
    // With showNoteNames the value reads as a note name ("C3" for 60) and typed note names are
    // understood (parseNoteText).
    explicit KrTzSliderComponent (bool showNoteNames);
    ~KrTzSliderComponent() override;

    bool drawBackground = false;
    float sliderOffsetPercent = 0.0f; // left edge of the slider, share of the height
    float outlineAmount = 1.0f;       // the outline is drawn while non-zero
    bool showArrows = true;           // resized lays out the arrows only while true
    KrStepperSliderLAF stepperLookAndFeel;
    std::unique_ptr<KrButtonWithOneIconCustomColour> diceButton; // hidden until the owner shows it
    std::unique_ptr<KrFineSlider> slider;
    double rangeMinimum = 2.0;
    double rangeMaximum = 64.0;
    std::unique_ptr<KrButtonWithOneIconCustomColour> arrowUpButton;
    std::unique_ptr<KrButtonWithOneIconCustomColour> arrowDownButton;
    juce::Colour backgroundColour = KrDrawing::factoryBackgroundColour;
    juce::Colour mainColour = KrDrawing::factoryMainColour;

    // Identifier as component ID of this component and the slider, tooltip of the slider (and
    // of the value box, which the slider rebuilds).
    void setIdAndTooltip (const juce::String& id);

    // Value text, arrows and dice in the colour (their off state at alpha 0x80).
    void setMainColour (const juce::Colour& colour);

    // The value box between the dice and the arrows, in this component's coordinates.
    juce::Rectangle<int> getCentreArea() const;

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    void step (bool up);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KrTzSliderComponent)
};
