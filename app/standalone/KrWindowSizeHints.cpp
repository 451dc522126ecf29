// JUCE declares its X11 classes only on request; Xlib's macros stay inside this file.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "app/standalone/KrWindowSizeHints.h"

namespace KrWindowSizeHints
{
void apply (juce::ComponentPeer& peer, const KrEditorSizeLimits& limits)
{
    auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();
    auto* display = windowSystem != nullptr ? windowSystem->getDisplay() : nullptr;
    auto& x = *juce::X11Symbols::getInstance();

    if (display == nullptr)
        return;

    const auto scale = peer.getPlatformScaleFactor();
    const auto bounds = peer.getBounds();
    const auto physical = [scale] (int size) { return juce::jmax (1, juce::roundToInt (size * scale)); };

    // The ratio of 10 : 9 give or take a pixel at the smallest height: the window keeps the exact
    // ratio itself (rounded to whole pixels), and a window manager held to 10 : 9 exactly would
    // round it differently and refuse every size the window asks for.
    constexpr int ratioScale = 1000, narrowestRatio = 1108, widestRatio = 1114;

    juce::XWindowSystemUtilities::ScopedXLock lock;
    XSizeHints hints {};
    // Where and how large the window is, as JUCE's own hints say (the window manager places a new
    // window with them).
    hints.flags = USPosition | USSize | PMinSize | PMaxSize | PAspect;
    hints.x = juce::roundToInt (bounds.getX() * scale);
    hints.y = juce::roundToInt (bounds.getY() * scale);
    hints.width = physical (bounds.getWidth());
    hints.height = physical (bounds.getHeight());
    hints.min_width = physical (limits.minWidth);
    hints.min_height = physical (limits.minHeight);
    hints.max_width = physical (limits.maxWidth);
    hints.max_height = physical (limits.maxHeight);
    hints.min_aspect.x = narrowestRatio;
    hints.max_aspect.x = widestRatio;
    hints.min_aspect.y = hints.max_aspect.y = ratioScale;
    x.xSetWMNormalHints (display, (::Window) peer.getNativeHandle(), &hints);
}
} // namespace KrWindowSizeHints
