/*
 * Checks the toolkit's fonts and looks-and-feel by asking them for sizes and by painting them into
 * images. It covers font faces, clamped heights and kerning, alert button widths, popup and combo
 * item sizes, a combo's text cut-off, slider grid labels, arrow colours, a stepper's text box fill
 * and text-button font heights. Pixel checks pass a colour test to countPixels, so each test picks
 * colours far enough apart for that test to tell them from the rest.
 */
#include "support/GuiWindow.h"
#include "support/ImageChecks.h"
#include "support/TestSupport.h"
#include "ui/widgets/KrComboLAF.h"
#include "ui/widgets/KrFonts.h"
#include "ui/widgets/KrOctButtonLAF.h"
#include "ui/widgets/KrPopupLAF.h"
#include "ui/widgets/KrSliderLAF.h"
#include "ui/widgets/KrTextButtonLAF.h"
#include "ui/widgets/KrTzSliderComponent.h"
#include <gtest/gtest.h>
#include <set>

namespace
{
using testing_support::countPixels;
using testing_support::paintInto;

// Any pixel with some opacity counts as drawn.
bool isDrawn (juce::Colour c) { return c.getAlpha() > 0; }
} // namespace

TEST (ToolkitFonts, FourMontserratFacesAtALimitedHeightWithTheAskedKerning)
{
    using Accessor = juce::Font (*) (float, float);
    const Accessor faces[] = { KrFonts::getBoldFont, KrFonts::getSemiBoldFont, KrFonts::getMediumFont, KrFonts::getRegularFont };
    const struct
    {
        float asked, expected;
    } heights[] = { { -5.0f, 0.1f }, { 0.0f, 0.1f }, { 0.05f, 0.1f }, { 20.0f, 20.0f }, { 10000.0f, 10000.0f }, { 20000.0f, 10000.0f } };
    // Holds style names; four distinct entries show that each accessor hands out a different face.
    std::set<juce::String> styles;

    for (auto face : faces)
    {
        const auto font = face (20.0f, 0.1f);
        ASSERT_NE (font.getTypefacePtr(), nullptr);
        EXPECT_TRUE (font.getTypefacePtr()->getName().contains ("Montserrat")) << font.getTypefacePtr()->getName();
        EXPECT_FLOAT_EQ (font.getExtraKerningFactor(), 0.1f);
        styles.insert (font.getTypefacePtr()->getStyle());

        for (auto h : heights)
            EXPECT_FLOAT_EQ (face (h.asked, 0.1f).getHeight(), h.expected) << h.asked;
    }

    EXPECT_EQ (styles.size(), 4u) << "Bold, SemiBold, Medium and Regular are four faces";

    auto changed = KrFonts::getBoldFont (20.0f, 0.1f);
    changed.setHeight (50.0f);
    EXPECT_FLOAT_EQ (KrFonts::getBoldFont (20.0f, 0.1f).getHeight(), 20.0f) << "handed-out fonts are copies";
}

TEST (ToolkitLooks, AlertButtonsShareTheAlertWidth)
{
    const struct
    {
        int alertWidth, buttons, each;
    } cases[] = { { 300, 2, 147 }, { 300, 1, 300 }, { 300, 3, 96 }, { 100, 4, 21 } };
    // Each case gives the alert width, the button count and the width each button must get: two
    // buttons on 300 take 147 each, three take 96, and four on 100 take 21.
    KrDefaultLAF look;

    for (const auto& c : cases)
    {
        juce::AlertWindow alert ("INFO", {}, juce::MessageBoxIconType::NoIcon);
        alert.setSize (c.alertWidth, 100);
        juce::OwnedArray<juce::TextButton> owned;
        juce::Array<juce::TextButton*> buttons;

        for (int i = 0; i < c.buttons; ++i)
            buttons.add (owned.add (new juce::TextButton()));

        juce::Array<int> expected;
        // insertMultiple builds a list holding the same width once per button.
        expected.insertMultiple (0, c.each, c.buttons);
        EXPECT_EQ (look.getWidthsForTextButtons (alert, buttons), expected) << c.alertWidth << " / " << c.buttons;
    }
}

TEST (ToolkitLooks, MenuRowsSectionHeadersAndComboListSizes)
{
    // Underscores become spaces and the text is upper-cased.
    EXPECT_EQ (KrMenuDrawing::sectionHeaderText ("my_section"), "MY SECTION");
    EXPECT_EQ (KrMenuDrawing::sectionHeaderText ("keep_on_preset_switch"), "KEEP ON PRESET SWITCH");

    KrDefaultLAF defaultLook;
    KrPopupLAF popupLook;
    // In both looks, a plain row is the Medium text width, rounded up, plus 50, by 35 high.
    const auto textWidth = (int) std::ceil (KrFonts::getMediumFont (20.0f, 0.1f).getStringWidthFloat ("RESET"));

    for (juce::LookAndFeel* look : { (juce::LookAndFeel*) &defaultLook, (juce::LookAndFeel*) &popupLook })
    {
        int w = 0, h = 0;
        look->getIdealPopupMenuItemSizeWithOptions ("RESET", false, 0, w, h, {});
        EXPECT_EQ (std::pair (w, h), std::pair (textWidth + 50, 35));
        look->getIdealPopupMenuItemSizeWithOptions ("", true, 0, w, h, {});
        // With the separator flag set, the height drops to 1.
        EXPECT_EQ (h, 1) << "a separator";
    }

    // A combo list is sized from its 200 x 30 box.
    KrComboLAF comboLook;
    juce::ComboBox box;
    box.setSize (200, 30);
    // The options point at the box, so the combo look can size items from it.
    const auto options = juce::PopupMenu::Options().withTargetComponent (&box);
    const auto longText = juce::String ("HalfDiminished7(m7b5) with a long name");
    // Measured with the popup font at height 10, plus 50, this text must exceed 200 so the long
    // case shows a row growing wider than its box.
    const auto longWidth = (int) std::ceil (comboLook.getPopupMenuFont().withHeight (10.0f).getStringWidthFloat (longText)) + 50;
    ASSERT_GT (longWidth, 200);

    const struct
    {
        const char* what;
        juce::String text;
        int standardHeight;
        int width, height;
    } cases[] = {
        { "section header", "Triads", -1, 100, 22 },
        { "short item", "Major", 0, 200, 27 },
        { "long item", longText, 0, longWidth, 27 },
    };

    // A standardHeight of -1 gives the section header 100 x 22; ordinary items take the box's
    // width of 200, or their own width when wider, and are 27 high.
    for (const auto& c : cases)
    {
        int w = 0, h = 0;
        comboLook.getIdealPopupMenuItemSizeWithOptions (c.text, false, c.standardHeight, w, h, options);
        EXPECT_EQ (std::pair (w, h), std::pair (c.width, c.height)) << c.what;
    }
}

TEST (ToolkitLooks, AComboNarrowerThanTwiceItsHeightShowsNoText)
{
    KrComboLAF look;
    // With the box background off, any drawn pixel comes from the shown content.
    look.drawBoxBackground = false;

    // Widths 59 and 60 are at or below twice the 30-pixel height and show nothing; 120 shows the
    // text.
    for (auto [width, showsText] : { std::pair (59, false), std::pair (60, false), std::pair (120, true) })
    {
        juce::ComboBox box;
        box.setLookAndFeel (&look);
        box.addItem ("Major", 1);
        box.setSelectedId (1, juce::dontSendNotification);
        box.setSize (width, 30);
        const auto drawn = countPixels (box.createComponentSnapshot (box.getLocalBounds()), isDrawn);
        EXPECT_EQ (drawn > 0, showsText) << width;
        box.setLookAndFeel (nullptr);
    }
}

TEST (ToolkitLooks, GridLabelsNameTheNoteDivisionOfTheValue)
{
    const struct
    {
        double value;
        const char* label;
    } cases[] = { { 0.0, "0" }, { 1.0, "16" }, { 0.5, "1/4" }, { 0.05, "1/64" }, { 0.99, "8" }, { 1.1, "" }, { 2.0, "" } };

    // Values from 0 to 1 map to note divisions, from "0" at 0 through "1/4" at 0.5 to "16" at 1;
    // at 1.1 and 2.0 the label is empty.
    for (const auto& c : cases)
        EXPECT_EQ (KrSliderLAF::getGridLabel (c.value), juce::String (c.label)) << c.value;
}

TEST (ToolkitLooks, SubMenuAndListArrowsShowInTheMainColour)
{
    const auto main = juce::Colour (0xFFFF8000);
    // An arrow pixel has red above 0xC0 and blue below 0x40, both of which the main colour meets.
    const auto isArrow = [main] (juce::Colour c) { return c.getAlpha() > 0 && c.getRed() > 0xC0 && c.getBlue() < 0x40; };
    const juce::Rectangle<int> row (0, 0, 200, 35);

    KrDefaultLAF defaultLook;
    KrComboLAF comboLook;
    KrPopupLAF popupLook;
    defaultLook.mainColour = popupLook.mainColour = main;
    comboLook.setMainColour (main);

    for (juce::LookAndFeel* look : { (juce::LookAndFeel*) &defaultLook, (juce::LookAndFeel*) &comboLook, (juce::LookAndFeel*) &popupLook })
    {
        for (auto hasSubMenu : { true, false })
        {
            const auto image = paintInto (200, 35, [&] (juce::Graphics& g) {
                // The item has empty text and no icon and is neither highlighted nor ticked, so
                // main-coloured pixels can only come from a sub-menu arrow.
                look->drawPopupMenuItem (g, row, false, true, false, false, hasSubMenu, {}, {}, nullptr, nullptr);
            });
            EXPECT_EQ (countPixels (image, isArrow) > 0, hasSubMenu);
        }
    }

    KrTextButtonLAF textLook;
    textLook.showListArrow = true;
    textLook.mainColour = main;
    // A dimmed arrow still has some opacity and more red than blue.
    const auto isDimmedArrow = [] (juce::Colour c) { return c.getAlpha() > 0x20 && c.getRed() > c.getBlue(); };

    // The list arrow must show exactly when the button is on, whether or not invertList is set.
    for (auto [on, inverted] : { std::pair (true, true), std::pair (true, false), std::pair (false, true) })
    {
        juce::TextButton button;
        button.setSize (100, 40);
        button.setToggleState (on, juce::dontSendNotification);
        button.getProperties().set ("invertList", inverted);
        const auto image = paintInto (100, 40, [&] (juce::Graphics& g) {
            textLook.drawButtonBackground (g, button, main, false, false);
        });
        EXPECT_EQ (countPixels (image, isDimmedArrow) > 0, on) << on << inverted;
    }
}

TEST (ToolkitLooks, ATypedStepperValueSitsOnTheLooksOwnBackground)
{
    const auto light = juce::Colour (0xFFF1EEE6), dark = juce::Colour (0xFF1C3557);
    KrTzSliderComponent stepper (true);
    stepper.setSize (120, 30);
    stepper.slider->setRange (0.0, 127.0, 1.0);
    stepper.stepperLookAndFeel.backgroundColour = light;
    stepper.setMainColour (dark);
    testing_support::GuiWindow shown (stepper);

    // Opening the text box puts the value into typing; pumping lets it show before the snapshot.
    stepper.slider->showTextBox();
    testing_support::pumpMessages (50);
    const auto image = stepper.createComponentSnapshot (stepper.getLocalBounds());

    // Inside the typed value's fill (x from 5 + 1.2 h, y from 5), away from the text.
    EXPECT_EQ (image.getPixelAt (44, 7), light);
    stepper.slider->hideTextBox (true);
}

TEST (ToolkitLooks, TextButtonTextTooWideNeverGrowsAndOctaveButtonsDrawTheirTextOnce)
{
    KrTextButtonLAF textLook;
    const struct
    {
        int width, height;
        const char* text;
        float expected;
    } fonts[] = {
        { 100, 40, "SAVE", 14.0f },        // fits: 35 % of the height
        { 60, 40, "NEW LOCATION", 14.0f }, // too wide: 0.7 x 60 would be larger
        { 12, 40, "NEW LOCATION", 8.4f },  // too wide: 0.7 x 12 is smaller
    };

    for (const auto& f : fonts)
    {
        juce::TextButton button (f.text);
        button.setSize (f.width, f.height);
        // The height is 35 % of the button's height unless 0.7 times its width is smaller: 0.35 x
        // 40 = 14, while at width 12, 0.7 x 12 = 8.4.
        EXPECT_FLOAT_EQ (textLook.getFontForText (button).getHeight(), f.expected) << f.width;
    }

    // The octave look draws the text with the button face; the framework's text pass adds none.
    KrOctButtonLAF octaveLook;
    octaveLook.mainColour = juce::Colours::red;
    octaveLook.backgroundColour = juce::Colours::black;
    juce::TextButton button ("+ 12");
    button.setLookAndFeel (&octaveLook);
    button.setSize (80, 30);
    // Drawn with red on black, the image must hold red pixels and none with green or blue above
    // 0x30, so nothing is drawn in any other colour.
    const auto image = button.createComponentSnapshot (button.getLocalBounds());
    button.setLookAndFeel (nullptr);
    EXPECT_GT (countPixels (image, [] (juce::Colour c) { return c.getRed() > 0xC0; }), 0);
    EXPECT_EQ (countPixels (image, [] (juce::Colour c) { return c.getGreen() > 0x30 || c.getBlue() > 0x30; }), 0);
}
