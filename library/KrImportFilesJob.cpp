#include "library/KrImportFilesJob.h"
#include "engine/tables/KrXmlFiles.h"
#include "library/KrLibraryManager.h"
#include "library/KrPresetFileIndex.h"
#include "library/KrPresetNames.h"
#include "library/KrPresetScan.h"
#include "library/LibraryFiles.h"
#include "library/PresetFiles.h"

namespace
{
// Stopping the thread waits for it however long it takes: it checks for the request between
// files, and killing it would leave a half-copied preset and a job freed under its feet.
constexpr int waitWithoutLimit = -1;

// Reads the bytes of a file that is a preset this program reads, as every document from outside
// is read, and what the lists show of it; otherwise says why it is none. The bytes are what gets
// copied: the file is read once.
juce::Result readPreset (const juce::File& file, juce::MemoryOutputStream& content, KrLibraryManager::KrPresetItemWithOptions& entry)
{
    const auto read = tables::readRegularFile (file, tables::outsideDocumentLimits().maxBytes,
                                               [&content] (const char* data, size_t size) { return content.write (data, size); });

    const auto root = read ? tables::parseXmlText (static_cast<const char*> (content.getData()), content.getDataSize()) : nullptr;

    if (root == nullptr)
        return juce::Result::fail (library::whyNoDocument (file));

    if (! library::hasPresetTag (root.get()))
        return juce::Result::fail ("it is not a Velamor preset");

    entry = library::entryOf (*root, file);
    return juce::Result::ok();
}
} // namespace

KrImportFilesJob::KrImportFilesJob (KrLibraryManager& owner, const juce::Array<juce::File>& filesToImport,
                                    const juce::File& libraryFolder)
    : juce::ThreadWithProgressWindow ("Please wait.", false, false, waitWithoutLimit),
      library (owner),
      files (filesToImport),
      targetFolder (libraryFolder)
{
    getAlertWindow()->addProgressBarComponent (progress.shown);
}

KrImportFilesJob::~KrImportFilesJob()
{
    // Before the members the thread uses go.
    stopThread (waitWithoutLimit);
}

void KrImportFilesJob::run()
{
    if (library.onImportStarted)
        library.onImportStarted();

    // Which file holds each preset of the library: its index tells while it holds; otherwise one
    // scan of the folder, here, for the whole import. (A preset this import copied is not in
    // either, but its file is where the target is looked for next.)
    if (! library.isListingCurrent())
    {
        ownScan = std::make_unique<KrPresetScan> (KrPresetScan::of (targetFolder, {}, [this] { return threadShouldExit(); }));

        if (! ownScan->complete)
            return;
    }

    for (int i = 0; i < files.size() && ! threadShouldExit(); ++i)
    {
        importFile (files.getReference (i));
        progress.fromJob.store ((double) (i + 1) / (double) files.size(), std::memory_order_relaxed);
    }

    for (const auto& clash : clashes)
        clashText << clash.name << "\n";
}

juce::File KrImportFilesJob::targetFor (const juce::String& name) const
{
    if (ownScan == nullptr)
        return juce::File (library.getPresetFilePath (name));

    const auto listed = ownScan->presetFiles.find (name);
    return listed != ownScan->presetFiles.end() ? juce::File (listed->second) : KrPresetNames::fileFor (targetFolder, name);
}

void KrImportFilesJob::importFile (const juce::File& file)
{
    juce::MemoryOutputStream content;
    KrLibraryManager::KrPresetItemWithOptions entry;

    if (const auto read = readPreset (file, content, entry); read.failed())
    {
        refusals.add ({ file, read.getErrorMessage() });
        return;
    }

    // The preset's own file: a second file of its name would hide one of the two.
    const auto target = targetFor (entry.name);

    // A file that already is the library's file of that preset is left alone.
    if (target == file)
        return;

    if (target == juce::File())
    {
        refusals.add ({ file, "no file name can be made of its preset's name \"" + entry.name + "\"" });
        return;
    }

    if (target.exists())
    {
        if (const auto why = library::whyNotReplaced (target, entry.name); why.isNotEmpty())
            blocked.add ({ file, "its preset \"" + entry.name + "\" goes to " + target.getFullPathName() + ": " + why });
        else
            clashes.add ({ file, target, entry.name });

        return;
    }

    const auto before = KrPresetFileIndex::folderTimeOf (target);

    if (const auto written = tables::writeFileSafely (target, content.getData(), content.getDataSize()); written.failed())
        failedCopies.add ({ target, written.getErrorMessage() });
    else
        copies.push_back ({ target, entry.name, entry.author, entry.description, entry.favorite, before });
}

void KrImportFilesJob::threadComplete (bool)
{
    library.importFinished (*this); // destroys this job
}
