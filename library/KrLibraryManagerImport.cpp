#include "library/KrLibraryManager.h"
#include "engine/tables/EmbeddedResources.h"
#include "engine/tables/FactoryPresets.h"
#include "engine/tables/IdentifierStrings.h"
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
bool writeBytesSafely (const juce::File& target, const char* data, int size)
{
    juce::TemporaryFile temporary (target, juce::TemporaryFile::useHiddenFile);

    {
        juce::FileOutputStream out (temporary.getFile(), 8192);

        if (! out.openedOk() || ! out.write (data, (size_t) size))
            return false;

        out.flush();

        if (out.getStatus().failed())
            return false;
    }

    return temporary.overwriteTargetFileWithTemporary();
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

    updatePresetList();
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

    for (const auto& fileName : job.getFailedFileNames())
        showAlert (KrAlerts::importPresetFailed, fileName);

    if (! job.getClashes().isEmpty())
        showAlert (KrAlerts::confirmReplacePresets, job.clashText,
                   [library = juce::WeakReference<KrLibraryManager> (this), clashes = job.getClashes()] (int result) {
                       if (result == 1 && library != nullptr)
                           library->replaceClashingPresets (clashes);
                   });

    if (onImportFinished)
        onImportFinished();

    importJob.reset(); // its thread has ended
}

void KrLibraryManager::replaceClashingPresets (const juce::Array<KrImportFilesJob::Clash>& clashes)
{
    for (const auto& clash : clashes)
        if (! library::copyFileSafely (clash.imported, clash.existing))
            showAlert (KrAlerts::importPresetFailed, clash.imported.getFileName());
}

//==============================================================================================
void KrLibraryManager::initPresetsDefault()
{
    const auto presetsFolder = owner.getDefaultPresetsFolder();
    const auto factoryFolder = presetsFolder.getChildFile ("Factory");

    setLibraryPath (presetsFolder);

    // Edited factory presets come back in their factory state; the old ones stay restorable.
    if (factoryFolder.exists())
        library::moveToTrash (factoryFolder);

    if (! factoryFolder.exists())
    {
        // Creates the presets folder too. One failure is one alert (the folder and the reason,
        // which the alert's text does not name, go to the standard error output).
        if (const auto created = factoryFolder.createDirectory(); created.failed())
        {
            std::cerr << "Velamor: could not install the factory presets into " << factoryFolder.getFullPathName()
                      << ": " << created.getErrorMessage() << std::endl;
            owner.getAlertPresenter().showAlert (KrAlerts::importFactoryPresetsFailed, {}, nullptr);
        }
        else
        {
            installFactoryPresets (factoryFolder);
        }
    }

    listeners.call ([] (Listener& l) { l.libraryPathChanged(); });
    updatePresetList();
}

int KrLibraryManager::installFactoryPresets (const juce::File& folder)
{
    int written = 0;

    for (const auto& row : factoryPresetFiles)
    {
        int size = 0;
        const auto* data = lookupEmbeddedResource (row.resourceName, size);
        const auto target = library::safeChildFile (folder, row.fileName);

        if (data != nullptr && size > 0 && target != juce::File() && writeBytesSafely (target, data, size))
            ++written;
    }

    return written;
}
