#include "library/KrLibraryManager.h"
#include "engine/tables/KrCallbackLockHold.h"
#include "engine/tables/KrXmlFiles.h"
#include "library/KrAlerts.h"
#include "library/KrLibraryOwner.h"
#include "library/KrPresetFileIndex.h"
#include "library/KrThreadPool.h"
#include "library/LibraryFiles.h"
#include "library/PresetFiles.h"
#include <optional>
#include <unordered_set>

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
// A preset load for one instance: the first of its names that can be loaded. For each it looks
// up the file and reads it without any lock, then puts what it read in place under the owner's
// put-in-place lock, so no audio block sees a half-loaded chord set. It does nothing
// more once a newer request of its instance has come in (that one wins, whichever job reaches
// the lock first). What it loaded, or why nothing could be, reaches the library on the message
// thread.
class KrLibraryManager::LoadProjectJob : public KrThreadPool::InstanceJob
{
public:
    LoadProjectJob (KrLibraryManager& libraryToUse, std::vector<juce::String> namesToTry, juce::uint32 generationToUse)
        : KrThreadPool::InstanceJob (loadJobName, &libraryToUse),
          library (libraryToUse),
          names (std::move (namesToTry)),
          generation (generationToUse)
    {
    }

    JobStatus runJob() override
    {
        auto failures = std::make_shared<LoadFailures>();

        for (const auto& name : names)
        {
            if (! library.isLatestLoad (generation))
                return jobHasFinished;

            std::optional<juce::uint32> naming;
            auto failure = load (name, naming);

            if (! failure.has_value())
            {
                if (naming.has_value())
                    library.messageThreadCalls.post ([name, failures, landed = generation, naming = *naming] (KrLibraryManager& l) mutable {
                        l.dropGonePresets (failures->gone);

                        if (l.presetNamings.load() == naming)
                            l.applyLoadedPreset (name);

                        l.loadLanded (landed);
                        l.freeOnThePool (std::move (failures));
                    });

                return jobHasFinished;
            }

            if (failures->count++ == 0)
                failures->first = *failure;

            if (failure->gone)
                failures->gone.insert (name);
        }

        if (library.isLatestLoad (generation))
            library.messageThreadCalls.post ([failures, landed = generation] (KrLibraryManager& l) mutable {
                l.loadFailed (*failures);
                l.loadLanded (landed);
                l.freeOnThePool (std::move (failures));
            });

        return jobHasFinished;
    }

private:
    // Why the preset cannot be loaded; nothing when it could, whether it was put in place (with
    // the naming it made) or a newer request took over meanwhile.
    std::optional<LoadFailure> load (const juce::String& name, std::optional<juce::uint32>& naming) const
    {
        auto found = library.lookUpPresetFile (name);

        if (! found.known)
            found.file = library.findBeforeTheFirstListing (name);

        const auto& file = found.file;

        // The listing found the file, which has gone since: removed, or renamed outside.
        if (found.listed && ! file.exists())
            return LoadFailure { name, file, "the file is no longer there: it was removed or renamed", true };

        if (! file.existsAsFile())
            return LoadFailure { name, library.getLibraryPath(), library::noFileFor (name) };

        auto root = readXmlFile (file);

        if (root == nullptr)
            return LoadFailure { name, file, library::whyNoDocument (file), ! file.exists() };

        // Rewritten outside since it was listed: the row goes, and the listing that follows
        // shows what the file holds now.
        if (const auto held = library::entryOf (*root, file).name; held != name)
            return LoadFailure { name, file, library::holdsAnother (held), found.listed };

        if (! library::hasPresetTag (root.get()))
            return LoadFailure { name, file, "it is not a Velamor preset" };

        const auto putInPlace = library.owner.readPresetState (*root);
        const KrCallbackLockHold::OfAnotherLock putInPlaceLock (library.owner.getPutInPlaceLock());

        if (library.isLatestLoad (generation))
        {
            putInPlace();
            naming = ++library.presetNamings;
        }

        return {};
    }

    KrLibraryManager& library;
    const std::vector<juce::String> names;
    const juce::uint32 generation;
};

//==============================================================================================
void KrLibraryManager::loadNextPreset()
{
    step (1, false);
}

void KrLibraryManager::loadPreviousPreset()
{
    step (-1, false);
}

void KrLibraryManager::loadRandomPreset()
{
    step (0, true);
}

void KrLibraryManager::step (int offset, bool random)
{
    if (! isMessageThread())
    {
        messageThreadCalls.post ([offset, random] (KrLibraryManager& library) { library.step (offset, random); });
        return;
    }

    if (firstListingTaken)
    {
        loadFrom (offset, random);
        return;
    }

    // Presses made while the list is on its way add up; one made after an explicit choice starts
    // afresh, since that choice dropped what waited before it.
    const auto choices = explicitChoices.load();

    if (! waitingStep.has_value() || waitingStep->choices != choices)
        waitingStep = WaitingStep { 0, false, choices };

    // A random press makes the rows asked for before it meaningless.
    if (random)
        *waitingStep = WaitingStep { 0, true, choices };

    waitingStep->offset += offset;
}

bool KrLibraryManager::isStepWaitingForListing() const
{
    return waitingStep.has_value() && waitingStep->choices == explicitChoices.load()
           && (waitingStep->random || waitingStep->offset != 0);
}

void KrLibraryManager::runStepWaitingForListing()
{
    if (! isStepWaitingForListing())
    {
        waitingStep.reset();
        return;
    }

    const auto waiting = *std::exchange (waitingStep, std::nullopt);

    // It lands later, from the pool, as an arrow's step does: the undo step holds the state
    // before it.
    owner.runAsOneUndoStep ([this, waiting] { loadFrom (waiting.offset, waiting.random); });
}

void KrLibraryManager::loadFrom (int offset, bool random)
{
    const auto count = (int) displayedPresets.size();

    if (allPresets.empty() || count == 0)
        return;

    // Not displayed counts as index -1: next gives the first entry, previous entry count - 2.
    // Then on in the same direction, past the rows that cannot be loaded (after a random row,
    // forward). A step while the last one is on its way goes on from where that one goes.
    auto from = getCurrentPresetName();

    if (stepOnItsWay.has_value() && stepOnItsWay->generation == loadGeneration.load() && ! random)
    {
        from = stepOnItsWay->from;
        offset += stepOnItsWay->offset;
    }

    auto first = indexOfPresetWithName (from);

    if (random)
    {
        juce::Random generator;
        generator.setSeedRandomly();
        first = generator.nextInt (count);
        from = displayedPresets[(size_t) first].name;
        offset = 0;
    }

    const auto stepped = offset;
    first += offset;
    const auto direction = offset < 0 ? -1 : 1;
    std::vector<juce::String> names;
    names.reserve ((size_t) count);

    for (int i = 0; i < count; ++i)
    {
        const auto index = (first + i * direction) % count;
        names.push_back (displayedPresets[(size_t) (index < 0 ? index + count : index)].name);
    }

    loadFirstLoadable (std::move (names));
    stepOnItsWay = StepOnItsWay { from, stepped, loadGeneration.load() };
}

void KrLibraryManager::loadLanded (juce::uint32 generation)
{
    if (stepOnItsWay.has_value() && stepOnItsWay->generation == generation)
        stepOnItsWay.reset();
}

void KrLibraryManager::loadPresetWithName (const juce::String& name)
{
    // The caller may be an audio block (MIDI learn): the queueing happens on the message thread.
    if (! isMessageThread())
    {
        messageThreadCalls.post ([name] (KrLibraryManager& library) { library.loadPresetWithName (name); });
        return;
    }

    dropWaitingStep();
    loadFirstLoadable ({ name });
}

void KrLibraryManager::loadFirstLoadable (std::vector<juce::String> names)
{
    if (loadsStopped.load())
        return;

    auto& pool = owner.getThreadPool();

    // Queued loads of this instance go at once. A running one is not waited for: it either
    // finishes before the new one takes the put-in-place lock, or finds itself outdated. The file
    // is looked up by the job, so a folder that must be listed first never holds up the editor.
    pool.removeOwnedJobs (loadJobName, this, false);
    const auto generation = ++loadGeneration;
    pool.addUrgentJob (new LoadProjectJob (*this, std::move (names), generation), true);
}

void KrLibraryManager::loadFailed (const LoadFailures& failures)
{
    if (failures.count == 0)
        return;

    dropGonePresets (failures.gone);

    // One alert for the whole request: the first failure, and how many more there were.
    const auto& first = failures.first;
    auto subject = KrAlerts::presetFileAndReason (first.name, first.file, first.reason);

    if (failures.count > 1)
        subject << "\r\n\r\nand " << failures.count - 1 << " more presets that cannot be loaded";

    showAlert (KrAlerts::loadPresetFailed, subject);
}

void KrLibraryManager::dropGonePresets (const std::unordered_set<juce::String>& gone)
{
    if (! firstListingTaken || std::none_of (gone.begin(), gone.end(), [this] (const auto& name) { return presetIndex.count (name) != 0; }))
        return;

    replaceEntries (gone, {});

    // Whatever else changed on disk (a file renamed outside comes back under its new name).
    rescanPresetsInBackground();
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
