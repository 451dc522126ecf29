#pragma once

#include "ui/widgets/KrFineSlider.h"
#include "ui/widgets/KrStepperSliderLAF.h"
#include "ui/widgets/KrTzComboBoxComponent.h"

class KrManager;

// One voice row of the repeater panel: power and grid switches, a dice, the repeat speed (a
// note division in grid mode, a free rate of 0.01 to 20 Hz otherwise) with step arrows, and a
// pie that fills once per repeat. The division list's rows also mark which divisions the
// randomiser may pick. The panel attaches the actions and shows the model's values.
class KrRepeaterVoiceController : public KrTzComboBoxComponent
{
public:
    // The pie of the voice's current repeat: the share of the repeat period already elapsed.
    class CycleIndicator : public juce::Component
    {
    public:
        CycleIndicator();

        // Repaints only when the share changes.
        void setProgress (double newProgress);
        double getProgress() const noexcept { return progress; }

        void setColours (juce::Colour background, juce::Colour main);
        void paint (juce::Graphics&) override;

    private:
        juce::Colour backgroundColour = KrDrawing::factoryBackgroundColour;
        juce::Colour mainColour = KrDrawing::factoryMainColour;
        double progress = 0.0;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CycleIndicator)
    };

    static constexpr double lowestFreeSpeedHz = 0.01;
    static constexpr double highestFreeSpeedHz = 20.0;

    KrRepeaterVoiceController (int voiceIndex, KrManager& manager);
    ~KrRepeaterVoiceController() override;

    KrStepperSliderLAF stepperLookAndFeel;
    std::unique_ptr<KrFineSlider> freeSpeedSlider;
    const int voiceIndex;
    std::unique_ptr<KrButtonWithOneIconCustomColour> gridButton;
    std::unique_ptr<KrButtonWithOneIconCustomColour> powerButton;
    bool gridMode = true;
    std::unique_ptr<CycleIndicator> cycleIndicator;
    bool voiceRunning = true;

    // Grid mode shows the division list, free mode the rate.
    void setGridMode (bool grid);

    // The outline is dim while the voice cannot repeat; the pie is disabled then.
    void setVoiceRunning (bool running);

    // Both look colours into the row, its buttons, its list and its rate.
    void setColours (juce::Colour background, juce::Colour main);

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    void buildDivisionRows();
    void refreshDivisionRows();

    KrManager& manager;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KrRepeaterVoiceController)
};
