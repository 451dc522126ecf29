#pragma once

#include "ui/widgets/KrDrawing.h"

// The editor's tooltip window: tips in the look's colours, placed beside the pointer and kept
// inside the screen, switched off as a whole by the settings page's tooltip switch.
class KrTooltipWindow : public juce::TooltipWindow
{
public:
    class KvTooltipLAF : public juce::LookAndFeel_V4
    {
    public:
        KvTooltipLAF() = default;

        juce::Colour backgroundColour = KrDrawing::factoryBackgroundColour;
        juce::Colour mainColour = KrDrawing::factoryMainColour;

        void drawTooltip (juce::Graphics&, const juce::String& text, int width, int height) override;
        // From 100 to 300 pixels wide, a line per 300 pixels of words, at least 40 high; right of
        // and above the pointer unless that leaves the area, then below the pointer.
        juce::Rectangle<int> getTooltipBounds (const juce::String& tipText, juce::Point<int> screenPos,
                                               juce::Rectangle<int> parentArea) override;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KvTooltipLAF)
    };

    explicit KrTooltipWindow (juce::Component* parent);
    ~KrTooltipWindow() override;

    bool enabled = true;
    KvTooltipLAF lookAndFeel;

    juce::String getTipFor (juce::Component&) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KrTooltipWindow)
};
