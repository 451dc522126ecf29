#pragma once

#include "app/KrProcessor.h"
#include "ui/workarea/KrActiveVoiceButtons.h"
#include "ui/workarea/KrChordEditorComponent.h"
#include "ui/workarea/KrLedsComponent.h"
#include "ui/workarea/KrLockVoiceButtons.h"
#include "ui/workarea/KrOctButtons.h"
#include "ui/workarea/KrPadsComponent.h"
#include "ui/workarea/KrTrashComponent.h"

// A program instance with the work area's pad grid, voice strip, trash, global octave buttons
// and chord editor, placed as the control panel places them in a panel of the given width (and
// 650 / 880 of it high), in a state that shows what they draw: pads in use and free, two
// selected, one pressed, chord names on two lines, lit lights, a voice switched off and one
// locked, a chord without a fifth note, delays on the grid. The picture tool renders parts of
// it; the work-area benchmark runs it.
//
// Like the editor it is the container the pad drags run in.
class KrWorkAreaSample : public juce::Component,
                         public juce::DragAndDropContainer
{
public:
    enum class Part
    {
        everything,
        padGrid,    // the grid with the trash and the global octave buttons
        voiceStrip, // lights, locks and voice buttons beside the inversion column
        chordEditor // the chord editor with the voice strip
    };

    KrWorkAreaSample (Part part, juce::Colour background, juce::Colour main, int panelWidth = 880);
    ~KrWorkAreaSample() override;

    // Shows a pad as a dragged pad hovers over it.
    void hoverDraggedPadOver (int padIndex);

    KrProcessor& getProcessor() noexcept { return processor; }
    KrManager& getManager() noexcept { return manager; }

    void paint (juce::Graphics&) override;

private:
    void setUpModel();
    void placeAsThePanelDoes (int panelWidth);
    void showOnly (Part part);

    KrProcessor processor;
    KrManager& manager;
    juce::Colour background, main;
    std::unique_ptr<KrChordEditorComponent> chordEditor;
    std::unique_ptr<KrActiveVoiceButtons> activeVoices;
    std::unique_ptr<KrLockVoiceButtons> lockVoices;
    std::unique_ptr<KrLedsComponent> leds;
    std::unique_ptr<KrPadsComponent> pads;
    std::unique_ptr<KrTrashComponent> trash;
    std::unique_ptr<KrOctButtons> octaves;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KrWorkAreaSample)
};
