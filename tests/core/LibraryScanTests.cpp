#include "library/KrLibraryManager.h"
#include "library/KrPresetScan.h"
#include "library/KrThreadPool.h"
#include "support/LibraryTestSupport.h"
#include "support/SaturatedPool.h"
#include "support/TestSupport.h"
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace
{
using testing_support::LibraryFixture;
using testing_support::namesOf;
using testing_support::pumpMessages;
using testing_support::pumpUntil;
using testing_support::SaturatedPool;
using testing_support::writePreset;

juce::StringArray entriesOf (const std::vector<KrLibraryManager::KrPresetItemWithOptions>& presets)
{
    juce::StringArray entries;

    for (const auto& p : presets)
        entries.add (p.name + " / " + p.author);

    return entries;
}

// Waits, without running the message loop, until the pool has no job left: a background scan's
// result then waits for the message thread.
bool waitForIdlePool (KrThreadPool& pool)
{
    for (int i = 0; i < 60000 && pool.getNumJobs() > 0; ++i)
        juce::Thread::sleep (1);

    return pool.getNumJobs() == 0;
}
} // namespace

// Which file of a name is listed, and under which author, follows the listing order (the
// folder's own files first, then each deeper level, each level in code-point order of the
// paths); names are compared exactly after cleaning, so case, composed and decomposed accents
// and surrounding blanks decide. Among many more files than a small library's, the first file
// of each name still wins and every lookup by name finds its entry.
TEST_F (LibraryFixture, TheFirstFileOfANameIsListedAndItsAuthorsInTheOrderFound)
{
    const juce::String composed = juce::CharPointer_UTF8 ("Caf\xc3\xa9");
    const juce::String decomposed = juce::CharPointer_UTF8 ("Cafe\xcc\x81");

    const struct
    {
        const char* file;
        juce::String name, author;
    } files[] {
        { "A-B 1", "A/B", "b" },
        { "A-B 2", "A-B", "Late" }, // the same name once cleaned
        { "Ar", "Pad", "A" },       // before "Pad.krvl" in the listing
        { "Cafe1", composed, "a" },
        { "Cafe2", decomposed, "ALL" }, // another name; the author list holds "ALL" once
        { "Lead1", " Lead ", "b" },
        { "Lead2", "Lead", "Late" }, // the same name once cleaned
        { "Pad", "Pad", "Late" },
        { "Zed", "PAD", "A" },        // another name
        { "sub/pad", "pad", "a" },    // another name
        { "sub/Pad", "Pad", "Late" }, // deeper
    };

    for (const auto& f : files)
        writePreset (folder / (juce::String (f.file) + ".krvl"), f.name, f.author);

    for (auto* broken : { "Broken1.krvl", "Broken2.krvl" })
        (folder / broken).replaceWithText ("not a document");

    constexpr int fillers = 1200;

    for (int i = 0; i < fillers; ++i)
    {
        const auto name = "Fill " + juce::String (i).paddedLeft ('0', 4);
        writePreset (folder / ("fill/" + name + ".krvl"), name, "Filler");
        writePreset (folder / ("fill/late/" + name + ".krvl"), name, "Late");
    }

    library.rescanPresets();

    // The files that are no documents are listed under their own file names.
    juce::StringArray expected { "Broken1 / ", "Broken2 / ", "PAD / A", "Pad / A", decomposed + " / ALL" };

    for (int i = 0; i < fillers; ++i)
        expected.add ("Fill " + juce::String (i).paddedLeft ('0', 4) + " / Filler");

    expected.addArray ({ composed + " / a", "pad / a", "A-B / b", "Lead / b" });
    EXPECT_EQ (entriesOf (library.getAllPresets()), expected);
    EXPECT_EQ (entriesOf (library.getDisplayedPresets()), expected);
    EXPECT_EQ (library.getAuthorList(), juce::StringArray ({ "ALL", "b", "A", "a", "Filler" }));

    // Every lookup finds its own entry, also once the list has lost one.
    library.removePresetWithName ("PAD");
    EXPECT_FALSE (library.containsPresetWithName ("PAD"));
    EXPECT_EQ (library.findPresetWithName ("PAD"), nullptr);

    for (const auto& preset : library.getAllPresets())
    {
        ASSERT_TRUE (library.containsPresetWithName (preset.name)) << preset.name;
        ASSERT_EQ (library.findPresetWithName (preset.name), &preset) << preset.name;
    }

    EXPECT_FALSE (library.containsPresetWithName ("pAD"));
    EXPECT_FALSE (library.containsPresetWithName ("Cafe"));
}

//==============================================================================================
namespace
{
// When the folder's entries were last read (listed), as the file system records it; a listing
// after an earlier time than the folder's last change moves it (relatime, the usual mount).
struct timespec lastListed (const juce::File& folder)
{
    struct stat info
    {};
    ::stat (folder.getFullPathName().toRawUTF8(), &info);
    return info.st_atim;
}

// Takes the folder's time of last listing back to an hour before its last change.
void markUnlisted (const juce::File& folder)
{
    struct stat info
    {};
    ::stat (folder.getFullPathName().toRawUTF8(), &info);
    struct timespec times[2] { info.st_mtim, info.st_mtim };
    times[0].tv_sec -= 3600;
    ::utimensat (AT_FDCWD, folder.getFullPathName().toRawUTF8(), times, 0);
}

bool listedSince (const juce::File& folder, const struct timespec& before)
{
    const auto now = lastListed (folder);
    return now.tv_sec != before.tv_sec || now.tv_nsec != before.tv_nsec;
}
} // namespace

// An instance that goes during a scan tells it to stop: a scan told so while it lists the folder
// lists no further folder (a large library's listing took more than a second to end, which the
// unload waited for), and the scan it ends is not complete.
TEST_F (LibraryFixture, AScanToldToStopWhileListingTheFolderListsNoFurtherFolder)
{
    const juce::StringArray subfolders { "Bass", "Keys", "Pads" };
    writePreset (folder / "Top.krvl", "Top");

    for (const auto& sub : subfolders)
        for (int i = 0; i < 20; ++i)
            writePreset (folder / (sub + "/" + sub + " " + juce::String (i) + ".krvl"), sub + " " + juce::String (i));

    std::vector<struct timespec> before;

    for (const auto& sub : subfolders)
    {
        markUnlisted (folder / sub);
        before.push_back (lastListed (folder / sub));
    }

    const auto probe = folder / "Bass";
    probe.getNumberOfChildFiles (juce::File::findFiles);

    if (! listedSince (probe, before[0]))
        GTEST_SKIP() << "this file system does not record when a folder was listed";

    markUnlisted (probe);
    before[0] = lastListed (probe);

    const auto scan = KrPresetScan::of (
        folder, {}, [] { return true; }, &owner.getThreadPool());
    EXPECT_FALSE (scan.complete);

    for (size_t i = 0; i < before.size(); ++i)
        EXPECT_FALSE (listedSince (folder / subfolders[(int) i], before[i])) << subfolders[(int) i];

    const auto whole = KrPresetScan::of (folder, {}, {}, &owner.getThreadPool());
    EXPECT_TRUE (whole.complete);
    EXPECT_EQ (whole.presets.size(), 61u);

    for (size_t i = 0; i < before.size(); ++i)
        EXPECT_TRUE (listedSince (folder / subfolders[(int) i], before[i])) << subfolders[(int) i] << " listed when not told to stop";
}

//==============================================================================================
// The browser's scan reads the folder on the pool: until the message thread takes its result the
// lists stay as they were, then they change and the listeners hear it as from a rescan.
TEST_F (LibraryFixture, ABackgroundScanChangesTheListsOnlyWhenTheMessageThreadTakesItsResult)
{
    writePreset (folder / "Amber.krvl", "Amber", "A");
    library.rescanPresets();
    writePreset (folder / "Bloom.krvl", "Bloom", "B");
    log.events.clear();

    {
        SaturatedPool busy (owner.getThreadPool());
        library.rescanPresetsInBackground();
        EXPECT_TRUE (library.isBackgroundScanPending());
        pumpMessages (50);
        EXPECT_EQ (namesOf (library.getAllPresets()), juce::StringArray ({ "Amber" }));
        EXPECT_TRUE (log.events.isEmpty());
    }

    ASSERT_TRUE (pumpUntil ([this] { return ! library.isBackgroundScanPending(); }, 60000));
    EXPECT_EQ (namesOf (library.getAllPresets()), juce::StringArray ({ "Amber", "Bloom" }));
    EXPECT_EQ (namesOf (library.getDisplayedPresets()), juce::StringArray ({ "Amber", "Bloom" }));
    EXPECT_EQ (library.getAuthorList(), juce::StringArray ({ "ALL", "A", "B" }));
    EXPECT_EQ (log.events, juce::StringArray ({ "authorList", "presetList", "presetList" }));
}

// A scan started after a background one reads newer files: the background one's result, queued
// or already read, is never taken over it.
TEST_F (LibraryFixture, AScanStartedLaterWinsOverABackgroundScan)
{
    auto& pool = owner.getThreadPool();
    writePreset (folder / "Amber.krvl", "Amber", "A");
    library.rescanPresets();

    // Still queued when the file operation's scan comes.
    {
        SaturatedPool busy (pool);
        library.rescanPresetsInBackground();
        writePreset (folder / "Bloom.krvl", "Bloom", "B");
        library.rescanPresets();
        EXPECT_FALSE (library.isBackgroundScanPending());
    }

    // Already read, its result waiting for the message thread.
    library.rescanPresetsInBackground();
    ASSERT_TRUE (waitForIdlePool (pool));
    writePreset (folder / "Cedar.krvl", "Cedar", "C");
    library.rescanPresets();

    log.events.clear();
    pumpMessages (200);
    EXPECT_EQ (namesOf (library.getAllPresets()), juce::StringArray ({ "Amber", "Bloom", "Cedar" }));
    EXPECT_TRUE (log.events.isEmpty());
    EXPECT_FALSE (library.isBackgroundScanPending());
}

// A star set while the browser's scan is under way is not undone by that scan's result, read
// from the file before the star was written.
TEST_F (LibraryFixture, AStarSetDuringABackgroundScanStaysSet)
{
    writePreset (folder / "Amber.krvl", "Amber", "A");
    library.rescanPresets();
    library.rescanPresetsInBackground();
    ASSERT_TRUE (waitForIdlePool (owner.getThreadPool()));

    library.setPresetFavorite ("Amber");
    ASSERT_TRUE (library.findPresetWithName ("Amber")->favorite);
    ASSERT_TRUE (pumpUntil ([this] { return ! library.isBackgroundScanPending(); }, 60000));
    pumpMessages (50);
    EXPECT_TRUE (library.findPresetWithName ("Amber")->favorite);
}

// The filter the scan's list was filtered with may have changed by the time it arrives.
TEST_F (LibraryFixture, ABackgroundScanIsShownThroughTheFilterAsItIsWhenItArrives)
{
    for (auto name : { "Dark Pad", "Warm Keys" })
        writePreset (folder / (juce::String (name) + ".krvl"), name, "A");

    library.rescanPresets();
    writePreset (folder / "PADS.krvl", "PADS", "A");

    {
        SaturatedPool busy (owner.getThreadPool());
        library.rescanPresetsInBackground();
        library.setSearchFilterText ("pad");
        EXPECT_EQ (namesOf (library.getDisplayedPresets()), juce::StringArray ({ "Dark Pad" }));
    }

    ASSERT_TRUE (pumpUntil ([this] { return ! library.isBackgroundScanPending(); }, 60000));
    EXPECT_EQ (namesOf (library.getDisplayedPresets()), juce::StringArray ({ "Dark Pad", "PADS" }));
}

// An instance may go while its scan still reads: it takes the queued scan away and waits for a
// running one, and the result of a finished one never reaches it.
TEST (LibraryScanLifetime, AnInstanceThatGoesTakesItsScanAlong)
{
    testing_support::ScratchFolder scratch;

    for (int i = 0; i < 2000; ++i)
        writePreset (scratch / ("many/Preset " + juce::String (i) + ".krvl"), "Preset " + juce::String (i), "A");

    for (const auto waitForTheRead : { false, true })
    {
        SCOPED_TRACE (waitForTheRead ? "read, its result queued" : "reading");
        const auto pool = KrThreadPool::getShared(); // outlives the owner
        auto owner = std::make_unique<testing_support::LibraryTestOwner>();
        owner->getLibraryManager().setLibraryPath (scratch / "many");
        owner->getLibraryManager().rescanPresetsInBackground();

        if (waitForTheRead)
        {
            ASSERT_TRUE (waitForIdlePool (*pool));
        }

        owner.reset();
        EXPECT_FALSE (pool->getNamesOfAllJobs (false).contains (KrLibraryManager::scanJobName));
        pumpMessages (100);
    }
}
