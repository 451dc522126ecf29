/*
 * Checks the colours bar shown under the header: its layout at 900 pixels wide and when narrowed,
 * which colours its swatches and panel take, and how its pickers, reset icons, default-look prompt
 * and icon and text buttons reach the look manager. Each test builds a PagesColours fixture, acts
 * through the shown window and reads the results back from the look manager. A picker lives in a
 * juce::CallOutBox whose first child is the KrColourPicker.
 */
#include "EditorTestSupport.h"
#include "engine/tables/IdentifierStrings.h"

using namespace editor_testing;

namespace
{
const juce::Colour factoryBackground (0xFF060909), factoryMain (0xFF00F0FF);

class PagesColours : public EditorFixture
{
protected:
    // Pumping 20 messages after turning the bar on lets it be laid out and shown before a test
    // reads bounds or pixels.
    PagesColours()
    {
        open();
        manager().setShowColoursBar (true);
        testing_support::pumpMessages (20);
    }

    KrColoursBar& bar() { return editor().getColoursBar(); }

    juce::CallOutBox* pickerBox() { return bar().getOpenPicker(); }

    // Returns nullptr while no box is open or the box has no child yet, so tests poll it with
    // pumpUntil.
    KrColourPicker* picker()
    {
        auto* box = pickerBox();
        return box != nullptr && box->getNumChildComponents() > 0 ? dynamic_cast<KrColourPicker*> (box->getChildComponent (0))
                                                                  : nullptr;
    }

    juce::Colour stored (KrDestinationsColours destination) { return look().getStoredColour (destination); }
};
} // namespace

TEST_F (PagesColours, LayoutInAnEditorOf900By810)
{
    EXPECT_EQ (bar().getBounds(), juce::Rectangle<int> (0, 57, 900, 24));

    // Background 2–137 and main 141–231 leave 4-pixel gaps, the three 55-wide icons abut from 235
    // to 400, and the two 162-wide text buttons end at 899; the reset icon's bounds are relative
    // to the background button.
    const std::pair<juce::Component*, juce::Rectangle<int>> cases[] {
        { &bar().getBackgroundButton(), { 2, 1, 135, 22 } },
        { &bar().getMainButton(), { 141, 1, 90, 22 } },
        { &bar().getDiceButton(), { 235, 1, 55, 22 } },
        { &bar().getExportButton(), { 290, 1, 55, 22 } },
        { &bar().getImportButton(), { 345, 1, 55, 22 } },
        { &bar().getResetToFactoryButton(), { 575, 1, 162, 22 } },
        { &bar().getSetAsDefaultButton(), { 737, 1, 162, 22 } },
        { bar().getBackgroundButton().resetButton.get(), { 0, 0, 22, 22 } },
    };

    for (const auto& [component, bounds] : cases)
        EXPECT_EQ (component->getBounds(), bounds) << component->getComponentID();
}

TEST_F (PagesColours, ANarrowBarShrinksTheTextButtonsBeforeTheyOverlapTheIcons)
{
    // At each width the text buttons may shrink, even to zero width, but must not start left of
    // the import icon's right edge or end past the bar's last pixel.
    for (int width : { 400, 300, 120 })
    {
        bar().setSize (width, 24);
        EXPECT_GE (bar().getResetToFactoryButton().getX(), bar().getImportButton().getRight()) << width;
        EXPECT_GE (bar().getResetToFactoryButton().getWidth(), 0) << width;
        EXPECT_LE (bar().getSetAsDefaultButton().getRight(), width - 1) << width;
    }
}

// The bar and its picker keep the factory colours; only the swatches and the outer margin show
// the look.
TEST_F (PagesColours, TheSwatchesAndMarginFollowTheLookWhileTheBarKeepsTheFactoryColours)
{
    const juce::Colour background (0xFFF1EEE6), main (0xFF1C3557);
    setLook (background, main);
    EXPECT_EQ (bar().getBackgroundButton().swatchColour, background);
    EXPECT_EQ (bar().getMainButton().swatchColour, main);

    // Row 12 is the middle of the 24-pixel bar; x 0 lies left of the background button at 2, in
    // the margin, and x 450 lies between the import icon (ending at 400) and the reset text button
    // (starting at 575), on the inner panel.
    const auto image = bar().createComponentSnapshot (bar().getLocalBounds());
    EXPECT_EQ (image.getPixelAt (0, 12), background) << "the outer margin";
    EXPECT_EQ (image.getPixelAt (450, 12), factoryBackground) << "the inner panel";
    EXPECT_EQ (bar().getDiceButton().onColour, factoryMain);
}

TEST_F (PagesColours, ThePickerOpensInsideTheEditorAndSetsTheColourLive)
{
    // The background picker opens on the press already.
    shown->press (bar().getBackgroundButton(), { 100, 11 });
    // The press is still held here, so the box must open before the release; the main button's
    // test below expects the opposite.
    ASSERT_TRUE (testing_support::pumpUntil ([this] { return picker() != nullptr; }));
    shown->release();
    EXPECT_EQ (pickerBox()->getParentComponent(), &editor());
    EXPECT_EQ (picker()->getBounds().getWidth(), 225);
    EXPECT_EQ (picker()->getBounds().getHeight(), 324);
    EXPECT_EQ (picker()->getSelector().getCurrentColour(), factoryBackground);
    EXPECT_EQ (look().getCurrentDestination(), KrDestinationsColours::background);

    // What the selector reports arrives opaque, one change at a time.
    picker()->getSelector().setCurrentColour (juce::Colour (0x80123456));
    // The alpha 0x80 arrives as full opacity, and main stays factory, so only the picker's
    // destination changed.
    ASSERT_TRUE (testing_support::pumpUntil ([this] { return stored (KrDestinationsColours::background) == juce::Colour (0xFF123456); }));
    EXPECT_EQ (bar().getBackgroundButton().swatchColour, juce::Colour (0xFF123456));
    EXPECT_EQ (stored (KrDestinationsColours::main), factoryMain);

    // A click outside the box closes it.
    shown->click (editor().getHeaderPanel(), { 5, 5 });
    ASSERT_TRUE (testing_support::pumpUntil ([this] { return pickerBox() == nullptr; }));
}

TEST_F (PagesColours, TheMainPickerOpensOnTheReleaseAndStartsWithTheOpaqueMainColour)
{
    // The stored main colour has alpha 0x40; 50 messages with the button held must open nothing,
    // and after the release the selector shows the same RGB at full opacity.
    look().setColouForDestination (KrDestinationsColours::main, juce::Colour (0x40AABBCC));
    shown->press (bar().getMainButton(), { 60, 11 });
    testing_support::pumpMessages (50);
    EXPECT_EQ (pickerBox(), nullptr);
    shown->release();
    ASSERT_TRUE (testing_support::pumpUntil ([this] { return picker() != nullptr; }));
    EXPECT_EQ (picker()->getSelector().getCurrentColour(), juce::Colour (0xFFAABBCC));
    EXPECT_EQ (look().getCurrentDestination(), KrDestinationsColours::main);
}

TEST_F (PagesColours, TheResetIconsRestoreTheDefaultLookElseTheFactoryColours)
{
    setLook (juce::Colours::red, juce::Colours::green);
    // Before saveDefaultLook is called here, each reset icon returns its own destination to the
    // factory colour.
    shown->click (*bar().getBackgroundButton().resetButton);
    shown->click (*bar().getMainButton().resetButton);
    EXPECT_EQ (stored (KrDestinationsColours::background), factoryBackground);
    EXPECT_EQ (stored (KrDestinationsColours::main), factoryMain);
    EXPECT_EQ (pickerBox(), nullptr) << "the reset icon is not the colour button";

    setLook (juce::Colours::navy, juce::Colours::yellow);
    // With navy and yellow saved as the default, resetting only main restores yellow while
    // background keeps the red set afterwards.
    ASSERT_TRUE (look().saveDefaultLook());
    setLook (juce::Colours::red, juce::Colours::green);
    shown->click (*bar().getMainButton().resetButton);
    EXPECT_EQ (stored (KrDestinationsColours::main), juce::Colours::yellow);
    EXPECT_EQ (stored (KrDestinationsColours::background), juce::Colours::red);
}

TEST_F (PagesColours, SettingTheDefaultSkinAsksFirst)
{
    setLook (juce::Colours::navy, juce::Colours::yellow);

    shown->click (bar().getSetAsDefaultButton());
    ASSERT_TRUE (testing_support::pumpUntil ([this] { return openAlert (editor()) != nullptr; }));
    EXPECT_EQ (openAlert (editor())->getName(), "WARNING");
    EXPECT_NE (alertButton (*openAlert (editor()), "YES"), nullptr);
    // NO must leave defaultLookFile unwritten; only the later YES writes it and makes yellow the
    // default main colour.
    ASSERT_TRUE (answerAlert ("NO"));
    EXPECT_FALSE (defaultLookFile.existsAsFile());

    shown->click (bar().getSetAsDefaultButton());
    ASSERT_TRUE (testing_support::pumpUntil ([this] { return openAlert (editor()) != nullptr; }));
    ASSERT_TRUE (answerAlert ("YES"));
    EXPECT_TRUE (defaultLookFile.existsAsFile());
    EXPECT_EQ (look().getDefaultColourForDestination (KrDestinationsColours::main), juce::Colours::yellow);
}

TEST_F (PagesColours, TheIconsAndTextButtonsReachTheLookManager)
{
    // The fake dialogs record each file-chooser request and its title instead of opening a window;
    // each click adds one entry to choosers.
    auto dialogs = std::make_shared<testing_support::FakeUserDialogs>();
    look().setUserDialogs (dialogs);

    shown->click (bar().getExportButton());
    ASSERT_EQ (dialogs->choosers.size(), 1u);
    EXPECT_EQ (dialogs->lastRequest().title, "Please select a look to export...");
    shown->click (bar().getImportButton());
    ASSERT_EQ (dialogs->choosers.size(), 2u);
    EXPECT_EQ (dialogs->lastRequest().title, "Please select a look to import...");

    // Moving background off factory first proves that the reset-to-factory click below undoes a
    // change.
    shown->click (bar().getDiceButton());
    EXPECT_NE (stored (KrDestinationsColours::background), factoryBackground);
    shown->click (bar().getResetToFactoryButton());
    EXPECT_EQ (stored (KrDestinationsColours::background), factoryBackground);
    EXPECT_EQ (stored (KrDestinationsColours::main), factoryMain);
}

// Nothing of an open picker outlives the editor, as a host closes it: the box goes with it
// and its selector's later changes reach nothing.
TEST_F (PagesColours, ClosingTheEditorWithThePickerOpenLeavesNothingBehind)
{
    bar().showColourPicker (KrDestinationsColours::main);
    ASSERT_TRUE (testing_support::pumpUntil ([this] { return picker() != nullptr; }));
    // SafePointers turn null when their component is deleted, so the test can watch the box and
    // picker across closeEditor and touch the selector only while it still exists.
    juce::Component::SafePointer<juce::CallOutBox> box (pickerBox());
    juce::Component::SafePointer<KrColourPicker> openPicker (picker());

    stage->closeEditor();

    if (openPicker != nullptr)
        openPicker->getSelector().setCurrentColour (juce::Colours::orange);

    EXPECT_TRUE (testing_support::pumpUntil ([&] { return box == nullptr && openPicker == nullptr; }));
    EXPECT_EQ (stored (KrDestinationsColours::main), factoryMain);
    EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
}
