#pragma once

#include "engine/chords/KrChordsModel.h"
#include "library/KrLookManager.h"
#include "ui/workarea/KrMidiKeyboardComponent.h"
#include "ui/workarea/KrModelRefresh.h"

class KrManager;

// The strip of the play keyboard along the editor's bottom edge. The pad badges follow the
// pads' trigger notes, the pads in use and the single-chord mode. The keyboard shows key 48
// first after construction and after a look change; between them only the user scrolls it, a new
// size does not.
class KrKeyboardPanel : public juce::Component,
                        private KrLookManager::Listener,
                        private KrChordsModel::Listener
{
public:
    static constexpr int lowestKeyShown = 48;

    explicit KrKeyboardPanel (KrManager& manager);
    ~KrKeyboardPanel() override;

    KrMidiKeyboardComponent& getKeyboard() { return *keyboard; }

    void paint (juce::Graphics&) override;
    void paintOverChildren (juce::Graphics&) override;
    void resized() override;

private:
    void coloursChanged() override;
    // The badges follow the pads: repainted after the model lock is released (KrModelRefresh).
    void repaintKeys() { keyboard->repaint(); }
    void refreshSoon() { refresh.request(); }
    void singleChordModeActiveChanged() override { refreshSoon(); }
    void mappedNoteChanged() override { refreshSoon(); }
    void padChanged (int) override { refreshSoon(); }
    // Generated and reset pads come in use at once: their badges too.
    void allPadsChanged() override { refreshSoon(); }

    KrManager& manager;
    std::unique_ptr<KrMidiKeyboardComponent> keyboard;
    juce::Colour backgroundColour = KrDrawing::factoryBackgroundColour;
    juce::Colour mainColour = KrDrawing::factoryMainColour;
    KrModelRefresh<KrKeyboardPanel> refresh;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KrKeyboardPanel)
};
