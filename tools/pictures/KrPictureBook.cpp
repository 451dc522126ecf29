#include "KrPictureBook.h"
#include "KrWidgetGallery.h"

namespace
{
std::unique_ptr<juce::Component> makeGallery (const KrPictureLook& look)
{
    auto gallery = std::make_unique<KrWidgetGallery>();
    gallery->setLook (look.background, look.main);
    return gallery;
}

KrWidgetGallery& asGallery (juce::Component& c) { return static_cast<KrWidgetGallery&> (c); }
} // namespace

const std::vector<KrPicture>& pictureBook()
{
    static const std::vector<KrPicture> pictures {
        { "widgets", makeGallery, [] (juce::Component& c) { asGallery (c).startEditingStepper(); } },
        { "widgets-chooser-list", makeGallery, [] (juce::Component& c) { asGallery (c).openChooserList(); } },
        { "widgets-context-menu", makeGallery, [] (juce::Component& c) { asGallery (c).openContextMenu(); } },
    };
    return pictures;
}
