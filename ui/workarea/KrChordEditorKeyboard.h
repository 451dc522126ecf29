#pragma once

#include "engine/chords/KrChordsModel.h"
#include "library/KrLookManager.h"
#include "ui/widgets/KrDrawing.h"
#include "ui/workarea/KrModelRefresh.h"
#include <vector>

class KrManager;

// A one-octave editor of the custom scale: the keys of the current scale are lit, and a click
// on a key adds or removes its pitch class (the current scale becomes the custom one, seeded
// from its steps), as one undo step.
class KrChordEditorKeyboard : public juce::Component,
                              private juce::Button::Listener,
                              private KrChordsModel::Listener,
                              private KrLookManager::Listener
{
public:
    class KrKeyBotton : public juce::Button
    {
    public:
        KrKeyBotton (bool isBlack, int noteNumber);

        const bool isBlack;
        const int noteNumber; // 12 x octave + semitone
        juce::Colour backgroundColour = KrDrawing::factoryBackgroundColour;
        juce::Colour mainColour = KrDrawing::factoryMainColour;

        void paintButton (juce::Graphics&, bool highlighted, bool down) override;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KrKeyBotton)
    };

    explicit KrChordEditorKeyboard (KrManager& manager);
    ~KrChordEditorKeyboard() override;

    const int numOctaves = 1;

    // The key of the semitone (0..11) of the first octave.
    KrKeyBotton& getKey (int semitone);

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    void updateKeysFromScale();
    void buttonClicked (juce::Button*) override;
    void scaleIndexChanged (int) override { refresh.request(); }
    void scaleRootNoteChanged (int) override { refresh.request(); }
    void coloursChanged() override;

    KrManager& manager;
    std::vector<std::unique_ptr<KrKeyBotton>> whiteKeys, blackKeys;
    juce::Colour backgroundColour = KrDrawing::factoryBackgroundColour;
    juce::Colour mainColour = KrDrawing::factoryMainColour;
    KrModelRefresh<KrChordEditorKeyboard> refresh;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KrChordEditorKeyboard)
};
