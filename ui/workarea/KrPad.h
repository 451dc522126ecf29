#pragma once

#include "ui/widgets/KrDrawing.h"
#include "ui/widgets/KrIconWithCustomColour.h"
#include "ui/workarea/KrExternalFileDrag.h"
#include "ui/workarea/KrPopAnimator.h"

class KrManager;
class KrChordsModel;

// One pad of the grid: draws its chord (number, trigger note, root, chord-type name), its
// selection, its pressed state and the pop animation, and is a source and target of the
// editor's internal pad drags ("PAD" + index: a pad dropped on another pad copies onto it).
// Dragged out of the editor window it becomes a MIDI file of its chord in the operating
// system's drag and drop. The grid (KrPadsComponent) decides what a press does.
class KrPad : public juce::Button,
              public juce::DragAndDropTarget
{
public:
    KrPad (KrManager& manager, int index);
    ~KrPad() override;

    // Set by the grid; called only while set.
    std::function<void (const juce::MouseEvent&)> onPadMouseDown;
    std::function<void()> onPadMouseUp;

    // The look's colours, pushed by the grid; the replace icon follows the background.
    void setColours (juce::Colour background, juce::Colour main);

    // The expanding outline that marks a regenerated or randomised pad.
    void startPopAnimation() { popAnimator.start(); }
    bool isPopAnimating() const noexcept { return popAnimator.isRunning(); }
    float getAnimationValue() const noexcept { return animationValue; }
    void setPopClock (KrPopAnimator::Clock clock) { popAnimator.setClock (std::move (clock)); }

    bool isDragHovering() const noexcept { return dragHover; }

    // Repaints when what the pad shows of its model pad has changed since it was last refreshed
    // or differs from what the pad last drew, so a notification about other pads or unchanged
    // values costs no repaint.
    void refresh();

    // The texts the pad shows for its model pad; empty where nothing is drawn (a free pad, or
    // the note names in single-chord mode). A chord-type name longer than ten characters is
    // split after the tenth.
    struct Texts
    {
        juce::String number, mappedNote, root;
        juce::StringArray chordName;
    };

    Texts getTexts() const;

    // The operating-system side of the drag out of the window; tests replace its starter.
    KrExternalFileDrag externalDrag;

    const int index;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paintButton (juce::Graphics&, bool isMouseOver, bool isButtonDown) override;

    bool isInterestedInDragSource (const SourceDetails&) override;
    void itemDragEnter (const SourceDetails&) override;
    void itemDragExit (const SourceDetails&) override;
    void itemDropped (const SourceDetails&) override;

private:
    // What the pad shows of the model.
    struct ShownState
    {
        bool inUse = false, selected = false, pressed = false, singleChordMode = false;
        int chordType = -1, root = -1, mappedNote = -1;

        bool operator== (const ShownState& o) const noexcept
        {
            return inUse == o.inUse && selected == o.selected && pressed == o.pressed && singleChordMode == o.singleChordMode
                   && chordType == o.chordType && root == o.root && mappedNote == o.mappedNote;
        }
    };

    ShownState readShownState() const;
    Texts textsFor (const ShownState&) const;
    void startInternalDrag();
    void setDragHover (bool hover);
    juce::Colour getOutlineColour() const;
    void paintAnimation (juce::Graphics&, float corner, float thickness) const;
    void paintTexts (juce::Graphics&, juce::Rectangle<float> inner, juce::Colour colour, bool isMouseOver) const;
    void paintPlus (juce::Graphics&, juce::Rectangle<float> inner, bool isMouseOver) const;

    KrManager& manager;
    KrChordsModel& model;
    juce::Colour backgroundColour = KrDrawing::factoryBackgroundColour;
    juce::Colour mainColour = KrDrawing::factoryMainColour;
    KrIconWithCustomColour replaceIcon { "replace" };
    bool dragHover = false;
    float animationValue = 0.0f;
    // What the last refresh found (a paint in between, such as the window's own, does not
    // count: the refresh still asks for the repaint its change needs), and what the last paint
    // drew; whether a paint the refresh asked for is still to come.
    ShownState refreshed, shown;
    bool paintDue = false;
    KrPopAnimator popAnimator;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KrPad)
};
