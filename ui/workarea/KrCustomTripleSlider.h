#pragma once

#include "ui/widgets/KrDrawing.h"

// A horizontal range bar with three grab zones: the low end, the high end and the middle, which
// moves the whole range. Values are normalised 0..1; the bar always draws in the factory look.
// Every press and drag reports the range through onRangeChange, so the owner writes it straight
// to the model; a double-click resets to the full range.
class KrCustomTripleSlider : public juce::Component
{
public:
    enum DragMode
    {
        none = 0,
        lowEnd = 1,
        highEnd = 2,
        wholeRange = 3
    };

    // Closest the two ends can be dragged together.
    static constexpr double minimumDraggedWidth = 0.05;
    // How near (in pixels) the pointer must be to grab an end or the middle.
    static constexpr float grabDistance = 20.0f;

    KrCustomTripleSlider();

    std::function<void (juce::Range<double>)> onRangeChange;

    // Clamped to 0..1 and kept at or below the high end; never reports.
    void setMinValue (double value);
    // Clamped to 0..1 and kept at or above the low end; reports when notify is set.
    void setMaxValue (double value, bool notify);

    double getMinValue() const noexcept { return minValue; }
    double getMaxValue() const noexcept { return maxValue; }
    int getDragMode() const noexcept { return dragMode; }

    // The zone under a pointer x (the low end wins where zones overlap); remembers x as the
    // start of the next drag step.
    int zoneAt (float x);

    void paint (juce::Graphics&) override;
    void mouseMove (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;

private:
    void report();

    double minValue = 0.0;
    double maxValue = 1.0;
    int dragMode = none;
    float lastMouseX = 0.0f;
    juce::Colour mainColour = KrDrawing::factoryMainColour;
    juce::Colour backgroundColour = KrDrawing::factoryBackgroundColour;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KrCustomTripleSlider)
};
