#include "engine/chords/KrChordsModel.h"
#include "library/KrAlerts.h"
#include "library/KrLibraryManager.h"
#include "library/KrPresetFileIndex.h"
#include "support/LibraryTestSupport.h"
#include "support/SaturatedPool.h"
#include "support/TestSupport.h"
#include "support/Watchdog.h"
#include <ctime>
#include <functional>
#include <gtest/gtest.h>
#include <thread>

// The library's list arrives from the pool: a new instance (or a new library folder) waits for
// it, for seconds with a large library, and it can be behind the disk whenever another program
// writes. Nothing the user does meanwhile may act on the list as if it were the whole truth.
namespace
{
using testing_support::HeldScans;
using testing_support::LibraryFixture;
using testing_support::LibraryProcessorFixture;
using testing_support::namesOf;
using testing_support::pumpUntil;
using testing_support::writePreset;
using testing_support::writeSmallPresets;

juce::StringArray sorted (juce::StringArray names)
{
    names.sort (false);
    return names;
}

juce::String authorIn (const juce::File& file)
{
    const auto root = juce::parseXML (file);
    return root != nullptr ? root->getStringAttribute ("author") : juce::String ("<none>");
}

// A library of four presets, two of them in a subfolder, displayed as Bass, Pad (by A), Held,
// Pad Copy (by B).
void writeLibrary (const juce::File& folder)
{
    writePreset (folder / "Pad.krvl", "Pad", "A");
    writePreset (folder / "Bass.krvl", "Bass", "A");
    writePreset (folder / "Sub/Held.krvl", "Held", "B");
    writePreset (folder / "Sub/Pad Copy.krvl", "Pad Copy", "B");
}

const juce::StringArray listedAtFirst { "Bass", "Held", "Pad", "Pad Copy" };

// The calling thread's processor time, in nanoseconds: what it did, whatever else the machine does.
juce::int64 threadProcessorTime()
{
    timespec now {};
    ::clock_gettime (CLOCK_THREAD_CPUTIME_ID, &now);
    return (juce::int64) now.tv_sec * 1000000000 + now.tv_nsec;
}

class FirstListing : public LibraryFixture
{
protected:
    FirstListing() { writeLibrary (folder); }

    bool waitForTheList()
    {
        return testing_support::waitForFirstListing (library) && waitForLoads();
    }

    juce::File incoming = scratch / "Downloads";
};
} // namespace

// Each operation runs while the first listing is held back (as a large library's is); the list
// then arrives, and what the operation did and what waited for the list show in it.
TEST_F (FirstListing, EveryOperationThatConsultsTheListAsksTheDiskOrWaitsForTheList)
{
    const auto other = scratch / "other";
    writePreset (other / "Other.krvl", "Other", "O");

    struct Case
    {
        const char* operation;
        std::function<void()> whileListing;
        std::function<void()> once; // once the list has arrived
    };

    // A save and the overwrite check cannot tell before the list: they say so, and the save
    // page saves again when it arrives (here the test does).
    const auto waitsForTheList = [&] (const juce::String& name) {
        const auto before = testing_support::contentsBelow (folder);
        EXPECT_FALSE (testing_support::saveNow (library, { name, "C", {}, false }, true));
        EXPECT_TRUE (library.isNameCheckPending());
        EXPECT_FALSE (library.isPresetOverrideNeeded());
        EXPECT_EQ (testing_support::contentsBelow (folder), before) << "nothing written before the list";
    };

    const Case cases[] = {
        { "save new", [&] { waitsForTheList ("Fresh"); },
          [&] {
              EXPECT_TRUE (testing_support::saveNow (library, { "Fresh", "C", {}, false }));
              EXPECT_EQ (library.getCurrentPresetName(), "Fresh");
              EXPECT_EQ (sorted (namesOf (library.getAllPresets())), sorted ({ "Bass", "Fresh", "Held", "Pad", "Pad Copy" }));
              EXPECT_EQ (sorted (library.getAuthorList()), sorted ({ "ALL", "A", "B", "C" }));
          } },
        { "save over a preset in a subfolder", [&] { waitsForTheList ("Held"); },
          [&] {
              const auto before = testing_support::contentsBelow (folder);
              EXPECT_FALSE (testing_support::saveNow (library, { "Held", "C", {}, false })) << "asked first";
              EXPECT_TRUE (library.isPresetOverrideNeeded());
              EXPECT_EQ (testing_support::contentsBelow (folder), before);
              EXPECT_TRUE (testing_support::saveNow (library, { "Held", "C", {}, false }, true));
              EXPECT_EQ (authorIn (folder / "Sub/Held.krvl"), "C");
              EXPECT_FALSE ((folder / "Held.krvl").exists()) << "no second file hides the first";
              EXPECT_EQ (library.findPresetWithName ("Held")->author, "C");
          } },
        { "the overwrite check", [&] {
             library.checkIfPresetShouldBeOverride ("Pad Copy");
             EXPECT_TRUE (library.isNameCheckPending());
             EXPECT_FALSE (library.isPresetOverrideNeeded()); },
          [&] {
              library.checkIfPresetShouldBeOverride ("Pad Copy");
              EXPECT_FALSE (library.isNameCheckPending());
              EXPECT_TRUE (library.isPresetOverrideNeeded());
              library.checkIfPresetShouldBeOverride ("Nobody");
              EXPECT_FALSE (library.isPresetOverrideNeeded());
          } },
        { "duplicate", [&] { testing_support::duplicateNow (library, "Pad"); },
          [&] {
              EXPECT_TRUE ((folder / "Pad Copy Copy.krvl").existsAsFile());
              EXPECT_FALSE ((folder / "Pad Copy.krvl").exists()) << "the name a subfolder's preset has is taken";
              EXPECT_TRUE (library.containsPresetWithName ("Pad Copy Copy"));
          } },
        { "three presses of next", [&] {
             for (int i = 0; i < 3; ++i)
                 library.loadNextPreset();

             EXPECT_TRUE (library.isStepWaitingForListing()); },
          [&] { EXPECT_EQ (owner.getAppliedPresets(), juce::StringArray ({ "Held" })); } },
        { "two presses of previous", [&] {
             library.loadPreviousPreset();
             library.loadPreviousPreset(); },
          [&] { EXPECT_EQ (owner.getAppliedPresets(), juce::StringArray ({ "Pad" })); } },
        { "random, then next", [&] {
             library.loadRandomPreset();
             library.loadNextPreset(); },
          [&] {
              ASSERT_EQ (owner.getAppliedPresets().size(), 1);
              EXPECT_TRUE (listedAtFirst.contains (owner.getAppliedPresets()[0]));
          } },
        { "search", [&] { library.setSearchFilterText ("pad"); },
          [&] { EXPECT_EQ (namesOf (library.getDisplayedPresets()), juce::StringArray ({ "Pad", "Pad Copy" })); } },
        { "star", [&] { library.setPresetFavorite ("Pad"); },
          [&] { EXPECT_TRUE (library.findPresetWithName ("Pad")->favorite); } },
        { "load by name", [&] {
             library.loadPresetWithName ("Held");
             EXPECT_TRUE (pumpUntil ([&] { return library.getCurrentPresetName() == "Held"; }, 20000)) << "loads never wait for a listing"; },
          [&] { EXPECT_EQ (owner.getAppliedPresets(), juce::StringArray ({ "Held" })); } },
        { "folder change", [&] {
             library.setNewCustomLibraryPath (other);
             EXPECT_EQ (owner.savedLibraryPaths.getLast(), other); },
          [&] { EXPECT_EQ (namesOf (library.getAllPresets()), juce::StringArray ({ "Other" })); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.operation);
        folder.deleteRecursively();
        writeLibrary (folder);
        library.setSearchFilterText ({});
        library.reset();
        owner.appliedPresets.clear();

        {
            HeldScans held (owner.getThreadPool());
            library.setNewCustomLibraryPath (folder); // listed afresh, behind the held threads
            ASSERT_TRUE (library.isWaitingForFirstListing());

            c.whileListing();

            EXPECT_TRUE (library.isWaitingForFirstListing()) << "the lists wait for the listing";
            EXPECT_TRUE (library.getAllPresets().empty());
            EXPECT_TRUE (library.getAuthorList().isEmpty());
        }

        ASSERT_TRUE (waitForTheList());
        c.once();

        if (library.getLibraryPath() == folder)
        {
            for (const auto& name : listedAtFirst)
                EXPECT_TRUE (library.containsPresetWithName (name)) << name;

            EXPECT_EQ (library.getAuthorList()[0], "ALL");
        }

        dialogs->clear();
    }
}

// The list was taken, then another program wrote presets into a subfolder. Once the pool has
// found the folder changed (as it looks at the name's check, or as a row's menu opens), whatever
// the user does with a name waits for the pool's listing of the changed folder, which tells
// whether it is taken, and nothing is hidden or replaced unasked.
TEST_F (LibraryFixture, AListBehindTheDiskNeverHidesOrReplacesAPresetUnasked)
{
    struct Case
    {
        const char* operation;
        std::function<void()> run;
        std::function<void()> check;
    };

    const Case cases[] = {
        { "save", [&] {
             EXPECT_FALSE (testing_support::saveNow (library, { "Lead", "Me", {}, false }));
             EXPECT_TRUE (library.isNameCheckPending()) << "the name waits for the listing";
             ASSERT_TRUE (waitForLoads());
             EXPECT_FALSE (testing_support::saveNow (library, { "Lead", "Me", {}, false }));
             EXPECT_TRUE (library.isPresetOverrideNeeded());
             EXPECT_EQ (authorIn (folder / "Sub/Lead.krvl"), "Outside") << "left as it was until the answer";
             EXPECT_TRUE (testing_support::saveNow (library, { "Lead", "Me", {}, false }, true)); },
          [&] {
              EXPECT_EQ (authorIn (folder / "Sub/Lead.krvl"), "Me");
              EXPECT_FALSE ((folder / "Lead.krvl").exists());
          } },
        { "rename", [&] { EXPECT_FALSE (testing_support::renameNow (library, library.indexOfPresetWithName ("Pad"), "Lead")); },
          [&] {
              EXPECT_EQ (dialogs->log, juce::StringArray ("1:Lead"));
              EXPECT_TRUE ((folder / "Pad.krvl").existsAsFile());
              EXPECT_FALSE ((folder / "Lead.krvl").exists());
          } },
        { "duplicate", [&] { testing_support::duplicateNow (library, "Pad"); },
          [&] {
              EXPECT_TRUE ((folder / "Pad Copy Copy.krvl").existsAsFile());
              EXPECT_FALSE ((folder / "Pad Copy.krvl").exists());
          } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.operation);
        startWithPadAndBass ("A");
        writePreset (folder / "Sub/Keep.krvl", "Keep", "A");
        library.rescanPresets();
        dialogs->clear();

        ASSERT_TRUE (testing_support::waitForTheFileClockToPass (folder / "Sub", scratch.get()));
        writePreset (folder / "Sub/Lead.krvl", "Lead", "Outside");
        writePreset (folder / "Sub/Pad Copy.krvl", "Pad Copy", "Outside");
        ASSERT_FALSE (library.containsPresetWithName ("Lead"));
        ASSERT_TRUE (pumpUntil ([&] {
            library.lookForOutsideChanges();
            return library.isListingKnownBehind();
        }));

        c.run();
        ASSERT_TRUE (waitForLoads());
        c.check();
    }
}

// A step asked for before the list arrived never loads over what the user chose meanwhile.
TEST_F (LibraryProcessorFixture, AStepWaitingForTheListIsDroppedByALaterChoice)
{
    writeLibrary (folder);
    auto& actions = owner.getActionManager();
    auto& model = owner.getChordsModel();

    struct Case
    {
        const char* choice;
        std::function<void()> make;
        juce::String currentAfter;
        std::function<void()> once = [] {}; // once the list has arrived
    };

    const Case cases[] = {
        { "nothing", [] {}, "Bass" },
        { "a load", [&] {
             library.loadPresetWithName ("Pad Copy");
             ASSERT_TRUE (pumpUntil ([&] { return library.getCurrentPresetName() == "Pad Copy"; }, 20000));
         },
          "Pad Copy" },
        // The save waits for the list (the save page saves again when it arrives); the step
        // never runs.
        { "a save", [&] { ASSERT_FALSE (testing_support::saveNow (library, { "Fresh", "C", {}, false })); }, "Fresh", [&] { ASSERT_TRUE (testing_support::saveNow (library, { "Fresh", "C", {}, false })); } },
        { "a host state", [&] {
             juce::XmlElement state ("state");
             state.createNewChildElement ("libraryManager")->setAttribute ("loadedPreset", "Restored");
             owner.loadState (&state, false);
         },
          "Restored" },
        { "an edit", [&] {
             actions.beginAction();
             model.setGlobalOctave (KrOctaveOptions::up);
             actions.commitAction();
         },
          {} },
        { "an undo", [&] { actions.undo(); }, {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.choice);
        library.reset();
        waitForLoads();

        {
            HeldScans held (owner.getThreadPool());
            library.setNewCustomLibraryPath (folder); // listed afresh, behind the held threads
            library.loadNextPreset();
            c.make();
        }

        ASSERT_TRUE (testing_support::waitForFirstListing (library));
        ASSERT_TRUE (waitForLoads());
        c.once();
        ASSERT_TRUE (waitForLoads());
        EXPECT_EQ (library.getCurrentPresetName(), c.currentAfter);
        EXPECT_FALSE (library.isStepWaitingForListing());
        (folder / "Fresh.krvl").deleteFile();
    }
}

// A step that waited runs as one undo step, as an arrow's click does: undo comes back to the
// state it was taken from.
TEST_F (LibraryProcessorFixture, AStepThatWaitedForTheListIsOneUndoStep)
{
    writePreset (folder / "Pad.krvl", "Pad", "A");
    auto& model = owner.getChordsModel();
    model.setGlobalOctave (KrOctaveOptions::up);

    {
        HeldScans held (owner.getThreadPool());
        library.setNewCustomLibraryPath (folder);
        library.loadNextPreset();
    }

    ASSERT_TRUE (testing_support::waitForFirstListing (library));
    ASSERT_TRUE (pumpUntil ([&] { return library.getCurrentPresetName() == "Pad"; }, 20000));
    ASSERT_TRUE (waitForLoads());
    ASSERT_NE (model.globalOctave.load(), KrOctaveOptions::up) << "the preset's octave";

    owner.getActionManager().undo();
    ASSERT_TRUE (waitForLoads());
    EXPECT_EQ (model.globalOctave.load(), KrOctaveOptions::up);
}

// Asking for a listing while one of the same folder runs (the browser shown, a file changed, a
// star) is served by it: asked for faster than a listing takes, it still ends, and shows the
// program's own changes made meanwhile.
TEST_F (LibraryFixture, ListingsAskedForWhileOneRunsAreServedByIt)
{
    writeSmallPresets (folder / "many", 3000);

    library.rescanPresetsInBackground();
    int asked = 0;

    EXPECT_TRUE (pumpUntil (
        [&] {
            library.rescanPresetsInBackground();

            if (++asked % 50 == 0)
                library.setPresetFavorite ("P7");

            return ! library.isWaitingForFirstListing();
        },
        120000))
        << "asked " << asked << " times";

    ASSERT_TRUE (waitForLoads());
    ASSERT_NE (library.findPresetWithName ("P7"), nullptr);
    const auto starred = juce::parseXML (folder / "many/P7.krvl")->getBoolAttribute ("favorite");
    EXPECT_EQ (library.findPresetWithName ("P7")->favorite, starred) << "the list shows the file as the last star left it";
    EXPECT_EQ (library.getAllPresets().size(), 3000u);
}

// A listing asked for after another program changed the folder sees the change, even while a
// listing that read the folder before the change is still under way (its result waits for the
// message thread here): the browser opened after the write shows the new preset.
TEST_F (FirstListing, AListingAskedForAfterTheFolderChangedSeesTheChange)
{
    library.setNewCustomLibraryPath (folder);
    ASSERT_TRUE (library.isWaitingForFirstListing());

    // The listing has read the folder; its result is queued for the message thread.
    for (const auto end = juce::Time::getMillisecondCounterHiRes() + 60000.0;
         owner.getThreadPool().getNumJobs() > 0 && juce::Time::getMillisecondCounterHiRes() < end;)
        juce::Thread::sleep (1);

    ASSERT_EQ (owner.getThreadPool().getNumJobs(), 0);
    ASSERT_TRUE (library.isWaitingForFirstListing());
    ASSERT_TRUE (testing_support::waitForTheFileClockToPass (folder / "Sub", scratch.get(), false));
    writePreset (folder / "Sub/Outside.krvl", "Outside", "O");

    library.rescanPresetsInBackground(); // the browser opens

    EXPECT_TRUE (pumpUntil ([this] { return library.containsPresetWithName ("Outside"); }, 60000));
    EXPECT_TRUE (waitForTheList());

    for (const auto& name : listedAtFirst)
        EXPECT_TRUE (library.containsPresetWithName (name)) << name;
}

// A folder change, a reset and the import dialog never list the library on the message thread,
// nor hold the library's lock while it is listed: loads go on meanwhile.
TEST_F (FirstListing, FolderChangesResetsAndImportsListOnThePool)
{
    library.rescanPresets();
    const auto other = scratch / "other";
    writePreset (other / "Other.krvl", "Other", "O");

    const struct
    {
        const char* operation;
        std::function<void()> run;
        bool listsAfresh;
    } cases[] {
        { "folder change", [&] { library.setNewCustomLibraryPath (other); }, true },
        { "the import dialog", [&] { library.openImportPresetsDialog(); }, false },
        { "an import of nothing", [&] { library.importPresetFiles ({}); }, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.operation);
        const auto before = namesOf (library.getAllPresets());

        {
            HeldScans held (owner.getThreadPool());
            c.run();
            EXPECT_TRUE (library.isBackgroundScanPending());
            EXPECT_EQ (library.isWaitingForFirstListing(), c.listsAfresh);

            if (! c.listsAfresh)
            {
                EXPECT_EQ (namesOf (library.getAllPresets()), before) << "the list stays until the listing arrives";
            }

            library.loadPresetWithName (library.getLibraryPath() == other ? "Other" : "Pad");
            EXPECT_TRUE (pumpUntil ([&] { return owner.getAppliedPresets().size() == 1; }, 20000)) << "a load goes on";
        }

        ASSERT_TRUE (pumpUntil ([&] { return ! library.isBackgroundScanPending(); }, 60000));
        owner.appliedPresets.clear();
        dialogs->clear();
    }

    EXPECT_EQ (namesOf (library.getAllPresets()), juce::StringArray ({ "Other" }));
}

// Every listed file has gone (the folder moved away): one press of next tries each row once (on
// the pool), drops them all in one pass and says once why none could be loaded. The message
// thread's share is measured in its own processor time, against one sort and filter of the same
// list in the same run: a drop that rebuilt the list for each row took it minutes.
TEST_F (LibraryFixture, AStepOverTenThousandGoneRowsDropsThemInOnePass)
{
    constexpr int count = 10000;
    writeSmallPresets (folder, count);

    library.rescanPresets();
    ASSERT_EQ (library.getAllPresets().size(), (size_t) count);

    auto started = threadProcessorTime();
    library.sortAndFilterPresets();
    const auto onePass = threadProcessorTime() - started;

    ASSERT_TRUE (folder.moveFileTo (scratch / "moved"));

    {
        const testing_support::Watchdog watchdog ("a step over ten thousand gone rows", 600);
        started = threadProcessorTime();
        library.loadNextPreset();
        ASSERT_TRUE (pumpUntil ([&] { return ! dialogs->log.isEmpty(); }, 600000));
    }

    const auto step = threadProcessorTime() - started;
    EXPECT_LT (step, 20 * onePass) << "the message thread's processor time, in microseconds: " << step / 1000
                                   << " for the step, " << onePass / 1000 << " for one pass";

    EXPECT_TRUE (library.getAllPresets().empty());
    EXPECT_TRUE (library.getDisplayedPresets().empty());
    ASSERT_EQ (dialogs->log.size(), 1);
    EXPECT_TRUE (dialogs->log[0].endsWith ("and " + juce::String (count - 1) + " more presets that cannot be loaded"));
    EXPECT_TRUE (owner.getAppliedPresets().isEmpty());
}

namespace
{
// Another program (a sync client, another instance) that makes and removes a small file in a
// subfolder over and over, faster than the library can be listed, until it is destroyed.
class KeepsChangingAFolder
{
public:
    explicit KeepsChangingAFolder (const juce::File& folderToChange)
        : file (folderToChange.getChildFile ("sync.part")),
          other ([this] {
              while (! stop)
              {
                  file.replaceWithText ("x");
                  file.deleteFile();
                  std::this_thread::yield();
              }
          })
    {
    }

    ~KeepsChangingAFolder()
    {
        stop = true;
        other.join();
    }

private:
    const juce::File file;
    std::atomic<bool> stop { false };
    std::thread other;
};
} // namespace

// While another program keeps changing a subfolder, a save, a rename and a duplicate each land:
// once the pool has found the folder changed, each waits for one listing that runs to its end,
// and that listing decides, however the folder changed meanwhile. (Each used to wait for a
// listing during which no folder changed: listing after listing, for as long as the other program
// ran.)
TEST_F (LibraryFixture, ASaveARenameAndADuplicateLandWhileAnotherProgramKeepsChangingASubfolder)
{
    writeSmallPresets (folder / "many", 2000, 20);
    writePreset (folder / "Pad.krvl", "Pad", "A");
    writePreset (folder / "Bass.krvl", "Bass", "A");
    library.rescanPresets();

    const auto save = [&] { return testing_support::saveNow (library, { "Fresh", "Me", {}, false }); };
    const struct
    {
        const char* operation;
        std::function<void()> run;
        std::function<void()> again; // the save page saves again as the list arrives
        juce::File written;
    } cases[] {
        { "save", save, save, folder / "Fresh.krvl" },
        { "rename", [&] { testing_support::renameNow (library, library.indexOfPresetWithName ("Bass"), "Lead"); }, [] {}, folder / "Lead.krvl" },
        { "duplicate", [&] { testing_support::duplicateNow (library, "Pad"); }, [] {}, folder / "Pad Copy.krvl" },
    };

    const KeepsChangingAFolder other (folder / "many/F3");
    const testing_support::Watchdog watchdog ("operations while another program changes the library", 600);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.operation);

        // The pool finds the folder changed (as it looks at each check of a typed name).
        ASSERT_TRUE (pumpUntil ([&] {
            library.checkIfPresetShouldBeOverride ("Fresh");
            return library.isListingKnownBehind();
        }));

        const auto eventsBefore = log.events.size();
        c.run();
        EXPECT_TRUE (pumpUntil (
            [&] {
                if (! c.written.existsAsFile())
                    c.again();

                return c.written.existsAsFile();
            },
            120000))
            << "still waiting";
        EXPECT_TRUE (c.written.existsAsFile());

        // Each listing taken tells of the authors, as the operation's own change does once.
        int listings = -1;

        for (int i = eventsBefore; i < log.events.size(); ++i)
            listings += log.events[i] == "authorList" ? 1 : 0;

        EXPECT_LE (listings, 3) << "listings taken before it landed";
        EXPECT_TRUE (dialogs->log.isEmpty()) << dialogs->log.joinIntoString ("\n");
    }
}

// A typed name is checked against the list at every keystroke; whether the list is behind the
// disk is learned on the pool: the message thread never looks at a folder for it, however many
// folders the library has, and the list then catches up with what another program wrote.
TEST_F (LibraryFixture, ANameCheckNeverLooksAtTheFoldersOnTheMessageThread)
{
    writeSmallPresets (folder / "many", 400, 200);
    library.rescanPresets();
    ASSERT_TRUE (testing_support::waitForTheFileClockToPass (folder / "many/F7", scratch.get()));
    writePreset (folder / "many/F7/Outside.krvl", "Outside", "Elsewhere");

    const auto looksBefore = KrPresetFileIndex::folderLooksOnThisThread();
    int keystrokes = 0;

    EXPECT_TRUE (pumpUntil (
        [&] {
            library.checkIfPresetShouldBeOverride ("Name " + juce::String (++keystrokes));
            return library.containsPresetWithName ("Outside");
        },
        60000));

    EXPECT_EQ (KrPresetFileIndex::folderLooksOnThisThread() - looksBefore, 0) << "over " << keystrokes << " keystrokes";
}
