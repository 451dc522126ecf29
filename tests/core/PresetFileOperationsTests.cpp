#include "library/KrAlerts.h"
#include "library/KrPresetNames.h"
#include "support/LibraryTestSupport.h"
#include "support/SaturatedPool.h"
#include "support/ThreadClock.h"
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace
{
using testing_support::filesBelow;
using testing_support::LibraryFixture;
using testing_support::namesOf;
using testing_support::writePreset;

juce::String attributeOf (const juce::File& file, const juce::String& attribute)
{
    const auto root = juce::parseXML (file);
    return root != nullptr ? root->getStringAttribute (attribute, "<missing>") : juce::String ("<unreadable>");
}
} // namespace

// A rename and a duplicate read, move and write their files on the pool, never on the message
// thread: while every thread of the pool is busy they change nothing on disk or in the lists;
// each lands once the pool runs it, in the order asked.
TEST_F (LibraryFixture, ARenameAndADuplicateWorkOnTheirFilesOnThePool)
{
    startWithPadAndBass ("A");
    const auto before = testing_support::contentsBelow (folder);

    {
        const testing_support::SaturatedPool busy (owner.getThreadPool());
        EXPECT_TRUE (library.renamePreset (library.indexOfPresetWithName ("Pad"), "Lead")) << "the move is on its way";
        library.duplicatePreset ("Bass");

        EXPECT_TRUE (library.isFileWorkOnItsWay());
        EXPECT_EQ (testing_support::contentsBelow (folder), before) << "the message thread changed files";
        EXPECT_EQ (namesOf (library.getAllPresets()), juce::StringArray ({ "Bass", "Pad" }));
    }

    ASSERT_TRUE (testing_support::waitForTheFileWork (library));
    EXPECT_EQ (filesBelow (folder), juce::StringArray ({ "Bass Copy.krvl", "Bass.krvl", "Lead.krvl" }));
    EXPECT_EQ (attributeOf (folder / "Bass Copy.krvl", "name"), "Bass Copy");
    EXPECT_EQ (namesOf (library.getAllPresets()), juce::StringArray ({ "Bass", "Bass Copy", "Lead" }));
    EXPECT_TRUE (dialogs->log.isEmpty());
}

TEST_F (LibraryFixture, RenamingTheCurrentPresetMovesItsFileAndTellsTheListsInOrder)
{
    writePreset (folder / "Factory/Pad.krvl", "Pad", "A");
    writePreset (folder / "Bass.krvl", "Bass", "A");
    library.rescanPresets();
    setCurrentWithoutLoading ("Pad");
    log.events.clear();

    ASSERT_TRUE (testing_support::renameNow (library, library.indexOfPresetWithName ("Pad"), "Lead"));

    EXPECT_EQ (filesBelow (folder), juce::StringArray ({ "Bass.krvl", "Factory/Lead.krvl" }));
    EXPECT_EQ (attributeOf (folder / "Factory/Lead.krvl", "name"), "Lead");
    EXPECT_EQ (library.getCurrentPresetName(), "Lead");
    EXPECT_EQ (library.getSelectedPresetName(), "Lead");
    EXPECT_EQ (namesOf (library.getDisplayedPresets()), juce::StringArray ({ "Bass", "Lead" }));
    const juce::StringArray renamed ({ "current:Lead", "authorList", "presetList", "presetList", "selected" });
    EXPECT_EQ (log.firstOf (renamed), renamed) << log.events.joinIntoString (", ");
}

TEST_F (LibraryFixture, RenamingAnotherPresetKeepsTheCurrentAndSelectedNames)
{
    writePreset (folder / "Pad.krvl", "Pad");
    writePreset (folder / "Bass.krvl", "Bass");
    library.rescanPresets();
    setCurrentWithoutLoading ("Bass");
    library.setSelectPreset ("Pad");

    ASSERT_TRUE (testing_support::renameNow (library, library.indexOfPresetWithName ("Pad"), "Lead"));
    EXPECT_EQ (library.getCurrentPresetName(), "Bass");
    EXPECT_EQ (library.getSelectedPresetName(), "Pad");
}

TEST_F (LibraryFixture, ARenameOntoATakenNameOrFileIsRefusedAndChangesNothing)
{
    writePreset (folder / "Pad.krvl", "Pad");
    writePreset (folder / "Lead.krvl", "Listed Elsewhere");
    (folder / "Junk.krvl").replaceWithText ("not xml");
    ASSERT_TRUE ((folder / "Dir.krvl").createDirectory());
    library.rescanPresets();
    const auto before = testing_support::contentsBelow (folder);
    const auto pad = library.indexOfPresetWithName ("Pad");
    const auto refused = [this] (const juce::String& file, const juce::String& why) {
        return juce::String ((int) KrAlerts::renamePresetFailed) + ":Pad\r\n\r\n" + KrAlerts::folderAndReason (folder / file, why);
    };

    struct Case
    {
        juce::String newName;
        juce::String alert; // empty: none
    };

    const Case cases[] = {
        { "Pad", "1:Pad" }, // its own name
        { "Listed Elsewhere", "1:Listed Elsewhere" },
        { "Lead", refused ("Lead.krvl", "it holds the preset \"Listed Elsewhere\", which is never replaced by another") },
        { "Junk", "1:Junk" }, // a file that is no preset, listed under its file name
        { "Dir", refused ("Dir.krvl", "a folder of that name is in the way") },
        { "..", {} }, // nothing usable
    };

    for (const auto& c : cases)
    {
        dialogs->clear();
        log.events.clear();
        EXPECT_FALSE (testing_support::renameNow (library, pad, c.newName)) << c.newName;
        EXPECT_EQ (dialogs->log, c.alert.isEmpty() ? juce::StringArray() : juce::StringArray (c.alert)) << c.newName;
        EXPECT_EQ (testing_support::contentsBelow (folder), before) << c.newName;
    }

    EXPECT_FALSE (testing_support::renameNow (library, 99, "Fresh"));
    EXPECT_EQ (testing_support::contentsBelow (folder), before);
}

// A rename that fails for any reason but a taken name says which file failed and why, and the
// list shows the files as they then are: the typed name does not stay in the row.
TEST_F (LibraryFixture, AFailedRenameNamesTheFileAndTheReasonAndListsTheFilesAsTheyAre)
{
    const auto pad = folder / "Pad.krvl";
    const auto failure = [] (const juce::File& where, const juce::String& why) {
        return juce::String ((int) KrAlerts::renamePresetFailed) + ":Pad\r\n\r\n" + KrAlerts::folderAndReason (where, why);
    };

    struct Case
    {
        const char* situation;
        std::function<std::shared_ptr<void>()> arrange; // what it returns holds the fault while the rename runs
        juce::String alert;
        juce::StringArray listedAfter;
    };

    const Case cases[] = {
        { "read-only folder", [&] { return std::make_shared<testing_support::ReadOnlyFolder> (folder); }, failure (pad, "Permission denied"), { "Bass", "Pad" } },
        { "file gone since the scan", [&] { pad.deleteFile(); return nullptr; }, failure (folder, "no file holding the preset \"Pad\" is in this folder or below it"), { "Bass" } },
        { "file no longer a document", [&] { pad.replaceWithText ("not xml"); return nullptr; }, failure (pad, "it is not a well-formed XML document within the limits of the files Velamor reads"), { "Pad", "Bass" } },
        { "full disk after the move", [&] { return std::make_shared<testing_support::FileSizeLimit> (16); }, failure (folder / "Lead.krvl", "File too large"), { "Bass", "Pad" } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.situation);
        startWithPadAndBass ("A");
        const auto index = library.indexOfPresetWithName ("Pad");
        dialogs->clear();
        log.events.clear();

        {
            const auto fault = c.arrange();
            EXPECT_FALSE (testing_support::renameNow (library, index, "Lead"));
        }

        // A folder changed behind the library's back is listed first.
        ASSERT_TRUE (waitForLoads());
        EXPECT_EQ (dialogs->log, juce::StringArray (c.alert));
        EXPECT_EQ (namesOf (library.getDisplayedPresets()), c.listedAfter);
        EXPECT_TRUE (log.events.contains ("presetList")) << "the rows show the list again";
        EXPECT_FALSE ((folder / "Lead.krvl").exists());
    }

    // The move went back: the preset is as it was.
    EXPECT_EQ (attributeOf (pad, "name"), "Pad");
}

TEST_F (LibraryFixture, DuplicatesGoIntoTheLibraryFolderUnderAFreeCopyName)
{
    writePreset (folder / "Factory/Pad.krvl", "Pad", "A", true, "warm");
    library.rescanPresets();

    testing_support::duplicateNow (library, "Pad");
    testing_support::duplicateNow (library, "Pad");
    EXPECT_EQ (filesBelow (folder), juce::StringArray ({ "Factory/Pad.krvl", "Pad Copy Copy.krvl", "Pad Copy.krvl" }));
    EXPECT_EQ (attributeOf (folder / "Pad Copy Copy.krvl", "name"), "Pad Copy Copy");
    EXPECT_EQ (library.findPresetWithName ("Pad Copy")->description, "warm");
    EXPECT_EQ (log.events[log.events.size() - 1], "presetList");

    // A file that already has the next copy's name belongs to another preset: it is skipped.
    writePreset (folder / "Bass Copy.krvl", "Someone Else");
    writePreset (folder / "Bass.krvl", "Bass");
    library.rescanPresets();
    const auto other = (folder / "Bass Copy.krvl").loadFileAsString();
    testing_support::duplicateNow (library, "Bass");
    EXPECT_EQ ((folder / "Bass Copy.krvl").loadFileAsString(), other);
    EXPECT_TRUE (library.containsPresetWithName ("Bass Copy Copy"));
}

TEST_F (LibraryFixture, FavouriteTogglesTheFileAndAlwaysTellsTheListeners)
{
    (folder / "Plain.krvl").create();
    (folder / "Plain.krvl").replaceWithText ("<KrPresetTag name=\"Plain\"><description/><chordsModel/></KrPresetTag>");
    library.rescanPresets();
    library.setShowOnlyFavoritePresets (true);
    EXPECT_TRUE (library.getDisplayedPresets().empty());
    log.events.clear();

    library.setPresetFavorite ("Plain");
    EXPECT_EQ (attributeOf (folder / "Plain.krvl", "favorite"), "1");
    EXPECT_EQ (namesOf (library.getDisplayedPresets()), juce::StringArray ({ "Plain" })) << "the filter applies at once";

    library.setPresetFavorite ("Plain");
    EXPECT_EQ (attributeOf (folder / "Plain.krvl", "favorite"), "0");
    EXPECT_EQ (log.events, juce::StringArray ({ "favourite", "favourite" }));
    EXPECT_TRUE (dialogs->log.isEmpty());
}

TEST_F (LibraryFixture, RemovingAsksAndMovesOnlyAConfirmedPresetToTheTrash)
{
    const testing_support::PrivateTrash trash (scratch / "data");
    writePreset (folder / "sub/Pad.krvl", "Pad");
    writePreset (folder / "Bass.krvl", "Bass");
    library.rescanPresets();
    setCurrentWithoutLoading ("Pad");
    library.setSelectPreset ("Pad");

    library.removePreset ("Pad");
    ASSERT_EQ (dialogs->log, juce::StringArray ({ "0:Pad" }));
    dialogs->answer (0);
    EXPECT_TRUE ((folder / "sub/Pad.krvl").existsAsFile());
    EXPECT_TRUE (library.containsPresetWithName ("Pad"));

    log.events.clear();
    library.removePreset ("Pad");
    dialogs->answer (1);
    EXPECT_FALSE ((folder / "sub/Pad.krvl").exists());
    EXPECT_TRUE ((scratch / "data/Trash/files/Pad.krvl").existsAsFile());
    EXPECT_TRUE ((scratch / "data/Trash/info/Pad.krvl.trashinfo").loadFileAsString().contains ("\nPath=" + (folder / "sub/Pad.krvl").getFullPathName() + "\n"));
    EXPECT_TRUE (library.getCurrentPresetName().isEmpty());
    EXPECT_TRUE (library.getSelectedPresetName().isEmpty());
    EXPECT_EQ (namesOf (library.getAllPresets()), juce::StringArray ({ "Bass" }));
    EXPECT_EQ (log.events, juce::StringArray ({ "current:", "selected", "authorList", "presetList" }));

    dialogs->clear();
    library.removePreset ("Pad");
    EXPECT_EQ (dialogs->log, juce::StringArray ("12:" + KrAlerts::presetFileAndReason ("Pad", folder, "no file holding the preset \"Pad\" is in this folder or below it")));
    EXPECT_TRUE (dialogs->alerts.front().onResult == nullptr);
}

TEST_F (LibraryFixture, AnAnswerAfterTheLibraryHasGoneIsIgnored)
{
    auto other = std::make_unique<testing_support::LibraryTestOwner>();
    auto& doomed = other->getLibraryManager();
    doomed.setUserDialogs (dialogs);
    doomed.setLibraryPath (folder);
    writePreset (folder / "Pad.krvl", "Pad");
    doomed.rescanPresets();

    doomed.removePreset ("Pad");
    doomed.openImportPresetsDialog();
    other.reset();

    dialogs->answer (1);
    dialogs->choose ({ folder / "Pad.krvl" });
    EXPECT_TRUE ((folder / "Pad.krvl").existsAsFile());
}

//==============================================================================================
TEST_F (LibraryFixture, TheScanFindsTheExtensionInAnyCaseAndListsTheLibraryFolderFirst)
{
    writePreset (folder / "Upper.KRVL", "Upper");
    writePreset (folder / "Mixed.Krvl", "Mixed");
    writePreset (folder / "Factory/Pad.krvl", "Pad", "Factory copy");
    writePreset (folder / "Pad.krvl", "Pad", "My copy");
    writePreset (folder / "A/Pad.krvl", "Pad", "Another copy");
    writePreset (folder / ".hidden/Secret.krvl", "Secret");
    writePreset (folder / ".Temp.krvl", "Temp");
    library.rescanPresets();

    EXPECT_EQ (namesOf (library.getAllPresets()), juce::StringArray ({ "Mixed", "Upper", "Pad" }));
    EXPECT_EQ (library.findPresetWithName ("Pad")->author, "My copy");
    EXPECT_EQ (library.getPresetFilePath ("Pad"), (folder / "Pad.krvl").getFullPathName());
    EXPECT_EQ (library.getPresetFilePath ("Upper"), (folder / "Upper.KRVL").getFullPathName());

    // Deeper levels in path order, whatever order the file system reports.
    ASSERT_TRUE ((folder / "Pad.krvl").deleteFile());
    library.rescanPresets();
    EXPECT_EQ (library.findPresetWithName ("Pad")->author, "Another copy");
}

TEST_F (LibraryFixture, ScannedNamesAreCleanedBeforeTheyCanBecomeFileNames)
{
    writePreset (folder / "x.krvl", "../../Evil\n");
    library.rescanPresets();
    ASSERT_EQ (namesOf (library.getAllPresets()), juce::StringArray ({ "-..-Evil" }));
}

//==============================================================================================
TEST_F (LibraryFixture, HostileNamesNeverLeaveTheLibraryFolder)
{
    // Deep enough that "../.." would still land inside the scratch folder.
    const auto deep = scratch / "one/two/library";
    library.setLibraryPath (deep);
    writePreset (deep / "Pad.krvl", "Pad");
    writePreset (deep / "-..-Hostile.krvl", "../../Hostile"); // found by its cleaned name
    library.rescanPresets();

    const juce::StringArray hostileNames { "../escape", "../../escape", "sub/dir", "/tmp/abs", "..", ".hidden",
                                           "tab\tname", "line\nbreak", "   " };

    auto expectEverythingInside = [&] (const juce::String& step) {
        for (const auto& path : filesBelow (scratch.get()))
            EXPECT_TRUE (path.startsWith ("one/two/library/") && ! path.fromFirstOccurrenceOf ("library/", false, false).containsChar ('/'))
                << step << " wrote " << path;
    };

    for (const auto& name : hostileNames)
    {
        const auto cleaned = KrPresetNames::clean (name);
        const auto expectedFile = deep.getChildFile (cleaned + ".krvl");

        EXPECT_EQ (testing_support::saveNow (library, { name, name, name, false }), cleaned.isNotEmpty()) << name;
        EXPECT_EQ (expectedFile.existsAsFile(), cleaned.isNotEmpty()) << name;
        expectEverythingInside ("save " + name);
        expectedFile.deleteFile();
        library.rescanPresets();

        EXPECT_EQ (testing_support::renameNow (library, library.indexOfPresetWithName ("Pad"), name), cleaned.isNotEmpty()) << name;
        expectEverythingInside ("rename " + name);

        if (cleaned.isNotEmpty())
        {
            ASSERT_TRUE (testing_support::renameNow (library, library.indexOfPresetWithName (cleaned), "Pad"));
        }

        EXPECT_TRUE (library.setPresetAuthor (library.indexOfPresetWithName ("Pad"), name));
        expectEverythingInside ("author " + name);
    }

    testing_support::duplicateNow (library, "-..-Hostile");
    EXPECT_TRUE ((deep / "-..-Hostile Copy.krvl").existsAsFile());
    expectEverythingInside ("duplicate");
}

//==============================================================================================
namespace
{
// The lists' entry of a preset as "name / author / favourite / description", or "not listed":
// what its row and the information pane show.
juce::String entryOf (KrLibraryManager& library, const juce::String& name)
{
    const auto* entry = library.findPresetWithName (name);

    if (entry == nullptr || library.indexOfPresetWithName (name) < 0)
        return "not listed";

    return entry->name + " / " + entry->author + " / " + (entry->favorite ? "1" : "0") + " / " + entry->description;
}
} // namespace

// In a library folder that cannot be written, every operation that writes leaves every file as it
// was, says once which file failed and the system's reason, and the lists show what the files
// still hold.
TEST_F (LibraryFixture, AFailedWriteLeavesEveryFileAsItWasAndShowsTheAlertOfItsOperation)
{
    const testing_support::PrivateTrash trash (scratch / "data");

    // The trash can be written: only the library cannot.
    for (const auto* sub : { "data/Trash/files", "data/Trash/info" })
    {
        ASSERT_TRUE ((scratch / sub).createDirectory());
        ::chmod ((scratch / sub).getFullPathName().toRawUTF8(), 0777);
    }

    writePreset (folder / "Pad.krvl", "Pad", "A", false, "warm");
    writePreset (folder / "Bass.krvl", "Bass", "A");
    library.rescanPresets();
    const auto before = testing_support::contentsBelow (folder);
    const auto pad = [this] { return library.indexOfPresetWithName ("Pad"); };

    struct Case
    {
        const char* operation;
        std::function<juce::Result()> run; // a failure: the operation reported it itself
        juce::String alert;                // empty: none
    };

    const auto reported = [] (bool ok) { return ok ? juce::Result::ok() : juce::Result::fail ("reported"); };
    const auto notReported = [] { return juce::Result::ok(); };
    const auto denied = [this] (int kind, const juce::String& name, const juce::String& fileName) {
        return juce::String (kind) + ":" + KrAlerts::presetFileAndReason (name, folder / fileName, "Permission denied");
    };
    const auto pressYesAndReport = [this, notReported] {
        dialogs->answer (1);
        return notReported();
    };

    const Case cases[] = {
        { "save new", [&] { return reported (testing_support::saveNow (library, { "Fresh", "A", {}, false })); }, denied (10, "Fresh", "Fresh.krvl") },
        { "save over its own file", [&] { return reported (testing_support::saveNow (library, { "Pad", "A", {}, false }, true)); }, denied (10, "Pad", "Pad.krvl") },
        { "rename", [&] { return reported (testing_support::renameNow (library, pad(), "Lead")); }, denied (KrAlerts::renamePresetFailed, "Pad", "Pad.krvl") },
        { "duplicate", [&] { testing_support::duplicateNow (library, "Pad"); return notReported(); }, denied (10, "Pad Copy", "Pad Copy.krvl") },
        { "favourite", [&] { library.setPresetFavorite ("Pad"); return notReported(); }, denied (10, "Pad", "Pad.krvl") },
        { "author", [&] { return reported (library.setPresetAuthor (pad(), "B")); }, denied (10, "Pad", "Pad.krvl") },
        { "description", [&] { library.setEditDescriptionActive (pad(), true); return library.setPresetDescription ("cold"); }, {} },
        { "remove", [&] { library.removePreset ("Pad"); return pressYesAndReport(); }, "0:Pad|" + denied (12, "Pad", "Pad.krvl") },
        { "export onto a file there", [&] { library.openExportPresetDialog ("Bass"); dialogs->choose ({ folder / "Pad.krvl" }); return notReported(); }, denied (10, "Bass", "Pad.krvl") },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.operation);
        dialogs->clear();
        auto result = juce::Result::ok();

        {
            const testing_support::ReadOnlyFolder readOnly (folder);
            result = c.run();
        }

        EXPECT_EQ (dialogs->log.joinIntoString ("|"), c.alert);
        EXPECT_EQ (testing_support::contentsBelow (folder), before);
        EXPECT_EQ (entryOf (library, "Pad"), "Pad / A / 0 / warm");
        EXPECT_EQ (entryOf (library, "Bass"), "Bass / A / 0 / ");

        if (c.alert.isEmpty())
            EXPECT_EQ (result.getErrorMessage(), KrAlerts::folderAndReason (folder / "Pad.krvl", "Permission denied")) << "for the caller to show";
        else
            EXPECT_TRUE (result.wasOk() || result.getErrorMessage() == "reported");
    }

    EXPECT_TRUE (library.getCurrentPresetName().isEmpty());
}

// A preset whose file was deleted outside since the lists were made: every operation on it says
// there is no file of its name, once, and the preset leaves the lists (a scan that follows would
// list its file under its new name, had it been renamed).
TEST_F (LibraryFixture, AnOperationOnAPresetWhoseFileHasGoneSaysSoAndDropsItsRow)
{
    const auto gone = "12:" + KrAlerts::presetFileAndReason ("Pad", folder, "no file holding the preset \"Pad\" is in this folder or below it");
    const auto goneAs = [&gone] (int kind) { return juce::String (kind) + gone.fromFirstOccurrenceOf (":", true, false); };
    const auto pad = [this] { return library.indexOfPresetWithName ("Pad"); };

    struct Case
    {
        const char* operation;
        std::function<juce::Result()> run;
        juce::String alert; // empty: none, the failure is returned
    };

    const Case cases[] = {
        { "favourite", [&] { library.setPresetFavorite ("Pad"); return juce::Result::ok(); }, goneAs (10) },
        { "author", [&] { library.setPresetAuthor (pad(), "B"); return juce::Result::ok(); }, goneAs (10) },
        { "description", [&] { library.setEditDescriptionActive (pad(), true); return library.setPresetDescription ("cold"); }, {} },
        { "duplicate", [&] { testing_support::duplicateNow (library, "Pad"); return juce::Result::ok(); }, goneAs (10) },
        { "remove", [&] { library.removePreset ("Pad"); return juce::Result::ok(); }, goneAs (12) },
        { "export", [&] { library.openExportPresetDialog ("Pad"); dialogs->choose ({ scratch / "exported.krvl" }); return juce::Result::ok(); }, goneAs (10) },
        { "rename", [&] { testing_support::renameNow (library, pad(), "Lead"); return juce::Result::ok(); },
          juce::String ((int) KrAlerts::renamePresetFailed) + ":Pad\r\n\r\n" + KrAlerts::folderAndReason (folder, "no file holding the preset \"Pad\" is in this folder or below it") },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.operation);
        startWithPadAndBass ("A", "warm");
        ASSERT_TRUE ((folder / "Pad.krvl").deleteFile());
        dialogs->clear();
        log.events.clear();

        const auto result = c.run();

        // A duplicate and a rename run once the changed folder has been listed.
        ASSERT_TRUE (waitForLoads());
        EXPECT_EQ (dialogs->log.joinIntoString ("|"), c.alert);
        EXPECT_EQ (result.wasOk(), c.alert.isNotEmpty());
        EXPECT_EQ (result.getErrorMessage(), c.alert.isEmpty() ? KrAlerts::folderAndReason (folder, "no file holding the preset \"Pad\" is in this folder or below it") : juce::String());
        EXPECT_EQ (namesOf (library.getDisplayedPresets()), juce::StringArray ({ "Bass" }));
        EXPECT_TRUE (log.events.contains ("presetList")) << "the rows show the list again";
        EXPECT_EQ (testing_support::filesBelow (folder), juce::StringArray ({ "Bass.krvl" }));
    }
}

// Each edit reads the preset's file again, through the reader every outside document passes,
// with the scan's limits: on a file of a 50 MB name, of a million references ("&amp;") or of
// random bytes it ends at once (one click on a star once froze the editor for minutes). The
// preset is listed from an ordinary file whose bytes then change behind the library's back. The
// speed itself is measured in the benchmarks; the limit here only tells an edit that ends at
// once from one that holds the message thread for seconds or minutes, working or waiting: what
// the message thread did and waited for counts, not the time a busy machine kept it from running.
TEST_F (LibraryFixture, EditsOfHostileFilesEndAtOnce)
{
    const auto presetWith = [this] (const char* fileName, const juce::String& rootAttributes) {
        const auto file = scratch / fileName;
        juce::FileOutputStream out (file);
        out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<KrPresetTag " << rootAttributes
            << " favorite=\"0\">\r\n  <description>d</description>\r\n  <chordsModel/>\r\n</KrPresetTag>\r\n";
        return file;
    };

    const auto randomBytes = scratch / "random";
    {
        juce::MemoryBlock bytes (5 * 1024 * 1024);
        juce::Random (31).fillBitsRandomly (bytes.getData(), bytes.getSize());
        ASSERT_TRUE (randomBytes.replaceWithData (bytes.getData(), bytes.getSize()));
    }

    const juce::File hostileFiles[] {
        presetWith ("long name", "name=\"" + juce::String::repeatedString ("n", 50 * 1024 * 1024) + "\""),
        presetWith ("references", "name=\"Hostile\" author=\"" + juce::String::repeatedString ("&amp;", 1000 * 1000) + "\""),
        randomBytes,
    };

    const auto file = folder / "Hostile.krvl";
    const auto listed = [this] { return library.indexOfPresetWithName ("Hostile"); };
    const ThreadClock clock;

    const struct
    {
        const char* name;
        std::function<void()> run;
    } edits[] {
        { "favourite", [&] { library.setPresetFavorite ("Hostile"); } },
        { "rename", [&] { testing_support::renameNow (library, listed(), "Renamed"); } },
        { "duplicate", [&] { testing_support::duplicateNow (library, "Hostile"); } },
        { "author", [&] { library.setPresetAuthor (listed(), "Someone"); } },
        { "description", [&] {
             library.setEditDescriptionActive (listed(), true);
             library.setPresetDescription ("new");
         } },
    };

    for (const auto& hostile : hostileFiles)
        for (const auto& edit : edits)
        {
            SCOPED_TRACE (hostile.getFileName() + ", " + edit.name);
            folder.deleteRecursively();
            writePreset (file, "Hostile");
            library.rescanPresets();
            ASSERT_GE (listed(), 0);
            ASSERT_TRUE (file.deleteFile() && hostile.createSymbolicLink (file, true));

            const auto start = clock.read();
            edit.run();
            const auto end = clock.read();
            EXPECT_LT (ThreadClock::ranOrAsleep (start, end), 5000.0) << "the edit held the message thread";

            // A rename or a duplicate runs once the folder, changed behind the library's back, has
            // been listed again: that too ends at once.
            const auto afterListing = testing_support::messageThreadWork ([] {}, [this] { return owner.getThreadPool().getNumJobs() == 0 && ! library.isBackgroundScanPending(); });
            EXPECT_LT (afterListing, 5000.0) << "milliseconds of the message thread's processor time";
        }

    // A document within the limits is edited, its long value cut as the scan cuts it.
    folder.deleteRecursively();
    writePreset (file, "Hostile");
    library.rescanPresets();
    ASSERT_TRUE (hostileFiles[1].copyFileTo (file));
    library.setPresetFavorite ("Hostile");
    EXPECT_EQ (attributeOf (file, "favorite"), "1");
    EXPECT_TRUE (attributeOf (file, "author") == juce::String::repeatedString ("&", 16 * 1024)) << "the value cut to 16 KB";
}
