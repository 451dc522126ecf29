/*
 * Builds a combo pop-up row from an icon toggle button on a square at the left and a centred label
 * over the rest, and paints its hover veil and hair lines. The label ignores mouse clicks, so a
 * click on the text reaches the row's mouseDown. mouseEnter and mouseExit flip highlighted and
 * repaint, and paint reads it.
 */
#include "ui/widgets/KrComboCustomItemWithButton.h"

KrComboCustomItemWithButton::KrComboCustomItemWithButton (int id, const juce::String& rowText, const juce::String& icon)
    : iconName (icon), text (rowText), itemId (id)
{
    button = std::make_unique<KrButtonWithOneIconCustomColour> (iconName);
    button->setClickingTogglesState (true);
    button->iconReductionPercent = 24.0f;
    addAndMakeVisible (*button);

    label = std::make_unique<juce::Label>();
    label->setText (text, juce::dontSendNotification);
    label->setInterceptsMouseClicks (false, false);
    label->setLookAndFeel (&labelLookAndFeel.get());
    label->setJustificationType (juce::Justification::centred);
    addAndMakeVisible (*label);
}

KrComboCustomItemWithButton::~KrComboCustomItemWithButton()
{
    // Members die in reverse order, so the shared look is released before the label; clearing it
    // here keeps the label from pointing at a look the last row may have deleted.
    label->setLookAndFeel (nullptr);
}

void KrComboCustomItemWithButton::setMainColour (juce::Colour colour)
{
    mainColour = colour;
    button->setOnColour (colour);
    label->setColour (juce::Label::textColourId, colour);
}

void KrComboCustomItemWithButton::paint (juce::Graphics& g)
{
    const auto w = getWidth(), h = getHeight();

    if (highlighted)
        g.fillAll (KrDrawing::withAlphaByte (mainColour, 0x1A));

    // jmin keeps a zero-sized row from getting a line thicker than itself. The bottom line spans
    // the width, and the right line stops above it so the corner is not filled twice.
    const auto lineHeight = juce::jmin (h, 1), lineWidth = juce::jmin (w, 1);
    g.setColour (KrDrawing::withAlphaByte (mainColour, 0x26));
    g.fillRect (0, h - lineHeight, w, lineHeight);
    g.fillRect (w - lineWidth, 0, lineWidth, h - lineHeight);
}

void KrComboCustomItemWithButton::resized()
{
    const auto w = getWidth(), h = getHeight();
    // A row wider than high gets a square button: 200×30 gives a 30×30 button and a 170-wide
    // label.
    const auto side = juce::jmin (w, h);
    button->setBounds (0, 0, side, h);
    label->setBounds (side, 0, w - side, h);
}

void KrComboCustomItemWithButton::mouseEnter (const juce::MouseEvent&)
{
    highlighted = true;
    repaint();
}

void KrComboCustomItemWithButton::mouseExit (const juce::MouseEvent&)
{
    highlighted = false;
    repaint();
}

void KrComboCustomItemWithButton::mouseDown (const juce::MouseEvent&)
{
    if (onItemClicked != nullptr)
        onItemClicked (itemId);

    // Closes every open pop-up after the callback, not only the one holding this row.
    juce::PopupMenu::dismissAllActiveMenus();
}
