/*
 * Checks the header panel of a 900-wide editor: its left-to-right layout, the page buttons that
 * set manager flags and follow them back, the reset, undo and redo steps, the preset controller's
 * loads and name, the icon colours chosen from the look, and how the preset name button is
 * painted. The PagesHeader fixture opens a stage and reaches the header and its preset controller
 * through it; tests click through the shown window and read the manager, chords model and undo
 * history.
 */
#include "PagesTestSupport.h"
#include "engine/chords/KrChordsModel.h"
#include "ui/workarea/KrUndoStep.h"

using namespace pages_testing;

namespace
{
class PagesHeader : public PagesFixture
{
protected:
    PagesHeader() { openStage(); }

    KrHeaderPanel& header() { return stage->getHeader(); }
    KrPresetController& controller() { return header().getPresetController(); }
};
} // namespace

TEST_F (PagesHeader, LayoutInAnEditorOf900By810)
{
    EXPECT_EQ (header().getBounds(), juce::Rectangle<int> (0, 0, 900, 57));
    EXPECT_EQ (header().getLogoButton()->getBounds(), juce::Rectangle<int> (0, 0, 143, 57));
    // (900 − 247) / 2 = 326.5, placed at 326; the save button ends at 323 and the menu button
    // starts at 573, the controller's right edge.
    EXPECT_EQ (controller().getBounds(), juce::Rectangle<int> (326, 0, 247, 57)) << "centred, 27.4 % of the width";
    EXPECT_EQ (header().getSaveButton()->getBounds(), juce::Rectangle<int> (282, 0, 41, 57));
    EXPECT_EQ (header().getMenuButton()->getBounds(), juce::Rectangle<int> (573, 0, 41, 57));
    EXPECT_EQ (header().getSettingsButton()->getRight(), 900 - 6);

    EXPECT_EQ (header().getSoundButton(), nullptr) << "the plug-in has no sound page";
    EXPECT_LT (header().getBypassButton()->getRight(), header().getSaveButton()->getX());

    // Left to right, nothing overlaps.
    const juce::Component* order[] { header().getLogoButton(), header().getResetButton(), header().getBypassButton(),
                                     header().getSaveButton(), &controller(), header().getMenuButton(),
                                     header().getUndoButton(), header().getRedoButton(),
                                     header().getColourEditorButton(), header().getSettingsButton() };

    // Each component must end at or before the next one's left edge; index 0 has no predecessor,
    // so the loop starts at 1.
    for (size_t i = 1; i < std::size (order); ++i)
        EXPECT_LE (order[i - 1]->getRight(), order[i]->getX()) << i;
}

TEST_F (PagesHeader, PageButtonsAskTheManagerAndFollowItsFlagsWithoutClicking)
{
    auto& h = header();

    // Settings and info share the single extraPanel value: opening info through the logo replaces
    // settings and clears its toggle, and a second logo click sets it to none.
    shown->click (*h.getSettingsButton());
    EXPECT_EQ (manager.extraPanel.load(), KrExtraPanel::settings);
    shown->click (*h.getLogoButton());
    EXPECT_EQ (manager.extraPanel.load(), KrExtraPanel::info);
    EXPECT_FALSE (h.getSettingsButton()->getToggleState()) << "through the manager's notification";
    shown->click (*h.getLogoButton());
    EXPECT_EQ (manager.extraPanel.load(), KrExtraPanel::none);

    const struct
    {
        juce::Button* button;
        std::function<bool()> flag;
    } toggles[] {
        { h.getMenuButton(), [this] { return manager.showLibraryPanel.load(); } },
        { h.getSaveButton(), [this] { return manager.showSavePresetPanel.load(); } },
        { h.getColourEditorButton(), [this] { return manager.showColoursBar.load(); } },
        { h.getBypassButton(), [this] { return manager.bypassActive.load(); } },
    };

    // Each toggle is clicked twice, on and then off, with the flag read from the manager after
    // each click.
    for (const auto& t : toggles)
    {
        SCOPED_TRACE (t.button->getComponentID());
        shown->click (*t.button);
        EXPECT_TRUE (t.flag());
        EXPECT_TRUE (t.button->getToggleState());
        // The save page or the browser now covers the work area, not the header.
        shown->click (*t.button);
        EXPECT_FALSE (t.flag());
    }

    // A MIDI-learned command or a page's own close button changes the flags directly.
    manager.setExtraPanel (KrExtraPanel::settings);
    // Both the library and the save page are on at once here; the name button follows
    // showLibraryPanel just as the menu button does.
    manager.setShowLibraryPanel (true);
    manager.setShowSavePresetPanel (true);
    EXPECT_TRUE (h.getSettingsButton()->getToggleState());
    EXPECT_TRUE (h.getMenuButton()->getToggleState());
    EXPECT_TRUE (controller().getNameButton().getToggleState());
    EXPECT_TRUE (h.getSaveButton()->getToggleState());
    manager.setExtraPanel (KrExtraPanel::info);
    EXPECT_FALSE (h.getSettingsButton()->getToggleState());
    EXPECT_TRUE (h.getLogoButton()->getToggleState());
}

TEST_F (PagesHeader, ResetUndoAndRedoAreStepsOfTheHistory)
{
    auto& model = manager.getChordsModel();
    // Root note 5 is one recorded step, so reset to 0, undo back to 5 and redo to 0 show that the
    // reset itself is a single undoable step.
    runAsOneUndoStep (manager, [&] { model.setScaleRootNote (5); });

    shown->click (*header().getResetButton());
    EXPECT_EQ (model.getScale().getRootNote(), 0);
    shown->click (*header().getUndoButton());
    EXPECT_EQ (model.getScale().getRootNote(), 5);
    shown->click (*header().getRedoButton());
    EXPECT_EQ (model.getScale().getRootNote(), 0);
}

TEST_F (PagesHeader, ThePresetControllerLoadsAsOneUndoStepEachAndShowsTheName)
{
    EXPECT_EQ (controller().getNameButton().getButtonText(), "No Preset Loaded");
    savePresetWithScale ("Five", 5);
    savePresetWithScale ("Three", 3);
    EXPECT_EQ (controller().getNameButton().getButtonText(), "Three") << "a save makes the preset current";

    manager.getChordsModel().setScaleIndex (9);
    // Changing the scale and resetting the library leaves no current preset, so the next button
    // starts from "No Preset Loaded" with scale 9 as the state the first undo must bring back.
    library.reset();
    EXPECT_EQ (controller().getNameButton().getButtonText(), "No Preset Loaded");

    const struct
    {
        const char* what;
        std::function<juce::Button&()> button;
        const char* loaded;
        int scale;
    } steps[] {
        { "next, from no preset", [this]() -> juce::Button& { return controller().getNextButton(); }, "Five", 5 },
        { "next", [this]() -> juce::Button& { return controller().getNextButton(); }, "Three", 3 },
        { "previous", [this]() -> juce::Button& { return controller().getPreviousButton(); }, "Five", 5 },
    };
    // scaleBefore follows the expected state: 9 before the first load, then 5, then 3; the redo
    // after each undo puts the loaded preset back so the next step starts from it.
    auto scaleBefore = 9;

    for (const auto& s : steps)
    {
        SCOPED_TRACE (s.what);
        shown->click (s.button());
        ASSERT_TRUE (waitForLoads());
        EXPECT_EQ (scaleIndex(), s.scale);
        EXPECT_EQ (controller().getNameButton().getButtonText(), s.loaded);

        manager.getActionManager().undo();
        EXPECT_EQ (scaleIndex(), scaleBefore) << "one undo step takes the load back";
        manager.getActionManager().redo();
        scaleBefore = s.scale;
    }

    shown->click (controller().getRandomButton());
    ASSERT_TRUE (waitForLoads());
    // Random may pick either saved preset; undo returns to 5, the Five preset that the last step
    // left loaded.
    EXPECT_TRUE (scaleIndex() == 3 || scaleIndex() == 5);
    manager.getActionManager().undo();
    EXPECT_EQ (scaleIndex(), 5);

    shown->click (controller().getNameButton());
    EXPECT_TRUE (manager.showLibraryPanel) << "the name opens the browser";
    EXPECT_TRUE (header().getMenuButton()->getToggleState());
}

TEST_F (PagesHeader, IconsTakeTheMainColourUnlessItIsTheDarkerOneThenWhite)
{
    // Each row gives background, main and the expected icon colour: in the first row main is the
    // brighter, in the second the darker so icons turn white, and the third ties.
    const struct
    {
        juce::uint32 background, main, icons;
    } looks[] {
        { 0xFF060909, 0xFF00F0FF, 0xFF00F0FF },
        { 0xFFF1EEE6, 0xFF1C3557, 0xFFFFFFFF },
        { 0xFF808080, 0xFF808080, 0xFF808080 }, // equal brightness keeps the main colour
    };

    for (const auto& look : looks)
    {
        stage->setLook (juce::Colour (look.background), juce::Colour (look.main));
        const juce::Colour icons (look.icons);

        for (auto* button : { header().getLogoButton(), header().getUndoButton(), header().getSettingsButton(),
                              &controller().getRandomButton() })
            EXPECT_EQ (button->onColour, icons) << button->getComponentID();

        // The preset controller's text follows the same rule as the icons, while its background is
        // the look's background as given.
        EXPECT_EQ (controller().textColour, icons);
        EXPECT_EQ (controller().backgroundColour, juce::Colour (look.background));
    }
}

// The name button's look draws only its text: the face is the editor-wide one, a rounded outline
// in the text colour along the button's edge (half of its stroke inside the face), veiled with
// that colour while the browser is open.
TEST_F (PagesHeader, TheNameButtonKeepsTheRoundedOutlineAndTheVeilWhileOn)
{
    auto& name = controller().getNameButton();
    const auto main = controller().textColour;
    // side = 4 samples the veil just inside the left edge, beside the outline at x 0, on the
    // middle row.
    const auto middle = name.getWidth() / 2, side = 4, halfway = name.getHeight() / 2;
    // Compares RGB within 6 per channel and ignores alpha, which the outline and veil checks test
    // separately.
    const auto hasTextColour = [main] (juce::Colour c) {
        return std::abs (c.getRed() - main.getRed()) <= 6 && std::abs (c.getGreen() - main.getGreen()) <= 6
               && std::abs (c.getBlue() - main.getBlue()) <= 6;
    };

    for (bool browserOpen : { false, true })
    {
        SCOPED_TRACE (browserOpen ? "browser open" : "browser closed");
        manager.setShowLibraryPanel (browserOpen);
        ASSERT_EQ (name.getToggleState(), browserOpen);
        const auto image = name.createComponentSnapshot (name.getLocalBounds());

        // The midpoints of the four edges must carry the outline: text colour with alpha at least
        // 0x70.
        for (auto [x, y] : { std::pair { middle, 0 }, { middle, name.getHeight() - 1 }, { 0, halfway }, { name.getWidth() - 1, halfway } })
        {
            const auto edge = image.getPixelAt (x, y);
            EXPECT_TRUE (hasTextColour (edge) && edge.getAlpha() >= 0x70) << x << ", " << y << ": the outline, " << edge.toDisplayString (true);
        }

        const auto veil = image.getPixelAt (side, halfway);
        EXPECT_NEAR (veil.getAlpha(), browserOpen ? 0x33 : 0, 2) << "the veil, on only while the browser is open";
        // With the browser closed the veil pixel is expected to be transparent, so its RGB is not
        // checked.
        EXPECT_TRUE (! browserOpen || hasTextColour (veil)) << veil.toDisplayString (true);
    }
}
