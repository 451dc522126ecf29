/*
 * Builds one slider per voice that writes its value straight into the chords model for the
 * selected pads: a normalised delay for the strum column, an integer velocity otherwise. Each drag
 * is bracketed by the action manager, so the whole gesture becomes a single undo step. All sliders
 * share one look-and-feel, whose colours setColours changes, and resized stacks them with the bass
 * at the bottom.
 */
#include "ui/workarea/KrSlidersComponent.h"
#include "app/KrManager.h"
#include "engine/tables/TooltipTable.h"
#include "ui/workarea/KrWorkAreaLayout.h"

using tables::setIdAndTooltip;

namespace
{
// "Velocity_Bass" / "Delay_Bass" for the bass, else the family name with the voice number.
juce::String sliderIdentifier (KrChordEditorFieldsTypes type, int voice)
{
    const auto isDelay = type == KrChordEditorFieldsTypes::strum;

    if (voice == 0)
        return isDelay ? KrIds::Delay_Bass : KrIds::Velocity_Bass;

    // Voice 3, for example, gets the voice-1 identifier with its last character replaced by "3".
    return (isDelay ? KrIds::Delay_1 : KrIds::Velocity_1).dropLastCharacters (1) + juce::String (voice);
}
} // namespace

KrSlidersComponent::KrSlidersComponent (KrManager& managerIn, KrChordEditorFieldsTypes typeIn)
    : manager (managerIn), chordsModel (managerIn.getChordsModel()), type (typeIn)
{
    setOpaque (true);

    for (int v = 0; v < KrChordsModel::numVoices; ++v)
    {
        auto& slider = sliders[(size_t) v];
        slider = std::make_unique<KrSlider>();
        slider->setSliderStyle (juce::Slider::LinearBar);
        slider->setLookAndFeel (&sliderLookAndFeel);
        slider->setMouseCursor (juce::MouseCursor::PointingHandCursor);
        slider->setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);

        if (type == KrChordEditorFieldsTypes::strum)
        {
            // A step of 0.001 gives a thousand delay positions across 0..1.
            slider->setRange (0.0, 1.0, 0.001);
            slider->onValueChange = [this, v] { chordsModel.setVoiceDelayNormalizedForPads (v, sliders[(size_t) v]->getValue()); };
        }
        else
        {
            slider->setRange (0.0, 127.0, 1.0);
            // The value is cast to int, and the 1.0 step keeps it whole.
            slider->onValueChange = [this, v] { chordsModel.setVoiceVelocityForPads (v, (int) sliders[(size_t) v]->getValue()); };
        }

        setIdAndTooltip (slider.get(), sliderIdentifier (type, v));
        slider->setColour (juce::Slider::textBoxOutlineColourId, juce::Colours::transparentBlack);
        // Begin and commit pair up per drag, so every onValueChange in between lands in the same
        // step.
        slider->onDragStart = [this] { manager.getActionManager().beginAction(); };
        slider->onDragEnd = [this] { manager.getActionManager().commitAction(); };
        addAndMakeVisible (*slider);
    }
}

KrSlidersComponent::~KrSlidersComponent()
{
    // Each slider is detached here, so none still refers to the look-and-feel while it is
    // destroyed.
    for (auto& slider : sliders)
        slider->setLookAndFeel (nullptr);
}

void KrSlidersComponent::setColours (juce::Colour background, juce::Colour main)
{
    // The look-and-feel is shared by all sliders, so one change recolours every voice.
    sliderLookAndFeel.backgroundColour = background;
    sliderLookAndFeel.mainColour = main;
    repaint();
}

void KrSlidersComponent::paint (juce::Graphics& g)
{
    // The sliders cover the whole area.
    g.fillAll (KrDrawing::factoryBackgroundColour);
}

void KrSlidersComponent::resized()
{
    // Slider v goes in row v, so voice 0, the bass, is at the bottom.
    KrWorkAreaLayout::place (sliders, KrWorkAreaLayout::voiceRowsFromBottom (getWidth(), getHeight()));
}
