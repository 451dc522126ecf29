#pragma once

#include "ui/widgets/KrDrawing.h"
#include "ui/widgets/KrIconWithCustomColour.h"

class KrManager;

// Empties the selected pads, as one undo step: by a left click (released anywhere) or by
// dropping a dragged pad on it (the press that started the drag has selected that pad). Context
// clicks (right button, Ctrl) are left to the editor's context menu.
class KrTrashComponent : public juce::Component,
                         public juce::SettableTooltipClient,
                         public juce::DragAndDropTarget
{
public:
    explicit KrTrashComponent (KrManager& manager);

    // Re-reads the look's colours; the control panel calls it on every look change.
    void updateColours();

    bool isDragOver() const noexcept { return dragOver; }
    bool isPressed() const noexcept { return pressed; }

    void paint (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;

    bool isInterestedInDragSource (const SourceDetails&) override;
    void itemDragEnter (const SourceDetails&) override;
    void itemDragExit (const SourceDetails&) override;
    void itemDropped (const SourceDetails&) override;

private:
    void removeSelectedPads();
    void setFlags (bool newDragOver, bool newPressed);

    KrManager& manager;
    bool dragOver = false;
    bool pressed = false;
    juce::Colour backgroundColour = KrDrawing::factoryBackgroundColour;
    juce::Colour mainColour = KrDrawing::factoryMainColour;
    KrIconWithCustomColour closedIcon { "trash" };
    KrIconWithCustomColour openIcon { "trash_open" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KrTrashComponent)
};
