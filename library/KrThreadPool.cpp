#include "library/KrThreadPool.h"
#include <algorithm>

namespace
{
juce::ThreadPoolJob::JobStatus runCatching (juce::ThreadPoolJob& job)
{
    try
    {
        return job.runJob();
    }
    catch (...)
    {
        jassertfalse; // a job must not throw
        return juce::ThreadPoolJob::jobHasFinished;
    }
}

struct FunctionJob : juce::ThreadPoolJob
{
    explicit FunctionJob (std::function<void()> f) : juce::ThreadPoolJob ("lambda"), function (std::move (f)) {}

    JobStatus runJob() override
    {
        function();
        return jobHasFinished;
    }

    std::function<void()> function;
};
} // namespace

KrThreadPool::KrThreadPool()
{
    const auto count = defaultThreadCount();

    workers.reserve ((size_t) count + 1);

    // A process that can start no more threads gets a smaller pool rather than an exception;
    // without a thread of their own, urgent jobs still go first on the others.
    try
    {
        for (int i = 0; i < count; ++i)
            workers.emplace_back ([this] { runJobs (false); });

        workers.emplace_back ([this] { runJobs (true); });
        urgentWorkerStarted = true;
    }
    catch (const std::system_error&)
    {
        jassert (! workers.empty());
    }
}

KrThreadPool::~KrThreadPool()
{
    removeJobs (nullptr, true, true);

    {
        const std::lock_guard<std::mutex> lock (mutex);
        ending = true;
    }

    jobAdded.notify_all();
    urgentJobAdded.notify_all();

    for (auto& worker : workers)
    {
        jassert (worker.get_id() != std::this_thread::get_id());
        worker.join();
    }

    // Added while the pool ended: never run.
    for (auto& queued : jobs)
        if (queued.deleteWhenFinished)
            delete queued.job;
}

int KrThreadPool::defaultThreadCount()
{
    return juce::jlimit (1, 4, juce::SystemStats::getNumCpus());
}

std::shared_ptr<KrThreadPool> KrThreadPool::getShared()
{
    // Function-local statics: made once, thread-safely, on first use; gone at process exit.
    static juce::SpinLock lock;
    static std::weak_ptr<KrThreadPool> current;

    const juce::SpinLock::ScopedLockType sl (lock);

    if (auto live = current.lock())
        return live;

    auto made = std::make_shared<KrThreadPool>();
    current = made;
    return made;
}

bool KrThreadPool::JobSelectorByName::isJobSuitable (juce::ThreadPoolJob* job)
{
    if (job == nullptr || job->getJobName() != name)
        return false;

    if (owner == nullptr)
        return true;

    auto* instanceJob = dynamic_cast<InstanceJob*> (job);
    return instanceJob != nullptr && instanceJob->getOwner() == owner;
}

//==============================================================================================
void KrThreadPool::addJob (juce::ThreadPoolJob* job, bool deleteJobWhenFinished)
{
    queue (job, deleteJobWhenFinished, false);
}

void KrThreadPool::addUrgentJob (juce::ThreadPoolJob* job, bool deleteJobWhenFinished)
{
    queue (job, deleteJobWhenFinished, true);
}

void KrThreadPool::queue (juce::ThreadPoolJob* job, bool deleteJobWhenFinished, bool urgent)
{
    jassert (job != nullptr && ! job->shouldExit());

    if (job == nullptr)
        return;

    {
        const std::lock_guard<std::mutex> lock (mutex);
        jobs.push_back ({ job, deleteJobWhenFinished, false, nextSerial++, false, urgent });
    }

    // The urgent thread takes it, or whichever other thread is free first.
    if (urgent)
        urgentJobAdded.notify_one();

    jobAdded.notify_one();
}

void KrThreadPool::addJob (std::function<void()> jobToRun)
{
    addJob (new FunctionJob (std::move (jobToRun)), true);
}

void KrThreadPool::removeOwnedJobs (const juce::String& jobName, const void* owner, bool waitForRunning, bool interruptRunning)
{
    JobSelectorByName selector (jobName, owner);
    removeJobs (&selector, waitForRunning, interruptRunning);
}

void KrThreadPool::removeJobs (juce::ThreadPool::JobSelector* selector, bool waitForRunning, bool interruptRunning)
{
    std::vector<std::unique_ptr<juce::ThreadPoolJob>> removed; // deleted once the lock is released
    std::vector<juce::uint64> running;
    std::unique_lock<std::mutex> lock (mutex);

    for (auto queued = jobs.begin(); queued != jobs.end();)
    {
        if (selector != nullptr && ! selector->isJobSuitable (queued->job))
        {
            ++queued;
            continue;
        }

        if (queued->running)
        {
            if (interruptRunning)
                queued->job->signalJobShouldExit();

            // A job that asks to run again would run after the caller has gone on.
            queued->removed = true;
            running.push_back (queued->serial);
            ++queued;
            continue;
        }

        if (queued->deleteWhenFinished)
            removed.emplace_back (queued->job);

        queued = jobs.erase (queued);
    }

    lock.unlock();
    removed.clear();

    if (! waitForRunning)
        return;

    // Until the jobs have left the pool: a run that ended is not enough.
    lock.lock();
    jobStopped.wait (lock, [this, &running] {
        return std::none_of (running.begin(), running.end(), [this] (juce::uint64 serial) { return findSerial (serial) != jobs.end(); });
    });
}

std::vector<KrThreadPool::QueuedJob>::iterator KrThreadPool::findSerial (juce::uint64 serial)
{
    return std::find_if (jobs.begin(), jobs.end(), [serial] (const QueuedJob& q) { return q.serial == serial; });
}

int KrThreadPool::getNumJobs() const
{
    const std::lock_guard<std::mutex> lock (mutex);
    return (int) jobs.size();
}

juce::StringArray KrThreadPool::getNamesOfAllJobs (bool onlyRunningJobs) const
{
    juce::StringArray names;
    const std::lock_guard<std::mutex> lock (mutex);

    for (const auto& queued : jobs)
        if (queued.running || ! onlyRunningJobs)
            names.add (queued.job->getJobName());

    return names;
}

//==============================================================================================
// The first urgent job nobody runs yet, else (unless onlyUrgent) the first other one.
std::vector<KrThreadPool::QueuedJob>::iterator KrThreadPool::nextToRun (bool onlyUrgent)
{
    const auto urgent = std::find_if (jobs.begin(), jobs.end(), [] (const QueuedJob& q) { return q.urgent && ! q.running; });

    if (urgent != jobs.end() || onlyUrgent)
        return urgent;

    return std::find_if (jobs.begin(), jobs.end(), [] (const QueuedJob& q) { return ! q.running; });
}

// One worker: runs the next job nobody runs yet, until the pool ends; the urgent worker runs
// only urgent jobs. A job told to stop while it waited in the queue is dropped unrun.
void KrThreadPool::runJobs (bool onlyUrgent)
{
    juce::Thread::setCurrentThreadName ("Pool");
    std::unique_lock<std::mutex> lock (mutex);

    while (! ending)
    {
        const auto next = nextToRun (onlyUrgent);

        if (next == jobs.end())
        {
            (onlyUrgent ? urgentJobAdded : jobAdded).wait (lock);
            continue;
        }

        std::unique_ptr<juce::ThreadPoolJob> finished;
        auto* job = next->job;
        const auto serial = next->serial;
        auto status = juce::ThreadPoolJob::jobHasFinished;

        if (! job->shouldExit())
        {
            next->running = true;
            lock.unlock();
            status = runCatching (*job);
            lock.lock();
        }

        const auto queued = findSerial (serial);
        jassert (queued != jobs.end());
        queued->running = false;

        if (status == juce::ThreadPoolJob::jobNeedsRunningAgain && ! job->shouldExit() && ! queued->removed)
        {
            std::rotate (queued, queued + 1, jobs.end());
        }
        else
        {
            if (queued->deleteWhenFinished)
                finished.reset (job);

            jobs.erase (queued);
        }

        jobStopped.notify_all();

        // The job's destructor runs outside the lock: it may be long, or use the pool.
        if (finished != nullptr)
        {
            lock.unlock();
            finished.reset();
            lock.lock();
        }
    }
}
