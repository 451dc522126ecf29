/*
 * Frames the chord-notes keyboard: it owns one KrKeyboardChordsNotesSelector bound to the chords
 * model's keyboard state, fills it edge to edge, draws the background and outline behind it, and
 * on each resize sets its key width to a fortieth of the frame's width.
 */
#include "ui/workarea/KrChordNotesSelectorComponent.h"
#include "app/KrManager.h"

KrChordNotesSelectorComponent::KrChordNotesSelectorComponent (KrManager& manager)
{
    setOpaque (true);
    selector = std::make_unique<KrKeyboardChordsNotesSelector> (*manager.getChordsModel().getKeyboardState(), manager);
    addAndMakeVisible (*selector);
}

KrChordNotesSelectorComponent::~KrChordNotesSelectorComponent() = default;

void KrChordNotesSelectorComponent::paint (juce::Graphics& g)
{
    g.fillAll (KrDrawing::factoryBackgroundColour);
    g.setColour (KrDrawing::factoryMainColour);
    g.drawRect (getLocalBounds().toFloat(), 1.0f);
}

void KrChordNotesSelectorComponent::resized()
{
    // The key width is truncated to whole pixels, so a 400-pixel frame gives 10; any width below
    // 40 gives 0, and the keyboard keeps its previous key width.
    selector->setBounds (getLocalBounds());

    // Setting the key width lays the keys out again: only when it changes.
    if (const auto keyWidth = (float) (int) (0.025f * (float) getWidth()); keyWidth > 0.0f && keyWidth != selector->getKeyWidth())
        selector->setKeyWidth (keyWidth);
}
