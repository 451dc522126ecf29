#pragma once

#include "library/KrPresetFileIndex.h"
#include <JuceHeader.h>
#include <atomic>
#include <optional>
#include <vector>

class KrLibraryManager;
class KrPresetScan;

// Copies preset files into the library folder on a thread of its own while a modal "Please
// wait." window shows the progress. Each file goes where the library keeps the preset it holds:
// the file the library lists for the preset's name, else "<name>.krvl" in the library folder
// (from the library's index while it holds, else from a scan of the folder the job makes). A
// file that is no preset this program reads is refused, with the reason, and not copied; a
// preset whose file holds a preset of that name is not copied but collected as a clash with that
// file, for the replace question; a file there that holds another preset (or none) is never
// replaced: the file is refused, naming it and why. The library owns the job; it ends it only
// after the thread has run out, and a job destroyed early waits for its thread without any time
// limit: a running job is never deleted.
class KrImportFilesJob : public juce::ThreadWithProgressWindow
{
public:
    struct Clash
    {
        juce::File imported;
        juce::File existing;
        juce::String name; // of the preset both hold
    };

    // A preset copied in: where, what the lists show of it, and the time of its folder right
    // before the copy (for the library's index).
    struct Copy
    {
        juce::File target;
        juce::String name, author, description;
        bool favorite = false;
        KrPresetFileIndex::FolderTime before;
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
    // Files whose preset's file holds another preset, or none Velamor reads.
    const juce::Array<Refusal>& getBlocked() const noexcept { return blocked; }
    const std::vector<Copy>& getCopies() const noexcept { return copies; }
    const juce::Array<Refusal>& getFailedCopies() const noexcept { return failedCopies; }
    const juce::Array<juce::File>& getFiles() const noexcept { return files; }
    int getCopiedCount() const noexcept { return (int) copies.size(); }

    // The names of the clashing presets, one per line, for the replace question.
    juce::String clashText;

private:
    void threadComplete (bool userPressedCancel) override;
    void importFile (const juce::File& file);
    // Where the preset of that name goes: the library's file for it, as the library's index or the
    // job's own scan tells.
    juce::File targetFor (const juce::String& name) const;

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
    juce::Array<Refusal> blocked;
    juce::Array<Refusal> failedCopies;
    std::vector<Copy> copies;
    // The library's presets by name, when its index did not hold as the job started.
    std::unique_ptr<KrPresetScan> ownScan;

    JUCE_DECLARE_NON_COPYABLE (KrImportFilesJob)
};
