#include "KrPictureBook.h"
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
    };
    return pictures;
}
