/*
 * A button draws an icon in its on or off colour. Once something has been recorded, dragging it
 * past its own edge starts an external file drag. updateIcon picks the colour from the press and
 * toggle state, and both the constructor and setColours feed it. The file for the drag is produced
 * by a callback that writes the recorder's take.
 */
#include "ui/workarea/KrMidiExportButton.h"
#include "app/KrManager.h"
#include "engine/chords/KrMidiRecorder.h"

KrMidiExportButton::KrMidiExportButton (const juce::String& iconName, KrManager& managerIn)
    : juce::Button (iconName), icon (iconName), manager (managerIn)
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    setWantsKeyboardFocus (false);
    updateIcon();
}

void KrMidiExportButton::setColours (juce::Colour on, juce::Colour off)
{
    // Equal colours return early, so repeated pushes from the panel cost no icon rebuild or
    // repaint.
    if (on == onColour && off == offColour)
        return;

    onColour = on;
    offColour = off;
    updateIcon();
}

void KrMidiExportButton::updateIcon()
{
    const auto lit = isMouseButtonDown() || getToggleState();
    icon.setIcon (getButtonText(), lit ? onColour : offColour);
    repaint();
}

void KrMidiExportButton::paintButton (juce::Graphics& g, bool, bool)
{
    // Example: at 40 px tall with 18 percent, the icon is drawn 7.2 px in from every side.
    const auto inset = iconReductionPercent * 0.01f * (float) getHeight();
    icon.drawWithin (g, getLocalBounds().toFloat().reduced (inset), juce::RectanglePlacement::centred, 1.0f);
}

void KrMidiExportButton::mouseDrag (const juce::MouseEvent& e)
{
    juce::Button::mouseDrag (e);
    auto& recorder = manager.getMidiRecorder();

    // With no events there is nothing to drag. A drag that is still inside the bounds is left to
    // the button as an ordinary press.
    if (recorder.getNumEvents() == 0 || getLocalBounds().contains (e.getPosition()))
        return;

    externalDrag.dragOutside (*this, [&recorder] {
        const auto file = KrMidiRecorder::makeExportFile();
        // A failed write hands the drag an empty File instead of a path.
        return recorder.writeMidiFile (file) ? file : juce::File();
    });
}
