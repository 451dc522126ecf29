/*
 * Routes every text of the colour selector through the Regular font and gives its slider value
 * boxes an in-place editor, then builds a selector in the factory colours that fills the picker.
 * The constructor attaches the look-and-feel, and the destructor clears it from the selector
 * again. FittedSelector's paint writes each visible slider's name to its left, in the space the
 * slider leaves free.
 */
#include "ui/pages/KrColourPicker.h"
#include "ui/widgets/KrFonts.h"

juce::Typeface::Ptr KrColourPicker::KrColourSelectorLAF::getTypefaceForFont (const juce::Font& font)
{
    // Whatever face the selector asks for, it gets the Regular face at the same height, so every
    // text drawn through this look shares one family.
    return KrFonts::getRegularFont (font.getHeight(), 0.1f).getTypefacePtr();
}

juce::Font KrColourPicker::KrColourSelectorLAF::getLabelFont (juce::Label& label)
{
    // The font height follows the label's height: a 20 px label gets a 12 px font.
    return KrFonts::getRegularFont (0.6f * (float) label.getHeight(), 0.1f);
}

juce::Label* KrColourPicker::KrColourSelectorLAF::createSliderTextBox (juce::Slider& slider)
{
    auto* box = new StepperSliderTextBox();
    box->setColour (juce::Label::textColourId, slider.findColour (juce::Slider::textBoxTextColourId));
    box->setJustificationType (juce::Justification::centred);
    box->setKeyboardType (juce::TextInputTarget::decimalKeyboard);
    box->setFont (KrFonts::getBoldFont (0.55f * (float) slider.getHeight(), 0.1f));
    // Editing starts on a single or a double click, and losing focus keeps the typed value rather
    // than discarding it.
    box->setEditable (true, true, false);
    box->setColour (juce::Label::outlineWhenEditingColourId, juce::Colours::transparentBlack);
    return box;
}

void KrColourPicker::KrColourSelectorLAF::StepperSliderTextBox::paint (juce::Graphics& g)
{
    // While the editor is open, only the background is painted, so the label's own text cannot
    // show behind the editor.
    if (getCurrentTextEditor() != nullptr)
        g.fillAll (KrDrawing::factoryBackgroundColour);
    else
        juce::Label::paint (g);
}

void KrColourPicker::KrColourSelectorLAF::StepperSliderTextBox::resized()
{
    // The open editor covers the whole box on every resize.
    if (auto* field = getCurrentTextEditor())
        field->setBounds (getLocalBounds());
}

juce::TextEditor* KrColourPicker::KrColourSelectorLAF::StepperSliderTextBox::createEditorComponent()
{
    auto* field = juce::Label::createEditorComponent();
    field->setJustification (juce::Justification::centred);
    // Keeps the left indent and sets the top indent to zero.
    field->setIndents (field->getLeftIndent(), 0);
    field->setColour (juce::CaretComponent::caretColourId, KrDrawing::factoryMainColour);
    return field;
}

KrColourPicker::KrColourPicker (KrManager& managerToUse) : manager (managerToUse)
{
    colourSelector = std::make_unique<FittedSelector> (juce::ColourSelector::showColourAtTop
                                                       | juce::ColourSelector::showSliders
                                                       | juce::ColourSelector::showColourspace
                                                       | juce::ColourSelector::editableColour);
    colourSelector->setColour (juce::ColourSelector::backgroundColourId, KrDrawing::factoryBackgroundColour);
    colourSelector->setColour (juce::ColourSelector::labelTextColourId, KrDrawing::factoryMainColour);
    colourSelector->setLookAndFeel (&selectorLookAndFeel);
    addAndMakeVisible (*colourSelector);
}

KrColourPicker::~KrColourPicker()
{
    colourSelector->setLookAndFeel (nullptr);
}

void KrColourPicker::FittedSelector::paint (juce::Graphics& g)
{
    g.fillAll (findColour (backgroundColourId));
    g.setColour (findColour (labelTextColourId));

    for (auto* child : getChildren())
    {
        if (dynamic_cast<juce::Slider*> (child) == nullptr || ! child->isVisible())
            continue;

        const auto height = child->getHeight();
        // The font is 90% of the slider's height, capped at 11 px: a 10 px slider gets 9 px.
        g.setFont (KrFonts::getRegularFont (juce::jmin (11.0f, 0.9f * (float) height), 0.1f));
        // The label strip runs from x 0 to 6 px short of the slider's left edge, clamped to zero
        // width. Text is right-aligned on one line and squeezed to 70% at most.
        g.drawFittedText (child->getName() + ":", 0, child->getY(), juce::jmax (0, child->getX() - 6), height,
                          juce::Justification::centredRight, 1, 0.7f);
    }
}

void KrColourPicker::resized()
{
    colourSelector->setBounds (getLocalBounds());
}
