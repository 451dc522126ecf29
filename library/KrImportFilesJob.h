#pragma once

#include <JuceHeader.h>
#include <atomic>

class KrLibraryManager;
class KrPresetFileIndex;

// Copies preset files into the library folder on a thread of its own while a modal "Please
// wait." window shows the progress. A file that is no preset this program reads is refused, with
// the reason, and not copied; a file whose name a preset file anywhere in the library already
// has (as a listing of the folder taken when the job starts finds it, or in the library folder
// itself) is not copied but collected as a clash with that file, for the replace question. The
// library owns the job; it ends it only after the thread has run out, and a job destroyed early
// waits for its thread without any time limit: a running job is never deleted.
class KrImportFilesJob : public juce::ThreadWithProgressWindow
{
public:
    struct Clash
    {
        juce::File imported;
        juce::File existing;
    };

    struct Refusal
    {
        juce::File file;
        juce::String reason;
    };

    // The window is centred over the active window (the editor's, in practice).
    KrImportFilesJob (KrLibraryManager& owner, const juce::Array<juce::File>& filesToImport,
                      const juce::File& libraryFolder);
    ~KrImportFilesJob() override;

    // On the job's thread.
    void run() override;

    // What the run did; read once the thread has ended. A failed copy names the library's file
    // it could not write, and why.
    const juce::Array<Clash>& getClashes() const noexcept { return clashes; }
    const juce::Array<Refusal>& getRefusals() const noexcept { return refusals; }
    const juce::Array<Refusal>& getFailedCopies() const noexcept { return failedCopies; }
    const juce::Array<juce::File>& getFiles() const noexcept { return files; }
    int getCopiedCount() const noexcept { return copied; }

    // The names of the clashing presets, one per line, for the replace question.
    juce::String clashText;

private:
    void threadComplete (bool userPressedCancel) override;
    void importFile (const juce::File& file, const KrPresetFileIndex& listing);

    // The window's progress bar reads its value on the message thread, so the job's thread does
    // not write it (as JUCE's setProgress would): it stores into fromJob, and a timer on the
    // message thread copies that into the value the bar shows.
    struct ProgressRelay : private juce::Timer
    {
        ProgressRelay() { startTimer (30); }
        ~ProgressRelay() override { stopTimer(); }
        void timerCallback() override { shown = fromJob.load (std::memory_order_relaxed); }

        std::atomic<double> fromJob { 0.0 };
        double shown = 0.0;
    };

    KrLibraryManager& library;
    ProgressRelay progress;
    const juce::Array<juce::File> files;
    const juce::File targetFolder;
    juce::Array<Clash> clashes;
    juce::Array<Refusal> refusals;
    juce::Array<Refusal> failedCopies;
    int copied = 0;

    JUCE_DECLARE_NON_COPYABLE (KrImportFilesJob)
};
