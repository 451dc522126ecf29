#pragma once

#include <JuceHeader.h>
#include <functional>

class KrAlerts;
class KrThreadPool;

// What the preset library and the look manager need of the instance that owns them. They see
// nothing outside library/, engine/ and JUCE; the manager implements this, tests may bring a
// small owner of their own.
class KrLibraryOwner
{
public:
    virtual ~KrLibraryOwner() = default;

    // The lock a preset load puts its content in place under: the audio blocks hold it
    // throughout and only try it, so no block sees a half-loaded chord set and none waits for it.
    virtual const juce::CriticalSection& getPutInPlaceLock() const noexcept = 0;

    // Reads a preset's content into the instance's new values and returns the call that puts
    // them in place. A load job reads on a pool thread without the put-in-place lock, with a root
    // already checked to be a preset, and makes the returned call under it: the call only copies
    // and swaps values read before, in microseconds.
    virtual std::function<void()> readPresetState (const juce::XmlElement& root) = 0;

    // Writes the instance's state element into root; as a preset, only the chord content.
    virtual void saveState (juce::XmlElement* root, bool asPreset) = 0;

    // Runs a preset step that waited for the library's first listing as one step of the undo
    // history, as a click of the preset arrows is (message thread).
    virtual void runAsOneUndoStep (const std::function<void()>& presetStep) { presetStep(); }

    // The process's worker pool, which preset loads run on.
    virtual KrThreadPool& getThreadPool() noexcept = 0;

    // Where questions and failures reach the user.
    virtual KrAlerts& getAlertPresenter() noexcept = 0;

    // The application-data folder (the default look file lives there) and the presets folder of
    // a fresh library.
    virtual const juce::File& getAppDataFolder() const noexcept = 0;
    virtual const juce::File& getDefaultPresetsFolder() const noexcept = 0;

    // Rewrites the per-user defaults file, which records the library folder. False when it could
    // not be written.
    virtual bool saveDefaults() = 0;

    // Where the library's and the look manager's file dialogs start (message thread).
    virtual juce::String getLastPresetsFolder() const = 0;
    virtual void setLastPresetsFolder (const juce::String& path) = 0;
};
