/*
 * Fills the shared voice-toggle column with one two-icon lock button per voice. The base class is
 * given each voice's lock field and the model call that sets lock across the pads. It starts
 * listening only after every button has been added, and colour changes recolour the icons of all
 * the buttons.
 */
#include "ui/workarea/KrLockVoiceButtons.h"
#include "engine/tables/TooltipTable.h"
#include "ui/widgets/KrButtonWithTwoIconCustomColour.h"

using tables::setIdAndTooltip;

KrLockVoiceButtons::KrLockVoiceButtons (KrManager& managerIn)
    : KrVoiceToggleColumn (managerIn, &KrChordVoice::lock, &KrChordsModel::setVoiceLockActiveForPads)
{
    for (int v = 0; v < KrChordsModel::numVoices; ++v)
    {
        auto button = std::make_unique<KrButtonWithTwoIconCustomColour> ("lock", "lock_open");
        button->toggledOffAlpha = 0.5f;
        button->iconReductionPercent = 30.7944f;
        button->iconOffsetXPercent = 5.65423f;
        // The id is the first voice's lock id with its last character replaced by the zero-based
        // voice index, so voice 3 gets that id's stem followed by 3.
        setIdAndTooltip (button.get(), KrIds::Lock_Voice_1.dropLastCharacters (1) + juce::String (v));
        addVoiceButton (v, std::move (button));
    }

    // Comes after the loop, so every voice's button is in place before listening begins.
    startListening();
}

void KrLockVoiceButtons::setColours (juce::Colour background, juce::Colour main)
{
    backgroundColour = background;
    mainColour = main;

    // Every button in the column was built above as a two-icon button, which is what makes this
    // cast hold.
    for (auto& button : buttons)
        static_cast<KrButtonWithTwoIconCustomColour&> (*button).setIconColour (main);

    repaint();
}
