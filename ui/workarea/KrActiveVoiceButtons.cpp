/*
 * One KrTextButton per voice is built, named from voiceNames and drawn by one shared
 * KrOctButtonLAF. The buttons go to KrVoiceToggleColumn along with the voice's active flag and the
 * model's setter for pads. setColours writes the two colours to both this column and the look,
 * then repaints.
 */
#include "ui/workarea/KrActiveVoiceButtons.h"
#include "engine/tables/TooltipTable.h"
#include "ui/widgets/KrTextButton.h"

using tables::setIdAndTooltip;
using tables::voiceNames;

namespace
{
// Indexed by voice number. The constructor reads numVoices entries, so the list needs one
// identifier per voice in voiceNames order.
const juce::String* const identifiers[] = { &KrIds::Bass_Voice_active, &KrIds::first_Voice_active,
                                            &KrIds::second_Voice_active, &KrIds::third_Voice_active,
                                            &KrIds::fourth_Voice_active, &KrIds::fifth_Voice_active };
}

KrActiveVoiceButtons::KrActiveVoiceButtons (KrManager& managerIn)
    : KrVoiceToggleColumn (managerIn, &KrChordVoice::active, &KrChordsModel::setVoiceActiveForPads)
{
    lookAndFeel.verticalInsetPercent = -5.0f;
    lookAndFeel.outlineAlways = true;

    for (int v = 0; v < KrChordsModel::numVoices; ++v)
    {
        auto button = std::make_unique<KrTextButton>();
        button->setButtonText (voiceNames[v]);
        button->setLookAndFeel (&lookAndFeel);
        setIdAndTooltip (button.get(), *identifiers[v]);
        addVoiceButton (v, std::move (button));
    }

    // Called once every voice button has been added.
    startListening();
}

KrActiveVoiceButtons::~KrActiveVoiceButtons()
{
    // The buttons are taken off the look before the lookAndFeel member is destroyed.
    for (auto& button : buttons)
        button->setLookAndFeel (nullptr);
}

void KrActiveVoiceButtons::setColours (juce::Colour background, juce::Colour main)
{
    backgroundColour = lookAndFeel.backgroundColour = background;
    mainColour = lookAndFeel.mainColour = main;
    repaint();
}
