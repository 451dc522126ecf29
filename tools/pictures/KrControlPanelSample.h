#pragma once

#include "app/KrProcessor.h"
#include "ui/workarea/KrControlPanel.h"
#include "ui/workarea/KrKeyboardPanel.h"

// A program instance with the whole work area at the editor's default size (900 x 704) and the
// play keyboard under it, in a state that shows what they draw. The picture tool renders it;
// the control-panel benchmark paints and runs it.
//
// Like the editor it is the container the pad drags run in.
class KrControlPanelSample : public juce::Component,
                             public juce::DragAndDropContainer
{
public:
    enum class Scene
    {
        padMode,     // pads in use and free, two selected, the chord notes and the scale editor
                     // shown, a voice at a free rate, capture waiting for the transport
        singleChord, // the model as it starts: single-chord mode, nothing else changed
        repeater     // the current pad's repeater on, voices at divisions and free rates, their
                     // repeats part way through, capture recording
    };

    static constexpr int panelWidth = 900, panelHeight = 704, keyboardHeight = 49;

    KrControlPanelSample (Scene scene, juce::Colour background, juce::Colour main);
    ~KrControlPanelSample() override;

    KrProcessor& getProcessor() noexcept { return processor; }
    KrControlPanel& getPanel() noexcept { return *panel; }

    void paint (juce::Graphics&) override;

private:
    void setUpPads();
    void setUpRepeater();
    void startCapture (bool recording);

    KrProcessor processor;
    KrManager& manager;
    juce::Colour background;
    std::unique_ptr<KrControlPanel> panel;
    std::unique_ptr<KrKeyboardPanel> keyboard;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KrControlPanelSample)
};
