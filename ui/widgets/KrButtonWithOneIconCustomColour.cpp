/*
 * Draws one named icon, in an on or an off colour, inside an inset area, with optional thin side
 * lines. When colourFollowsState is set, the icon takes the off colour while the button is neither
 * toggled on nor held by the mouse. The button listens to its own clicks so it can rebuild the
 * icon after each one. Factory helpers set up step arrows that fire on press and repeat, and a
 * dice button that does not toggle. Context clicks are dropped unless ignoreContextClicks is
 * cleared.
 */
#include "ui/widgets/KrButtonWithOneIconCustomColour.h"
#include "ui/widgets/KrContextClick.h"

KrButtonWithOneIconCustomColour::KrButtonWithOneIconCustomColour (const juce::String& iconName) : juce::Button (iconName), icon (iconName)
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    // Built before any colour is set, so it uses the colours the members start with.
    buildIcon();
    setWantsKeyboardFocus (false);
    addListener (this);
}

KrButtonWithOneIconCustomColour::~KrButtonWithOneIconCustomColour()
{
    removeListener (this);
}

void KrButtonWithOneIconCustomColour::buildIcon()
{
    // isMouseButtonDown, not isDown: a quick click flashes the button "down" during its own click.
    const auto showsOff = colourFollowsState && ! isMouseButtonDown() && ! getToggleState();
    icon.setIcon (getButtonText(), showsOff ? offColour : onColour);
}

void KrButtonWithOneIconCustomColour::updateIcon()
{
    buildIcon();
    repaint();
}

void KrButtonWithOneIconCustomColour::setOnColour (juce::Colour colour)
{
    onColour = colour;
    updateIcon();
}

void KrButtonWithOneIconCustomColour::setOffColour (juce::Colour colour)
{
    offColour = colour;
    updateIcon();
}

std::unique_ptr<KrButtonWithOneIconCustomColour> KrButtonWithOneIconCustomColour::createStepArrow (bool up)
{
    auto arrow = std::make_unique<KrButtonWithOneIconCustomColour> (up ? "arrow_up" : "arrow_down");
    // Stepping starts on the press, so a held arrow never adds an extra step on release.
    arrow->setTriggeredOnMouseDown (true);
    arrow->setRepeatSpeed (1000, 100);
    // Arrows pass context clicks on to the button instead of dropping them.
    arrow->ignoreContextClicks = false;
    arrow->iconReductionPercent = 33.0f;
    // A positive offset moves the icon down, so both arrow icons move toward the line between the
    // two halves.
    arrow->iconOffsetYPercent = up ? 19.0f : -19.0f;
    return arrow;
}

std::unique_ptr<KrButtonWithOneIconCustomColour> KrButtonWithOneIconCustomColour::createDiceButton()
{
    auto dice = std::make_unique<KrButtonWithOneIconCustomColour> ("dice_param");
    dice->iconReductionPercent = 31.0f;
    dice->setClickingTogglesState (false);
    return dice;
}

void KrButtonWithOneIconCustomColour::layOutStepArrows (juce::Button& up, juce::Button& down, int w, int h, int arrowWidth)
{
    // Up takes the rounded-down half and down takes the rest: at h = 7 they get 3 and 4 pixels.
    const auto half = juce::jmin ((int) (0.5f * (float) h), h);
    up.setBounds (w - arrowWidth, 0, arrowWidth, half);
    down.setBounds (w - arrowWidth, half, arrowWidth, h - half);
}

void KrButtonWithOneIconCustomColour::buttonClicked (juce::Button* button)
{
    // Rebuilds after each click so the icon's colour follows the new toggle state.
    if (button == this && colourFollowsState)
        updateIcon();
}

juce::Rectangle<float> KrButtonWithOneIconCustomColour::getIconArea() const
{
    const auto w = (float) getWidth(), h = (float) getHeight();
    // The reduction is a percentage of the height, taken on each side. At 40 x 30 with 33 %, r =
    // 9.9 and the icon area is 20.2 x 10.2.
    const auto r = iconReductionPercent * 0.01f * h;
    return { r + iconOffsetXPercent * 0.01f * w, r + iconOffsetYPercent * 0.01f * h,
             juce::jmax (w - 2.0f * r, 0.0f), juce::jmax (h - 2.0f * r, 0.0f) };
}

void KrButtonWithOneIconCustomColour::paintButton (juce::Graphics& g, bool, bool down)
{
    const auto area = getIconArea();

    if (! area.isEmpty())
    {
        // A disabled button draws at a quarter opacity. Otherwise a toggled or pressed button uses
        // alphaOn.
        const auto opacity = ! isEnabled() ? 0.25f : (getToggleState() || down ? alphaOn : alphaOff);
        icon.drawWithin (g, area, juce::RectanglePlacement::centred, opacity);
    }

    const auto inset = juce::roundToInt (lineInsetPercent * 0.01f * (float) getHeight());
    // Side lines are one pixel wide, or none on a zero-width button. They are inset top and bottom
    // by lineInsetPercent of the height and drawn in the off colour.
    const auto lineWidth = juce::jmin (getWidth(), 1), lineHeight = juce::jmax (getHeight() - 2 * inset, 0);
    g.setColour (offColour);

    if (drawLeftLine)
        g.fillRect (0, inset, lineWidth, lineHeight);

    if (drawRightLine)
        g.fillRect (getWidth() - lineWidth, inset, lineWidth, lineHeight);
}

void KrButtonWithOneIconCustomColour::mouseDown (const juce::MouseEvent& e)
{
    // With ignoreContextClicks set, neither the press nor the release of a context click reaches
    // the button, so it neither fires nor changes state.
    if (! (ignoreContextClicks && isContextClick (e)))
        juce::Button::mouseDown (e);
}

void KrButtonWithOneIconCustomColour::mouseUp (const juce::MouseEvent& e)
{
    if (! (ignoreContextClicks && isContextClick (e)))
        juce::Button::mouseUp (e);
}
