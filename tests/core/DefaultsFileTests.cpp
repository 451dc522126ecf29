/*
 * Checks how a KrProcessor start reads and writes the plug-in defaults file: the stored
 * update-alert flag and preset folder are taken, a missing file reinstalls the factory presets and
 * is then written, and a file that cannot be read falls back to the default folder and is left as
 * it is. The fixture keeps the real file's contents and puts them back after each test. A marker
 * file in the factory presets folder shows whether a start reinstalled them. A settings folder the
 * program cannot write is also covered.
 */
#include "app/KrProcessor.h"
#include "engine/tables/ApplicationFolders.h"
#include "engine/tables/IdentifierStrings.h"
#include "library/KrLibraryManager.h"
#include "support/LibraryTestSupport.h"
#include "support/TestSupport.h"
#include <gtest/gtest.h>

using tables::ApplicationFolders;
using tables::getApplicationFolders;

namespace
{
// Shared fixture: `file` is the defaults file each start reads, and `marker` disappears only when
// the factory presets folder is replaced.
struct DefaultsFile : ::testing::Test
{
    const juce::File file = getApplicationFolders().appDataFolder.getChildFile ("pluginDefault.krx");
    const juce::File marker = getApplicationFolders().factoryPresetsFolder.getChildFile ("marker.txt");

    // Every test starts with no defaults file and a fresh marker, whatever an earlier run left
    // behind.
    void SetUp() override
    {
        // `hadFile` stays false when there is no file to keep, and TearDown then deletes whatever
        // the test wrote.
        hadFile = file.loadFileAsData (previousFile);
        file.deleteFile();
        marker.getParentDirectory().createDirectory();
        marker.replaceWithText ("left alone unless the factory presets are reinstalled");
    }

    // Later instances of the test process find the file as it was.
    void TearDown() override
    {
        if (hadFile)
            file.replaceWithData (previousFile.getData(), previousFile.getSize());
        else
            file.deleteFile();
    }

    // The folder may not exist after SetUp's deletion; a failed write stops this helper, though
    // not the test that called it.
    void write (const juce::String& text)
    {
        file.getParentDirectory().createDirectory();
        ASSERT_TRUE (file.replaceWithText (text));
    }

    // Gives null when the file is missing or is not XML.
    std::unique_ptr<juce::XmlElement> read() const { return juce::parseXML (file); }

    juce::MemoryBlock previousFile;
    bool hadFile = false;
};
}

TEST_F (DefaultsFile, AMissingFileReinstallsTheFactoryPresetsAndIsWritten)
{
    KrProcessor processor;
    auto& manager = processor.getManager();
    EXPECT_EQ (manager.getLibraryManager().getLibraryPath(), getApplicationFolders().presetsFolder);
    EXPECT_FALSE (marker.exists()) << "the old factory folder goes to the trash";

    // Starting with no file must leave a complete file behind: the state root with version "pv",
    // and a settings child holding the alert flag "1" and the full default preset path.
    const auto root = read();
    ASSERT_NE (root, nullptr);
    EXPECT_TRUE (root->hasTagName (KrIds::stateIdentifier));
    EXPECT_EQ (root->getStringAttribute ("pv"), "1.0.0");
    const auto* settings = root->getChildByName ("pluginDefaultStateXML");
    ASSERT_NE (settings, nullptr);
    EXPECT_EQ (settings->getStringAttribute ("updateAlertActive"), "1");
    EXPECT_EQ (settings->getStringAttribute ("presetPath"), getApplicationFolders().presetsFolder.getFullPathName());
}

TEST_F (DefaultsFile, StoredSettingsAreTaken)
{
    // A well-formed file with the alert switched off and an absolute preset folder.
    write ("<quillonhaus.velamor_State pv=\"1.0.0\"><pluginDefaultStateXML updateAlertActive=\"0\" presetPath=\"/srv/presets\"/></quillonhaus.velamor_State>");
    KrProcessor processor;
    auto& manager = processor.getManager();
    EXPECT_FALSE (manager.updateAlertActive);
    EXPECT_EQ (manager.getLibraryManager().getLibraryPath(), juce::File ("/srv/presets"));
    // Valid stored settings never reinstall the factory presets, so the marker survives.
    EXPECT_TRUE (marker.exists());
}

TEST_F (DefaultsFile, AnUnreadableFileFallsBackToTheDefaultFolderWithoutReinstalling)
{
    // Four ways to be unreadable: not XML, the wrong root, the right root without settings, and a
    // relative preset path; each gives the defaults and no reinstall.
    for (auto text : { "not xml at all <<", "<OtherRoot/>", "<quillonhaus.velamor_State/>",
                       "<quillonhaus.velamor_State><pluginDefaultStateXML presetPath=\"relative/path\"/></quillonhaus.velamor_State>" })
    {
        write (text);
        KrProcessor processor;
        auto& manager = processor.getManager();
        EXPECT_TRUE (manager.updateAlertActive) << text;
        EXPECT_EQ (manager.getLibraryManager().getLibraryPath(), getApplicationFolders().presetsFolder) << text;
        EXPECT_TRUE (marker.exists()) << text;
        // The unreadable text must still be on disk byte for byte after the start.
        EXPECT_EQ (file.loadFileAsString(), juce::String (text)) << "an unreadable file is not rewritten";
    }
}

TEST_F (DefaultsFile, IsWrittenOncePerChangeOfUpdateAlerts)
{
    KrProcessor processor;
    auto& manager = processor.getManager();
    // The start wrote the missing file, so deleting it proves that any file seen afterwards came
    // from the setter.
    ASSERT_TRUE (file.deleteFile());

    // The alert is already on after a start without a file, so this call changes nothing.
    manager.setUpdateAlertActive (true);
    EXPECT_FALSE (file.exists()) << "an unchanged value writes nothing";

    manager.setUpdateAlertActive (false);
    ASSERT_TRUE (file.exists());
    EXPECT_EQ (read()->getChildByName ("pluginDefaultStateXML")->getStringAttribute ("updateAlertActive"), "0");
}

TEST_F (DefaultsFile, KeepsTheFolderTheLibraryIsGiven)
{
    KrProcessor processor;
    auto& library = processor.getManager().getLibraryManager();
    testing_support::ScratchFolder scratch;

    // Choosing a folder saves the defaults at once, with the folder's full path.
    library.setNewCustomLibraryPath (scratch.get());
    ASSERT_TRUE (file.exists());
    EXPECT_EQ (read()->getChildByName ("pluginDefaultStateXML")->getStringAttribute ("presetPath"), scratch.get().getFullPathName());

    // Later instances find the default folder again.
    library.setNewCustomLibraryPath (getApplicationFolders().presetsFolder);
    EXPECT_EQ (read()->getChildByName ("pluginDefaultStateXML")->getStringAttribute ("presetPath"),
               getApplicationFolders().presetsFolder.getFullPathName());
}

//==============================================================================================
// A settings folder the program cannot write, in an otherwise fresh home: the user's folder owned
// by another user (read-only to the program), or a file where the folder should be. Each start
// tells the user once, naming the folder and the reason; the Factory folder, which the missing
// defaults file would have sent to the trash at every start, stays with the user's changes.
namespace
{
// One way of making the settings folder unwritable; `what` labels the trace and `ofAnotherUser`
// chooses between a locked folder and a plain file in its place.
struct UnwritableSettingsFolder
{
    const char* what;
    bool ofAnotherUser;

    // For the other user's folder only the folder is made here; start locks it.
    void makeUnwritable (const testing_support::FreshHomeFolders& home) const
    {
        if (ofAnotherUser)
        {
            home.settingsFolder.createDirectory();
            return;
        }

        home.settingsFolder.getParentDirectory().createDirectory();
        home.settingsFolder.replaceWithText ("not a folder");
    }

    juce::String reason (const testing_support::FreshHomeFolders& home) const
    {
        // The reason the alert is expected to give, either the system's permission error or the
        // path named as a file.
        return ofAnotherUser ? juce::String ("Permission denied") : home.settingsFolder.getFullPathName() + " is a file, not a folder";
    }

    // One start of the program (the standalone program's, or one plug-in instance's). The
    // program acts as an unprivileged user while the folder is another user's (ReadOnlyFolder),
    // so the rest of the home is open to it.
    template <typename Check>
    void start (const testing_support::FreshHomeFolders& home, Check check) const
    {
        // The lock lasts only for this start and is lifted when `locked` is destroyed on return.
        std::optional<testing_support::ReadOnlyFolder> locked;

        if (ofAnotherUser)
            locked.emplace (home.settingsFolder);

        KrProcessor processor;
        // Checks run only after the library's first listing, so the preset count and names are
        // complete.
        ASSERT_TRUE (testing_support::waitForFirstListing (processor.getManager().getLibraryManager()));
        check (processor.getManager());
    }
};
} // namespace

TEST (DefaultsFileUnwritable, EachStartSaysSoOnceAndTheFactoryFolderIsNeverTrashed)
{
    for (const auto& c : { UnwritableSettingsFolder { "a settings folder of another user's", true },
                           UnwritableSettingsFolder { "a file where the settings folder should be", false } })
    {
        SCOPED_TRACE (c.what);
        testing_support::FreshHomeFolders home;

        // The presets and scratch folders are opened to everyone so the unprivileged program can
        // write them; the presets folder returns to 0755 at the end.
        for (const auto& folder : { home.presetsFolder, home.scratch.get() })
        {
            folder.createDirectory();
            ::chmod (folder.getFullPathName().toRawUTF8(), 0777);
        }

        c.makeUnwritable (home);

        // Exactly one pending alert, of kind saveSettingsFailed, whose subject names the settings
        // folder and the expected reason.
        const auto saysSoOnce = [&] (KrManager& manager) {
            const auto& alerts = manager.getAlertPresenter();
            EXPECT_EQ (alerts.getPendingKinds(), juce::Array<int> { KrAlerts::saveSettingsFailed });
            EXPECT_EQ (alerts.getPendingSubjects(), juce::StringArray { KrAlerts::folderAndReason (home.settingsFolder, c.reason (home)) });
        };

        c.start (home, [&] (KrManager& manager) {
            saysSoOnce (manager);
            // All 58 factory presets are there even though the defaults could not be saved.
            EXPECT_EQ (manager.getLibraryManager().getAllPresets().size(), 58u) << "the factory presets are installed all the same";

            // Every later setting fails the same way: the user has been told.
            manager.setUpdateAlertActive (false);
            // After a changed alert flag and a changed folder, both failing to save, the single
            // alert still stands.
            manager.getLibraryManager().setNewCustomLibraryPath (home.scratch.get());
            saysSoOnce (manager);
        });

        // A preset of the user's own and an edited factory preset, which neither later start may
        // trash or overwrite.
        const auto mine = home.factoryFolder / "Mine.krvl";
        const auto edited = home.factoryFolder / "Blues Roots.krvl";
        testing_support::writePreset (mine, "Mine");
        ASSERT_TRUE (edited.replaceWithText ("edited by the user"));

        // Starts 2 and 3, each of which again finds no defaults file.
        for (int later = 1; later <= 2; ++later)
        {
            SCOPED_TRACE ("start " + std::to_string (later + 1));
            c.start (home, [&] (KrManager& manager) {
                saysSoOnce (manager);
                EXPECT_TRUE (manager.getLibraryManager().containsPresetWithName ("Mine"));
            });

            EXPECT_TRUE (home.trashedItems().isEmpty());
            EXPECT_TRUE (mine.existsAsFile());
            EXPECT_EQ (edited.loadFileAsString(), "edited by the user");
        }

        ::chmod (home.presetsFolder.getFullPathName().toRawUTF8(), 0755);
    }
}
