#include "app/standalone/KrStandaloneWindow.h"
#include "app/standalone/KrWindowSizeHints.h"
#include "ui/shell/KrEditor.h"

namespace
{
// The single-precision value just below 0.3: the window may be one pixel smaller than the
// editor's own minimum.
constexpr float windowMinimumFactor = 0.29999998f;

// How long a size stays before the window asks for another: a drag of the border passes through
// many sizes, and a window manager refuses requests while it lasts.
constexpr int settleMilliseconds = 150;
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
    stopTimer();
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

bool KrStandaloneWindow::constraintsApply() const
{
    // Not before the constraints are set (construction): every size passes then.
    return ! getBounds().isEmpty() && sizeConstrainer.getFixedAspectRatio() > 0.0;
}

void KrStandaloneWindow::resized()
{
    if (! constraintsApply())
    {
        editorMargins = {};
        juce::DocumentWindow::resized();
        restoreSizeHints();
        return;
    }

    const auto bounds = getBounds();
    const auto allowed = constrained (bounds) == bounds;

    if (allowed)
    {
        // A size that this window did not ask for: what was asked or imposed before is over.
        if (! askingForBounds)
            sizeAskedToLeave = imposedSize = {};

        grewSinceLastCheck = grewSinceLastCheck || bounds.getWidth() > lastAllowedBounds.getWidth()
                             || bounds.getHeight() > lastAllowedBounds.getHeight();
        lastAllowedBounds = bounds;
    }

    // JUCE lays the editor out inside the content border, once.
    editorMargins = allowed ? juce::BorderSize<int>() : marginsAroundTheEditor();
    juce::DocumentWindow::resized();
    restoreSizeHints();

    // What this window asked for needs nothing more; anything else is looked at once it stays.
    if (! askingForBounds && (! allowed || grewSinceLastCheck) && bounds.withZeroOrigin() != imposedSize)
        startTimer (settleMilliseconds);
}

void KrStandaloneWindow::timerCallback()
{
    // The user still drags (the window manager's border, most likely): later.
    if (juce::ModifierKeys::getCurrentModifiersRealtime().isAnyMouseButtonDown())
        return;

    stopTimer();
    const auto bounds = getBounds();
    const auto size = bounds.withZeroOrigin();

    if (const auto allowed = constrained (bounds); allowed != bounds)
    {
        // Asked once to leave this size, and given it again: the window manager imposes it.
        if (size == sizeAskedToLeave)
        {
            imposedSize = size;
            return;
        }

        sizeAskedToLeave = size;
        askFor (insideWorkArea (allowed));
        return;
    }

    if (std::exchange (grewSinceLastCheck, false))
        if (const auto inside = insideWorkArea (bounds); inside != bounds)
            askFor (inside);
}

void KrStandaloneWindow::askFor (juce::Rectangle<int> bounds)
{
    const juce::ScopedValueSetter<bool> asking (askingForBounds, true);
    setBounds (bounds);
}

juce::BorderSize<int> KrStandaloneWindow::marginsAroundTheEditor()
{
    // The editor takes the largest 10 : 9 rectangle inside the window, centred.
    const auto area = juce::DocumentWindow::getContentComponentBorder().subtractedFrom (getLocalBounds());
    const auto height = juce::jmin (area.getHeight(), juce::roundToInt (area.getWidth() / KrEditorSizeLimits::aspectRatio));
    const auto width = juce::jmin (area.getWidth(), juce::roundToInt (height * KrEditorSizeLimits::aspectRatio));
    const auto editor = area.withSizeKeepingCentre (width, height);
    return { editor.getY() - area.getY(), editor.getX() - area.getX(), area.getBottom() - editor.getBottom(),
             area.getRight() - editor.getRight() };
}

juce::BorderSize<int> KrStandaloneWindow::getContentComponentBorder()
{
    auto border = juce::DocumentWindow::getContentComponentBorder();
    return { border.getTop() + editorMargins.getTop(), border.getLeft() + editorMargins.getLeft(),
             border.getBottom() + editorMargins.getBottom(), border.getRight() + editorMargins.getRight() };
}

void KrStandaloneWindow::childBoundsChanged (juce::Component* child)
{
    // The window's own layout leaves the window as it is (the content and its border make up the
    // window). An editor that takes a size of its own (a stored size, another screen) is fitted
    // with no margins: the window takes its size.
    if (child != nullptr && child == getContentComponent()
        && child->getBounds() != getContentComponentBorder().subtractedFrom (getLocalBounds()))
        editorMargins = {};

    juce::DocumentWindow::childBoundsChanged (child);
}

juce::Rectangle<int> KrStandaloneWindow::insideWorkArea (juce::Rectangle<int> bounds) const
{
    const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect (bounds);

    if (display == nullptr)
        return bounds;

    // The window manager's frame (its title bar) stays on screen too.
    juce::BorderSize<int> frame;

    if (const auto* peer = getPeer())
        if (const auto frameSize = peer->getFrameSizeIfPresent())
            frame = *frameSize;

    const auto area = display->userArea;
    auto outer = frame.addedTo (bounds);
    outer.setPosition (juce::jmax (area.getX(), juce::jmin (outer.getX(), area.getRight() - outer.getWidth())),
                       juce::jmax (area.getY(), juce::jmin (outer.getY(), area.getBottom() - outer.getHeight())));
    return frame.subtractedFrom (outer);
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
