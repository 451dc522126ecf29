#pragma once

#include "ui/workarea/KrKeyboardChordsNotesSelector.h"

class KrManager;

// The frame of the chord-notes keyboard in the work area: the keyboard fills it, its keys a
// fortieth of its width.
class KrChordNotesSelectorComponent : public juce::Component
{
public:
    explicit KrChordNotesSelectorComponent (KrManager& manager);
    ~KrChordNotesSelectorComponent() override;

    KrKeyboardChordsNotesSelector& getSelector() { return *selector; }

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    std::unique_ptr<KrKeyboardChordsNotesSelector> selector;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KrChordNotesSelectorComponent)
};
