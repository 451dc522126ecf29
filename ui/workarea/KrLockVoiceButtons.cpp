#include "ui/workarea/KrLockVoiceButtons.h"
#include "app/KrManager.h"
#include "engine/tables/TooltipTable.h"
#include "ui/workarea/KrUndoStep.h"
#include "ui/workarea/KrWorkAreaLayout.h"

KrLockVoiceButtons::KrLockVoiceButtons (KrManager& managerIn) : manager (managerIn), model (managerIn.getChordsModel())
{
    setOpaque (true);
    setWantsKeyboardFocus (false);

    for (int v = 0; v < KrChordsModel::numVoices; ++v)
    {
        auto& button = buttons[(size_t) v];
        button = std::make_unique<KrButtonWithTwoIconCustomColour> ("lock", "lock_open");
        button->toggledOffAlpha = 0.5f;
        button->setClickingTogglesState (true);
        button->iconReductionPercent = 30.7944f;
        button->iconOffsetXPercent = 5.65423f;
        setIdAndTooltip (button.get(), KrIds::Lock_Voice_1.dropLastCharacters (1) + juce::String (v));
        button->onClick = [this, v]
        {
            runAsOneUndoStep (manager, [this, v] { model.setVoiceLockActiveForPads (v, buttons[(size_t) v]->getToggleState()); });
        };
        addAndMakeVisible (*button);
    }

    voiceLockActiveChanged();
    chordTypeChanged();
    model.addListener (this);
}

KrLockVoiceButtons::~KrLockVoiceButtons()
{
    model.removeListener (this);
}

void KrLockVoiceButtons::setColours (juce::Colour background, juce::Colour main)
{
    backgroundColour = background;
    mainColour = main;

    for (auto& button : buttons)
        button->setIconColour (main);

    repaint();
}

void KrLockVoiceButtons::selectedPadsChanged()
{
    voiceLockActiveChanged();
    chordTypeChanged();
}

void KrLockVoiceButtons::chordTypeChanged()
{
    for (int v = 0; v < KrChordsModel::numVoices; ++v)
        buttons[(size_t) v]->setEnabled (model.isVoiceInChordForSelectedPad (v));
}

void KrLockVoiceButtons::voiceLockActiveChanged()
{
    const auto& pad = model.getCurrentPad();

    for (int v = 0; v < KrChordsModel::numVoices; ++v)
        buttons[(size_t) v]->setToggleState (pad.voices[(size_t) v].lock, juce::dontSendNotification);
}

void KrLockVoiceButtons::paint (juce::Graphics& g)
{
    g.fillAll (backgroundColour);
}

void KrLockVoiceButtons::resized()
{
    KrWorkAreaLayout::place (buttons, KrWorkAreaLayout::voiceRowsFromBottom (getWidth(), getHeight()));
}
