/*
 * Drives KrLibraryManager's saves and preset edits against a real folder through the
 * testing_support fixtures. A save's file is looked at and written on the shared thread pool. Its
 * outcome, alerts and listing news arrive on the message thread afterwards, where the tests read
 * them through takeSaveOutcome, the dialog log and the event log. SaturatedPool holds every pool
 * thread, so a test can look at the state between the request and the work; pumpUntil or
 * waitForTheFileWork then let the work end. Author and description edits rewrite the chosen
 * preset's own file and rescan.
 */
#include "app/KrAlertPresenter.h"
#include "app/KrProcessor.h"
#include "engine/chords/KrChordsModel.h"
#include "engine/tables/EmbeddedResources.h"
#include "engine/tables/FactoryPresets.h"
#include "engine/tables/KrXmlFiles.h"
#include "library/KrAlerts.h"
#include "library/KrPresetNames.h"
#include "library/PresetFiles.h"
#include "support/LibraryTestSupport.h"
#include "support/SaturatedPool.h"
#include <gtest/gtest.h>

using tables::factoryPresetFiles;
using tables::lookupEmbeddedResource;

namespace
{
using testing_support::LibraryFixture;
using testing_support::LibraryProcessorFixture;
using testing_support::namesOf;
using testing_support::pumpUntil;
using testing_support::writePreset;
using Item = KrLibraryManager::KrPresetItemWithOptions;

juce::String descriptionOf (const juce::File& file)
{
    const auto root = juce::parseXML (file);
    const auto* description = root != nullptr ? root->getChildByName ("description") : nullptr;
    return description != nullptr ? description->getAllSubText() : juce::String ("<none>");
}
} // namespace

// What the library writes around what the whole program writes: a processor.
TEST_F (LibraryProcessorFixture, ASavedPresetIsByteForByteWhatTheFactoryPresetWithItsContentIs)
{
    // The first factory preset's embedded bytes are both the state to load and the exact output
    // expected from saving it.
    const auto& row = factoryPresetFiles.front();
    int size = 0;
    const auto* data = lookupEmbeddedResource (row.resourceName, size);
    ASSERT_NE (data, nullptr);
    const auto original = juce::parseXML (juce::String::fromUTF8 (data, size));
    ASSERT_NE (original, nullptr);
    library.rescanPresets(); // the library folder listed, as the instance's first listing does
    // Cleared so the log holds only what the save sends.
    log.events.clear();

    {
        // The processor's callback lock keeps processBlock from running while the state is
        // replaced.
        const juce::ScopedLock sl (processor.getCallbackLock());
        processor.getManager().loadPresetState (*original);
    }

    // Name, author and description come from the factory document itself, so the written file can
    // match its bytes only if the save adds nothing of its own.
    const Item item { original->getStringAttribute ("name"), original->getStringAttribute ("author"),
                      original->getChildByName ("description")->getAllSubText(), true };
    // saveNow is true only for a save that ends written; asking first or refusing gives false, as
    // later tests rely on.
    ASSERT_TRUE (testing_support::saveNow (library, item));

    // Attribute and child order, CR LF line ends and the 60-column wrap all match.
    juce::MemoryBlock written;
    ASSERT_TRUE ((folder / row.fileName).loadFileAsData (written));
    // Compared as bytes, not as parsed XML, so any difference in formatting fails.
    EXPECT_EQ (written, juce::MemoryBlock (data, (size_t) size));

    EXPECT_EQ (library.getCurrentPresetName(), item.name);
    EXPECT_TRUE (library.containsPresetWithName (item.name));
    // The save's own news come first (the listing that follows a write may add its own after).
    const juce::StringArray saved ("current:" + item.name, "authorList", "presetList", "overrideChecked");
    EXPECT_EQ (log.firstOf (saved), saved) << log.events.joinIntoString (", ");
    // Nothing was asked about or refused.
    EXPECT_TRUE (dialogs->log.isEmpty());
}

// A whole instance closes, its pool busy, with a save its page handed over as it went with the
// editor, waiting for a listing of a folder another program has changed. It is written with the
// chord set as it was when the page went, before the instance's models go.
TEST (PresetSavingAsAnInstanceCloses, EverySaveAskedForIsWrittenWithItsChordSet)
{
    testing_support::ScratchFolder scratch;
    const auto folder = scratch / "library";
    writePreset (folder / "Sub/Keep.krvl", "Keep", "B");
    // The pool outlives the instance, as other instances keep it in a host.
    const auto pool = KrThreadPool::getShared();
    auto processor = std::make_unique<KrProcessor>();
    auto& library = processor->getManager().getLibraryManager();
    auto& model = processor->getManager().getChordsModel();
    // The instance uses the pool held here, so saturating that pool below also stalls this
    // instance's file work.
    ASSERT_EQ (pool.get(), &processor->getManager().getThreadPool());
    library.setLibraryPath (folder);
    library.rescanPresets();

    // Waits until the folder's modification time can differ from the listing's, so the write that
    // follows is seen as a change.
    ASSERT_TRUE (testing_support::waitForTheFileClockToPass (folder / "Sub", scratch.get()));
    writePreset (folder / "Sub/Outside.krvl", "Outside", "B");
    // Polls until the library knows its listing is behind the folder, so the save below must wait
    // for a new listing first.
    ASSERT_TRUE (pumpUntil ([&] {
        library.lookForOutsideChanges();
        return library.isListingKnownBehind();
    }));

    {
        const testing_support::SaturatedPool busy (*pool);
        // Scale 7 is the chord set the save must write; 9 comes after the hand-over and must not
        // reach the file.
        model.setScaleIndex (7);
        // savePreset queues the name check, which cannot run while the pool is held.
        library.savePreset ({ "Waited", "A", {}, false });
        ASSERT_TRUE (library.isNameCheckPending());
        // saveWithoutThePage hands the same save over, as a page that goes away does, while the
        // first request is still pending.
        library.saveWithoutThePage ({ "Waited", "A", {}, false }, false, {});
        model.setScaleIndex (9);
        // The instance and its models are destroyed while the pool is still held, so the save runs
        // after them and must already hold scale 7.
        processor.reset();
    }

    // Read with no pumping, so the test relies on the write having ended once the scope above has.
    const auto waited = tables::readXmlFile (folder / "Waited.krvl");
    ASSERT_NE (waited, nullptr) << "the save was dropped";
    EXPECT_TRUE (waited->toString().contains ("scaleIndex=\"7\"")) << waited->toString();
}

TEST_F (LibraryFixture, ANameWithADotKeepsItAndLoadsAgain)
{
    ASSERT_TRUE (testing_support::saveNow (library, { "Lo.Fi", "Orvane", "dusty", false }));
    // The dot stays, and the extension is appended after it.
    EXPECT_EQ (testing_support::filesBelow (folder), juce::StringArray ({ "Lo.Fi.krvl" }));

    // Clearing the current name makes the load below observable.
    setCurrentWithoutLoading ({});
    library.loadPresetWithName ("Lo.Fi");
    // Loading ends asynchronously, so the name is polled.
    EXPECT_TRUE (testing_support::pumpUntil ([this] { return library.getCurrentPresetName() == "Lo.Fi"; }));
}

TEST_F (LibraryFixture, AnEmptyNameSavesNothingAndSaysNothing)
{
    // Each of these cleans to an empty name.
    for (auto name : { "", "   ", "..", "\t\n" })
        EXPECT_FALSE (testing_support::saveNow (library, { name, "A", "d", false })) << name;

    // A refused name does not even create the library folder.
    EXPECT_FALSE (folder.exists());
    EXPECT_TRUE (dialogs->log.isEmpty());
    EXPECT_TRUE (log.events.isEmpty());
}

// The save's one file is looked at and written on the pool, never on the message thread (a file
// on a slow or network disk would stall the editor): while every thread of the pool is busy, a
// save reads and writes nothing and says it is on its way; it lands once the pool runs it. A
// preset of the name still asks first, and a file of another preset is still refused, from there.
TEST_F (LibraryFixture, ASaveLooksAtAndWritesItsFileOnThePool)
{
    writePreset (folder / "Own.krvl", "Own", "old author");
    writePreset (folder / "Taken.krvl", "Someone Else");
    library.rescanPresets();

    // Own.krvl holds a preset of the same name, so replacing it needs confirmation. Taken.krvl
    // holds the preset 'Someone Else', so the name 'Taken' is refused even when confirmed, with
    // one alert.
    const struct
    {
        const char* name;
        bool replaceConfirmed;
        KrLibraryManager::SaveOutcome outcome;
        // nullptr means the folder's contents must be unchanged after the save.
        const char* author; // of the file Own.krvl or Fresh.krvl afterwards
    } cases[] {
        { "Fresh", false, KrLibraryManager::SaveOutcome::saved, "A" },
        { "Own", false, KrLibraryManager::SaveOutcome::asksFirst, "old author" },
        { "Own", true, KrLibraryManager::SaveOutcome::saved, "A" },
        { "Taken", true, KrLibraryManager::SaveOutcome::refused, nullptr },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The whole folder's contents, compared while the pool is held and again after a refusal.
        const auto before = testing_support::contentsBelow (folder);
        const auto alertsBefore = dialogs->log.size();

        {
            // With every pool thread busy, savePreset must return without touching the folder or
            // deciding anything.
            const testing_support::SaturatedPool busy (owner.getThreadPool());
            library.savePreset ({ c.name, "A", {}, false }, c.replaceConfirmed);

            EXPECT_TRUE (library.isNameCheckPending()) << "the page shows the save on its way";
            EXPECT_EQ (testing_support::contentsBelow (folder), before) << "the message thread wrote";
            EXPECT_EQ (dialogs->log.size(), alertsBefore) << "the message thread decided";
        }

        // drainAll runs what the pool posted to the message thread; the loop ends once the check
        // is over.
        ASSERT_TRUE (pumpUntil ([&] {
            KrMessageThreadPump::getShared()->drainAll();
            return ! library.isNameCheckPending();
        }));
        EXPECT_EQ (library.takeSaveOutcome (c.name), c.outcome);
        EXPECT_EQ (library.isPresetOverrideNeeded(), c.outcome == KrLibraryManager::SaveOutcome::asksFirst);
        EXPECT_EQ (dialogs->log.size(), alertsBefore + (c.outcome == KrLibraryManager::SaveOutcome::refused ? 1 : 0));

        if (c.author != nullptr)
            EXPECT_EQ (library.findPresetWithName (c.name) != nullptr ? library.findPresetWithName (c.name)->author : juce::String(), c.author);
        else
            EXPECT_EQ (testing_support::contentsBelow (folder), before);
    }

    // The refusal of 'Taken' leaves the current name at the last preset saved.
    EXPECT_EQ (library.getCurrentPresetName(), "Own");
}

TEST_F (LibraryFixture, SavingReplacesOnlyThePresetsOwnFile)
{
    writePreset (folder / "Own.krvl", "Own", "old author");
    writePreset (folder / "Taken.krvl", "Someone Else");
    (folder / "Broken.krvl").replaceWithText ("not a preset");
    (folder / "Folder.krvl").createDirectory();
    library.rescanPresets();
    const auto before = testing_support::contentsBelow (folder);

    // A file holding another preset, a file that is not XML and a folder named like the preset
    // each block the save.
    for (auto name : { "Taken", "Broken", "Folder" })
        EXPECT_FALSE (testing_support::saveNow (library, { name, "A", {}, false })) << name;

    // Builds the entry the dialog log records for a file that is kept, with its reason.
    const auto kept = [this] (const juce::String& name, const juce::String& why) {
        return "10:" + KrAlerts::presetFileAndReason (name, folder / (name + ".krvl"), why);
    };
    EXPECT_EQ (dialogs->log, juce::StringArray (kept ("Taken", "it holds the preset \"Someone Else\", which is never replaced by another"),
                                                kept ("Broken", "it is no preset Velamor reads (it is not a well-formed XML document within the limits of the files Velamor reads) and is never replaced"),
                                                kept ("Folder", "a folder of that name is in the way")));
    EXPECT_FALSE (library.isPresetOverrideNeeded()) << "a file that is never replaced is never asked about";
    EXPECT_EQ (testing_support::contentsBelow (folder), before);
    // No save succeeded, so no preset became current.
    EXPECT_TRUE (library.getCurrentPresetName().isEmpty());

    // The name is cleaned to 'Own' before matching, and with the replace confirmed, the existing
    // file gets the new author.
    ASSERT_TRUE (testing_support::saveNow (library, { " Own ", "new author", {}, false }, true));
    EXPECT_EQ (library.findPresetWithName ("Own")->author, "new author");
}

// Two instances sharing a library folder save the same new name at the same moment: each looks
// at the one file before it writes, and neither finds it there. Only one may write it; the other
// ends asking, as a save over a preset does, and its author's preset is never replaced unasked.
TEST_F (LibraryFixture, OfTwoInstancesSavingOneNewNameAtOnceOnlyOneWritesAndTheOtherAsks)
{
    // A second library owner on the same folder, as another instance would be.
    testing_support::LibraryTestOwner otherOwner;
    auto& other = otherOwner.getLibraryManager();
    other.setLibraryPath (folder);
    other.rescanPresets();
    // Both share one pool, so holding it makes both saves wait and then start together.
    ASSERT_EQ (&owner.getThreadPool(), &otherOwner.getThreadPool());
    using Outcome = KrLibraryManager::SaveOutcome;
    juce::StringArray bothWrote, neitherWrote;

    // Sixty names make it likely that some pairs of saves really overlap.
    for (int i = 0; i < 60; ++i)
    {
        const auto name = "Same " + juce::String (i);

        {
            // Both saves wait for the pool and then run side by side.
            const testing_support::SaturatedPool busy (owner.getThreadPool());
            library.savePreset ({ name, "Mine", {}, false });
            other.savePreset ({ name, "Theirs", {}, false });
        }

        ASSERT_TRUE (testing_support::waitForTheFileWork (library));
        ASSERT_TRUE (testing_support::waitForTheFileWork (other));
        const auto mine = library.takeSaveOutcome (name), theirs = other.takeSaveOutcome (name);
        // Neither save may be refused, since the file either save finds holds a preset of the same
        // name, which is one to ask about.
        ASSERT_TRUE (mine == Outcome::saved || mine == Outcome::asksFirst) << name << ": " << (int) mine << ", " << dialogs->log.joinIntoString (", ");
        ASSERT_TRUE (theirs == Outcome::saved || theirs == Outcome::asksFirst) << name << ": " << (int) theirs << ", " << otherOwner.getAlertPresenter().getLog().joinIntoString (", ");

        // Both writing would mean one replaced the other's preset unasked; neither writing would
        // leave the name unsaved.
        if (mine == Outcome::saved && theirs == Outcome::saved)
            bothWrote.add (name);
        else if (mine != Outcome::saved && theirs != Outcome::saved)
            neitherWrote.add (name);
        else
            EXPECT_EQ (library::readPresetEntry (folder / (name + ".krvl")).author, mine == Outcome::saved ? "Mine" : "Theirs")
                << name << ": the file is not the one of the save that wrote";
    }

    EXPECT_TRUE (bothWrote.isEmpty()) << bothWrote.joinIntoString (", ");
    EXPECT_TRUE (neitherWrote.isEmpty()) << neitherWrote.joinIntoString (", ");
    EXPECT_TRUE (dialogs->log.isEmpty()) << dialogs->log.joinIntoString (", ");
    EXPECT_TRUE (otherOwner.getAlertPresenter().getLog().isEmpty());
}

TEST_F (LibraryFixture, TheOverwriteCheckLooksForTheCleanedNameExactly)
{
    writePreset (folder / "Foo.krvl", "Foo");
    writePreset (folder / "Factory/Bass.krvl", "Bass");
    library.rescanPresets();
    log.events.clear();

    // The check uses the cleaned name, is case-sensitive and looks into subfolders such as
    // Factory; an empty name never matches.
    const std::pair<const char*, bool> cases[] = { { "Foo", true }, { " Foo ", true }, { "foo", false }, { "Bass", true }, { "bass", false }, { "", false } };

    for (const auto& [name, expected] : cases)
    {
        library.checkIfPresetShouldBeOverride (name);
        EXPECT_EQ (library.isPresetOverrideNeeded(), expected) << name;
    }

    // Six checks give six events, the first being the check's own.
    EXPECT_EQ (log.events.size(), 6);
    EXPECT_EQ (log.events[0], "overrideChecked");
}

// A second file of that name in the library folder would hide one of the two: the save asks, and
// replaces the factory preset's own file.
TEST_F (LibraryFixture, SavingANameAFactoryPresetUsesAsksAndThenReplacesThatPreset)
{
    writePreset (folder / "Factory/Blues Roots.krvl", "Blues Roots", "Quillon");
    library.rescanPresets();
    const auto before = testing_support::contentsBelow (folder);

    // The first save asks, because the name is taken in Factory; nothing is written and no alert
    // appears.
    EXPECT_FALSE (testing_support::saveNow (library, { "Blues Roots", "Me", "mine", false }));
    EXPECT_TRUE (library.isPresetOverrideNeeded());
    EXPECT_EQ (testing_support::contentsBelow (folder), before) << "nothing written before the answer";
    EXPECT_TRUE (dialogs->log.isEmpty());

    ASSERT_TRUE (testing_support::saveNow (library, { "Blues Roots", "Me", "mine", false }, true));
    // The confirmed save rewrites the file in Factory instead of adding one at the top, so only
    // one file holds the name.
    EXPECT_EQ (testing_support::filesBelow (folder), juce::StringArray ({ "Factory/Blues Roots.krvl" }));
    EXPECT_EQ (library.findPresetWithName ("Blues Roots")->author, "Me");
    EXPECT_EQ (library.getPresetFilePath ("Blues Roots"), (folder / "Factory/Blues Roots.krvl").getFullPathName());
}

//==============================================================================================
TEST_F (LibraryFixture, AuthorEditsRewriteThePresetsFileAndRescan)
{
    writePreset (folder / "sub/Pad.krvl", "Pad", "Old");
    // The last argument gives Foreign.krvl a document the library lists but does not take for a
    // preset it may rewrite, as the alert below says.
    writePreset (folder / "Foreign.krvl", "Foreign", "Old", false, {}, "SomethingElse");
    library.rescanPresets();
    const auto foreignBytes = (folder / "Foreign.krvl").loadFileAsString();

    // The trailing newline is cleaned off before the author is written.
    ASSERT_TRUE (library.setPresetAuthor (library.indexOfPresetWithName ("Pad"), "New\n"));
    EXPECT_EQ (juce::parseXML (folder / "sub/Pad.krvl")->getStringAttribute ("author"), "New");
    EXPECT_EQ (library.findPresetWithName ("Pad")->author, "New");

    EXPECT_FALSE (library.setPresetAuthor (library.indexOfPresetWithName ("Foreign"), "New")) << "not a preset: left alone";
    EXPECT_EQ ((folder / "Foreign.krvl").loadFileAsString(), foreignBytes);
    EXPECT_EQ (dialogs->log, juce::StringArray ("10:" + KrAlerts::presetFileAndReason ("Foreign", folder / "Foreign.krvl", "it is not a Velamor preset")));
    // A refused edit also leaves the listing's author as it was.
    EXPECT_EQ (library.findPresetWithName ("Foreign")->author, "Old");

    // Indices outside the listing are refused.
    for (auto index : { -1, 99 })
        EXPECT_FALSE (library.setPresetAuthor (index, "New")) << index;
}

TEST_F (LibraryFixture, TheDescriptionEditFollowsThePresetWhenTheListChanges)
{
    writePreset (folder / "Bloom.krvl", "Bloom", "A", false, "old bloom");
    writePreset (folder / "Cedar.krvl", "Cedar", "A", false, "old cedar");
    library.rescanPresets();

    library.setEditDescriptionActive (library.indexOfPresetWithName ("Cedar"), true);
    // Sorted by name, Bloom is 0 and Cedar is 1.
    EXPECT_EQ (library.getEditedPresetIndex(), 1);

    // A preset sorting first arrives while the description is being edited.
    writePreset (folder / "Amber.krvl", "Amber", "A", false, "old amber");
    library.rescanPresets();
    // Amber sorts first, so the edited index moves with Cedar to 2.
    EXPECT_EQ (library.getEditedPresetIndex(), 2);
    log.events.clear();

    // The edit writes Cedar's file, not the file now at index 1, which is Bloom's.
    ASSERT_TRUE (library.setPresetDescription ("new cedar"));
    EXPECT_EQ (descriptionOf (folder / "Cedar.krvl"), "new cedar");
    EXPECT_EQ (descriptionOf (folder / "Bloom.krvl"), "old bloom");
    EXPECT_EQ (descriptionOf (folder / "Amber.krvl"), "old amber");
    EXPECT_EQ (library.findPresetWithName ("Cedar")->description, "new cedar");
    EXPECT_FALSE (library.isEditDescriptionActive());
    EXPECT_EQ (library.getEditedPresetIndex(), -1);
    EXPECT_EQ (log.events[log.events.size() - 1], "editDescription");

    // With no edit active, nothing is written.
    EXPECT_FALSE (library.setPresetDescription ("nobody is edited"));
}

TEST_F (LibraryFixture, TheDescriptionEditLeavesExactlyOneDescriptionAheadOfTheChordSet)
{
    (folder / "None.krvl").create();
    (folder / "None.krvl").replaceWithText ("<KrPresetTag name=\"None\"><chordsModel/></KrPresetTag>");
    (folder / "Many.krvl").replaceWithText ("<KrPresetTag name=\"Many\"><description>one<b/>two</description><chordsModel/></KrPresetTag>");
    library.rescanPresets();

    for (auto name : { "None", "Many" })
    {
        // None has no description, and Many has one with mixed content: an element between two
        // texts.
        library.setEditDescriptionActive (library.indexOfPresetWithName (name), true);
        ASSERT_TRUE (library.setPresetDescription ("fresh")) << name;

        const auto root = juce::parseXML (folder / (juce::String (name) + ".krvl"));
        ASSERT_NE (root, nullptr);
        EXPECT_EQ (root->getChildElement (0)->getTagName(), "description") << name;
        // JUCE keeps text as child elements, so one child means the description is now a single
        // text and the '<b/>' is gone.
        EXPECT_EQ (root->getChildByName ("description")->getNumChildElements(), 1) << name;
        EXPECT_EQ (root->getChildByName ("description")->getAllSubText(), "fresh") << name;
        // The chord set follows right after, so the description was put ahead of it.
        EXPECT_EQ (root->getChildElement (1)->getTagName(), "chordsModel") << name;
    }
}

TEST_F (LibraryFixture, ADescriptionEditOfAVanishedPresetEndsTheEdit)
{
    writePreset (folder / "Gone.krvl", "Gone");
    library.rescanPresets();
    // Index 0 is Gone, the only preset listed.
    library.setEditDescriptionActive (0, true);
    ASSERT_TRUE ((folder / "Gone.krvl").deleteFile());

    // The file is deleted after the listing, so the edit finds no file holding the preset.
    const auto written = library.setPresetDescription ("text");
    EXPECT_FALSE (written);
    EXPECT_EQ (written.getErrorMessage(), KrAlerts::folderAndReason (folder, "no file holding the preset \"Gone\" is in this folder or below it"));
    EXPECT_FALSE (library.isEditDescriptionActive());

    // A write that fails names the file and gives the system's reason.
    writePreset (folder / "Kept.krvl", "Kept");
    library.rescanPresets();
    library.setEditDescriptionActive (0, true);
    {
        // The folder is read-only for this scope, so the write fails with the system's reason.
        const testing_support::ReadOnlyFolder readOnly (folder);
        EXPECT_EQ (library.setPresetDescription ("text").getErrorMessage(),
                   KrAlerts::folderAndReason (folder / "Kept.krvl", "Permission denied"));
    }
    // A failed write also ends the edit.
    EXPECT_FALSE (library.isEditDescriptionActive());
}
