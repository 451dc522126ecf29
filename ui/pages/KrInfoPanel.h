#pragma once

#include "app/KrManager.h"
#include "ui/pages/KrTestersCredits.h"
#include "ui/widgets/KrButtonWithOneIconCustomColour.h"
#include "ui/widgets/KrTransparentButton.h"

// The info page: on a card over a veil, the product logo, name and version, the credits, four
// links to the maker's pages, the beta testers, the maker's logo and web address, and a close
// button. A click anywhere no control takes closes the page.
class KrInfoPanel : public juce::Button
{
public:
    // Opens a web page; the program's opens it in the default browser.
    using LinkLauncher = std::function<void (const juce::URL&)>;

    // A link: an icon over its text in a hair-line frame, brighter under the pointer. A link
    // without an address does nothing.
    class KrHyperlinkButton : public KrButtonWithOneIconCustomColour
    {
    public:
        KrHyperlinkButton (const juce::String& text, const juce::URL& url, const juce::String& iconName);

        juce::String buttonText;
        juce::URL linkUrl;
        float iconInsetPercent = 0.0f;
        LinkLauncher launch;

        using KrButtonWithOneIconCustomColour::clicked;
        void paintButton (juce::Graphics&, bool highlighted, bool down) override;
        void clicked() override;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KrHyperlinkButton)
    };

    // The maker's pages.
    static inline const juce::String homePage { "https://www.quillonhaus.com/velamor" };
    static inline const juce::String supportPage { "https://www.quillonhaus.com/velamor/support" };
    static inline const juce::String videosPage { "https://www.quillonhaus.com/velamor/videos" };
    static inline const juce::String contactPage { "https://www.quillonhaus.com/contact" };
    static inline const juce::String webAddressText { "WWW.QUILLONHAUS.COM" };
    static inline const juce::String designerLine { "BY QUILLON" };

    explicit KrInfoPanel (KrManager& manager);
    ~KrInfoPanel() override;

    void updateColours();

    // Replaces how the links and the home page are opened (tests record them instead).
    void setLinkLauncher (LinkLauncher launcher);

    // The card's rectangle in the page.
    juce::Rectangle<float> getCardBounds() const;

    KrButtonWithOneIconCustomColour& getCloseButton() noexcept { return *closeButton; }
    KrTransparentButton& getWebButton() noexcept { return *webButton; }
    KrTestersCredits& getCredits() noexcept { return *creditsComponent; }
    KrHyperlinkButton& getSupportLink() noexcept { return *supportLink; }
    KrHyperlinkButton& getVideosLink() noexcept { return *videosLink; }
    KrHyperlinkButton& getWebLink() noexcept { return *webLink; }
    KrHyperlinkButton& getContactLink() noexcept { return *contactLink; }

    void paintButton (juce::Graphics&, bool highlighted, bool down) override;
    void resized() override;

private:
    void paintContent (juce::Graphics&, juce::Rectangle<float> card, juce::Colour main);

    KrManager& manager;
    std::unique_ptr<KrButtonWithOneIconCustomColour> closeButton;
    std::unique_ptr<KrTransparentButton> webButton;
    KrIconWithCustomColour brandLogo { "brand_logo" }, productLogo { "vl_logo" };
    std::unique_ptr<KrTestersCredits> creditsComponent;
    std::unique_ptr<KrHyperlinkButton> supportLink, videosLink, webLink, contactLink;
    LinkLauncher launchLink;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KrInfoPanel)
};
