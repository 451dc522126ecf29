/*
 * Checks the info page: its layout, that its links hand their addresses to a launcher, that a
 * click on no control closes the page, hover brightening, and that its logos follow the look. The
 * fixture opens the page through the manager and swaps in a launcher that only records each URL in
 * opened, so no browser starts.
 */
#include "EditorTestSupport.h"

using namespace editor_testing;

namespace
{
class PagesInfo : public EditorFixture
{
protected:
    PagesInfo()
    {
        open();
        manager().setExtraPanel (KrExtraPanel::info);
        page().setLinkLauncher ([this] (const juce::URL& url) { opened.add (url.toString (false)); });
        testing_support::pumpMessages (30);
    }

    KrInfoPanel& page() { return editor().getInfoPanel(); }

    juce::StringArray opened;
};
} // namespace

TEST_F (PagesInfo, LayoutInAnEditorOf900By810)
{
    EXPECT_EQ (page().getBounds(), editor().getLocalBounds());
    // The four 144-wide links abut from 162 to 738, leaving 162 on each side of 900; every listed
    // component must fit inside the card.
    const std::pair<juce::Component*, juce::Rectangle<int>> cases[] {
        { &page().getCloseButton(), { 769, 75, 32, 32 } },
        { &page().getSupportLink(), { 162, 217, 144, 100 } },
        { &page().getVideosLink(), { 306, 217, 144, 100 } },
        { &page().getContactLink(), { 450, 217, 144, 100 } },
        { &page().getWebLink(), { 594, 217, 144, 100 } },
        { &page().getCredits(), { 368, 403, 164, 81 } },
        { &page().getWebButton(), { 90, 407, 720, 54 } },
    };

    for (const auto& [component, bounds] : cases)
    {
        EXPECT_EQ (component->getBounds(), bounds) << component->getName();
        EXPECT_TRUE (page().getCardBounds().contains (bounds.toFloat())) << component->getName();
    }
}

TEST_F (PagesInfo, ALinkOpensItsPageAndLeavesThePageOpen)
{
    const std::pair<KrInfoPanel::KrHyperlinkButton*, juce::String> links[] {
        { &page().getSupportLink(), KrInfoPanel::supportPage },
        { &page().getVideosLink(), KrInfoPanel::videosPage },
        { &page().getContactLink(), KrInfoPanel::contactPage },
        { &page().getWebLink(), KrInfoPanel::homePage },
    };

    for (const auto& [link, address] : links)
    {
        shown->click (*link);
        // Comparing the space-joined list with one address proves exactly one launch per click;
        // opened is cleared after each.
        EXPECT_EQ (opened.joinIntoString (" "), address);
        EXPECT_EQ (manager().extraPanel, KrExtraPanel::info);
        opened.clear();
    }

    // x 40 in the web button is page x 130, left of the credits that start at 368.
    shown->click (page().getWebButton(), { 40, 20 }); // beside the credits, which lie over its middle
    EXPECT_EQ (opened.joinIntoString (" "), KrInfoPanel::homePage);
}

TEST_F (PagesInfo, ALinkWithoutAnAddressDoesNothing)
{
    KrInfoPanel::KrHyperlinkButton link ("NOWHERE", juce::URL(), "web");
    link.launch = [this] (const juce::URL& url) { opened.add (url.toString (false)); };
    link.setSize (100, 60);
    GuiWindow linkWindow (link);
    linkWindow.click (link);
    EXPECT_TRUE (opened.isEmpty());
}

TEST_F (PagesInfo, AClickThatNoControlTakesClosesThePage)
{
    // None of these points lies on a listed control; (450, 130) is below the close button, which
    // ends at 107, and above the links at 217.
    for (auto at : { juce::Point<int> (150, 600), juce::Point<int> (20, 750), juce::Point<int> (450, 130) })
    {
        manager().setExtraPanel (KrExtraPanel::info);
        shown->click (page(), at);
        EXPECT_EQ (manager().extraPanel, KrExtraPanel::none) << at.toString();
    }

    manager().setExtraPanel (KrExtraPanel::info);
    shown->click (page().getCloseButton());
    EXPECT_EQ (manager().extraPanel, KrExtraPanel::none);
    EXPECT_TRUE (opened.isEmpty());
}

TEST_F (PagesInfo, ALinkIsBrighterUnderThePointer)
{
    auto& link = page().getVideosLink();
    // The pointer first moves far from the link so that the idle snapshot is unhovered.
    shown->moveTo (page(), { 20, 780 });
    const auto idle = link.createComponentSnapshot (link.getLocalBounds());
    shown->moveTo (link, link.getLocalBounds().getCentre());
    testing_support::pumpMessages (30);
    const auto hovered = link.createComponentSnapshot (link.getLocalBounds());

    // Sums perceived brightness over all pixels; the callback returns false because countPixels is
    // used here only to visit them.
    const auto brightness = [] (const juce::Image& image) {
        float sum = 0.0f;
        testing_support::countPixels (image, [&sum] (juce::Colour c) { sum += c.getPerceivedBrightness(); return false; });
        return sum;
    };

    EXPECT_GT (brightness (hovered), brightness (idle) * 1.1f);
}

TEST_F (PagesInfo, TheLogosTakeTheLook)
{
    const auto before = page().createComponentSnapshot ({ 430, 95, 40, 45 });
    setLook (juce::Colour (0xFFF1EEE6), juce::Colour (0xFF1C3557));
    const auto after = page().createComponentSnapshot ({ 430, 95, 40, 45 });
    // The predicate counts dark pixels whose blue exceeds red by more than 40; before the look
    // change no pixel equals the new main colour, so the count must come from setLook.
    EXPECT_GT (testing_support::countPixels (after, [] (juce::Colour c) { return c.getBlue() > c.getRed() + 40 && c.getBrightness() < 0.5f; }), 20)
        << "the product logo is drawn in the new main colour";
    EXPECT_EQ (testing_support::countPixels (before, [] (juce::Colour c) { return c == juce::Colour (0xFF1C3557); }), 0);
}
