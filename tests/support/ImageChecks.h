#pragma once

#include <JuceHeader.h>
#include <functional>

namespace testing_support
{
// How many pixels of the image match.
inline int countPixels (const juce::Image& image, const std::function<bool (juce::Colour)>& matches)
{
    int count = 0;

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            count += matches (image.getPixelAt (x, y)) ? 1 : 0;

    return count;
}

// The most opaque pixel's alpha: 0 when nothing was drawn.
inline juce::uint8 maxAlpha (const juce::Image& image)
{
    juce::uint8 most = 0;
    countPixels (image, [&most] (juce::Colour c) { most = juce::jmax (most, c.getAlpha()); return false; });
    return most;
}

// Whether two images are the same size and every pixel the same.
inline bool samePixels (const juce::Image& a, const juce::Image& b)
{
    if (a.getBounds() != b.getBounds())
        return false;

    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;

    return true;
}

// A transparent image of that size with the drawing done on it.
inline juce::Image paintInto (int width, int height, const std::function<void (juce::Graphics&)>& paint)
{
    juce::Image image (juce::Image::ARGB, width, height, true);
    juce::Graphics g (image);
    paint (g);
    return image;
}
} // namespace testing_support
