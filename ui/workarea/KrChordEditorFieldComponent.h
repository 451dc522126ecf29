#pragma once

#include "ui/widgets/KrButtonWithTwoIconCustomColour.h"
#include "ui/widgets/KrLabelLAF.h"
#include "ui/widgets/KrSlider.h"
#include "ui/workarea/KrChordEditorFieldsTypes.h"
#include "ui/workarea/KrKnobLAF.h"
#include "ui/workarea/KrOctButtonsComponent.h"
#include "ui/workarea/KrScrollAndRangeBar.h"
#include "ui/workarea/KrSlidersComponent.h"

class KrManager;

// One column of the chord editor: a title, the row of randomise, retrigger, link, reset and lock
// buttons, and the column's voice controls (the octave rows, or the velocity or delay sliders
// with their random-range bar). The strum column also has the delay-grid switch, the strum
// knob and the random-strum switch. The chord editor wires the controls to the model.
class KrChordEditorFieldComponent : public juce::Component
{
public:
    KrChordEditorFieldComponent (KrManager& manager, KrChordEditorFieldsTypes type);
    ~KrChordEditorFieldComponent() override;

    // Re-reads the look and recolours the column.
    void updateColours();

    const KrChordEditorFieldsTypes type;

    // Children that a column type does not have stay null.
    std::unique_ptr<juce::Label> titleLabel;
    std::unique_ptr<KrButtonWithOneIconCustomColour> randomButton, gridButton, linkButton, retriggerButton, resetButton,
        randomStrumButton;
    std::unique_ptr<KrButtonWithTwoIconCustomColour> lockButton;
    std::unique_ptr<KrSlidersComponent> slidersComponent;
    std::unique_ptr<KrScrollAndRangeBar> rangeBar;
    std::unique_ptr<KrOctButtonsComponent> octButtons;
    std::unique_ptr<KrSlider> strumKnob;

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    void buildRowButtons();
    void buildStrumControls();
    juce::Rectangle<int> layOutVoiceControls (int x, int width, int height);
    void layOutStrumControls (int width, int height);

    KrManager& manager;
    KrLabelLAF labelLookAndFeel;
    KrKnobLAF knobLookAndFeel;
    juce::Colour backgroundColour = KrDrawing::factoryBackgroundColour;
    juce::Colour mainColour = KrDrawing::factoryMainColour;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KrChordEditorFieldComponent)
};
