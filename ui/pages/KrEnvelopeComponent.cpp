/*
 * Builds the amplitude envelope page: a title, then four vertical bar sliders under their name
 * labels, one column per envelope stage. The constructor creates the controls in column order and
 * stores them at the same index of sliders and labels, so index i of each array is the same stage.
 * updateColours reads the manager's look into the colour fields and the two look-and-feel objects.
 * paint and resized only use that stored state. The destructor detaches every control from the
 * look-and-feel objects before those members are destroyed.
 */
#include "ui/pages/KrEnvelopeComponent.h"
#include "engine/tables/IdentifierStrings.h"
#include "engine/tables/TooltipTable.h"
#include "sampler/KrSampler.h"
#include "ui/workarea/KrLookColours.h"

using tables::getTooltip;

namespace
{
// A title or column name: centred at the top, clicks pass through.
std::unique_ptr<juce::Label> makeTitle (const juce::String& text, juce::LookAndFeel& look)
{
    auto label = std::make_unique<juce::Label>();
    label->setText (text, juce::dontSendNotification);
    label->setInterceptsMouseClicks (false, false);
    label->setJustificationType (juce::Justification::centredTop);
    // The label holds look by pointer, so the caller must clear it with setLookAndFeel (nullptr)
    // before look goes away.
    label->setLookAndFeel (&look);
    return label;
}
} // namespace

KrEnvelopeComponent::KrEnvelopeComponent (KrManager& managerToUse) : manager (managerToUse)
{
    setOpaque (true);
    titleLabel = makeTitle ("AMPLITUDE ENVELOPE", labelLAF);
    addAndMakeVisible (*titleLabel);

    const auto& factory = KrSampler::factoryEnvelope;
    // Each column pairs a stage identifier with the sampler's factory value for it. The identifier
    // also serves as the component ID and the tooltip key, and, with underscores turned to spaces,
    // as the column name.
    const std::array<std::pair<juce::String, float>, 4> columns { { { KrIds::Attack, factory.attack },
                                                                    { KrIds::Decay, factory.decay },
                                                                    { KrIds::Sustain, factory.sustain },
                                                                    { KrIds::Release, factory.release } } };

    for (size_t i = 0; i < columns.size(); ++i)
    {
        const auto& [id, factoryValue] = columns[i];
        auto slider = std::make_unique<juce::Slider>();
        slider->setMouseCursor (juce::MouseCursor::PointingHandCursor);
        // The bar works on a 0 to 1 range in steps of 0.001.
        slider->setRange (0.0, 1.0, 0.001);
        slider->setSliderStyle (juce::Slider::LinearBarVertical);
        slider->setLookAndFeel (&sliderLAF);
        slider->setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
        slider->setComponentID (id);
        slider->setTooltip (getTooltip (id));
        // Double-clicking resets the bar to the factory value taken from the same column entry.
        slider->setDoubleClickReturnValue (true, factoryValue);
        addAndMakeVisible (*slider);
        // Stored in slot i, so getSlider (i) and getLabel (i) refer to the same stage.
        sliders[i] = std::move (slider);

        labels[i] = makeTitle (id.replace ("_", " "), labelLAF);
        addAndMakeVisible (*labels[i]);
    }

    // Takes the current look before the first paint; until then the fields hold the factory
    // colours.
    updateColours();
}

KrEnvelopeComponent::~KrEnvelopeComponent()
{
    // Clears the look-and-feel pointers so no control still refers to sliderLAF or labelLAF once
    // they are destroyed with this component.
    for (auto& slider : sliders)
        slider->setLookAndFeel (nullptr);

    for (auto& label : labels)
        label->setLookAndFeel (nullptr);

    titleLabel->setLookAndFeel (nullptr);
}

void KrEnvelopeComponent::updateColours()
{
    // Updates only the stored colours and the look-and-feel objects; nothing here repaints.
    const auto look = KrLookColours::read (manager);
    backgroundColour = look.background;
    mainColour = look.main;
    sliderLAF.backgroundColour = backgroundColour;
    sliderLAF.mainColour = mainColour;
    labelLAF.setColour (juce::Label::textColourId, mainColour);
}

void KrEnvelopeComponent::paint (juce::Graphics& g)
{
    g.fillAll (backgroundColour);
}

void KrEnvelopeComponent::resized()
{
    const auto w = getWidth(), h = getHeight();
    // The title takes about 18.85% of the height, capped at the full height; h = 200 gives 38.
    const auto titleHeight = juce::jmin (h, juce::roundToInt ((float) h * 0.18850401f));
    titleLabel->setBounds (0, 0, w, titleHeight);

    const auto rest = h - titleHeight;
    // The label row is about 12.2% of the whole height, not of what is left, and is capped by the
    // rest; h = 200 gives 24, leaving 138 for the bars.
    const auto labelHeight = juce::jmin (rest, juce::roundToInt ((float) h * 0.12215f));
    const auto margin = juce::roundToInt ((float) w * 0.00158877f);
    // Each of the four columns gets a quarter of the width. For example, w = 400 gives columnWidth
    // 100 and margin roundToInt (0.64) = 1, so each bar is 98 wide and inset 1 pixel on each side.
    const auto columnWidth = juce::roundToInt ((float) w * 0.25f);

    for (size_t i = 0; i < sliders.size(); ++i)
    {
        const auto x = (int) i * columnWidth;
        labels[i]->setBounds (x, titleHeight, columnWidth, labelHeight);
        // jmax keeps the width and height from going negative when the component is very small.
        sliders[i]->setBounds (x + margin, titleHeight + labelHeight, juce::jmax (0, columnWidth - 2 * margin),
                               juce::jmax (0, rest - labelHeight));
    }
}
