/*
 * Draws the beta-tester credits: a title over a read-only, transparent text editor that holds the
 * names. Colours come in through setColours, and resized scales the names' font to the component's
 * height.
 */
#include "ui/pages/KrTestersCredits.h"
#include "ui/widgets/KrFonts.h"

KrTestersCredits::KrTestersCredits()
{
    setOpaque (true);

    // The empty first argument is the label's component name; the second is its text.
    titleLabel = std::make_unique<juce::Label> (juce::String(), "BETA TESTERS");
    titleLabel->setJustificationType (juce::Justification::centred);
    titleLabel->setInterceptsMouseClicks (false, false);
    addAndMakeVisible (*titleLabel);

    namesEditor = std::make_unique<juce::TextEditor>();
    namesEditor->setMultiLine (true, true);
    namesEditor->setReadOnly (true);
    namesEditor->setCaretVisible (false);
    namesEditor->setJustification (juce::Justification::centredTop);
    // Fully transparent background and outlines let the fill painted by paint show through the
    // editor.
    namesEditor->setColour (juce::TextEditor::backgroundColourId, juce::Colour (0x00000000));
    namesEditor->setColour (juce::TextEditor::outlineColourId, juce::Colour (0x00000000));
    namesEditor->setColour (juce::TextEditor::focusedOutlineColourId, juce::Colour (0x00000000));
    namesEditor->setColour (juce::TextEditor::textColourId, mainColour);
    // In the font it shows (sized in resized): text set in the framework's default font would
    // load that font's glyphs only to replace them.
    namesEditor->setFont (KrFonts::getRegularFont (12.0f, 0.1f));
    namesEditor->setText (testers, false);
    addAndMakeVisible (*namesEditor);
}

void KrTestersCredits::setColours (juce::Colour background, juce::Colour main)
{
    backgroundColour = background;
    mainColour = main;
    titleLabel->setColour (juce::Label::textColourId, mainColour);
    namesEditor->setColour (juce::TextEditor::textColourId, mainColour);
    // setColour affects only text added later, so the text already present is recoloured here as
    // well.
    namesEditor->applyColourToAllText (mainColour, true);
    repaint();
}

void KrTestersCredits::paint (juce::Graphics& g)
{
    g.fillAll (backgroundColour);
}

void KrTestersCredits::resized()
{
    const auto w = getWidth(), h = getHeight();
    // The title takes about 29% of the height, and jmin keeps it within the component. The names'
    // font follows the height: for h = 200 it is about 27.6.
    const auto titleHeight = juce::jmin (h, juce::roundToInt ((float) h * 0.289441f));
    titleLabel->setBounds (0, 0, w, titleHeight);
    namesEditor->setBounds (0, titleHeight, w, h - titleHeight);
    namesEditor->applyFontToAllText (KrFonts::getRegularFont ((float) h * 0.138037f, 0.1f), true);
}
