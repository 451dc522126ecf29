/*
 * Builds the repeater panel: a title, a row of pad-wide switches and one controller row per voice,
 * each control wired to the chords model. Every user edit runs as one undo step. The exception is
 * the free-speed slider, whose drag start and end open and commit one action around its stream of
 * changes. In the other direction, showModel writes the refreshed pad into the controls without
 * notifications, so showing a value never triggers an edit. Colours come from the look through
 * updateColours, and cycle progress is polled on its own through showCycles.
 */
#include "ui/workarea/KrMidiRepeaterComponent.h"
#include "app/KrManager.h"
#include "engine/tables/TooltipTable.h"
#include "ui/widgets/KrContextClick.h"
#include "ui/workarea/KrControlPanel.h"
#include "ui/workarea/KrIconButtons.h"
#include "ui/workarea/KrLookColours.h"
#include "ui/workarea/KrUndoStep.h"
#include "ui/workarea/KrWorkAreaLayout.h"

namespace
{
int scaled (float fraction, int size)
{
    // Rounds a share of a size to whole pixels: 0.7 of 333 gives 233.
    return juce::roundToInt (fraction * (float) size);
}

void show (juce::Button& button, bool on)
{
    // Sent without notification, so showing model state never fires a click handler and loops back
    // into an edit.
    button.setToggleState (on, juce::dontSendNotification);
}
} // namespace

KrMidiRepeaterComponent::KrMidiRepeaterComponent (KrManager& managerIn, KrControlPanel* owner)
    : manager (managerIn), chordsModel (managerIn.getChordsModel()), controlPanel (owner)
{
    setOpaque (true);

    titleLabel = std::make_unique<juce::Label>();
    titleLabel->setText ("REPEATER", juce::dontSendNotification);
    titleLabel->setJustificationType (juce::Justification::centred);
    titleLabel->setInterceptsMouseClicks (false, false);
    // The label uses the panel's own look-and-feel so that updateColours can set its text colour.
    titleLabel->setLookAndFeel (&labelLookAndFeel);
    addAndMakeVisible (*titleLabel);

    buildButtons();

    for (int v = 0; v < KrChordsModel::numVoices; ++v)
    {
        voiceControllers[(size_t) v] = std::make_unique<KrRepeaterVoiceController> (v, manager);
        addAndMakeVisible (*voiceControllers[(size_t) v]);
        wireVoiceRow (*voiceControllers[(size_t) v]);
    }

    // Shows the current pad at once, instead of waiting for the first model change.
    refresh.runNow();
    updateColours();
    // The true also delivers mouse events from every child, so a context click on a slider deep
    // inside a row reaches mouseDown.
    addMouseListener (this, true);
    // Listening starts last, once every control it updates exists.
    chordsModel.addListener (this);
}

KrMidiRepeaterComponent::~KrMidiRepeaterComponent()
{
    chordsModel.removeListener (this);
    removeMouseListener (this);
    // Detached before labelLookAndFeel, a member, is destroyed along with the panel.
    titleLabel->setLookAndFeel (nullptr);
}

void KrMidiRepeaterComponent::buildButtons()
{
    using OneIcon = KrButtonWithOneIconCustomColour;
    // Random and reset pass false. Their actions below also ignore the on argument.
    randomButton = makeIconButton<OneIcon> (*this, KrIds::repeater_Random, false, 25.2336f, "dice_black");
    retriggerButton = makeIconButton<OneIcon> (*this, KrIds::repeater_Retrigger, true, 21.6822f, "randomTrigger");
    linkButton = makeIconButton<OneIcon> (*this, KrIds::repeater_Link, true, 28.6448f, "link");
    resetButton = makeIconButton<OneIcon> (*this, KrIds::repeater_Reset, false, 24.486f, "reset");
    powerButton = makeIconButton<OneIcon> (*this, KrIds::repeater_Active, true, 19.5982f, "power");
    lockButton = makeIconButton<KrButtonWithTwoIconCustomColour> (*this, KrIds::repeater_Lock, true, 25.514f, "lock", "lock_open");
    // An unlocked lock is drawn at half opacity.
    lockButton->toggledOffAlpha = 0.5f;

    auto& m = chordsModel;
    // Pairs each button with its model call. buttonClicked looks up the pair, so a new switch
    // needs only a row here.
    buttonActions = {
        { randomButton.get(), [&m] (bool) { m.randomRepeaterForPads (false, nullptr); } },
        { retriggerButton.get(), [&m] (bool on) { m.setRepeaterRetriggerActiveForPads (on); } },
        { linkButton.get(), [&m] (bool on) { m.setRepeaterLinkActiveForPads (on); } },
        { resetButton.get(), [&m] (bool) { m.resetRepeatsForPads (false); } },
        { powerButton.get(), [&m] (bool on) { m.setRepeaterActiveForPad (on); } },
        { lockButton.get(), [&m] (bool on) { m.setRepeaterLockActiveForPads (on); } },
    };

    // All six buttons share one listener, and buttonClicked tells them apart through the table.
    for (auto& action : buttonActions)
        action.button->addListener (this);
}

void KrMidiRepeaterComponent::wireVoiceRow (KrRepeaterVoiceController& row)
{
    const auto v = row.voiceIndex;
    auto& m = chordsModel;
    // asStep turns an edit into a click handler that runs that edit as one undo step.
    auto asStep = [this] (std::function<void()> edit) { return [this, edit] { runAsOneUndoStep (manager, edit); }; };

    // The toggle is read when the click runs and copied into the edit by value, so the step
    // applies the state as it was at click time.
    row.powerButton->onClick = [this, v, &m, &b = *row.powerButton] { runAsOneUndoStep (manager, [v, &m, on = b.getToggleState()] { m.setRepeaterVoiceActiveForPads (v, on); }); };
    row.gridButton->onClick = [this, v, &m, &b = *row.gridButton] { runAsOneUndoStep (manager, [v, &m, on = b.getToggleState()] { m.setRepeaterVoiceGridActiveForPads (v, on); }); };
    row.diceButton->onClick = asStep ([v, &m] { m.randomRepeaterForVoice (v); });
    row.arrowUpButton->onClick = asStep ([v, &m] { m.stepRepeaterSpeedForVoice (v, true); });
    row.arrowDownButton->onClick = asStep ([v, &m] { m.stepRepeaterSpeedForVoice (v, false); });

    // Combo ids are loop lengths plus one. Id 3 sets division 2, and id 0 (nothing selected) gives
    // -1 and is skipped.
    row.comboBox->onChange = [this, v, &m, &box = *row.comboBox] {
        if (const auto division = box.getSelectedId() - 1; division >= 0)
            runAsOneUndoStep (manager, [v, &m, division] { m.setRepeaterVoiceGridSpeedForPad (v, (KrLoopLength) division); });
    };

    auto& slider = *row.freeSpeedSlider;
    // Each value change writes straight to the model with no undo step of its own. The drag
    // handlers below group those changes into one action.
    slider.onValueChange = [v, &m, &slider] { m.setVoiceRepeaterFreeSpeedHzForPads (v, slider.getValue()); };
    slider.onDragStart = [this] { manager.getActionManager().beginAction(); };
    slider.onDragEnd = [this] { manager.getActionManager().commitAction(); };
}

void KrMidiRepeaterComponent::buttonClicked (juce::Button* button)
{
    // Each button appears once in the table, so at most one action runs. Its toggle state is
    // copied before the step starts.
    for (auto& action : buttonActions)
        if (action.button == button)
            runAsOneUndoStep (manager, [&action, on = button->getToggleState()] { action.apply (on); });
}

// A context click on a voice's rate opens its parameter menu; in grid mode the rate is hidden.
void KrMidiRepeaterComponent::mouseDown (const juce::MouseEvent& e)
{
    // Acts only on context clicks, and only when a control panel with a popup handler exists.
    if (! isContextClick (e) || controlPanel == nullptr || controlPanel->onShowParameterPopup == nullptr)
        return;

    for (auto& row : voiceControllers)
    {
        auto& slider = *row->freeSpeedSlider;

        // Matches the slider itself or any of its children. Rows that were not hit are skipped.
        if (e.eventComponent != &slider && ! slider.isParentOf (e.eventComponent))
            continue;

        // No menu opens in grid mode or for a slider without an id, but the click still ends the
        // search.
        if (! row->gridMode && slider.getComponentID().isNotEmpty())
            controlPanel->onShowParameterPopup (slider.getComponentID(), &slider);

        return;
    }
}

// The audio thread writes each voice's progress per block: a stale value only shows one frame late.
void KrMidiRepeaterComponent::showCycles()
{
    for (auto& row : voiceControllers)
        row->cycleIndicator->setProgress (chordsModel.getVoiceRepeaterProgressForSelectedPad (row->voiceIndex));
}

//==============================================================================================
// Showing the model, from the copy of the current pad that the refresh took.
void KrMidiRepeaterComponent::showModel()
{
    // The voice rows are shown first, then the pad-wide switches.
    showVoiceRows();
    showSwitches();
}

void KrMidiRepeaterComponent::showVoiceRows()
{
    for (auto& row : voiceControllers)
    {
        const auto& v = voice (row->voiceIndex);
        // The id is the loop length plus one, matching the minus one in the combo's onChange.
        row->comboBox->setSelectedId ((int) v.repeaterLoopLength + 1, juce::dontSendNotification);
        row->freeSpeedSlider->setValue (v.repeaterFreeSpeedHz, juce::dontSendNotification);
        show (*row->gridButton, v.repeaterGridActive);
        row->setGridMode (v.repeaterGridActive);
        show (*row->powerButton, v.repeaterActive);
        // A row runs only when the voice, its repeater and the pad's repeater are all on.
        row->setVoiceRunning (v.active && v.repeaterActive && pad().repeaterActive);

        // The row's frame is drawn faint while it is disabled.
        if (const auto inChord = refresh.pad().isVoiceInChord (row->voiceIndex); row->isEnabled() != inChord)
        {
            // Changed only when it differs from the voice's chord membership, which spares a
            // repaint on every refresh.
            row->setEnabled (inChord);
            row->repaint();
        }
    }
}

void KrMidiRepeaterComponent::showSwitches()
{
    show (*powerButton, pad().repeaterActive);
    show (*retriggerButton, pad().retriggerRepeaterActive);
    show (*linkButton, pad().linkRepeaterActive);
    show (*lockButton, pad().lockRepeaterActive);
}

//==============================================================================================
void KrMidiRepeaterComponent::updateColours()
{
    const auto look = KrLookColours::read (manager);
    backgroundColour = look.background;
    mainColour = look.main;

    for (auto& row : voiceControllers)
        row->setColours (backgroundColour, mainColour);

    // The lock is left out of this list: it has two icons and one colour, and shows off through
    // its alpha instead.
    for (auto* button : { randomButton.get(), retriggerButton.get(), linkButton.get(), resetButton.get(), powerButton.get() })
    {
        button->setOnColour (mainColour);
        // The off colour is the main colour at half alpha.
        button->setOffColour (KrDrawing::withAlphaByte (mainColour, 0x80));
    }

    lockButton->setIconColour (mainColour);
    // The label picks up the new text colour through its look-and-feel.
    labelLookAndFeel.setColour (juce::Label::textColourId, mainColour);
    repaint();
}

void KrMidiRepeaterComponent::paint (juce::Graphics& g)
{
    g.fillAll (backgroundColour);
}

void KrMidiRepeaterComponent::resized()
{
    const auto w = getWidth(), h = getHeight();
    titleLabel->setBounds (0, 0, w, scaled (0.103458f, h));

    // The voice rows take the bottom 70 percent of the height, and jmin keeps that within the
    // height.
    const auto rowsHeight = juce::jmin (h, scaled (0.7f, h));
    const auto rows = KrWorkAreaLayout::voiceRowsFromBottom (w, rowsHeight);

    for (size_t v = 0; v < rows.size(); ++v)
        voiceControllers[v]->setBounds (rows[v].translated (0, h - rowsHeight));

    const auto margin = scaled (0.0314952f, w);
    // The width less its margins is cut into five slots. Example: w 320 gives a margin of 10 and
    // slots of 60, with any integer remainder left unused on the right.
    const auto slot = (w - 2 * margin) / 5;
    juce::Rectangle<int> row (margin, scaled (0.123083f, h), w - 2 * margin, scaled (0.0959818f, h));

    for (auto* button : { randomButton.get(), retriggerButton.get(), linkButton.get(), resetButton.get() })
        button->setBounds (row.removeFromLeft (slot));

    lockButton->setBounds (row.removeFromLeft (slot));
    // Power has no slot of its own: it sits directly above the lock, raised by about 12 percent of
    // the height.
    powerButton->setBounds (lockButton->getBounds().translated (0, -scaled (0.123645f, h)));
}
