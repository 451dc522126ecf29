#pragma once

#include <JuceHeader.h>

// A right-button or Ctrl click: the gesture that opens a control's parameter context menu,
// which the shared buttons, sliders and combo boxes leave to their parents.
inline bool isContextClick (const juce::MouseEvent& e)
{
    return e.mods.isRightButtonDown() || e.mods.isCtrlDown();
}
