#include "library/KrLibraryManager.h"
#include "engine/tables/KrCallbackLockHold.h"
#include "engine/tables/KrXmlFiles.h"
#include "library/KrLibraryOwner.h"
#include "library/KrThreadPool.h"
#include "library/PresetFiles.h"

using tables::readXmlFile;

// The preset library, continued: loading presets on the shared worker pool.

namespace
{
bool isMessageThread()
{
    return juce::MessageManager::getInstance()->isThisTheMessageThread();
}
} // namespace

//==============================================================================================
// A preset load for one instance. It applies the file under the processor's callback lock, so
// no audio block sees a half-loaded chord set, and does nothing when a newer request of its
// instance came in meanwhile (that one wins, whichever job reaches the lock first).
class KrLibraryManager::LoadProjectJob : public KrThreadPool::InstanceJob
{
public:
    LoadProjectJob (KrLibraryManager& libraryToUse, const juce::String& path, std::function<void (bool)> finished,
                    juce::uint32 generationToUse)
        : KrThreadPool::InstanceJob (loadJobName, &libraryToUse),
          library (libraryToUse),
          presetPath (path),
          onFinished (std::move (finished)),
          generation (generationToUse)
    {
    }

    JobStatus runJob() override
    {
        if (! library.isLatestLoad (generation))
            return jobHasFinished;

        // Parsed before the callback lock is taken: a block waits only while the preset is applied.
        const auto root = readPreset();

        if (root == nullptr)
        {
            finish (false);
            return jobHasFinished;
        }

        const KrCallbackLockHold callbackLock (library.owner.getCallbackLock());

        if (library.isLatestLoad (generation))
        {
            library.owner.loadPresetState (*root);
            finish (true);
        }

        return jobHasFinished;
    }

private:
    std::unique_ptr<juce::XmlElement> readPreset() const
    {
        if (! juce::File::isAbsolutePath (presetPath))
            return nullptr;

        auto root = readXmlFile (juce::File (presetPath));
        return library::hasPresetTag (root.get()) ? std::move (root) : nullptr;
    }

    void finish (bool applied)
    {
        if (onFinished)
            onFinished (applied);
    }

    KrLibraryManager& library;
    const juce::String presetPath;
    std::function<void (bool)> onFinished;
    const juce::uint32 generation;
};

//==============================================================================================
void KrLibraryManager::loadNextPreset()
{
    loadAtOffset (1);
}

void KrLibraryManager::loadPreviousPreset()
{
    loadAtOffset (-1);
}

void KrLibraryManager::loadAtOffset (int offset)
{
    if (! isMessageThread())
    {
        messageThreadCalls.post ([offset] (KrLibraryManager& library) { library.loadAtOffset (offset); });
        return;
    }

    const auto count = (int) displayedPresets.size();

    if (allPresets.empty() || count == 0)
        return;

    // Not displayed counts as index -1: next gives the first entry, previous entry count - 2.
    auto index = (indexOfPresetWithName (getCurrentPresetName()) + offset) % count;

    if (index < 0)
        index += count;

    loadPresetWithName (displayedPresets[(size_t) index].name);
}

void KrLibraryManager::loadRandomPreset()
{
    if (! isMessageThread())
    {
        messageThreadCalls.post ([] (KrLibraryManager& library) { library.loadRandomPreset(); });
        return;
    }

    if (displayedPresets.empty())
        return;

    juce::Random random;
    random.setSeedRandomly();
    loadPresetWithName (displayedPresets[(size_t) random.nextInt ((int) displayedPresets.size())].name);
}

void KrLibraryManager::loadPresetWithName (const juce::String& name)
{
    // The caller may hold the processor's callback lock (MIDI learn in an audio block): the
    // file lookup and the queueing happen on the message thread.
    if (! isMessageThread())
    {
        messageThreadCalls.post ([name] (KrLibraryManager& library) { library.loadPresetWithName (name); });
        return;
    }

    if (loadsStopped.load())
        return;

    const auto path = getPresetFilePath (name);
    auto& pool = owner.getThreadPool();

    // Queued loads of this instance go at once. A running one is not waited for: it either
    // finishes before the new one takes the callback lock, or finds itself outdated.
    pool.removeOwnedJobs (loadJobName, this, false);
    const auto generation = ++loadGeneration;

    pool.addJob (new LoadProjectJob (
                     *this, path, [this, name] (bool applied) {
                         if (applied)
                             messageThreadCalls.post ([name] (KrLibraryManager& library) { library.applyLoadedPreset (name); });
                     },
                     generation),
                 true);
}

void KrLibraryManager::applyLoadedPreset (const juce::String& name)
{
    {
        const juce::ScopedLock sl (lock);
        const juce::SpinLock::ScopedLockType names (namesLock);
        currentPresetName = name;
    }

    setSelectPreset (name);
    notifyCurrentPresetChanged();
}

void KrLibraryManager::stopLoadJobs()
{
    loadsStopped = true;
    ++loadGeneration;
    owner.getThreadPool().removeOwnedJobs (loadJobName, this, true);
}
