/*
 * Cuts a component's bounds into voice rows or thirds. Each shared edge is rounded from the same
 * float, so neighbouring areas meet without gaps.
 */
#include "ui/workarea/KrWorkAreaLayout.h"

namespace KrWorkAreaLayout
{
std::array<juce::Rectangle<int>, 6> voiceRowsFromBottom (int w, int h)
{
    std::array<juce::Rectangle<int>, 6> rows;
    auto bottom = (float) h;
    const auto slice = juce::jmax (0.0f, (float) h / 6.0f);

    for (auto& row : rows)
    {
        // With h 100, row 0 is 83..100 (17 high) and row 1 is 67..83 (16 high). The jmin keeps the
        // last slice from passing zero.
        const auto s = juce::jmin (bottom, slice);
        const auto top = juce::roundToInt (bottom - s);
        row = { 0, top, juce::jmax (0, w), juce::roundToInt (bottom) - top };
        bottom -= s;
    }

    return rows;
}

std::array<juce::Rectangle<int>, 3> thirds (int w, int h)
{
    std::array<juce::Rectangle<int>, 3> columns;
    auto left = 0;

    for (int i = 0; i < 3; ++i)
    {
        const auto right = juce::roundToInt ((float) w * (float) (i + 1) / 3.0f);
        columns[(size_t) i] = { left, 0, juce::jmax (0, right - left), juce::jmax (0, h) };
        left = right;
    }

    return columns;
}
} // namespace KrWorkAreaLayout
