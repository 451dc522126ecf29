#pragma once

#include "app/KrAlertPresenter.h"
#include "app/KrExtraPanel.h"
#include "app/KrMidiManager.h"
#include "app/VersionChecker.h"
#include "engine/chords/KrActionManager.h"
#include "engine/chords/KrEngineOwner.h"
#include "engine/tables/KrListenerList.h"
#include "engine/tables/KrPostedCalls.h"
#include "library/KrLibraryOwner.h"
#include "library/KrThreadPool.h"
#include "sampler/KrSamplerOwner.h"
#include <atomic>

class KrProcessor;
class KrPlayhead;
class KrExposedParameter;
class KrLookManager;
class KrLibraryManager;
class KrChordsModel;
class KrSampler;
class KrMidiRepeater;
class KrMidiRecorder;
class KrMidiMappingsManager;

// The state hub of one program instance: owns every model and service of the instance and the
// editor's settings, and pushes model values to the host's parameters. Every user-interface
// component reaches the models through it. It is the owner of the chord engine, of the sampler,
// of the preset library and of the look manager.
class KrManager : public KrEngineOwner,
                  public KrSamplerOwner,
                  public KrLibraryOwner
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void editorSizeChanged (std::pair<int, int>) {}
        virtual void extraPanelChanged (KrExtraPanel) {}
        virtual void showToolTipsChanged (bool) {}
        virtual void showLibraryPanelChanged (bool) {}
        virtual void showSavePresetPanelChanged (bool) {}
        virtual void showColoursBarChanged (bool) {}
        virtual void bypassActiveChanged (bool) {}
        virtual void versionStateChanged() {}
        virtual void updateAlertActiveChanged() {}
    };

    // The playhead's address is only stored here: it is built after the manager.
    KrManager (KrProcessor& owner, KrPlayhead* playheadToUse);
    ~KrManager() override;

    KrProcessor& getProcessor() noexcept { return processor; }
    KrPlayhead* getPlayhead() noexcept override { return playhead; }
    const juce::File& getAppDataFolder() const noexcept override { return appDataFolder; }
    const juce::File& getDefaultPresetsFolder() const noexcept override { return defaultPresetsFolder; }

    KrMidiManager& getMidiManager() noexcept { return midiManager; }
    KrThreadPool& getThreadPool() noexcept override { return *pool; }
    KrAlertPresenter& getAlertPresenter() noexcept override { return alertPresenter; }
    KrLookManager& getLookManager() noexcept { return *lookManager; }
    KrLibraryManager& getLibraryManager() noexcept { return *libraryManager; }
    KrChordsModel& getChordsModel() noexcept override { return *chordsModel; }
    KrSampler& getSampler() noexcept { return *sampler; }
    KrMidiRepeater& getMidiRepeater() noexcept { return *midiRepeater; }
    KrActionManager& getActionManager() noexcept { return actionManager; }
    KrMidiRecorder& getMidiRecorder() noexcept { return *midiRecorder; }
    KrMidiMappingsManager& getMidiMappingsManager() noexcept { return *midiMappingsManager; }

    // Sends a model value to the host as one gesture. Nothing in the standalone program or for
    // a null parameter. From another thread the push is queued to the message thread, where it
    // sends the model's value at that time (never reverting a newer change).
    void setExposedParameterValue (KrExposedParameter* parameter, float value) override;

    void addListener (Listener* l) { listeners.add (l); }
    void removeListener (Listener* l) { listeners.remove (l); }

    // Editor settings. Listeners receive the value current when they run.
    void setBypassActive (bool active);
    void setShowToolTips (bool show);
    void setShowLibraryPanel (bool show);
    void setShowSavePresetPanel (bool show);
    void setShowColoursBar (bool show);
    void setExtraPanel (KrExtraPanel panel);
    void setEditorSize (int width, int height, bool notify);

    // The settings the setters above write are atomic: a host state writes the size and the
    // tooltips on the host's thread, MIDI learn writes bypass and the extra panel inside a block,
    // while the editor reads them on the message thread. The editor writes its size here
    // directly after each resize.
    std::atomic<int> editorWidth { 900 };
    std::atomic<int> editorHeight { 810 };
    std::atomic<KrExtraPanel> extraPanel { KrExtraPanel::none };
    // The last update check found no newer version (message thread only).
    bool latestVersionConfirmed = false;
    std::atomic<bool> updateAlertActive { true };
    std::atomic<bool> showToolTips { true };
    std::atomic<bool> showLibraryPanel { false };
    std::atomic<bool> showSavePresetPanel { false };
    std::atomic<bool> showColoursBar { false };
    // Read by the audio thread every block.
    std::atomic<bool> bypassActive { false };
    // Where the library's, the look manager's and the MIDI save dialogs start (message thread):
    // the presets folder at first, then the folder of the last preset import, empty after an
    // import of nothing.
    juce::String lastPresetsFolder;

    // The instance's state element: settings, models and mappings; presets carry only the
    // chord content. Model writers and readers take their own locks; loadState reads the chord
    // set before it takes the chords model's lock, and holds that lock only to put the chord set
    // in place (the look, the library's and the sampler's state never need it). No thread of
    // ours takes the processor's callback lock: the blocks hold the model lock instead, with a
    // try.
    // Loading a state that is not a preset is the host restoring its own: nothing of it is
    // pushed back to the host's parameters.
    void saveState (juce::XmlElement* root, bool asPreset) override;
    void loadState (const juce::XmlElement* root, bool fromPreset);

    // The per-user defaults file "pluginDefault.krx": update alerts and the library folder.
    // False when it could not be written (the old file is kept); the first failure of an
    // instance shows an alert naming the folder and the reason.
    bool saveDefaults() override;
    const juce::File& getDefaultsFile() const noexcept { return defaultsFile; }

    // Switching update alerts rewrites the defaults file.
    void setUpdateAlertActive (bool active);

    // Starts the update check; a newer version shows the download alert.
    void checkIfNewVersionAvailable();
    VersionChecker& getVersionChecker() noexcept { return updateChecker; }

    // A preset's content: the chords model as a preset switch and, in the standalone program,
    // the MIDI input channel. The preset library's load job reads it on a pool thread and makes
    // the returned call under the chords model's lock; loadPresetState does both at once.
    std::function<void()> readPresetState (const juce::XmlElement& root) override;
    void loadPresetState (const juce::XmlElement& root) { readPresetState (root)(); }

    // Ends this instance's pool jobs: queued ones are removed, a running one is waited for, and
    // the file work the user asked of the library is done (a save writes the chord set). The
    // processor calls it before anything of the instance goes; never under its lock.
    void stopBackgroundJobs();

    // True in the standalone program (an application object exists), false in a host.
    static bool isStandalone();

    // The chord engine's owner.
    void requestAllNotesOffBurst() noexcept override;
    void chordsModelWasReset() override;
    void editBegan() override;
    void captureStoppedFull() override;
    bool isStandaloneProgram() const override { return isStandalone(); }

    // The preset library's and the look manager's owner.
    const juce::CriticalSection& getPutInPlaceLock() const noexcept override;
    void runAsOneUndoStep (const std::function<void()>& presetStep) override;
    juce::String getLastPresetsFolder() const override { return lastPresetsFolder; }
    void setLastPresetsFolder (const juce::String& path) override { lastPresetsFolder = path; }

private:
    std::shared_ptr<KrThreadPool> pool; // keeps the process's pool alive while this instance lives
    juce::File appDataFolder;
    juce::File defaultPresetsFolder;
    KrProcessor& processor;
    KrPlayhead* playhead;
    KrMidiManager midiManager { *this };
    KrActionManager actionManager { *this };

    KrAlertPresenter alertPresenter;
    std::unique_ptr<KrLookManager> lookManager;
    std::unique_ptr<KrLibraryManager> libraryManager;
    std::unique_ptr<KrChordsModel> chordsModel;
    std::unique_ptr<KrSampler> sampler;
    std::unique_ptr<KrMidiRepeater> midiRepeater;
    std::unique_ptr<KrMidiRecorder> midiRecorder;
    std::unique_ptr<KrMidiMappingsManager> midiMappingsManager;

    VersionChecker updateChecker;
    juce::File defaultsFile;
    std::atomic<bool> settingsWriteFailureShown { false };
    KrListenerList<Listener> listeners;
    juce::CriticalSection lock;
    KrPostedCalls<KrManager> messageThreadCalls { *this };

    template <typename Notify>
    void storeFlag (std::atomic<bool>& flag, bool value, Notify notify);

    void readDefaults();
    void startWithoutDefaults();
    void listLibrary();
    void reportSettingsWriteFailure (const juce::String& reason);

    JUCE_DECLARE_NON_COPYABLE (KrManager)
};
