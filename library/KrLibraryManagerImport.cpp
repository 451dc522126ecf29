#include "library/KrLibraryManager.h"
#include "engine/tables/EmbeddedResources.h"
#include "engine/tables/FactoryPresets.h"
#include "engine/tables/IdentifierStrings.h"
#include "engine/tables/KrXmlFiles.h"
#include "library/KrAlerts.h"
#include "library/KrLibraryOwner.h"
#include "library/KrPresetNames.h"
#include "library/LibraryFiles.h"
#include "library/PresetFiles.h"
#include <iostream>

using tables::factoryPresetFiles;
using tables::lookupEmbeddedResource;

// The preset library, continued: importing preset files and installing the factory presets.

namespace
{
// Left in the Factory folder while an install writes it: a folder that still holds it at a later
// start was not completed (the disk filled, the program was stopped) and gets its missing presets.
const juce::String unfinishedInstallMark { ".install-unfinished" };

juce::File factoryFolderIn (const juce::File& presetsFolder)
{
    return presetsFolder.getChildFile ("Factory");
}

// The subject of the one alert about the files an import refused or could not copy: the first
// few, each with its reason, and how many more there were ("and 8 more files that ...").
juce::String filesAndReasons (const juce::Array<KrImportFilesJob::Refusal>& files, const juce::String& moreFiles)
{
    constexpr int listed = 4;
    juce::StringArray parts;

    for (int i = 0; i < juce::jmin (listed, files.size()); ++i)
        parts.add (KrAlerts::folderAndReason (files.getReference (i).file, files.getReference (i).reason));

    if (files.size() > listed)
        parts.add ("and " + juce::String (files.size() - listed) + " more files that " + moreFiles);

    return parts.joinIntoString ("\r\n\r\n");
}

const juce::String notPresets { "are no presets Velamor reads" };
const juce::String notCopied { "could not be copied" };
const juce::String notReplaced { "would replace files of other presets" };

juce::Result writeFactoryPreset (const tables::FactoryPresetFile& row, const juce::File& target)
{
    int size = 0;
    const auto* data = lookupEmbeddedResource (row.resourceName, size);

    // A row without data has nothing to install: it is not a failure.
    if (data == nullptr || size <= 0)
        return juce::Result::ok();

    if (target == juce::File())
        return juce::Result::fail ("no file name for " + juce::String (row.fileName));

    return tables::writeFileSafely (target, data, (size_t) size);
}
} // namespace

//==============================================================================================
void KrLibraryManager::openImportPresetsDialog()
{
    launchChooser ({ "Please select the presets to import...", dialogStartLocation(), "*." + KrIds::presetExtension,
                     juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles
                         | juce::FileBrowserComponent::canSelectMultipleItems },
                   [library = juce::WeakReference<KrLibraryManager> (this)] (const juce::Array<juce::File>& chosen) {
                       juce::StringArray paths;

                       for (const auto& file : chosen)
                           paths.add (file.getFullPathName());

                       if (library != nullptr)
                           library->importPresetFiles (paths);
                   });

    // The clash question compares with the disk; the list only shows it.
    rescanPresetsInBackground();
}

void KrLibraryManager::importPresetFiles (const juce::StringArray& paths)
{
    // The running import's window keeps the user from starting another one.
    if (importJob != nullptr)
        return;

    importFiles.clear();

    for (const auto& path : paths)
    {
        if (! juce::File::isAbsolutePath (path))
            continue;

        const juce::File item (path);

        if (item.isDirectory())
            importFiles.addArray (library::presetFilesUnder (item));
        else if (KrPresetNames::isPresetFile (item))
            importFiles.add (item);
    }

    // The next dialog starts where these files came from; nothing imported: in the library folder.
    const auto last = importFiles.isEmpty() ? juce::File() : importFiles.getLast();
    owner.setLastPresetsFolder (last.existsAsFile() ? last.getParentDirectory().getFullPathName() : last.getFullPathName());

    if (importFiles.isEmpty())
    {
        importCopiedFiles = false;

        if (onImportStarted)
            onImportStarted();

        if (onImportFinished)
            onImportFinished();

        return;
    }

    importJob = std::make_unique<KrImportFilesJob> (*this, importFiles, getLibraryPath());
    importJob->launchThread();
}

void KrLibraryManager::importFinished (KrImportFilesJob& job)
{
    jassert (&job == importJob.get());

    if (! job.getRefusals().isEmpty())
        showAlert (KrAlerts::importPresetFailed, filesAndReasons (job.getRefusals(), notPresets));

    if (! job.getBlocked().isEmpty())
        showAlert (KrAlerts::importPresetFailed, filesAndReasons (job.getBlocked(), notReplaced));

    if (! job.getFailedCopies().isEmpty())
        showAlert (KrAlerts::importPresetFailed, filesAndReasons (job.getFailedCopies(), notCopied));

    if (! job.getClashes().isEmpty())
        showAlert (KrAlerts::confirmReplacePresets, job.clashText,
                   [library = juce::WeakReference<KrLibraryManager> (this), clashes = job.getClashes()] (int result) {
                       if (result == 1 && library != nullptr)
                           library->replaceClashingPresets (clashes);
                   });

    showCopiedPresets (job.getCopies());

    // A listing under way may have read the folder before the copies.
    importCopiedFiles = job.getCopiedCount() > 0;

    if (onImportFinished)
        onImportFinished();

    importJob.reset(); // its thread has ended
}

void KrLibraryManager::showCopiedPresets (const std::vector<KrImportFilesJob::Copy>& copies)
{
    if (copies.empty())
        return;

    std::vector<KrPresetItemWithOptions> entries;
    entries.reserve (copies.size());

    for (const auto& copy : copies)
    {
        tellIndex ({ copy.target, copy.name, {}, {} }, copy.before, {});
        noteChangeForRunningScan ({ copy.target, std::nullopt });
        entries.push_back ({ copy.name, copy.author, copy.description, copy.favorite });
    }

    // Read on the job's thread: the lists take them in one pass.
    if (firstListingTaken)
        replaceEntries ({}, std::move (entries));
}

void KrLibraryManager::replaceClashingPresets (const juce::Array<KrImportFilesJob::Clash>& clashes)
{
    juce::Array<KrImportFilesJob::Refusal> failed;
    std::vector<FileChange> replaced;

    // Each file still holds the preset asked about, or it is not written over.
    for (const auto& clash : clashes)
    {
        const auto copied = changeFiles (
            [&] {
                const auto why = library::whyNotReplaced (clash.existing, clash.name);
                return why.isNotEmpty() ? juce::Result::fail (why) : library::copyFileSafely (clash.imported, clash.existing);
            },
            { clash.existing, clash.name, {}, {} });

        if (copied.failed())
            failed.add ({ clash.existing, copied.getErrorMessage() });
        else
            replaced.push_back ({ clash.existing, clash.name });
    }

    presetFilesChanged (replaced);

    if (! failed.isEmpty())
        showAlert (KrAlerts::importPresetFailed, filesAndReasons (failed, notCopied));
}

//==============================================================================================
void KrLibraryManager::initPresetsDefault()
{
    const auto folderBefore = getLibraryPath();
    installPresetsDefault();

    // Listed on the pool: the folder's presets were replaced, or it is another folder.
    if (getLibraryPath() == folderBefore)
        rescanPresetsInBackground (true);
    else
        listNewFolder();
}

void KrLibraryManager::installPresetsDefault()
{
    const auto presetsFolder = owner.getDefaultPresetsFolder();
    const auto factoryFolder = factoryFolderIn (presetsFolder);

    setLibraryPath (presetsFolder);

    // Edited factory presets come back in their factory state; the old ones stay restorable.
    if (factoryFolder.exists())
        library::moveToTrash (factoryFolder);

    if (! factoryFolder.exists())
        installIntoNewFactoryFolder (factoryFolder);

    listeners.call ([] (Listener& l) { l.libraryPathChanged(); });
}

bool KrLibraryManager::isFactoryInstallUnfinished() const
{
    return factoryFolderIn (owner.getDefaultPresetsFolder()).getChildFile (unfinishedInstallMark).existsAsFile();
}

void KrLibraryManager::finishFactoryInstall()
{
    if (isFactoryInstallUnfinished())
        writeMissingFactoryPresets (factoryFolderIn (owner.getDefaultPresetsFolder()));
}

void KrLibraryManager::installIntoNewFactoryFolder (const juce::File& factoryFolder)
{
    // Creates the presets folder too. The mark goes in first: without it, a later start could not
    // tell an install that was cut short from a folder the user has changed. A folder that cannot
    // even take the mark is removed again, so that a later start installs it from the beginning.
    auto ready = factoryFolder.createDirectory();

    if (ready.wasOk())
    {
        const auto mark = factoryFolder.getChildFile (unfinishedInstallMark);
        ready = tables::writeFileSafely (mark, "", 0);

        if (ready.failed())
            factoryFolder.deleteRecursively();
    }

    if (ready.failed())
        reportFactoryInstallFailure (factoryFolder, ready.getErrorMessage());
    else
        writeMissingFactoryPresets (factoryFolder);
}

void KrLibraryManager::writeMissingFactoryPresets (const juce::File& factoryFolder)
{
    int missing = 0;
    juce::String firstReason;

    for (const auto& row : factoryPresetFiles)
    {
        const auto target = library::safeChildFile (factoryFolder, row.fileName);

        if (target.existsAsFile())
            continue;

        if (const auto written = writeFactoryPreset (row, target); written.failed())
        {
            ++missing;

            if (firstReason.isEmpty())
                firstReason = written.getErrorMessage();
        }
    }

    if (missing == 0)
    {
        factoryFolder.getChildFile (unfinishedInstallMark).deleteFile();
        return;
    }

    reportFactoryInstallFailure (factoryFolder, firstReason + " (" + juce::String (missing) + " of "
                                                    + juce::String ((int) factoryPresetFiles.size())
                                                    + " factory presets could not be written; the next start tries again)");
}

void KrLibraryManager::reportFactoryInstallFailure (const juce::File& factoryFolder, const juce::String& reason)
{
    std::cerr << "Velamor: could not install the factory presets into " << factoryFolder.getFullPathName() << ": "
              << reason << std::endl;
    owner.getAlertPresenter().showAlert (KrAlerts::importFactoryPresetsFailed, KrAlerts::folderAndReason (factoryFolder, reason), nullptr);
}

int KrLibraryManager::installFactoryPresets (const juce::File& folder)
{
    int written = 0;

    for (const auto& row : factoryPresetFiles)
    {
        int size = 0;
        const auto* data = lookupEmbeddedResource (row.resourceName, size);

        if (data != nullptr && size > 0 && writeFactoryPreset (row, library::safeChildFile (folder, row.fileName)).wasOk())
            ++written;
    }

    return written;
}
