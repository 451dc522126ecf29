#include "PagesTestSupport.h"
#include "support/ImageChecks.h"
#include "support/ThreadClock.h"

using tables::readXmlFile;

using namespace pages_testing;

namespace
{
class PagesBrowser : public PagesFixture
{
protected:
    PagesBrowser()
    {
        writePresets ({ "Dark Pad", "PADS", "Warm Keys", "Pad Lead" });
        openStage();
        EXPECT_TRUE (reopenBrowser());
    }
};
} // namespace

TEST_F (PagesBrowser, LayoutInAnEditorOf900By810)
{
    EXPECT_EQ (panel().getBounds(), juce::Rectangle<int> (0, 57, 900, 704));
    EXPECT_EQ (panel().getCloseButton().getBounds(), juce::Rectangle<int> (858, 0, 42, 42));
    EXPECT_EQ (panel().getSearchBox().getBounds(), juce::Rectangle<int> (314, 59, 272, 31));
    EXPECT_EQ (panel().getFavouritesButton().getBounds(), juce::Rectangle<int> (271, 59, 31, 31));

    const auto search = panel().getSearchBox().getBounds(), import = panel().getImportButton().getBounds();
    EXPECT_GT (import.getX(), search.getRight()) << "the import button sits right of the search field";
    EXPECT_TRUE (import.getY() >= search.getY() && import.getBottom() <= search.getBottom());
    EXPECT_EQ (panel().getPresetInfo().getRight(), 900) << "the information pane reaches the page's edge";
    EXPECT_EQ (panel().getFoldersList().getRight(), list().getX());
    EXPECT_EQ (list().getRight(), panel().getPresetInfo().getX());

    list().setSize (list().getWidth(), 600);
    EXPECT_EQ (list().getListBox().getRowHeight(), 33);
}

TEST_F (PagesBrowser, TypingReFiltersTheScannedListOnEveryKeystroke)
{
    // Added on disk after the browser opened: a search does not rescan the folder.
    testing_support::writePreset (folder / "Paddle.krvl", "Paddle", "Orvane");

    auto& editor = panel().getSearchBox().getEditor();
    shown->click (editor);
    ASSERT_TRUE (editor.hasKeyboardFocus (false));

    const auto typed = [] (char c) { return juce::KeyPress ((int) c, {}, (juce::juce_wchar) c); };
    const struct
    {
        juce::KeyPress key;
        juce::StringArray names;
    } keys[] {
        { typed ('p'), { "Dark Pad", "PADS", "Pad Lead" } },
        { typed ('A'), { "Dark Pad", "PADS", "Pad Lead" } },
        { typed ('#'), {} }, // a name may hold it: searched for
        { juce::KeyPress (juce::KeyPress::backspaceKey), { "Dark Pad", "PADS", "Pad Lead" } },
        { typed ('d'), { "Dark Pad", "PADS", "Pad Lead" } },
        { typed ('s'), { "PADS" } },
    };

    for (const auto& k : keys)
    {
        SCOPED_TRACE (k.key.getTextDescription());
        shown->pressKey (k.key);
        testing_support::pumpMessages (30); // a text editor reports its changes asynchronously
        EXPECT_EQ (shownNames(), k.names);
    }

    EXPECT_EQ (editor.getText(), "pAds");
    EXPECT_EQ (library.getSearchFilterText(), "pAds");

    shown->click (panel().getSearchBox().getClearButton());
    EXPECT_EQ (editor.getText(), "");
    EXPECT_EQ (shownNames(), juce::StringArray ({ "Dark Pad", "PADS", "Pad Lead", "Warm Keys" }));

    // Opening the browser again shows what is on disk.
    ASSERT_TRUE (reopenBrowser());
    EXPECT_TRUE (shownNames().contains ("Paddle"));
}

// Every name the list can show can be typed into the search whole, and finds its preset: names
// that came with packs and imports hold punctuation, symbols and letters of any script.
TEST_F (PagesBrowser, TheSearchFindsEachPresetByItsOwnName)
{
    const char* names[] {
        "C# Minor",
        "C Minor",
        "Rock & Roll",
        "It's",
        "a.b",
        "x,y",
        "+7",
        "\xc3\x9cn\xc3\xaf"
        "c\xc3\xb6"
        "d\xc3\xa9",
        "Odd:Name?",
        "50% \"Wet\"",
        "[Lo] {Hi} <Mid>",
        "Semi;Colon=Pipe|Star*",
        "Tilde~Caret^Back`Tick",
        "Dollar $ At @ Hash #",
        "\xe5\x92\x8c\xe9\x9f\xb3 \xce\xb1\xce\xb2",
        "\xf0\x9f\x8e\xb9 Keys",
    };

    for (const auto* name : names)
        testing_support::writePreset (folder / (juce::String::fromUTF8 (name) + ".krvl"), juce::String::fromUTF8 (name), "Orvane");

    ASSERT_TRUE (reopenBrowser());
    auto& editor = panel().getSearchBox().getEditor();

    for (const auto* name : names)
        ASSERT_TRUE (shownNames().contains (juce::String::fromUTF8 (name))) << name << " is listed as it is";

    for (const auto* name : names)
    {
        const auto text = juce::String::fromUTF8 (name);
        SCOPED_TRACE (text.toStdString());
        typeOver (editor, text);
        EXPECT_EQ (editor.getText(), text);
        EXPECT_EQ (library.getSearchFilterText(), text);
        EXPECT_EQ (shownNames(), juce::StringArray (text));
    }
}

// Opening the browser never reads the library folder on the message thread. The pool is kept
// busy, so the browser's scan waits: meanwhile the editor answers (a timer keeps firing, each
// click on the header's preset name closes or opens the browser at once, so none is left to act
// later), and the browser shows the new list once the scan has read the folder.
TEST_F (PagesBrowser, OpeningTheBrowserOnALargeLibraryKeepsTheEditorAnswering)
{
    constexpr int added = 1500;
    manager.setShowLibraryPanel (false);

    for (int i = 0; i < added; ++i)
    {
        const auto name = "Added " + juce::String (i).paddedLeft ('0', 4);
        testing_support::writePreset (folder / ("more/" + name + ".krvl"), name, "Mira");
    }

    struct Ticks : juce::Timer
    {
        void timerCallback() override { ++count; }
        int count = 0;
    } ticks;

    auto& nameButton = stage->getHeader().getPresetController().getNameButton();

    {
        testing_support::SaturatedPool busy (manager.getThreadPool());
        shown->click (nameButton);
        EXPECT_TRUE (panel().isShowing());
        ticks.startTimer (5);
        ASSERT_TRUE (testing_support::pumpUntil ([&] { return ticks.count >= 5; }));
        EXPECT_TRUE (library.isBackgroundScanPending());
        EXPECT_EQ (shownNames(), juce::StringArray ({ "Dark Pad", "PADS", "Pad Lead", "Warm Keys" }))
            << "the opening read nothing";

        shown->click (nameButton);
        EXPECT_FALSE (manager.showLibraryPanel);
        shown->click (nameButton);
        EXPECT_TRUE (manager.showLibraryPanel);
    }

    ASSERT_TRUE (testing_support::pumpUntil ([this] { return list().getNumRows() == 4 + added; }, 60000));
    testing_support::pumpMessages (100);
    EXPECT_TRUE (manager.showLibraryPanel) << "no click acts after the scan";
    EXPECT_TRUE (nameButton.getToggleState());
    EXPECT_TRUE (shownNames().contains ("Added 0000"));
    EXPECT_EQ (panel().getFoldersList().getNumRows(), 3) << "ALL, Orvane and Mira";
}

// A new instance lists its library on the pool. While the listing waits (the pool's threads are
// kept busy, as by a large library), the instance plays, its editor answers and the browser says
// that it is listing; a next-preset request waits for the list and acts once it arrives.
TEST (BrowserFirstListing, ANewInstancePlaysAndAnswersWhileItsLibraryIsListed)
{
    auto pool = KrThreadPool::getShared();
    auto gate = std::make_shared<testing_support::SaturatedPool::Gate>();

    for (int i = 0; i < pool->getNumThreads(); ++i)
        pool->addJob (new testing_support::SaturatedPool::Blocker (gate), true);

    while (gate->started.load() < pool->getNumThreads())
        juce::Thread::yield();

    auto processor = std::make_unique<KrProcessor>();
    auto& library = processor->getManager().getLibraryManager();
    EXPECT_TRUE (library.isWaitingForFirstListing());

    processor->prepareToPlay (44100.0, 512);
    juce::AudioBuffer<float> audio (2, 512);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
    processor->processBlock (audio, midi);
    EXPECT_GT (midi.getNumEvents(), 1) << "a chord for the note";

    {
        KrPagesStage stage (processor.get());
        GuiWindow shown (stage);
        processor->getManager().setShowLibraryPanel (true);
        testing_support::pumpMessages (50);

        auto& list = stage.getLibraryPanel().getPresetsList();
        EXPECT_EQ (list.getNumRows(), 0);
        const auto background = list.findColour (juce::ListBox::backgroundColourId);
        const auto listing = testing_support::saveScreenshot (list, "browser-first-listing");
        EXPECT_GT (testing_support::countPixels (listing, [&] (juce::Colour c) { return c != background && c.getAlpha() > 0; }), 50)
            << "the list says that it is listing";

        library.loadNextPreset();
        testing_support::pumpMessages (50);
        EXPECT_TRUE (library.getCurrentPresetName().isEmpty()) << "the step waits for the list";

        gate->release.signal();
        ASSERT_TRUE (testing_support::waitForFirstListing (library));
        ASSERT_FALSE (library.getDisplayedPresets().empty());
        const auto first = library.getDisplayedPresets().front().name;
        EXPECT_TRUE (testing_support::pumpUntil ([&] { return library.getCurrentPresetName() == first; }));
        EXPECT_GT (list.getNumRows(), 0);
    }

    processor.reset();
}

TEST_F (PagesBrowser, FavouritesAreToggledPerRowAndFilterTheList)
{
    shown->click (*rowOf ("Warm Keys").favButton);
    EXPECT_TRUE (rowOf ("Warm Keys").favButton->getToggleState());
    EXPECT_TRUE (readXmlFile (folder / "Warm Keys.krvl")->getBoolAttribute ("favorite"));

    shown->click (panel().getFavouritesButton());
    EXPECT_TRUE (library.getShowOnlyFavoritePresets());
    EXPECT_EQ (shownNames(), juce::StringArray ({ "Warm Keys" }));

    library.setShowOnlyFavoritePresets (false); // a restored state, say
    EXPECT_FALSE (panel().getFavouritesButton().getToggleState());
    EXPECT_EQ (shownNames().size(), 4);
}

TEST_F (PagesBrowser, AuthorsFilterTheList)
{
    testing_support::writePreset (folder / "Solo.krvl", "Solo", "Mira");
    ASSERT_TRUE (reopenBrowser());

    auto& authors = panel().getFoldersList();
    ASSERT_EQ (authors.getNumRows(), 3);
    shown->click (*authors.getListBox().getComponentForRowNumber (2));
    EXPECT_EQ (library.getSelectedAuthor(), "Mira");
    EXPECT_EQ (shownNames(), juce::StringArray ({ "Solo" }));
    shown->click (*authors.getListBox().getComponentForRowNumber (0));
    EXPECT_EQ (shownNames().size(), 5);
}

TEST_F (PagesBrowser, RowAndBackgroundMenus)
{
    rightClickRow ("PADS");
    EXPECT_EQ (library.getSelectedPresetName(), "PADS") << "a right-click selects the preset too";
    EXPECT_EQ (panel().getPresetInfo().getNameField().getText(), "PADS");
    EXPECT_EQ (panel().getPresetInfo().getAuthorField().getText(), "By Orvane");
    EXPECT_EQ (describe (list().getMenu()),
               juce::StringArray ({ "RENAME PRESET", "RENAME AUTHOR", "RENAME DESCRIPTION", "--", "DUPLICATE", "--",
                                    "REMOVE", "--", "IMPORT", "EXPORT", "--", "SHOW IN FILE MANAGER" }));
    ASSERT_TRUE (chooseMenuItem (*shown, "DUPLICATE"));
    ASSERT_TRUE (testing_support::waitForTheFileWork (library));
    EXPECT_TRUE ((folder / "PADS Copy.krvl").existsAsFile());

    rightClickRow ("Warm Keys");
    ASSERT_TRUE (chooseMenuItem (*shown, "EXPORT"));
    ASSERT_EQ (dialogs->choosers.size(), 1u);
    EXPECT_EQ (dialogs->lastRequest().title, "Please select the destination Folder...");
    dialogs->choose ({ scratch / "out" / "Warm Keys.krvl" });
    EXPECT_TRUE ((scratch / "out" / "Warm Keys.krvl").existsAsFile());

    // Below the last row.
    shown->click (list(), { 50, list().getHeight() - 10 }, GuiWindow::right());
    ASSERT_TRUE (testing_support::pumpUntil (menuIsOpen));
    EXPECT_EQ (describe (list().getMenu()), juce::StringArray ({ "IMPORT PRESETS" }));
    ASSERT_TRUE (chooseMenuItem (*shown, "IMPORT PRESETS"));
    EXPECT_EQ (dialogs->lastRequest().title, "Please select the presets to import...");

    dialogs->clear();
    shown->click (panel().getImportButton());
    ASSERT_EQ (dialogs->choosers.size(), 1u) << "the import button asks the same";
    EXPECT_EQ (dialogs->lastRequest().title, "Please select the presets to import...");
}

TEST_F (PagesBrowser, NameAndAuthorAreEditedInPlace)
{
    rightClickRow ("Warm Keys");
    ASSERT_TRUE (chooseMenuItem (*shown, "RENAME PRESET"));
    ASSERT_NE (rowOf ("Warm Keys").nameLabel->getCurrentTextEditor(), nullptr);
    typeIntoFocused ("Soft/Keys"); // the whole name was selected; "/" cannot be typed
    pressReturn();
    EXPECT_TRUE ((folder / "SoftKeys.krvl").existsAsFile());
    EXPECT_FALSE ((folder / "Warm Keys.krvl").exists());
    EXPECT_TRUE (shownNames().contains ("SoftKeys"));

    rightClickRow ("SoftKeys");
    ASSERT_TRUE (chooseMenuItem (*shown, "RENAME PRESET"));
    shown->pressKey (juce::KeyPress (juce::KeyPress::deleteKey));
    pressReturn();
    EXPECT_EQ (rowOf ("SoftKeys").nameLabel->getText(), "SoftKeys") << "an empty name changes nothing";
    EXPECT_TRUE ((folder / "SoftKeys.krvl").existsAsFile());

    rightClickRow ("SoftKeys");
    ASSERT_TRUE (chooseMenuItem (*shown, "RENAME AUTHOR"));
    typeIntoFocused ("Mira");
    pressReturn();
    EXPECT_EQ (readXmlFile (folder / "SoftKeys.krvl")->getStringAttribute ("author"), "Mira");
}

// A listing of the library that lands while a row's name or author is edited in place (another
// program changed the folder meanwhile) leaves the editor open with what was typed, on the row
// where the edited preset is now; Return then changes that preset, Escape nothing.
TEST_F (PagesBrowser, AnInPlaceEditOutlivesAListingThatLandsMeanwhile)
{
    const auto addAbove = [this] (int count) {
        return [this, count] {
            for (int i = 0; i < count; ++i)
            {
                const auto name = "Above " + juce::String (i).paddedLeft ('0', 2);
                testing_support::writePreset (folder / ("sync/" + name + ".krvl"), name, "Aldo");
            }
        };
    };

    const struct
    {
        const char* what;
        const char* menuItem;
        std::function<void()> outsideChange;
        const char *typedBefore, *typedAfter;
        int endKey;
        const char *name, *author; // of the edited preset afterwards
    } cases[] {
        { "the same files listed again", "RENAME PRESET", [] {}, "Soft", " Keys", juce::KeyPress::returnKey, "Soft Keys", "Orvane" },
        { "a preset listed above it", "RENAME PRESET", addAbove (1), "Soft", " Keys", juce::KeyPress::returnKey, "Soft Keys", "Orvane" },
        { "presets listed above push its row out of view", "RENAME PRESET", addAbove (40), "Soft", " Keys",
          juce::KeyPress::returnKey, "Soft Keys", "Orvane" },
        { "a preset above it gone", "RENAME PRESET", [this] { (folder / "Dark Pad.krvl").deleteFile(); }, "Soft", " Keys",
          juce::KeyPress::returnKey, "Soft Keys", "Orvane" },
        { "a name given up", "RENAME PRESET", addAbove (1), "Soft", " Keys", juce::KeyPress::escapeKey, "Warm Keys", "Orvane" },
        { "its author, a preset listed above it", "RENAME AUTHOR", addAbove (1), "Mi", "ra", juce::KeyPress::returnKey,
          "Warm Keys", "Mira" },
        { "its author changed outside, the edit given up", "RENAME AUTHOR",
          [this] { testing_support::writePreset (folder / "Warm Keys.krvl", "Warm Keys", "Zeno"); }, "Mi", "ra",
          juce::KeyPress::escapeKey, "Warm Keys", "Zeno" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        folder.deleteRecursively();
        writePresets ({ "Dark Pad", "PADS", "Warm Keys", "Pad Lead" });
        dialogs->clear();
        const auto labelOf = [&c] (KrPresetItem& row) -> juce::Label& {
            return juce::String (c.menuItem) == "RENAME AUTHOR" ? *row.authorLabel : *row.nameLabel;
        };

        rightClickRow ("Warm Keys");
        ASSERT_TRUE (chooseMenuItem (*shown, c.menuItem));
        typeIntoFocused (c.typedBefore);

        c.outsideChange();
        library.rescanPresetsInBackground();
        ASSERT_TRUE (waitForLoads());
        ASSERT_GE (library.indexOfPresetWithName ("Warm Keys"), 0);

        auto* editor = labelOf (rowOf ("Warm Keys")).getCurrentTextEditor();
        EXPECT_NE (editor, nullptr) << "the listing closed the editor";

        if (editor == nullptr)
            continue;

        EXPECT_EQ (editor->getText(), c.typedBefore);
        EXPECT_TRUE (editor->hasKeyboardFocus (false));

        typeIntoFocused (c.typedAfter);
        shown->pressKey (juce::KeyPress (c.endKey));
        testing_support::pumpMessages (30);
        ASSERT_TRUE (testing_support::waitForTheFileWork (library));
        testing_support::pumpMessages (30);

        const auto file = folder / (juce::String (c.name) + ".krvl");
        ASSERT_TRUE (file.existsAsFile());
        EXPECT_EQ (readXmlFile (file)->getStringAttribute ("author"), c.author);
        EXPECT_EQ ((folder / "Warm Keys.krvl").existsAsFile(), juce::String (c.name) == "Warm Keys");
        EXPECT_EQ (rowOf (c.name).nameLabel->getText(), c.name);
        EXPECT_EQ (rowOf (c.name).authorLabel->getText(), c.author);
        EXPECT_FALSE (labelOf (rowOf (c.name)).isBeingEdited());
        EXPECT_TRUE (dialogs->log.isEmpty());
    }
}

// What a sync client does: another program adds a file; opening the row's menu asks the pool to
// look for outside changes, and the listing that follows lands while the new name is typed.
TEST_F (PagesBrowser, ARenameTypedWhileTheRowMenusLookListsTheFolderLands)
{
    ASSERT_TRUE (testing_support::waitForTheFileClockToPass (folder, scratch.get()));
    testing_support::writePreset (folder / "Above.krvl", "Above", "Aldo");

    {
        // The look and the listing wait until the new name is half typed.
        const testing_support::HeldScans held (manager.getThreadPool());
        rightClickRow ("Warm Keys");
        ASSERT_TRUE (chooseMenuItem (*shown, "RENAME PRESET"));
        typeIntoFocused ("Soft");
    }

    ASSERT_TRUE (testing_support::pumpUntil ([this] { return library.containsPresetWithName ("Above"); }));
    ASSERT_TRUE (waitForLoads());
    auto* editor = rowOf ("Warm Keys").nameLabel->getCurrentTextEditor();
    ASSERT_NE (editor, nullptr) << "the listing closed the editor";
    EXPECT_EQ (editor->getText(), "Soft");

    typeIntoFocused (" Keys");
    pressReturn();
    EXPECT_TRUE ((folder / "Soft Keys.krvl").existsAsFile());
    EXPECT_FALSE ((folder / "Warm Keys.krvl").exists());
    EXPECT_EQ (shownNames(), juce::StringArray ({ "Above", "Dark Pad", "PADS", "Pad Lead", "Soft Keys" }));
}

// A listing in which the edited preset is gone (its file was deleted outside) ends the edit:
// nothing is renamed, and the keys typed after it change nothing.
TEST_F (PagesBrowser, AnInPlaceEditEndsWhenAListingNoLongerHoldsItsPreset)
{
    rightClickRow ("Warm Keys");
    ASSERT_TRUE (chooseMenuItem (*shown, "RENAME PRESET"));
    typeIntoFocused ("Soft");

    ASSERT_TRUE ((folder / "Warm Keys.krvl").deleteFile());
    library.rescanPresetsInBackground();
    ASSERT_TRUE (waitForLoads());

    EXPECT_EQ (shownNames(), juce::StringArray ({ "Dark Pad", "PADS", "Pad Lead" }));

    for (int row = 0; row < list().getNumRows(); ++row)
        EXPECT_FALSE (list().getItemForRow (row)->nameLabel->isBeingEdited()) << row;

    typeIntoFocused (" Keys");
    pressReturn();
    EXPECT_EQ (testing_support::filesBelow (folder), juce::StringArray ({ "Dark Pad.krvl", "PADS.krvl", "Pad Lead.krvl" }));
    EXPECT_TRUE (dialogs->log.isEmpty());
}

TEST_F (PagesBrowser, ANameFromAFileIsCleanedAsATypedOneBeforeItIsRenamed)
{
    // A file named by hand: characters the name editor does not let anyone type.
    testing_support::writePreset (folder / "Odd:Name.v2.krvl", "Odd:Name.v2", "Orvane");
    ASSERT_TRUE (reopenBrowser());

    rightClickRow ("Odd:Name.v2");
    ASSERT_TRUE (chooseMenuItem (*shown, "RENAME PRESET"));
    shown->pressKey (juce::KeyPress (juce::KeyPress::endKey));
    typeIntoFocused (" 2");
    pressReturn();

    EXPECT_EQ (testing_support::filesBelow (folder), juce::StringArray ({ "Dark Pad.krvl", "OddNamev2 2.krvl", "PADS.krvl",
                                                                          "Pad Lead.krvl", "Warm Keys.krvl" }));
    EXPECT_TRUE (shownNames().contains ("OddNamev2 2"));
}

// In a library folder that cannot be written, a rename, an author and a description edit each
// say which file failed and why, and the row and the information pane go on showing what the
// file holds, not what was typed.
TEST_F (PagesBrowser, FailedEditsSayWhyAndTheRowAndPaneShowWhatTheFileHolds)
{
    const auto file = folder / "Warm Keys.krvl";
    const auto deniedFor = [&file] (int kind) {
        return juce::String (kind) + ":" + KrAlerts::presetFileAndReason ("Warm Keys", file, "Permission denied");
    };
    auto& alerts = manager.getAlertPresenter();
    auto& info = panel().getPresetInfo();
    const testing_support::ReadOnlyFolder readOnly (folder);

    const auto editInPlace = [this] (const juce::String& menuItem, const juce::String& typed) {
        dialogs->clear();
        rightClickRow ("Warm Keys");
        ASSERT_TRUE (chooseMenuItem (*shown, menuItem));
        typeIntoFocused (typed);
        pressReturn();
    };

    editInPlace ("RENAME PRESET", "Soft Keys");
    EXPECT_EQ (dialogs->log, juce::StringArray (deniedFor (KrAlerts::renamePresetFailed)));
    EXPECT_EQ (rowOf ("Warm Keys").nameLabel->getText(), "Warm Keys");
    EXPECT_TRUE (file.existsAsFile());

    editInPlace ("RENAME AUTHOR", "Mira");
    EXPECT_EQ (dialogs->log, juce::StringArray (deniedFor (KrAlerts::savePresetFailed)));
    EXPECT_EQ (rowOf ("Warm Keys").authorLabel->getText(), "Orvane");
    EXPECT_EQ (info.getAuthorField().getText(), "By Orvane");

    // The information pane asks the presenter itself; without a parent the request waits, and
    // what it says can be read.
    rightClickRow ("Warm Keys");
    ASSERT_TRUE (chooseMenuItem (*shown, "RENAME DESCRIPTION"));
    typeIntoFocused ("!");
    ASSERT_EQ (info.getDescriptionField().getText(), "about Warm Keys!");
    alerts.setParentComponent (nullptr);
    shown->click (info.getDoneButton());
    EXPECT_EQ (alerts.getPendingKinds(), juce::Array<int> { KrAlerts::savePresetFailed });
    EXPECT_EQ (alerts.getPendingSubjects(), juce::StringArray (deniedFor (KrAlerts::savePresetFailed).fromFirstOccurrenceOf (":", false, false)));
    EXPECT_EQ (info.getDescriptionField().getText(), "about Warm Keys");

    alerts.setParentComponent (stage.get());
    ASSERT_TRUE (testing_support::pumpUntil ([this] { return openAlert (*stage) != nullptr; }));
    EXPECT_EQ (openAlert (*stage)->getName(), "ERROR");
    testing_support::saveScreenshot (*stage, "browser-description-write-failed");
}

// A preset whose file was deleted outside while the browser showed it: its star says so, and its
// row goes.
TEST_F (PagesBrowser, TheStarOfAPresetWhoseFileHasGoneSaysSoAndItsRowGoes)
{
    ASSERT_TRUE ((folder / "Warm Keys.krvl").deleteFile());
    shown->click (*rowOf ("Warm Keys").favButton);

    EXPECT_EQ (dialogs->log, juce::StringArray ("10:" + KrAlerts::presetFileAndReason ("Warm Keys", folder, "no file holding the preset \"Warm Keys\" is in this folder or below it")));
    EXPECT_TRUE (testing_support::pumpUntil ([this] { return ! shownNames().contains ("Warm Keys"); }));
    EXPECT_EQ (shownNames().size(), 3);
}

// The information pane shows what the selected preset's file holds now: an author changed in
// the list, a description changed on disk and read by the next scan.
TEST_F (PagesBrowser, TheInformationPaneShowsWhatTheFileNowHolds)
{
    auto& info = panel().getPresetInfo();
    shown->click (*rowOf ("Warm Keys").nameLabel);
    ASSERT_EQ (info.getAuthorField().getText(), "By Orvane");

    rightClickRow ("Warm Keys");
    ASSERT_TRUE (chooseMenuItem (*shown, "RENAME AUTHOR"));
    typeIntoFocused ("Mira");
    pressReturn();
    ASSERT_EQ (readXmlFile (folder / "Warm Keys.krvl")->getStringAttribute ("author"), "Mira");
    EXPECT_EQ (info.getAuthorField().getText(), "By Mira");

    ASSERT_TRUE (reopenBrowser());
    shown->click (*rowOf ("Warm Keys").nameLabel);
    EXPECT_EQ (info.getAuthorField().getText(), "By Mira");

    testing_support::writePreset (folder / "Warm Keys.krvl", "Warm Keys", "Mira", false, "rewritten elsewhere");
    ASSERT_TRUE (reopenBrowser());
    EXPECT_EQ (info.getDescriptionField().getText(), "rewritten elsewhere");
    EXPECT_EQ (info.getNameField().getText(), "Warm Keys");
}

TEST_F (PagesBrowser, TheTrashMovesThePresetToTheTrashAfterYes)
{
    shown->click (*rowOf ("Pad Lead").trashButton);
    ASSERT_TRUE (testing_support::pumpUntil ([this] { return ! dialogs->alerts.empty(); }));
    EXPECT_EQ (dialogs->log, juce::StringArray ({ "0:Pad Lead" }));
    EXPECT_TRUE ((folder / "Pad Lead.krvl").existsAsFile()) << "nothing before the answer";

    dialogs->answer (1);
    EXPECT_FALSE ((folder / "Pad Lead.krvl").exists());
    EXPECT_TRUE ((scratch / "data" / "Trash" / "files" / "Pad Lead.krvl").existsAsFile());
    EXPECT_FALSE (shownNames().contains ("Pad Lead"));
}

TEST_F (PagesBrowser, TheDescriptionIsEditedInTheInformationPane)
{
    auto& info = panel().getPresetInfo();
    rightClickRow ("Dark Pad");
    ASSERT_TRUE (chooseMenuItem (*shown, "RENAME DESCRIPTION"));
    EXPECT_TRUE (info.getDoneButton().isVisible());
    EXPECT_TRUE (info.getDescriptionField().hasKeyboardFocus (false));

    typeIntoFocused (", dark");
    shown->click (info.getDoneButton());
    EXPECT_FALSE (info.getDoneButton().isVisible());
    EXPECT_EQ (readXmlFile (folder / "Dark Pad.krvl")->getChildByName ("description")->getAllSubText(), "about Dark Pad, dark");
    EXPECT_EQ (info.getDescriptionField().getText(), "about Dark Pad, dark");

    // Clicking elsewhere ends the edit without writing.
    rightClickRow ("Dark Pad");
    ASSERT_TRUE (chooseMenuItem (*shown, "RENAME DESCRIPTION"));
    typeIntoFocused ("!!");
    shown->click (panel().getSearchBox().getEditor());
    testing_support::pumpMessages (30); // a text editor reports its focus loss asynchronously
    EXPECT_FALSE (library.isEditDescriptionActive());
    EXPECT_FALSE (info.getDoneButton().isVisible());
    EXPECT_EQ (readXmlFile (folder / "Dark Pad.krvl")->getChildByName ("description")->getAllSubText(), "about Dark Pad, dark");
}

// The information pane shows a long description cut (200 characters, 20 lines); DONE on the text
// as shown keeps the file's whole description, and only an edited text replaces it.
TEST_F (PagesBrowser, ADescriptionLongerThanShownIsKeptWholeUnlessEdited)
{
    juce::StringArray lines;

    for (int i = 1; i <= 30; ++i)
        lines.add ("line " + juce::String (i));

    const struct
    {
        const char* name;
        juce::String whole;
    } descriptions[] {
        { "Long line", juce::String::repeatedString ("0123456789", 30) },
        { "Many lines", lines.joinIntoString ("\r\n") },
    };

    for (const auto& d : descriptions)
        testing_support::writePreset (folder / (juce::String (d.name) + ".krvl"), d.name, "Orvane", false, d.whole);

    ASSERT_TRUE (reopenBrowser());

    for (const auto& d : descriptions)
    {
        SCOPED_TRACE (d.name);
        const auto fileDescription = [&] {
            return readXmlFile (folder / (juce::String (d.name) + ".krvl"))->getChildByName ("description")->getAllSubText();
        };
        const auto editDescription = [&] (std::function<void()> typing) {
            rightClickRow (d.name);
            ASSERT_TRUE (chooseMenuItem (*shown, "RENAME DESCRIPTION"));
            typing();
            shown->click (panel().getPresetInfo().getDoneButton());
            ASSERT_FALSE (library.isEditDescriptionActive());
        };
        const auto whole = fileDescription(); // as a document holds it: line ends read as "\n"
        const auto shownText = library::cutDescription (whole);
        ASSERT_LT (shownText.length(), whole.length());

        editDescription ([] {});
        EXPECT_EQ (panel().getPresetInfo().getDescriptionField().getText(), shownText);
        EXPECT_EQ (fileDescription(), whole) << "left as shown";

        editDescription ([this] { shown->pressKey (juce::KeyPress (juce::KeyPress::backspaceKey)); });
        EXPECT_EQ (fileDescription(), shownText.dropLastCharacters (1)) << "edited";
    }
}

TEST_F (PagesBrowser, ClosingTheEditorWhileTheRowMenuIsOpenLeavesTheLaterChoiceUndone)
{
    rightClickRow ("PADS");
    ASSERT_TRUE (menuIsOpen());

    for (int i = 0; i < 4; ++i) // down to DUPLICATE
        shown->pressKey (juce::KeyPress (juce::KeyPress::downKey));

    stage.reset();
    shown->pressKey (juce::KeyPress (juce::KeyPress::returnKey));
    testing_support::pumpMessages (200);
    EXPECT_FALSE ((folder / "PADS Copy.krvl").exists());
    EXPECT_FALSE (menuIsOpen());

    // The trash's removal is posted; the list may go before it runs.
    openStage();
    ASSERT_TRUE (reopenBrowser());
    shown->click (*rowOf ("PADS").trashButton);
    stage.reset();
    testing_support::pumpMessages (100);
    EXPECT_TRUE (dialogs->alerts.empty());
}

// Presets whose file carries 5 MB in a name, an author or a description: the browser lists them
// and selecting each one keeps the message thread free (the information pane lays out at most
// what the description field holds). The speed itself is measured in the benchmarks; the limit
// here only tells a pane that stays responsive from one that freezes for seconds or minutes, by
// what the message thread did and waited for, not by the time a busy machine kept it from running.
TEST_F (PagesBrowser, SelectingPresetsWithHugeNamesAuthorsAndDescriptionsKeepsTheEditorResponsive)
{
    constexpr int huge = 5 * 1024 * 1024;
    const auto unbroken = juce::String::repeatedString ("w", huge);
    const auto words = juce::String::repeatedString ("word ", huge / 5);
    const auto longName = juce::String::repeatedString ("n", huge);

    testing_support::writePreset (folder / "unbroken.krvl", "Unbroken", "Orvane", false, unbroken);
    testing_support::writePreset (folder / "words.krvl", "Words", "Orvane", false, words);
    testing_support::writePreset (folder / "long.krvl", longName, longName, false, "about it");
    ASSERT_TRUE (reopenBrowser()); // opening the browser rescans

    const auto listedLongName = longName.substring (0, 256);
    ASSERT_TRUE (shownNames().contains (listedLongName));

    auto& info = panel().getPresetInfo();
    const ThreadClock clock;
    const struct
    {
        juce::String name, shownDescription;
    } selections[] {
        { "Unbroken", unbroken.substring (0, 200) },
        { "Words", words.substring (0, 200) },
        { listedLongName, "about it" },
        { "Unbroken", unbroken.substring (0, 200) },
    };

    for (const auto& s : selections)
    {
        SCOPED_TRACE (s.name.substring (0, 20).toStdString());
        const auto start = clock.read();
        shown->click (*rowOf (s.name).nameLabel);
        const auto panelImage = panel().createComponentSnapshot (panel().getLocalBounds()); // lays out and paints the pane
        const auto elapsed = ThreadClock::ranOrAsleep (start, clock.read());

        EXPECT_EQ (library.getSelectedPresetName(), s.name);
        EXPECT_EQ (info.getDescriptionField().getText(), s.shownDescription);
        EXPECT_LT (elapsed, 5000.0) << "the selection held the message thread";
        EXPECT_TRUE (panelImage.isValid());
    }

    EXPECT_EQ (info.getNameField().getText(), "Unbroken");
    EXPECT_EQ (library.findPresetWithName (listedLongName)->author, listedLongName);
}
