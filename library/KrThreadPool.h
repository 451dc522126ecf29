#pragma once

#include <JuceHeader.h>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// The worker pool shared by every instance in the process ("Pool", at most four threads). It
// exists while some manager holds it: the first manager makes it, the last one to go ends it.
//
// Its jobs are JUCE thread-pool jobs, but the pool is its own: JUCE's pool gives each thread half
// a second to stop when it ends and then kills it, which aborts the host when the scheduler or a
// debugger holds a thread that long. Here the pool's end tells the running jobs to stop, lets the
// threads end by themselves and joins them with no time limit; nothing ever kills a thread.
class KrThreadPool
{
public:
    KrThreadPool();
    // Never from a job of this pool: a thread cannot join itself.
    ~KrThreadPool();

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

    // An instance job that runs a function once.
    class InstanceFunctionJob : public InstanceJob
    {
    public:
        InstanceFunctionJob (const juce::String& nameOfJob, const void* ownerToUse, std::function<void()> functionToRun)
            : InstanceJob (nameOfJob, ownerToUse), function (std::move (functionToRun))
        {
        }

        JobStatus runJob() override
        {
            function();
            return jobHasFinished;
        }

    private:
        const std::function<void()> function;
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

    // Queues a job; jobs start in the order they came. A job that asks to run again goes to the
    // back of the queue. A finished job is deleted when deleteJobWhenFinished is true; a job is
    // added to one pool at a time, and not again once told to stop.
    void addJob (juce::ThreadPoolJob* job, bool deleteJobWhenFinished);
    void addJob (std::function<void()> jobToRun);

    // Queues a job that a user waits for (a preset load) ahead of every other: it starts at once
    // on a thread of the pool that runs nothing else, or on the first other thread that is free,
    // however long the jobs before it (a scan of a large library) keep the others busy. Urgent
    // jobs start in the order they came; otherwise as addJob.
    void addUrgentJob (juce::ThreadPoolJob* job, bool deleteJobWhenFinished);

    // Removes the owner's queued jobs of that name at once. Running ones end their run (told to
    // stop first when interruptRunning is true) and then leave the pool, even when they ask to
    // run again. With waitForRunning it returns only once no such job is queued or running (it
    // waits with no time limit); never call that while holding a lock the jobs take.
    void removeOwnedJobs (const juce::String& jobName, const void* owner, bool waitForRunning, bool interruptRunning = false);

    // Queued and running jobs.
    int getNumJobs() const;
    // The threads that run every job; the thread kept for urgent jobs comes on top.
    int getNumThreads() const noexcept { return (int) workers.size() - (urgentWorkerStarted ? 1 : 0); }
    juce::StringArray getNamesOfAllJobs (bool onlyRunningJobs) const;

    static int defaultThreadCount();

private:
    struct QueuedJob
    {
        juce::ThreadPoolJob* job;
        bool deleteWhenFinished;
        bool running;
        juce::uint64 serial; // tells a job apart from a later one at the same address
        bool removed;        // leaves the pool when its run ends
        bool urgent;
    };

    void queue (juce::ThreadPoolJob* job, bool deleteJobWhenFinished, bool urgent);
    void removeJobs (juce::ThreadPool::JobSelector* selector, bool waitForRunning, bool interruptRunning);
    void runJobs (bool onlyUrgent);
    std::vector<QueuedJob>::iterator nextToRun (bool onlyUrgent);
    std::vector<QueuedJob>::iterator findSerial (juce::uint64 serial);

    mutable std::mutex mutex;
    std::condition_variable jobAdded, urgentJobAdded, jobStopped;
    bool urgentWorkerStarted = false;
    std::vector<QueuedJob> jobs; // in the order they run
    juce::uint64 nextSerial = 0;
    bool ending = false;
    std::vector<std::thread> workers;

    JUCE_DECLARE_NON_COPYABLE (KrThreadPool)
};
