#pragma once

#include "ui/workarea/KrVoiceToggleColumn.h"

// One lock button per voice of the current pad: a locked voice keeps its values through edits
// and randomisation.
class KrLockVoiceButtons : public KrVoiceToggleColumn
{
public:
    explicit KrLockVoiceButtons (KrManager& manager);

    // The look's colours, pushed by the control panel.
    void setColours (juce::Colour background, juce::Colour main);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KrLockVoiceButtons)
};
