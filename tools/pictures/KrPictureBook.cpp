#include "KrPictureBook.h"
#include "KrControlPanelSample.h"
#include "KrWidgetGallery.h"
#include "KrWorkAreaSample.h"

namespace
{
std::unique_ptr<juce::Component> makeGallery (const KrPictureLook& look)
{
    auto gallery = std::make_unique<KrWidgetGallery>();
    gallery->setLook (look.background, look.main);
    return gallery;
}

KrWidgetGallery& asGallery (juce::Component& c) { return static_cast<KrWidgetGallery&> (c); }

// A part of the work area on a program instance of its own, at the default editor size or, for
// a closer look at one part, in a wider panel.
std::function<std::unique_ptr<juce::Component> (const KrPictureLook&)> workArea (KrWorkAreaSample::Part part, int panelWidth)
{
    return [part, panelWidth] (const KrPictureLook& look)
    {
        return std::make_unique<KrWorkAreaSample> (part, look.background, look.main, panelWidth);
    };
}
// The whole work area with the play keyboard, on a program instance of its own.
std::function<std::unique_ptr<juce::Component> (const KrPictureLook&)> controlPanel (KrControlPanelSample::Scene scene)
{
    return [scene] (const KrPictureLook& look) { return std::make_unique<KrControlPanelSample> (scene, look.background, look.main); };
}

KrControlPanel& asPanel (juce::Component& c) { return static_cast<KrControlPanelSample&> (c).getPanel(); }

// A combo list opens where the pointer is, as after a click on the box, which also refreshes
// its rows. An open list closes when no component of the program has the keyboard focus.
void openList (ComboBoxWithCallback& box)
{
    auto* top = box.getTopLevelComponent();
    top->setWantsKeyboardFocus (true);
    top->grabKeyboardFocus();
    juce::Desktop::setMousePosition (box.getScreenBounds().getCentre());
    box.showPopup();

    if (box.onClickWhilePopupShown != nullptr)
        box.onClickWhilePopupShown();
}
} // namespace

const std::vector<KrPicture>& pictureBook()
{
    static const std::vector<KrPicture> pictures {
        { "widgets", makeGallery, [] (juce::Component& c) { asGallery (c).startEditingStepper(); } },
        { "widgets-chooser-list", makeGallery, [] (juce::Component& c) { asGallery (c).openChooserList(); } },
        { "widgets-context-menu", makeGallery, [] (juce::Component& c) { asGallery (c).openContextMenu(); } },
        { "work-area", workArea (KrWorkAreaSample::Part::everything, 880), nullptr },
        { "pad-grid", workArea (KrWorkAreaSample::Part::padGrid, 1400),
          [] (juce::Component& c) { static_cast<KrWorkAreaSample&> (c).hoverDraggedPadOver (7); } },
        { "voice-strip", workArea (KrWorkAreaSample::Part::voiceStrip, 1400), nullptr },
        { "chord-editor", workArea (KrWorkAreaSample::Part::chordEditor, 1400), nullptr },
        { "control-panel", controlPanel (KrControlPanelSample::Scene::padMode), nullptr },
        { "control-panel-single-chord", controlPanel (KrControlPanelSample::Scene::singleChord), nullptr },
        { "control-panel-repeater", controlPanel (KrControlPanelSample::Scene::repeater), nullptr },
        { "control-panel-chord-list", controlPanel (KrControlPanelSample::Scene::padMode),
          [] (juce::Component& c) { openList (*asPanel (c).getSelector (KrControlPanel::chordSelector).comboBox); } },
        { "control-panel-division-list", controlPanel (KrControlPanelSample::Scene::repeater),
          [] (juce::Component& c) { openList (*asPanel (c).repeaterPanel->getVoiceRow (1).comboBox); } },
    };
    return pictures;
}
