/*
 * The current pad's chord settings are edited in three fields laid side by side: inversion,
 * velocity and strum. Input flows into KrChordsModel setters. Each button click is one undo step,
 * and each slider drag sits between beginAction and commitAction. Model state flows back through
 * refresh, whose showModel sets every control without notifications, so showing never writes back
 * to the model. Colours come from the look manager through coloursChanged.
 */
#include "ui/workarea/KrChordEditorComponent.h"
#include "app/KrManager.h"
#include "ui/workarea/KrLookColours.h"
#include "ui/workarea/KrUndoStep.h"

namespace
{
// Delay slider steps: 0.05 gives 20 steps over 0..1 while the grid is on; 0.001 is used otherwise.
constexpr double gridDelayStep = 0.05;
constexpr double freeDelayStep = 0.001;
constexpr float velocityScale = 127.0f;

void show (juce::Button& button, bool on)
{
    button.setToggleState (on, juce::dontSendNotification);
}

int toVelocity (float barValue)
{
    // Truncates: 0.5 gives 63.5, so 63, and 1.0 gives 127.
    return (int) (barValue * velocityScale);
}

// The look reads these slider properties; a refresh that changes nothing repaints nothing.
void setDrawnFlag (juce::Slider& slider, const juce::Identifier& name, bool on)
{
    auto& properties = slider.getProperties();

    // Comparing first means a refresh that repeats the same flag causes no repaint.
    if (properties.contains (name) && (bool) properties[name] == on)
        return;

    properties.set (name, on);
    slider.repaint();
}
} // namespace

KrChordEditorComponent::KrChordEditorComponent (KrManager& managerIn)
    : manager (managerIn), chordsModel (managerIn.getChordsModel())
{
    setOpaque (true);

    // The fields are created before wireInversionField, wireStrumField and addButtonActions, each
    // of which dereferences them.
    inversionField = makeField (KrChordEditorFieldsTypes::inversion);
    wireInversionField();
    velocityField = makeField (KrChordEditorFieldsTypes::velocity);
    strumField = makeField (KrChordEditorFieldsTypes::strum);
    wireStrumField();
    addButtonActions();

    // The controls show the pad and the colours before this component starts listening to the
    // model and the look manager.
    refresh.runNow();
    coloursChanged();
    chordsModel.addListener (this);
    manager.getLookManager().addListener (this);
}

KrChordEditorComponent::~KrChordEditorComponent()
{
    // Listeners are removed before the fields are freed, so no notification reaches a freed field.
    chordsModel.removeListener (this);
    manager.getLookManager().removeListener (this);
    strumField.reset();
    velocityField.reset();
    inversionField.reset();
}

//==============================================================================================
// Building and wiring.
std::unique_ptr<KrChordEditorFieldComponent> KrChordEditorComponent::makeField (KrChordEditorFieldsTypes type)
{
    auto field = std::make_unique<KrChordEditorFieldComponent> (manager, type);

    // A field may have no range bar; only existing ones report to this component.
    if (field->rangeBar != nullptr)
        field->rangeBar->addListener (this);

    addAndMakeVisible (*field);
    return field;
}

void KrChordEditorComponent::wireInversionField()
{
    auto& transpose = *bassRow().transposeSlider->slider;
    // Every value change during a drag goes to the model; the drag's begin and end make the whole
    // move one action.
    transpose.onValueChange = [this, &transpose] { chordsModel.setTransposeBassNoteForPads ((int) transpose.getValue()); };
    transpose.onDragStart = [this] { manager.getActionManager().beginAction(); };
    transpose.onDragEnd = [this] { manager.getActionManager().commitAction(); };
}

void KrChordEditorComponent::wireStrumField()
{
    auto& knob = *strumField->strumKnob;
    knob.onValueChange = [this, &knob] { chordsModel.setStrumForPads (knob.getValue()); };
    knob.onDragStart = [this] { manager.getActionManager().beginAction(); };
    knob.onDragEnd = [this] { manager.getActionManager().commitAction(); };
}

void KrChordEditorComponent::addButtonActions()
{
    auto& m = chordsModel;
    auto& inversion = *inversionField;
    auto& velocity = *velocityField;
    auto& strum = *strumField;

    // Each entry binds a button to one model call. Toggles pass their new state, and action
    // buttons ignore it. The lambdas hold the model by reference.
    buttonActions = {
        { inversion.randomButton.get(), [&m] (bool) { m.randomOctForPads (false, nullptr); } },
        { inversion.retriggerButton.get(), [&m] (bool on) { m.setRetriggerOctActiveForPads (on); } },
        { inversion.linkButton.get(), [&m] (bool on) { m.setLinkOctActiveForPads (on); } },
        { inversion.resetButton.get(), [&m] (bool) { m.resetOctsForPads(); } },
        { inversion.lockButton.get(), [&m] (bool on) { m.setLokOctActiveForPads (on); } },
        { bassRow().retriggerButton.get(), [&m] (bool on) { m.setRetriggerTransposeBassNoteForPads (on); } },
        { velocity.randomButton.get(), [&m] (bool) { m.randomVelocityForPad (false, nullptr); } },
        { velocity.retriggerButton.get(), [&m] (bool on) { m.setRetriggerVelocityActiveForPads (on); } },
        { velocity.linkButton.get(), [&m] (bool on) { m.setLinkVelocityActiveForPads (on); } },
        { velocity.resetButton.get(), [&m] (bool) { m.resetVelocitiesForPads(); } },
        { velocity.lockButton.get(), [&m] (bool on) { m.setLokVelocityActiveForPads (on); } },
        { strum.randomButton.get(), [&m] (bool) { m.randomDelayForPad (false, nullptr); } },
        { strum.retriggerButton.get(), [&m] (bool on) { m.setRetriggerDelayActiveForPads (on); } },
        { strum.linkButton.get(), [&m] (bool on) { m.setLinkDelayActiveForPads (on); } },
        { strum.resetButton.get(), [&m] (bool) { m.resetDelaysForPads(); } },
        { strum.lockButton.get(), [&m] (bool on) { m.setLokDelayActiveForPads (on); } },
        { strum.gridButton.get(), [&m] (bool on) { m.setDelayGridActiveForPads (on); } },
        { strum.randomStrumButton.get(), [&m] (bool on) { m.setRandomStrumActiveForPad (on); } },
    };

    // This component is the single listener of every listed button; buttonClicked finds the entry
    // by pointer.
    for (auto& action : buttonActions)
        action.button->addListener (this);
}

void KrChordEditorComponent::buttonClicked (juce::Button* button)
{
    // The toggle state is read at click time and captured, so the undo step applies the state the
    // button had when clicked. A button listed twice would run both entries.
    for (auto& action : buttonActions)
        if (action.button == button)
            runAsOneUndoStep (manager, [&action, on = button->getToggleState()] { action.apply (on); });
}

//==============================================================================================
// Range bars: the velocity bar's 0..1 stands for velocities 0..127 (truncated), the delay bar's
// for delays 0..1. The model's range keeps its start at or below its end.
void KrChordEditorComponent::rangeMinChanged (KrScrollAndRangeBar* bar, float newMin)
{
    // The new start is applied and the end is raised to it when it would fall below. For example,
    // newMin 0.6 gives 76, and a stored end of 70 becomes 76..76.
    const auto now = chordsModel.copyCurrentPad().settings;

    if (bar == velocityField->rangeBar.get())
        setVelocityRange (toVelocity (newMin), juce::jmax (toVelocity (newMin), now.velocityRandomRangeEnd));
    else if (bar == strumField->rangeBar.get())
        setDelayRange (newMin, juce::jmax (now.delayRandomRangeEnd, (double) newMin));
}

void KrChordEditorComponent::rangeMaxChanged (KrScrollAndRangeBar* bar, float newMax)
{
    const auto now = chordsModel.copyCurrentPad().settings;

    // The end is applied and the start is lowered to it when needed. For example, newMax 0.3 gives
    // 38, and a start of 50 becomes 38..38.
    if (bar == velocityField->rangeBar.get())
        setVelocityRange (juce::jmin (now.velocityRandomRangeStart, toVelocity (newMax)), toVelocity (newMax));
    else if (bar == strumField->rangeBar.get())
        setDelayRange (juce::jmin (now.delayRandomRangeStart, (double) newMax), newMax);
}

void KrChordEditorComponent::rangeChanged (KrScrollAndRangeBar* bar, float newMin, float newMax)
{
    // A reversed pair is swapped, so min 0.8 and max 0.2 become 0.2..0.8.
    const auto low = juce::jmin (newMin, newMax), high = juce::jmax (newMin, newMax);

    if (bar == velocityField->rangeBar.get())
        setVelocityRange (toVelocity (low), toVelocity (high));
    else if (bar == strumField->rangeBar.get())
        setDelayRange (low, high);
}

void KrChordEditorComponent::setVelocityRange (int start, int end)
{
    chordsModel.setVelocityRandomRangeForPads ({ start, end });
}

void KrChordEditorComponent::setDelayRange (double start, double end)
{
    chordsModel.setDelayRandomRangeForPads ({ start, end });
}

//==============================================================================================
// Showing the model, from the copy of the current pad that the refresh took.
void KrChordEditorComponent::showModel()
{
    // showVoices runs first so each slider's enabled state and flags are set before its value. The
    // strum knob is disabled while the delay lock is on.
    showVoices();
    showDelays();
    showVelocities();
    showSwitches();
    showRanges();
    showBassTranspose();
    strumField->strumKnob->setValue (pad().strum, juce::dontSendNotification);
    strumField->strumKnob->setEnabled (! pad().lockDelayActive);
}

void KrChordEditorComponent::showVoices()
{
    // A voice's sliders are enabled only while it is in the chord. They are drawn as active only
    // when the voice is also switched on.
    const auto& copy = refresh.pad();

    for (int v = 0; v < KrChordsModel::numVoices; ++v)
    {
        const auto inChord = copy.isVoiceInChord (v);
        const auto shown = copy.voice (v).active && inChord;

        for (auto* field : { velocityField.get(), strumField.get() })
        {
            auto& slider = field->slidersComponent->getSlider (v);
            slider.setEnabled (inChord);
            setDrawnFlag (slider, "active", shown);
        }
    }

    inversionField->octButtons->showPad (copy);
}

// The step goes in before the values: a value set on the step of the pad shown before would be
// snapped to it.
void KrChordEditorComponent::showDelays()
{
    applyDelayGrid();

    for (int v = 0; v < KrChordsModel::numVoices; ++v)
        strumField->slidersComponent->getSlider (v).setValue (pad().voices[(size_t) v].delayNormalized, juce::dontSendNotification);
}

void KrChordEditorComponent::applyDelayGrid()
{
    const auto grid = pad().delayGridActive;
    const auto step = grid ? gridDelayStep : freeDelayStep;

    for (int v = 0; v < KrChordsModel::numVoices; ++v)
    {
        auto& slider = strumField->slidersComponent->getSlider (v);

        // setRange runs only when the step differs, so a refresh that keeps the grid leaves the
        // sliders' ranges alone.
        if (slider.getInterval() != step)
            slider.setRange (0.0, 1.0, step);

        // The flag makes the bar look draw its grid and division label.
        setDrawnFlag (slider, "gridActive", grid);
    }
}

void KrChordEditorComponent::showVelocities()
{
    for (int v = 0; v < KrChordsModel::numVoices; ++v)
        velocityField->slidersComponent->getSlider (v).setValue (pad().voices[(size_t) v].velocity, juce::dontSendNotification);
}

void KrChordEditorComponent::showSwitches()
{
    const auto& p = pad();
    show (*inversionField->retriggerButton, p.retriggerOctActive);
    show (*strumField->retriggerButton, p.retriggerDelayActive);
    show (*velocityField->retriggerButton, p.retriggerVelocityActive);
    show (*inversionField->linkButton, p.linkOctActive);
    show (*strumField->linkButton, p.linkDelayActive);
    show (*velocityField->linkButton, p.linkVelocityActive);
    show (*inversionField->lockButton, p.lockOctActive);
    show (*velocityField->lockButton, p.lockVelocityActive);
    show (*strumField->lockButton, p.lockDelayActive);
    show (*strumField->randomStrumButton, p.randomStrumActive);
    show (*strumField->gridButton, p.delayGridActive);
    show (*bassRow().retriggerButton, p.retriggerTransposeBassNoteActive);
}

void KrChordEditorComponent::showRanges()
{
    // The velocity range goes back to 0..1 by dividing by 127; for example, 38 shows at about
    // 0.299.
    velocityField->rangeBar->setRange ((float) pad().velocityRandomRangeStart / velocityScale,
                                       (float) pad().velocityRandomRangeEnd / velocityScale, false);
    strumField->rangeBar->setRange ((float) pad().delayRandomRangeStart, (float) pad().delayRandomRangeEnd, false);
}

void KrChordEditorComponent::showBassTranspose()
{
    bassRow().transposeSlider->slider->setValue (pad().tranposeBassNote, juce::dontSendNotification);
}

//==============================================================================================
void KrChordEditorComponent::coloursChanged()
{
    // Background and main colours come from the look manager. Each field then refreshes its own
    // colours from there.
    const auto look = KrLookColours::read (manager);
    backgroundColour = look.background;
    mainColour = look.main;

    for (auto* field : { inversionField.get(), velocityField.get(), strumField.get() })
        field->updateColours();

    repaint();
}

void KrChordEditorComponent::paint (juce::Graphics& g)
{
    g.fillAll (backgroundColour);
}

void KrChordEditorComponent::resized()
{
    auto area = getLocalBounds();
    // Integer division: the three fields take three quarters, and the rest stays filled with the
    // background. For example, width 803 gives fields at 0, 200 and 400, with 600..803 left empty.
    const auto quarter = getWidth() / 4;

    for (auto* field : { inversionField.get(), velocityField.get(), strumField.get() })
        field->setBounds (area.removeFromLeft (quarter));
}
