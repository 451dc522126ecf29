#pragma once

#include "engine/tables/KrListenerList.h"
#include "ui/widgets/KrDrawing.h"

// A horizontal bar on which the user picks a sub-range [min, max] of 0..1: drag either end
// (they stay at least minimumGap apart) or the whole range (which stops at either end instead
// of shrinking); a double-click restores the full range. The bar knows nothing of what the
// range means: its owner converts and stores it.
class KrScrollAndRangeBar : public juce::Component,
                            public juce::SettableTooltipClient
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void rangeMinChanged (KrScrollAndRangeBar*, float /*newMin*/) {}
        virtual void rangeMaxChanged (KrScrollAndRangeBar*, float /*newMax*/) {}
        virtual void rangeChanged (KrScrollAndRangeBar*, float /*newMin*/, float /*newMax*/) {}
    };

    // What a press grabbed: its drag moves that.
    enum DragMode
    {
        minHandle = 0,
        maxHandle = 1,
        wholeRange = 2,
        nothing = 3
    };

    KrScrollAndRangeBar();

    // Ignored unless 0 <= newMin <= max - minimumGap (and newMax likewise up to 1).
    void setMin (float newMin, bool notify);
    void setMax (float newMax, bool notify);

    // Stores both ends unchecked (the owner showing its values); notifies only when asked.
    void setRange (float newMin, float newMax, bool notify);

    float getMin() const noexcept { return rangeMin; }
    float getMax() const noexcept { return rangeMax; }

    // The owner repaints after changing them.
    void setMainColour (juce::Colour colour) { mainColour = colour; }
    void setBackgroundColour (juce::Colour colour) { backgroundColour = colour; }

    void addListener (Listener* listener) { listeners.add (listener); }
    void removeListener (Listener* listener) { listeners.remove (listener); }

    // The zone a press at this x would grab (only x decides).
    DragMode getZoneAt (int x);

    const float minimumGap = 0.1f;
    const float lowerLimit = 0.0f;
    const float upperLimit = 1.0f;

    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseMove (const juce::MouseEvent&) override;
    void mouseEnter (const juce::MouseEvent&) override { repaint(); }
    void mouseExit (const juce::MouseEvent&) override { repaint(); }
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override { dragMode = nothing; }
    void mouseDoubleClick (const juce::MouseEvent&) override;

private:
    void updateZones();
    float normalise (float x) const noexcept;
    void dragWholeRange (int distance);

    juce::Rectangle<int> area, minHandleArea, maxHandleArea, bodyArea;
    float rangeMin = 0.0f;
    float rangeMax = 1.0f;
    float minPixelAtDown = 0.0f, maxPixelAtDown = 0.0f;
    DragMode dragMode = nothing;
    juce::Colour backgroundColour = KrDrawing::factoryBackgroundColour;
    juce::Colour mainColour = KrDrawing::factoryMainColour;
    KrListenerList<Listener> listeners;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KrScrollAndRangeBar)
};
