/*
 * Checks the file dialogs that the library and look managers open. Each test opens a dialog and
 * checks the request that the fixture's dialogs object recorded: title, start location, patterns
 * and flags. It then answers the request with choose and checks the files, library path and events
 * that follow. The start folder comes from the owner's lastPresetsFolder, which these dialogs
 * share. When that folder is empty, missing, the root or relative, the preset dialogs fall back to
 * the library folder. The fixture writes one factory preset named Pad and creates a Downloads
 * folder outside the library.
 */
#include "app/KrProcessor.h"
#include "library/KrLookManager.h"
#include "support/LibraryTestSupport.h"
#include <gtest/gtest.h>

namespace
{
using testing_support::filesBelow;
using testing_support::LibraryFixture;
using testing_support::writePreset;
using Flags = juce::FileBrowserComponent::FileChooserFlags;

// The exact flag set a save request must carry; expectRequest compares flags with equality, so any
// extra or missing flag fails.
constexpr int saveFlags = Flags::saveMode | Flags::canSelectFiles | Flags::warnAboutOverwriting;
constexpr int openFilesFlags = Flags::openMode | Flags::canSelectFiles;

class LibraryDialogs : public LibraryFixture
{
protected:
    // The rescan makes the library list Pad before any test exports it; outside must exist because
    // only an existing folder is accepted as a start.
    LibraryDialogs()
    {
        writePreset (folder / "Factory/Pad.krvl", "Pad", "A", false, "warm");
        library.rescanPresets();
        outside.createDirectory();
    }

    // Looks only at the most recent request; ASSERT_FALSE returns from this helper alone, so the
    // calling test carries on after it fails.
    void expectRequest (const juce::String& title, const juce::File& start, const juce::String& patterns, int flags)
    {
        ASSERT_FALSE (dialogs->choosers.empty());
        const auto& request = dialogs->lastRequest();
        EXPECT_EQ (request.title, title);
        EXPECT_EQ (request.initialLocation, start);
        EXPECT_EQ (request.filePatterns, patterns);
        EXPECT_EQ (request.flags, flags);
    }

    // An existing folder outside the library, so starting there shows that the last folder was
    // used rather than the fallback.
    juce::File outside = scratch / "Downloads";
};
} // namespace

TEST (LibraryDialogsOfTheManager, StartInThePresetsFolder)
{
    // A real processor rather than the fixture: the manager starts with the default presets folder
    // as its last folder.
    KrProcessor processor;
    auto& manager = processor.getManager();
    EXPECT_EQ (manager.lastPresetsFolder, manager.getDefaultPresetsFolder().getFullPathName());
    EXPECT_EQ (manager.getLastPresetsFolder(), manager.lastPresetsFolder);
    EXPECT_FALSE (manager.latestVersionConfirmed);

    // The library's dialogs share it: an import of nothing empties it.
    manager.getLibraryManager().importPresetFiles ({});
    EXPECT_TRUE (manager.lastPresetsFolder.isEmpty());
}

TEST_F (LibraryDialogs, ExportStartsInTheLastFolderOrTheLibraryAndCopiesThePreset)
{
    struct Case
    {
        juce::String lastFolder;
        juce::File expectedFolder;
    };

    const Case cases[] = {
        { outside.getFullPathName(), outside },
        { {}, folder },
        { (scratch / "gone").getFullPathName(), folder },
        { "/", folder },
        { "relative/path", folder },
    };

    // Only the first case, an existing absolute folder, is kept; the others fall back to the
    // library folder, and the suggested file is always the preset name plus .krvl.
    for (const auto& c : cases)
    {
        owner.lastPresetsFolder = c.lastFolder;
        library.openExportPresetDialog ("Pad");
        expectRequest ("Please select the destination Folder...", c.expectedFolder / "Pad.krvl", "*.krvl", saveFlags);
    }

    // Answers the final case's request; the chosen target may lie anywhere, and the export is a
    // byte copy of the preset's file that logs nothing.
    dialogs->choose ({ outside / "Exported.krvl" });
    EXPECT_EQ ((outside / "Exported.krvl").loadFileAsString(), (folder / "Factory/Pad.krvl").loadFileAsString());
    EXPECT_TRUE (dialogs->log.isEmpty());

    // A name that is no file name still starts the dialog inside the start folder.
    library.openExportPresetDialog ("../../Pad");
    // A name holding path steps becomes a single child name, so ../../Pad yields -..-Pad.krvl; a
    // name of only .. leaves the bare folder as the start.
    EXPECT_EQ (dialogs->lastRequest().initialLocation, folder / "-..-Pad.krvl");
    library.openExportPresetDialog ("..");
    EXPECT_EQ (dialogs->lastRequest().initialLocation, folder);
}

TEST_F (LibraryDialogs, ExportingOntoThePresetsOwnFileKeepsItAndAnOverwrittenTargetIsReplacedWhole)
{
    const auto own = folder / "Factory/Pad.krvl";
    const auto bytes = own.loadFileAsString();

    // Choosing the preset's own file as the target must leave its bytes as they were.
    library.openExportPresetDialog ("Pad");
    dialogs->choose ({ own });
    EXPECT_EQ (own.loadFileAsString(), bytes);

    const auto existing = outside / "Old.krvl";
    existing.replaceWithText ("an older export");
    library.openExportPresetDialog ("Pad");
    dialogs->choose ({ existing });
    EXPECT_EQ (existing.loadFileAsString(), bytes);
    EXPECT_EQ (filesBelow (outside), juce::StringArray ({ "Old.krvl" })) << "no temporary file is left";

    // Cancelled, or a preset without a file: nothing.
    library.openExportPresetDialog ("Pad");
    dialogs->choose ({});
    library.openExportPresetDialog ("Missing");
    dialogs->choose ({ outside / "Missing.krvl" });
    // Neither the cancelled export nor the export of an unknown preset creates anything in
    // outside.
    EXPECT_EQ (filesBelow (outside), juce::StringArray ({ "Old.krvl" }));
}

TEST_F (LibraryDialogs, ACancelledImportEmptiesTheStartFolderSoTheNextDialogsStartInTheLibrary)
{
    owner.lastPresetsFolder = outside.getFullPathName();
    // The log is cleared after the fixture's setup so that only this test's events are compared.
    log.events.clear();

    library.openImportPresetsDialog();
    expectRequest ("Please select the presets to import...", outside, "*.krvl",
                   openFilesFlags | Flags::canSelectMultipleItems);
    EXPECT_TRUE (library.isBackgroundScanPending()) << "listed on the pool as the dialog opens";
    EXPECT_TRUE (log.events.isEmpty());

    // An empty choice cancels the import: it clears the shared start folder and starts no import
    // job, but the background listing stays queued.
    dialogs->choose ({});
    EXPECT_TRUE (owner.lastPresetsFolder.isEmpty());
    EXPECT_EQ (library.getImportJob(), nullptr);
    EXPECT_TRUE (library.isBackgroundScanPending()) << "an import of nothing still ends with a listing";
    ASSERT_TRUE (waitForLoads());
    EXPECT_EQ (log.events, juce::StringArray ({ "authorList", "presetList", "presetList" })) << "one listing serves both";

    // With the shared folder now empty, both import and export fall back to the library folder.
    library.openImportPresetsDialog();
    expectRequest ("Please select the presets to import...", folder, "*.krvl", openFilesFlags | Flags::canSelectMultipleItems);
    library.openExportPresetDialog ("Pad");
    EXPECT_EQ (dialogs->lastRequest().initialLocation, folder / "Pad.krvl");
}

//==============================================================================================
TEST_F (LibraryDialogs, AChosenLibraryFolderIsStoredScannedAndReported)
{
    const auto custom = scratch / "custom";
    writePreset (custom / "Mine.krvl", "Mine");
    // An empty last folder makes the folder dialog start in the library folder; no patterns are
    // given because it picks directories.
    owner.lastPresetsFolder = {};
    log.events.clear();

    library.openDialogAddNewCustomLibraryPath();
    expectRequest ("Please select a folder...", folder, {}, Flags::openMode | Flags::canSelectDirectories);

    dialogs->choose ({});
    EXPECT_EQ (library.getLibraryPath(), folder) << "cancelled";
    EXPECT_TRUE (log.events.isEmpty());

    library.openDialogAddNewCustomLibraryPath();
    dialogs->choose ({ custom });
    EXPECT_EQ (library.getLibraryPath(), custom);
    EXPECT_TRUE (library.isWaitingForFirstListing()) << "the new folder is listed on the pool";
    // The change is reported at once as authorList, presetList and path; the pool's listing adds
    // authorList and two presetList events later.
    EXPECT_EQ (log.events, juce::StringArray ({ "authorList", "presetList", "path" }));
    ASSERT_TRUE (testing_support::waitForFirstListing (library));
    EXPECT_TRUE (library.containsPresetWithName ("Mine"));
    EXPECT_EQ (log.events, juce::StringArray ({ "authorList", "presetList", "path", "authorList", "presetList", "presetList" }));

    EXPECT_EQ (owner.savedLibraryPaths, juce::Array<juce::File> ({ custom })) << "the defaults keep the new folder";

    // A folder that went away before the answer is ignored.
    library.openDialogAddNewCustomLibraryPath();
    // The next folder dialog starts in the library path just chosen.
    expectRequest ("Please select a folder...", custom, {}, Flags::openMode | Flags::canSelectDirectories);
    // This folder was never created, so the answer is dropped and the path stays custom.
    dialogs->choose ({ scratch / "vanished" });
    EXPECT_EQ (library.getLibraryPath(), custom);
}

//==============================================================================================
TEST_F (LibraryDialogs, LookDialogsStartInTheLastFolderAndExportWithTheLookExtension)
{
    auto& look = owner.getLookManager();

    owner.lastPresetsFolder = outside.getFullPathName();
    look.openExportLookFileDialog();
    expectRequest ("Please select a look to export...", outside, "*.krLook", saveFlags);

    // Unlike the preset dialogs, a look dialog whose last folder has gone starts at a default
    // File, not at the library folder.
    owner.lastPresetsFolder = (scratch / "gone").getFullPathName();
    look.openImportLookFileDialog();
    expectRequest ("Please select a look to import...", juce::File(), "*.krLook", openFilesFlags);
    dialogs->choose ({});

    look.setColouForDestination (KrDestinationsColours::main, juce::Colour (0xff123456));

    // The .krLook extension is added only when the typed name lacks it, compared without case;
    // My.Look shows that a dot alone is not taken as an extension.
    for (auto typed : { "My Look", "My.Look", "Ready.krLook", "Shouting.KRLOOK" })
    {
        look.openExportLookFileDialog();
        dialogs->choose ({ outside / typed });
    }

    EXPECT_EQ (filesBelow (outside), juce::StringArray ({ "My Look.krLook", "My.Look.krLook", "Ready.krLook", "Shouting.KRLOOK" }));
    // The look's stored name is the typed name, without the extension that was added.
    EXPECT_EQ (juce::parseXML (outside / "My.Look.krLook")->getChildByName ("look")->getStringAttribute ("name"), "My.Look");

    // The reset removes the custom colour, so the colour that follows can only come from the
    // imported file.
    look.resetToFactoryColors();
    look.openImportLookFileDialog();
    dialogs->choose ({ outside / "Ready.krLook" });
    EXPECT_EQ (look.getColourForDestination (KrDestinationsColours::main), juce::Colour (0xff123456));
}
