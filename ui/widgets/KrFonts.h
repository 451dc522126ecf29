#pragma once

#include <JuceHeader.h>

// The user interface's only font source: the four embedded Montserrat faces the editor draws
// with, each handed out as an independent copy at the asked height. Built on first use from any
// thread (a function-local static) and kept until the process ends.
//
// Every caller passes 0.1 as the extra kerning; the look-and-feels write a font as face and
// height ("SemiBold 20") with that kerning implied.
class KrFonts
{
public:
    static const KrFonts& getInstance();

    // The height is limited to 0.1 .. 10000, as juce::Font does.
    static juce::Font getBoldFont (float height, float extraKerning);
    static juce::Font getSemiBoldFont (float height, float extraKerning);
    static juce::Font getMediumFont (float height, float extraKerning);
    static juce::Font getRegularFont (float height, float extraKerning);

private:
    KrFonts();
    static juce::Font sized (const juce::Font& face, float height, float extraKerning);

    juce::Font bold, semiBold, medium, regular;
};
