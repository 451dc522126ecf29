/*
 * Checks the chord chooser's list with real mouse clicks. countOpenMenus counts visible components
 * named "menu". ChooserWithRows fills a chooser with four button rows and records what is open
 * when its refresh hook fires. Each test clicks through a GuiWindow, pumps the message loop, then
 * reads menu counts, modal counts, the selection or pixels. Checks come after pumping, since the
 * list appears and closes only as messages run.
 */
#include "KrWidgetGallery.h"
#include "support/GuiWindow.h"
#include "support/ImageChecks.h"
#include "support/TestSupport.h"
#include "ui/widgets/KrTzComboBoxComponent.h"
#include <gtest/gtest.h>

namespace
{
// The pop-up windows currently open (as children of a top-level component or on the desktop).
int countOpenMenus()
{
    // Looks only at desktop top-levels and their direct children, so a menu nested deeper goes
    // uncounted, and a visible menu holding a visible menu child counts as two.
    int open = 0;
    auto& desktop = juce::Desktop::getInstance();

    for (int i = 0; i < desktop.getNumComponents(); ++i)
    {
        auto* top = desktop.getComponent (i);
        open += top->getName() == "menu" && top->isVisible() ? 1 : 0;

        for (auto* child : top->getChildren())
            open += child->getName() == "menu" && child->isVisible() ? 1 : 0;
    }

    return open;
}

// A chooser with rows like the chord selector's: a text, a randomise toggle, a refresh that
// runs just before the list shows.
struct ChooserWithRows : juce::Component
{
    ChooserWithRows()
    {
        for (int i = 0; i < 4; ++i)
        {
            // Item ids run from 1 to 4 because id 0 means no selection; the row at index 2
            // therefore has id 3 and the text "Chord 2".
            chooser.customItems.push_back (std::make_unique<KrComboCustomItemWithButton> (i + 1, "Chord " + juce::String (i), "randomTrigger"));
            auto& row = *chooser.customItems.back();
            // Selection comes only from this callback, since the row is added below with automatic
            // triggering off; sendNotificationSync runs the change listeners before setSelectedId
            // returns.
            row.onItemClicked = [this] (int id) { chooser.comboBox->setSelectedId (id, juce::sendNotificationSync); };
            chooser.comboBox->getRootMenu()->addCustomItem (i + 1, row, 200, 30, false, nullptr, row.text);
        }

        // Snapshots the state at the moment of the refresh, so a test can show the refresh ran
        // before any menu or modal component existed; the -1 defaults mark a refresh that never
        // ran.
        chooser.comboBox->onClickWhilePopupShown = [this] {
            ++refreshes;
            menusOpenAtRefresh = countOpenMenus();
            modalAtRefresh = juce::ModalComponentManager::getInstance()->getNumModalComponents();
        };

        addAndMakeVisible (chooser);
        setSize (300, 400);
    }

    void resized() override { chooser.setBounds (20, 330, 200, 30); }

    KrTzComboBoxComponent chooser;
    int refreshes = 0, menusOpenAtRefresh = -1, modalAtRefresh = -1;
};
} // namespace

TEST (ToolkitCombos, ThePressThatOpensTheListRefreshesItsRowsFirst)
{
    ChooserWithRows panel;
    testing_support::GuiWindow shown (panel);
    auto& box = *panel.chooser.comboBox;

    // A right click and a Ctrl-left click are both context gestures; neither may open the list or
    // call the refresh hook.
    shown.click (box, testing_support::GuiWindow::right());
    shown.click (box, testing_support::GuiWindow::left(), juce::ModifierKeys::ctrlModifier);
    testing_support::pumpMessages (100);
    EXPECT_EQ (countOpenMenus(), 0) << "context clicks open nothing";
    EXPECT_EQ (panel.refreshes, 0);

    shown.click (box);
    EXPECT_EQ (panel.refreshes, 1) << "the second delivery of the press finds the list about to open";
    EXPECT_EQ (panel.menusOpenAtRefresh, 0);
    EXPECT_EQ (panel.modalAtRefresh, 0);
    // The list shows only once the loop runs, so the test waits for exactly one open menu instead
    // of checking at once.
    ASSERT_TRUE (testing_support::pumpUntil ([] { return countOpenMenus() == 1; }));
    EXPECT_TRUE (box.isPopupActive());
}

TEST (ToolkitCombos, ARowClickChoosesItsItemAndItsButtonOnlyToggles)
{
    ChooserWithRows panel;
    testing_support::GuiWindow shown (panel);
    auto& box = *panel.chooser.comboBox;
    auto& row = *panel.chooser.customItems[2];

    shown.click (box);
    ASSERT_TRUE (testing_support::pumpUntil ([&row] { return row.isShowing(); }));

    const auto wasOn = row.button->getToggleState();
    shown.click (*row.button);
    testing_support::pumpMessages (50);
    EXPECT_NE (row.button->getToggleState(), wasOn);
    EXPECT_EQ (countOpenMenus(), 1) << "the toggle leaves the list open";
    // Id 0 is the no-selection id, so the toggle chose no item.
    EXPECT_EQ (box.getSelectedId(), 0);

    // Hovering first lets the row mark itself highlighted before the click lands on its label.
    shown.moveTo (*row.label, row.label->getLocalBounds().getCentre());
    EXPECT_TRUE (row.highlighted);
    shown.click (*row.label);
    ASSERT_TRUE (testing_support::pumpUntil ([] { return countOpenMenus() == 0; }));
    EXPECT_EQ (box.getSelectedId(), 3);
    EXPECT_EQ (box.getText(), "Chord 2");
}

// A panel holding every look-and-feel of the toolkit, destroyed while a list or menu is open or
// a value is being typed: nothing of it may stay open or modal, and nothing may draw afterwards.
TEST (ToolkitCombos, APanelGoesWithEveryLookWhileAListIsOpenOrAValueIsTyped)
{
    const struct
    {
        const char* state;
        std::function<void (KrWidgetGallery&)> enter;
    } states[] = {
        { "chooser list open", [] (KrWidgetGallery& g) { g.openChooserList(); } },
        { "context menu open", [] (KrWidgetGallery& g) { g.openContextMenu(); } },
        { "value being typed", [] (KrWidgetGallery& g) { g.startEditingStepper(); } },
    };

    for (const auto& s : states)
    {
        SCOPED_TRACE (s.state);
        auto gallery = std::make_unique<KrWidgetGallery>();
        gallery->addToDesktop (juce::ComponentPeer::windowIsTemporary);
        gallery->setVisible (true);
        ASSERT_TRUE (testing_support::pumpUntil ([&] { return gallery->isShowing(); }));

        s.enter (*gallery);
        testing_support::pumpMessages (100);
        // A typed value opens no menu, so the children of the stepper slider's first child are
        // added; the sum must be above zero in each of the three states.
        const auto opened = countOpenMenus() + (gallery->getEditedStepper().slider->getChildComponent (0)->getNumChildComponents());
        EXPECT_GT (opened, 0) << "the state was entered";

        // The gallery is destroyed while the state is still active, then the loop runs long enough
        // for queued messages to be handled before the checks.
        gallery.reset();
        testing_support::pumpMessages (200);
        EXPECT_EQ (countOpenMenus(), 0);
        EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
    }
}

// The rows of all choosers share one label look: each row's text keeps the colour of its own
// chooser, and a row of the factory look keeps the look's text colour.
TEST (ToolkitCombos, EachChoosersRowsShowTheirTextInTheirOwnColour)
{
    const auto red = juce::Colours::red, lime = juce::Colours::lime;
    KrComboCustomItemWithButton redRow (1, "MAJOR", "randomTrigger"), limeRow (1, "MAJOR", "randomTrigger"),
        plainRow (1, "MAJOR", "randomTrigger");
    redRow.setMainColour (red);
    limeRow.setMainColour (lime);

    // Lays the row out at 200 x 30, snapshots only its label and counts pixels that are nearly
    // opaque (alpha above 0xC0) and within 0x30 of the given colour on each channel; red and lime
    // differ by 255 on two channels, so no pixel can match both.
    const auto textPixels = [] (KrComboCustomItemWithButton& row, juce::Colour colour) {
        row.setSize (200, 30);
        auto& label = *row.label;
        const auto image = label.createComponentSnapshot (label.getLocalBounds());
        return testing_support::countPixels (image, [colour] (juce::Colour c) {
            return c.getAlpha() > 0xC0 && std::abs (c.getRed() - colour.getRed()) < 0x30
                   && std::abs (c.getGreen() - colour.getGreen()) < 0x30 && std::abs (c.getBlue() - colour.getBlue()) < 0x30;
        });
    };

    EXPECT_GT (textPixels (redRow, red), 0);
    EXPECT_EQ (textPixels (redRow, lime), 0);
    EXPECT_GT (textPixels (limeRow, lime), 0);
    EXPECT_EQ (textPixels (limeRow, red), 0);
    // A row whose main colour was never set must draw in the factory colour and in neither of the
    // two set colours.
    EXPECT_GT (textPixels (plainRow, KrDrawing::factoryMainColour), 0);
    EXPECT_EQ (textPixels (plainRow, red) + textPixels (plainRow, lime), 0);
}
