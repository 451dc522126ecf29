#pragma once

#include "app/standalone/KrStandaloneHolder.h"
#include "ui/shell/KrEditorSizeLimits.h"

// The standalone program's main window; its content is the holder's editor.
class KrStandaloneWindow : public juce::DocumentWindow,
                           private juce::Timer
{
public:
    explicit KrStandaloneWindow (const juce::String& name);
    ~KrStandaloneWindow() override;

    void closeButtonPressed() override;
    // However a new size comes (the user's drag of the border, the window manager, another
    // program, this one), the window keeps 10 : 9 within its limits. At any other size the editor
    // is laid out at the largest 10 : 9 rectangle inside the window, centred, and once the size
    // has stayed a moment (with no mouse button held: a window manager refuses requests while the
    // user drags its border) the window asks for the nearest allowed size, once: a window manager
    // that answers with the same size again imposes it, and the window keeps it. A window that
    // has grown is kept inside its screen's work area the same way.
    void resized() override;
    void moved() override;
    void childBoundsChanged (juce::Component* child) override;
    // Around the editor, the margins that centre it at 10 : 9 while the window has another size.
    juce::BorderSize<int> getContentComponentBorder() override;
    void paintOverChildren (juce::Graphics&) override;

    KrStandaloneHolder& getHolder() { return *holder; }

private:
    void timerCallback() override;

    bool constraintsApply() const;
    // The size the constraints allow for these bounds, keeping the edges that moved.
    juce::Rectangle<int> constrained (juce::Rectangle<int> bounds);
    // The margins that leave the largest 10 : 9 rectangle inside the window, centred.
    juce::BorderSize<int> marginsAroundTheEditor();
    // Asks for bounds (of the window manager, when one runs).
    void askFor (juce::Rectangle<int> bounds);
    // The bounds moved, as little as they can be, so that the window with its frame lies inside
    // the work area of its screen.
    juce::Rectangle<int> insideWorkArea (juce::Rectangle<int> bounds) const;

    // JUCE's setting of the window's bounds replaces the window manager's hints: ours go back.
    void restoreSizeHints();

    std::unique_ptr<KrStandaloneHolder> holder;
    KrEditorSizeLimits limits;
    juce::ComponentBoundsConstrainer sizeConstrainer;
    juce::Rectangle<int> lastAllowedBounds;
    // The sizes (at the origin) the window last asked to leave, and the one the window manager
    // imposes by answering that request with the same size again.
    juce::Rectangle<int> sizeAskedToLeave, imposedSize;
    juce::BorderSize<int> editorMargins;
    bool askingForBounds = false, grewSinceLastCheck = false;
    bool painted = false;

    JUCE_DECLARE_NON_COPYABLE (KrStandaloneWindow)
};
