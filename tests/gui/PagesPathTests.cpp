/*
 * Walks one user's way through the preset pages in a shown window, with each step relying on the
 * state the step before it left: the search text, the loaded preset, the new file. After each
 * action it checks the files under the preset folder and the header's name button, so a change to
 * any page in the path shows up as the first failing step. The fixture subclass adds only a
 * double-click that goes through the shown window, like the other clicks.
 */
#include "PagesTestSupport.h"

using tables::readXmlFile;

using namespace pages_testing;

namespace
{
class PagesPath : public PagesFixture
{
protected:
    // Routed through the shown window so the double-click arrives as real mouse events on the
    // label.
    void doubleClick (juce::Component& target) { shown->doubleClick (target); }
};
} // namespace

// Open the browser, search, pick a preset, rename it, mark it favourite, save a new preset from
// the save page, find it in the list, remove it, try to undo the load: one user's way through.
TEST_F (PagesPath, FromTheBrowserToTheSavePageAndBack)
{
    // The two presets get different chord-set scale indices (7 and 2), and the model is set to 0,
    // so a load of "Blues Roots" shows as a change from 0 to 7.
    savePresetWithScale ("Blues Roots", 7);
    savePresetWithScale ("Warm Keys", 2);
    manager.getChordsModel().setScaleIndex (0);
    library.reset();
    // Clears the undo history left by the saves, so the undo click at the end can only undo what
    // the path itself did.
    manager.getActionManager().reset();
    openStage();
    auto& header = stage->getHeader();

    shown->click (*header.getMenuButton());
    ASSERT_TRUE (panel().isShowing());

    // "blu" matches "Blues Roots" but not "Warm Keys"; the search stays typed for the rest of the
    // test and later also matches "Blue Notes" and "My Blues".
    typeOver (panel().getSearchBox().getEditor(), "blu");
    EXPECT_EQ (shownNames(), juce::StringArray ({ "Blues Roots" }));

    doubleClick (*rowOf ("Blues Roots").nameLabel);
    // The load finishes later, so the checks below wait for it; the test stops here if it never
    // arrives.
    ASSERT_TRUE (waitForLoads());
    EXPECT_EQ (scaleIndex(), 7) << "the preset's chord set is loaded";
    EXPECT_EQ (header.getPresetController().getNameButton().getButtonText(), "Blues Roots");
    EXPECT_TRUE (rowOf ("Blues Roots").current);

    rightClickRow ("Blues Roots");
    ASSERT_TRUE (chooseMenuItem (*shown, "RENAME PRESET"));
    typeIntoFocused ("Blue Notes");
    pressReturn();
    // Renaming renames the file on disk too, not only the listed name.
    EXPECT_TRUE ((folder / "Blue Notes.krvl").existsAsFile());
    EXPECT_EQ (header.getPresetController().getNameButton().getButtonText(), "Blue Notes");

    shown->click (*rowOf ("Blue Notes").favButton);
    // The favourite mark is stored as a "favorite" attribute in the preset's own file.
    EXPECT_TRUE (readXmlFile (folder / "Blue Notes.krvl")->getBoolAttribute ("favorite"));

    shown->click (*header.getSaveButton());
    auto& page = stage->getSavePanel();
    ASSERT_TRUE (page.isShowing());
    EXPECT_EQ (page.getNameField().getText(), "Blue Notes");
    EXPECT_EQ (page.getSaveButton().getButtonText(), "OVERWRITE");
    // The typed text replaces the selected name; "My Blues" names no existing preset, so the
    // button turns from OVERWRITE to SAVE.
    typeIntoFocused ("My Blues"); // the name has the focus, all of it selected
    EXPECT_EQ (page.getSaveButton().getButtonText(), "SAVE");
    shown->click (page.getSaveButton());
    // The click is handled through messages and the file is written as file work, so both are
    // awaited before the file and the page are checked.
    testing_support::pumpMessages (30);
    ASSERT_TRUE (testing_support::waitForTheFileWork (library));
    EXPECT_FALSE (page.isVisible());
    EXPECT_TRUE ((folder / "My Blues.krvl").existsAsFile());

    EXPECT_EQ (shownNames(), juce::StringArray ({ "Blue Notes", "My Blues" })) << "found with the same search";
    shown->click (*rowOf ("My Blues").trashButton);
    // Removal asks first; answering 1 leads to the file being moved under the scratch folder's
    // Trash rather than deleted.
    ASSERT_TRUE (testing_support::pumpUntil ([this] { return ! dialogs->alerts.empty(); }));
    dialogs->answer (1);
    EXPECT_TRUE ((scratch / "data" / "Trash" / "files" / "My Blues.krvl").existsAsFile());
    EXPECT_EQ (shownNames(), juce::StringArray ({ "Blue Notes" }));
    EXPECT_EQ (header.getPresetController().getNameButton().getButtonText(), "No Preset Loaded")
        << "the removed preset was the current one";

    // With the history cleared at the start and the load adding no step, the undo leaves scale
    // index 7 in place.
    shown->click (*header.getUndoButton());
    EXPECT_EQ (scaleIndex(), 7) << "a double-click loads the preset and nothing more: no undo step";
}
