#pragma once

#include "KrPagesStage.h"
#include "engine/chords/KrChordsModel.h"
#include "support/GuiWindow.h"
#include "support/LibraryTestSupport.h"
#include "support/SaturatedPool.h"

namespace pages_testing
{
using testing_support::GuiWindow;

// The pop-up menus open in the process (menus open inside their parent component). A menu's
// window is named "menu" and is modal while open (the header's menu button shares the name).
inline std::vector<juce::Component*> openMenus()
{
    std::vector<juce::Component*> menus;
    auto& desktop = juce::Desktop::getInstance();

    const std::function<void (juce::Component&)> collect = [&] (juce::Component& c) {
        for (auto* child : c.getChildren())
        {
            if (child->getName() == "menu" && child->isVisible() && child->isCurrentlyModal (false))
                menus.push_back (child);
            else
                collect (*child);
        }
    };

    for (int i = 0; i < desktop.getNumComponents(); ++i)
        collect (*desktop.getComponent (i));

    return menus;
}

inline bool menuIsOpen() { return ! openMenus().empty(); }

// A menu as lines: "== header", "--" for a separator, "[row] title" for a custom row, and the
// item text with " *" when ticked.
inline juce::StringArray describe (const juce::PopupMenu& menu)
{
    juce::StringArray lines;

    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();

        if (item.isSectionHeader)
            lines.add ("== " + item.text);
        else if (item.isSeparator)
            lines.add ("--");
        else if (item.customComponent != nullptr)
            lines.add ("[row] " + item.text);
        else
            lines.add (item.text + (item.isTicked ? " *" : ""));
    }

    return lines;
}

// The text of the open menu's highlighted item (the one its keys act on), or empty.
inline juce::String highlightedMenuItem()
{
    for (auto* menu : openMenus())
        for (auto* row : menu->getChildren())
            if (auto* handler = row->getAccessibilityHandler(); handler != nullptr && handler->hasFocus (false))
                return handler->getTitle();

    return {};
}

// Picks the open menu's item as a keyboard user does (down to it, then Return) and waits for the
// menu to close. Keys, unlike a click, do not depend on where the X server last reported the
// pointer, which reaches a menu late on a busy machine.
inline bool chooseMenuItem (GuiWindow& shown, const juce::String& text)
{
    if (! testing_support::pumpUntil (menuIsOpen))
        return false;

    testing_support::pumpMessages (100);

    for (int i = 0; i < 20 && highlightedMenuItem() != text; ++i)
        shown.pressKey (juce::KeyPress (juce::KeyPress::downKey));

    if (highlightedMenuItem() != text)
        return false;

    shown.pressKey (juce::KeyPress (juce::KeyPress::returnKey));
    const auto closed = testing_support::pumpUntil ([] { return ! menuIsOpen(); });
    testing_support::pumpMessages (50); // the choice arrives after the menu has closed
    return closed;
}

// The alert open over a component, or null.
inline juce::AlertWindow* openAlert (juce::Component& parent)
{
    for (auto* child : parent.getChildren())
        if (auto* alert = dynamic_cast<juce::AlertWindow*> (child); alert != nullptr && alert->isVisible())
            return alert;

    return nullptr;
}

// The alert's button with that text, or null.
inline juce::Button* alertButton (juce::AlertWindow& alert, const juce::String& text)
{
    for (auto* child : alert.getChildren())
        if (auto* button = dynamic_cast<juce::Button*> (child); button != nullptr && button->getButtonText() == text)
            return button;

    return nullptr;
}

// The custom row of that type in an open menu, or null.
template <typename RowType>
RowType* openMenuRow()
{
    for (auto* menu : openMenus())
        for (auto* item : menu->getChildren())
            for (auto* child : item->getChildren())
                if (auto* row = dynamic_cast<RowType*> (child))
                    return row;

    return nullptr;
}

// A program instance and the header and pages on a stage in a real window, with a library of
// its own in a scratch folder, a private trash and a stand-in user for the library's questions
// (the save page's own question is a real alert over the stage). The processor outlives the
// stage, as it outlives an editor.
class PagesFixture : public ::testing::Test
{
protected:
    PagesFixture()
    {
        folder.createDirectory();
        library.setLibraryPath (folder);
        library.rescanPresets(); // listed, as the program lists its library as it starts
        library.setUserDialogs (dialogs);
    }

    ~PagesFixture() override { closeStage(); }

    void writePresets (std::initializer_list<const char*> names, const juce::String& author = "Orvane")
    {
        for (auto* name : names)
            testing_support::writePreset (folder / (juce::String (name) + ".krvl"), name, author, false,
                                          "about " + juce::String (name));

        library.rescanPresets();
    }

    // Selects all of a text field's text with the keyboard and types over it.
    void typeOver (juce::TextEditor& field, const juce::String& text)
    {
        shown->click (field);
        shown->pressKey (juce::KeyPress ('a', juce::ModifierKeys::commandModifier, 0));
        shown->type (text);
        testing_support::pumpMessages (30); // a text editor reports its changes asynchronously
    }

    void openStage()
    {
        stage = std::make_unique<KrPagesStage> (&processor);
        shown = std::make_unique<GuiWindow> (*stage);
    }

    void closeStage()
    {
        shown.reset();
        stage.reset();
        testing_support::pumpMessages (20);
    }

    // Opens the preset browser (closing it first when open) and waits until it lists what its
    // scan of the folder found (a sanitizer build reads a folder of 5 MB files for seconds).
    bool reopenBrowser()
    {
        manager.setShowLibraryPanel (false);
        manager.setShowLibraryPanel (true);
        return testing_support::pumpUntil ([this] { return ! library.isBackgroundScanPending(); }, 60000);
    }

    // Marks a preset as loaded without loading it.
    void setCurrentPreset (const juce::String& name)
    {
        juce::XmlElement state ("state");
        state.createNewChildElement ("libraryManager")->setAttribute ("loadedPreset", name);
        library.loadStateFromXml (&state, false);
    }

    // A real preset: the chord set as it is with that scale, saved through the library.
    void savePresetWithScale (const juce::String& name, int scaleIndex, const juce::String& author = "Orvane")
    {
        manager.getChordsModel().setScaleIndex (scaleIndex);
        ASSERT_TRUE (testing_support::saveNow (library, { name, author, "about " + name, false }));
    }

    int scaleIndex() { return manager.getChordsModel().getScale().getScaleIndex(); }

    bool waitForLoads() { return testing_support::waitForThePoolAndWhatItPosted (manager.getThreadPool(), 30); }

    KrLibraryPanel& panel() { return stage->getLibraryPanel(); }
    KrPresetsList& list() { return panel().getPresetsList(); }

    // The names the rows on screen show, top to bottom.
    juce::StringArray shownNames()
    {
        juce::StringArray names;

        for (int row = 0; row < list().getNumRows(); ++row)
            if (auto* item = list().getItemForRow (row))
                names.add (item->nameLabel->getText());

        return names;
    }

    // The row showing the preset (a test that finds none fails, and gets an empty row to go on).
    KrPresetItem& rowOf (const juce::String& name)
    {
        if (auto* item = list().getItemForRow (library.indexOfPresetWithName (name)))
            return *item;

        ADD_FAILURE() << "no row shows " << name;
        return missingRow;
    }

    void rightClickRow (const juce::String& name)
    {
        shown->click (*rowOf (name).nameLabel, GuiWindow::right());
        testing_support::pumpUntil (menuIsOpen);
    }

    // Return ends an in-place edit; the editor reports it asynchronously.
    // Return, and what it started on the library's files (an in-place rename), as the user waits.
    void pressReturn()
    {
        shown->pressKey (juce::KeyPress (juce::KeyPress::returnKey));
        testing_support::pumpMessages (30);
        EXPECT_TRUE (testing_support::waitForTheFileWork (library));
        testing_support::pumpMessages (30);
    }

    void typeIntoFocused (const juce::String& text)
    {
        shown->type (text);
        testing_support::pumpMessages (30); // a text editor reports its changes asynchronously
    }

    testing_support::ScratchFolder scratch;
    juce::File folder = scratch / "library";
    testing_support::PrivateTrash trash { scratch / "data" };
    std::shared_ptr<testing_support::FakeUserDialogs> dialogs = std::make_shared<testing_support::FakeUserDialogs>();
    KrProcessor processor;
    KrManager& manager = processor.getManager();
    KrLibraryManager& library = manager.getLibraryManager();
    std::unique_ptr<KrPagesStage> stage;
    std::unique_ptr<GuiWindow> shown;
    KrPresetItem missingRow;
};
} // namespace pages_testing
