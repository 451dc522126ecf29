/*
 * Builds the info page: a card with logos, name, version and credit text, a row of four link
 * buttons, a close button, a transparent button that opens the home page, and a credits component.
 * The panel is itself a button, so a click that no child takes closes the page through the
 * manager. The links and the transparent button open URLs through a launcher function, which
 * starts as the default browser; setLinkLauncher replaces it for all of them. updateColours pushes
 * colours to the children, while paintButton reads the look again on each paint.
 */
#include "ui/pages/KrInfoPanel.h"
#include "app/VersionChecker.h"
#include "ui/widgets/KrFonts.h"
#include "ui/workarea/KrLookColours.h"

namespace
{
void openInBrowser (const juce::URL& url)
{
    url.launchInDefaultBrowser();
}
} // namespace

//==============================================================================================
KrInfoPanel::KrHyperlinkButton::KrHyperlinkButton (const juce::String& linkText, const juce::URL& url, const juce::String& iconName)
    : KrButtonWithOneIconCustomColour (iconName), buttonText (linkText), linkUrl (url), launch (openInBrowser)
{
    // Opaque is correct here because paintButton fills the whole area with backgroundColour first.
    setOpaque (true);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

void KrInfoPanel::KrHyperlinkButton::paintButton (juce::Graphics& g, bool highlighted, bool)
{
    const auto w = (float) getWidth(), h = (float) getHeight();
    const juce::Rectangle<float> frame (0.0f, 0.0f, w, h);

    g.fillAll (backgroundColour);
    KrDrawing::reduceToRoundedClip (g, frame, w * 0.007f);
    // The outline is onColour while hovered and lies 45% of the way toward the background
    // otherwise.
    g.setColour (onColour.interpolatedWith (backgroundColour, highlighted ? 0.0f : 0.45f));
    g.drawRoundedRectangle (frame, w * 0.007f, 0.5f);

    const auto opacity = highlighted ? 1.0f : 0.7f;
    // iconInsetPercent is a percentage of the height; 0.747664 on a 100-pixel button trims about
    // 0.75 pixels on each side.
    const auto inset = iconInsetPercent * 0.01f * h;

    // The icon box starts 21.5% down, spans about 99% of the width and 39% of the height, and
    // shrinks by the inset on every side; its size is clamped at zero.
    icon.drawWithin (g, { 0.004673f * w + inset, 0.214864f * h + inset, juce::jmax (0.0f, 0.990654f * w - 2.0f * inset), juce::jmax (0.0f, 0.39121497f * h - 2.0f * inset) },
                     juce::RectanglePlacement::centred, opacity);

    // The label fits on one line in the bottom 40% of the button.
    const auto band = juce::jmin (h, 0.4f * h);
    g.setColour (onColour.withMultipliedAlpha (opacity));
    g.setFont (KrFonts::getBoldFont (h * 0.103f, 0.1f));
    g.drawFittedText (buttonText, juce::Rectangle<float> (0.0f, h - band, w, band).toNearestInt(),
                      juce::Justification::centred, 1);
}

void KrInfoPanel::KrHyperlinkButton::clicked()
{
    // Nothing happens for an empty URL or a null launcher, so passing nullptr to setLinkLauncher
    // disables the links.
    if (! linkUrl.isEmpty() && launch != nullptr)
        launch (linkUrl);
}

//==============================================================================================
KrInfoPanel::KrInfoPanel (KrManager& managerToUse) : juce::Button ({}), manager (managerToUse), launchLink (openInBrowser)
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);

    closeButton = std::make_unique<KrButtonWithOneIconCustomColour> ("close");
    closeButton->iconReductionPercent = 25.0f;
    // Setting the page to none also turns off the header's page toggles through its
    // extraPanelChanged callback.
    closeButton->onClick = [this] { manager.setExtraPanel (KrExtraPanel::none); };
    addAndMakeVisible (*closeButton);

    supportLink = std::make_unique<KrHyperlinkButton> ("SUPPORT", juce::URL (supportPage), "faq");
    videosLink = std::make_unique<KrHyperlinkButton> ("VIDEOS", juce::URL (videosPage), "video");
    contactLink = std::make_unique<KrHyperlinkButton> ("CONTACT", juce::URL (contactPage), "contact");
    webLink = std::make_unique<KrHyperlinkButton> ("WEB", juce::URL (homePage), "web");
    // Only the contact and web links get an explicit inset here.
    contactLink->iconInsetPercent = 0.747664f;
    webLink->iconInsetPercent = 0.747664f;

    for (auto* link : { supportLink.get(), videosLink.get(), contactLink.get(), webLink.get() })
        addAndMakeVisible (*link);

    webButton = std::make_unique<KrTransparentButton>();
    // The lambda reads launchLink at click time, so a later setLinkLauncher also affects this
    // button.
    webButton->onClick = [this] {
        if (launchLink != nullptr)
            launchLink (juce::URL (homePage));
    };
    addAndMakeVisible (*webButton);

    creditsComponent = std::make_unique<KrTestersCredits>();
    addAndMakeVisible (*creditsComponent);

    // A click that no control takes closes the page.
    onClick = [this] { manager.setExtraPanel (KrExtraPanel::none); };
}

KrInfoPanel::~KrInfoPanel() = default;

void KrInfoPanel::setLinkLauncher (LinkLauncher launcher)
{
    // Kept for webButton and copied into each link, so all five launch the same way.
    launchLink = launcher;

    for (auto* link : { supportLink.get(), videosLink.get(), contactLink.get(), webLink.get() })
        link->launch = launcher;
}

void KrInfoPanel::updateColours()
{
    const auto look = KrLookColours::read (manager);
    const auto background = look.background, main = look.main;

    for (auto* link : { supportLink.get(), videosLink.get(), contactLink.get(), webLink.get() })
    {
        link->backgroundColour = background;
        link->onColour = main;
        // The off colour is main at 0x99 alpha, about 60% opacity.
        link->offColour = main.withAlpha ((juce::uint8) 0x99);
        link->updateIcon();
    }

    brandLogo.setColour (main);
    productLogo.setColour (main);

    closeButton->onColour = main;
    closeButton->offColour = main.withAlpha ((juce::uint8) 0x99);
    closeButton->updateIcon();

    creditsComponent->setColours (background, main);
    repaint();
}

//==============================================================================================
juce::Rectangle<float> KrInfoPanel::getCardBounds() const
{
    const auto w = (float) getWidth(), h = (float) getHeight();
    // The card has 10% side margins, starts 8.6% down and is 60% of the height tall; 1000 by 600
    // gives x 100, y 51.6, 800 by 360.
    return { w * 0.1f, h * 0.0859813f, w * 0.8f, h * 0.6f };
}

void KrInfoPanel::paintButton (juce::Graphics& g, bool, bool)
{
    const auto look = KrLookColours::read (manager);
    const auto card = getCardBounds();

    // A faint wash of main at 0x1A alpha covers the area behind the card.
    g.fillAll (look.main.withAlpha ((juce::uint8) 0x1A));
    KrDrawing::drawPageCard (g, card, getLocalBounds(), look.background, look.main);
    paintContent (g, card, look.main);
}

// Top to bottom: logo, name, version; the credit and the bottom block sit at fixed places.
void KrInfoPanel::paintContent (juce::Graphics& g, juce::Rectangle<float> card, juce::Colour main)
{
    const auto w = (float) getWidth(), h = (float) getHeight();
    auto free = card.getHeight();
    auto y = card.getY();
    // band hands out consecutive strips from the top of the card, each cut down to what is left of
    // free. Once the card is used up, later bands have zero height.
    const auto band = [&] (float wanted) {
        const auto height = juce::jmin (free, wanted);
        const juce::Rectangle<float> area (card.getX(), y, card.getWidth(), height);
        y += height;
        free -= height;
        return area;
    };

    // The first band is only a top margin, 3% of the width.
    band (w * 0.03f);
    const auto logoBand = band (w * 0.05f);

    productLogo.drawWithin (g, logoBand.reduced (h * 0.004f), juce::RectanglePlacement::centred, 1.0f);

    g.setColour (main);
    g.setFont (KrFonts::getSemiBoldFont (h * 0.023f, 0.1f));
    g.drawFittedText ("VELAMOR", band (h * 0.05f).toNearestInt(), juce::Justification::centred, 1);
    g.setFont (KrFonts::getMediumFont (h * 0.017f, 0.1f));
    g.drawFittedText (juce::String ("VERSION ") + VersionChecker::programVersion, band (h * 0.005f).toNearestInt(),
                      juce::Justification::centred, 2);

    g.setFont (KrFonts::getBoldFont (h * 0.02f, 0.1f));
    // The credit sits at a fixed 42.8% of the panel height, not after the bands, but its height is
    // still capped by free.
    const juce::Rectangle<float> credit (card.getX(), (float) juce::roundToInt (h * 0.42822298f), card.getWidth(),
                                         juce::jmin (free, h * 0.0618694f));
    g.drawFittedText ("DESIGNED AND DEVELOPED\n" + designerLine, credit.toNearestInt(), juce::Justification::centredTop, 2);

    // The bottom block is the last 13% of the card.
    auto bottom = card.withTop (card.getY() + card.getHeight() * 0.87f);

    // The brand logo is drawn only when its drawable exists. It takes 27.8% of the block's height,
    // placed 18% of the way down the spare space, and is then removed from the top so the address
    // text gets the rest.
    if (brandLogo.getDrawable() != nullptr)
    {
        const auto logoHeight = bottom.getHeight() * 0.27771097f;
        const auto logoY = bottom.getY() + 0.18107499f * (bottom.getHeight() - logoHeight);
        brandLogo.drawWithin (g, { card.getX(), logoY, card.getWidth(), logoHeight }, juce::RectanglePlacement::centred, 1.0f);
        bottom.removeFromTop (logoHeight);
    }

    g.setFont (KrFonts::getSemiBoldFont (h * 0.017f, 0.1f));
    g.drawFittedText (webAddressText, bottom.toNearestInt(), juce::Justification::centred, 1);
}

void KrInfoPanel::resized()
{
    const auto w = (float) getWidth(), h = (float) getHeight();
    const auto round = [] (float v) { return juce::roundToInt (v); };
    // f and k are height fractions used as the reference lengths for the layout below.
    const auto f = h * 0.126168f, k = h * 0.442056f;

    // The close button is a square whose side is 3.6% of the width; w = 1000 gives 36.
    const auto side = juce::jmax (0, round (0.8f * w * 0.045f));
    closeButton->setBounds (round (w * 0.85486f), round (h * 0.0925234f), side, side);

    const auto rowWidth = round (0.8f * w * 0.8f);
    // The link row is 80% of the card's width and centred in it; w = 1000 gives rowWidth 640 at x
    // = 180.
    juce::Rectangle<int> row (round (0.1f * w + (0.8f * w - 0.8f * w * 0.8f) / 2.0f),
                              round ((k - k * 0.279626f) / 2.0f + f - k * 0.0392524f), rowWidth, round (k * 0.279626f));

    // The first three links each take a quarter of the row; the web link takes what remains,
    // including any rounding remainder.
    for (auto* link : { supportLink.get(), videosLink.get(), contactLink.get() })
        link->setBounds (row.removeFromLeft (juce::jmin (row.getWidth(), rowWidth / 4)));

    webLink->setBounds (row);

    const auto creditsWidth = 0.8f * w * 0.227101f;
    // The credits component is centred in the card at about 18.2% of the panel width.
    creditsComponent->setBounds (round (0.1f * w + (0.8f * w - creditsWidth) / 2.0f), round (k * 1.1243f),
                                 round (creditsWidth), round (k * 0.22523199f));

    const auto webY = k * 0.85f + f;
    // Spans the card's width from webY down to k + f, with the height clamped at zero.
    webButton->setBounds (round (0.1f * w), round (webY), round (0.8f * w), juce::jmax (0, round (k + f - webY)));
}
