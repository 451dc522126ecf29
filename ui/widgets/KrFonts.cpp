/*
 * Loads the four Montserrat faces once from embedded resources into one function-local static,
 * then hands out sized copies on request.
 */
#include "ui/widgets/KrFonts.h"
#include "engine/tables/EmbeddedResources.h"

using tables::lookupEmbeddedResource;

namespace
{
juce::Font makeFace (const char* resourceName)
{
    int size = 0;
    const auto* data = lookupEmbeddedResource (resourceName, size);
    // Debug builds stop on a missing resource; release builds fall back to a default font, so text
    // still draws.
    jassert (data != nullptr);

    if (data == nullptr)
        return {};

    return juce::Font (juce::Typeface::createSystemTypefaceFor (data, (size_t) size));
}
} // namespace

KrFonts::KrFonts()
    : bold (makeFace ("MontserratBold_ttf")),
      semiBold (makeFace ("MontserratSemiBold_ttf")),
      medium (makeFace ("MontserratMedium_ttf")),
      regular (makeFace ("MontserratRegular_ttf"))
{
}

const KrFonts& KrFonts::getInstance()
{
    // C++ initialises a function-local static once, even when several threads ask for it first.
    static const KrFonts fonts;
    return fonts;
}

juce::Font KrFonts::sized (const juce::Font& face, float height, float extraKerning)
{
    // Working on a copy leaves the shared face unchanged for later callers.
    auto font = face;
    // Example: a height of 0, as a zero-sized component would ask for, becomes 0.1.
    font.setHeight (juce::jlimit (0.1f, 10000.0f, height));
    font.setExtraKerningFactor (extraKerning);
    return font;
}

juce::Font KrFonts::getBoldFont (float height, float extraKerning) { return sized (getInstance().bold, height, extraKerning); }
juce::Font KrFonts::getSemiBoldFont (float height, float extraKerning) { return sized (getInstance().semiBold, height, extraKerning); }
juce::Font KrFonts::getMediumFont (float height, float extraKerning) { return sized (getInstance().medium, height, extraKerning); }
juce::Font KrFonts::getRegularFont (float height, float extraKerning) { return sized (getInstance().regular, height, extraKerning); }
