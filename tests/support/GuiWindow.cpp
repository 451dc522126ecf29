#include "GuiWindow.h"
#include "TestSupport.h"

namespace testing_support
{
bool warpPointer (int x, int y); // XPointer.cpp

GuiWindow::GuiWindow (juce::Component& content)
{
    // The keyboard focus starts on a placeholder inside the window, never on the window itself:
    // when the X server's focus report for a new window is handled late, JUCE gives the focus to
    // the window unless it is already inside it, which would take it from whatever a test has
    // clicked into meanwhile. Some component always has the focus, as in a window a user works
    // in (open menus close when none has).
    window.setWantsKeyboardFocus (false);
    window.setContentNonOwned (&content, true);
    focusKeeper.setWantsKeyboardFocus (true);
    window.addAndMakeVisible (focusKeeper);
    window.setTopLeftPosition (40, 40);
    window.setVisible (true);
    pumpUntil ([&content] { return content.isShowing(); });
    focusKeeper.grabKeyboardFocus();
    pumpMessages (20);
}

GuiWindow::~GuiWindow()
{
    if (heldButtons.isAnyMouseButtonDown())
        release();

    juce::PopupMenu::dismissAllActiveMenus();
    window.clearContentComponent();
    pumpMessages (20);
}

void GuiWindow::pointAt (juce::Point<int> screenPoint)
{
    // The X server reports the move with its own (empty) button state, so the pointer moves only
    // between gestures, and its report is taken in before anything is pressed.
    if (! warpPointer (screenPoint.x, screenPoint.y))
        juce::Desktop::setMousePosition (screenPoint);

    pumpMessages (30);
}

void GuiWindow::send (juce::Point<int> screenPoint, juce::ModifierKeys buttons)
{
    auto* peer = window.getPeer();
    jassert (peer != nullptr);

    if (peer == nullptr)
        return;

    lastTime = timeFollowsTheClock ? juce::jmax (lastTime + 10, juce::Time::currentTimeMillis()) : lastTime + 10;
    lastPoint = screenPoint;
    peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, peer->globalToLocal (screenPoint.toFloat()),
                            buttons, juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                            lastTime);
}

void GuiWindow::press (juce::Component& target, juce::ModifierKeys buttons, juce::ModifierKeys keys)
{
    press (target, target.getLocalBounds().getCentre(), buttons, keys);
}

void GuiWindow::press (juce::Component& target, juce::Point<int> localPoint, juce::ModifierKeys buttons, juce::ModifierKeys keys)
{
    moveTo (target, localPoint);
    // Held buttons are part of the current modifiers, as with a real press: the window system
    // then leaves late pointer-crossing reports (which carry no buttons) out of the gesture.
    juce::ModifierKeys::currentModifiers = keys.withFlags (buttons.getRawFlags());
    heldButtons = buttons;
    send (target.localPointToGlobal (localPoint), buttons);
}

void GuiWindow::dragTo (juce::Component& target, juce::Point<int> localPoint)
{
    send (target.localPointToGlobal (localPoint), heldButtons);
}

void GuiWindow::release()
{
    // Keyboard modifiers stay held until the release has been delivered with them.
    heldButtons = {};
    send (lastPoint, {});
    juce::ModifierKeys::currentModifiers = {};
}

void GuiWindow::click (juce::Component& target, juce::ModifierKeys buttons, juce::ModifierKeys keys)
{
    press (target, buttons, keys);
    releaseAtOnce();
}

void GuiWindow::click (juce::Component& target, juce::Point<int> localPoint, juce::ModifierKeys buttons)
{
    press (target, localPoint, buttons);
    releaseAtOnce();
}

void GuiWindow::releaseAtOnce()
{
    // JUCE takes a press held over 300 ms for a long press, not a click (a label then opens no
    // editor), so a click's release is stamped just after its press, however long a loaded
    // machine took between them.
    const juce::ScopedValueSetter<bool> stampedAtOnce (timeFollowsTheClock, false);
    release();
}

void GuiWindow::doubleClick (juce::Component& target, juce::ModifierKeys buttons)
{
    doubleClick (target, target.getLocalBounds().getCentre(), buttons);
}

void GuiWindow::doubleClick (juce::Component& target, juce::Point<int> localPoint, juce::ModifierKeys buttons)
{
    moveTo (target, localPoint);
    const juce::ScopedValueSetter<bool> stampedApart (timeFollowsTheClock, false);
    click (target, localPoint, buttons);
    click (target, localPoint, buttons);
}

void GuiWindow::moveTo (juce::Component& target, juce::Point<int> localPoint)
{
    const auto point = target.localPointToGlobal (localPoint);
    pointAt (point);
    send (point, {});
}
void GuiWindow::pressKey (const juce::KeyPress& key)
{
    if (auto* peer = window.getPeer())
        peer->handleKeyPress (key);
}

void GuiWindow::type (const juce::String& text)
{
    for (auto c : text)
        pressKey (juce::KeyPress ((int) c, {}, c));
}
} // namespace testing_support
