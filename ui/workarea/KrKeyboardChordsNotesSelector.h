#pragma once

#include "engine/chords/KrChordsModel.h"
#include "library/KrLookManager.h"
#include "ui/widgets/KrDrawing.h"
#include "ui/workarea/KrModelRefresh.h"

class KrManager;

// A display keyboard of the current pad's chord: the model's keyboard-notes state holds the
// chord's notes, which show as pressed keys. Presses change only the display (nothing plays
// this state) until the model writes the chord again.
class KrKeyboardChordsNotesSelector : public juce::MidiKeyboardComponent,
                                      private KrChordsModel::Listener,
                                      private KrLookManager::Listener
{
public:
    KrKeyboardChordsNotesSelector (juce::MidiKeyboardState& notesState, KrManager& manager);
    ~KrKeyboardChordsNotesSelector() override;

    void drawWhiteNote (int note, juce::Graphics&, juce::Rectangle<float> area, bool isDown, bool isOver,
                        juce::Colour lineColour, juce::Colour textColour) override;
    void drawBlackNote (int note, juce::Graphics&, juce::Rectangle<float> area, bool isDown, bool isOver,
                        juce::Colour noteFillColour) override;

private:
    void repaintKeys() { repaint(); }
    void keyboardNotesChanged() override { refresh.request(); }
    void coloursChanged() override;

    KrManager& manager;
    juce::Colour backgroundColour = KrDrawing::factoryBackgroundColour;
    juce::Colour mainColour = KrDrawing::factoryMainColour;
    KrModelRefresh<KrKeyboardChordsNotesSelector> refresh;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KrKeyboardChordsNotesSelector)
};
