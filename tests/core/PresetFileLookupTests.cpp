#include "library/KrLibraryManager.h"
#include "library/KrPresetNames.h"
#include "library/PresetFiles.h"
#include "support/LibraryTestSupport.h"
#include "support/TestSupport.h"
#include <functional>
#include <gtest/gtest.h>

namespace
{
using testing_support::LibraryFixture;
using testing_support::namesOf;
using testing_support::pumpUntil;
using testing_support::writePreset;

// What a listing of the folder finds for a preset's name: the first file holding it in the
// listing's order (a file listed under its own file name after every document), else the
// library folder's "<name>.krvl".
juce::String listingFinds (const juce::File& folder, const juce::String& name)
{
    const auto files = library::presetFilesUnder (folder);

    for (const auto namedAfterFile : { false, true })
        for (const auto& file : files)
            if (const auto entry = library::readListedEntry (file); entry.namedAfterFile == namedAfterFile && entry.preset.name == name)
                return file.getFullPathName();

    return KrPresetNames::fileFor (folder, name).getFullPathName();
}
} // namespace

// The lookup answers from the listing behind the lists, by the presets' names, never by listing
// the folder itself: at once after the library's own operations, and once the pool's listing has
// caught up with another program's changes (the library knows its listing is behind: here the
// listing is asked for then, as the browser's opening or a name's check asks), it finds what a
// listing of the folder would find.
TEST_F (LibraryFixture, TheFileLookupFindsWhatAListingOfTheFolderWouldFind)
{
    writePreset (folder / "A.krvl", "A");
    writePreset (folder / "sub/B.krvl", "B");
    writePreset (folder / "sub/C.krvl", "C");
    writePreset (folder / "sub/deeper/C.krvl", "C deeper");
    writePreset (folder / "sub/J.krvl", "J");
    writePreset (folder / "sub/K.krvl", "K");
    writePreset (folder / "sub/X.krvl", "Y");
    library.rescanPresets();

    const juce::StringArray names { "A", "B", "C", "D", "E", "F", "G", "H", "J", "K", "X", "Y", "F Copy", "" };

    const struct
    {
        const char* change;
        std::function<void()> make;
    } changes[] {
        { "nothing", [] {} },
        { "a file removed", [&] { (folder / "sub/B.krvl").deleteFile(); } },
        { "a file added", [&] { writePreset (folder / "sub/D.krvl", "D"); } },
        { "a file added ahead of one of the same preset", [&] { writePreset (folder / "C top.krvl", "C"); } },
        { "a folder of files added", [&] { writePreset (folder / "new/deep/E.krvl", "E"); } },
        { "a file renamed", [&] { (folder / "A.krvl").moveFileTo (folder / "F.KRVL"); } },
        { "a file rewritten with another preset", [&] { writePreset (folder / "sub/X.krvl", "X"); } },
        { "a folder removed", [&] { (folder / "new").deleteRecursively(); } },
        { "a scan", [&] { library.rescanPresets(); } },
        { "the library's rename", [&] { testing_support::renameNow (library, library.indexOfPresetWithName ("D"), "G"); } },
        { "the library's duplicate", [&] { testing_support::duplicateNow (library, "A"); } },
        { "the library's star", [&] { library.setPresetFavorite ("A"); } },
        { "the library's save", [&] { testing_support::saveNow (library, { "H", "Someone", "d", false }); } },
        { "the library's removal", [&] {
             library.removePreset ("G");
             dialogs->answer (1);
         } },
        { "a file added after the library's operations", [&] { writePreset (folder / "sub/A.krvl", "A again"); } },
        // The library's own write comes after a change from outside, in the same folder, with no
        // lookup between: the outside change is not taken as seen.
        { "a file added ahead of one of the same preset, then the library's star", [&] {
             writePreset (folder / "J top.krvl", "J");
             library.setPresetFavorite ("A");
         } },
        { "a file removed, then the library's star", [&] {
             (folder / "J top.krvl").deleteFile();
             library.setPresetFavorite ("A");
         } },
    };

    for (const auto& change : changes)
    {
        SCOPED_TRACE (change.change);
        change.make();

        // A listing that was already on its way may have read the folder before the change: the
        // one that follows it comes after a rest.
        if (! library.isListingCurrent())
        {
            library.rescanPresetsInBackground();
            ASSERT_TRUE (testing_support::pumpUntil ([&] { return library.isListingCurrent(); }));
        }

        ASSERT_TRUE (waitForLoads());
        ASSERT_TRUE (library.isListingCurrent());

        for (const auto& name : names)
            EXPECT_EQ (library.getPresetFilePath (name), listingFinds (folder, name)) << name;
    }
}

// A file operation shows its own change at once and does not read the whole folder again
// meanwhile (with a large library that froze the editor for seconds): a scan on the pool then
// takes in whatever else changed, also what another program wrote while it ran.
TEST_F (LibraryFixture, AFileOperationShowsItsChangeAtOnceAndTheScanOnThePoolTheRest)
{
    const struct
    {
        const char* operation;
        std::function<void()> run;
        juce::StringArray atOnce;
    } operations[] {
        { "rename", [&] { testing_support::renameNow (library, library.indexOfPresetWithName ("Pad"), "Lead"); }, { "Bass", "Lead" } },
        { "duplicate", [&] { testing_support::duplicateNow (library, "Pad"); }, { "Bass", "Pad", "Pad Copy" } },
        { "author", [&] { library.setPresetAuthor (library.indexOfPresetWithName ("Pad"), "Zed"); }, { "Bass", "Pad" } },
        { "description", [&] {
             library.setEditDescriptionActive (library.indexOfPresetWithName ("Pad"), true);
             library.setPresetDescription ("new words");
         },
          { "Bass", "Pad" } },
        { "save", [&] { testing_support::saveNow (library, { "Keys", "Ann", "d", false }); }, { "Keys", "Bass", "Pad" } },
        { "removal", [&] {
             library.removePreset ("Pad");
             dialogs->answer (1);
         },
          { "Bass" } },
    };

    for (const auto& op : operations)
    {
        SCOPED_TRACE (op.operation);
        startWithPadAndBass ("Ann", "old words");
        ASSERT_TRUE (pumpUntil ([&] { return ! library.isBackgroundScanPending(); }, 60000));

        op.run();

        auto atOnce = namesOf (library.getAllPresets());
        auto expectedAtOnce = op.atOnce;
        atOnce.sort (false);
        expectedAtOnce.sort (false);
        EXPECT_EQ (atOnce, expectedAtOnce);

        writePreset (folder / "sub/Other.krvl", "Other", "Bob"); // behind the library's back
        library.rescanPresetsInBackground();                     // as the browser's opening asks

        ASSERT_TRUE (pumpUntil ([&] { return library.containsPresetWithName ("Other"); }, 60000)) << "the scan takes in the rest";
        auto all = namesOf (library.getAllPresets());
        all.sort (false);
        auto expected = op.atOnce;
        expected.add ("Other");
        expected.sort (false);
        EXPECT_EQ (all, expected);
        dialogs->clear();
    }

    // What the operations wrote shows in the entries at once.
    folder.deleteRecursively();
    writePreset (folder / "Pad.krvl", "Pad", "Ann", false, "old words");
    library.rescanPresets();
    library.setPresetAuthor (library.indexOfPresetWithName ("Pad"), "Zed");
    ASSERT_NE (library.findPresetWithName ("Pad"), nullptr);
    EXPECT_EQ (library.findPresetWithName ("Pad")->author, "Zed");
    EXPECT_TRUE (library.getAuthorList().contains ("Zed"));
    EXPECT_FALSE (library.getAuthorList().contains ("Ann")) << "no preset of that author is left";
}
