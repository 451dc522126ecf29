#pragma once

#include "app/KrAlertPresenter.h"
#include "app/KrThreadPool.h"
#include "engine/tables/KrPostedCalls.h"

class KrProcessor;
class KrPlayhead;
class KrExposedParameter;
class KrLookManager;
class KrLibraryManager;

// The state hub of one program instance: owns every model and service of the instance and the
// editor's settings, and pushes model values to the host's parameters. Every user-interface
// component reaches the models through it.
class KrManager
{
public:
    // The playhead's address is only stored here: it is built after the manager.
    KrManager (KrProcessor& owner, KrPlayhead* playheadToUse);
    ~KrManager();

    KrProcessor& getProcessor() noexcept { return processor; }
    KrPlayhead* getPlayhead() noexcept { return playhead; }
    const juce::File& getAppDataFolder() const noexcept { return appDataFolder; }
    const juce::File& getDefaultPresetsFolder() const noexcept { return defaultPresetsFolder; }

    KrThreadPool& getThreadPool() noexcept { return *pool; }
    KrAlertPresenter& getAlertPresenter() noexcept { return alertPresenter; }
    KrLookManager& getLookManager() noexcept { return *lookManager; }
    KrLibraryManager& getLibraryManager() noexcept { return *libraryManager; }

    // Sends a model value to the host as one gesture. Nothing in the standalone program or for
    // a null parameter. From another thread the push is queued to the message thread, where it
    // sends the model's value at that time (never reverting a newer change).
    void setExposedParameterValue (KrExposedParameter* parameter, float value);

    // Applies a preset's content: the chords model as a preset switch and, in the standalone
    // program, the MIDI input channel. Called by the preset library's load job on a pool
    // thread, under the processor's callback lock, with a root already checked to be a preset.
    // Not wired yet: the chords model and the MIDI manager come later.
    void loadPresetState (const juce::XmlElement& root);

    // Ends this instance's pool jobs: queued ones are removed, a running one is waited for.
    // The processor calls it before anything of the instance goes; never under its lock.
    void stopBackgroundJobs();

    // True in the standalone program (an application object exists), false in a host.
    static bool isStandalone();

private:
    std::shared_ptr<KrThreadPool> pool; // keeps the process's pool alive while this instance lives
    juce::File appDataFolder;
    juce::File defaultPresetsFolder;
    KrProcessor& processor;
    KrPlayhead* playhead;

    KrAlertPresenter alertPresenter;
    std::unique_ptr<KrLookManager> lookManager;
    std::unique_ptr<KrLibraryManager> libraryManager;

    KrPostedCalls<KrManager> messageThreadCalls { *this };

    JUCE_DECLARE_NON_COPYABLE (KrManager)
};
