#include "ui/workarea/KrCubicBezier.h"

KrCubicBezier::KrCubicBezier (juce::Point<float> control1, juce::Point<float> control2) : c1 (control1), c2 (control2)
{
}

float KrCubicBezier::at (float s, float p1, float p2) noexcept
{
    const auto r = 1.0f - s;
    return 3.0f * r * r * s * p1 + 3.0f * r * s * s * p2 + s * s * s;
}

// The curve parameter whose x is the given time. x grows with the parameter (control x values
// within 0..1), so halving the interval always converges.
float KrCubicBezier::solveForX (float x) const noexcept
{
    auto low = 0.0f, high = 1.0f;

    for (int i = 0; i < 30; ++i)
    {
        const auto mid = 0.5f * (low + high);
        (at (mid, c1.x, c2.x) < x ? low : high) = mid;
    }

    return 0.5f * (low + high);
}

float KrCubicBezier::operator() (float t) const noexcept
{
    if (t <= 0.0f)
        return 0.0f;

    if (t >= 1.0f)
        return 1.0f;

    return at (solveForX (t), c1.y, c2.y);
}
