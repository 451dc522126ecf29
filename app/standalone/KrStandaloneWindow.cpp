#include "app/standalone/KrStandaloneWindow.h"
#include "app/standalone/KrWindowSizeHints.h"
#include "ui/shell/KrEditor.h"

namespace
{
// The single-precision value just below 0.3: the window may be one pixel smaller than the
// editor's own minimum.
constexpr float windowMinimumFactor = 0.29999998f;
}

KrStandaloneWindow::KrStandaloneWindow (const juce::String& name)
    : juce::DocumentWindow (name, juce::Colour (0xff060909),
                            juce::DocumentWindow::minimiseButton | juce::DocumentWindow::closeButton, false)
{
    holder = std::make_unique<KrStandaloneHolder>();

    // The window manager's border resizes the window; the title bar still offers no maximise.
    // Only this window keeps its sizes (see resized); JUCE's constrainer would give the window
    // manager hints of its own in place of ours.
    setConstrainer (nullptr);
    setResizable (true, false);
    setUsingNativeTitleBar (true);
    setContentNonOwned (holder->getEditor(), true);

    const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect (getScreenBounds());
    const auto usableHeight = display != nullptr ? display->userArea.getHeight() : 0;
    limits = KrEditorSizeLimits::forDisplayHeight (usableHeight, windowMinimumFactor);
    limits.applyTo (sizeConstrainer);

    centreWithSize (getWidth(), getHeight());
    // Made once, complete: a window made earlier and replaced would leave the window manager
    // sizes of the first one to apply to the second.
    addToDesktop();
    restoreSizeHints();
}

KrStandaloneWindow::~KrStandaloneWindow()
{
    clearContentComponent();
    holder.reset();
}

void KrStandaloneWindow::closeButtonPressed()
{
    juce::JUCEApplicationBase::quit();
}

juce::Rectangle<int> KrStandaloneWindow::constrained (juce::Rectangle<int> bounds)
{
    const auto widthChanged = bounds.getWidth() != lastAllowedBounds.getWidth();
    const auto heightChanged = bounds.getHeight() != lastAllowedBounds.getHeight();
    auto allowed = bounds;
    sizeConstrainer.checkBounds (allowed, lastAllowedBounds, {}, false, false, heightChanged, widthChanged);
    return allowed;
}

void KrStandaloneWindow::resized()
{
    // Before the constraints are set (construction) every size passes.
    if (! getBounds().isEmpty() && sizeConstrainer.getFixedAspectRatio() > 0.0)
    {
        if (const auto allowed = constrained (getBounds()); allowed != getBounds())
        {
            setBounds (allowed); // lays the window out again at the allowed size
            return;
        }

        lastAllowedBounds = getBounds();
    }

    juce::DocumentWindow::resized();
    restoreSizeHints();
}

void KrStandaloneWindow::moved()
{
    juce::DocumentWindow::moved();
    restoreSizeHints();
}

// JUCE sets the window's bounds once more just before it first paints.
void KrStandaloneWindow::paintOverChildren (juce::Graphics& g)
{
    juce::DocumentWindow::paintOverChildren (g);

    if (! std::exchange (painted, true))
        restoreSizeHints();
}

void KrStandaloneWindow::restoreSizeHints()
{
    if (auto* peer = getPeer(); peer != nullptr && sizeConstrainer.getFixedAspectRatio() > 0.0)
        KrWindowSizeHints::apply (*peer, limits);
}
