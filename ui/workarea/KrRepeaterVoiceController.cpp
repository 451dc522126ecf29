/*
 * Builds one repeater voice row on top of KrTzComboBoxComponent: a division list whose custom rows
 * carry randomiser switches, a vertical free-speed slider, power and grid icon buttons, the
 * inherited dice and arrows, and a pie indicator. setGridMode swaps the list and the slider.
 * setColours pushes the look into every child and both look-and-feels. resized places everything
 * as fractions of the width. Each switch in the list writes to the model as its own undo step, and
 * the list's rows are re-read from the current pad through refreshDivisionRows.
 */
#include "ui/workarea/KrRepeaterVoiceController.h"
#include "app/KrManager.h"
#include "engine/chords/KrChordsModel.h"
#include "engine/tables/MusicTables.h"
#include "engine/tables/TooltipTable.h"
#include "ui/workarea/KrIconButtons.h"
#include "ui/workarea/KrUndoStep.h"

using tables::noteDivisions;
using tables::setIdAndTooltip;

namespace
{
constexpr int divisionRowWidth = 100;
constexpr int divisionRowHeight = 30;

int scaled (float fraction, int size)
{
    return juce::roundToInt (fraction * (float) size);
}

// Replaces the last character of voice 0's id with the voice number; for voice 2, an id ending in
// "_0" becomes one ending in "_2".
juce::String voiceId (const juce::String& voiceZeroId, int voice)
{
    return voiceZeroId.dropLastCharacters (1) + juce::String (voice);
}
} // namespace

//==============================================================================================
KrRepeaterVoiceController::CycleIndicator::CycleIndicator()
{
    setOpaque (true);
    setInterceptsMouseClicks (false, false);
}

void KrRepeaterVoiceController::CycleIndicator::setProgress (double newProgress)
{
    // An exact comparison, so an unchanged share costs no repaint.
    if (newProgress == progress)
        return;

    progress = newProgress;
    repaint();
}

void KrRepeaterVoiceController::CycleIndicator::setColours (juce::Colour background, juce::Colour main)
{
    backgroundColour = background;
    mainColour = main;
    repaint();
}

void KrRepeaterVoiceController::CycleIndicator::paint (juce::Graphics& g)
{
    g.fillAll (backgroundColour);

    // Example: a 20-pixel-high square gives an inset of 3 and a 14-pixel disc.
    const auto inset = (int) (0.15f * (float) getHeight());
    const auto disc = juce::Rectangle<int> (inset, inset, juce::jmax (getWidth() - 2 * inset, 0),
                                            juce::jmax (getHeight() - 2 * inset, 0))
                          .toFloat();
    const auto enabled = isEnabled();

    juce::Path pie;
    // JUCE measures pie angles clockwise from twelve o'clock, so 0.25 fills the upper-right
    // quarter. An inner proportion of 0 makes a solid wedge, not a ring.
    pie.addPieSegment (disc, 0.0f, (float) (progress * juce::MathConstants<double>::twoPi), 0.0f);
    // Both the fill and the ring are dimmer while the indicator is disabled, which setVoiceRunning
    // sets when the voice is not running.
    g.setColour (mainColour.withAlpha (enabled ? 0.5f : 0.4f));
    g.fillPath (pie);

    g.setColour (mainColour.withAlpha (enabled ? 1.0f : 0.5f));
    g.drawEllipse (disc, 1.0f);
}

//==============================================================================================
KrRepeaterVoiceController::KrRepeaterVoiceController (int voice, KrManager& managerIn)
    : voiceIndex (voice), manager (managerIn)
{
    setOpaque (true);
    stepperLookAndFeel.fontHeightPercent = 20.1963f;

    // The row has no random-trigger switch of its own.
    randomTriggerButton->setVisible (false);

    buildDivisionRows();
    // Each time this callback runs, the rows are re-read from the current pad, so their highlight
    // and switches match the model at that moment.
    comboBox->onClickWhilePopupShown = [this] { refreshDivisionRows(); };
    setIdAndTooltip (comboBox.get(), voiceId (KrIds::repeater_Voice_Grid_Speed_0, voice));

    cycleIndicator = std::make_unique<CycleIndicator>();
    addAndMakeVisible (*cycleIndicator);

    using OneIcon = KrButtonWithOneIconCustomColour;
    gridButton = makeIconButton<OneIcon> (*this, voiceId (KrIds::repeater_Voice_Grid_0, voice), true, 28.0f, "grid");
    powerButton = makeIconButton<OneIcon> (*this, voiceId (KrIds::repeater_Voice_Active_0, voice), true, 28.4673f, "power");

    freeSpeedSlider = std::make_unique<KrFineSlider>();
    freeSpeedSlider->snapToIntegers = true;
    freeSpeedSlider->setSliderStyle (juce::Slider::LinearBarVertical);
    freeSpeedSlider->setColour (juce::Slider::textBoxTextColourId, mainColour);
    // A step of 0.01 matches the two decimals shown.
    freeSpeedSlider->setRange (lowestFreeSpeedHz, highestFreeSpeedHz, 0.01);
    freeSpeedSlider->setNumDecimalPlacesToDisplay (2);
    freeSpeedSlider->setLookAndFeel (&stepperLookAndFeel);
    freeSpeedSlider->setMouseCursor (juce::MouseCursor::UpDownResizeCursor);
    setIdAndTooltip (freeSpeedSlider.get(), voiceId (KrIds::repeater_Voice_Free_Speed_0, voice));
    // Widened past the dice and the arrows: kept behind them, so they stay clickable.
    addAndMakeVisible (*freeSpeedSlider, 0);

    diceButton->iconReductionPercent = 28.0f;
    setIdAndTooltip (diceButton.get(), voiceId (KrIds::repeater_Voice_Random_0, voice));

    setGridMode (true);
}

KrRepeaterVoiceController::~KrRepeaterVoiceController()
{
    // The value box points back to the look: the slider goes before it.
    freeSpeedSlider->setLookAndFeel (nullptr);
    freeSpeedSlider.reset();
}

void KrRepeaterVoiceController::buildDivisionRows()
{
    for (int d = 0; d < noteDivisions.size(); ++d)
    {
        // Item IDs are the division index plus one, because a JUCE combo box treats ID 0 as no
        // selection.
        customItems.push_back (std::make_unique<KrComboCustomItemWithButton> (d + 1, noteDivisions[d], "randomTrigger"));
        auto& row = *customItems.back();
        // The menu holds a reference to the row, and customItems keeps each row alive for as long
        // as the controller exists.
        comboBox->getRootMenu()->addCustomItem (d + 1, row, divisionRowWidth, divisionRowHeight, false, nullptr, row.text);

        // Clicking a row's text selects its division with a notification, so whatever the panel
        // attached to the combo box reacts.
        row.onItemClicked = [this] (int id) { comboBox->setSelectedId (id, juce::sendNotification); };
        row.button->onClick = [this, d, &button = *row.button] {
            // The switch's state is read when onClick runs and written for division d, for the
            // selected pads, as one undo step.
            runAsOneUndoStep (manager, [this, d, on = button.getToggleState()] { manager.getChordsModel().setRepeaterGridSpeedIncludedForPads (voiceIndex, d, on); });
        };
    }
}

// Before the list shows: the current division stands out, and each row's switch shows whether
// the randomiser may pick that division.
void KrRepeaterVoiceController::refreshDivisionRows()
{
    const auto copy = manager.getChordsModel().copyCurrentPad();
    const auto& voice = copy.voice (voiceIndex);
    // repeaterLoopLength counts divisions from 0, and the +1 matches the item IDs; a loop length
    // of 3 highlights ID 4.
    const auto current = (int) voice.repeaterLoopLength + 1;

    for (auto& row : customItems)
    {
        const auto division = row->itemId - 1;
        // A row with no matching flag in the voice shows as excluded rather than reading past the
        // array.
        const auto included = juce::isPositiveAndBelow (division, voice.availableRepeaterIndexForRetrigger.size())
                              && voice.availableRepeaterIndexForRetrigger[division];
        row->label->setAlpha (row->itemId == current ? 1.0f : 0.25f);
        // dontSendNotification keeps this refresh from triggering the onClick handler that writes
        // to the model.
        row->button->setToggleState (included, juce::dontSendNotification);
    }
}

void KrRepeaterVoiceController::setGridMode (bool grid)
{
    gridMode = grid;
    comboBox->setVisible (grid);
    freeSpeedSlider->setVisible (! grid);
}

void KrRepeaterVoiceController::setVoiceRunning (bool running)
{
    // The pie's enabled state is set on every call; the row repaints only when running actually
    // changes.
    cycleIndicator->setEnabled (running);

    if (voiceRunning == running)
        return;

    voiceRunning = running;
    repaint();
}

void KrRepeaterVoiceController::setColours (juce::Colour background, juce::Colour main)
{
    backgroundColour = background;
    mainColour = main;
    comboLookAndFeel.comboBackgroundColour = background;
    setMainColour (main);

    for (auto* button : { gridButton.get(), powerButton.get() })
    {
        button->setOnColour (main);
        // An alpha byte of 0x80 draws the off state at about half strength.
        button->setOffColour (KrDrawing::withAlphaByte (main, 0x80));
    }

    stepperLookAndFeel.backgroundColour = background;
    stepperLookAndFeel.mainColour = main;
    freeSpeedSlider->setColour (juce::Slider::textBoxTextColourId, main);
    cycleIndicator->setColours (background, main);
    repaint();
}

void KrRepeaterVoiceController::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth(), h = (float) getHeight();
    g.fillAll (backgroundColour);

    // The frame covers the left 82% of the width; the pie sits to its right, from 83.5%. The
    // corner radius is a quarter of the frame height.
    const juce::Rectangle<float> frame (0.0f, 0.025f * h, 0.823085f * w, 0.95f * h);
    const auto corner = 0.25f * frame.getHeight();
    KrDrawing::reduceToRoundedClip (g, frame, corner);
    // Full strength only while the voice runs and the row is enabled; otherwise a quarter.
    g.setColour (mainColour.withAlpha (voiceRunning && isEnabled() ? 1.0f : 0.25f));
    g.drawRoundedRectangle (frame, corner, 2.0f);
}

void KrRepeaterVoiceController::resized()
{
    const auto w = getWidth(), h = getHeight();

    // Worked layout for 200 by 40: the pie is 30 square at (167, 5).
    const auto pie = scaled (0.152055f, w);
    cycleIndicator->setBounds (scaled (0.835236f, w), (h - pie) / 2, pie, pie);

    // For 200 by 40: usable is 165 and slot is 30, so power gets 0..30, grid starts at 29 with
    // width 30, and dice gets 59..89.
    const auto usable = w - juce::jmin (w, scaled (0.172617f, w));
    const auto slot = scaled (0.151318f, w);
    const auto powerWidth = juce::jmin (usable, slot);
    powerButton->setBounds (0, 0, powerWidth, h);

    const auto gridWidth = juce::jmin (usable - powerWidth, slot);
    // Grid moves left by a small fraction of the width and overlaps the power slot.
    gridButton->setBounds (powerWidth - scaled (0.003f, w), 0, gridWidth, h);

    const auto diceWidth = juce::jmin (usable - powerWidth - gridWidth, slot);
    diceButton->setBounds (gridButton->getRight(), 0, diceWidth, h);

    const auto left = usable - powerWidth - gridWidth - diceWidth;
    // The arrows take at most a square of the row height out of what is left; for 200 by 40 that
    // is 75 left and an arrow width of 40.
    const auto arrowWidth = juce::jmin (left, h);
    KrButtonWithOneIconCustomColour::layOutStepArrows (*arrowUpButton, *arrowDownButton, usable, h, arrowWidth);

    // For 200 by 40, the combo box is at x 65 with width 100.
    comboBox->setBounds (scaled (0.32729f, w), 0, juce::jmax (scaled (0.52f, w) - scaled (0.0202804f, w), 0), h);

    const auto k = scaled (0.0585982f, w);
    // The slider spreads k pixels past every side; for 200 by 40, k is 12, giving (77, -12, 59,
    // 64). This is why the constructor adds it behind the dice and the arrows.
    freeSpeedSlider->setBounds (diceButton->getRight() - k, -k, juce::jmax (left - arrowWidth + 2 * k, 0), h + 2 * k);
}
