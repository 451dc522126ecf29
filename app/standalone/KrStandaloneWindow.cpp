#include "app/standalone/KrStandaloneWindow.h"
#include "ui/shell/KrEditor.h"

namespace
{
// The single-precision value just below 0.3: the window may be one pixel smaller than the
// editor's own minimum.
constexpr float windowMinimumFactor = 0.29999998f;
}

KrStandaloneWindow::KrStandaloneWindow (const juce::String& name)
    : juce::DocumentWindow (name, juce::Colour (0xff060909),
                            juce::DocumentWindow::minimiseButton | juce::DocumentWindow::closeButton, true)
{
    holder = std::make_unique<KrStandaloneHolder>();

    setUsingNativeTitleBar (true);
    setContentNonOwned (holder->getEditor(), true);

    const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect (getScreenBounds());
    const auto usableHeight = display != nullptr ? display->userArea.getHeight() : 0;
    KrEditorSizeLimits::forDisplayHeight (usableHeight, windowMinimumFactor).applyTo (*getConstrainer());

    centreWithSize (getWidth(), getHeight());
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
