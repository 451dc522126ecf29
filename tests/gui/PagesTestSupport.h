#pragma once

#include "KrPagesStage.h"
#include "support/GuiWindow.h"
#include "engine/chords/KrChordsModel.h"
#include "support/LibraryTestSupport.h"
#include "ui/pages/KrPageParts.h"

namespace pages_testing
{
using testing_support::GuiWindow;

// The pop-up menus open in the process (menus open inside their parent component). A menu's
// window is named "menu" and is modal while open (the header's menu button shares the name).
inline std::vector<juce::Component*> openMenus()
{
    std::vector<juce::Component*> menus;
    auto& desktop = juce::Desktop::getInstance();

    const std::function<void (juce::Component&)> collect = [&] (juce::Component& c)
    {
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

// The row of an open menu showing that text, or null.
inline juce::Component* openMenuItem (const juce::String& text)
{
    for (auto* menu : openMenus())
        for (auto* row : menu->getChildren())
            if (auto* handler = row->getAccessibilityHandler(); handler != nullptr && handler->getTitle() == text)
                return row;

    return nullptr;
}

// Clicks the open menu's item with the mouse, as a user picks it, and waits for the menu to close.
inline bool chooseMenuItem (GuiWindow& shown, const juce::String& text)
{
    // A menu takes a release as a choice only once it has been open for a moment.
    testing_support::pumpMessages (300);
    auto* row = openMenuItem (text);

    if (row == nullptr)
        return false;

    shown.click (*row);
    const auto closed = testing_support::pumpUntil ([] { return ! menuIsOpen(); });
    testing_support::pumpMessages (100); // the closed menu's window goes
    return closed;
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
        ASSERT_TRUE (library.savePreset ({ name, author, "about " + name, false }));
    }

    int scaleIndex() { return manager.getChordsModel().getScale().getScaleIndex(); }

    bool waitForLoads()
    {
        auto& pool = manager.getThreadPool();
        const auto idle = testing_support::pumpUntil ([&] { return pool.getNumJobs() == 0; }, 10000);
        testing_support::pumpMessages (30);
        return idle;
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
};
} // namespace pages_testing
