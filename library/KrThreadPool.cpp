#include "library/KrThreadPool.h"

KrThreadPool::KrThreadPool() : juce::ThreadPool (defaultThreadCount(), 0, juce::Thread::Priority::normal)
{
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

void KrThreadPool::removeOwnedJobs (const juce::String& jobName, const void* owner, bool waitForRunning, bool interruptRunning)
{
    JobSelectorByName selector (jobName, owner);
    removeAllJobs (interruptRunning, waitForRunning ? -1 : 0, &selector);
}
