#include "library/KrImportFilesJob.h"
#include "library/KrLibraryManager.h"
#include "library/LibraryFiles.h"

namespace
{
// Stopping the thread waits for it however long it takes: it checks for the request between
// files, and killing it would leave a half-copied preset and a job freed under its feet.
constexpr int waitWithoutLimit = -1;
}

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

    for (int i = 0; i < files.size() && ! threadShouldExit(); ++i)
    {
        importFile (files.getReference (i));
        progress.fromJob.store ((double) (i + 1) / (double) files.size(), std::memory_order_relaxed);
    }

    for (const auto& clash : clashes)
        clashText << clash.existing.getFileNameWithoutExtension() << "\n";
}

void KrImportFilesJob::importFile (const juce::File& file)
{
    const auto target = library::safeChildFile (targetFolder, file.getFileName());

    // A file that already is the library's file of that name is left alone.
    if (target == file)
        return;

    if (target.existsAsFile())
        clashes.add ({ file, target });
    else if (! library::copyFileSafely (file, target))
        failedFileNames.add (file.getFileName());
}

void KrImportFilesJob::threadComplete (bool)
{
    library.importFinished (*this); // destroys this job
}
