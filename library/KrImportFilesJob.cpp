#include "library/KrImportFilesJob.h"
#include "engine/tables/KrXmlFiles.h"
#include "library/KrLibraryManager.h"
#include "library/KrPresetFileIndex.h"
#include "library/LibraryFiles.h"
#include "library/PresetFiles.h"

namespace
{
// Stopping the thread waits for it however long it takes: it checks for the request between
// files, and killing it would leave a half-copied preset and a job freed under its feet.
constexpr int waitWithoutLimit = -1;

// Reads the bytes of a file that is a preset this program reads, as every document from outside
// is read; otherwise says why it is none. The bytes are what gets copied: the file is read once.
juce::Result readPreset (const juce::File& file, juce::MemoryOutputStream& content)
{
    const auto read = tables::readRegularFile (file, tables::outsideDocumentLimits().maxBytes,
                                               [&content] (const char* data, size_t size) { return content.write (data, size); });

    const auto root = read ? tables::parseXmlText (static_cast<const char*> (content.getData()), content.getDataSize()) : nullptr;

    if (root == nullptr)
        return juce::Result::fail (library::whyNoDocument (file));

    return library::hasPresetTag (root.get()) ? juce::Result::ok() : juce::Result::fail ("it is not a Velamor preset");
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

    // One listing of the library for the whole import: each copy changes the folder, after which
    // the library's lookup would list it all again for every further file.
    auto listing = KrPresetFileIndex::of (targetFolder, [this] { return threadShouldExit(); });
    listing.takeFiles();

    for (int i = 0; i < files.size() && ! threadShouldExit(); ++i)
    {
        importFile (files.getReference (i), listing);
        progress.fromJob.store ((double) (i + 1) / (double) files.size(), std::memory_order_relaxed);
    }

    for (const auto& clash : clashes)
        clashText << clash.existing.getFileNameWithoutExtension() << "\n";
}

void KrImportFilesJob::importFile (const juce::File& file, const KrPresetFileIndex& listing)
{
    // A preset file of that name in any subfolder is the one a replace writes over: a second file
    // in the library folder would hide one of them. (A file this import copied is not listed, but
    // it is in the library folder, where the target is looked for next.)
    const auto listedPath = listing.find (file.getFileNameWithoutExtension());
    const auto target = juce::File::isAbsolutePath (listedPath) ? juce::File (listedPath)
                                                                : library::safeChildFile (targetFolder, file.getFileName());

    // A file that already is the library's file of that name is left alone.
    if (target == file)
        return;

    juce::MemoryOutputStream content;

    if (const auto read = readPreset (file, content); read.failed())
        refusals.add ({ file, read.getErrorMessage() });
    else if (target.existsAsFile())
        clashes.add ({ file, target });
    else if (const auto written = tables::writeFileSafely (target, content.getData(), content.getDataSize()); written.failed())
        failedCopies.add ({ target, written.getErrorMessage() });
    else
        ++copied;
}

void KrImportFilesJob::threadComplete (bool)
{
    library.importFinished (*this); // destroys this job
}
