/*
 * Builds the per-voice octave rows and the strip that stacks them. Voice 0 becomes the bass row
 * (an octave-down toggle, a retrigger switch and a transposition stepper); every other voice gets
 * three radio buttons whose index is the octave option. A mouse press on an octave control runs
 * setVoiceOctave, which writes that voice's octave for the selected pads as one undo step. showPad
 * pushes a pad copy back into the rows without notification, and updateColours passes the look's
 * colours down to every row.
 */
#include "ui/workarea/KrOctButtonsComponent.h"
#include "app/KrManager.h"
#include "engine/tables/MusicTables.h"
#include "engine/tables/TooltipTable.h"
#include "ui/workarea/KrLookColours.h"
#include "ui/workarea/KrUndoStep.h"
#include "ui/workarea/KrWorkAreaLayout.h"

using tables::octaveLabels;
using tables::setIdAndTooltip;

namespace
{
constexpr int octaveRadioGroup = 17;

// Firing on the press means onClick runs while isDown() is still true, which is what the row
// handlers check to tell a real press from a toggle set in code.
void makeOctaveToggle (KrTextButton& button, KrOctButtonLAF& look)
{
    button.setClickingTogglesState (true);
    button.setTriggeredOnMouseDown (true);
    button.setLookAndFeel (&look);
}
} // namespace

//==============================================================================================
// One row.
KrOctButtonsComponent::KrOctButtonsVoice::KrOctButtonsVoice (int voiceIndexIn, bool isBassIn, KrManager& managerIn)
    : voiceIndex (voiceIndexIn), isBass (isBassIn), manager (managerIn)
{
    bassLookAndFeel.fontHeightPercent = 50.0f;
    octaveLookAndFeel.fontHeightPercent = 50.0f;
    setOpaque (true);

    if (isBass)
        buildBassControls();
    else
        buildOctaveButtons();
}

KrOctButtonsComponent::KrOctButtonsVoice::~KrOctButtonsVoice()
{
    for (auto& button : octaveButtons)
        if (button != nullptr)
            button->setLookAndFeel (nullptr);

    if (bassOctaveButton != nullptr)
        bassOctaveButton->setLookAndFeel (nullptr);
}

void KrOctButtonsComponent::KrOctButtonsVoice::buildOctaveButtons()
{
    for (int j = 0; j < 3; ++j)
    {
        auto& button = octaveButtons[(size_t) j];
        button = std::make_unique<KrTextButton>();
        makeOctaveToggle (*button, octaveLookAndFeel);
        // Every row is a separate parent, so reusing this id in each row keeps each row's three
        // buttons a group of their own.
        button->setRadioGroupId (octaveRadioGroup);
        button->setButtonText (octaveLabels[j]);
        // The tooltip id is the Inversion_1 id with its last character replaced by this voice's
        // index, so all three buttons of a row share one id.
        setIdAndTooltip (button.get(), KrIds::Inversion_1.dropLastCharacters (1) + juce::String (voiceIndex));
        addAndMakeVisible (*button);

        // Only a mouse press edits: a toggle set any other way never writes the model.
        button->onClick = [this, j] {
            if (octaveButtons[(size_t) j]->isDown())
                setVoiceOctave ((KrOctaveOptions) j);
        };
    }
}

void KrOctButtonsComponent::KrOctButtonsVoice::buildBassControls()
{
    bassOctaveButton = std::make_unique<KrTextButton>();
    makeOctaveToggle (*bassOctaveButton, bassLookAndFeel);
    bassOctaveButton->setButtonText ("-12");
    setIdAndTooltip (bassOctaveButton.get(), KrIds::Inversion_Bass);
    bassOctaveButton->onClick = [this] {
        // By the time onClick runs the click has already flipped the toggle, so the new state
        // picks the option: on means down, off means none.
        if (bassOctaveButton->isDown())
            setVoiceOctave (bassOctaveButton->getToggleState() ? KrOctaveOptions::down : KrOctaveOptions::none);
    };
    addAndMakeVisible (*bassOctaveButton);

    retriggerButton = std::make_unique<KrButtonWithOneIconCustomColour> ("randomTrigger");
    // The retrigger switch and the stepper get no handlers here; their model writes are attached
    // elsewhere.
    retriggerButton->setClickingTogglesState (true);
    retriggerButton->iconReductionPercent = 25.0f;
    setIdAndTooltip (retriggerButton.get(), KrIds::retrigger_Bass_Note);
    addAndMakeVisible (*retriggerButton);

    transposeSlider = std::make_unique<KrTzSliderComponent> (false);
    transposeSlider->outlineAmount = 0.0f;
    transposeSlider->rangeMinimum = -24.0;
    transposeSlider->rangeMaximum = 24.0;
    // The range is set after the two fields, giving whole-semitone steps from -24 to +24.
    transposeSlider->slider->setRange (transposeSlider->rangeMinimum, transposeSlider->rangeMaximum, 1.0);
    addAndMakeVisible (*transposeSlider);
    transposeSlider->setIdAndTooltip (KrIds::tranposeBass);
}

void KrOctButtonsComponent::KrOctButtonsVoice::setVoiceOctave (KrOctaveOptions octave)
{
    auto& model = manager.getChordsModel();
    // The model, octave and voice are captured by value or reference so the lambda depends on
    // nothing else of this row.
    runAsOneUndoStep (manager, [&model, octave, voice = voiceIndex] { model.setVoiceOctForPads (voice, octave); });
}

void KrOctButtonsComponent::KrOctButtonsVoice::setColours (juce::Colour background, juce::Colour main)
{
    backgroundColour = background;
    mainColour = main;

    // Only the bass row owns the retrigger switch and the stepper; in the other rows those
    // pointers are null.
    if (isBass)
    {
        retriggerButton->setOnColour (main);
        // The off colour is the main colour at half opacity (alpha byte 0x80).
        retriggerButton->setOffColour (KrDrawing::withAlphaByte (main, 0x80));
        transposeSlider->backgroundColour = background;
        transposeSlider->stepperLookAndFeel.backgroundColour = background;
        transposeSlider->setMainColour (main);
    }

    for (auto* look : { &bassLookAndFeel, &octaveLookAndFeel })
    {
        look->mainColour = main;
        look->backgroundColour = background;
    }

    repaint();
}

void KrOctButtonsComponent::KrOctButtonsVoice::paint (juce::Graphics& g)
{
    const auto h = (float) getHeight();
    // The frame keeps 2.5% of the height free above and below: a 40-pixel row gets a frame from y
    // 1 to 39 with 9.5-pixel corners.
    const juce::Rectangle<float> frame (0.0f, 0.025f * h, (float) getWidth(), 0.95f * h);
    const auto corner = 0.25f * frame.getHeight();

    g.fillAll (backgroundColour);
    KrDrawing::reduceToRoundedClip (g, frame, corner);
    // An inactive voice keeps its frame at a quarter strength rather than hiding it.
    g.setColour (mainColour.withAlpha (voiceActive ? 1.0f : 0.25f));
    g.drawRoundedRectangle (frame, corner, 2.0f);
}

void KrOctButtonsComponent::KrOctButtonsVoice::resized()
{
    const auto columns = KrWorkAreaLayout::thirds (getWidth(), getHeight());

    if (isBass)
        KrWorkAreaLayout::place (std::array<juce::Component*, 3> { bassOctaveButton.get(), retriggerButton.get(), transposeSlider.get() },
                                 columns);
    else
        KrWorkAreaLayout::place (octaveButtons, columns);
}

//==============================================================================================
// The strip.
KrOctButtonsComponent::KrOctButtonsComponent (KrManager& managerIn) : manager (managerIn)
{
    setOpaque (true);
    setWantsKeyboardFocus (false);

    for (int v = 0; v < KrChordsModel::numVoices; ++v)
    {
        // Only index 0 is built as the bass row.
        voices[(size_t) v] = std::make_unique<KrOctButtonsVoice> (v, v == 0, manager);
        addAndMakeVisible (*voices[(size_t) v]);
    }
}

void KrOctButtonsComponent::updateColours()
{
    // The look is read once and the same two colours go to every row.
    const auto look = KrLookColours::read (manager);
    backgroundColour = look.background;
    mainColour = look.main;

    for (auto& voice : voices)
        voice->setColours (backgroundColour, mainColour);

    repaint();
}

void KrOctButtonsComponent::showPad (const KrChordsModel::PadCopy& pad)
{
    for (auto& voice : voices)
    {
        // Whether the voice belongs to the pad's chord decides whether its controls can be used.
        const auto inChord = pad.isVoiceInChord (voice->voiceIndex);
        const auto octave = (int) pad.voice (voice->voiceIndex).octSelected.load();

        if (voice->isBass)
        {
            // The whole bass row is disabled, the retrigger switch and stepper with it, while
            // other rows disable only their octave buttons.
            voice->setEnabled (inChord);
            voice->bassOctaveButton->setToggleState (octave == (int) KrOctaveOptions::down, juce::dontSendNotification);
        }
        else
        {
            for (int j = 0; j < 3; ++j)
            {
                voice->octaveButtons[(size_t) j]->setEnabled (inChord);
                // The octave option's integer value is compared with the button index, so option
                // 0, 1 or 2 lights button 0, 1 or 2 and leaves the others off.
                voice->octaveButtons[(size_t) j]->setToggleState (octave == j, juce::dontSendNotification);
            }
        }

        const auto shown = pad.voice (voice->voiceIndex).active && inChord;

        // std::exchange returns the old flag, so a row repaints only when its active look actually
        // changes.
        if (std::exchange (voice->voiceActive, shown) != shown)
            voice->repaint();
    }
}

void KrOctButtonsComponent::paint (juce::Graphics& g)
{
    g.fillAll (backgroundColour);
}

void KrOctButtonsComponent::resized()
{
    // Rows are placed from the bottom up, so voice 0, the bass, sits lowest.
    KrWorkAreaLayout::place (voices, KrWorkAreaLayout::voiceRowsFromBottom (getWidth(), getHeight()));
}
