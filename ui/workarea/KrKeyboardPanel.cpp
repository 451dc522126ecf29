#include "ui/workarea/KrKeyboardPanel.h"
#include "app/KrManager.h"
#include "ui/workarea/KrLookColours.h"

KrKeyboardPanel::KrKeyboardPanel (KrManager& managerIn) : manager (managerIn), refresh (*this, managerIn.getChordsModel(), &KrKeyboardPanel::repaintKeys)
{
    keyboard = std::make_unique<KrMidiKeyboardComponent> (manager);
    keyboard->setMouseCursor (juce::MouseCursor::PointingHandCursor);
    keyboard->setBlackNoteLengthProportion (0.6f);
    addAndMakeVisible (*keyboard);

    coloursChanged();
    manager.getChordsModel().addListener (this);
    manager.getLookManager().addListener (this);
}

KrKeyboardPanel::~KrKeyboardPanel()
{
    manager.getLookManager().removeListener (this);
    manager.getChordsModel().removeListener (this);
}

void KrKeyboardPanel::coloursChanged()
{
    const auto look = KrLookColours::read (manager);
    backgroundColour = look.background;
    mainColour = look.main;

    const auto veil = KrDrawing::withAlphaByte (mainColour, 0x4C);

    for (auto id : { juce::MidiKeyboardComponent::whiteNoteColourId, juce::MidiKeyboardComponent::keySeparatorLineColourId,
                     juce::MidiKeyboardComponent::textLabelColourId })
        keyboard->setColour (id, veil);

    keyboard->setColour (juce::KeyboardComponentBase::upDownButtonBackgroundColourId, KrDrawing::withAlphaByte (mainColour, 0xB2));
    keyboard->setColour (juce::KeyboardComponentBase::upDownButtonArrowColourId, backgroundColour);
    keyboard->setColours (backgroundColour, mainColour);
    keyboard->setLowestVisibleKey (lowestKeyShown);
    repaint();
}

void KrKeyboardPanel::paint (juce::Graphics& g)
{
    g.fillAll (backgroundColour);
}

// Rounds the strip's corners over the keys: the band between the panel's edge and a rounded
// outline half a pixel inside it.
void KrKeyboardPanel::paintOverChildren (juce::Graphics& g)
{
    const auto w = (float) getWidth(), h = (float) getHeight();
    juce::Path band;
    band.addRectangle (0.0f, 0.0f, w, h);
    band.addRoundedRectangle (0.0f, 0.5f, w, juce::jmax (0.0f, h - 1.0f), 0.005f * w);
    band.setUsingNonZeroWinding (false);

    g.setColour (KrDrawing::withAlphaByte (mainColour, 0x4C));
    g.fillPath (band);
    g.setColour (backgroundColour);
    g.strokePath (band, juce::PathStrokeType (1.0f));
}

// JUCE's keyboard fits its scroll position to every layout on the way: the new key width at the
// old bounds, or a strip too small to show the keys (a host's first layout at 1 x 1), and keeps
// what it fitted there. A size never scrolls the strip: its lowest visible key is put back.
void KrKeyboardPanel::resized()
{
    const auto lowestVisibleKey = keyboard->getLowestVisibleKey();

    if (const auto keyWidth = 0.037f * (float) getWidth(); keyWidth > 0.0f)
        keyboard->setKeyWidth (keyWidth);

    keyboard->setBounds (getLocalBounds());
    keyboard->setLowestVisibleKey (lowestVisibleKey);
}
