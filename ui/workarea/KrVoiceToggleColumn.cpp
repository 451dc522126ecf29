/*
 * Provides a toggle column over one voice flag of the chords model. Subclasses add one button per
 * voice and then call startListening. A click edits the flag through the stored setter as one undo
 * step. Model changes request a refresh, which runs showModel to copy each voice's flag and chord
 * membership onto the buttons.
 */
#include "ui/workarea/KrVoiceToggleColumn.h"
#include "app/KrManager.h"
#include "ui/workarea/KrUndoStep.h"
#include "ui/workarea/KrWorkAreaLayout.h"
#include <functional>

KrVoiceToggleColumn::KrVoiceToggleColumn (KrManager& managerIn, bool KrChordVoice::*flagIn, FlagSetter setFlagIn)
    : manager (managerIn), model (managerIn.getChordsModel()), flag (flagIn), setFlag (setFlagIn)
{
    setOpaque (true);
    setWantsKeyboardFocus (false);
}

KrVoiceToggleColumn::~KrVoiceToggleColumn()
{
    // Matches the addListener in startListening.
    model.removeListener (this);
}

void KrVoiceToggleColumn::addVoiceButton (int voice, std::unique_ptr<juce::Button> button)
{
    auto& b = *button;
    b.setClickingTogglesState (true);
    b.onClick = [this, voice, &b] {
        // Clicking has already toggled the button, so its new state is captured and passed to the
        // setter for this voice.
        runAsOneUndoStep (manager, [this, voice, on = b.getToggleState()] { std::invoke (setFlag, model, voice, on); });
    };
    addAndMakeVisible (b);
    buttons[(size_t) voice] = std::move (button);
}

void KrVoiceToggleColumn::startListening()
{
    // The state is shown once right away, before any model change arrives.
    refresh.runNow();
    model.addListener (this);
}

void KrVoiceToggleColumn::showModel()
{
    const auto& pad = refresh.pad();

    for (int v = 0; v < KrChordsModel::numVoices; ++v)
    {
        // The state is set without notification, so showing the model is not reported as a change.
        buttons[(size_t) v]->setToggleState (pad.voice (v).*flag, juce::dontSendNotification);
        buttons[(size_t) v]->setEnabled (pad.isVoiceInChord (v));
    }
}

void KrVoiceToggleColumn::paint (juce::Graphics& g)
{
    g.fillAll (backgroundColour);
}

void KrVoiceToggleColumn::resized()
{
    KrWorkAreaLayout::place (buttons, KrWorkAreaLayout::voiceRowsFromBottom (getWidth(), getHeight()));
}
