#include "host/PluginModelLock.h"
#include "host/FailingTries.h"
#include <atomic>
#include <cerrno>
#include <dlfcn.h>
#include <stdexcept>

namespace
{
using TryLock = int (*) (pthread_mutex_t*);

std::atomic<TryLock> realTryLock { nullptr };
thread_local pthread_mutex_t** firstTried = nullptr;

const void* moduleAt (const void* address)
{
    Dl_info info {};
    return dladdr (address, &info) != 0 ? info.dli_fbase : nullptr;
}

bool isCalledFromALoadedModule (const void* caller)
{
    static const auto* const thisProgram = moduleAt (reinterpret_cast<const void*> (&moduleAt));
    return moduleAt (caller) != thisProgram;
}
} // namespace

extern "C" int pthread_mutex_trylock (pthread_mutex_t* mutex)
{
    auto real = realTryLock.load (std::memory_order_acquire);

    if (real == nullptr)
    {
        real = reinterpret_cast<TryLock> (dlsym (RTLD_NEXT, "pthread_mutex_trylock"));
        realTryLock.store (real, std::memory_order_release);
    }

    const auto* const caller = __builtin_return_address (0);

    // A test may make the plug-in's tries fail on its thread (host/FailingTries.h).
    if (FailingTries::isActiveHere() && FailingTries::failsThisTry (isCalledFromALoadedModule (caller)))
        return EBUSY;

    if (firstTried != nullptr && *firstTried == nullptr && isCalledFromALoadedModule (caller))
        *firstTried = mutex;

    return real (mutex);
}

PluginModelLock::PluginModelLock (HostedPlugin& plugin)
{
    firstTried = &mutex;
    plugin.process (juce::MidiBuffer());
    firstTried = nullptr;

    if (mutex == nullptr)
        throw std::runtime_error ("the plug-in's block tried no lock");
}

PluginModelLock::~PluginModelLock()
{
    release();
}

void PluginModelLock::hold()
{
    release();
    held.reset();
    letGo.reset();
    holder = std::thread ([this] {
        pthread_mutex_lock (mutex);
        held.signal();
        letGo.wait (-1);
        pthread_mutex_unlock (mutex);
    });

    if (! held.wait (60000))
        throw std::runtime_error ("the plug-in's model lock could not be taken");
}

void PluginModelLock::release()
{
    letGo.signal();

    if (holder.joinable())
        holder.join();
}
