/*
 * Tests importing preset files into a library through `importPresetFiles` and
 * `openImportPresetsDialog`, with the copying done on the import job's own thread behind a modal
 * "Please wait." window. A test starts an import, pumps messages with `waitForImport` until the
 * job has gone and the rescan it ends with has finished, then checks the library folder, the list
 * and the questions recorded in `dialogs->log`. The fake dialogs keep a question open until the
 * test answers it, so replace and keep outcomes are checked after the job has ended. `HeldImport`
 * hooks the start of the import's thread to hold it while the test dismisses the window or
 * destroys the library.
 */
#include "library/KrAlerts.h"
#include "support/LibraryTestSupport.h"
#include <atomic>
#include <gtest/gtest.h>
#include <thread>

namespace
{
using testing_support::filesBelow;
using testing_support::LibraryFixture;
using testing_support::pumpMessages;
using testing_support::pumpUntil;
using testing_support::writePreset;

// Imports run for real: the job's thread copies the files while its "Please wait." window is
// up on the (virtual) screen.
class PresetImport : public LibraryFixture
{
protected:
    // The library lists only "Existing" by "Old"; Downloads holds three presets, one in a
    // subfolder and one whose name clashes with the listed one.
    PresetImport()
    {
        writePreset (folder / "Existing.krvl", "Existing", "Old");
        library.rescanPresets();
        writePreset (incoming / "A.krvl", "A", "New");
        writePreset (incoming / "sub/B.krvl", "B", "New");
        writePreset (incoming / "Existing.krvl", "Existing", "New");
    }

    // The import ends with a listing of the library on the pool.
    bool waitForImport()
    {
        // The job's end is not enough, since the library is listed again on the pool afterwards;
        // the 60 s limit allows for slow builds.
        return pumpUntil ([this] { return library.getImportJob() == nullptr && ! library.isBackgroundScanPending(); }, 60000);
    }

    juce::String authorIn (const juce::File& file) const
    {
        // A file that does not parse gives a marker no test expects, so such a file fails the
        // author checks.
        const auto root = juce::parseXML (file);
        return root != nullptr ? root->getStringAttribute ("author") : juce::String ("<unreadable>");
    }

    juce::File incoming = scratch / "Downloads";
};

// Holds the import's thread at its start until released (from any thread), or, once asked to,
// until the thread is told to stop (as the end of its job tells it), however late that comes.
struct HeldImport
{
    void install (KrLibraryManager& library)
    {
        // The hook runs at the start of the import's thread, so the job cannot copy anything until
        // this returns.
        library.onImportStarted = [this] {
            started.signal();

            // Polls the release every millisecond and gives up after 60 s, so a test that never
            // releases cannot hang; once `releaseWhenToldToStop` is called, a stop request from
            // the job's end also breaks out.
            for (const auto end = juce::Time::getMillisecondCounterHiRes() + 60000.0;
                 ! release.wait (1) && juce::Time::getMillisecondCounterHiRes() < end;)
                if (untilToldToStop && juce::Thread::currentThreadShouldExit())
                    break;

            // Set on every way out of the loop, so a test reads it to learn whether the thread
            // reached its end before what it waited on returned.
            threadWentOn = true;
        };
    }

    void releaseWhenToldToStop() { untilToldToStop = true; }

    // Lets a still-held thread go on when a test leaves early, for example after a failed ASSERT.
    ~HeldImport() { release.signal(); }

    juce::WaitableEvent started, release;
    // Atomic because the test's thread sets the flag the import's thread reads, and reads the one
    // that thread sets.
    std::atomic<bool> untilToldToStop { false }, threadWentOn { false };
};
} // namespace

TEST_F (PresetImport, AFolderIsCopiedBehindAProgressWindowAndAClashIsAskedAbout)
{
    // Runs the clash twice, answering 0 (keep) then 1 (replace); the end of each pass puts the
    // folder back as the constructor left it.
    for (const auto answer : { 0, 1 })
    {
        SCOPED_TRACE (answer == 1 ? "YES" : "NO");
        dialogs->clear();

        library.importPresetFiles ({ incoming.getFullPathName() });

        const auto* job = library.getImportJob();
        ASSERT_NE (job, nullptr);
        EXPECT_EQ (job->getAlertWindow()->getName(), "Please wait.");
        EXPECT_TRUE (job->getAlertWindow()->isCurrentlyModal());
        // The folder is searched below its top level: A, sub/B and Existing.
        EXPECT_EQ (job->getFiles().size(), 3);
        testing_support::saveScreenshot (*job->getAlertWindow(), "import-progress");

        ASSERT_TRUE (waitForImport());
        EXPECT_EQ (filesBelow (folder), juce::StringArray ({ "A.krvl", "B.krvl", "Existing.krvl" }));
        EXPECT_TRUE (library.containsPresetWithName ("A") && library.containsPresetWithName ("B")) << "rescanned";
        EXPECT_EQ (authorIn (folder / "Existing.krvl"), "Old") << "nothing replaced before the answer";
        EXPECT_EQ (dialogs->log, juce::StringArray ({ "2:Existing\n" }));
        // B is the last file found, so its folder becomes the next dialog's start.
        EXPECT_EQ (owner.lastPresetsFolder, (incoming / "sub").getFullPathName()) << "the last file's folder";

        dialogs->answer (answer);
        EXPECT_EQ (authorIn (folder / "Existing.krvl"), answer == 1 ? "New" : "Old");
        EXPECT_EQ (filesBelow (folder), juce::StringArray ({ "A.krvl", "B.krvl", "Existing.krvl" })) << "no temporary file left";

        (folder / "A.krvl").deleteFile();
        (folder / "B.krvl").deleteFile();
        // Rewrites the old file so the second pass meets the same clash.
        writePreset (folder / "Existing.krvl", "Existing", "Old");
    }
}

// A preset of the imported file's name anywhere in the library clashes with it, whether the list
// shows it yet or not: a second file of that name in the library folder would hide one of them.
// Replacing writes over the library's file of that name.
TEST_F (PresetImport, APresetOfTheNameInASubfolderIsAClashWithThatFile)
{
    writePreset (folder / "Sub/Deep.krvl", "Deep", "Old");
    writePreset (incoming / "Deep.krvl", "Deep", "New");
    // Written after the listing, so the clash is found in the folder itself and not only in the
    // list.
    ASSERT_FALSE (library.containsPresetWithName ("Deep")) << "written after the list was made";

    library.importPresetFiles ({ (incoming / "Deep.krvl").getFullPathName() });
    ASSERT_TRUE (waitForImport());
    EXPECT_EQ (dialogs->log, juce::StringArray ({ "2:Deep\n" }));
    EXPECT_EQ (filesBelow (folder), juce::StringArray ({ "Existing.krvl", "Sub/Deep.krvl" })) << "nothing copied before the answer";

    // Replacing writes into Sub rather than adding a second "Deep" at the top.
    dialogs->answer (1);
    EXPECT_EQ (authorIn (folder / "Sub/Deep.krvl"), "New");
    EXPECT_EQ (filesBelow (folder), juce::StringArray ({ "Existing.krvl", "Sub/Deep.krvl" }));
}

// A confirmed replace shows in the list at once, as every other write of the library's own.
TEST_F (PresetImport, AConfirmedReplaceShowsInTheListAtOnce)
{
    library.importPresetFiles ({ (incoming / "Existing.krvl").getFullPathName() });
    ASSERT_TRUE (waitForImport());
    ASSERT_EQ (dialogs->log, juce::StringArray ({ "2:Existing\n" }));
    // Until the answer, the list still shows the old author.
    ASSERT_EQ (library.findPresetWithName ("Existing")->author, "Old");

    dialogs->answer (1);
    ASSERT_NE (library.findPresetWithName ("Existing"), nullptr);
    EXPECT_EQ (library.findPresetWithName ("Existing")->author, "New");
    EXPECT_EQ (authorIn (folder / "Existing.krvl"), "New");
}

TEST_F (PresetImport, TheNextDialogStartsInTheFolderOfTheLastImportedFile)
{
    library.openImportPresetsDialog();
    // Stands for the user picking that file in the chooser the call above opened.
    dialogs->choose ({ incoming / "sub/B.krvl" });
    ASSERT_TRUE (waitForImport());
    EXPECT_EQ (owner.lastPresetsFolder, (incoming / "sub").getFullPathName());
    EXPECT_TRUE ((folder / "B.krvl").existsAsFile());

    library.openImportPresetsDialog();
    EXPECT_EQ (dialogs->lastRequest().initialLocation, incoming / "sub");
}

TEST_F (PresetImport, OnlyPresetFilesByFullPathAreTakenAndTheLibrarysOwnFileIsKept)
{
    writePreset (incoming / "Loud.KRVL", "Loud");
    (incoming / "notes.txt").replaceWithText ("not a preset");
    const auto own = (folder / "Existing.krvl").loadFileAsString();

    // Only the first path is taken: the text file, the relative path and the library's own file
    // are all skipped, and the copy gets a lower-case extension.
    library.importPresetFiles ({ (incoming / "Loud.KRVL").getFullPathName(), (incoming / "notes.txt").getFullPathName(),
                                 "Downloads/A.krvl", (folder / "Existing.krvl").getFullPathName() });
    ASSERT_TRUE (waitForImport());

    EXPECT_EQ (filesBelow (folder), juce::StringArray ({ "Existing.krvl", "Loud.krvl" })) << "the preset's file is named after it";
    EXPECT_EQ ((folder / "Existing.krvl").loadFileAsString(), own);
    EXPECT_TRUE (dialogs->log.isEmpty()) << "its own file is no clash";
}

TEST_F (PresetImport, ImportedNamesStayNamesAndFilesStayInTheLibraryFolder)
{
    // The preset's name holds path separators and a newline; the file must still land directly in
    // the library folder.
    writePreset (incoming / "Evil.krvl", "../../Evil\n");

    library.importPresetFiles ({ (incoming / "Evil.krvl").getFullPathName() });
    ASSERT_TRUE (waitForImport());

    // The file is named after the preset's cleaned name, inside the library folder.
    EXPECT_EQ (filesBelow (scratch.get()).joinIntoString ("|"),
               "Downloads/A.krvl|Downloads/Evil.krvl|Downloads/Existing.krvl|Downloads/sub/B.krvl|library/-..-Evil.krvl|library/Existing.krvl");
    EXPECT_TRUE (library.containsPresetWithName ("-..-Evil"));
}

// A copy that fails names the library's file it could not write and the system's reason.
TEST_F (PresetImport, AFailedCopyIsReportedAndKeepsEveryFile)
{
    const auto before = testing_support::contentsBelow (folder);

    {
        // Scoped so the folder is writable again before the final comparison.
        const testing_support::ReadOnlyFolder readOnly (folder);
        library.importPresetFiles ({ (incoming / "A.krvl").getFullPathName(), (incoming / "Existing.krvl").getFullPathName() });
        ASSERT_TRUE (waitForImport());
        EXPECT_EQ (dialogs->log, juce::StringArray ("13:" + KrAlerts::folderAndReason (folder / "A.krvl", "Permission denied"), juce::String ("2:Existing\n")));

        // The first answer dismisses the failure on A; replacing Existing then fails too and adds
        // a third entry to the log.
        dialogs->answer (0); // the copy failure
        dialogs->answer (1);
        EXPECT_EQ (dialogs->log[2], "13:" + KrAlerts::folderAndReason (folder / "Existing.krvl", "Permission denied"));
    }

    // Neither the failed copy nor the failed replace changed any file.
    EXPECT_EQ (testing_support::contentsBelow (folder), before);
}

// Files that are no presets this program reads are refused, with one alert for the import that
// names each of them and says why; they are not copied, so no empty entry joins the list.
TEST_F (PresetImport, FilesThatAreNoReadablePresetsAreRefusedWithTheirReasonsAndNotCopied)
{
    // Four ways to be refused: a truncated XML file, a look file, a non-preset whose name clashes
    // with the listed preset, and a named pipe.
    const auto broken = incoming / "Broken.krvl", look = incoming / "Look.krvl", clashing = incoming / "more/Existing.krvl";
    broken.replaceWithText ("<KrPresetTag name=\"Broken\"");
    look.replaceWithText ("<KrLookTag><look backgroundColour=\"ff445566\"/></KrLookTag>");
    clashing.getParentDirectory().createDirectory();
    clashing.replaceWithText ("not a preset");
    const auto pipe = incoming / "Pipe.krvl";
    // A FIFO is no regular file, so reading it is refused rather than blocking the thread.
    ASSERT_EQ (::mkfifo (pipe.getFullPathName().toRawUTF8(), 0644), 0);

    library.importPresetFiles ({ broken.getFullPathName(), (incoming / "A.krvl").getFullPathName(), look.getFullPathName(),
                                 clashing.getFullPathName(), pipe.getFullPathName() });
    ASSERT_TRUE (waitForImport());

    EXPECT_EQ (filesBelow (folder), juce::StringArray ({ "A.krvl", "Existing.krvl" }));
    EXPECT_EQ (testing_support::namesOf (library.getAllPresets()), juce::StringArray ({ "A", "Existing" }));
    EXPECT_EQ (authorIn (folder / "Existing.krvl"), "Old") << "a refused file is no clash either";

    const juce::String notWellFormed ("it is not a well-formed XML document within the limits of the files Velamor reads");
    // All refusals share one message, each entry separated by a blank line, in the order of the
    // import's paths.
    EXPECT_EQ (dialogs->log, juce::StringArray ("13:" + KrAlerts::folderAndReason (broken, notWellFormed) + "\r\n\r\n"
                                                + KrAlerts::folderAndReason (look, "it is not a Velamor preset") + "\r\n\r\n"
                                                + KrAlerts::folderAndReason (clashing, notWellFormed) + "\r\n\r\n"
                                                + KrAlerts::folderAndReason (pipe, "it is not a regular file")));

    // Past four, the rest are counted.
    dialogs->clear();

    (incoming / "many").createDirectory();

    // Six broken files: four are named and the message ends with "and 2 more".
    for (int i = 0; i < 6; ++i)
        (incoming / "many" / ("Broken " + juce::String (i) + ".krvl")).replaceWithText ("broken");

    library.importPresetFiles ({ (incoming / "many").getFullPathName() });
    ASSERT_TRUE (waitForImport());
    ASSERT_EQ (dialogs->log.size(), 1);
    EXPECT_TRUE (dialogs->log[0].endsWith ("\r\n\r\nand 2 more files that are no presets Velamor reads"));
    EXPECT_EQ (filesBelow (folder), juce::StringArray ({ "A.krvl", "Existing.krvl" }));
}

//==============================================================================================
TEST_F (PresetImport, ADismissedProgressWindowStopsTheJobOnlyAfterItsThreadHasEnded)
{
    // The thread stays held at its start, so the job copies nothing until the test lets it go.
    HeldImport held;
    held.install (library);

    library.importPresetFiles ({ incoming.getFullPathName() });
    ASSERT_TRUE (held.started.wait (60000));
    pumpMessages (300);
    // After 300 pumped messages the job is still there while its thread is held.
    ASSERT_NE (library.getImportJob(), nullptr) << "a running import stays, however long it takes";

    // As the standalone program does before it quits: every modal window is dismissed.
    held.releaseWhenToldToStop();
    // The hook ends only when the thread is told to stop, so `threadWentOn` shows the job waited
    // for its thread instead of leaving it running.
    library.getImportJob()->getAlertWindow()->exitModalState (0);
    ASSERT_TRUE (waitForImport());

    EXPECT_TRUE (held.threadWentOn);
    EXPECT_EQ (filesBelow (folder), juce::StringArray ({ "Existing.krvl" })) << "stopped before the first file";
    EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
}

TEST_F (PresetImport, ALibraryDestroyedDuringAnImportWaitsForItsThread)
{
    // A second library with the same folder and dialogs, so it can be destroyed while the
    // fixture's own library stays.
    auto doomed = std::make_unique<testing_support::LibraryTestOwner>();
    auto& other = doomed->getLibraryManager();
    other.setLibraryPath (folder);
    other.setUserDialogs (dialogs);
    HeldImport held;
    held.install (other);

    other.importPresetFiles ({ incoming.getFullPathName() });
    ASSERT_TRUE (held.started.wait (60000));

    held.releaseWhenToldToStop();
    // Destroying the owner must block until the held thread, told to stop, has returned.
    doomed.reset();

    EXPECT_TRUE (held.threadWentOn) << "the thread ran on to its end before the job went";
    pumpMessages (200);
    EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
    EXPECT_TRUE (dialogs->log.isEmpty()) << "no question from a library that has gone";
}

TEST_F (PresetImport, ARealChooserIsKeptUntilTheNextOneReplacesItOrTheLibraryGoes)
{
    // Without `setUserDialogs`, this library opens real file choosers.
    auto doomed = std::make_unique<testing_support::LibraryTestOwner>();
    auto& other = doomed->getLibraryManager();
    other.setLibraryPath (folder);

    other.openImportPresetsDialog();
    const auto* first = other.getFileChooser();
    ASSERT_NE (first, nullptr);
    pumpMessages (100);

    // Opening the export chooser replaces the import one while it is still open.
    other.openExportPresetDialog ("Existing");
    ASSERT_NE (other.getFileChooser(), nullptr);
    pumpMessages (100);

    // The chooser's modal window goes with the library that owns it.
    doomed.reset();
    EXPECT_TRUE (pumpUntil ([] { return juce::ModalComponentManager::getInstance()->getNumModalComponents() == 0; }));
}
