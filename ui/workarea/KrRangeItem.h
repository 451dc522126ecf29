#pragma once

#include "ui/workarea/KrCustomTripleSlider.h"

class KrManager;

// The "SPEED RANDOM RANGE" row of a free-speed control's context menu: a range bar over
// 0.01 .. 20 Hz that writes the voice's random speed range of the selected pads while the menu
// stays open (no undo step), with the current pad's range as text at its ends. Drawn in the
// factory look.
class KrRangeItem : public juce::PopupMenu::CustomComponent
{
public:
    static constexpr double lowestHz = 0.01;
    static constexpr double hzSpan = 19.99;

    static double toHz (double normalised) noexcept { return lowestHz + hzSpan * normalised; }
    static double toNormalised (double hz) noexcept { return (hz - lowestHz) / hzSpan; }

    explicit KrRangeItem (KrManager& manager);
    ~KrRangeItem() override;

    // Puts the bar on the current pad's range of the voice, without writing it back.
    void showRangeOfCurrentPad();

    // The texts beside the bar, from the current pad's range: "MIN 0.01" and "MAX 20.00" for
    // the full range.
    std::pair<juce::String, juce::String> getRangeTexts() const;

    void getIdealSize (int& idealWidth, int& idealHeight) override;
    void paint (juce::Graphics&) override;
    void resized() override;

    KrManager& manager;
    int voiceIndex = 0;
    juce::Colour mainColour = KrDrawing::factoryMainColour;
    juce::Colour backgroundColour = KrDrawing::factoryBackgroundColour;
    std::unique_ptr<KrCustomTripleSlider> slider;

private:
    juce::Range<double> readRangeOfCurrentPad() const;
    void rangeChanged (juce::Range<double> normalised);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KrRangeItem)
};
