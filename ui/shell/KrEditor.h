#pragma once

#include "app/KrManager.h"
#include "library/KrLookManager.h"
#include "ui/shell/KrEditorSizeLimits.h"

class KrProcessor;

// The program's editor: the plug-in's window content and the standalone window's content.
// It keeps a 10 : 9 size within limits taken from the display it is on, and keeps the
// manager's stored size in step with its own.
class KrEditor : public juce::AudioProcessorEditor,
                 private juce::ComponentListener,
                 private KrManager::Listener,
                 private KrLookManager::Listener,
                 private juce::Timer
{
public:
    explicit KrEditor (KrProcessor& processor);
    ~KrEditor() override;

    void paint (juce::Graphics& g) override;
    void paintOverChildren (juce::Graphics& g) override;

    const KrEditorSizeLimits& getSizeLimits() const noexcept { return limits; }

    // Re-measures the display and, when it changed, shrinks the editor to its new maxima.
    void checkDisplay();

private:
    void componentMovedOrResized (juce::Component& component, bool wasMoved, bool wasResized) override;
    void timerCallback() override { checkDisplay(); }

    void editorSizeChanged (std::pair<int, int>) override;
    void bypassActiveChanged (bool) override { repaint(); }
    void coloursChanged() override;

    juce::Rectangle<int> getParentMonitorArea() const;
    void applyLimits();
    void applyStoredSize();

    KrProcessor& processor;
    KrManager& manager;
    juce::Rectangle<int> monitorArea { 10, 10, 10, 10 };
    KrEditorSizeLimits limits;
    juce::Colour backgroundColour { KrLookManager::factoryBackgroundArgb };
    juce::Colour mainColour { KrLookManager::factoryMainArgb };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KrEditor)
};
