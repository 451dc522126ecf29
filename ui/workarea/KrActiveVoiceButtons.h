#pragma once

#include "ui/widgets/KrOctButtonLAF.h"
#include "ui/workarea/KrVoiceToggleColumn.h"

// One on/off button per voice of the current pad, named "Bass", "1st" .. "5th". Context clicks
// (right button, Ctrl) are left to the editor's context menu.
class KrActiveVoiceButtons : public KrVoiceToggleColumn
{
public:
    explicit KrActiveVoiceButtons (KrManager& manager);
    ~KrActiveVoiceButtons() override;

    // The look's colours, pushed by the control panel.
    void setColours (juce::Colour background, juce::Colour main);

private:
    KrOctButtonLAF lookAndFeel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KrActiveVoiceButtons)
};
