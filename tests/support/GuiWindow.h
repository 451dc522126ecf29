#pragma once

#include <JuceHeader.h>

namespace testing_support
{
// A component shown in a real window, with real mouse input: every event goes through the
// window's peer, as the X server would deliver it, and the X pointer is moved along (pop-up
// menus follow the real pointer).
class GuiWindow
{
public:
    explicit GuiWindow (juce::Component& content);
    ~GuiWindow();

    static juce::ModifierKeys left() { return juce::ModifierKeys::leftButtonModifier; }
    static juce::ModifierKeys right() { return juce::ModifierKeys::rightButtonModifier; }

    // Button press, drag and release at a point of the target (its centre by default). Keyboard
    // modifiers (Ctrl) are held from the press to the release.
    void press (juce::Component& target, juce::ModifierKeys buttons = left(), juce::ModifierKeys keys = {});
    void press (juce::Component& target, juce::Point<int> localPoint, juce::ModifierKeys buttons = left(),
                juce::ModifierKeys keys = {});
    void dragTo (juce::Component& target, juce::Point<int> localPoint); // with the held buttons
    void release();
    void click (juce::Component& target, juce::ModifierKeys buttons = left(), juce::ModifierKeys keys = {});
    void click (juce::Component& target, juce::Point<int> localPoint, juce::ModifierKeys buttons = left());
    // Two clicks whose events are 10 ms apart by their time stamps, however long the machine
    // takes between them: a double click on a loaded machine too.
    void doubleClick (juce::Component& target, juce::ModifierKeys buttons = left());
    void doubleClick (juce::Component& target, juce::Point<int> localPoint, juce::ModifierKeys buttons = left());
    // Moves the pointer there with no button held.
    void moveTo (juce::Component& target, juce::Point<int> localPoint);

    // Moves only the X pointer there; its report reaches the window before this returns.
    void pointerTo (juce::Point<int> screenPoint) { pointAt (screenPoint); }

    // Key presses through the window, as the X server delivers them: to the focused component,
    // or to the modal one (an open menu) when that blocks it.
    void pressKey (const juce::KeyPress& key);
    void type (const juce::String& text);

    juce::DocumentWindow window { "Velamor test", juce::Colours::black, 0 };

private:
    void pointAt (juce::Point<int> screenPoint);
    void send (juce::Point<int> screenPoint, juce::ModifierKeys buttons);
    void releaseAtOnce();

    juce::Point<int> lastPoint;
    juce::ModifierKeys heldButtons;
    juce::Component focusKeeper; // holds the keyboard focus while nothing else in the window does
    juce::int64 lastTime = 0;
    bool timeFollowsTheClock = true;
};
} // namespace testing_support
