/*
 * Builds and lays out one chord-editor column. The constructor takes the title and the row-button
 * ids from the column type, makes the five row buttons, then either the octave rows (inversion) or
 * the sliders with a range bar (velocity and strum), and adds the grid switch, knob and
 * random-strum switch for strum only. updateColours copies the look into stored colours that paint
 * and the children use, and skips any child the column lacks. resized places the title at the top,
 * the voice controls at the bottom and the button row just above them; all sizes are fractions of
 * the column's size.
 */
#include "ui/workarea/KrChordEditorFieldComponent.h"
#include "app/KrManager.h"
#include "engine/tables/TooltipTable.h"
#include "ui/workarea/KrIconButtons.h"
#include "ui/workarea/KrLookColours.h"

using tables::setIdAndTooltip;

namespace
{
// The title and the ids of the five row buttons, in the order buildRowButtons reads them.
struct ColumnNames
{
    const char* title;
    const juce::String *random, *retrigger, *link, *reset, *lock;
};

// Any type not matched, including an out-of-range value, gets the inversion names through the
// default label.
ColumnNames namesFor (KrChordEditorFieldsTypes type)
{
    switch (type)
    {
        case KrChordEditorFieldsTypes::velocity:
            return { "VELOCITY", &KrIds::Random_velocity, &KrIds::retrigger_velocity, &KrIds::link_velocity, &KrIds::reset_velocity,
                     &KrIds::lock_Velcotiy };
        case KrChordEditorFieldsTypes::strum:
            return { "STRUM", &KrIds::Random_strum, &KrIds::retrigger_strum, &KrIds::link_strum, &KrIds::reset_strum, &KrIds::lock_strum };
        case KrChordEditorFieldsTypes::inversion:
        default:
            return { "INVERSION", &KrIds::Random_Inversion, &KrIds::retrigger_Inversion, &KrIds::link_Inversion,
                     &KrIds::reset_Inversion, &KrIds::lock_Inversions };
    }
}

// Rounds to the nearest pixel; for example, 0.103458 of a 400-pixel height is 41.38, which becomes
// 41. A negative fraction gives a negative offset, which places a control above the column's edge.
int percentOf (float fraction, int size)
{
    return juce::roundToInt (fraction * (float) size);
}
} // namespace

KrChordEditorFieldComponent::KrChordEditorFieldComponent (KrManager& managerIn, KrChordEditorFieldsTypes typeIn)
    : type (typeIn), manager (managerIn)
{
    // paint fills the whole area with the background, so the column can declare itself opaque.
    setOpaque (true);

    titleLabel = std::make_unique<juce::Label>();
    titleLabel->setText (namesFor (type).title, juce::dontSendNotification);
    titleLabel->setJustificationType (juce::Justification::centred);
    // Clicks on the title go through to the column.
    titleLabel->setInterceptsMouseClicks (false, false);
    titleLabel->setLookAndFeel (&labelLookAndFeel);
    addAndMakeVisible (*titleLabel);

    buildRowButtons();

    // Exactly one of octButtons and slidersComponent is created, and layOutVoiceControls relies on
    // that.
    if (type == KrChordEditorFieldsTypes::inversion)
    {
        octButtons = std::make_unique<KrOctButtonsComponent> (manager);
        addAndMakeVisible (*octButtons);
    }
    else
    {
        slidersComponent = std::make_unique<KrSlidersComponent> (manager, type);
        addAndMakeVisible (*slidersComponent);
        rangeBar = std::make_unique<KrScrollAndRangeBar>();
        // The strum column's bar edits the delay random range; the velocity column's bar edits the
        // velocity random range.
        setIdAndTooltip (rangeBar.get(), type == KrChordEditorFieldsTypes::strum ? KrIds::delay_Range : KrIds::velocity_Range);
        addAndMakeVisible (*rangeBar);
    }

    if (type == KrChordEditorFieldsTypes::strum)
        buildStrumControls();
}

KrChordEditorFieldComponent::~KrChordEditorFieldComponent()
{
    // The look-and-feel members are declared after titleLabel and strumKnob, so they are destroyed
    // first; detaching here keeps the label and knob from holding pointers to destroyed objects.
    titleLabel->setLookAndFeel (nullptr);

    // Only the strum column has a knob.
    if (strumKnob != nullptr)
        strumKnob->setLookAndFeel (nullptr);
}

void KrChordEditorFieldComponent::buildRowButtons()
{
    const auto names = namesFor (type);
    randomButton = makeIconButton<KrButtonWithOneIconCustomColour> (*this, *names.random, false, 27.2897f, "dice_black");
    retriggerButton = makeIconButton<KrButtonWithOneIconCustomColour> (*this, *names.retrigger, true, 23.6448f, "randomTrigger");
    linkButton = makeIconButton<KrButtonWithOneIconCustomColour> (*this, *names.link, true, 21.7758f, "link");
    resetButton = makeIconButton<KrButtonWithOneIconCustomColour> (*this, *names.reset, false, 27.757f, "reset");
    lockButton = makeIconButton<KrButtonWithTwoIconCustomColour> (*this, *names.lock, true, 28.2243f, "lock", "lock_open");
    // Draws the lock at half opacity while it is off.
    lockButton->toggledOffAlpha = 0.5f;
    lockButton->setWantsKeyboardFocus (false);
}

void KrChordEditorFieldComponent::buildStrumControls()
{
    gridButton = makeIconButton<KrButtonWithOneIconCustomColour> (*this, KrIds::grid_strum, true, 25.8878f, "grid");

    // A shared slider: context gestures are left to the editor's menu instead of turning it.
    strumKnob = std::make_unique<KrSlider>();
    // The knob runs from 0 to 1 in steps of 0.001.
    strumKnob->setRange (0.0, 1.0, 0.001);
    strumKnob->setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    strumKnob->setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    strumKnob->setLookAndFeel (&knobLookAndFeel);
    // An alt-double-click puts the knob back to the middle of its range.
    strumKnob->setDoubleClickReturnValue (true, 0.5, juce::ModifierKeys::altModifier);
    strumKnob->setMouseCursor (juce::MouseCursor::UpDownResizeCursor);
    setIdAndTooltip (strumKnob.get(), KrIds::strum);
    addAndMakeVisible (*strumKnob);

    randomStrumButton = makeIconButton<KrButtonWithOneIconCustomColour> (*this, KrIds::randomStrumActive, true, 5.11215f, "arrow_square");
}

//==============================================================================================
void KrChordEditorFieldComponent::updateColours()
{
    const auto look = KrLookColours::read (manager);
    backgroundColour = look.background;
    mainColour = look.main;

    // gridButton and randomStrumButton are null outside the strum column, which is why each button
    // is checked.
    for (auto* button : { randomButton.get(), retriggerButton.get(), linkButton.get(), resetButton.get(), gridButton.get(),
                          randomStrumButton.get() })
    {
        if (button != nullptr)
        {
            button->setOnColour (mainColour);
            // 0x80 out of 255 is about half opacity, so an off button is a dimmer main colour.
            button->setOffColour (KrDrawing::withAlphaByte (mainColour, 0x80));
        }
    }

    // The lock button exists in every column, so it is not checked.
    lockButton->setIconColour (mainColour);
    labelLookAndFeel.setColour (juce::Label::textColourId, mainColour);

    // The sliders and the range bar are created together, so checking one covers both.
    if (slidersComponent != nullptr)
    {
        slidersComponent->setColours (backgroundColour, mainColour);
        rangeBar->setMainColour (mainColour);
        rangeBar->setBackgroundColour (backgroundColour);
        rangeBar->repaint();
    }

    if (octButtons != nullptr)
        octButtons->updateColours();

    // Set in every column; only the strum knob uses it.
    knobLookAndFeel.backgroundColour = backgroundColour;
    knobLookAndFeel.mainColour = mainColour;
    repaint();
}

//==============================================================================================
void KrChordEditorFieldComponent::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth(), h = (float) getHeight();
    g.fillAll (backgroundColour);

    // Hair lines that fade towards the bottom separate the columns.
    g.setGradientFill (juce::ColourGradient (mainColour, w / 2.0f, h / 2.0f, backgroundColour, w / 2.0f, 1.16f * h, true));
    // Every column draws its right edge.
    g.fillRect (juce::Rectangle<float> (w - 1.0f, 0.0f, 1.0f, h));

    // The inversion column also draws its left edge.
    if (type == KrChordEditorFieldsTypes::inversion)
        g.fillRect (juce::Rectangle<float> (0.0f, 0.0f, 1.0f, h));
}

void KrChordEditorFieldComponent::resized()
{
    const auto w = getWidth(), h = getHeight();
    titleLabel->setBounds (0, 0, w, percentOf (0.103458f, h));

    // d is the side margin and e is the content width, clamped at 0 for very narrow columns; for w
    // = 300, d = 9 and e = 282.
    const auto d = percentOf (0.0314952f, w);
    const auto e = juce::jmax (w - 2 * d, 0);
    const auto rest = layOutVoiceControls (d, e, h);

    // The button row sits just above the voice controls.
    const auto rowHeight = juce::jmin (percentOf (0.15f, h), rest.getBottom());
    // For example, with h = 400 in the inversion column, the voices take 280 px, so rest ends at
    // 120; the row is 60 px high and the shift is -22, so the row starts at y = 38.
    const auto rowShift = percentOf (type == KrChordEditorFieldsTypes::inversion ? -0.0554206f : 0.002f, h);
    juce::Rectangle<int> row (d, rest.getBottom() + rowShift - rowHeight, e, rowHeight);
    // Integer division leaves up to 4 pixels unused on the right; with e = 282, slot = 56 and 280
    // pixels are used.
    const auto slot = e / 5;

    for (auto* button : { randomButton.get(), retriggerButton.get(), linkButton.get(), resetButton.get() })
        button->setBounds (row.removeFromLeft (slot));

    lockButton->setBounds (row.removeFromLeft (slot));

    if (type == KrChordEditorFieldsTypes::strum)
        layOutStrumControls (w, h);
}

// The voice controls take the bottom of the column; returns the area left above them.
juce::Rectangle<int> KrChordEditorFieldComponent::layOutVoiceControls (int x, int width, int height)
{
    juce::Rectangle<int> rest (x, 0, width, height);
    // The voice controls take 70% of the height, capped by the column's height.
    const auto voicesHeight = juce::jmin (rest.getHeight(), percentOf (0.7f, height));

    if (octButtons != nullptr)
    {
        octButtons->setBounds (rest.removeFromBottom (voicesHeight));
        // The inversion column has no range bar.
        return rest;
    }

    slidersComponent->setBounds (rest.removeFromBottom (voicesHeight));
    // The range bar sits directly above the sliders. It is 6.5% of the height, capped by the space
    // that is left.
    rangeBar->setBounds (rest.removeFromBottom (juce::jmin (rest.getHeight(), percentOf (0.065f, height))));
    return rest;
}

// The grid switch, the knob and the random-strum switch sit at the top, partly above the edge.
void KrChordEditorFieldComponent::layOutStrumControls (int w, int h)
{
    // Lines up with the lock button and has the same size; its y is negative, so it rises about
    // 2.5% of the height above the top edge.
    gridButton->setBounds (lockButton->getX(), percentOf (-0.0245794f, h), lockButton->getWidth(), lockButton->getHeight());

    const auto k = percentOf (0.0529906f, w);
    // Fits inside the random button's size with an inset of k on each side. Width and height are
    // clamped at 0.
    randomStrumButton->setBounds (percentOf (0.0445794f, w) + k, k, juce::jmax (randomButton->getWidth() - 2 * k, 0),
                                  juce::jmax (randomButton->getHeight() - 2 * k, 0));

    // Both the width and the height are fractions of the column's width, so the knob keeps its
    // shape when the height changes.
    strumKnob->setBounds (percentOf (0.125889f, w), percentOf (-0.0264487f, h), juce::jmax (percentOf (0.244859f, w), 0),
                          juce::jmax (percentOf (0.223365f, w), 0));
}
