#pragma once

#include "app/standalone/KrStandaloneHolder.h"
#include "ui/shell/KrEditorSizeLimits.h"

// The standalone program's main window; its content is the holder's editor.
class KrStandaloneWindow : public juce::DocumentWindow
{
public:
    explicit KrStandaloneWindow (const juce::String& name);
    ~KrStandaloneWindow() override;

    void closeButtonPressed() override;
    // However a new size comes (the user's drag of the border, the window manager, another
    // program, this one), the window keeps 10 : 9 within its limits: it asks for the nearest such
    // size instead, and the editor is laid out only at sizes that keep them.
    void resized() override;
    void moved() override;
    void paintOverChildren (juce::Graphics&) override;

    KrStandaloneHolder& getHolder() { return *holder; }

private:
    // The size the constraints allow for these bounds, keeping the edges that moved.
    juce::Rectangle<int> constrained (juce::Rectangle<int> bounds);

    // JUCE's setting of the window's bounds replaces the window manager's hints: ours go back.
    void restoreSizeHints();

    std::unique_ptr<KrStandaloneHolder> holder;
    KrEditorSizeLimits limits;
    juce::ComponentBoundsConstrainer sizeConstrainer;
    juce::Rectangle<int> lastAllowedBounds;
    bool painted = false;

    JUCE_DECLARE_NON_COPYABLE (KrStandaloneWindow)
};
