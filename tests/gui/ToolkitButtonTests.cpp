/*
 * Tests the toolkit's buttons and icon holders by looking at what they draw and counting their
 * clicks and toggles. render takes a snapshot of a component, and isRed and isGreen count only
 * opaque, strongly coloured pixels in it. ContextClickPanel sets three toggling buttons side by
 * side for GuiWindow to press. The tests cover which gestures press a button, how icon colour and
 * opacity follow toggle state, that recolouring leaves the shared icon cache alone, when an icon
 * holder rebuilds, and a transparent button.
 */
#include "engine/tables/KrIconCache.h"
#include "support/GuiWindow.h"
#include "support/ImageChecks.h"
#include "support/TestSupport.h"
#include "ui/widgets/KrButtonWithTwoIconCustomColour.h"
#include "ui/widgets/KrComboLAF.h"
#include "ui/widgets/KrIconWithCustomColour.h"
#include "ui/widgets/KrTextButton.h"
#include "ui/widgets/KrTransparentButton.h"
#include <gtest/gtest.h>

namespace
{
using testing_support::countPixels;
using testing_support::maxAlpha;

// The alpha must be over 0x80 and one channel strong while the other is weak, so faint or blended
// edge pixels don't count; blue is not looked at.
bool isRed (juce::Colour c) { return c.getAlpha() > 0x80 && c.getRed() > 0xC0 && c.getGreen() < 0x40; }
bool isGreen (juce::Colour c) { return c.getAlpha() > 0x80 && c.getGreen() > 0xC0 && c.getRed() < 0x40; }

// Draws the whole component into an image the size of its local bounds, so the checks need no
// screen capture.
juce::Image render (juce::Component& c) { return c.createComponentSnapshot (c.getLocalBounds()); }

// The three buttons that leave context clicks to their parents, side by side in a panel.
struct ContextClickPanel : juce::Component
{
    // Each button toggles when clicked and adds to clicks, so an accepted click shows up both as a
    // flipped state and as one more count.
    ContextClickPanel()
    {
        for (auto* b : buttons())
        {
            b->setClickingTogglesState (true);
            b->onClick = [this] { ++clicks; };
            addAndMakeVisible (b);
        }

        setSize (300, 60);
    }

    void resized() override
    {
        // Each button gets a 100-pixel column inset by 10, which gives three 80x40 buttons at x
        // 10, 110 and 210.
        auto area = getLocalBounds();
        for (auto* b : buttons())
            b->setBounds (area.removeFromLeft (100).reduced (10));
    }

    std::vector<juce::Button*> buttons() { return { &text, &oneIcon, &twoIcons }; }

    // One switch sets all three buttons, so every gesture in a pass meets the same setting.
    void setIgnoreContextClicks (bool ignore)
    {
        text.ignoreContextClicks = oneIcon.ignoreContextClicks = twoIcons.ignoreContextClicks = ignore;
    }

    KrTextButton text;
    KrButtonWithOneIconCustomColour oneIcon { "lock" };
    KrButtonWithTwoIconCustomColour twoIcons { "lock", "lock_open" };
    int clicks = 0;
};
} // namespace

TEST (ToolkitButtons, ContextClicksNeitherPressNorToggleUnlessAllowed)
{
    ContextClickPanel panel;
    testing_support::GuiWindow shown (panel);
    using testing_support::GuiWindow;

    const struct
    {
        const char* gesture;
        juce::ModifierKeys buttons, keys;
    } gestures[] = {
        { "right-click", GuiWindow::right(), {} },
        { "Ctrl-click", GuiWindow::left(), juce::ModifierKeys::ctrlModifier },
    };

    // The toggle state carries over from one press to the next, so each press is compared with the
    // state just before it (wasOn), not with a fixed value.
    for (auto ignore : { true, false })
    {
        panel.setIgnoreContextClicks (ignore);

        for (const auto& gesture : gestures)
        {
            for (auto* button : panel.buttons())
            {
                SCOPED_TRACE (juce::String (gesture.gesture) + (ignore ? " ignored on " : " taken by ") + button->getName());
                const auto wasOn = button->getToggleState();
                const auto clicksBefore = panel.clicks;

                shown.press (*button, gesture.buttons, gesture.keys);
                // Checked while the button is still held: an ignored context click does not even
                // show the button as down.
                EXPECT_EQ (button->isDown(), ! ignore);
                shown.release();
                testing_support::pumpMessages (20);

                // A press that is taken flips the toggle once and counts one click; an ignored one
                // does neither.
                EXPECT_EQ (button->getToggleState(), ignore ? wasOn : ! wasOn);
                EXPECT_EQ (panel.clicks - clicksBefore, ignore ? 0 : 1);
            }
        }
    }

    // A plain left click always acts.
    panel.setIgnoreContextClicks (true);
    // The flag is still true from the last pass, so this left click shows the flag blocks only
    // context gestures.
    const auto wasOn = panel.oneIcon.getToggleState();
    shown.click (panel.oneIcon);
    testing_support::pumpMessages (20);
    EXPECT_NE (panel.oneIcon.getToggleState(), wasOn);
}

TEST (ToolkitButtons, AToggleFollowingItsStateSwitchesIconColourOnEveryClick)
{
    KrButtonWithOneIconCustomColour button ("lock");
    button.setSize (40, 40);
    button.setClickingTogglesState (true);
    button.colourFollowsState = true;
    // Both alphas are 1 so the icon is drawn fully opaque in either state; at the default off
    // alpha (128 in the opacity test) no pixel would pass the alpha above 0x80 check in isGreen.
    button.alphaOn = button.alphaOff = 1.0f;
    button.setOnColour (juce::Colours::red);
    button.setOffColour (juce::Colours::lime);
    testing_support::GuiWindow shown (button);

    // Three clicks give on, off, on; red must show only while on and lime only while off.
    for (auto expectOn : { true, false, true })
    {
        shown.click (button);
        testing_support::pumpMessages (20);
        ASSERT_EQ (button.getToggleState(), expectOn);
        const auto image = render (button);
        EXPECT_EQ (countPixels (image, isRed) > 0, expectOn);
        EXPECT_EQ (countPixels (image, isGreen) > 0, ! expectOn);
    }
}

TEST (ToolkitButtons, IconOpacityFollowsStateAndAnEmptyAreaDrawsNothing)
{
    // The highest alpha in the snapshot: 255 means something was drawn fully opaque somewhere, 0
    // means nothing was drawn.
    const auto opaque = [] (juce::Button& b) { return maxAlpha (render (b)); };

    struct Case
    {
        const char* what;
        std::function<std::unique_ptr<juce::Button>()> make;
        int alpha;
    };
    // Sets a white colour before the case's own setup, so a case can still change anything the
    // setup touches.
    const auto one = [] (std::function<void (KrButtonWithOneIconCustomColour&)> setUp) {
        return [setUp] {
            auto b = std::make_unique<KrButtonWithOneIconCustomColour> ("lock");
            b->setOnColour (juce::Colours::white);
            setUp (*b);
            return std::unique_ptr<juce::Button> (std::move (b));
        };
    };
    const auto two = [] (const char* secondName, std::function<void (KrButtonWithTwoIconCustomColour&)> setUp) {
        return [secondName, setUp] {
            auto b = std::make_unique<KrButtonWithTwoIconCustomColour> ("lock", secondName);
            b->setIconColour (juce::Colours::white);
            setUp (*b);
            return std::unique_ptr<juce::Button> (std::move (b));
        };
    };

    // The expected alphas are fractions of 255: 128 is half, 64 a quarter, 102 two fifths. A 50
    // percent reduction on a 40x40 button, or a second icon that is empty or unknown, is expected
    // to draw nothing.
    const Case cases[] = {
        { "off at alphaOff", one ([] (auto&) {}), 128 },
        { "toggled on at alphaOn", one ([] (auto& b) { b.setToggleState (true, juce::dontSendNotification); }), 255 },
        { "disabled one-icon", one ([] (auto& b) { b.setEnabled (false); }), 64 },
        { "reduced by half", one ([] (auto& b) { b.iconReductionPercent = 50.0f; }), 0 },
        { "two icons, off", two ("lock_open", [] (auto&) {}), 255 },
        { "two icons, disabled", two ("lock_open", [] (auto& b) { b.setEnabled (false); }), 102 },
        { "two icons, no second name", two ("", [] (auto&) {}), 0 },
        { "two icons, unknown second", two ("no_such_icon", [] (auto&) {}), 0 },
    };

    for (const auto& c : cases)
    {
        auto button = c.make();
        button->setSize (40, 40);
        // The 2 of slack allows for a float opacity being rounded to an 8-bit alpha.
        EXPECT_NEAR (opaque (*button), c.alpha, 2) << c.what;
    }
}

TEST (ToolkitButtons, RecolouringNeverChangesTheCachedIcon)
{
    // The icon as stored, in black, as the shared cache hands it out.
    const auto cached = KrIconCache::getInstance()->getIcon ("dice_param", juce::Colours::black);
    ASSERT_NE (cached, nullptr);
    // Draws the cached drawable on its own into a clear 48x48 image, so the before and after
    // images can be compared pixel by pixel.
    const auto drawCached = [cached] {
        juce::Image image (juce::Image::ARGB, 48, 48, true);
        juce::Graphics g (image);
        cached->drawWithin (g, { 0.0f, 0.0f, 48.0f, 48.0f }, juce::RectanglePlacement::centred, 1.0f);
        return image;
    };
    const auto before = drawCached();

    KrButtonWithOneIconCustomColour button ("dice_param");
    button.setSize (48, 48);
    button.alphaOff = 1.0f;
    KrIconWithCustomColour icon ("dice_param");

    // Each colour must really reach the button's pixels, so the cache check below follows actual
    // recolouring.
    for (auto colour : { juce::Colours::red, juce::Colours::lime })
    {
        button.setOnColour (colour);
        icon.setColour (colour);
        ASSERT_NE (icon.getDrawable(), nullptr);
        EXPECT_GT (countPixels (render (button), colour == juce::Colours::red ? isRed : isGreen), 0);
    }

    // The cache still gives out the same object for black; recolouring did not replace it.
    EXPECT_EQ (KrIconCache::getInstance()->getIcon ("dice_param", juce::Colours::black), cached);
    const auto after = drawCached();
    // Any visible pixel with a nonzero channel would mean the shared artwork itself was tinted.
    EXPECT_EQ (countPixels (after, [] (juce::Colour c) { return c.getAlpha() > 0 && (c.getRed() | c.getGreen() | c.getBlue()) != 0; }), 0)
        << "the cached artwork stays black";

    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 48; ++x)
            ASSERT_EQ (after.getPixelAt (x, y), before.getPixelAt (x, y));
}

TEST (ToolkitButtons, AnIconHolderRebuildsOnlyForANewColour)
{
    KrIconWithCustomColour icon ("lock");
    // The drawable is built only when the first colour arrives.
    EXPECT_EQ (icon.getDrawable(), nullptr) << "nothing is built before the first colour";

    // The starting colour is a placeholder: a look whose main colour is that very blue still
    // gets its icon.
    icon.setColour (juce::Colour (0xFF0000FF));
    ASSERT_NE (icon.getDrawable(), nullptr);
    const auto* built = icon.getDrawable();
    // Setting the same colour again keeps the very same drawable, with no rebuild.
    icon.setColour (juce::Colour (0xFF0000FF));
    EXPECT_EQ (icon.getDrawable(), built);
    icon.setColour (juce::Colours::red);
    EXPECT_NE (icon.getDrawable(), nullptr);
    EXPECT_EQ (icon.getColour(), juce::Colours::red);

    // An icon name the cache cannot resolve gives no drawable, even once a colour is set.
    KrIconWithCustomColour unknown ("no_such_icon");
    unknown.setColour (juce::Colours::red);
    EXPECT_EQ (unknown.getDrawable(), nullptr);
}

// Every kind of icon holder, told a new colour after it has drawn in another, draws in the new
// colour only, and again in the old one when told it back (as a look change and its undo do).
TEST (ToolkitButtons, ANewColourRedrawsTheIconInThatColourOnly)
{
    // Puts a bare icon holder inside a component so render can take a snapshot of it like the
    // buttons.
    struct HolderInComponent : juce::Component
    {
        void paint (juce::Graphics& g) override
        {
            holder.drawWithin (g, getLocalBounds().toFloat(), juce::RectanglePlacement::centred, 1.0f);
        }

        KrIconWithCustomColour holder { "trash" };
    };

    struct ComboArrow : juce::Component
    {
        // Draws the combo box through the look alone, with an empty button area; the look's main
        // colour is what should colour the arrow.
        void paint (juce::Graphics& g) override { look.drawComboBox (g, getWidth(), getHeight(), false, 0, 0, 0, 0, box); }

        KrComboLAF look;
        juce::ComboBox box;
    };

    struct Case
    {
        const char* what;
        std::function<std::unique_ptr<juce::Component>()> make;
        std::function<void (juce::Component&, juce::Colour)> setColour;
    };

    // Each case recolours in its own way and casts back to the exact type its make built.
    const Case cases[] = {
        { "one icon", [] { return std::make_unique<KrButtonWithOneIconCustomColour> ("lock"); },
          [] (auto& c, auto colour) {
              auto& button = dynamic_cast<KrButtonWithOneIconCustomColour&> (c);
              button.alphaOff = 1.0f;
              button.setOnColour (colour);
          } },
        { "two icons", [] { return std::make_unique<KrButtonWithTwoIconCustomColour> ("lock", "lock_open"); },
          [] (auto& c, auto colour) { dynamic_cast<KrButtonWithTwoIconCustomColour&> (c).setIconColour (colour); } },
        { "icon holder", [] { return std::make_unique<HolderInComponent>(); },
          [] (auto& c, auto colour) { dynamic_cast<HolderInComponent&> (c).holder.setColour (colour); } },
        { "combo arrow", [] { return std::make_unique<ComboArrow>(); },
          [] (auto& c, auto colour) { dynamic_cast<ComboArrow&> (c).look.setMainColour (colour); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto component = c.make();
        component->setSize (48, 48);

        // Red, then lime, then red again: a drawing left over from the previous colour would fail
        // at the second or third step.
        const struct
        {
            juce::Colour colour;
            bool (*isThatColour) (juce::Colour);
            bool (*isTheOther) (juce::Colour);
        } steps[] = { { juce::Colours::red, isRed, isGreen }, { juce::Colours::lime, isGreen, isRed }, { juce::Colours::red, isRed, isGreen } };

        for (const auto& step : steps)
        {
            c.setColour (*component, step.colour);
            const auto image = render (*component);
            EXPECT_GT (countPixels (image, step.isThatColour), 0);
            EXPECT_EQ (countPixels (image, step.isTheOther), 0);
        }
    }
}

TEST (ToolkitButtons, ATransparentButtonDrawsNothingAndTakesEveryClick)
{
    KrTransparentButton button;
    button.setSize (60, 30);
    int clicks = 0;
    button.onClick = [&] { ++clicks; };
    testing_support::GuiWindow shown (button);

    // A maximum alpha of 0 means not a single pixel is drawn.
    EXPECT_EQ (maxAlpha (render (button)), 0);
    // A right-click counts here too, so the total is 2, unlike the ignored context clicks above.
    shown.click (button, testing_support::GuiWindow::right());
    shown.click (button);
    testing_support::pumpMessages (20);
    EXPECT_EQ (clicks, 2);
}
