#pragma once

#include "ui/shell/KrEditorSizeLimits.h"

// Tells the window manager the sizes a window may take: its limits and its fixed aspect ratio,
// so that a drag of the window's border keeps them as the pointer moves. JUCE's own hints carry
// no aspect ratio, and JUCE replaces them whenever it sets the window's bounds: set these again
// after every such change.
namespace KrWindowSizeHints
{
void apply (juce::ComponentPeer& peer, const KrEditorSizeLimits& limits);
} // namespace KrWindowSizeHints
