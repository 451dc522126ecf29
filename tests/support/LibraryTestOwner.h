#pragma once

#include "engine/tables/ApplicationFolders.h"
#include "library/KrAlerts.h"
#include "library/KrLibraryManager.h"
#include "library/KrLibraryOwner.h"
#include "library/KrLookManager.h"
#include "library/KrThreadPool.h"
#include <atomic>
#include <memory>

namespace testing_support
{
// The alerts asked of an owner, as "<kind>:<subject>", in order.
class RecordedAlerts : public KrAlerts
{
public:
    void showAlert (int kind, juce::String subject, std::function<void (int)>) override
    {
        const juce::ScopedLock sl (lock);
        log.add (juce::String (kind) + ":" + subject);
    }

    juce::StringArray getLog() const
    {
        const juce::ScopedLock sl (lock);
        return log;
    }

private:
    juce::CriticalSection lock;
    juce::StringArray log;
};

// The preset library and the look manager without a processor: the small owner they need, which
// records what they ask of it. Its folders are the program's own (as the manager's are) unless a
// test gives others.
class LibraryTestOwner : public KrLibraryOwner
{
public:
    explicit LibraryTestOwner (const juce::File& appData = tables::getApplicationFolders().appDataFolder,
                               const juce::File& defaultPresets = tables::getApplicationFolders().presetsFolder)
        : appDataFolder (appData), defaultPresetsFolder (defaultPresets), lastPresetsFolder (defaultPresets.getFullPathName())
    {
    }

    const juce::CriticalSection& getPutInPlaceLock() const noexcept override { return putInPlaceLock; }

    // Read on a pool thread; the returned call, made under the put-in-place lock, records the
    // preset's name.
    std::function<void()> readPresetState (const juce::XmlElement& root) override
    {
        ++presetsRead;

        if (whileReading != nullptr)
            whileReading();

        return [this, name = root.getStringAttribute ("name")] {
            {
                const juce::ScopedLock sl (recordLock);
                appliedPresets.add (name);
            }

            if (whilePuttingInPlace != nullptr)
                whilePuttingInPlace (name);
        };
    }

    // What this owner's presets carry: the version and an empty chord set.
    void saveState (juce::XmlElement* root, bool) override
    {
        root->setAttribute ("pv", "1.0.0");
        root->createNewChildElement ("chordsModel");
    }

    KrThreadPool& getThreadPool() noexcept override { return *pool; }
    RecordedAlerts& getAlertPresenter() noexcept override { return alerts; }
    const juce::File& getAppDataFolder() const noexcept override { return appDataFolder; }
    const juce::File& getDefaultPresetsFolder() const noexcept override { return defaultPresetsFolder; }

    // Records the library folder the defaults would hold.
    bool saveDefaults() override
    {
        savedLibraryPaths.add (libraryManager.getLibraryPath());
        return true;
    }

    juce::String getLastPresetsFolder() const override { return lastPresetsFolder; }
    void setLastPresetsFolder (const juce::String& path) override { lastPresetsFolder = path; }

    KrLookManager& getLookManager() noexcept { return lookManager; }
    KrLibraryManager& getLibraryManager() noexcept { return libraryManager; }

    // The names of the presets the library's loads applied, in order.
    juce::StringArray getAppliedPresets() const
    {
        const juce::ScopedLock sl (recordLock);
        return appliedPresets;
    }

    // Called on the pool as a load reads its preset (before it takes the put-in-place lock), when
    // set (before the loads).
    std::function<void()> whileReading;
    // Called with the preset's name as it is put in place, when set (before the loads).
    std::function<void (const juce::String&)> whilePuttingInPlace;
    juce::CriticalSection putInPlaceLock;
    std::shared_ptr<KrThreadPool> pool = KrThreadPool::getShared();
    RecordedAlerts alerts;
    const juce::File appDataFolder;
    const juce::File defaultPresetsFolder;
    juce::String lastPresetsFolder;
    juce::Array<juce::File> savedLibraryPaths;
    juce::CriticalSection recordLock;
    juce::StringArray appliedPresets; // under recordLock

public:
    // How many preset contents were read (on the pool, before their call is made).
    std::atomic<int> presetsRead { 0 };

    // Made last and gone first, as the manager orders them.
    KrLookManager lookManager { *this };
    KrLibraryManager libraryManager { *this };
};
} // namespace testing_support
