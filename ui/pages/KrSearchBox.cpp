/*
 * Search field: a transparent TextEditor placed right of a painted magnifier, with a clear button
 * over its right end. Typing and the clear button both go through textChanged, which passes the
 * text to onTextChanged when one is set. setMainColour recolours the text, hint, caret, magnifier
 * and clear button together.
 */
#include "ui/pages/KrSearchBox.h"
#include "ui/widgets/KrFonts.h"

KrSearchBox::KrSearchBox()
{
    editor = std::make_unique<juce::TextEditor> ("Search");
    editor->setJustification (juce::Justification::centredLeft);

    // The editor's background and outlines are transparent, so only the box's own rounded outline
    // from paint shows.
    for (auto id : { juce::TextEditor::backgroundColourId, juce::TextEditor::outlineColourId,
                     juce::TextEditor::focusedOutlineColourId })
        editor->setColour (id, juce::Colours::transparentBlack);

    editor->setInputFilter (&filter, false);
    editor->onTextChange = [this] { textChanged(); };
    addAndMakeVisible (*editor);

    clearButton = std::make_unique<KrButtonWithOneIconCustomColour> ("close");
    clearButton->iconReductionPercent = 35.0f;
    clearButton->alphaOn = 0.5f;
    clearButton->alphaOff = 1.0f;
    // setText with false sends no change message, so textChanged is called here to report the
    // cleared text exactly once.
    clearButton->onClick = [this] {
        editor->setText ({}, false);
        textChanged();
    };
    addAndMakeVisible (*clearButton);

    // The default colour is applied once to the editor, hint and icons.
    setMainColour (mainColour);
}

KrSearchBox::~KrSearchBox()
{
    editor->setInputFilter (nullptr, false);
}

void KrSearchBox::textChanged()
{
    if (onTextChanged)
        onTextChanged (editor->getText());
}

void KrSearchBox::setMainColour (juce::Colour colour)
{
    mainColour = colour;
    editor->setColour (juce::TextEditor::textColourId, colour);
    editor->setColour (juce::TextEditor::highlightColourId, colour.withAlpha ((juce::uint8) 0x4C));
    editor->setColour (juce::CaretComponent::caretColourId, colour);
    editor->applyColourToAllText (colour, true);
    editor->setTextToShowWhenEmpty ("Search...", colour.withAlpha ((juce::uint8) 0x80));
    magnifier.setColour (colour);
    clearButton->setOnColour (colour);
    clearButton->setOffColour (colour.withAlpha ((juce::uint8) 0x80));
    repaint();
}

void KrSearchBox::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    const auto h = bounds.getHeight();
    KrDrawing::reduceToRoundedClip (g, bounds, 0.15f * h);
    g.setColour (mainColour);
    g.drawRoundedRectangle (bounds, 0.15f * h, 1.0f);

    magnifier.drawWithin (g, { 0.300421f * h, 0.300421f * h, 0.399158f * h, 0.399158f * h },
                          juce::RectanglePlacement::fillDestination, 0.8f);
}

void KrSearchBox::resized()
{
    const auto w = getWidth(), h = getHeight();
    // The editor starts at x = h, leaving a square as tall as the box on the left for the
    // magnifier.
    editor->setBounds (h, 0, juce::jmax (0, w - h), h);
    editor->applyFontToAllText (KrFonts::getMediumFont (0.46f * (float) editor->getHeight(), 0.1f), true);
    // The negative top indent, a fraction of the height, lifts the text slightly within the row.
    editor->setIndents (0, juce::roundToInt (-0.0339252 * h));
    clearButton->setBounds (editor->getRight() - editor->getHeight(), editor->getY(), editor->getHeight(), editor->getHeight());
}
