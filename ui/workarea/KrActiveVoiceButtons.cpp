#include "ui/workarea/KrActiveVoiceButtons.h"
#include "app/KrManager.h"
#include "engine/tables/TooltipTable.h"
#include "ui/workarea/KrUndoStep.h"
#include "ui/workarea/KrWorkAreaLayout.h"

namespace
{
const juce::String* const identifiers[] = { &KrIds::Bass_Voice_active, &KrIds::first_Voice_active,
                                            &KrIds::second_Voice_active, &KrIds::third_Voice_active,
                                            &KrIds::fourth_Voice_active, &KrIds::fifth_Voice_active };
}

KrActiveVoiceButtons::KrActiveVoiceButtons (KrManager& managerIn) : manager (managerIn), model (managerIn.getChordsModel())
{
    setOpaque (true);
    setWantsKeyboardFocus (false);
    lookAndFeel.verticalInsetPercent = -5.0f;
    lookAndFeel.outlineAlways = true;

    for (int v = 0; v < KrChordsModel::numVoices; ++v)
    {
        auto& button = buttons[(size_t) v];
        button = std::make_unique<KrTextButton>();
        button->setButtonText (voiceNames[v]);
        button->setClickingTogglesState (true);
        button->setLookAndFeel (&lookAndFeel);
        setIdAndTooltip (button.get(), *identifiers[v]);
        button->onClick = [this, v]
        {
            runAsOneUndoStep (manager, [this, v] { model.setVoiceActiveForPads (v, buttons[(size_t) v]->getToggleState()); });
        };
        addAndMakeVisible (*button);
    }

    voiceActiveChanged();
    chordTypeChanged();
    model.addListener (this);
}

KrActiveVoiceButtons::~KrActiveVoiceButtons()
{
    model.removeListener (this);

    for (auto& button : buttons)
        button->setLookAndFeel (nullptr);
}

void KrActiveVoiceButtons::setColours (juce::Colour background, juce::Colour main)
{
    backgroundColour = lookAndFeel.backgroundColour = background;
    mainColour = lookAndFeel.mainColour = main;
    repaint();
}

void KrActiveVoiceButtons::selectedPadsChanged()
{
    voiceActiveChanged();
    chordTypeChanged();
}

void KrActiveVoiceButtons::chordTypeChanged()
{
    for (int v = 0; v < KrChordsModel::numVoices; ++v)
        buttons[(size_t) v]->setEnabled (model.isVoiceInChordForSelectedPad (v));
}

void KrActiveVoiceButtons::voiceActiveChanged()
{
    const auto& pad = model.getCurrentPad();

    for (int v = 0; v < KrChordsModel::numVoices; ++v)
        buttons[(size_t) v]->setToggleState (pad.voices[(size_t) v].active, juce::dontSendNotification);
}

void KrActiveVoiceButtons::paint (juce::Graphics& g)
{
    g.fillAll (backgroundColour);
}

void KrActiveVoiceButtons::resized()
{
    KrWorkAreaLayout::place (buttons, KrWorkAreaLayout::voiceRowsFromBottom (getWidth(), getHeight()));
}
