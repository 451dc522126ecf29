/*
 * Stepper value boxes get their look here. The slider paints only a rounded clip, and
 * createSliderTextBox builds a StepperSliderTextBox with centred text and transparent backgrounds.
 * Its text colours come from the slider and from mainColour. getLabelFont sizes the box's Medium
 * font as fontHeightPercent of the label's height. The box reaches its look through a weak
 * reference, so its caret and fill colours fall back to the factory colours once the look is gone.
 * While the value is typed, the box paints a background rectangle instead of the label.
 */
#include "ui/widgets/KrStepperSliderLAF.h"
#include "ui/widgets/KrContextClick.h"
#include "ui/widgets/KrFonts.h"

using namespace KrDrawing;

// The clip is inset half a pixel and one pixel smaller than the component, with jmax keeping it
// empty rather than negative. For example, 40 x 20 gives a 39 x 19 clip at (0.5, 0.5) with corner
// radius 2.
void KrStepperSliderLAF::drawLinearSlider (juce::Graphics& g, int, int, int width, int height, float, float, float,
                                           juce::Slider::SliderStyle, juce::Slider&)
{
    // The value box shows the value; the slider only clips.
    reduceToRoundedClip (g, { 0.5f, 0.5f, (float) juce::jmax (width - 1, 0), (float) juce::jmax (height - 1, 0) }, 2.0f);
}

juce::Label* KrStepperSliderLAF::createSliderTextBox (juce::Slider& slider)
{
    // Created fresh each time the slider asks for a value box; the slider takes it as its own
    // child.
    auto* box = new StepperSliderTextBox (*this);
    box->setJustificationType (juce::Justification::centred);
    box->setKeyboardType (juce::TextInputTarget::decimalKeyboard);
    // A minimum horizontal scale of 1.0 keeps the text from being squeezed sideways to fit.
    box->setMinimumHorizontalScale (1.0f);

    // Shown text takes the slider's textBoxTextColourId, which its owner sets; typed text and its
    // highlight use the look's mainColour.
    box->setColour (juce::Label::textColourId, slider.findColour (juce::Slider::textBoxTextColourId));
    box->setColour (juce::TextEditor::textColourId, mainColour);
    box->setColour (juce::TextEditor::highlightedTextColourId, mainColour);

    // Every label and editor background, outline and shadow is transparent, so only the box's own
    // paint shows behind the text.
    for (auto id : { (int) juce::Label::backgroundColourId, (int) juce::Label::outlineColourId,
                     (int) juce::Label::outlineWhenEditingColourId, (int) juce::TextEditor::backgroundColourId,
                     (int) juce::TextEditor::shadowColourId })
        box->setColour (id, juce::Colours::transparentBlack);

    return box;
}

juce::Font KrStepperSliderLAF::getLabelFont (juce::Label& label)
{
    // For example, fontHeightPercent 37 on a 30-pixel-high label gives an 11.1-pixel font.
    return KrFonts::getMediumFont (fontHeightPercent * 0.01f * (float) label.getHeight(), 0.1f);
}

KrStepperSliderLAF::StepperSliderTextBox::StepperSliderTextBox (KrStepperSliderLAF& creator) : look (&creator)
{
}

KrStepperSliderLAF* KrStepperSliderLAF::StepperSliderTextBox::getLook() const
{
    // Returns null once the look is destroyed, or if the weak reference holds a look of another
    // class.
    return dynamic_cast<KrStepperSliderLAF*> (look.get());
}

juce::TextEditor* KrStepperSliderLAF::StepperSliderTextBox::createEditorComponent()
{
    auto* textEditor = juce::Label::createEditorComponent();
    textEditor->setJustification (juce::Justification::centred);
    // Without a living look, the caret falls back to the factory main colour.
    textEditor->setColour (juce::CaretComponent::caretColourId, getLook() != nullptr ? getLook()->mainColour : factoryMainColour);
    textEditor->setIndents (0, 0);
    return textEditor;
}

void KrStepperSliderLAF::StepperSliderTextBox::resized()
{
    // While typing, the editor covers the whole box.
    if (auto* textEditor = getCurrentTextEditor())
        textEditor->setBounds (getLocalBounds());
}

void KrStepperSliderLAF::StepperSliderTextBox::paint (juce::Graphics& g)
{
    if (getCurrentTextEditor() == nullptr)
    {
        // When no editor is open, the box draws as a plain label through its look and feel.
        getLookAndFeel().drawLabel (g, *this);
        return;
    }

    const auto w = getWidth(), h = getHeight();

    // Boxes 10 pixels high or less get no fill while typing.
    if (h <= 10)
        return;

    // The look's own background, so typed text in the main colour stays readable in light looks.
    g.setColour (getLook() != nullptr ? getLook()->backgroundColour : factoryBackgroundColour);
    // For example, h 30 and w 100 fill from x 41 to 95 and from y 5 to 25.
    g.fillRect (juce::Rectangle<int>::leftTopRightBottom ((int) (5.0f + 1.2f * (float) h), 5, w - 5, h - 5));
}

void KrStepperSliderLAF::StepperSliderTextBox::mouseUp (const juce::MouseEvent& e)
{
    // Label::mouseUp and mouseDoubleClick are where a label opens its editor. Skipping them for
    // context clicks keeps typing from starting on those clicks.
    if (! isContextClick (e))
        juce::Label::mouseUp (e);
}

void KrStepperSliderLAF::StepperSliderTextBox::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (! isContextClick (e))
        juce::Label::mouseDoubleClick (e);
}
