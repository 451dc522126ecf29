#pragma once

#include <JuceHeader.h>
#include <memory>

// The worker pool shared by every instance in the process ("Pool", at most four threads). It
// exists while some manager holds it: the first manager makes it, the last one to go ends it.
class KrThreadPool : public juce::ThreadPool
{
public:
    KrThreadPool();

    // The process's pool: the live one when some instance still holds it, else a new one.
    static std::shared_ptr<KrThreadPool> getShared();

    // A job that belongs to one instance, so that instance can cancel its own jobs without
    // touching those of another instance sharing the pool.
    class InstanceJob : public juce::ThreadPoolJob
    {
    public:
        InstanceJob (const juce::String& nameOfJob, const void* ownerToUse)
            : juce::ThreadPoolJob (nameOfJob), owner (ownerToUse) {}

        const void* getOwner() const noexcept { return owner; }

    private:
        const void* const owner;
    };

    // Selects the jobs whose name equals the given one exactly; with an owner, only the
    // instance jobs of that owner.
    class JobSelectorByName : public juce::ThreadPool::JobSelector
    {
    public:
        explicit JobSelectorByName (const juce::String& jobName, const void* jobOwner = nullptr)
            : name (jobName), owner (jobOwner) {}

        bool isJobSuitable (juce::ThreadPoolJob* job) override;

    private:
        const juce::String name;
        const void* const owner;
    };

    // Removes the owner's queued jobs of that name at once. Running ones are left to finish (told
    // to stop first when interruptRunning is true), or waited for (with no time limit) when
    // waitForRunning is true; never call that while holding a lock the jobs take.
    void removeOwnedJobs (const juce::String& jobName, const void* owner, bool waitForRunning, bool interruptRunning = false);

    static int defaultThreadCount();

private:
    JUCE_DECLARE_NON_COPYABLE (KrThreadPool)
};
