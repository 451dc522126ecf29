#include "ui/shell/KrTooltipWindow.h"
#include "ui/widgets/KrFonts.h"

namespace
{
juce::Font tipFont() { return KrFonts::getRegularFont (15.0f, 0.1f); }

int widthOf (const juce::Font& font, const juce::String& text) { return (int) std::ceil (font.getStringWidthFloat (text)); }

// Above the pointer when the tip fits there. Otherwise below it, clear of the pointer's own
// image: a tip over the pointer takes the mouse and hides at once, and one along the top edge
// covers the neighbouring controls the pointer moves on to. The top edge only when neither fits.
int tipTop (int pointerY, int height, juce::Rectangle<int> area)
{
    if (const auto above = pointerY - height - 10; above >= area.getY())
        return above;

    if (const auto below = pointerY + 20; below + height <= area.getBottom())
        return below;

    return area.getY() + 10;
}
} // namespace

void KrTooltipWindow::KvTooltipLAF::drawTooltip (juce::Graphics& g, const juce::String& text, int width, int height)
{
    const juce::Rectangle<float> area (0.0f, 0.0f, (float) width, (float) height);
    g.setColour (backgroundColour);
    g.fillRoundedRectangle (area, 1.0f);
    g.setColour (mainColour);
    g.drawRoundedRectangle (area, 1.0f, 1.0f);
    g.setFont (tipFont());
    g.drawFittedText (text, { 5, 5, juce::jmax (0, width - 10), juce::jmax (0, height - 10) },
                      juce::Justification::centred, 10, 1.0f);
}

juce::Rectangle<int> KrTooltipWindow::KvTooltipLAF::getTooltipBounds (const juce::String& tipText, juce::Point<int> screenPos,
                                                                      juce::Rectangle<int> parentArea)
{
    constexpr int maxLineWidth = 300;
    const auto font = tipFont();
    const auto w = juce::jlimit (100, maxLineWidth, widthOf (font, tipText) + 20);

    juce::StringArray words;
    words.addTokens (tipText, " \n\r\t", {});
    words.removeEmptyStrings();

    int lines = 1;
    juce::String line;

    for (const auto& word : words)
    {
        if (widthOf (font, line + " " + word) > maxLineWidth)
        {
            line.clear();
            ++lines;
        }

        line << " " << word;
    }

    const auto h = juce::jmax (40, lines * ((int) font.getHeight() + 5) + 10);
    const auto x = parentArea.getRight() < screenPos.x + w + 20 ? parentArea.getRight() - w - 10 : screenPos.x + 20;
    return { x, tipTop (screenPos.y, h, parentArea), w, h };
}

//==============================================================================================
KrTooltipWindow::KrTooltipWindow (juce::Component* parent) : juce::TooltipWindow (parent, 700)
{
    setLookAndFeel (&lookAndFeel);
}

KrTooltipWindow::~KrTooltipWindow()
{
    setLookAndFeel (nullptr);
}

juce::String KrTooltipWindow::getTipFor (juce::Component& component)
{
    return enabled ? juce::TooltipWindow::getTipFor (component) : juce::String();
}
