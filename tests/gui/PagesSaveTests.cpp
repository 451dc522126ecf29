#include "PagesTestSupport.h"
#include "library/PresetFiles.h"
#include "support/Watchdog.h"

using tables::readXmlFile;

using namespace pages_testing;

namespace
{
class PagesSave : public PagesFixture
{
protected:
    PagesSave()
    {
        writePresets ({ "Foo", "Bar" });
        openStage();
        manager.setShowSavePresetPanel (true);
        testing_support::pumpMessages (30);
    }

    KrSavePresetPanel& page() { return stage->getSavePanel(); }
    juce::TextButton& saveButton() { return page().getSaveButton(); }

    // A click, and the save's file work on the pool, as the user waits for the page.
    void clickSave()
    {
        shown->click (saveButton());
        testing_support::pumpMessages (30);
        EXPECT_TRUE (testing_support::waitForTheFileWork (library));
        testing_support::pumpMessages (30);
    }

    std::map<juce::String, juce::MemoryBlock> contentsBelowFolder() { return testing_support::contentsBelow (folder); }

    bool answerAlert (const juce::String& button)
    {
        auto* alert = openAlert (*stage);
        auto* target = alert != nullptr ? alertButton (*alert, button) : nullptr;

        if (target == nullptr)
            return false;

        shown->click (*target);
        return testing_support::pumpUntil ([this] { return openAlert (*stage) == nullptr; })
               && testing_support::waitForTheFileWork (library);
    }
};
} // namespace

TEST_F (PagesSave, LayoutInAnEditorOf900By810)
{
    EXPECT_EQ (page().getBounds(), juce::Rectangle<int> (0, 57, 900, 753));
    EXPECT_EQ (page().getFormBounds(), juce::Rectangle<int> (225, 8, 450, 341));
    EXPECT_EQ (saveButton().getWidth(), page().getCancelButton().getWidth()) << "the two buttons share the row";
    EXPECT_EQ (saveButton().getY(), page().getCancelButton().getY());
    EXPECT_LT (page().getCancelButton().getRight(), saveButton().getX());

    for (juce::Component* c : std::initializer_list<juce::Component*> { &page().getNameField(), &page().getAuthorField(),
                                                                        &page().getDescriptionField(), &saveButton(),
                                                                        &page().getCancelButton(), &page().getCloseButton() })
        EXPECT_TRUE (page().getFormBounds().contains (c->getBounds())) << c->getName();
}

TEST_F (PagesSave, TheButtonSaysWhatAClickWouldDo)
{
    const struct
    {
        const char* typed;
        const char* text;
        bool enabled;
    } cases[] {
        { "", "PRESET NAME REQUIRED", false },
        { "   ", "PRESET NAME REQUIRED", false },
        { " Foo ", "OVERWRITE", true },
        { "foo", "SAVE", true },
        { "New", "SAVE", true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String ("\"") + c.typed + "\"");

        if (juce::String (c.typed).isEmpty())
        {
            shown->click (page().getNameClearButton());
            testing_support::pumpMessages (30);
        }
        else
        {
            typeOver (page().getNameField(), c.typed);
        }

        EXPECT_EQ (saveButton().getButtonText(), c.text);
        EXPECT_EQ (saveButton().isEnabled(), c.enabled);
        EXPECT_NEAR (saveButton().getAlpha(), c.enabled ? 1.0f : 0.5f, 0.01f);
    }
}

TEST_F (PagesSave, OverwriteWritesOnlyAfterTheConfirmation)
{
    const auto before = contentsBelowFolder();
    typeOver (page().getNameField(), " Foo ");
    typeOver (page().getAuthorField(), "Mira");

    clickSave();
    ASSERT_NE (openAlert (*stage), nullptr);
    EXPECT_EQ (openAlert (*stage)->getName(), "WARNING");
    EXPECT_EQ (contentsBelowFolder(), before) << "nothing before the answer";

    ASSERT_TRUE (answerAlert ("CANCEL"));
    EXPECT_EQ (contentsBelowFolder(), before);
    EXPECT_TRUE (manager.showSavePresetPanel) << "a refused overwrite leaves the page open";

    clickSave();
    ASSERT_TRUE (answerAlert ("OK"));
    const auto saved = readXmlFile (folder / "Foo.krvl");
    ASSERT_NE (saved, nullptr);
    EXPECT_EQ (saved->getStringAttribute ("author"), "Mira");
    EXPECT_NE (saved->getChildByName ("chordsModel"), nullptr);
    EXPECT_FALSE (manager.showSavePresetPanel);
    EXPECT_EQ (library.getCurrentPresetName(), "Foo");

    // A new name saves at once.
    manager.setShowSavePresetPanel (true);
    typeOver (page().getNameField(), "Brand New");
    clickSave();
    EXPECT_EQ (openAlert (*stage), nullptr);
    EXPECT_TRUE ((folder / "Brand New.krvl").existsAsFile());
    EXPECT_FALSE (manager.showSavePresetPanel);
}

// The page fills its description field with what the lists show of the loaded preset's
// description, cut to the field (200 characters, 20 lines). Saving details with that text as it
// was filled in, over the preset or under a new name, saves the whole description; an edited
// text is saved as it is.
TEST_F (PagesSave, ADescriptionLongerThanTheFieldIsSavedWholeUnlessEdited)
{
    juce::StringArray lines;

    for (int i = 1; i <= 30; ++i)
        lines.add ("line " + juce::String (i));

    testing_support::writePreset (folder / "Long.krvl", "Long", "Orvane", false,
                                  juce::String::repeatedString ("0123456789", 15) + "\r\n" + lines.joinIntoString ("\r\n"));
    library.rescanPresets();
    setCurrentPreset ("Long");

    const auto savedDescription = [this] (const juce::String& name) {
        const auto saved = readXmlFile (folder / (name + ".krvl"));
        return saved != nullptr ? saved->getChildByName ("description")->getAllSubText() : juce::String();
    };
    const auto whole = savedDescription ("Long"); // as a document holds it: line ends read as "\n"
    const auto shownText = library::cutDescription (whole);
    ASSERT_LT (shownText.length(), whole.length());
    const auto reopenPage = [this] {
        manager.setShowSavePresetPanel (false);
        manager.setShowSavePresetPanel (true);
        testing_support::pumpMessages (30);
    };

    reopenPage();
    ASSERT_EQ (page().getDescriptionField().getText(), shownText);
    typeOver (page().getAuthorField(), "Mira");
    clickSave();
    ASSERT_TRUE (answerAlert ("OK"));
    EXPECT_EQ (readXmlFile (folder / "Long.krvl")->getStringAttribute ("author"), "Mira");
    EXPECT_EQ (savedDescription ("Long"), whole) << "over the preset";

    reopenPage();
    typeOver (page().getNameField(), "Long Copy");
    clickSave();
    EXPECT_EQ (savedDescription ("Long Copy"), whole) << "under a new name";

    reopenPage();
    typeOver (page().getNameField(), "Long Edited");
    shown->click (page().getDescriptionField());
    shown->pressKey (juce::KeyPress (juce::KeyPress::endKey, juce::ModifierKeys::commandModifier, 0));
    shown->pressKey (juce::KeyPress (juce::KeyPress::backspaceKey));
    clickSave();
    EXPECT_EQ (savedDescription ("Long Edited"), shownText.dropLastCharacters (1)) << "edited";
}

TEST_F (PagesSave, AClickOnTheVeilClosesThePageAndOneInTheFormDoesNot)
{
    const auto form = page().getFormBounds();
    shown->click (page(), { form.getX() + 10, form.getBottom() - 10 });
    EXPECT_TRUE (manager.showSavePresetPanel);
    shown->click (page(), { form.getX() + 70, form.getY() + 180 }); // the description's label
    EXPECT_TRUE (manager.showSavePresetPanel);

    shown->click (page(), { 20, 500 });
    EXPECT_FALSE (manager.showSavePresetPanel);
    EXPECT_FALSE (page().isVisible());

    manager.setShowSavePresetPanel (true);
    shown->click (page().getCancelButton());
    EXPECT_FALSE (manager.showSavePresetPanel);
    manager.setShowSavePresetPanel (true);
    shown->click (page().getCloseButton());
    EXPECT_FALSE (manager.showSavePresetPanel);
}

// A name from a file that holds path separators, dots and characters a typed name cannot hold is
// shown as the list shows it, and saving it rewrites that preset's own file only: the name never
// becomes a path of its own.
TEST_F (PagesSave, ANameFromAFileIsShownAsListedAndSavedIntoItsOwnFileOnly)
{
    testing_support::writePreset (folder / "Evil.krvl", "../../Evil:Name*?", "Who", false, "from elsewhere");
    library.rescanPresets();
    const auto listed = library.getAllPresets();
    const auto entry = std::find_if (listed.begin(), listed.end(), [] (const auto& p) { return p.author == "Who"; });
    ASSERT_NE (entry, listed.end());
    setCurrentPreset (entry->name);

    manager.setShowSavePresetPanel (false);
    manager.setShowSavePresetPanel (true);
    EXPECT_EQ (page().getNameField().getText(), entry->name);
    EXPECT_EQ (page().getAuthorField().getText(), "Who");
    EXPECT_EQ (page().getDescriptionField().getText(), "from elsewhere");
    EXPECT_EQ (page().getNameField().getHighlightedText(), entry->name) << "the name is selected, ready to type over";

    clickSave();
    ASSERT_TRUE (answerAlert ("OK")) << "asked about the preset it replaces";
    EXPECT_EQ (readXmlFile (folder / "Evil.krvl")->getStringAttribute ("name"), entry->name);
    EXPECT_EQ (testing_support::filesBelow (scratch.get()),
               juce::StringArray ({ "library/Bar.krvl", "library/Evil.krvl", "library/Foo.krvl" }));
}

// The loaded preset's own name fills the field, as the list shows it, whatever characters it
// holds (downloaded packs name presets with "#", ".", "'", "&"...): the filter is for typing.
// Saving it asks about that very preset and rewrites its own file; a preset whose name the
// typing filter would have made of it stays as it was.
TEST_F (PagesSave, TheLoadedPresetsOwnNameIsShownAndSavedIntoItsOwnFile)
{
    testing_support::writePreset (folder / "Sharp.krvl", "C# Minor", "Pack", false, "sharp");
    testing_support::writePreset (folder / "C Minor.krvl", "C Minor", "Someone", false, "by someone");
    library.rescanPresets();
    const auto otherBefore = testing_support::contentsBelow (folder).at ("C Minor.krvl");
    const auto ownBefore = testing_support::contentsBelow (folder).at ("Sharp.krvl");

    library.loadPresetWithName ("C# Minor");
    ASSERT_TRUE (testing_support::pumpUntil ([this] { return library.getCurrentPresetName() == "C# Minor"; }));
    ASSERT_TRUE (waitForLoads());

    manager.setShowSavePresetPanel (false);
    manager.setShowSavePresetPanel (true);
    testing_support::pumpMessages (30);
    EXPECT_EQ (page().getNameField().getText(), "C# Minor");
    EXPECT_EQ (saveButton().getButtonText(), "OVERWRITE");

    shown->click (saveButton());
    ASSERT_TRUE (testing_support::pumpUntil ([this] { return openAlert (*stage) != nullptr; }));
    EXPECT_TRUE (openAlert (*stage)->getDescription().endsWith ("\r\n\r\nC# Minor")) << openAlert (*stage)->getDescription();
    ASSERT_TRUE (answerAlert ("OK"));
    ASSERT_TRUE (waitForLoads());

    const auto saved = readXmlFile (folder / "Sharp.krvl");
    ASSERT_NE (saved, nullptr);
    EXPECT_EQ (saved->getStringAttribute ("name"), "C# Minor");
    EXPECT_EQ (saved->getStringAttribute ("author"), "Pack");
    EXPECT_NE (testing_support::contentsBelow (folder).at ("Sharp.krvl"), ownBefore) << "the chord set written";
    EXPECT_EQ (testing_support::contentsBelow (folder).at ("C Minor.krvl"), otherBefore) << "the other preset untouched";
    EXPECT_EQ (testing_support::filesBelow (folder), juce::StringArray ({ "Bar.krvl", "C Minor.krvl", "Foo.krvl", "Sharp.krvl" }));
    EXPECT_EQ (library.getCurrentPresetName(), "C# Minor");
    EXPECT_FALSE (manager.showSavePresetPanel);
}

// Another program wrote a preset of the typed name after the list was made: as SAVE is clicked,
// the one file the save would write holds that very preset, so it is the preset's file and the
// page asks first; the file stays as it was until the answer.
TEST_F (PagesSave, ASaveOverAFileWrittenAfterTheListingAsksFirst)
{
    typeOver (page().getNameField(), "Later");
    ASSERT_EQ (saveButton().getButtonText(), "SAVE");

    ASSERT_TRUE (testing_support::waitForTheFileClockToPass (folder, scratch.get()));
    testing_support::writePreset (folder / "Later.krvl", "Later", "Someone");
    const auto before = contentsBelowFolder();

    shown->click (saveButton());
    ASSERT_TRUE (testing_support::pumpUntil ([this] { return openAlert (*stage) != nullptr; })) << "asked before replacing";
    EXPECT_EQ (saveButton().getButtonText(), "OVERWRITE");
    EXPECT_EQ (contentsBelowFolder(), before) << "nothing before the answer";

    ASSERT_TRUE (answerAlert ("CANCEL"));
    EXPECT_EQ (contentsBelowFolder(), before);

    clickSave();
    ASSERT_TRUE (answerAlert ("OK"));
    EXPECT_EQ (readXmlFile (folder / "Later.krvl")->getStringAttribute ("author"), "");
    EXPECT_FALSE (manager.showSavePresetPanel);
}

// SAVE is clicked while the library waits for a listing of a folder another program has changed
// ("CHECKING NAME..."), and the editor closes before the listing arrives (the user closes the
// plug-in's window, the host or the program closes it). The save the user asked for is made
// once the listing holds; a preset of the name is never replaced unasked, and the user is told
// it was not saved.
TEST_F (PagesSave, ASaveWaitingForTheListWhenTheEditorClosesIsMadeOrTold)
{
    struct Case
    {
        const char* name;
        bool written;
    };

    testing_support::writePreset (folder / "Sub/Keep.krvl", "Keep", "B");

    for (const auto& c : { Case { "Waited", true }, Case { "Foo", false } })
    {
        SCOPED_TRACE (c.name);
        library.rescanPresets();
        dialogs->clear();
        ASSERT_TRUE (testing_support::waitForTheFileClockToPass (folder / "Sub", scratch.get()));
        testing_support::writePreset (folder / "Sub" / (juce::String ("Outside ") + c.name + ".krvl"), "Outside " + juce::String (c.name), "B");
        ASSERT_TRUE (testing_support::pumpUntil ([this] {
            library.lookForOutsideChanges();
            return library.isListingKnownBehind();
        }));
        const auto before = contentsBelowFolder();

        {
            testing_support::HeldScans held (manager.getThreadPool());
            typeOver (page().getNameField(), c.name);
            shown->click (saveButton());
            testing_support::pumpMessages (30);
            ASSERT_EQ (saveButton().getButtonText(), "CHECKING NAME...");
            closeStage();
        }

        ASSERT_TRUE (testing_support::pumpUntil ([this] { return ! library.isBackgroundScanPending() && ! library.isFileWorkOnItsWay(); }));
        const auto file = folder / (juce::String (c.name) + ".krvl");

        if (c.written)
        {
            ASSERT_TRUE (testing_support::pumpUntil ([&] { return file.existsAsFile(); })) << "the save was dropped with the page";
            EXPECT_EQ (readXmlFile (file)->getStringAttribute ("name"), c.name);
            EXPECT_EQ (library.getCurrentPresetName(), c.name);
            EXPECT_TRUE (dialogs->log.isEmpty()) << dialogs->log.joinIntoString (", ");
        }
        else
        {
            ASSERT_TRUE (testing_support::pumpUntil ([this] { return dialogs->log.size() == 1; })) << "the user was not told";
            EXPECT_TRUE (dialogs->log[0].startsWith ("10:Foo")) << dialogs->log[0];
            EXPECT_EQ (contentsBelowFolder().at ("Foo.krvl"), before.at ("Foo.krvl")) << "replaced unasked";
        }

        openStage();
        manager.setShowSavePresetPanel (true);
        testing_support::pumpMessages (30);
    }
}

// The page opens while the library's first listing is on its way: it says it checks the name
// until the list arrives (SAVE cannot be clicked meanwhile), and then what a click would do,
// whatever the file of the preset of that name is called.
TEST_F (PagesSave, TheButtonFollowsTheListThatArrives)
{
    testing_support::writePreset (folder / "Sub/Deep.krvl", "Deep", "Me");
    testing_support::writePreset (folder / "Sub/Other file.krvl", "Alias", "Me");

    for (auto name : { "Deep", "Alias" })
    {
        SCOPED_TRACE (name);

        {
            testing_support::HeldScans held (manager.getThreadPool());
            library.setNewCustomLibraryPath (folder); // listed afresh, behind the held threads
            ASSERT_TRUE (library.isWaitingForFirstListing());

            typeOver (page().getNameField(), name);
            EXPECT_EQ (saveButton().getButtonText(), "CHECKING NAME...");
            EXPECT_FALSE (saveButton().isEnabled());
        }

        ASSERT_TRUE (testing_support::waitForFirstListing (library));
        EXPECT_TRUE (testing_support::pumpUntil ([this] { return saveButton().getButtonText() == "OVERWRITE"; }))
            << "the list holds the name";
    }
}

// Over a large library that another program has written into since it was listed, a key typed in
// the name field and the SAVE click never list the library on the message thread: each costs it
// far less processor time than one listing of the folder (measured on the same thread in the same
// run). The listing runs on the pool, and the save ends once the list has arrived.
TEST_F (PagesSave, AKeystrokeAndASaveAfterAnOutsideWriteNeverListALargeLibraryOnTheMessageThread)
{
    testing_support::writeSmallPresets (folder / "many", 20000, 20);
    library.rescanPresets();
    typeOver (page().getNameField(), "Fresh");
    ASSERT_TRUE (waitForLoads());

    // One listing of the folder, as a lookup behind the disk used to make on this thread.
    auto listing = testing_support::threadProcessorMs();
    const auto listed = library::presetFilesUnder (folder);
    listing = testing_support::threadProcessorMs() - listing;
    ASSERT_GT (listed.size(), 20000);

    const auto saved = folder / "Freshx.krvl";
    double keystroke = 0, click = 0;

    {
        const testing_support::Watchdog watchdog ("a keystroke and a save over a large library", 600);

        ASSERT_TRUE (testing_support::waitForTheFileClockToPass (folder / "many/F7", scratch.get()));
        testing_support::writePreset (folder / "many/F7/Outside.krvl", "Outside", "Elsewhere");
        keystroke = testing_support::messageThreadWork ([this] { shown->type ("x"); }, [] { return true; });

        ASSERT_TRUE (testing_support::waitForTheFileClockToPass (folder / "many/F8", scratch.get()));
        testing_support::writePreset (folder / "many/F8/Outside 2.krvl", "Outside 2", "Elsewhere");
        click = testing_support::messageThreadWork ([this] { shown->click (saveButton()); },
                                                    [&] { return saved.existsAsFile() && ! manager.showSavePresetPanel; });
    }

    EXPECT_LT (keystroke, listing / 2) << "milliseconds of the message thread's processor time; one listing: " << listing;
    EXPECT_LT (click, listing / 2) << "milliseconds of the message thread's processor time; one listing: " << listing;
    EXPECT_TRUE (saved.existsAsFile());
    EXPECT_FALSE (manager.showSavePresetPanel);
}
