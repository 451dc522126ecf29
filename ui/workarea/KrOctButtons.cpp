/*
 * Builds three octave toggle buttons in one radio group and draws the rounded frame around them;
 * choosing and storing the octave is left to whoever listens to the buttons. Each button is
 * labelled from octaveLabels, fires on the mouse press and shares this component's look, so
 * setColours recolours the frame and all three buttons together.
 */
#include "ui/workarea/KrOctButtons.h"
#include "engine/tables/MusicTables.h"
#include "engine/tables/TooltipTable.h"
#include "ui/workarea/KrWorkAreaLayout.h"

using tables::octaveLabels;
using tables::setIdAndTooltip;

namespace
{
constexpr int radioGroup = 18;
}

KrOctButtons::KrOctButtons (KrManager&)
{
    setOpaque (true);
    lookAndFeel.fontHeightPercent = 50.0f;

    for (int i = 0; i < 3; ++i)
    {
        auto& button = buttons[(size_t) i];
        button = std::make_unique<KrTextButton>();
        button->setButtonText (octaveLabels[i]);
        button->setClickingTogglesState (true);
        button->setTriggeredOnMouseDown (true);
        // JUCE radio groups link buttons that share a parent, so turning one of these three on
        // turns the other two off.
        button->setRadioGroupId (radioGroup);
        button->setLookAndFeel (&lookAndFeel);
        setIdAndTooltip (button.get(), KrIds::Global_Octave);
        addAndMakeVisible (*button);
    }
}

KrOctButtons::~KrOctButtons()
{
    // Clears each button's pointer to this component's look before teardown, so no button still
    // refers to it.
    for (auto& button : buttons)
        button->setLookAndFeel (nullptr);
}

void KrOctButtons::setColours (juce::Colour background, juce::Colour main)
{
    backgroundColour = lookAndFeel.backgroundColour = background;
    mainColour = lookAndFeel.mainColour = main;
    repaint();
}

void KrOctButtons::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    // The corner scales with the height: a 40-pixel-high strip gets 10-pixel corners.
    const auto corner = 0.25f * bounds.getHeight();
    g.fillAll (backgroundColour);
    KrDrawing::reduceToRoundedClip (g, bounds, corner);
    g.setColour (mainColour);
    g.drawRoundedRectangle (bounds, corner, 2.0f);
}

void KrOctButtons::resized()
{
    KrWorkAreaLayout::place (buttons, KrWorkAreaLayout::thirds (getWidth(), getHeight()));
}
