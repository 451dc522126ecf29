#include "library/KrLibraryManager.h"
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

// What a listing of the folder finds for a name: the first file of that exact name (without its
// extension) in the listing's order.
juce::String listingFinds (const juce::File& folder, const juce::String& name)
{
    for (const auto& file : library::presetFilesUnder (folder))
        if (file.getFileNameWithoutExtension() == name)
            return file.getFullPathName();

    return {};
}
} // namespace

// The lookup answers from the last scan's listing, and whatever changed in the folder since,
// behind the library's back or by its own operations, it finds what a listing would find.
TEST_F (LibraryFixture, TheFileLookupFindsWhatAListingOfTheFolderWouldFind)
{
    writePreset (folder / "A.krvl", "A");
    writePreset (folder / "sub/B.krvl", "B");
    writePreset (folder / "sub/C.krvl", "C");
    writePreset (folder / "sub/deeper/C.krvl", "C deeper");
    writePreset (folder / "sub/J.krvl", "J");
    writePreset (folder / "sub/K.krvl", "K");
    library.rescanPresets();

    const juce::StringArray names { "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "F Copy", "" };

    const struct
    {
        const char* change;
        std::function<void()> make;
    } changes[] {
        { "nothing", [] {} },
        { "a file removed", [&] { (folder / "sub/B.krvl").deleteFile(); } },
        { "a file added", [&] { writePreset (folder / "sub/D.krvl", "D"); } },
        { "a file added ahead of one of the same name", [&] { writePreset (folder / "C.krvl", "C top"); } },
        { "a folder of files added", [&] { writePreset (folder / "new/deep/E.krvl", "E"); } },
        { "a file renamed", [&] { (folder / "A.krvl").moveFileTo (folder / "F.KRVL"); } },
        { "a folder removed", [&] { (folder / "new").deleteRecursively(); } },
        { "a scan", [&] { library.rescanPresets(); } },
        { "the library's rename", [&] { library.renamePreset (library.indexOfPresetWithName ("D"), "G"); } },
        { "the library's duplicate", [&] { library.duplicatePreset ("F"); } },
        { "the library's star", [&] { library.setPresetFavorite ("F"); } },
        { "the library's save", [&] { library.savePreset ({ "H", "Someone", "d", false }); } },
        { "the library's removal", [&] {
             library.removePreset ("G");
             dialogs->answer (1);
         } },
        { "a file added after the library's operations", [&] { writePreset (folder / "sub/A.krvl", "A again"); } },
        // The library's own write comes after a change from outside, in the same folder, with no
        // lookup between: the outside change is not taken as seen.
        { "a file added ahead of one of the same name, then the library's save", [&] {
             writePreset (folder / "J.krvl", "J top");
             library.savePreset ({ "I", "Someone", "d", false });
         } },
        { "a file added ahead of one of the same name, then the library's star", [&] {
             writePreset (folder / "K.krvl", "K top");
             library.setPresetFavorite ("I");
         } },
        { "a file removed, then the library's star", [&] {
             (folder / "K.krvl").deleteFile();
             library.setPresetFavorite ("I");
         } },
    };

    for (const auto& change : changes)
    {
        SCOPED_TRACE (change.change);
        change.make();

        for (const auto& name : names)
            EXPECT_EQ (library.getPresetFilePath (name), listingFinds (folder, name)) << name;
    }
}

// A file operation shows its own change at once and does not read the whole folder again
// meanwhile (with a large library that froze the editor for seconds): a scan on the pool then
// takes in whatever else changed.
TEST_F (LibraryFixture, AFileOperationShowsItsChangeAtOnceAndTheScanOnThePoolTheRest)
{
    const struct
    {
        const char* operation;
        std::function<void()> run;
        juce::StringArray atOnce;
    } operations[] {
        { "rename", [&] { library.renamePreset (library.indexOfPresetWithName ("Pad"), "Lead"); }, { "Bass", "Lead" } },
        { "duplicate", [&] { library.duplicatePreset ("Pad"); }, { "Bass", "Pad", "Pad Copy" } },
        { "author", [&] { library.setPresetAuthor (library.indexOfPresetWithName ("Pad"), "Zed"); }, { "Bass", "Pad" } },
        { "description", [&] {
             library.setEditDescriptionActive (library.indexOfPresetWithName ("Pad"), true);
             library.setPresetDescription ("new words");
         },
          { "Bass", "Pad" } },
        { "save", [&] { library.savePreset ({ "Keys", "Ann", "d", false }); }, { "Keys", "Bass", "Pad" } },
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

        writePreset (folder / "sub/Other.krvl", "Other", "Bob"); // behind the library's back
        op.run();

        auto atOnce = namesOf (library.getAllPresets());
        auto expectedAtOnce = op.atOnce;
        atOnce.sort (false);
        expectedAtOnce.sort (false);
        EXPECT_EQ (atOnce, expectedAtOnce);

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
