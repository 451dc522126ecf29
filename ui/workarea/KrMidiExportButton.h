#pragma once

#include "ui/widgets/KrDrawing.h"
#include "ui/widgets/KrIconWithCustomColour.h"
#include "ui/workarea/KrExternalFileDrag.h"

class KrManager;

// The drag handle of the captured MIDI: dragged out of its own bounds it writes the take to a
// MIDI file in the temporary folder and hands the file to the operating system's drag and drop
// (the file is written once, when that drag starts). Draws its icon (named by its text) in the
// off colour.
class KrMidiExportButton : public juce::Button
{
public:
    KrMidiExportButton (const juce::String& iconName, KrManager& manager);

    float iconReductionPercent = 0.0f; // the icon's inset on every side, share of the height
    KrIconWithCustomColour icon;
    juce::Colour offColour = KrDrawing::withAlphaByte (KrDrawing::factoryMainColour, 0x99);
    juce::Colour onColour = KrDrawing::factoryMainColour;

    // The operating-system side of the drag; tests replace its starter.
    KrExternalFileDrag externalDrag;

    // Sets the icon's colour anew only when a colour changed.
    void setColours (juce::Colour on, juce::Colour off);
    void updateIcon();

    void paintButton (juce::Graphics&, bool highlighted, bool down) override;
    void mouseDrag (const juce::MouseEvent&) override;

private:
    KrManager& manager;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KrMidiExportButton)
};
