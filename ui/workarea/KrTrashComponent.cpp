/*
 * Turns a left click, or a pad drag dropped on it, into removal of the selected pads as one undo
 * step. Two flags drive it: pressed, set by an accepted mouseDown and required by mouseUp, and
 * dragOver, set while a pad drag hovers. setFlags updates them and repaints. paint derives the
 * open icon, the tint and the outline strength from them. Colours come from the current look via
 * updateColours.
 */
#include "ui/workarea/KrTrashComponent.h"
#include "app/KrManager.h"
#include "engine/chords/KrChordsModel.h"
#include "ui/widgets/KrContextClick.h"
#include "ui/workarea/KrLookColours.h"
#include "ui/workarea/KrPadDragDescription.h"
#include "ui/workarea/KrUndoStep.h"

KrTrashComponent::KrTrashComponent (KrManager& managerIn) : manager (managerIn)
{
    setOpaque (true);
    setInterceptsMouseClicks (true, true);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    setWantsKeyboardFocus (false);
    updateColours();
}

void KrTrashComponent::updateColours()
{
    const auto look = KrLookColours::read (manager);
    backgroundColour = look.background;
    mainColour = look.main;
    closedIcon.setColour (mainColour);
    openIcon.setColour (mainColour);
    repaint();
}

void KrTrashComponent::removeSelectedPads()
{
    auto& model = manager.getChordsModel();
    // The model removes whatever pads are selected. The reference capture only has to live through
    // this synchronous call.
    runAsOneUndoStep (manager, [&model] { model.removePad(); });
}

void KrTrashComponent::setFlags (bool newDragOver, bool newPressed)
{
    dragOver = newDragOver;
    pressed = newPressed;
    repaint();
}

//==============================================================================================
// Clicks. Only a press the trash accepted empties the pads on its release, so a context
// gesture never does, even when Ctrl is let go before the button.
void KrTrashComponent::mouseDown (const juce::MouseEvent& e)
{
    // Right-button, Ctrl and popup-menu presses are left alone, as is any press while a drag
    // hovers.
    if (isContextClick (e) || e.mods.isPopupMenu() || dragOver)
        return;

    setFlags (dragOver, true);
}

void KrTrashComponent::mouseUp (const juce::MouseEvent& e)
{
    // Without a prior accepted press nothing happens, so a release that began as a context click
    // or elsewhere empties nothing.
    if (isContextClick (e) || e.mods.isPopupMenu() || ! pressed)
        return;

    // While a drag hovers, the drop does the removal instead.
    if (! dragOver)
        removeSelectedPads();

    setFlags (dragOver, false);
}

void KrTrashComponent::mouseExit (const juce::MouseEvent&)
{
    // Leaving clears both flags, closing the icon and removing the highlight.
    setFlags (false, false);
}

//==============================================================================================
// Dropped pads.
bool KrTrashComponent::isInterestedInDragSource (const SourceDetails& details)
{
    // Only drags whose description parses as a pad drag are accepted. JUCE sends enter, exit and
    // drop only for accepted drags.
    return KrPadDragDescription::parse (details.description).has_value();
}

void KrTrashComponent::itemDragEnter (const SourceDetails&)
{
    // pressed is kept as it is; only the hover flag changes.
    setFlags (true, pressed);
}

void KrTrashComponent::itemDragExit (const SourceDetails&)
{
    setFlags (false, pressed);
}

void KrTrashComponent::itemDropped (const SourceDetails&)
{
    // The dragged pad was selected by its press, so removing the selection removes it.
    removeSelectedPads();
    setFlags (false, pressed);
}

//==============================================================================================
void KrTrashComponent::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth(), h = (float) getHeight();
    // Insets scale with the longer side c, and each icon gets 0.18c of margin per side. A 50 by 50
    // trash gives c 50 and a 32 by 32 icon area.
    const auto c = juce::jmax (w, h);
    const auto iconW = juce::jmax (0.0f, w - 0.36f * c);
    const auto iconH = juce::jmax (0.0f, h - 0.36f * c);

    g.fillAll (backgroundColour);

    // The open icon is nudged by small fractions of its height and drawn opaque. The closed one
    // sits 0.195c in, slightly smaller and half transparent.
    if (dragOver || pressed)
        openIcon.drawWithin (g, { 0.18f * c + 0.0168879f * iconH, 0.18f * c - 0.032644898f * iconH, iconW, iconH },
                             juce::RectanglePlacement::centred, 1.0f);
    else
        closedIcon.drawWithin (g, { 0.195f * c, 0.195f * c, juce::jmax (0.0f, iconW - 0.03f * c), juce::jmax (0.0f, iconH - 0.03f * c) },
                               juce::RectanglePlacement::centred, 0.5f);

    const auto frame = getLocalBounds().toFloat();
    const auto corner = 0.1f * c;
    // The icon is drawn before this clip, while the tint and dashed outline after it are confined
    // to the rounded frame.
    KrDrawing::reduceToRoundedClip (g, frame, corner);

    if (dragOver)
        g.fillAll (KrDrawing::withAlphaByte (mainColour, 0x33));

    g.setColour (mainColour.withAlpha (dragOver ? 1.0f : 0.3f));

    juce::Path outline, dashed;
    outline.addRoundedRectangle (frame, corner);
    const float dashes[] = { 3.0f, 3.0f };
    // The outline uses 3-pixel dashes with 3-pixel gaps, at full strength while a drag hovers and
    // at 0.3 otherwise.
    juce::PathStrokeType (1.0f).createDashedStroke (dashed, outline, dashes, 2);
    g.fillPath (dashed);
}
