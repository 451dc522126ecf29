#pragma once

#include "ui/widgets/KrPopupLAF.h"

class KrManager;

// The parameter context menu: a right-click (or Ctrl-click) on a control opens a menu for the
// parameter behind it, named by the control's component identifier: MIDI learn, global
// randomisation, reset, colour copy and paste, the repeater's random speed range and keeping a
// setting across preset switches, as the identifier's groups allow. The menu is shown
// asynchronously at the mouse; the chosen item is carried out when the menu closes, unless the
// controller or its parent component has gone by then.
class KrPopupComponentController
{
public:
    enum ItemIds
    {
        resetItem = 1,
        midiLearnItem = 2,
        globalRandomItem = 3,
        copyItem = 5,
        pasteItem = 6,
        speedRangeItem = 7,
        keepOnPresetSwitchItem = 8
    };

    KrPopupComponentController (juce::Component* parentComponent, KrManager& manager);
    ~KrPopupComponentController();

    // Builds the menu for the identifier and shows it; returns at once. An empty identifier, or
    // one that gets no menu, shows nothing.
    void showPopupForComponent (const juce::String& id, juce::Component* component);

    // The menu last built (empty before the first one).
    const juce::PopupMenu& getMenu() const noexcept { return menu; }

    // The section header of an identifier's menu: voice-0 identifiers name the bass voice.
    static juce::String headerFor (const juce::String& id);
    // Whether the identifier is one of the repeater's per-voice free-speed controls.
    static bool hasSpeedRangeRow (const juce::String& id);

private:
    void buildMenu (const juce::String& id, bool isMapped, bool inRandomList);
    void addSpeedRangeRow (const juce::String& id);
    void handleResult (int result, const juce::String& id, bool isMapped, bool inRandomList);
    void resetParameter (const juce::String& id);
    void toggleKeepOnPresetSwitch (const juce::String& id);

    juce::Component::SafePointer<juce::Component> parentComponent;
    KrManager& manager;
    KrPopupLAF popupLookAndFeel;
    juce::PopupMenu menu;

    JUCE_DECLARE_WEAK_REFERENCEABLE (KrPopupComponentController)
    JUCE_DECLARE_NON_COPYABLE (KrPopupComponentController)
};
