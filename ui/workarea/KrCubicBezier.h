#pragma once

#include <JuceHeader.h>

// A timing curve from (0, 0) to (1, 1) with two control points, as animations describe their
// easing: for a time t in 0..1 it finds the curve's point with x = t and returns its y. Control
// points above 1 make the value overshoot before it settles.
class KrCubicBezier
{
public:
    KrCubicBezier (juce::Point<float> control1, juce::Point<float> control2);

    float operator() (float t) const noexcept;

private:
    static float at (float s, float p1, float p2) noexcept;
    float solveForX (float x) const noexcept;

    juce::Point<float> c1, c2;
};
